// A cell search that walks every page: a text that is nowhere in the file (or
// the one given, such as a value near the end), searched downwards from the
// first cell, through the real search command.
//
//   bench_gui_search FILE [--config DIR] [--text T] [--record N] [--encoding E] [--goal G]
//                    [--compress L] [common options]
//
// With --record N the run counts only when the first hit is in record N (1-based,
// as the table numbers its rows): a search that stops early on another record
// that happens to hold the text is no figure for a value near the end. Without it
// the text must be found nowhere.
//
// Pages hold 100,000 rows (the default preference), so a big file is searched
// page by page as a user's search goes. Two references: reading the same file
// into a fresh buffer and counting its lines, and `grep -c` of the text (its
// bytes in the file's encoding, GB18030 unless --encoding names another one,
// byte-wise: LC_ALL=C, -F) over the file, the tool a user would pick instead.
// Every run is a fresh process; opening the file is not timed.
#include <memory>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <cstdio>

#include "benchkit.h"
#include "benchwindow.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(
        QStringLiteral("bench_gui_search FILE [--config DIR] [--text T] [--record N] [--encoding E] [--goal G] [--compress L]"),
        {QStringLiteral("--text"), QStringLiteral("--record"), QStringLiteral("--encoding"), QStringLiteral("--goal"),
         QStringLiteral("--compress")});
    const QString file = bench.file();
    const QString text = bench.option(QStringLiteral("--text"), QStringLiteral("此处没有的文字"));
    const qint64 record = bench.option(QStringLiteral("--record"), QStringLiteral("0")).toLongLong();
    const int level = bench.option(QStringLiteral("--compress"), QStringLiteral("0")).toInt();
    QTextCodec *codec = QTextCodec::codecForName(bench.option(QStringLiteral("--encoding"), QStringLiteral("GB18030")).toLatin1());
    if (!codec)
        return 1;
    std::unique_ptr<Bench::Window> window;

    Bench::Figure search;
    search.title = QStringLiteral("search through every page of %1%2")
                       .arg(QFileInfo(file).fileName(), level ? QStringLiteral(", compresslevel %1").arg(level) : QString());
    search.program.name = record > 0 ? QStringLiteral("search down from the first cell for \"%1\", first hit in record %2")
                                           .arg(text)
                                           .arg(record)
                                     : QStringLiteral("search down from the first cell for \"%1\", not found").arg(text);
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
        const bool notFound = w.statusLabelMessage->text() == QStringLiteral("再往下没有你要搜索的内容了...");
        if (record <= 0) {
            if (!notFound)
                std::fprintf(stderr, "found in record %d, expected nowhere\n",
                             w.recordIndexOfTableRow(w.tableWidget->currentRow()) + 1);
            return notFound;
        }
        const qint64 hit = notFound ? 0 : w.recordIndexOfTableRow(w.tableWidget->currentRow()) + 1;
        if (hit != record)
            std::fprintf(stderr, "first hit in record %lld, expected %lld\n", hit, record);
        return hit == record;
    };
    search.reference = Bench::readAndCountLinesContender(file);
    search.bytes = QFileInfo(file).size();
    bench.compare(search);

    // The text as the file holds it, for grep to look for byte by byte.
    const QString pattern = bench.workDir() + QStringLiteral("/search-pattern");
    {
        QFile f(pattern);
        if (!f.open(QIODevice::WriteOnly) || f.write(codec->fromUnicode(text) + '\n') < 0)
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
    // 2 where the text's bytes are in the file; a text that the file shows
    // formatted (a date, a number's point) has 4.
    grep.timeGoal = bench.option(QStringLiteral("--goal"), QStringLiteral("4")).toDouble();
    bench.compare(grep);
    return bench.finish();
}
