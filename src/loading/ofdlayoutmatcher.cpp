/*
 * Matches a read OFD header against the layouts of the layout file for its version. Each layout
 * whose version-and-type key equals the header's is tested by candidateFault. A failed test
 * becomes a fault record. The layouts that pass are then filtered by the agency codes of sender
 * and receiver. The outcome says whether one layout was taken, several are offered, the layout
 * file is missing, or nothing fits; the last two come with a status message.
 */
#include "loading/ofdlayoutmatcher.h"

#include <algorithm>

#include "model/logcategories.h"

#include "model/datatext.h"

namespace {

// Copies the layout's INI section and description into the fault, so the user can see which layout
// refused the file.
OFDFaultCause makeFault(const OFDFileDefinition &definition, const QString &cause)
{
    OFDFaultCause fault;
    fault.setConfig(definition.getConfigSegment());
    fault.setName(definition.getDescribe());
    fault.setCause(cause);
    return fault;
}

// The cause names the agencies the layout allows, joined with commas, so the user knows which one
// to add.
OFDFaultCause agencyFault(const OFDFileDefinition &definition, const QString &sender, const QString &receiver)
{
    qCDebug(lcLoading) << QStringLiteral("不匹配TA配置,发送方%1,接收方%2").arg(sender, receiver);
    return makeFault(definition, QStringLiteral("该配置文件仅适用于和(%1)TA交互的文件,如需要使用此配置解析,请编辑配置文件将新的TA加入")
                                     .arg(definition.getUseForTA().join(QLatin1Char(','))));
}

// The first failing test of one layout, or an empty text when it fits.
QString candidateFault(const OFDFileDefinition &definition, const OFDHeaderInfo &header, const QString &iniName)
{
    if (!definition.getUseAble())
        return QStringLiteral("配置文件错误无法使用此配置解析任何文件,错误原因:") + definition.getMessage();
    if (definition.getFieldCount() != header.fieldCount)
        return QStringLiteral("打开的文件的字段数是[%1]和配置文件中的[%2]不一致,请检查文件是否满足该配置对应的接口标准,或者配置是否有误")
            .arg(header.fieldCount)
            .arg(definition.getFieldCount());
    const QList<OFDFieldDefinition> fields = definition.getFieldList();
    for (int k = 0; k < header.fieldNames.size(); ++k) {
        const QString fileName = header.fieldNames.at(k).toUpper();
        const QString layoutName = k < fields.size() ? fields.at(k).getFieldName().toUpper() : QString();
        if (layoutName != fileName)
            return QStringLiteral("配置文件") + iniName + QStringLiteral("中的解析器") + definition.getConfigSegment()
                + QStringLiteral("所代表的文件第[") + QString::number(k + 1) + QStringLiteral("]个字段是[") + layoutName
                + QStringLiteral("],但是从文件第[") + QString::number(k + 11) + QStringLiteral("]行获取到的字段是[")
                + DataText::shown(fileName) + QStringLiteral("] 字段名(忽略大小写)不一致,请检查文件是否满足接口标准,或者配置是否有误");
    }
    // A firstRecordLength of -1 means the header reader found no record line, so the length test
    // is skipped and any row length passes.
    if (header.firstRecordLength != -1 && header.firstRecordLength != definition.getRowLength())
        return QStringLiteral("配置文件") + iniName + QStringLiteral("中的解析器") + definition.getConfigSegment()
            + QStringLiteral("所代表的文件的文件每行数据长度是[") + QString::number(definition.getRowLength())
            + QStringLiteral("]字节,但是从文件第1行数据记录获取到的数据长度是[")
            + QString::number(header.firstRecordLength)
            + QStringLiteral("]字节,请检查文件是否满足该配置对应的接口标准,或者配置是否有误");
    return QString();
}

} // namespace

bool OFDLayoutMatcher::compareOFDData(const OFDFileDefinition &a, const OFDFileDefinition &b)
{
    // QString's operator< orders by UTF-16 code units and ignores the locale.
    return a.getConfigSegment() < b.getConfigSegment();
}

bool OFDLayoutMatcher::isGenericTA(const OFDFileDefinition &definition)
{
    const QStringList &list = definition.getUseForTA();
    // Only the first entry is checked, so a list such as ("", "X") still counts as generic.
    return list.isEmpty() || list.first().isEmpty();
}

bool OFDLayoutMatcher::fitsTA(const OFDFileDefinition &definition, const QString &sender, const QString &receiver)
{
    const QStringList &list = definition.getUseForTA();
    return list.contains(sender) || list.contains(receiver);
}

QString OFDLayoutMatcher::layoutFileName(const QString &version)
{
    return QStringLiteral("OFD_") + version + QStringLiteral(".ini");
}

OFDLayoutMatcher::Result OFDLayoutMatcher::match(const QList<ConfigFile<OFDFileDefinition>> &configs,
                                                 const QHash<QString, int> &versionIndex,
                                                 const OFDHeaderInfo &header, const QString &sender,
                                                 const QString &receiver)
{
    Result result;
    result.iniName = layoutFileName(header.version);
    const QString &iniName = result.iniName;

    // The index is looked up with a -1 default and then range-checked. An unknown version, an
    // out-of-range index or an empty definition list each give NoLayoutFile instead of an access
    // outside configs.
    const int index = versionIndex.value(header.version, -1);
    if (!versionIndex.contains(header.version) || index < 0 || index >= configs.size()
        || configs.at(index).definitions.isEmpty()) {
        result.outcome = NoLayoutFile;
        result.message = QStringLiteral("文件第2行的版本号为[") + DataText::shown(header.version) + QStringLiteral("]但是配置文件[") + iniName
            + QStringLiteral("]不存在或者无有效配置,因此无法解析本文件,请新增配置后解析...");
        return result;
    }

    // The layout key is the version, an underscore, and the type; for example, version "21" with
    // type "07" gives "21_07".
    const QString wanted = header.version + QLatin1Char('_') + header.type;
    QList<OFDFileDefinition> candidates;
    for (const OFDFileDefinition &definition : configs.at(index).definitions) {
        if (definition.getUseForVersionAndType() != wanted)
            continue;
        const QString fault = candidateFault(definition, header, iniName);
        if (fault.isEmpty())
            candidates.append(definition);
        else
            result.faults.append(makeFault(definition, fault));
    }

    QList<OFDFileDefinition> offer;
    // A single candidate is offered only if it is generic or names the sender or receiver.
    // Otherwise it becomes an agency fault, and the outcome falls to NoLayout.
    if (candidates.size() == 1) {
        const OFDFileDefinition &only = candidates.first();
        if (isGenericTA(only) || fitsTA(only, sender, receiver))
            offer.append(only);
        else
            result.faults.append(agencyFault(only, sender, receiver));
    } else if (candidates.size() > 1) {
        qCDebug(lcLoading) << "多个配置满足解析";
        // The sort fixes the order of the fitting and generic lists built below, and so the order
        // the user is offered.
        std::sort(candidates.begin(), candidates.end(), compareOFDData);
        QList<OFDFileDefinition> fitting;
        QList<OFDFileDefinition> generic;
        for (const OFDFileDefinition &definition : qAsConst(candidates)) {
            if (isGenericTA(definition)) {
                qCDebug(lcLoading) << QStringLiteral("匹配非TA配置,发送方%1,接收方%2").arg(sender, receiver);
                generic.append(definition);
            } else if (fitsTA(definition, sender, receiver)) {
                qCDebug(lcLoading) << QStringLiteral("匹配TA配置,发送方%1,接收方%2").arg(sender, receiver);
                fitting.append(definition);
            } else {
                result.faults.append(agencyFault(definition, sender, receiver));
            }
        }
        // A single agency-specific fit is taken alone and the generic layouts are dropped. With no
        // agency fit, all generic layouts are offered. With several, the fitting ones come first
        // and the generic ones follow.
        if (fitting.size() == 1)
            offer = fitting;
        else if (fitting.isEmpty())
            offer = generic;
        else
            offer = fitting + generic;
    }

    if (offer.isEmpty()) {
        result.outcome = NoLayout;
        // No faults means no layout of this version and type exists at all, so the message asks
        // for a new section for the type. Otherwise it points the user to the faults.
        if (result.faults.isEmpty())
            result.message = QStringLiteral("配置文件[") + iniName + QStringLiteral("]无法解析该文件,请检查文件或在配置文件中新增[")
                + DataText::shown(header.type) + QStringLiteral("]配置段...");
        else
            result.message = QStringLiteral("配置文件[") + iniName
                + QStringLiteral("]无法解析该文件,请参阅错误提示检查文件或修正配置...");
        return result;
    }
    result.offer = offer;
    result.outcome = offer.size() == 1 ? Taken : Choose;
    return result;
}
