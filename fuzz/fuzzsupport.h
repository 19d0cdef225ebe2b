#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

// What every fuzz target shares: the Qt set-up, a scratch folder of the process,
// the input written to a file (the loaders read files, not memory), the input cut
// into parts, and the shipped layouts loaded once.

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "model/configfile.h"
#include "model/csvfiledefinition.h"
#include "model/dbffileconfig.h"
#include "model/dictionary.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"
#include "model/taskprogress.h"

namespace FuzzSupport {

// Called once from LLVMFuzzerInitialize: the core application and the scratch folder.
void init();

// A folder of this process that the targets may fill and empty at will.
QString scratchFolder();

// Writes bytes to scratchFolder() + "/" + name (replacing it) and returns the path.
// Aborts when the write fails: a target that cannot write its input tests nothing.
QString writeFile(const QString &name, const QByteArray &bytes);

// The input as a byte array that does not copy it.
QByteArray bytes(const uint8_t *data, size_t size);

// The input cut at every PartMarker, at most maxParts parts (the last one keeps
// the rest). Seeds of several files are these files joined with the marker.
constexpr const char *PartMarker = "\n@@FUZZ-PART@@\n";
QList<QByteArray> parts(const QByteArray &input, int maxParts);

// The runner of a long job that never stops it.
class GoOn : public TaskProgress
{
public:
    bool step(qint64) override { return true; }
    bool poll() override { return true; }
};

// Layouts of the shipped configuration folder and of the test fixtures, loaded
// once; lists of the CSV and FIXED kind hold the layouts of every folder.
struct Layouts
{
    QList<ConfigFile<OFDFileDefinition>> ofd;
    QHash<QString, int> ofdVersionIndex;
    QList<ConfigFile<CsvFileDefinition>> csv;
    QList<ConfigFile<FIXEDFileDefinition>> fixed;
    QList<DbfFileConfig> dbf;
};
const Layouts &layouts();

// Every (config, definition) position of a CSV or FIXED list.
template <typename Definition, typename Index>
QList<Index> allPositions(const QList<ConfigFile<Definition>> &configs)
{
    QList<Index> positions;
    for (int c = 0; c < configs.size(); ++c) {
        for (int d = 0; d < configs.at(c).definitions.size(); ++d) {
            Index index;
            index.configIndex = c;
            index.definitionIndex = d;
            positions.append(index);
        }
    }
    return positions;
}

// A few settings taken from the input's last bytes, so that one input always runs
// the same way while different inputs also cover compression and the edges of the
// read blocks.
struct ReadSettings
{
    int compressLevel = 0;
    int blockSize = 4096;
    qint64 arenaBlockSize = 0;
};
ReadSettings readSettings(const QByteArray &input);

} // namespace FuzzSupport

#endif // FUZZSUPPORT_H
