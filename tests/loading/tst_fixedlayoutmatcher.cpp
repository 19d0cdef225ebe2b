// Choice of the FIXED layout of an opened file: the first lines read once, the
// tests of one layout with their causes, and the order in which layouts are tried.
#include <QtTest>

#include <QTemporaryDir>
#include <QTextCodec>

#include "loading/fixedlayoutmatcher.h"
#include "loading/fixedrecordreader.h"
#include "model/utils.h"
#include "support/testfiles.h"

namespace {

// Fields A (C,3), B (C,4), C (N,5,2); records end after field 2 (7) or field 3 (12).
FIXEDFileDefinition makeLayout(int dr = 1, int eir = 0, int unit = 0)
{
    FIXEDFileDefinition d;
    d.setUseAble(true);
    d.setEcoding("GB18030");
    d.setFieldlengthtype(unit);
    d.setFileName("T_*.TXT");
    d.setFileNameWithVersion("T_*.TXT|1");
    d.setConfigSegment("[T_*.TXT|1]");
    d.setFileIni("FIXED_t.ini");
    QList<FixedFieldDefinition> fields;
    // Each field starts where the previous one ended: A at 0, B at 3, C at 7. A record of 3+4 = 7
    // bytes therefore covers A and B, and 12 bytes covers all three. By default dr is 1, eir is 0
    // and unit is 0.
    int offset = 0;
    const QList<QPair<QString, int>> shape{{"A", 3}, {"B", 4}, {"C", 5}};
    for (const auto &s : shape) {
        FixedFieldDefinition f;
        f.setFieldType(s.first == "C" ? "N" : "C");
        f.setLength(s.second);
        f.setDecLength(s.first == "C" ? 2 : 0);
        f.setFieldName(s.first);
        f.setFieldDescribe(s.first + "描述");
        f.setRowBeginIndex(offset);
        offset += s.second;
        fields << f;
    }
    d.setFieldList(fields);
    d.setFieldCountList({2, 3});
    d.setFieldCountMax(3);
    // Maps each allowed record length to the number of fields it fills. A first data line of any
    // other length is refused, as the "[8]字节" rows show.
    d.setRowLengthHash({{7, 2}, {12, 3}});
    d.setDataRowBeginIndex(dr);
    d.setEndIgnoreRow(eir);
    return d;
}

QList<QByteArray> gbLines(const QString &text)
{
    // Encodes the text to GB18030 and cuts the bytes after each '\n', keeping the terminator. A
    // last piece without '\n' is kept as it is, and empty text gives no lines. For example,
    // "H\r\n1234567\r\n" gives "H\r\n" and "1234567\r\n".
    const QByteArray bytes = QTextCodec::codecForName("GB18030")->fromUnicode(text);
    QList<QByteArray> lines;
    int start = 0;
    while (start < bytes.size()) {
        const int lf = bytes.indexOf('\n', start);
        const int end = lf < 0 ? bytes.size() : lf + 1;
        lines << bytes.mid(start, end - start);
        start = end;
    }
    return lines;
}

QString writeFile(QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    // The result of the write is not checked. Callers that need to know use TestFiles::write
    // directly.
    TestFiles::write(path, content);
    return path;
}

// The suffix the matcher adds to most refusal causes. The byte and character length causes and the
// empty-file cause in layoutTest_data do not carry it.
const QString Ctx = QStringLiteral(",无法确认该文件符合本解析规则");

// A layout counted in characters with one "C" field of `length` characters, the
// only record length it allows.
FIXEDFileDefinition oneFieldInCharacters(const QByteArray &encoding, int length)
{
    // Unit 1 counts lengths in characters. Only field A is kept, retyped "C", with the given
    // length, and that length is the only entry in the row length hash.
    FIXEDFileDefinition d = makeLayout(1, 0, 1);
    d.setEcoding(QString::fromLatin1(encoding));
    QList<FixedFieldDefinition> fields = d.getFieldList().mid(0, 1);
    fields[0].setFieldType("C");
    fields[0].setLength(length);
    d.setFieldList(fields);
    d.setFieldCountList({1});
    d.setFieldCountMax(1);
    d.setRowLengthHash({{length, 1}});
    return d;
}

// How the three readings of a FIXED file count one record in characters: the
// matcher's test of the first data line, the record reading (its count when the
// layout allows no such length) and the row decoder (the longest field it fills).
struct CharacterCounts
{
    // -1 means the record reading did not report a length mismatch. The other checks are then
    // skipped and stay false.
    int reading = -1;
    bool matcherTakesIt = false;
    bool decoderFillsIt = false;
    bool decoderStopsAfter = false;
    // The single value the decoder returned for the record.
    QString shown;
};

// The first step runs the record reading against a layout that allows no length, so it fails with
// LengthMismatch and reports its own count of the record. That count then builds a layout of
// exactly that length. The matcher must accept it with no cause, and the decoder must return one
// value. A layout one character longer must make the decoder return nothing, which shows the
// decoder counts no more characters than the reading did.
CharacterCounts countCharacters(QTemporaryDir &dir, const QByteArray &encoding, const QByteArray &record)
{
    CharacterCounts counts;
    const QString path = writeFile(dir, "T_1.TXT", record + "\r\n");
    FixedRecordReader::Options options =
        FixedRecordReader::Options::forLayout(path, oneFieldInCharacters(encoding, 0), 0);
    options.rowLengthHash = {{-1, 1}}; // no record has this length: the reading names the record's
    const FixedRecordReadResult read = FixedRecordReader::read(options);
    if (read.status != FixedRecordReadResult::LengthMismatch)
        return counts;
    counts.reading = read.failedLength;

    FIXEDFileDefinition layout = oneFieldInCharacters(encoding, counts.reading);
    QString why;
    // The record is passed with its "\r\n", as the matcher sees lines from a file.
    counts.matcherTakesIt = FixedLayoutMatcher::test(layout, {record + "\r\n"}, &why) && why.isEmpty();
    QList<QByteArray> records{record};
    // The decoder is given the record without its terminator, at row 0 and offset 0.
    const QStringList row = Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &layout, 0, 0);
    counts.decoderFillsIt = row.size() == 1;
    counts.shown = row.value(0);
    FIXEDFileDefinition longer = oneFieldInCharacters(encoding, counts.reading + 1);
    counts.decoderStopsAfter =
        Utils::getFormatRowValuesFromfixedFileContentQStringList(&records, &longer, 0, 0).isEmpty();
    return counts;
}

} // namespace

class TestFixedLayoutMatcher : public QObject
{
    Q_OBJECT

private slots:
    void layoutTest_data();
    void layoutTest();
    void encodingAndUsability();
    void preRead_data();
    void preRead();
    void readsEnoughLinesForDeepDataRows();
    void triesLayoutsInOrder_data();
    void triesLayoutsInOrder();
    void refusalsBeforeAnyLayout();
    void charactersCountedAlike_data();
    void charactersCountedAlike();
    void charactersCountedAlikeRandomly();
};

// Most columns map one-to-one onto the setters called in layoutTest. versionRow, countRow and
// detailRow are line numbers in the file, and 0 skips that check. emptyFile is the expected
// empty-file flag and is only compared when the layout fits.
void TestFixedLayoutMatcher::layoutTest_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("versionRow");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("versionMode");
    QTest::addColumn<int>("countRow");
    QTest::addColumn<int>("detailRow");
    QTest::addColumn<int>("dr");
    QTest::addColumn<int>("eir");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cause"); // empty: the layout fits
    QTest::addColumn<bool>("emptyFile");

    const QString head = "V1.0\r\n3\r\nA\r\nb\r\nC\r\n"; // version, field count, field names
    // first row
    QTest::newRow("first row fits") << "HEAD" << 0 << "" << 0 << 0 << 0 << 2 << 0 << 0
                                    << "HEAD\r\n1234567\r\n" << "" << false;
    QTest::newRow("first row is exact and case-sensitive")
        << "HEAD" << 0 << "" << 0 << 0 << 0 << 2 << 0 << 0 << "head \r\n1234567\r\n"
        << "配置文件中标注文件第1行内容应该是[HEAD]，但是打开的文件第1行是[head ]" + Ctx << false;
    // version row
    QTest::newRow("version equal after trimming") << "" << 1 << "V1.0" << 0 << 0 << 0 << 2 << 0 << 0
                                                  << "  V1.0 \r\n1234567\r\n" << "" << false;
    QTest::newRow("version not equal")
        << "" << 1 << "V1.0" << 0 << 0 << 0 << 2 << 0 << 0 << " V1.01\r\n1234567\r\n"
        << "配置文件中标注文件第1行内容应该是版本号[V1.0]，但是打开的文件第1行是[ V1.01]" + Ctx << false;
    // Modes 1 and 2 both test containment here. In the mode 2 row, lowercase "v1.0" is not taken
    // as containing "V1.0".
    QTest::newRow("version contained") << "" << 1 << "V1.0" << 1 << 0 << 0 << 2 << 0 << 0
                                       << "BANK V1.0.3\r\n1234567\r\n" << "" << false;
    QTest::newRow("version contained is case-sensitive")
        << "" << 1 << "V1.0" << 2 << 0 << 0 << 2 << 0 << 0 << "bank v1.0\r\n1234567\r\n"
        << "配置文件中标注文件第1行内容应该包含版本号[V1.0]，但是打开的文件第1行是[bank v1.0]" + Ctx << false;
    QTest::newRow("version row beyond a short file is skipped")
        << "" << 5 << "V1.0" << 0 << 0 << 0 << 2 << 0 << 0 << "X\r\n1234567\r\n" << "" << false;
    // field-count row
    QTest::newRow("field count with blanks and leading zeros") << "" << 0 << "" << 0 << 2 << 0 << 3 << 0 << 0
                                                              << "V\r\n 003 \r\n1234567\r\n" << "" << false;
    QTest::newRow("field count not a number")
        << "" << 0 << "" << 0 << 2 << 0 << 3 << 0 << 0 << "V\r\n3x\r\n1234567\r\n"
        << "配置文件中标注文件第2行内容应该是字段数，但是打开的文件第2行是[3x],该内容不是一个有效的数值" + Ctx << false;
    QTest::newRow("field count differs")
        << "" << 0 << "" << 0 << 2 << 0 << 3 << 0 << 0 << "V\r\n0002\r\n1234567\r\n"
        << "配置文件中标注文件第2行内容应该是字段数[3]，但是打开的文件第2行是[2](数值已清除空格和前缀0),"
           "文件实际字段数和该解析规则定义的不一致"
            + Ctx
        << false;
    // field list written in the file
    QTest::newRow("field names, letter case ignored")
        << "" << 1 << "V1.0" << 0 << 2 << 3 << 6 << 0 << 0 << head + "123456789012\r\n" << "" << false;
    QTest::newRow("field name differs")
        << "" << 0 << "" << 0 << 0 << 3 << 6 << 0 << 0 << "V1.0\r\n3\r\nA\r\nX\r\nC\r\n1234567\r\n"
        << "配置文件中标注文件第4行内容应该是字段描述[B]，但是打开的文件第4行是[X],"
           "实际文件的字段描述和该解析规则定义的不一致"
            + Ctx
        << false;
    QTest::newRow("field list cut short")
        << "" << 0 << "" << 0 << 0 << 3 << 6 << 0 << 0 << "V1.0\r\n3\r\nA\r\nB\r\n"
        << "配置文件中标注文件从第3行开始的共计3行是文件内字段明细列表,但是打开的文件总行数小于字段明细结束行,"
           "无法进行字段明细检查"
            + Ctx
        << false;
    // With eir 1 and a field list checked, a file that ends at its field list, or with only a
    // trailer after it, fits and is flagged empty.
    QTest::newRow("field list ends on the last line: a file without records")
        << "" << 1 << "V1.0" << 0 << 2 << 3 << 6 << 1 << 0 << head << "" << true;
    QTest::newRow("header and trailer only: no records")
        << "" << 1 << "V1.0" << 0 << 2 << 3 << 6 << 1 << 0 << head + "END\r\n" << "" << true;
    // without a field list a file needs its first record
    QTest::newRow("fewer lines than the data row")
        << "" << 0 << "" << 0 << 0 << 0 << 6 << 0 << 0 << head
        << "配置文件中标注文件第6行开始是数据行了，但是打开的文件只有[5]行哟，无有效数据" + Ctx << false;
    // The same file without a field list check is refused, with a cause that lacks the Ctx suffix.
    QTest::newRow("header and trailer only without a field list")
        << "" << 1 << "V1.0" << 0 << 2 << 0 << 6 << 1 << 0 << head + "END\r\n"
        << "基于该配置文件解析当前文件得出的结论是:当前文件应该是一个不含数据记录的空文件,请确认是否1行数据记录都没有"
           "(定长文件解析不支持在未配置字段明细检查的情况下进行空文件解析,工具需要根据首行数据内容识别文件类别)...."
        << false;
    // length of the first data line
    QTest::newRow("short record") << "" << 0 << "" << 0 << 0 << 0 << 1 << 0 << 0 << "1234567" << "" << false;
    // In GB18030 "中文" takes 4 bytes, so "中文abc" is 7 bytes and fits.
    QTest::newRow("bytes of a GB18030 line") << "" << 0 << "" << 0 << 0 << 0 << 1 << 0 << 0 << "中文abc\n"
                                            << "" << false;
    QTest::newRow("length in bytes not allowed")
        << "" << 0 << "" << 0 << 0 << 0 << 2 << 0 << 0 << "H\r\n12345678\r\n1234567\r\n"
        << "在文件第2行找到的数据行长度为[8]字节,配置文件无法识别，可能不是本版本的文件,无法解析,"
           "如果这是一个新增字段的新版本,请先配置后再解析"
        << false;
    // With unit 1, "中文中文abc" counts as 7 characters and fits. "中文abc" in the next row is 5
    // characters and is refused.
    QTest::newRow("characters counted") << "" << 0 << "" << 0 << 0 << 0 << 1 << 0 << 1 << "中文中文abc\r\n" << ""
                                        << false;
    QTest::newRow("length in characters not allowed")
        << "" << 0 << "" << 0 << 0 << 0 << 1 << 0 << 1 << "中文abc\r\n"
        << "在文件第1行找到的数据行长度为[5]字符,配置文件无法识别，可能不是本版本的文件,无法解析,"
           "如果这是一个新增字段的新版本,请先配置后再解析"
        << false;
}

void TestFixedLayoutMatcher::layoutTest()
{
    QFETCH(QString, first);
    QFETCH(int, versionRow);
    QFETCH(QString, version);
    QFETCH(int, versionMode);
    QFETCH(int, countRow);
    QFETCH(int, detailRow);
    QFETCH(int, dr);
    QFETCH(int, eir);
    QFETCH(int, unit);
    QFETCH(QString, file);
    QFETCH(QString, cause);
    QFETCH(bool, emptyFile);

    FIXEDFileDefinition d = makeLayout(dr, eir, unit);
    d.setFirstrowcheck(first);
    d.setVersioncheckrow(versionRow);
    d.setVersion(version);
    d.setVersioncheckmode(versionMode);
    d.setFieldcountcheckrow(countRow);
    d.setFielddetailcheckbeginrow(detailRow);

    // Both outputs start from wrong values: "stale", and the opposite of the expected flag. The
    // checks therefore show that test writes the cause, clearing it when the layout fits, and
    // writes the empty flag.
    QString why = "stale";
    bool empty = !emptyFile;
    const bool fits = FixedLayoutMatcher::test(d, gbLines(file), &why, &empty);
    QCOMPARE(why, cause);
    QCOMPARE(fits, cause.isEmpty());
    if (fits)
        QCOMPARE(empty, emptyFile);
}

void TestFixedLayoutMatcher::encodingAndUsability()
{
    const QList<QByteArray> lines = gbLines("1234567\r\n");
    QString why;
    FIXEDFileDefinition d = makeLayout();
    d.setUseAble(false);
    // An unusable layout is refused before any line is looked at.
    QVERIFY(!FixedLayoutMatcher::test(d, lines, &why));
    QCOMPARE(why, QString("配置文件不可用"));

    // An encoding no codec answers to cannot read the file: refused with a cause, not read blindly.
    d = makeLayout();
    d.setEcoding("NO-SUCH-CODEC");
    QVERIFY(!FixedLayoutMatcher::test(d, lines, &why));
    QVERIFY2(why.contains("[NO-SUCH-CODEC]"), qPrintable(why));

    // The layout's codec decodes the test lines: the same bytes are 6 characters in
    // GB18030 and 4 in UTF-8.
    const QByteArray utf8 = QString("中文\r\n").toUtf8();
    d = makeLayout();
    d.setEcoding("UTF-8");
    // testLines drops the line terminator, so "中文\r\n" read as UTF-8 comes back as "中文". The same
    // six bytes read as GB18030 give three characters.
    QCOMPARE(FixedLayoutMatcher::testLines(d, {utf8}), QStringList{"中文"});
    d.setEcoding("GB18030");
    QCOMPARE(FixedLayoutMatcher::testLines(d, {utf8}).first().size(), 3);
}

void TestFixedLayoutMatcher::preRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("lines");

    // The row name lengths are measured against the matcher's byte limit, terminator included. For
    // example, max-2 bytes plus "\r\n" is exactly max and passes, and max-1 bytes plus "\r\n" is
    // one byte over.
    const int max = FixedLayoutMatcher::MaxLineBytes;
    QTest::newRow("empty file") << QByteArray() << 50 << int(FixedLayoutMatcher::PreRead::Empty) << 0;
    QTest::newRow("longest line allowed") << QByteArray(max - 2, 'x') + "\r\nabc" << 50
                                          << int(FixedLayoutMatcher::PreRead::Ok) << 2;
    QTest::newRow("one byte more") << "abc\n" + QByteArray(max - 1, 'x') + "\r\n" << 50
                                   << int(FixedLayoutMatcher::PreRead::LineTooLong) << 0;
    // A line over the limit is refused even when no terminator ends it, and no lines are returned.
    QTest::newRow("too long at the end without terminator")
        << "abc\n" + QByteArray(max + 1, 'x') << 50 << int(FixedLayoutMatcher::PreRead::LineTooLong) << 0;
    // Only two lines are needed, so the over-long third line is never reached and the read
    // succeeds.
    QTest::newRow("long line after the lines needed") << "a\nb\n" + QByteArray(max + 10, 'x') << 2
                                                      << int(FixedLayoutMatcher::PreRead::Ok) << 2;
}

void TestFixedLayoutMatcher::preRead()
{
    QFETCH(QByteArray, content);
    QFETCH(int, maxLines);
    QFETCH(int, status);
    QFETCH(int, lines);
    QTemporaryDir dir;
    const FixedLayoutMatcher::PreRead read = FixedLayoutMatcher::preRead(writeFile(dir, "f.txt", content), maxLines);
    QCOMPARE(int(read.status), status);
    QCOMPARE(read.lines.size(), lines);
    if (status == FixedLayoutMatcher::PreRead::Ok)
        QCOMPARE(read.lines.join(), content.left(read.lines.join().size()));
    // A file that cannot be opened is reported as OpenFailed, not as Empty.
    QCOMPARE(int(FixedLayoutMatcher::preRead(dir.filePath("missing.txt"), 50).status),
             int(FixedLayoutMatcher::PreRead::OpenFailed));
}

void TestFixedLayoutMatcher::readsEnoughLinesForDeepDataRows()
{
    // Data from line 70 on, a trailer of 3: the first lines are read far enough for
    // the deepest candidate, not just 50.
    QByteArray content;
    for (int i = 1; i < 70; ++i)
        content += "header " + QByteArray::number(i) + "\r\n";
    content += "1234567\r\n123456789012\r\nE1\r\nE2\r\nE3\r\n";
    QTemporaryDir dir;
    const QString path = writeFile(dir, "T_1.TXT", content);
    ConfigFile<FIXEDFileDefinition> config{"FIXED_t.ini", {makeLayout(1), makeLayout(70, 3)}};
    const FixedLayoutMatcher::Result r = FixedLayoutMatcher::match({config}, {{0, 0}, {0, 1}}, path);
    QCOMPARE(int(r.outcome), int(FixedLayoutMatcher::Taken));
    QCOMPARE(r.taken, (matchIndex{0, 1}));
    QCOMPARE(r.faults.size(), 1);
    QVERIFY(r.faults.first().getCause().contains("[8]字节"));
}

void TestFixedLayoutMatcher::triesLayoutsInOrder_data()
{
    QTest::addColumn<bool>("lastFits");
    QTest::newRow("C fits") << true;
    QTest::newRow("C fails too") << false;
}

void TestFixedLayoutMatcher::triesLayoutsInOrder()
{
    QFETCH(bool, lastFits);
    FIXEDFileDefinition a = makeLayout(2);
    a.setUseAble(false);
    FIXEDFileDefinition b = makeLayout(2);
    b.setFirstrowcheck("HEAD");
    FIXEDFileDefinition c = makeLayout(2);
    c.setConfigSegment("[C]");
    if (!lastFits)
        c.setRowLengthHash({{8, 3}});
    FIXEDFileDefinition d = makeLayout(2); // would fit, but comes after C
    // The order lists a, then b and c at positions 1 and 2 of the second file. d at position 0 is
    // never tried.
    const QList<ConfigFile<FIXEDFileDefinition>> configs{{"FIXED_a.ini", {a}}, {"FIXED_b.ini", {d, b, c}}};

    QTemporaryDir dir;
    const QString path = writeFile(dir, "T_1.TXT", "H\r\n1234567\r\n");
    // Faults are recorded in order, each carrying the matchIndex of the layout it belongs to.
    const QList<matchIndex> order{{0, 0}, {1, 1}, {1, 2}};
    const FixedLayoutMatcher::Result r = FixedLayoutMatcher::match(configs, order, path);
    QStringList causes;
    for (const FaultCause &f : r.faults)
        causes << f.getCause();
    if (lastFits) {
        QCOMPARE(int(r.outcome), int(FixedLayoutMatcher::Taken));
        QCOMPARE(r.taken, order.at(2));
        QCOMPARE(r.definition.getConfigSegment(), QString("[C]"));
        // Each refused layout before the taken one leaves exactly one fault.
        QCOMPARE(causes.size(), 2);
    } else {
        QCOMPARE(int(r.outcome), int(FixedLayoutMatcher::NoLayout));
        QCOMPARE(r.message, QString("解析失败,请查看具体解析失败原因后修正配置或者确认是否文件格式错误"));
        QCOMPARE(causes.size(), 3);
        QCOMPARE(r.faults.at(2).getConfigIndex2(), order.at(2));
        QVERIFY(causes.at(2).startsWith("在文件第2行找到的数据行长度为[7]字节,"));
    }
    QCOMPARE(r.faults.at(0).getConfigIndex2(), order.at(0));
    QCOMPARE(causes.at(0), QString("配置文件不可用"));
    QCOMPARE(r.faults.at(1).getConfigIndex2(), order.at(1));
    QVERIFY(causes.at(1).startsWith("配置文件中标注文件第1行内容应该是[HEAD]，但是打开的文件第1行是[H]"));
}

void TestFixedLayoutMatcher::refusalsBeforeAnyLayout()
{
    QTemporaryDir dir;
    const ConfigFile<FIXEDFileDefinition> config{"FIXED_t.ini", {makeLayout()}};
    const QString path = writeFile(dir, "T_1.TXT", "1234567\r\n");

    // An empty order gives NothingToDo, and no configurations give NoConfig, before the file is
    // opened. Both are checked without any fault.
    QCOMPARE(int(FixedLayoutMatcher::match({config}, {}, path).outcome), int(FixedLayoutMatcher::NothingToDo));
    FixedLayoutMatcher::Result r = FixedLayoutMatcher::match({}, {{0, 0}}, path);
    QCOMPARE(int(r.outcome), int(FixedLayoutMatcher::NoConfig));
    QCOMPARE(r.message, QString("配置目录中，无任何关于定长文件的配置，请配置后再使用"));
    r = FixedLayoutMatcher::match({config}, {{0, 0}}, dir.filePath("T_2.TXT"));
    QCOMPARE(int(r.outcome), int(FixedLayoutMatcher::OpenFailed));
    QCOMPARE(r.message, QString("文件:T_2.TXT打开失败,请重试"));
    r = FixedLayoutMatcher::match({config}, {{0, 0}}, writeFile(dir, "T_3.TXT", ""));
    QCOMPARE(int(r.outcome), int(FixedLayoutMatcher::EmptyFile));
    QCOMPARE(r.message, QString("空文件,没有任何数据记录可工解析"));
    r = FixedLayoutMatcher::match({config}, {{0, 0}},
                                  writeFile(dir, "T_4.TXT", "1234567\n" + QByteArray(0x28000, 'x') + "\n"));
    QCOMPARE(int(r.outcome), int(FixedLayoutMatcher::LineTooLong));
    QCOMPARE(r.message, QString("单行数据过长,无法正常解析..."));
    QVERIFY(r.faults.isEmpty());
    // A position the configuration no longer holds is a layout that cannot be used.
    r = FixedLayoutMatcher::match({config}, {{0, 5}}, path);
    QCOMPARE(int(r.outcome), int(FixedLayoutMatcher::NoLayout));
    QCOMPARE(r.faults.first().getCause(), QString("配置文件不可用"));
}

// Bytes that are no text count as the decoders show them (one U+FFFD for each run
// that starts no character, a cut character at the end too): the matcher takes a
// record only where the record reading and the decoders take it as well.
void TestFixedLayoutMatcher::charactersCountedAlike_data()
{
    // characters is the count the record reading must report, and shown is the decoder's value.
    // For example, the first row has two letters, one replacement for the cut character and seven
    // blanks, which makes 10. Its shown value ends at the replacement, without the blanks.
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("characters");
    QTest::addColumn<QString>("shown");

    const QString u = QString(QChar(QChar::ReplacementCharacter));
    QTest::newRow("UTF-8, a cut character before the padding")
        << QByteArray("UTF-8") << QByteArray("ab\xe4\xb8       ") << 10 << "ab" + u;
    QTest::newRow("UTF-8, a cut character at the end")
        << QByteArray("UTF-8") << QByteArray("abcdefgh\xe4\xb8") << 9 << "abcdefgh" + u;
    QTest::newRow("UTF-8, a stray byte and a cut one")
        << QByteArray("UTF-8") << QByteArray("\x80\xf0\x9f\x98 x") << 4 << u + u + " x";
    QTest::newRow("GB18030, a lead byte at the end")
        << QByteArray("GB18030") << QByteArray("abcdefghi\x81") << 10 << "abcdefghi" + u;
    QTest::newRow("GB18030, FF 80") << QByteArray("GB18030") << QByteArray("\xff\x80        ") << 10 << u + u;
    QTest::newRow("GBK, a lead byte at the end") << QByteArray("GBK") << QByteArray("\xd6\xd0\xd6") << 2
                                                 << QStringLiteral("中") + u;
    QTest::newRow("Big5, a lead byte at the end") << QByteArray("Big5") << QByteArray("ab\xa4") << 3 << "ab" + u;
    QTest::newRow("GB18030, whole characters")
        << QByteArray("GB18030") << QByteArray("\xd6\xd0\xce\xc4x") << 3 << QStringLiteral("中文x");
}

void TestFixedLayoutMatcher::charactersCountedAlike()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, record);
    QFETCH(int, characters);

    QTemporaryDir dir;
    // Each row writes the same T_1.TXT in the shared temporary directory, replacing the earlier
    // one.
    const CharacterCounts counts = countCharacters(dir, encoding, record);
    QCOMPARE(counts.reading, characters);
    QVERIFY(counts.matcherTakesIt);
    QVERIFY(counts.decoderFillsIt);
    QVERIFY(counts.decoderStopsAfter);
    QTEST(counts.shown, "shown");
}

// Records of random pieces (whole characters, lead bytes without their rest, stray
// bytes, blanks) in several encodings, short ones and ones of about 64 KiB, where
// the decoders stop keeping a converter open: whatever the record, the three
// readings count it alike.
void TestFixedLayoutMatcher::charactersCountedAlikeRandomly()
{
    QTemporaryDir dir;
    const QList<QByteArray> encodings{"UTF-8", "GB18030", "GBK", "Big5", "Shift_JIS", "EUC-KR"};
    const QList<QByteArray> pieces{"a",        " ",        "\xe4\xb8\xad", "\xe4\xb8", "\xe4",  "\x80",
                                   "\xbf",     "\xff",     "\xd6\xd0",     "\xd6",     "\x81\x30", "\xa4\xa4",
                                   "\x82\xa0", "\xb0\xa1", "\xf0\x9f\x98\x80", "\xf0\x9f", "\x81\x30\x81\x30"};
    // A fixed seed makes every run build the same 240 records. Encodings cycle in order, six at a
    // time.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 240; ++round) {
        const QByteArray encoding = encodings.at(round % encodings.size());
        // Every 40th record is about 64 KiB long.
        const int target = round % 40 == 39 ? 65530 + random.bounded(12) : 1 + random.bounded(24);
        QByteArray record;
        // Whole pieces are added until the target is reached. A record can end up to one piece
        // longer than its target, and it can end in any piece, cut ones included.
        while (record.size() < target)
            record += pieces.at(random.bounded(pieces.size()));
        const CharacterCounts counts = countCharacters(dir, encoding, record);
        // The failure text names the encoding and the first 64 bytes in hex, so a failing record
        // can be recognised from the seed-driven sequence.
        const QByteArray what = encoding + ": " + record.left(64).toHex(' ');
        // Every record is at least one byte long, so the reading must report a positive count.
        QVERIFY2(counts.reading > 0, what.constData());
        QVERIFY2(counts.matcherTakesIt, what.constData());
        QVERIFY2(counts.decoderFillsIt, what.constData());
        QVERIFY2(counts.decoderStopsAfter, what.constData());
    }
}

QTEST_GUILESS_MAIN(TestFixedLayoutMatcher)
#include "tst_fixedlayoutmatcher.moc"
