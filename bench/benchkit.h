#ifndef BENCHKIT_H
#define BENCHKIT_H

// The shared part of every benchmark program: arguments, alternated timed runs
// of a program against its reference, runs in fresh processes for honest memory
// figures, min/median/max with the ratio, the machine and its load, and the
// references every figure is measured against (the machine's limits).
//
// A benchmark program is a few lines:
//
//     QCoreApplication app(argc, argv);          // or QApplication for the window
//     Bench::Harness bench(QStringLiteral("bench_x FILE [--config DIR]"));
//     const QString file = bench.file();
//     bench.compare({QStringLiteral("load FILE"),
//                    {QStringLiteral("our load"), [&] { return load(file); }},
//                    Bench::readAndCountLinesContender(file),
//                    2.0});                      // goal: median ratio <= 2
//     return bench.finish();
//
// Every figure runs at least 5 times (--runs N for more), program and reference
// alternating (A B B A ...) after one untimed warm-up of each, and prints
// min/median/max of both, the per-pair ratio (min/median/max) and whether the goal
// is met. finish() prints all figures again as a Markdown table for bench/README.md,
// headed by the machine and its load.
//
// Common options: FILE... (positional), --config DIR (layout folder, default the
// repository's config/), --runs N (>= 5), --busy N (N spinning threads load the
// machine while measuring), --smoke (one run each, no warm-up: the ctest check
// that the program works; its figures mean nothing).

#include <functional>

#include <QString>
#include <QStringList>
#include <QVector>

namespace Bench {

// One timed run of a contender.
struct Sample
{
    double seconds = 0;
    double peakMb = -1; // growth of resident memory over the run; -1 when not measured
    // Processor time of the run, every thread and every child waited for (a
    // command it ran) together; -1 when not measured.
    double cpuSeconds = -1;
};

// A contender's run: returns false when it failed (the figure then says so and
// the program exits non-zero).
using Run = std::function<bool()>;

struct Contender
{
    QString name;
    Run run;                    // timed
    Run prepare;                // optional; before every run, not timed (a fresh copy of a file, ...)
    bool freshProcess = false;  // every run in a new process of this program: its memory is its own
};

struct Figure
{
    QString title;
    Contender program;
    Contender reference;
    double timeGoal = 0;   // the median per-pair time ratio must not exceed it (0: no goal)
    double memoryGoal = 0; // likewise for the peak memory growth (0: no goal)
    // The median per-pair difference of the peak memory growth, program less
    // reference, must not exceed it (< 0: no such goal).
    double memoryExtraMb = -1;
    qint64 bytes = 0;      // data volume a run handles, for MB/s (0: not printed)
};

struct Stats
{
    double min = 0;
    double median = 0;
    double max = 0;
};
Stats statsOf(QVector<double> values);

class Harness
{
public:
    // Reads the arguments of the running application (create it first). Exits with a
    // usage message on unknown options.
    explicit Harness(const QString &usage, const QStringList &extraOptions = {});
    ~Harness();
    Harness(const Harness &) = delete;
    Harness &operator=(const Harness &) = delete;

    QStringList files() const { return m_files; }
    // The first positional argument; exits with the usage when there is none.
    QString file() const;
    QString configDir() const { return m_configDir; }
    int runs() const { return m_runs; }
    bool smoke() const { return m_smoke; }
    // True in a child process started for a fresh-process contender.
    bool isChild() const { return !m_childKey.isEmpty(); }
    // The value of one of the extraOptions ("--name value"), or fallback.
    QString option(const QString &name, const QString &fallback = QString()) const;
    // A scratch folder shared by this run and its children; removed at the end.
    QString workDir() const { return m_workDir; }

    // Measures one figure and prints it. In a child process, runs only the
    // contender it was started for, prints its sample and ends the process.
    void compare(const Figure &figure);
    // Prints the summary table; 0 when every run worked.
    int finish();

private:
    struct Result
    {
        Figure figure;
        QVector<Sample> program;
        QVector<Sample> reference;
        bool failed = false;
        QString error;
    };

    bool runOnce(const Contender &contender, int figureIndex, char side, Sample *sample, QString *error);
    bool runInChild(int figureIndex, char side, Sample *sample, QString *error);
    [[noreturn]] void runAsChild(const Contender &contender);
    void printFigure(const Result &result) const;
    void startBusyThreads(int count);
    void stopBusyThreads();

    QStringList m_arguments;     // as given, for the children
    QStringList m_files;
    QStringList m_extraOptions;
    QStringList m_extraValues;
    QString m_usage;
    QString m_configDir;
    QString m_workDir;
    bool m_ownsWorkDir = false;
    int m_runs = 5;
    int m_busy = 0;
    bool m_smoke = false;
    QString m_childKey;          // "<figure index><p|r>" in a child process
    int m_figureIndex = 0;
    QString m_loadAtStart;
    QVector<Result> m_results;
    struct Busy;
    Busy *m_busyThreads = nullptr;
};

// ---- measuring -------------------------------------------------------------------

// Times `run` in this process; the peak memory growth is measured when the system
// lets the peak be reset (Linux), else left at -1.
bool measure(const Run &run, Sample *sample);

// ---- references: the machine's limits ----------------------------------------------

// Reads the whole file into one freshly mapped buffer (every page new to the
// process, as a load into memory has it) and counts its lines with memchr.
// Returns the line count, -1 when the file cannot be read.
qint64 readAndCountLines(const QString &path);
Contender readAndCountLinesContender(const QString &path);

// Copies src to dst with cp, then syncs dst to disk; false when either fails.
bool copyAndSync(const QString &src, const QString &dst);

// Runs an external program to its end; false when it cannot start or exits non-zero.
bool runCommand(const QString &program, const QStringList &arguments);

// ---- the machine ---------------------------------------------------------------------

// "8 cores, AMD EPYC ..., 23 GB" and the load averages of /proc/loadavg.
QString machineText();
QString loadText();

// The repository's folder (where this program was built from).
QString repositoryDir();

} // namespace Bench

#endif // BENCHKIT_H
