// The rows of the OFD header editor and the take-over of the edited lines.
#include <QtTest>

#include <QTextCodec>

#include "editing/headerfooterlines.h"

namespace
{
// Tests HeaderFooterLines, the helper behind the OFD header editor. headerRows turns the header
// lines and the field descriptions into table rows of line number, text and description, and
// footerRow does the same for the end line. takeOver compares the edited rows with the file's own
// lines and returns an outcome with the header and footer to keep, and message turns that result
// into the status text. The tests start from a fourteen-line header (ten fixed lines, three field
// names and the record count) and change one line at a time.
QStringList ofdHeader()
{
    return {"OFDCFDAT", "22", "AAA", "CCC", "20240105", "000", "07", "AAA", "CCC", "3",
            "FundCode", "NAV", "Memo", "00000003"};
}

// takeOver checks edited lines against this codec; the last takeOver row relies on a lone
// surrogate such as U+DC00 having no GB18030 form.
QTextCodec *gb18030() { return QTextCodec::codecForName("GB18030"); }

// The list comes in by value, so each row gets its own changed copy and the fixture header stays
// as it is.
QStringList with(QStringList lines, int index, const QString &text)
{
    lines[index] = text;
    return lines;
}
} // namespace

// Needed so QTest::addColumn and QFETCH can carry the Outcome enum.
Q_DECLARE_METATYPE(HeaderFooterLines::Outcome)

class TestHeaderFooterLines : public QObject
{
    Q_OBJECT

private slots:
    void rowsOfAnOfdHeader();
    void rowsOfAShortHeader();
    void footerRow();
    void takeOver_data();
    void takeOver();
};

void TestHeaderFooterLines::rowsOfAnOfdHeader()
{
    const QList<QStringList> rows =
        HeaderFooterLines::headerRows(ofdHeader(), {QStringLiteral("基金代码"), QStringLiteral("基金净值"), QStringLiteral("备注")});
    QCOMPARE(rows.size(), 14);
    QCOMPARE(rows.at(0), (QStringList{"1", "OFDCFDAT", QStringLiteral("文件标识")}));
    QCOMPARE(rows.at(4), (QStringList{"5", "20240105", QStringLiteral("日期")}));
    QCOMPARE(rows.at(9), (QStringList{"10", "3", QStringLiteral("字段数")}));
    QCOMPARE(rows.at(10), (QStringList{"11", "FundCode", QStringLiteral("基金代码")}));
    QCOMPARE(rows.at(12), (QStringList{"13", "Memo", QStringLiteral("备注")}));
    QCOMPARE(rows.at(13), (QStringList{"14", "00000003", QStringLiteral("文件记录数")}));
}

void TestHeaderFooterLines::rowsOfAShortHeader()
{
    // Ten rows always, empty when the header is short; field lines beyond the layout
    // have no description.
    const QList<QStringList> rows = HeaderFooterLines::headerRows({"OFDCFDAT", "22"}, {});
    QCOMPARE(rows.size(), 10);
    QCOMPARE(rows.at(0), (QStringList{"1", QString(), QStringLiteral("文件标识")}));
    // With only one description given, the second field line (row index 11) gets an empty
    // description.
    QCOMPARE(HeaderFooterLines::headerRows(ofdHeader(), {QStringLiteral("基金代码")}).at(11).at(2), QString());
}

void TestHeaderFooterLines::footerRow()
{
    // The caller supplies the line number: 14 header lines plus 3 records put the end line at 18.
    QCOMPARE(HeaderFooterLines::footerRow("OFDCFEND", 18), (QStringList{"18", "OFDCFEND", QStringLiteral("文件结束标识")}));
    QCOMPARE(HeaderFooterLines::footerRow(QString(), 18),
             (QStringList{"18", "OFDCFEND", QStringLiteral("文件结束标识缺失,自动设置为OFDCFEND")}));
}

void TestHeaderFooterLines::takeOver_data()
{
    QTest::addColumn<QString>("footerLine");
    QTest::addColumn<QStringList>("editedHeader");
    QTest::addColumn<QStringList>("editedFooter");
    QTest::addColumn<HeaderFooterLines::Outcome>("outcome");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("message");
    using O = HeaderFooterLines::Outcome;
    const QStringList h = ofdHeader();
    const QStringList end{"OFDCFEND"};

    QTest::newRow("nothing changed") << "OFDCFEND" << h << end << O::Unchanged << h << "OFDCFEND"
                                     << QStringLiteral("文件头文件尾未修改...");
    QTest::newRow("the date line") << "OFDCFEND" << with(h, 4, "20240106") << end << O::Changed
                                   << with(h, 4, "20240106") << "OFDCFEND" << QStringLiteral("已修改文件头文件尾,请保存文件!");
    QTest::newRow("a cleared line") << "OFDCFEND" << with(h, 2, "") << end << O::Changed << with(h, 2, "") << "OFDCFEND"
                                    << QStringLiteral("已修改文件头文件尾,请保存文件!");
    // Even with unchanged rows, an empty end line is filled in as OFDCFEND, so the outcome is
    // Changed.
    QTest::newRow("missing end line set") << "" << h << end << O::Changed << h << "OFDCFEND"
                                          << QStringLiteral("已修改文件头文件尾,请保存文件!");
    // With no trailer rows, the file's own end line is kept and nothing counts as changed.
    QTest::newRow("no trailer rows keep the end line") << "OFDCFEND" << h << QStringList() << O::Unchanged << h
                                                       << "OFDCFEND" << QStringLiteral("文件头文件尾未修改...");
    // Ten edited lines against fourteen is refused; header and footer are then not compared.
    QTest::newRow("another line count") << "OFDCFEND" << QStringList(h.mid(0, 10)) << end << O::WrongLineCount << QStringList()
                                        << QString() << QStringLiteral("文件头读取异常,跳过更新文件头文件尾");
    // In "2024\n0106" the line feed is the fifth character, which the message reports.
    QTest::newRow("a line break splits a line") << "OFDCFEND" << with(h, 4, "2024\n0106") << end << O::Unstorable
                                                << QStringList() << QString()
                                                << QStringLiteral("第5行的内容含有换行符(第5个字符),保存后的文件将无法读回同样的记录,跳过更新文件头文件尾");
    QTest::newRow("a character GB18030 cannot hold")
        << "OFDCFEND" << h << QStringList{QString("OFDCFEND") + QChar(0xDC00)} << O::Unencodable << QStringList()
        << QString() << QStringLiteral("第18行的内容含有GB18030编码无法保存的字符,跳过更新文件头文件尾");
}

void TestHeaderFooterLines::takeOver()
{
    QFETCH(QString, footerLine);
    QFETCH(QStringList, editedHeader);
    QFETCH(QStringList, editedFooter);
    QFETCH(HeaderFooterLines::Outcome, outcome);
    QFETCH(QStringList, header);
    QFETCH(QString, footer);
    QFETCH(QString, message);
    // The 18 here becomes the line number that an unencodable footer is reported under.
    const HeaderFooterLines::TakeOver result =
        HeaderFooterLines::takeOver(ofdHeader(), footerLine, 18, editedHeader, editedFooter, gb18030());
    QCOMPARE(result.outcome, outcome);
    if (outcome == HeaderFooterLines::Outcome::Changed || outcome == HeaderFooterLines::Outcome::Unchanged) {
        QCOMPARE(result.header, header);
        QCOMPARE(result.footer, footer);
    }
    // The encoding name is passed in so the unencodable message can name it.
    QCOMPARE(HeaderFooterLines::message(result, QStringLiteral("GB18030")), message);
}

QTEST_APPLESS_MAIN(TestHeaderFooterLines)
#include "tst_headerfooterlines.moc"
