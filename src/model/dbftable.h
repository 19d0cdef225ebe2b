#ifndef DBFTABLE_H
#define DBFTABLE_H

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

#include "model/taskprogress.h"

class QTextCodec;
struct DbfTableData;

// One field of a record: its descriptor and its decoded value.
//
// Values by type: Character and Memo give the decoded text untrimmed; Date a
// QDate; DateTime a QDateTime; Logical a bool; Integer an int; Number and
// FloatingPoint the stored decimal text, trimmed (never a double, so no digit of
// a long amount is lost); Currency the exact decimal text of the scaled integer
// (four decimals). A null field gives an invalid QVariant; an empty text is
// not null.
class DbfField
{
public:
    enum Type {
        Undefined = -1,
        Character = 0,
        Date = 1,
        FloatingPoint = 2,
        Logical = 3,
        Memo = 4,
        Number = 5,
        Integer = 6,
        DateTime = 7,
        Currency = 8
    };

    DbfField() = default;
    DbfField(const QString &name, Type type, int length, int precision, const QVariant &value);

    QString name() const { return m_name; }
    Type type() const { return m_type; }
    int length() const { return m_length; }
    int precision() const { return m_precision; }
    QVariant value() const { return m_value; }
    bool isNull() const { return !m_value.isValid(); }

private:
    QString m_name;
    Type m_type = Undefined;
    int m_length = 0;
    int m_precision = 0;
    QVariant m_value;
};

// One record of a table: a copy of its bytes, decoded field by field on demand.
// A record taken before any seek (or after a failed one) describes the fields but
// holds only null values.
class DbfRecord
{
public:
    DbfRecord() = default;

    int count() const;
    QString fieldName(int index) const;
    DbfField field(int index) const;
    QVariant value(int index) const;
    bool isNull(int index) const;
    bool isDeleted() const;
    // The bytes a text value (character, memo, or of a type this reader does not
    // know) is decoded from, as the file holds them (the NUL bytes at its end
    // left out); empty for a value of another type and for a null one.
    QByteArray storedText(int index) const;
    // Index of the field with this name (letter case ignored), -1 when none.
    int indexOf(const QString &name) const;

private:
    friend class DbfTable;
    QSharedPointer<const DbfTableData> m_table;
    QTextCodec *m_codec = nullptr;
    QByteArray m_bytes; // the whole record, deletion flag first; empty = no values
};

// A dBase III/IV or FoxPro/Visual FoxPro table, opened read-only. Records are read
// one at a time from the file when a record is asked for, so tables of any size
// cost only their header in memory.
class DbfTable
{
public:
    // Code pages a table can name in its language-driver byte.
    enum Codepage {
        CodepageNotSet = 0,
        IBM437 = 1,
        IBM850 = 2,
        IBM866 = 3,
        Windows1250 = 4,
        Windows1251 = 5,
        Windows1252 = 6,
        GB18030 = 7,
        Big5 = 8,
        Shift_JIS = 9,
        UnsupportedCodepage = 10
    };

    DbfTable();
    explicit DbfTable(const QString &path);
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    // Opens the table read-only; false (with errorString()) for a missing,
    // truncated or malformed file. Any table open before is closed first.
    bool open(const QString &path);
    bool isOpen() const;
    void close();
    QString fileName() const;
    QString errorString() const;

    // Code page named by the table header (CodepageNotSet for 0,
    // UnsupportedCodepage for a driver this reader has no codec for) until
    // setCodepage changes it. Text is decoded with the codec of this code page,
    // or of the default code page when this one is not set or unsupported
    // (Latin-1 when neither is usable).
    Codepage codepage() const;
    void setCodepage(Codepage codepage);
    Codepage defaultCodepage() const;
    void setDefaultCodepage(Codepage codepage);
    // The language-driver byte of the header (offset 29).
    int languageDriver() const;
    // Code page a language-driver byte stands for.
    static Codepage codepageForLanguageDriver(int driver);
    // Name of the text codec of a code page ("IBM437", ..., "Shift-JIS"); empty
    // for CodepageNotSet and UnsupportedCodepage.
    static QString codecName(Codepage codepage);
    QTextCodec *textCodec() const;

    // Number of records (as many as the file really holds when it was cut short).
    int size() const;
    // Number of records the header claims (more than size() for a table cut short).
    qint64 declaredSize() const;
    // Number of whole records the file held after its header when the table was
    // opened (its end-of-file mark not counted): fewer than declaredSize() for a
    // table cut short, more for one whose header lags behind its records, which
    // then are not read.
    qint64 wholeRecordsInFile() const;
    // Index of the current record, -1 before the first seek.
    int at() const;
    // Makes record `index` current; false when the index is out of range or the
    // record cannot be read.
    //
    // Records are read as they are asked for, so another program that rewrites or
    // cuts the file while it is open would change them under us. Before every read
    // from the file, the file is compared with what it was when the table was
    // opened (FileStamp); a difference, a block of records that reads otherwise
    // than when it was first read, or a read that gives fewer bytes than the file
    // held then, marks the file changed, and from then on no record is given (seek
    // answers false) until the table is opened again. A new change time alone
    // (permissions, owner, a hard link) is no change while the header and every
    // block read so far (the one in hand and those passed before) still hold the
    // bytes read: they are read again then, and compared with the checksums taken
    // when they were first read. The memo file is looked at the same way before
    // every memo read, and a piece of it read again must hold the bytes it held
    // the first time (a memo of a changed memo file is empty text, and the table
    // is marked changed).
    bool seek(int index);
    // Whether the file was found changed since the table was opened.
    bool fileChanged() const;
    // Compares the file with what it was when the table was opened, now; false
    // when it changed (fileChanged() is then set). Records read ahead before are
    // those of the file as opened. A job over the records calls it when it starts
    // and when it ends, so that a change between two reads from the file is seen
    // too.
    bool verifyFile();
    // The file's times are a hint, never the proof: a writer through a shared
    // memory map moves neither, and network shares and FAT disks keep times of 1
    // to 2 s. So a job that reports a result over the records (an export, a filter,
    // a search, statistics) takes a mark when it starts, and before it reports
    // compares every block of records and every piece of memo text handed out
    // since (the record in hand at the mark included), and the headers, with the
    // file as it is then, by the checksums kept when they were read. False (and
    // fileChanged() set) when one differs or verifyFile() fails. It costs one more
    // read of what the job used.
    quint32 readingMark();
    bool verifyReadSince(quint32 mark);
    // Begins on idle threads the comparison of the blocks of records handed out
    // since the mark that verifyReadSince(mark), called later, finishes and answers;
    // in between the table may be read as usual (the page of a result laid out).
    void beginVerifyReadSince(quint32 mark);
    // The current record; before a successful seek, the field layout without values.
    DbfRecord record() const;
    // The bytes of the current record as stored (its deletion mark first); empty
    // before a successful seek.
    QByteArray recordBytes() const { return m_currentBytes; }
    // Whether the table has a memo file it can read memo values from.
    bool hasMemoFile() const;

    // Bytes of a record (its deletion mark first, recordLength() of them) as read
    // with the records around it, without making it current and without a copy;
    // null where seek would fail. Valid until the next read from the table.
    const char *peekRecord(int index) const;
    // The records read together with record `index`, one after another as in the
    // file: *count of them (recordLength() bytes each) from record *first on. The
    // same rules as peekRecord.
    const char *peekBlock(int index, int *first, int *count) const;
    int recordLength() const;

    // A walk over the table's blocks of records by several threads at once. The
    // records are read in blocks of blockRecords() records each (the last block
    // may hold fewer), by at most sharedReaders() threads, numbered 0, 1, ...
    // startSharedReading() looks at the file (false: it changed, and nothing may
    // be read); until endSharedReading(), readSharedBlock() may be called by
    // those threads, each with its own number, never for one block by two of them
    // at once, and nothing else reads from the table.
    //
    // readSharedBlock() reads a block in runs of whole records, in file order,
    // into memory the table keeps for the reader's number, and hands each run to
    // each(bytes, first record, count) while it lasts; each() answers whether to
    // go on (a block left is not counted as read). Then the block is checked as
    // seek checks what it reads: false where its bytes are not those it held when
    // first read or the file no longer holds it whole (what was found in its runs
    // is then none of the file's); else it counts as used by the reading going on
    // (readingMark). endSharedReading(false), where a block could not be read,
    // marks the file changed; it looks at the file again and answers whether it is
    // unchanged.
    using SharedRun = std::function<bool(const char *bytes, int firstRecord, int count)>;
    int blockRecords() const;
    // Whether record `index` is in the block in hand (read without a look at the file).
    bool holdsRecord(int index) const;
    static int sharedReaders();
    // Takes the memory the readers read into now (it is kept), so that the first
    // shared walk does not wait for it; nothing is read.
    void prepareSharedReading() const;
    bool startSharedReading();
    bool readSharedBlock(int block, int reader, const SharedRun &each) const;
    bool endSharedReading(bool everyBlockRead);

    // The type letter of field `index` in the header, and its place in the record
    // after the deletion mark.
    char fieldTypeChar(int index) const;
    int fieldOffset(int index) const;

private:
    void updateCodec();

    QSharedPointer<DbfTableData> d;
    QTextCodec *m_codec = nullptr;
    Codepage m_codepage = CodepageNotSet;
    Codepage m_defaultCodepage = CodepageNotSet;
    int m_current = -1;
    QByteArray m_currentBytes;
    QString m_error;
    QString m_path;
};

// The progress of a job over the records of a table, put between the job and its
// runner (`inner`, which may be null for a job without progress points): the job
// is stopped at its next progress point once the table found its file changed,
// and fileChanged() tells at the end whether what the job read can be trusted.
// The file is compared when the watch is made and when it is asked at the end,
// there byte for byte for every piece the job was handed (DbfTable::readingMark);
// in between, the table compares it at every read. Without a table (the open file
// is no DBF table) there is nothing to watch: progress() hands the job the runner
// itself, and fileChanged() is false.
//
//     DbfReadWatch watch(table, &runner); // table: null for no DBF table
//     const auto result = job(..., watch.progress());
//     if (watch.fileChanged()) ... // thrown away
class DbfReadWatch : public TaskProgress
{
public:
    DbfReadWatch(DbfTable *table, TaskProgress *inner);

    // What the job is to be given: this watch over a table, the runner alone
    // without one (so that a job over records held in memory pays nothing per
    // progress point).
    TaskProgress *progress() { return m_table ? this : m_inner; }

    bool step(qint64 done) override;
    bool poll() override;
    // Begins comparing what the job was handed with the file, on other threads,
    // once the job has ended: fileChanged() then finishes it and answers.
    void beginFinalCheck();
    // Whether the file changed while the job ran (or before it started); the
    // job's result is then thrown away. Compares the file once more, and every
    // piece of it the job was handed, whatever the file's times say.
    bool fileChanged();

    // What the user is told when a job stopped because the file changed.
    static QString changedMessage();

private:
    DbfTable *m_table;
    TaskProgress *m_inner;
    quint32 m_mark = 0;
};

#endif // DBFTABLE_H
