// A cell search that walks every page, through the real search command, in both
// directions: downwards from the first cell for a text that is nowhere in the file
// (or the one given, such as a value near the end), and upwards from the last
// cell of the last page.
//
//   bench_gui_search FILE [--config DIR] [--text T] [--record N] [--up-text U] [--up-record M]
//                    [--encoding E] [--goal G] [--compress L] [--dbf-filter F] [--search S]
//                    [common options]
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
// another one): `grep -c` (LC_ALL=C, -F; the count written to a file, so that
// grep reads the whole file) over a file of lines, and a streaming
// byte scan (the file read in 1 MiB blocks, every place of the bytes counted with
// memmem) over a DBF table, which has no line ends for grep to go by; and the
// upward search against the downward one over the same records.
// --dbf-filter 1 shows only the records not deleted (2: only the deleted ones).
// --search names the command: "cells" (the default, the text search above),
// "invisible" (the next and previous invisible character, zero-width class),
// "ascii" (the same with ASCII blanks and controls) or "required" (the next and
// previous missing required field); --record and --up-record tell where each
// must stop as above. Their reference is the tool a user would pick to find such
// characters, `grep -c` of the bytes of every character of the set that the
// encoding has (the invisible set), or a byte scan of the file at grep's pace
// (`grep -c` of bytes found nowhere) for the blanks and the required fields; for
// a DBF table the streaming byte scan of bytes found nowhere.
// Every run is a fresh process; opening the file is not timed.
#include <memory>

#include <QAction>
#include <QElapsedTimer>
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
                       "[--encoding E] [--goal G] [--compress L] [--dbf-filter F] [--search cells|invisible|ascii|required]"),
        {QStringLiteral("--text"), QStringLiteral("--record"), QStringLiteral("--up-text"), QStringLiteral("--up-record"),
         QStringLiteral("--encoding"), QStringLiteral("--goal"), QStringLiteral("--compress"),
         QStringLiteral("--dbf-filter"), QStringLiteral("--search")});
    const QString file = bench.file();
    const QString text = bench.option(QStringLiteral("--text"), QStringLiteral("此处没有的文字"));
    const qint64 record = bench.option(QStringLiteral("--record"), QStringLiteral("0")).toLongLong();
    const QString upText = bench.option(QStringLiteral("--up-text"), text);
    const qint64 upRecord = bench.option(QStringLiteral("--up-record"), QString::number(record)).toLongLong();
    const int level = bench.option(QStringLiteral("--compress"), QStringLiteral("0")).toInt();
    const int dbfFilter = bench.option(QStringLiteral("--dbf-filter"), QStringLiteral("0")).toInt();
    const QString command = bench.option(QStringLiteral("--search"), QStringLiteral("cells"));
    const bool cells = command == QLatin1String("cells");
    if (!cells && command != QLatin1String("invisible") && command != QLatin1String("ascii")
        && command != QLatin1String("required"))
        return 1;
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
        if (cells)
            w.ui->lineTextText->setText(searched);
        w.enableFieldCheck = true;
        // The page and the cell as a user has them before clicking: laid out and
        // painted, not left to the search's first look at the event queue (a view
        // lays out its rows on a timer after a page change or a scroll).
        QElapsedTimer shown;
        shown.start();
        do
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        while (shown.elapsed() < 100);
        return true;
    };
    // Searches and tells whether the first hit is in record `expected` (0: none).
    auto search = [&](bool downwards, qint64 expected) {
        MainWindow &w = window->main();
        QString nothingLeft;
        if (cells) {
            if (downwards)
                w.on_pushButtonNextSearch_clicked();
            else
                w.on_pushButtonPreSearch_clicked();
            nothingLeft = downwards ? QStringLiteral("再往下没有你要搜索的内容了...")
                                    : QStringLiteral("再往上没有你要搜索的内容了...");
        } else if (command == QLatin1String("required")) {
            w.checkRowFieldSearch(downwards ? 1 : 0);
            nothingLeft = downwards ? QStringLiteral("再往下没有命中必填缺失的单元格了...")
                                    : QStringLiteral("再往上没有命中必填缺失的单元格了...");
        } else {
            const int mode = command == QLatin1String("ascii") ? 1 : 0;
            if (downwards)
                w.invisibleCharactersCheckDown(mode);
            else
                w.invisibleCharactersCheckUp(mode);
            nothingLeft = downwards ? (mode ? QStringLiteral("再往下没有不可见字符(含空格和制表符等ASCII码)了,请向上搜索...")
                                            : QStringLiteral("再往下没有不可见字符了,请向上搜索..."))
                                    : (mode ? QStringLiteral("再往上没有不可见字符(含空格和制表符等ASCII码)了,请向下搜索...")
                                            : QStringLiteral("再往上没有不可见字符了,请向下搜索..."));
        }
        const bool notFound = w.statusLabelMessage->text() == nothingLeft;
        const qint64 hit = notFound ? 0 : w.recordIndexOfTableRow(w.tableWidget->currentRow()) + 1;
        if (hit != expected)
            std::fprintf(stderr, "%s: first hit in record %lld, expected %lld (0: none)\n", downwards ? "down" : "up",
                         hit, expected);
        return hit == expected;
    };
    auto described = [&](const QString &direction, const QString &searched, qint64 expected) {
        const QString what = cells ? QStringLiteral("\"%1\"").arg(searched)
                             : command == QLatin1String("required") ? QStringLiteral("a missing required field")
                             : command == QLatin1String("ascii")    ? QStringLiteral("an invisible character or ASCII blank")
                                                                    : QStringLiteral("an invisible character");
        return expected > 0 ? QStringLiteral("search %1 for %2, first hit in record %3").arg(direction, what).arg(expected)
                            : QStringLiteral("search %1 for %2, not found").arg(direction, what);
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

    // What a user would run instead to find the text's bytes (for the invisible
    // characters, the bytes of each character of the set the encoding has; for
    // ASCII blanks and required fields, bytes found nowhere: a scan of the file).
    QByteArray invisibleBytes;
    for (uint u = 0x0c; u < 0x2070; ++u) {
        const QChar ch = QChar(ushort(u));
        const bool invisible = u == 0x0c || u == 0x2011 || (u >= 0x2000 && u <= 0x200f) || (u >= 0x2028 && u <= 0x202f)
                               || (u >= 0x205f && u <= 0x2064) || (u >= 0x2066 && u <= 0x206f);
        if (!invisible || !codec->canEncode(ch))
            continue;
        const QByteArray b = codec->fromUnicode(QString(ch));
        if (codec->toUnicode(b) == QString(ch))
            invisibleBytes += b + '\n';
    }
    auto scanOf = [&](const QString &searched, int index) {
        Bench::Contender scan;
        QByteArray bytes = codec->fromUnicode(cells ? searched : QStringLiteral("此处没有的文字"));
        if (command == QLatin1String("invisible"))
            bytes = invisibleBytes;
        if (dbf) {
            // (For the searches of the table's characters and fields, a scan of the
            // file for bytes found nowhere: the machine's pace over the table.)
            if (!cells)
                bytes = codec->fromUnicode(QStringLiteral("此处没有的文字"));
            scan.name = cells ? QStringLiteral("byte scan of the text (1 MiB blocks + memmem)")
                              : QStringLiteral("byte scan of bytes found nowhere (1 MiB blocks + memmem)");
            scan.run = [file, bytes]() { return countByBlocks(file, bytes) >= 0; };
            return scan;
        }
        const QString pattern = bench.workDir() + QStringLiteral("/search-pattern-%1").arg(index);
        QFile f(pattern);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes.endsWith('\n') ? bytes : bytes + '\n') < 0)
            return Bench::Contender();
        scan.name = cells ? QStringLiteral("grep -c of the text")
                    : command == QLatin1String("invisible") ? QStringLiteral("grep -c of the set's bytes")
                                                            : QStringLiteral("grep -c of bytes found nowhere");
        const QString counted = bench.workDir() + QStringLiteral("/search-count-%1").arg(index);
        scan.run = [pattern, file, counted]() {
            // The count goes to a file: GNU grep writing to /dev/null stops at its
            // first match (it takes that for -q), which is no full scan. grep ends
            // with 1 when it finds nothing, which is no failure here.
            if (!Bench::runCommand(QStringLiteral("sh"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("LC_ALL=C grep -c -F -f \"$0\" -- \"$1\" >\"$2\"; [ $? -le 1 ]"),
                                    pattern, file, counted}))
                return false;
            QFile count(counted);
            bool ok = false;
            if (count.open(QIODevice::ReadOnly))
                count.readAll().trimmed().toLongLong(&ok);
            return ok;
        };
        return scan;
    };
    // 2 where the text's bytes are in the file; a text that the file shows
    // formatted (a date, a number's point) or whose bytes run across two fields
    // has 4.
    const double goal = bench.option(QStringLiteral("--goal"), QStringLiteral("4")).toDouble();

    // How many lines grep found holding the bytes: where any does, a grep that
    // stops at its first match would have been no full scan.
    auto tellCount = [&](int index) {
        QFile count(bench.workDir() + QStringLiteral("/search-count-%1").arg(index));
        if (bench.isChild() || dbf || !count.open(QIODevice::ReadOnly))
            return;
        std::printf("  reference grep counted %s lines holding the bytes\n", count.readAll().trimmed().constData());
        std::fflush(stdout);
    };

    Bench::Figure downScan = down;
    downScan.reference = scanOf(text, 0);
    if (!downScan.reference.run)
        return 1;
    downScan.timeGoal = goal;
    bench.compare(downScan);
    tellCount(0);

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
    tellCount(1);

    // Upwards against downwards: over the same records where neither finds the
    // text, or where each stops as far from its start (a hit of its own near the
    // other end). Where one hit stops both, one way meets it near its start and
    // the other near its end: the walks are of different lengths, and the figure
    // is given with no goal.
    Bench::Figure upDown = up;
    upDown.reference = down.program;
    const bool oneHitForBoth = record != 0 && record == upRecord;
    upDown.timeGoal = oneHitForBoth ? 0 : 1.2;
    if (oneHitForBoth)
        upDown.title += QStringLiteral(" (both ways stop at record %1: walks of different lengths, no goal)").arg(record);
    bench.compare(upDown);
    return bench.finish();
}
