#ifndef FILECHECKREPORT_H
#define FILECHECKREPORT_H

#include <QHash>
#include <QString>
#include <QStringList>

#include "model/filetype.h"

// The "文件检查" summary: what the loader found in the open file, built only
// from the state the loader left behind (no file is read).
namespace FileCheckReport
{
struct Input
{
    // A FileType.
    int fileType = FileType::NoFile;
    // OFD: the header lines; CSV and FIXED: the lines before the data.
    QStringList headerLines;
    int recordCount = 0;
    int footerCount = 0;
    // OFD index file header values ("sendcode", "recivecode", "filedate", "count").
    QHash<QString, QString> indexHeader;
    int indexEntryCount = 0;
    // 0 LF, 1 CRLF, 2 CR, 3 not determined.
    int newLineType = 1;
    bool lastLineHasNewLine = true;
    // CSV and FIXED layout used.
    QString iniFileName;
    QString iniGroupName;
    int configuredFooterRows = 0;
    // FIXED: 1-based header line holding the record count, 0 for none.
    int rowCountLine = 0;
};

struct Result
{
    enum Kind { Nothing, Tip, Report };
    Kind kind = Nothing;
    // "文件检查结果" for a report, "提示" for a tip.
    QString title;
    QString text;
};

Result build(const Input &input);
} // namespace FileCheckReport

#endif // FILECHECKREPORT_H
