// Row details, the row comparer, the magnifier and the character code view of
// the main table.

#include "frame/mainwindow.h"

#include <QTableWidget>
#include <QTextCodec>

#include "model/utils.h"
#include "view/dialogmagnify.h"
#include "view/dialogshowcharset.h"
#include "view/dialogshowtablecompareview.h"
#include "view/dialogshowtablerow.h"
#include "view/hexstring.h"
#include "view/rowcompare.h"
#include "view/rowdetails.h"

namespace
{
// 1-based absolute record number of a row of the current page.
qint64 recordNumber(const MainWindow *w, int tableRow)
{
    // recordIndexOfTableRow gives a 0-based index, which is widened before the +1, so index 999
    // becomes record 1000.
    return qint64(w->recordIndexOfTableRow(tableRow)) + 1;
}

// The current cell's text, empty when it has no item.
QString currentCellText(const MainWindow *w)
{
    // Reads the position stored by the window, not Qt's current cell; a row that has not been
    // rendered has no item and yields an empty string.
    const QTableWidgetItem *item = w->tableWidget->item(w->currentTableRow, w->currentTableColumn);
    return item ? item->text() : QString();
}
} // namespace

// The clicked position is stored for every file kind, so magnify and the character view use it
// too, but row details open only for record files.
void MainWindow::on_tableWidget_cellDoubleClicked(int row, int column)
{
    currentTableRow = row;
    currentTableColumn = column;
    if (isRecordFile(currentOpenFileType))
        showRowDetails();
}

void MainWindow::showRowDetails()
{
    // currentTableRow may be -1 or out of range after the table shrank, so such values are refused
    // before any cell is read.
    if (!isRecordFile(currentOpenFileType) || currentTableRow < 0
        || currentTableRow >= tableWidget->rowCount())
        return;
    // The row shows what the record held when it was read; once the file changed
    // since the table was opened, that is no longer the record.
    if (openDbfFileChanged()) {
        tellDbfFileChanged(QStringLiteral("无法查看此行记录:"));
        return;
    }
    const qint64 number = recordNumber(this, currentTableRow);
    statusBar_disPlayMessage(QStringLiteral("查看第%1行数据").arg(number));

    // Each layout kind has its own set of field keys; every kind not matched above, DBF included,
    // uses the DBF keys.
    RowDetails::FieldKeys keys;
    switch (currentOpenFileType) {
    case FileType::OfdFile:
        keys = RowDetails::ofdKeys(ofdFileDefinition, ofdDictionary);
        break;
    case FileType::CsvFile:
        keys = RowDetails::csvKeys(csvFileDefinition, commonDictionary);
        break;
    case FileType::FixedFile:
        keys = RowDetails::fixedKeys(fixedFileDefinition, commonDictionary);
        break;
    default:
        keys = RowDetails::dbfKeys(dbfFileDefinition, commonDictionary);
        break;
    }

    QStringList values;
    QStringList tips;
    QStringList headers;
    const int columns = tableWidget->columnCount();
    // Values, header tooltips and header texts are collected as three lists aligned by column
    // index; a missing item or header gives an empty string in its slot.
    for (int i = 0; i < columns; ++i) {
        const QTableWidgetItem *item = tableWidget->item(currentTableRow, i);
        values << (item ? item->text() : QString());
        const QTableWidgetItem *header = tableWidget->horizontalHeaderItem(i);
        tips << (header ? header->toolTip() : QString());
        headers << (header ? header->text() : QString());
    }
    QList<QStringList> rows = RowDetails::buildRows(keys, values, tips, headers);

    auto *dialog = new DialogShowTableRow(&rows, this);
    ViewingWindow::showNonModal(dialog, QStringLiteral("查看表格行记录-第%1行").arg(number));
}


// The first title is the record-number column and gets no type, so types ends up one element
// shorter than titles. Numeric columns are typed "N" and all others "S". Kinds not handled here
// get only the record-number title.
void MainWindow::compareTitlesAndTypes(QStringList *titles, QStringList *types)
{
    titles->clear();
    types->clear();
    *titles << QStringLiteral("数据行号");
    switch (currentOpenFileType) {
    case FileType::OfdFile:
    case FileType::FixedFile:
        for (const PositionedFieldDefinition &field : positionedFieldsOfOpenFile()) {
            *titles << field.getFieldDescribe();
            *types << field.getFieldType();
        }
        break;
    case FileType::CsvFile: {
        const QList<CsvFieldDefinition> fields = csvFileDefinition.getFieldList();
        // A layout read without field definitions still has the table's titles.
        const int count = qMax(fields.size(), tableWidget->columnCount());
        // With 3 defined fields and 5 table columns, count is 5 and columns 3 and 4 take their
        // titles from the table headers.
        for (int i = 0; i < count; ++i) {
            if (i < fields.size()) {
                *titles << fields.at(i).getFieldDescribe();
            } else {
                const QTableWidgetItem *header = tableWidget->horizontalHeaderItem(i);
                *titles << (header ? header->text() : QString());
            }
            // A column missing from csvFieldIsNumber counts as "S".
            const bool number = csvFieldIsNumber.contains(i) && csvFieldIsNumber.value(i).getIsNumber();
            *types << (number ? QStringLiteral("N") : QStringLiteral("S"));
        }
        break;
    }
    case FileType::DbfFile: {
        const QList<DbfFieldDefinition> fields = dbfFileDefinition.getFieldList();
        for (int i = 0; i < fields.size(); ++i) {
            const DbfFieldDefinition &field = fields.at(i);
            // A DBF field is titled by its name alone, or as "name-description" when it has a
            // description.
            const QString describe = field.getFieldDescribe();
            *titles << (describe.isEmpty() ? field.getFieldName() : field.getFieldName() + QLatin1Char('-') + describe);
            *types << (dbfColIsNumber(i) ? QStringLiteral("N") : QStringLiteral("S"));
        }
        break;
    }
    default:
        break;
    }
}

// The selected rows are edited in a copy of the store, so compareData is left untouched if the DBF
// file changes during the reads. recordIndexOfTableRow(0) is passed as the record index of the
// page's first row.
void MainWindow::editCompareData()
{
    if (!isRecordFile(currentOpenFileType))
        return;
    QList<RowCompare::RowSpan> spans;
    for (const QTableWidgetSelectionRange &range : tableWidget->selectedRanges())
        spans << RowCompare::RowSpan{range.topRow(), range.bottomRow()};
    // The rows go in only when every record could be read from the file as it
    // was opened (a DBF table's records are read from its file now).
    QMap<int, QStringList> store = compareData;
    // The watch starts before any record is read, so every read made by editStore is covered by
    // the check below.
    DbfReadWatch dbfReading(dbfTableOfOpenFile(), nullptr);
    const QString message = RowCompare::editStore(store, spans, recordIndexOfTableRow(0),
                                                  [this](int record) { return formattedRecordValues(record); });
    if (dbfReading.fileChanged()) {
        tellDbfFileChanged(QStringLiteral("比对器未改变:"));
        return;
    }
    compareData = store;
    // An empty message from editStore leaves the status bar as it is.
    if (!message.isEmpty())
        statusBar_disPlayMessage(message);
}

void MainWindow::on_actionsOpenCompare_triggered()
{
    // The index-file notice is checked first because an index file would otherwise fail the
    // record-file test and leave silently.
    if (currentOpenFileType == FileType::OfdIndexFile) {
        statusBar_disPlayMessage(QStringLiteral("索引文件不支持使用比对器..."));
        return;
    }
    if (!isRecordFile(currentOpenFileType))
        return;
    if (compareData.isEmpty()) {
        statusBar_disPlayMessage(QStringLiteral("请将需要对比的行加入比对器..."));
        return;
    }
    // Comparing needs at least two rows in the store.
    if (compareData.size() == 1) {
        statusBar_disPlayMessage(QStringLiteral("只有一行数据,你让臣妾怎么比对..."));
        return;
    }
    QStringList titles;
    QStringList types;
    compareTitlesAndTypes(&titles, &types);
    // The dialog is given the member store itself, not a copy.
    auto *dialog = new DialogShowTableCompareView(titles, types, &compareData, this);
    ViewingWindow::showNonModal(dialog, QStringLiteral("行比对器视图"));
}

void MainWindow::on_actionClearCompare_triggered()
{
    compareData.clear();
    statusBar_disPlayMessage(QStringLiteral("比对器内容清除完毕..."));
}

void MainWindow::showMagnify()
{
    const QString text = currentCellText(this);
    if (text.isEmpty()) {
        statusBar_disPlayMessage(QStringLiteral("该单元格无数据..."));
        return;
    }
    auto *dialog = new DialogMagnify(text, this);
    // The title shows the 1-based record number and the 1-based column.
    ViewingWindow::showNonModal(dialog, QStringLiteral("数据放大镜-第%1行第%2列")
                             .arg(recordNumber(this, currentTableRow))
                             .arg(currentTableColumn + 1));
}

// Chooses the codec for the character view from the open file's kind. An OFD file prefers ofdCodec
// when it is set. If no codec is found, the view falls back to UTF-8 and missingName reports the
// encoding that was asked for.
QTextCodec *MainWindow::currentFileCodecForCharacterView(QString *name, QString *missingName)
{
    QString wanted;
    QTextCodec *codec = nullptr;
    switch (currentOpenFileType) {
    case FileType::OfdFile:
        wanted = QStringLiteral("GB18030");
        codec = ofdCodec ? ofdCodec : HexString::codecForEncodingName(wanted);
        break;
    case FileType::CsvFile:
        wanted = csvFileDefinition.getEcoding();
        codec = HexString::codecForEncodingName(wanted);
        break;
    case FileType::FixedFile:
        wanted = fixedFileDefinition.getEcoding();
        codec = HexString::codecForEncodingName(wanted);
        break;
    case FileType::DbfFile:
        wanted = dbfFileDefinition.getEcoding();
        codec = HexString::codecForEncodingName(wanted);
        break;
    default:
        wanted = QStringLiteral("UTF-8");
        codec = HexString::codecForEncodingName(wanted);
        break;
    }
    // Cleared up front so the caller can treat an empty missingName as "no fallback happened".
    missingName->clear();
    if (!codec) {
        // Never encode with a codec that is not there: show UTF-8 bytes and say so.
        *missingName = wanted.isEmpty() ? QStringLiteral("未指定") : wanted;
        *name = QStringLiteral("UTF-8");
        return QTextCodec::codecForName("UTF-8");
    }
    *name = wanted;
    return codec;
}

void MainWindow::showCharacter()
{
    const QString text = currentCellText(this);
    if (text.isEmpty()) {
        statusBar_disPlayMessage(QStringLiteral("该单元格无数据..."));
        return;
    }
    QString name;
    QString missing;
    QTextCodec *codec = currentFileCodecForCharacterView(&name, &missing);
    QList<QStringList> rows = HexString::characterRows(text, codec, specialCharacterHash, gb18030PUAHash);
    // This status message appears only after the UTF-8 fallback.
    if (!missing.isEmpty())
        statusBar_disPlayMessage(QStringLiteral("文件编码\"%1\"不可用,已按UTF-8显示字符编码...").arg(missing));
    auto *dialog = new DialogShowCharset(&rows, name, this);
    ViewingWindow::showNonModal(dialog, QStringLiteral("查看十六进制字符编码"));
}

QString MainWindow::StringToHexStringWithEnCode(QString text, QTextCodec *codec, bool perCharacter)
{
    // Forwards all arguments to HexString::encode unchanged.
    return HexString::encode(text, codec, perCharacter);
}
