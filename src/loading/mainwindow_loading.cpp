// The open-file road of the main window: initFile and the entry points that lead
// to it (pending-file timer, open dialog, path box, F5), and the per-file reset.

#include "frame/mainwindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>

#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "frame/plaintext.h"
#include "frame/unfinishedwritequestion.h"
#include "loading/dialogchoosefiletype.h"
#include "loading/filesniffer.h"
#include "loading/loadclockpause.h"
#include "loading/openfileroute.h"
#include "loading/reasonscolumns.h"
#include "model/logcategories.h"
#include "model/utils.h"
#include "view/recordwalk.h"

namespace {

QList<QStringList> csvNamePatterns(const MainWindow &w)
{
    QList<QStringList> patterns;
    for (const ConfigFile<CsvFileDefinition> &config : w.csvConfigList) {
        QStringList names;
        for (const CsvFileDefinition &definition : config.definitions)
            names << definition.getFileName();
        patterns << names;
    }
    return patterns;
}

QList<QStringList> fixedNamePatterns(const MainWindow &w)
{
    QList<QStringList> patterns;
    for (const ConfigFile<FIXEDFileDefinition> &config : w.fixedConfigList) {
        QStringList names;
        for (const FIXEDFileDefinition &definition : config.definitions)
            names << definition.getFileName();
        patterns << names;
    }
    return patterns;
}

} // namespace

void MainWindow::clear_OldData(bool keepDbfFilter, bool keepDbfTrim)
{
    indexFileHeaderMap.clear();
    indexFileDataList.clear();
    ofdFooterLine.clear();
    importExcelContentList.clear();
    likeOFDFileDescribe.clear();
    lastLineHasNewLine = true;
    fileHeaderList.clear();
    fileContentList.clear();
    fileContentArena.reset(); // after the records that point into it
    fileFooterList.clear();
    fileLinesAsRead = LinesAsRead();
    primaryKeyHash.clear();
    primaryItemList.clear();
    if (dialogShowPrimaryCheck)
        getSignalsClosePrimaryCheck();
    if (dbfTable.isOpen())
        dbfTable.close();
    if (!keepDbfFilter)
        dbfDataFilter = 0;
    if (!keepDbfTrim)
        dbfSpaceTrimType = 0;
    ui->menudbftools->menuAction()->setVisible(false);
    dbfRowIndexHash.clear();
    renderedRows.clear();
    compareData.clear();
    columnMaxLength.clear();
    csvFieldIsNumber.clear();
    lastSelectedColumn = 0;
    currentTableRow = 0;
    currentTableColumn = 0;
    firstNotNumberRow = 0;
    pageCount = 1;
    currentPage = 1;
    ui->framePage->hide();
    for (QPushButton *button : { ui->pushButtonPageFirst, ui->pushButtonPagePrevious, ui->pushButtonPageNext,
                                 ui->pushButtonPageLast })
        button->setEnabled(true);
}

void MainWindow::beginFileLoad(const QString &path, bool keepDbfFilter, bool keepDbfTrim, bool keepZipFlag)
{
    loadStartTime = QDateTime::currentDateTime();
    currentOpenFileType = FileType::NoFile;
    currentOpenFilePath = path;
    ui->currentOpenFilePathLineText->setText(path);
    // Taken before the file is read: a change during the load counts too.
    openFileStamp = FileStamp::of(path);
    fileModified = false;
    clear_OldData(keepDbfFilter, keepDbfTrim);
    clear_Display_Info();
    clear_Table_Info();

    currentOpenFileName = FileNameParts::fromPath(path).fileName;
    if (!keepZipFlag)
        fileFromZip = false;
    setWindowTitle(mainWindowTitle + QLatin1Char('-') + currentOpenFileName);
}

void MainWindow::loadStoppedByUser()
{
    // Nothing of the file stays: no half-loaded table, no records kept in memory,
    // and no name of it in the title or the path box, as after closing a file.
    closeCurrentFile();
    setWindowTitle(mainWindowTitle);
    statusBar_disPlayMessage(tr("已取消文件加载..."));
}

void MainWindow::takeLoadedLines(LoadedRecords lines)
{
    fileHeaderList = lines.headerLines;
    // The records first: they may point into the arena that goes with them.
    fileContentList = std::move(lines.records);
    fileContentArena = std::move(lines.arena);
    fileFooterList = lines.footerLines;
    ofdFooterLine = lines.ofdFooterLine;
    ofdFooterLineNumber = lines.ofdFooterLineNumber;
    lastLineHasNewLine = lines.lastLineHasNewLine;
    fileLinesAsRead = lines.asRead;
    // What tells a later save whether the file still holds the bytes loaded.
    openFileStamp.setContent(lines.asRead.wholeFile);
}

void MainWindow::adoptOfdFile(const OFDFileDefinition &layout, LoadedRecords lines)
{
    ofdFileDefinition = layout;
    takeLoadedLines(std::move(lines));
    currentOpenFileType = FileType::OfdFile;
    init_OFDTable();
}

void MainWindow::adoptFixedFile(const FIXEDFileDefinition &layout, LoadedRecords lines)
{
    fixedFileDefinition = layout;
    takeLoadedLines(std::move(lines));
    currentOpenFileType = FileType::FixedFile;
    init_FIXEDTable();
}

void MainWindow::adoptCsvFile(const CsvFileDefinition &layout, const QStringList &titles, LoadedRecords lines)
{
    csvFileDefinition = layout;
    takeLoadedLines(std::move(lines));
    currentOpenFileType = FileType::CsvFile;
    init_CSVTable(titles);
}

void MainWindow::adoptIndexFile(const QHash<QString, QString> &header, const QStringList &entries)
{
    indexFileHeaderMap = header;
    indexFileDataList = entries;
    currentOpenFileType = FileType::OfdIndexFile;
    init_display_OFDIndexTable();
}

void MainWindow::initFile(QString path, bool keepDbfFilter, bool keepDbfTrim, bool keepZipFlag)
{
    const OpenFileRoute early = OpenFileRoute::beforeSniff(FileNameParts::fromPath(path).fileName);
    // Nothing may open a FIFO, socket or device: the first read would wait for ever.
    const QString notRegular = OpenFileRoute::notRegularFileRefusal(path);
    // A zip archive first asks which of its files to open, while the open file is
    // still there: declining the chooser leaves it as it was.
    if (configLoadFinished && early.action == OpenFileRoute::OpenZip && notRegular.isEmpty()) {
        openZipArchive(path, keepDbfFilter, keepDbfTrim, keepZipFlag);
        return;
    }

    loadStartTime = QDateTime::currentDateTime();
    currentOpenFileType = FileType::NoFile;
    currentOpenFilePath = path;
    ui->currentOpenFilePathLineText->setText(path);
    statusBar_disPlayMessage(tr("文件加载中..."));

    if (!configLoadFinished) {
        statusBar_disPlayMessage(tr("正在加载配置,稍后再拖入文件试试..."));
        return;
    }

    beginFileLoad(path, keepDbfFilter, keepDbfTrim, keepZipFlag);

    if (early.action == OpenFileRoute::Refuse) {
        statusBar_disPlayMessage(early.message);
        currentOpenFileType = FileType::NoFile;
        return;
    }
    if (!notRegular.isEmpty()) {
        statusBar_disPlayMessage(notRegular);
        return;
    }
    // A write of the file in place that did not finish is said before it is read.
    QString settled;
    bool goesOn = true;
    {
        LoadClockPause waiting(loadStartTime);
        goesOn = UnfinishedWriteQuestion::settle(this, path, &settled);
    }
    if (!goesOn) {
        statusBar_disPlayMessage(settled);
        return;
    }
    if (!settled.isEmpty()) {
        // Put back as the user chose: that is the file read.
        openFileStamp = FileStamp::of(path);
        statusBar_disPlayMessage(settled);
    }

    OpenFileRouteInput input;
    input.path = path;
    SniffResult sniff;
    if (FileSniffer::sniffFile(charsetDetector, path, supportCodecList, &sniff)) {
        newLineType = sniff.newLineType;
        input.newLineType = sniff.newLineType;
        input.wideUnicode = sniff.wideUnicode;
        qCDebug(lcLoading) << "文件编码探测" << sniff.detectedCharset << "->" << sniff.charset
                 << (sniff.codecFallback ? "(无此编码,按UTF-8分析)" : "");
        if (sniff.newLineType == FileSniffer::CRLF)
            qCDebug(lcLoading) << "分析文件换行符为CRLF";
        else if (sniff.newLineType == FileSniffer::LF)
            qCDebug(lcLoading) << "分析文件换行符为LF";
        else if (sniff.newLineType == FileSniffer::CR)
            qCDebug(lcLoading) << "分析文件换行符为CR";
    }
    // A file that cannot be read keeps the previous line-ending code, but it is not
    // refused on that stale code: the loader reports that it cannot read it.
    input.ofdIndexFileDefinition = ofdIndexFileDefinition;
    input.likeOFDDataFilePrefix = likeOFDDataFilePrefix;
    input.likeOFDIndexFilePrefix = likeOFDIndexFilePrefix;
    input.csvFileNamePatterns = csvNamePatterns(*this);
    input.fixedFileNamePatterns = fixedNamePatterns(*this);

    const OpenFileRoute route = OpenFileRoute::decide(input);
    for (const QString &line : route.logs)
        qCDebug(lcLoading).noquote() << line;
    if (route.likeDescribeSet)
        likeOFDFileDescribe = route.likeOFDFileDescribe;

    if (route.info.kind != OfdInfoFrame::None) {
        ui->lineEditSendCode->setText(route.info.senderCode);
        ui->lineEditRecCode->setText(route.info.receiverCode);
        ui->lineEditFileTransferDate->setText(route.info.transferDate);
        ui->lineEditFileType->setText(route.info.fileType);
        ui->lineEditSenfInfo->setText(ofdCodeInfo.value(route.info.senderCode).getName());
        ui->lineEditRecInfo->setText(ofdCodeInfo.value(route.info.receiverCode).getName());
        if (route.info.kind == OfdInfoFrame::DataFile) {
            ui->labelFileTransferDate->setText(tr("传递日期:"));
        } else {
            ui->lineEditFileDescribe->setText(route.info.indexDescribe);
            ui->lineEditFileDescribe->setToolTip(plainToolTip(route.info.indexDescribe));
        }
    }

    switch (route.action) {
    case OpenFileRoute::Refuse:
        statusBar_disPlayMessage(route.message);
        break;
    case OpenFileRoute::OpenZip: // taken before the file was sniffed
        break;
    case OpenFileRoute::LoadDbf:
        load_dbfFile();
        break;
    case OpenFileRoute::LoadOfdData:
        load_ofdDataFile(route.ofdType, route.sender, route.receiver);
        break;
    case OpenFileRoute::LoadOfdIndex:
        load_ofdIndexFile();
        break;
    case OpenFileRoute::LoadCsv:
        load_csvFile(route.csvMatches);
        break;
    case OpenFileRoute::LoadFixed:
        load_fixedFile(route.fixedMatches);
        break;
    case OpenFileRoute::AskCsvOrFixed: {
        DialogChooseFileType dialog(this);
        dialog.setWindowTitle(tr("打开的文件文件名匹配到了两种文件大类型,请确认"));
        dialog.setModal(true);
        {
            LoadClockPause waiting(loadStartTime);
            ModalRunner::exec(&dialog);
        }
        const int chosen = dialog.getFileType();
        if (chosen == FileType::CsvFile)
            load_csvFile(route.csvMatches);
        else if (chosen == FileType::FixedFile)
            load_fixedFile(route.fixedMatches);
        else
            statusBar_disPlayMessage(tr("放弃读取!"));
        break;
    }
    case OpenFileRoute::AutoDelimiter:
        load_autoDelimiterFile();
        break;
    }

    // Whatever happened in the loader, a file that did not load says so.
    if (currentOpenFileType == FileType::NoFile && statusLabelMessage->text().isEmpty())
        statusBar_disPlayMessage(tr("文件读取失败,请检查文件是否存在以及是否有读取权限..."));

    // The threads a search shares its walk with, and a DBF table's memory for them,
    // are readied once the window is idle after the open, not while the file opens
    // (making a thread costs the window's thread about a millisecond on a busy
    // machine) nor when the first search has started (it would then make them
    // itself, while it walks): a user's first search finds them waiting.
    if (isRecordFile(currentOpenFileType)) {
        constexpr int kIdleAfterOpenMs = 50;
        QTimer::singleShot(kIdleAfterOpenMs, this, [this]() {
            if (isRecordFile(currentOpenFileType))
                RecordWalk::prepareSharing(dbfTableOfOpenFile());
        });
    }
}

void MainWindow::layoutFaultCauseTable(int causeColumn)
{
    QTableWidget *table = tableWidget;
    table->setSelectionBehavior(tableSelectionBehavior);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setDefaultSectionSize(tableRowHeight);
    table->setWordWrap(true);
    // A few pixels beyond the contents, so that a title that just fits is not
    // cut short by the rounding of its glyph widths.
    const int slack = 4;
    QVector<int> widths;
    for (int column = 0; column < causeColumn; ++column) {
        table->resizeColumnToContents(column);
        widths << table->columnWidth(column) + slack;
    }
    // Long file names, descriptions and messages would push the cause, the column
    // the table is for, off the screen. Room is kept for a vertical scroll bar,
    // which the wrapped rows may bring. (The viewport itself is laid out later.)
    int available = table->contentsRect().width()
        - table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    if (!table->verticalHeader()->isHidden())
        available -= table->verticalHeader()->sizeHint().width();
    if (table->isVisible())
        widths = ReasonsColumns::fitBeforeCause(widths, available);
    for (int column = 0; column < causeColumn; ++column)
        table->setColumnWidth(column, widths.at(column));
    // What a narrowed column cannot show whole ends in "…" and shows whole as a tooltip.
    table->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    for (int column = 0; column < causeColumn; ++column) {
        if (QTableWidgetItem *header = table->horizontalHeaderItem(column))
            header->setToolTip(header->text());
        for (int row = 0; row < table->rowCount(); ++row) {
            if (QTableWidgetItem *item = table->item(row, column))
                item->setToolTip(plainToolTip(item->text()));
        }
    }
    table->setColumnWidth(causeColumn, ReasonsColumns::CauseWidth);
    table->horizontalHeader()->setSectionResizeMode(causeColumn, QHeaderView::Stretch);
    table->resizeRowsToContents();
    faultCauseColumn = causeColumn;
}

void MainWindow::loadFileOnWindowisOpenOrDragEnter()
{
    if (pendingOpenFilePath.isEmpty())
        return;
    if (!ignoreFileChangeAndOpenNewFile())
        return;
    const QString path = pendingOpenFilePath;
    pendingOpenFilePath.clear();
    BusyScope loading(busyFlags(), BusyScope::Loading);
    initFile(path, false, false, false);
}

void MainWindow::open_file_Dialog()
{
    if (!ignoreFileChangeAndOpenNewFile())
        return;
    if (updateOrBlcokCheck())
        return;
    // Busy while the dialog is open; a zip extraction started by the load keeps
    // the window busy until it ends.
    BusyScope busy(busyFlags(), BusyScope::Task);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!currentOpenFilePath.isEmpty() && currentOpenFilePath.contains(QLatin1Char('/')))
        folder = currentOpenFilePath.left(currentOpenFilePath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString file = ModalRunner::getOpenFileName(this, tr("打开"), folder, tr("所有文件(*.*)"));
    if (!file.isEmpty()) {
        BusyScope loading(busyFlags(), BusyScope::Loading);
        initFile(file, false, false, false);
    }
}

void MainWindow::on_fileOpen_triggered()
{
    open_file_Dialog();
}

void MainWindow::on_pushButtonOpenFile_clicked()
{
    open_file_Dialog();
}

void MainWindow::on_actionsss_triggered()
{
    if (!ignoreFileChangeAndOpenNewFile())
        return;
    if (updateOrBlcokCheck())
        return;
    if (currentOpenFilePath.isEmpty())
        return;
    BusyScope loading(busyFlags(), BusyScope::Loading);
    initFile(currentOpenFilePath, false, false, fileFromZip);
}

void MainWindow::on_currentOpenFilePathLineText_returnPressed()
{
    statusBar_disPlayMessage(QString());
    QString text = ui->currentOpenFilePathLineText->text();
    if (text.isEmpty()) {
        statusBar_disPlayMessage(tr("你可以复制文件路径到路径框后回车读取文件..."));
        return;
    }
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2);
    const QString notRegular = OpenFileRoute::notRegularFileRefusal(text);
    if (!notRegular.isEmpty() && !QFileInfo(text).isDir()) {
        statusBar_disPlayMessage(notRegular);
        return;
    }
    if (!Utils::isFileExist(text)) {
        statusBar_disPlayMessage(QLatin1Char('[') + text
                                 + tr("}不是一个有效的文件路径,你可以复制文件路径到路径框后回车读取文件..."));
        return;
    }
    // Refused, the open file stays: the box names it again, not the path typed.
    if (!ignoreFileChangeAndOpenNewFile() || updateOrBlcokCheck()) {
        ui->currentOpenFilePathLineText->setText(currentOpenFilePath);
        return;
    }
    // A zip extraction started by the load keeps the window busy until it ends.
    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Loading);
    initFile(text, false, false, false);
}
