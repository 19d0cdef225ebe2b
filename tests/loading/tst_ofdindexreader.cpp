// OFD index files: header values by key, the list of entries, the end line.
#include <QtTest>

#include <QTemporaryDir>
#include <QTextCodec>

#include "loading/ofdindexreader.h"

namespace {

const QByteArray Head = "OFDCFIDX\r\n22\r\n98\r\n001\r\n20240102\r\n003\r\n";

} // namespace

class TestOfdIndexReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void headerValues();
    void cannotOpen();
};

void TestOfdIndexReader::reads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("fileend"); // "<none>": no end line stored

    // The statuses are passed as int because the data column is declared as int.
    const int ok = OFDIndexReader::Result::Ok;
    const int invalid = OFDIndexReader::Result::Invalid;
    // The final OFDCFEND is stored under "fileend" and not listed as an entry.
    QTest::newRow("three entries and end line")
        << Head + "A.TXT\r\nB.TXT\r\nC.TXT\r\nOFDCFEND\r\n" << ok << QStringList{"A.TXT", "B.TXT", "C.TXT"}
        << "OFDCFEND";
    // A last line of the end word plus blanks, with no terminator, still counts as the end line
    // and is stored with its blanks.
    QTest::newRow("end line with blanks kept as written")
        << Head + "A.TXT\r\nOFDCFEND  " << ok << QStringList{"A.TXT"} << "OFDCFEND  ";
    // Only the upper-case word ends the list; "ofdcfend" stays an entry and no fileend is stored.
    QTest::newRow("end line in lower case is an entry")
        << Head + "A.TXT\nofdcfend\n" << ok << QStringList{"A.TXT", "ofdcfend"} << "<none>";
    // A last line without a terminator is still an entry.
    QTest::newRow("no end line") << Head + "A.TXT\r\nB.TXT" << ok << QStringList{"A.TXT", "B.TXT"} << "<none>";
    // The end word counts only as the last line; anywhere else it is an entry.
    QTest::newRow("end line not last stays an entry")
        << Head + "OFDCFEND\r\nA.TXT\r\n" << ok << QStringList{"OFDCFEND", "A.TXT"} << "<none>";
    QTest::newRow("header lines only") << Head << ok << QStringList() << "<none>";
    // Two lines are enough for Ok with no entries, while one line (below) is Invalid.
    QTest::newRow("two lines") << QByteArray("OFDCFIDX\r\n22\r\n") << ok << QStringList() << "<none>";
    // A lone CR inside a line is dropped, so "A.\rTXT" is read as "A.TXT".
    QTest::newRow("stray carriage return inside a line")
        << Head + "A.\rTXT\r\n" << ok << QStringList{"A.TXT"} << "<none>";
    QTest::newRow("one line") << QByteArray("OFDCFIDX\r\n") << invalid << QStringList() << "<none>";

    // Lines are bounded as in the data files, counting their terminator.
    const int max = OFDIndexReader::MaxLineBytes;
    const int tooLong = OFDIndexReader::Result::LineTooLong;
    // max-2 bytes plus CRLF make a line of exactly MaxLineBytes.
    const QByteArray longest(max - 2, 'A');
    QTest::newRow("entry at the limit") << Head + longest + "\r\nOFDCFEND\r\n" << ok << QStringList{longest}
                                        << "OFDCFEND";
    // One more byte puts the line one over the limit; the whole read fails and hands back no
    // entries.
    QTest::newRow("entry one byte over") << Head + longest + "A\r\nOFDCFEND\r\n" << tooLong << QStringList()
                                         << "<none>";
    // Without a terminator, MaxLineBytes bytes of data are allowed and max+1 are not, as the next
    // row shows.
    QTest::newRow("last line at the limit, no terminator")
        << Head + QByteArray(max, 'B') << ok << QStringList{QString(max, 'B')} << "<none>";
    QTest::newRow("last line over the limit, no terminator")
        << Head + QByteArray(max + 1, 'B') << tooLong << QStringList() << "<none>";
    // The overlong first line is reported as LineTooLong before any header line is read.
    QTest::newRow("endless first line") << QByteArray(8 * max, 'C') + "\r\n" + Head << tooLong << QStringList()
                                        << "<none>";
    // An empty file is Invalid, like a one-line file.
    QTest::newRow("empty file") << QByteArray() << invalid << QStringList() << "<none>";
}

void TestOfdIndexReader::reads()
{
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(QStringList, entries);
    QFETCH(QString, fileend);
    QTemporaryDir dir;
    // The content alone decides the result; the name only follows the usual index file pattern.
    const QString path = dir.filePath("OFI_98_001_20240102.TXT");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const OFDIndexReader::Result r = OFDIndexReader::read(path, QTextCodec::codecForName("GB18030"));
    QCOMPARE(int(r.status), status);
    if (status == OFDIndexReader::Result::LineTooLong) {
        // Nothing half-read is handed on.
        QVERIFY(r.header.isEmpty());
        QVERIFY(r.entries.isEmpty());
    }
    if (status != OFDIndexReader::Result::Ok)
        return;
    QCOMPARE(r.entries, entries);
    // The "fileend" key is expected to be present exactly when an end line is recognised.
    QCOMPARE(r.header.contains("fileend"), fileend != "<none>");
    if (fileend != "<none>")
        QCOMPARE(r.header.value("fileend"), fileend);
}

void TestOfdIndexReader::headerValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OFI_98_001_20240102.TXT");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // GB18030 text, blanks kept, the count not compared with the entries.
    file.write("OFDCFIDX\r\n22 \r\n98\r\n001\r\n20240102\r\n009\r\n"
               + QTextCodec::codecForName("GB18030")->fromUnicode("基金.TXT") + "\r\nOFDCFEND\r\n");
    file.close();
    // Even with a null codec, the GB18030 entry is expected back as the same Chinese text.
    const OFDIndexReader::Result r = OFDIndexReader::read(path, nullptr);
    QCOMPARE(int(r.status), int(OFDIndexReader::Result::Ok));
    // The version keeps its trailing blank, and the count "009" stays as written though only one
    // entry follows.
    const QHash<QString, QString> expected{{"filebegin", "OFDCFIDX"}, {"version", "22 "}, {"sendcode", "98"},
                                           {"recivecode", "001"},     {"filedate", "20240102"}, {"count", "009"},
                                           {"fileend", "OFDCFEND"}};
    QCOMPARE(r.header, expected);
    QCOMPARE(r.entries, QStringList{"基金.TXT"});
}

void TestOfdIndexReader::cannotOpen()
{
    QTemporaryDir dir;
    const OFDIndexReader::Result r = OFDIndexReader::read(dir.filePath("missing.TXT"), nullptr);
    QCOMPARE(int(r.status), int(OFDIndexReader::Result::OpenFailed));
    // The message names only the file, not the temporary directory path.
    QCOMPARE(OFDIndexReader::openFailedMessage(dir.filePath("missing.TXT")), QString("文件:missing.TXT打开失败,请重试"));
}

QTEST_GUILESS_MAIN(TestOfdIndexReader)
#include "tst_ofdindexreader.moc"
