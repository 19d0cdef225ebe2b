/*
 * Tests MainWindow::checkRowFieldResult against the rules of whichever kind of file is open. Each
 * row opens one kind with the same rule, field 2 required when field 1 is "A", and layout
 * descriptions that name the kind. It then checks a row with "A" and an empty second value against
 * a failure map that already holds "旧" for column 1. For OFD, CSV and FIXED the new message is
 * appended after the old text. For an index file, a DBF table or no file, the map is left as it
 * was.
 */
#include <QtTest>

#include "frame/mainwindow.h"
#include "frame/modalrunner.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace
{
// Field 1 must be filled when field 0 is "A".
QList<fieldcheckitem> rules()
{
    // Condition: field index 0 equals "A"; required: field index 1.
    return {TestLayouts::rule({{TestLayouts::condition(0, QStringLiteral("A"))}}, {1})};
}

// Two fields of one character, described with the prefix.
QList<TestLayouts::Field> fields(const QString &prefix)
{
    // Each field is one byte of type C. The descriptions prefix+"1" and prefix+"2" appear in the
    // rule message, e.g. "OFD字段1=A时,OFD字段2是必填字段".
    return {{"C", 1, 0, "F1", prefix + "1"}, {"C", 1, 0, "F2", prefix + "2"}};
}

using Failures = QMap<int, QString>;
} // namespace

class TestCheckRowFieldResult : public QObject
{
    Q_OBJECT

private slots:
    void rulesOfTheOpenFileKind_data();
    void rulesOfTheOpenFileKind();
};

void TestCheckRowFieldResult::rulesOfTheOpenFileKind_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("separatorKind");
    // separatorKind picks the joiner for the appended message: in the expected maps 0 gives CRLF
    // and 1 a semicolon.
    QTest::addColumn<Failures>("expected");

    // The map the check starts with, expected back unchanged where no rules apply.
    const Failures old{{1, "旧"}};
    QTest::newRow("OFD") << 1 << 0 << Failures{{1, "旧\r\nOFD字段1=A时,OFD字段2是必填字段"}};
    QTest::newRow("CSV") << 2 << 1 << Failures{{1, "旧;CSV字段1=A时,CSV字段2是必填字段"}};
    QTest::newRow("FIXED") << 3 << 0 << Failures{{1, "旧\r\nFIXED字段1=A时,FIXED字段2是必填字段"}};
    QTest::newRow("index file") << 0 << 0 << old;
    QTest::newRow("DBF table") << 4 << 0 << old;
    QTest::newRow("no file") << -1 << 0 << old;
}

void TestCheckRowFieldResult::rulesOfTheOpenFileKind()
{
    QFETCH(int, fileType);
    QFETCH(int, separatorKind);

    // A local fixture per row; this class has no init or cleanup.
    WindowFixture::Options options;
    options.show = false;
    WindowFixture window(options);
    QVERIFY(window.isValid());
    MainWindow &w = *window.get();

    // Every layout carries the same rule with its own descriptions, so the
    // message tells which layout was used.
    const QList<QByteArray> records{"A "};
    switch (fileType) {
    case 1:
        window.openOfd(TestLayouts::ofd(fields(QStringLiteral("OFD字段")), rules()), records);
        break;
    case 2:
        // CSV takes its descriptions through the layout and the record "A," leaves the second
        // value empty.
        window.openCsv(TestLayouts::csv({QStringLiteral("CSV字段1"), QStringLiteral("CSV字段2")}, rules()),
                       {QStringLiteral("a"), QStringLiteral("b")}, QList<QByteArray>{"A,"});
        break;
    case 3:
        window.openFixed(TestLayouts::fixed(fields(QStringLiteral("FIXED字段")), 0, QStringLiteral("GB18030"), rules()),
                         records);
        break;
    case 4:
        ModalRunner::setDialogHandler([](QDialog *) { return 0; });
        window.openFile(QStringLiteral(TAV_SOURCE_DIR "/tests/model/fixtures/dbf/nocp.dbf"));
        break;
    case 0:
        window.openIndex({}, {QStringLiteral("OFD_1.TXT")});
        break;
    default:
        break;
    }
    QCOMPARE(w.currentOpenFileType, fileType);

    // The row passed in is checked as given, independent of the loaded records; the loaded file
    // only decides which rules apply.
    QStringList row{QStringLiteral("A"), QString()};
    Failures failures{{1, QStringLiteral("旧")}};
    w.checkRowFieldResult(row, failures, separatorKind);
    QTEST(failures, "expected");
}

QTEST_MAIN(TestCheckRowFieldResult)
#include "tst_gui_checkrowfieldresult.moc"
