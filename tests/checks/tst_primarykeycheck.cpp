// The primary-key check without a window: which records conflict, with which
// earlier record, how the key is shown, where the check reports progress, and
// the report it writes.
#include <QtTest>

#include <QBuffer>

#include "checks/primarykeycheck.h"
#include "checks/reportwriter.h"
#include "support/fulldisk.h"
#include "support/recordingprogress.h"

namespace
{
using Keys = QList<QStringList>;

// A flat, comparable copy of a primaryItem's row, earlier row and key, so QCOMPARE can compare
// whole lists and print them.
struct Conflict
{
    int row;
    int conflictRow;
    QString key;
    bool operator==(const Conflict &o) const { return row == o.row && conflictRow == o.conflictRow && key == o.key; }
};
using Conflicts = QList<Conflict>;

// Keeps the order in which run() reported the conflicts, so expected lists must match that order
// too.
Conflicts conflictsOf(const QList<primaryItem> &items)
{
    Conflicts out;
    for (const primaryItem &item : items)
        out << Conflict{item.row, item.conflictRow, item.key};
    return out;
}

// Captures the keys by value, so the reader stays valid after the caller's list goes away; run()
// may only ask for records 0 to keys.size()-1.
PrimaryKeyCheck::KeyReader readerOf(const Keys &keys)
{
    return [keys](int record, QStringList &values) { values = keys.at(record); };
}

} // namespace

// Lets these types serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Conflicts)
Q_DECLARE_METATYPE(primaryItem)

namespace QTest
{
// Makes a failed QCOMPARE print each conflict as (row,conflictRow,key); qstrdup is used because
// QTest frees the returned buffer with delete[].
template <>
char *toString(const Conflicts &conflicts)
{
    QStringList parts;
    for (const Conflict &c : conflicts)
        parts << QStringLiteral("(%1,%2,%3)").arg(c.row).arg(c.conflictRow).arg(c.key);
    return qstrdup(parts.join(' ').toUtf8().constData());
}
} // namespace QTest

class TestPrimaryKeyCheck : public QObject
{
    Q_OBJECT

private slots:
    void keyText_data();
    void keyText();
    void conflicts_data();
    void conflicts();
    void equalHashesAreComparedByValue();
    void progressAndStop();
    void report_data();
    void report();
    void reportProgressAndStop();
    void reportWriteFailure();
};

void TestPrimaryKeyCheck::keyText_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("text");
    QTest::newRow("two values") << QStringList{"A", "B"} << "A-B";
    QTest::newRow("empty value") << QStringList{"", "x"} << "NULL-x";
    QTest::newRow("all empty") << QStringList{"", ""} << "NULL-NULL";
    QTest::newRow("one value") << QStringList{"Z"} << "Z";
    // Dashes inside a value are not escaped, so {"A-B","C"} and {"A","B-C"} both read "A-B-C".
    QTest::newRow("dash inside") << QStringList{"A-B", "C"} << "A-B-C";
}

void TestPrimaryKeyCheck::keyText()
{
    QFETCH(QStringList, values);
    QFETCH(QString, text);
    QCOMPARE(PrimaryKeyCheck::keyText(values), text);
}

void TestPrimaryKeyCheck::conflicts_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<Conflicts>("expected");

    Keys repeated;
    for (int i = 0; i < 20; ++i)
        repeated << QStringList{QString::number(i), "X"};
    repeated[9] = repeated[4];
    repeated[17] = repeated[4];
    // Records 9 and 17 both copy record 4, and both pair with 4; 17 is not paired with 9, so the
    // earlier row is always the first record with that key.
    QTest::newRow("every later record paired with the first")
        << repeated << Conflicts{{9, 4, "4-X"}, {17, 4, "4-X"}};

    QTest::newRow("no conflicts") << Keys{{"1", "a"}, {"1", "b"}, {"2", "a"}} << Conflicts{};
    // Joined by "-" these read alike; as values they differ.
    QTest::newRow("a dash inside a value") << Keys{{"A-B", "C"}, {"A", "B-C"}, {"A-B", "C"}}
                                           << Conflicts{{2, 0, "A-B-C"}};
    // The empty value and the word NULL both display as "NULL-1" but do not conflict; only record
    // 2 matches record 0.
    QTest::newRow("empty and the word NULL") << Keys{{"", "1"}, {"NULL", "1"}, {"", "1"}}
                                             << Conflicts{{2, 0, "NULL-1"}};
    // "AB"+"", "A"+"B" and ""+"AB" concatenate alike, yet none conflict, because keys are compared
    // value by value.
    QTest::newRow("values split differently") << Keys{{"AB", ""}, {"A", "B"}, {"", "AB"}} << Conflicts{};
    QTest::newRow("case and blanks count") << Keys{{"a"}, {"A"}, {"a "}, {"a"}} << Conflicts{{3, 0, "a"}};
    // Record 4 pairs with record 0, not with the nearer repeat at 2.
    QTest::newRow("two keys repeated in turn")
        << Keys{{"1"}, {"2"}, {"1"}, {"2"}, {"1"}} << Conflicts{{2, 0, "1"}, {3, 1, "2"}, {4, 0, "1"}};
    QTest::newRow("non-ASCII values") << Keys{{QString::fromUtf8("张三"), QString::fromUtf8("证券")},
                                              {QString::fromUtf8("张三"), QString::fromUtf8("证卷")},
                                              {QString::fromUtf8("张三"), QString::fromUtf8("证券")}}
                                      << Conflicts{{2, 0, QString::fromUtf8("张三-证券")}};
}

void TestPrimaryKeyCheck::conflicts()
{
    QFETCH(Keys, keys);
    QFETCH(Conflicts, expected);
    PrimaryKeyIndex index;
    QList<primaryItem> found;
    QCOMPARE(PrimaryKeyCheck::run(keys.size(), readerOf(keys), index, found), PrimaryKeyCheck::Outcome::Finished);
    QCOMPARE(conflictsOf(found), expected);
}

void TestPrimaryKeyCheck::equalHashesAreComparedByValue()
{
    // Every key under one hash: only equal values may pair up, and the table
    // grows past its first size on the way.
    const int n = 300;
    QList<QString> keys;
    for (int i = 0; i < n; ++i)
        keys << QString::number(i % 100);
    PrimaryKeyIndex index;
    QList<int> firsts;
    for (int i = 0; i < n; ++i)
        firsts << index.findOrInsert(42, i, [&](int first) { return keys.at(first) == keys.at(i); });
    // Repeats are not stored, so 300 inserts leave 100 entries.
    QCOMPARE(index.size(), 100);
    for (int i = 0; i < n; ++i)
        QCOMPARE(firsts.at(i), i < 100 ? -1 : i % 100);
    index.clear();
    QCOMPARE(index.size(), 0);
    // After clear, even a callback that always answers equal finds nothing, so no entry survives.
    QCOMPARE(index.findOrInsert(42, 7, [](int) { return true; }), -1);
}

void TestPrimaryKeyCheck::progressAndStop()
{
    Keys keys;
    // 2500 records cycle through 500 keys, so records 500 to 2499 conflict: 2000 in all.
    for (int i = 0; i < 2500; ++i)
        keys << QStringList{QString::number(i % 500)};
    PrimaryKeyIndex index;
    QList<primaryItem> found;
    RecordingProgress progress;
    QCOMPARE(PrimaryKeyCheck::run(keys.size(), readerOf(keys), index, found, &progress),
             PrimaryKeyCheck::Outcome::Finished);
    // Progress is reported at the first record, then every 1000 records, then once at the total.
    QCOMPARE(progress.steps, QList<qint64>({1, 1001, 2001, 2500}));
    QCOMPARE(found.size(), 2000);

    // Stopped at the second point (record 1001): what was found so far stays.
    index.clear();
    found.clear();
    RecordingProgress stopping;
    stopping.stopAfter = 1;
    QCOMPARE(PrimaryKeyCheck::run(keys.size(), readerOf(keys), index, found, &stopping),
             PrimaryKeyCheck::Outcome::Cancelled);
    QCOMPARE(stopping.steps, QList<qint64>({1, 1001}));
    // Records 0 to 1000 were checked, and 500 to 1000 of them conflict: 501 items. Record 1000 at
    // the stopping point is checked before the run stops.
    QCOMPARE(found.size(), 1001 - 500);
    QCOMPARE(found.last().row, 1000);
}

void TestPrimaryKeyCheck::report_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<primaryItem>>("conflicts");
    QTest::addColumn<QByteArray>("body");

    // primaryItem takes key, row, then conflictRow. The report prints rows one higher (9 becomes
    // 10, 4 becomes 5).
    const QList<primaryItem> two = {{"A<&>\"B\"-NULL", 9, 4}, {QString::fromUtf8("中-1"), 17, 4}};
    // Type 1 is tab-separated text with CRLF endings; the key's <, &, > and quotes go out
    // unescaped.
    QTest::newRow("text") << 1 << two
                          << QByteArray("主键键值\t数据行号\t冲突行号\r\n"
                                        "A<&>\"B\"-NULL\t10\t5\r\n"
                                        "中-1\t18\t5\r\n");
    QTest::newRow("text, no conflicts") << 1 << QList<primaryItem>() << QByteArray("主键键值\t数据行号\t冲突行号\r\n");
    // Type 0 escapes the key as HTML entities and marks the two row columns with class "number".
    QTest::newRow("HTML") << 0 << two
                          << QByteArray("<table>\r\n<tr><th>主键键值</th><th>数据行号</th><th>冲突行号</th></tr>\r\n"
                                        "<tr><td>A&lt;&amp;&gt;&quot;B&quot;-NULL</td><td class=\"number\">10</td>"
                                        "<td class=\"number\">5</td></tr>\r\n"
                                        "<tr><td>中-1</td><td class=\"number\">18</td>"
                                        "<td class=\"number\">5</td></tr>\r\n"
                                        "</table>\r\n</body>\r\n</html>");
    // With no conflicts, the HTML still gets its header row and closes the table and document.
    QTest::newRow("HTML, no conflicts")
        << 0 << QList<primaryItem>()
        << QByteArray("<table>\r\n<tr><th>主键键值</th><th>数据行号</th><th>冲突行号</th></tr>\r\n"
                      "</table>\r\n</body>\r\n</html>");
}

void TestPrimaryKeyCheck::report()
{
    QFETCH(int, type);
    QFETCH(QList<primaryItem>, conflicts);
    QFETCH(QByteArray, body);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // The number columns decide which cells carry class="number" in HTML.
    ReportWriter writer(&buffer, type, PrimaryKeyCheck::reportNumberColumns());
    QCOMPARE(PrimaryKeyCheck::writeReport(writer, QStringLiteral("R<1>.html"), conflicts),
             PrimaryKeyCheck::Outcome::Finished);
    QByteArray expected = body;
    // The HTML head comes from ReportSkeleton::htmlHead with the report name and is expected right
    // before the table.
    if (type == 0)
        expected.prepend(ReportSkeleton::htmlHead(QStringLiteral("R<1>.html")).toUtf8());
    QCOMPARE(buffer.data(), expected);
    if (type == 0)
        QVERIFY(buffer.data().contains("<title>R&lt;1&gt;.html</title>"));
}

void TestPrimaryKeyCheck::reportProgressAndStop()
{
    QList<primaryItem> conflicts;
    for (int i = 0; i < 2500; ++i)
        conflicts << primaryItem{QString::number(i), i + 1, 0};
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    ReportWriter writer(&buffer, 1);
    RecordingProgress progress;
    // After each progress point everything listed so far is on the device.
    progress.onStep = [&](qint64 done) { QCOMPARE(buffer.data().count('\n'), int(done) + 1); };
    QCOMPARE(PrimaryKeyCheck::writeReport(writer, QString(), conflicts, &progress),
             PrimaryKeyCheck::Outcome::Finished);
    QCOMPARE(progress.steps, QList<qint64>({1, 1001, 2001, 2500}));

    QBuffer second;
    QVERIFY(second.open(QIODevice::WriteOnly));
    ReportWriter stoppedWriter(&second, 0);
    RecordingProgress stopping;
    // Stopping after the third point (2001) leaves rows for keys 0 to 2000.
    stopping.stopAfter = 2;
    QCOMPARE(PrimaryKeyCheck::writeReport(stoppedWriter, QString(), conflicts, &stopping),
             PrimaryKeyCheck::Outcome::Cancelled);
    QCOMPARE(stopping.steps, QList<qint64>({1, 1001, 2001}));
    // A report kept after the stop (the window closing) says where it stopped.
    QVERIFY(second.data().contains("<tr><td>2000</td>"));
    QVERIFY(!second.data().contains("<tr><td>2001</td>"));
    // After a stop, the HTML closes its table, adds a paragraph with the written count (2001) and
    // the total (2500), and then closes the document.
    QVERIFY2(second.data().endsWith(QByteArray("</table>\r\n<p>")
                                    + "报告未完成:写入第2001条冲突记录后任务被终止(共2500条),之后的冲突记录没有写入"
                                    + "</p>\r\n</body>\r\n</html>"),
             second.data().right(200).constData());
}

void TestPrimaryKeyCheck::reportWriteFailure()
{
    QList<primaryItem> conflicts;
    for (int i = 0; i < 3000; ++i)
        conflicts << primaryItem{QStringLiteral("KEY%1").arg(i), i + 1, 0};
    // Each limit, from 0 up to 20000, is smaller than the 3000 rows (about 16 bytes each for the
    // last ones), so each must end in WriteFailed rather than Finished.
    for (const qint64 limit : {qint64(0), qint64(100), qint64(20000)}) {
        FullDisk disk(limit);
        QVERIFY(disk.open(QIODevice::WriteOnly));
        ReportWriter writer(&disk, 1);
        QCOMPARE(PrimaryKeyCheck::writeReport(writer, QString(), conflicts), PrimaryKeyCheck::Outcome::WriteFailed);
    }
}

// Builds a main() without any application object.
QTEST_APPLESS_MAIN(TestPrimaryKeyCheck)
#include "tst_primarykeycheck.moc"
