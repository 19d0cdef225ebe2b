// The layout INI files of every kind: the input is written under the name of each
// file the loaders read (the single OFD files, an OFD layout file, a CSV, a FIXED
// and a DBF layout file), every loader reads it, and each usable layout then
// describes its rules and decodes a record of the length it asks for.

#include <QDir>

#include "checks/ruletext.h"
#include "fuzzsupport.h"
#include "model/utils.h"

namespace {

// A layout whose records would be longer than this is not given one to decode.
constexpr int MaxRecordLength = 1 << 20;

const QStringList fileNames = {
    QStringLiteral("OFD_CodeInfo.ini"), QStringLiteral("OFD_Dictionary.ini"), QStringLiteral("OFD_TipDictionary.ini"),
    QStringLiteral("OFD_IndexFile.ini"), QStringLiteral("OFD_Like.ini"),      QStringLiteral("OFD_22.ini"),
    QStringLiteral("CSV_fuzz.ini"),      QStringLiteral("FIXED_fuzz.ini"),    QStringLiteral("DBF_fuzz.ini")};

// Qt's INI reader keeps files it has read in a cache that it checks by size and
// time only, so every input gets a folder of its own.
int folderNumber = 0;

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
    const QString folder = QStringLiteral("ini%1").arg(++folderNumber);
    for (const QString &name : fileNames)
        FuzzSupport::writeFile(folder + QLatin1Char('/') + name, input);
    Utils::setConfigPathOverride(FuzzSupport::scratchFolder() + QLatin1Char('/') + folder);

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
    QDir(FuzzSupport::scratchFolder() + QLatin1Char('/') + folder).removeRecursively();
    return 0;
}
