// Exporting the open file, as a user does through the export command.
//
//   bench_gui_export FILE [--config DIR] [common options]
//
// The file is opened in the real main window (not timed), then:
//
// Figure 1: the xlsx export of the whole file (at most 1,000,000 records: filling
// the workbook and the save job, until its finished slot) against a bare
// libxlsxwriter loop that writes the same cells (values decoded beforehand, not
// timed) with the same formats and widths in the same constant-memory mode.
// Goal: 1.5 x.
// Figure 2: memory of the xlsx export of the whole file against the export of its
// first 100,000 records: the workbook is written as it is filled, so memory does
// not grow with the records. Goal: 1.5 x.
// Figure 3: the CSV export of the whole file (comma, the file's encoding) against
// reading the file and counting its lines; the MB/s are of the file read.
//
// bench/make_export_file.py N DIR writes a file of N records of 10 fields and its
// layout folder (DIR/config) for the figures of bench/README.md.
#include <cstring>
#include <memory>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include "benchkit.h"
#include "benchwindow.h"
#include "editing/exporttable.h"
#include "editing/xlsxexport.h"
#include "frame/mainwindow.h"

namespace {

// The cells of the reference: every value decoded and classified beforehand, in
// one buffer, so that the timed loop only calls the library.
struct PreparedCells
{
    QStringList titles;
    QVector<int> decimals;
    QVector<bool> numberColumns;
    QVector<int> widths;
    int columns = 0;
    int records = 0;
    // Per cell: 0 empty, 1 text (offset into text), 2 number.
    std::vector<char> kinds;
    std::vector<double> numbers;
    std::vector<quint32> offsets;
    QByteArray text;
};

std::unique_ptr<PreparedCells> prepareCells(MainWindow &w, int records)
{
    auto cells = std::make_unique<PreparedCells>();
    const ExportTable table = w.exportTableOfOpenFile();
    cells->titles = table.titles;
    cells->decimals = table.decimals;
    cells->numberColumns = table.numberColumns;
    cells->columns = table.columnCount();
    cells->records = records;
    cells->widths.fill(10, cells->columns);
    const size_t count = size_t(records) * size_t(cells->columns);
    cells->kinds.resize(count);
    cells->numbers.resize(count);
    cells->offsets.resize(count);
    for (int r = 0; r < records; ++r) {
        const QStringList values = table.values(r);
        for (int c = 0; c < cells->columns; ++c) {
            const size_t i = size_t(r) * size_t(cells->columns) + size_t(c);
            const QString value = values.value(c);
            double number = 0;
            if (value.isEmpty()) {
                cells->kinds[i] = 0;
            } else if (table.isNumberColumn(c) && XlsxExport::numberOf(value, &number)) {
                cells->kinds[i] = 2;
                cells->numbers[i] = number;
            } else {
                cells->kinds[i] = 1;
                cells->offsets[i] = quint32(cells->text.size());
                cells->text += value.toUtf8();
                cells->text += '\0';
            }
        }
    }
    return cells;
}

// The bare loop: the same workbook, written straight from the prepared cells.
bool writeBare(const PreparedCells &cells, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options;
    std::memset(&options, 0, sizeof(options));
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook *workbook = workbook_new_opt(name.constData(), &options);
    if (!workbook)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *title = workbook_add_format(workbook);
    format_set_font_name(title, "SimSun");
    format_set_bold(title);
    format_set_pattern(title, LXW_PATTERN_SOLID);
    format_set_bg_color(title, 0x00B050);
    lxw_format *text = workbook_add_format(workbook);
    format_set_font_name(text, "SimSun");
    format_set_num_format(text, "@");
    std::vector<lxw_format *> numberFormats(size_t(cells.columns), nullptr);
    bool ok = true;
    for (int c = 0; c < cells.columns; ++c) {
        ok = ok && worksheet_write_string(sheet, 0, lxw_col_t(c), cells.titles.at(c).toUtf8().constData(), title)
                       == LXW_NO_ERROR;
        if (cells.numberColumns.value(c)) {
            numberFormats[size_t(c)] = workbook_add_format(workbook);
            format_set_font_name(numberFormats[size_t(c)], "SimSun");
            format_set_num_format(numberFormats[size_t(c)],
                                  XlsxExport::numberFormatCode(cells.decimals.value(c)).toLatin1().constData());
        }
    }
    for (int r = 0; r < cells.records && ok; ++r) {
        for (int c = 0; c < cells.columns; ++c) {
            const size_t i = size_t(r) * size_t(cells.columns) + size_t(c);
            lxw_error error = LXW_NO_ERROR;
            if (cells.kinds[i] == 1)
                error = worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                                               cells.text.constData() + cells.offsets[i], text);
            else if (cells.kinds[i] == 2)
                error = worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), cells.numbers[i],
                                               numberFormats[size_t(c)]);
            ok = ok && error == LXW_NO_ERROR;
        }
    }
    for (int c = 0; c < cells.columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), cells.widths.at(c), nullptr);
    return workbook_close(workbook) == LXW_NO_ERROR && ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_gui_export FILE [--config DIR]"));
    const QString file = bench.file();
    const QString name = QFileInfo(file).fileName();
    const QString workbook = bench.workDir() + QStringLiteral("/export.xlsx");
    const QString csv = bench.workDir() + QStringLiteral("/export.csv");

    std::unique_ptr<Bench::Window> window;
    std::unique_ptr<PreparedCells> cells;
    auto openWindow = [&]() {
        if (window)
            return true;
        window.reset(new Bench::Window(bench.configDir(), bench.workDir()));
        return window->open(file) && window->recordCount() > 0;
    };
    auto records = [&]() { return qMin(window->main().recordCountOfOpenFile(), XlsxExport::kMaxRecords); };

    Bench::Contender xlsxAll;
    xlsxAll.name = QStringLiteral("xlsx export, all records");
    xlsxAll.freshProcess = true;
    xlsxAll.prepare = [&]() {
        if (!openWindow())
            return false;
        window->main().pageRowSize = XlsxExport::kMaxRecords; // page 1: at most one workbook
        return true;
    };
    xlsxAll.run = [&]() {
        // A larger file goes out as its first page of 1,000,000 records.
        const bool larger = window->main().recordCountOfOpenFile() > XlsxExport::kMaxRecords;
        return Bench::exportXlsx(window->main(), workbook, larger ? 1 : 0);
    };

    Bench::Figure xlsx;
    xlsx.title = QStringLiteral("xlsx export of %1").arg(name);
    xlsx.program = xlsxAll;
    xlsx.reference.name = QStringLiteral("bare libxlsxwriter loop, same cells");
    xlsx.reference.freshProcess = true;
    xlsx.reference.prepare = [&]() {
        if (!openWindow())
            return false;
        cells = prepareCells(window->main(), records());
        QFile::remove(workbook);
        return true;
    };
    xlsx.reference.run = [&]() { return writeBare(*cells, workbook); };
    xlsx.timeGoal = 1.5;
    xlsx.bytes = QFileInfo(file).size();
    bench.compare(xlsx);

    Bench::Figure flat;
    flat.title = QStringLiteral("xlsx export memory of %1: all records against the first 100,000").arg(name);
    flat.program = xlsxAll;
    flat.reference.name = QStringLiteral("xlsx export, first 100,000 records");
    flat.reference.freshProcess = true;
    flat.reference.prepare = [&]() {
        if (!openWindow())
            return false;
        window->main().pageRowSize = 100000;
        return true;
    };
    flat.reference.run = [&]() { return Bench::exportXlsx(window->main(), workbook, 1); };
    flat.memoryGoal = 1.5;
    bench.compare(flat);

    Bench::Figure text;
    text.title = QStringLiteral("CSV export of %1").arg(name);
    text.program.name = QStringLiteral("CSV export, comma, file encoding");
    text.program.prepare = [&]() {
        QFile::remove(csv);
        return openWindow();
    };
    text.program.run = [&]() {
        window->main().save2Csv(csv, 0, 14, false);
        return QFileInfo(csv).size() > 0;
    };
    text.reference = Bench::readAndCountLinesContender(file);
    text.bytes = QFileInfo(file).size();
    bench.compare(text);
    return bench.finish();
}
