/*
 * Maps the int file-type codes 10 to 14 to their filter texts, suffixes and CSV separators. The
 * save paths are built from the open file's path by cutting the string at its last "/" and ".".
 * Only isSameFile looks at the file system, to compare paths that may be written differently.
 */
#include "editing/exportformats.h"

#include <QDir>
#include <QFileInfo>

#include "model/filetype.h"

namespace ExportFormats
{
namespace
{
// Folder of a path up to and including its last "/", "./" when it has none.
QString folderOf(const QString &path)
{
    // Only "/" is looked for. "/data/a.txt" gives "/data/" and "a.txt" gives "./".
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.left(slash + 1) : QStringLiteral("./");
}

// The name of a path up to its last "." (the whole name when it has none).
QString baseNameOf(const QString &path)
{
    // "a.b.txt" gives "a.b" and "README" stays whole; a name starting with its only dot, such as
    // ".cfg", gives an empty name.
    QString name = fileNameOf(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}
} // namespace

bool isValidFileType(int fileType)
{
    // A range test, so it depends on the codes running without gaps from Xlsx to CsvComma.
    return fileType >= ExportFileType::Xlsx && fileType <= ExportFileType::CsvComma;
}

bool isCsvType(int fileType)
{
    // The three CSV codes 12 to 14.
    return fileType >= ExportFileType::CsvVerticalBar && fileType <= ExportFileType::CsvComma;
}

QString filterText(int fileType)
{
    switch (fileType) {
    case ExportFileType::Xlsx:
        return QStringLiteral("Excel文件(*.xlsx)");
    case ExportFileType::Html:
        return QStringLiteral("Html文件(*.html)");
    case ExportFileType::CsvVerticalBar:
        return QStringLiteral("Csv文件-竖线分割(*.csv)");
    case ExportFileType::CsvTab:
        return QStringLiteral("Csv文件-制表符分割(*.csv)");
    case ExportFileType::CsvComma:
        return QStringLiteral("Csv文件-逗号分割(*.csv)");
    default:
        return QString();
    }
}

QString suffix(int fileType)
{
    if (fileType == ExportFileType::Xlsx)
        return QStringLiteral("xlsx");
    if (fileType == ExportFileType::Html)
        return QStringLiteral("html");
    if (isCsvType(fileType))
        return QStringLiteral("csv");
    return QString();
}

QChar csvSeparator(int fileType)
{
    switch (fileType) {
    case ExportFileType::CsvVerticalBar:
        return QLatin1Char('|');
    case ExportFileType::CsvComma:
        return QLatin1Char(',');
    default:
        return QLatin1Char('\t');
    }
}

QList<int> chooserFileTypes(int fileKind)
{
    // A CSV file is offered no CSV output.
    if (fileKind == FileType::CsvFile)
        return {ExportFileType::Xlsx, ExportFileType::Html};
    return {ExportFileType::Xlsx, ExportFileType::Html, ExportFileType::CsvVerticalBar, ExportFileType::CsvTab,
            ExportFileType::CsvComma};
}

QString proposedPath(const QString &openFilePath, int fileKind, int fileType, bool utf8, int scope, int page)
{
    QString base = baseNameOf(openFilePath);
    // For example "/d/F.txt" as CSV in UTF-8, current page 3, gives "/d/F_UTF-8_Page3.csv".
    if (isCsvType(fileType) && utf8 && fileKind == FileType::OfdFile)
        base += QStringLiteral("_UTF-8");
    if (scope == ExportType::CurrentPage)
        base += QStringLiteral("_Page") + QString::number(page);
    const QString extension = suffix(fileType);
    // An unknown type gives neither a dot nor an extension.
    return folderOf(openFilePath) + base + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
}

QString spreadsheetPathBeside(const QString &openFilePath)
{
    return folderOf(openFilePath) + baseNameOf(openFilePath) + QStringLiteral(".xlsx");
}

QString fileNameOf(const QString &path)
{
    // With no "/", lastIndexOf returns -1 and mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isSameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    // canonicalFilePath resolves links and "." or ".." but is empty for a missing file, so it is
    // used only when both files exist; otherwise the cleaned absolute paths are compared.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}
} // namespace ExportFormats
