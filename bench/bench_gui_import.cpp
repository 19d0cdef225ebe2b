// Importing an xlsx workbook over the open file, as a user does through the import
// command.
//
//   bench_gui_import FILE [--config DIR] [--order unchanged|reversed|shuffled] [common options]
//
// The file is opened in the real main window and exported once to a workbook by
// the program's xlsx export (not timed), its rows in the file's order, reversed (as
// a sort by a descending key leaves them) or shuffled (a fixed seed); then:
//
// Figure 1: the import of that workbook (at most 1,000,000 records: the command,
// the job on the pool reading and checking every cell and building the records,
// until its finished slot has put them in place) against the xlsx export of the
// same records (the export command, until its finished slot). Goal: 1.3 x.
// Figure 2: the window's whole road, as a user waits for it: the file opened
// (first page painted), the workbook imported and the first page of the new
// records shown, against the file opened and exported. Goal: 1.5 x.
// Figure 3: memory of the same import against a copy of the open file's records
// (every record copied into a new list: the records' size). Goal: 3 x.
//
// bench/make_export_file.py N DIR writes a file of N records of 10 fields and its
// layout folder (DIR/config) for the figures of bench/README.md.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

#include <QApplication>
#include <QFileInfo>
#include <QTableWidget>

#include "benchkit.h"
#include "benchwindow.h"
#include "editing/xlsxexport.h"
#include "frame/mainwindow.h"
#include "frame/modalrunner.h"

namespace {

// The import command with its question answered "是" and the workbook chosen.
bool importXlsx(MainWindow &w, const QString &path, int expectedRecords)
{
    ModalRunner::setFileHandler([path](const QString &) { return QStringList{path}; });
    w.on_actionimportfromexcel_triggered();
    if (!w.taskRunning)
        return false;
    Bench::waitFor(w.importFromXlsxWatcher);
    return !w.taskRunning && w.fileModified && w.recordCountOfOpenFile() == expectedRecords;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_gui_import FILE [--config DIR] [--order unchanged|reversed|shuffled]"),
                         {QStringLiteral("--order")});
    const QString order = bench.option(QStringLiteral("--order"), QStringLiteral("unchanged"));
    if (order != QLatin1String("unchanged") && order != QLatin1String("reversed") && order != QLatin1String("shuffled")) {
        std::fprintf(stderr, "--order: unchanged, reversed or shuffled\n");
        return 2;
    }
    const QString file = bench.file();
    const QString name = QFileInfo(file).fileName();
    // Written once by the first run that needs it, shared by every child process.
    const QString workbook = bench.workDir() + QStringLiteral("/import-%1.xlsx").arg(order);
    const QString exported = bench.workDir() + QStringLiteral("/export.xlsx");

    std::unique_ptr<Bench::Window> window;
    int records = 0;
    auto openWindow = [&]() {
        if (window)
            return true;
        window.reset(new Bench::Window(bench.configDir(), bench.workDir()));
        if (!window->open(file) || window->recordCount() == 0)
            return false;
        // Page 1 holds every record of one workbook.
        window->main().pageRowSize = XlsxExport::kMaxRecords;
        records = qMin(window->recordCount(), XlsxExport::kMaxRecords);
        if (QFileInfo::exists(workbook))
            return true;
        // The workbook's rows in the order asked for; the open file's stay as they are.
        QList<QByteArray> &list = window->main().fileContentList;
        const QList<QByteArray> fileOrder = list;
        if (order == QLatin1String("reversed"))
            std::reverse(list.begin(), list.end());
        else if (order == QLatin1String("shuffled"))
            std::shuffle(list.begin(), list.end(), std::mt19937(20240102));
        const bool written = Bench::exportXlsx(window->main(), workbook, 1);
        list = fileOrder;
        return written;
    };

    Bench::Contender import;
    import.name = QStringLiteral("xlsx import");
    import.freshProcess = true;
    import.prepare = openWindow;
    import.run = [&]() { return importXlsx(window->main(), workbook, records); };

    Bench::Figure time;
    time.title = QStringLiteral("xlsx import of %1").arg(name);
    time.program = import;
    time.reference.name = QStringLiteral("xlsx export of the same records");
    time.reference.freshProcess = true;
    time.reference.prepare = openWindow;
    time.reference.run = [&]() { return Bench::exportXlsx(window->main(), exported, 1); };
    time.timeGoal = 1.3;
    time.bytes = QFileInfo(file).size();
    bench.compare(time);

    // A second window, not yet open, for the runs that time the opening too; the
    // workbook is made by the first window.
    std::unique_ptr<Bench::Window> unopened;
    auto unopenedWindow = [&]() {
        if (!openWindow())
            return false;
        unopened.reset(new Bench::Window(bench.configDir(), bench.workDir()));
        return true;
    };
    Bench::Figure road;
    road.title = QStringLiteral("open, xlsx import, records shown, of %1").arg(name);
    road.program.name = QStringLiteral("open, import, first page of the new records");
    road.program.freshProcess = true;
    road.program.prepare = unopenedWindow;
    road.program.run = [&]() {
        return unopened->open(file) && importXlsx(unopened->main(), workbook, records)
               && unopened->main().tableWidget->rowCount() > 0;
    };
    road.reference.name = QStringLiteral("open, xlsx export of the same records");
    road.reference.freshProcess = true;
    road.reference.prepare = unopenedWindow;
    road.reference.run = [&]() { return unopened->open(file) && Bench::exportXlsx(unopened->main(), exported, 0); };
    road.timeGoal = 1.5;
    road.bytes = QFileInfo(file).size();
    bench.compare(road);

    QList<QByteArray> copy;
    Bench::Figure memory;
    memory.title = QStringLiteral("xlsx import memory of %1 against the records' size").arg(name);
    memory.program = import;
    memory.reference.name = QStringLiteral("a copy of every record");
    memory.reference.freshProcess = true;
    memory.reference.prepare = openWindow;
    memory.reference.run = [&]() {
        copy.clear();
        copy.reserve(window->main().fileContentList.size());
        for (const QByteArray &record : qAsConst(window->main().fileContentList))
            copy << QByteArray(record.constData(), record.size());
        return copy.size() == window->main().fileContentList.size();
    };
    memory.memoryGoal = 3.0;
    bench.compare(memory);
    return bench.finish();
}
