#include "model/dbftable.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextCodec>
#include <QTime>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

#include "model/checkedpieces.h"
#include "model/filestamp.h"
#include "model/textslices.h"

namespace {

quint16 readLe16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 readLe32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

qint64 readLe64(const uchar *p)
{
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return qint64(v);
}

quint32 readBe32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

bool isBlank(const char *p, int len)
{
    for (int i = 0; i < len; ++i) {
        if (p[i] != ' ' && p[i] != '\0')
            return false;
    }
    return true;
}

// The memo block a memo field points at: four bytes (little-endian) or decimal
// digits; 0 (no memo) for a blank or unreadable field.
quint32 memoBlockNumber(const char *p, int len)
{
    if (len == 4)
        return readLe32(reinterpret_cast<const uchar *>(p));
    if (isBlank(p, len))
        return 0;
    bool ok = false;
    const quint32 blockNumber = QString::fromLatin1(p, len).trimmed().toUInt(&ok);
    return ok ? blockNumber : 0;
}

// Exact decimal text of a currency value stored as an integer scaled by 10^4.
QString currencyText(qint64 scaled)
{
    const bool negative = scaled < 0;
    // Work on the unsigned magnitude so that the smallest int64 does not overflow.
    quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    QString digits = QString::number(magnitude);
    if (digits.size() < 5)
        digits = QString(5 - digits.size(), QLatin1Char('0')) + digits;
    QString text = digits.left(digits.size() - 4) + QLatin1Char('.') + digits.right(4);
    return negative ? QLatin1Char('-') + text : text;
}

// The date of a stored "YYYYMMDD" value: eight ASCII digits naming a day of years
// 1 to 9999; an invalid date for anything else. Read digit by digit: parsing the
// text with a format looks at the local time zone for every value.
QDate storedDate(const char *p, int len)
{
    if (len != 8)
        return QDate();
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        const unsigned digit = unsigned(uchar(p[i])) - unsigned('0');
        if (digit > 9)
            return QDate();
        digits[i] = int(digit);
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    // Year 0 is none (the calendar goes from 1 BC to AD 1), as QDate has it.
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

enum MemoKind { NoMemo, FoxProMemo, DBaseMemo };

// The memo file is read in chunks of this size.
constexpr qint64 kMemoChunk = 65536;
// The longest memo text read; a longer one does not fit in one byte array.
constexpr qint64 kLargestMemo = qint64(std::numeric_limits<int>::max()) - 4096;

} // namespace

// Everything read from the header, shared by the table and the records taken from it.
struct DbfTableData
{
    struct FieldInfo {
        QByteArray rawName;
        char typeChar = 0;
        DbfField::Type type = DbfField::Undefined;
        int offset = 0; // in the record, after the deletion flag
        int length = 0;
        int precision = 0;
        int nullBit = -1;   // bit in the null flags, -1 when the field cannot be null
        int varLenBit = -1; // bit telling a variable-length field is shorter than its size
    };

    mutable QFile file;
    mutable QFile memoFile;
    QString path;
    // The file as it was when the table was opened, and whether a look at it has
    // found it otherwise since (see DbfTable::seek). The stamp takes a new change
    // time once the bytes read are found unchanged (verifyFile).
    mutable FileStamp stamp;
    mutable bool changed = false;
    // The memo file the same way: its text is read whenever a memo value is asked
    // for, so a change of it is a change of the table's records. It is read in
    // chunks of kMemoChunk bytes, checked as the blocks of records are. Its header
    // as read, and the chunks read, stand for the bytes held when only its change
    // time moves.
    QString memoPath;
    mutable FileStamp memoStamp;
    QByteArray memoHeader;
    qint64 memoSize = 0; // when the table was opened
    mutable CheckedPieces memoChunks;
    // The header as read (up to the first record), which must stay as it was.
    QByteArray headerBytes;
    MemoKind memoKind = NoMemo;
    int memoBlockSize = 512;
    uchar version = 0;
    uchar languageDriver = 0;
    qint64 headerLength = 0;
    int recordLength = 0;
    int recordCount = 0;
    qint64 declaredCount = 0;
    qint64 wholeCount = 0;
    QVector<FieldInfo> fields;
    int nullFlagsOffset = -1;
    int nullFlagsLength = 0;

    // Records are read from the file in blocks of recordsPerBlock records, so a
    // scan over the table costs one read per block rather than one per record.
    mutable CheckedPieces blocks;
    int recordsPerBlock = 1;
    // The number of the last reading started (DbfTable::readingMark); 0 before any.
    quint32 reading = 0;
    // The first record of the block in hand (-1 for none), and how many it holds.
    int blockFirst() const
    {
        return blocks.heldIndex() < 0 ? -1 : int(blocks.heldIndex() * recordsPerBlock);
    }
    int blockCount() const { return blocks.heldIndex() < 0 ? 0 : blocks.heldSize() / recordLength; }

    bool readRecord(int index, QByteArray *out) const;
    // Makes the block of record `index` the one in hand.
    bool holdBlockOf(int index) const;
    bool verifyFile() const;
    // Whether the header, the memo file's header and every piece used by reading
    // `since` or a later one hold on disk the bytes read, whatever the times say.
    bool readBytesUnchanged(quint32 since) const;
    bool heldBytesUnchanged() const;
    bool memoUnchanged() const;
    bool heldMemoBytesUnchanged() const;
    QByteArray readMemo(quint32 blockNumber) const;
    // The memo text at pos, which lies within the memo file; false when a chunk it
    // needs changed since it was read, or can no longer be read whole (the table is
    // then marked changed).
    bool readMemoAt(qint64 pos, QByteArray *text) const;
    // Appends the bytes [pos, pos + size) of the memo file, as far as it reaches.
    bool appendMemoBytes(qint64 pos, qint64 size, QByteArray *out) const;
    // Makes chunk `index` of the memo file the one in hand.
    bool holdMemoChunk(qint64 index) const;
    bool bitSet(const QByteArray &record, int bit) const;
};

bool DbfTableData::verifyFile() const
{
    if (changed)
        return false;
    const FileStamp now = FileStamp::of(path);
    // Only the change time moved: the file's permissions, owner or links may have
    // changed and no byte. The header and every block read so far must be as read.
    if (now != stamp) {
        if (!stamp.sameButChangeTime(now) || !heldBytesUnchanged() || FileStamp::of(path) != now) {
            changed = true;
            return false;
        }
        stamp.changedNs = now.changedNs;
    }
    if (!memoUnchanged()) {
        changed = true;
        return false;
    }
    return true;
}

bool DbfTableData::memoUnchanged() const
{
    if (memoPath.isEmpty())
        return true;
    const FileStamp now = FileStamp::of(memoPath);
    if (now == memoStamp)
        return true;
    // As for the table: a new change time alone is no change while the bytes
    // held are those on disk.
    if (memoStamp.sameButChangeTime(now) && heldMemoBytesUnchanged() && FileStamp::of(memoPath) == now) {
        memoStamp.changedNs = now.changedNs;
        return true;
    }
    return false;
}

bool DbfTableData::readBytesUnchanged(quint32 since) const
{
    if (readNow(file, 0, headerBytes.size()) != headerBytes || !blocks.readPiecesUnchanged(file, since))
        return false;
    if (memoPath.isEmpty())
        return true;
    return readNow(memoFile, 0, memoHeader.size()) == memoHeader && memoChunks.readPiecesUnchanged(memoFile, since);
}

bool DbfTableData::heldMemoBytesUnchanged() const
{
    return readNow(memoFile, 0, memoHeader.size()) == memoHeader && memoChunks.readPiecesUnchanged(memoFile);
}

bool DbfTableData::heldBytesUnchanged() const
{
    return readNow(file, 0, headerBytes.size()) == headerBytes && blocks.readPiecesUnchanged(file);
}

bool DbfTableData::readRecord(int index, QByteArray *out) const
{
    if (!holdBlockOf(index))
        return false;
    *out = QByteArray(blocks.heldBytes() + qint64(index - blockFirst()) * recordLength, recordLength);
    return true;
}

bool DbfTableData::holdBlockOf(int index) const
{
    if (changed || index < 0 || index >= recordCount)
        return false;
    const qint64 block = index / recordsPerBlock;
    if (block == blocks.heldIndex())
        return true;
    // One look at the file per block read, the block in hand still held: the
    // records of a file changed since it was opened are not the ones the table
    // counted, and those handed out before must still be the file's.
    if (!verifyFile() || !blocks.hold(file, block)) {
        changed = true;
        return false;
    }
    return true;
}

QByteArray DbfTableData::readMemo(quint32 blockNumber) const
{
    if (memoKind == NoMemo || blockNumber == 0)
        return QByteArray();
    // Every memo is read from the file when it is asked for: one look at the memo
    // file per read, as the table's file gets one per block of records.
    if (changed)
        return QByteArray();
    if (!memoUnchanged()) {
        changed = true;
        return QByteArray();
    }
    const qint64 pos = qint64(blockNumber) * memoBlockSize;
    if (pos >= memoSize)
        return QByteArray();
    QByteArray text;
    if (!readMemoAt(pos, &text))
        return QByteArray();
    return text;
}

bool DbfTableData::holdMemoChunk(qint64 index) const
{
    if (memoChunks.hold(memoFile, index))
        return true;
    changed = true;
    return false;
}

bool DbfTableData::appendMemoBytes(qint64 pos, qint64 size, QByteArray *out) const
{
    const qint64 end = qMin(memoSize, pos + size);
    for (qint64 at = pos; at < end;) {
        const qint64 index = at / kMemoChunk;
        if (!holdMemoChunk(index))
            return false;
        const char *chunk = memoChunks.heldBytes();
        const int from = int(at - index * kMemoChunk);
        const int n = int(qMin<qint64>(memoChunks.heldSize() - from, end - at));
        out->append(chunk + from, n);
        at += n;
    }
    return true;
}

bool DbfTableData::readMemoAt(qint64 pos, QByteArray *text) const
{
    text->clear();
    // A memo that claims more than a text can hold is read as none.
    const auto appendText = [this, text](qint64 from, qint64 length) {
        if (qMin(length, memoSize - from) > kLargestMemo)
            return true;
        return appendMemoBytes(from, length, text);
    };
    QByteArray head;
    if (!appendMemoBytes(pos, 8, &head))
        return false;
    if (memoKind == FoxProMemo) {
        if (head.size() < 8)
            return true;
        const qint64 length = readBe32(reinterpret_cast<const uchar *>(head.constData()) + 4);
        return appendText(pos + 8, length);
    }
    // dBase IV blocks start with FF FF 08 00 and the length (header included);
    // dBase III text runs up to the first 0x1A.
    if (head.size() == 8 && uchar(head.at(0)) == 0xFF && uchar(head.at(1)) == 0xFF && head.at(2) == 0x08
        && head.at(3) == 0x00) {
        const qint64 length = qint64(readLe32(reinterpret_cast<const uchar *>(head.constData()) + 4)) - 8;
        return length <= 0 || appendText(pos + 8, length);
    }
    for (qint64 at = pos; at < memoSize;) {
        const qint64 index = at / kMemoChunk;
        if (!holdMemoChunk(index))
            return false;
        const char *chunk = memoChunks.heldBytes();
        const int from = int(at - index * kMemoChunk);
        const char *mark = static_cast<const char *>(std::memchr(chunk + from, 0x1A, size_t(memoChunks.heldSize() - from)));
        const int stop = mark ? int(mark - chunk) : memoChunks.heldSize();
        if (qint64(text->size()) + (stop - from) > kLargestMemo) {
            text->clear();
            return true;
        }
        text->append(chunk + from, stop - from);
        if (mark)
            break;
        at = (index + 1) * kMemoChunk;
    }
    return true;
}

bool DbfTableData::bitSet(const QByteArray &record, int bit) const
{
    if (bit < 0 || nullFlagsOffset < 0 || bit / 8 >= nullFlagsLength)
        return false;
    const int pos = 1 + nullFlagsOffset + bit / 8;
    if (pos >= record.size())
        return false;
    return (uchar(record[pos]) >> (bit % 8)) & 1;
}

// ---- DbfField ----

DbfField::DbfField(const QString &name, Type type, int length, int precision, const QVariant &value)
    : m_name(name), m_type(type), m_length(length), m_precision(precision), m_value(value)
{
}

// ---- DbfRecord ----

int DbfRecord::count() const
{
    return m_table ? m_table->fields.size() : 0;
}

QString DbfRecord::fieldName(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    const QByteArray &raw = m_table->fields.at(index).rawName;
    return m_codec ? m_codec->toUnicode(raw) : QString::fromLatin1(raw);
}

int DbfRecord::indexOf(const QString &name) const
{
    for (int i = 0; i < count(); ++i) {
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool DbfRecord::isDeleted() const
{
    return !m_bytes.isEmpty() && m_bytes.at(0) == '*';
}

bool DbfRecord::isNull(int index) const
{
    return !value(index).isValid();
}

QByteArray DbfRecord::storedText(int index) const
{
    if (index < 0 || index >= count())
        return QByteArray();
    const DbfTableData::FieldInfo &info = m_table->fields.at(index);
    if (m_bytes.isEmpty() || 1 + info.offset + info.length > m_bytes.size()
        || m_table->bitSet(m_bytes, info.nullBit))
        return QByteArray();
    const char *p = m_bytes.constData() + 1 + info.offset;
    int len = info.length;
    QByteArray bytes;
    switch (info.typeChar) {
    case 'C':
    case 'V':
        if (info.varLenBit >= 0 && m_table->bitSet(m_bytes, info.varLenBit) && len > 0)
            len = qMin(len - 1, int(uchar(p[len - 1])));
        bytes = QByteArray(p, len);
        break;
    case 'M':
        bytes = m_table->readMemo(memoBlockNumber(p, len));
        break;
    case 'D': case 'N': case 'F': case 'L': case 'I': case '+': case 'Y': case 'T': case 'B':
    case 'G': case 'P': case 'W': case 'Q':
        return QByteArray();
    default:
        bytes = QByteArray(p, len);
        break;
    }
    int n = bytes.size();
    while (n > 0 && bytes.at(n - 1) == '\0')
        --n;
    bytes.truncate(n);
    return bytes;
}

DbfField DbfRecord::field(int index) const
{
    if (index < 0 || index >= count())
        return DbfField();
    const DbfTableData::FieldInfo &info = m_table->fields.at(index);
    return DbfField(fieldName(index), info.type, info.length, info.precision, value(index));
}

QVariant DbfRecord::value(int index) const
{
    if (index < 0 || index >= count())
        return QVariant();
    const DbfTableData::FieldInfo &info = m_table->fields.at(index);
    if (m_bytes.isEmpty() || 1 + info.offset + info.length > m_bytes.size()
        || m_table->bitSet(m_bytes, info.nullBit))
        return QVariant();

    const char *p = m_bytes.constData() + 1 + info.offset;
    const uchar *u = reinterpret_cast<const uchar *>(p);
    int len = info.length;
    auto text = [this](const char *s, int n) {
        while (n > 0 && s[n - 1] == '\0')
            --n;
        return m_codec ? TextSlices::decode(m_codec, s, n) : QString::fromLatin1(s, n);
    };
    QVariant value;

    switch (info.typeChar) {
    case 'C':
    case 'V':
        if (info.varLenBit >= 0 && m_table->bitSet(m_bytes, info.varLenBit) && len > 0)
            len = qMin(len - 1, int(u[len - 1]));
        value = text(p, len);
        break;
    case 'D': {
        if (isBlank(p, len) || (len == 8 && std::memcmp(p, "00000000", 8) == 0))
            break;
        const QDate date = storedDate(p, len);
        // A broken date keeps its stored text rather than showing nothing.
        value = date.isValid() ? QVariant(date) : QVariant(QString::fromLatin1(p, len).trimmed());
        break;
    }
    case 'N':
    case 'F':
        if (!isBlank(p, len))
            value = QString::fromLatin1(p, len).trimmed();
        break;
    case 'L':
        if (len > 0) {
            const char c = p[0];
            if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
                value = true;
            else if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
                value = false;
        }
        break;
    case 'I':
    case '+':
        if (len >= 4)
            value = int(readLe32(u));
        break;
    case 'Y':
        if (len >= 8)
            value = currencyText(readLe64(u));
        break;
    case 'T':
        if (len >= 8) {
            const quint32 day = readLe32(u);
            const quint32 ms = readLe32(u + 4);
            if ((day == 0 && ms == 0) || isBlank(p, len))
                break;
            const QDate date = QDate::fromJulianDay(qint64(day));
            value = QDateTime(date, QTime(0, 0).addMSecs(int(ms % 86400000u)));
        }
        break;
    case 'B':
        if (info.type == DbfField::FloatingPoint && len >= 8) {
            const qint64 bits = readLe64(u);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            value = QString::number(d, 'g', QLocale::FloatingPointShortest);
        }
        break;
    case 'M': {
        // Without a memo file (or without a memo for this record) the value is empty text.
        const QByteArray memo = m_table->readMemo(memoBlockNumber(p, len));
        value = text(memo.constData(), memo.size());
        break;
    }
    case 'G':
    case 'P':
    case 'W':
    case 'Q':
        // Binary objects are not shown.
        break;
    default:
        value = text(p, len);
        break;
    }
    return value;
}

// ---- DbfTable ----

DbfTable::DbfTable() = default;

DbfTable::DbfTable(const QString &path)
{
    open(path);
}

DbfTable::~DbfTable()
{
    close();
}

bool DbfTable::isOpen() const
{
    return !d.isNull();
}

QString DbfTable::fileName() const
{
    return m_path;
}

QString DbfTable::errorString() const
{
    return m_error;
}

void DbfTable::close()
{
    d.reset();
    m_current = -1;
    m_currentBytes.clear();
    m_codepage = CodepageNotSet;
    updateCodec();
}

bool DbfTable::open(const QString &path)
{
    close();
    m_path = path;
    m_error.clear();

    QSharedPointer<DbfTableData> data(new DbfTableData);
    data->path = path;
    data->file.setFileName(path);
    // Taken before the file is read: a change from here on is seen by the first
    // read of records.
    data->stamp = FileStamp::of(path);
    if (!data->file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("无法打开文件: ") + data->file.errorString();
        return false;
    }
    const qint64 fileSize = data->file.size();
    const QByteArray head = data->file.read(32);
    if (head.size() < 32) {
        m_error = QStringLiteral("文件太短,不是DBF文件");
        return false;
    }
    const uchar *h = reinterpret_cast<const uchar *>(head.constData());
    data->version = h[0];
    static const uchar knownVersions[] = {0x03, 0x05, 0x30, 0x31, 0x32, 0x43, 0x63, 0x83,
                                          0x8B, 0x8E, 0xB3, 0xCB, 0xE5, 0xF5, 0xFB};
    if (std::find(std::begin(knownVersions), std::end(knownVersions), data->version) == std::end(knownVersions)) {
        m_error = QStringLiteral("不支持的DBF版本标志0x%1").arg(data->version, 2, 16, QLatin1Char('0'));
        return false;
    }
    const quint32 declaredCount = readLe32(h + 4);
    data->headerLength = readLe16(h + 8);
    data->recordLength = readLe16(h + 10);
    data->languageDriver = h[29];
    if (data->headerLength < 33 || data->headerLength > fileSize) {
        m_error = QStringLiteral("DBF文件头长度无效或文件头不完整");
        return false;
    }
    if (data->recordLength < 1) {
        m_error = QStringLiteral("DBF记录长度无效");
        return false;
    }

    const QByteArray header = data->file.read(data->headerLength - 32);
    if (header.size() != data->headerLength - 32) {
        m_error = QStringLiteral("DBF文件头不完整");
        return false;
    }
    const bool visualFoxPro = data->version == 0x30 || data->version == 0x31 || data->version == 0x32;
    int offset = 0;
    for (int pos = 0; pos + 32 <= header.size() && header.at(pos) != '\x0D'; pos += 32) {
        const uchar *f = reinterpret_cast<const uchar *>(header.constData()) + pos;
        DbfTableData::FieldInfo info;
        info.rawName = QByteArray(reinterpret_cast<const char *>(f), 11);
        const int nul = info.rawName.indexOf('\0');
        if (nul >= 0)
            info.rawName.truncate(nul);
        info.rawName = info.rawName.trimmed();
        info.typeChar = char(f[11]);
        info.length = f[16];
        info.precision = f[17];
        if (info.rawName.isEmpty() || info.typeChar < 0x20) {
            m_error = QStringLiteral("第%1个字段的描述已损坏").arg(data->fields.size() + 1);
            return false;
        }
        info.offset = offset;
        offset += info.length;
        const uchar flags = f[18];
        if (info.typeChar == '0') {
            // The hidden null-flags field of Visual FoxPro.
            data->nullFlagsOffset = info.offset;
            data->nullFlagsLength = info.length;
            continue;
        }
        switch (info.typeChar) {
        case 'C': case 'V': info.type = DbfField::Character; break;
        case 'D': info.type = DbfField::Date; break;
        case 'F': info.type = DbfField::FloatingPoint; break;
        case 'L': info.type = DbfField::Logical; break;
        case 'M': info.type = DbfField::Memo; break;
        case 'N': info.type = DbfField::Number; break;
        case 'I': case '+': info.type = DbfField::Integer; break;
        case 'T': info.type = DbfField::DateTime; break;
        case 'Y':
            // Currency is an integer scaled by 10^4 whatever the header says.
            info.type = DbfField::Currency;
            info.precision = 4;
            break;
        case 'B':
            info.type = visualFoxPro && info.length == 8 ? DbfField::FloatingPoint : DbfField::Undefined;
            break;
        default: info.type = DbfField::Undefined; break;
        }
        if (visualFoxPro) {
            // Null flags bits: one per variable-length field, then one per nullable field.
            info.varLenBit = (info.typeChar == 'V' || info.typeChar == 'Q') ? 0 : -1;
            info.nullBit = (flags & 0x02) ? 0 : -1;
        }
        data->fields.append(info);
    }
    if (1 + offset > data->recordLength) {
        m_error = QStringLiteral("DBF字段长度之和超过记录长度");
        return false;
    }
    if (visualFoxPro) {
        int bit = 0;
        for (DbfTableData::FieldInfo &info : data->fields) {
            if (info.varLenBit == 0)
                info.varLenBit = bit++;
            if (info.nullBit == 0)
                info.nullBit = bit++;
        }
        if (data->nullFlagsOffset < 0) {
            for (DbfTableData::FieldInfo &info : data->fields)
                info.nullBit = info.varLenBit = -1;
        }
    }

    // A table cut short holds fewer records than its header says; one whose
    // header was not brought up to date, more. The end-of-file mark after the
    // last record is no record: it is a byte beyond the whole records, which the
    // division leaves out. A last 0x1A that ends a whole record is that record's
    // own (a binary field, I, B or T, may end in it), unless the record is its
    // deletion flag alone, which is never 0x1A.
    qint64 available = (fileSize - data->headerLength) / data->recordLength;
    if (data->recordLength == 1 && available > qint64(declaredCount) && data->file.seek(fileSize - 1)
        && data->file.read(1) == "\x1A")
        --available;
    data->wholeCount = available;
    data->declaredCount = declaredCount;
    data->recordCount = int(qMin<qint64>(qMin<qint64>(declaredCount, available), INT_MAX));
    // Blocks of about 1 MiB: a walk over the table pays one look at the file and one
    // read per block, and the table holds no more of its records than that block.
    data->recordsPerBlock = qMax(1, (1 << 20) / data->recordLength);
    data->headerBytes = head + header;
    // Counted in 64 bits: a table of nearly 2^31 records would overflow the product.
    data->blocks.setUp(data->headerLength, qint64(data->recordCount) * data->recordLength,
                       qint64(data->recordsPerBlock) * data->recordLength);

    // Memo file beside the table: same base name, ".fpt" or ".dbt" in any letter case.
    bool hasMemoField = false;
    for (const DbfTableData::FieldInfo &info : data->fields)
        hasMemoField = hasMemoField || info.typeChar == 'M';
    if (hasMemoField) {
        const QFileInfo fi(path);
        const QStringList candidates = fi.dir().entryList(QDir::Files);
        for (const QString &name : candidates) {
            const QFileInfo mi(fi.dir().filePath(name));
            if (mi.completeBaseName() != fi.completeBaseName())
                continue;
            const QString suffix = mi.suffix().toLower();
            if (suffix != QLatin1String("fpt") && suffix != QLatin1String("dbt"))
                continue;
            data->memoFile.setFileName(mi.filePath());
            // Taken before the file is read, as the table's.
            const FileStamp memoStamp = FileStamp::of(mi.filePath());
            if (!data->memoFile.open(QIODevice::ReadOnly))
                continue;
            const QByteArray mh = data->memoFile.read(32);
            if (mh.size() < 8) {
                data->memoFile.close();
                continue;
            }
            const uchar *m = reinterpret_cast<const uchar *>(mh.constData());
            if (suffix == QLatin1String("fpt")) {
                data->memoKind = FoxProMemo;
                data->memoBlockSize = (m[6] << 8) | m[7];
            } else {
                data->memoKind = DBaseMemo;
                data->memoBlockSize = (data->version == 0x83 || mh.size() < 22) ? 512 : readLe16(m + 20);
            }
            if (data->memoBlockSize <= 0)
                data->memoBlockSize = 512;
            data->memoPath = mi.filePath();
            data->memoStamp = memoStamp;
            data->memoHeader = mh;
            data->memoSize = data->memoFile.size();
            data->memoChunks.setUp(0, data->memoSize, kMemoChunk);
            break;
        }
    }

    d = data;
    m_codepage = codepageForLanguageDriver(data->languageDriver);
    updateCodec();
    m_current = -1;
    return true;
}

DbfTable::Codepage DbfTable::codepage() const
{
    return m_codepage;
}

void DbfTable::setCodepage(Codepage codepage)
{
    m_codepage = codepage;
    updateCodec();
}

DbfTable::Codepage DbfTable::defaultCodepage() const
{
    return m_defaultCodepage;
}

void DbfTable::setDefaultCodepage(Codepage codepage)
{
    m_defaultCodepage = codepage;
    updateCodec();
}

int DbfTable::languageDriver() const
{
    return d ? d->languageDriver : 0;
}

DbfTable::Codepage DbfTable::codepageForLanguageDriver(int driver)
{
    switch (driver) {
    case 0x00:
        return CodepageNotSet;
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18: case 0x19:
    case 0x1B:
        return IBM437;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A: case 0x1D:
    case 0x25: case 0x37:
        return IBM850;
    case 0x26: case 0x65:
        return IBM866;
    case 0xC8:
        return Windows1250;
    case 0xC9:
        return Windows1251;
    case 0x03: case 0x57: case 0x58: case 0x59:
        return Windows1252;
    case 0x4D: case 0x7A:
        return GB18030;
    case 0x4F: case 0x78:
        return Big5;
    case 0x13: case 0x7B:
        return Shift_JIS;
    default:
        return UnsupportedCodepage;
    }
}

QString DbfTable::codecName(Codepage codepage)
{
    switch (codepage) {
    case IBM437: return QStringLiteral("IBM437");
    case IBM850: return QStringLiteral("IBM850");
    case IBM866: return QStringLiteral("IBM866");
    case Windows1250: return QStringLiteral("Windows1250");
    case Windows1251: return QStringLiteral("Windows1251");
    case Windows1252: return QStringLiteral("Windows1252");
    case GB18030: return QStringLiteral("GB18030");
    case Big5: return QStringLiteral("Big5");
    case Shift_JIS: return QStringLiteral("Shift-JIS");
    default: return QString();
    }
}

QTextCodec *DbfTable::textCodec() const
{
    return m_codec;
}

void DbfTable::updateCodec()
{
    QString name = codecName(m_codepage);
    if (name.isEmpty())
        name = codecName(m_defaultCodepage);
    QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
    m_codec = codec ? codec : QTextCodec::codecForName("ISO-8859-1");
}

int DbfTable::size() const
{
    return d ? d->recordCount : 0;
}

qint64 DbfTable::declaredSize() const
{
    return d ? d->declaredCount : 0;
}

qint64 DbfTable::wholeRecordsInFile() const
{
    return d ? d->wholeCount : 0;
}

bool DbfTable::fileChanged() const
{
    return d && d->changed;
}

bool DbfTable::verifyFile()
{
    return !d || d->verifyFile();
}

quint32 DbfTable::readingMark()
{
    if (!d)
        return 0;
    const quint32 reading = ++d->reading;
    d->blocks.startReading(reading);
    d->memoChunks.startReading(reading);
    // The record in hand is handed out again without a read.
    if (m_current >= 0)
        d->blocks.markUsed(m_current / d->recordsPerBlock);
    return reading;
}

void DbfTable::beginVerifyReadSince(quint32 mark)
{
    if (d && !d->changed)
        d->blocks.beginComparing(d->file, mark);
}

bool DbfTable::verifyReadSince(quint32 mark)
{
    if (!d)
        return true;
    const bool unchanged = d->verifyFile() && d->readBytesUnchanged(mark);
    // A comparison begun for the mark is over, whatever the answer.
    d->blocks.endComparing();
    if (!unchanged) {
        d->changed = true;
        return false;
    }
    return true;
}

int DbfTable::at() const
{
    return m_current;
}

bool DbfTable::seek(int index)
{
    // The table is only read: the record in hand is the one asked for again (a
    // search tests a record's bytes, then decodes it).
    if (d && !d->changed && index >= 0 && index == m_current)
        return true;
    if (!d || !d->readRecord(index, &m_currentBytes)) {
        m_current = -1;
        m_currentBytes.clear();
        return false;
    }
    m_current = index;
    return true;
}

DbfRecord DbfTable::record() const
{
    DbfRecord r;
    if (!d)
        return r;
    r.m_table = d;
    r.m_codec = textCodec();
    r.m_bytes = m_currentBytes;
    return r;
}

const char *DbfTable::peekRecord(int index) const
{
    if (!d || !d->holdBlockOf(index))
        return nullptr;
    return d->blocks.heldBytes() + qint64(index - d->blockFirst()) * d->recordLength;
}

int DbfTable::blockRecords() const
{
    return d ? d->recordsPerBlock : 1;
}

bool DbfTable::holdsRecord(int index) const
{
    return d && !d->changed && index >= 0 && index < d->recordCount && d->blocks.heldIndex() >= 0
           && index / d->recordsPerBlock == d->blocks.heldIndex();
}

int DbfTable::sharedReaders()
{
    return kReaders;
}

void DbfTable::prepareSharedReading() const
{
    if (d)
        d->blocks.takeReaders();
}

bool DbfTable::startSharedReading()
{
    return d && !d->changed && d->blocks.takeReaders() && d->recordLength <= d->blocks.readers().runBytes()
           && d->verifyFile();
}

bool DbfTable::readSharedBlock(int block, int reader, const SharedRun &each) const
{
    if (!d || d->changed || block < 0 || qint64(block) * d->recordsPerBlock >= d->recordCount)
        return false;
    char *buffer = d->blocks.readers().of(reader);
    if (!buffer)
        return false;
    const int length = d->recordLength;
    const int firstRecord = block * d->recordsPerBlock;
    // (Whole records: a record is never longer than a reader's memory, which
    // startSharedReading made sure of.)
    const qint64 runBytes = qMax<qint64>(1, d->blocks.readers().runBytes() / length) * length;
    return d->blocks.readInRuns(d->file, block, buffer, runBytes,
                                [&](const char *bytes, qint64 offset, qint64 size) {
                                    return each(bytes, firstRecord + int(offset / length), int(size / length));
                                });
}

bool DbfTable::endSharedReading(bool everyBlockRead)
{
    if (!d)
        return false;
    if (!everyBlockRead)
        d->changed = true;
    return d->verifyFile();
}

const char *DbfTable::peekBlock(int index, int *first, int *count) const
{
    if (!d || !d->holdBlockOf(index))
        return nullptr;
    *first = d->blockFirst();
    *count = d->blockCount();
    return d->blocks.heldBytes();
}

int DbfTable::recordLength() const
{
    return d ? d->recordLength : 0;
}

char DbfTable::fieldTypeChar(int index) const
{
    return d && index >= 0 && index < d->fields.size() ? d->fields.at(index).typeChar : 0;
}

int DbfTable::fieldOffset(int index) const
{
    return d && index >= 0 && index < d->fields.size() ? d->fields.at(index).offset : 0;
}

bool DbfTable::hasMemoFile() const
{
    return d && d->memoKind != NoMemo;
}

// ---- DbfReadWatch ----

DbfReadWatch::DbfReadWatch(DbfTable *table, TaskProgress *inner) : m_table(table), m_inner(inner)
{
    if (m_table && m_table->isOpen()) {
        m_table->verifyFile();
        m_mark = m_table->readingMark();
    }
}

bool DbfReadWatch::step(qint64 done)
{
    if (m_table && m_table->fileChanged())
        return false;
    return !m_inner || m_inner->step(done);
}

bool DbfReadWatch::poll()
{
    if (m_table && m_table->fileChanged())
        return false;
    return !m_inner || m_inner->poll();
}

void DbfReadWatch::beginFinalCheck()
{
    if (m_table && m_table->isOpen())
        m_table->beginVerifyReadSince(m_mark);
}

bool DbfReadWatch::fileChanged()
{
    return m_table && m_table->isOpen() && !m_table->verifyReadSince(m_mark);
}

QString DbfReadWatch::changedMessage()
{
    return QStringLiteral("当前DBF文件在打开之后已被其他程序修改过(磁盘上的文件已被替换或改写,或记录已无法完整读取),"
                          "请按F5重新读取文件后再操作...");
}
