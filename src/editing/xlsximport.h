#ifndef XLSXIMPORT_H
#define XLSXIMPORT_H

#include <QString>

#include "editing/importlayout.h"
#include "editing/importmessages.h"
#include "editing/importresult.h"
#include "editing/xlsxcelltext.h"
#include "model/taskprogress.h"

// The xlsx import without a window: the first worksheet of a workbook whose first
// row carries the open layout's field descriptions becomes new raw records of that
// layout. Every value is checked against its field, every fault of the workbook is
// listed, and records are built only while no fault was found. The open file is
// never touched: the caller swaps the records in when the import succeeded.
//
// This reads the workbook (titles, rows, limits); its pieces: the layout and the
// open file's records (importlayout.h), a cell as a field's value
// (xlsxcelltext.h), a value checked and placed in a field's bytes
// (importfieldbytes.h), the rows matched with the records and the records built
// (importrun.h, with ImportMatch), and the words (importmessages.h).
namespace XlsxImport
{
// Most data rows one workbook may hold (rows 2 to 1,000,001).
constexpr int kMaxDataRows = 1000000;
// Data rows between two progress steps.
constexpr int kProgressRows = 100;
// The least of the bounds below, for the titles of a small layout.
constexpr qint64 kMinWorksheetLimit = qint64(64) << 20;
constexpr qint64 kMinSharedChars = qint64(1) << 20;

// What a valid import can use of a workbook, twice over: 1,000,001 rows (titles and
// data) of the layout's fields, with their markup. A workbook that inflates to more
// (a few megabytes can inflate to gigabytes) is refused, with messageTooLarge().
// The most bytes of the worksheet's XML read (and of the shared strings' XML) ...
qint64 worksheetLimit(const Layout &layout);
// ... and the most characters of shared strings kept.
qint64 sharedCharLimit(const Layout &layout);

// Reads the workbook at `path`. The progress steps with the data rows read after
// every kProgressRows of them, and is polled while the workbook's strings are read
// and through long stretches of the sheet; a progress point that answers stop ends
// the import with Cancelled. Every failure, running out of memory included, ends
// with Error and at least one text.
Result run(const QString &path, const Layout &layout, TaskProgress *progress = nullptr);

} // namespace XlsxImport

#endif // XLSXIMPORT_H
