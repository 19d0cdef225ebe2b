/*
 * Writes, reads and sets the permissions of test files, reporting access as one comparable text,
 * so a test compares accessOf(path) with givenAccess(mode) after giveAccess(path, mode).
 */
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace TestFiles
{
bool write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

namespace
{
bool asRoot()
{
    return ::geteuid() == 0;
}

// Pads to four octal digits, so 0644 reads "0644" and 04755 keeps its set-user bit. Under root the
// owner follows, as in "0600 4321:4322".
QString access(int mode, uint uid, uint gid)
{
    const QString octal = QString::number(mode, 8).rightJustified(4, QLatin1Char('0'));
    return asRoot() ? QStringLiteral("%1 %2:%3").arg(octal).arg(uid).arg(gid) : octal;
}

const uint kGivenUid = 4321;
const uint kGivenGid = 4322;
} // namespace

bool giveAccess(const QString &path, int mode)
{
    const QByteArray name = QFile::encodeName(path);
    if (::chmod(name.constData(), mode_t(mode)) != 0)
        return false;
    // Only root can give a file away, so other users skip chown and succeed on chmod alone.
    return !asRoot() || ::chown(name.constData(), kGivenUid, kGivenGid) == 0;
}

QString accessOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("<missing>");
    return access(int(st.st_mode & 07777), st.st_uid, st.st_gid);
}

QString givenAccess(int mode)
{
    return access(mode, kGivenUid, kGivenGid);
}
} // namespace TestFiles
