// QR code of the selected cells of the main table.

#include "frame/mainwindow.h"

#include <QTableWidget>

#include "editing/dialogshareqrcode.h"
#include "editing/qrsharetext.h"
#include "editing/tableselection.h"
#include "model/utils.h"

// Gathers the selected cells as text through callbacks on the table and the open file, then shows
// that text in a dialog that is not modal and deletes itself when closed. It returns without a
// dialog while updateOrBlcokCheck holds, when the open DBF file changed before or during the
// reading, or when QrShareText::build refuses the selection.
void MainWindow::showQrcode()
{
    if (updateOrBlcokCheck())
        return;
    // The records of a DBF table are read from its file: a file changed since it
    // was opened has no values to share, not even those the table still shows.
    const QString stopped = QStringLiteral("无法生成二维码:");
    if (openDbfFileChanged()) {
        tellDbfFileChanged(stopped);
        return;
    }
    // The records of a DBF table read for the text are compared with its file at the end.
    DbfReadWatch dbfReading(dbfTableOfOpenFile(), nullptr);
    QrShareText::Source source;
    // A column without a header item gives an empty title rather than a null dereference.
    source.headerText = [this](int column) {
        const QTableWidgetItem *item = tableWidget->horizontalHeaderItem(column);
        return item ? item->text() : QString();
    };
    // Reports false for a cell that has no item and leaves *text untouched, so the builder can
    // tell an empty cell from a missing one.
    source.cellText = [this](int row, int column, QString *text) {
        const QTableWidgetItem *item = tableWidget->item(row, column);
        if (item)
            *text = item->text();
        return item != nullptr;
    };
    // Reads the value from the stored record through its record index, not from the table cell;
    // any other file type gives an empty string.
    source.fieldValue = [this](int row, int column) {
        const int index = recordIndexOfTableRow(row);
        switch (currentOpenFileType) {
        case FileType::OfdFile:
        case FileType::FixedFile:
            return formattedPositionedValue(index, column);
        case FileType::CsvFile:
            // value(column) gives an empty string when the parsed record has fewer values than the
            // column index.
            return Utils::getRowCsvValuesFromcsvFileContentQStringList(&fileContentList, &csvFileDefinition,
                                                                       compressLevel, index)
                .value(column);
        case FileType::DbfFile:
            return Utils::getFormatValuesFromdbfTableFile(&dbfTable, &dbfFileDefinition, index, column,
                                                          &dbfRowIndexHash, dbfSpaceTrimType);
        default:
            return QString();
        }
    };
    source.recordValues = [this](int row) { return formattedRecordValues(recordIndexOfTableRow(row)); };
    source.recordOf = [this](int row) { return recordIndexOfTableRow(row); };
    // OFD and FIXED columns count as numeric when their field type is "N"; any other file type is
    // never numeric.
    source.isNumeric = [this](int column) {
        switch (currentOpenFileType) {
        case FileType::OfdFile:
            return ofdFileDefinition.getFieldList().value(column).getFieldType() == QLatin1String("N");
        case FileType::FixedFile:
            return fixedFileDefinition.getFieldList().value(column).getFieldType() == QLatin1String("N");
        case FileType::CsvFile:
            return csvFieldIsNumber.value(column).getIsNumber();
        case FileType::DbfFile:
            return dbfColIsNumber(column);
        default:
            return false;
        }
    };

    const QrShareText::Text text = QrShareText::build(selectionRanges(tableWidget), source);
    // Checked before the refusal, so a changed DBF file is reported instead of any refusal
    // message.
    if (dbfReading.fileChanged()) {
        tellDbfFileChanged(stopped);
        return;
    }
    if (text.refusal != QrShareText::Refusal::None) {
        statusBar_disPlayMessage(QrShareText::refusalMessage(text));
        return;
    }
    // Titles are taken for every column, not only the selected ones, so the notice can look a
    // title up by its column index.
    QStringList titles;
    for (int c = 0; c < tableWidget->columnCount(); ++c)
        titles << source.headerText(c);
    const QString notice = QrShareText::undecodableNotice(text, titles);
    // Parented to the window and deleted on close, so each call makes a new dialog that frees
    // itself; not modal, so the table stays usable.
    auto *dialog = new DialogShareQrCode(text.text, this);
    dialog->setNotice(notice);
    // The dialog always receives the notice; the status bar repeats it only when it is non-empty.
    if (!notice.isEmpty())
        statusBar_disPlayMessage(QStringLiteral("已生成二维码") + notice);
    dialog->setWindowTitle(QStringLiteral("二维码分享数据-请扫一扫获得数据"));
    dialog->setModal(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
