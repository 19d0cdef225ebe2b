// Saving an OFD or FIXED file after one edit, through the real save command (the
// old file kept as a backup, the new one written beside it and renamed over it),
// and the same save of another user's file, which the process may not give away:
// its backup copied and synced, then the new content written into it in place.
//
//   bench_gui_save FILE [--config DIR] [--compress L] [common options]
//
// Every run saves its own copy of the file, opened and edited in a fresh process
// (not timed). The reference copies the file with cp and syncs the copy to disk.
// The second figure needs root (the copy is given to daemon, and the process then
// acts as any other user: it may not give a file away).
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <cerrno>
#include <unistd.h>

#include "benchkit.h"
#include "benchwindow.h"
#include "frame/mainwindow.h"
#include "model/filewrites.h"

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

    // The copy opened and one record changed as an edit command changes it: same
    // length, new bytes. With `othersFile` the copy is daemon's.
    auto openEdited = [&](bool othersFile) {
        if (!freshCopy())
            return false;
        if (othersFile && ::chown(QFile::encodeName(QDir(copyDir).filePath(name)).constData(), 1, 1) != 0)
            return false;
        window.reset(new Bench::Window(bench.configDir(), bench.workDir(), level));
        if (!window->open(QDir(copyDir).filePath(name)))
            return false;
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
    auto saveIt = [&]() {
        MainWindow &w = window->main();
        w.on_actionSave_triggered();
        return !w.fileModified;
    };

    const QString compressed = level ? QStringLiteral(", compresslevel %1").arg(level) : QString();
    Bench::Figure save;
    save.title = QStringLiteral("save of %1 after one edit%2").arg(name, compressed);
    save.program.name = QStringLiteral("save (backup kept, file rewritten)");
    save.program.freshProcess = true;
    save.program.prepare = [&]() { return openEdited(false); };
    save.program.run = saveIt;
    save.reference.name = QStringLiteral("cp, then sync of the copy");
    save.reference.prepare = [&]() { return freshCopy(); };
    save.reference.run = [&]() {
        return Bench::copyAndSync(file, QDir(copyDir).filePath(QStringLiteral("copy-") + name));
    };
    save.bytes = QFileInfo(file).size();
    bench.compare(save);

    if (::geteuid() == 0) {
        Bench::Figure inPlace = save;
        inPlace.title = QStringLiteral("save of another user's %1 after one edit, written in place%2")
                            .arg(name, compressed);
        inPlace.program.name = QStringLiteral("save in place (backup copied and synced, file rewritten in place)");
        inPlace.program.prepare = [&]() { return openEdited(true); };
        inPlace.program.run = [&]() {
            FileWrites::Operations operations = FileWrites::operations();
            operations.changeOwner = [](int, uid_t, gid_t) {
                errno = EPERM;
                return -1;
            };
            FileWrites::ScopedOperations asAnotherUser(operations);
            return saveIt() && QFileInfo(QDir(copyDir).filePath(name)).ownerId() == 1;
        };
        bench.compare(inPlace);
    }
    QDir(copyDir).removeRecursively();
    return bench.finish();
}
