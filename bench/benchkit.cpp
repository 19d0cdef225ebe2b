/*
 * Times a program against a reference run, taking wall time, CPU time from getrusage, and peak
 * resident growth from /proc/self/status for each run. Harness reads the command line; compare()
 * runs each Figure's two Contenders in turn, either in this process or by starting this same
 * executable again with the recorded arguments plus --child and --workdir. The child finds its
 * figure by counting compare() calls, measures one contender and prints one tagged line, which the
 * parent parses. The order of calls in main must therefore be the same in parent and child: build
 * the Harness, call compare() per figure, then finish(), which prints the summary table and gives
 * the exit code.
 */
#include "benchkit.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace Bench {

namespace {

// Fewer requested runs are raised to this count, except under --smoke, which makes one.
const int MinimumRuns = 5;
// runInChild's regular expression looks for this tag and this field order, so the printf in
// runAsChild and that pattern must change together.
const char ResultTag[] = "@@bench";

// Gives an empty string when the file cannot be opened; callers then find no matching line and
// fall back to -1, 0 or "unknown".
QString procText(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

// A "Name:   1234 kB" line of /proc/self/status, in kB; -1 when missing.
qint64 statusKb(const char *name)
{
    // For "VmHWM:   204800 kB" the text after the prefix is trimmed to "204800 kB" and its first
    // word gives 204800. A value that does not parse gives 0 rather than -1.
    const QStringList lines = procText("/proc/self/status").split(QLatin1Char('\n'));
    const QString prefix = QString::fromLatin1(name) + QLatin1Char(':');
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(QLatin1Char(' ')).value(0).toLongLong();
    }
    return -1;
}

// Lets the peak resident size start again from the current one (Linux 4.0 and later).
bool resetPeak()
{
    // When this fails, measure() sets peakMb to -1 rather than reporting a peak left over from
    // before the run.
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

QString secondsText(double s)
{
    // Fixed notation from 0.01 s up, three decimals below 10 s and one from 10 s (12.345 gives
    // "12.3", 0.5 gives "0.500"); below 0.01 s, three significant digits (0.001234 gives
    // "0.00123").
    if (s >= 0.01)
        return QString::number(s, 'f', s >= 10 ? 1 : 3);
    return QString::number(s, 'g', 3);
}

QString statsText(const Stats &st, const QString &unit = QStringLiteral(" s"))
{
    return secondsText(st.min) + QStringLiteral(" / ") + secondsText(st.median) + QStringLiteral(" / ")
        + secondsText(st.max) + unit;
}

QString ratioText(const Stats &st)
{
    return QStringLiteral("%1 / %2 / %3").arg(st.min, 0, 'f', 2).arg(st.median, 0, 'f', 2).arg(st.max, 0, 'f', 2);
}

QString verdict(double value, double goal)
{
    // A goal of zero or below means no goal and gives an empty verdict; equal to the goal counts
    // as met. Value 1.3 against goal 1.2 gives "missed by 8% (<= 1.20)".
    if (goal <= 0)
        return QString();
    if (value <= goal)
        return QStringLiteral("met (<= %1)").arg(goal, 0, 'f', 2);
    return QStringLiteral("missed by %1% (<= %2)").arg((value / goal - 1) * 100, 0, 'f', 0).arg(goal, 0, 'f', 2);
}

QVector<double> secondsOf(const QVector<Sample> &samples)
{
    QVector<double> out;
    // Every sample's wall time is kept; cpuOf and memoryOf drop the negative values that mark a
    // figure as unknown.
    for (const Sample &s : samples)
        out << s.seconds;
    return out;
}

QVector<double> cpuOf(const QVector<Sample> &samples)
{
    QVector<double> out;
    for (const Sample &s : samples) {
        if (s.cpuSeconds >= 0)
            out << s.cpuSeconds;
    }
    return out;
}

// User and system time of this process (all its threads) and of the children it
// has waited for.
double cpuSecondsSoFar()
{
    // RUSAGE_CHILDREN counts only children already waited for, so commands a run starts through
    // runCommand, which waits, are included. Either call failing makes the whole figure -1.
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        struct rusage u;
        if (getrusage(who, &u) != 0)
            return -1;
        // Microseconds of user and system time are added before dividing, so a sum above one
        // second is still counted correctly.
        total += u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

QVector<double> memoryOf(const QVector<Sample> &samples)
{
    QVector<double> out;
    for (const Sample &s : samples) {
        if (s.peakMb >= 0)
            out << s.peakMb;
    }
    return out;
}

// Per pair, the peak memory growth of a less that of b, in MB.
QVector<double> pairMemoryDifferences(const QVector<Sample> &a, const QVector<Sample> &b)
{
    QVector<double> out;
    // Pairs by index up to the shorter list, skipping any pair where either side's peak is
    // unknown; the result can be negative when the program grew less.
    for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
        if (a[i].peakMb >= 0 && b[i].peakMb >= 0)
            out << a[i].peakMb - b[i].peakMb;
    }
    return out;
}

QString extraVerdict(double extraMb, double goalMb)
{
    // Unlike verdict(), only a negative goal means none here, so a goal of 0 MB is a real goal.
    if (goalMb < 0)
        return QString();
    const QString text = QStringLiteral("+%1 MB over the reference").arg(extraMb, 0, 'f', 1);
    if (extraMb <= goalMb)
        return text + QStringLiteral(": met (<= +%1 MB)").arg(goalMb, 0, 'f', 1);
    return text + QStringLiteral(": missed (<= +%1 MB)").arg(goalMb, 0, 'f', 1);
}

QVector<double> pairRatios(const QVector<Sample> &a, const QVector<Sample> &b, bool memory)
{
    // Run i of the program is paired with run i of the reference, the two made back to back.
    // Program 1.5 s against reference 0.5 s gives 3.0; a zero reference is skipped to avoid
    // dividing by it.
    QVector<double> out;
    for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
        const double x = memory ? a[i].peakMb : a[i].seconds;
        const double y = memory ? b[i].peakMb : b[i].seconds;
        if (x >= 0 && y > 0)
            out << x / y;
    }
    return out;
}

void printLine(const QString &text)
{
    // Flushed at once so each line shows while later figures still run, even when stdout is a pipe
    // or a file.
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

Stats statsOf(QVector<double> values)
{
    Stats st;
    if (values.isEmpty())
        return st;
    std::sort(values.begin(), values.end());
    st.min = values.first();
    st.max = values.last();
    const int n = values.size();
    st.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return st;
}

// The spinning threads capture a pointer to this object rather than to the Harness, and they only
// read the stop flag.
struct Harness::Busy
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

Harness::Harness(const QString &usage, const QStringList &extraOptions)
    : m_extraOptions(extraOptions)
    , m_usage(usage)
    , m_configDir(repositoryDir() + QStringLiteral("/config"))
{
    // One empty value per extra option; empty means not given, so option() returns the fallback.
    for (int i = 0; i < m_extraOptions.size(); ++i)
        m_extraValues << QString();
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Prints the reason and the usage, then exits with status 2 without unwinding.
    auto fail = [this](const QString &why) {
        std::fprintf(stderr, "%s\nusage: %s\n  common options: FILE... --config DIR --runs N (>= %d) --busy N --smoke\n",
                     why.toLocal8Bit().constData(), m_usage.toLocal8Bit().constData(), MinimumRuns);
        std::exit(2);
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Consumes the next argument by advancing i, so the loop does not treat the value as an
        // option or a file.
        auto value = [&]() {
            if (i + 1 >= args.size())
                fail(a + QStringLiteral(" needs a value"));
            return args.at(++i);
        };
        // --child and --workdir come only from a parent starting a child. They stay out of
        // m_arguments so that runInChild does not pass them twice.
        if (a == QLatin1String("--child")) {
            m_childKey = value();
            continue; // not handed on
        }
        if (a == QLatin1String("--workdir")) {
            m_workDir = value();
            continue;
        }
        // Marks where this option began, so that the option and its value are both copied into
        // m_arguments below.
        const int first = i;
        if (a == QLatin1String("--config"))
            m_configDir = QFileInfo(value()).absoluteFilePath();
        else if (a == QLatin1String("--runs"))
            m_runs = value().toInt();
        else if (a == QLatin1String("--busy"))
            m_busy = value().toInt();
        else if (a == QLatin1String("--smoke"))
            m_smoke = true;
        else if (m_extraOptions.contains(a))
            m_extraValues[m_extraOptions.indexOf(a)] = value();
        else if (a.startsWith(QLatin1String("--")))
            fail(QStringLiteral("unknown option ") + a);
        else
            m_files << QFileInfo(a).absoluteFilePath();
        // m_arguments is what a child is started with; a file is passed as its absolute path and
        // every other argument as given.
        for (int k = first; k <= i; ++k)
            m_arguments << (k == first && !a.startsWith(QLatin1String("--")) ? m_files.last() : args.at(k));
    }
    if (m_smoke)
        m_runs = 1;
    else if (m_runs < MinimumRuns)
        m_runs = MinimumRuns; // fewer runs say nothing about the spread
    // The directory is kept past this scope and removed by the destructor. A child receives the
    // parent's directory through --workdir and never owns it.
    if (m_workDir.isEmpty()) {
        QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("tavrello-bench-XXXXXX")));
        dir.setAutoRemove(false);
        m_workDir = dir.path();
        m_ownsWorkDir = true;
    }
    // A child prints no machine or load lines and starts no busy threads, so its measurement runs
    // on a machine as loaded as the parent's.
    if (isChild())
        return;
    m_loadAtStart = loadText();
    printLine(QStringLiteral("machine: ") + machineText());
    printLine(QStringLiteral("load at start: ") + m_loadAtStart);
    if (m_busy > 0) {
        startBusyThreads(m_busy);
        printLine(QStringLiteral("busy: %1 spinning threads while measuring").arg(m_busy));
    }
    if (m_smoke)
        printLine(QStringLiteral("smoke run: one run each, the figures mean nothing"));
}

Harness::~Harness()
{
    // Threads are joined before the work directory is removed; only the parent that created the
    // directory removes it.
    stopBusyThreads();
    if (m_ownsWorkDir && !isChild() && !m_workDir.isEmpty())
        QDir(m_workDir).removeRecursively();
}

QString Harness::file() const
{
    // Exits with status 2 when no file was named, so a benchmark needing one stops before doing
    // any work.
    if (m_files.isEmpty()) {
        std::fprintf(stderr, "no file given\nusage: %s\n", m_usage.toLocal8Bit().constData());
        std::exit(2);
    }
    return m_files.first();
}

QString Harness::option(const QString &name, const QString &fallback) const
{
    // An option not in the list given to the constructor, or one given without a value, yields the
    // fallback.
    const int i = m_extraOptions.indexOf(name);
    return i >= 0 && !m_extraValues.at(i).isEmpty() ? m_extraValues.at(i) : fallback;
}

void Harness::startBusyThreads(int count)
{
    // Each thread spins on a multiply-add into a volatile variable, which keeps the loop from
    // being optimised away, until stopBusyThreads sets the flag.
    m_busyThreads = new Busy;
    for (int i = 0; i < count; ++i) {
        m_busyThreads->threads.emplace_back([b = m_busyThreads]() {
            volatile unsigned long x = 0;
            while (!b->stop.load(std::memory_order_relaxed))
                x = x * 1103515245u + 12345u;
        });
    }
}

void Harness::stopBusyThreads()
{
    if (!m_busyThreads)
        return;
    // Stop, join every thread, then delete; the null pointer makes the second call (finish and
    // then the destructor) return early.
    m_busyThreads->stop = true;
    for (std::thread &t : m_busyThreads->threads)
        t.join();
    delete m_busyThreads;
    m_busyThreads = nullptr;
}

// Peak reset, RSS and CPU readings happen before the timer starts and after it is read, so the
// /proc reads are not timed. The peak is VmHWM after minus VmRSS before, floored at 0: 100000 kB
// before and 304800 kB peak give 200 MB.
bool measure(const Run &run, Sample *sample)
{
    const bool peakKnown = resetPeak();
    const qint64 before = statusKb("VmRSS");
    const double cpuBefore = cpuSecondsSoFar();
    QElapsedTimer timer;
    timer.start();
    const bool ok = run();
    sample->seconds = timer.nsecsElapsed() / 1e9;
    const double cpuAfter = cpuSecondsSoFar();
    sample->cpuSeconds = cpuBefore >= 0 && cpuAfter >= 0 ? cpuAfter - cpuBefore : -1;
    const qint64 peak = statusKb("VmHWM");
    sample->peakMb = (peakKnown && before >= 0 && peak >= 0) ? qMax<qint64>(0, peak - before) / 1024.0 : -1;
    return ok;
}

// Preparing is not measured. If it fails, the default sample is printed with ok=0; the leading
// newline starts the tag on its own line even when the run's output did not end one.
void Harness::runAsChild(const Contender &contender)
{
    bool ok = !contender.prepare || contender.prepare();
    Sample sample;
    if (ok)
        ok = measure(contender.run, &sample);
    std::printf("\n%s ok=%d seconds=%.6f peakMb=%.3f cpu=%.6f\n", ResultTag, ok ? 1 : 0, sample.seconds, sample.peakMb,
                sample.cpuSeconds);
    std::fflush(stdout);
    std::fflush(stderr);
    // Skips tearing down what the run built: it is not measured, and may be large.
    std::_Exit(ok ? 0 : 1);
}

bool Harness::runInChild(int figureIndex, char side, Sample *sample, QString *error)
{
    QProcess child;
    QStringList args = m_arguments;
    // The key is the figure index and 'p' or 'r', for example "2p" for the program of the third
    // figure; the wait has no timeout.
    args << QStringLiteral("--child") << QString::number(figureIndex) + QLatin1Char(side) << QStringLiteral("--workdir")
         << m_workDir;
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForStarted(-1)) {
        *error = QStringLiteral("cannot start a child process");
        return false;
    }
    child.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QString::fromLatin1(ResultTag) + QStringLiteral(" ok=(\\d) seconds=(\\S+) peakMb=(\\S+) cpu=(\\S+)"))
            .match(out);
    // No tagged line, or ok other than 1, counts as failure; the last 600 characters of the
    // child's stderr go into the error.
    if (!m.hasMatch() || m.captured(1) != QLatin1String("1")) {
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        *error = QStringLiteral("child run failed (exit %1): %2").arg(child.exitCode()).arg(err.right(600).trimmed());
        return false;
    }
    sample->seconds = m.captured(2).toDouble();
    sample->peakMb = m.captured(3).toDouble();
    sample->cpuSeconds = m.captured(4).toDouble();
    return true;
}

// In-process runs call prepare again before every run, untimed, so each run starts from what
// prepare builds.
bool Harness::runOnce(const Contender &contender, int figureIndex, char side, Sample *sample, QString *error)
{
    if (contender.freshProcess)
        return runInChild(figureIndex, side, sample, error);
    if (contender.prepare && !contender.prepare()) {
        *error = contender.name + QStringLiteral(": preparing failed");
        return false;
    }
    if (!measure(contender.run, sample)) {
        *error = contender.name + QStringLiteral(": run failed");
        return false;
    }
    return true;
}

void Harness::compare(const Figure &figure)
{
    // The index is counted in both processes. A child runs only the contender its key names, and
    // runAsChild never returns; otherwise the child just returns.
    const int index = m_figureIndex++;
    if (isChild()) {
        if (m_childKey == QString::number(index) + QLatin1Char('p'))
            runAsChild(figure.program);
        if (m_childKey == QString::number(index) + QLatin1Char('r'))
            runAsChild(figure.reference);
        return;
    }
    printLine(QString());
    printLine(QStringLiteral("== ") + figure.title);
    Result result;
    result.figure = figure;
    auto one = [&](bool program, bool keep) {
        Sample sample;
        QString error;
        const Contender &c = program ? figure.program : figure.reference;
        if (!runOnce(c, index, program ? 'p' : 'r', &sample, &error)) {
            result.failed = true;
            result.error = error;
            return false;
        }
        if (keep)
            (program ? result.program : result.reference) << sample;
        return true;
    };
    // One untimed run of each first: the file in the page cache, the code paged in.
    bool ok = m_smoke || (one(true, false) && one(false, false));
    // A B B A A B ...: neither side always runs right after the other.
    for (int i = 0; ok && i < m_runs; ++i) {
        // Whichever side goes first, samples are still stored as program[i] and reference[i], so
        // pairRatios compares two runs made together. The first failure ends the remaining runs
        // and marks the figure failed.
        const bool programFirst = i % 2 == 0;
        ok = one(programFirst, true) && one(!programFirst, true);
    }
    printFigure(result);
    m_results << result;
}

void Harness::printFigure(const Result &r) const
{
    if (r.failed) {
        printLine(QStringLiteral("  FAILED: ") + r.error);
        return;
    }
    const Figure &f = r.figure;
    auto side = [&](const char *label, const Contender &c, const QVector<Sample> &samples) {
        const Stats t = statsOf(secondsOf(samples));
        // A width of -44 left-aligns the contender's name in a 44-character field, so the figures
        // line up across lines.
        QString line = QStringLiteral("  %1 %2  min/median/max %3").arg(QLatin1String(label)).arg(c.name, -44).arg(statsText(t));
        // Throughput is bytes over the median time: 524288000 bytes in 0.5 s gives 1000 MB/s.
        if (f.bytes > 0 && t.median > 0)
            line += QStringLiteral("  (%1 MB/s)").arg(f.bytes / 1048576.0 / t.median, 0, 'f', 0);
        const QVector<double> mem = memoryOf(samples);
        if (!mem.isEmpty())
            line += QStringLiteral("  peak +%1 MB").arg(statsOf(mem).median, 0, 'f', 0);
        const QVector<double> cpu = cpuOf(samples);
        // CPU time is shown only when every sample has one, so the statistics never mix known and
        // unknown runs.
        if (cpu.size() == samples.size() && !cpu.isEmpty())
            line += QStringLiteral("  cpu %1").arg(statsText(statsOf(cpu)));
        printLine(line);
    };
    side("program  ", f.program, r.program);
    side("reference", f.reference, r.reference);
    const Stats ratio = statsOf(pairRatios(r.program, r.reference, false));
    printLine(QStringLiteral("  time ratio min/median/max %1  %2").arg(ratioText(ratio), verdict(ratio.median, f.timeGoal)));
    QVector<double> cpuRatios;
    for (int i = 0; i < qMin(r.program.size(), r.reference.size()); ++i) {
        if (r.program[i].cpuSeconds > 0 && r.reference[i].cpuSeconds > 0)
            cpuRatios << r.program[i].cpuSeconds / r.reference[i].cpuSeconds;
    }
    // Likewise, the CPU ratio is printed only when every pair has positive CPU times on both
    // sides.
    if (!cpuRatios.isEmpty() && cpuRatios.size() == r.program.size())
        printLine(QStringLiteral("  cpu ratio min/median/max %1").arg(ratioText(statsOf(cpuRatios))));
    const QVector<double> memRatios = pairRatios(r.program, r.reference, true);
    if (!memRatios.isEmpty()) {
        const Stats m = statsOf(memRatios);
        printLine(QStringLiteral("  memory ratio min/median/max %1  %2").arg(ratioText(m), verdict(m.median, f.memoryGoal)));
    }
    const QVector<double> extra = pairMemoryDifferences(r.program, r.reference);
    // A negative memoryExtraMb means the figure sets no such goal, and the line is left out.
    if (f.memoryExtraMb >= 0 && !extra.isEmpty()) {
        const Stats e = statsOf(extra);
        printLine(QStringLiteral("  memory over the reference min/median/max +%1 / +%2 / +%3 MB  %4")
                      .arg(e.min, 0, 'f', 1)
                      .arg(e.median, 0, 'f', 1)
                      .arg(e.max, 0, 'f', 1)
                      .arg(extraVerdict(e.median, f.memoryExtraMb)));
    }
}

int Harness::finish()
{
    // A child reaching finish() means its key matched no figure, which is reported with status 3.
    if (isChild()) {
        std::fprintf(stderr, "no figure for child key %s\n", m_childKey.toLocal8Bit().constData());
        return 3;
    }
    // Busy threads stop before the load at the end is read.
    stopBusyThreads();
    printLine(QString());
    printLine(QStringLiteral("machine: %1; load at start %2, at end %3%4; %5 runs each, alternated")
                  .arg(machineText(), m_loadAtStart, loadText(),
                       m_busy > 0 ? QStringLiteral("; %1 busy threads").arg(m_busy) : QString())
                  .arg(m_runs));
    printLine(QString());
    printLine(QStringLiteral("| figure | program: min / median / max | reference: min / median / max | time ratio: min / "
                             "median / max | goal | peak memory +MB, program / reference |"));
    printLine(QStringLiteral("|---|---|---|---|---|---|"));
    // The exit code is 0 unless some figure failed; a missed goal does not change it.
    bool allOk = true;
    for (const Result &r : m_results) {
        if (r.failed) {
            allOk = false;
            printLine(QStringLiteral("| %1 | failed: %2 | | | | |").arg(r.figure.title, r.error.left(120)));
            continue;
        }
        const Stats ratio = statsOf(pairRatios(r.program, r.reference, false));
        QString goal = verdict(ratio.median, r.figure.timeGoal);
        const QVector<double> pm = memoryOf(r.program);
        const QVector<double> rm = memoryOf(r.reference);
        QString memory;
        // The memory column and its goals need peak figures from both sides.
        if (!pm.isEmpty() && !rm.isEmpty()) {
            memory = QStringLiteral("%1 / %2").arg(statsOf(pm).median, 0, 'f', 0).arg(statsOf(rm).median, 0, 'f', 0);
            const QString memGoal = verdict(statsOf(pairRatios(r.program, r.reference, true)).median, r.figure.memoryGoal);
            if (!memGoal.isEmpty())
                goal += (goal.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("memory ") + memGoal;
            const QVector<double> extra = pairMemoryDifferences(r.program, r.reference);
            if (r.figure.memoryExtraMb >= 0 && !extra.isEmpty())
                goal += (goal.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("memory ")
                        + extraVerdict(statsOf(extra).median, r.figure.memoryExtraMb);
        }
        printLine(QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |")
                      .arg(r.figure.title, r.figure.program.name + QStringLiteral(": ") + statsText(statsOf(secondsOf(r.program))),
                           r.figure.reference.name + QStringLiteral(": ")
                               + statsText(statsOf(secondsOf(r.reference))),
                           ratioText(ratio), goal, memory));
    }
    return allOk ? 0 : 1;
}

// Reads the whole file into a fresh anonymous mapping and counts its lines, giving -1 when
// opening, stat, mapping or a read fails. The length is at least 1 because an empty file would
// otherwise ask for a zero-length mapping.
qint64 readAndCountLines(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    const size_t size = size_t(st.st_size);
    // Mapped here rather than taken from the heap, so that it is fresh memory on
    // every run whatever the size (the heap would hand a small buffer back warm).
    void *map = mmap(nullptr, qMax<size_t>(size, 1), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) {
        ::close(fd);
        return -1;
    }
    char *buffer = static_cast<char *>(map);
    size_t done = 0;
    bool ok = true;
    // Repeats short reads; a read returning 0 before size ends the loop without failure, and only
    // the bytes read are counted.
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        done += size_t(got);
    }
    ::close(fd);
    qint64 lines = 0;
    const char *p = buffer;
    const char *end = buffer + done;
    // "a\nb" and "a\nb\n" both count 2 lines, and an empty file counts 0.
    while (p < end) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lf)
            break;
        ++lines;
        p = lf + 1;
    }
    if (p < end)
        ++lines; // a last line without a line feed
    munmap(map, qMax<size_t>(size, 1));
    return ok ? lines : -1;
}

Contender readAndCountLinesContender(const QString &path)
{
    // No prepare is set; the path is captured by value, so the contender outlives the caller's
    // string.
    Contender c;
    c.name = QStringLiteral("read into a fresh buffer + memchr lines");
    c.run = [path]() { return readAndCountLines(path) >= 0; };
    c.freshProcess = true;
    return c;
}

bool runCommand(const QString &program, const QStringList &arguments)
{
    // The child's stderr goes to this process's stderr. Success needs a normal exit with status 0.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    if (!p.waitForStarted(-1))
        return false;
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool copyAndSync(const QString &src, const QString &dst)
{
    // sync of the one file: a save syncs only the file it writes, and a whole-system
    // sync would wait for whatever else the machine is writing.
    return runCommand(QStringLiteral("cp"), {src, dst}) && runCommand(QStringLiteral("sync"), {dst});
}

QString machineText()
{
    // Takes the first "model name" line; MemTotal in kB over 1048576 gives GB, so 16326000 kB is
    // shown as 16 GB.
    QString model;
    const QStringList cpu = procText("/proc/cpuinfo").split(QLatin1Char('\n'));
    for (const QString &line : cpu) {
        if (line.startsWith(QLatin1String("model name"))) {
            model = line.mid(line.indexOf(QLatin1Char(':')) + 1).simplified();
            break;
        }
    }
    qint64 memKb = 0;
    const QStringList mem = procText("/proc/meminfo").split(QLatin1Char('\n'));
    for (const QString &line : mem) {
        if (line.startsWith(QLatin1String("MemTotal:")))
            memKb = line.mid(9).trimmed().split(QLatin1Char(' ')).value(0).toLongLong();
    }
    return QStringLiteral("%1 cores (nproc), %2, %3 GB")
        .arg(QThread::idealThreadCount())
        .arg(model.isEmpty() ? QStringLiteral("unknown CPU") : model)
        .arg(memKb / 1048576.0, 0, 'f', 0);
}

QString loadText()
{
    // The first three fields of /proc/loadavg are the 1, 5 and 15 minute averages; with fewer than
    // three the load is "unknown".
    const QStringList parts = procText("/proc/loadavg").split(QLatin1Char(' '));
    if (parts.size() < 3)
        return QStringLiteral("unknown");
    return parts.mid(0, 3).join(QStringLiteral(" / ")) + QStringLiteral(" (1/5/15 min)");
}

QString repositoryDir()
{
    // cleanPath drops doubled or trailing separators, so the config path the constructor appends
    // "/config" to is well formed.
    return QDir::cleanPath(QStringLiteral(BENCH_REPOSITORY_DIR));
}

} // namespace Bench
