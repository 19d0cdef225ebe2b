// The rule lines of a layout section read from and written back into its INI file:
// lines are found as the INI reader finds them, only rule lines and the primary-key
// line change, every other byte stays, what is written reads back to the same rules,
// and a failed write leaves the file as it was.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "checks/rulefile.h"
#include "model/utils.h"
#include "support/fulldisk.h"
#include "support/tempconfigfolder.h"
#include "support/testfiles.h"
#include "support/testlayouts.h"

// Metatypes needed for the QTest data columns below.
Q_DECLARE_METATYPE(QList<unsigned int>)
Q_DECLARE_METATYPE(CheckCondition)
Q_DECLARE_METATYPE(QList<QList<CheckCondition>>)

namespace
{
// Working rules from a short notation: "@key" keeps the file's line of that key as it
// stands, "@key>value" is that line's rule edited to value, anything else is a new
// rule value typed into the editor.
QList<RuleFile::WorkingRule> rulesFrom(const RuleFile::Section &section, const QStringList &notation)
{
    QList<RuleFile::WorkingRule> rules;
    for (const QString &entry : notation) {
        RuleFile::WorkingRule rule;
        QString typed = entry;
        // The key is the text between '@' and the first '>', if any.
        if (entry.startsWith('@')) {
            const QString key = entry.mid(1).section('>', 0, 0);
            // Without a break, when the key appears twice the last matching line is the one kept.
            for (const RuleFile::StoredRule &stored : section.rules) {
                if (stored.key == key) {
                    rule.fromFile = true;
                    rule.stored = stored;
                }
            }
            // The notation must name a key the section holds; this only asserts in debug builds.
            Q_ASSERT(rule.fromFile);
            // A bare "@key" leaves typed empty, so the stored line stays as it is.
            typed = entry.contains('>') ? entry.section('>', 1) : QString();
        }
        // Typed text, new or an edit, is parsed against a layout of 30 fields; an edit keeps the
        // stored line in rule.stored but is no longer marked as taken from the file.
        if (!typed.isEmpty()) {
            rule.fromFile = false;
            const bool ok = RuleFile::editableRule(typed, 30, &rule.rule);
            Q_ASSERT(ok);
        }
        rules.append(rule);
    }
    return rules;
}

using TestLayouts::condition;
} // namespace

class TestRuleFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readSection_data();
    void readSection();
    void editableRule_data();
    void editableRule();
    void ruleValueRefusals_data();
    void ruleValueRefusals();
    void writeOnlyRuleLines_data();
    void writeOnlyRuleLines();
    void writtenRulesReadBack();
    void refusalsLeaveFileAlone_data();
    void refusalsLeaveFileAlone();
    void readOnlyFolderKeepsFile();
    void rewrittenFileKeepsModeAndOwner_data();
    void rewrittenFileKeepsModeAndOwner();

private:
    // Recreated by init before each test function and each data row, so every case writes into an
    // empty folder.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestRuleFile::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

void TestRuleFile::readSection_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("primary"); // "-" for no primary-key line

    // Only section G's rules are read: quotes are stripped, COUNT is not a rule, and section H's
    // rule is left out.
    QTest::newRow("plain") << QByteArray("[G]\r\nCOUNT=3\r\nfieldcheck_0001=\"ALL|1,2\"\r\n"
                                         "fieldprimarylist=\"0,2\"\r\n[H]\r\nfieldcheck_0001=\"ALL|3\"\r\n")
                           << QStringList{"fieldcheck_0001"} << QStringList{"ALL|1,2"} << "0,2";
    // Blanks and tabs around '=' are trimmed, an unquoted value loses its trailing comment, and an
    // '=' inside a quoted value is kept.
    QTest::newRow("blanks around =, unquoted list, comment after the value")
        << QByteArray("[G]\nfieldcheck_0001 = \"1=A|2\"\n\tfieldcheck_0002\t=2=B|1,3 ; note\n"
                      "fieldprimarylist =  0,1\n")
        << QStringList{"fieldcheck_0001", "fieldcheck_0002"} << QStringList{"1=A|2", "2=B|1,3"} << "0,1";
    // A byte-order mark before the first header does not hide the section.
    QTest::newRow("byte-order mark before the header")
        << QByteArray("\xEF\xBB\xBF[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n") << QStringList{"fieldcheck_0001"}
        << QStringList{"ALL|1"} << "-";
    // Rules come out in key order (0001, 0002, 0004) whatever their file order, a commented-out
    // rule line is ignored, and both G blocks are read.
    QTest::newRow("rules after a blank line, a header between blanks, the group twice")
        << QByteArray("[G]\nfieldcheck_0002=\"ALL|2\"\n\n; a comment\n;fieldcheck_0009=\"ALL|9\"\n"
                      "fieldcheck_0001=\"ALL|1\"\n  [H]  \nfieldcheck_0003=\"ALL|3\"\n[G]\nfieldcheck_0004=\"ALL|4\"\n")
        << QStringList{"fieldcheck_0001", "fieldcheck_0002", "fieldcheck_0004"}
        << QStringList{"ALL|1", "ALL|2", "ALL|4"} << "-";
    // A duplicated rule key keeps both lines, while for the key line the last one read wins,
    // giving 3.
    QTest::newRow("one key twice: both lines, in file order")
        << QByteArray("[G]\r\nfieldcheck_0001=\"ALL|1\"\r\nfieldcheck_0001=\"ALL|2\"\r\nfieldprimarylist=\"1\"\r\n"
                      "fieldprimarylist=\"3\"\r\n")
        << QStringList{"fieldcheck_0001", "fieldcheck_0001"} << QStringList{"ALL|1", "ALL|2"} << "3";
    QTest::newRow("lines ending in CR alone")
        << QByteArray("[G]\rfieldcheck_0001=\"ALL|1\"\rfieldprimarylist=\"0\"\r") << QStringList{"fieldcheck_0001"}
        << QStringList{"ALL|1"} << "0";
    // A backslash-escaped backslash and quote read as single characters.
    QTest::newRow("escapes read as the reader reads them")
        << QByteArray("[G]\nfieldcheck_0001=\"1=a\\\\b&2=\\\"q\\\"|3\"\n") << QStringList{"fieldcheck_0001"}
        << QStringList{"1=a\\b&2=\"q\"|3"} << "-";
}

void TestRuleFile::readSection()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    QFETCH(QString, primary);
    const QString path = dir->filePath("OFD_1.ini");
    QVERIFY(TestFiles::write(path, file));

    RuleFile::Section section;
    bool found = false;
    QString error;
    QVERIFY(RuleFile::readSection(path, "G", &section, &found, &error));
    QVERIFY(found);
    QStringList readKeys;
    QStringList readValues;
    for (const RuleFile::StoredRule &rule : section.rules) {
        readKeys << rule.key;
        readValues << rule.value;
    }
    QCOMPARE(readKeys, keys);
    QCOMPARE(readValues, values);
    QCOMPARE(section.hasPrimaryLine, primary != "-");
    if (primary != "-")
        QCOMPARE(section.primaryValue, primary);

    // A missing section is not an error: the call succeeds and reports not found.
    QVERIFY(RuleFile::readSection(path, "X", &section, &found, &error));
    QVERIFY(!found);
    // A missing file is an error, with a message naming the path.
    QVERIFY(!RuleFile::readSection(dir->filePath("missing.ini"), "G", &section, &found, &error));
    QCOMPARE(error, "配置文件[" + dir->filePath("missing.ini") + "]读取失败,请重试...");
}

void TestRuleFile::editableRule_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("writtenAs");

    // ALL marks a rule for all records; required fields follow the bar.
    QTest::newRow("all records") << "ALL|1,3" << true << "ALL|1,3";
    // Lower-case all is accepted and written back as ALL.
    QTest::newRow("all records, lower case") << "all|2" << true << "ALL|2";
    // ';' separates condition groups and '&' joins the conditions inside one.
    QTest::newRow("two groups") << "1=A&3=B;2=C|4,5" << true << "1=A&3=B;2=C|4,5";
    // Blanks around field numbers are trimmed; blanks inside a value are kept.
    QTest::newRow("blanks around numbers, kept in values") << " 1 = A |2" << true << "1= A |2";
    QTest::newRow("empty value") << "1=|2" << true << "1=|2";
    QTest::newRow("no required field (the loaders drop it)") << "1=A|" << false << "";
    QTest::newRow("required field beyond the layout (the loaders ignore it)") << "1=A|2,9" << false << "";
    QTest::newRow("condition beyond the layout") << "9=A|1" << false << "";
    QTest::newRow("empty term") << "1=A&&2=B|1" << false << "";
    QTest::newRow("empty group") << "1=A;;2=B|1" << false << "";
    QTest::newRow("no bar") << "1=A" << false << "";
    QTest::newRow("two bars") << "1=A|2|3" << false << "";
    QTest::newRow("term with two =") << "1=A=B|2" << false << "";
    // Field numbers in the file start from 1, so 0 names no field.
    QTest::newRow("field number zero") << "0=A|1" << false << "";
}

void TestRuleFile::editableRule()
{
    QFETCH(QString, value);
    QFETCH(bool, editable);
    QFETCH(QString, writtenAs);
    fieldcheckitem rule;
    // Parsed against a layout of 5 fields, so 9 is beyond it.
    QCOMPARE(RuleFile::editableRule(value, 5, &rule), editable);
    if (!editable)
        return;
    QString written;
    QString error;
    // ruleValue writes the rule back in its normalized form, as the writtenAs column shows.
    QVERIFY(RuleFile::ruleValue(rule, &written, &error));
    QCOMPARE(written, writtenAs);
    // What the editor takes as editable is what the loaders take, nothing dropped.
    bool ok = false;
    // The loader must accept the same text and give the same required fields and number of groups.
    const fieldcheckitem loaded = Utils::parseStringtofieldcheckitem(value, 5, &ok);
    QVERIFY(ok);
    QCOMPARE(loaded.getRequiredFields(), rule.getRequiredFields());
    QCOMPARE(loaded.getCheckConditionsListOverList().size(), rule.getCheckConditionsListOverList().size());
}

void TestRuleFile::ruleValueRefusals_data()
{
    QTest::addColumn<QList<QList<CheckCondition>>>("groups");
    QTest::addColumn<QList<int>>("required");
    QTest::addColumn<QString>("message");

    // No group and only empty groups are refused with the same message.
    const QString noGroup = "解析规则异常,找不到有效的条件分组,请重试...";
    QTest::newRow("no group") << QList<QList<CheckCondition>>{} << QList<int>{1} << noGroup;
    QTest::newRow("only empty groups") << QList<QList<CheckCondition>>{{}} << QList<int>{1} << noGroup;
    QTest::newRow("no required field") << QList<QList<CheckCondition>>{{condition(0, "A")}} << QList<int>{}
                                       << "解析规则异常,存在空的必填字段列表,请重试...";
    const QStringList names{"semicolon", "quote", "equals", "line break"};
    const QStringList values{"a;b", "a\"b", "a=b", "a\nb"};
    // Each value holding a semicolon, quote, equals sign or line break is refused with a message
    // that starts by quoting it.
    for (int i = 0; i < values.size(); ++i) {
        QTest::newRow(qPrintable("value with " + names.at(i)))
            << QList<QList<CheckCondition>>{{condition(0, values.at(i))}} << QList<int>{1}
            << "条件值[" + values.at(i) + "]";
    }
}

void TestRuleFile::ruleValueRefusals()
{
    QFETCH(QList<QList<CheckCondition>>, groups);
    QFETCH(QList<int>, required);
    QFETCH(QString, message);
    fieldcheckitem rule;
    rule.setCheckConditions(groups);
    rule.setRequiredFields(required);
    QString value;
    QString error;
    QVERIFY(!RuleFile::ruleValue(rule, &value, &error));
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

void TestRuleFile::writeOnlyRuleLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<bool>("setPrimary");
    QTest::addColumn<QList<unsigned int>>("primary");
    QTest::addColumn<QByteArray>("after");

    // An empty key list; whether it is written depends on setPrimary.
    const QList<unsigned int> none;
    // The edited rule keeps its line with a new value, and section H's rule with the same key is
    // untouched.
    QTest::newRow("rules replaced in place, other sections untouched")
        << QByteArray("; head\r\n[G]\r\nCOUNT=3\r\nfieldcheck_0001=\"ALL|1\"\r\nfieldcheck_0002=\"ALL|2\"\r\n"
                      "fieldprimarylist=\"0\"\r\n\r\n[H]\r\nfieldcheck_0001=\"ALL|2\"\r\n")
        << QStringList{"@fieldcheck_0001>2=Q|3", "@fieldcheck_0002"} << false << none
        << QByteArray("; head\r\n[G]\r\nCOUNT=3\r\nfieldcheck_0001=\"2=Q|3\"\r\nfieldcheck_0002=\"ALL|2\"\r\n"
                      "fieldprimarylist=\"0\"\r\n\r\n[H]\r\nfieldcheck_0001=\"ALL|2\"\r\n");
    // Only rule lines change: a comment, another key, the key line and a blank line
    // between them stay where they stand; an edited rule keeps its line, a new one
    // follows the last rule line.
    QTest::newRow("lines between rule lines stay where they stand")
        << QByteArray("[G]\r\nCOUNT=3\r\nfieldcheck_0001=\"ALL|1\"\r\n; checked daily\r\nX=1\r\n"
                      "fieldprimarylist=\"0\"\r\n\r\nfieldcheck_0002=\"1=A|2\"\r\n[H]\r\n")
        << QStringList{"@fieldcheck_0001", "@fieldcheck_0002>1=B|3", "ALL|3"} << false << none
        << QByteArray("[G]\r\nCOUNT=3\r\nfieldcheck_0001=\"ALL|1\"\r\n; checked daily\r\nX=1\r\n"
                      "fieldprimarylist=\"0\"\r\n\r\nfieldcheck_0002=\"1=B|3\"\r\nfieldcheck_0003=\"ALL|3\"\r\n[H]\r\n");
    // Deleting rule 0002 removes only its line, leaving "; two" in place; the remaining rules are
    // renumbered in order, so the ALL|3 rule becomes fieldcheck_0002.
    QTest::newRow("a deleted rule's line goes, the comments of the others stay with them")
        << QByteArray("[G]\n; one\nfieldcheck_0001=\"ALL|1\"\n; two\nfieldcheck_0002=\"ALL|2\"\n; three\n"
                      "fieldcheck_0003=\"ALL|3\"\n")
        << QStringList{"@fieldcheck_0001", "@fieldcheck_0003"} << false << none
        << QByteArray("[G]\n; one\nfieldcheck_0001=\"ALL|1\"\n; two\n; three\nfieldcheck_0002=\"ALL|3\"\n");
    // The first rule is deleted; the kept rule, now key 0001, stays after the blank line.
    QTest::newRow("rule after a blank line stays there")
        << QByteArray("[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n\r\nfieldcheck_0002=\"ALL|2\"\r\n[H]\r\n")
        << QStringList{"@fieldcheck_0002"} << false << none
        << QByteArray("[G]\r\n\r\nfieldcheck_0001=\"ALL|2\"\r\n[H]\r\n");
    // All old rule lines go, the new rules follow where the last old one stood (before Z=1), and
    // the new key line goes before them.
    QTest::newRow("all rules new: they follow the last rule line")
        << QByteArray("[G]\nfieldcheck_0001=\"ALL|1\"\n; c\nfieldcheck_0002=\"ALL|2\"\nZ=1\n")
        << QStringList{"ALL|3", "ALL|4"} << true << QList<unsigned int>{1}
        << QByteArray("[G]\n; c\nfieldprimarylist=\"1\"\nfieldcheck_0001=\"ALL|3\"\nfieldcheck_0002=\"ALL|4\"\nZ=1\n");
    // Lines written with blanks around '=' are still found, so the key line is replaced rather
    // than added twice, and rewritten lines use a bare '='.
    QTest::newRow("keys with blanks around =: no second key line")
        << QByteArray("[G]\r\nfieldcheck_0001 = \"ALL|1\"\r\nfieldprimarylist = \"0\"\r\n")
        << QStringList{"ALL|2"} << true << QList<unsigned int>{1, 3}
        << QByteArray("[G]\r\nfieldcheck_0001=\"ALL|2\"\r\nfieldprimarylist=\"1,3\"\r\n");
    // A kept line keeps its text, but a renumbered one gets its key rewritten: "fieldcheck_0003 =
    // " becomes "fieldcheck_0002=  ".
    QTest::newRow("kept line standing as written keeps its blanks")
        << QByteArray("[G]\r\nfieldcheck_0001 = \"ALL|1\"\r\nfieldcheck_0003 =  \"ALL|3\"\r\n")
        << QStringList{"@fieldcheck_0001", "@fieldcheck_0003"} << false << none
        << QByteArray("[G]\r\nfieldcheck_0001 = \"ALL|1\"\r\nfieldcheck_0002=  \"ALL|3\"\r\n");
    // A new line takes the file's own line end, and the byte-order mark is kept.
    QTest::newRow("byte-order mark and LF line ends stay")
        << QByteArray("\xEF\xBB\xBF[G]\nA=1\nfieldcheck_0001=\"ALL|1\"\n") << QStringList{"ALL|2"} << false << none
        << QByteArray("\xEF\xBB\xBF[G]\nA=1\nfieldcheck_0001=\"ALL|2\"\n");
    // With no rule lines, the new lines go before the blank line that ends the section, with the
    // key line first.
    QTest::newRow("no rule line, the section ends with a blank line")
        << QByteArray("[G]\r\nA=1\r\n\r\n[H]\r\n") << QStringList{"ALL|1"} << true << QList<unsigned int>{0}
        << QByteArray("[G]\r\nA=1\r\nfieldprimarylist=\"0\"\r\nfieldcheck_0001=\"ALL|1\"\r\n\r\n[H]\r\n");
    QTest::newRow("no rule line, the next header follows")
        << QByteArray("[G]\r\nA=1\r\n[H]\r\n") << QStringList{"ALL|1"} << false << none
        << QByteArray("[G]\r\nA=1\r\nfieldcheck_0001=\"ALL|1\"\r\n[H]\r\n");
    // The new line is joined with a CRLF before it, and the file still ends without a line break.
    QTest::newRow("no rule line, end of a file without a last line break")
        << QByteArray("[G]\r\nA=1") << QStringList{"ALL|1"} << false << none
        << QByteArray("[G]\r\nA=1\r\nfieldcheck_0001=\"ALL|1\"");
    // An existing key line with an empty list is written as an empty quoted value.
    QTest::newRow("all rules deleted, an empty key list")
        << QByteArray("[G]\r\nfieldcheck_0001=\"ALL|1\"\r\nfieldprimarylist=\"0\"\r\nB=2\r\n") << QStringList{}
        << true << none << QByteArray("[G]\r\nfieldprimarylist=\"\"\r\nB=2\r\n");
    // With no key line and an empty list, no key line is added.
    QTest::newRow("no primary line and an empty key list: none added")
        << QByteArray("[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n") << QStringList{"@fieldcheck_0001"} << true << none
        << QByteArray("[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n");
    // Each stored rule stays on its own line, but keys follow the working order: the ALL|2 rule,
    // listed first, becomes 0001 in the second G block, and the ALL|1 rule becomes 0002 in the
    // first.
    QTest::newRow("the group in two places: each rule stays where it stands")
        << QByteArray("[G]\nfieldcheck_0001=\"ALL|1\"\n[H]\nfieldcheck_0001=\"ALL|7\"\n[G]\nfieldcheck_0002=\"ALL|2\"\nZ=1\n")
        << QStringList{"@fieldcheck_0002", "@fieldcheck_0001"} << false << none
        << QByteArray("[G]\nfieldcheck_0002=\"ALL|1\"\n[H]\nfieldcheck_0001=\"ALL|7\"\n[G]\nfieldcheck_0001=\"ALL|2\"\nZ=1\n");
    // Unchanged rules are not rewritten even with odd spacing; only the key line's value changes.
    QTest::newRow("rules unchanged stay where they stand, only the key line changes")
        << QByteArray("[G]\nfieldcheck_0001 =\"ALL|1\"\n; c\nfieldcheck_0002=\"ALL|2\"\nfieldprimarylist=\"0\"\n")
        << QStringList{"@fieldcheck_0001", "@fieldcheck_0002"} << true << QList<unsigned int>{1}
        << QByteArray("[G]\nfieldcheck_0001 =\"ALL|1\"\n; c\nfieldcheck_0002=\"ALL|2\"\nfieldprimarylist=\"1\"\n");
    // A new key line goes just before the first rule line.
    QTest::newRow("rules unchanged, a new key line goes before them")
        << QByteArray("[G]\nA=1\nfieldcheck_0001=\"ALL|1\"\n; c\nfieldcheck_0002=\"ALL|2\"\n")
        << QStringList{"@fieldcheck_0001", "@fieldcheck_0002"} << true << QList<unsigned int>{2}
        << QByteArray("[G]\nA=1\nfieldprimarylist=\"2\"\nfieldcheck_0001=\"ALL|1\"\n; c\nfieldcheck_0002=\"ALL|2\"\n");
    // Placeholder row: its rule cannot be given in the short notation, so the test builds it when
    // it sees the marker.
    QTest::newRow("backslash doubled, Chinese and blanks as typed")
        << QByteArray("[G]\r\n") << QStringList{} << false << none << QByteArray("<set below>");
}

void TestRuleFile::writeOnlyRuleLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, rules);
    QFETCH(bool, setPrimary);
    QFETCH(QList<unsigned int>, primary);
    QFETCH(QByteArray, after);
    const QString path = dir->filePath("OFD_1.ini");
    QList<RuleFile::WorkingRule> working;
    if (after == "<set below>") {
        before = "[G]\r\nA=1\r\n";
        RuleFile::WorkingRule rule;
        // Field indices 0 and 2 are written as 1 and 3, the backslash is doubled, and the trailing
        // blank and Chinese text are kept as typed.
        rule.rule.setCheckConditions({{condition(0, "C:\\目录 "), condition(2, "基金")}});
        rule.rule.setRequiredFields({1});
        working << rule;
        after = "[G]\r\nA=1\r\nfieldcheck_0001=\"1=C:\\\\目录 &3=基金|2\"\r\n";
    }
    QVERIFY(TestFiles::write(path, before));
    RuleFile::Section section;
    bool found = false;
    QString error;
    QVERIFY(RuleFile::readSection(path, "G", &section, &found, &error));
    // rulesFrom needs the section just read to find the stored lines that '@' entries name.
    if (working.isEmpty())
        working = rulesFrom(section, rules);

    // A null key list leaves the key line alone.
    const RuleFile::WriteResult result = RuleFile::writeSection(path, "G", working, setPrimary ? &primary : nullptr);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.message, "配置文件[" + path + "]更新完毕...");
    QCOMPARE(TestFiles::read(path), after);
    QCOMPARE(result.written.size(), working.size());

    // Read back, the section holds the rules in the order written.
    QVERIFY(RuleFile::readSection(path, "G", &section, &found, &error));
    QCOMPARE(section.rules.size(), working.size());
    for (int n = 0; n < working.size(); ++n) {
        // Keys are renumbered from 1 in working order, and rules are read back in key order, so
        // position n holds the nth rule written.
        QCOMPARE(section.rules.at(n).key, RuleFile::ruleKey(n + 1));
        QCOMPARE(section.rules.at(n).value, result.written.at(n).value);
    }
}

void TestRuleFile::writtenRulesReadBack()
{
    // A layout written by the editor loads back to exactly the rules it holds.
    TempConfigFolder config;
    // A four-field layout in section 01 with one existing rule, to be replaced by the three rules
    // below.
    const QByteArray layout = "[01]\r\nDESCRIBE=测试\r\nCOUNT=4\r\n1=C,2,0,代码,Code\r\n2=C,2,0,名称,Name\r\n"
                              "3=C,2,0,类型,Kind\r\n4=C,2,0,备注,Note\r\nfieldcheck_0001=\"ALL|1\"\r\n";
    config.write("OFD_22.ini", layout);
    const QString path = config.path() + "OFD_22.ini";

    QList<RuleFile::WorkingRule> rules;
    RuleFile::WorkingRule first;
    first.rule.setCheckConditions({{condition(0, " a b "), condition(2, "x\\y")}, {condition(1, "中文")}});
    // Required fields are compared after loading as the list {3, 1}, so the loader must give them
    // back in that order.
    first.rule.setRequiredFields({3, 1});
    RuleFile::WorkingRule second;
    // A condition on the all-records index with an empty value makes the second rule apply to
    // every record.
    CheckCondition every = condition(fieldcheckitem::allRecordsFieldIndex, QString());
    second.rule.setCheckConditions({{every}});
    second.rule.setRequiredFields({0});
    RuleFile::WorkingRule third;
    third.rule.setCheckConditions({{condition(3, "")}});
    third.rule.setRequiredFields({2});
    rules << first << second << third;
    const QList<unsigned int> keys{0, 2};
    QVERIFY(RuleFile::writeSection(path, "01", rules, &keys).ok);

    QList<ConfigFile<OFDFileDefinition>> configs;
    QHash<QString, int> versions;
    // Loads every layout in the configuration folder; exactly one is expected, the one written
    // above.
    Utils::load_OFDDefinition(configs, versions);
    QCOMPARE(configs.size(), 1);
    const OFDFileDefinition definition = configs.first().definitions.first();
    // The layout must stay usable after the rewrite.
    QVERIFY(definition.getUseAble());
    QCOMPARE(definition.getPrimaryKeyFieldList(), keys);
    const QList<fieldcheckitem> loaded = definition.getFieldcheckList();
    QCOMPARE(loaded.size(), rules.size());
    for (int n = 0; n < rules.size(); ++n) {
        QCOMPARE(loaded.at(n).getRequiredFields(), rules.at(n).rule.getRequiredFields());
        const auto &want = rules.at(n).rule.getCheckConditionsListOverList();
        const auto &got = loaded.at(n).getCheckConditionsListOverList();
        QCOMPARE(got.size(), want.size());
        for (int g = 0; g < want.size(); ++g) {
            QCOMPARE(got.at(g).size(), want.at(g).size());
            for (int c = 0; c < want.at(g).size(); ++c) {
                QCOMPARE(got.at(g).at(c).fieldIndex, want.at(g).at(c).fieldIndex);
                QCOMPARE(got.at(g).at(c).value, want.at(g).at(c).value);
            }
        }
    }
}

void TestRuleFile::refusalsLeaveFileAlone_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("tail");

    const QByteArray good = "[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n";
    // Case missing writes to OFD_2.ini, which does not exist.
    QTest::newRow("missing file") << good << "missing" << "]不存在,请重试...";
    QTest::newRow("no such section") << QByteArray("[H]\r\nA=1\r\n") << "" << "]中未找到该配置的定义,请重试...";
    // The section is found but ends at its own header line, so there is nowhere to put a rule and
    // the update is refused.
    QTest::newRow("section header is the last line") << QByteArray("A=1\r\n[G]\r\n") << ""
                                                     << "]中更新必填字段配置异常,请重试...";
    QTest::newRow("rule without required fields") << good << "bad rule" << "解析规则异常,存在空的必填字段列表,请重试...";
    // Unreadable gives the owner write permission only; read-only gives read permission only.
    QTest::newRow("unreadable file") << good << "unreadable" << "]读取失败,请重试...";
    QTest::newRow("read-only file") << good << "read-only" << "]写入失败,请重试...(无权限修改)";
    // The file-size limit fails the last write, which only the flush before the
    // commit sees, as a full disk would.
    QTest::newRow("file too large") << good << "limit" << "]写入失败,请重试...(文件超过系统允许的大小)";
}

void TestRuleFile::refusalsLeaveFileAlone()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, situation);
    QFETCH(QString, tail);
    // Root ignores these permission bits, so the two permission cases cannot fail for it.
    if ((situation == "unreadable" || situation == "read-only") && ::geteuid() == 0)
        QSKIP("file permissions do not bind root");
    const QString path = dir->filePath("OFD_1.ini");
    QVERIFY(TestFiles::write(path, file));
    QList<RuleFile::WorkingRule> rules;
    RuleFile::WorkingRule rule;
    rule.rule.setCheckConditions({{condition(0, "A")}});
    if (situation != "bad rule")
        rule.rule.setRequiredFields({1});
    rules << rule;
    if (situation == "unreadable")
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    if (situation == "read-only")
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    const QString target = situation == "missing" ? dir->filePath("OFD_2.ini") : path;

    RuleFile::WriteResult result;
    if (situation == "limit") {
        // The limit applies only while it is in scope, around the one call; isActive is checked so
        // the case cannot pass without the limit.
        FileSizeLimit limit(16);
        QVERIFY(limit.isActive());
        result = RuleFile::writeSection(target, "G", rules, nullptr);
    } else {
        result = RuleFile::writeSection(target, "G", rules, nullptr);
    }
    // Permissions are restored before the checks so the file can be read back.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(!result.ok);
    QVERIFY2(result.message.endsWith(tail), qPrintable(result.message));
    // Messages that start with ']' are completed by the prefix and the target path.
    if (tail.startsWith(']'))
        QCOMPARE(result.message, "配置文件[" + target + tail);
    QCOMPARE(TestFiles::read(path), file);
    // Besides the file being unchanged, no new or temporary file may be left in the folder, not
    // even for the missing target.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"OFD_1.ini"});
}

void TestRuleFile::readOnlyFolderKeepsFile()
{
    const QString folder = dir->filePath("config");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/OFD_1.ini";
    const QByteArray file = "[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n";
    QVERIFY(TestFiles::write(path, file));
    // Root ignores folder permissions; an immutable folder binds it too.
    bool immutable = false;
    if (::geteuid() == 0) {
        // The immutable flag is set with chattr, and the test is skipped if that fails.
        immutable = QProcess::execute("chattr", {"+i", folder}) == 0;
        if (!immutable)
            QSKIP("folder permissions do not bind root and the folder cannot be made immutable");
    } else {
        // Read and search but no write on the folder, so no file can be created in it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    RuleFile::WorkingRule rule;
    rule.rule.setCheckConditions({{condition(0, "A")}});
    rule.rule.setRequiredFields({1});
    const RuleFile::WriteResult result = RuleFile::writeSection(path, "G", {rule}, nullptr);
    // The flag and permissions are undone before the checks so the temporary folder can be cleaned
    // up.
    if (immutable)
        QProcess::execute("chattr", {"-i", folder});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!result.ok);
    // The file may be written: the folder, where the new content goes first, is the cause.
    QCOMPARE(result.message, "配置文件[" + path + "]写入失败,请重试...(无权限在所在文件夹" + folder + "中创建文件)");
    QCOMPARE(TestFiles::read(path), file);
    // No temporary file may be left beside the kept file.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"OFD_1.ini"});
}

void TestRuleFile::rewrittenFileKeepsModeAndOwner_data()
{
    QTest::addColumn<int>("mode");
    // Modes to keep across a rewrite; the read-only one is run only as root.
    QTest::newRow("rw-r-----") << 0640;
    QTest::newRow("rw----r--") << 0604;
    QTest::newRow("r--r--r--, rewritten by root") << 0444;
}

void TestRuleFile::rewrittenFileKeepsModeAndOwner()
{
    QFETCH(int, mode);
    const bool root = ::geteuid() == 0;
    // Without owner write permission, a user other than root is refused.
    if (!(mode & 0200) && !root)
        QSKIP("only root may rewrite a read-only file");
    const QString path = dir->filePath("OFD_1.ini");
    QVERIFY(TestFiles::write(path, "[G]\r\nfieldcheck_0001=\"ALL|1\"\r\n"));
    QVERIFY(TestFiles::giveAccess(path, mode));
    RuleFile::WorkingRule rule;
    rule.rule.setCheckConditions({{condition(0, "A")}});
    rule.rule.setRequiredFields({1});

    const RuleFile::WriteResult result = RuleFile::writeSection(path, "G", {rule}, nullptr);
    QVERIFY2(result.ok, qPrintable(result.message));
    // Condition field 0 is written as 1 and required field 1 as 2, giving "1=A|2".
    QCOMPARE(TestFiles::read(path), QByteArray("[G]\r\nfieldcheck_0001=\"1=A|2\"\r\n"));
    // The new content goes to a new file in the folder first, as readOnlyFolderKeepsFile shows, so
    // the mode and owner must be carried over to it.
    QCOMPARE(TestFiles::accessOf(path), TestFiles::givenAccess(mode));
}

QTEST_GUILESS_MAIN(TestRuleFile)
#include "tst_rulefile.moc"
