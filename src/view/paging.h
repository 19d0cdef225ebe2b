#ifndef PAGING_H
#define PAGING_H

#include <QtGlobal>

// Page arithmetic and the render window of the main table. Pages are numbered
// from 1; the absolute record index of table row r on page p is
// (p - 1) * pageRowSize + r.
namespace Paging
{
// Rows that the table renders at most before it drops every item and starts over.
constexpr int kRenderedRowCap = 50000;

// Most cells (rows x columns) that one page may hold. QTableWidget keeps one item
// pointer per cell in a single QVector, whose allocation must stay below 2^31
// bytes; a page is kept well inside that bound.
constexpr qint64 kMaxPageCells = (qint64(1) << 28) - (qint64(1) << 22);

// Pages needed for records, rounded up; 0 records give 0 pages.
int pageCountFor(int records, int pageRowSize);

// Rows shown on page `page` (1-based) of a file with `records` records. Pages
// before the last are full; the last holds the rest; 0 outside 1..pageCount.
int rowsOnPage(int records, int pageRowSize, int page);

// Absolute record index of a table row of a page.
int absoluteIndex(int page, int pageRowSize, int tableRow);

// Page (1-based) and table row of an absolute record index.
int pageOfIndex(int index, int pageRowSize);
int rowOfIndex(int index, int pageRowSize);

// Rows per page that a table of `columns` columns can really hold: the configured
// size, or less when rows x columns would exceed kMaxPageCells. A reduced size is
// rounded down to a multiple of 10000 (of 1000 below that) so that record numbers
// keep falling on round page boundaries; it is never below 1.
int effectivePageRowSize(int configuredRows, int columns);

// The window of table rows to render around the visible rows.
struct RenderWindowStep
{
    bool clearAll = false;  // drop every item and the rendered-row set first
    bool render = false;    // render rows begin..end
    int begin = 0;
    int end = 0;
};

// Decides the next render window. top/bottom are the table rows at the top and
// bottom edge of the viewport (negative when no row is there), rowCount the rows
// of the page, begin/end the current window and renderedCount the rows already
// holding items. When neither clearing nor rendering is needed the window is
// returned unchanged.
RenderWindowStep nextRenderWindow(int top, int bottom, int rowCount, int begin, int end, int renderedCount);

// Length above which a column's header is left-aligned with a note.
constexpr int kLongFieldLength = 48;
} // namespace Paging

#endif // PAGING_H
