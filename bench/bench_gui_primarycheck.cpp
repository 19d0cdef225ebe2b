// The primary-key check of an open file, as a user runs it (Alt+9: the check in
// the result window's mode, up to the window shown), against opening that file.
//
//   bench_gui_primarycheck FILE [--config DIR] [--key LIST] [--time-goal R] [--memory-goal R]
//                          [common options]
//
// --key LIST: the key fields, 0-based indexes separated by "," (such as 0,14), in
// place of the "fieldprimarylist" of the file's layout.
//
// Every run is a fresh process. The check's figure is the time from the command
// to the result shown, and the growth of resident memory over it; the reference
// is opening the same file (time, and the memory the loaded file takes). Goals:
// the check within 3 x the open, and it adds at most half the loaded file's
// memory (all in all within 1.5 x the loaded file).
#include <memory>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>

#include "benchkit.h"
#include "benchwindow.h"
#include "frame/mainwindow.h"

namespace {

QList<unsigned int> keyOption(const QString &text, bool *ok)
{
    QList<unsigned int> key;
    *ok = true;
    if (text.isEmpty())
        return key;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool partOk = false;
        const unsigned int field = part.trimmed().toUInt(&partOk);
        *ok = *ok && partOk;
        key << field;
    }
    return key;
}

// Gives the open layout the key fields asked for; false when there is no such layout.
bool setKey(MainWindow &w, const QList<unsigned int> &key)
{
    if (key.isEmpty())
        return true;
    switch (w.currentOpenFileType) {
    case FileType::OfdFile:
        w.ofdFileDefinition.setPrimaryKeyFieldList(key);
        return true;
    case FileType::CsvFile:
        w.csvFileDefinition.setPrimaryKeyFieldList(key);
        return true;
    case FileType::FixedFile:
        w.fixedFileDefinition.setPrimaryKeyFieldList(key);
        return true;
    default:
        return false;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(
        QStringLiteral("bench_gui_primarycheck FILE [--config DIR] [--key LIST] [--time-goal R] [--memory-goal R]"),
        {QStringLiteral("--key"), QStringLiteral("--time-goal"), QStringLiteral("--memory-goal")});
    const QString file = bench.file();
    bool keyOk = false;
    const QList<unsigned int> key = keyOption(bench.option(QStringLiteral("--key")), &keyOk);
    if (!keyOk) {
        qWarning("--key takes 0-based field indexes separated by \",\"");
        return 2;
    }
    std::unique_ptr<Bench::Window> window;

    Bench::Figure check;
    check.title = QStringLiteral("primary-key check of %1").arg(QFileInfo(file).fileName());
    check.program.name = QStringLiteral("check, result window shown");
    check.program.freshProcess = true;
    check.program.prepare = [&]() {
        window.reset(new Bench::Window(bench.configDir(), bench.workDir()));
        return window->open(file) && window->recordCount() > 0 && setKey(window->main(), key);
    };
    check.program.run = [&]() {
        MainWindow &w = window->main();
        w.on_actionprimaryKeyCheck_triggered();
        QApplication::processEvents(); // the result window laid out and painted
        const QString status = w.statusLabelMessage->text();
        return status.startsWith(QStringLiteral("检查完毕")) || status.startsWith(QStringLiteral("倒霉蛋"));
    };
    check.reference.name = QStringLiteral("open to first page");
    check.reference.freshProcess = true;
    check.reference.prepare = [&]() {
        window.reset(new Bench::Window(bench.configDir(), bench.workDir()));
        return true;
    };
    check.reference.run = [&]() { return window->open(file) && window->recordCount() > 0; };
    check.timeGoal = bench.option(QStringLiteral("--time-goal"), QStringLiteral("3")).toDouble();
    check.memoryGoal = bench.option(QStringLiteral("--memory-goal"), QStringLiteral("0.5")).toDouble();
    check.bytes = QFileInfo(file).size();
    bench.compare(check);
    return bench.finish();
}
