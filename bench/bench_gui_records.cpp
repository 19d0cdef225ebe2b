// Deleting and pasting many records of a big file through the commands of the
// table's context menu, as a user does: the selection, the question answered
// "是", the store, the record-count line and the redrawn page.
//
//   bench_gui_records FILE [--config DIR] [--delete N] [--paste N] [common options]
//
// The file is opened (not timed) before every run, with pages of N records (the
// smallest page size of the preferences that holds them); its middle and last
// pages must hold N records too (1,000,000 records and N = 200,000 do).
//
// Figure 1: deleting the N records of the middle page (default 200,000, the most
// one deletion takes) against deleting the N records of the last page. In the
// middle the most records move (the store's list moves the shorter side); at
// the end none does. Removed one at a time, the middle would move half the
// store N times and the ratio would grow with N and the file; removed in one
// pass it stays near 1 (goal 1.5).
// Figure 2: the same deletion against reading the file into a fresh buffer and
// counting its lines, the machine's limit for touching the file once (goal 1).
// Figure 3: pasting N records (default 50,000, the most a copy takes without
// asking) above the first record of the middle page against pasting them at the
// end: the same lines are checked and encoded, only where they go differs (goal 1.5).
#include <memory>

#include <QApplication>
#include <QFileInfo>
#include <QTableWidget>

#include "benchkit.h"
#include "benchwindow.h"
#include "frame/mainwindow.h"

namespace {

// The page sizes of the preferences.
int pageSizeFor(int rows)
{
    for (int size : {100000, 200000, 500000, 1000000, 2000000}) {
        if (size >= rows)
            return size;
    }
    return 2000000;
}

class Records
{
public:
    Records(Bench::Harness &bench, const QString &file) : m_bench(bench), m_file(file) {}

    // Opens the file in a new window with pages of `pageRows` records; the old
    // window (and its store) goes first.
    bool open(int pageRows)
    {
        m_window.reset();
        m_window.reset(new Bench::Window(m_bench.configDir(), m_bench.workDir()));
        m_window->main().pageRowSize = pageRows;
        return m_window->open(m_file) && m_window->recordCount() > 0;
    }

    MainWindow &main() { return m_window->main(); }

    // Selects the first `rows` rows of the middle page, or the last `rows` rows
    // of the last page; false when the page holds fewer rows.
    bool selectRows(int rows, bool atEnd)
    {
        main().pageJump(atEnd ? main().pageCount : (main().pageCount + 1) / 2, -2);
        QTableWidget *table = main().tableWidget;
        if (table->rowCount() < rows)
            return false;
        const int first = atEnd ? table->rowCount() - rows : 0;
        table->clearSelection();
        table->setCurrentCell(first, 0, QItemSelectionModel::NoUpdate);
        table->setRangeSelected(QTableWidgetSelectionRange(first, 0, first + rows - 1, 0), true);
        return true;
    }

    bool deleteRows(int rows)
    {
        const int before = m_window->recordCount();
        main().deleteRowDataFromFileAndTable();
        return m_window->recordCount() == before - rows;
    }

    bool paste(int rows, bool atEnd)
    {
        const int before = m_window->recordCount();
        if (atEnd)
            main().addRowDataEndRow();
        else
            main().addRowDataPreviousRow();
        return m_window->recordCount() == before + rows;
    }

    // Deletes `rows` records in the middle of the file or at its end.
    Bench::Contender deletion(int rows, bool atEnd)
    {
        Bench::Contender c;
        c.name = QStringLiteral("delete %1 records %2").arg(rows).arg(atEnd ? "at the end" : "in the middle");
        c.prepare = [this, rows, atEnd] {
            return open(pageSizeFor(rows)) && m_window->recordCount() > rows && selectRows(rows, atEnd);
        };
        c.run = [this, rows] { return deleteRows(rows); };
        return c;
    }

    // Copies `rows` records (not timed) and pastes them above the first record of
    // the middle page or at the end.
    Bench::Contender pasting(int rows, bool atEnd)
    {
        Bench::Contender c;
        c.name = QStringLiteral("paste %1 records %2").arg(rows).arg(atEnd ? "at the end" : "in the middle");
        c.prepare = [this, rows] {
            if (!open(pageSizeFor(rows)) || m_window->recordCount() < rows)
                return false;
            if (!selectRows(rows, false))
                return false;
            main().copyRowData();
            return selectRows(1, false);
        };
        c.run = [this, rows, atEnd] { return paste(rows, atEnd); };
        return c;
    }

private:
    Bench::Harness &m_bench;
    QString m_file;
    std::unique_ptr<Bench::Window> m_window;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_gui_records FILE [--config DIR] [--delete N] [--paste N]"),
                         {QStringLiteral("--delete"), QStringLiteral("--paste")});
    const QString file = bench.file();
    const QString name = QFileInfo(file).fileName();
    const int deleteRows = qMax(1, bench.option(QStringLiteral("--delete"), QStringLiteral("200000")).toInt());
    const int pasteRows = qMax(1, bench.option(QStringLiteral("--paste"), QStringLiteral("50000")).toInt());
    Records records(bench, file);

    Bench::Figure middle;
    middle.title = QStringLiteral("deleting %1 records in the middle of %2 against at its end").arg(deleteRows).arg(name);
    middle.program = records.deletion(deleteRows, false);
    middle.reference = records.deletion(deleteRows, true);
    middle.timeGoal = 1.5;
    bench.compare(middle);

    Bench::Figure limit;
    limit.title = QStringLiteral("deleting %1 records of %2 against reading the file").arg(deleteRows).arg(name);
    limit.program = records.deletion(deleteRows, false);
    limit.reference = Bench::readAndCountLinesContender(file);
    limit.timeGoal = 1.0;
    limit.bytes = QFileInfo(file).size();
    bench.compare(limit);

    Bench::Figure pasted;
    pasted.title = QStringLiteral("pasting %1 records in the middle of %2 against at its end").arg(pasteRows).arg(name);
    pasted.program = records.pasting(pasteRows, false);
    pasted.reference = records.pasting(pasteRows, true);
    pasted.timeGoal = 1.5;
    bench.compare(pasted);
    return bench.finish();
}
