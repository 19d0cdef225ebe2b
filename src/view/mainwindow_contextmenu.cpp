// The main table's context menu: which commands are offered for the open file's
// kind and the shape of the selection.

#include "frame/mainwindow.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMetaObject>
#include <QTableWidget>

namespace
{
enum class Shape { None, Cell, Row, Column, ColumnRanges, Block, Scattered };

Shape selectionShape(const QList<QTableWidgetSelectionRange> &ranges)
{
    if (ranges.isEmpty())
        return Shape::None;
    if (ranges.size() == 1) {
        const QTableWidgetSelectionRange &r = ranges.first();
        if (r.rowCount() == 1)
            return r.columnCount() == 1 ? Shape::Cell : Shape::Row;
        return r.columnCount() == 1 ? Shape::Column : Shape::Block;
    }
    const int column = ranges.first().leftColumn();
    for (const QTableWidgetSelectionRange &r : ranges) {
        if (r.columnCount() != 1 || r.leftColumn() != column)
            return Shape::Scattered;
    }
    return Shape::ColumnRanges;
}

// The slot behind each context-menu action. An action is connected and offered
// only while its slot exists in this window.
struct ActionSlot
{
    QAction *MainWindow::*action;
    const char *slot;
};

const ActionSlot kActionSlots[] = {
    {&MainWindow::actionCopyWithoutTitle, "copyToClipboardWithoutTitle()"},
    {&MainWindow::actionCopyWithTitle, "copyToClipboardWithTitle()"},
    {&MainWindow::actionShowRowDetails, "showRowDetails()"},
    {&MainWindow::actionShowMagnify, "showMagnify()"},
    {&MainWindow::actionShowCharacter, "showCharacter()"},
    {&MainWindow::actionFieldAnalysis, "showOFDOrFixedFiledAnalysis()"},
    {&MainWindow::actionShowQrcode, "showQrcode()"},
    {&MainWindow::actionEditCompare, "editCompareData()"},
    {&MainWindow::actionEditCompareBatch, "editCompareData()"},
    {&MainWindow::actionModifyCell, "showModifyCell()"},
    {&MainWindow::actionModifyCellBatch, "showModifyCellBatch()"},
    {&MainWindow::actionModifyRow, "showMoaifyRow()"},
    {&MainWindow::actionDeleteRowData, "deleteRowDataFromFileAndTable()"},
    {&MainWindow::actionCopyRowData, "copyRowData()"},
    {&MainWindow::actionAddRowDataPreviousRow, "addRowDataPreviousRow()"},
    {&MainWindow::actionAddRowDataNextRow, "addRowDataNextRow()"},
    {&MainWindow::actionAddRowDataEndRow, "addRowDataEndRow()"},
    {&MainWindow::actionAddNewLineRowDataEndRow, "addNewLineRowDataEndRow()"},
    {&MainWindow::actionForceNumber, "forceNumber()"},
};

const char *slotOf(const MainWindow *w, const QAction *action)
{
    for (const ActionSlot &entry : kActionSlots) {
        if (w->*entry.action == action)
            return entry.slot;
    }
    return nullptr;
}

bool slotExists(const MainWindow *w, const QAction *action)
{
    const char *slot = slotOf(w, action);
    return slot && w->metaObject()->indexOfSlot(slot) >= 0;
}

// One entry of a menu list: an action (nullptr: nothing, as for a command the
// open file does not allow) or a separator.
struct Entry
{
    Entry(QAction *a) : action(a) {}
    static Entry separator()
    {
        Entry e(nullptr);
        e.isSeparator = true;
        return e;
    }
    QAction *action = nullptr;
    bool isSeparator = false;
};

// Adds entries in order. Actions without a slot are left out, and a separator
// only ever stands between two offered actions.
class MenuFiller
{
public:
    MenuFiller(MainWindow *window, QMenu *menu) : w(window), m(menu) {}

    void add(std::initializer_list<Entry> entries)
    {
        for (const Entry &entry : entries) {
            if (entry.isSeparator) {
                separatorPending = true;
                continue;
            }
            if (!entry.action || !slotExists(w, entry.action))
                continue;
            if (separatorPending && !m->isEmpty())
                m->addSeparator();
            separatorPending = false;
            m->addAction(entry.action);
        }
    }

private:
    MainWindow *w;
    QMenu *m;
    bool separatorPending = false;
};
} // namespace

void MainWindow::connectTableContextMenuActions()
{
    for (const ActionSlot &entry : kActionSlots) {
        QAction *action = this->*entry.action;
        if (!action || metaObject()->indexOfSlot(entry.slot) < 0)
            continue;
        const QByteArray slot = QByteArray::number(QSLOT_CODE) + entry.slot;
        connect(action, SIGNAL(triggered()), this, slot.constData(), Qt::UniqueConnection);
    }
}

bool MainWindow::buildTableContextMenu(const QPoint &pos)
{
    QMenu *menu = tableContextMenu;
    menu->clear();
    MenuFiller fill(this, menu);
    const Entry S = Entry::separator();

    const int kind = currentOpenFileType;
    const bool fixedBytes = kind == FileType::FixedFile && fixedFileDefinition.getFieldlengthtype() == 0;
    const bool editable = kind == FileType::OfdFile || fixedBytes;
    const int rowUnderMouse = tableWidget->rowAt(pos.y());

    if (editable && tableWidget->rowCount() == 0 && rowUnderMouse < 0) {
        fill.add({actionAddRowDataEndRow, actionAddNewLineRowDataEndRow});
        return !menu->isEmpty();
    }
    if (tableWidget->rowCount() == 0 || rowUnderMouse < 0)
        return false;

    if (!isRecordFile(kind)) {
        fill.add({actionCopyWithoutTitle});
        return !menu->isEmpty();
    }

    const Shape shape = selectionShape(tableWidget->selectedRanges());
    // Commands that edit, delete, insert or analyse records: OFD files and
    // fixed-width files that count lengths in bytes only.
    auto edit = [editable](QAction *action) { return editable ? action : nullptr; };
    const QString copyTail = kind == FileType::OfdFile ? QStringLiteral("(专用于合并插入OFD/类OFD数据)")
                                       : QStringLiteral("(专用于合并插入字段定长数据)");
    auto cursorTail = [&]() {
        if (!editable)
            return;
        actionDeleteRowData->setText(QStringLiteral("删除光标所在行的整行数据记录"));
        actionCopyRowData->setText(QStringLiteral("复制光标所在整行数据记录") + copyTail);
        fill.add({S, actionDeleteRowData, actionAddNewLineRowDataEndRow, S, actionCopyRowData,
                  actionAddRowDataPreviousRow, actionAddRowDataNextRow, actionAddRowDataEndRow});
    };
    auto rangeTail = [&]() {
        if (!editable)
            return;
        actionDeleteRowData->setText(QStringLiteral("删除选择范围内的整行数据记录"));
        actionCopyRowData->setText(QStringLiteral("复制选择范围内的整行数据记录") + copyTail);
        fill.add({S, actionDeleteRowData, actionAddNewLineRowDataEndRow, S, actionCopyRowData,
                  actionAddRowDataEndRow});
    };

    if (kind == FileType::OfdFile || kind == FileType::FixedFile) {
        switch (shape) {
        case Shape::Cell:
            fill.add({actionCopyWithoutTitle, actionShowRowDetails, actionShowMagnify, actionShowCharacter,
                      edit(actionFieldAnalysis), actionShowQrcode, S, edit(actionModifyCell),
                      edit(actionModifyRow), S, actionEditCompare});
            cursorTail();
            break;
        case Shape::Row:
            fill.add({actionCopyWithoutTitle, actionCopyWithTitle, actionShowRowDetails, actionShowQrcode, S,
                      edit(actionModifyRow), S, actionEditCompare});
            cursorTail();
            break;
        case Shape::Column:
            fill.add({actionCopyWithoutTitle, actionCopyWithTitle, actionShowQrcode, S,
                      edit(actionModifyCellBatch), S, actionEditCompareBatch});
            rangeTail();
            break;
        case Shape::ColumnRanges:
            fill.add({actionCopyWithoutTitle, actionCopyWithTitle, S, edit(actionModifyCellBatch), S,
                      actionEditCompareBatch});
            rangeTail();
            break;
        case Shape::Block:
            fill.add({actionCopyWithoutTitle, actionCopyWithTitle, actionShowQrcode, S, actionEditCompareBatch});
            rangeTail();
            break;
        case Shape::Scattered:
            fill.add({actionCopyWithoutTitle, actionCopyWithTitle, S, actionEditCompareBatch});
            rangeTail();
            break;
        case Shape::None:
            break;
        }
    } else {
        // CSV files and DBF tables: no separators; only CSV columns take a number format.
        QAction *force = kind == FileType::CsvFile ? actionForceNumber : nullptr;
        switch (shape) {
        case Shape::Cell:
            fill.add({actionCopyWithoutTitle, actionShowRowDetails, actionShowQrcode, actionShowMagnify,
                      actionShowCharacter});
            fill.add({force, actionEditCompare});
            break;
        case Shape::Row:
            fill.add({actionCopyWithoutTitle, actionCopyWithTitle, actionShowRowDetails, actionShowQrcode});
            fill.add({force, actionEditCompare});
            break;
        case Shape::Column:
        case Shape::Block:
            fill.add({actionCopyWithoutTitle, actionCopyWithTitle, actionShowQrcode});
            fill.add({force, actionEditCompareBatch});
            break;
        case Shape::ColumnRanges:
        case Shape::Scattered:
            fill.add({actionCopyWithoutTitle, actionCopyWithTitle});
            fill.add({force, actionEditCompareBatch});
            break;
        case Shape::None:
            break;
        }
    }

    // The QR command is listed for these shapes (whether its slot exists or not).
    if (shape == Shape::Cell || shape == Shape::Row || shape == Shape::Column || shape == Shape::Block)
        actionShowQrcode->setText(shape == Shape::Cell ? QStringLiteral("使用二维码分享此单元格数据")
                                                       : QStringLiteral("使用二维码分享选中的单元格数据"));
    const int key = recordIndexOfTableRow(rowUnderMouse) + 1;
    actionEditCompare->setText(compareData.contains(key) ? QStringLiteral("将此行数据从比对器移除")
                                                         : QStringLiteral("将此行数据加入比对器"));
    return !menu->isEmpty();
}

void MainWindow::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    if (buildTableContextMenu(pos))
        tableContextMenu->exec(QCursor::pos());
}
