#ifndef EDITTEXTS_H
#define EDITTEXTS_H

#include <QString>

// Texts that several commands changing the open file share.
namespace EditTexts
{
// Window-title suffixes while there are unsaved changes.
inline QString modifiedSuffix() { return QStringLiteral("-修改待保存"); }
inline QString newRecordSuffix() { return QStringLiteral("-新增数据行待编辑保存"); }
inline QString importedSuffix() { return QStringLiteral("-导入数据待保存"); }

// A record changed, or records came or went, while a primary-key result is shown.
inline QString recordsUpdatedRecheck() { return QStringLiteral("检测到数据行更新,请重新进行主键冲突检查..."); }
} // namespace EditTexts

#endif // EDITTEXTS_H
