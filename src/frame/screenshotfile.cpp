#include "frame/screenshotfile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QStandardPaths>

#include "model/filewrites.h"
#include "model/replacedfile.h"

#include <cerrno>
#include <unistd.h>

namespace ScreenshotFile
{

QString proposedPath(const QDateTime &now)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder + QStringLiteral("/Tavrello截图") + now.toString(QStringLiteral("yyyyMMddhhmmss")) +
           QStringLiteral(".png");
}

QString save(const QImage &image, const QString &path, QString *accessNote)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("文件夹不存在:") + QDir::toNativeSeparators(folder);
    // The picture is made in memory (the PNG writer gives no cause when its device
    // fails, and does not clean up after it), then written beside the target and
    // put in its place when whole and on the disk.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QImageWriter writer(&png, "png");
    if (!writer.write(image))
        return QStringLiteral("无法写入图片:") + writer.errorString();
    // A link at the path stays a link; another user's file is written in place.
    FileWrites::NewFileAt file(FileWrites::followLinks(path));
    if (!file.open()) {
        // A folder the user may not write is named; every other cause (a read-only
        // file system, a folder at the name, ...) is said from the one list.
        if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0 && (errno == EACCES || errno == EPERM))
            return QStringLiteral("没有写入文件夹的权限:") + QDir::toNativeSeparators(folder);
        return QStringLiteral("无法创建文件:") + file.reason();
    }
    if (!file.write(png.data()) || !file.commit())
        return QStringLiteral("无法写入文件:") + file.reason();
    if (accessNote)
        *accessNote = file.accessNote();
    return QString();
}

} // namespace ScreenshotFile
