// The paged main table: set-up per file kind, lazy rendering of the rows around
// the visible ones, the render window, and page changes.

#include "frame/mainwindow.h"
#include "frame/plaintext.h"
#include "frame/mainwindow_ui.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTextDocument>

#include <functional>

#include "model/logcategories.h"
#include "model/utils.h"
#include "view/csvnumberdetect.h"
#include "view/paging.h"

namespace
{
const QColor kFailureColor(237, 91, 86);
const QString kLongHeaderNote = QStringLiteral("超长字段,标题自动居左显示~");

// Milliseconds since `start`, divided by 1000 and printed with two decimals: for example, 1234 ms
// gives "1.23".
QString elapsedSeconds(const QDateTime &start)
{
    return QString::number(start.msecsTo(QDateTime::currentDateTime()) / 1000.0, 'f', 2);
}

// How one file kind turns a record into cells.
struct RowRenderer
{
    // Takes the record's index in the whole file, not its table row; renderWindow converts one to
    // the other with recordIndexOfTableRow.
    std::function<QStringList(int absoluteRow)> decode;
    // Asked only for non-empty values; a true answer right-aligns the cell and formats the value
    // with thousand separators before its length is measured.
    std::function<bool(int column, const QString &value)> isNumeric;
    bool byteLength = false;    // column growth counted in local 8-bit bytes (DBF)
    bool fieldCheck = false;    // required-field colouring
    bool refresh = false;       // cells that became empty lose their item
    bool markDeleted = false;   // last value "1" marks a deleted DBF record
    // Asked when a record decodes to no values: a text when the record could not
    // be read (the row is then marked with it, and it goes to the status bar),
    // empty when the record has no values.
    std::function<QString()> unreadableNote;
};

// Background of every cell of a row whose record could not be read, so such a row stands apart
// from rows with empty values.
const QColor kUnreadableColor(220, 220, 220);

// A row whose record could not be read shows that, not empty values.
void markUnreadableRow(QTableWidget *table, int row, int cols, QTableWidgetItem *header, const QString &note)
{
    // The header turns red and carries the note as tooltip; every cell gets the note and the grey
    // background, and only the first cell gets the marker text.
    header->setForeground(QBrush(Qt::red));
    header->setToolTip(plainToolTip(note));
    for (int j = 0; j < cols; ++j) {
        auto *item = new QTableWidgetItem(j == 0 ? QStringLiteral("[记录无法读取]") : QString());
        item->setToolTip(plainToolTip(note));
        item->setBackground(QBrush(kUnreadableColor, Qt::SolidPattern));
        table->setItem(row, j, item);
    }
}

// Fills each table row from tableRowBegin to tableRowEnd that renderedRows does not yet hold, so a
// row is decoded once until renderedRows is cleared; columns whose widest value grew are then
// resized.
void renderWindow(MainWindow *w, const RowRenderer &renderer)
{
    QTableWidget *table = w->tableWidget;
    const int rows = table->rowCount();
    const int cols = table->columnCount();
    // The window is clamped to the table: with 100 rows, a window of -3..120 becomes 0..99, and an
    // empty table gives 0..-1, so the loop does nothing.
    if (w->tableRowBegin < 0)
        w->tableRowBegin = 0;
    if (w->tableRowEnd >= rows)
        w->tableRowEnd = rows - 1;

    QList<int> grown;
    QString unreadable;
    for (int i = w->tableRowBegin; i <= w->tableRowEnd; ++i) {
        if (w->renderedRows.contains(i))
            continue;
        // Marked before decoding, so a row that turns out unreadable is not retried on the next
        // scroll either.
        w->renderedRows.insert(i, true);
        const int absolute = w->recordIndexOfTableRow(i);
        // The header shows the record index plus one, widened to 64 bits so the addition cannot
        // overflow an int.
        auto *header = new QTableWidgetItem(QString::number(qint64(absolute) + 1));
        table->setVerticalHeaderItem(i, header);

        QStringList values = renderer.decode(absolute);
        // Only the DBF renderer sets unreadableNote; for the other kinds, and when the note comes
        // back empty, an empty record falls through and its row simply gets no items.
        if (values.isEmpty() && renderer.unreadableNote) {
            const QString note = renderer.unreadableNote();
            if (!note.isEmpty()) {
                markUnreadableRow(table, i, cols, header, note);
                // Only the last note is kept; it goes to the status bar once, after the whole
                // window is rendered.
                unreadable = note;
                continue;
            }
        }
        QMap<int, QString> failures;
        // Needs both the renderer's flag and the window's switch; checkRowFieldResult fills
        // `failures` keyed by column with the failure text.
        if (renderer.fieldCheck && w->enableFieldCheck)
            w->checkRowFieldResult(values, failures, 0);
        // A record counts as deleted only when its last decoded value is exactly "1"; an empty
        // record never does.
        const bool deleted = renderer.markDeleted && !values.isEmpty() && values.last() == QLatin1String("1");
        if (deleted) {
            header->setForeground(QBrush(Qt::red));
            header->setToolTip(QStringLiteral("此行为已删除的记录"));
        }

        // Values beyond the column count are dropped, and columns beyond the values are left as
        // they are.
        const int shown = qMin(cols, values.size());
        for (int j = 0; j < shown; ++j) {
            const QString &raw = values.at(j);
            if (!raw.isEmpty()) {
                const bool numeric = renderer.isNumeric(j, raw);
                const QString value = numeric ? Utils::CovertDoubleQStringWithThousandSplit(raw) : raw;
                // The length is taken after thousand separators are added; for DBF it is the byte
                // count in the local 8-bit encoding, so a character may count as more than one.
                const int length = renderer.byteLength ? value.toLocal8Bit().size() : value.size();
                auto grownIt = w->columnMaxLength.find(j);
                // A column with no entry yet, or with a shorter recorded length, grows; it may be
                // appended to `grown` once per row, and the loop below removes the repeats.
                if (grownIt == w->columnMaxLength.end() || grownIt.value() < length) {
                    grown.append(j);
                    w->columnMaxLength.insert(j, length);
                }
                auto *item = new QTableWidgetItem(value);
                if (numeric)
                    item->setTextAlignment(Qt::AlignRight);
                if (deleted)
                    item->setForeground(QBrush(Qt::red));
                table->setItem(i, j, item);
            } else if (failures.contains(j)) {
                auto *item = new QTableWidgetItem();
                item->setToolTip(plainToolTip(failures.value(j)));
                item->setBackground(QBrush(kFailureColor, Qt::SolidPattern));
                table->setItem(i, j, item);
            } else if (renderer.refresh) {
                delete table->takeItem(i, j);
            }
        }
    }

    if (!unreadable.isEmpty())
        w->statusBar_disPlayMessage(unreadable);

    // A column is resized only when a longer value was rendered into it.
    QSet<int> resized;
    // `resized` keeps each grown column from being sized more than once per render.
    for (int c : qAsConst(grown)) {
        if (resized.contains(c))
            continue;
        resized.insert(c);
        table->resizeColumnToContents(c);
        // Only columns whose widest value exceeds Paging::kLongFieldLength get a left-aligned
        // header.
        if (w->columnMaxLength.value(c) <= Paging::kLongFieldLength)
            continue;
        QTableWidgetItem *headerItem = table->horizontalHeaderItem(c);
        // A header already aligned left was handled before; skipping it keeps the note from being
        // appended a second time.
        if (!headerItem || headerItem->textAlignment() == Qt::AlignLeft)
            continue;
        headerItem->setTextAlignment(Qt::AlignLeft);
        const QString tip = headerItem->toolTip();
        // An existing tooltip is kept, and the note follows it after a '-'.
        headerItem->setToolTip(tip.isEmpty() ? kLongHeaderNote : tip + QLatin1Char('-') + kLongHeaderNote);
    }
}

// Shared by all file kinds and the index view: selection mode, no editing, and the default row
// height.
void applyCommonTableSettings(MainWindow *w)
{
    w->tableWidget->setSelectionBehavior(w->tableSelectionBehavior);
    w->tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->tableWidget->verticalHeader()->setDefaultSectionSize(w->tableRowHeight);
}

// Column count and the rows of page 1. Columns are set while the table has no
// rows: QTableWidget inserts new columns row by row, which is quadratic in the
// row count of a full page. The row height is set then too: a new default height
// is applied to every existing row one by one, each with a signal and a queued
// update of the view, which for a page of 100,000 rows took longer than drawing
// the page.
void setupColumnsAndFirstPage(MainWindow *w, int columns, int records)
{
    QTableWidget *table = w->tableWidget;
    // Emptying the rows first is what lets the columns and the row height below be set cheaply, as
    // the comment above explains; the rows of page 1 are added only afterwards.
    table->setRowCount(0);
    table->setColumnCount(columns);
    applyCommonTableSettings(w);
    w->currentPage = 1;
    w->renderedRows.clear();
    // With more records than one page holds, the paging bar shows page 1 with a full page of rows;
    // First and Previous start disabled.
    if (records > w->pageRowSize) {
        w->ui->framePage->show();
        w->ui->pageText->setText(QStringLiteral("1"));
        table->setRowCount(w->pageRowSize);
        w->pageCount = Paging::pageCountFor(records, w->pageRowSize);
        w->ui->pushButtonPageFirst->setEnabled(false);
        w->ui->pushButtonPagePrevious->setEnabled(false);
        w->ui->pushButtonPageNext->setEnabled(true);
        w->ui->pushButtonPageLast->setEnabled(true);
    } else {
        w->ui->framePage->hide();
        w->pageCount = 1;
        // A negative count becomes zero rows.
        table->setRowCount(qMax(0, records));
    }
}

// The first render window: the rows that fit into the table from its top row.
void setFirstWindow(MainWindow *w)
{
    // rowAt gives -1 when no row lies at the top of the viewport, which is then treated as row 0.
    w->tableRowBegin = w->tableWidget->rowAt(0);
    if (w->tableRowBegin < 0)
        w->tableRowBegin = 0;
    // For example, a table 600 px high with 30 px rows gives begin + 20. The end may lie past the
    // last row; renderWindow clamps it. qMax guards against a zero row height.
    w->tableRowEnd = w->tableRowBegin + w->tableWidget->height() / qMax(1, w->tableRowHeight);
}

// Sizing a column to its contents asks every considered row for its size: by
// default a thousand rows around the visible ones, for every column. On a new
// page only the rows of the first window hold values, so the widths come out the
// same when just those rows are considered. Held around the first render and the
// sizing of all columns that follows (or precedes) it.
class FirstWindowSizing
{
public:
    explicit FirstWindowSizing(MainWindow *w)
        : m_header(w->tableWidget->horizontalHeader())
        , m_saved(m_header->resizeContentsPrecision())
    {
        // Rows 0 to the end of the first window (see setFirstWindow).
        m_header->setResizeContentsPrecision(w->tableWidget->height() / qMax(1, w->tableRowHeight) + 1);
    }
    // The saved precision comes back when the object leaves scope; copying is deleted, so the
    // precision is restored once.
    ~FirstWindowSizing() { m_header->setResizeContentsPrecision(m_saved); }
    FirstWindowSizing(const FirstWindowSizing &) = delete;
    FirstWindowSizing &operator=(const FirstWindowSizing &) = delete;

private:
    QHeaderView *m_header;
    int m_saved;
};

// The i-th key names the tip of column i; the loop stops at the shorter of keys and columns, and a
// column gets a tooltip only when its tip is non-empty and it has a header item.
void setHeaderToolTips(QTableWidget *table, const QMap<QString, QString> &tips, const QStringList &keys)
{
    for (int i = 0; i < keys.size() && i < table->columnCount(); ++i) {
        const QString tip = tips.value(keys.at(i));
        QTableWidgetItem *header = table->horizontalHeaderItem(i);
        if (!tip.isEmpty() && header)
            header->setToolTip(plainToolTip(tip));
    }
}

// Column titles and the header tooltips of the layout's tip group (tipKeys name
// each column's entry); the widest-value memory of the columns starts again.
void applyTitlesAndTips(MainWindow *w, const QStringList &titles, const QString &tipKey, const QStringList &tipKeys)
{
    // Each titled column starts at length 0, so the first non-empty value rendered into it counts
    // as growth and sizes the column.
    w->columnMaxLength.clear();
    for (int i = 0; i < titles.size(); ++i)
        w->columnMaxLength.insert(i, 0);
    w->tableWidget->setHorizontalHeaderLabels(titles);
    // The tip group is the kind's prefix plus the definition's identifier; without such a group no
    // header gets a tooltip.
    if (w->tipDictionary.contains(tipKey))
        setHeaderToolTips(w->tableWidget, w->tipDictionary.value(tipKey), tipKeys);
}

// Suffix for the load message; it is empty unless applyEffectivePageRowSize reduced the page size.
QString reducedPageNote(bool reduced, int pageRowSize)
{
    if (!reduced)
        return QString();
    return QStringLiteral("-字段数过多,每页显示记录数已自动调整为%1行").arg(pageRowSize);
}

// The renderer of a fixed-width kind: the fields of type "N" are numbers.
template <typename Field>
RowRenderer positionedRenderer(const QList<Field> &fields, std::function<QStringList(int)> decode, bool refresh)
{
    // The field list is captured by value; a column beyond the fields is not numeric. Byte
    // lengths, deletion marks and the unreadable note stay off for these kinds.
    RowRenderer r;
    r.decode = std::move(decode);
    r.isNumeric = [fields](int column, const QString &) {
        return column < fields.size() && fields.at(column).getFieldType() == QLatin1String("N");
    };
    r.fieldCheck = true;
    r.refresh = refresh;
    return r;
}

// Decodes records from fileContentList through the OFD definition at the current compress level;
// `w` is captured, so members are read at render time.
RowRenderer ofdRenderer(MainWindow *w, bool refresh)
{
    return positionedRenderer(
        w->ofdFileDefinition.getFieldList(),
        [w](int row) {
            return Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&w->fileContentList,
                                                                             &w->ofdFileDefinition, w->compressLevel, row);
        },
        refresh);
}

RowRenderer fixedRenderer(MainWindow *w, bool refresh)
{
    return positionedRenderer(
        w->fixedFileDefinition.getFieldList(),
        [w](int row) {
            return Utils::getFormatRowValuesFromfixedFileContentQStringList(&w->fileContentList,
                                                                            &w->fixedFileDefinition, w->compressLevel, row);
        },
        refresh);
}

// A value is numeric only when detection marked its column as numeric and this value itself parses
// as a double. refresh stays false, so items of cells that became empty are kept.
RowRenderer csvRenderer(MainWindow *w)
{
    RowRenderer r;
    r.decode = [w](int row) {
        return Utils::getRowCsvValuesFromcsvFileContentQStringList(&w->fileContentList, &w->csvFileDefinition,
                                                                   w->compressLevel, row);
    };
    r.isNumeric = [w](int column, const QString &value) {
        if (!w->csvFieldIsNumber.value(column).getIsNumber())
            return false;
        bool ok = false;
        value.toDouble(&ok);
        return ok;
    };
    r.fieldCheck = true;
    return r;
}

// Lengths are counted in bytes, and deleted records are marked red only while dbfDataFilter is 0.
// A record that decodes to nothing is marked unreadable only when the table reports that the file
// changed.
RowRenderer dbfRenderer(MainWindow *w)
{
    RowRenderer r;
    r.decode = [w](int row) {
        return Utils::getFormatRowValuesFromdbfTableFile(&w->dbfTable, &w->dbfFileDefinition, row,
                                                        &w->dbfRowIndexHash, true, w->dbfSpaceTrimType);
    };
    r.isNumeric = [w](int column, const QString &) { return w->dbfColIsNumber(column); };
    r.byteLength = true;
    r.markDeleted = w->dbfDataFilter == 0;
    r.unreadableNote = [w] { return w->dbfTable.fileChanged() ? DbfReadWatch::changedMessage() : QString(); };
    return r;
}
} // namespace

// Returns true when the page size had to be cut for `columns`. Example: configured 1000, reduced
// to 200 for the last file; if pageRowSize is still 200 it returns to 1000, but a size of 500 set
// in the preferences meanwhile is kept.
bool MainWindow::applyEffectivePageRowSize(int columns)
{
    // A size reduced for the previous file goes back to the configured one,
    // unless the preferences changed it since.
    if (pageRowSizeReducedFrom > 0 && pageRowSize == pageRowSizeReducedTo)
        pageRowSize = pageRowSizeReducedFrom;
    // Cleared so that a later call does not restore a size that is no longer reduced.
    pageRowSizeReducedFrom = 0;
    pageRowSizeReducedTo = 0;
    // When the effective size is smaller, both sizes are remembered so that the next file can undo
    // the cut.
    const int effective = Paging::effectivePageRowSize(pageRowSize, columns);
    if (effective >= pageRowSize)
        return false;
    qCDebug(lcView) << "page size reduced from" << pageRowSize << "to" << effective << "for" << columns << "columns";
    pageRowSizeReducedFrom = pageRowSize;
    pageRowSizeReducedTo = effective;
    pageRowSize = effective;
    return true;
}

// The page size is settled before setupColumnsAndFirstPage, because the row count of page 1
// depends on it; the first window is rendered and all columns sized while FirstWindowSizing is
// held.
void MainWindow::init_OFDTable()
{
    if (!ofdFileDefinition.getUseAble()) {
        statusBar_disPlayMessage(ofdFileDefinition.getMessage());
        return;
    }
    const int cols = ofdFileDefinition.getFieldCount();
    const int records = fileContentList.size();
    const bool reduced = applyEffectivePageRowSize(cols);
    setupColumnsAndFirstPage(this, cols, records);

    const QList<OFDFieldDefinition> fields = ofdFileDefinition.getFieldList();
    QStringList titles;
    QStringList names;
    for (int i = 0; i < cols; ++i) {
        // Columns beyond the definition's field list get empty titles and tip keys.
        titles << (i < fields.size() ? fields.at(i).getFieldDescribe() : QString());
        names << (i < fields.size() ? fields.at(i).getFieldName() : QString());
    }
    // Tips are keyed by field name, while titles use the field descriptions.
    applyTitlesAndTips(this, titles, QStringLiteral("OFD") + ofdFileDefinition.getDictionary(), names);

    FirstWindowSizing sizing(this);
    // Without records there is no first window to render.
    if (records > 0) {
        setFirstWindow(this);
        display_OFDTable(false);
    }
    // Sized after rendering, so the widths take the rendered values into account.
    tableWidget->resizeColumnsToContents();
    statusBar_display_rowsCount(records);

    const QString seconds = elapsedSeconds(loadStartTime);
    const int rules = ofdFileDefinition.getFieldcheckList().size();
    QString message;
    if (!likeOFDFileDescribe.isEmpty())
        message = QStringLiteral("文件解析完毕!成功读取记录%1行-耗时%2秒-%3-%4个必填较验规则")
                      .arg(records).arg(seconds, likeOFDFileDescribe).arg(rules);
    else
        message = QStringLiteral("文件解析完毕!成功读取记录%1行-耗时%2秒-%3个必填较验规则").arg(records).arg(seconds).arg(rules);
    statusBar_disPlayMessage(message + reducedPageNote(reduced, pageRowSize));
}

void MainWindow::init_CSVTable(QStringList titles)
{
    if (!csvFileDefinition.getUseAble()) {
        statusBar_disPlayMessage(csvFileDefinition.getMessage());
        return;
    }
    const int records = fileContentList.size();
    const int cols = titles.size();
    // Detection is given the column count, the record count and a decoder of records; csvRenderer
    // reads its result for each column.
    csvFieldIsNumber = CsvNumberDetect::detect(cols, records, [this](int row) {
        return Utils::getRowCsvValuesFromcsvFileContentQStringList(&fileContentList, &csvFileDefinition,
                                                                   compressLevel, row);
    });
    const bool reduced = applyEffectivePageRowSize(cols);
    setupColumnsAndFirstPage(this, cols, records);

    const QList<CsvFieldDefinition> fields = csvFileDefinition.getFieldList();
    QStringList shownTitles = titles;
    QStringList describes;
    for (int i = 0; i < cols; ++i) {
        if (i >= fields.size()) {
            describes << QString();
            continue;
        }
        const CsvFieldDefinition &field = fields.at(i);
        describes << field.getFieldDescribe();
        const int shift = field.getDecimalPointShift();
        // Example: a numeric field with shift 2 gets "[缩小100倍]" appended to its title; shifts
        // outside 1–4 leave the title unchanged.
        if (field.getIsNumber() == 1 && shift >= 1 && shift <= 4) {
            static const int kScale[] = {1, 10, 100, 1000, 10000};
            shownTitles[i] += QStringLiteral("[缩小%1倍]").arg(kScale[shift]);
        }
    }
    applyTitlesAndTips(this, shownTitles, QStringLiteral("CSV") + csvFileDefinition.getFileIni(), describes);

    FirstWindowSizing sizing(this);
    // Unlike the other kinds, the columns are sized before the first render; renderWindow then
    // resizes only columns whose values grew.
    tableWidget->resizeColumnsToContents();
    if (records > 0) {
        setFirstWindow(this);
        display_CSVTable();
    }
    // The encoding shown in the row-count display gets a marker when it was detected
    // automatically.
    QString encoding = csvFileDefinition.getEcoding();
    if (csvFileDefinition.getAutoecoding())
        encoding += QStringLiteral("[自动识别]");
    statusBar_display_rowsCount(records, encoding);

    const QString seconds = elapsedSeconds(loadStartTime);
    const int rules = csvFileDefinition.getFieldcheckList().size();
    const QString message =
        csvFileDefinition.getFfAuto()
            ? QStringLiteral("文件解析完毕!成功读取记录%1行-[使用自动解析引擎解析,建议配置解析规则获得更好体验]-耗时%2秒-%3个必填较验规则")
            : QStringLiteral("文件解析完毕!成功读取记录%1行-耗时%2秒-%3个必填较验规则");
    statusBar_disPlayMessage(message.arg(records).arg(seconds).arg(rules) + reducedPageNote(reduced, pageRowSize));
}

// The column count is the definition's maximum field count; the field descriptions serve both as
// titles and as tip keys.
void MainWindow::init_FIXEDTable()
{
    const int cols = fixedFileDefinition.getFieldCountMax();
    const int records = fileContentList.size();
    const bool reduced = applyEffectivePageRowSize(cols);
    setupColumnsAndFirstPage(this, cols, records);

    const QList<FixedFieldDefinition> fields = fixedFileDefinition.getFieldList();
    QStringList titles;
    QStringList describes;
    for (int i = 0; i < cols; ++i) {
        const QString describe = i < fields.size() ? fields.at(i).getFieldDescribe() : QString();
        titles << describe;
        describes << describe;
    }
    applyTitlesAndTips(this, titles, QStringLiteral("FIXED") + fixedFileDefinition.getFileIni(), describes);

    FirstWindowSizing sizing(this);
    if (records > 0) {
        setFirstWindow(this);
        display_FIXEDTable(false);
    }
    tableWidget->resizeColumnsToContents();
    statusBar_display_rowsCount(records);

    const QString seconds = elapsedSeconds(loadStartTime);
    const int rules = fixedFileDefinition.getFieldcheckList().size();
    statusBar_disPlayMessage(QStringLiteral("文件解析完毕!成功读取记录%1行-耗时%2秒-%3个必填较验规则")
                                 .arg(records).arg(seconds).arg(rules)
                             + reducedPageNote(reduced, pageRowSize));
}

void MainWindow::init_DBFTable()
{
    const int cols = dbfFileDefinition.getFieldCount();
    // The record count is the size of dbfRowIndexHash, not of fileContentList.
    const int records = dbfRowIndexHash.size();
    const bool reduced = applyEffectivePageRowSize(cols);
    setupColumnsAndFirstPage(this, cols, records);

    const QList<DbfFieldDefinition> fields = dbfFileDefinition.getFieldList();
    QStringList titles;
    QStringList names;
    for (int i = 0; i < cols; ++i) {
        if (i >= fields.size()) {
            titles << QString();
            names << QString();
            continue;
        }
        const DbfFieldDefinition &field = fields.at(i);
        const QString describe = field.getFieldDescribe();
        // The title is "NAME-description", or just the name when there is no description; tip keys
        // use the upper-cased name.
        titles << (describe.isEmpty() ? field.getFieldName() : field.getFieldName() + QLatin1Char('-') + describe);
        names << field.getFieldName().toUpper();
    }
    applyTitlesAndTips(this, titles, QStringLiteral("DBF") + dbfFileDefinition.getFileIni(), names);

    FirstWindowSizing sizing(this);
    if (records > 0) {
        setFirstWindow(this);
        display_DBFTable();
    }
    tableWidget->resizeColumnsToContents();
    statusBar_display_rowsCount(records);

    QString filter;
    // The status text names the dbfDataFilter setting (0, 1 or 2); any other value leaves it
    // empty.
    switch (dbfDataFilter) {
    case 0:
        filter = QStringLiteral("显示所有记录");
        break;
    case 1:
        filter = QStringLiteral("仅显示未删除的记录");
        break;
    case 2:
        filter = QStringLiteral("仅显示已删除的记录");
        break;
    default:
        break;
    }
    statusBar_disPlayMessage(QStringLiteral("文件解析完毕!成功读取记录%1行-%2-耗时%3秒")
                                 .arg(records).arg(filter, elapsedSeconds(loadStartTime))
                             + reducedPageNote(reduced, pageRowSize));
}

// The index view is one column with every row filled at once: no paging and no lazy rendering.
// renderedRows is cleared so that it holds no rows of the previous table.
void MainWindow::init_display_OFDIndexTable()
{
    if (indexFileDataList.isEmpty()) {
        statusBar_disPlayMessage(QStringLiteral("没有数据可供显示~"));
        return;
    }
    const int rows = indexFileDataList.size();
    tableWidget->setRowCount(0);
    tableWidget->setColumnCount(1);
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("索引包含的文件信息")});
    applyCommonTableSettings(this);
    tableWidget->setRowCount(rows);
    ui->framePage->hide();
    currentPage = 1;
    pageCount = 1;
    renderedRows.clear();
    for (int i = 0; i < rows; ++i)
        tableWidget->setItem(i, 0, new QTableWidgetItem(indexFileDataList.at(i)));
    tableWidget->resizeColumnsToContents();
    statusBar_display_rowsCount(rows);
    if (!likeOFDFileDescribe.isEmpty())
        statusBar_disPlayMessage(likeOFDFileDescribe);
}

void MainWindow::display_OFDTable(bool refresh)
{
    // `refresh` lets the caller have items of emptied cells removed; the lazy-render path passes
    // false.
    renderWindow(this, ofdRenderer(this, refresh));
}

void MainWindow::display_CSVTable()
{
    renderWindow(this, csvRenderer(this));
}

void MainWindow::display_FIXEDTable(bool refresh)
{
    renderWindow(this, fixedRenderer(this, refresh));
}

void MainWindow::display_DBFTable()
{
    // One look at the file per render: rows read ahead before another program
    // changed it are not shown as if they were still in it.
    dbfTable.verifyFile();
    renderWindow(this, dbfRenderer(this));
}

// Does nothing while a file loads or while layout is held; otherwise Paging::nextRenderWindow
// computes the new window from the visible rows, the old window and how many rows are rendered.
void MainWindow::reCalculateTableBeginAndEnd()
{
    if (loadingData || rowLayoutHeld)
        return;
    const int top = tableWidget->rowAt(0);
    // The row at the viewport's bottom edge is -1 when the rows end above it; it is passed on as
    // it is.
    const int bottom = tableWidget->rowAt(tableWidget->viewport()->height());
    const Paging::RenderWindowStep step = Paging::nextRenderWindow(top, bottom, tableWidget->rowCount(), tableRowBegin,
                                                                   tableRowEnd, renderedRows.size());
    // After a full clear, every row of the new window is decoded again, since renderedRows is
    // empty.
    if (step.clearAll) {
        qCDebug(lcView) << "对加载记录进行全清理";
        clear_Table_Contents();
        renderedRows.clear();
    }
    tableRowBegin = step.begin;
    tableRowEnd = step.end;
    // The window is stored even when nothing is to be rendered, so the next step starts from it.
    if (!step.render)
        return;
    displayRowsOfOpenFile();
}

void MainWindow::displayRowsOfOpenFile()
{
    // File kinds not listed render nothing.
    switch (currentOpenFileType) {
    case FileType::OfdFile:
        display_OFDTable(false);
        break;
    case FileType::CsvFile:
        display_CSVTable();
        break;
    case FileType::FixedFile:
        display_FIXEDTable(false);
        break;
    case FileType::DbfFile:
        display_DBFTable();
        break;
    default:
        break;
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // The base class runs first, so the table has its new size before the window is computed.
    QMainWindow::resizeEvent(event);
    event->ignore();
    reCalculateTableBeginAndEnd();
}

void MainWindow::acceptVScrollValueChanged(int value)
{
    // Any scroll recomputes the window from the table's own state, so the value itself is not
    // needed.
    Q_UNUSED(value)
    reCalculateTableBeginAndEnd();
}

bool MainWindow::dbfColIsNumber(int column)
{
    // False for any file that is not DBF and for columns outside the field count.
    if (currentOpenFileType != FileType::DbfFile || column < 0 || column >= dbfFileDefinition.getFieldCount())
        return false;
    const QList<DbfFieldDefinition> fields = dbfFileDefinition.getFieldList();
    // A column is numeric when its field type is in dbfNumberTypeList.
    return column < fields.size() && dbfNumberTypeList.contains(fields.at(column).getFieldType());
}

void MainWindow::clear_Table_Contents()
{
    // clearContents drops the items but keeps the header items and the row and column counts.
    tableWidget->clearContents();
}

int MainWindow::recordCountOfOpenFile() const
{
    switch (currentOpenFileType) {
    case FileType::OfdFile:
    case FileType::CsvFile:
    case FileType::FixedFile:
        return fileContentList.size();
    case FileType::DbfFile:
        // DBF counts through dbfRowIndexHash; the text kinds count the entries of fileContentList.
        return dbfRowIndexHash.size();
    default:
        return 0;
    }
}

int MainWindow::recordIndexOfTableRow(int tableRow) const
{
    return Paging::absoluteIndex(currentPage, pageRowSize, tableRow);
}

int MainWindow::rowsOfPage(int page) const
{
    if (!isRecordFile(currentOpenFileType))
        return 0;
    // Pages before the last are full, and the last holds the rest: 2,500 records at 1,000 per page
    // give 3 pages, the last with 500 rows.
    return page < pageCount ? pageRowSize : qMax(0, recordCountOfOpenFile() - (pageCount - 1) * pageRowSize);
}

// The rows of page `page` made, none laid out yet; the page shown (false: there
// is no such page).
bool MainWindow::showPageRows(int &page)
{
    // `page` is in-out: it may be lowered below when the page size shrinks.
    if (page > pageCount || page < 1) {
        statusBar_disPlayMessage(QStringLiteral("页面计算错误,请检查"));
        return false;
    }
    // A page size set for a narrower file (or by the preferences) may not fit
    // this table: reduce it before any rows are made.
    if (isRecordFile(currentOpenFileType)
        && qint64(pageRowSize) * tableWidget->columnCount() > Paging::kMaxPageCells) {
        // After the cut, the page count and the row-count display are recomputed, and a page now
        // past the end becomes the last page.
        applyEffectivePageRowSize(tableWidget->columnCount());
        pageCount = qMax(1, Paging::pageCountFor(recordCountOfOpenFile(), pageRowSize));
        statusBar_display_rowsCount(recordCountOfOpenFile());
        if (pageCount > 1)
            ui->framePage->show();
        page = qMin(page, pageCount);
    }
    currentPage = page;
    const bool first = page == 1;
    const bool last = page == pageCount && !first;
    // The buttons follow the page: page 1 disables First and Previous, and the last of several
    // pages disables Next and Last.
    ui->pushButtonPageFirst->setEnabled(!first);
    ui->pushButtonPagePrevious->setEnabled(!first);
    ui->pushButtonPageNext->setEnabled(!last);
    ui->pushButtonPageLast->setEnabled(!last);

    const int rows = rowsOfPage(page);
    // Items and render marks of the old page go before the row count changes, so the new page's
    // rows are rendered afresh.
    clear_Table_Contents();
    renderedRows.clear();
    tableWidget->setRowCount(rows);
    // The view lays out new rows only on its next event; until then its scroll range
    // is stale, so a row made current below could not be scrolled into view.
    tableWidget->doItemsLayout();
    ui->pageText->setText(QString::number(page));
    statusBar_disPlayMessage(QStringLiteral("第%1页,本页记录数%2行").arg(page).arg(rows));
    return true;
}

void MainWindow::pageJump(int page, int rowHint)
{
    // rowHint -1 means the bottom and the last cell, -2 the top and the first cell, and 0 or more
    // that row. Example: with 1,000 rows, a hint of 999 counts as the bottom.
    if (!showPageRows(page))
        return;
    const int rows = tableWidget->rowCount();
    const int lastRow = rows - 1;
    const bool toBottom = rowHint == -1 || (rows > 0 && rowHint >= lastRow);
    const bool toTop = !toBottom && (rowHint == -2 || rowHint == 0);
    // While loading, reCalculateTableBeginAndEnd returns early, so the current window is rendered
    // directly before scrolling.
    if (loadingData) {
        // (While a file loads the rows are laid out where the view was.)
        displayRowsOfOpenFile();
        if (toBottom)
            tableWidget->scrollToBottom();
        else if (toTop)
            tableWidget->scrollToTop();
    } else {
        // Scrolled to where the hint puts the page first, and only the rows seen
        // there laid out: not those where the last page was scrolled to.
        {
            // While held, the scroll signals fired below leave the window alone; the rollback
            // restores the earlier value at the end of the block.
            const QScopedValueRollback<bool> held(rowLayoutHeld, true);
            if (toBottom)
                tableWidget->scrollToBottom();
            else if (toTop)
                tableWidget->scrollToTop();
            else if (rowHint > 0 && rowHint < rows)
                tableWidget->scrollTo(tableWidget->model()->index(rowHint, 0));
        }
        // Only now is the window computed, from the final scroll position.
        layOutRowsOfNewPage();
    }

    if (rowHint == -1) {
        currentTableRow = lastRow;
        currentTableColumn = tableWidget->columnCount() - 1;
    } else if (rowHint == -2) {
        currentTableRow = 0;
        currentTableColumn = 0;
    } else if (rowHint >= 0) {
        currentTableRow = qMin(rowHint, lastRow);
        currentTableColumn = 0;
        tableWidget->setCurrentCell(currentTableRow, 0);
    }
    // The position field follows: a new page has no cell current unless one was
    // made so above, and one made current while busy told nothing.
    statusBar_display_selectedCellPosition();
}

void MainWindow::pageJumpToScroll(int page, int vertical, int horizontal)
{
    // On the same page no rows are remade: the scroll values are restored and the window
    // recomputed.
    const bool newPage = page != currentPage;
    if (newPage && !showPageRows(page))
        return;
    {
        const QScopedValueRollback<bool> held(rowLayoutHeld, true);
        // Layout is held while the scroll bars are set, so that rows passed on the way are not
        // rendered.
        tableWidget->verticalScrollBar()->setValue(vertical);
        tableWidget->horizontalScrollBar()->setValue(horizontal);
    }
    if (newPage)
        layOutRowsOfNewPage();
    else
        reCalculateTableBeginAndEnd();
    statusBar_display_selectedCellPosition();
}

void MainWindow::layOutRowsOfNewPage()
{
    // The window is set empty (begin past the last row, end -1), so the previous page's window is
    // not taken as the current one.
    tableRowBegin = tableWidget->rowCount();
    tableRowEnd = -1;
    reCalculateTableBeginAndEnd();
}

void MainWindow::pageJumpToCell(int page, int row, int column, bool fromBottom)
{
    if (!showPageRows(page))
        return;
    const int rows = tableWidget->rowCount();
    if (rows == 0) {
        statusBar_display_selectedCellPosition();
        return;
    }
    // Out-of-range targets are clamped: row 5000 on a page of 500 rows becomes 499.
    row = qBound(0, row, rows - 1);
    column = qBound(0, column, qMax(0, tableWidget->columnCount() - 1));
    {
        // Where the view ends up is that of a cell made current on the page shown
        // from its top (bottom); only its rows are laid out, below.
        const QScopedValueRollback<bool> held(rowLayoutHeld, true);
        if (fromBottom)
            tableWidget->scrollToBottom();
        else
            tableWidget->scrollToTop();
        // The view first scrolls to the page's top or bottom and then to the cell, so that it ends
        // where the doc comment above says.
        tableWidget->scrollTo(tableWidget->model()->index(row, column));
    }
    layOutRowsOfNewPage();
    // (Laying out may widen columns: the cell is then scrolled into view again.)
    tableWidget->setCurrentCell(row, column);
    currentTableRow = row;
    currentTableColumn = column;
    statusBar_display_selectedCellPosition();
}

void MainWindow::on_pushButtonPageFirst_clicked()
{
    // Page buttons do nothing while a task runs, apart from showing its message.
    if (taskRunning) {
        statusBar_disPlayMessage(taskRunningMessage);
        return;
    }
    if (currentPage != 1)
        pageJump(1, -2);
    else
        statusBar_disPlayMessage(QStringLiteral("当前已在第一页..."));
}

void MainWindow::on_pushButtonPagePrevious_clicked()
{
    if (taskRunning) {
        statusBar_disPlayMessage(taskRunningMessage);
        return;
    }
    if (currentPage > 1)
        pageJump(currentPage - 1, -2);
    else
        statusBar_disPlayMessage(QStringLiteral("当前已在第一页..."));
}

void MainWindow::on_pushButtonPageNext_clicked()
{
    if (taskRunning) {
        statusBar_disPlayMessage(taskRunningMessage);
        return;
    }
    // Next and Go clear the status bar first.
    statusBar_disPlayMessage(QString());
    if (currentPage < pageCount)
        pageJump(currentPage + 1, -2);
    else
        statusBar_disPlayMessage(QStringLiteral("当前已在最后一页..."));
}

void MainWindow::on_pushButtonPageLast_clicked()
{
    if (taskRunning) {
        statusBar_disPlayMessage(taskRunningMessage);
        return;
    }
    if (pageCount != currentPage)
        pageJump(pageCount, -2);
    else
        statusBar_disPlayMessage(QStringLiteral("当前已在最后一页..."));
}

void MainWindow::on_pushButtonGo_clicked()
{
    if (taskRunning) {
        statusBar_disPlayMessage(taskRunningMessage);
        return;
    }
    statusBar_disPlayMessage(QString());
    bool ok = false;
    // Parsed in base 10; text that is not a number gives the error message.
    const int page = ui->pageText->text().toInt(&ok, 10);
    if (!ok)
        statusBar_disPlayMessage(QStringLiteral("请在页码输入框输入有效的页码数值后跳转..."));
    else if (page <= 0)
        statusBar_disPlayMessage(QStringLiteral("页码不能小于0..."));
    else if (page > pageCount)
        statusBar_disPlayMessage(QStringLiteral("当前打开的文件一共有%1页,输入的页码超过了最大值...").arg(pageCount));
    else
        pageJump(page, -2);
}

void MainWindow::on_pageText_returnPressed()
{
    on_pushButtonGo_clicked();
}

// OFD and fixed-width fields are gathered as positioned fields; other kinds give an empty list.
QList<PositionedFieldDefinition> MainWindow::positionedFieldsOfOpenFile() const
{
    QList<PositionedFieldDefinition> fields;
    if (currentOpenFileType == FileType::OfdFile) {
        for (const OFDFieldDefinition &field : ofdFileDefinition.getFieldList())
            fields << field;
    } else if (currentOpenFileType == FileType::FixedFile) {
        for (const FixedFieldDefinition &field : fixedFileDefinition.getFieldList())
            fields << field;
    }
    return fields;
}

// One formatted value of `record` at `column` for the positioned kinds; other kinds give an empty
// string.
QString MainWindow::formattedPositionedValue(int record, int column)
{
    if (currentOpenFileType == FileType::OfdFile)
        return Utils::getFormatValuesFromofdFileContentQByteArrayList(&fileContentList, &ofdFileDefinition,
                                                                      compressLevel, record, column);
    if (currentOpenFileType == FileType::FixedFile)
        return Utils::getFormatValuesFromfixedFileContentQStringList(&fileContentList, &fixedFileDefinition,
                                                                     compressLevel, record, column);
    return QString();
}

QStringList MainWindow::formattedRecordValues(int record)
{
    switch (currentOpenFileType) {
    case FileType::OfdFile:
        return Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&fileContentList, &ofdFileDefinition,
                                                                        compressLevel, record);
    case FileType::CsvFile:
        return Utils::getRowCsvValuesFromcsvFileContentQStringList(&fileContentList, &csvFileDefinition,
                                                                  compressLevel, record);
    case FileType::FixedFile:
        return Utils::getFormatRowValuesFromfixedFileContentQStringList(&fileContentList, &fixedFileDefinition,
                                                                       compressLevel, record);
    case FileType::DbfFile:
        // Unlike dbfRenderer, this call passes false as the fifth argument.
        return Utils::getFormatRowValuesFromdbfTableFile(&dbfTable, &dbfFileDefinition, record, &dbfRowIndexHash,
                                                        false, dbfSpaceTrimType);
    default:
        return QStringList();
    }
}
