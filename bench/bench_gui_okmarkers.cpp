// The OK-marker tool creating the markers of a dropped folder of data files,
// through its real window: the folder dropped (not timed), then "执行动作" pressed
// with every row checked, up to the summary.
//
//   bench_gui_okmarkers [FILE] [--counts 2000,12000] [common options]
//
// The reference is a plain loop of the same durable system calls for every file:
// stat of the data file, a new temporary file beside it, its two bytes written,
// fsync, close and rename to the marker's name. Both sides start from a folder
// without markers. FILE is not read (the common options take one).
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include "benchkit.h"
#include "tools/dialogoktools.h"

namespace
{
// A folder of `count` small data files, made once.
bool makeDataFiles(const QString &folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QStringLiteral("/OFD_98_001_20240102_%1.TXT").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write("OFDCFDAT\r\n") != 10)
            return false;
    }
    return true;
}

// The data files of the folder, and no marker left beside them.
QStringList dataFilesWithoutMarkers(const QString &folder)
{
    QDir dir(folder);
    for (const QString &marker : dir.entryList({QStringLiteral("*.OK")}, QDir::Files))
        dir.remove(marker);
    QStringList files;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

void dropOn(QWidget *window, const QString &path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}

// What the plain loop does for one data file; false when a call fails.
bool writeMarkerPlainly(const QByteArray &data)
{
    struct stat st;
    if (::stat(data.constData(), &st) != 0)
        return false;
    const QByteArray temp = data + ".okmarker-tmp";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "\r\n", 2) == 2 && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written)
        return false;
    return ::rename(temp.constData(), (data + ".OK").constData()) == 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_gui_okmarkers [FILE] [--counts 2000,12000]"),
                         {QStringLiteral("--counts")});
    const QString defaultCounts = bench.smoke() ? QStringLiteral("20") : QStringLiteral("2000,12000");
    const QStringList counts = bench.option(QStringLiteral("--counts"), defaultCounts).split(QLatin1Char(','));

    for (const QString &countText : counts) {
        const int count = countText.toInt();
        if (count <= 0)
            continue;
        const QString folder = QDir(bench.workDir()).filePath(QStringLiteral("markers-%1").arg(count));
        if (!QFileInfo(folder).isDir() && !makeDataFiles(folder, count))
            return 1;

        std::unique_ptr<DialogOKTools> dialog;
        QStringList files;
        Bench::Figure figure;
        figure.title = QStringLiteral("OK markers of %1 dropped files").arg(count);
        figure.program.name = QStringLiteral("OK-marker tool, create");
        figure.program.prepare = [&]() {
            dataFilesWithoutMarkers(folder);
            dialog.reset(new DialogOKTools);
            dialog->show();
            dropOn(dialog.get(), folder);
            QCoreApplication::processEvents();
            return true;
        };
        figure.program.run = [&]() {
            dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
            const QString summary = dialog->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))
                                        ->toPlainText()
                                        .remove(QLatin1Char('\r'));
            return summary.startsWith(QStringLiteral("创建或者刷新OK成功%1个\n创建或者刷新OK失败0个").arg(count));
        };
        figure.reference.name = QStringLiteral("plain loop: stat, temporary file, write, fsync, rename");
        figure.reference.prepare = [&]() {
            files = dataFilesWithoutMarkers(folder);
            return files.size() == count;
        };
        figure.reference.run = [&]() {
            for (const QString &file : qAsConst(files)) {
                if (!writeMarkerPlainly(QFile::encodeName(file)))
                    return false;
            }
            return true;
        };
        figure.timeGoal = 3.0;
        bench.compare(figure);
        dialog.reset();
    }
    return bench.finish();
}
