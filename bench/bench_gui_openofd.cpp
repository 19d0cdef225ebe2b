// Opening a big OFD file through the real open-file road, as a user does.
//
//   bench_gui_openofd [--records N] [--file PATH] [--compress L]
//
// Without --compress it runs itself twice (compresslevel 0 and 6), each run in a
// fresh process so that the peak memory of one does not hide the other's, and
// prints both with the goals. The file is made by scripts/gensamples.py --big-ofd
// when it does not exist yet (default: 1000000 records in the temp folder).
#include <sys/resource.h>

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>

#include "frame/mainwindow.h"
#include "model/utils.h"

namespace {

// Resolves the folder above the one holding this source file, as the compiler recorded its path,
// so the config folder and the generator script are found in the source tree wherever the binary
// runs.
QString repoDir()
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral(".."));
}

long peakRssKb()
{
    // ru_maxrss is the highest resident set the process has reached so far, in kilobytes on Linux;
    // it never falls, so each later reading covers every earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString argValue(const QStringList &args, const QString &name, const QString &fallback)
{
    // The value is the argument after the first occurrence of `name`: {"--records", "500"} gives
    // "500", while a trailing "--records" with nothing after it gives `fallback`.
    const int i = args.indexOf(name);
    return (i >= 0 && i + 1 < args.size()) ? args.at(i + 1) : fallback;
}

bool ensureFile(const QString &path, int records)
{
    // An existing file is kept as it is, even when it holds a different number of records than
    // asked.
    if (QFileInfo::exists(path))
        return true;
    std::printf("generating %s with %d records...\n", qPrintable(path), records);
    std::fflush(stdout);
    QProcess gen;
    gen.setProcessChannelMode(QProcess::ForwardedChannels);
    gen.start(QStringLiteral("python3"), {repoDir() + QStringLiteral("/scripts/gensamples.py"), QStringLiteral("--big-ofd"),
                                          QString::number(records), path});
    // A wait of -1 has no timeout; success needs exit code 0 and the file present afterwards.
    return gen.waitForFinished(-1) && gen.exitCode() == 0 && QFileInfo::exists(path);
}

double wcSeconds(const QString &path)
{
    // Each time spans starting and waiting for the wc process, launch included, and the smallest
    // of the three is returned in seconds.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) { // the first run also brings the file into the page cache
        QElapsedTimer t;
        t.start();
        QProcess wc;
        wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
        wc.waitForFinished(-1);
        best = qMin(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// One measured open in this process; prints a line the parent parses.
int runOnce(const QString &path, int compressLevel)
{
    // Set before the window is built, so whatever the window reads from its config folder comes
    // from the repository's config.
    Utils::setConfigPathOverride(repoDir() + QStringLiteral("/config/"));
    QByteArray arg0 = QCoreApplication::applicationFilePath().toLocal8Bit();
    char *argv[] = {arg0.data()};
    MainWindow window(1, argv);
    // Stopped before the window is shown, so the timer cannot start work of its own inside the
    // measured opens.
    window.loadFileTimer->stop();
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    window.compressLevel = compressLevel;
    // The peak before any open: the window's own footprint, printed beside the open's peak.
    const long baseKb = peakRssKb();

    const char *road = "initFile";
    auto open = [&]() {
        QElapsedTimer t;
        t.start();
        window.loadingData = true;
        window.initFile(path, false, false, false);
        if (window.currentOpenFileType != 1) {
            // The open-file road does not hand OFD files to their loader yet.
            road = "load_ofdDataFile";
            const QString name = QFileInfo(path).fileName();
            // The default name "OFD_98_001_20240103_04.TXT" becomes "OFD_98_001_20240103_04",
            // split into OFD, 98, 001, 20240103, 04, so the loader gets "04", "98", "001"; a
            // missing part becomes an empty string.
            const QStringList parts = name.left(name.indexOf('.')).split('_');
            window.loadStartTime = QDateTime::currentDateTime();
            window.currentOpenFilePath = path;
            window.currentOpenFileName = name;
            window.load_ofdDataFile(parts.value(4), parts.value(1), parts.value(2));
        }
        window.loadingData = false;
        // Pending events are handled and the viewport repainted inside the timed span, so the
        // figure runs up to the first page painted.
        QApplication::processEvents();
        window.tableWidget->viewport()->repaint();
        return t.nsecsElapsed() / 1e9;
    };
    const double seconds = open();
    const long peakKb = peakRssKb();
    // Opening it again (F5) reuses the memory the first store gave back.
    const double again = open();

    // The parent's pattern in runChild must match this line field by field; changing its order or
    // names breaks parsing.
    std::printf("RESULT road=%s level=%d kind=%d records=%d seconds=%.3f peakKb=%ld baseKb=%ld again=%.3f\n", road,
                compressLevel, window.currentOpenFileType, window.fileContentList.size(), seconds, peakKb, baseKb,
                again);
    std::printf("status: %s\n", qPrintable(window.statusLabelMessage->text()));
    std::fflush(stdout);
    // The exit code is 0 only for file type 1, the type the parent's pattern demands.
    return window.currentOpenFileType == 1 ? 0 : 1;
}

// One child's figures as parsed from its RESULT line; peakMb is converted from the printed
// kilobytes.
struct Run
{
    double seconds = 0;
    double peakMb = 0;
    int records = 0;
    QString road;
    double again = 0;
};

bool runChild(const QString &path, int level, Run *run)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // The child is this same program with --compress, so it takes the runOnce branch of main
    // instead of generating and spawning again.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--file"), path, QStringLiteral("--compress"), QString::number(level)});
    child.waitForFinished(-1);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    std::printf("%s", qPrintable(out));
    // The child's exit code is not looked at: a run counts only if its RESULT line matches, and
    // kind=1 in the pattern makes any other file type fail.
    const QRegularExpressionMatch m = QRegularExpression(
        QStringLiteral("RESULT road=(\\S+) level=\\S+ kind=1 records=(\\d+) seconds=(\\S+) peakKb=(\\d+) baseKb=\\d+ again=(\\S+)")).match(out);
    if (!m.hasMatch())
        return false;
    run->road = m.captured(1);
    run->records = m.captured(2).toInt();
    run->seconds = m.captured(3).toDouble();
    // For example peakKb=1536000 gives 1500 MB.
    run->peakMb = m.captured(4).toDouble() / 1024.0;
    run->again = m.captured(5).toDouble();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // An existing platform choice is kept; an empty one becomes offscreen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int records = argValue(args, QStringLiteral("--records"), QStringLiteral("1000000")).toInt();
    const QString path = argValue(args, QStringLiteral("--file"),
                                  QDir::temp().filePath(QStringLiteral("tavrello-bench-%1/OFD_98_001_20240103_04.TXT").arg(records)));
    const QString level = argValue(args, QStringLiteral("--compress"), QString());
    // A --compress value marks a child run: one measured open, then exit with runOnce's code.
    if (!level.isEmpty())
        return runOnce(path, level.toInt());

    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!ensureFile(path, records)) {
        std::printf("cannot make %s\n", qPrintable(path));
        return 1;
    }
    const double fileMb = QFileInfo(path).size() / (1024.0 * 1024.0);
    const double wc = wcSeconds(path);
    Run plain;
    Run packed;
    // Level 0 runs first and level 6 only when it succeeded; each child's peak is its own
    // process's.
    if (!runChild(path, 0, &plain) || !runChild(path, 6, &packed)) {
        std::printf("a run failed\n");
        return 1;
    }
    std::printf("\nfile: %s, %.1f MB, %d records (opened through %s)\n", qPrintable(path), fileMb, plain.records,
                qPrintable(plain.road));
    std::printf("wc -l:                          %.3f s\n", wc);
    std::printf("first page, compresslevel 0:    %.3f s = %.1f x wc -l   (goal <= 5 x)\n", plain.seconds,
                plain.seconds / wc);
    // For example a 500 MB file gives a goal of 1.2 x 500 + 150 = 750 MB.
    std::printf("peak memory, compresslevel 0:   %.0f MB (goal <= %.0f MB = 1.2 x file + 150 MB)\n", plain.peakMb,
                1.2 * fileMb + 150);
    std::printf("first page, compresslevel 6:    %.3f s = %.2f x level 0   (goal <= 3 x)\n", packed.seconds,
                packed.seconds / plain.seconds);
    std::printf("peak memory, compresslevel 6:   %.0f MB\n", packed.peakMb);
    std::printf("second open (F5), level 0 / 6:  %.3f s / %.3f s\n", plain.again, packed.again);
    return 0;
}
