#include "checks/requiredfilter.h"

#include <QTextCodec>
#include <QVarLengthArray>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "checks/fieldcheckeval.h"
#include "model/csvfiledefinition.h"
#include "model/fixedfiledefinition.h"
#include "model/ofdfiledefinition.h"
#include "model/textslices.h"
#include "view/characterstarts.h"
#include "view/encodingbytes.h"
#include "view/fieldplaces.h"
#include "view/recordwalk.h"

namespace
{
// The white space a value loses when it is trimmed, as bytes (the ASCII
// characters QChar::isSpace takes).
inline bool isAsciiSpace(uchar b)
{
    return b == ' ' || (b >= '\t' && b <= '\r');
}

// A byte that is read as a character of its own that a value shows as it stands:
// printable ASCII or white space.
inline bool isPlain(uchar b)
{
    return (b >= 0x20 && b < 0x7f) || (b >= '\t' && b <= '\r');
}

// Whether a fixed-width field counted in bytes reads its bytes as the codec's
// characters, from its first byte.
bool knownReading(QTextCodec *codec)
{
    return codec && CharacterStarts::readingOf(codec) != CharacterStarts::Reading::Unknown;
}
} // namespace

bool RequiredFilter::readsPrintableAsciiAsItself(QTextCodec *codec)
{
    QByteArray printable;
    for (int b = 0x20; b < 0x7f; ++b)
        printable += char(b);
    printable += "\t\n\v\f\r";
    return codec && TextSlices::decode(codec, printable) == QString::fromLatin1(printable);
}

bool RequiredFilter::takeRules(const QList<fieldcheckitem> &rules)
{
    for (const fieldcheckitem &item : rules) {
        Rule rule;
        for (const int f : item.getRequiredFields()) {
            // A field the record never reaches is never reported.
            if (f >= 0 && (m_csv || f < m_fields.size()))
                rule.required.append(f);
        }
        if (rule.required.isEmpty())
            continue;
        for (const QList<CheckCondition> &group : item.getCheckConditionsListOverList()) {
            QVector<Condition> conditions;
            bool possible = true;
            const bool allRecords =
                group.size() == 1 && group.first().fieldIndex == FieldCheckEval::kAllRecordsFieldIndex;
            for (int k = 0; k < group.size() && !allRecords && possible; ++k) {
                const CheckCondition &c = group.at(k);
                // A condition on a field no record shows never holds.
                possible = c.fieldIndex >= 0 && (m_csv || c.fieldIndex < m_fields.size());
                Condition condition;
                condition.field = c.fieldIndex;
                condition.value = c.value;
                condition.ascii = true;
                for (const QChar ch : c.value)
                    condition.ascii = condition.ascii && ch.unicode() < 0x80;
                if (condition.ascii)
                    condition.latin1 = c.value.toLatin1();
                conditions.append(condition);
            }
            if (possible)
                rule.groups.append(conditions);
        }
        if (rule.groups.isEmpty())
            continue;
        for (const int f : qAsConst(rule.required))
            m_lastColumn = qMax(m_lastColumn, f);
        for (const QVector<Condition> &group : qAsConst(rule.groups)) {
            for (const Condition &c : group)
                m_lastColumn = qMax(m_lastColumn, c.field);
        }
        m_rules.append(rule);
    }
    return true;
}

namespace
{
template <typename Layout>
void fixedWidthFields(const QVector<FieldPlaces::FixedField> &places, Layout *fields)
{
    int upTo = 0;
    for (const FieldPlaces::FixedField &place : places) {
        upTo = qMax(upTo, place.span.end);
        typename Layout::value_type f;
        f.begin = place.span.begin;
        f.end = place.span.end;
        f.shownUpTo = upTo;
        f.kind = place.shown == FieldPlaces::Shown::Trimmed  ? decltype(f.kind)::Trimmed
                 : place.shown == FieldPlaces::Shown::Number ? decltype(f.kind)::Number
                                                             : decltype(f.kind)::AsStored;
        fields->append(f);
    }
}
} // namespace

RequiredFilter RequiredFilter::forOfd(const OFDFileDefinition &layout, QTextCodec *codec)
{
    RequiredFilter f;
    if (!codec || !readsPrintableAsciiAsItself(codec))
        return f;
    fixedWidthFields(FieldPlaces::fieldsOfOfd(layout), &f.m_fields);
    f.takeRules(layout.getFieldcheckList());
    f.takeSpaces(codec);
    f.m_all = false;
    return f;
}

RequiredFilter RequiredFilter::forFixed(const FIXEDFileDefinition &layout)
{
    RequiredFilter f;
    // Fields counted in characters lie at known bytes only where the record is
    // ASCII before them: such records are let through.
    if (layout.getFieldlengthtype() == 1 || !knownReading(layout.getCodec())
        || !readsPrintableAsciiAsItself(layout.getCodec()))
        return f;
    fixedWidthFields(FieldPlaces::fieldsOfFixed(layout), &f.m_fields);
    f.takeRules(layout.getFieldcheckList());
    f.takeSpaces(layout.getCodec());
    f.m_all = false;
    return f;
}

RequiredFilter RequiredFilter::forCsv(const CsvFileDefinition &layout)
{
    RequiredFilter f;
    QTextCodec *codec = layout.getCodec();
    const QString split = layout.getSplit();
    if (!knownReading(codec) || !readsPrintableAsciiAsItself(codec) || split.size() != 1)
        return f;
    // A separator of one ASCII byte that no character of the codec holds (below
    // every second byte of the double-byte codecs, no digit of GB18030's four).
    const ushort s = split.at(0).unicode();
    const bool alone = CharacterStarts::readingOf(codec) == CharacterStarts::Reading::Synchronised
                       || (s < 0x40 && !(s >= '0' && s <= '9'));
    if (s == 0 || s >= 0x80 || s == '"' || !alone || TextSlices::encode(codec, split) != QByteArray(1, char(s)))
        return f;
    f.m_csv = true;
    f.m_separator = char(s);
    f.m_clearQuotes = layout.getClearQuotes();
    f.m_quoteAware = f.m_clearQuotes;
    f.m_trim = layout.getTrim();
    f.takeRules(layout.getFieldcheckList());
    f.takeSpaces(codec);
    const QList<CsvFieldDefinition> columns = layout.getFieldList();
    for (int i = 0; i <= f.m_lastColumn; ++i) {
        Field column;
        if (i < columns.size()) {
            const int shift = columns.at(i).getDecimalPointShift();
            column.scaled = columns.at(i).getIsNumber() == 1 && shift >= 1 && shift <= 4;
        }
        f.m_fields.append(column);
    }
    f.m_all = false;
    return f;
}

void RequiredFilter::takeSpaces(QTextCodec *codec)
{
    m_spacesKnown = true;
    for (uint u = 0x80; u < 0x10000; ++u) {
        if (QChar::isSurrogate(u) || !QChar(ushort(u)).isSpace())
            continue;
        QByteArray bytes;
        switch (EncodingBytes::sourceOf(codec, QChar(ushort(u)), &bytes)) {
        case EncodingBytes::Source::Nowhere:
            break;
        case EncodingBytes::Source::Own:
            m_spaces.append(bytes);
            if (!bytes.isEmpty())
                m_spaceFirst[uchar(bytes.at(0))] = true;
            break;
        case EncodingBytes::Source::Unknown:
            m_spacesKnown = false;
            break;
        }
    }
    // (Asked of every codec that holds one: it only ever makes a field "maybe".)
    if (EncodingBytes::sourceOf(codec, QChar(0xfeff), &m_bom) == EncodingBytes::Source::Nowhere)
        m_bom.clear();
}

bool RequiredFilter::startsWithBom(const uchar *u, int n) const
{
    // (Its first byte told first: most values start otherwise.)
    return !m_bom.isEmpty() && n >= m_bom.size() && u[0] == uchar(m_bom.at(0))
           && std::memcmp(u, m_bom.constData(), size_t(m_bom.size())) == 0;
}

RequiredFilter::Answer RequiredFilter::blank(const uchar *u, int n) const
{
    if (startsWithBom(u, n))
        return Answer::Maybe;
    for (int i = 0; i < n;) {
        if (u[i] < 0x80) {
            if (!isAsciiSpace(u[i]))
                return Answer::No;
            ++i;
            continue;
        }
        if (!m_spacesKnown)
            return Answer::Maybe;
        // A character starts here: white space only where its bytes are those of
        // one (nothing else gives such a character).
        if (!m_spaceFirst[u[i]])
            return Answer::No;
        int length = 0;
        for (const QByteArray &space : m_spaces) {
            if (space.size() <= n - i && std::memcmp(u + i, space.constData(), size_t(space.size())) == 0)
                length = space.size();
        }
        if (length == 0)
            return Answer::No;
        i += length;
    }
    return Answer::Yes;
}

RequiredFilter::Answer RequiredFilter::empty(const Field &field, const char *p, int n) const
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    if (m_csv) {
        // A value that starts with an ASCII character of its own, no quote and no
        // white space, is not empty (the usual answer, at one byte).
        if (n > 0 && u[0] < 0x80 && u[0] != '"' && !isAsciiSpace(u[0]))
            return Answer::No;
        // The enclosing quotes cleared (a value starts and ends with a character
        // of its own), then the blanks trimmed.
        if (m_clearQuotes && n > 1 && u[0] == '"' && u[n - 1] == '"') {
            ++u;
            n -= 2;
        }
        if (startsWithBom(u, n))
            return Answer::Maybe;
        if (m_trim)
            return blank(u, n);
        return n == 0 ? Answer::Yes : Answer::No;
    }
    if (n == 0)
        return Answer::Yes;
    // The first byte starts a character: one that is no white space fills the
    // value (the usual answer, at one byte).
    if (u[0] < 0x80 && !isAsciiSpace(u[0]))
        return Answer::No;
    if (field.kind == Kind::AsStored) {
        // Shown as stored: empty only where the decoder drops every byte (a
        // byte-order mark).
        return startsWithBom(u, n) ? Answer::Maybe : Answer::No;
    }
    // White space only: an empty value where it is trimmed or a number.
    return blank(u, n);
}

RequiredFilter::Answer RequiredFilter::equals(const Field &field, const Condition &condition, const char *p,
                                              int n) const
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    if (field.kind == Kind::Number || field.scaled)
        return Answer::Maybe;
    for (int i = 0; i < n; ++i) {
        if (!isPlain(u[i]))
            return Answer::Maybe;
    }
    // A value of plain bytes holds ASCII only.
    if (!condition.ascii)
        return Answer::No;
    QByteArray value;
    if (m_csv) {
        value = QByteArray::fromRawData(p, n);
        if (m_clearQuotes && n > 1 && u[0] == '"' && u[n - 1] == '"')
            value = QByteArray(p + 1, n - 2);
        if (m_clearQuotes && value.contains("\"\""))
            value.replace("\"\"", "\"");
        if (m_trim)
            value = value.trimmed();
    } else {
        int end = n;
        if (field.kind == Kind::Trimmed) {
            while (end > 0 && isAsciiSpace(u[end - 1]))
                --end;
        }
        value = QByteArray::fromRawData(p, end);
    }
    return value == condition.latin1 ? Answer::Yes : Answer::No;
}

int RequiredFilter::split(const char *data, int size, int *bounds) const
{
    const int wanted = m_lastColumn + 1;
    int count = 0;
    int start = 0;
    // Without quotes minded: every separator splits, up to the columns wanted.
    // The separators are found 16 bytes at a time (most columns are a few bytes
    // long, shorter than a call of memchr is worth), and so are quotes, anywhere
    // in the record: where quotes are minded, one decides for the separators
    // before it as well.
    bool quoted = false;
    auto separatorAt = [&](int at) {
        bounds[2 * count] = start;
        bounds[2 * count + 1] = at;
        ++count;
        start = at + 1;
    };
    int next = 0; // the first byte not looked at
#if defined(__SSE2__)
    if (size >= 16) {
        const __m128i separator = _mm_set1_epi8(m_separator);
        const __m128i quote = _mm_set1_epi8('"');
        // The last block ends with the record (its bytes before `next` seen already).
        for (int block = 0; next < size && !quoted; ++block) {
            const int at = qMin(block * 16, size - 16);
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
            const quint32 seen = ~quint32(0) << (next - at);
            if (m_quoteAware && (quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote))) & seen)) {
                quoted = true;
                break;
            }
            for (quint32 s = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, separator))) & seen; s && count < wanted;
                 s &= s - 1)
                separatorAt(at + __builtin_ctz(s));
            next = at + 16;
            if (count == wanted && !m_quoteAware)
                return count;
        }
    }
#endif
    for (; next < size && !quoted; ++next) {
        if (m_quoteAware && data[next] == '"')
            quoted = true;
        else if (data[next] == m_separator && count < wanted)
            separatorAt(next);
    }
    if (!quoted) {
        if (count < wanted) {
            bounds[2 * count] = start;
            bounds[2 * count + 1] = size;
            ++count;
        }
        return count;
    }
    count = 0;
    start = 0;
    // A separator splits where an even number of quotes follow it.
    int total = 0;
    for (int i = 0; i < size; ++i)
        total += data[i] == '"';
    int seen = 0;
    for (int i = 0; i < size && count < wanted; ++i) {
        if (data[i] == '"') {
            ++seen;
        } else if (data[i] == m_separator && (total - seen) % 2 == 0) {
            bounds[2 * count] = start;
            bounds[2 * count + 1] = i;
            ++count;
            start = i + 1;
        }
    }
    if (count < wanted) {
        bounds[2 * count] = start;
        bounds[2 * count + 1] = size;
        ++count;
    }
    return count;
}

bool RequiredFilter::mayFail(const char *data, int size) const
{
    if (m_all)
        return true;
    QVarLengthArray<int, 64> bounds;
    int columns = 0;
    if (m_csv) {
        bounds.resize(2 * (m_lastColumn + 1));
        columns = split(data, size, bounds.data());
    }
    // Where field i lies in the record; false where the record does not show it.
    auto place = [&](int i, const char **p, int *n) {
        if (m_csv) {
            if (i >= columns)
                return false;
            *p = data + bounds[2 * i];
            *n = bounds[2 * i + 1] - bounds[2 * i];
            return true;
        }
        const Field &f = m_fields.at(i);
        if (f.shownUpTo > size)
            return false;
        *p = data + f.begin;
        *n = f.end - f.begin;
        return true;
    };
    for (const Rule &rule : m_rules) {
        bool mayBeEmpty = false;
        for (int k = 0; k < rule.required.size() && !mayBeEmpty; ++k) {
            const char *p = nullptr;
            int n = 0;
            const int f = rule.required.at(k);
            mayBeEmpty = place(f, &p, &n) && empty(m_fields.at(f), p, n) != Answer::No;
        }
        if (!mayBeEmpty)
            continue;
        for (const QVector<Condition> &group : rule.groups) {
            bool mayHold = true;
            for (int k = 0; k < group.size() && mayHold; ++k) {
                const Condition &c = group.at(k);
                const char *p = nullptr;
                int n = 0;
                mayHold = place(c.field, &p, &n) && equals(m_fields.at(c.field), c, p, n) != Answer::No;
            }
            if (mayHold)
                return true;
        }
    }
    return false;
}

qint64 RequiredFilter::firstCandidate(const QList<QByteArray> &records, int compressLevel, qint64 from, qint64 to,
                                      bool downwards) const
{
    // Runs of at least this many bytes are tested whole upwards.
    constexpr int kWholeRunBytes = 64 * 1024;
    if (m_all)
        return from;
    const RecordWalk::RecordTest test = [this](const char *data, int size) { return mayFail(data, size); };
    if (compressLevel != 0)
        return RecordWalk::firstStored(records, compressLevel, from, to, downwards, test);
    // Each record of a run in turn, at its place.
    return RecordWalk::firstInMemory(
        records, from, to, downwards,
        [this](const char *bytes, int size, RecordWalk::RunRecords &run, bool down) {
            auto fails = [&](qint64 key) {
                int begin = 0;
                int length = 0;
                run.bytesOf(key, &begin, &length);
                return mayFail(bytes + begin, length);
            };
            if (down) {
                for (qint64 key = run.low(); key <= run.high(); ++key) {
                    if (fails(key))
                        return key;
                }
                return qint64(-1);
            }
            // Upwards, a long run whole from its lowest record up (memory is read
            // ahead going up), its last candidate the answer: at most the one run
            // that holds the answer is tested past it.
            if (size >= kWholeRunBytes) {
                qint64 found = -1;
                for (qint64 key = run.low(); key <= run.high(); ++key) {
                    if (fails(key))
                        found = key;
                }
                return found;
            }
            // A short run (the first runs of a call, which often ends in its first
            // few records) a few records at a time, each lot from its lowest record
            // up.
            constexpr qint64 kLot = 32;
            for (qint64 top = run.high(); top >= run.low(); top -= kLot) {
                const qint64 low = qMax(run.low(), top - kLot + 1);
                if (low > run.low()) {
                    // The next lot's bytes asked for while this one is tested.
                    int nextBegin = 0;
                    int lowBegin = 0;
                    int length = 0;
                    run.bytesOf(qMax(run.low(), low - kLot), &nextBegin, &length);
                    run.bytesOf(low, &lowBegin, &length);
                    // (Records laid out one after another; no more than a few
                    // pages where they lie apart.)
                    for (int at = nextBegin; at < lowBegin && at - nextBegin < (1 << 16); at += 64)
                        __builtin_prefetch(bytes + at);
                }
                qint64 found = -1;
                for (qint64 key = low; key <= top; ++key) {
                    if (fails(key))
                        found = key;
                }
                if (found >= 0)
                    return found;
            }
            return qint64(-1);
        },
        test);
}
