/*
 * Decides a context menu's contents without widgets. shapeOf classifies the selection, plan picks
 * a command list for the file kind and the shape, and offered filters a list while keeping
 * separators only between commands. plan calls offered itself, with a filter that drops the
 * editing and analysing commands when the file cannot be edited.
 */
#include "view/contextmenuplan.h"

#include "model/filetype.h"

namespace ContextMenuPlan
{
// Example: one range (4,2,4,2) is a Cell and (4,2,4,7) is a Row. Two ranges (1,3,1,3) and
// (5,3,9,3) are ColumnRanges, but they are Scattered if the second lies in column 4.
Shape shapeOf(const QList<Range> &ranges)
{
    if (ranges.isEmpty())
        return Shape::None;
    if (ranges.size() == 1) {
        const Range &r = ranges.first();
        if (r.top == r.bottom)
            return r.left == r.right ? Shape::Cell : Shape::Row;
        return r.left == r.right ? Shape::Column : Shape::Block;
    }
    // Every range is compared with the first range's column, so ColumnRanges needs each range to
    // be one column wide and all of them in that same column.
    const int column = ranges.first().left;
    for (const Range &r : ranges) {
        if (r.left != r.right || r.left != column)
            return Shape::Scattered;
    }
    return Shape::ColumnRanges;
}

// A separator is only remembered. It is written just before the next kept command, and only if a
// command was kept before it, so refused commands never leave a separator at either end or two in
// a row. Example: Copy, S, ModifyCell, ModifyRow, S, EditCompare, with both Modify commands
// refused, yields Copy, S, EditCompare.
QList<Command> offered(const QList<Command> &entries, const std::function<bool(Command)> &available)
{
    QList<Command> result;
    bool separatorPending = false;
    for (const Command command : entries) {
        if (command == Command::Separator) {
            separatorPending = true;
            continue;
        }
        // An empty function refuses nothing, so every command is kept.
        if (available && !available(command))
            continue;
        if (separatorPending && !result.isEmpty())
            result << Command::Separator;
        separatorPending = false;
        result << command;
    }
    return result;
}

Plan plan(const Input &input)
{
    using C = Command;
    const C S = C::Separator;
    Plan result;
    // OFD files are always editable; FIXED files are editable only when their layout counts field
    // lengths in bytes.
    const bool editable =
        input.kind == FileType::OfdFile || (input.kind == FileType::FixedFile && input.fixedInBytes);

    // An empty file that may take records: the two commands that add some.
    if (editable && input.tableRows == 0 && !input.rowUnderMouse) {
        result.entries = {C::AddRowDataEndRow, C::AddNewLineRowDataEndRow};
        return result;
    }
    // With no rows, or with no row under the mouse, nothing is offered, and the empty plan shows
    // no menu.
    if (input.tableRows == 0 || !input.rowUnderMouse)
        return result;
    // An index file, or a table of reasons why no layout fits.
    if (!isRecordFile(input.kind)) {
        result.entries = {C::CopyWithoutTitle};
        return result;
    }

    QList<C> list;
    if (input.kind == FileType::OfdFile || input.kind == FileType::FixedFile) {
        switch (input.shape) {
        case Shape::Cell:
            list = {C::CopyWithoutTitle, C::ShowRowDetails, C::ShowMagnify, C::ShowCharacter, C::FieldAnalysis,
                    C::ShowQrcode, S, C::ModifyCell, C::ModifyRow, S, C::EditCompare};
            result.tail = Tail::CursorRow;
            break;
        case Shape::Row:
            list = {C::CopyWithoutTitle, C::CopyWithTitle, C::ShowRowDetails, C::ShowQrcode, S, C::ModifyRow, S,
                    C::EditCompare};
            result.tail = Tail::CursorRow;
            break;
        case Shape::Column:
            list = {C::CopyWithoutTitle, C::CopyWithTitle, C::ShowQrcode, S, C::ModifyCellBatch, S,
                    C::EditCompareBatch};
            result.tail = Tail::Range;
            break;
        case Shape::ColumnRanges:
            list = {C::CopyWithoutTitle, C::CopyWithTitle, S, C::ModifyCellBatch, S, C::EditCompareBatch};
            result.tail = Tail::Range;
            break;
        case Shape::Block:
            list = {C::CopyWithoutTitle, C::CopyWithTitle, C::ShowQrcode, S, C::EditCompareBatch};
            result.tail = Tail::Range;
            break;
        case Shape::Scattered:
            list = {C::CopyWithoutTitle, C::CopyWithTitle, S, C::EditCompareBatch};
            result.tail = Tail::Range;
            break;
        case Shape::None:
            break;
        }
        // For a file that cannot be edited, the tail is dropped, so no delete or insert commands
        // are appended and the plan reports no tail.
        if (!editable)
            result.tail = Tail::None;
        // Cell and row shapes also get inserts before and after the cursor row; range shapes only
        // get an append at the end.
        if (result.tail == Tail::CursorRow)
            list << S << C::DeleteRowData << C::AddNewLineRowDataEndRow << S << C::CopyRowData
                 << C::AddRowDataPreviousRow << C::AddRowDataNextRow << C::AddRowDataEndRow;
        else if (result.tail == Tail::Range)
            list << S << C::DeleteRowData << C::AddNewLineRowDataEndRow << S << C::CopyRowData << C::AddRowDataEndRow;
    } else {
        // CSV files and DBF tables: no separators; only CSV columns take a number format.
        const QList<C> force = input.kind == FileType::CsvFile ? QList<C>{C::ForceNumber} : QList<C>{};
        switch (input.shape) {
        case Shape::Cell:
            list = QList<C>{C::CopyWithoutTitle, C::ShowRowDetails, C::ShowQrcode, C::ShowMagnify, C::ShowCharacter}
                + force + QList<C>{C::EditCompare};
            break;
        case Shape::Row:
            list = QList<C>{C::CopyWithoutTitle, C::CopyWithTitle, C::ShowRowDetails, C::ShowQrcode} + force
                + QList<C>{C::EditCompare};
            break;
        case Shape::Column:
        case Shape::Block:
            list = QList<C>{C::CopyWithoutTitle, C::CopyWithTitle, C::ShowQrcode} + force
                + QList<C>{C::EditCompareBatch};
            break;
        case Shape::ColumnRanges:
        case Shape::Scattered:
            list = QList<C>{C::CopyWithoutTitle, C::CopyWithTitle} + force + QList<C>{C::EditCompareBatch};
            break;
        case Shape::None:
            break;
        }
    }
    // Commands that edit or analyse records: only where records may be edited (the
    // tails, which delete and insert records, are added only there too).
    result.entries = offered(list, [editable](C command) {
        // An editable file keeps every command. A read-only one loses FieldAnalysis and the three
        // Modify commands, and offered then removes the separators they leave behind, for example
        // the one before ModifyCell in the cell list.
        return editable
            || !(command == C::FieldAnalysis || command == C::ModifyCell || command == C::ModifyCellBatch
                 || command == C::ModifyRow);
    });
    return result;
}
} // namespace ContextMenuPlan
