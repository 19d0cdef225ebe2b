// Saving an OFD or FIXED file after one edit, through the real save command (the
// old file kept as a backup, the new one written through a save file).
//
//   bench_gui_save FILE [--config DIR] [--compress L] [common options]
//
// Every run saves its own copy of the file, opened and edited in a fresh process
// (not timed). The reference copies the file with cp and syncs the copy to disk.
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "benchkit.h"
#include "benchwindow.h"
#include "frame/mainwindow.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_gui_save FILE [--config DIR] [--compress L]"),
                         {QStringLiteral("--compress")});
    const QString file = bench.file();
    const int level = bench.option(QStringLiteral("--compress"), QStringLiteral("0")).toInt();
    const QString name = QFileInfo(file).fileName();
    std::unique_ptr<Bench::Window> window;

    // A fresh folder holding a copy of the file under its own name (the name picks the layout).
    const QString copyDir =
        QDir(bench.workDir()).filePath(QStringLiteral("save-%1").arg(QCoreApplication::applicationPid()));
    auto freshCopy = [&]() {
        QDir(copyDir).removeRecursively();
        return QDir().mkpath(copyDir) && QFile::copy(file, QDir(copyDir).filePath(name));
    };

    Bench::Figure save;
    save.title = QStringLiteral("save of %1 after one edit%2")
                     .arg(name, level ? QStringLiteral(", compresslevel %1").arg(level) : QString());
    save.program.name = QStringLiteral("save (backup kept, file rewritten)");
    save.program.freshProcess = true;
    save.program.prepare = [&]() {
        if (!freshCopy())
            return false;
        window.reset(new Bench::Window(bench.configDir(), bench.workDir(), level));
        if (!window->open(QDir(copyDir).filePath(name)))
            return false;
        // One record changed as an edit command changes it: same length, new bytes.
        MainWindow &w = window->main();
        bool ok = false;
        QByteArray record = w.editableRecord(0, &ok);
        if (!ok || record.isEmpty())
            return false;
        record[record.size() - 1] = record.at(record.size() - 1) == 'X' ? 'Y' : 'X';
        w.storeEditedRecord(0, record);
        w.afterEveryEdit({0}, 0, QString(), QStringLiteral("-修改待保存"));
        return w.fileModified;
    };
    save.program.run = [&]() {
        MainWindow &w = window->main();
        w.on_actionSave_triggered();
        return !w.fileModified;
    };
    save.reference.name = QStringLiteral("cp, then sync of the copy");
    save.reference.prepare = [&]() { return freshCopy(); };
    save.reference.run = [&]() {
        return Bench::copyAndSync(file, QDir(copyDir).filePath(QStringLiteral("copy-") + name));
    };
    save.bytes = QFileInfo(file).size();
    bench.compare(save);
    QDir(copyDir).removeRecursively();
    return bench.finish();
}
