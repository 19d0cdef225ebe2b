// Opening a file through the real open-file road, as a user does, up to the first
// painted page.
//
//   bench_gui_open FILE [--config DIR] [--compress L] [--goal R] [common options]
//
// Figure 1: the open (compresslevel 0) against reading the same file into one
// fresh buffer and counting its lines (the machine's limit for a load into
// memory). Figure 2, with --compress L (L not 0): the open at level L against the
// open at level 0 (time and peak memory). Every run is a fresh process, so its
// memory is its own. --goal R sets the time goal of figure 1 (none by default).
#include <memory>

#include <QApplication>
#include <QFileInfo>

#include "benchkit.h"
#include "benchwindow.h"

namespace {

Bench::Contender openContender(Bench::Harness &bench, const QString &file, int level,
                               std::unique_ptr<Bench::Window> &window)
{
    Bench::Contender c;
    c.name = QStringLiteral("open to first page, compresslevel %1").arg(level);
    c.freshProcess = true;
    c.prepare = [&bench, &window, level]() {
        window.reset(new Bench::Window(bench.configDir(), bench.workDir(), level));
        return true;
    };
    c.run = [&window, file]() { return window->open(file) && window->recordCount() > 0; };
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_gui_open FILE [--config DIR] [--compress L] [--goal R]"),
                         {QStringLiteral("--compress"), QStringLiteral("--goal")});
    const QString file = bench.file();
    const int level = bench.option(QStringLiteral("--compress"), QStringLiteral("0")).toInt();
    const QString name = QFileInfo(file).fileName();
    std::unique_ptr<Bench::Window> window;

    Bench::Figure load;
    load.title = QStringLiteral("first page of %1").arg(name);
    load.program = openContender(bench, file, 0, window);
    load.reference = Bench::readAndCountLinesContender(file);
    load.timeGoal = bench.option(QStringLiteral("--goal"), QStringLiteral("0")).toDouble();
    load.bytes = QFileInfo(file).size();
    bench.compare(load);

    if (level != 0) {
        Bench::Figure packed;
        packed.title = QStringLiteral("first page of %1, compresslevel %2 against 0").arg(name).arg(level);
        packed.program = openContender(bench, file, level, window);
        packed.reference = openContender(bench, file, 0, window);
        packed.timeGoal = 1.5;
        packed.memoryGoal = 1.0;
        bench.compare(packed);
    }
    return bench.finish();
}
