// Configuration folder, the single OFD files, the layout loaders of the OFD, CSV,
// FIXED and DBF kinds, and the parser of the required-field rules.
//
// The loaders never abort and report nothing while loading: a layout group with a
// fault stays in its list, unusable, with the message of its first fault.

#include "model/utils.h"

#include "model/inisettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>

#include <algorithm>

namespace {

// The folder set through setConfigPathOverride and read by getConfigPath on every call. While it
// is empty, the folder beside the executable is used. Once set, it always ends in "/", so callers
// can append file names directly.
QString configPathOverride;

// Names of the INI files of one kind in the configuration folder: the name filter
// ignores letter case, and the names are sorted with letter case ignored.
QStringList listConfigFiles(const QString &filter, QDir::Filters kinds)
{
    QDir dir(Utils::getConfigPath());
    // Entries come back unsorted and are ordered below. NoDotAndDotDot keeps "." and ".." out when
    // the kinds include folders.
    QStringList names = dir.entryList(QStringList{filter}, kinds | QDir::NoDotAndDotDot, QDir::NoSort);
    // Names that differ only in letter case tie under the folded compare and are then ordered by
    // plain code-unit compare, so the order is total and repeatable: "A.ini" comes before "a.ini",
    // and both come before "B.ini".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

bool codecExists(const QString &name)
{
    // An empty name is refused before the lookup. Any name QTextCodec does not know gives false,
    // which the CSV reader turns into unknownCodecMessage.
    return !name.isEmpty() && QTextCodec::codecForName(name.toLocal8Bit()) != nullptr;
}

QString unknownCodecMessage(const QString &name)
{
    return QStringLiteral("编码配置encoding的值[") + name + QStringLiteral("]不是可用的字符集,请配置本机支持的编码(如GB18030、UTF-8)");
}

// A layout with a line that the INI reader could not take apart (IniSettings) is not
// used: the group read without that line would not be the layout that was written.
QString unreadableLineMessage(const QString &fileName, int line)
{
    return QStringLiteral("配置文件") + fileName + QStringLiteral("第") + QString::number(line)
           + QStringLiteral("行无法正确读取(双引号不成对,或者行尾是单个反斜杠),请修正该行后再使用");
}

// The result of addFieldLength. Only Ok changes the running offset.
enum class FieldLength { Ok, NotInteger, TooLong };

// Reads a field length and adds it to the running record length. NotInteger: not a
// whole number of zero or more. TooLong: the record would be longer than the longest
// line the readers take (the test comes before the sum, which could leave the int
// range and wrap to a plausible length); digits past the int range are too long too.
FieldLength addFieldLength(int &offset, const QString &text, int *length)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // toInt fails both on text that is no number and on numbers outside the int range, and the
    // digit scan tells the two apart. For example, "99999999999" is all digits and gives TooLong,
    // while "12a" or an empty string gives NotInteger, because an empty string starts with
    // allDigits false.
    if (!ok) {
        const QString digits = text.trimmed();
        bool allDigits = !digits.isEmpty();
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                allDigits = false;
                break;
            }
        }
        return allDigits ? FieldLength::TooLong : FieldLength::NotInteger;
    }
    // Negative lengths such as "-3" parse, but they are no valid length, so they share NotInteger.
    if (value < 0) {
        return FieldLength::NotInteger;
    }
    // Precondition: offset is at most MaxLineBytes. This holds because every accepted length keeps
    // the sum within it, so the subtraction cannot overflow. For example, with offset at
    // MaxLineBytes - 3, a length of 3 is taken and a length of 4 is TooLong.
    if (value > CheckedLayoutDefinition::MaxLineBytes - offset) {
        return FieldLength::TooLong;
    }
    // On any fault neither offset nor *length changes. Callers therefore start length at 0 and use
    // it only after Ok.
    offset += value;
    *length = value;
    return FieldLength::Ok;
}

// The end of the message of a field length that is no whole number, or too long, after
// "...第N".
QString fieldLengthFault(FieldLength fault)
{
    // Both texts continue a prefix that ends in the field number, so they start with the measure
    // word and not with a space.
    if (fault == FieldLength::TooLong) {
        return QStringLiteral("个字段的长度定义过长(各字段长度之和不能超过%1)").arg(CheckedLayoutDefinition::MaxLineBytes);
    }
    return QStringLiteral("个字段的长度定义不是整数");
}

// The highest column number among the keys of a group ("1", "2", ...); 0 when none.
int highestColumnKey(const IniSettings &ini, const QString &group)
{
    // Non-numeric keys such as "encoding" or "fieldcount" fail toInt and are skipped.
    int highest = 0;
    const QStringList keys = ini.childKeys(group);
    for (const QString &key : keys) {
        bool ok = false;
        const int number = key.toInt(&ok, 10);
        // The round-trip test keeps only keys written in plain form. "07" or "+7" parse to 7 but
        // differ from "7", so they do not raise the result.
        if (ok && number > highest && key == QString::number(number)) {
            highest = number;
        }
    }
    return highest;
}

// Reads "fieldprimarylist" and every "fieldcheck_" rule of a layout group, keys in
// sorted order, into the definition. Both are read with or without the quotes that
// keep the reader from taking their commas as list separators.
template <typename Definition>
void readRuleKeys(const IniSettings &ini, const QString &group, int fieldCount, Definition &definition)
{
    const QStringList keys = ini.childKeys(group);
    for (const QString &key : keys) {
        if (key == QLatin1String("fieldprimarylist")) {
            // The value comes back as one text even when the reader split it on its commas. An
            // empty or fully unreadable list sets no primary keys.
            const QList<unsigned int> indexes = Utils::parsePrimaryKeyList(ini.joinedText(group, key));
            if (!indexes.isEmpty()) {
                definition.setPrimaryKeyFieldList(indexes);
            }
        } else if (key.startsWith(QLatin1String("fieldcheck_"))) {
            // Rules the parser rejects (ok false) are dropped without a message, and the layout
            // stays usable. A text without exactly one "|" comes back with ok true and is added as
            // an empty rule.
            bool ok = true;
            const fieldcheckitem rule =
                Utils::parseStringtofieldcheckitem(ini.joinedText(group, key), fieldCount, &ok);
            if (ok) {
                definition.addFieldcheckItem(rule);
            }
        }
    }
}

// [Dictionary] of a CSV or FIXED file: description "@" code:text pairs.
void readDescriptionDictionary(const IniSettings &ini, const QString &group, const QString &mapKey,
                               QHash<QString, Dictionary> &dictionaries)
{
    const QStringList keys = ini.childKeys(group);
    // An empty group inserts nothing, so a dictionary already stored under mapKey stays. A group
    // with entries replaces it.
    if (keys.isEmpty()) {
        return;
    }
    Dictionary dictionary;
    for (const QString &key : keys) {
        // Only the value of each key is used; the key name itself plays no part.
        QString line = ini.text(group, key);
        const int at = line.indexOf(QLatin1Char('@'));
        // at >= 1 requires a non-empty description before the first "@". Lines with no "@", or
        // starting with one, are skipped. Only the first "@" becomes "=", so "SEX@0:M" is passed
        // on as "SEX=0:M".
        if (at >= 1) {
            line[at] = QLatin1Char('=');
            dictionary.addDictionary(line);
        }
    }
    dictionaries.insert(mapKey, dictionary);
}

// [TipDictionary] of a CSV or FIXED file: description ":" tooltip.
void readDescriptionTips(const IniSettings &ini, const QString &group, const QString &mapKey,
                         QMap<QString, QMap<QString, QString>> &tips)
{
    const QStringList keys = ini.childKeys(group);
    // As with the dictionary, an empty group keeps any earlier tips under mapKey, and a filled one
    // replaces them.
    if (keys.isEmpty()) {
        return;
    }
    QMap<QString, QString> entries;
    for (const QString &key : keys) {
        const QString line = ini.text(group, key);
        const int colon = line.indexOf(QLatin1Char(':'));
        // The text before the first ":" is the description, and the rest, which may hold more
        // colons, is the tooltip. A later line with the same description overwrites the earlier
        // one.
        if (colon >= 1) {
            entries.insert(line.left(colon), line.mid(colon + 1));
        }
    }
    tips.insert(mapKey, entries);
}

// Outcome of reading an optional integer key.
enum class IntRead { Missing, Invalid, Value };

IntRead readInt(const IniSettings &ini, const QString &group, const QString &key, int &out)
{
    const QString text = ini.text(group, key);
    // An empty value counts as not written. out then keeps what the caller put there.
    if (text.isEmpty()) {
        return IntRead::Missing;
    }
    bool ok = false;
    // toInt yields 0 on failure, so out is overwritten with 0 for Invalid too. Callers go by the
    // returned outcome, not by out alone.
    out = text.toInt(&ok, 10);
    return ok ? IntRead::Value : IntRead::Invalid;
}

// An optional integer key that must be 0 or more (default 0). Returns false and sets
// the message of the first fault.
bool readNonNegative(const IniSettings &ini, const QString &group, const QString &key, const QString &notNumber,
                     const QString &negative, int &out, QString &message)
{
    // out is set to 0 before the read, so every path leaves a defined value. A missing key gives
    // the default 0 with no message. "-2" sets the negative message and returns false; "x" sets
    // the notNumber message.
    out = 0;
    switch (readInt(ini, group, key, out)) {
    case IntRead::Missing:
        out = 0;
        return true;
    case IntRead::Invalid:
        message = notNumber;
        return false;
    case IntRead::Value:
        if (out < 0) {
            message = negative;
            return false;
        }
        return true;
    }
    return true;
}

// Reads every layout file matching `pattern`: each group with a "|" in its name is
// one layout (read by `readLayout`; one that fails stays listed as unusable with
// its fault), "Dictionary" and "TipDictionary" give the file's code descriptions
// under `mapPrefix` + file name. A file without groups is listed only when
// `keepEmptyFiles` is set.
template<typename Definition>
void loadLayoutFiles(const QString &pattern, const QString &mapPrefix, bool keepEmptyFiles,
                     bool (*readLayout)(const IniSettings &, const QString &, Definition &, QString &),
                     void (Definition::*setFullName)(const QString &), QList<ConfigFile<Definition>> &configs,
                     QHash<QString, Dictionary> &dictionaries, QMap<QString, QMap<QString, QString>> &tips)
{
    // Hidden files are included. Folders are not, since only QDir::Files is asked for.
    const QStringList names = listConfigFiles(pattern, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = Utils::getConfigPath() + name;
        if (!Utils::isFileExist(path)) {
            continue;
        }
        const IniSettings ini(path);
        const QStringList groups = ini.childGroups();
        // A file with no groups at all is dropped unless keepEmptyFiles is set. A file whose only
        // groups are Dictionary or TipDictionary is still listed, with no definitions.
        if (groups.isEmpty() && !keepEmptyFiles) {
            continue;
        }
        ConfigFile<Definition> config;
        config.fileName = name;
        for (const QString &group : groups) {
            // Only the exact, case-sensitive names "Dictionary" and "TipDictionary" are read among
            // groups without "|". Any other such group is ignored. Their maps are keyed by prefix
            // plus file name, e.g. "CSV" + "CSV_bank.ini".
            if (!group.contains(QLatin1Char('|'))) {
                if (group == QLatin1String("Dictionary")) {
                    readDescriptionDictionary(ini, group, mapPrefix + name, dictionaries);
                } else if (group == QLatin1String("TipDictionary")) {
                    readDescriptionTips(ini, group, mapPrefix + name, tips);
                }
                continue;
            }
            Definition definition;
            // The part before the first "|" names the file the layout is for: group "TRADE|V2"
            // gives "TRADE". The whole group name goes to the kind's own setter,
            // setFileNameWithCount for CSV or setFileNameWithVersion for FIXED.
            definition.setFileName(group.section(QLatin1Char('|'), 0, 0));
            (definition.*setFullName)(group);
            definition.setConfigSegment(QLatin1Char('[') + group + QLatin1Char(']'));
            // The INI name must be set before readLayout runs, because both layout readers put
            // definition.getFileIni() into the unreadable-line message.
            definition.setFileIni(name);
            QString fault;
            // readLayout may fill parts of the definition before it fails. Those parts stay, but
            // the definition is marked unusable and carries only the first fault. Success clears
            // any message.
            if (readLayout(ini, group, definition, fault)) {
                definition.setUseAble(true);
                definition.setMessage(QString());
            } else {
                definition.setUseAble(false);
                definition.setMessage(fault);
            }
            config.definitions.append(definition);
        }
        configs.append(config);
    }
}

// These messages are shared by the CSV and FIXED readers for the optional keys endignorerow,
// versioncheckrow and versioncheckmode.
const QString endIgnoreNotNumber = QStringLiteral("文件结尾忽略行数不是一个可用的数值");
const QString endIgnoreNegative = QStringLiteral("文件结尾忽略行数应当是一个大于等于0的整数");
const QString versionRowNotNumber = QStringLiteral("版本检查行配置versioncheckrow不是一个有效数据");
const QString versionRowNegative =
    QStringLiteral("版本检查行配置versioncheckrow应当是一个大于等于0的整数,0为不进行版本检查,大于0则代表进行版本检查");
const QString versionModeNotNumber = QStringLiteral("版本号检查模式配置versioncheckmode不是一个有效数据");
const QString versionModeNegative =
    QStringLiteral("版本检查行配置versioncheckmode应当是一个大于等于0的整数,0为精确匹配,非0则代表模糊匹配");

} // namespace

// ---------------------------------------------------------------------------
// Configuration folder and existence tests

QString Utils::getConfigPath()
{
    if (!configPathOverride.isEmpty()) {
        return configPathOverride;
    }
    // The default ends in "/config/", so file names can be appended as getConfigPath() + name.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/config/");
}

void Utils::setConfigPathOverride(const QString &folder)
{
    // An empty folder clears the override and restores the default. Otherwise "/" is added when
    // missing, so "D:/cfg" becomes "D:/cfg/".
    configPathOverride = folder;
    if (!configPathOverride.isEmpty() && !configPathOverride.endsWith(QLatin1Char('/'))) {
        configPathOverride.append(QLatin1Char('/'));
    }
}

bool Utils::isDirExist(const QString &path)
{
    // The empty test comes first because QDir("") refers to the current directory.
    // QFileInfo::isDir then also requires that the path is a folder.
    return !path.isEmpty() && QDir(path).exists() && QFileInfo(path).isDir();
}

bool Utils::isFileExist(const QString &path)
{
    // isFile is false for folders and for missing paths, so a folder named like an INI file is
    // passed over.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// ---------------------------------------------------------------------------
// Single OFD files

void Utils::load_OFDCodeInfo(QHash<QString, OFDCodeInfo> &codes)
{
    const QString path = getConfigPath() + QStringLiteral("OFD_CodeInfo.ini");
    if (!isFileExist(path)) {
        return;
    }
    const IniSettings ini(path);
    const QStringList groups = ini.childGroups();
    // Each group is one agency: AGENCYNO gives the map key and NAME the name. codes is not cleared
    // first, and a group that repeats an AGENCYNO replaces the earlier entry.
    for (const QString &group : groups) {
        const QString code = ini.text(group, QStringLiteral("AGENCYNO"));
        OFDCodeInfo info;
        info.setCode(code);
        info.setName(ini.text(group, QStringLiteral("NAME")));
        codes.insert(code, info);
    }
}

void Utils::load_OFDDictionary(Dictionary &dictionary)
{
    // The dictionary is cleared before the existence test, so a missing file leaves it empty
    // rather than holding old entries.
    dictionary.clearDictionary();
    const QString path = getConfigPath() + QStringLiteral("OFD_Dictionary.ini");
    if (!isFileExist(path)) {
        return;
    }
    const IniSettings ini(path);
    const QStringList groups = ini.childGroups();
    for (const QString &group : groups) {
        const QStringList keys = ini.childKeys(group);
        for (const QString &key : keys) {
            // Entries take the form group "_" key "=" value. For example, key "1" in group "SEX"
            // with value "M" is added as "SEX_1=M".
            dictionary.addDictionary(group + QLatin1Char('_') + key + QLatin1Char('=') + ini.text(group, key));
        }
    }
}

void Utils::load_OFDTipDictionary(QMap<QString, QMap<QString, QString>> &tips)
{
    // Cleared first, as in load_OFDDictionary, so a missing file leaves no old tips.
    tips.clear();
    const QString path = getConfigPath() + QStringLiteral("OFD_TipDictionary.ini");
    if (!isFileExist(path)) {
        return;
    }
    const IniSettings ini(path);
    const QStringList groups = ini.childGroups();
    for (const QString &group : groups) {
        const QStringList keys = ini.childKeys(group);
        // Groups without keys are skipped. Keys with empty tips are left out, yet a group whose
        // tips are all empty still inserts an empty map.
        if (keys.isEmpty()) {
            continue;
        }
        QMap<QString, QString> entries;
        for (const QString &key : keys) {
            const QString tip = ini.text(group, key);
            if (!tip.isEmpty()) {
                entries.insert(key, tip);
            }
        }
        // Stored under "OFD" + group name, the same prefix scheme used for the "CSV", "FIXED" and
        // "DBF" maps.
        tips.insert(QStringLiteral("OFD") + group, entries);
    }
}

void Utils::load_OFDIndexFileDefinition(QHash<QString, QString> &entries)
{
    entries.clear();
    const QString path = getConfigPath() + QStringLiteral("OFD_IndexFile.ini");
    if (!isFileExist(path)) {
        return;
    }
    const IniSettings ini(path);
    // Only this one group is read, and its keys map straight to their text values.
    const QString group = QStringLiteral("OFDINDEXFILE");
    const QStringList keys = ini.childKeys(group);
    for (const QString &key : keys) {
        entries.insert(key, ini.text(group, key));
    }
}

void Utils::load_OFDLikeFileDefinition(QHash<QString, QString> &indexPatterns, QHash<QString, QString> &dataPatterns)
{
    const QString path = getConfigPath() + QStringLiteral("OFD_Like.ini");
    // Unlike the loaders above, a missing file returns before anything is cleared, so both maps
    // keep their earlier content. When the file exists, readGroup clears each map and refills it
    // from its own group.
    if (!isFileExist(path)) {
        return;
    }
    const IniSettings ini(path);
    const auto readGroup = [&ini](const QString &group, QHash<QString, QString> &out) {
        out.clear();
        const QStringList keys = ini.childKeys(group);
        for (const QString &key : keys) {
            out.insert(key, ini.text(group, key));
        }
    };
    readGroup(QStringLiteral("INDEXFILEPREFIX"), indexPatterns);
    readGroup(QStringLiteral("DATAFILEPREFIX"), dataPatterns);
}

// ---------------------------------------------------------------------------
// Required-field rules

QList<unsigned int> Utils::parsePrimaryKeyList(const QString &value)
{
    QList<unsigned int> indexes;
    // Empty input gives an empty list.
    if (value.isEmpty()) {
        return indexes;
    }
    // Parts that are not unsigned numbers are skipped, and repeats are kept once. The result is
    // sorted and keeps the numbering as written, not made 0-based. Example: "3, 1,x,3" gives [1,
    // 3].
    const QStringList parts = value.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const unsigned int index = part.trimmed().toUInt(&ok, 10);
        if (ok && !indexes.contains(index)) {
            indexes.append(index);
        }
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

fieldcheckitem Utils::parseStringtofieldcheckitem(const QString &rule, int fieldCount, bool *ok)
{
    bool good = true;
    fieldcheckitem item;
    // The rule text is conditions, then "|", then required fields.
    const QStringList halves = rule.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (halves.size() != 2) {
        // Not a rule: kept as an empty rule that never reports anything.
        if (ok) {
            *ok = true;
        }
        return item;
    }
    const QString &conditions = halves.at(0);
    // "ALL" in any letter case becomes one group with a single condition that has
    // fieldcheckitem::allRecordsFieldIndex and no value.
    if (conditions.toUpper() == QLatin1String("ALL")) {
        CheckCondition every;
        every.fieldIndex = fieldcheckitem::allRecordsFieldIndex;
        item.addCheckConditions({every});
    } else {
        // Otherwise groups are split on ";" and the terms within a group on "&". Each term is
        // "number=value" with a 1-based field number. Example with fieldCount 6: "2=A&3=B;5=C"
        // gives the groups [(1,"A"),(2,"B")] and [(4,"C")].
        const QStringList groups = conditions.split(QLatin1Char(';'), Qt::KeepEmptyParts);
        for (const QString &groupText : groups) {
            QList<CheckCondition> group;
            const QStringList terms = groupText.split(QLatin1Char('&'), Qt::KeepEmptyParts);
            for (const QString &term : terms) {
                const QStringList parts = term.split(QLatin1Char('='), Qt::KeepEmptyParts);
                // A term without exactly one "=", such as "2" or "2=A=B", is skipped and is not a
                // fault. A group made only of such terms is still added, empty.
                if (parts.size() != 2) {
                    continue;
                }
                bool numberOk = false;
                const int number = parts.at(0).trimmed().toInt(&numberOk, 10);
                // fieldCount -1 (CSV fieldcount AUTO) allows any number from 1 up. Otherwise the
                // number must lie in 1..fieldCount. A number outside that range fails the whole
                // rule at once.
                const bool inRange = numberOk && number >= 1
                                     && ((fieldCount > 0 && number <= fieldCount) || fieldCount == -1);
                if (!inRange) {
                    good = false;
                    break;
                }
                CheckCondition condition;
                condition.fieldIndex = number - 1;
                // The value is kept as written, spaces included; only the field number is trimmed.
                condition.value = parts.at(1);
                group.append(condition);
            }
            if (!good) {
                break;
            }
            item.addCheckConditions(group);
        }
    }
    if (good) {
        QList<int> required;
        // The required part is a comma list. With a positive fieldCount, numbers in 1..fieldCount
        // are stored 0-based and larger ones are skipped. 0, negatives and non-numbers, an empty
        // part included, fail the rule. With fieldCount 6: "1,4,9" gives [0, 3], while "1,,4" and
        // "ALL|" fail. Repeated numbers are kept.
        const QStringList numbers = halves.at(1).split(QLatin1Char(','), Qt::KeepEmptyParts);
        for (const QString &text : numbers) {
            bool numberOk = false;
            int number = text.trimmed().toInt(&numberOk, 10);
            if (!numberOk) {
                number = 0;
            }
            if (numberOk && number >= 1 && number <= fieldCount) {
                required.append(number - 1);
            } else if (number > fieldCount) {
                continue; // beyond the layout's fields: ignored
            } else {
                good = false;
                break;
            }
        }
        if (good) {
            // A failed rule still returns whatever conditions were read so far; only *ok tells the
            // caller to drop it.
            item.setRequiredFields(required);
        }
    }
    if (ok) {
        *ok = good;
    }
    return item;
}

// ---------------------------------------------------------------------------
// OFD layouts: one "OFD_<version>.ini" per interface version

void Utils::load_OFDDefinition(QList<ConfigFile<OFDFileDefinition>> &configs, QHash<QString, int> &versionIndex)
{
    // These single-purpose files share the "OFD_" prefix and are left out by exact, case-sensitive
    // name.
    static const QStringList singleFiles = {QStringLiteral("OFD_CodeInfo.ini"), QStringLiteral("OFD_Dictionary.ini"),
                                            QStringLiteral("OFD_IndexFile.ini"), QStringLiteral("OFD_TipDictionary.ini"),
                                            QStringLiteral("OFD_Like.ini")};
    // AllEntries lists matching folders as well as files.
    const QStringList names = listConfigFiles(QStringLiteral("OFD_*.ini"), QDir::AllEntries | QDir::Hidden);
    for (const QString &name : names) {
        if (singleFiles.contains(name)) {
            continue;
        }
        if (!name.startsWith(QLatin1String("OFD"), Qt::CaseInsensitive)
            || !name.endsWith(QLatin1String("ini"), Qt::CaseInsensitive)) {
            continue;
        }
        // The version is what follows the single "_" in the name before its first ".".
        // "OFD_22.ini" gives "22" and "OFD_2.1.ini" gives "2". "OFD_2_1.ini" splits into three
        // parts and is passed over.
        const QString baseName = name.section(QLatin1Char('.'), 0, 0);
        const QStringList nameParts = baseName.split(QLatin1Char('_'), Qt::KeepEmptyParts);
        if (nameParts.size() != 2) {
            continue;
        }
        const QString version = nameParts.at(1);

        ConfigFile<OFDFileDefinition> config;
        config.fileName = name;
        const IniSettings ini(getConfigPath() + name);
        const QStringList groups = ini.childGroups();
        for (const QString &group : groups) {
            OFDFileDefinition definition;
            const QString segment = QLatin1Char('[') + group + QLatin1Char(']');
            definition.setConfigSegment(segment);
            // The layout is keyed by version and the group name up to its first "_". For example,
            // group "01_TRADE" in OFD_22.ini gives "22_01".
            definition.setUseForVersionAndType(version + QLatin1Char('_') + group.section(QLatin1Char('_'), 0, 0));

            const QString describe = ini.text(group, QStringLiteral("DESCRIBE"));
            definition.setDescribe(describe.isEmpty() ? QStringLiteral("未配置说明的文件") : describe);
            const QStringList ta = ini.list(group, QStringLiteral("TA"));
            // An empty TA list leaves useForTA unset.
            if (!ta.isEmpty()) {
                definition.setUseForTA(ta);
            }
            definition.setDictionary(ini.text(group, QStringLiteral("DICTIONARY")));

            QString fault;
            int count = 0;
            const QString countText = ini.text(group, QStringLiteral("COUNT"));
            // The unreadable-line test comes first, so a layout with a broken line is read no
            // further, even when COUNT is fine.
            if (ini.unreadableLine(group) > 0) {
                fault = unreadableLineMessage(name, ini.unreadableLine(group));
            } else if (countText.isEmpty()) {
                fault = QStringLiteral("找不到") + group + QStringLiteral("文件的字段总数配置");
            } else {
                bool ok = false;
                count = countText.toInt(&ok, 10);
                // COUNT must be a whole number of at least 1; "0" and "abc" both give this fault.
                if (!ok || count < 1) {
                    fault = segment + QStringLiteral("文件的字段总数配置COUNT标记不是有效的整数");
                }
            }

            QList<OFDFieldDefinition> fields;
            int offset = 0;
            // The fault test in the loop condition skips the fields entirely once COUNT has
            // failed. The loop also ends at the first bad field, so a huge COUNT costs no more
            // than the lines that exist.
            for (int i = 1; fault.isEmpty() && i <= count; ++i) {
                const QString fieldPrefix = segment + QStringLiteral("文件的第") + QString::number(i);
                const QStringList items = ini.list(group, QString::number(i));
                // Each field line must hold exactly five items: type, length, decimal places,
                // description and name.
                if (items.size() != 5) {
                    fault = fieldPrefix + QStringLiteral("个字段定义不正确或者缺失");
                    break;
                }
                if (items.at(0).isEmpty()) {
                    fault = fieldPrefix + QStringLiteral("个字段的类型定义缺失,请配置");
                    break;
                }
                bool ok = false;
                int length = 0;
                // Each field starts where the previous one ended. Lengths 3 and 5 give start
                // offsets 0 and 3 and a row length of 8.
                const int fieldOffset = offset;
                const FieldLength lengthRead = addFieldLength(offset, items.at(1), &length);
                if (lengthRead != FieldLength::Ok) {
                    fault = fieldPrefix + fieldLengthFault(lengthRead);
                    break;
                }
                const int decimals = items.at(2).toInt(&ok, 10);
                if (!ok || decimals < 0) {
                    fault = fieldPrefix + QStringLiteral("个字段的小数长度定义不是整数");
                    break;
                }
                // For type "N" the decimal places must be fewer than the length, so length 5
                // allows at most 4. Other types accept any non-negative decimals.
                if (items.at(0) == QLatin1String("N") && decimals >= length) {
                    fault = fieldPrefix + QStringLiteral("个字段的小数长度定义应该小于字段总长度");
                    break;
                }
                OFDFieldDefinition field;
                field.setFieldType(items.at(0));
                field.setLength(length);
                field.setDecLength(decimals);
                field.setFieldDescribe(items.at(3));
                field.setFieldName(items.at(4));
                field.setRowBeginIndex(fieldOffset);
                fields.append(field);
            }

            // A faulty layout is listed unusable with its message, without fields, count or row
            // length, and its rule keys are not read.
            if (!fault.isEmpty()) {
                definition.setUseAble(false);
                definition.setMessage(fault);
                config.definitions.append(definition);
                continue;
            }

            // Rules are read only after the fields are valid, with their field numbers bounded by
            // COUNT.
            readRuleKeys(ini, group, count, definition);

            // ROWCOUNTLENGTH defaults to 8. A missing, non-numeric or below-1 value silently keeps
            // 8 instead of failing the layout.
            int rowCountLength = 8;
            bool ok = false;
            const int written = ini.text(group, QStringLiteral("ROWCOUNTLENGTH")).toInt(&ok, 10);
            if (ok && written >= 1) {
                rowCountLength = written;
            }
            definition.setUseAble(true);
            definition.setMessage(QString());
            definition.setFieldCount(count);
            // offset is now the sum of all field lengths, which is the length of one record.
            definition.setRowLength(offset);
            definition.setRowCountLength(rowCountLength);
            definition.setFieldList(fields);
            config.definitions.append(definition);
        }
        configs.append(config);
        // The index holds this file's position in configs. A later file with the same version
        // replaces the earlier index entry, although both stay in configs.
        versionIndex.insert(version, configs.size() - 1);
    }
}

// ---------------------------------------------------------------------------
// CSV layouts: "CSV_*.ini"

namespace {

// Reads the keys of one CSV layout group; returns false with the first fault.
bool readCsvLayout(const IniSettings &ini, const QString &group, CsvFileDefinition &definition, QString &fault)
{
    const QString describe = ini.text(group, QStringLiteral("filedescribe"));
    // The description is set before any fault test, so even an unusable layout shows it in the
    // list.
    definition.setFileDescribe(describe.isEmpty() ? QStringLiteral("未说明的CSV文件") : describe);
    if (ini.unreadableLine(group) > 0) {
        fault = unreadableLineMessage(definition.getFileIni(), ini.unreadableLine(group));
        return false;
    }

    const QString split = ini.text(group, QStringLiteral("splitflag"));
    // An empty splitflag falls back to ",".
    definition.setSplit(split.isEmpty() ? QStringLiteral(",") : split);

    definition.setEndwithflag(ini.text(group, QStringLiteral("endwithflag")));

    int value = 0;
    // A missing or non-numeric datarowbeginindex gives 0. Any number below 1 is raised to 1, so
    // "-3" and "0" both give 1, and 0 means the key was not usable.
    switch (readInt(ini, group, QStringLiteral("datarowbeginindex"), value)) {
    case IntRead::Missing:
    case IntRead::Invalid:
        definition.setDatabeginrowindex(0);
        break;
    case IntRead::Value:
        definition.setDatabeginrowindex(value < 1 ? 1 : value);
        break;
    }

    // titlerowindex keeps only numbers from 1 up. Anything else, including a missing key, gives 0.
    if (readInt(ini, group, QStringLiteral("titlerowindex"), value) == IntRead::Value && value >= 1) {
        definition.setTitlerowindex(value);
    } else {
        definition.setTitlerowindex(0);
    }

    QString encoding = ini.text(group, QStringLiteral("encoding"));
    if (encoding.isEmpty()) {
        encoding = QStringLiteral("UTF-8");
    }
    definition.setEcoding(encoding);
    // "AUTO" in any letter case skips the codec test and is stored as written. Any other name must
    // be a codec that QTextCodec knows.
    if (encoding.compare(QLatin1String("AUTO"), Qt::CaseInsensitive) == 0) {
        definition.setAutoecoding(true);
    } else if (!codecExists(encoding)) {
        fault = unknownCodecMessage(encoding);
        return false;
    }

    if (!readNonNegative(ini, group, QStringLiteral("endignorerow"), endIgnoreNotNumber, endIgnoreNegative, value,
                         fault)) {
        return false;
    }
    definition.setEndIgnoreRow(value);

    // Both switches are on only for the exact text "1"; "true" or "yes" leave them off.
    definition.setClearQuotes(ini.text(group, QStringLiteral("clearquotes")) == QLatin1String("1"));
    definition.setTrim(ini.text(group, QStringLiteral("trim")) == QLatin1String("1"));

    if (!readNonNegative(ini, group, QStringLiteral("versioncheckrow"), versionRowNotNumber, versionRowNegative, value,
                         fault)) {
        return false;
    }
    definition.setVersioncheckrow(value);

    definition.setVersion(ini.text(group, QStringLiteral("version")));

    if (!readNonNegative(ini, group, QStringLiteral("versioncheckmode"), versionModeNotNumber, versionModeNegative,
                         value, fault)) {
        return false;
    }
    definition.setVersioncheckmode(value);

    definition.setFirstrowcheck(ini.text(group, QStringLiteral("firstrowcheck")));
    definition.setLastrowcheck(ini.text(group, QStringLiteral("lastrowcheck")));

    const QString countText = ini.text(group, QStringLiteral("fieldcount"));
    // AUTO leaves the column list unset and reads the rules with fieldCount -1, so condition field
    // numbers have no upper bound.
    if (countText.compare(QLatin1String("AUTO"), Qt::CaseInsensitive) == 0) {
        readRuleKeys(ini, group, -1, definition);
        definition.setFieldCount(-1);
        return true;
    }
    bool ok = false;
    const int count = countText.toInt(&ok, 10);
    if (!ok || count < 1) {
        fault = QStringLiteral("字段总数描述不是正确可用的数值(字段数需为大于0的整数)或者为AUTO(自动解析列数形式)");
        return false;
    }
    // Column lines may be left out (those columns get the defaults), but not past the
    // most cells a readable line holds: a mistyped or hostile count would otherwise
    // build millions of columns that no file can have.
    const int highest = highestColumnKey(ini, group);
    // The count fails only when it is above both the highest column key written and MaxLineBytes.
    // A count within MaxLineBytes passes even with many column lines left out.
    if (count > highest && count > CsvFileDefinition::MaxLineBytes) {
        fault = QStringLiteral("字段总数fieldcount配置为%1,超过了本配置中字段定义的最大序号%2,"
                               "也超过了一行数据最多可能有的列数%3,请补全字段定义或者修正字段总数")
                    .arg(count)
                    .arg(highest)
                    .arg(CsvFileDefinition::MaxLineBytes);
        return false;
    }
    definition.setFieldCount(count);

    QList<CsvFieldDefinition> columns;
    for (int i = 1; i <= count; ++i) {
        const QStringList items = ini.list(group, QString::number(i));
        // A missing or short column line reads the absent items as empty text, which selects the
        // defaults below.
        const auto item = [&items](int index) { return index < items.size() ? items.at(index) : QString(); };
        CsvFieldDefinition column;
        const QString describeText = item(0);
        column.setFieldDescribe(describeText.isEmpty() ? QStringLiteral("未定义的字段名") : describeText);
        column.setFieldName(item(1));

        const QString isNumber = item(2);
        // The numeric flag accepts only "", "-1", "0" and "1"; "2" or "yes" fail the layout.
        if (isNumber.isEmpty() || isNumber == QLatin1String("-1")) {
            column.setIsNumber(-1);
        } else if (isNumber == QLatin1String("0")) {
            column.setIsNumber(0);
        } else if (isNumber == QLatin1String("1")) {
            column.setIsNumber(1);
        } else {
            fault = QStringLiteral("第%1个字段是否是数值的标志位存在非法值,-1和留空代表程序自动判断,0为非数值,1为数值").arg(i);
            // The columns read before the bad one are stored on the failed definition.
            definition.setFieldList(columns);
            return false;
        }

        const QString shift = item(3);
        if (shift.isEmpty()) {
            column.setDecimalPointShift(0);
        } else {
            // ok is reused from the fieldcount parse and is set again here before it is read. The
            // shift must be 0 to 4, so "5" or "-1" fail.
            const int places = shift.toInt(&ok, 10);
            if (!ok || places < 0 || places > 4) {
                fault = QStringLiteral("第%1个字段数值缩放位数存在非法值,留空和0代表数值不缩放,1-4代表缩放10倍-1万倍").arg(i);
                definition.setFieldList(columns);
                return false;
            }
            column.setDecimalPointShift(places);
        }
        columns.append(column);
    }
    // Rules are read only after every column is valid, with field numbers bounded by count.
    readRuleKeys(ini, group, count, definition);
    definition.setFieldList(columns);
    return true;
}

} // namespace

void Utils::load_CSVDefinition(QList<ConfigFile<CsvFileDefinition>> &configs,
                               QHash<QString, Dictionary> &dictionaries,
                               QMap<QString, QMap<QString, QString>> &tips)
{
    // A CSV file without any group still stands in the list, with no layouts.
    loadLayoutFiles<CsvFileDefinition>(QStringLiteral("CSV_*.ini"), QStringLiteral("CSV"), true, readCsvLayout,
                                       &CsvFileDefinition::setFileNameWithCount, configs, dictionaries, tips);
}

// ---------------------------------------------------------------------------
// FIXED layouts: "FIXED_*.ini"

namespace {

bool readFixedLayout(const IniSettings &ini, const QString &group, FIXEDFileDefinition &definition, QString &fault)
{
    const QString describe = ini.text(group, QStringLiteral("filedescribe"));
    // As in the CSV reader, the description is set before any fault test so it shows for unusable
    // layouts too.
    definition.setFileDescribe(describe.isEmpty() ? QStringLiteral("未说明的定长文件") : describe);
    if (ini.unreadableLine(group) > 0) {
        fault = unreadableLineMessage(definition.getFileIni(), ini.unreadableLine(group));
        return false;
    }

    QString encoding = ini.text(group, QStringLiteral("encoding"));
    if (encoding.isEmpty()) {
        // An empty encoding falls back to GB18030, while CSV falls back to UTF-8, and there is no
        // AUTO choice here. The name is tested through getCodec after setEcoding.
        encoding = QStringLiteral("GB18030");
    }
    definition.setEcoding(encoding);
    if (definition.getCodec() == nullptr) {
        fault = unknownCodecMessage(encoding);
        return false;
    }

    const QString lengthType = ini.text(group, QStringLiteral("fieldlengthtype"));
    // Empty or "0" gives type 0. Any other text, numeric or not, gives 1.
    definition.setFieldlengthtype(lengthType.isEmpty() || lengthType == QLatin1String("0") ? 0 : 1);

    const QString countText = ini.text(group, QStringLiteral("fieldcount"));
    const QString noCountMessage = QStringLiteral("配置中找不到每行字段数的配置,无法界定每行的字段数!");
    if (countText.isEmpty()) {
        fault = noCountMessage;
        return false;
    }
    QList<int> counts;
    int largest = 0;
    // Several record shapes are written as counts separated by "|". "10|12" gives counts [10, 12]
    // and a largest of 12. Empty parts, as in "10||12", are skipped, while a "0" or "x" part
    // fails.
    const QStringList countParts = countText.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &part : countParts) {
        bool ok = false;
        const int count = part.toInt(&ok, 10);
        if (!ok || count < 1) {
            fault = QStringLiteral("字段总数描述存在不可用的数值(字段数需为大于0的整数),如果有多种字段数则使用|分开维护");
            return false;
        }
        counts.append(count);
        largest = qMax(largest, count);
    }
    // The list and its largest value are stored before the empty test, so a failed layout still
    // carries them.
    definition.setFieldCountList(counts);
    definition.setFieldCountMax(largest);
    if (counts.isEmpty()) {
        // Only "|" separators: there is no count to read the records with.
        fault = noCountMessage;
        return false;
    }

    int value = 0;
    const QString dataRowNotNumber = QStringLiteral(
        "数据起始行标志不是一个可用的数值,数据起始行标志应当是一个大于等于1的整数,代表文件从此行开始就是数据记录了");
    // Unlike CSV, datarowbeginindex is required here and must be at least 1. A missing or
    // non-numeric value gets the not-a-number message.
    switch (readInt(ini, group, QStringLiteral("datarowbeginindex"), value)) {
    case IntRead::Missing:
    case IntRead::Invalid:
        fault = dataRowNotNumber;
        return false;
    case IntRead::Value:
        if (value < 1) {
            fault = QStringLiteral("数据起始行标志应当是一个大于等于1的整数,代表文件从此行开始就是数据记录了");
            return false;
        }
        definition.setDataRowBeginIndex(value);
        break;
    }

    if (!readNonNegative(ini, group, QStringLiteral("endignorerow"), endIgnoreNotNumber, endIgnoreNegative, value,
                         fault)) {
        return false;
    }
    definition.setEndIgnoreRow(value);

    definition.setFirstrowcheck(ini.text(group, QStringLiteral("firstrowcheck")));
    definition.setLastrowcheck(ini.text(group, QStringLiteral("lastrowcheck")));

    if (!readNonNegative(ini, group, QStringLiteral("versioncheckrow"), versionRowNotNumber, versionRowNegative, value,
                         fault)) {
        return false;
    }
    definition.setVersioncheckrow(value);

    definition.setVersion(ini.text(group, QStringLiteral("version")));

    // The rows of the file's own checks and the version check mode: each optional, 0 or more.
    const struct
    {
        const char *key;
        QString notNumber;
        QString negative;
        void (FIXEDFileDefinition::*set)(int);
    } checkKeys[] = {
        {"fieldcountcheckrow", QStringLiteral("字段数检查配置fieldcountcheckrow不是一个有效数据"),
         QStringLiteral("字段数检查配置fieldcountcheckrow应当是一个大于等于0的整数,0为不进行字段数检查,大于0则代表进行字段数检查"),
         &FIXEDFileDefinition::setFieldcountcheckrow},
        {"fielddetailcheckbeginrow",
         QStringLiteral("文件内字段明细开始行检查配置fielddetailcheckbeginrow不是一个有效数据"),
         QStringLiteral("文件内字段明细开始行检查配置fielddetailcheckbeginrow应当是一个大于等于0的整数,0为不进行字段检查,大于0则代表进行字段检查"),
         &FIXEDFileDefinition::setFielddetailcheckbeginrow},
        {"rowcountcheckrow", QStringLiteral("文件内记录数检查配置rowcountcheckrow不是一个有效数据"),
         QStringLiteral("文件内记录数检查配置rowcountcheckrow应当是一个大于等于0的整数,0为不支持记录数,大于0则代表支持字段数检查"),
         &FIXEDFileDefinition::setRowcountcheckrow},
        {"versioncheckmode", versionModeNotNumber, versionModeNegative, &FIXEDFileDefinition::setVersioncheckmode},
    };
    // Keys are read in table order, and the first fault ends the layout.
    for (const auto &check : checkKeys) {
        if (!readNonNegative(ini, group, QString::fromLatin1(check.key), check.notNumber, check.negative, value,
                             fault)) {
            return false;
        }
        (definition.*check.set)(value);
    }

    // The fields are read up to the largest count and stop at the first missing line,
    // so a huge count costs no more than the lines that are there.
    const QSet<int> recordEnds(counts.cbegin(), counts.cend());
    QList<FixedFieldDefinition> fields;
    QHash<int, int> rowLengths;
    int offset = 0;
    for (int i = 1; i <= largest; ++i) {
        const QString number = QString::number(i);
        const QStringList items = ini.list(group, number);
        // Four items are required here (type, length, decimal places, description); the name is an
        // optional fifth.
        if (items.size() < 4) {
            fault = QStringLiteral("第") + number + QStringLiteral("个字段定义不正确或者缺失");
            return false;
        }
        if (items.at(0).isEmpty()) {
            fault = QStringLiteral("第") + number + QStringLiteral("个字段的类型定义缺失,请配置");
            return false;
        }
        bool ok = false;
        int length = 0;
        const int fieldOffset = offset;
        const FieldLength lengthRead = addFieldLength(offset, items.at(1), &length);
        if (lengthRead != FieldLength::Ok) {
            fault = QStringLiteral("第") + number + fieldLengthFault(lengthRead);
            return false;
        }
        const int decimals = items.at(2).toInt(&ok, 10);
        if (!ok || decimals < 0) {
            fault = QStringLiteral("第") + number + QStringLiteral("个字段的小数长度定义不是整数");
            return false;
        }
        if (items.at(0) == QLatin1String("N") && decimals >= length) {
            fault = QStringLiteral("第") + number + QStringLiteral("个字段的小数长度定义应该小于字段总长度");
            return false;
        }
        FixedFieldDefinition field;
        field.setFieldType(items.at(0));
        field.setLength(length);
        field.setDecLength(decimals);
        field.setFieldDescribe(items.at(3));
        field.setFieldName(items.size() > 4 ? items.at(4) : QString());
        field.setRowBeginIndex(fieldOffset);
        fields.append(field);
        // When field i closes one of the listed counts, the record length so far maps to that
        // count. With counts "2|3" and lengths 4, 6 and 5 the hash becomes {10: 2, 15: 3}. If
        // field 3 had length 0, both shapes would be 10 long and 3 would replace 2.
        if (recordEnds.contains(i)) {
            rowLengths.insert(offset, i); // same total length: the larger count wins
        }
    }

    // Rule field numbers are bounded by the largest count.
    readRuleKeys(ini, group, largest, definition);
    definition.setRowLengthHash(rowLengths);
    definition.setFieldList(fields);
    return true;
}

} // namespace

void Utils::load_FIXEDDefinition(QList<ConfigFile<FIXEDFileDefinition>> &configs,
                                 QHash<QString, Dictionary> &dictionaries,
                                 QMap<QString, QMap<QString, QString>> &tips)
{
    // keepEmptyFiles is false, so a FIXED file with no groups is not listed.
    loadLayoutFiles<FIXEDFileDefinition>(QStringLiteral("FIXED_*.ini"), QStringLiteral("FIXED"), false,
                                         readFixedLayout, &FIXEDFileDefinition::setFileNameWithVersion, configs,
                                         dictionaries, tips);
}

// ---------------------------------------------------------------------------
// DBF configurations: "DBF_*.ini"

void Utils::load_DBFDefinition(QList<DbfFileConfig> &configs, QHash<QString, Dictionary> &dictionaries,
                               QMap<QString, QMap<QString, QString>> &tips)
{
    const QString global = QStringLiteral("Global");
    const QString fieldGroup = QStringLiteral("Field");
    const QStringList names = listConfigFiles(QStringLiteral("DBF_*.ini"), QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = getConfigPath() + name;
        if (!isFileExist(path)) {
            continue;
        }
        const IniSettings ini(path);
        // Both Global and Field must exist. Files that lack either one, or that have no usable
        // matchfilename, are skipped without being listed, unlike faulty CSV and FIXED files.
        if (!ini.hasGroup(global) || !ini.hasGroup(fieldGroup)) {
            continue;
        }
        const QStringList globalKeys = ini.childKeys(global);
        // The presence test for matchfilename ignores letter case.
        const bool hasMatchKey = std::any_of(globalKeys.cbegin(), globalKeys.cend(), [](const QString &key) {
            return key.compare(QLatin1String("matchfilename"), Qt::CaseInsensitive) == 0;
        });
        if (!hasMatchKey) {
            continue;
        }
        QList<FileNameAndDescribe> patterns;
        // matchfilename holds "name:description" items separated by "|". An item without exactly
        // one ":" is dropped, so "F1.dbf:Fund list|F2.dbf" keeps only the first item.
        const QStringList items = ini.text(global, QStringLiteral("matchfilename")).split(QLatin1Char('|'), Qt::KeepEmptyParts);
        for (const QString &item : items) {
            const QStringList pieces = item.split(QLatin1Char(':'), Qt::KeepEmptyParts);
            if (pieces.size() == 2) {
                FileNameAndDescribe pattern;
                pattern.fileName = pieces.at(0);
                pattern.describe = pieces.at(1);
                patterns.append(pattern);
            }
        }
        // With no valid item the file is skipped.
        if (patterns.isEmpty()) {
            continue;
        }

        DbfFileConfig config;
        config.setFileIniName(name);
        config.setSupportFileList(patterns);
        const QStringList fieldKeys = ini.childKeys(fieldGroup);
        if (!fieldKeys.isEmpty()) {
            QMap<QString, QString> describes;
            for (const QString &key : fieldKeys) {
                // Field names are upper-cased. Keys that differ only in letter case end up in one
                // entry, and the one read later wins.
                describes.insert(key.toUpper(), ini.text(fieldGroup, key));
            }
            config.setFieldDescribe(describes);
        }

        const QString dictionaryGroup = QStringLiteral("Dictionary");
        const QStringList dictionaryKeys = ini.childKeys(dictionaryGroup);
        if (!dictionaryKeys.isEmpty()) {
            Dictionary dictionary;
            for (const QString &key : dictionaryKeys) {
                // Unlike CSV and FIXED, the key itself is the code and no "@" is involved. Entries
                // become upper-cased key "=" value, stored under "DBF" + file name, e.g.
                // "DBFDBF_fund.ini".
                dictionary.addDictionary(key.toUpper() + QLatin1Char('=') + ini.text(dictionaryGroup, key));
            }
            dictionaries.insert(QStringLiteral("DBF") + name, dictionary);
        }

        const QString tipGroup = QStringLiteral("TipDictionary");
        const QStringList tipKeys = ini.childKeys(tipGroup);
        if (!tipKeys.isEmpty()) {
            QMap<QString, QString> entries;
            for (const QString &key : tipKeys) {
                // Tip keys are upper-cased in the same way, and the tips are stored under the same
                // "DBF" + file name key.
                entries.insert(key.toUpper(), ini.text(tipGroup, key));
            }
            tips.insert(QStringLiteral("DBF") + name, entries);
        }
        configs.append(config);
    }
}
