#include "view/cellsearchfilter.h"

#include <cstring>

#include <QTextCodec>

#include "model/csvfiledefinition.h"
#include "model/dbffiledefinition.h"
#include "model/dbftable.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"
#include "model/textslices.h"
#include "view/encodingbytes.h"

namespace {

using SearchNeedles::Needle;
using PlaceRules::Hit;

// Characters that a shown value can hold where its bytes hold others: a scaled CSV
// number, or a DBF number, date, time or logical (digits, sign, point, exponent,
// "True", "False", "inf", "nan"). Compared folded, as the search compares.
bool couldBeMadeUp(const QString &text, const char *alphabet)
{
    for (const QChar ch : text) {
        const uint f = QChar::toCaseFolded(uint(ch.unicode()));
        if (f == 0 || f >= 0x80 || !std::strchr(alphabet, char(f)))
            return false;
    }
    return true;
}

QTextCodec *latin1Codec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("ISO-8859-1");
    return codec;
}

const char kScaledCsvAlphabet[] = "0123456789.-infa";

// Whether the text can be part of a number written with a fixed count of
// decimals: [-]digits[.digits], "-inf" or "nan", letter case ignored.
bool couldBeNumberText(const QString &text)
{
    if (QStringLiteral("-inf").contains(text, Qt::CaseInsensitive)
        || QStringLiteral("nan").contains(text, Qt::CaseInsensitive))
        return true;
    int i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (u == '.' && !point)
            point = true;
        else if (u < '0' || u > '9')
            return false;
    }
    return true;
}

const char kDbfValueAlphabet[] = "0123456789.-+:truefalsinz";

} // namespace

void CellSearchFilter::addRoad(const Needles &needles, const QVector<Span> &within)
{
    Road road;
    road.needles = needles;
    road.within = within;
    m_rules.roads.append(road);
}

bool CellSearchFilter::addLatin1Road(const QString &text, const QVector<Span> &within)
{
    Needles needles;
    bool nowhere = false;
    if (!SearchNeedles::latin1Road(text, &needles, &nowhere))
        return false;
    if (!nowhere)
        addRoad(needles, within);
    return true;
}

void CellSearchFilter::finish()
{
    if (m_all)
        return;
    for (const Road &road : qAsConst(m_rules.roads)) {
        if (road.needles.isEmpty()) {
            m_all = true;
            m_rules.roads.clear();
            m_rules.plainNumbers.clear();
            return;
        }
    }
    // Roads of the same needles are one road, looked for in the fields of both.
    // A road whose needles hold every needle of another road is let through only
    // where that one is: it is dropped when that one is looked for in its fields
    // too.
    // (A road with a rule of CSV quotes is one of its own.)
    auto implies = [](const Road &a, const Road &b) {
        if (a.needsQuote || b.needsQuote)
            return false;
        for (const Needle &nb : b.needles) {
            bool held = false;
            for (const Needle &na : a.needles)
                held = held || SearchNeedles::contains(na, nb);
            if (!held)
                return false;
        }
        return true;
    };
    // Where a's needles lie in a field of a, they lie in one of b that reads them
    // as the same characters.
    auto within = [](const Road &a, const Road &b) {
        if (b.within.isEmpty())
            return true;
        for (const Span &sa : a.within) {
            bool held = false;
            for (const Span &sb : b.within) {
                held = held
                       || (sb.begin <= sa.begin && sa.end <= sb.end
                           && (!sb.characters || (sa.characters && sa.begin == sb.begin)));
            }
            if (!held)
                return false;
        }
        return !a.within.isEmpty();
    };
    QVector<Road> merged;
    for (const Road &road : qAsConst(m_rules.roads)) {
        bool same = false;
        for (Road &m : merged) {
            if (!implies(road, m) || !implies(m, road))
                continue;
            if (m.within.isEmpty() || road.within.isEmpty())
                m.within.clear(); // anywhere
            else
                m.within += road.within;
            same = true;
            break;
        }
        if (!same)
            merged.append(road);
    }
    QVector<Road> kept;
    for (int i = 0; i < merged.size(); ++i) {
        bool dropped = false;
        for (int j = 0; j < merged.size() && !dropped; ++j)
            dropped = i != j && implies(merged.at(i), merged.at(j)) && within(merged.at(i), merged.at(j));
        if (!dropped)
            kept.append(merged.at(i));
    }
    // A road whose needles hold another road's is tested after it, and not at all
    // where one of that road's needles is nowhere in the record.
    auto bytesOf = [](const Road &road) {
        int n = 0;
        for (const Needle &needle : road.needles)
            n += needle.bytes.size();
        return n;
    };
    std::stable_sort(kept.begin(), kept.end(), [&](const Road &a, const Road &b) { return bytesOf(a) < bytesOf(b); });
    for (int i = 0; i < kept.size() && i < 64; ++i) {
        for (int j = 0; j < i && kept[i].holds < 0; ++j) {
            if (implies(kept.at(i), kept.at(j)))
                kept[i].holds = j;
        }
    }
    auto reachOf = [](const QVector<Span> &spans) {
        int end = 0;
        for (const Span &span : spans)
            end = qMax(end, span.end);
        QVector<int> reach(end, 0);
        for (const Span &span : spans) {
            for (int p = qMax(0, span.begin); p < span.end; ++p)
                reach[p] = qMax(reach.at(p), span.end);
        }
        return reach;
    };
    for (Road &road : kept) {
        // The longest needle of a road first: it is the likeliest to be missing.
        std::stable_sort(road.needles.begin(), road.needles.end(),
                         [](const Needle &a, const Needle &b) { return a.bytes.size() > b.bytes.size(); });
        road.reach = reachOf(road.within);
    }
    // A scan over many records looks for the roads that hold no other only: where
    // a road that holds one matches, the first needle of the one it holds (in the
    // end, of one that holds none) lies inside the same field, inside its needles.
    QVector<QVector<Span>> scanSpans(kept.size());
    for (int i = 0; i < kept.size(); ++i) {
        int root = i;
        while (kept.at(root).holds >= 0)
            root = kept.at(root).holds;
        if (kept.at(i).within.isEmpty())
            kept[root].scanAnywhere = true;
        scanSpans[root] += kept.at(i).within;
    }
    for (int i = 0; i < kept.size(); ++i)
        kept[i].scanReach = reachOf(scanSpans.at(i));
    // Where a place inside a character is no hit: the field that holds each byte,
    // read from its first byte (none where two fields hold it); the record read
    // from its first byte where the fields are counted in characters.
    const bool steps = CharacterStarts::steps(m_rules.reading);
    for (Road &road : kept) {
        bool characters = false;
        for (const Span &span : qAsConst(road.within))
            characters = characters || span.characters;
        if (!steps || !characters)
            continue;
        if (m_rules.inCharacters) {
            road.walkRecord = true;
            continue;
        }
        // owner[p]: the span that holds byte p (-1: none yet, -2: two that differ).
        QVector<int> owner(road.reach.size(), -1);
        for (int i = 0; i < road.within.size(); ++i) {
            const Span &span = road.within.at(i);
            for (int p = qMax(0, span.begin); p < span.end; ++p) {
                const int o = owner.at(p);
                const bool same = o >= 0 && road.within.at(o).begin == span.begin
                                  && road.within.at(o).characters == span.characters;
                owner[p] = o == -1 || same ? i : -2;
            }
        }
        road.walkFrom = QVector<int>(road.reach.size(), -1);
        for (int p = 0; p < owner.size(); ++p) {
            if (owner.at(p) >= 0 && road.within.at(owner.at(p)).characters)
                road.walkFrom[p] = road.within.at(owner.at(p)).begin;
        }
    }
    for (int i = 0; i < kept.size(); ++i) {
        bool held = false;
        for (int j = 0; j < kept.size(); ++j)
            held = held || kept.at(j).holds == i;
        kept[i].alone = kept.at(i).needles.size() == 1 && !held && !m_rules.inCharacters;
    }
    // With no road left (no cell can show the text), every record is turned down
    // but those with a number that is shown otherwise than stored.
    m_rules.roads = kept;
}

CellSearchFilter CellSearchFilter::fixedWidth(const QString &text, QTextCodec *codec, const QVector<Span> &texts,
                                              const QVector<Span> &numbers, bool inCharacters)
{
    CellSearchFilter f;
    if (text.isEmpty() || (texts.isEmpty() && numbers.isEmpty()))
        return f;
    f.m_all = false;
    f.m_rules.inCharacters = inCharacters;
    f.m_rules.reading = CharacterStarts::readingOf(codec);
    if (!texts.isEmpty()) {
        Needles needles;
        if (!SearchNeedles::longestPiece(text, codec, SearchNeedles::Cut::Text, &needles))
            return CellSearchFilter();
        f.addRoad(needles, texts);
    }
    if (!numbers.isEmpty()) {
        Needles needles;
        SearchNeedles::numberRoad(text, codec, false, &needles);
        f.addRoad(needles, numbers);
    }
    f.finish();
    return f;
}

CellSearchFilter CellSearchFilter::forOfd(const QString &text, const OFDFileDefinition &layout, QTextCodec *codec)
{
    if (!codec)
        return CellSearchFilter();
    QVector<Span> texts;
    QVector<Span> numbers;
    FieldPlaces::ofOfd(layout, &texts, &numbers);
    return fixedWidth(text, codec, texts, numbers, false);
}

CellSearchFilter CellSearchFilter::forFixed(const QString &text, const FIXEDFileDefinition &layout)
{
    QVector<Span> texts;
    QVector<Span> numbers;
    FieldPlaces::ofFixed(layout, &texts, &numbers);
    return fixedWidth(text, layout.getCodec(), texts, numbers, layout.getFieldlengthtype() == 1);
}

CellSearchFilter CellSearchFilter::forCsv(const QString &text, const CsvFileDefinition &layout)
{
    CellSearchFilter f;
    if (text.isEmpty())
        return f;
    const QList<CsvFieldDefinition> fields = layout.getFieldList();
    for (const CsvFieldDefinition &field : fields) {
        const int shift = field.getDecimalPointShift();
        if (field.getIsNumber() == 1 && shift >= 1 && shift <= 4 && couldBeMadeUp(text, kScaledCsvAlphabet))
            return f;
    }
    QTextCodec *codec = layout.getCodec();
    const QString split = layout.getSplit();
    const bool quoteAware = layout.getClearQuotes() && split.size() == 1;
    // A value holds the separator only inside quotes, where the split minds them.
    // (A separator with a quote in it, or with a character that another one folds
    // like, such as a letter, which a value may hold in its other case, is left
    // alone.)
    bool plainSeparator = !split.isEmpty();
    for (const QChar ch : split)
        plainSeparator = plainSeparator && ch != QLatin1Char('"') && !ch.isSurrogate() && EncodingBytes::foldClassSize(ch.unicode()) == 1;
    const bool holdsSeparator = plainSeparator && text.contains(split);
    if (holdsSeparator && !quoteAware) {
        // Split at every separator: no value holds the text.
        f.m_all = false;
        f.finish();
        return f;
    }
    Needles needles;
    if (!SearchNeedles::longestPiece(text, codec, layout.getClearQuotes() ? SearchNeedles::Cut::Csv : SearchNeedles::Cut::Text, &needles))
        return f;
    f.m_all = false;
    f.m_rules.reading = CharacterStarts::readingOf(codec);
    // A CSV record is not cut at known places: the text is looked for anywhere; the
    // record is decoded whole, and its characters read from its first byte.
    f.addRoad(needles, {});
    Road &road = f.m_rules.roads.last();
    road.walkRecord = CharacterStarts::steps(f.m_rules.reading);
    if (holdsSeparator && EncodingBytes::standsForItsBytes(codec, QLatin1Char('"'))) {
        road.needsQuote = true;
        // Where the piece holds the separator at the start of a character.
        const QByteArray separator = TextSlices::encode(codec, split);
        const Needle &piece = road.needles.first();
        for (int at = 0; at + separator.size() <= piece.bytes.size() && road.separatorAt < 0 && !separator.isEmpty(); ++at) {
            if (piece.starts.at(at) && !piece.eitherCase.at(at)
                && std::memcmp(piece.bytes.constData() + at, separator.constData(), size_t(separator.size())) == 0)
                road.separatorAt = at;
        }
        road.separatorSize = separator.size();
    }
    f.finish();
    return f;
}

CellSearchFilter CellSearchFilter::forDbf(const QString &text, const DbfFileDefinition &layout, const DbfTable &table)
{
    CellSearchFilter f;
    if (text.isEmpty() || !table.isOpen())
        return f;
    const bool madeUp = couldBeMadeUp(text, kDbfValueAlphabet);
    // A number read from bytes that are no plain decimal is shown with exactly its
    // field's decimals (none and no point where it has none), or as stored, which
    // the Latin-1 road below looks for: a text with a point and k digits after it
    // can be such a number only in a field of k decimals or more.
    const int point = text.indexOf(QLatin1Char('.'));
    const int textDecimals = point < 0 ? -1 : text.size() - point - 1;
    QTextCodec *codec = table.textCodec() ? table.textCodec() : latin1Codec();
    // The fields of each kind, by their bytes in the record (after the deletion
    // mark): a value is made from its field's bytes only.
    QVector<Span> texts;
    QVector<Span> dates;
    QVector<Span> numbers;
    QVector<Span> storedTexts;
    for (const FieldPlaces::DbfPlace &field : FieldPlaces::ofDbf(layout, table)) {
        const DbfField::Type stored = field.stored;
        if (stored == DbfField::Memo)
            return CellSearchFilter(); // memo texts are kept outside the record
        const int shown = field.shown;
        const bool asText = shown != DbfField::Number && shown != DbfField::FloatingPoint
                            && shown != DbfField::Currency && shown != DbfField::Logical;
        const char typeChar = field.typeChar;
        const Span span{field.span.begin, field.span.end};
        if ((stored == DbfField::Character || stored == DbfField::Undefined) && asText) {
            texts.append({span.begin, span.end, true}); // decoded from its bytes with the codec
        } else if (stored == DbfField::Date && asText) {
            dates.append(span);
        } else if ((typeChar == 'N' || typeChar == 'F') && !asText && shown != DbfField::Logical) {
            numbers.append(span);
            // Rounded, or read as a double: the digits are made up.
            if (couldBeNumberText(text)) {
                PlaceRules::PlainNumber p;
                p.offset = span.begin;
                p.length = span.end - span.begin;
                p.decimals = field.decimals;
                if (textDecimals < 0 || (p.decimals > 0 && textDecimals <= p.decimals))
                    f.m_rules.plainNumbers.append(p);
            }
        } else if (stored == DbfField::Logical && shown == DbfField::Logical) {
            if (QStringLiteral("True").contains(text, Qt::CaseInsensitive)
                || QStringLiteral("False").contains(text, Qt::CaseInsensitive))
                return CellSearchFilter();
        } else if ((typeChar == 'N' || typeChar == 'F') && asText) {
            storedTexts.append(span); // shown as stored, read as Latin-1
        } else if (madeUp) {
            return CellSearchFilter();
        }
    }
    f.m_all = false;
    f.m_rules.reading = CharacterStarts::readingOf(codec);
    if (!texts.isEmpty()) {
        Needles needles;
        if (!SearchNeedles::longestPiece(text, codec, SearchNeedles::Cut::Text, &needles))
            return CellSearchFilter();
        f.addRoad(needles, texts);
    }
    if (!dates.isEmpty()) {
        Needles needles;
        if (SearchNeedles::dateRoad(text, &needles))
            f.addRoad(needles, dates);
        // A date that is none keeps its stored text (read as Latin-1).
        if (!f.addLatin1Road(text, dates))
            return CellSearchFilter();
    }
    if (!numbers.isEmpty()) {
        Needles needles;
        if (SearchNeedles::numberRoad(text, codec, true, &needles))
            f.addRoad(needles, numbers);
        // A value that is no number at all keeps its stored text (read as Latin-1).
        if (!f.addLatin1Road(text, numbers))
            return CellSearchFilter();
    }
    if (!storedTexts.isEmpty() && !f.addLatin1Road(text, storedTexts))
        return CellSearchFilter();
    PlaceRules::Rules &rules = f.m_rules;
    if (!rules.plainNumbers.isEmpty() && point >= 0) {
        const QString whole = text.left(point);
        const QString intDigits = whole.startsWith(QLatin1Char('-')) ? whole.mid(1) : whole;
        const QString decimals = text.mid(point + 1);
        bool nonZeroDecimal = false;
        for (const QChar ch : decimals)
            nonZeroDecimal = nonZeroDecimal || (ch != QLatin1Char('0'));
        // (couldBeNumberText: only digits around the point.)
        if (!intDigits.isEmpty() && intDigits != QLatin1String("0") && nonZeroDecimal) {
            rules.plainGated = true;
            rules.plainGate = SearchNeedles::make(intDigits.toLatin1(), QByteArray(intDigits.size(), '\0'));
        }
    }
    rules.placeWindows(table.recordLength());
    f.finish();
    // The road scanned for the gate's digits in every number field, if any.
    for (int i = 0; i < rules.roads.size() && rules.plainGated && rules.gateRoad < 0; ++i) {
        const Road &road = rules.roads.at(i);
        const Needle &needle = road.needles.first();
        bool everyField = road.holds < 0 && !needle.anyCase && needle.bytes == rules.plainGate.bytes;
        for (const PlaceRules::PlainNumber &n : qAsConst(rules.plainNumbers)) {
            everyField = everyField
                         && (road.scanAnywhere
                             || (n.offset < road.scanReach.size() && road.scanReach.at(n.offset) >= n.offset + n.length));
        }
        if (everyField)
            rules.gateRoad = i;
    }
    return f;
}

bool CellSearchFilter::mayMatch(const char *data, int size) const
{
    return m_all || m_rules.mayMatch(data, size);
}

// Each road's first needle across all the records at once. A place of it inside
// a field the road is looked for in tells by itself where the road has that
// needle alone (hitAt); else the record is tested whole. A record that cannot be
// let through is passed over to its end.
qint64 CellSearchFilter::scanRun(const char *bytes, int size, RecordWalk::RunRecords &records, bool downwards) const
{
    qint64 found = -1;
    bool any = false;
    int bestBegin = 0;
    int bestEnd = 0;
    for (const Road &road : m_rules.roads) {
        if (road.holds >= 0)
            continue; // found by the scan for the road it holds
        const Needle &needle = road.needles.first();
        const int m = needle.bytes.size();
        records.rewind(downwards);
        const ByteScan::Places places(needle, bytes, size);
        // Where a road needs a quote in the record: downwards the first quote at or
        // after the record the scan is in, upwards the last one before its end
        // (looked for once over records without one; -1 or size: none).
        int quote = downwards ? -1 : size;
        // Each place in turn: false stops the scan for this road; *resume is where
        // it goes on from.
        auto visit = [&](int at, int *resume) {
            // Past the record found for another road.
            if (any && (downwards ? at >= bestBegin : at < bestEnd))
                return false;
            qint64 key = 0;
            int begin = 0;
            int length = 0;
            Hit hit = Hit::NotHere;
            if (records.locate(at, &key, &begin, &length) && at + m <= begin + length
                && m_rules.mayCountAt(road, at - begin)) {
                if (road.needsQuote && (downwards ? quote < begin : quote >= begin + length)) {
                    const void *q = downwards ? std::memchr(bytes + begin, '"', size_t(size - begin))
                                              : memrchr(bytes, '"', size_t(begin + length));
                    quote = q ? int(static_cast<const char *>(q) - bytes) : (downwards ? size : -1);
                }
                // A road alone tells from this place; any other from the record.
                if (road.needsQuote && (quote < begin || quote >= begin + length))
                    hit = Hit::NotInRecord;
                else if (road.alone)
                    hit = m_rules.hitAt(road, bytes + begin, length, at - begin);
                else
                    hit = m_rules.mayMatch(bytes + begin, length) ? Hit::Counts : Hit::NotInRecord;
            }
            if (hit == Hit::Counts) {
                any = true;
                found = key;
                bestBegin = begin;
                bestEnd = begin + length;
                return false;
            }
            // Past the record where none of it counts.
            if (hit == Hit::NotInRecord)
                *resume = downwards ? begin + length : begin - 1;
            return true;
        };
        if (downwards)
            places.eachNext(0, visit);
        else
            places.eachPrevious(size - m, visit);
    }
    return any ? found : -1;
}

qint64 CellSearchFilter::firstCandidate(const QList<QByteArray> &records, int compressLevel, qint64 from,
                                        qint64 to, bool downwards) const
{
    if (m_all)
        return from;
    const RecordWalk::RecordTest test = [this](const char *data, int size) { return m_rules.mayMatch(data, size); };
    if (compressLevel != 0)
        return RecordWalk::firstStored(records, compressLevel, from, to, downwards, test);
    return RecordWalk::firstInMemory(
        records, from, to, downwards,
        [this](const char *bytes, int size, RecordWalk::RunRecords &run, bool down) {
            return scanRun(bytes, size, run, down);
        },
        test);
}

qint64 CellSearchFilter::firstCandidate(DbfTable &table, const DbfRowMap &rowRecords, qint64 from,
                                        qint64 to, bool downwards) const
{
    if (m_all)
        return from;
    const bool gateFromScan = m_rules.plainGated && m_rules.gateRoad >= 0;
    return RecordWalk::firstInTable(
        table, rowRecords, from, to, downwards,
        [&](const char *bytes, int size, RecordWalk::RunRecords &run, bool down) {
            qint64 found = scanRun(bytes, size, run, down);
            // Before it, a record with a number shown otherwise than stored. Where
            // the gate's digits are a road's first needle, the scan tested every
            // record that holds them inside a number field (as mayMatch does, gate
            // and all): the others can show the text only through a letter.
            if (!m_rules.plainNumbers.isEmpty()) {
                const qint64 step = down ? 1 : -1;
                const qint64 stop = found >= 0 ? found : (down ? run.high() : run.low()) + step;
                const int length = table.recordLength();
                for (qint64 row = down ? run.low() : run.high(); row != stop; row += step) {
                    const char *record = bytes + run.offsetOfRow(row);
                    if (gateFromScan ? m_rules.anyPlainNumberLettered(record, length)
                                     : m_rules.plainNumbersPass(record, length)) {
                        found = row;
                        break;
                    }
                }
            }
            return found;
        });
}
