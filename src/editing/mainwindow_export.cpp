// Export of the open file (the export command and its chooser, CSV, HTML and xlsx),
// the open-in-spreadsheet command and the screenshot of the main window.

#include "frame/mainwindow.h"

#include <functional>
#include <memory>

#include <QFileInfo>
#include <QPixmap>
#include <QTableWidget>
#include <QTextCodec>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "editing/dialogchooseexporttype.h"
#include "editing/exportformats.h"
#include "editing/exporttable.h"
#include "editing/fixedwidthcsv.h"
#include "editing/textexport.h"
#include "editing/xlsxexport.h"
#include "frame/dialogmytip.h"
#include "frame/mainwindow_progress.h"
#include "frame/modalrunner.h"
#include "frame/screenshotfile.h"
#include "frame/unfinishedwritequestion.h"
#include "model/filewrites.h"
#include "model/fixedrecordtext.h"
#include "model/logcategories.h"
#include "model/replacedfile.h"
#include "model/storedrecord.h"
#include "model/textslices.h"
#include "model/utils.h"

namespace
{
const char kExportBusyText[] = "正在进行数据导出,请稍后再操作...(按Esc键可取消)";
const char kExportStoppedText[] = "已取消数据导出,没有写入任何文件...";
const char kReplaceFailedText[] = "覆盖文件失败,目标文件可能正在被占用...";

// The encoding of a text export: UTF-8 when asked, else the open file's own
// (GB18030 for OFD files, the code page in force for a DBF table, the layout's for
// the others). A layout encoding without a codec falls back to UTF-8.
QTextCodec *exportCodec(const MainWindow *w, bool utf8)
{
    QTextCodec *utf8Codec = QTextCodec::codecForName("UTF-8");
    if (utf8)
        return utf8Codec;
    if (w->currentOpenFileType == FileType::OfdFile)
        return w->ofdCodec;
    if (w->currentOpenFileType == FileType::DbfFile && w->dbfTable.textCodec())
        return w->dbfTable.textCodec();
    QString name;
    switch (w->currentOpenFileType) {
    case FileType::CsvFile:
        name = w->csvFileDefinition.getEcoding();
        break;
    case FileType::FixedFile:
        name = w->fixedFileDefinition.getEcoding();
        break;
    case FileType::DbfFile:
        name = w->dbfFileDefinition.getEcoding();
        break;
    default:
        break;
    }
    QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLocal8Bit());
    return codec ? codec : utf8Codec;
}

// A workbook part beyond 4 GB needs the zip64 extensions; they are used only when
// the sheet may come near that size (about 60 bytes of markup per cell, and the
// values, which may grow by half from the file's encoding to UTF-8).
bool workbookNeedsZip64(const ExportRange &range, int columns, qint64 fileBytes, int totalRecords)
{
    const qint64 records = range.size();
    const qint64 dataBytes = totalRecords > 0 ? fileBytes * records / totalRecords : 0;
    const qint64 estimate = records * (40 + qint64(columns) * 60) + dataBytes * 2;
    return estimate > qint64(3) * 1024 * 1024 * 1024;
}

// What a DBF export stopped by a changed file leaves, before the changed-file message.
QString dbfChangedStop()
{
    return MainWindow::tr("数据导出已停止,没有写入任何文件:");
}

// `reason` is the system's text of the failure; a cause the program knows is said
// in its own words, as a failed save says it.
QString textExportFailed(const QString &reason)
{
    QString text = QStringLiteral("数据导出失败,请重试");
    if (!reason.isEmpty())
        text += QStringLiteral("(") + FileWrites::failureReasonOfText(reason) + QStringLiteral(")");
    return text;
}
// The bytes a shown value of a fixed-width record stands for: its field's bytes
// (fields counted in bytes only).
template <typename Layout>
QByteArray fixedWidthStoredBytes(const Layout &layout, QTextCodec *codec, const QByteArray &record, int column,
                                 const QString &shown)
{
    const auto fields = layout.getFieldList();
    if (column < 0 || column >= fields.size())
        return QByteArray();
    const int begin = fields.at(column).getRowBeginIndex();
    const int length = fields.at(column).getLength();
    if (begin < 0 || length < 0 || record.size() < begin + length)
        return QByteArray();
    return TextSlices::shownBytes(codec, record.mid(begin, length), shown);
}

// Tells the export the file's encoding and the stored bytes of its values, so that
// a CSV in that encoding keeps bytes that are no text as they are.
void setStoredBytesOfOpenFile(MainWindow *w, ExportTable &table)
{
    switch (w->currentOpenFileType) {
    case FileType::OfdFile: {
        QTextCodec *codec = w->ofdCodec;
        table.storedCodec = codec;
        table.storedBytes = [w, codec](int record, int column, const QString &shown) {
            if (record < 0 || record >= w->fileContentList.size())
                return QByteArray();
            return fixedWidthStoredBytes(w->ofdFileDefinition, codec,
                                         StoredRecord::plain(w->fileContentList.at(record), w->compressLevel), column,
                                         shown);
        };
        break;
    }
    case FileType::FixedFile: {
        QTextCodec *codec = w->fixedFileDefinition.getCodec();
        if (!codec)
            break;
        table.storedCodec = codec;
        const bool countsCharacters = w->fixedFileDefinition.getFieldlengthtype() == 1;
        // Fields counted in characters: where the characters of the record last
        // asked for start, found once for all its values.
        struct Starts
        {
            int record = -1;
            QVector<int> starts;
        };
        auto last = std::make_shared<Starts>();
        table.storedBytes = [w, codec, countsCharacters, last](int record, int column, const QString &shown) {
            if (record < 0 || record >= w->fileContentList.size())
                return QByteArray();
            const QByteArray bytes = StoredRecord::plain(w->fileContentList.at(record), w->compressLevel);
            if (!countsCharacters)
                return fixedWidthStoredBytes(w->fixedFileDefinition, codec, bytes, column, shown);
            const auto fields = w->fixedFileDefinition.getFieldList();
            if (column < 0 || column >= fields.size())
                return QByteArray();
            if (last->record != record) {
                last->starts = FixedRecordText::characterStarts(codec, bytes);
                last->record = record;
            }
            const auto &field = fields.at(column);
            const QByteArray own =
                FixedRecordText::fieldBytes(bytes, last->starts, field.getRowBeginIndex(), field.getLength());
            return own.isEmpty() ? QByteArray() : TextSlices::shownBytes(codec, own, shown);
        };
        break;
    }
    case FileType::DbfFile: {
        QTextCodec *codec = w->dbfTable.textCodec();
        table.storedCodec = codec;
        table.storedBytes = [w, codec](int record, int column, const QString &shown) {
            // The record is the one whose values were just taken: no read.
            if (!w->dbfRowIndexHash.contains(record) || !w->dbfTable.seek(w->dbfRowIndexHash.value(record)))
                return QByteArray();
            return TextSlices::shownBytes(codec, w->dbfTable.record().storedText(column), shown);
        };
        break;
    }
    default:
        break;
    }
}
} // namespace

ExportTable MainWindow::exportTableOfOpenFile()
{
    ExportTable table;
    switch (currentOpenFileType) {
    case FileType::OfdFile:
        table = ExportColumns::forOfd(ofdFileDefinition);
        break;
    case FileType::FixedFile:
        table = ExportColumns::forFixed(fixedFileDefinition);
        break;
    case FileType::CsvFile: {
        QStringList header;
        for (int c = 0; c < tableWidget->columnCount(); ++c) {
            const QTableWidgetItem *item = tableWidget->horizontalHeaderItem(c);
            header << (item ? item->text() : QString());
        }
        table = ExportColumns::forCsv(header, csvFieldIsNumber);
        break;
    }
    case FileType::DbfFile:
        table = ExportColumns::forDbf(dbfFileDefinition, dbfNumberTypeList);
        break;
    default:
        return table;
    }
    table.values = [this](int record) { return formattedRecordValues(record); };
    setStoredBytesOfOpenFile(this, table);
    return table;
}

bool MainWindow::exportTargetRefused(const QString &path)
{
    if (ExportFormats::isSameFile(path, currentOpenFilePath)) {
        statusBar_disPlayMessage(tr("不能导出到当前打开的文件,请选择其他文件名..."));
        return true;
    }
    const QFileInfo target(path);
    if (target.exists() && (target.isDir() || !target.isWritable())) {
        // Why, as a failed save says it: a folder at the name, a read-only file
        // system, no permission.
        const QString reason = FileWrites::openFailureReason(path, QString());
        statusBar_disPlayMessage(tr(kReplaceFailedText)
                                 + (reason.isEmpty() ? QString() : QStringLiteral("(") + reason + QStringLiteral(")")));
        return true;
    }
    return false;
}

bool MainWindow::unfinishedWriteSettled(const QString &path)
{
    QString settled;
    const bool goesOn = UnfinishedWriteQuestion::settle(this, path, &settled);
    if (!settled.isEmpty())
        statusBar_disPlayMessage(settled);
    return goesOn;
}

void MainWindow::on_pushButtonExport_clicked()
{
    if (updateOrBlcokCheck())
        return;
    if (currentOpenFileType == FileType::NoFile)
        return;
    if (currentOpenFileType == FileType::OfdIndexFile) {
        statusBar_disPlayMessage(tr("索引数据不支持导出"));
        return;
    }
    if (!isRecordFile(currentOpenFileType))
        return;

    const bool tooManyRows = excelMaxRowCount < recordCountOfOpenFile();
    DialogChooseExportType dialog(currentOpenFileType, pageCount, currentPage, tooManyRows, this);
    dialog.setModal(true);
    ModalRunner::exec(&dialog);
    const int scope = dialog.getExportType();
    const bool utf8 = dialog.getUtf8() == 1;
    const int fileType = dialog.getExportFileType();
    if (scope == ExportType::None) {
        statusBar_disPlayMessage(tr("没有选择有效的导出方案,导出取消..."));
        return;
    }

    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Export, tr(kExportBusyText));
    const int page = scope == ExportType::CurrentPage ? currentPage : 0;
    const QString proposed =
        ExportFormats::proposedPath(currentOpenFilePath, currentOpenFileType, fileType, utf8, scope, currentPage);
    // The dialog completes a name typed without a suffix and asks before replacing
    // the file it names, so the path it returns is the one the user confirmed.
    const QString path = ModalRunner::getSaveFileName(this, tr("选择数据导出保存路径"), proposed,
                                                      ExportFormats::filterText(fileType),
                                                      ExportFormats::suffix(fileType));
    if (path.isEmpty()) {
        busy.end();
        statusBar_disPlayMessage(tr("取消导出..."));
        return;
    }
    if (exportTargetRefused(path))
        return;

    if (fileType == ExportFileType::Xlsx) {
        openXlsxAfterSave = false;
        // A started save job holds the busy state until its finished slot.
        save2Xlsx(path, page);
    } else if (fileType == ExportFileType::Html) {
        save2Html(path, page, utf8);
    } else if (ExportFormats::isCsvType(fileType)) {
        save2Csv(path, page, fileType, utf8);
    } else {
        statusBar_disPlayMessage(tr("暂不支持的导出类型"));
    }
}

namespace
{
// What a text export writes into its file, once the frame below has opened it.
using TextWriter = std::function<TextExport::Outcome(QIODevice *file, QTextCodec *codec, const ExportTable &table,
                                                     const ExportRange &range, TaskProgress *progress,
                                                     TextExport::ChangedValues *changed)>;

// The frame of both text exports: the records of the page in the chosen encoding,
// written beside the target and put in its place only when complete (a failed or
// cancelled export leaves an existing file of that name as it was), the progress
// and the outcome in the status bar, with the values that did not go out as they
// are.
void runTextExport(MainWindow *w, const QString &path, int page, bool utf8, const TextWriter &write,
                   bool forBrowsers = false)
{
    const ExportTable table = w->exportTableOfOpenFile();
    const ExportRange range = ExportRange::of(w->recordCountOfOpenFile(), page, w->pageRowSize);
    QTextCodec *codec = exportCodec(w, utf8);
    // A page in an encoding browsers do not know is written in UTF-8.
    if (forBrowsers && !TextExport::htmlCodec(codec))
        codec = QTextCodec::codecForName("UTF-8");
    // A write of the file in place that did not finish is said before it is written over.
    if (!w->unfinishedWriteSettled(path))
        return;
    WaitCursor cursor;
    // A link at the path stays a link: the file it leads to is replaced.
    FileWrites::NewFileAt file(FileWrites::followLinks(path));
    if (!file.open()) {
        w->statusBar_disPlayMessage(textExportFailed(file.reason()));
        return;
    }
    WindowTaskProgress progress(w, [](qint64 done) {
        return MainWindow::tr("文件导出中,请勿进行其他操作,已导出%1行").arg(done);
    });
    TextExport::ChangedValues changed = TextExport::ChangedValues::forOutput(codec);
    DbfReadWatch watch(w->dbfTableOfOpenFile(), &progress);
    const TextExport::Outcome outcome = write(file.device(), codec, table, range, watch.progress(), &changed);
    if (watch.fileChanged()) {
        file.cancel();
        cursor.hide();
        w->tellDbfFileChanged(dbfChangedStop());
        return;
    }
    if (outcome == TextExport::Outcome::Cancelled) {
        file.cancel();
        if (progress.stoppedByUser())
            w->statusBar_disPlayMessage(MainWindow::tr(kExportStoppedText));
        return;
    }
    // An export that was not committed leaves no file behind.
    if (outcome == TextExport::Outcome::WriteFailed) {
        const QString reason = FileWrites::writeFailureReason(*file.device());
        file.cancel();
        w->statusBar_disPlayMessage(textExportFailed(reason));
        return;
    }
    if (!file.commit()) {
        w->statusBar_disPlayMessage(textExportFailed(file.reason()));
        return;
    }
    w->statusBar_disPlayMessage(MainWindow::tr("数据成功导出到%1").arg(path) + changed.notice(table.titles)
                                + ReplacedFile::notice(file.accessNote()));
}
} // namespace

void MainWindow::save2Csv(QString path, int page, int separatorKind, bool utf8)
{
    const QChar separator = ExportFormats::csvSeparator(separatorKind);
    runTextExport(this, path, page, utf8,
                  [&](QIODevice *file, QTextCodec *codec, const ExportTable &table, const ExportRange &range,
                      TaskProgress *progress, TextExport::ChangedValues *changed) {
                      // Fixed-width records go out straight from their bytes.
                      std::unique_ptr<FixedWidthCsvLines> lines;
                      if (currentOpenFileType == FileType::OfdFile)
                          lines = std::make_unique<FixedWidthCsvLines>(ofdFileDefinition, codec, separator);
                      else if (currentOpenFileType == FileType::FixedFile)
                          lines = std::make_unique<FixedWidthCsvLines>(fixedFileDefinition, codec, separator);
                      if (!lines || !lines->isUsable() || lines->columnCount() != table.columnCount())
                          return TextExport::writeCsv(file, codec, table, range, separator, progress, changed);
                      const QString titleLine = TextExport::csvLine(table.titles, table.columnCount(), separator);
                      changed->titlesLost = !TextExport::encodesWhole(codec, titleLine);
                      const QByteArray head = codec->fromUnicode(titleLine);
                      auto appendLine = [&](int record, QByteArray &out) {
                          lines->append(StoredRecord::plain(fileContentList.at(record), compressLevel), out, record,
                                        changed);
                      };
                      return TextExport::writeCsvLines(file, head, range, appendLine, progress);
                  });
}

void MainWindow::save2Html(QString path, int page, bool utf8)
{
    runTextExport(this, path, page, utf8,
                  [&](QIODevice *file, QTextCodec *codec, const ExportTable &table, const ExportRange &range,
                      TaskProgress *progress, TextExport::ChangedValues *changed) {
                      return TextExport::writeHtml(file, codec, TextExport::htmlTitle(path), table, range, progress,
                                                   changed);
                  },
                  true);
}

bool MainWindow::save2Xlsx(QString path, int page)
{
    const int total = recordCountOfOpenFile();
    const ExportRange range = ExportRange::of(total, page, pageRowSize);
    if (range.size() > excelMaxRowCount) {
        statusBar_disPlayMessage(tr("当前数据记录大于") + QString::number(excelMaxRowCount)
                                 + tr("行,请降低分页条数到1000000万行或者以下按分页导出Excel..."));
        return false;
    }
    save2XlsxFilePath = path;
    // A write of the file in place that did not finish is said before it is written over.
    if (!unfinishedWriteSettled(path))
        return false;
    const ExportTable table = exportTableOfOpenFile();

    WaitCursor cursor;
    const bool zip64 =
        workbookNeedsZip64(range, table.columnCount(), QFileInfo(currentOpenFilePath).size(), total);
    XlsxExport::Outcome outcome = XlsxExport::Outcome::Failed;
    XlsxExport::ReplacementCells replaced;
    bool stoppedByUser = false;
    if (xlsxDocument->begin(path, table, zip64)) {
        WindowTaskProgress progress(this, [this](qint64 done) {
            return tr("正在生成xlsx文件数据记录,已生成%1行").arg(done);
        });
        DbfReadWatch watch(dbfTableOfOpenFile(), &progress);
        outcome = XlsxExport::fill(*xlsxDocument, table, range, watch.progress(), &replaced);
        stoppedByUser = progress.stoppedByUser();
        if (watch.fileChanged()) {
            xlsxDocument->discard();
            cursor.hide();
            tellDbfFileChanged(dbfChangedStop());
            return false;
        }
    }
    save2XlsxNotice = replaced.notice(table.titles);
    if (outcome != XlsxExport::Outcome::Filled) {
        const QString reason = xlsxDocument->errorText();
        xlsxDocument->discard();
        // A cancelled export writes nothing; the window may be closing.
        if (outcome == XlsxExport::Outcome::Failed)
            statusBar_disPlayMessage(tr("数据导出写入到[%1]失败,请重试").arg(path) + QStringLiteral(":") + reason);
        else if (stoppedByUser)
            statusBar_disPlayMessage(tr(kExportStoppedText));
        return false;
    }

    statusBar_disPlayMessage(tr("数据生成完毕,正在写入xlsx文件,请耐心等待...(按Esc键可取消)"));
    cursor.hide();
    // The job holds the busy state (and the workbook) until save2XlsxFinished; the
    // command that called us leaves it to the job when it returns.
    BusyScope job(busyFlags(), BusyScope::Task | BusyScope::Export,
                  tr("正在进行数据导出写入到xlsx文件,请稍后再操作...(按Esc键可取消)"));
    save2XlsxError.clear();
    // The workbook is packed in one call that cannot be interrupted: a stop asked
    // meanwhile drops it before it replaces the target.
    stopPoolJobOnEscape(tr("正在取消数据导出,请稍候..."));
    save2XlsxWatcher->setFuture(QtConcurrent::run(this, &MainWindow::save2XlxsFile));
    poolJobBusy = std::move(job);
    return true;
}

bool MainWindow::save2XlxsFile()
{
    // Runs on the thread pool. It touches only the workbook and the error text,
    // which the GUI leaves alone while the busy state is set. No exception may leave
    // it: whoever waits for the job would get it.
    bool saved = false;
    try {
        saved = xlsxDocument->save(&poolJobStopped);
        save2XlsxError = saved ? QString() : xlsxDocument->errorText();
        if (saved)
            save2XlsxNotice += ReplacedFile::notice(xlsxDocument->accessNote());
    } catch (const std::exception &e) {
        xlsxDocument->discard();
        save2XlsxError = QStringLiteral("内存不足");
        qCWarning(lcEditing) << "xlsx export failed:" << e.what();
    }
    // The next export starts from an empty workbook, whatever the outcome.
    delete xlsxDocument;
    xlsxDocument = new XlsxWorkbookWriter();
    return saved;
}

void MainWindow::save2XlsxFinished()
{
    const bool stoppedByUser = endPoolJobEscape();
    poolJobBusy.end();
    if (save2XlsxWatcher->future().resultCount() == 0)
        return;
    const QString path = save2XlsxFilePath;
    if (!save2XlsxWatcher->result() && stoppedByUser && save2XlsxError.isEmpty()) {
        statusBar_disPlayMessage(tr(kExportStoppedText));
        return;
    }
    if (!save2XlsxWatcher->result()) {
        QString text = tr("数据导出写入到[%1]失败,请重试").arg(path);
        if (!save2XlsxError.isEmpty())
            text += QStringLiteral(":") + save2XlsxError;
        statusBar_disPlayMessage(text);
        return;
    }
    statusBar_disPlayMessage(tr("数据成功导出到:%1").arg(path) + save2XlsxNotice);
    if (!openXlsxAfterSave)
        return;
    statusBar_disPlayMessage(tr("使用系统默认程序打开文件:%1").arg(path) + save2XlsxNotice);
    if (!DesktopLauncher::instance()->openUrl(QUrl::fromLocalFile(path)))
        statusBar_disPlayMessage(tr("文件打开失败,请尝试手工打开~~~"));
}

void MainWindow::on_actionopeninexcel_triggered()
{
    if (updateOrBlcokCheck())
        return;
    if (currentOpenFileType == FileType::NoFile)
        return;
    if (currentOpenFileType == FileType::OfdIndexFile) {
        statusBar_disPlayMessage(tr("暂不支持在excel中打开OFD/类OFD索引文件..."));
        return;
    }
    if (!isRecordFile(currentOpenFileType))
        return;

    auto ask = [this](const QString &text, DialogMyTip::DefaultAnswer defaultAnswer) {
        return DialogMyTip::ask(this, tr("提示！"), text, defaultAnswer);
    };
    const char *question = "确定导出当前文件为xlsx并在Excel中打开么?\r\n使用此功能将在文件原始目录生成一个同名xlsx文件\r\n在Excel中你可以进行更为细致的数据统计分析或者编辑文件后再导入本工具";
    if (!ask(tr(question), DialogMyTip::YesByDefault)) {
        statusBar_disPlayMessage(tr("放弃在Excel中打开当前接口文件..."));
        return;
    }
    if (recordCountOfOpenFile() > excelMaxRowCount) {
        statusBar_disPlayMessage(tr("记录数大于") + QString::number(excelMaxRowCount)
                                 + tr("行,无法直接使用导出到excel并打开功能,请使用数据导出功能导出当前页后再查看..."));
        return;
    }

    const QString target = ExportFormats::spreadsheetPathBeside(currentOpenFilePath);
    // A workbook of that name may be one the user edited and means to import.
    if (QFileInfo::exists(target)
        && !ask(tr("文件[%1]已经存在,它可能是你编辑过等待导入的工作簿\r\n确定要用当前文件的数据覆盖它么?")
                    .arg(target),
                DialogMyTip::NoByDefault)) {
        statusBar_disPlayMessage(tr("放弃在Excel中打开当前接口文件..."));
        return;
    }
    if (exportTargetRefused(target))
        return;

    openXlsxAfterSave = true;
    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Export, tr(kExportBusyText));
    save2Xlsx(target, 0);
}

void MainWindow::on_actionscreen_triggered()
{
    // Taken before the save dialog opens, so that the dialog is not in the picture.
    const QPixmap pixmap = grab();
    const QString path = ModalRunner::getSaveFileName(this, tr("截图另存为"), ScreenshotFile::proposedPath(),
                                                      tr("PNG(*.png)"), QStringLiteral("png"));
    if (path.isEmpty()) {
        statusBar_disPlayMessage(tr("放弃保存截图..."));
        return;
    }
    QString accessNote;
    const QString failure = ScreenshotFile::save(pixmap.toImage(), path, &accessNote);
    statusBar_disPlayMessage(failure.isEmpty() ? tr("截图保存在:") + path + ReplacedFile::notice(accessNote)
                                               : tr("截图失败...") + failure);
}
