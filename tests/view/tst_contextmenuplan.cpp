/*
 * Checks ContextMenuPlan, which classes a table selection by shape and then, from the file kind,
 * that shape and whether the mouse is over a row, picks the menu commands and the trailing edit
 * group. Expected menus are written as strings of one-letter codes and translated through kLegend
 * by letters and commands. The last group checks offered, which filters a command list by
 * availability and tidies the separators left behind.
 */
#include <QtTest>

#include "view/contextmenuplan.h"

using namespace ContextMenuPlan;

namespace
{
// Legend: c copy, t copy with titles, d row details, m magnifier, h character
// codes, a field analysis, q QR code, e edit cell, b edit selected cells, r edit
// row, p compare this row, P compare the selected rows, f number format, - separator,
// X delete, n new record at end, y copy whole records, u insert above, v insert
// below, z insert at end.
const QHash<QChar, Command> kLegend{
    {'c', Command::CopyWithoutTitle}, {'t', Command::CopyWithTitle},      {'d', Command::ShowRowDetails},
    {'m', Command::ShowMagnify},      {'h', Command::ShowCharacter},      {'a', Command::FieldAnalysis},
    {'q', Command::ShowQrcode},       {'e', Command::ModifyCell},         {'b', Command::ModifyCellBatch},
    {'r', Command::ModifyRow},        {'p', Command::EditCompare},        {'P', Command::EditCompareBatch},
    {'f', Command::ForceNumber},      {'X', Command::DeleteRowData},      {'n', Command::AddNewLineRowDataEndRow},
    {'y', Command::CopyRowData},      {'u', Command::AddRowDataPreviousRow}, {'v', Command::AddRowDataNextRow},
    {'z', Command::AddRowDataEndRow}, {'-', Command::Separator}};

// Turns a command list into legend letters so a whole menu compares as one string; a command with
// no letter shows as '?' and makes the comparison fail visibly.
QString letters(const QList<Command> &commands)
{
    QString text;
    for (const Command command : commands)
        text += kLegend.key(command, QLatin1Char('?'));
    return text;
}

// Reverse of letters, used to build inputs; a letter outside kLegend would yield a
// default-constructed Command.
QList<Command> commands(const QString &text)
{
    QList<Command> list;
    for (const QChar letter : text)
        list << kLegend.value(letter);
    return list;
}

// Arguments are top, left, bottom, right, in that order; range(1, 1, 1, 1) is one cell.
Range range(int top, int left, int bottom, int right)
{
    return Range{top, left, bottom, right};
}
} // namespace

Q_DECLARE_METATYPE(ContextMenuPlan::Shape)
Q_DECLARE_METATYPE(ContextMenuPlan::Tail)
Q_DECLARE_METATYPE(QList<ContextMenuPlan::Range>)

class TestContextMenuPlan : public QObject
{
    Q_OBJECT

private slots:
    void shapeOfSelections_data();
    void shapeOfSelections();
    void entriesByKindAndShape_data();
    void entriesByKindAndShape();
    void emptyTablesAndClicksBelowTheRows_data();
    void emptyTablesAndClicksBelowTheRows();
    void commandsNotAvailableAreLeftOutWithTheirSeparators_data();
    void commandsNotAvailableAreLeftOutWithTheirSeparators();
};

void TestContextMenuPlan::shapeOfSelections_data()
{
    QTest::addColumn<QList<Range>>("ranges");
    QTest::addColumn<Shape>("shape");

    QTest::newRow("nothing") << QList<Range>{} << Shape::None;
    // A single range is classed by its extent: one cell, one row, one column or a block.
    QTest::newRow("one cell") << QList<Range>{range(1, 1, 1, 1)} << Shape::Cell;
    QTest::newRow("two cells of a row") << QList<Range>{range(1, 0, 1, 1)} << Shape::Row;
    QTest::newRow("two cells of a column") << QList<Range>{range(0, 1, 2, 1)} << Shape::Column;
    QTest::newRow("a block") << QList<Range>{range(0, 0, 1, 1)} << Shape::Block;
    // Several ranges inside one shared column give ColumnRanges; ranges in a second column, or one
    // range wider than a column, make the selection Scattered.
    QTest::newRow("ranges of one column") << QList<Range>{range(0, 1, 0, 1), range(2, 1, 3, 1)}
                                          << Shape::ColumnRanges;
    QTest::newRow("ranges of two columns") << QList<Range>{range(0, 0, 0, 0), range(1, 1, 1, 1)} << Shape::Scattered;
    QTest::newRow("a wide range among others") << QList<Range>{range(0, 1, 0, 1), range(2, 1, 2, 2)}
                                               << Shape::Scattered;
}

void TestContextMenuPlan::shapeOfSelections()
{
    QFETCH(QList<Range>, ranges);
    QTEST(shapeOf(ranges), "shape");
}

void TestContextMenuPlan::entriesByKindAndShape_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("bytes");
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<Tail>("tail");

    // Cell and row menus of editable kinds end with the cursor-row group (delete, new record at
    // end, copy records, insert above, below and at end); other shapes end with the range group,
    // which lacks insert above and below.
    const QString cursorTail = QStringLiteral("-Xn-yuvz");
    const QString rangeTail = QStringLiteral("-Xn-yz");

    // OFD menus put edit entries between separators. Only a single cell adds the magnifier,
    // character codes and field analysis, and ModifyCell is offered only for a cell.
    // ModifyCellBatch is offered only for column shapes, and the single-row compare becomes the
    // batch compare once more than one row is selected.
    QTest::newRow("OFD cell") << 1 << false << Shape::Cell << ("cdmhaq-er-p" + cursorTail) << Tail::CursorRow;
    QTest::newRow("OFD row") << 1 << false << Shape::Row << ("ctdq-r-p" + cursorTail) << Tail::CursorRow;
    QTest::newRow("OFD column") << 1 << false << Shape::Column << ("ctq-b-P" + rangeTail) << Tail::Range;
    QTest::newRow("OFD column, several ranges")
        << 1 << false << Shape::ColumnRanges << ("ct-b-P" + rangeTail) << Tail::Range;
    QTest::newRow("OFD block") << 1 << false << Shape::Block << ("ctq-P" + rangeTail) << Tail::Range;
    QTest::newRow("OFD scattered") << 1 << false << Shape::Scattered << ("ct-P" + rangeTail) << Tail::Range;
    // With nothing selected, an OFD menu is empty and has no tail.
    QTest::newRow("OFD nothing selected") << 1 << false << Shape::None << "" << Tail::None;

    // FIXED measured in bytes gives the same menus as OFD. Measured in characters, it keeps the
    // viewing entries but loses every edit entry, the separators around them and the tail.
    QTest::newRow("FIXED bytes cell") << 3 << true << Shape::Cell << ("cdmhaq-er-p" + cursorTail) << Tail::CursorRow;
    QTest::newRow("FIXED bytes column") << 3 << true << Shape::Column << ("ctq-b-P" + rangeTail) << Tail::Range;
    QTest::newRow("FIXED characters cell") << 3 << false << Shape::Cell << "cdmhq-p" << Tail::None;
    QTest::newRow("FIXED characters row") << 3 << false << Shape::Row << "ctdq-p" << Tail::None;
    QTest::newRow("FIXED characters column") << 3 << false << Shape::Column << "ctq-P" << Tail::None;
    QTest::newRow("FIXED characters column, several ranges")
        << 3 << false << Shape::ColumnRanges << "ct-P" << Tail::None;
    QTest::newRow("FIXED characters block") << 3 << false << Shape::Block << "ctq-P" << Tail::None;
    QTest::newRow("FIXED characters scattered") << 3 << false << Shape::Scattered << "ct-P" << Tail::None;

    // CSV menus have no separators and put number format before the compare entry; in the cell
    // menu, QR comes before the magnifier and character codes, unlike the other kinds.
    QTest::newRow("CSV cell") << 2 << false << Shape::Cell << "cdqmhfp" << Tail::None;
    QTest::newRow("CSV row") << 2 << false << Shape::Row << "ctdqfp" << Tail::None;
    QTest::newRow("CSV column") << 2 << false << Shape::Column << "ctqfP" << Tail::None;
    QTest::newRow("CSV block") << 2 << false << Shape::Block << "ctqfP" << Tail::None;
    QTest::newRow("CSV column, several ranges") << 2 << false << Shape::ColumnRanges << "ctfP" << Tail::None;
    QTest::newRow("CSV scattered") << 2 << false << Shape::Scattered << "ctfP" << Tail::None;

    // DBF menus match the CSV ones without number format.
    QTest::newRow("DBF cell") << 4 << false << Shape::Cell << "cdqmhp" << Tail::None;
    QTest::newRow("DBF row") << 4 << false << Shape::Row << "ctdqp" << Tail::None;
    QTest::newRow("DBF block") << 4 << false << Shape::Block << "ctqP" << Tail::None;
    QTest::newRow("DBF scattered") << 4 << false << Shape::Scattered << "ctP" << Tail::None;

    // An index file offers only plain copy whatever the selection, even with nothing selected;
    // kind -1 does the same.
    QTest::newRow("index file") << 0 << false << Shape::Row << "c" << Tail::None;
    QTest::newRow("index file, nothing selected") << 0 << false << Shape::None << "c" << Tail::None;
    QTest::newRow("table of reasons") << -1 << false << Shape::Cell << "c" << Tail::None;
}

void TestContextMenuPlan::entriesByKindAndShape()
{
    QFETCH(int, kind);
    QFETCH(bool, bytes);
    QFETCH(Shape, shape);
    // Four rows with the mouse over one of them, so only kind, byte mode and shape vary between
    // the data rows.
    Input input;
    input.kind = kind;
    input.fixedInBytes = bytes;
    input.tableRows = 4;
    input.rowUnderMouse = true;
    input.shape = shape;
    const Plan result = plan(input);
    QTEST(letters(result.entries), "entries");
    QTEST(result.tail, "tail");
}

void TestContextMenuPlan::emptyTablesAndClicksBelowTheRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("entries");

    // With the mouse below the rows, an empty OFD or FIXED-in-bytes table offers insert at end and
    // then new record at end. Any other kind, or a table that already has rows, gets no entries.
    QTest::newRow("empty OFD file: the two insert-at-end commands") << 1 << false << 0 << "zn";
    QTest::newRow("empty FIXED file in bytes") << 3 << true << 0 << "zn";
    QTest::newRow("empty FIXED file in characters") << 3 << false << 0 << "";
    QTest::newRow("empty CSV file") << 2 << false << 0 << "";
    QTest::newRow("below the rows of an OFD file") << 1 << false << 3 << "";
    QTest::newRow("below the rows of an index file") << 0 << false << 3 << "";
}

void TestContextMenuPlan::emptyTablesAndClicksBelowTheRows()
{
    QFETCH(int, kind);
    QFETCH(bool, bytes);
    QFETCH(int, rows);
    Input input;
    input.kind = kind;
    input.fixedInBytes = bytes;
    input.tableRows = rows;
    input.rowUnderMouse = false;
    input.shape = Shape::Cell; // a selection does not matter there
    QTEST(letters(plan(input).entries), "entries");
}

void TestContextMenuPlan::commandsNotAvailableAreLeftOutWithTheirSeparators_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("offered");

    // offered keeps the given order, drops rejected commands and removes a separator once the
    // group on either side is empty, so no leading, trailing or doubled separator remains.
    QTest::newRow("all there") << "cdq-er-p" << "" << "cdq-er-p";
    QTest::newRow("a group emptied") << "cdq-er-p" << "er" << "cdq-p";
    QTest::newRow("the first group emptied") << "q-er-p" << "q" << "er-p";
    QTest::newRow("the last group emptied") << "c-er-Xn" << "Xn" << "c-er";
    QTest::newRow("nothing left") << "q-X" << "qX" << "";
}

void TestContextMenuPlan::commandsNotAvailableAreLeftOutWithTheirSeparators()
{
    QFETCH(QString, entries);
    QFETCH(QString, missing);
    // The predicate accepts every command not named in missing.
    const QList<Command> absent = commands(missing);
    const QList<Command> result =
        offered(commands(entries), [&absent](Command command) { return !absent.contains(command); });
    QTEST(letters(result), "offered");
}

QTEST_APPLESS_MAIN(TestContextMenuPlan)
#include "tst_contextmenuplan.moc"
