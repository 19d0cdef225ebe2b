// A cell search that walks every page, through the real search command, in both
// directions: downwards from the first cell for a text that is nowhere in the file
// (or the one given, such as a value near the end), and upwards from the last
// cell of the last page.
//
//   bench_gui_search FILE [--config DIR] [--text T] [--record N] [--up-text U] [--up-record M]
//                    [--encoding E] [--goal G] [--compress L] [--dbf-filter F] [common options]
//
// With --record N the downward run counts only when its first hit is in record N
// (1-based, as the table numbers its rows): a search that stops early on another
// record that happens to hold the text is no figure for a value near the end.
// Without it the text must be found nowhere. The upward search looks for U
// (default: T) and must stop at record M (default: N; 0 is nowhere).
//
// Pages hold 100,000 rows (the default preference), so a big file is searched
// page by page as a user's search goes. References: reading the same file into a
// fresh buffer and counting its lines; the tool a user would pick instead to look
// for the text's bytes (in the file's encoding, GB18030 unless --encoding names
// another one): `grep -c` (LC_ALL=C, -F) over a file of lines, and a streaming
// byte scan (the file read in 1 MiB blocks, every place of the bytes counted with
// memmem) over a DBF table, which has no line ends for grep to go by; and the
// upward search against the downward one over the same records.
// --dbf-filter 1 shows only the records not deleted (2: only the deleted ones).
// Every run is a fresh process; opening the file is not timed.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "benchkit.h"
#include "benchwindow.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

namespace {

// Counts every place of `needle` in the file, read in 1 MiB blocks (the last
// bytes of a block kept before the next, so that no place across two blocks is
// missed). -1 when the file cannot be read.
qint64 countByBlocks(const QString &path, const QByteArray &needle)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || needle.isEmpty())
        return -1;
    const size_t block = size_t(1) << 20;
    const size_t keep = size_t(needle.size()) - 1;
    std::vector<char> buffer(block + keep);
    size_t held = 0;
    qint64 count = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data() + held, block);
        if (got < 0) {
            ::close(fd);
            return -1;
        }
        if (got == 0)
            break;
        const size_t size = held + size_t(got);
        const char *p = buffer.data();
        const char *end = p + size;
        while (const void *hit = memmem(p, size_t(end - p), needle.constData(), size_t(needle.size()))) {
            ++count;
            p = static_cast<const char *>(hit) + 1;
        }
        held = qMin(keep, size);
        std::memmove(buffer.data(), buffer.data() + size - held, held);
    }
    ::close(fd);
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(
        QStringLiteral("bench_gui_search FILE [--config DIR] [--text T] [--record N] [--up-text U] [--up-record M] "
                       "[--encoding E] [--goal G] [--compress L] [--dbf-filter F]"),
        {QStringLiteral("--text"), QStringLiteral("--record"), QStringLiteral("--up-text"), QStringLiteral("--up-record"),
         QStringLiteral("--encoding"), QStringLiteral("--goal"), QStringLiteral("--compress"),
         QStringLiteral("--dbf-filter")});
    const QString file = bench.file();
    const QString text = bench.option(QStringLiteral("--text"), QStringLiteral("此处没有的文字"));
    const qint64 record = bench.option(QStringLiteral("--record"), QStringLiteral("0")).toLongLong();
    const QString upText = bench.option(QStringLiteral("--up-text"), text);
    const qint64 upRecord = bench.option(QStringLiteral("--up-record"), QString::number(record)).toLongLong();
    const int level = bench.option(QStringLiteral("--compress"), QStringLiteral("0")).toInt();
    const int dbfFilter = bench.option(QStringLiteral("--dbf-filter"), QStringLiteral("0")).toInt();
    QTextCodec *codec = QTextCodec::codecForName(bench.option(QStringLiteral("--encoding"), QStringLiteral("GB18030")).toLatin1());
    if (!codec)
        return 1;
    const bool dbf = QFileInfo(file).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0;
    std::unique_ptr<Bench::Window> window;

    // Opens the file (and shows the records the filter keeps) with the text in the
    // search box and the search's start cell current.
    auto open = [&](const QString &searched, bool downwards) {
        window.reset(new Bench::Window(bench.configDir(), bench.workDir(), level));
        window->setRowsPerPage(100000);
        MainWindow &w = window->main();
        if (!window->open(file)) {
            std::fprintf(stderr, "not opened: %s\n", qPrintable(w.statusLabelMessage->text()));
            return false;
        }
        if (dbfFilter == 1)
            w.ui->actionnotdelete->trigger();
        else if (dbfFilter == 2)
            w.ui->actionjustdelete->trigger();
        if (dbf && w.dbfDataFilter != dbfFilter)
            return false;
        if (downwards) {
            w.tableWidget->setCurrentCell(0, 0);
        } else {
            if (w.pageCount > 1)
                w.pageJump(w.pageCount, -1);
            w.tableWidget->setCurrentCell(w.tableWidget->rowCount() - 1, w.tableWidget->columnCount() - 1);
        }
        w.ui->lineTextText->setText(searched);
        // The page and the cell as a user has them before clicking: laid out and
        // painted, not left to the search's first look at the event queue.
        QApplication::processEvents();
        return true;
    };
    // Searches and tells whether the first hit is in record `expected` (0: none).
    auto search = [&](bool downwards, qint64 expected) {
        MainWindow &w = window->main();
        if (downwards)
            w.on_pushButtonNextSearch_clicked();
        else
            w.on_pushButtonPreSearch_clicked();
        const bool notFound = w.statusLabelMessage->text()
                              == (downwards ? QStringLiteral("再往下没有你要搜索的内容了...")
                                            : QStringLiteral("再往上没有你要搜索的内容了..."));
        const qint64 hit = notFound ? 0 : w.recordIndexOfTableRow(w.tableWidget->currentRow()) + 1;
        if (hit != expected)
            std::fprintf(stderr, "%s: first hit in record %lld, expected %lld (0: none)\n", downwards ? "down" : "up",
                         hit, expected);
        return hit == expected;
    };
    auto described = [](const QString &direction, const QString &searched, qint64 expected) {
        return expected > 0 ? QStringLiteral("search %1 for \"%2\", first hit in record %3").arg(direction, searched).arg(expected)
                            : QStringLiteral("search %1 for \"%2\", not found").arg(direction, searched);
    };
    const QString where = QFileInfo(file).fileName() + (level ? QStringLiteral(", compresslevel %1").arg(level) : QString())
                          + (dbfFilter ? QStringLiteral(", filter %1").arg(dbfFilter) : QString());

    Bench::Figure down;
    down.title = QStringLiteral("search through every page of %1").arg(where);
    down.program.name = described(QStringLiteral("down from the first cell"), text, record);
    down.program.freshProcess = true;
    down.program.prepare = [&]() { return open(text, true); };
    down.program.run = [&]() { return search(true, record); };
    down.reference = Bench::readAndCountLinesContender(file);
    down.bytes = QFileInfo(file).size();
    bench.compare(down);

    // What a user would run instead to find the text's bytes.
    auto scanOf = [&](const QString &searched, int index) {
        Bench::Contender scan;
        const QByteArray bytes = codec->fromUnicode(searched);
        if (dbf) {
            scan.name = QStringLiteral("byte scan of the text (1 MiB blocks + memmem)");
            scan.run = [file, bytes]() { return countByBlocks(file, bytes) >= 0; };
            return scan;
        }
        const QString pattern = bench.workDir() + QStringLiteral("/search-pattern-%1").arg(index);
        QFile f(pattern);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes + '\n') < 0)
            return Bench::Contender();
        scan.name = QStringLiteral("grep -c of the text");
        scan.run = [pattern, file]() {
            // grep ends with 1 when it finds nothing, which is no failure here.
            return Bench::runCommand(QStringLiteral("sh"),
                                     {QStringLiteral("-c"),
                                      QStringLiteral("LC_ALL=C grep -c -F -f \"$0\" -- \"$1\" >/dev/null; [ $? -le 1 ]"),
                                      pattern, file});
        };
        return scan;
    };
    // 2 where the text's bytes are in the file; a text that the file shows
    // formatted (a date, a number's point) or whose bytes run across two fields
    // has 4.
    const double goal = bench.option(QStringLiteral("--goal"), QStringLiteral("4")).toDouble();

    Bench::Figure downScan = down;
    downScan.reference = scanOf(text, 0);
    if (!downScan.reference.run)
        return 1;
    downScan.timeGoal = goal;
    bench.compare(downScan);

    Bench::Figure up;
    up.title = down.title;
    up.program.name = described(QStringLiteral("up from the last cell"), upText, upRecord);
    up.program.freshProcess = true;
    up.program.prepare = [&]() { return open(upText, false); };
    up.program.run = [&]() { return search(false, upRecord); };
    up.reference = scanOf(upText, 1);
    if (!up.reference.run)
        return 1;
    up.timeGoal = goal;
    up.bytes = down.bytes;
    bench.compare(up);

    // Upwards against downwards: over the same records where neither finds the
    // text, or where each stops as far from its start.
    Bench::Figure upDown = up;
    upDown.reference = down.program;
    upDown.timeGoal = 1.2;
    bench.compare(upDown);
    return bench.finish();
}
