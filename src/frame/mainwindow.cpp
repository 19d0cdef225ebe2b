#include "frame/mainwindow.h"

#include <cstdlib>
#include <ctime>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextCodec>
#include <QTimer>

#include "editing/xlsxexport.h"
#include "frame/appsettings.h"
#include "frame/dialogmytip.h"
#include "frame/formfit.h"
#include "frame/mainwindow_progress.h"
#include "frame/mainwindow_ui.h"
#include "frame/msgtoast.h"
#include "frame/startupargs.h"
#include "loading/delimiterdetector.h"
#include "loading/ziparchive.h"
#include "model/logcategories.h"
#include "model/utils.h"
#include "view/charactertables.h"
#include "view/startuptips.h"

namespace {
const char *const kVersion = "V1.10.8";
}

MainWindow::MainWindow(int argc, char **argv, QWidget *parent) : QMainWindow(parent), ui(new Ui_MainWindow)
{
    mainWindowTitle = tr("Tavrello-") + QLatin1String(kVersion);
    zipFileInfoList = std::make_unique<ZipArchive::ListedEntries>();

    ofdCodec = QTextCodec::codecForName("GB18030");
    loadStartTime = QDateTime::currentDateTime();
    charsetDetector = LibUcd::init();
    xlsxDocument = new XlsxWorkbookWriter();
    supportCodecList = QStringList{QStringLiteral("GBK"),       QStringLiteral("GB2312"),   QStringLiteral("GB18030"),
                                   QStringLiteral("ISO-8859-1"), QStringLiteral("UTF-8"),    QStringLiteral("UTF-16"),
                                   QStringLiteral("UTF-16BE"),  QStringLiteral("UTF-16LE"), QStringLiteral("BIG5"),
                                   QStringLiteral("EUC-JP"),    QStringLiteral("EUC-KR"),   QStringLiteral("X-EUC-TW"),
                                   QStringLiteral("SHIFT_JIS")};
    autoSplitList = DelimiterDetector::defaultSeparators();

    ui->setupUi(this);
    setAcceptDrops(true);
    setWindowTitle(mainWindowTitle);

    // The DBF tools appear only while a DBF table is open.
    ui->menudbftools->menuAction()->setVisible(false);
    ui->lineTextText->setToolTip(tr("输入你要搜索的内容,数值类搜索请不要输入千位分隔符~~"));
    ui->framePage->hide();

    tableWidget = ui->tableWidget;
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    tableWidget->setFocus(Qt::OtherFocusReason);
    tableContextMenu = new QMenu(tableWidget);

    // The table's context-menu commands; the menu is assembled on each right-click.
    auto contextAction = [this](const char *text) { return new QAction(tr(text), this); };
    actionShowRowDetails = contextAction("查看此行记录");
    actionCopyWithoutTitle = contextAction("复制");
    actionCopyWithTitle = contextAction("复制(带字段标题)");
    actionShowMagnify = contextAction("放大镜");
    actionFieldAnalysis = contextAction("OFD/类OFD/字段定长字段合法分析");
    actionEditCompare = contextAction("将此行数据加入比对器");
    actionEditCompareBatch = contextAction("将选择的行批量加入比对器");
    actionModifyCell = contextAction("编辑光标所在单元格");
    actionModifyCellBatch = contextAction("批量编辑选中单元格");
    actionDeleteRowData = contextAction("从文件中删除光标所在行的整行记录");
    actionCopyRowData = contextAction("复制光标所在整行原始数据");
    actionAddRowDataPreviousRow = contextAction("将剪切板上的数据插入到此行上方");
    actionAddRowDataNextRow = contextAction("将剪切板上的数据插入到此行下方");
    actionAddRowDataEndRow = contextAction("将剪切板上的数据插入到文件尾");
    actionAddNewLineRowDataEndRow = contextAction("新增一行数据记录到文件尾");
    actionModifyRow = contextAction("编辑光标所在的整行数据");
    actionShowCharacter = contextAction("十六进制字符编码透视(乱码分析)");
    actionForceNumber = contextAction("对选择的列调整数据格式");
    actionShowQrcode = contextAction("使用二维码分享此单元格");
    // Every action is connected to the slot of its command by name, where that
    // slot exists (src/view/mainwindow_contextmenu.cpp); a new command needs
    // only its slot, never a second connect here.
    connectTableContextMenuActions();

    init_Others();
    dbfNumberTypeList = QList<int>{2, 5, 6, 8};
    connect(tableWidget->verticalScrollBar(), &QScrollBar::valueChanged, this, &MainWindow::acceptVScrollValueChanged);

    initStatusBar();
    load_Setting();
    if (defaultViewMode == 1)
        applyViewMode(1);
    applyPageSizeType(defaultPageSizeType);

    loadConfig(false);
    randomTips();

    Utils::setDefaultWindowFonts(this, true);
    Utils::setDefaultWindowFonts(statusLabelMessage, false);
    // The short values of the information frame (codes, layout file, file type,
    // date or section) are shown whole: their row is fitted again when one of
    // them changes.
    for (QLineEdit *edit : {ui->lineEditSendCode, ui->lineEditRecCode, ui->lineEditUseIni, ui->lineEditFileType,
                            ui->lineEditFileTransferDate}) {
        FormFit::showTextWhole(edit);
        connect(edit, &QLineEdit::textChanged, this, &MainWindow::fitInformationRows);
    }
    fitFormToFonts();
    FormFit::refitOnResize(ui->frameInfo, [this]() { fitInformationRows(); });
    // The boxes of the information frame may be narrower than a long name or
    // description at a larger font: a value set there shows its start. The path
    // box keeps showing its end, the file's name.
    for (QLineEdit *edit : ui->frameInfo->findChildren<QLineEdit *>()) {
        if (edit == ui->currentOpenFilePathLineText)
            continue;
        connect(edit, &QLineEdit::textChanged, edit, [edit]() {
            if (!edit->hasFocus())
                edit->setCursorPosition(0);
        });
    }
    repaint();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    pendingOpenFilePath = StartupArgs::pendingFileFromArguments(arguments, QCoreApplication::applicationFilePath());

    loadFileTimer = new QTimer(this);
    connect(loadFileTimer, &QTimer::timeout, this, &MainWindow::loadFileOnWindowisOpenOrDragEnter);
    loadFileTimer->start(100);

    save2XlsxWatcher = new QFutureWatcher<bool>();
    importFromXlsxWatcher = new QFutureWatcher<bool>();
    extractZipWatcher = new QFutureWatcher<bool>();
    connect(save2XlsxWatcher, &QFutureWatcher<bool>::finished, this, &MainWindow::save2XlsxFinished);
    connect(importFromXlsxWatcher, &QFutureWatcher<bool>::finished, this, &MainWindow::importFromXlsxFinished);
    connect(extractZipWatcher, &QFutureWatcher<bool>::finished, this, &MainWindow::extractZipFinished);
    connect(this, &MainWindow::signals_update_import_excel_status, this, &MainWindow::update_import_excel_status);
    connect(this, &MainWindow::signals_update_zip_extract_status, this, &MainWindow::update_zip_extract_status);
}

MainWindow::~MainWindow()
{
    // A pool job may still read or write our members: stop it and wait for it
    // before anything is torn down.
    forceStopTask = true;
    waitForPoolJobs();
    if (loadFileTimer)
        loadFileTimer->stop();

    delete ui;
    ui = nullptr;
    delete statusLabelRowsCount;
    statusLabelRowsCount = nullptr;
    delete statusLabelRowsAndCol;
    statusLabelRowsAndCol = nullptr;
    delete statusLabelMessage;
    statusLabelMessage = nullptr;
    delete tableWidget;
    tableWidget = nullptr;
    delete xlsxDocument;
    xlsxDocument = nullptr;
    delete loadFileTimer;
    loadFileTimer = nullptr;
    delete save2XlsxWatcher;
    save2XlsxWatcher = nullptr;
    delete importFromXlsxWatcher;
    importFromXlsxWatcher = nullptr;
    delete extractZipWatcher;
    extractZipWatcher = nullptr;
    LibUcd::clear(charsetDetector);
}

void MainWindow::fitFormToFonts()
{
    const Ui_MainWindow &f = *ui;
    fitInformationRows();
    FormFit::fitRow({{f.lineTextText}, {f.pushButtonPreSearch}, {f.pushButtonNextSearch}, {f.lineTextText_2},
                     {f.pushButtonColumnJump}, {f.pushButtonColumnJump_2}, {f.pushButtonRowJump},
                     {f.pushButtonRowJump2}, {f.pushButtonExport}});
    FormFit::fitHolderToLayout(f.layoutWidget2);
    fitStatusLabels();
}

void MainWindow::fitInformationRows()
{
    const Ui_MainWindow &f = *ui;
    // The rows end 11 pixels inside the frame, as designed (943 of 954); in a
    // wider window the boxes of the path, the names and the description take
    // the room.
    const int rowEnd = f.frameInfo->width() - 11;
    FormFit::fitRow({{f.currentOpenFilePathLineText}, {f.pushButtonOpenFile}}, rowEnd);
    FormFit::fitRow({{f.labelSendCode}, {f.lineEditSendCode}, {f.labelSendInfo}, {f.lineEditSenfInfo},
                     {f.labelRecCode}, {f.lineEditRecCode}, {f.labeTRecInfo}, {f.lineEditRecInfo}},
                    rowEnd);
    FormFit::fitRow({{f.labelUseIni}, {f.lineEditUseIni}, {f.labelFileType}, {f.lineEditFileType},
                     {f.labelFileDescribe}, {f.lineEditFileDescribe}, {f.labelFileTransferDate},
                     {f.lineEditFileTransferDate}, {f.pushButtonOpenFile_2}},
                    rowEnd);
}

bool MainWindow::event(QEvent *event)
{
    // A reload already in progress keeps the flag for the next activation, so a
    // change reported meanwhile is not lost.
    if (event->type() == QEvent::WindowActivate && configFileChangeFlag && !configLoadRunning) {
        qCDebug(lcFrame) << "配置已修改";
        // Cleared before the reload: the reload lets events through, and a new
        // report arriving then must trigger another reload, not be swallowed.
        configFileChangeFlag = false;
        loadConfig(true);
    }
    return QWidget::event(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const bool busy = loadingData || taskRunning || poolJobRunning();
    if (busy && !askWarningQuestion(tr("当前存在正在进行中的任务,确认要继续退出程序么？"), DialogMyTip::NoByDefault)) {
        event->ignore();
        return;
    }
    if (fileModified && !askWarningQuestion(tr("当前修改的文件还未保存,要放弃保存并退出工具么？"), DialogMyTip::NoByDefault)) {
        statusBar_disPlayMessage(tr("放弃退出工具,如果需要保存当前文件，可以使用Ctrl+S保存..."));
        event->ignore();
        return;
    }
    // Only a close that goes ahead stops the running work: a declined close leaves
    // the cancel flag clear and the DBF table open.
    if (busy) {
        forceStopTask = true;
        // The pool jobs use our members: the window must not go before they end.
        waitForPoolJobs();
        // Their results are of no use any more; nothing may pop up after the close.
        for (QFutureWatcher<bool> *watcher : {save2XlsxWatcher, importFromXlsxWatcher, extractZipWatcher}) {
            if (watcher)
                watcher->disconnect(this);
        }
    }
    // A loop of the GUI thread may still be on the stack below this handler (it
    // stops at its next progress point); the DBF table it may read is then closed
    // by the destructor, after that loop has returned.
    if (!loadingData && !taskRunning && dbfTable.isOpen())
        dbfTable.close();
    event->accept();
}

bool MainWindow::askWarningQuestion(const QString &text, DialogMyTip::DefaultAnswer defaultAnswer)
{
    return DialogMyTip::ask(this, tr("警告！"), text, defaultAnswer);
}

bool MainWindow::poolJobRunning() const
{
    for (const QFutureWatcher<bool> *watcher : {save2XlsxWatcher, importFromXlsxWatcher, extractZipWatcher}) {
        if (watcher && watcher->isRunning())
            return true;
    }
    return false;
}

void MainWindow::waitForPoolJobs()
{
    if (!poolJobRunning())
        return;
    WaitCursor cursor;
    for (QFutureWatcher<bool> *watcher : {save2XlsxWatcher, importFromXlsxWatcher, extractZipWatcher}) {
        if (watcher)
            watcher->waitForFinished();
    }
}

BusyFlags MainWindow::busyFlags()
{
    BusyFlags flags;
    flags.loadingData = &loadingData;
    flags.taskRunning = &taskRunning;
    flags.exportRunning = &exportRunning;
    flags.taskRunningMessage = &taskRunningMessage;
    flags.forceStopTask = &forceStopTask;
    flags.poolJob = &poolJobBusy;
    return flags;
}

bool MainWindow::updateOrBlcokCheck()
{
    if (loadingData) {
        statusBar_disPlayMessage(tr("正在加载数据,请稍后再使用该功能..."));
        return true;
    }
    if (taskRunning) {
        statusBar_disPlayMessage(taskRunningMessage);
        return true;
    }
    return false;
}

bool MainWindow::ignoreFileChangeAndOpenNewFile()
{
    if (!fileModified)
        return true;
    if (askWarningQuestion(tr("当前修改的文件还未保存，要放弃保存并读取新的文件么？"), DialogMyTip::NoByDefault))
        return true;
    statusBar_disPlayMessage(tr("放弃读取新文件,如果需要保存当前文件，可以使用Ctrl+S保存..."));
    return false;
}

bool MainWindow::loadConfig(bool notify)
{
    if (configLoadRunning)
        return false;
    configLoadRunning = true;
    configLoadFinished = false;
    // The names this reload answers for; a report arriving meanwhile sets the flag
    // again and is answered by the next reload.
    const QStringList changedFiles = modifyConfigList;

    // Built aside and swapped in at the end: while events are let through between
    // the loaders, the members keep the last complete configuration.
    QHash<QString, OFDCodeInfo> newCodeInfo;
    Dictionary newOfdDictionary;
    QMap<QString, QMap<QString, QString>> newTipDictionary;
    QHash<QString, QString> newIndexFileDefinition;
    QHash<QString, QString> newLikeIndexPrefix;
    QHash<QString, QString> newLikeDataPrefix;
    QList<ConfigFile<OFDFileDefinition>> newOfdConfigList;
    QHash<QString, int> newVersionIndex;
    QList<ConfigFile<CsvFileDefinition>> newCsvConfigList;
    QList<ConfigFile<FIXEDFileDefinition>> newFixedConfigList;
    QList<DbfFileConfig> newDbfConfigList;
    QHash<QString, Dictionary> newCommonDictionary;

    Utils::load_OFDCodeInfo(newCodeInfo);
    QCoreApplication::processEvents();
    Utils::load_OFDDictionary(newOfdDictionary);
    QCoreApplication::processEvents();
    Utils::load_OFDTipDictionary(newTipDictionary);
    QCoreApplication::processEvents();
    Utils::load_OFDIndexFileDefinition(newIndexFileDefinition);
    QCoreApplication::processEvents();
    Utils::load_OFDLikeFileDefinition(newLikeIndexPrefix, newLikeDataPrefix);
    QCoreApplication::processEvents();
    Utils::load_OFDDefinition(newOfdConfigList, newVersionIndex);
    QCoreApplication::processEvents();
    Utils::load_CSVDefinition(newCsvConfigList, newCommonDictionary, newTipDictionary);
    QCoreApplication::processEvents();
    Utils::load_FIXEDDefinition(newFixedConfigList, newCommonDictionary, newTipDictionary);
    QCoreApplication::processEvents();
    Utils::load_DBFDefinition(newDbfConfigList, newCommonDictionary, newTipDictionary);
    QCoreApplication::processEvents();

    ofdCodeInfo.swap(newCodeInfo);
    ofdDictionary = newOfdDictionary;
    tipDictionary.swap(newTipDictionary);
    ofdIndexFileDefinition.swap(newIndexFileDefinition);
    likeOFDIndexFilePrefix.swap(newLikeIndexPrefix);
    likeOFDDataFilePrefix.swap(newLikeDataPrefix);
    ofdConfigList.swap(newOfdConfigList);
    versionIndex.swap(newVersionIndex);
    csvConfigList.swap(newCsvConfigList);
    fixedConfigList.swap(newFixedConfigList);
    dbfConfigList.swap(newDbfConfigList);
    commonDictionary.swap(newCommonDictionary);

    configLoadFinished = true;
    configLoadRunning = false;

    if (notify && isIndexOrRecordFile(currentOpenFileType)) {
        qCDebug(lcFrame) << changedFiles;
        const QString openLayoutFile = ui->lineEditUseIni->text();
        if (!openLayoutFile.isEmpty() && changedFiles.contains(openLayoutFile)) {
            const QString message = tr("配置文件发生了更新,F5刷新加载当前打开的文件,以使用最新的配置解析...");
            statusBar_disPlayMessage(message);
            Toast::showMsg(message, ToastTime::ConfigChanged, ToastType::Information, this);
        }
    }
    return true;
}

void MainWindow::getConfigFileChange(bool flag, QStringList modifyConfigList)
{
    configFileChangeFlag = flag;
    this->modifyConfigList = modifyConfigList;
}

AppSettings MainWindow::settingsOfWindow() const
{
    AppSettings settings;
    settings.compressLevel = compressLevel;
    settings.defaultViewMode = defaultViewMode;
    settings.defaultNewFileMode = defaultNewFileMode;
    settings.defaultPageSizeType = defaultPageSizeType;
    settings.enableFieldCheck = enableFieldCheck;
    settings.standFontSize = standFontSize;
    return settings;
}

void MainWindow::load_Setting()
{
    AppSettings settings = settingsOfWindow();

    const QString path = SettingsFile::settingsFilePath(Utils::getConfigPath());
    const SettingsFile::ReadResult result = SettingsFile::readOrCreate(path, settings, QFontDatabase().families());
    if (result == SettingsFile::ReadResult::NotWritable)
        qCWarning(lcFrame) << "无法创建设置文件" << path;

    compressLevel = settings.compressLevel;
    defaultViewMode = settings.defaultViewMode;
    defaultNewFileMode = settings.defaultNewFileMode;
    defaultPageSizeType = settings.defaultPageSizeType;
    enableFieldCheck = settings.enableFieldCheck;
    standFontSize = settings.standFontSize;
    if (!settings.firstUIFont.isEmpty())
        firstUIFontGlobal = settings.firstUIFont;
    if (!settings.firstRareCharactersFont.isEmpty())
        firstRareCharactersFontGlobal = settings.firstRareCharactersFont;
    setStandFontSize();
}

void MainWindow::setStandFontSize()
{
    fontSizeStand = SettingsFile::fontSizeStyle(standFontSize);
}

void MainWindow::applyViewMode(int viewMode)
{
    if (viewMode == 1) {
        ui->frameInfo->hide();
        ui->viewMode->setText(tr("标准视图"));
    } else {
        ui->frameInfo->show();
        ui->viewMode->setText(tr("精简视图"));
    }
}

void MainWindow::applyPageSizeType(int pageSizeType)
{
    pageRowSize = SettingsFile::pageRowSizeForType(pageSizeType);
    ui->labelPageSize->setText(SettingsFile::pageSizeLabelForType(pageSizeType));
    FormFit::fitHolderToLayout(ui->layoutWidget2);
}

void MainWindow::init_Others()
{
    tipsList = StartupTips::buildTipsList(Utils::getConfigPath());
    specialCharacterHash = CharacterTables::specialCharacterHash();
    gb18030PUAHash = CharacterTables::gb18030PUAHash();
}

void MainWindow::randomTips()
{
    // The C generator is seeded here once; the game of the about dialog draws from it.
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    statusBar_disPlayMessage(StartupTips::randomTipText(tipsList));
}

void MainWindow::stopPoolJobOnEscape(const QString &stoppingText)
{
    poolJobStopped = false;
    poolJobEscape.reset(new EscapeKeyWatch(this, [this, stoppingText]() {
        poolJobStopped = true;
        statusBar_disPlayMessage(stoppingText);
    }));
}

bool MainWindow::endPoolJobEscape()
{
    poolJobEscape.reset();
    return poolJobStopped.exchange(false);
}
