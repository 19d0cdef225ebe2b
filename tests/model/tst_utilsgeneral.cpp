/*
 * Qt Test cases check the general helpers in Utils and DataText::shown against fixed tables of
 * inputs and expected results. Each data-driven case fills its rows in a _data slot and makes one
 * call per row. The cases cover column letters, number and size formatting, shortened text, the
 * compile date, the spread of row lengths, file times, waiting, and recursive file lists. The
 * file-time cases set TZ through ScopedTimeZone, so each local time maps to a known UTC second.
 * Every case that touches files works inside QTemporaryDir folders, which are removed when the
 * case ends.
 */
#include <QtTest>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <ctime>

#include "model/datatext.h"
#include "model/utils.h"

namespace {

// Sets TZ for the lifetime of the object and restores the previous value.
class ScopedTimeZone
{
public:
    // The old TZ is saved before qputenv overwrites it, and tzset makes the C library's local-time
    // conversions use the new zone from here on.
    explicit ScopedTimeZone(const QByteArray &zone)
    {
        // The value getenv points at may change with the next qputenv, so it is copied into
        // oldValue at once.
        const char *old = std::getenv("TZ");
        hadOld = old != nullptr;
        if (hadOld) {
            oldValue = old;
        }
        qputenv("TZ", zone);
        tzset();
    }
    // Puts back the earlier TZ, or removes it if none was set, and calls tzset again so later
    // cases convert in the machine's own zone.
    ~ScopedTimeZone()
    {
        if (hadOld) {
            qputenv("TZ", oldValue);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    // Tells a TZ that was set to an empty value apart from one that was not set at all.
    bool hadOld = false;
    QByteArray oldValue;
};

// Creates or truncates the file and writes one byte; true only if both the open and the write
// succeed, so a case can QVERIFY its setup.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class TestUtilsGeneral : public QObject
{
    Q_OBJECT

private slots:
    void excelColumn_data();
    void excelColumn();
    void thousandSplit_data();
    void thousandSplit();
    void fileSize_data();
    void fileSize();
    void dataTextShown_data();
    void dataTextShown();
    void compileDateIsAValidPastDate();
    void coefficientOfVariation_data();
    void coefficientOfVariation();
    void updateFileTime_data();
    void updateFileTime();
    void updateFileTimeReportsFailure();
    void sleepWaitsAndKeepsEventsFlowing();
    void fileListsOrderSkipAndSymlinkLoops();
    void fileListsOfMissingOrPlainPaths();
};

// Columns count from zero: 0 is A, 26 is AA, 701 (26 + 26*26 - 1) is ZZ and 702 is AAA; a negative
// column gives an empty string.
void TestUtilsGeneral::excelColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("letters");
    QTest::newRow("first") << 0 << "A";
    QTest::newRow("last single") << 25 << "Z";
    QTest::newRow("first double") << 26 << "AA";
    QTest::newRow("AZ") << 51 << "AZ";
    QTest::newRow("BA") << 52 << "BA";
    QTest::newRow("last double") << 701 << "ZZ";
    QTest::newRow("first triple") << 702 << "AAA";
    QTest::newRow("last xlsx column") << 16383 << "XFD";
    QTest::newRow("negative") << -1 << "";
}

void TestUtilsGeneral::excelColumn()
{
    QFETCH(int, column);
    QFETCH(QString, letters);
    QCOMPARE(Utils::CovertInt2ExcelCol(column), letters);
}

// Commas go every three digits, counted leftward from the decimal point or the end. Digits after
// the point stay as they are, and the sign is not counted, so -100 stays as it is. Blanks around
// the number are trimmed, and leading letters are kept while the digits after them are grouped.
void TestUtilsGeneral::thousandSplit_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("seven digits") << "1234567" << "1,234,567";
    QTest::newRow("three digits") << "123" << "123";
    QTest::newRow("two digits") << "12" << "12";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks around") << "  1000 " << "1,000";
    QTest::newRow("fraction kept") << "1000000.00" << "1,000,000.00";
    QTest::newRow("long fraction untouched") << "1234.56789" << "1,234.56789";
    QTest::newRow("negative three digits") << "-123" << "-123";
    QTest::newRow("negative hundred") << "-100" << "-100";
    QTest::newRow("negative thousand") << "-1000" << "-1,000";
    QTest::newRow("negative six digits") << "-123456" << "-123,456";
    QTest::newRow("negative with fraction") << "-1234.5678" << "-1,234.5678";
    QTest::newRow("only a fraction") << ".12345" << ".12345";
    QTest::newRow("long digit string") << "12345678901234567890" << "12,345,678,901,234,567,890";
    QTest::newRow("positional only") << "ab1234" << "ab1,234";
}

void TestUtilsGeneral::thousandSplit()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(Utils::CovertDoubleQStringWithThousandSplit(input), expected);
}

// Sizes below 1024 show in bytes, below 1048576 in whole KB, and otherwise in whole MB, truncated,
// with thousands separators. For example, 1048575 / 1024 = 1023.999 gives 1,023KB, and 5368709120
// / 1048576 = 5120 gives 5,120MB.
void TestUtilsGeneral::fileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0B";
    QTest::newRow("largest bytes") << qint64(1023) << "1023B";
    QTest::newRow("one KB") << qint64(1024) << "1KB";
    QTest::newRow("largest KB truncates") << qint64(1048575) << "1,023KB";
    QTest::newRow("one MB") << qint64(1048576) << "1MB";
    QTest::newRow("1.46 MB truncates") << qint64(1536000) << "1MB";
    QTest::newRow("five GB") << qint64(5368709120LL) << "5,120MB";
}

void TestUtilsGeneral::fileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(Utils::formatFileSize(bytes), text);
}

// Texts of up to 200 UTF-16 units are shown whole; longer ones keep 200 units plus U+2026. In the
// Chinese row, 199 characters plus "ABC" make 202 units, so "A" is the 200th unit. In the last
// row, the pair would fill units 200 and 201, so the shown text stops at 199 units rather than
// split it.
void TestUtilsGeneral::dataTextShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString a200(200, 'a');
    const QString chinese = QString(199, QChar(0x4E2D));
    const QString pair = QString::fromUcs4(U"\U00020000"); // one character, two UTF-16 units
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("short") << "OFDCFEND" << "OFDCFEND";
    QTest::newRow("exactly the length") << a200 << a200;
    QTest::newRow("one more") << a200 + "b" << a200 + QChar(0x2026);
    QTest::newRow("a long line") << QString(1000000, 'x') << QString(200, 'x') + QChar(0x2026);
    QTest::newRow("Chinese") << chinese + "ABC" << chinese + "A" + QChar(0x2026);
    QTest::newRow("surrogate pair not split") << QString(199, 'a') + pair + "b"
                                              << QString(199, 'a') + QChar(0x2026);
}

void TestUtilsGeneral::dataTextShown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(DataText::shown(text), shown);
}

// Checks only the yyyy-MM-dd form, that the date is valid, and that it lies no more than one day
// past today.
void TestUtilsGeneral::compileDateIsAValidPastDate()
{
    const QString text = Utils::getCompileDate();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(text).hasMatch(), qPrintable(text));
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    QVERIFY(date.isValid());
    QVERIFY(date <= QDate::currentDate().addDays(1));
}

// Each count becomes a row of that many cells, and the expected value is the population standard
// deviation of the counts over their mean. For 2 and 4, the mean is 3 and the deviation is 1,
// giving 1/3; for 1 to 4, the mean is 2.5 and the variance is 1.25. No rows, or a mean of zero,
// must give 0.
void TestUtilsGeneral::coefficientOfVariation_data()
{
    QTest::addColumn<QList<int>>("cellCounts");
    QTest::addColumn<double>("expected");
    QTest::newRow("equal counts") << QList<int>{3, 3, 3} << 0.0;
    QTest::newRow("two and four") << QList<int>{2, 4} << 1.0 / 3.0;
    QTest::newRow("one row") << QList<int>{7} << 0.0;
    QTest::newRow("one to four") << QList<int>{1, 2, 3, 4} << std::sqrt(1.25) / 2.5;
    QTest::newRow("no rows") << QList<int>{} << 0.0;
    QTest::newRow("rows without cells") << QList<int>{0, 0} << 0.0;
}

void TestUtilsGeneral::coefficientOfVariation()
{
    QFETCH(QList<int>, cellCounts);
    QFETCH(double, expected);
    QList<QStringList> rows;
    for (int count : cellCounts) {
        QStringList row;
        for (int i = 0; i < count; ++i) {
            row << QStringLiteral("v");
        }
        rows << row;
    }
    const double result = Utils::CVCcal(rows);
    QVERIFY2(qAbs(result - expected) < 1e-12, qPrintable(QString::number(result, 'g', 17)));
}

// Each local time is read in its row's zone. Berlin in July is UTC+2, so 12:34:56 there is
// 10:34:56 UTC; New York in July is UTC-4, so 12:34:56 there is 16:34:56 UTC. Only whole seconds
// are compared, so the 789 ms play no part.
void TestUtilsGeneral::updateFileTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("localTime");
    QTest::addColumn<qint64>("utcSeconds");
    // POSIX zone rules need no zoneinfo files on the machine.
    const QByteArray berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    const QByteArray newYork("EST5EDT,M3.2.0,M11.1.0");
    QTest::newRow("Berlin summer") << berlin << QDateTime(QDate(2023, 7, 15), QTime(12, 34, 56))
                                   << qint64(1689417296); // 10:34:56 UTC
    QTest::newRow("Berlin winter") << berlin << QDateTime(QDate(2023, 1, 15), QTime(12, 0, 0))
                                   << qint64(1673780400); // 11:00:00 UTC
    QTest::newRow("New York summer, fraction dropped")
        << newYork << QDateTime(QDate(2023, 7, 15), QTime(12, 34, 56, 789)) << qint64(1689438896); // 16:34:56 UTC
    QTest::newRow("UTC") << QByteArray("UTC0") << QDateTime(QDate(2023, 7, 15), QTime(10, 34, 56))
                         << qint64(1689417296);
}

void TestUtilsGeneral::updateFileTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, localTime);
    QFETCH(qint64, utcSeconds);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The Chinese characters and the blank in the name check that such a path reaches the file
    // system as given.
    const QString path = dir.filePath(QStringLiteral("数据 文件.txt"));
    QVERIFY(touch(path));

    // Set after the file is made and kept until the case ends, so UpdateFileTime converts the
    // local time in this zone.
    ScopedTimeZone scoped(zone);
    QVERIFY(Utils::UpdateFileTime(path, localTime));
    const QFileInfo info(path);
    // Both the modified and the last-read time must land on the same UTC second.
    QCOMPARE(info.lastModified().toSecsSinceEpoch(), utcSeconds);
    QCOMPARE(info.lastRead().toSecsSinceEpoch(), utcSeconds);
}

// A missing file, an empty path and an invalid time must each give false; with an invalid time,
// the file's modified time must stay as it was.
void TestUtilsGeneral::updateFileTimeReportsFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDateTime when(QDate(2020, 2, 2), QTime(2, 2, 2));
    QVERIFY(!Utils::UpdateFileTime(dir.filePath(QStringLiteral("missing.txt")), when));
    QVERIFY(!Utils::UpdateFileTime(QString(), when));

    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    QVERIFY(touch(path));
    const qint64 before = QFileInfo(path).lastModified().toSecsSinceEpoch();
    QVERIFY(!Utils::UpdateFileTime(path, QDateTime()));
    QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), before);
}

// The 10 ms timer can only fire while the event loop runs, so fired shows that sleep processes
// events during its 150 ms wait.
void TestUtilsGeneral::sleepWaitsAndKeepsEventsFlowing()
{
    bool fired = false;
    QTimer::singleShot(10, this, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    Utils::sleep(150);
    QVERIFY(clock.elapsed() >= 150);
    QVERIFY2(fired, "events must be processed while waiting");
}

void TestUtilsGeneral::fileListsOrderSkipAndSymlinkLoops()
{
    QTemporaryDir rootDir;
    QTemporaryDir outsideDir;
    QVERIFY(rootDir.isValid() && outsideDir.isValid());
    const QString root = rootDir.path();
    QDir top(root);
    QVERIFY(top.mkpath(QStringLiteral("sub")));
    QVERIFY(top.mkpath(QStringLiteral("Sub2")));
    QVERIFY(top.mkpath(QStringLiteral(".hiddendir")));
    for (const QString &name : {QStringLiteral("b.txt"), QStringLiteral("A.txt"), QStringLiteral("a.OK"),
                                QStringLiteral("c.ok"), QStringLiteral("d.ok.txt"), QStringLiteral(".hidden"),
                                QStringLiteral("sub/x.txt"), QStringLiteral("sub/x.txt.Ok"),
                                QStringLiteral("Sub2/y.dat"), QStringLiteral(".hiddendir/z.txt")}) {
        QVERIFY(touch(root + QLatin1Char('/') + name));
    }
    QVERIFY(touch(outsideDir.filePath(QStringLiteral("e.txt"))));
    // Links back to the top folder (directly and from below) would make a naive walk endless.
    QVERIFY(QFile::link(root, root + QStringLiteral("/loop")));
    QVERIFY(QFile::link(QStringLiteral(".."), root + QStringLiteral("/sub/back")));
    // A link to a folder outside the walk is followed once.
    QVERIFY(QFile::link(outsideDir.path(), root + QStringLiteral("/ext")));

    const QString p = root + QLatin1Char('/');
    const QStringList all{p + "Sub2/y.dat", p + "ext/e.txt",  p + "sub/x.txt", p + "sub/x.txt.Ok",
                          p + "A.txt",      p + "a.OK",       p + "b.txt",     p + "c.ok",
                          p + "d.ok.txt"};
    QStringList listed;
    Utils::getFileListFromDir(root, &listed);
    QCOMPARE(listed, all);

    const QStringList withoutOk{p + "Sub2/y.dat", p + "ext/e.txt", p + "sub/x.txt", p + "A.txt", p + "b.txt",
                                p + "d.ok.txt"};
    listed.clear();
    Utils::getFileListFromDirSkipOkfile(root, &listed);
    QCOMPARE(listed, withoutOk);

    // A trailing slash on the folder gives the same paths.
    listed = QStringList{QStringLiteral("kept")};
    Utils::getFileListFromDir(root + QLatin1Char('/'), &listed);
    QCOMPARE(listed, QStringList{QStringLiteral("kept")} + all);
}

// A missing folder, a plain file and an empty path each add nothing, and the list's earlier entry
// is kept.
void TestUtilsGeneral::fileListsOfMissingOrPlainPaths()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("plain.txt"));
    QVERIFY(touch(file));
    QStringList listed{QStringLiteral("kept")};
    Utils::getFileListFromDir(dir.filePath(QStringLiteral("missing")), &listed);
    Utils::getFileListFromDir(file, &listed);
    Utils::getFileListFromDirSkipOkfile(QString(), &listed);
    QCOMPARE(listed, QStringList{QStringLiteral("kept")});
}

QTEST_GUILESS_MAIN(TestUtilsGeneral)
#include "tst_utilsgeneral.moc"
