/*
 * Chooses the DBF configuration for an opened table. settleCodepage fixes the code page before the
 * fields are taken. fieldsOfTable turns the header into field definitions keyed by upper-cased
 * name. findCandidates keeps each (configuration, pattern) pair whose wildcard fits the file name
 * and whose described share beats MinimumShare, recording its position in the given list.
 * sortCandidates orders them for chooserRows, and applyCandidate writes the picked one into the
 * layout.
 */
#include "loading/dbfconfigmatcher.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>

#include "loading/openfileroute.h"

QString DbfConfigMatcher::settleCodepage(DbfTable &table, QString *log)
{
    const DbfTable::Codepage codepage = table.codepage();
    // Unset and unsupported code pages both fall back to GB18030, as current and as default; the
    // log text only tells which case applied.
    if (codepage == DbfTable::CodepageNotSet || codepage == DbfTable::UnsupportedCodepage) {
        if (log) {
            *log = codepage == DbfTable::CodepageNotSet ? QStringLiteral("未设置编码方式-设置默认GB18030解析")
                                                        : QStringLiteral("不支持的编码方式-设置默认GB18030解析");
        }
        table.setCodepage(DbfTable::GB18030);
        table.setDefaultCodepage(DbfTable::GB18030);
    }
    // The name follows the code page after any fallback.
    return DbfTable::codecName(table.codepage());
}

QList<DbfFieldDefinition> DbfConfigMatcher::fieldsOfTable(const DbfTable &table)
{
    QList<DbfFieldDefinition> fields;
    const DbfRecord record = table.record();
    for (int i = 0; i < record.count(); ++i) {
        const DbfField field = record.field(i);
        DbfFieldDefinition definition;
        // describedShare and applyCandidate look names up upper-cased, so the stored spelling is
        // kept apart as the origin name.
        definition.setFieldName(record.fieldName(i).toUpper());
        definition.setFieldOriginName(record.fieldName(i));
        definition.setFieldType(int(field.type()));
        definition.setLength(field.length());
        definition.setDecLength(field.precision());
        fields.append(definition);
    }
    return fields;
}

float DbfConfigMatcher::describedShare(const DbfFileConfig &config, const QList<DbfFieldDefinition> &fields)
{
    if (fields.isEmpty())
        return 0.0f;
    const QMap<QString, QString> described = config.getFieldDescribe();
    int count = 0;
    for (const DbfFieldDefinition &field : fields) {
        // Example: 3 fields of which 2 are described give 2/3, about 0.667, above MinimumShare.
        if (described.contains(field.getFieldName().toUpper()))
            ++count;
    }
    return float(count) / float(fields.size());
}

QList<dbfMatchInfo> DbfConfigMatcher::findCandidates(const QList<DbfFileConfig> &configs, const QString &fileName,
                                                     const QList<DbfFieldDefinition> &fields, QStringList *logs)
{
    QList<dbfMatchInfo> candidates;
    // A table without fields gives no candidates before any pattern is tried.
    if (fields.isEmpty())
        return candidates;
    // Only the last path component is matched, so folder names never affect the choice.
    const QString name = QFileInfo(fileName).fileName();
    for (int c = 0; c < configs.size(); ++c) {
        const DbfFileConfig &config = configs.at(c);
        const QList<FileNameAndDescribe> patterns = config.getSupportFileList();
        for (const FileNameAndDescribe &item : patterns) {
            if (!OpenFileRoute::wildcardMatches(item.fileName, name))
                continue;
            if (logs) {
                logs->append(QStringLiteral("匹配文件名:") + item.fileName);
                logs->append(QStringLiteral("配置文件:") + config.fileIniName);
            }
            const float share = describedShare(config, fields);
            // Strictly above: a share of exactly 0.3 is not offered. A configuration with several
            // fitting patterns yields one candidate per pattern, each with the same share.
            if (double(share) > MinimumShare) {
                dbfMatchInfo info;
                info.iniFileName = config.fileIniName;
                info.configIndex = c;
                info.pattern = item.fileName;
                info.describe = item.describe;
                info.matchDegree = share;
                candidates.append(info);
            }
        }
    }
    return candidates;
}

bool DbfConfigMatcher::compareDBFData(const dbfMatchInfo &a, const dbfMatchInfo &b)
{
    return a.matchDegree > b.matchDegree;
}

void DbfConfigMatcher::sortCandidates(QList<dbfMatchInfo> &candidates)
{
    // A stable sort keeps configuration-then-pattern order among equal shares.
    std::stable_sort(candidates.begin(), candidates.end(), compareDBFData);
}

QList<QStringList> DbfConfigMatcher::chooserRows(const QList<dbfMatchInfo> &candidates)
{
    QList<QStringList> rows;
    for (const dbfMatchInfo &info : candidates) {
        rows.append({ info.iniFileName, info.pattern, info.describe,
                      QString::number(100.0 * double(info.matchDegree), 'f', 2) + QLatin1Char('%') });
    }
    return rows;
}

void DbfConfigMatcher::applyCandidate(DbfFileDefinition &layout, const DbfFileConfig &config,
                                      const dbfMatchInfo &chosen)
{
    layout.setFileIni(chosen.iniFileName);
    layout.setFileDescribe(chosen.describe);
    layout.setFileType(chosen.pattern);
    const QMap<QString, QString> described = config.getFieldDescribe();
    QList<DbfFieldDefinition> fields = layout.getFieldList();
    // Undescribed fields get an empty description, replacing any earlier one; the edited list only
    // reaches the layout through setFieldList below.
    for (DbfFieldDefinition &field : fields)
        field.setFieldDescribe(described.value(field.getFieldName().toUpper()));
    layout.setFieldList(fields);
}
