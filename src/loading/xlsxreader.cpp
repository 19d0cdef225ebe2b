#include "loading/xlsxreader.h"

#include <cmath>
#include <functional>
#include <limits>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextCodec>
#include <QUrl>
#include <QXmlStreamReader>

#include "loading/sheetxmlscanner.h"
#include "loading/ziparchive.h"
#include "model/taskprogress.h"
#include "model/utils.h"

namespace
{
// Relationship types end with these names (transitional and strict schemas alike).
const QLatin1String kOfficeDocument("/officeDocument");
const QLatin1String kWorksheet("/worksheet");
const QLatin1String kSharedStrings("/sharedStrings");
const QLatin1String kStyles("/styles");

// Shared strings read between two progress polls.
constexpr int kStringsPerPoll = 4096;
// Bytes of the worksheet inflated between two progress polls.
constexpr qint64 kSheetBytesPerPoll = qint64(16) << 20;

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Text of `t` elements with the escapes of the format for characters XML cannot
// hold: "_x000D_" is a carriage return, "_x005F_" an underscore.
QString decodeEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        if (XlsxReader::escapeAt(text, i)) {
            ushort code = 0;
            for (int k = i + 2; k < i + 6; ++k)
                code = ushort(code * 16 + hexValue(text.at(k)));
            out.append(QChar(code));
            i += 7;
            continue;
        }
        out.append(text.at(i));
        ++i;
    }
    return out;
}

bool isTrue(const QStringRef &value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

// A part path relative to `from` (a part name such as "xl/workbook.xml") as a name
// inside the package; empty when it would leave the package.
QString resolveTarget(const QString &from, const QString &target)
{
    QString path = QUrl::fromPercentEncoding(target.toUtf8());
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts;
    if (!path.startsWith(QLatin1Char('/')))
        parts = from.section(QLatin1Char('/'), 0, -2, QString::SectionSkipEmpty).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts << piece;
    }
    return parts.join(QLatin1Char('/'));
}

// The type attribute of a cell; the usual ones without a copy of their text each.
QString cellTypeName(const QStringRef &type)
{
    static const QString kInline = QStringLiteral("inlineStr");
    static const QString kShared = QStringLiteral("s");
    static const QString kNumber = QStringLiteral("n");
    static const QString kString = QStringLiteral("str");
    static const QString kBoolean = QStringLiteral("b");
    if (type.isEmpty())
        return QString();
    for (const QString *known : {&kInline, &kShared, &kNumber, &kString, &kBoolean}) {
        if (type == *known)
            return *known;
    }
    return type.toString();
}

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"
QString relationshipsPartOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QLatin1String("_rels/") + part.mid(slash + 1) + QLatin1String(".rels");
}

// Whether a reader of a part's XML stopped on XML it does not read (the scanner
// of worksheets), rather than on a fault of the XML.
bool gaveUp(const QXmlStreamReader &)
{
    return false;
}

bool gaveUp(const SheetXmlScanner &scanner)
{
    return scanner.gaveUp();
}

// One part of the package, inflated as its XML is read.
//
// Every item of the XML is taken through next(), which lets the inflater deliver
// at most MaxItemSize bytes more before the next item: the XML reader holds an
// item (a text, a run of white space, a comment, a tag with its attributes) whole
// in memory, so without that bound one item of a few gigabytes that a small file
// inflates to would be held whole. The part as a whole stops at `cap`.
//
// `Xml`: QXmlStreamReader, or SheetXmlScanner for a worksheet's rows.
template <typename Xml>
class PartOf
{
public:
    PartOf(QFile *archive, const ZipArchive::Entry &entry, qint64 cap, const QString &name)
        : reader(archive, entry, cap), name(name), cap(cap)
    {
        if (reader.open(QIODevice::ReadOnly)) {
            xml.setDevice(&reader);
            allowNextItem();
        } else {
            openFailed = true;
        }
    }

    // Whether its reader stopped on XML it does not read.
    bool gaveUp() const { return ::gaveUp(xml); }

    // Whether the part stopped because it, or one of its items, grew too large.
    bool tooLarge() const { return overlong || reader.outcome() == ZipArchive::EntryReader::Outcome::OverCap; }

    // The reason the part could not be read to its end, or empty.
    QString fault()
    {
        if (openFailed)
            return QStringLiteral("part %1 cannot be read from the archive").arg(name);
        if (xml.hasError()) {
            if (overlong)
                return QStringLiteral("part %1, line %2: %3").arg(name).arg(xml.lineNumber()).arg(xml.errorString());
            switch (reader.outcome()) {
            case ZipArchive::EntryReader::Outcome::OverCap:
                return QStringLiteral("part %1 (or one item of it) is too large: %2 bytes read")
                    .arg(name)
                    .arg(reader.produced());
            case ZipArchive::EntryReader::Outcome::LongerThanClaimed:
            case ZipArchive::EntryReader::Outcome::Unreadable:
                return QStringLiteral("part %1 is damaged in the archive").arg(name);
            default:
                return QStringLiteral("part %1, line %2: %3").arg(name).arg(xml.lineNumber()).arg(xml.errorString());
            }
        }
        return QString();
    }

    // After the end of the document: the rest of the data is read, so that its size
    // and CRC are checked.
    QString finish()
    {
        QString problem = fault();
        if (!problem.isEmpty())
            return problem;
        reader.setCap(cap);
        char buffer[4096];
        while (reader.read(buffer, sizeof buffer) > 0) {
        }
        if (reader.outcome() == ZipArchive::EntryReader::Outcome::OverCap)
            return QStringLiteral("part %1 is too large").arg(name);
        if (reader.outcome() != ZipArchive::EntryReader::Outcome::Complete)
            return QStringLiteral("part %1 is damaged in the archive").arg(name);
        return QString();
    }

    // The next item of the XML.
    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = xml.readNext();
        allowNextItem();
        return token;
    }

    // Reads to the next start element; false at the end of the document or at an error.
    bool nextStart()
    {
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement)
                return true;
            // No part of a workbook declares a document type: one that does may try
            // to expand entities, and is refused.
            if (token == QXmlStreamReader::DTD) {
                xml.raiseError(QStringLiteral("document type declarations are not read"));
                return false;
            }
        }
        return false;
    }

    // The text of the current element (a `v` or a `t`), which holds no other element.
    QString elementText()
    {
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        allowNextItem();
        return text;
    }

    // Skips the current element with what it holds.
    void skipElement()
    {
        xml.skipCurrentElement();
        allowNextItem();
    }

    // The text of the current `si` or `is` element (`element`): its `t` and the `t`
    // of its runs, without phonetic runs. Leaves the reader on the element's end.
    QString richText(QLatin1String element)
    {
        QString text;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::EndElement && xml.name() == element)
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const auto n = xml.name();
            if (n == QLatin1String("t"))
                text += elementText();
            else if (n != QLatin1String("r"))
                skipElement(); // rPh, rPr, phoneticPr
            if (text.size() > XlsxReader::MaxTextLength) {
                overlong = true;
                xml.raiseError(QStringLiteral("a text of more than %1 characters").arg(XlsxReader::MaxTextLength));
                break;
            }
        }
        return decodeEscapes(text);
    }

    ZipArchive::EntryReader reader;
    Xml xml;
    QString name;
    qint64 cap;
    bool openFailed = false;
    bool overlong = false; // a text of many runs passed MaxTextLength

private:
    void allowNextItem() { reader.setCap(qMin(cap, reader.produced() + XlsxReader::MaxItemSize)); }
};

using XlsxPart = PartOf<QXmlStreamReader>;
using ScannedPart = PartOf<SheetXmlScanner>;
} // namespace

struct XlsxReader::Private
{
    QString path;
    QFile archive;
    ZipArchive::Directory directory;
    QHash<QString, int> entryOfPart; // lower-case part name -> entry index
    int columnLimit = MaxColumns;
    int partsRead = 0;

    Status status = Status::Ok;
    QString detail;
    bool dates1904 = false;
    QVector<DateKind> styleDateKind; // by cellXfs index
    QString sharedText;
    QVector<int> sharedStart; // string i is sharedText[sharedStart[i], sharedStart[i + 1])

    qint64 partLimit = std::numeric_limits<qint64>::max();
    qint64 sharedCharLimit = MaxSharedStringsSize;
    TaskProgress *progress = nullptr;

    // The worksheet: read by the scanner, or (where it gave up, or is not used) by
    // the XML reader; rows up to skipThrough were given before it read the part
    // again from its start.
    QString sheetPart;
    bool scanSheet = true;
    std::unique_ptr<ScannedPart> scanned;
    std::unique_ptr<XlsxPart> sheet;
    int rowsGiven = 0;
    int skipThrough = 0;
    bool inSheetData = false;
    bool sheetEnded = false;
    int lastRow = 0;
    qint64 nextPoll = kSheetBytesPerPoll;
    QVector<MergedRange> merged;
    int mergedCount = 0;

    bool fail(Status s, const QString &why)
    {
        if (status == Status::Ok) {
            status = s;
            detail = why;
        }
        return false;
    }

    // A part that could not be read on: too large, or damaged. Where the scanner
    // gave up, nothing is wrong yet: the XML reader reads the part again.
    template <typename Part>
    bool failPart(const Part &p, const QString &why)
    {
        if (p.gaveUp())
            return false;
        return fail(p.tooLarge() ? Status::TooLarge : Status::Damaged, why);
    }

    // The entry of a part, or null.
    const ZipArchive::Entry *entryOf(const QString &part) const
    {
        const auto it = entryOfPart.constFind(part.toLower());
        return it == entryOfPart.constEnd() ? nullptr : &directory.entries.at(it.value());
    }

    // `again`: a part read before, read again (not counted).
    template <typename Part = XlsxPart>
    std::unique_ptr<Part> openPart(const QString &part, qint64 cap, bool again = false)
    {
        const ZipArchive::Entry *entry = entryOf(part);
        if (!entry)
            return nullptr;
        if (!again)
            ++partsRead;
        return std::make_unique<Part>(&archive, *entry, cap, part);
    }

    // The relationships of `part`: the attributes of each internal one handed to
    // `visit` as it is read.
    bool readRelationships(const QString &part, const std::function<void(const QXmlStreamAttributes &)> &visit);
    // The first sheet of the workbook (in its order) that `worksheets` (relationship
    // id -> part) names.
    bool readWorkbook(const QString &part, const QHash<QString, QString> &worksheets, QString *sheet);
    bool readSharedStrings(const QString &part);
    bool readStyles(const QString &part);
    template <typename Part>
    bool readRowOf(Part &p, Row *row);
    template <typename Part>
    bool readCell(Part &p, int *column, Cell *cell);
    bool valueCell(const QString &type, const QString &value, int style, Cell *cell);
    template <typename Part>
    bool readAfterSheetData(Part &p);
    template <typename Part>
    bool pollDuringSheet(const Part &p);
    bool readSheetAgain();
};

XlsxReader::XlsxReader(const QString &path) : d(new Private)
{
    d->path = path;
}

XlsxReader::~XlsxReader() = default;

void XlsxReader::setColumnLimit(int columns)
{
    d->columnLimit = qBound(0, columns, int(MaxColumns));
}

void XlsxReader::setSizeLimits(qint64 partBytes, qint64 sharedChars)
{
    d->partLimit = qMax<qint64>(0, partBytes);
    d->sharedCharLimit = qBound<qint64>(0, sharedChars, MaxSharedStringsSize);
}

QVector<XlsxReader::MergedRange> XlsxReader::mergedRanges() const
{
    return d->merged;
}

int XlsxReader::mergedRangeCount() const
{
    return d->mergedCount;
}

XlsxReader::Status XlsxReader::status() const
{
    return d->status;
}

QString XlsxReader::errorDetail() const
{
    return d->detail;
}

int XlsxReader::partsRead() const
{
    return d->partsRead;
}

bool XlsxReader::dates1904() const
{
    return d->dates1904;
}

bool XlsxReader::Private::readRelationships(const QString &part,
                                            const std::function<void(const QXmlStreamAttributes &)> &visit)
{
    std::unique_ptr<XlsxPart> p = openPart(relationshipsPartOf(part), MaxSmallPartSize);
    if (!p)
        return true; // a part without relationships
    while (p->nextStart()) {
        if (p->xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = p->xml.attributes();
        if (a.value(QLatin1String("TargetMode")) != QLatin1String("External"))
            visit(a);
    }
    const QString problem = p->finish();
    return problem.isEmpty() || failPart(*p, problem);
}

bool XlsxReader::Private::readWorkbook(const QString &part, const QHash<QString, QString> &worksheets,
                                       QString *sheet)
{
    std::unique_ptr<XlsxPart> p = openPart(part, MaxSmallPartSize);
    if (!p)
        return fail(Status::Damaged, QStringLiteral("the workbook part %1 is missing").arg(part));
    sheet->clear();
    while (p->nextStart()) {
        const QStringRef n = p->xml.name();
        if (n == QLatin1String("workbookPr")) {
            dates1904 = isTrue(p->xml.attributes().value(QLatin1String("date1904")));
        } else if (n == QLatin1String("sheet") && sheet->isEmpty()) {
            // The relationship id is the attribute "id" of the relationships namespace.
            // (Read from a const copy: looping over the reader's own would copy them
            // whole for every sheet.)
            const QXmlStreamAttributes attributes = p->xml.attributes();
            for (const QXmlStreamAttribute &a : attributes) {
                if (a.name() != QLatin1String("id") || a.namespaceUri().isEmpty())
                    continue;
                const auto it = worksheets.constFind(a.value().toString());
                if (it != worksheets.constEnd()) {
                    *sheet = it.value();
                    break;
                }
            }
        }
    }
    const QString problem = p->finish();
    if (!problem.isEmpty())
        return failPart(*p, problem);
    return !sheet->isEmpty() || fail(Status::Damaged, QStringLiteral("the workbook has no worksheet"));
}

bool XlsxReader::Private::readSharedStrings(const QString &part)
{
    std::unique_ptr<XlsxPart> p = openPart(part, qMin(partLimit, MaxSharedStringsSize));
    if (!p)
        return fail(Status::Damaged, QStringLiteral("the shared strings part %1 is missing").arg(part));
    sharedStart.append(0);
    // What the strings take: their characters and an index entry (two characters' worth) each.
    qint64 kept = 0;
    while (p->nextStart()) {
        if (p->xml.name() != QLatin1String("si"))
            continue;
        sharedText += p->richText(QLatin1String("si"));
        sharedStart.append(sharedText.size());
        kept = sharedText.size() + 2 * qint64(sharedStart.size());
        if (kept > sharedCharLimit)
            return fail(Status::TooLarge, QStringLiteral("the shared strings pass %1 characters").arg(sharedCharLimit));
        if (sharedStart.size() % kStringsPerPoll == 0 && progress && !progress->poll())
            return fail(Status::Cancelled, QStringLiteral("stopped"));
    }
    const QString problem = p->finish();
    return problem.isEmpty() || failPart(*p, problem);
}

bool XlsxReader::Private::readStyles(const QString &part)
{
    std::unique_ptr<XlsxPart> p = openPart(part, MaxSmallPartSize);
    if (!p)
        return true; // every number is then a plain number
    QHash<int, DateKind> custom;
    bool inCellXfs = false;
    while (!p->xml.atEnd()) {
        const QXmlStreamReader::TokenType token = p->next();
        if (token == QXmlStreamReader::DTD)
            return fail(Status::Damaged, QStringLiteral("part %1 declares a document type").arg(part));
        const QStringRef n = p->xml.name();
        if (token == QXmlStreamReader::EndElement && n == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = p->xml.attributes();
        if (n == QLatin1String("numFmt")) {
            custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                          dateKindOfFormat(a.value(QLatin1String("formatCode")).toString()));
        } else if (n == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && n == QLatin1String("xf")) {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            styleDateKind.append(custom.contains(id) ? custom.value(id) : dateKindOfBuiltinFormat(id));
        }
    }
    const QString problem = p->finish();
    return problem.isEmpty() || failPart(*p, problem);
}

bool XlsxReader::open(TaskProgress *progress)
{
    d->status = Status::Ok;
    d->detail.clear();
    d->progress = progress;
    const QFileInfo info(d->path);
    d->archive.setFileName(d->path);
    if (!info.isFile() || !d->archive.open(QIODevice::ReadOnly))
        return d->fail(Status::CannotOpen, QStringLiteral("the file cannot be opened"));
    d->directory = ZipArchive::readDirectory(d->path, QTextCodec::codecForName("UTF-8"));
    if (d->directory.status != ZipArchive::Directory::Ok)
        return d->fail(Status::Damaged, QStringLiteral("not a zip archive, or its directory is damaged"));
    for (int i = 0; i < d->directory.entries.size(); ++i) {
        QString name = QString::fromUtf8(d->directory.entries.at(i).rawName);
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
        d->entryOfPart.insert(name.toLower(), i);
    }

    // The package's relationships name the workbook part. A target is resolved
    // only where it counts: a workbook may name thousands of relationships.
    const auto typeOf = [](const QXmlStreamAttributes &a) { return a.value(QLatin1String("Type")); };
    const auto targetOf = [](const QString &part, const QXmlStreamAttributes &a) {
        return resolveTarget(part, a.value(QLatin1String("Target")).toString());
    };
    QString workbook;
    const bool packageRead = d->readRelationships(QString(), [&](const QXmlStreamAttributes &a) {
        if (!workbook.isEmpty() || !typeOf(a).endsWith(kOfficeDocument))
            return;
        const QString target = targetOf(QString(), a);
        if (!target.isEmpty() && d->entryOf(target))
            workbook = target;
    });
    if (!packageRead)
        return false;
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");

    // The workbook's relationships name its worksheets (by id), its shared strings
    // and its styles. Every part is read once: a workbook has one part of strings
    // and one of styles, and where it names more, the first counts. The worksheets
    // are looked up by id, however many sheets and relationships it holds.
    QHash<QString, QString> worksheets;
    QString sharedStrings;
    QString styles;
    const bool workbookRead = d->readRelationships(workbook, [&](const QXmlStreamAttributes &a) {
        const QStringRef type = typeOf(a);
        if (type.endsWith(kWorksheet)) {
            const QString id = a.value(QLatin1String("Id")).toString();
            if (worksheets.contains(id))
                return;
            const QString target = targetOf(workbook, a);
            if (!target.isEmpty() && d->entryOf(target))
                worksheets.insert(id, target);
        } else if (type.endsWith(kSharedStrings)) {
            if (sharedStrings.isEmpty())
                sharedStrings = targetOf(workbook, a);
        } else if (type.endsWith(kStyles)) {
            if (styles.isEmpty())
                styles = targetOf(workbook, a);
        }
    });
    if (!workbookRead)
        return false;
    QString sheet;
    if (!d->readWorkbook(workbook, worksheets, &sheet))
        return false;
    if (!sharedStrings.isEmpty() && !d->readSharedStrings(sharedStrings))
        return false;
    if (!styles.isEmpty() && !d->readStyles(styles))
        return false;

    // The worksheet is read as it streams: memory does not grow with it, and only
    // the limit set for it (if any) bounds what is inflated. Its rows are scanned
    // straight from its bytes where its XML is as writers save it.
    d->sheetPart = sheet;
    if (d->scanSheet) {
        d->scanned = d->openPart<ScannedPart>(sheet, d->partLimit);
        if (d->scanned->openFailed)
            return d->fail(Status::Damaged, d->scanned->fault());
        return true;
    }
    d->sheet = d->openPart(sheet, d->partLimit);
    if (d->sheet->openFailed)
        return d->fail(Status::Damaged, d->sheet->fault());
    return true;
}

void XlsxReader::setSheetScanning(bool on)
{
    d->scanSheet = on;
}

bool XlsxReader::sheetScanned() const
{
    return d->scanned && d->sheetEnded && d->status == Status::Ok;
}

bool XlsxReader::readRow(Row *row)
{
    if (d->scanned) {
        if (d->readRowOf(*d->scanned, row))
            return true;
        if (!d->scanned->gaveUp() || !d->readSheetAgain())
            return false;
    }
    if (!d->sheet) {
        row->cells.clear();
        row->number = 0;
        return false;
    }
    return d->readRowOf(*d->sheet, row);
}

// The scanner gave up on XML it does not read: the part is read again from its
// start by the XML reader, which reads it or says what is wrong with it; the rows
// given already are passed over (each read again as it was given).
bool XlsxReader::Private::readSheetAgain()
{
    skipThrough = rowsGiven;
    scanned.reset();
    lastRow = 0;
    inSheetData = false;
    sheetEnded = false;
    nextPoll = kSheetBytesPerPoll;
    merged.clear();
    mergedCount = 0;
    sheet = openPart(sheetPart, partLimit, true);
    if (!sheet || sheet->openFailed)
        return fail(Status::Damaged, sheet ? sheet->fault() : QStringLiteral("the worksheet cannot be read again"));
    return true;
}

template <typename Part>
bool XlsxReader::Private::readRowOf(Part &p, Row *row)
{
    row->cells.clear();
    row->number = 0;
    if (status != Status::Ok || sheetEnded)
        return false;
    auto &xml = p.xml;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = p.next();
        if (!pollDuringSheet(p))
            return false;
        if (token == QXmlStreamReader::DTD)
            return fail(Status::Damaged, QStringLiteral("the worksheet declares a document type"));
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("sheetData")) {
            sheetEnded = true;
            readAfterSheetData(p);
            return false;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!inSheetData) {
            inSheetData = xml.name() == QLatin1String("sheetData");
            continue;
        }
        if (xml.name() != QLatin1String("row")) {
            p.skipElement();
            continue;
        }
        // A row without its number follows the one before.
        const QStringRef r = xml.attributes().value(QLatin1String("r"));
        int number = lastRow + 1;
        if (!r.isEmpty()) {
            bool ok = false;
            number = r.toInt(&ok);
            if (!ok)
                number = 0;
        }
        if (number <= lastRow || number > MaxRows)
            return fail(Status::Damaged, QStringLiteral("row number %1 after row %2").arg(r.toString()).arg(lastRow));
        lastRow = number;
        row->number = number;

        // Cells stand in the order of their columns, each column once: a row holds
        // at most MaxColumns of them.
        int column = -1;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = p.next();
            if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row"))
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() != QLatin1String("c")) {
                p.skipElement();
                continue;
            }
            Cell cell;
            if (!readCell(p, &column, &cell))
                return false;
            if (cell.type != Cell::Type::Empty && cell.column < columnLimit)
                row->cells.append(cell);
        }
        if (xml.hasError())
            break;
        if (!pollDuringSheet(p))
            return false;
        if (!row->cells.isEmpty()) {
            if (number > skipThrough) {
                rowsGiven = number;
                return true;
            }
            row->cells.clear(); // given before the part was read again
        }
        row->number = 0;
    }
    // The document ended (or broke) inside the sheet's data.
    sheetEnded = true;
    const QString problem = p.fault();
    return failPart(p, problem.isEmpty() ? QStringLiteral("the worksheet ends before its data ends") : problem);
}

template <typename Part>
bool XlsxReader::Private::pollDuringSheet(const Part &p)
{
    // A stretch of the sheet without rows that would end in an import (white space,
    // skipped elements, empty rows) still lets the job be stopped.
    if (p.reader.produced() < nextPoll)
        return true;
    nextPoll = p.reader.produced() + kSheetBytesPerPoll;
    return !progress || progress->poll() || fail(Status::Cancelled, QStringLiteral("stopped"));
}

// After the sheet's data: the merged ranges (the cells of a range but its first
// are empty in the data), then the rest of the part, so that it is checked whole.
template <typename Part>
bool XlsxReader::Private::readAfterSheetData(Part &p)
{
    while (p.nextStart()) {
        if (!pollDuringSheet(p))
            return false;
        if (p.xml.name() != QLatin1String("mergeCell"))
            continue;
        const QStringRef ref = p.xml.attributes().value(QLatin1String("ref"));
        MergedRange range;
        if (!XlsxReader::rangeOfReference(ref, &range))
            return fail(Status::Damaged, QStringLiteral("merged range %1 is no range").arg(ref.left(40).toString()));
        const bool oneCell = range.firstRow == range.lastRow && range.firstColumn == range.lastColumn;
        if (oneCell || range.firstColumn >= columnLimit)
            continue;
        ++mergedCount;
        if (merged.size() < MaxMergedRanges)
            merged.append(range);
    }
    const QString problem = p.finish();
    return problem.isEmpty() || failPart(p, problem);
}

// Reads the cell the reader stands on, to its end. `column` is the column of the
// cell before it in the row (-1 for none); a cell without a reference follows it.
template <typename Part>
bool XlsxReader::Private::readCell(Part &p, int *column, Cell *cell)
{
    auto &xml = p.xml;
    QString type;
    int style = 0;
    {
        // Taken before the cell's content is read: a copy of the attributes kept
        // meanwhile would make the XML reader copy its own for every element inside.
        const auto a = xml.attributes();
        const QStringRef ref = a.value(QLatin1String("r"));
        const int before = *column;
        if (ref.isEmpty()) {
            *column += 1;
        } else {
            int letters = 0;
            while (letters < ref.size() && ref.at(letters).isLetter())
                ++letters;
            *column = XlsxReader::columnOfLetters(ref.left(letters));
        }
        if (*column < 0 || *column >= MaxColumns)
            return fail(Status::Damaged, QStringLiteral("cell reference %1 lies outside a worksheet").arg(ref.toString()));
        if (*column <= before)
            return fail(Status::Damaged, QStringLiteral("cell %1 comes after a cell of its column or one to its right in row %2")
                                             .arg(ref.toString())
                                             .arg(lastRow));
        type = cellTypeName(a.value(QLatin1String("t")));
        style = a.value(QLatin1String("s")).toInt();
    }
    cell->column = *column;

    QString value;
    bool hasValue = false;
    bool formula = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = p.next();
        if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"))
            break;
        if (t != QXmlStreamReader::StartElement)
            continue;
        const auto n = xml.name();
        if (n == QLatin1String("v")) {
            value = p.elementText();
            hasValue = true;
        } else if (n == QLatin1String("is")) {
            value = p.richText(QLatin1String("is"));
            hasValue = true;
        } else {
            formula = formula || n == QLatin1String("f");
            p.skipElement();
        }
    }
    if (xml.hasError())
        return failPart(p, p.fault());
    // A formula saved without its result (some writers leave an empty value): a
    // text result may be empty, a number result may not.
    const bool numberResult = type.isEmpty() || type == QLatin1String("n");
    if (!hasValue || (formula && numberResult && value.trimmed().isEmpty())) {
        // An inline string without its text element is an empty text (as some
        // writers save one).
        cell->type = formula                            ? Cell::Type::FormulaWithoutValue
                     : type == QLatin1String("inlineStr") ? Cell::Type::EmptyText
                                                          : Cell::Type::Empty;
        return true;
    }
    if (!valueCell(type, value, style, cell))
        return false;
    // A formula whose result is an empty text shows nothing, like a blank cell.
    if (formula && cell->type == Cell::Type::EmptyText)
        cell->type = Cell::Type::Empty;
    return true;
}

// The value of a cell by its type attribute.
bool XlsxReader::Private::valueCell(const QString &type, const QString &value, int style, Cell *cell)
{
    auto text = [cell](Cell::Type t, const QString &v) {
        cell->type = !v.isEmpty() ? t : t == Cell::Type::Text ? Cell::Type::EmptyText : Cell::Type::Empty;
        cell->text = v;
        return true;
    };
    if (type.isEmpty() || type == QLatin1String("n")) {
        const QString written = value.trimmed();
        if (written.isEmpty())
            return text(Cell::Type::Empty, QString());
        bool ok = false;
        const double number = written.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return fail(Status::Damaged, QStringLiteral("cell value %1 is no number").arg(written.left(40)));
        cell->number = number;
        const DateKind kind = style >= 0 && style < styleDateKind.size() ? styleDateKind.at(style) : DateKind::None;
        const QString date = XlsxReader::dateText(number, dates1904, kind);
        if (!date.isEmpty())
            return text(Cell::Type::Date, date);
        return text(Cell::Type::Number, written);
    }
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= sharedStart.size() - 1)
            return fail(Status::Damaged, QStringLiteral("shared string %1 does not exist").arg(value.left(40)));
        const int start = sharedStart.at(index);
        return text(Cell::Type::Text, sharedText.mid(start, sharedStart.at(index + 1) - start));
    }
    if (type == QLatin1String("inlineStr"))
        return text(Cell::Type::Text, value);
    if (type == QLatin1String("b")) {
        const QString v = value.trimmed();
        if (v == QLatin1String("1") || v == QLatin1String("true"))
            return text(Cell::Type::Boolean, QStringLiteral("TRUE"));
        if (v == QLatin1String("0") || v == QLatin1String("false"))
            return text(Cell::Type::Boolean, QStringLiteral("FALSE"));
        return fail(Status::Damaged, QStringLiteral("cell value %1 is no boolean").arg(v.left(40)));
    }
    if (type == QLatin1String("e"))
        return text(Cell::Type::Error, value.trimmed());
    if (type == QLatin1String("d")) {
        const QString v = value.trimmed();
        const QDateTime moment = QDateTime::fromString(v, Qt::ISODate);
        if (moment.isValid()) {
            const QTime time = moment.time();
            return text(Cell::Type::Date, time == QTime(0, 0) && !v.contains(QLatin1Char('T'))
                                              ? moment.date().toString(QStringLiteral("yyyy-MM-dd"))
                                              : moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        }
        const QDate date = QDate::fromString(v, Qt::ISODate);
        if (date.isValid())
            return text(Cell::Type::Date, date.toString(QStringLiteral("yyyy-MM-dd")));
        const QTime time = QTime::fromString(v, Qt::ISODate);
        if (time.isValid())
            return text(Cell::Type::Date, time.toString(QStringLiteral("hh:mm:ss")));
        return fail(Status::Damaged, QStringLiteral("cell value %1 is no date").arg(v.left(40)));
    }
    // "str" (the text a formula gave) and any type of a later version: the text.
    return text(Cell::Type::Text, decodeEscapes(value));
}

bool XlsxReader::rangeOfReference(const QStringRef &reference, MergedRange *range)
{
    // "A1" -> row 1, column 0: letters, then digits.
    auto cellOf = [](const QStringRef &cell, int *row, int *column) {
        int letters = 0;
        while (letters < cell.size() && cell.at(letters).isLetter())
            ++letters;
        int digits = letters;
        while (digits < cell.size() && cell.at(digits).isDigit())
            ++digits;
        if (letters == 0 || digits == letters || digits != cell.size() || digits - letters > 7)
            return false;
        *column = columnOfLetters(cell.left(letters));
        *row = cell.mid(letters).toInt();
        return *column >= 0 && *row >= 1 && *row <= MaxRows;
    };
    const int colon = reference.indexOf(QLatin1Char(':'));
    const QStringRef first = colon < 0 ? reference : reference.left(colon);
    const QStringRef last = colon < 0 ? reference : reference.mid(colon + 1);
    MergedRange r;
    if (!cellOf(first, &r.firstRow, &r.firstColumn) || !cellOf(last, &r.lastRow, &r.lastColumn))
        return false;
    if (r.firstRow > r.lastRow)
        std::swap(r.firstRow, r.lastRow);
    if (r.firstColumn > r.lastColumn)
        std::swap(r.firstColumn, r.lastColumn);
    *range = r;
    return true;
}

QString XlsxReader::referenceOfRange(const MergedRange &range)
{
    return Utils::CovertInt2ExcelCol(range.firstColumn) + QString::number(range.firstRow) + QLatin1Char(':')
           + Utils::CovertInt2ExcelCol(range.lastColumn) + QString::number(range.lastRow);
}

bool XlsxReader::escapeAt(const QString &text, int i)
{
    if (i < 0 || i + 6 >= text.size() || text.at(i) != QLatin1Char('_') || text.at(i + 1) != QLatin1Char('x')
        || text.at(i + 6) != QLatin1Char('_'))
        return false;
    for (int k = i + 2; k < i + 6; ++k) {
        if (hexValue(text.at(k)) < 0)
            return false;
    }
    return true;
}

int XlsxReader::columnOfLetters(const QStringRef &letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return -1;
    int column = 0;
    for (const QChar c : letters) {
        const ushort u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            return -1;
        column = column * 26 + (u - 'A' + 1);
    }
    return column <= MaxColumns ? column - 1 : -1;
}

XlsxReader::DateKind XlsxReader::dateKindOfBuiltinFormat(int id)
{
    // The built-in formats of every locale, and those East Asian versions (Chinese
    // among them) reserve for their dates and times.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57
        || id == 58)
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

XlsxReader::DateKind XlsxReader::dateKindOfFormat(const QString &formatCode)
{
    // Only the format's own letters count: not quoted text, escaped or repeated
    // characters, colours, conditions and locales in brackets ([h], [mm] and [ss],
    // elapsed times, do count), nor the word General.
    QString letters;
    bool elapsedTime = false;
    for (int i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i);
        if (c == QLatin1Char('"')) {
            const int close = formatCode.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? formatCode.size() : close;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int close = formatCode.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = formatCode.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            if (!inside.isEmpty() && (inside.count(QLatin1Char('h')) == inside.size()
                                      || inside.count(QLatin1Char('m')) == inside.size()
                                      || inside.count(QLatin1Char('s')) == inside.size()))
                elapsedTime = true;
            i = close < 0 ? formatCode.size() : close;
        } else {
            letters.append(c.toLower());
        }
    }
    letters.remove(QLatin1String("general"));
    const bool time = elapsedTime || letters.contains(QLatin1Char('h')) || letters.contains(QLatin1Char('s'))
                      || letters.contains(QLatin1String("am/pm")) || letters.contains(QLatin1String("a/p"));
    const bool date = letters.contains(QLatin1Char('y')) || letters.contains(QLatin1Char('d'))
                      || (!time && letters.contains(QLatin1Char('m')));
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    return time ? DateKind::Time : DateKind::None;
}

QString XlsxReader::dateText(double serial, bool dates1904, DateKind kind)
{
    // 9999-12-31 is day 2958465 of the 1900 system.
    if (kind == DateKind::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return QString();
    const qint64 seconds = qint64(std::llround(serial * 86400.0));
    const qint64 days = seconds / 86400;
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    QString day;
    if (dates1904) {
        day = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    } else if (days == 60) {
        // The 1900 system counts a 29 February 1900 that never was.
        day = QStringLiteral("1900-02-29");
    } else {
        day = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    }
    const QString clock = time.toString(QStringLiteral("hh:mm:ss"));
    switch (kind) {
    case DateKind::Date:
        return day;
    case DateKind::Time:
        return clock;
    default:
        return day + QLatin1Char(' ') + clock;
    }
}
