// Copying the selected cells of the main table to the clipboard, values decoded
// again from the record store (so rows never rendered are copied too).

#include "frame/mainwindow.h"

#include <QApplication>
#include <QPair>

#include <functional>
#include <memory>
#include <QClipboard>
#include <QTableWidget>
#include <QTableWidgetItem>

#include "editing/xlsxexport.h"
#include "frame/msgtoast.h"
#include "model/datatext.h"
#include "model/utils.h"
#include "view/clipboardtext.h"

namespace {
const QString kDbfCopyStopped = QStringLiteral("复制已取消,剪切板未改变:");

// Titles of every column of the table, by column, for naming values.
QStringList columnTitles(const QTableWidget *table)
{
    QStringList titles;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *header = table->horizontalHeaderItem(c);
        titles << (header ? header->text() : QString());
    }
    return titles;
}

// What the clipboard holds in place of bytes that are no text, said as the exports
// say it.
QString undecodableNotice(const XlsxExport::ReplacementCells &cells, const QTableWidget *table)
{
    return cells.notice(columnTitles(table), QStringLiteral("已复制为"));
}
} // namespace

void MainWindow::copyToClipboardWithoutTitle()
{
    copyToClipboard(false);
}

void MainWindow::copyToClipboardWithTitle()
{
    copyToClipboard(true);
}

void MainWindow::on_actioncopy_triggered()
{
    copyToClipboardWithoutTitle();
}

void MainWindow::copyToClipboard(bool withTitle)
{
    const QList<QTableWidgetSelectionRange> ranges = tableWidget->selectedRanges();
    if (ranges.size() > 1) {
        Toast::showMsg(QStringLiteral("无法对多重选择区域执行复制！"), ToastTime::Error, ToastType::Error, this);
        return;
    }
    if (ranges.isEmpty())
        return;
    // The records of a DBF table are read from its file: a file changed since it
    // was opened has no values to copy, not even those the table still shows.
    if (openDbfFileChanged()) {
        tellDbfFileChanged(kDbfCopyStopped);
        return;
    }
    const QTableWidgetSelectionRange range = ranges.first();
    const int top = range.topRow();
    const int bottom = range.bottomRow();
    const int left = range.leftColumn();
    const int right = range.rightColumn();

    if (top == bottom && left == right) {
        // One cell: exactly what the table shows.
        const QTableWidgetItem *item = tableWidget->item(top, left);
        const QString text = item ? item->text() : QString();
        XlsxExport::ReplacementCells undecodable;
        if (text.contains(QChar(QChar::ReplacementCharacter)))
            undecodable.note(recordIndexOfTableRow(top), left);
        QApplication::clipboard()->setText(text, QClipboard::Clipboard);
        statusBar_disPlayMessage(QStringLiteral("已复制数据:\"%1\"到剪切板").arg(DataText::shown(text))
                                 + undecodableNotice(undecodable, tableWidget));
        return;
    }

    const qint64 cells = ClipboardText::cellCount(top, left, bottom, right);
    if (cells > ClipboardText::kMaxCells) {
        Toast::showMsg(QStringLiteral("警告:选择的单元格超过1,000,000,无法复制！"), ToastTime::Error, ToastType::Error,
                       this);
        return;
    }

    QStringList titles;
    if (withTitle) {
        for (int c = left; c <= right; ++c) {
            const QTableWidgetItem *header = tableWidget->horizontalHeaderItem(c);
            titles << (header ? header->text() : QString());
        }
    }

    const auto recordOf = [this](int row) { return recordIndexOfTableRow(row); };
    // The records of a DBF table read for the copy are compared with its file at the end.
    DbfReadWatch dbfReading(dbfTableOfOpenFile(), nullptr);
    std::function<QString(int, int)> value;
    switch (currentOpenFileType) {
    case FileType::OfdFile:
    case FileType::FixedFile: {
        const QList<PositionedFieldDefinition> fields = positionedFieldsOfOpenFile();
        value = [this, fields, recordOf](int row, int column) {
            const QString v = formattedPositionedValue(recordOf(row), column);
            const bool number = column < fields.size() && fields.at(column).getFieldType() == QLatin1String("N");
            return number ? Utils::CovertDoubleQStringWithThousandSplit(v) : v;
        };
        break;
    }
    case FileType::CsvFile: {
        // Each row is decoded once for all of its selected columns.
        auto cachedRow = std::make_shared<QPair<int, QStringList>>(-1, QStringList());
        value = [this, cachedRow, recordOf](int row, int column) {
            if (cachedRow->first != row) {
                cachedRow->first = row;
                cachedRow->second = Utils::getRowCsvValuesFromcsvFileContentQStringList(
                    &fileContentList, &csvFileDefinition, compressLevel, recordOf(row));
            }
            const QString v = cachedRow->second.value(column);
            return csvFieldIsNumber.value(column).getIsNumber() ? Utils::CovertDoubleQStringWithThousandSplit(v) : v;
        };
        break;
    }
    case FileType::DbfFile:
        value = [this, recordOf](int row, int column) {
            const QString v = Utils::getFormatValuesFromdbfTableFile(&dbfTable, &dbfFileDefinition, recordOf(row), column,
                                                                    &dbfRowIndexHash, dbfSpaceTrimType);
            return dbfColIsNumber(column) ? Utils::CovertDoubleQStringWithThousandSplit(v) : v;
        };
        break;
    default:
        value = [this](int row, int column) {
            const QTableWidgetItem *item = tableWidget->item(row, column);
            return item ? item->text() : QString();
        };
        break;
    }

    // Values holding bytes that are no text are named, as the exports name them.
    XlsxExport::ReplacementCells undecodable;
    const auto noted = [&value, &undecodable, recordOf](int row, int column) {
        QString v = value(row, column);
        if (v.contains(QChar(QChar::ReplacementCharacter)))
            undecodable.note(recordOf(row), column);
        return v;
    };
    const QString text = ClipboardText::build(top, left, bottom, right, withTitle ? &titles : nullptr, noted);
    if (dbfReading.fileChanged()) {
        tellDbfFileChanged(kDbfCopyStopped);
        return;
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
    statusBar_disPlayMessage(QStringLiteral("已复制") + QString::number(cells) + QStringLiteral("个单元格数据到剪切板～")
                             + undecodableNotice(undecodable, tableWidget));
}
