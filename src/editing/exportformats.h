#ifndef EXPORTFORMATS_H
#define EXPORTFORMATS_H

#include <QChar>
#include <QList>
#include <QString>

// What the export command offers: the scope of an export, the file types with the
// texts of the chooser and the save dialog, and the path proposed for the result.
// The chooser reports these as plain int values.

// Scope of an export.
namespace ExportType
{
enum Value : int {
    None = 0,        // the chooser was closed without pressing one of its buttons
    AllData = 1,     // all records of the open file
    CurrentPage = 2, // the records of the current page
};
}

// File type of an export.
namespace ExportFileType
{
enum Value : int {
    Xlsx = 10,
    Html = 11,
    CsvVerticalBar = 12,
    CsvTab = 13,
    CsvComma = 14,
};
}

namespace ExportFormats
{
// A file type the chooser offers (10 to 14).
bool isValidFileType(int fileType);
bool isCsvType(int fileType);

// The filter text of a file type: at once the chooser's entry and the save dialog's
// single filter, such as "Excel文件(*.xlsx)". Empty for an unknown type.
QString filterText(int fileType);
// "xlsx", "html" or "csv" (the save dialog's default suffix), empty for an unknown type.
QString suffix(int fileType);
// The separator of a CSV type: "|" for 12, "," for 14, tab for 13 and every other code.
QChar csvSeparator(int fileType);

// The file types the chooser offers for a kind of open file, in the order of its
// entries: xlsx and HTML for a CSV file, all five for the others.
QList<int> chooserFileTypes(int fileKind);

// The path proposed in the save dialog: the open file's folder ("./" when its path
// has no "/"), its name up to the last ".", "_UTF-8" for a CSV export of an OFD
// file in UTF-8, "_Page" + page for the current page, and the type's extension.
QString proposedPath(const QString &openFilePath, int fileKind, int fileType, bool utf8, int scope, int page);

// The workbook that the open-in-spreadsheet command writes beside the open file:
// its folder, its name up to the last "." and ".xlsx".
QString spreadsheetPathBeside(const QString &openFilePath);

// The name of a file (the part after the last "/").
QString fileNameOf(const QString &path);

// True when both paths name one file (the same file on disk when it exists, else
// the same absolute path).
bool isSameFile(const QString &a, const QString &b);
} // namespace ExportFormats

#endif // EXPORTFORMATS_H
