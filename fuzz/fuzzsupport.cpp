/*
 * Holds the state shared by the fuzz targets. init runs once per process: it installs a quiet
 * message handler, then creates the core application and a temporary scratch folder, and
 * scratchFolder and writeFile use that folder, so init must come first. layouts loads the shipped
 * and fixture layouts on its first call by pointing the configuration path override at each folder
 * in turn, then clears the override. readSettings and parts derive their choices from the input
 * bytes alone, so a given input always runs the same way.
 */
#include "fuzzsupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "model/utils.h"

namespace FuzzSupport {

namespace {

// The application lives as long as the process: Qt's own clean-up at exit runs
// after libFuzzer's and must find it.
QCoreApplication *application = nullptr;
// These stay alive for the whole process because QCoreApplication keeps argc and argv by
// reference.
int applicationArgc = 1;
char applicationName[] = "tavrello-fuzz";
char *applicationArgv[] = {applicationName, nullptr};
std::unique_ptr<QTemporaryDir> scratch;

// Debug lines and warnings (Qt's zip reader warns about every damaged stream) would
// cost more than the runs; critical and fatal messages are still printed.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "fuzz set-up failed: %s\n", what);
    std::abort();
}

} // namespace

void init()
{
    // A second call returns at once, leaving one application and one scratch folder.
    if (application)
        return;
    qInstallMessageHandler(quietMessages);
    application = new QCoreApplication(applicationArgc, applicationArgv);
    // QTemporaryDir fills in the XXXXXX, and the folder is removed when scratch is destroyed at
    // exit.
    scratch.reset(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tavrello-fuzz-XXXXXX")));
    if (!scratch->isValid())
        die("no scratch folder");
}

QString scratchFolder()
{
    return scratch->path();
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    bool open = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The first open fails when the name has a subfolder not made yet, such as "ini/…"; the folder
    // is then created and the open tried again.
    if (!open && QDir().mkpath(QFileInfo(path).absolutePath()))
        open = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!open || file.write(bytes) != bytes.size())
        die("cannot write the input file");
    file.close();
    return path;
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    // No copy is made, so the array is only valid while libFuzzer's buffer is, which is during the
    // current run.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
}

QList<QByteArray> parts(const QByteArray &input, int maxParts)
{
    QList<QByteArray> result;
    const QByteArray marker(PartMarker);
    int from = 0;
    // The loop makes at most maxParts - 1 cuts. With "a", marker, "b", marker, "c" and maxParts 2
    // it cuts once and gives "a" and then "b", marker, "c". With a maxParts of 1 or less the whole
    // input is one part.
    while (result.size() + 1 < maxParts) {
        const int at = input.indexOf(marker, from);
        if (at < 0)
            break;
        result.append(input.mid(from, at - from));
        from = at + marker.size();
    }
    result.append(input.mid(from));
    return result;
}

const Layouts &layouts()
{
    // The static is initialised only on the first call.
    static const Layouts loaded = [] {
        Layouts l;
        const QString source = QStringLiteral(TAV_SOURCE_DIR);
        Utils::setConfigPathOverride(source + QStringLiteral("/config"));
        Utils::load_OFDDefinition(l.ofd, l.ofdVersionIndex);
        QHash<QString, Dictionary> dictionaries;
        QMap<QString, QMap<QString, QString>> tips;
        Utils::load_DBFDefinition(l.dbf, dictionaries, tips);
        // Every folder of delimiter and fixed-width layouts the tests use as well.
        const QStringList folders = {QStringLiteral("/config"), QStringLiteral("/tests/loading/fixtures/csv/config"),
                                     QStringLiteral("/tests/loading/fixtures/fixed/config"),
                                     QStringLiteral("/tests/checks/fixtures/reports/config"),
                                     QStringLiteral("/tests/editing/fixtures/save/config")};
        for (const QString &folder : folders) {
            Utils::setConfigPathOverride(source + folder);
            Utils::load_CSVDefinition(l.csv, dictionaries, tips);
            Utils::load_FIXEDDefinition(l.fixed, dictionaries, tips);
        }
        Utils::setConfigPathOverride(QString());
        // Any empty list aborts.
        if (l.ofd.isEmpty() || l.csv.isEmpty() || l.fixed.isEmpty() || l.dbf.isEmpty())
            die("the shipped layouts did not load");
        return l;
    }();
    return loaded;
}

ReadSettings readSettings(const QByteArray &input)
{
    ReadSettings settings;
    // An empty input keeps the defaults: level 0, block size 4096, arena 0.
    if (input.isEmpty())
        return settings;
    // For a last byte of 14: 14 % 7 = 0 gives level 1; 14 % 9 = 5 gives a block size of 16 << 5 =
    // 512; 14 % 3 = 2 gives an arena of 64 << 0 = 64. Block sizes range from 16 to 4096.
    const uchar last = uchar(input.at(input.size() - 1));
    settings.compressLevel = (last % 7 == 0) ? 1 : 0;
    // Small blocks put line ends on the edges of the reads; the arena grows in steps.
    settings.blockSize = 16 << (last % 9);
    settings.arenaBlockSize = (last % 3 == 0) ? 0 : qint64(64) << (last % 7);
    return settings;
}

} // namespace FuzzSupport
