// Header pass of OFD files and the choice of a layout of "OFD_<version>.ini".
#include <QtTest>

#include <QTemporaryDir>
#include <QTextCodec>

#include "loading/ofdheaderreader.h"
#include "loading/ofdlayoutmatcher.h"

namespace {

// Encodes text as GB18030, the codec that headerPass hands to the reader. Names and types written
// into the fixtures therefore decode back unchanged. Chinese text also gets a byte length that
// differs from its character count.
QByteArray gb(const QString &text)
{
    return QTextCodec::codecForName("GB18030")->fromUnicode(text);
}

// The header lines of an OFD file (version 22) with the given type, field names
// and record count, followed by the given extra lines; lines end with CRLF.
QByteArray ofdHeader(const QString &type, const QStringList &names, const QString &count,
                     const QList<QByteArray> &rest = {})
{
    QList<QByteArray> lines{"OFDCFDAT", "22", "001", "002", "20240105", "000", gb(type), "001", "002",
                            QByteArray::number(names.size())};
    for (const QString &name : names)
        lines << gb(name);
    // The count is passed as text, so rows can write padded or non-numeric counts such as " 12x "
    // straight into the file.
    lines << gb(count);
    lines << rest;
    // The trailing CRLF ends the last line too; the LF rows later turn every CRLF into LF with one
    // replace.
    return lines.join("\r\n") + "\r\n";
}

QList<QByteArray> numberedLines(int count)
{
    QList<QByteArray> lines;
    for (int i = 1; i <= count; ++i)
        lines << "line" + QByteArray::number(i);
    return lines;
}

// Builds a layout the way a config section would look: the section in brackets, "22_" plus the
// type as its version-and-type key, and a description that layoutFaults reads back through
// getName. Fields are laid end to end, so lengths {3, 2} give offsets 0 and 3 and a row length of
// 5. When an unusable message is given, it returns before any field is set, leaving only the flag
// and the message.
OFDFileDefinition layout(const QString &section, const QString &type, const QStringList &names,
                         const QList<int> &lengths, const QStringList &ta = {}, const QString &unusable = {})
{
    OFDFileDefinition d;
    d.setConfigSegment("[" + section + "]");
    d.setUseForVersionAndType("22_" + type);
    d.setDescribe("说明" + section);
    // An empty list leaves the TA list unset; agencyChoice treats such layouts as generic.
    if (!ta.isEmpty())
        d.setUseForTA(ta);
    if (!unusable.isEmpty()) {
        d.setUseAble(false);
        d.setMessage(unusable);
        return d;
    }
    QList<OFDFieldDefinition> fields;
    int offset = 0;
    for (int i = 0; i < names.size(); ++i) {
        OFDFieldDefinition f;
        f.setFieldType("C");
        f.setFieldName(names.at(i));
        f.setLength(lengths.at(i));
        f.setRowBeginIndex(offset);
        offset += lengths.at(i);
        fields << f;
    }
    d.setFieldList(fields);
    d.setFieldCount(names.size());
    d.setRowLength(offset);
    d.setUseAble(true);
    return d;
}

// Builds the header the reader would hand on. linesRead 12+k counts the ten fixed lines, k names,
// the count line and the first record line. A firstRecordLength of -1 means no first record was
// measured, as in the headerPass rows with a count of 0.
OFDHeaderInfo header(const QString &type, const QStringList &names, int firstRecordLength)
{
    OFDHeaderInfo h;
    h.version = "22";
    h.type = type;
    h.fieldCount = names.size();
    h.fieldNames = names;
    h.firstRecordLength = firstRecordLength;
    h.linesRead = 12 + names.size();
    return h;
}

// Reduces an offer to its bracketed section names, so that both order and content can be compared.
QStringList sections(const QList<OFDFileDefinition> &list)
{
    QStringList out;
    for (const OFDFileDefinition &d : list)
        out << d.getConfigSegment();
    return out;
}

} // namespace

// Needed so that OFDHeaderInfo can be a QTest data column in layoutFaults_data.
Q_DECLARE_METATYPE(OFDHeaderInfo)

class TestOfdHeaderMatch : public QObject
{
    Q_OBJECT

private slots:
    void headerPass_data();
    void headerPass();
    void headerOpenFailure();

    void layoutFaults_data();
    void layoutFaults();
    void layoutFileMissing();
    void agencyChoice_data();
    void agencyChoice();
    void sectionOrder();
};

void TestOfdHeaderMatch::headerPass_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("nameType");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("firstLength");

    // These are the names expected back. The first row writes " FundCode " with blanks and expects
    // "FundCode", so names come back trimmed.
    const QStringList names{"FundCode", "Amount"};
    const QString ok;
    // The record "  ABC  " is measured as 7 bytes, with its blanks, while the names are trimmed.
    QTest::newRow("plain header, first record measured untrimmed")
        << ofdHeader("07", {" FundCode ", "Amount"}, "00000002", {"  ABC  ", "x", "OFDCFEND"}) << "07"
        << int(OFDHeaderReader::Ok) << ok << "07" << names << 7;
    QTest::newRow("LF endings")
        << QByteArray(ofdHeader("07", names, "1", {"12345"})).replace("\r\n", "\n") << "07"
        << int(OFDHeaderReader::Ok) << ok << "07" << names << 5;
    // Each of the two Chinese characters takes 2 bytes in GB18030, and "AB" adds 2, so the length
    // is 6 bytes, not 4 characters.
    QTest::newRow("GB18030 record measured in bytes")
        << ofdHeader("07", names, "1", {gb("基金AB")}) << "07" << int(OFDHeaderReader::Ok) << ok << "07" << names << 6;
    // A count of 0 leaves firstRecordLength at -1, even though a line follows.
    QTest::newRow("record count 0 skips the first record")
        << ofdHeader("07", names, "0", {"12345"}) << "07" << int(OFDHeaderReader::Ok) << ok << "07" << names << -1;
    QTest::newRow("first record is the end word")
        << ofdHeader("07", names, "1", {"OFDCFEND"}) << "07" << int(OFDHeaderReader::Ok) << ok << "07" << names << -1;
    // The header pass matches the end word only in upper case, so "ofdcfend" is measured as an
    // 8-byte record. The record pass accepts the lower-case word.
    QTest::newRow("end word in lower case is a record")
        << ofdHeader("07", names, "1", {"ofdcfend"}) << "07" << int(OFDHeaderReader::Ok) << ok << "07" << names << 8;
    QTest::newRow("exactly 10 lines: no names, no count")
        << (numberedLines(9).join("\r\n").replace("line2", "22") + "\r\n2\r\n") << "line7"
        << int(OFDHeaderReader::Ok) << ok << "line7" << QStringList() << -1;
    QTest::newRow("line 7 replaces the name's type")
        << ofdHeader("022", names, "1", {"1"}) << "021" << int(OFDHeaderReader::Ok) << ok << "022" << names << 1;
    QTest::newRow("empty line 7 keeps the name's type")
        << ofdHeader("", names, "1", {"1"}) << "021" << int(OFDHeaderReader::Ok) << ok << "021" << names << 1;
    QTest::newRow("line 7 gives the type of a name without one")
        << ofdHeader(" 05 ", names, "1", {"1"}) << "@@" << int(OFDHeaderReader::Ok) << ok << "05" << names << 1;

    const QStringList none;
    // Nine lines with a valid version fail with TooFewLines; ten lines (the row above) is the
    // least accepted.
    QTest::newRow("9 lines") << (numberedLines(9).join("\r\n").replace("line2", "22") + "\r\n") << "07"
                             << int(OFDHeaderReader::TooFewLines)
                             << "无效的文件,请检查文件是否满足OFD/类OFD文件规范..." << "" << none << -1;
    // A version line of blanks counts as empty. The three-line file reports NoVersion rather than
    // TooFewLines, so the version is checked first.
    QTest::newRow("empty version comes before too few lines")
        << QByteArray("OFDCFDAT\r\n  \r\n3\r\n") << "07" << int(OFDHeaderReader::NoVersion)
        << "解析失败,未从文件第2行读取到OFD/类OFD文件的版本号信息" << "" << none << -1;
    QTest::newRow("no type in name or line 7")
        << ofdHeader("", names, "1", {"1"}) << "@@" << int(OFDHeaderReader::NoFileType)
        << "解析失败,文件名中没有文件类型,文件第7行也没有读取到文件类型,无法确定该文件的类型,请检查文件" << "" << none << -1;
    QTest::newRow("field count not a number")
        << QByteArray(ofdHeader("07", names, "1", {"1"})).replace("\r\n2\r\n", "\r\n2a\r\n") << "07"
        << int(OFDHeaderReader::BadFieldCount)
        << "解析失败,从文件第10行读取该文件接口字段总数失败,请检查文件" << "" << none << -1;
    // The message quotes the count trimmed, as "12x".
    QTest::newRow("record count not a number")
        << ofdHeader("07", names, " 12x ", {"1"}) << "07" << int(OFDHeaderReader::BadRecordCount)
        << "解析失败,文件数据记录数[12x]不是有效的数值,请检查文件是否合法" << "" << none << -1;
}

void TestOfdHeaderMatch::headerPass()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, nameType);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // The file name is only where the file is stored; the type from the name is passed separately
    // as nameType.
    QFile file(dir.filePath("OFD_001_002_20240105_07.TXT"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const OFDHeaderReader::Result r =
        OFDHeaderReader::read(file.fileName(), nameType, QTextCodec::codecForName("GB18030"));
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.message, message);
    // Failing rows carry placeholder type, names and length, so only status and message are
    // compared for them.
    if (r.status != OFDHeaderReader::Ok)
        return;
    QFETCH(QString, type);
    QFETCH(QStringList, names);
    QFETCH(int, firstLength);
    QCOMPARE(r.header.version, QString("22"));
    QCOMPARE(r.header.type, type);
    // typeFromFile is expected to be true exactly when the resulting type differs from the one
    // passed in from the name.
    QCOMPARE(r.header.typeFromFile, type != nameType);
    QCOMPARE(r.header.fieldNames, names);
    QCOMPARE(r.header.firstRecordLength, firstLength);
}

void TestOfdHeaderMatch::headerOpenFailure()
{
    // A path under a directory that does not exist makes the open fail before any line is read.
    const OFDHeaderReader::Result r =
        OFDHeaderReader::read("/nonexistent/OFD_1_2_3_07.TXT", "07", QTextCodec::codecForName("GB18030"));
    QCOMPARE(int(r.status), int(OFDHeaderReader::OpenFailed));
    QCOMPARE(r.message, QString("解析失败,文件打开失败..."));
}

void TestOfdHeaderMatch::layoutFaults_data()
{
    QTest::addColumn<OFDHeaderInfo>("fileHeader");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");

    // This message is shared by every row in which a layout of the file's own type was checked and
    // rejected.
    const QString withFaults = "配置文件[OFD_22.ini]无法解析该文件,请参阅错误提示检查文件或修正配置...";
    // The file has 3 fields and the layout has 2; the cause quotes both counts.
    QTest::newRow("field count")
        << header("07", {"A", "B", "C"}, 5)
        << "打开的文件的字段数是[3]和配置文件中的[2]不一致,请检查文件是否满足该配置对应的接口标准,或者配置是否有误" << withFaults;
    // The first name "fundcode" matches "FundCode" ignoring case, so only field 2 is reported.
    // Both sides appear upper-cased, and the line is 10+2 = 12.
    QTest::newRow("field name, upper-cased, file line k+11")
        << header("07", {"fundcode", "amounT2"}, 5)
        << "配置文件OFD_22.ini中的解析器[07]所代表的文件第[2]个字段是[AMOUNT],但是从文件第[12]行获取到的字段是[AMOUNT2] "
           "字段名(忽略大小写)不一致,请检查文件是否满足接口标准,或者配置是否有误"
        << withFaults;
    // The names match, but the first record is 9 bytes against the row length 3+2 = 5.
    QTest::newRow("first record length")
        << header("07", {"fundcode", "AMOUNT"}, 9)
        << "配置文件OFD_22.ini中的解析器[07]所代表的文件的文件每行数据长度是[5]字节,但是从文件第1行数据记录获取到的数据长度是[9]"
           "字节,请检查文件是否满足该配置对应的接口标准,或者配置是否有误"
        << withFaults;
    // Key 22_08 matches no layout (only 22_07 exists), so no fault is recorded. The message then
    // asks for an [08] section instead.
    QTest::newRow("another type is skipped silently")
        << header("08", {"FundCode", "Amount"}, 5) << ""
        << "配置文件[OFD_22.ini]无法解析该文件,请检查文件或在配置文件中新增[08]配置段...";
}

void TestOfdHeaderMatch::layoutFaults()
{
    QFETCH(OFDHeaderInfo, fileHeader);
    QFETCH(QString, cause);
    QFETCH(QString, message);

    // One config file with a single [07] layout of two fields, 3 and 2 bytes long.
    ConfigFile<OFDFileDefinition> file;
    file.fileName = "OFD_22.ini";
    file.definitions << layout("07", "07", {"FundCode", "Amount"}, {3, 2});
    // {{"22", 0}} maps version "22" to index 0 of the file list; the last two arguments are the
    // sender and receiver codes.
    const OFDLayoutMatcher::Result r = OFDLayoutMatcher::match({file}, {{"22", 0}}, fileHeader, "001", "002");
    QCOMPARE(int(r.outcome), int(OFDLayoutMatcher::NoLayout));
    QCOMPARE(r.message, message);
    // The row for another type expects no fault entries at all.
    QCOMPARE(r.faults.size(), cause.isEmpty() ? 0 : 1);
    if (!cause.isEmpty()) {
        QCOMPARE(r.faults.first().getConfig(), QString("[07]"));
        QCOMPARE(r.faults.first().getName(), QString("说明07"));
        QCOMPARE(r.faults.first().getCause(), cause);
    }

    // The same file fits once its faulty part is put right; names compare ignoring case.
    OFDHeaderInfo good = header(fileHeader.type, {"fundcode", "AMOUNT"}, -1);
    // The "08" row built its header with type 08; the type is set back so the [07] layout applies.
    good.type = "07";
    const OFDLayoutMatcher::Result fits = OFDLayoutMatcher::match({file}, {{"22", 0}}, good, "001", "002");
    QCOMPARE(int(fits.outcome), int(OFDLayoutMatcher::Taken));
    QCOMPARE(fits.offer.first().getConfigSegment(), QString("[07]"));
}

void TestOfdHeaderMatch::layoutFileMissing()
{
    const QString missing = "文件第2行的版本号为[22]但是配置文件[OFD_22.ini]不存在或者无有效配置,因此无法解析本文件,请新增配置后解析...";
    const OFDHeaderInfo h = header("07", {"A"}, 1);
    // With no files and no version map, the missing-file message names version 22 and the expected
    // file OFD_22.ini.
    QCOMPARE(OFDLayoutMatcher::match({}, {}, h, "", "").message, missing);
    // A version pointing past the list, or at a file without definitions.
    QCOMPARE(int(OFDLayoutMatcher::match({}, {{"22", 0}}, h, "", "").outcome), int(OFDLayoutMatcher::NoLayoutFile));
    ConfigFile<OFDFileDefinition> empty;
    empty.fileName = "OFD_22.ini";
    // A file that exists but holds no definitions gives the same message as a missing one.
    QCOMPARE(OFDLayoutMatcher::match({empty}, {{"22", 0}}, h, "", "").message, missing);

    // An unusable layout is listed with its loader message.
    ConfigFile<OFDFileDefinition> broken;
    // An unusable layout of the right type carries only its loader message, which the fault cause
    // quotes after fixed text.
    broken.definitions << layout("07", "07", {}, {}, {}, "[07]文件的第2个字段定义不正确或者缺失");
    const OFDLayoutMatcher::Result r = OFDLayoutMatcher::match({broken}, {{"22", 0}}, h, "", "");
    // Exactly one fault is expected, for the broken [07] layout, even though the header itself is
    // valid.
    QCOMPARE(r.faults.size(), 1);
    QCOMPARE(r.faults.first().getCause(),
             QString("配置文件错误无法使用此配置解析任何文件,错误原因:[07]文件的第2个字段定义不正确或者缺失"));
}

void TestOfdHeaderMatch::agencyChoice_data()
{
    QTest::addColumn<QList<QStringList>>("taLists"); // per layout, sections [07_1], [07_2], ...
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("offer");
    QTest::addColumn<QStringList>("faultCauses");

    // %1 is filled with the layout's TA list joined by commas, as in "A,B".
    const QString onlyFor = "该配置文件仅适用于和(%1)TA交互的文件,如需要使用此配置解析,请编辑配置文件将新的TA加入";
    // The file comes from C (sender) to D (receiver).
    QTest::newRow("one limited to others")
        << QList<QStringList>{{"A", "B"}} << int(OFDLayoutMatcher::NoLayout) << QStringList()
        << QStringList{onlyFor.arg("A,B")};
    // D is the receiver, so a list naming D fits, and a single fitting layout is taken without a
    // choice.
    QTest::newRow("one limited to the receiver")
        << QList<QStringList>{{"A", "D"}} << int(OFDLayoutMatcher::Taken) << QStringList{"[07_1]"} << QStringList();
    // An empty first entry makes the layout generic, so the "A" after it neither limits the layout
    // nor adds a fault.
    QTest::newRow("empty first entry is generic")
        << QList<QStringList>{{"", "A"}} << int(OFDLayoutMatcher::Taken) << QStringList{"[07_1]"} << QStringList();
    // A layout naming C outranks generic ones. Only [07_2] is offered, and the generic ones are
    // left out without faults.
    QTest::newRow("one fitting beats two generic")
        << QList<QStringList>{{}, {"C"}, {}} << int(OFDLayoutMatcher::Taken) << QStringList{"[07_2]"} << QStringList();
    // Two fitting layouts lead to Choose between them, in section order; the one limited to A is
    // listed as a fault.
    QTest::newRow("two fitting, no generic")
        << QList<QStringList>{{"C"}, {"D"}, {"A"}} << int(OFDLayoutMatcher::Choose)
        << QStringList{"[07_1]", "[07_2]"} << QStringList{onlyFor.arg("A")};
    // Fitting layouts come first, then the generic one, so [07_1] ends up last despite its name.
    QTest::newRow("two fitting then the generic")
        << QList<QStringList>{{}, {"D"}, {"C", "X"}} << int(OFDLayoutMatcher::Choose)
        << QStringList{"[07_2]", "[07_3]", "[07_1]"} << QStringList();
    // With no fitting layout, all generic ones are offered together.
    QTest::newRow("only generic ones")
        << QList<QStringList>{{}, {"A"}, {}} << int(OFDLayoutMatcher::Choose) << QStringList{"[07_1]", "[07_3]"}
        << QStringList{onlyFor.arg("A")};
    // "c" and "d" do not match "C" and "D", so both layouts fail.
    QTest::newRow("agency is case-sensitive")
        << QList<QStringList>{{"c"}, {"d"}} << int(OFDLayoutMatcher::NoLayout) << QStringList()
        << QStringList{onlyFor.arg("c"), onlyFor.arg("d")};
}

void TestOfdHeaderMatch::agencyChoice()
{
    QFETCH(QList<QStringList>, taLists);
    QFETCH(int, outcome);
    QFETCH(QStringList, offer);
    QFETCH(QStringList, faultCauses);

    ConfigFile<OFDFileDefinition> file;
    // Written in reverse so that the offer order must come from sorting.
    for (int i = taLists.size() - 1; i >= 0; --i)
        file.definitions << layout("07_" + QString::number(i + 1), "07", {"F"}, {4}, taLists.at(i));
    const OFDLayoutMatcher::Result r =
        OFDLayoutMatcher::match({file}, {{"22", 0}}, header("07", {"F"}, 4), "C", "D");
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(sections(r.offer), offer);
    QStringList causes;
    for (const OFDFaultCause &f : r.faults)
        causes << f.getCause();
    QCOMPARE(causes, faultCauses);
}

void TestOfdHeaderMatch::sectionOrder()
{
    // "]" sorts before "_": [22] comes before [22_1].
    ConfigFile<OFDFileDefinition> file;
    // [22_1] is added before [22], so the order expected below must come from sorting.
    file.definitions << layout("22_1", "22", {"F"}, {4}) << layout("22", "22", {"F"}, {4});
    // compareOFDData(a, b) is true when a sorts before b; here [22] comes before [22_1], and not
    // the other way round.
    QVERIFY(OFDLayoutMatcher::compareOFDData(file.definitions.at(1), file.definitions.at(0)));
    QVERIFY(!OFDLayoutMatcher::compareOFDData(file.definitions.at(0), file.definitions.at(1)));
    // "f" matches "F" ignoring case. Both layouts are generic, so the result is Choose with both
    // in sorted order.
    const OFDLayoutMatcher::Result r = OFDLayoutMatcher::match({file}, {{"22", 0}}, header("22", {"f"}, -1), "", "");
    QCOMPARE(int(r.outcome), int(OFDLayoutMatcher::Choose));
    QCOMPARE(sections(r.offer), (QStringList{"[22]", "[22_1]"}));
}


// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestOfdHeaderMatch)
#include "tst_ofdheadermatch.moc"
