/*
 * Qt Test cases that pin down FieldAnalysis: the verdict text for a raw value of each field type,
 * the label for a type code, thousands separators on a parsed N value, the ordered label/value
 * rows for one field, and the check that a field fits inside a record. Each data-driven slot fills
 * a table in its _data function, and QTest runs the paired slot once per row. QFETCH reads the
 * columns, and QTEST compares the result with the "expected" column. The verdict strings are
 * shared by the verdict rows and rowsInOrder.
 */
#include <QtTest>

#include "checks/fieldanalysis.h"

class TestFieldAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void verdictByType_data();
    void verdictByType();
    void typeText_data();
    void typeText();
    void parsedNumberGetsThousandsSeparators_data();
    void parsedNumberGetsThousandsSeparators();
    void rowsInOrder();
    void recordHoldsField_data();
    void recordHoldsField();
};

namespace
{
// Verdicts are compared as exact strings, so any change of wording in FieldAnalysis must be copied
// here.
const QString kLegal = QStringLiteral("字段值符合接口约束");
const QString kLeadingBlank = QStringLiteral("数字字符型字段不建议以空格开头");
const QString kOtherChars = QStringLiteral("数字字符型字段不建议包含0-9,a-z,A-Z外的其他字符");
const QString kEmptyNumber = QStringLiteral("数值型字段不建议使用空格填充,部分厂商系统不支持,空值建议填充0");
const QString kBlankInNumber = QStringLiteral("数值型字段不建议使用空格填充,部分厂商系统不支持,长度补位建议填充0");
const QString kNotNumber = QStringLiteral("字段内容错误,本字段不应该包含数值外的字符");
const QString kUnknown = QStringLiteral("未知类型字段,无法分析");
} // namespace

void TestFieldAnalysis::verdictByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");

    // Types C and TEXT accept any content, including blanks, tabs and non-ASCII text.
    QTest::newRow("C anything") << "C" << QStringLiteral(" 中文\t ") << kLegal;
    QTest::newRow("TEXT anything") << "TEXT" << QStringLiteral("  ") << kLegal;

    // For A, trailing blanks are padding. A value that is blank or empty is legal, a leading blank
    // is reported before any other character check, and a hyphen left after padding is removed
    // gives kOtherChars.
    QTest::newRow("A blanks only") << "A" << "    " << kLegal;
    QTest::newRow("A empty") << "A" << "" << kLegal;
    QTest::newRow("A leading blanks") << "A" << "  12" << kLeadingBlank;
    QTest::newRow("A hyphen") << "A" << "12-3 " << kOtherChars;
    QTest::newRow("A letters, trailing pad") << "A" << "12AB  " << kLegal;
    QTest::newRow("A lower case") << "A" << "ab09" << kLegal;
    QTest::newRow("A blank inside") << "A" << "12 34" << kOtherChars;
    QTest::newRow("A Chinese") << "A" << QStringLiteral("12中") << kOtherChars;
    // Padding is the blank only: other white space is content.
    QTest::newRow("A trailing tab") << "A" << "12\t" << kOtherChars;
    QTest::newRow("A leading tab") << "A" << "\t12" << kOtherChars;
    QTest::newRow("A full-width blank") << "A" << QStringLiteral("12\u3000") << kOtherChars;
    QTest::newRow("A full-width digits") << "A" << QStringLiteral("１２") << kOtherChars;

    // For N, an empty or blank-only value gets kEmptyNumber, and any other blank gets
    // kBlankInNumber. This check comes first, so " 0123" is not reported as kNotNumber.
    QTest::newRow("N blanks only") << "N" << "     " << kEmptyNumber;
    QTest::newRow("N empty") << "N" << "" << kEmptyNumber;
    QTest::newRow("N blank inside") << "N" << "00 123" << kBlankInNumber;
    QTest::newRow("N leading blank") << "N" << " 0123" << kBlankInNumber;
    QTest::newRow("N zero filled") << "N" << "0001234" << kLegal;
    QTest::newRow("N letter") << "N" << "12a" << kNotNumber;
    // Sign, decimal point and exponent are accepted, so the check is a numeric parse and not a
    // digits-only test.
    QTest::newRow("N sign and point") << "N" << "-0012.50" << kLegal;
    QTest::newRow("N plus sign") << "N" << "+123" << kLegal;
    QTest::newRow("N exponent") << "N" << "1e5" << kLegal;
    QTest::newRow("N comma") << "N" << "1,234" << kNotNumber;
    QTest::newRow("N two points") << "N" << "1.2.3" << kNotNumber;
    QTest::newRow("N lone point") << "N" << "." << kNotNumber;
    // The number parser would skip this white space and read these words.
    QTest::newRow("N trailing tab") << "N" << "123\t" << kNotNumber;
    // Only finite values pass: "inf", "nan" and "1e999", which overflows a double, are all
    // rejected.
    QTest::newRow("N inf") << "N" << "inf" << kNotNumber;
    QTest::newRow("N nan") << "N" << "nan" << kNotNumber;
    QTest::newRow("N overflow") << "N" << "1e999" << kNotNumber;

    QTest::newRow("unknown type") << "X" << "12" << kUnknown;
    // Type codes are matched case-sensitively, so "n" is not N.
    QTest::newRow("lower-case type") << "n" << "12" << kUnknown;
}

void TestFieldAnalysis::verdictByType()
{
    QFETCH(QString, type);
    QFETCH(QString, raw);
    QTEST(FieldAnalysis::verdict(type, raw), "expected");
}

void TestFieldAnalysis::typeText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("C") << "C" << QStringLiteral("C(字符型)");
    QTest::newRow("A") << "A" << QStringLiteral("A(数字字符型)");
    QTest::newRow("N") << "N" << QStringLiteral("N(数值型)");
    QTest::newRow("TEXT") << "TEXT" << QStringLiteral("TEXT(不定长文本)");
    // A type code outside the four known ones yields empty label text.
    QTest::newRow("other") << "D" << QString();
}

void TestFieldAnalysis::typeText()
{
    QFETCH(QString, type);
    QTEST(FieldAnalysis::typeText(type), "expected");
}

void TestFieldAnalysis::parsedNumberGetsThousandsSeparators_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("expected");
    // Separators go every three digits of the integer part only: "1234567.89" becomes
    // "1,234,567.89", the sign is kept, and "123.45" has too few digits to change.
    QTest::newRow("N with decimals") << "N" << "1234567.89" << "1,234,567.89";
    QTest::newRow("N negative") << "N" << "-123456.00" << "-123,456.00";
    QTest::newRow("N small") << "N" << "123.45" << "123.45";
    QTest::newRow("N empty") << "N" << "" << "";
    // Only type N is reformatted; A and C values come back unchanged.
    QTest::newRow("A unchanged") << "A" << "1234567" << "1234567";
    QTest::newRow("C unchanged") << "C" << "1234567" << "1234567";
}

void TestFieldAnalysis::parsedNumberGetsThousandsSeparators()
{
    QFETCH(QString, type);
    QFETCH(QString, formatted);
    QTEST(FieldAnalysis::shownParsedValue(type, formatted), "expected");
}

// The rows come in a fixed order of nine label/value pairs. Length and decimals are rendered as
// decimal text, and the type row uses typeText.
void TestFieldAnalysis::rowsInOrder()
{
    FieldAnalysis::Field field;
    field.describe = QStringLiteral("申请金额");
    field.name = QStringLiteral("ApplicationAmount");
    field.type = QStringLiteral("N");
    field.length = 16;
    field.decimals = 2;
    const QString label = FieldAnalysis::hexLabel(QStringLiteral("GB18030"));
    // hexLabel embeds the codec name it is given into the hex-dump label.
    QCOMPARE(label, QStringLiteral("逐字符16进制(GB18030编码)"));

    // The arguments are the field, raw value, parsed value, hex label and hex text. The legality
    // row is not passed in: it is computed from type N and raw "12a", which gives kNotNumber.
    const QList<QStringList> rows = FieldAnalysis::rows(field, "12a", "12a", label, "[1:31]");
    const QList<QStringList> expected{
        {QStringLiteral("字段定义中文名"), QStringLiteral("申请金额")},
        {QStringLiteral("字段定义英文名"), QStringLiteral("ApplicationAmount")},
        {QStringLiteral("字段定义类型"), QStringLiteral("N(数值型)")},
        {QStringLiteral("字段定义总长度"), QStringLiteral("16")},
        {QStringLiteral("字段定义小数长度"), QStringLiteral("2")},
        {QStringLiteral("字段原始值"), QStringLiteral("12a")},
        {QStringLiteral("字段解析值"), QStringLiteral("12a")},
        {label, QStringLiteral("[1:31]")},
        {QStringLiteral("字段值合法性"), kNotNumber},
    };
    QCOMPARE(rows, expected);
}

void TestFieldAnalysis::recordHoldsField_data()
{
    QTest::addColumn<int>("recordBytes");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("expected");
    // A field fits when begin + length <= recordBytes: 4 + 6 = 10 fits a 10-byte record, but not a
    // 9-byte one.
    QTest::newRow("exact fit") << 10 << 4 << 6 << true;
    QTest::newRow("one byte short") << 9 << 4 << 6 << false;
    QTest::newRow("empty record") << 0 << 0 << 1 << false;
    // 2147483000 + 2147483000 overflows int, so the check must not wrap to a small value that
    // would pass.
    QTest::newRow("no wrap-around") << 100 << 2147483000 << 2147483000 << false;
    // A negative begin is rejected even when begin + length stays inside the record.
    QTest::newRow("negative offset") << 100 << -1 << 2 << false;
}

void TestFieldAnalysis::recordHoldsField()
{
    QFETCH(int, recordBytes);
    QFETCH(int, begin);
    QFETCH(int, length);
    QTEST(FieldAnalysis::recordHoldsField(recordBytes, begin, length), "expected");
}

QTEST_GUILESS_MAIN(TestFieldAnalysis)
#include "tst_fieldanalysis.moc"
