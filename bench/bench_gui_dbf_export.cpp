// The CSV export of a DBF table, as a user runs it through the export command,
// against the Python library a user would pick instead.
//
//   bench_gui_dbf_export FILE.DBF [--config DIR] [common options]
//
// The table is opened in the real main window (not timed), then exported whole to
// CSV (comma, the table's own encoding, into a temporary file that is committed):
//
// Figure 1: against dbfread and Python's csv module writing the same table to CSV
// in the same encoding (/usr/bin/python3, the program started anew for every run,
// as a user would run it). Goal: 0.6 x. Skipped, with a line saying so, where
// dbfread (Debian's python3-dbfread) is not installed.
// Figure 2: against reading the file and counting its lines (the machine's
// limit); the MB/s are of the file read.
// Figure 3: the export's end check alone (every block of records and piece of
// memo text the export read, compared with the file as it is then) against the
// whole export, end check included. Goal: 0.1 x. The export it checks runs before
// every timed check (not timed).
//
// scripts/gensamples.py --big-dbf N OUT --maturity-date writes a table of N quote
// records with two date fields (bench/README.md).
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "benchkit.h"
#include "benchwindow.h"
#include "editing/exportformats.h"
#include "frame/mainwindow.h"

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// Reads the table with dbfread and writes every record with csv.writer: the field
// names, then the values as the library gives them (dates, numbers, text).
const char kDbfreadToCsv[] = R"(import csv, sys
from dbfread import DBF
table = DBF(sys.argv[1], encoding=sys.argv[3])
with open(sys.argv[2], "w", newline="", encoding=sys.argv[3]) as out:
    writer = csv.writer(out)
    writer.writerow(table.field_names)
    for record in table:
        writer.writerow(record.values())
)";

// Python's name of a codec of the DBF code pages ("GB18030", "Windows1252", "Shift-JIS", ...).
QString pythonEncoding(const QString &codec)
{
    return codec.toLower().replace(QStringLiteral("windows"), QStringLiteral("cp"));
}

bool dbfreadInstalled()
{
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import dbfread")});
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_gui_dbf_export FILE.DBF [--config DIR]"));
    const QString file = bench.file();
    const QString name = QFileInfo(file).fileName();
    const QString csv = bench.workDir() + QStringLiteral("/export.csv");
    const QString referenceCsv = bench.workDir() + QStringLiteral("/dbfread.csv");

    std::unique_ptr<Bench::Window> window;
    QString encoding;
    auto openWindow = [&]() {
        if (window)
            return true;
        window.reset(new Bench::Window(bench.configDir(), bench.workDir()));
        if (!window->open(file) || window->recordCount() <= 0
            || window->main().currentOpenFileType != FileType::DbfFile)
            return false;
        encoding = window->main().dbfFileDefinition.getEcoding();
        return !encoding.isEmpty();
    };

    Bench::Contender exportCsv;
    exportCsv.name = QStringLiteral("CSV export, comma, the table's encoding");
    exportCsv.prepare = [&]() {
        QFile::remove(csv);
        return openWindow();
    };
    exportCsv.run = [&]() {
        window->main().save2Csv(csv, 0, ExportFileType::CsvComma, false);
        return QFileInfo(csv).size() > 0;
    };

    if (dbfreadInstalled()) {
        Bench::Figure python;
        python.title = QStringLiteral("CSV export of %1 against dbfread + csv").arg(name);
        python.program = exportCsv;
        python.reference.name = QStringLiteral("python3: dbfread, csv.writer");
        python.reference.prepare = [&]() {
            QFile::remove(referenceCsv);
            return openWindow();
        };
        python.reference.run = [&]() {
            return Bench::runCommand(kPython, {QStringLiteral("-c"), QString::fromLatin1(kDbfreadToCsv), file,
                                               referenceCsv, pythonEncoding(encoding)})
                   && QFileInfo(referenceCsv).size() > 0;
        };
        python.timeGoal = 0.6;
        python.bytes = QFileInfo(file).size();
        bench.compare(python);
    } else {
        std::printf("dbfread is not installed (Debian's python3-dbfread): the figure against dbfread + csv "
                    "is skipped\n");
    }

    Bench::Figure limit;
    limit.title = QStringLiteral("CSV export of %1 against reading it").arg(name);
    limit.program = exportCsv;
    limit.reference = Bench::readAndCountLinesContender(file);
    limit.bytes = QFileInfo(file).size();
    bench.compare(limit);

    Bench::Figure check;
    check.title = QStringLiteral("end check of the CSV export of %1 against the export").arg(name);
    quint32 mark = 0;
    check.program.name = QStringLiteral("the end check: every piece the export read compared");
    check.program.prepare = [&]() {
        if (!exportCsv.prepare())
            return false;
        // The export's own check comes after this mark: what it read is counted.
        mark = window->main().dbfTable.readingMark();
        return exportCsv.run();
    };
    check.program.run = [&]() { return window->main().dbfTable.verifyReadSince(mark); };
    check.reference = exportCsv;
    check.timeGoal = 0.1;
    check.bytes = QFileInfo(file).size();
    bench.compare(check);
    return bench.finish();
}
