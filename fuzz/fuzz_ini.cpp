// The layout INI files of every kind: the input is written under the name of each
// file whose loader looks for a word the input holds (the shipped and the tests' INI
// files all hold theirs; the dictionaries are read when no other word is there),
// the loaders read it, and each usable layout then describes its rules and decodes
// a record of the length it asks for.

#include <QDateTime>
#include <QFile>

#include "fuzzsupport.h"
#include "model/ruletext.h"
#include "model/utils.h"

namespace {

// A layout whose records would be longer than this is not given one to decode.
constexpr int MaxRecordLength = 1 << 20;

struct IniFile
{
    QString name;
    QByteArray word; // empty: the dictionaries, read when no word of the others is found
};

const QList<IniFile> iniFiles = {
    {QStringLiteral("OFD_22.ini"), "COUNT"},
    {QStringLiteral("CSV_fuzz.ini"), "fieldcount"},
    {QStringLiteral("FIXED_fuzz.ini"), "fieldcount"},
    {QStringLiteral("DBF_fuzz.ini"), "matchfilename"},
    {QStringLiteral("OFD_CodeInfo.ini"), "AGENCYNO"},
    {QStringLiteral("OFD_IndexFile.ini"), "OFDINDEXFILE"},
    {QStringLiteral("OFD_Like.ini"), "FILEPREFIX"},
    {QStringLiteral("OFD_Dictionary.ini"), QByteArray()},
    {QStringLiteral("OFD_TipDictionary.ini"), QByteArray()}};

// Qt's INI reader keeps the files it has read in a cache and reads a file again only
// when its size or modification time changed; every input is given a time of its own.
// (A folder of its own would grow the cache with every input.)
qint64 inputNumber = 0;

void decodeOfd(OFDFileDefinition layout)
{
    if (!layout.getUseAble() || layout.getRowLength() < 0 || layout.getRowLength() > MaxRecordLength)
        return;
    QList<QByteArray> records{QByteArray(layout.getRowLength(), '1')};
    Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&records, &layout, 0, 0);
}

void decodeFixed(FIXEDFileDefinition layout)
{
    if (!layout.getUseAble())
        return;
    const QList<int> lengths = layout.getRowLengthHash().keys();
    for (int length : lengths) {
        if (length < 0 || length > MaxRecordLength)
            continue;
        QList<QByteArray> records{QByteArray(length, '1')};
        Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &layout, 0, 0);
    }
}

void decodeCsv(CsvFileDefinition layout)
{
    if (!layout.getUseAble())
        return;
    QList<QByteArray> records{QByteArrayLiteral("1,\"2\",3|4\t5")};
    Utils::getRowCsvValuesFromcsvFileContentQStringList(&records, &layout, 0, 0);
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
    const QString folder = FuzzSupport::scratchFolder() + QStringLiteral("/ini");
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1000000000 + ++inputNumber);
    bool wordFound = false;
    for (const IniFile &file : iniFiles) {
        const QString name = QStringLiteral("ini/") + file.name;
        if (file.word.isEmpty() ? !wordFound : input.contains(file.word)) {
            Utils::UpdateFileTime(FuzzSupport::writeFile(name, input), time);
            wordFound = true;
        } else {
            QFile::remove(FuzzSupport::scratchFolder() + QLatin1Char('/') + name);
        }
    }
    Utils::setConfigPathOverride(folder);

    QHash<QString, OFDCodeInfo> codes;
    Utils::load_OFDCodeInfo(codes);
    Dictionary dictionary;
    Utils::load_OFDDictionary(dictionary);
    QMap<QString, QMap<QString, QString>> tips;
    Utils::load_OFDTipDictionary(tips);
    QHash<QString, QString> indexEntries;
    Utils::load_OFDIndexFileDefinition(indexEntries);
    QHash<QString, QString> likeIndex;
    QHash<QString, QString> likeData;
    Utils::load_OFDLikeFileDefinition(likeIndex, likeData);

    QList<ConfigFile<OFDFileDefinition>> ofd;
    QHash<QString, int> versionIndex;
    Utils::load_OFDDefinition(ofd, versionIndex);
    QHash<QString, Dictionary> dictionaries;
    QList<ConfigFile<CsvFileDefinition>> csv;
    Utils::load_CSVDefinition(csv, dictionaries, tips);
    QList<ConfigFile<FIXEDFileDefinition>> fixed;
    Utils::load_FIXEDDefinition(fixed, dictionaries, tips);
    QList<DbfFileConfig> dbf;
    Utils::load_DBFDefinition(dbf, dictionaries, tips);
    Utils::setConfigPathOverride(QString());

    for (const auto &config : ofd) {
        for (const OFDFileDefinition &layout : config.definitions) {
            RuleText::describeRules(layout);
            decodeOfd(layout);
        }
    }
    for (const auto &config : csv) {
        for (const CsvFileDefinition &layout : config.definitions) {
            RuleText::describeRules(layout);
            decodeCsv(layout);
        }
    }
    for (const auto &config : fixed) {
        for (const FIXEDFileDefinition &layout : config.definitions) {
            RuleText::describeRules(layout);
            decodeFixed(layout);
        }
    }
    return 0;
}
