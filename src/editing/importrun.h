#ifndef IMPORTRUN_H
#define IMPORTRUN_H

#include <memory>

#include "editing/importlayout.h"
#include "editing/importresult.h"
#include "loading/xlsxreader.h"

class RecordCompressor;
class TaskProgress;

namespace XlsxImport
{
// Matches the workbook's rows with the open file's records (ImportMatch) and builds
// the new records: a row that is a record keeps its bytes whole, any other row is
// encoded from its values, and once every row was read the rows in step keep the
// bytes the match gives them, while rows of records that nothing tells apart are
// encoded from their values after all. Workbook rows in; the new records, the
// faults and what the question names out, into the Result.
class ImportRun
{
public:
    // `compressor`: stores the records built (null: plain).
    ImportRun(const Layout &layout, RecordCompressor *compressor, TaskProgress *progress, Result *result);
    ~ImportRun();
    ImportRun(const ImportRun &) = delete;
    ImportRun &operator=(const ImportRun &) = delete;

    // The next data row of the workbook (a row without cells: a blank row between
    // rows of data). False when the import was stopped.
    bool addRow(const XlsxReader::Row &row);
    // After the last row: settles the match, gives the rows the bytes they keep,
    // encodes anew the rows of records nothing tells apart, and notes what the
    // question names. False when stopped.
    bool finish();
    // Faults found beyond those listed.
    int *unlisted();

private:
    class Rows;
    std::unique_ptr<Rows> d;
};
} // namespace XlsxImport

#endif // IMPORTRUN_H
