#ifndef FILETYPE_H
#define FILETYPE_H

// Kind of the file open in the main window. MainWindow::currentOpenFileType and
// the functions that take a kind hold it as a plain int; these are its values.
enum FileType : int {
    NoFile = -1,       // no file open, or no layout matched (the table then lists why)
    OfdIndexFile = 0,  // OFD index file
    OfdFile = 1,       // OFD or OFD-like data file
    CsvFile = 2,       // delimiter-separated file
    FixedFile = 3,     // fixed-width record file
    DbfFile = 4,       // DBF table
};

// An index file or a file of records is open.
constexpr bool isIndexOrRecordFile(int kind)
{
    return kind >= FileType::OfdIndexFile && kind <= FileType::DbfFile;
}

// A file of records, shown page by page: OFD, CSV, FIXED or DBF.
constexpr bool isRecordFile(int kind)
{
    return kind >= FileType::OfdFile && kind <= FileType::DbfFile;
}

// A file whose records are lines kept in the record store and decoded through an
// OFD, CSV or FIXED layout, the kinds that carry required-field rules.
constexpr bool isLineRecordFile(int kind)
{
    return kind == FileType::OfdFile || kind == FileType::CsvFile || kind == FileType::FixedFile;
}

#endif // FILETYPE_H
