#include "editing/xlsxexport.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <xlsxwriter.h>

#include "loading/xlsxreader.h"
#include "loading/ziparchive.h"
#include "model/filewrites.h"
#include "model/logcategories.h"
#include "model/plaindecimal.h"
#include "model/replacedfile.h"
#include "model/taskprogress.h"

namespace
{
// libxlsxwriter prints numbers and widths with the C library's printf, which
// follows LC_NUMERIC: in a locale with a decimal comma, 1234.5 would be written
// as "1234,5" and the cell would be broken. While it works, the calling thread
// uses the C locale.
class CNumericLocale
{
public:
    CNumericLocale()
    {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        if (cLocale)
            m_previous = uselocale(cLocale);
    }
    ~CNumericLocale()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t m_previous = locale_t(nullptr);
};

bool localeIsUtf8()
{
    const QTextCodec *codec = QTextCodec::codecForLocale();
    return !codec || codec->mibEnum() == 106;
}

// Bytes of the text in UTF-8, counted without encoding it.
int utf8Length(const QString &text)
{
    const QChar *d = text.constData();
    const int n = text.size();
    int bytes = 0;
    for (int i = 0; i < n; ++i) {
        const ushort u = d[i].unicode();
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && d[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// A control character the library writes as "_xHHHH_" (all but tab and line feed).
bool writtenAsEscape(QChar c)
{
    const ushort u = c.unicode();
    return u > 0 && u < 0x20 && u != '\t' && u != '\n';
}

// The UTF-8 bytes a text cell is given. The format writes a character as "_xHHHH_"
// (the library does so for control characters), so a text of that form typed as it
// stands would read back as the character: its underscore is written as "_x005F_".
// The library's own escape of a control character right after four hex digits
// would complete such a form too.
QByteArray cellBytes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text.toUtf8();
    QString out;
    out.reserve(text.size() + 12);
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size()) {
            QString candidate = text.mid(i, 7);
            if (writtenAsEscape(candidate.at(6)))
                candidate[6] = QLatin1Char('_');
            if (XlsxReader::escapeAt(candidate, 0))
                out += QLatin1String("_x005F");
        }
        out += text.at(i);
    }
    return out.toUtf8();
}

// The reason for the last failed call, for the user: a cause the program knows in
// its own words, the system's text for any other.
QString systemReason(int error)
{
    if (error == 0)
        return QStringLiteral("写入失败,磁盘空间可能已满");
    return FileWrites::failureReason(error);
}

// Reads a written package back: every part inflates to the size and CRC its
// directory gives, and the worksheet ends as a worksheet ends and holds `rows`
// rows. The library writes the sheet's rows to a temporary file, and the sheet
// from it, without checking those writes: on a full disk the package is complete
// and consistent, but its sheet is cut short. Empty when all is well, else what is
// wrong.
QString packageFault(const QString &path, int rows, bool zip64)
{
    const ZipArchive::Directory directory = ZipArchive::readDirectory(path, QTextCodec::codecForName("UTF-8"));
    if (directory.status != ZipArchive::Directory::Ok) {
        // The zip64 records of a package beyond 4 GB are beyond our reader; only
        // its end record is looked for then.
        if (zip64) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.size() > 22 && file.seek(file.size() - 22)
                && file.read(4) == QByteArray("PK\x05\x06", 4))
                return QString();
        }
        return QStringLiteral("写入的xlsx文件不完整");
    }
    QFile archive(path);
    if (!archive.open(QIODevice::ReadOnly))
        return QStringLiteral("写入的xlsx文件无法读回:") + archive.errorString();
    const QByteArray rowEnd("</row>");
    const QByteArray sheetEnd("</worksheet>");
    bool sheetFound = false;
    std::vector<char> buffer(256 * 1024);
    for (const ZipArchive::Entry &entry : directory.entries) {
        const bool sheet = entry.rawName == "xl/worksheets/sheet1.xml";
        sheetFound = sheetFound || sheet;
        ZipArchive::EntryReader reader(&archive, entry, entry.info.size);
        if (!reader.open(QIODevice::ReadOnly))
            return QStringLiteral("写入的xlsx文件中%1无法读回").arg(QString::fromUtf8(entry.rawName));
        // The end of the data read so far, for a tag that spans two reads.
        QByteArray tail;
        int rowsFound = 0;
        qint64 got = 0;
        while ((got = reader.read(buffer.data(), qint64(buffer.size()))) > 0) {
            if (!sheet)
                continue;
            const QByteArray text = tail + QByteArray::fromRawData(buffer.data(), int(got));
            for (int at = text.indexOf(rowEnd); at >= 0; at = text.indexOf(rowEnd, at + rowEnd.size()))
                ++rowsFound;
            // Kept: less than a whole tag, so that none is counted twice; enough to
            // see how the sheet ends.
            tail = text.right(sheetEnd.size() + 8);
            const int cut = tail.lastIndexOf(rowEnd);
            if (cut >= 0)
                tail.remove(0, cut + rowEnd.size());
        }
        if (reader.outcome() != ZipArchive::EntryReader::Outcome::Complete)
            return QStringLiteral("写入的xlsx文件中%1已损坏").arg(QString::fromUtf8(entry.rawName));
        if (sheet && rowsFound != rows)
            return QStringLiteral("写入的xlsx文件不完整:工作表应有%1行,读回%2行").arg(rows).arg(rowsFound);
        if (sheet && !tail.trimmed().endsWith(sheetEnd))
            return QStringLiteral("写入的xlsx文件不完整:工作表的结尾缺失");
    }
    if (!sheetFound)
        return QStringLiteral("写入的xlsx文件中没有工作表");
    return QString();
}

QString libraryErrorText(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("单元格文本超过了Excel允许的32767个字符");
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("无法创建xlsx文件");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("无法写入临时文件,请检查磁盘空间");
    default:
        return QString::fromUtf8(lxw_strerror(error));
    }
}
} // namespace

struct XlsxWorkbookWriter::Private
{
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *textFormat = nullptr;
    // Per column: the number format of a numeric column, null for text.
    QVector<lxw_format *> numberFormats;
    QVector<int> decimals;
    QVector<int> widths;
    ExportTable::NumberWidth numberWidth = ExportTable::NumberWidth::FixedWidth;
    bool utf8Locale = true;
    QString target;
    // The package's new file (a temporary file the library writes by its name,
    // locked from its making to its rename or removal: no other run takes it for a
    // leftover), and that name.
    std::unique_ptr<FileWrites::NewFileAt> file;
    QString temporary;
    QByteArray temporaryName;
    // What of the replaced file's access the new one could not take.
    QString accessNote;
    QByteArray tmpdir;
    bool zip64 = false;
    int records = 0;
    // Rows of the sheet that hold a cell (the title row and every record, an empty
    // one as a row of empty texts): the rows the written package must hold.
    int rowsWithCells = 0;
    QString error;

    int byteLength(const QString &text) const
    {
        return utf8Locale ? utf8Length(text) : XlsxExport::localByteLength(text);
    }

    void free()
    {
        if (workbook)
            lxw_workbook_free(workbook);
        workbook = nullptr;
        sheet = nullptr;
        textFormat = nullptr;
        numberFormats.clear();
    }

    void removeTemporary()
    {
        file.reset();
        temporary.clear();
        temporaryName.clear();
    }

    bool fail(const QString &text)
    {
        error = text;
        return false;
    }

    // Writes row `row` (0-based) with an empty text in each of the first `columns`
    // columns, each in its column's format, straight into the row file: the library
    // writes an empty text as a blank cell. The row before is sent first, so that
    // the rows stay in order; the sheet's dimension takes the row in.
    bool writeEmptyTexts(lxw_row_t row, int columns)
    {
        FILE *rows = sheet ? sheet->optimize_tmpfile : nullptr;
        if (!rows)
            return false;
        lxw_worksheet_write_single_row(sheet);
        QByteArray xml = "<row r=\"" + QByteArray::number(qulonglong(row) + 1) + "\">";
        char cell[LXW_MAX_CELL_NAME_LENGTH];
        for (int c = 0; c < columns; ++c) {
            lxw_format *format = numberFormats.at(c) ? numberFormats.at(c) : textFormat;
            lxw_rowcol_to_cell(cell, row, lxw_col_t(c));
            xml += "<c r=\"";
            xml += cell;
            xml += "\" s=\"";
            xml += QByteArray::number(int(lxw_format_get_xf_index(format)));
            xml += "\" t=\"inlineStr\"><is><t></t></is></c>";
        }
        xml += "</row>";
        if (std::fwrite(xml.constData(), 1, size_t(xml.size()), rows) != size_t(xml.size()))
            return false;
        sheet->dim_rowmin = qMin(sheet->dim_rowmin, row);
        sheet->dim_rowmax = qMax(sheet->dim_rowmax, row);
        sheet->dim_colmin = qMin(sheet->dim_colmin, lxw_col_t(0));
        sheet->dim_colmax = qMax(sheet->dim_colmax, lxw_col_t(columns - 1));
        return true;
    }

    // The library writes the rows to a temporary file without checking the writes;
    // the file's error flag tells whether one failed. `error` is errno after the
    // writes looked at.
    bool rowFileFailed(int *errorNumber) const
    {
        FILE *rows = sheet ? sheet->optimize_tmpfile : nullptr;
        const int saved = errno;
        if (!rows || !std::ferror(rows))
            return false;
        *errorNumber = saved;
        return true;
    }
};

XlsxWorkbookWriter::XlsxWorkbookWriter() : d(new Private) {}

XlsxWorkbookWriter::~XlsxWorkbookWriter()
{
    discard();
}

bool XlsxWorkbookWriter::begin(const QString &targetPath, const ExportTable &table, bool zip64)
{
    discard();
    d->error.clear();
    d->records = 0;
    // A link at the chosen name stays a link: the file it leads to is replaced, as
    // a save and the text exports replace it.
    d->target = FileWrites::followLinks(targetPath);
    d->zip64 = zip64;
    d->rowsWithCells = 0;
    d->utf8Locale = localeIsUtf8();
    d->numberWidth = table.numberWidth;

    d->accessNote.clear();

    // The package is written under a hidden name of the program's temporary files
    // in the target's folder, so that the final rename never crosses file systems
    // (what a killed export left there goes first).
    d->file = std::make_unique<FileWrites::NewFileAt>(d->target);
    if (!d->file->open()) {
        const QString reason = d->file->reason();
        d->file.reset();
        return d->fail(reason);
    }
    d->temporaryName = d->file->temporaryPath();
    d->temporary = QFile::decodeName(d->temporaryName);
    // Rows go to a temporary file in the same folder too (not /tmp, which may be
    // held in memory).
    d->tmpdir = QFile::encodeName(QFileInfo(d->target).absolutePath());

    lxw_workbook_options options;
    std::memset(&options, 0, sizeof(options));
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d->tmpdir.data();
    options.use_zip64 = zip64 ? LXW_TRUE : LXW_FALSE;

    CNumericLocale cLocale;
    d->workbook = workbook_new_opt(d->temporaryName.constData(), &options);
    if (d->workbook)
        d->sheet = workbook_add_worksheet(d->workbook, nullptr);
    if (!d->workbook || !d->sheet) {
        discard();
        return d->fail(QStringLiteral("无法创建xlsx工作簿"));
    }

    lxw_format *titleFormat = workbook_add_format(d->workbook);
    format_set_font_name(titleFormat, "SimSun");
    format_set_bold(titleFormat);
    format_set_font_color(titleFormat, LXW_COLOR_BLACK);
    format_set_pattern(titleFormat, LXW_PATTERN_SOLID);
    format_set_bg_color(titleFormat, 0x00B050);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_border(titleFormat, LXW_BORDER_THIN);

    d->textFormat = workbook_add_format(d->workbook);
    format_set_font_name(d->textFormat, "SimSun");
    format_set_num_format(d->textFormat, "@");

    const int columns = table.columnCount();
    d->numberFormats.fill(nullptr, columns);
    d->decimals.fill(0, columns);
    d->widths.fill(0, columns);
    for (int c = 0; c < columns; ++c) {
        const QString &title = table.titles.at(c);
        d->widths[c] = d->byteLength(title) + 5;
        const lxw_error error = title.isEmpty()
                                    ? worksheet_write_blank(d->sheet, 0, lxw_col_t(c), titleFormat)
                                    : worksheet_write_string(d->sheet, 0, lxw_col_t(c), cellBytes(title).constData(),
                                                             titleFormat);
        if (error != LXW_NO_ERROR) {
            const QString text = QStringLiteral("第%1列的标题无法写入:").arg(c + 1) + libraryErrorText(error);
            discard();
            return d->fail(text);
        }
        d->rowsWithCells = 1;
        if (table.isNumberColumn(c)) {
            d->decimals[c] = table.decimals.value(c);
            lxw_format *format = workbook_add_format(d->workbook);
            format_set_font_name(format, "SimSun");
            format_set_num_format(format, XlsxExport::numberFormatCode(d->decimals[c]).toLatin1().constData());
            d->numberFormats[c] = format;
        }
    }
    return true;
}

bool XlsxWorkbookWriter::addRecord(const QStringList &values)
{
    if (!d->workbook)
        return d->fail(QStringLiteral("xlsx工作簿未创建"));
    const lxw_row_t row = lxw_row_t(d->records + 1);
    const int columns = qMin(values.size(), d->widths.size());
    CNumericLocale cLocale;
    bool written = false;
    errno = 0;
    for (int c = 0; c < columns; ++c) {
        const QString &value = values.at(c);
        if (value.isEmpty())
            continue;
        written = true;
        lxw_format *numberFormat = d->numberFormats.at(c);
        const int w = d->byteLength(value) + 5;
        if (d->widths.at(c) < w)
            d->widths[c] = numberFormat ? XlsxExport::numberWidth(d->numberWidth, value, w, d->decimals.at(c)) : w;
        double number = 0;
        const lxw_error error =
            numberFormat && XlsxExport::numberOf(value, &number)
                ? worksheet_write_number(d->sheet, row, lxw_col_t(c), number, numberFormat)
                : worksheet_write_string(d->sheet, row, lxw_col_t(c), cellBytes(value).constData(),
                                         d->textFormat);
        if (error != LXW_NO_ERROR)
            return d->fail(QStringLiteral("第%1条记录第%2列无法写入:").arg(d->records + 1).arg(c + 1)
                           + libraryErrorText(error));
    }
    // A record without a value would leave no row at all, and the import could
    // not tell it from no record: its cells hold an empty text instead.
    if (!written && !d->widths.isEmpty() && !d->writeEmptyTexts(row, d->widths.size()))
        return d->fail(QStringLiteral("第%1条记录无法写入临时文件:").arg(d->records + 1) + systemReason(errno));
    // A new row sends the one before to the row file.
    int writeError = 0;
    if (d->rowFileFailed(&writeError))
        return d->fail(QStringLiteral("第%1条记录无法写入临时文件:").arg(d->records + 1) + systemReason(writeError));
    d->rowsWithCells += written || !d->widths.isEmpty() ? 1 : 0;
    ++d->records;
    return true;
}

bool XlsxWorkbookWriter::save(const std::atomic<bool> *stop)
{
    if (!d->workbook)
        return d->fail(QStringLiteral("xlsx工作簿未创建"));
    CNumericLocale cLocale;
    for (int c = 0; c < d->widths.size(); ++c) {
        const double width = qMin(d->widths.at(c), XlsxExport::kMaxColumnWidth);
        const lxw_error error = worksheet_set_column(d->sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
        if (error != LXW_NO_ERROR) {
            const QString text = libraryErrorText(error);
            discard();
            return d->fail(text);
        }
    }
    int writeError = 0;
    errno = 0;
    if (d->sheet->optimize_tmpfile)
        std::fflush(d->sheet->optimize_tmpfile);
    if (d->rowFileFailed(&writeError)) {
        discard();
        return d->fail(QStringLiteral("无法写入临时文件:") + systemReason(writeError));
    }
    // The library frees the workbook whatever the outcome.
    const lxw_error closed = workbook_close(d->workbook);
    d->workbook = nullptr;
    d->sheet = nullptr;
    d->textFormat = nullptr;
    d->numberFormats.clear();
    if (closed != LXW_NO_ERROR) {
        const QString text = libraryErrorText(closed);
        discard();
        return d->fail(text);
    }
    // What the library wrote is read back before it may take the target's place.
    const QString fault = packageFault(d->temporary, d->rowsWithCells, d->zip64);
    if (!fault.isEmpty()) {
        const QString text = fault + QStringLiteral(",磁盘空间可能已满");
        discard();
        return d->fail(text);
    }
    if (stop && stop->load()) {
        TaskLog::userStop();
        discard();
        d->error.clear();
        return false;
    }

    // The complete package reaches the disk and takes the target's place in one
    // step (or is written into another user's file in place); a file replaced
    // keeps its access.
    if (!d->file->commit()) {
        const QString text = (d->file->failedStep() == FileWrites::NewFileAt::Step::Write
                                  ? QStringLiteral("xlsx文件无法写入磁盘:")
                                  : QStringLiteral("无法替换目标文件:"))
                             + d->file->reason();
        discard();
        return d->fail(text);
    }
    d->accessNote = d->file->accessNote();
    d->removeTemporary();
    return true;
}

void XlsxWorkbookWriter::discard()
{
    d->free();
    d->removeTemporary();
}

bool XlsxWorkbookWriter::isStarted() const
{
    return d->workbook != nullptr;
}

QString XlsxWorkbookWriter::targetPath() const
{
    return d->target;
}

int XlsxWorkbookWriter::recordCount() const
{
    return d->records;
}

QVector<int> XlsxWorkbookWriter::columnWidths() const
{
    return d->widths;
}

QString XlsxWorkbookWriter::errorText() const
{
    return d->error;
}

QString XlsxWorkbookWriter::accessNote() const
{
    return d->accessNote;
}

namespace XlsxExport
{
bool numberOf(const QString &value, double *number)
{
    PlainDecimal d;
    if (!PlainDecimal::read(value, &d))
        return false;
    const int intStart = d.intStart;
    const int intLength = d.intDigits();
    const int fracStart = d.fracStart;
    int fracLength = d.fracDigits();
    if (intLength > 1 && value.at(intStart) == QLatin1Char('0'))
        return false;

    // Significant digits: from the first non-zero digit to the last digit, without
    // the zeros that end the fraction.
    while (fracLength > 0 && value.at(fracStart + fracLength - 1) == QLatin1Char('0'))
        --fracLength;
    int significant = 0;
    bool started = false;
    for (int k = intStart; k < intStart + intLength; ++k) {
        started = started || value.at(k) != QLatin1Char('0');
        significant += started;
    }
    for (int k = fracStart; k < fracStart + fracLength; ++k) {
        started = started || value.at(k) != QLatin1Char('0');
        significant += started;
    }
    if (significant > 15)
        return false;

    bool ok = false;
    double x = value.toDouble(&ok);
    if (!ok)
        return false;
    if (number)
        *number = x == 0 ? 0.0 : x; // no negative zero
    return true;
}

QString numberFormatCode(int decimals)
{
    if (decimals <= 0)
        return QStringLiteral("#,##0");
    return QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0'));
}

int localByteLength(const QString &text)
{
    return localeIsUtf8() ? utf8Length(text) : text.toLocal8Bit().size();
}

int numberWidth(ExportTable::NumberWidth rule, const QString &value, int w, int decimals)
{
    switch (rule) {
    case ExportTable::NumberWidth::Csv:
        return w + value.size() / 3 + decimals + 3;
    case ExportTable::NumberWidth::Dbf:
        return w + (value.indexOf(QLatin1Char('.')) + 1) / 3;
    case ExportTable::NumberWidth::FixedWidth:
    default:
        return w + value.size() / 3;
    }
}

void ReplacementCells::note(int record, int column)
{
    if (listed.size() < kListed)
        listed.append(qMakePair(record, column));
    ++count;
}

void ReplacementCells::noteValues(int record, const QStringList &values)
{
    for (int c = 0; c < values.size(); ++c) {
        if (values.at(c).contains(QChar(QChar::ReplacementCharacter)))
            note(record, c);
    }
}

QString ReplacementCells::places(const QStringList &titles) const
{
    QStringList cells;
    for (const auto &cell : listed)
        cells << QStringLiteral("第%1行[%2]").arg(QString::number(qint64(cell.first) + 1), titles.value(cell.second));
    QString where = cells.join(QStringLiteral("、"));
    if (count > listed.size())
        where += QStringLiteral("等共%1处").arg(count);
    return where;
}

QString ReplacementCells::notice(const QStringList &titles) const
{
    return notice(titles, QStringLiteral("已导出为"));
}

QString ReplacementCells::notice(const QStringList &titles, const QString &writtenAs) const
{
    if (count == 0)
        return QString();
    return QStringLiteral(",注意:") + places(titles) + QStringLiteral("含有文件编码无法识别的字节,") + writtenAs
           + QStringLiteral("\"\uFFFD\",这些值只有不改动才能导入回文件");
}

Outcome fill(XlsxWorkbookWriter &writer, const ExportTable &table, const ExportRange &range, TaskProgress *progress,
             ReplacementCells *replaced)
{
    int done = 0;
    for (int record = range.begin; record < range.end; ++record) {
        const QStringList values = table.values(record);
        if (replaced)
            replaced->noteValues(record, values);
        if (!writer.addRecord(values))
            return Outcome::Failed;
        ++done;
        if (done % kProgressRecords == 0 && progress && !progress->step(done))
            return Outcome::Cancelled;
    }
    return Outcome::Filled;
}
} // namespace XlsxExport
