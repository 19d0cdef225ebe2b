// Memory of opening a DBF table of many short records, as a user opens it, up to
// the first painted page: the row map of the view costs nothing per record when
// every record is shown, four bytes per row shown under a record filter.
//
//   bench_gui_dbf_open FILE [--records N] [--goal MB] [common options]
//
// FILE is made first when it does not exist: a dBase III table of N (default
// 10,000,000) two-byte records (one field C(1)), every 7th one deleted; 20 MB for
// the default. Figure 1: the open (all records shown) against reading the file
// into one fresh buffer and counting its lines; its memory goal is --goal MB
// (default 150) of peak growth, given as the ratio to the reference's growth (the
// file's size). Figure 2: switching the open table to "not deleted" against the
// same reference. Every run is a fresh process.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include "benchkit.h"
#include "benchwindow.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "model/dbftable.h"

namespace {

QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

bool makeTable(const QString &path, quint32 records)
{
    QByteArray head(32, '\0');
    head[0] = '\x03';
    head[1] = char(126);
    head[2] = 12;
    head[3] = 14;
    head.replace(4, 4, le(records, 4));
    head.replace(8, 2, le(32 + 32 + 1, 2));
    head.replace(10, 2, le(2, 2));
    head[29] = '\x4D';
    QByteArray field(32, '\0');
    field[0] = 'V';
    field[11] = 'C';
    field[16] = 1;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(head + field + '\x0D') != 65)
        return false;
    QByteArray block;
    const quint32 perBlock = 1 << 20;
    for (quint32 first = 0; first < records; first += perBlock) {
        block.resize(0);
        for (quint32 r = first; r < records && r < first + perBlock; ++r) {
            block += r % 7 == 6 ? '*' : ' ';
            block += char('A' + r % 26);
        }
        if (file.write(block) != block.size())
            return false;
    }
    return file.write("\x1A", 1) == 1 && file.flush();
}

// The records of the table and those of them not marked deleted, read with a
// table of their own (not timed): where the open and the filter must end.
struct Counts
{
    int records = -1;
    int notDeleted = -1;
};

Counts countRecords(const QString &path)
{
    Counts counts;
    DbfTable table;
    if (!table.open(path))
        return counts;
    counts.records = table.size();
    counts.notDeleted = 0;
    for (int r = 0; r < counts.records; ++r) {
        const char *bytes = table.peekRecord(r);
        if (!bytes)
            return Counts();
        if (bytes[0] != '*')
            ++counts.notDeleted;
    }
    return counts;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_gui_dbf_open FILE [--records N] [--goal MB]"),
                         {QStringLiteral("--records"), QStringLiteral("--goal")});
    const QString file = bench.file();
    if (!bench.isChild() && !QFileInfo::exists(file)) {
        const quint32 records = bench.option(QStringLiteral("--records"), QStringLiteral("10000000")).toUInt();
        if (!makeTable(file, records)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 2;
        }
    }
    const double fileMb = QFileInfo(file).size() / (1024.0 * 1024.0);
    const double goalMb = bench.option(QStringLiteral("--goal"), QStringLiteral("150")).toDouble();
    std::unique_ptr<Bench::Window> window;
    Counts counts;

    Bench::Figure open;
    open.title = QStringLiteral("open of %1 (%2 MB), every record shown; memory goal %3 MB")
                     .arg(QFileInfo(file).fileName())
                     .arg(fileMb, 0, 'f', 1)
                     .arg(goalMb);
    open.program.name = QStringLiteral("open to first page");
    open.program.freshProcess = true;
    open.program.prepare = [&] {
        counts = countRecords(file);
        window.reset(new Bench::Window(bench.configDir(), bench.workDir()));
        return counts.records > 0;
    };
    open.program.run = [&] { return window->open(file) && window->recordCount() == counts.records; };
    open.reference = Bench::readAndCountLinesContender(file);
    // The reference's growth is the file's size.
    open.memoryGoal = fileMb > 0 ? goalMb / fileMb : 0;
    open.bytes = QFileInfo(file).size();
    bench.compare(open);

    Bench::Figure filtered;
    filtered.title = QStringLiteral("%1: switching to the records not deleted").arg(QFileInfo(file).fileName());
    filtered.program.name = QStringLiteral("filter \"not deleted\"");
    filtered.program.freshProcess = true;
    filtered.program.prepare = [&] {
        counts = countRecords(file);
        window.reset(new Bench::Window(bench.configDir(), bench.workDir()));
        return counts.notDeleted > 0 && window->open(file);
    };
    filtered.program.run = [&] {
        window->main().ui->actionnotdelete->trigger();
        return window->main().dbfDataFilter == 1 && window->recordCount() == counts.notDeleted;
    };
    filtered.reference = Bench::readAndCountLinesContender(file);
    filtered.memoryGoal = fileMb > 0 ? goalMb / fileMb : 0;
    bench.compare(filtered);
    return bench.finish();
}
