// Editing of the open fixed-width file: one cell, one value over several cells of
// a column, or a whole record; and the steps every change of the record store ends with.

#include "frame/mainwindow.h"

#include <QTableWidget>
#include <QTextCodec>

#include "editing/dialogmodifycell.h"
#include "editing/dialogmodifyrow.h"
#include "editing/edittexts.h"
#include "editing/fieldvalidation.h"
#include "editing/tableselection.h"
#include "frame/mainwindow_progress.h"
#include "frame/modalrunner.h"
#include "model/storedrecord.h"
#include "model/utils.h"

namespace
{
// Type, length, decimals, offset and description of one field of the open layout.
bool fieldOf(const MainWindow *w, int field, fieldType *out)
{
    // Reads the positioned fields of the open layout afresh on every call; a field number outside
    // them returns false and leaves *out as it was, so callers must check the result before using
    // it.
    const QList<PositionedFieldDefinition> fields = w->positionedFieldsOfOpenFile();
    if (field < 0 || field >= fields.size())
        return false;
    *out = fieldTypeOf(fields.at(field));
    return true;
}
} // namespace

// Only OFD files, or fixed-width files whose field length type is 0, can be edited; every other
// file type or length type is refused here and by both edit commands.
bool MainWindow::isEditableFileOpen() const
{
    return currentOpenFileType == FileType::OfdFile
           || (currentOpenFileType == FileType::FixedFile && fixedFileDefinition.getFieldlengthtype() == 0);
}

// The codec is used both to show and to encode edited values; it is null for any file type other
// than OFD or fixed-width, so callers check the file type first.
QTextCodec *MainWindow::editCodec() const
{
    if (currentOpenFileType == FileType::OfdFile)
        return ofdCodec;
    if (currentOpenFileType == FileType::FixedFile)
        return fixedFileDefinition.getCodec();
    return nullptr;
}

// Decodes the stored form, which may be compressed at compressLevel, through StoredRecord::plain.
// An index out of range or a failed decode gives an empty array with *ok false. ok may be null
// when the caller only wants the bytes.
QByteArray MainWindow::editableRecord(int index, bool *ok) const
{
    if (ok)
        *ok = false;
    if (index < 0 || index >= fileContentList.size())
        return QByteArray();
    const QByteArray &stored = fileContentList.at(index);
    QByteArray record;
    if (!StoredRecord::plain(stored, compressLevel, &record))
        return QByteArray();
    // A detached copy: records may be views into the record arena.
    record = QByteArray(record.constData(), record.size());
    if (ok)
        *ok = true;
    return record;
}

// Compresses again when compressLevel is not 0, so every stored record keeps the form that
// editableRecord decodes; an index out of range is ignored without any message.
void MainWindow::storeEditedRecord(int index, const QByteArray &record)
{
    if (index < 0 || index >= fileContentList.size())
        return;
    fileContentList[index] = compressLevel != 0 ? StoredRecord::compress(record, compressLevel) : record;
}

// compareData is keyed by record number counted from 1, hence index + 1. Only records already in
// it are refreshed with their newly formatted values; no entry is added for a record that was not
// being compared.
void MainWindow::refreshCompareRecord(int index)
{
    const int number = index + 1;
    if (!compareData.contains(number))
        return;
    if (currentOpenFileType == FileType::OfdFile)
        compareData.insert(number, Utils::getFormatRowValuesFromofdFileContentQByteArrayList(
                                       &fileContentList, &ofdFileDefinition, compressLevel, index));
    else if (currentOpenFileType == FileType::FixedFile)
        compareData.insert(number, Utils::getFormatRowValuesFromfixedFileContentQStringList(
                                       &fileContentList, &fixedFileDefinition, compressLevel, index));
}

// Besides the title, this sets fileModified, so every edit that reaches here counts as an unsaved
// change.
void MainWindow::setModifiedWindowTitle(const QString &suffix)
{
    setWindowTitle(mainWindowTitle + QStringLiteral("-") + currentOpenFileName + suffix);
    fileModified = true;
}

// A negative table row clears the whole table and its render cache so every row is drawn again;
// otherwise only that row's cached render is dropped and the display call redraws it. Compare data
// of the changed records is refreshed, and an empty message leaves the status bar as it was.
void MainWindow::afterEveryEdit(const QList<int> &changedRecords, int renderedTableRow, const QString &message,
                                const QString &titleSuffix)
{
    if (renderedTableRow < 0) {
        clear_Table_Contents();
        renderedRows.clear();
    } else if (!renderedRows.isEmpty()) {
        renderedRows.remove(renderedTableRow);
    }
    if (currentOpenFileType == FileType::OfdFile)
        display_OFDTable(true);
    else if (currentOpenFileType == FileType::FixedFile)
        display_FIXEDTable(true);
    for (int index : changedRecords)
        refreshCompareRecord(index);
    if (!message.isEmpty())
        statusBar_disPlayMessage(message);
    setModifiedWindowTitle(titleSuffix);
}

// Does nothing unless the primary key check dialog is shown; otherwise it flags that dialog's data
// as changed and reports it. The return value tells whether it did.
bool MainWindow::markPrimaryCheckStale(const QString &message)
{
    if (!dialogShowPrimaryCheck)
        return false;
    primaryCheckDataChanged = true;
    statusBar_disPlayMessage(message);
    return true;
}

// Negative fields are rejected first so that the cast to uint cannot turn them into large field
// numbers that might match the key list.
bool MainWindow::isPrimaryKeyField(int field) const
{
    if (field < 0)
        return false;
    if (currentOpenFileType == FileType::OfdFile)
        return ofdFileDefinition.getPrimaryKeyFieldList().contains(uint(field));
    if (currentOpenFileType == FileType::FixedFile)
        return fixedFileDefinition.getPrimaryKeyFieldList().contains(uint(field));
    return false;
}

// Single-cell and batch editing share this command: chooseCellEdit sorts the selection, and any
// selection spanning more than one column is refused with a message.
void MainWindow::on_actionedit_triggered()
{
    if (updateOrBlcokCheck())
        return;
    if (!isEditableFileOpen()) {
        statusBar_disPlayMessage(QStringLiteral("暂不支持编辑此类文件,敬请期待"));
        return;
    }
    switch (FieldValidation::chooseCellEdit(selectionRanges(tableWidget))) {
    case FieldValidation::CellEdit::Nothing:
        return;
    case FieldValidation::CellEdit::SeveralColumns:
        statusBar_disPlayMessage(QStringLiteral("不能同时编辑不同的列!!!"));
        return;
    case FieldValidation::CellEdit::SeveralRangeColumns:
        statusBar_disPlayMessage(QStringLiteral("不能同时编辑多行不同的列!!!"));
        return;
    case FieldValidation::CellEdit::Single:
        showModifyCell();
        return;
    case FieldValidation::CellEdit::Batch:
        showModifyCellBatch();
        return;
    }
}

// Whole-record editing accepts a selection of one row only; chooseRecordEdit decides that from the
// selection ranges.
void MainWindow::on_actionedit2_triggered()
{
    if (updateOrBlcokCheck())
        return;
    if (!isEditableFileOpen()) {
        statusBar_disPlayMessage(QStringLiteral("暂不支持编辑此类文件,敬请期待"));
        return;
    }
    switch (FieldValidation::chooseRecordEdit(selectionRanges(tableWidget))) {
    case FieldValidation::RecordEdit::Nothing:
        return;
    case FieldValidation::RecordEdit::SeveralRows:
        statusBar_disPlayMessage(QStringLiteral("不能同时编辑多行整行数据!!!"));
        return;
    case FieldValidation::RecordEdit::Record:
        showMoaifyRow();
        return;
    }
}

// The current table row is mapped to its record index and the current column is taken as the field
// number; either out of range ends the edit silently.
void MainWindow::showModifyCell()
{
    if (currentOpenFileType != FileType::OfdFile && currentOpenFileType != FileType::FixedFile)
        return;
    if (updateOrBlcokCheck())
        return;
    const int index = recordIndexOfTableRow(currentTableRow);
    const int field = currentTableColumn;
    fieldType f;
    if (index < 0 || index >= fileContentList.size() || !fieldOf(this, field, &f))
        return;
    QTextCodec *codec = editCodec();
    // The length unit passed to the encoder is the fixed file's field length type, and 0 for OFD
    // files.
    const int lengthUnit = currentOpenFileType == FileType::FixedFile ? fixedFileDefinition.getFieldlengthtype() : 0;
    const QString current = formattedPositionedValue(index, field);

    DialogModifyCell dialog(f.type, f.length, f.decimals, current, codec, this);
    dialog.setWindowTitle(QStringLiteral("编辑第%1行第%2列-%3").arg(QString::number(index + 1),
                                                                    QString::number(field + 1), f.describe));
    dialog.setModal(true);
    ModalRunner::exec(&dialog);
    if (!dialog.getModifyFlag()) {
        statusBar_disPlayMessage(QStringLiteral("取消编辑..."));
        return;
    }
    const QString value = dialog.getValueNew();
    // The new text is compared with the formatted current value; when equal, nothing is stored and
    // the title and modified flag stay unchanged.
    if (value == current) {
        statusBar_disPlayMessage(QStringLiteral("单元格值没有变化,无需保存..."));
        return;
    }
    bool ok = false;
    QByteArray record = editableRecord(index, &ok);
    // A fixed record shorter than the field's end is padded first, against the allowed row
    // lengths; a failed pad becomes the same edit failure as a failed encoding.
    if (ok && currentOpenFileType == FileType::FixedFile && record.size() < f.rowBeginIndex + f.length)
        ok = FieldValidation::padFixedRecord(record, fixedFileDefinition.getRowLengthHash(), f.rowBeginIndex + f.length);
    if (!ok || !Utils::updateOFDOrFixedFieldValueFromRow(f.type, f.length, f.decimals, f.rowBeginIndex, lengthUnit,
                                                         codec, value, record)) {
        statusBar_disPlayMessage(QStringLiteral("编辑失败,请重试..."));
        return;
    }
    // The record is stored only after padding and encoding both succeeded, so a failed edit leaves
    // the record store as it was; passing currentTableRow redraws just that row.
    storeEditedRecord(index, record);
    afterEveryEdit({index}, currentTableRow, QStringLiteral("单元格数据修改成功,请记得保存文件哟..."), EditTexts::modifiedSuffix());
    if (isPrimaryKeyField(field))
        markPrimaryCheckStale(QStringLiteral("主键列数据被修改了,请重新进行主键冲突检查..."));
}

// Batch editing encodes the new value once, before any record is touched, and then writes the same
// bytes into each selected record.
void MainWindow::showModifyCellBatch()
{
    if (currentOpenFileType != FileType::OfdFile && currentOpenFileType != FileType::FixedFile)
        return;
    if (updateOrBlcokCheck())
        return;
    const int field = currentTableColumn;
    fieldType f;
    if (!fieldOf(this, field, &f))
        return;
    QTextCodec *codec = editCodec();
    const int lengthUnit = currentOpenFileType == FileType::FixedFile ? fixedFileDefinition.getFieldlengthtype() : 0;

    DialogModifyCell dialog(f.type, f.length, f.decimals, QString(), codec, this);
    dialog.setWindowTitle(QStringLiteral("批量编辑第%1列多个单元格-%2").arg(QString::number(field + 1), f.describe));
    dialog.setModal(true);
    ModalRunner::exec(&dialog);
    if (!dialog.getModifyFlag()) {
        statusBar_disPlayMessage(QStringLiteral("取消编辑..."));
        return;
    }
    QByteArray encoded;
    // The encoded bytes must be exactly the field's length, so that the plain replace below keeps
    // every record's length and the offsets of its other fields.
    if (!Utils::updateOFDOrFixedFieldValue(f.type, f.length, f.decimals, lengthUnit, codec, dialog.getValueNew(),
                                           encoded)
        || encoded.size() != f.length) {
        statusBar_disPlayMessage(QStringLiteral("编辑失败,请重试..."));
        return;
    }
    // Ranges may overlap; a record in two ranges is written twice and saved twice in before.
    const QList<QTableWidgetSelectionRange> ranges = tableWidget->selectedRanges();
    if (ranges.isEmpty())
        return;

    // The loop yields to the event loop; the busy flag keeps every other command
    // (and the selection handler) away from the record store meanwhile. The wait
    // cursor stays until the table shows the new values.
    WaitCursor cursor;
    BusyScope busy(busyFlags(), BusyScope::Task, QStringLiteral("批量更新中,请勿进行其他操作...(按Esc键可取消)"));
    WindowTaskProgress progress(this, [](qint64 updated) {
        return QStringLiteral("批量更新中,请勿进行其他操作,已更新%1行").arg(updated);
    });
    // The allowed row lengths are read from the fixed layout whatever the file type, but they are
    // only used when padding fixed-width records.
    const QHash<int, int> allowedLengths = fixedFileDefinition.getRowLengthHash();
    const int end = f.rowBeginIndex + f.length;
    int written = 0;
    int failed = 0;
    // The records as they were stored before this edit (shared, not copied), so
    // that an edit stopped with Escape puts every one of them back.
    QVector<QPair<int, QByteArray>> before;
    for (const QTableWidgetSelectionRange &range : ranges) {
        for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
            const int index = recordIndexOfTableRow(r);
            bool ok = false;
            QByteArray record = editableRecord(index, &ok);
            if (ok && currentOpenFileType == FileType::FixedFile && record.size() < end)
                ok = FieldValidation::padFixedRecord(record, allowedLengths, end);
            // A record that cannot be decoded or padded to the field's end is counted as failed
            // and skipped; the other records are still written.
            if (!ok || record.size() < end) {
                ++failed;
                continue;
            }
            record.replace(f.rowBeginIndex, f.length, encoded);
            // The stored form, possibly compressed, is kept rather than the decoded bytes, so
            // restoring it needs no new compression.
            before.append(qMakePair(index, fileContentList.at(index)));
            storeEditedRecord(index, record);
            refreshCompareRecord(index);
            ++written;
            // When a step returns false, only a stop by the user restores the saved records; any
            // other stop returns with the written records kept and the table not redrawn, and both
            // end the busy state through endAfterCancel.
            if (!progress.step(written)) {
                if (progress.stoppedByUser()) {
                    // Latest first: a record of overlapping ranges gets its first state back.
                    for (int i = before.size() - 1; i >= 0; --i) {
                        fileContentList[before.at(i).first] = before.at(i).second;
                        refreshCompareRecord(before.at(i).first);
                    }
                    statusBar_disPlayMessage(QStringLiteral("已取消批量编辑,数据没有变化..."));
                }
                busy.endAfterCancel();
                return;
            }
        }
    }
    busy.end();

    // Many rows may have changed, so the whole table and its render cache are cleared and drawn
    // again, then the user's selection is set back.
    clear_Table_Contents();
    renderedRows.clear();
    if (currentOpenFileType == FileType::OfdFile)
        display_OFDTable(true);
    else
        display_FIXEDTable(true);
    for (const QTableWidgetSelectionRange &range : ranges)
        tableWidget->setRangeSelected(range, true);
    cursor.hide();

    // No record written means every selected record failed; the table is still redrawn, but the
    // file is not marked modified.
    if (written == 0) {
        statusBar_disPlayMessage(QStringLiteral("编辑失败,请重试..."));
        return;
    }
    statusBar_disPlayMessage(failed == 0 ? QStringLiteral("单元格数据修改成功,请记得保存文件哟...")
                                         : QStringLiteral("单元格数据修改成功,请记得保存文件哟...(%1行记录无法写入此字段,未修改)")
                                               .arg(failed));
    setModifiedWindowTitle(EditTexts::modifiedSuffix());
    if (isPrimaryKeyField(field))
        markPrimaryCheckStale(QStringLiteral("主键列数据被修改了,请重新进行主键冲突检查..."));
    // Columns are resized because the new value may be wider or narrower than what they showed.
    tableWidget->resizeColumnsToContents();
}

// Only the top row of the first selected range is edited, whatever else is selected.
void MainWindow::showMoaifyRow()
{
    if (currentOpenFileType != FileType::OfdFile && currentOpenFileType != FileType::FixedFile)
        return;
    if (updateOrBlcokCheck())
        return;
    const QList<QTableWidgetSelectionRange> ranges = tableWidget->selectedRanges();
    if (ranges.isEmpty())
        return;
    const int tableRow = ranges.first().topRow();
    const int index = recordIndexOfTableRow(tableRow);
    if (index < 0 || index >= fileContentList.size())
        return;
    QTextCodec *codec = editCodec();
    QStringList values =
        currentOpenFileType == FileType::OfdFile
            ? Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&fileContentList, &ofdFileDefinition,
                                                                        compressLevel, index)
            : Utils::getFormatRowValuesFromfixedFileContentQStringList(&fileContentList, &fixedFileDefinition,
                                                                       compressLevel, index);
    QList<fieldType> fields;
    // The field count comes from the layout's field list; fieldOf's result is ignored, so a field
    // it cannot find keeps a default fieldType.
    const int fieldCount = currentOpenFileType == FileType::OfdFile ? ofdFileDefinition.getFieldList().size()
                                                    : fixedFileDefinition.getFieldList().size();
    for (int i = 0; i < fieldCount; ++i) {
        fieldType f;
        fieldOf(this, i, &f);
        fields << f;
    }
    // The values are padded with empty strings so the dialog has one value for every field.
    while (values.size() < fields.size())
        values.append(QString());

    // The dialog lives on the heap and is deleted once its flags and, only when saved and changed,
    // its new values have been read.
    auto *dialog = new DialogModifyRow(fields, codec, values, this);
    dialog->setWindowTitle(QStringLiteral("编辑第%1行数据").arg(index + 1));
    dialog->setModal(true);
    ModalRunner::exec(dialog);
    const bool saved = dialog->getSaveFlag();
    const bool changed = dialog->getChange();
    const QStringList newValues = saved && changed ? dialog->getRowDataNew() : QStringList();
    delete dialog;
    if (!saved) {
        statusBar_disPlayMessage(QStringLiteral("放弃编辑..."));
        return;
    }
    if (!changed) {
        statusBar_disPlayMessage(QStringLiteral("数据未修改,无需更新记录..."));
        return;
    }
    // Saved and changed but with no values returned ends the edit without storing anything or
    // showing a message.
    if (newValues.isEmpty())
        return;

    bool ok = false;
    QByteArray record = editableRecord(index, &ok);
    const QHash<int, int> allowedLengths = fixedFileDefinition.getRowLengthHash();
    // Only the first limit fields are written: the smallest of the table's column count, the
    // dialog's values and the layout's fields.
    const int limit = qMin(qMin(tableWidget->columnCount(), newValues.size()), fields.size());
    for (int i = 0; ok && i < limit; ++i) {
        // Unchanged values are skipped, so only edited fields are encoded again; padding to a
        // field's end is done per changed field, and the first failure stops the loop.
        if (values.value(i) == newValues.at(i))
            continue;
        const fieldType &f = fields.at(i);
        if (currentOpenFileType == FileType::FixedFile && record.size() < f.rowBeginIndex + f.length)
            ok = FieldValidation::padFixedRecord(record, allowedLengths, f.rowBeginIndex + f.length);
        // The length unit passed here is 0 for both file types, while the single-cell edit passes
        // the fixed file's length type.
        ok = ok && Utils::updateOFDOrFixedFieldValueFromRow(f.type, f.length, f.decimals, f.rowBeginIndex, 0, codec,
                                                            newValues.at(i), record);
    }
    if (!ok) {
        statusBar_disPlayMessage(QStringLiteral("编辑失败,请重试..."));
        return;
    }
    storeEditedRecord(index, record);
    afterEveryEdit({index}, tableRow, QStringLiteral("单元格数据修改成功,请记得保存文件哟..."), EditTexts::modifiedSuffix());
    // After a record edit the primary key check is marked stale whenever its dialog is shown,
    // whichever fields changed.
    markPrimaryCheckStale(EditTexts::recordsUpdatedRecheck());
}
