// Importing an xlsx workbook over the open file, as a user does through the import
// command.
//
//   bench_gui_import FILE [--config DIR]
//                    [--order unchanged|reversed|shuffled|reversed-edited|reversed-edited-amount]
//                    [--time-goal X] [common options]
//
// The file is opened in the real main window and exported once to a workbook by
// the program's xlsx export (not timed), its rows in the file's order, reversed (as
// a sort by a descending key leaves them), shuffled (a fixed seed), or reversed
// with a value of every row edited (reversed-edited: its last text field of two
// bytes or more, a memo; reversed-edited-amount: its last number field of two
// decimals, an amount, to the value another record holds); then:
//
// Figure 1: the import of that workbook (at most 1,000,000 records: the command,
// the job on the pool reading and checking every cell and building the records,
// until its finished slot has put them in place) against the xlsx export of the
// same records (the export command, until its finished slot). Goal: 1.3 x
// (--time-goal: 2 for the file of shared values below).
// Figure 2: the window's whole road, as a user waits for it: the file opened
// (first page painted), the workbook imported and the first page of the new
// records shown, against the file opened and exported. Goal: 1.5 x.
// Figure 3: peak memory of the same import against that of the export. Goal: the
// export's plus 20 bytes a record; reversed and edited, plus the new records' own
// bytes and 32 bytes a record.
//
// Every import run checks that each record came back byte for byte (the open
// file's records in the workbook's order, the edited value written in) and that
// nothing was asked.
//
// With bench/make_export_file.py --shared no record has a value of its own (the
// road of rows that share most values with many records).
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
#include "editing/xlsximport.h"
#include "frame/mainwindow.h"
#include "frame/modalrunner.h"
#include "model/storedrecord.h"
#include "model/utils.h"

namespace {

// The import command with its question answered "是" and the workbook chosen; true
// when every record came back as `expected` (plain records), byte for byte, and
// nothing was asked before the records were replaced (no record of these
// workbooks is deleted, and every byte the table does not show comes back).
bool importXlsx(Bench::Window &window, const QString &path, const QList<QByteArray> &expected)
{
    MainWindow &w = window.main();
    ModalRunner::setFileHandler([path](const QString &) { return QStringList{path}; });
    const int dialogsBefore = window.dialogs().size();
    w.on_actionimportfromexcel_triggered();
    if (!w.taskRunning)
        return false;
    Bench::waitFor(w.importFromXlsxWatcher);
    if (window.dialogs().mid(dialogsBefore).contains(QStringLiteral("从Excel导入数据确认"))) {
        std::fprintf(stderr, "the import asked: %s\n", qPrintable(w.importExcelQuestion));
        return false;
    }
    if (w.taskRunning || !w.fileModified || w.recordCountOfOpenFile() != expected.size())
        return false;
    for (int i = 0; i < expected.size(); ++i) {
        if (StoredRecord::plain(w.fileContentList.at(i), w.compressLevel) != expected.at(i)) {
            std::fprintf(stderr, "record %d did not come back byte for byte\n", i + 1);
            return false;
        }
    }
    return true;
}

// Edits every record's last text field of two bytes or more to "E" and the
// record's number, or (`amount`) its last number field of two decimals to the
// value the next record holds there (the last record's to the first's); false when
// the layout has none.
bool editEveryRecord(MainWindow &w, QList<QByteArray> *plain, bool amount)
{
    const XlsxImport::Layout layout = w.currentOpenFileType == FileType::OfdFile
                                          ? XlsxImport::layoutOf(w.ofdFileDefinition, w.ofdCodec, 0)
                                          : XlsxImport::layoutOf(w.fixedFileDefinition, 0);
    const fieldType *edited = nullptr;
    for (const fieldType &field : layout.fields) {
        if (amount ? field.type == QLatin1String("N") && field.decimals == 2 && field.length >= 10
                   : field.type == QLatin1String("C") && field.length >= 2)
            edited = &field;
    }
    if (!edited)
        return false;
    const QList<QByteArray> before = *plain;
    for (int i = 0; i < plain->size(); ++i) {
        QByteArray &record = (*plain)[i];
        if (edited->rowBeginIndex + edited->length > record.size())
            continue;
        const QByteArray value =
            amount ? before.at((i + 1) % before.size()).mid(edited->rowBeginIndex, edited->length)
                   : ("E" + QByteArray::number(i)).left(edited->length).leftJustified(edited->length, ' ');
        if (value.size() == edited->length)
            record.replace(edited->rowBeginIndex, edited->length, value);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(
        QStringLiteral("bench_gui_import FILE [--config DIR] "
                       "[--order unchanged|reversed|shuffled|reversed-edited|reversed-edited-amount] [--time-goal X]"),
        {QStringLiteral("--order"), QStringLiteral("--time-goal")});
    const QString order = bench.option(QStringLiteral("--order"), QStringLiteral("unchanged"));
    const QStringList orders{QStringLiteral("unchanged"), QStringLiteral("reversed"), QStringLiteral("shuffled"),
                             QStringLiteral("reversed-edited"), QStringLiteral("reversed-edited-amount")};
    if (!orders.contains(order)) {
        std::fprintf(stderr, "--order: unchanged, reversed, shuffled, reversed-edited or reversed-edited-amount\n");
        return 2;
    }
    const bool edited = order.startsWith(QLatin1String("reversed-edited"));
    const QString file = bench.file();
    const QString name = QFileInfo(file).fileName();
    // Written once by the first run that needs it, shared by every child process.
    const QString workbook = bench.workDir() + QStringLiteral("/import-%1.xlsx").arg(order);
    const QString exported = bench.workDir() + QStringLiteral("/export.xlsx");

    std::unique_ptr<Bench::Window> window;
    // The records the import must give back, plain, in the workbook's order.
    QList<QByteArray> expected;
    auto openWindow = [&]() {
        if (window)
            return true;
        window.reset(new Bench::Window(bench.configDir(), bench.workDir()));
        if (!window->open(file) || window->recordCount() == 0)
            return false;
        // Page 1 holds every record of one workbook.
        MainWindow &w = window->main();
        w.pageRowSize = XlsxExport::kMaxRecords;
        QList<QByteArray> &list = w.fileContentList;
        const QList<QByteArray> fileOrder = list;
        // Copies: a record may be a view into the window's memory, gone with an import.
        for (int i = 0; i < qMin(list.size(), XlsxExport::kMaxRecords); ++i) {
            const QByteArray plain = StoredRecord::plain(list.at(i), w.compressLevel);
            expected << QByteArray(plain.constData(), plain.size());
        }
        if (order == QLatin1String("reversed") || edited)
            std::reverse(expected.begin(), expected.end());
        else if (order == QLatin1String("shuffled"))
            std::shuffle(expected.begin(), expected.end(), std::mt19937(20240102));
        if (edited && !editEveryRecord(w, &expected, order == QLatin1String("reversed-edited-amount")))
            return false;
        if (QFileInfo::exists(workbook))
            return true;
        // The workbook's rows as asked for; the open file's records stay as they are.
        list.clear();
        for (const QByteArray &record : qAsConst(expected))
            list << (w.compressLevel != 0 ? StoredRecord::compress(record, w.compressLevel) : record);
        const bool written = Bench::exportXlsx(w, workbook, 1);
        list = fileOrder;
        return written;
    };

    Bench::Contender import;
    import.name = QStringLiteral("xlsx import");
    import.freshProcess = true;
    import.prepare = openWindow;
    import.run = [&]() { return importXlsx(*window, workbook, expected); };

    Bench::Figure time;
    time.title = QStringLiteral("xlsx import of %1").arg(name);
    time.program = import;
    time.reference.name = QStringLiteral("xlsx export of the same records");
    time.reference.freshProcess = true;
    time.reference.prepare = openWindow;
    time.reference.run = [&]() { return Bench::exportXlsx(window->main(), exported, 1); };
    time.timeGoal = bench.option(QStringLiteral("--time-goal"), QStringLiteral("1.3")).toDouble();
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
        return unopened->open(file) && importXlsx(*unopened, workbook, expected)
               && unopened->main().tableWidget->rowCount() > 0;
    };
    road.reference.name = QStringLiteral("open, xlsx export of the same records");
    road.reference.freshProcess = true;
    road.reference.prepare = unopenedWindow;
    road.reference.run = [&]() { return unopened->open(file) && Bench::exportXlsx(unopened->main(), exported, 0); };
    road.timeGoal = 1.5;
    road.bytes = QFileInfo(file).size();
    bench.compare(road);

    Bench::Figure memory;
    memory.title = QStringLiteral("xlsx import memory of %1 against the export's").arg(name);
    memory.program = import;
    memory.reference = time.reference;
    // 20 bytes a record; the records counted as the file's lines (a header line or
    // two more than records at most), at most one workbook's. A workbook edited in
    // every row gives every record anew: their own bytes (each in a block of the
    // allocator with its header, and its place in the list) and 32 bytes a record.
    const qint64 lines = Bench::readAndCountLines(file);
    const double records = double(qMin<qint64>(lines, XlsxExport::kMaxRecords));
    memory.memoryExtraMb = 20.0 * records / 1048576.0;
    if (edited) {
        if (!openWindow())
            return 1;
        double own = 0;
        for (const QByteArray &record : qAsConst(expected))
            own += double(qMax(32, (int(sizeof(QArrayData)) + record.size() + 1 + 8 + 15) & ~15) + int(sizeof(void *)));
        memory.memoryExtraMb = (own + 32.0 * records) / 1048576.0;
    }
    bench.compare(memory);
    return bench.finish();
}
