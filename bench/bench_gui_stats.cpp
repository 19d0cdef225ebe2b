// The sum of a whole numeric column: select every cell of the column on a page
// that holds the whole file, and wait for the statistics in the status bar.
//
//   bench_gui_stats FILE [--config DIR] [--column N] [--compress L] [common options]
//
// The column is the first one the statistics count as numbers unless --column
// says otherwise. The reference reads the same file into a fresh buffer and counts
// its lines (the machine's limit for one pass over the file). Every run is a fresh
// process; opening the file is not timed.
#include <memory>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTableWidget>

#include "benchkit.h"
#include "benchwindow.h"
#include "frame/mainwindow.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_gui_stats FILE [--config DIR] [--column N] [--compress L]"),
                         {QStringLiteral("--column"), QStringLiteral("--compress")});
    const QString file = bench.file();
    const int level = bench.option(QStringLiteral("--compress"), QStringLiteral("0")).toInt();
    std::unique_ptr<Bench::Window> window;
    int column = -1;

    Bench::Figure sum;
    sum.title = QStringLiteral("sum of a whole column of %1%2")
                    .arg(QFileInfo(file).fileName(), level ? QStringLiteral(", compresslevel %1").arg(level) : QString());
    sum.program.name = QStringLiteral("select the column, statistics shown");
    sum.program.freshProcess = true;
    sum.program.prepare = [&]() {
        window.reset(new Bench::Window(bench.configDir(), bench.workDir(), level));
        window->setRowsPerPage(2000000); // the largest page the preferences offer
        if (!window->open(file))
            return false;
        column = bench.option(QStringLiteral("--column"), QString::number(window->firstNumericColumn())).toInt();
        return column >= 0 && window->main().pageCount == 1;
    };
    sum.program.run = [&]() {
        MainWindow &w = window->main();
        w.tableWidget->selectColumn(column); // the selection slot counts it
        return w.statusLabelMessage->text().contains(QStringLiteral("求和:"));
    };
    sum.reference = Bench::readAndCountLinesContender(file);
    sum.bytes = QFileInfo(file).size();
    bench.compare(sum);
    return bench.finish();
}
