#include "editing/xlsximport.h"

#include <memory>
#include <new>

#include "editing/importrun.h"
#include "loading/recordcompressor.h"
#include "model/logcategories.h"
#include "model/utils.h"

namespace XlsxImport
{
namespace
{
QString titleFold(QString text)
{
    text.replace(QStringLiteral("（"), QStringLiteral("("));
    text.replace(QStringLiteral("）"), QStringLiteral(")"));
    return text;
}

// The text of a title cell, as the spreadsheet shows it.
QString titleText(const XlsxReader::Cell &cell)
{
    return cell.type == XlsxReader::Cell::Type::Number ? plainNumberText(cell.number) : cell.text;
}

Result failed(const QString &message)
{
    Result result;
    result.outcome = TaskResult::Error;
    result.errors << message;
    return result;
}

Result fromReader(const XlsxReader &reader, const QString &path)
{
    if (reader.status() == XlsxReader::Status::Cancelled) {
        Result result;
        result.outcome = TaskResult::Cancelled;
        return result;
    }
    qCDebug(lcEditing) << "xlsx" << path << "cannot be read:" << reader.errorDetail();
    return failed(reader.status() == XlsxReader::Status::TooLarge ? messageTooLarge() : messageCannotLoad());
}

Result runUnguarded(const QString &path, const Layout &layout, TaskProgress *progress);
} // namespace

qint64 worksheetLimit(const Layout &layout)
{
    const qint64 perRow = 2 * qint64(layout.blankRecord.size()) + 128 * qint64(layout.fields.size()) + 128;
    return qMax(kMinWorksheetLimit, 2 * (kMaxDataRows + 1) * perRow);
}

qint64 sharedCharLimit(const Layout &layout)
{
    const qint64 perRow = qint64(layout.blankRecord.size()) + 2 * qint64(layout.fields.size());
    return kMinSharedChars + 2 * (kMaxDataRows + 1) * perRow;
}

Result run(const QString &path, const Layout &layout, TaskProgress *progress)
{
    // Memory may run out in a valid import of many records on a small machine; the
    // import then ends with a message like any other failure.
    try {
        return runUnguarded(path, layout, progress);
    } catch (const std::bad_alloc &) {
        qCWarning(lcEditing) << "xlsx import of" << path << "ran out of memory";
    }
    return failed(messageOutOfMemory());
}

namespace
{
Result cancelledResult()
{
    Result cancelled;
    cancelled.outcome = TaskResult::Cancelled;
    return cancelled;
}

Result runUnguarded(const QString &path, const Layout &layout, TaskProgress *progress)
{
    if (!Utils::isFileExist(path))
        return failed(messageCannotLoad());
    const int n = layout.fields.size();
    XlsxReader reader(path);
    reader.setColumnLimit(n);
    reader.setSizeLimits(worksheetLimit(layout), sharedCharLimit(layout));
    if (!reader.open(progress))
        return fromReader(reader, path);

    XlsxReader::Row row;
    bool more = reader.readRow(&row);
    if (reader.status() != XlsxReader::Status::Ok)
        return fromReader(reader, path);

    // Row 1: the field descriptions, parentheses of either width.
    QStringList titles;
    for (int c = 0; c < n; ++c)
        titles << QString();
    if (more && row.number == 1) {
        for (const XlsxReader::Cell &cell : qAsConst(row.cells))
            titles[cell.column] = titleText(cell);
        more = reader.readRow(&row);
    }
    for (int c = 0; c < n; ++c) {
        const QString describe = layout.fields.at(c).describe;
        if (titleFold(describe) != titleFold(titles.at(c)))
            return failed(QStringLiteral("选择的文件第") + Utils::CovertInt2ExcelCol(c) + QStringLiteral("列不是[") + describe
                          + QStringLiteral("],请确认你导入的文件第一行标题和当前打开的文件列名一致,你可以使用数据导出功能导出一份Excel文件后编辑导入！"));
    }

    Result result;
    std::unique_ptr<RecordCompressor> compressor;
    if (layout.compressLevel != 0)
        compressor = std::make_unique<RecordCompressor>(layout.compressLevel);
    ImportRun import(layout, compressor.get(), progress, &result);
    // Every row the reader gives holds a value (an empty text too); a blank row
    // between two of them is a record whose values are all empty, as a spreadsheet
    // shows it. Blank rows after the last one are no records.
    int lastDataRow = 1;
    const auto addRow = [&](const XlsxReader::Row &dataRow) {
        if (!import.addRow(dataRow))
            return false;
        ++result.rowsRead;
        return result.rowsRead % kProgressRows != 0 || !progress || progress->step(result.rowsRead);
    };
    for (; more; more = reader.readRow(&row)) {
        // Data past the last row allowed: refused at once, nothing after it is read.
        if (row.number > kMaxDataRows + 1)
            return failed(messageTooManyRows());
        XlsxReader::Row blank;
        for (blank.number = lastDataRow + 1; blank.number < row.number; ++blank.number) {
            if (!addRow(blank))
                return cancelledResult();
        }
        lastDataRow = row.number;
        if (!addRow(row))
            return cancelledResult();
    }
    if (reader.status() != XlsxReader::Status::Ok)
        return fromReader(reader, path);
    if (!import.finish())
        return cancelledResult();

    // A merged range over the titles or the data: its cells but the first read as
    // empty, and the user would not know why.
    int &unlisted = *import.unlisted();
    const QVector<XlsxReader::MergedRange> merged = reader.mergedRanges();
    for (const XlsxReader::MergedRange &range : merged) {
        if (range.firstRow <= lastDataRow)
            result.errors << messageMergedCells(XlsxReader::referenceOfRange(range));
    }
    capErrors(&result.errors, &unlisted);
    // Ranges beyond those the reader keeps are counted with the faults not listed.
    unlisted += reader.mergedRangeCount() - merged.size();
    if (unlisted > 0)
        result.errors << messageMoreErrors(unlisted);
    if (!result.errors.isEmpty()) {
        result.records.clear();
        result.lostBytes = LostBytes();
        result.unsure.clear();
        result.unsureCount = 0;
        result.deleted = Deleted();
        result.unproven = UnprovenRows();
    }
    result.outcome = result.errors.isEmpty() ? TaskResult::Success : TaskResult::Error;
    return result;
}
} // namespace
} // namespace XlsxImport
