// A mark of a write in place as anyone who may add a file to a shared folder may
// put it there: its reading, the look at the file it names (as the open, save and
// export roads take it), and the clearing of the folder's leftovers. Besides
// crashes this checks that nothing is ever removed but the mark, files of the
// program's temporary names and copies named after the file, and never the file.

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <utime.h>

#include "fuzzsupport.h"
#include "model/filewrites.h"
#include "model/unfinishedwrite.h"

namespace {

const QByteArray kOld = QByteArray("old line\r\n").repeated(50);
const QByteArray kNew = QByteArray("new line\r\n").repeated(40);

void mustStay(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes) {
        std::fprintf(stderr, "removed or changed: %s\n", qPrintable(path));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    UnfinishedWrite::Mark mark;
    UnfinishedWrite::readMark(input, &mark);

    // A folder of a file half written, its copies, a file of the user's, and the
    // input as the file's mark, dead for long.
    const QString folder = FuzzSupport::scratchFolder() + QStringLiteral("/marked");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/T.txt");
    const QByteArray mixed = kNew.left(100) + kOld.mid(100);
    FuzzSupport::writeFile(QStringLiteral("marked/T.txt"), mixed);
    FuzzSupport::writeFile(QStringLiteral("marked/precious.txt"), "the user's own");
    FuzzSupport::writeFile(QStringLiteral("marked/T.txt.20240102153045.BAK"), kOld);
    FuzzSupport::writeFile(QStringLiteral("marked/.tavrello-5a5a"), kNew);
    const QString markName = QFile::decodeName(UnfinishedWrite::markName("T.txt", 0));
    FuzzSupport::writeFile(QStringLiteral("marked/") + markName, input);
    const time_t then = ::time(nullptr) - FileWrites::LeftoverAgeSeconds - 60;
    struct utimbuf times{then, then};
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        ::utime(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &times);

    const UnfinishedWrite::Found found = UnfinishedWrite::find(target);
    if (found.state == UnfinishedWrite::State::Over)
        UnfinishedWrite::clearOver(found);
    FileWrites::clearLeftoversIn(QFile::encodeName(folder));

    mustStay(target, mixed);
    mustStay(folder + QStringLiteral("/precious.txt"), "the user's own");
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (name != markName && !FileWrites::isProgramTemporaryName(QFile::encodeName(name))
            && !name.startsWith(QStringLiteral("T.txt")) && name != QStringLiteral("precious.txt")) {
            std::fprintf(stderr, "a file appeared: %s\n", qPrintable(name));
            std::abort();
        }
    }
    return 0;
}
