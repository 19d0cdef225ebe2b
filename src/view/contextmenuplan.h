#ifndef CONTEXTMENUPLAN_H
#define CONTEXTMENUPLAN_H

#include <functional>

#include <QList>

// Which commands the main table's context menu offers, in which order and with
// which separators, for the open file's kind and the shape of the selection.
// Widget-free: the window maps each command to its action and leaves out the
// commands it has no slot for.
namespace ContextMenuPlan
{
enum class Command {
    Separator,
    CopyWithoutTitle,
    CopyWithTitle,
    ShowRowDetails,
    ShowMagnify,
    ShowCharacter,
    FieldAnalysis,
    ShowQrcode,
    EditCompare,
    EditCompareBatch,
    ModifyCell,
    ModifyCellBatch,
    ModifyRow,
    DeleteRowData,
    CopyRowData,
    AddRowDataPreviousRow,
    AddRowDataNextRow,
    AddRowDataEndRow,
    AddNewLineRowDataEndRow,
    ForceNumber,
};

enum class Shape { None, Cell, Row, Column, ColumnRanges, Block, Scattered };

// One selected range of table cells, first and last row and column included.
struct Range
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// Cell: one range of one cell; row: one range in one row; column: one range in one
// column; column ranges: several ranges, all one column wide in the same column;
// block: one range of several rows and columns; scattered: any other set of ranges.
Shape shapeOf(const QList<Range> &ranges);

// The tail of record commands an OFD or FIXED list ends with: for the row under the
// cursor (cell and row shapes) or for the selected range (the other shapes).
enum class Tail { None, CursorRow, Range };

struct Input
{
    // Kind of the open file (FileType).
    int kind = -1;
    // A FIXED layout that counts field lengths in bytes (may be edited).
    bool fixedInBytes = false;
    int tableRows = 0;
    // A table row lies under the mouse.
    bool rowUnderMouse = false;
    Shape shape = Shape::None;
};

struct Plan
{
    // Commands in menu order; a separator stands only between two commands.
    // Empty: no menu is shown.
    QList<Command> entries;
    Tail tail = Tail::None;
};

Plan plan(const Input &input);

// The entries without the commands `available` refuses; separators left at an end
// or beside another are dropped.
QList<Command> offered(const QList<Command> &entries, const std::function<bool(Command)> &available);
} // namespace ContextMenuPlan

#endif // CONTEXTMENUPLAN_H
