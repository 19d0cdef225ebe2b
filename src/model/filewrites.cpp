#include "model/filewrites.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QObject>

#include "model/backupcopy.h"
#include "model/inplacewrite.h"
#include "model/replacedfile.h"
#include "model/unfinishedwrite.h"

namespace FileWrites
{
QString followLinks(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

QString openFailureReason(const QString &path, const QString &fallback)
{
    struct stat target;
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &target) == 0) {
        if (S_ISDIR(target.st_mode))
            return failureReason(EISDIR);
        if (::access(name.constData(), W_OK) != 0)
            return failureReason(errno);
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat dir;
    if (::stat(folder.constData(), &dir) != 0)
        return failureReason(errno);
    if (!S_ISDIR(dir.st_mode))
        return failureReason(ENOTDIR);
    // The new content is written beside the file: a folder that takes no new
    // file refuses the save of a file that may be written.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return folderFailureReason(QFile::decodeName(folder), errno);
    return failureReasonOfText(fallback);
}

int makeFolderPath(const QString &path)
{
    const QByteArray name = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // Each folder from the top down: the first one missing is made, and every one
    // below it.
    for (int end = name.indexOf('/', 1);; end = name.indexOf('/', end + 1)) {
        const QByteArray folder = end < 0 ? name : name.left(end);
        struct stat st;
        if (::stat(folder.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return EEXIST;
        } else if (errno != ENOENT) {
            return errno;
        } else if (::mkdir(folder.constData(), 0777) != 0) {
            const int error = errno;
            // Made by another program meanwhile.
            if (error != EEXIST || ::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                return error;
        }
        if (end < 0)
            return 0;
    }
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

NewFileAt::NewFileAt(const QString &target) : m_target(target) {}

NewFileAt::~NewFileAt()
{
    cancel();
}

bool NewFileAt::fail(Step step, const QString &reason)
{
    cancel();
    m_failedStep = step;
    m_reason = reason;
    return false;
}

bool NewFileAt::open()
{
    cancel();
    m_reason.clear();
    m_failedStep = Step::None;
    m_accessNote.clear();
    m_backupKept.clear();
    m_onlyCopy.clear();
    m_writesInPlace = false;
    m_takesAccess = false;
    m_superseded = UnfinishedWrite::Found();
    m_written = FileChecksum();
    const QByteArray name = QFile::encodeName(m_target);
    const QString folder = QFileInfo(m_target).absolutePath();
    struct stat atName;
    const bool present = ::lstat(name.constData(), &atName) == 0;
    // A folder at the name would refuse the rename only after every byte was written.
    if (present && S_ISDIR(atName.st_mode))
        return fail(Step::Open, failureReason(EISDIR));
    // Only a regular file is replaced: a pipe, a socket or a device at the name (a
    // link to one too) is no file of the user's to rewrite, and one of the
    // system's (/dev/null) must stay what it is.
    const QString notRegular = present ? notRegularFileAt(name) : QString();
    if (!notRegular.isEmpty())
        return fail(Step::Open, notRegular);
    const bool replaces = present && S_ISREG(atName.st_mode);
    // A read-only file says it is not to be written, whoever may replace it.
    if (replaces && ::access(name.constData(), W_OK) != 0)
        return fail(Step::Open, failureReason(errno));
    // A file whose last write in place did not finish is not written over unless
    // the user was told (UnfinishedWrite): its copies are all that is left of it.
    if (replaces) {
        const UnfinishedWrite::Found found = UnfinishedWrite::find(m_target);
        if (found.state == UnfinishedWrite::State::Busy)
            return fail(Step::Open, UnfinishedWrite::busyText());
        if (found.state == UnfinishedWrite::State::Over)
            UnfinishedWrite::clearOver(found);
        if (found.state == UnfinishedWrite::State::Unfinished && !UnfinishedWrite::isSuperseded(found))
            return fail(Step::Open, UnfinishedWrite::refusal(found));
        if (found.state == UnfinishedWrite::State::Unfinished)
            m_superseded = found;
    }
    if (m_clearsLeftovers)
        clearLeftoversIn(QFile::encodeName(folder));
    // In place of a file: its owner's alone until it is given that file's access
    // (below), so that nobody opens it meanwhile and reads what is written after.
    m_fd = createTemporaryIn(QFile::encodeName(folder), TemporaryPrefix, &m_temp, replaces ? 0600 : 0666);
    if (m_fd < 0) {
        const int error = errno;
        m_temp.clear();
        return fail(Step::Open, folderFailureReason(folder, error));
    }
    if (!m_file.open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return fail(Step::Open, failureReasonOfText(m_file.errorString()));
    // A regular file rewritten keeps its owner and group: a new file that can be
    // given them takes its access and its place; one that cannot leaves the old
    // file in place and gives it the new bytes. A link there is no such file.
    if (!replaces)
        return true;
    if (ReplacedFile::takeOwnerOf(m_fd, atName.st_uid, atName.st_gid)) {
        // The file's owner and access go to the new one at the commit: until then
        // it is its writer's, so that nobody else opens what a run killed while
        // it writes leaves (the next write in the folder clears it).
        struct stat made;
        if (::fstat(m_fd, &made) == 0 && made.st_uid != ::geteuid())
            (void)operations().changeOwner(m_fd, ::geteuid(), ::getegid());
        m_takesAccess = true;
        return true;
    }
    // Only a staging file now, never seen under the name: its owner's alone.
    (void)operations().removeAttribute(m_fd, QByteArrayLiteral("system.posix_acl_access"));
    (void)::fchmod(m_fd, 0600);
    m_inPlace = std::make_unique<ReplacedFile::InPlace>();
    m_writesInPlace = true;
    if (!m_inPlace->open(m_target))
        return fail(Step::Open, m_inPlace->reason());
    return true;
}

bool NewFileAt::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return false;
    if (!writeAll(&m_file, QByteArray::fromRawData(data, int(size))))
        return fail(Step::Write, failureReasonOfText(writeFailureReason(m_file)));
    // The mark of a write in place tells the new content by its checksum: taken
    // now, while the bytes are at hand.
    if (m_inPlace)
        m_written.add(data, size);
    return true;
}

QFileDevice *NewFileAt::device()
{
    return m_fd >= 0 ? &m_file : nullptr;
}

bool NewFileAt::commit()
{
    if (m_fd < 0)
        return false;
    if (m_inPlace)
        return commitInPlace();
    if (m_takesAccess)
        m_accessNote = ReplacedFile::takeAccessOf(m_fd, m_target);
    const QString unsynced = syncFailure(m_file);
    if (!unsynced.isEmpty())
        return fail(Step::Write, failureReasonOfText(unsynced));
    // The new content is complete on the disk; the old file is kept before it is replaced.
    QString kept;
    if (!m_backupWanted.isEmpty() && QFileInfo(m_target).isFile()) {
        QString reason;
        QString note;
        if (!BackupCopy::keep(m_target, m_backupWanted, &kept, &reason, &note))
            return fail(Step::Backup, reason);
        if (!note.isEmpty())
            m_accessNote += (m_accessNote.isEmpty() ? QString() : QStringLiteral(";")) + QObject::tr("备份文件") + note;
    }
    m_file.close();
    const int fd = m_fd;
    m_fd = -1;
    // Held until it has its name: a closed temporary file is no leftover yet.
    const int lock = keepLockOf(fd);
    int error = ::close(fd) == 0 ? 0 : errno;
    // rename() replaces whatever stands at the name, a link as a link.
    if (error == 0 && operations().rename(m_temp, QFile::encodeName(m_target)) != 0)
        error = errno;
    if (lock >= 0)
        ::close(lock);
    if (error != 0) {
        // The old file is still in place: the second name of it just made is not needed.
        if (!kept.isEmpty())
            QFile::remove(kept);
        return fail(Step::Commit, failureReason(error));
    }
    m_temp.clear();
    m_backupKept = kept;
    endSuperseded();
    return true;
}

bool NewFileAt::commitInPlace()
{
    if (!m_file.flush())
        return fail(Step::Write, failureReasonOfText(writeFailureReason(m_file)));
    const qint64 size = m_file.size();
    QString kept;
    if (!m_inPlace->write(m_fd, size, m_backupWanted, &kept,
                          QFile::encodeName(QFileInfo(QFile::decodeName(m_temp)).fileName()), &m_written)) {
        m_onlyCopy = m_inPlace->onlyCopy();
        const Step step = m_inPlace->failedAtCopy() ? Step::Backup : Step::Commit;
        // The new content whole stays beside the mark of the write that did not
        // finish (its lock goes with this descriptor).
        if (m_inPlace->leftUnfinished())
            m_temp.clear();
        return fail(step, m_inPlace->reason());
    }
    if (!m_inPlace->copyAccessNote().isEmpty() && !m_backupWanted.isEmpty())
        m_accessNote = QObject::tr("备份文件") + m_inPlace->copyAccessNote();
    m_backupKept = kept;
    cancel();
    endSuperseded();
    return true;
}

void NewFileAt::endSuperseded()
{
    if (m_superseded.state == UnfinishedWrite::State::Unfinished)
        UnfinishedWrite::dropSuperseded(m_superseded);
    m_superseded = UnfinishedWrite::Found();
}

void NewFileAt::cancel()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty())
        ::unlink(m_temp.constData());
    m_temp.clear();
    m_inPlace.reset();
}
} // namespace FileWrites
