// A cell search that walks every page: a text that is nowhere in the file (or
// the one given, such as a value near the end), searched downwards from the
// first cell, through the real search command.
//
//   bench_gui_search FILE [--config DIR] [--text T] [--compress L] [common options]
//
// Pages hold 100,000 rows (the default preference), so a big file is searched
// page by page as a user's search goes. Two references: reading the same file
// into a fresh buffer and counting its lines, and `grep -c` of the text (its
// GB18030 bytes, byte-wise: LC_ALL=C, -F) over the file, the tool a user would
// pick instead. Every run is a fresh process; opening the file is not timed.
#include <memory>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "benchkit.h"
#include "benchwindow.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_gui_search FILE [--config DIR] [--text T] [--compress L]"),
                         {QStringLiteral("--text"), QStringLiteral("--compress")});
    const QString file = bench.file();
    const QString text = bench.option(QStringLiteral("--text"), QStringLiteral("此处没有的文字"));
    const int level = bench.option(QStringLiteral("--compress"), QStringLiteral("0")).toInt();
    std::unique_ptr<Bench::Window> window;

    Bench::Figure search;
    search.title = QStringLiteral("search through every page of %1%2")
                       .arg(QFileInfo(file).fileName(), level ? QStringLiteral(", compresslevel %1").arg(level) : QString());
    search.program.name = bench.option(QStringLiteral("--text")).isEmpty()
                              ? QStringLiteral("search down from the first cell, not found")
                              : QStringLiteral("search down from the first cell for \"%1\"").arg(text);
    search.program.freshProcess = true;
    search.program.prepare = [&]() {
        window.reset(new Bench::Window(bench.configDir(), bench.workDir(), level));
        window->setRowsPerPage(100000);
        if (!window->open(file))
            return false;
        MainWindow &w = window->main();
        w.tableWidget->setCurrentCell(0, 0);
        w.ui->lineTextText->setText(text);
        return true;
    };
    search.program.run = [&]() {
        MainWindow &w = window->main();
        w.on_pushButtonNextSearch_clicked();
        // Not found, or found past the first page (a value near the end).
        return w.statusLabelMessage->text() == QStringLiteral("再往下没有你要搜索的内容了...") || w.currentPage > 1;
    };
    search.reference = Bench::readAndCountLinesContender(file);
    search.bytes = QFileInfo(file).size();
    bench.compare(search);

    // The text as the file holds it, for grep to look for byte by byte.
    const QString pattern = bench.workDir() + QStringLiteral("/search-pattern");
    {
        QFile f(pattern);
        if (!f.open(QIODevice::WriteOnly) || f.write(QTextCodec::codecForName("GB18030")->fromUnicode(text) + '\n') < 0)
            return 1;
    }
    Bench::Figure grep = search;
    grep.reference.name = QStringLiteral("grep -c of the text");
    grep.reference.freshProcess = false;
    grep.reference.prepare = nullptr;
    grep.reference.run = [pattern, file]() {
        // grep ends with 1 when it finds nothing, which is no failure here.
        return Bench::runCommand(QStringLiteral("sh"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("LC_ALL=C grep -c -F -f \"$0\" -- \"$1\" >/dev/null; [ $? -le 1 ]"),
                                  pattern, file});
    };
    grep.timeGoal = 4.0;
    bench.compare(grep);
    return bench.finish();
}
