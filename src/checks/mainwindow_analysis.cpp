// Field legality analysis of the current cell and the file check summary.

#include "frame/mainwindow.h"

#include <QMessageBox>
#include <QTextCodec>

#include "checks/dialogshowtablefieldcheck.h"
#include "checks/fieldanalysis.h"
#include "checks/filecheckreport.h"
#include "frame/modalrunner.h"
#include "model/storedrecord.h"
#include "model/utils.h"
#include "view/dialogshowtablerow.h"
#include "view/hexstring.h"

namespace
{
// Copies the five shared properties (describe, name, type, length, decimals) from any field
// definition that has these getters, so OFD and fixed definitions feed FieldAnalysis the same way.
template <typename Definition>
FieldAnalysis::Field fieldOf(const Definition &def)
{
    FieldAnalysis::Field field;
    field.describe = def.getFieldDescribe();
    field.name = def.getFieldName();
    field.type = def.getFieldType();
    field.length = def.getLength();
    field.decimals = def.getDecLength();
    return field;
}
} // namespace

// Only OFD files and FIXED files whose field lengths have type 0 are analysed; any other file
// returns silently. The cell's raw and formatted values give the parsed value, which is encoded to
// hex with the file's codec, and all of it is shown as rows in a non-modal dialog.
void MainWindow::showOFDOrFixedFiledAnalysis()
{
    const bool ofd = currentOpenFileType == FileType::OfdFile;
    const bool fixedBytes = currentOpenFileType == FileType::FixedFile && fixedFileDefinition.getFieldlengthtype() == 0;
    if (!ofd && !fixedBytes)
        return;

    // The table row is mapped to its record, and the title counts from 1: record 4, column 0 reads
    // as row 5, column 1.
    const int record = recordIndexOfTableRow(currentTableRow);
    const int column = currentTableColumn;
    const QString title = QStringLiteral("分析第%1行第%2列数据数据").arg(record + 1).arg(column + 1);
    statusBar_disPlayMessage(title);

    // A stale cell position (the file changed under the table) analyses nothing.
    const int fieldCount = ofd ? ofdFileDefinition.getFieldList().size() : fixedFileDefinition.getFieldList().size();
    if (record < 0 || record >= fileContentList.size() || column < 0 || column >= fieldCount)
        return;

    FieldAnalysis::Field field;
    QString raw;
    QString formatted;
    QString hexLabel;
    QTextCodec *codec = nullptr;
    if (ofd) {
        field = fieldOf(ofdFileDefinition.getFieldList().at(column));
        raw = Utils::getOriginalValuesFromofdFileContentQByteArrayList(&fileContentList, &ofdFileDefinition,
                                                                        compressLevel, record, column);
        formatted = Utils::getFormatValuesFromofdFileContentQByteArrayList(&fileContentList, &ofdFileDefinition,
                                                                           compressLevel, record, column);
        // Without a window OFD codec, GB18030 decodes and encodes the value.
        codec = ofdCodec ? ofdCodec : QTextCodec::codecForName("GB18030");
        hexLabel = FieldAnalysis::hexLabel(QStringLiteral("GB18030"));
    } else {
        const FixedFieldDefinition def = fixedFileDefinition.getFieldList().at(column);
        field = fieldOf(def);
        const QByteArray &stored = fileContentList.at(record);
        // Stored records may be compressed, so the length is taken from the plain bytes. A record
        // too short to cover the field's begin and length gets a status message instead of a
        // dialog.
        const int recordBytes = StoredRecord::plain(stored, compressLevel).size();
        if (!FieldAnalysis::recordHoldsField(recordBytes, def.getRowBeginIndex(), def.getLength())) {
            statusBar_disPlayMessage(QStringLiteral("未初始化的字段,无法分析..."));
            return;
        }
        raw = Utils::getOriginalValuesFromfixedFileContentQStringList(&fileContentList, &fixedFileDefinition,
                                                                       compressLevel, record, column);
        formatted = Utils::getFormatValuesFromfixedFileContentQStringList(&fileContentList, &fixedFileDefinition,
                                                                          compressLevel, record, column);
        const QString encoding = fixedFileDefinition.getEcoding();
        // The codec is looked up in this order: the definition's own, then one found by encoding
        // name, then UTF-8.
        codec = fixedFileDefinition.getCodec();
        if (!codec)
            codec = HexString::codecForEncodingName(encoding);
        // An encoding no codec knows: show the UTF-8 bytes and say so in the label.
        hexLabel = FieldAnalysis::hexLabel(codec ? encoding : QStringLiteral("UTF-8"));
        if (!codec)
            codec = QTextCodec::codecForName("UTF-8");
    }

    // The hex shown is the parsed value re-encoded with the codec, not the record's stored bytes.
    const QString parsed = FieldAnalysis::shownParsedValue(field.type, formatted);
    const QString hex = StringToHexStringWithEnCode(parsed, codec, true);
    QList<QStringList> rows = FieldAnalysis::rows(field, raw, parsed, hexLabel, hex);

    ViewingWindow::showNonModal(new DialogShowTableFieldCheck(&rows, this), title);
}

// Returns at once when updateOrBlcokCheck() reports true. Otherwise it collects counts, the index
// header and newline facts into one Input. Header lines are passed only for line-record files, ini
// names and configured footer rows only for CSV and FIXED, and the row-count line only for FIXED.
void MainWindow::on_pushButtonOpenFile_2_clicked()
{
    if (updateOrBlcokCheck())
        return;

    FileCheckReport::Input in;
    in.fileType = currentOpenFileType;
    in.recordCount = fileContentList.size();
    in.footerCount = fileFooterList.size();
    in.indexHeader = indexFileHeaderMap;
    in.indexEntryCount = indexFileDataList.size();
    in.newLineType = newLineType;
    in.lastLineHasNewLine = lastLineHasNewLine;
    if (isLineRecordFile(currentOpenFileType))
        in.headerLines = fileHeaderList;
    if (currentOpenFileType == FileType::CsvFile) {
        in.iniFileName = csvFileDefinition.getFileIni();
        in.iniGroupName = csvFileDefinition.getFileNameWithCount();
        in.configuredFooterRows = csvFileDefinition.getEndIgnoreRow();
    } else if (currentOpenFileType == FileType::FixedFile) {
        in.iniFileName = fixedFileDefinition.getFileIni();
        in.iniGroupName = fixedFileDefinition.getFileNameWithVersion();
        in.configuredFooterRows = fixedFileDefinition.getEndIgnoreRow();
        in.rowCountLine = fixedFileDefinition.getRowcountcheckrow();
    }

    // A result of kind Nothing shows no message at all.
    const FileCheckReport::Result result = FileCheckReport::build(in);
    if (result.kind == FileCheckReport::Result::Nothing)
        return;
    // The text quotes header lines of the data file: always plain text.
    ModalRunner::showPlainMessage(this, QMessageBox::Information, result.title, result.text);
}
