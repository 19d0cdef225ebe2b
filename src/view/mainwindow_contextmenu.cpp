// The main table's context menu: the window's side of the commands the plan
// offers for the open file's kind and the shape of the selection.

#include "frame/mainwindow.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTableWidget>

#include "model/filetype.h"
#include "view/contextmenuplan.h"

namespace
{
using ContextMenuPlan::Command;

// The action and the slot of each command. A command without a slot is not built
// yet: it is left out of every menu until its slot is written here.
struct CommandAction
{
    Command command;
    // The plan's command that this entry stands for; a command with no entry here never appears in
    // the menu.
    QAction *MainWindow::*action;
    void (MainWindow::*slot)();
};

// Menu order does not come from this table: it follows the plan's entries. EditCompare and
// EditCompareBatch both run editCompareData, which reads the selection itself, so the two differ
// only in their action's text and placement.
const CommandAction kCommands[] = {
    {Command::CopyWithoutTitle, &MainWindow::actionCopyWithoutTitle, &MainWindow::copyToClipboardWithoutTitle},
    {Command::CopyWithTitle, &MainWindow::actionCopyWithTitle, &MainWindow::copyToClipboardWithTitle},
    {Command::ShowRowDetails, &MainWindow::actionShowRowDetails, &MainWindow::showRowDetails},
    {Command::ShowMagnify, &MainWindow::actionShowMagnify, &MainWindow::showMagnify},
    {Command::ShowCharacter, &MainWindow::actionShowCharacter, &MainWindow::showCharacter},
    {Command::FieldAnalysis, &MainWindow::actionFieldAnalysis, &MainWindow::showOFDOrFixedFiledAnalysis},
    {Command::ShowQrcode, &MainWindow::actionShowQrcode, &MainWindow::showQrcode},
    {Command::EditCompare, &MainWindow::actionEditCompare, &MainWindow::editCompareData},
    {Command::EditCompareBatch, &MainWindow::actionEditCompareBatch, &MainWindow::editCompareData},
    {Command::ModifyCell, &MainWindow::actionModifyCell, &MainWindow::showModifyCell},
    {Command::ModifyCellBatch, &MainWindow::actionModifyCellBatch, &MainWindow::showModifyCellBatch},
    {Command::ModifyRow, &MainWindow::actionModifyRow, &MainWindow::showMoaifyRow},
    {Command::DeleteRowData, &MainWindow::actionDeleteRowData, &MainWindow::deleteRowDataFromFileAndTable},
    {Command::CopyRowData, &MainWindow::actionCopyRowData, &MainWindow::copyRowData},
    {Command::AddRowDataPreviousRow, &MainWindow::actionAddRowDataPreviousRow, &MainWindow::addRowDataPreviousRow},
    {Command::AddRowDataNextRow, &MainWindow::actionAddRowDataNextRow, &MainWindow::addRowDataNextRow},
    {Command::AddRowDataEndRow, &MainWindow::actionAddRowDataEndRow, &MainWindow::addRowDataEndRow},
    {Command::AddNewLineRowDataEndRow, &MainWindow::actionAddNewLineRowDataEndRow, &MainWindow::addNewLineRowDataEndRow},
    {Command::ForceNumber, &MainWindow::actionForceNumber, &MainWindow::forceNumber},
};

// Linear search that returns the first entry with a matching command. It returns nullptr for any
// command not listed, such as Separator.
const CommandAction *entryOf(Command command)
{
    for (const CommandAction &entry : kCommands) {
        if (entry.command == command)
            return &entry;
    }
    return nullptr;
}

// Converts each Qt selection range into the plan's inclusive corners, keeping the selection's
// order. For example, the single cell at row 3, column 2 becomes {3, 2, 3, 2}.
QList<ContextMenuPlan::Range> rangesOf(const QList<QTableWidgetSelectionRange> &selected)
{
    QList<ContextMenuPlan::Range> ranges;
    for (const QTableWidgetSelectionRange &r : selected)
        ranges << ContextMenuPlan::Range{r.topRow(), r.leftColumn(), r.bottomRow(), r.rightColumn()};
    return ranges;
}
} // namespace

// Run this once per window: each further connect to the same signal would add another connection,
// so the slot would run once per call. Entries whose action pointer is still null are skipped.
void MainWindow::connectTableContextMenuActions()
{
    for (const CommandAction &entry : kCommands) {
        QAction *action = this->*entry.action;
        if (action && entry.slot)
            connect(action, &QAction::triggered, this, entry.slot);
    }
}

// Rebuilds the shared menu for one popup and returns false when nothing is left to offer. It also
// re-titles some reused actions to match the row under the mouse and the selection.
bool MainWindow::buildTableContextMenu(const QPoint &pos)
{
    using ContextMenuPlan::Shape;
    using ContextMenuPlan::Tail;
    // The same menu object serves every popup, so the entries from the last one must go first.
    tableContextMenu->clear();

    const int kind = currentOpenFileType;
    ContextMenuPlan::Input input;
    input.kind = kind;
    // A field length type of 0 is passed to the plan as lengths counted in bytes.
    input.fixedInBytes = fixedFileDefinition.getFieldlengthtype() == 0;
    input.tableRows = tableWidget->rowCount();
    // rowAt gives -1 below the last row or over empty space. Only whether a row was hit goes into
    // the plan; the index itself is kept for the comparer lookup below.
    const int rowUnderMouse = tableWidget->rowAt(pos.y());
    input.rowUnderMouse = rowUnderMouse >= 0;
    input.shape = ContextMenuPlan::shapeOf(rangesOf(tableWidget->selectedRanges()));
    const ContextMenuPlan::Plan plan = ContextMenuPlan::plan(input);

    // The predicate accepts only commands that have both an entry and a slot, so the dereference
    // of entryOf below is reached only for such commands.
    const QList<Command> entries = ContextMenuPlan::offered(plan.entries, [](Command command) {
        const CommandAction *entry = entryOf(command);
        return entry && entry->slot;
    });
    for (const Command command : entries) {
        if (command == Command::Separator)
            tableContextMenu->addSeparator();
        else
            tableContextMenu->addAction(this->*entryOf(command)->action);
    }
    // Titles for the case at hand: only menus of a file with records are re-titled.
    if (!input.rowUnderMouse || !isRecordFile(kind))
        return !tableContextMenu->isEmpty();

    const bool ofd = kind == FileType::OfdFile;
    // For any other tail, the texts set during an earlier popup stay on these reused actions.
    if (plan.tail == Tail::CursorRow) {
        actionDeleteRowData->setText(QStringLiteral("删除光标所在行的整行数据记录"));
        actionCopyRowData->setText(ofd ? QStringLiteral("复制光标所在整行数据记录(专用于合并插入OFD/类OFD数据)")
                                       : QStringLiteral("复制光标所在整行数据记录(专用于合并插入字段定长数据)"));
    } else if (plan.tail == Tail::Range) {
        actionDeleteRowData->setText(QStringLiteral("删除选择范围内的整行数据记录"));
        actionCopyRowData->setText(ofd ? QStringLiteral("复制选择范围内的整行数据记录(专用于合并插入OFD/类OFD数据)")
                                       : QStringLiteral("复制选择范围内的整行数据记录(专用于合并插入字段定长数据)"));
    }
    // The QR command is listed for these shapes (whether its slot exists or not).
    const Shape shape = input.shape;
    // Single cell versus several cells; other shapes keep the QR action's previous text.
    if (shape == Shape::Cell || shape == Shape::Row || shape == Shape::Column || shape == Shape::Block)
        actionShowQrcode->setText(shape == Shape::Cell ? QStringLiteral("使用二维码分享此单元格数据")
                                                       : QStringLiteral("使用二维码分享选中的单元格数据"));
    // The comparer is keyed here by the 1-based record number, so the record at 0-based index 41
    // is looked up as 42.
    const int key = recordIndexOfTableRow(rowUnderMouse) + 1;
    actionEditCompare->setText(compareData.contains(key) ? QStringLiteral("将此行数据从比对器移除")
                                                         : QStringLiteral("将此行数据加入比对器"));
    // An empty menu returns false, and the caller then opens nothing.
    return !tableContextMenu->isEmpty();
}

void MainWindow::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    // The row was found from pos, but the menu opens at the global cursor position; QMenu::exec
    // blocks until the menu closes.
    if (buildTableContextMenu(pos))
        tableContextMenu->exec(QCursor::pos());
}
