/*
 * Checks the routines that vet an edited value before it is saved. These routines find characters
 * a saved file could not read back the same, judge a cell or record value against a field's type,
 * length and decimals in the file's encoding, pick an edit mode from the selected ranges, and pad
 * a short fixed-width record. Each data slot builds a table that its twin fetches column by
 * column. Messages are compared word for word, so any change to their wording shows here. The cell
 * and record editors are checked side by side on the same inputs, since both must refuse the same
 * values.
 */
#include <QtTest>

#include <QTextCodec>

#include "editing/fieldvalidation.h"

using namespace FieldValidation;

// QTest::addColumn and QFETCH need these types registered with the meta-type system, or the data
// tables below would not compile.
Q_DECLARE_METATYPE(QList<FieldValidation::Range>)
Q_DECLARE_METATYPE(FieldValidation::CellEdit)
Q_DECLARE_METATYPE(FieldValidation::RecordEdit)

namespace
{
// Members are set by name, so every call below reads top, bottom, left, right, whatever order the
// struct declares them in.
Range range(int top, int bottom, int left, int right)
{
    Range r;
    r.top = top;
    r.bottom = bottom;
    r.left = left;
    r.right = right;
    return r;
}
} // namespace

class TestFieldValidation : public QObject
{
    Q_OBJECT

private slots:
    void unstorableCharacters_data();
    void unstorableCharacters();
    void cellValue_data();
    void cellValue();
    void keptValueIsNotRefusedAsUnstorable();
    void rowValue_data();
    void rowValue();
    void bothEditorsMeasureInTheFileEncoding_data();
    void bothEditorsMeasureInTheFileEncoding();
    void cellEditChoice_data();
    void cellEditChoice();
    void recordEditChoice_data();
    void recordEditChoice();
    void padding_data();
    void padding();
};

// "at" is a QChar index, but the message counts characters from 1. In the row with a character
// beyond the basic plane, its surrogate pair fills indexes 0 and 1, so the line feed is at 2 yet
// is named the 2nd character; in "ab\ncd" index 2 is the 3rd. Tab and backspace pass, in CRLF the
// carriage return is found first, and U+FFFD is refused because it stands for bytes the encoding
// could not read.
void TestFieldValidation::unstorableCharacters_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain text") << QStringLiteral("中文 a\tb\b") << -1 << QString();
    QTest::newRow("line feed") << "ab\ncd" << 2 << QStringLiteral("含有换行符(第3个字符),保存后的文件将无法读回同样的记录");
    QTest::newRow("CRLF: the carriage return first") << "a\r\n" << 1
                                                      << QStringLiteral("含有回车符(第2个字符),保存后的文件将无法读回同样的记录");
    QTest::newRow("NUL") << QString(QChar(0)) << 0 << QStringLiteral("含有空字符(第1个字符),保存后的文件将无法读回同样的记录");
    // A character beyond the basic plane is one character, though two QChars.
    QTest::newRow("after a four-byte character") << QStringLiteral("\U00020000\n") << 2
                                                  << QStringLiteral("含有换行符(第2个字符),保存后的文件将无法读回同样的记录");
    QTest::newRow("replacement character") << QStringLiteral("a\uFFFD") << 1
                                           << QStringLiteral("含有\"\uFFFD\"(第2个字符),它代表文件编码无法识别的字节,保存会改变这些字节");
}

void TestFieldValidation::unstorableCharacters()
{
    QFETCH(QString, value);
    QFETCH(int, at);
    QFETCH(QString, text);
    // unstorableText is asked for only when a position was found; -1 means nothing in the value
    // blocks writing it.
    QCOMPARE(unstorableCharacterAt(value), at);
    if (at >= 0)
        QCOMPARE(unstorableText(value, at), text);
}

// Lengths are in bytes of the encoding, two per CJK character here. With a limit of 10, four CJK
// (8 bytes) pass and six (12) fail. For type X, "a,中" is 1+1+2 = 4 bytes and fits a limit of 4,
// while adding "b" makes 5. An empty message column means the value is accepted.
void TestFieldValidation::cellValue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("value");

    const QString tooLong10 = QStringLiteral("长度不能超过10,请检查");
    QTest::newRow("C: 4 CJK = 8 GB18030 bytes") << "C" << 10 << 0 << "基金代码" << "" << "基金代码";
    QTest::newRow("C: 6 CJK = 12 bytes") << "C" << 10 << 0 << "基金代码名称" << tooLong10 << "基金代码名称";
    // "甲\n乙" is also over 2 bytes, but the line feed is what gets reported: unstorable characters
    // are checked before the length.
    QTest::newRow("C: line feed, before the length") << "C" << 2 << 0 << "甲\n乙"
                                                 << "数据内容含有换行符(第2个字符),保存后的文件将无法读回同样的记录,请修正"
                                                 << "甲\n乙";
    QTest::newRow("C: empty") << "C" << 10 << 0 << "" << "" << "";
    QTest::newRow("C: blanks kept") << "C" << 10 << 0 << " a b " << "" << " a b ";
    QTest::newRow("TEXT: too long") << "TEXT" << 3 << 0 << "abcd" << "长度不能超过3,请检查" << "abcd";
    QTest::newRow("other type: length only") << "X" << 4 << 0 << "a,中" << "" << "a,中";
    QTest::newRow("other type: too long") << "X" << 4 << 0 << "a,中b" << "长度不能超过4,请检查" << "a,中b";

    // Type A accepts ASCII letters and digits plus trailing blanks, and a leading blank has its
    // own message. The length comes first, so " -AB" against a limit of 3 reports the length, not
    // its characters.
    QTest::newRow("A: letters and digits") << "A" << 8 << 0 << "AB12" << "" << "AB12";
    QTest::newRow("A: leading blank") << "A" << 8 << 0 << " AB12" << "数字字符型字段不建议以空格开头请修正" << " AB12";
    QTest::newRow("A: punctuation") << "A" << 8 << 0 << "AB-12" << "数字字符型字段不建议包含0-9,a-z,A-Z外的其他字符"
                                    << "AB-12";
    QTest::newRow("A: blank inside") << "A" << 8 << 0 << "AB 12" << "数字字符型字段不建议包含0-9,a-z,A-Z外的其他字符"
                                     << "AB 12";
    QTest::newRow("A: non-ASCII") << "A" << 8 << 0 << "AB中" << "数字字符型字段不建议包含0-9,a-z,A-Z外的其他字符"
                                  << "AB中";
    QTest::newRow("A: trailing blanks") << "A" << 8 << 0 << "AB12  " << "" << "AB12  ";
    QTest::newRow("A: empty") << "A" << 8 << 0 << "" << "" << "";
    QTest::newRow("A: length before characters") << "A" << 3 << 0 << " -AB" << "长度不能超过3,请检查" << " -AB";

    // With length 9 and 2 decimals the integer part may have 9 - 2 = 7 characters, the minus sign
    // counted and the point not. So "-123456.5" has 7 and passes, while "-1234567" has 8 and
    // fails. Thousands separators are dropped from the returned value, so ",," comes back empty
    // and is accepted like an empty number.
    const QString notNumber = QStringLiteral("输入的内容不是一个有效的数值");
    const QString int7 = QStringLiteral("数值的整数部分长度不能超过7");
    QTest::newRow("N: fits") << "N" << 9 << 2 << "1234567.89" << "" << "1234567.89";
    QTest::newRow("N: integer too long") << "N" << 9 << 2 << "12345678" << int7 << "12345678";
    QTest::newRow("N: integer too long with point") << "N" << 9 << 2 << "12345678.1" << int7 << "12345678.1";
    QTest::newRow("N: thousands separators") << "N" << 9 << 2 << "1,234,567" << "" << "1234567";
    QTest::newRow("N: fraction too long") << "N" << 9 << 2 << "1.234" << "数值的小数部分长度不能超过2" << "1.234";
    QTest::newRow("N: sign counts") << "N" << 9 << 2 << "-123456.5" << "" << "-123456.5";
    QTest::newRow("N: sign makes it too long") << "N" << 9 << 2 << "-1234567" << int7 << "-1234567";
    QTest::newRow("N: letters") << "N" << 9 << 2 << "abc" << notNumber << "abc";
    QTest::newRow("N: empty") << "N" << 9 << 2 << "" << "" << "";
    QTest::newRow("N: only commas") << "N" << 9 << 2 << ",," << "" << "";
    // Numbers that a double parser takes but a digit field cannot hold.
    QTest::newRow("N: exponent") << "N" << 9 << 2 << "1e5" << notNumber << "1e5";
    QTest::newRow("N: plus sign") << "N" << 9 << 2 << "+5" << notNumber << "+5";
    QTest::newRow("N: blank around") << "N" << 9 << 2 << " 5" << notNumber << " 5";
    QTest::newRow("N: inf") << "N" << 9 << 2 << "inf" << notNumber << "inf";
    QTest::newRow("N: lone point") << "N" << 9 << 2 << "." << notNumber << ".";
    // A missing integer part is allowed as long as a digit follows the point, unlike the lone "."
    // above.
    QTest::newRow("N: no integer digits") << "N" << 9 << 2 << ".5" << "" << ".5";
}

void TestFieldValidation::cellValue()
{
    QFETCH(QString, type);
    QFETCH(int, length);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(QString, message);

    const Result r = checkCellValue(type, length, decimals, text);
    QCOMPARE(r.ok, message.isEmpty());
    QCOMPARE(r.message, message);
    // QTEST compares the value handed back, which is the typed text except that N values lose
    // their commas.
    QTEST(r.value, "value");
}

void TestFieldValidation::keptValueIsNotRefusedAsUnstorable()
{
    // A value left as it was is not written again: only its other checks apply.
    const QString odd = QStringLiteral("a\uFFFD");
    // The fifth argument is the stored value. When it equals the new text the U+FFFD check is
    // skipped, a different stored value makes the same text fail, and the length limit still
    // applies to a kept value.
    QVERIFY(checkCellValue("C", 10, 0, odd, odd).ok);
    QVERIFY(!checkCellValue("C", 10, 0, odd, QStringLiteral("a")).ok);
    QCOMPARE(checkCellValue("C", 2, 0, odd, odd).message, QStringLiteral("长度不能超过2,请检查"));
}

// The record editor takes the file's codec and the field description for its messages. Two CJK are
// 4 bytes in GB18030 and fit C(4), but 6 bytes in UTF-8 and do not. Its type A accepts any
// characters that fit the length, unlike the cell editor.
void TestFieldValidation::rowValue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("describe");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("value");

    const QByteArray gb("GB18030");
    QTest::newRow("C: 2 CJK in GB18030") << "C" << 4 << 0 << gb << "名称" << "中文" << "" << "中文";
    QTest::newRow("C: 3 CJK in GB18030") << "C" << 4 << 0 << gb << "名称" << "中文字"
                                         << "字段[名称]长度不应当大于[4],请修正" << "中文字";
    QTest::newRow("C: 2 CJK in UTF-8") << "C" << 4 << 0 << QByteArray("UTF-8") << "名称" << "中文"
                                       << "字段[名称]长度不应当大于[4],请修正" << "中文";
    QTest::newRow("A: any character that fits") << "A" << 6 << 0 << gb << "代码" << " a-b,c" << "" << " a-b,c";
    QTest::newRow("other type") << "X" << 2 << 0 << gb << "说明" << "abc" << "字段[说明]的长度不应当大于[2],请修正"
                                << "abc";

    QTest::newRow("N: separators removed") << "N" << 9 << 2 << gb << "金额" << "1,234,567" << "" << "1234567";
    // The record editor's integer-part messages differ by one character with and without a point,
    // so both cases are listed.
    QTest::newRow("N: integer without point") << "N" << 9 << 2 << gb << "金额" << "12345678"
                                              << "字段[金额]整数部分长度不能超过7" << "12345678";
    QTest::newRow("N: integer with point") << "N" << 9 << 2 << gb << "金额" << "12345678.5"
                                           << "字段[金额]的整数部分长度不能超过7" << "12345678.5";
    QTest::newRow("N: fraction") << "N" << 9 << 2 << gb << "金额" << "1.234" << "字段[金额]的小数部分长度不能超过2"
                                 << "1.234";
    QTest::newRow("N: not a number") << "N" << 9 << 2 << gb << "金额" << "x1"
                                     << "字段[金额]应当是一个数值或者为空,但是现在不是,请修正" << "x1";
    QTest::newRow("N: exponent") << "N" << 9 << 2 << gb << "金额" << "1e3"
                                 << "字段[金额]应当是一个数值或者为空,但是现在不是,请修正" << "1e3";
    QTest::newRow("N: empty") << "N" << 9 << 2 << gb << "金额" << "" << "" << "";
    // The description is data of the layout: a "%2" in it must not take the number's place.
    QTest::newRow("placeholder in description") << "N" << 9 << 2 << gb << "金额%2" << "12345678"
                                                << "字段[金额%2]整数部分长度不能超过7" << "12345678";
}

void TestFieldValidation::rowValue()
{
    QFETCH(QString, type);
    QFETCH(int, length);
    QFETCH(int, decimals);
    QFETCH(QByteArray, codec);
    QFETCH(QString, describe);
    QFETCH(QString, text);
    QFETCH(QString, message);

    fieldType field;
    field.type = type;
    field.length = length;
    field.decimals = decimals;
    const Result r = checkRowValue(field, describe, text, QTextCodec::codecForName(codec));
    QCOMPARE(r.ok, message.isEmpty());
    QCOMPARE(r.message, message);
    QTEST(r.value, "value");
}

// "reason" is empty when both editors accept, the marker "长度" for the length case with each
// editor's own wording, or else the encoding reason that both messages embed between their
// prefixes and closing words. In UTF-8, 3 CJK are 9 bytes and 4 are 12, over the limit of 10,
// while 5 CJK in GBK are 10. A character beyond the basic plane encodes in GB18030 but not in GBK
// or Big5, and positions count characters, so after "臺灣" it is the 3rd.
void TestFieldValidation::bothEditorsMeasureInTheFileEncoding_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("text");
    // Why the cell editor refuses a C(10) value (empty: accepted); the record
    // editor refuses it for the same reason, naming the field.
    QTest::addColumn<QString>("reason");

    const QString tooLong = QStringLiteral("长度");
    QTest::newRow("5 Latin-1 letters, 5 bytes") << QByteArray("ISO-8859-1") << "ÀÉÎõü" << "";
    QTest::newRow("4 CJK in UTF-8, 12 bytes") << QByteArray("UTF-8") << "中文字测" << tooLong;
    QTest::newRow("3 CJK in UTF-8, 9 bytes") << QByteArray("UTF-8") << "中文字" << "";
    QTest::newRow("5 CJK in GBK, 10 bytes") << QByteArray("GBK") << "中文字测试" << "";
    QTest::newRow("outside the BMP in GB18030") << QByteArray("GB18030") << "a\U00020000" << "";
    QTest::newRow("outside the BMP in GBK") << QByteArray("GBK") << "a\U00020000b"
                                            << "含有\"\U00020000\"(第2个字符),文件编码GBK无法表示这个字符";
    QTest::newRow("outside the BMP in Big5") << QByteArray("Big5") << "臺灣\U00020000"
                                             << "含有\"\U00020000\"(第3个字符),文件编码Big5无法表示这个字符";
    QTest::newRow("CJK in Latin-1") << QByteArray("ISO-8859-1") << "ab中"
                                    << "含有\"中\"(第3个字符),文件编码ISO-8859-1无法表示这个字符";
    QTest::newRow("euro sign in Latin-1") << QByteArray("ISO-8859-1") << "€5"
                                          << "含有\"€\"(第1个字符),文件编码ISO-8859-1无法表示这个字符";
    // Checked before the length: the character is what must change.
    QTest::newRow("too long and not Latin-1") << QByteArray("ISO-8859-1") << "abcdefghij中"
                                              << "含有\"中\"(第11个字符),文件编码ISO-8859-1无法表示这个字符";
}

void TestFieldValidation::bothEditorsMeasureInTheFileEncoding()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, text);
    QFETCH(QString, reason);

    QTextCodec *textCodec = QTextCodec::codecForName(codec);
    QVERIFY(textCodec);
    // An empty stored value means no text counts as kept, so every check runs.
    const Result cell = checkCellValue("C", 10, 0, text, QString(), textCodec);
    fieldType field;
    field.type = QStringLiteral("C");
    field.length = 10;
    const Result row = checkRowValue(field, QStringLiteral("名称"), text, textCodec);
    QCOMPARE(cell.ok, reason.isEmpty());
    QCOMPARE(row.ok, reason.isEmpty());
    if (reason == QStringLiteral("长度")) {
        QCOMPARE(cell.message, QStringLiteral("长度不能超过10,请检查"));
        QCOMPARE(row.message, QStringLiteral("字段[名称]长度不应当大于[10],请修正"));
    } else if (!reason.isEmpty()) {
        QCOMPARE(cell.message, QStringLiteral("数据内容") + reason + QStringLiteral(",请修正"));
        QCOMPARE(row.message, QStringLiteral("字段[名称]") + reason + QStringLiteral(",请修正"));
    }
    // The value refused is handed back as typed.
    QCOMPARE(cell.value, text);
}

// The first range decides: a lone cell is Single, one column over several rows is Batch, and a
// first range wider than one column is SeveralColumns whatever follows. After a one-column first
// range, later ranges on that column give Batch, while another column or a wider range gives
// SeveralRangeColumns.
void TestFieldValidation::cellEditChoice_data()
{
    QTest::addColumn<QList<Range>>("ranges");
    QTest::addColumn<CellEdit>("choice");

    QTest::newRow("nothing") << QList<Range>{} << CellEdit::Nothing;
    QTest::newRow("one cell") << QList<Range>{range(3, 3, 2, 2)} << CellEdit::Single;
    QTest::newRow("column block") << QList<Range>{range(1, 3, 2, 2)} << CellEdit::Batch;
    QTest::newRow("two columns in one range") << QList<Range>{range(1, 1, 1, 2)} << CellEdit::SeveralColumns;
    QTest::newRow("first of several is wide") << QList<Range>{range(1, 1, 1, 2), range(4, 4, 1, 1)}
                                              << CellEdit::SeveralColumns;
    QTest::newRow("separate cells, same column") << QList<Range>{range(1, 1, 2, 2), range(5, 5, 2, 2)}
                                                 << CellEdit::Batch;
    QTest::newRow("separate cells, other column") << QList<Range>{range(1, 1, 2, 2), range(5, 5, 3, 3)}
                                                  << CellEdit::SeveralRangeColumns;
    QTest::newRow("later range wide") << QList<Range>{range(1, 1, 2, 2), range(5, 5, 2, 3)}
                                      << CellEdit::SeveralRangeColumns;
}

void TestFieldValidation::cellEditChoice()
{
    QFETCH(QList<Range>, ranges);
    QTEST(chooseCellEdit(ranges), "choice");
}

// Record needs every range on one row, however many columns they cover. A range spanning two rows,
// or a later range on another row, gives SeveralRows.
void TestFieldValidation::recordEditChoice_data()
{
    QTest::addColumn<QList<Range>>("ranges");
    QTest::addColumn<RecordEdit>("choice");

    QTest::newRow("nothing") << QList<Range>{} << RecordEdit::Nothing;
    QTest::newRow("cells of one row") << QList<Range>{range(2, 2, 0, 4)} << RecordEdit::Record;
    QTest::newRow("separate cells of one row") << QList<Range>{range(2, 2, 0, 0), range(2, 2, 3, 3)}
                                               << RecordEdit::Record;
    QTest::newRow("two rows") << QList<Range>{range(2, 3, 0, 0)} << RecordEdit::SeveralRows;
    QTest::newRow("second range in another row") << QList<Range>{range(2, 2, 0, 0), range(4, 4, 0, 0)}
                                                 << RecordEdit::SeveralRows;
}

void TestFieldValidation::recordEditChoice()
{
    QFETCH(QList<Range>, ranges);
    QTEST(chooseRecordEdit(ranges), "choice");
}

// The record grows to the smallest allowed length that reaches needEnd: from 12 with {12, 18, 30},
// a needEnd of 14 or 18 gives 18, not 30. A record of 10, matching no length, still grows to 12.
// When no allowed length reaches needEnd, false is returned and the record keeps its size.
void TestFieldValidation::padding_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("allowed");
    QTest::addColumn<int>("needEnd");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("grown");

    QTest::newRow("to the longest shape") << 30 << QList<int>{30, 50} << 40 << true << 50;
    QTest::newRow("to the next shape only") << 12 << QList<int>{12, 18, 30} << 18 << true << 18;
    QTest::newRow("shape between") << 12 << QList<int>{12, 18, 30} << 14 << true << 18;
    QTest::newRow("record off any shape") << 10 << QList<int>{12, 18} << 12 << true << 12;
    QTest::newRow("no shape reaches the field") << 30 << QList<int>{30} << 40 << false << 30;
}

void TestFieldValidation::padding()
{
    QFETCH(int, size);
    QFETCH(QList<int>, allowed);
    QFETCH(int, needEnd);
    QFETCH(int, grown);

    // Keys are the allowed record lengths, and the values number the shapes from 1.
    QHash<int, int> lengths;
    for (int i = 0; i < allowed.size(); ++i)
        lengths.insert(allowed.at(i), i + 1);
    const QByteArray original(size, 'x');
    QByteArray record = original;
    QTEST(padFixedRecord(record, lengths, needEnd), "ok");
    QCOMPARE(record.size(), grown);
    // Growth only appends: the original bytes stay as a prefix, and every added byte is a blank.
    QVERIFY(record.startsWith(original));
    QCOMPARE(record.mid(size), QByteArray(grown - size, ' '));
}

QTEST_GUILESS_MAIN(TestFieldValidation)
#include "tst_fieldvalidation.moc"
