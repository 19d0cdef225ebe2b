/*
 * Shared parts of the tool windows that list files and run over them. The ToolFileTable helpers
 * build a three-column table (check box, path, caller's result column), read its checked rows and
 * size its columns. ToolFileDialog wires the table's menu, drag and drop and clear button, and
 * runOverRows applies a caller's step to each checked row under ToolRunProgress. The running and
 * closeAsked flags tie these together: during a run, drops and clearing are refused and a close is
 * only recorded, for closeIfAskedDuringRun() to carry out after the run returns.
 */
#include "tools/toolfiledialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTextBrowser>
#include <QUrl>

#include "frame/mainwindow_progress.h"
#include "model/taskprogress.h"

// ---------------------------------------------------------------------------
// The file table of the tool windows

namespace ToolFileTable
{

// Rows are selected whole for the check menu, the table never takes focus or edits, and column 0
// holds check-box widgets rather than items.
QTableWidget *newTable(QWidget *parent)
{
    auto *table = new QTableWidget(parent);
    table->setObjectName(QStringLiteral("tableWidget"));
    table->setFocusPolicy(Qt::NoFocus);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setColumnCount(3);
    table->verticalHeader()->setDefaultSectionSize(22);
    // A path too long for its column keeps its end, the file's name, in view: on
    // one line, for a wrapped path would show only its first line, elided.
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideLeft);
    return table;
}

// The box sits centred in a margin-less holder widget; isRowChecked finds it again by searching
// the holder's children.
QWidget *newCheckCell(bool checked)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(cell);
    box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    layout->addWidget(box, 0, Qt::AlignCenter);
    return cell;
}

bool isRowChecked(const QTableWidget *table, int row)
{
    // A row with no cell widget, or one whose holder has no box, counts as unchecked.
    const QWidget *cell = table->cellWidget(row, 0);
    if (cell == nullptr) {
        return false;
    }
    const QCheckBox *box = cell->findChild<QCheckBox *>();
    return box != nullptr && box->checkState() == Qt::Checked;
}

void setSelectedRowsChecked(QTableWidget *table, bool checked)
{
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    for (const QTableWidgetSelectionRange &range : ranges) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            // A fresh holder replaces the old cell widget, which the table deletes, rather than
            // the existing box being toggled.
            table->setCellWidget(row, 0, newCheckCell(checked));
        }
    }
}

QStringList localPathsOfDrop(const QDropEvent *event)
{
    QStringList paths;
    const QMimeData *mime = event->mimeData();
    if (mime == nullptr) {
        return paths;
    }
    const QList<QUrl> urls = mime->urls();
    for (const QUrl &url : urls) {
        // A URL that is not a local file gives an empty string, which stays in the list.
        paths.append(url.toLocalFile());
    }
    return paths;
}

void acceptUriDrag(QDragEnterEvent *event)
{
    if (event->mimeData() != nullptr && event->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) {
        event->acceptProposedAction();
    }
}

void showFiles(QTableWidget *table, const QStringList &files,
               const std::function<QTableWidgetItem *(const QString &path)> &thirdColumn)
{
    // clearContents deletes the old items and cell widgets before the row count is set, so every
    // row is rebuilt and starts checked.
    table->clearContents();
    table->setRowCount(files.size());
    for (int row = 0; row < files.size(); ++row) {
        const QString &path = files.at(row);
        table->setCellWidget(row, 0, newCheckCell(true));
        auto *pathItem = new QTableWidgetItem(path);
        pathItem->setToolTip(path);
        table->setItem(row, 1, pathItem);
        table->setItem(row, 2, thirdColumn(path));
    }
}

QMenu *newCheckMenu(QTableWidget *table, QObject *owner, QAction *&checkAction, QAction *&uncheckAction)
{
    auto *menu = new QMenu(table);
    // The actions belong to owner and come back through the reference arguments; the menu belongs
    // to the table.
    checkAction = new QAction(QObject::tr("勾选"), owner);
    checkAction->setObjectName(QStringLiteral("checkAction"));
    uncheckAction = new QAction(QObject::tr("取消勾选"), owner);
    uncheckAction->setObjectName(QStringLiteral("uncheckAction"));
    menu->addAction(checkAction);
    menu->addAction(uncheckAction);
    return menu;
}

QVector<RunRow> checkedRows(const QTableWidget *table)
{
    QVector<RunRow> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!isRowChecked(table, row)) {
            continue;
        }
        const QTableWidgetItem *pathItem = table->item(row, 1);
        const QString path = pathItem != nullptr ? pathItem->text() : QString();
        if (!path.isEmpty()) {
            // The row index is kept with its path; rows without a path item or with empty text are
            // skipped.
            rows.append({row, path});
        }
    }
    return rows;
}

int widthToShow(QTableWidget *table, int column, const QString &text, int designed)
{
    // The style sheet's font, not the one the table was made with.
    table->ensurePolished();
    // Example: a focus-frame margin of 1 gives 2 per side; text 100 pixels wide then needs 100 + 4
    // + 4 = 108, and with a designed width of 80 and a header hint of 60 the column gets 108.
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    // A few pixels beyond, so that a text that just fits is not cut short by the
    // rounding of its glyph widths.
    const int slack = 4;
    const int needed = table->fontMetrics().horizontalAdvance(text) + 2 * margin + slack;
    return qMax(designed, qMax(needed, table->horizontalHeader()->sectionSizeHint(column)));
}

void fitResultColumn(QTableWidget *table, int column)
{
    table->ensurePolished();
    const int slack = 4;
    // The rows in view, as the header measures a column sized to its contents.
    const QAbstractItemView *view = table;
    const int header = table->horizontalHeader()->sectionSizeHint(column);
    const int contents = qMax(view->sizeHintForColumn(column) + slack, header);
    // The path column keeps room for the files' names after "…" (a name longer
    // than half the table cannot have it, and gets half).
    const int viewport = table->viewport()->width();
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const QFontMetrics metrics = table->fontMetrics();
    int nameRoom = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *pathItem = table->item(row, 1);
        if (pathItem == nullptr)
            continue;
        const QString path = pathItem->text();
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        const int room = metrics.horizontalAdvance(QChar(0x2026) + name) + 2 * margin + slack;
        if (room <= viewport / 2)
            nameRoom = qMax(nameRoom, room);
    }
    int others = 0;
    for (int c = 0; c < table->columnCount(); ++c) {
        // Column 1, the path column, and the column being fitted are left out; what remains, such
        // as the check column, is subtracted.
        if (c != column && c != 1)
            others += table->columnWidth(c);
    }
    // Example: viewport 800, other columns 40 and widest name room 150 give min(400, 610) = 400.
    // The cap never drops below the header's own hint, and the column takes its contents' width up
    // to that cap.
    const int cap = qMax(header, qMin(viewport / 2, viewport - others - nameRoom));
    table->setColumnWidth(column, qMin(contents, cap));
}

} // namespace ToolFileTable

// ---------------------------------------------------------------------------
// The runner of a tool's run

namespace
{
// Progress of a run in the tool window: the text in its message box at the pace
// of every long job, pending events let through then, and a stop when the window
// is asked to close or Escape is pressed in it.
class ToolRunProgress : public TaskProgress
{
public:
    // closeAsked points at the dialog's flag, which reject() may set while processEvents runs
    // inside step or poll.
    ToolRunProgress(QWidget *window, const bool *closeAsked, std::function<void(qint64 done)> show)
        : m_closeAsked(closeAsked)
        , m_show(std::move(show))
        , m_escape(window)
    {
    }

    bool step(qint64 done) override
    {
        // Between pace points, or once stopped, nothing is shown and no events are handled, but
        // the answer still comes from goOn().
        if (m_latch.stopped() || !m_pace.due()) {
            return goOn();
        }
        m_show(done);
        // Handling pending events here is what lets a close request or Escape reach the goOn()
        // call just after.
        QCoreApplication::processEvents();
        return goOn();
    }

    bool poll() override
    {
        if (!m_latch.stopped() && m_pace.due()) {
            QCoreApplication::processEvents();
        }
        return goOn();
    }

    bool stoppedByUser() const { return m_latch.stoppedByUser(); }

private:
    bool goOn() { return m_latch.goOn(*m_closeAsked, m_escape.pressed()); }

    const bool *m_closeAsked;
    std::function<void(qint64 done)> m_show;
    EscapeKeyWatch m_escape;
    ProgressPace m_pace;
    StopLatch m_latch;
};
} // namespace

// ---------------------------------------------------------------------------
// The window

ToolFileDialog::ToolFileDialog(QWidget *parent)
    : QDialog(parent)
{
}

void ToolFileDialog::setUpFileTable(QTableWidget *table, QTextBrowser *messages)
{
    // Must run before the menu, drops or the clear button are used: they reach the table, message
    // box and menu through the pointers set here.
    tableWidget = table;
    messageBox = messages;
    tableContextMenu = ToolFileTable::newCheckMenu(tableWidget, this, checkAction, uncheckAction);
    connect(checkAction, &QAction::triggered, this, &ToolFileDialog::checkSelect);
    connect(uncheckAction, &QAction::triggered, this, &ToolFileDialog::uncheckSelect);
}

void ToolFileDialog::dragEnterEvent(QDragEnterEvent *event)
{
    ToolFileTable::acceptUriDrag(event);
}

void ToolFileDialog::dropEvent(QDropEvent *event)
{
    // During a run the drop is ignored and the refusal notice is shown, leaving the list as it is.
    if (refuseListChangeDuringRun()) {
        event->ignore();
        return;
    }
    loadDroppedPaths(ToolFileTable::localPathsOfDrop(event));
    event->acceptProposedAction();
}

void ToolFileDialog::reject()
{
    // A dialog's close event asks reject() and closes only when the window is then
    // hidden: staying visible here refuses that close too.
    if (running) {
        // Recorded only: runOverRows then reports Closing, and closeIfAskedDuringRun() closes the
        // window afterwards.
        closeAsked = true;
        return;
    }
    QDialog::reject();
}

ToolFileDialog::RunEnd ToolFileDialog::runOverRows(const QVector<ToolFileTable::RunRow> &rows,
                                                   const QString &progress,
                                                   const std::function<void(const ToolFileTable::RunRow &)> &apply,
                                                   const std::function<void()> &atProgressPoint)
{
    // Reset at the start, so a notice or close request from before this run is not carried into
    // it.
    running = true;
    closeAsked = false;
    runNotice.clear();
    const int total = rows.size();
    // The lambda captures by reference and runs only inside step(), while these locals live. The
    // progress text has two placeholders, rows done and total, and a refusal notice set during the
    // run is kept below it.
    ToolRunProgress runner(this, &closeAsked, [&](qint64 done) {
        if (atProgressPoint) {
            atProgressPoint();
        }
        runProgressText = WindowTaskProgress::withEscapeHint(progress.arg(done).arg(total));
        showMessage(runNotice.isEmpty() ? runProgressText : runProgressText + QStringLiteral("\r\n") + runNotice);
    });
    int done = 0;
    for (const ToolFileTable::RunRow &row : rows) {
        // step() is asked before each row with the count done so far; when it says stop, that row
        // and all after it are left unapplied.
        if (!runner.step(done)) {
            break;
        }
        apply(row);
        ++done;
    }
    // Cleared first, so a later reject() closes the window instead of only recording the request.
    running = false;
    // Example: 10 checked rows stopped before the fourth leave 3 done and rowsLeft 7, which
    // stoppedNote() reports.
    rowsLeft = total - done;
    runProgressText.clear();
    runNotice.clear();
    // A close request wins over Escape when both were seen.
    if (closeAsked) {
        return RunEnd::Closing;
    }
    return runner.stoppedByUser() ? RunEnd::StoppedByUser : RunEnd::Finished;
}

bool ToolFileDialog::closeIfAskedDuringRun()
{
    if (!closeAsked) {
        return false;
    }
    // Cleared before close(), whose reject() call now reaches QDialog::reject because running is
    // already false.
    closeAsked = false;
    close();
    return true;
}

QString ToolFileDialog::stoppedNote() const
{
    return tr("\r\n已按Esc键终止,未处理的已勾选文件%1个").arg(rowsLeft);
}

bool ToolFileDialog::refuseListChangeDuringRun()
{
    if (!running) {
        return false;
    }
    runNotice = tr("正在执行,文件列表不能更换或清空,请等待执行完毕或按Esc键终止后再操作");
    // Kept in runNotice as well, so each later progress update shows the notice under its text.
    showMessage(runProgressText + QStringLiteral("\r\n") + runNotice);
    return true;
}

void ToolFileDialog::on_pushButton_clicked()
{
    if (refuseListChangeDuringRun()) {
        return;
    }
    tableWidget->clearContents();
    tableWidget->setRowCount(0);
    fileList.clear();
    showMessage(QString());
}

void ToolFileDialog::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    // The click position is ignored; the menu opens at the cursor's global position.
    Q_UNUSED(pos)
    tableContextMenu->popup(QCursor::pos());
}

void ToolFileDialog::checkSelect()
{
    ToolFileTable::setSelectedRowsChecked(tableWidget, true);
}

void ToolFileDialog::uncheckSelect()
{
    ToolFileTable::setSelectedRowsChecked(tableWidget, false);
}

void ToolFileDialog::showMessage(const QString &text)
{
    messageBox->setPlainText(text);
}
