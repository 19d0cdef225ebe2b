// General helpers of Utils: build date, spreadsheet column names, thousands
// separators, file sizes and times, an event-processing wait, the spread of
// column counts, and recursive file lists.

#include "model/utils.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <sys/stat.h>
#include <utime.h>

// Interface fonts chosen in Setting.ini; empty until the settings are read.
QString firstUIFontGlobal;
QString firstRareCharactersFontGlobal;
QString fontSizeStand;

QString Utils::getCompileDate()
{
    // __DATE__ reads like "Mar  5 2024": the day is padded with a blank.
    QString text = QStringLiteral(__DATE__);
    text.replace(QStringLiteral("  "), QStringLiteral(" 0"));
    const QDate date = QLocale(QLocale::English, QLocale::UnitedStates).toDate(text, QStringLiteral("MMM dd yyyy"));
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString Utils::CovertInt2ExcelCol(int column)
{
    if (column < 0) {
        return QString();
    }
    // Bijective base 26: A..Z, AA..ZZ, AAA...
    QString letters;
    qint64 n = qint64(column) + 1;
    while (n > 0) {
        const int rest = int((n - 1) % 26);
        letters.prepend(QChar('A' + rest));
        n = (n - 1) / 26;
    }
    return letters;
}

QString Utils::CovertDoubleQStringWithThousandSplit(const QString &text)
{
    const QString value = text.trimmed();
    const int dot = value.indexOf(QLatin1Char('.'));
    const int intLength = dot < 0 ? value.size() : dot;
    if (intLength <= 3) {
        return value;
    }
    const bool leadingMinus = value.at(0) == QLatin1Char('-');
    QString result;
    result.reserve(value.size() + intLength / 3);
    for (int i = 0; i < intLength; ++i) {
        const int fromRight = intLength - i;
        if (fromRight % 3 == 0 && i > 0 && !(i == 1 && leadingMinus)) {
            result.append(QLatin1Char(','));
        }
        result.append(value.at(i));
    }
    result.append(value.midRef(intLength));
    return result;
}

QString Utils::formatFileSize(qint64 bytes)
{
    if (bytes <= 1023) {
        return QString::number(bytes) + QStringLiteral("B");
    }
    if (bytes <= 1048575) {
        return CovertDoubleQStringWithThousandSplit(QString::number(bytes >> 10)) + QStringLiteral("KB");
    }
    return CovertDoubleQStringWithThousandSplit(QString::number(bytes >> 20)) + QStringLiteral("MB");
}

namespace
{
// The instant of a date and time of this machine's zone; false when there is none.
bool localInstant(const QDateTime &time, time_t *instant)
{
    if (!time.isValid()) {
        return false;
    }
    // The date and time are wall-clock time of this machine's zone. Leaving the
    // daylight-saving flag to mktime makes a summer time land on the right instant.
    const QDate date = time.date();
    const QTime clock = time.time();
    struct tm broken = {};
    broken.tm_year = date.year() - 1900;
    broken.tm_mon = date.month() - 1;
    broken.tm_mday = date.day();
    broken.tm_hour = clock.hour();
    broken.tm_min = clock.minute();
    broken.tm_sec = clock.second();
    broken.tm_isdst = -1;
    errno = 0;
    *instant = mktime(&broken);
    return !(*instant == time_t(-1) && errno != 0);
}
} // namespace

bool Utils::UpdateFileTime(const QString &path, const QDateTime &time)
{
    time_t instant = 0;
    if (path.isEmpty() || !QFileInfo::exists(path) || !localInstant(time, &instant)) {
        return false;
    }
    struct utimbuf times;
    times.actime = instant;
    times.modtime = instant;
    return utime(QFile::encodeName(path).constData(), &times) == 0;
}

bool Utils::UpdateFileTime(int fd, const QDateTime &time)
{
    time_t instant = 0;
    if (fd < 0 || !localInstant(time, &instant)) {
        return false;
    }
    const struct timespec times[2] = {{instant, 0}, {instant, 0}};
    return futimens(fd, times) == 0;
}

void Utils::sleep(unsigned int ms)
{
    QElapsedTimer clock;
    clock.start();
    if (QCoreApplication::instance() == nullptr) {
        QThread::msleep(ms);
        return;
    }
    // A nested event loop keeps the window responsive without spinning the CPU
    // while nothing is pending; the timer wakes it when the time is up.
    while (true) {
        const qint64 left = qint64(ms) - clock.elapsed();
        if (left <= 0) {
            break;
        }
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(qMin<qint64>(left, 100)));
        loop.exec();
    }
}

double Utils::CVCcal(const QList<QStringList> &rows)
{
    // Coefficient of variation of the cell counts: sqrt(population variance) / mean,
    // computed as sqrt(n*S2 - S1^2) / S1 so that equal counts give exactly 0.
    const qint64 n = rows.size();
    if (n == 0) {
        return 0.0;
    }
    long double sum = 0;
    long double sumSquares = 0;
    for (const QStringList &row : rows) {
        const long double k = row.size();
        sum += k;
        sumSquares += k * k;
    }
    if (sum <= 0) {
        return 0.0;
    }
    const long double spread = n * sumSquares - sum * sum;
    if (spread <= 0) {
        return 0.0;
    }
    return double(std::sqrt(spread) / sum);
}

namespace {

// Walks a folder as the file tools list it: in each folder the subfolders come
// first, each kind in name order, and a subfolder is walked where it stands.
// A symbolic link to a folder is followed only when its target has not been
// walked yet, so a link that leads back into the walk cannot make it endless.
void collectFiles(const QString &folder, QStringList *out, bool skipOkFiles, QSet<QString> &visited)
{
    visited.insert(QFileInfo(folder).canonicalFilePath());

    QString prefix = folder;
    while (prefix.size() > 1 && prefix.endsWith(QLatin1Char('/'))) {
        prefix.chop(1);
    }
    if (prefix != QLatin1String("/")) {
        prefix.append(QLatin1Char('/'));
    }

    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString path = prefix + entry.fileName();
        if (entry.isDir()) {
            if (entry.isSymLink()) {
                const QString target = entry.canonicalFilePath();
                if (target.isEmpty() || visited.contains(target)) {
                    continue;
                }
            }
            collectFiles(path, out, skipOkFiles, visited);
        } else if (entry.isFile()) {
            if (skipOkFiles && path.endsWith(QLatin1String(".ok"), Qt::CaseInsensitive)) {
                continue;
            }
            out->append(path);
        }
    }
}

void listFiles(const QString &folder, QStringList *out, bool skipOkFiles)
{
    if (out == nullptr || folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return;
    }
    QSet<QString> visited;
    collectFiles(folder, out, skipOkFiles, visited);
}

} // namespace

void Utils::getFileListFromDir(const QString &folder, QStringList *out)
{
    listFiles(folder, out, false);
}

void Utils::getFileListFromDirSkipOkfile(const QString &folder, QStringList *out)
{
    listFiles(folder, out, true);
}
