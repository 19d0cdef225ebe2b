#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <atomic>
#include <functional>
#include <memory>

#include <QAbstractItemView>
#include <QByteArray>
#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "checks/primarykeycheck.h"
#include "frame/busyscope.h"
#include "frame/dialogmytip.h"
#include "loading/libucd.h"
#include "loading/loadedrecords.h"
#include "model/configfile.h"
#include "model/csvfiledefinition.h"
#include "model/dbffileconfig.h"
#include "model/dbffiledefinition.h"
#include "model/dbfrowmap.h"
#include "model/dbftable.h"
#include "model/dictionary.h"
#include "model/fieldisnumber.h"
#include "model/filestamp.h"
#include "model/filetype.h"
#include "model/fixedfiledefinition.h"
#include "model/linesasread.h"
#include "model/ofdcodeinfo.h"
#include "model/ofdfiledefinition.h"
#include "view/cellsearchfilter.h"
#include "view/filteredwalk.h"
#include "view/tablewalk.h"

struct AppSettings;
class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QEvent;
class QLabel;
class QMenu;
class QResizeEvent;
class QTableWidget;
class QTextCodec;
class QTimer;
class Ui_MainWindow;
class DialogShowPrimaryCheck;
struct ExportTable;
class XlsxWorkbookWriter;
class OFDFaultCause;
struct matchIndex;
class FaultCause;
class RecordArena;
class EscapeKeyWatch;
struct dbfMatchInfo;
namespace ZipArchive
{
struct ListedEntries;
}

// The one main window. It is one class whose methods live in the folder of the
// subsystem they belong to (src/loading/mainwindow_loading*.cpp, src/view/...,
// src/checks/..., ...); the frame itself (construction, settings, configuration
// hand-over, busy guard, close and tear-down) is src/frame/mainwindow.cpp.
//
// Every data member is declared once below, with its default. Members are public:
// the methods of every subsystem share them, and tests set them up directly.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(int argc, char **argv, QWidget *parent = nullptr);
    ~MainWindow() override;

    // ---- frame (src/frame/mainwindow.cpp) ----
public:
    // Busy guard: true (refusal text already in the status bar) while a file loads
    // or a long task runs; the calling command must return at once.
    bool updateOrBlcokCheck();
    // True when the open file may be replaced: nothing unsaved, or the user agreed
    // to discard the edits.
    bool ignoreFileChangeAndOpenNewFile();
    // Reloads every layout INI file of the configuration folder. Returns false
    // (and loads nothing) when a reload is already running.
    bool loadConfig(bool notify);
    // Reads Setting.ini into the settings members and the font globals, writing the
    // file with defaults when it is missing.
    void load_Setting();
    // The settings members as Setting.ini holds them (the fonts left at their defaults).
    AppSettings settingsOfWindow() const;
    void setStandFontSize();
    // Shows or hides the information frame for view mode 0/1 and names the view action.
    void applyViewMode(int viewMode);
    // Sets pageRowSize and the page label for a page-size type 0..4 (others as 0).
    void applyPageSizeType(int pageSizeType);
    // Fits the information frame, the tool row, the paging row (widgets at fixed
    // places) and the status bar's labels to their texts in the fonts in force,
    // after every font pass over the window.
    void fitFormToFonts();
    // The two rows of the information frame, fitted again whenever one of their
    // short values changes.
    void fitInformationRows();
    // Start-up tips and the two character tables.
    void init_Others();
    // Puts a random start-up tip (or the late-night notice) into the status bar.
    void randomTips();
    // True while a thread-pool job (zip extraction, xlsx import, xlsx export) runs.
    bool poolJobRunning() const;
    // Blocks until every thread-pool job of this window has finished.
    void waitForPoolJobs();
    // Runs a modal yes/no DialogMyTip titled "警告！"; true only for "是". A
    // question whose "是" loses or deletes data defaults to "否".
    bool askWarningQuestion(const QString &text, DialogMyTip::DefaultAnswer defaultAnswer);
    // The busy members below, for a BusyScope to set and clear:
    //     BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Cursor, text);
    BusyFlags busyFlags();

public slots:
    void getConfigFileChange(bool flag, QStringList modifyConfigList);

signals:
    // Progress of the pool jobs; emitted on pool threads, handled on the GUI thread.
    // Connect them queued (the automatic type), never blocking: closing the window
    // waits on the GUI thread for the jobs to end.
    void signals_update_import_excel_status();
    void signals_update_zip_extract_status();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // ---- status bar (src/view/mainwindow_statusbar.cpp) ----
public:
    void initStatusBar();
    void statusBar_disPlayMessage(QString text);
    void statusBar_display_rowsCount(int rows);
    void statusBar_display_rowsCount(int rows, QString extra);
    void statusBar_display_rowsAndCol(int line, int column, int length);
    // The position field's text for no cell ("文件内0行0列").
    void statusBar_clear_rowsAndCol();
    // Where the value of the table cell (row, column) of the open file lies in its
    // source file, in the position field; the text for no cell when it has no place
    // there (no file, or a column without a field).
    void statusBar_display_cellPosition(int row, int column);
    // The same for the one selected cell; the text for no cell unless exactly one is
    // selected. After anything that may put other records under the selection.
    void statusBar_display_selectedCellPosition();
    void statusBar_clear_statusBar();
    // The count and position labels never cut their texts; the message label,
    // whose whole text is also its tooltip, gives them the room they need beyond
    // their designed widths. After every text change of the two and every font pass.
    void fitStatusLabels();
    void clear_Table_Info();
    void clear_Display_Info();

public slots:
    void copyMessage();
    void gotoFirstNotNumber();
    void showMessage_customContextMenuRequested(const QPoint &pos);

    // ---- frame commands: drop, close file, tips list, links, about, new window
    //      (src/frame/mainwindow_commands.cpp) ----
public:
    // Forgets the open file: no file open afterwards, the table and info frame empty.
    void closeCurrentFile();
    // Before a command drops unsaved edits without opening another file; true to go on.
    bool confirmDiscardEditsOnClose();
    // Starts another instance of the program, with a file to open when not empty.
    void startNewInstance(const QString &filePath);
public slots:
    void on_actionnewWindow_triggered();
    void on_actioncloseFile_triggered();
    void on_actiontipslist_triggered();
    void on_actionwebsite_triggered();
    void on_actionmanual_triggered();
    void on_actionAboutQt_triggered();
protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // ---- preferences and the about dialogs (src/frame/mainwindow_preferences.cpp) ----
public:
    // Switches the records in memory to another compression level (0: plain),
    // keeping every edit. False (nothing changed) when it was cancelled: the window
    // is closing, or the user pressed Escape.
    bool convertStoredRecords(int newLevel);
public slots:
    void on_actionpreference_triggered();
    void on_aboutOpen_triggered();
    void on_actionaboutAuthor_triggered();

    // ---- loading (src/loading/mainwindow_loading.cpp, mainwindow_loading_*.cpp) ----
public:
    // The one road every opened file takes: resets the per-file state, refuses what
    // cannot be read, sniffs line ending and charset and hands the file to its loader.
    void initFile(QString path, bool keepDbfFilter, bool keepDbfTrim, bool keepZipFlag);
    // Resets the per-file state before a load and when a file is closed.
    void clear_OldData(bool keepDbfFilter, bool keepDbfTrim);
    // The first step of a load, once the configuration is there: forgets the open
    // file (per-file state, info frame, table) and takes `path` as the file's path,
    // name and window title.
    void beginFileLoad(const QString &path, bool keepDbfFilter, bool keepDbfTrim, bool keepZipFlag);
    // The hand-over every loader ends with once its record pass is complete: the
    // layout and the lines become the open file's and its first page is shown.
    // (The tests' window fixture opens records through these as well.)
    void adoptOfdFile(const OFDFileDefinition &layout, LoadedRecords lines);
    void adoptFixedFile(const FIXEDFileDefinition &layout, LoadedRecords lines);
    void adoptCsvFile(const CsvFileDefinition &layout, const QStringList &titles, LoadedRecords lines);
    void adoptIndexFile(const QHash<QString, QString> &header, const QStringList &entries);
    // Takes the lines as the open file's record store; the kind and the table are
    // left alone (a load cancelled by closing the window keeps its lines this way).
    // A load stopped with Escape: the window is left with no file open.
    void loadStoppedByUser();
    void takeLoadedLines(LoadedRecords lines);
    void open_file_Dialog();
    // OFD and OFD-like data files (src/loading/mainwindow_loading_ofd.cpp): header
    // pass, layout choice, record pass with line repair, then init_OFDTable.
    void load_ofdDataFile(QString type, QString sender, QString receiver);
    static bool compareOFDData(const OFDFileDefinition &a, const OFDFileDefinition &b);
    // DBF tables (src/loading/mainwindow_loading_dbf.cpp): opens the table, picks its
    // DBF configuration, builds the row map of the record filter, then init_DBFTable.
    void load_dbfFile();
    static bool compareDBFData(const dbfMatchInfo &a, const dbfMatchInfo &b);
    // Turns the main table into the table of reasons why no layout fits.
    void display_OFDFaultCause(QString iniName, QList<OFDFaultCause> faults);
    // The look every reasons table shares, once its cells are filled: read-only,
    // wrapped, the columns before the cause sized to their contents but narrowed
    // where the cause column (the last, stretched) would not show at least
    // ReasonsColumns::CauseWidth pixels, the rows sized to their contents.
    void layoutFaultCauseTable(int causeColumn);
    // FIXED files (src/loading/mainwindow_loading_fixed.cpp): tests the layouts whose
    // name pattern fits, reads the file with the first that fits, or shows the reasons.
    void load_fixedFile(QList<matchIndex> matches);
    void load_fixedFileData();
    void display_FIXEDFaultCause(QList<FaultCause> faults);
    // OFD index files (src/loading/mainwindow_loading_index.cpp).
    void load_ofdIndexFile();
    // CSV files (src/loading/mainwindow_loading_csv.cpp): tests the layouts whose name
    // pattern fits and reads the file with the first that fits, or shows the reasons.
    void load_csvFile(QList<matchIndex> list);
    bool checkCSVVersion(CsvFileDefinition def, QString line);
    void display_CSVFaultCause(QList<FaultCause> faults);
    // Reads the file with csvFileDefinition (FileType::CsvFile already set), then init_CSVTable.
    void load_csvFileData(QStringList titles);
    // The automatic delimiter engine for a file no layout claims by its name.
    void load_autoDelimiterFile();
    // Zip archives (src/loading/mainwindow_loading_zip.cpp): the entry chooser, then
    // the extraction job on the thread pool; its end opens the extracted file. The
    // open file is given up (beginFileLoad with the flags of initFile) only once an
    // entry is chosen or the archive cannot be listed: declining keeps it.
    void openZipArchive(const QString &path, bool keepDbfFilter, bool keepDbfTrim, bool keepZipFlag);
    // Starts the extraction job with the zip members as they stand; busy until its end.
    void startZipExtraction();
    bool extractFileFromZipFile();
    // After an extraction that kept files differing from their entries: asks whether
    // to replace them (no by default). True when a replacing extraction has started.
    bool replaceKeptZipFiles(const QStringList &kept);
    // The path below zipExtractDir that the chosen entry is extracted to.
    QString chosenZipEntryExtractedName() const;
public slots:
    void loadFileOnWindowisOpenOrDragEnter();
    void on_fileOpen_triggered();
    void on_pushButtonOpenFile_clicked();
    void on_actionsss_triggered();
    void on_currentOpenFilePathLineText_returnPressed();
    void extractZipFinished();
    void update_zip_extract_status();

    // ---- view (src/view/mainwindow_view.cpp) ----
public:
    void init_OFDTable();
    void init_CSVTable(QStringList titles);
    void init_FIXEDTable();
    void init_DBFTable();
    void init_display_OFDIndexTable();
    void display_OFDTable(bool refresh);
    void display_CSVTable();
    void display_FIXEDTable(bool refresh);
    void display_DBFTable();
    // Renders the rows of the render window with the display method of the open kind.
    void displayRowsOfOpenFile();
    void reCalculateTableBeginAndEnd();
    bool dbfColIsNumber(int column);
    void clear_Table_Contents();
    void pageJump(int page, int rowHint);
    // Shows page `page` with cell (row, column) current, scrolled to it as from the
    // page's top (or its bottom): where setCurrentCell after pageJump(page, -2 or
    // -1) leaves it, but with the rows laid out once, around the cell.
    void pageJumpToCell(int page, int row, int column, bool fromBottom);
    bool showPageRows(int &page);
    // Shows page `page` with its scroll bars at these values, its rows laid out once.
    void pageJumpToScroll(int page, int vertical, int horizontal);
    // Lays out the rows the view shows on a page just made (showPageRows), scrolled
    // while rowLayoutHeld was set: none of its rows count as laid out, wherever the
    // window of the last page was.
    void layOutRowsOfNewPage();
    // The rows page `page` of the open file has (the last page may have fewer).
    int rowsOfPage(int page) const;
    // From now until endPoolJobEscape (the job's finished slot), Escape on the
    // window sets poolJobStopped and shows `stoppingText`.
    void stopPoolJobOnEscape(const QString &stoppingText);
    // Ends the watch; true when the user asked the job to stop.
    bool endPoolJobEscape();
    // The common start of the commands that work on the records of the open file: false
    // (having said why where there is something to say) while a task runs, when no
    // record file is open, or for an OFD index file.
    bool recordCommandMayStart();
    // True when the open file has records to walk; otherwise says so and returns false.
    bool hasRecordsToWalk(bool downwards);
    // Records of the open file: the stored records of an OFD, CSV or FIXED file,
    // the view rows (after the record filter) of a DBF table; 0 for other kinds.
    int recordCountOfOpenFile() const;
    // Absolute (0-based) record index of a row of the table on the current page.
    int recordIndexOfTableRow(int tableRow) const;
    // The open DBF table, whose records are read from its file as they are asked
    // for; null for the other kinds, whose records are in memory.
    DbfTable *dbfTableOfOpenFile();
    // Whether the open DBF table's file changed since it was opened, looked at
    // now; false for the other kinds.
    bool openDbfFileChanged();
    // Tells that the open DBF table's file changed since it was opened: `stopped`
    // (what did not happen, such as "搜索已停止:") and the changed-file message go
    // to the status bar, and to a message box where they are seen whole at any
    // font size. With `everyTime` false the box is shown only when none has told
    // it since the table was opened (for what runs by itself, such as the sum of
    // a selection).
    void tellDbfFileChanged(const QString &stopped, bool everyTime = true);
    // Rows per page for a table of `columns` columns (the configured size, reduced
    // for very wide layouts); sets pageRowSize and returns true when it was reduced.
    bool applyEffectivePageRowSize(int columns);
    // The configured page size while a reduced one is in force (0: not reduced).
    int pageRowSizeReducedFrom = 0;
    int pageRowSizeReducedTo = 0;

public slots:
    void acceptVScrollValueChanged(int value);
    void on_pushButtonPageFirst_clicked();
    void on_pushButtonPagePrevious_clicked();
    void on_pushButtonPageNext_clicked();
    void on_pushButtonPageLast_clicked();
    void on_pushButtonGo_clicked();
    // Enter in the page box: the jump of "跳转".
    void on_pageText_returnPressed();
    // DBF record filters, trimming and code pages; view mode, column widths and
    // selection behaviour (src/view/mainwindow_dbfview.cpp).
    void on_actionalldata_triggered();
    void on_actionnotdelete_triggered();
    void on_actionjustdelete_triggered();
    void on_actionleftright_triggered();
    void on_actionleft_triggered();
    void on_actionright_triggered();
    void on_actionIBM437_triggered();
    void on_actionIBM850_triggered();
    void on_actionIBM866_triggered();
    void on_actionWindows1250_triggered();
    void on_actionWindows1251_triggered();
    void on_actionWindows1252_triggered();
    void on_actionGB18030_GB2312_triggered();
    void on_actionBig5_triggered();
    void on_actionShift_JIS_triggered();
    void on_viewMode_triggered();
    void on_actionautcolwidth_triggered();
    void on_actiontableSelectionBehaviorMenu_triggered();

protected:
    void resizeEvent(QResizeEvent *event) override;

    // ---- record, source-line and column jumps, selection statistics
    //      (src/view/mainwindow_navigation.cpp), cell search (mainwindow_search.cpp)
    //      and copying cells (mainwindow_copy.cpp) ----
public:
    // direction 0 leftwards, 1 rightwards from lastSelectedColumn.
    void columnJump(int direction);
    // Makes record `index` (0-based, absolute) current in the current column,
    // changing the page first when it lies on another one.
    void gotoRecordIndex(int index);
    // Upwards or downwards through every page from the current cell.
    void searchCells(bool downwards);
    // The byte test that tells the records a search for `text` must decode.
    CellSearchFilter cellSearchFilter(const QString &text) const;
    // What tells the searches of the table's cells apart (cell text, missing
    // required fields, invisible characters); the walk and where it lands are shared.
    struct TableSearch
    {
        bool downwards = true;
        QString busyText;
        // Disables (false) and enables again (true) the commands of the search.
        std::function<void(bool enabled)> enableCommands;
        // No hit: true makes the start cell current again, or, when the walk left
        // its page, the last cell walked at the end of the file (cell (0, 0) of
        // page 1 upwards); false leaves the table where the walk ended.
        bool landWhenNotFound = true;
        // Status-bar text of a hit at an absolute record index and a column; when
        // empty, the description of the cell found stays.
        std::function<QString(qint64 record, int column)> hitText;
        QString notFoundText;
        // The most rows the matcher is asked to tell from their bytes at once.
        int skipRows = TableWalk::kSkipRows;
    };
    // Walks from the current cell with the matcher. At the edge of the file in
    // the search's direction it says so and does not start; a walk stopped
    // because the window is closing leaves the busy state as it is.
    void searchTable(const TableSearch &search, TableWalk::RowMatcher &matcher);
    // Shows where a search ended (a walk not stopped).
    void landAfterSearch(const TableSearch &search, const TableWalk::Start &start, const TableWalk::Result &result);
    // searchTable with a value matcher that decodes only the records `skip` lets
    // through (FilteredWalk::skipThrough a byte test of walkedRecords()).
    void searchTableThrough(TableSearch search, const FilteredWalk::Skip &skip, TableWalk::ValueMatcher::Decode decode,
                            TableWalk::ValueMatcher::Test test);
    // The open file's records as a search's byte test reads them.
    FilteredWalk::Records walkedRecords();
    void copyToClipboard(bool withTitle);
public slots:
    void on_pushButtonRowJump_clicked();
    void on_pushButtonRowJump2_clicked();
    void on_pushButtonColumnJump_clicked();
    void on_pushButtonColumnJump_2_clicked();
    void on_pushButtonPreSearch_clicked();
    void on_pushButtonNextSearch_clicked();
    // Enter in the search box: the downward search.
    void on_lineTextText_returnPressed();
    // Enter in the jump box: the record jump for a number, else the column
    // search rightwards (the box takes record numbers and field names alike).
    void on_lineTextText_2_returnPressed();
    void on_tableWidget_itemSelectionChanged();
    void copyToClipboardWithoutTitle();
    void copyToClipboardWithTitle();
    void on_actioncopy_triggered();

    // ---- row details, row comparer, magnifier, character code view
    //      (src/view/mainwindow_dialogs.cpp) and the table's context menu
    //      (src/view/mainwindow_contextmenu.cpp) ----
public:
    // Per character "[" + character + ":" + hex + "]" joined by "-", or all bytes
    // as hex pairs separated by blanks; a null codec encodes as UTF-8.
    QString StringToHexStringWithEnCode(QString text, QTextCodec *codec, bool perCharacter);
    // Codec and name of the open file's encoding for the character code view;
    // UTF-8 when the recorded encoding names no available codec (that name is
    // then put into *missingName, "未指定" for no name; else it is left empty).
    QTextCodec *currentFileCodecForCharacterView(QString *name, QString *missingName);
    // Formatted values of one record (0-based absolute index) of the open file,
    // decoded through its layout by file kind; empty for no record or another kind.
    // Searches, checks, reports and the compare store all read records this way.
    QStringList formattedRecordValues(int record);
    // The fields of an open OFD or FIXED file (empty for other kinds), and the
    // formatted value of one of them in a record (0-based absolute index).
    QList<PositionedFieldDefinition> positionedFieldsOfOpenFile() const;
    QString formattedPositionedValue(int record, int column);
    // Titles ("数据行号" first) and field types of the open layout for the compare view.
    void compareTitlesAndTypes(QStringList *titles, QStringList *types);
    // Fills tableContextMenu for a right-click at pos (table viewport coordinates);
    // false when no menu is to be shown.
    bool buildTableContextMenu(const QPoint &pos);
    // Connects the context-menu actions to the slots of this window that exist.
    void connectTableContextMenuActions();
public slots:
    void showRowDetails();
    void on_tableWidget_cellDoubleClicked(int row, int column);
    void editCompareData();
    void on_actionsOpenCompare_triggered();
    void on_actionClearCompare_triggered();
    void showMagnify();
    void showCharacter();
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);

    // ---- checks (src/checks/mainwindow_checks.cpp) ----
public:
    // Adds column -> message for every required field this decoded record of the
    // open file leaves empty; separatorKind 0 joins messages with "\r\n", others with ";".
    void checkRowFieldResult(QStringList &row, QMap<int, QString> &failures, int separatorKind);
    // Required-field and invisible-character searches (src/checks/mainwindow_checksearch.cpp):
    // direction 1 downwards, 0 upwards; mode 0 invisible characters, 1 with ASCII blanks and controls.
    void checkRowFieldSearch(int direction);
    bool invisibleCharactersCheck(QString text);
    void invisibleCharactersCheckUp(int mode);
    void invisibleCharactersCheckDown(int mode);
    void searchInvisibleCharacters(bool downwards, int mode);
public slots:
    void on_actionprefieldcheck_triggered();
    void on_actionnextfieldcheck_triggered();
    void on_actioninvisibleCharactersCheck1_triggered();
    void on_actioninvisibleCharactersCheck2_triggered();
    void on_actionactionasciiCharactersCheck1_triggered();
    void on_actionactionasciiCharactersCheck2_triggered();
    // Field legality analysis of the current cell and the file check summary
    // (src/checks/mainwindow_analysis.cpp).
    void showOFDOrFixedFiledAnalysis();
    void on_pushButtonOpenFile_2_clicked();
    // Rule list window and the required-field report (src/checks/mainwindow_reports.cpp).
    void on_actioncurrentfilechekrule_triggered();
    void on_actionexpcheckresult_triggered();
    void getFieldExportConfig(QMap<QString, int> config);
    // Opens a further rule editor window (src/checks/mainwindow_ruleeditor.cpp).
    void on_action_fieldcheckconfigtools_triggered();

public:
    // The options dialog of the check reports; the options chosen go to `slot`.
    void showReportOptions(void (MainWindow::*slot)(QMap<QString, int>));

    // ---- primary-key check (src/checks/mainwindow_primarycheck.cpp) ----
public:
    // Checks every record of the open file for a key seen before. Mode 0 shows the
    // conflicts in the result window; mode 1 writes them to a report at path (type
    // 0 HTML, any other text) and with openChoice 1 opens it.
    void primaryCheck(int mode, QString path, int type, int openChoice);
    // The refusals of both primary-key commands, each with its message: false when
    // the check may not run, else true with the key fields of the open layout.
    bool primaryCheckMayStart(QList<int> *keyFields);
public slots:
    void on_actionprimaryKeyCheck_triggered();
    void on_actionprimarkKeyCheckExport_triggered();
    void getPrimaryExportConfig(QMap<QString, int> config);
    // The result window closes (or is to be closed): it is let go of.
    void getSignalsClosePrimaryCheck();
    // From the result window: type 1 go to record row1, type 2 compare records row1
    // and row2 (numbers from 1).
    void getActionFromPrimaryCheckTools(int type, int row1, int row2);

    // ---- editing (src/editing/mainwindow_editing.cpp) ----
public:
    // An OFD/OFD-like file, or a FIXED file whose layout counts lengths in bytes.
    bool isEditableFileOpen() const;
    // Codec the records of an open OFD or FIXED file are encoded with, else nullptr.
    QTextCodec *editCodec() const;
    // A private copy of stored record `index`, uncompressed; *ok false (and an empty
    // array) when the index is outside the store or the record cannot be uncompressed.
    QByteArray editableRecord(int index, bool *ok = nullptr) const;
    // Puts a rewritten record back at `index`, compressed at compressLevel when that is not 0.
    void storeEditedRecord(int index, const QByteArray &record);
    // Replaces the comparer's entry of record `index` (0-based) with its current values, if it has one.
    void refreshCompareRecord(int index);
    // Title = base title + "-" + file name + suffix (never accumulating); file marked modified.
    void setModifiedWindowTitle(const QString &suffix);
    // The steps every change of the record store ends with, once the records are
    // stored: forget table row renderedTableRow (-1: clear every cell and rendered
    // row), redisplay, refresh the comparer entries of changedRecords, show message
    // (unless empty), rebuild the title with titleSuffix and mark the file modified.
    void afterEveryEdit(const QList<int> &changedRecords, int renderedTableRow, const QString &message,
                        const QString &titleSuffix);
    // While a primary-key result window is open: marks its result stale and shows
    // message; true when it did.
    bool markPrimaryCheckStale(const QString &message);
    bool isPrimaryKeyField(int field) const;
public slots:
    void on_actionedit_triggered();
    void on_actionedit2_triggered();
    void showModifyCell();
    void showModifyCellBatch();
    void showMoaifyRow();

    // ---- records coming and going: raw-record clipboard, paste, blank record,
    //      deletion (src/editing/mainwindow_records.cpp) ----
public:
    // where: -1 paste above the first selected record, 1 below it, 0 at the end of
    // the file, 2 one blank record at the end.
    void addNewRowData(int where);
    // Rewrites the record-count line of the header for the current record count.
    void reCalculateFileCountLine();
    // The steps after records were inserted or removed: the record-count line,
    // and what was found by record number is forgotten.
    void recordCountChanged();
public slots:
    void copyRowData();
    void addRowDataPreviousRow();
    void addRowDataNextRow();
    void addRowDataEndRow();
    void addNewLineRowDataEndRow();
    void deleteRowDataFromFileAndTable();

    // ---- the OFD header and end-line editor (src/editing/mainwindow_headerfooter.cpp)
    //      and the number format of CSV columns (src/editing/mainwindow_columnformat.cpp) ----
public slots:
    void on_actioneditheaderfooter_triggered();
    void getNewHeaderAndFooter(QStringList header, QStringList footer);
    void forceNumber();

    // ---- import from xlsx (src/editing/mainwindow_import.cpp) and QR codes of
    //      cells (src/editing/mainwindow_qrcode.cpp) ----
public slots:
    void on_actionimportfromexcel_triggered();
    // The import job on the thread pool: reads the open layout and
    // importExcelFilePath, writes importExcelRowCount as it goes and the two import
    // lists and importExcelQuestion at its end. True when the workbook gave records
    // without a fault.
    bool importFromExcel();
    void update_import_excel_status();
    void importFromXlsxFinished();
    void showQrcode();

    // ---- saving (src/editing/mainwindow_save.cpp) ----
public:
    // An OFD/OFD-like file, or a FIXED file whose layout counts lengths in bytes.
    bool openFileIsSavable() const;
    // Writes the open file to path (Save as: no backup).
    void saveOFDOrFixedFile(QString path);
    // Writes the open file to path; with backupPath not empty the file at path is
    // kept under that name once the new content is complete. True when saved.
    bool saveOFDOrFixedFileWithBackup(const QString &path, const QString &backupPath);
public slots:
    void on_actionSave_triggered();
    void on_actionSaveAS_triggered();

    // ---- export, open in a spreadsheet and the window's screenshot
    //      (src/editing/mainwindow_export.cpp) ----
public:
    // The records of the open file as every export writes them: titles, numeric
    // columns and the layout decoder of its kind.
    ExportTable exportTableOfOpenFile();
    // Refuses a target an export may not write (the open file itself, or a file
    // that cannot be replaced), saying why; true when refused.
    bool exportTargetRefused(const QString &path);
    // Says a write in place of the file at `path` that did not finish and puts
    // back what the user chooses (UnfinishedWriteQuestion); false when the export
    // is to stop (the reason in the status bar).
    bool unfinishedWriteSettled(const QString &path);
    // The records of page `page` (0: all) as a CSV file with the separator of the
    // export type separatorKind, or as an HTML table; in the open file's encoding
    // unless utf8. The outcome goes to the status bar.
    void save2Csv(QString path, int page, int separatorKind, bool utf8);
    void save2Html(QString path, int page, bool utf8);
    // Fills xlsxDocument with the records of page `page` (0: all) and starts the save
    // job on the thread pool; true when the job started (it then holds the busy
    // state until save2XlsxFinished).
    bool save2Xlsx(QString path, int page);
    // The save job (pool thread): writes xlsxDocument and replaces it by an empty one.
    bool save2XlxsFile();
public slots:
    void save2XlsxFinished();
    void on_pushButtonExport_clicked();
    void on_actionopeninexcel_triggered();
    void on_actionscreen_triggered();

    // ---- tools ----
public:
public slots:
    // The tool windows (src/tools/mainwindow_tools.cpp): OK markers, time stamps and
    // the OFD test-file generator of the File menu.
    void on_actionOKTools_triggered();
    void on_actionmtime_triggered();
    void on_actioncreatenewofdfile_triggered();

    // ================= data members =================
public:
    // ---- form and widgets ----
    Ui_MainWindow *ui = nullptr;
    QString mainWindowTitle;
    QLabel *statusLabelRowsCount = nullptr;
    QLabel *statusLabelRowsAndCol = nullptr;
    QLabel *statusLabelMessage = nullptr;
    QTableWidget *tableWidget = nullptr;
    QMenu *tableContextMenu = nullptr;
    QAction *actionShowRowDetails = nullptr;
    QAction *actionCopyWithoutTitle = nullptr;
    QAction *actionCopyWithTitle = nullptr;
    QAction *actionShowMagnify = nullptr;
    QAction *actionFieldAnalysis = nullptr;
    QAction *actionEditCompare = nullptr;
    QAction *actionEditCompareBatch = nullptr;
    QAction *actionModifyCell = nullptr;
    QAction *actionModifyCellBatch = nullptr;
    QAction *actionDeleteRowData = nullptr;
    QAction *actionCopyRowData = nullptr;
    QAction *actionAddRowDataPreviousRow = nullptr;
    QAction *actionAddRowDataNextRow = nullptr;
    QAction *actionAddRowDataEndRow = nullptr;
    QAction *actionAddNewLineRowDataEndRow = nullptr;
    QAction *actionModifyRow = nullptr;
    QAction *actionShowCharacter = nullptr;
    QAction *actionForceNumber = nullptr;
    QAction *actionShowQrcode = nullptr;
    QMenu *messageContextMenu = nullptr;
    QAction *actionCopyMessage = nullptr;
    QAction *actionGotoFirstNotNumber = nullptr;

    // ---- open file ----
    // A FileType: no file (or no layout matched), OFD index, OFD/OFD-like, CSV, FIXED, DBF.
    int currentOpenFileType = FileType::NoFile;
    QString currentOpenFilePath;
    QString currentOpenFileName;
    QString pendingOpenFilePath;
    QTimer *loadFileTimer = nullptr;
    QDateTime loadStartTime;
    bool fileModified = false;
    QString likeOFDFileDescribe;
    // 0 LF, 1 CRLF, 2 CR, 3 not determined (saved as CRLF).
    int newLineType = 1;
    bool lastLineHasNewLine = true;
    // Size and modification time of the open file when it was loaded (or last
    // saved): a save asks before it overwrites a file another program changed since.
    FileStamp openFileStamp;

    // ---- record store ----
    QStringList fileHeaderList;
    // Memory that records of fileContentList (and their headers) may live in; released
    // only after the list is emptied, and declared before it so that it is destroyed
    // after it (see RecordArena).
    std::shared_ptr<RecordArena> fileContentArena;
    // One entry per record; at a compressLevel other than 0 in the forms StoredRecord
    // describes (read them with StoredRecord::plain).
    QList<QByteArray> fileContentList;
    QStringList fileFooterList;
    QString ofdFooterLine;
    int ofdFooterLineNumber = 0;
    // The header and footer lines (for an OFD file: the end line) as the file held
    // them, beside the texts above, and the records' line endings. A save writes a
    // line whose text is still the one loaded as its own bytes; a line edited in
    // fileHeaderList, fileFooterList or ofdFooterLine is encoded anew. Set with the
    // record store, emptied by clear_OldData.
    LinesAsRead fileLinesAsRead;
    QHash<QString, QString> indexFileHeaderMap;
    QStringList indexFileDataList;
    QTextCodec *ofdCodec = nullptr;

    // ---- configuration (replaced as a whole by loadConfig) ----
    QHash<QString, OFDCodeInfo> ofdCodeInfo;
    QHash<QString, QString> ofdIndexFileDefinition;
    QList<ConfigFile<OFDFileDefinition>> ofdConfigList;
    QHash<QString, int> versionIndex;
    QList<ConfigFile<CsvFileDefinition>> csvConfigList;
    QList<ConfigFile<FIXEDFileDefinition>> fixedConfigList;
    QList<DbfFileConfig> dbfConfigList;
    Dictionary ofdDictionary;
    QHash<QString, Dictionary> commonDictionary;
    QHash<QString, QString> likeOFDDataFilePrefix;
    QHash<QString, QString> likeOFDIndexFilePrefix;
    QMap<QString, QMap<QString, QString>> tipDictionary;
    bool configLoadFinished = false;
    bool configFileChangeFlag = false;
    QStringList modifyConfigList;
    // A reload is running (it lets events through between its loaders).
    bool configLoadRunning = false;

    // ---- layout of the open file (copies taken when a layout matches) ----
    OFDFileDefinition ofdFileDefinition;
    CsvFileDefinition csvFileDefinition;
    DbfFileDefinition dbfFileDefinition;
    FIXEDFileDefinition fixedFileDefinition;
    QHash<int, FieldIsNumber> csvFieldIsNumber;

    // ---- settings (Setting.ini) ----
    bool enableFieldCheck = true;
    int compressLevel = 0;
    // 0 standard view, 1 compact view.
    int defaultViewMode = 0;
    // 0 this window, 1 new instance for a different file, 2 new instance whenever a file is open.
    int defaultNewFileMode = 0;
    // 0..4: 100000, 200000, 500000, 1000000, 2000000 rows per page.
    int defaultPageSizeType = 0;
    int standFontSize = 0;

    // ---- paging and rendering ----
    int pageRowSize = 100000;
    int pageCount = 1;
    int currentPage = 1;
    int tableRowBegin = 0;
    int tableRowEnd = 0;
    // While set, a scroll lays out no rows (the caller lays them out once after).
    bool rowLayoutHeld = false;
    QHash<int, bool> renderedRows;
    QHash<int, int> columnMaxLength;
    int tableRowHeight = 22;
    QAbstractItemView::SelectionBehavior tableSelectionBehavior = QAbstractItemView::SelectItems;
    int currentTableRow = 0;
    int currentTableColumn = 0;
    int lastSelectedColumn = 0;
    // The cause column while the table shows the reasons why no layout fits; -1 otherwise.
    int faultCauseColumn = -1;

    // ---- DBF table ----
    DbfTable dbfTable;
    // 0 all records, 1 not deleted, 2 deleted only.
    int dbfDataFilter = 0;
    // 0 both sides, 1 leading blanks, 2 trailing blanks.
    int dbfSpaceTrimType = 0;
    QList<int> dbfNumberTypeList;
    // View row -> table record; the identity when every record is shown.
    DbfRowMap dbfRowIndexHash;
    // Whether a message box has told that the table's file changed since it was opened.
    bool dbfFileChangeShown = false;

    // ---- zip archive ----
    bool fileFromZip = false;
    QString zipFilePath;
    QString zipFileName;
    QString zipFileEntryPath;
    // The chosen entry's place in zipFileInfoList: entries may show the same name.
    int zipFileEntryIndex = -1;
    QString zipExtractDir;
    QString zipFileUseCodec = QStringLiteral("System");
    // The entries the chooser listed, in archive order; never null. Its type lives
    // in loading/ziparchive.h, which draws on Qt's private zip reader.
    std::unique_ptr<ZipArchive::ListedEntries> zipFileInfoList;
    QStringList zipFileNameSystemCodecList;
    QMap<QString, QDateTime> zipFileListMdTime;
    // Written by the extraction job, read by the progress slot.
    std::atomic<int> zipExtractCount{0};
    QString zipExtractError;
    bool zipExtractAll = false;
    // Written by the job: the extracted names of the entries whose files already
    // there differed from them and were kept (they may hold saved edits).
    QStringList zipKeptFiles;
    // Set when the user agreed to replace those files: the next job extracts only
    // the entries of these extracted names and replaces what is there.
    QStringList zipReplaceOnly;
    QFutureWatcher<bool> *extractZipWatcher = nullptr;

    // ---- xlsx import and export ----
    QFutureWatcher<bool> *save2XlsxWatcher = nullptr;
    QFutureWatcher<bool> *importFromXlsxWatcher = nullptr;
    QString importExcelFilePath;
    QStringList importExcelErrorList;
    // Data rows the import job has analysed; written by the job, read by the progress slot.
    std::atomic<int> importExcelRowCount{0};
    QList<QByteArray> importExcelContentList;
    // Whether importExcelContentList holds records of the open file itself, which may
    // be views into fileContentArena: the arena then stays with the new records.
    bool importExcelSharesRecords = false;
    // What the user confirms before the records of the import take the place of the
    // open file's (a changed record count, bytes that do not come back); written by
    // the job, empty when there is nothing to confirm.
    QString importExcelQuestion;
    // The workbook the xlsx export fills and its save job writes; empty between exports.
    XlsxWorkbookWriter *xlsxDocument = nullptr;
    QString save2XlsxFilePath;
    // Why the last save job failed (written by the job, read by its finished slot).
    QString save2XlsxError;
    // Said with the outcome of the running xlsx export: where values hold bytes that
    // are no text in the file's encoding, and (added by the save job) what of a
    // replaced file's access the new one could not take (empty when nothing is).
    QString save2XlsxNotice;
    bool openXlsxAfterSave = false;
    int excelMaxRowCount = 1000000;

    // ---- busy state ----
    // The program sets and clears these only through a BusyScope (see busyFlags()).
    bool loadingData = false;
    bool taskRunning = false;
    bool exportRunning = false;
    QString taskRunningMessage;
    // Set when the user confirmed quitting during a task; long loops and pool jobs
    // stop at their next progress point. Atomic because pool jobs read it.
    std::atomic<bool> forceStopTask{false};
    // The busy state of the running thread-pool job, handed over by the command
    // that started it and ended by the job's finished slot.
    BusyScope poolJobBusy;
    // Set when the user pressed Escape while a thread-pool job ran that stops on
    // it (stopPoolJobOnEscape); the job stops at its next progress point and its
    // finished slot says it was cancelled. Atomic because pool jobs read it.
    std::atomic<bool> poolJobStopped{false};
    std::unique_ptr<EscapeKeyWatch> poolJobEscape;

    // ---- encodings and automatic delimiter detection ----
    LibUcd::Handle charsetDetector = nullptr;
    QStringList supportCodecList;
    QStringList autoSplitList;
    float autoTitleCharRatio = 0.7f;
    float autoTitleCharRatioDiff = 0.2f;

    // ---- checks ----
    // The first record of each key and the conflicts of the last primary-key check.
    PrimaryKeyIndex primaryKeyHash;
    QList<primaryItem> primaryItemList;
    // The record numbers of the open result window may be stale.
    bool primaryCheckDataChanged = false;
    DialogShowPrimaryCheck *dialogShowPrimaryCheck = nullptr;

    // ---- compare and statistics ----
    QMap<int, QStringList> compareData;
    int firstNotNumberRow = 0;
    int statisticsTaskId = 0;

    // ---- tips and character tables ----
    QStringList tipsList;
    QHash<uint, QString> specialCharacterHash;
    QHash<uint, QString> gb18030PUAHash;
};

#endif // MAINWINDOW_H
