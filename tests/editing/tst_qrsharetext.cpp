// The text a QR code shares for a selection of the table, its limits and
// refusals, and the symbol, read back by a real scanner (zbarimg).
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "editing/qrsharetext.h"
#include "support/externaltool.h"

using QrShareText::Range;
using QrShareText::Refusal;

Q_DECLARE_METATYPE(QList<Range>)
Q_DECLARE_METATYPE(Refusal)

namespace
{
// A table of 20 rows x 130 columns: headers "H<c>", cells "r<r>c<c>" except where
// `cells` says otherwise (an entry of "<none>" has no item). Records decode to the
// values of `values` where given, else to "v<r>.<c>"; column 5 is numeric.
struct Grid
{
    QHash<QPair<int, int>, QString> cells;
    QHash<QPair<int, int>, QString> values;
    int recordLength = 130;

    QrShareText::Source source() const
    {
        QrShareText::Source s;
        s.headerText = [](int c) { return QStringLiteral("H%1").arg(c); };
        s.cellText = [this](int r, int c, QString *text) {
            const QString v = cells.value({r, c}, QStringLiteral("r%1c%2").arg(r).arg(c));
            if (v == QLatin1String("<none>"))
                return false;
            *text = v;
            return true;
        };
        s.fieldValue = [this](int r, int c) { return values.value({r, c}, QStringLiteral("v%1.%2").arg(r).arg(c)); };
        s.recordValues = [this](int r) {
            QStringList list;
            for (int c = 0; c < recordLength; ++c)
                list << values.value({r, c}, QStringLiteral("v%1.%2").arg(r).arg(c));
            return list;
        };
        s.isNumeric = [](int c) { return c == 5; };
        return s;
    }
};

} // namespace

Q_DECLARE_METATYPE(Grid)

namespace
{
Range range(int top, int left, int bottom, int right)
{
    Range r;
    r.top = top;
    r.left = left;
    r.bottom = bottom;
    r.right = right;
    return r;
}

const QString kTooMany = QStringLiteral("数据太多了,生成二维码的数据限制最多120个单元格且不大于2300字节");
const QString kBlank = QStringLiteral("没有有效数据可供生成二维码,数据为空或者全是空格!!!");
} // namespace

class TestQrShareText : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void byteLimit_data();
    void byteLimit();
    void symbolScansAsTheText_data();
    void symbolScansAsTheText();
    void textTooLongForASymbol_data();
    void textTooLongForASymbol();
};

void TestQrShareText::text_data()
{
    QTest::addColumn<QList<Range>>("ranges");
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");

    Grid plain;
    QTest::newRow("one cell") << QList<Range>{range(0, 0, 0, 0)} << plain << "r0c0" << QString();
    Grid a1;
    a1.cells[{2, 3}] = QStringLiteral("A1");
    QTest::newRow("one cell A1") << QList<Range>{range(2, 3, 2, 3)} << a1 << "A1" << QString();
    Grid noItem;
    noItem.cells[{0, 0}] = QStringLiteral("<none>");
    QTest::newRow("one cell without item") << QList<Range>{range(0, 0, 0, 0)} << noItem << QString() << kBlank;

    // One record: a line per column; an empty but rendered cell still gets the blank,
    // a cell without item gets none.
    Grid row;
    row.cells[{0, 1}] = QStringLiteral("a");
    row.cells[{0, 2}] = QString();
    row.cells[{0, 3}] = QStringLiteral("c");
    row.cells[{0, 4}] = QStringLiteral("<none>");
    QTest::newRow("one record") << QList<Range>{range(0, 1, 0, 4)} << row << "H1 a\r\nH2 \r\nH3 c\r\nH4" << QString();

    QTest::newRow("120 columns of one row") << QList<Range>{range(0, 0, 0, 119)} << plain << "*" << QString();
    QTest::newRow("121 columns of one row") << QList<Range>{range(0, 0, 0, 120)} << plain << QString() << kTooMany;
    QTest::newRow("12 rows x 10 columns") << QList<Range>{range(0, 0, 11, 9)} << plain << "*" << QString();
    QTest::newRow("11 rows x 11 columns") << QList<Range>{range(0, 0, 10, 10)} << plain << QString() << kTooMany;

    // One column of several records: decoded values, numbers with thousands
    // separators, no line for an empty value.
    Grid numbers;
    for (int r = 0; r < 10; ++r)
        numbers.values[{r, 5}] = QStringLiteral("1234567.89");
    QString tenLines;
    for (int r = 0; r < 10; ++r)
        tenLines += (r ? "\r\n" : "") + QStringLiteral("1,234,567.89");
    QTest::newRow("numeric column") << QList<Range>{range(0, 5, 9, 5)} << numbers << tenLines << QString();
    Grid gap;
    gap.values[{1, 2}] = QString();
    QTest::newRow("empty value in a column") << QList<Range>{range(0, 2, 2, 2)} << gap << "v0.2\r\nv2.2" << QString();

    // A block: a title line, then the values of each record, numbers formatted.
    Grid block;
    block.values[{3, 5}] = QStringLiteral("-1000.5");
    block.values[{4, 4}] = QString();
    QTest::newRow("block") << QList<Range>{range(3, 4, 4, 5)} << block << "H4 H5\r\nv3.4 -1,000.5\r\n v4.5" << QString();
    // A record shorter than the block ends its line at its last value.
    Grid shortRecord;
    shortRecord.recordLength = 2;
    QTest::newRow("short records") << QList<Range>{range(0, 0, 1, 3)} << shortRecord
                                   << "H0 H1 H2 H3\r\nv0.0 v0.1\r\nv1.0 v1.1" << QString();

    Grid blanks;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            blanks.cells[{r, c}] = QStringLiteral("  ");
            blanks.values[{r, c}] = QString();
        }
    QTest::newRow("blank cell") << QList<Range>{range(0, 0, 0, 0)} << blanks << QString() << kBlank;
    QTest::newRow("blank column") << QList<Range>{range(0, 0, 2, 0)} << blanks << QString() << kBlank;
    QTest::newRow("nothing selected") << QList<Range>() << plain << QString() << kBlank;
    QTest::newRow("two ranges: the first counts")
        << QList<Range>{range(1, 1, 1, 1), range(5, 5, 5, 5)} << plain << "r1c1" << QString();
}

void TestQrShareText::text()
{
    QFETCH(QList<Range>, ranges);
    QFETCH(Grid, grid);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    const QrShareText::Text text = QrShareText::build(ranges, grid.source());
    QCOMPARE(QrShareText::refusalMessage(text), message);
    QCOMPARE(text.refusal == Refusal::None, message.isEmpty());
    if (expected != QLatin1String("*") && message.isEmpty())
        QCOMPARE(text.text, expected);
    if (message.isEmpty())
        QCOMPARE(text.bytes, text.text.toUtf8().size());
}

void TestQrShareText::byteLimit_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("2300 bytes") << QString(766, QChar(0x91D1)) + QStringLiteral("ab") << QString();
    QTest::newRow("2301 bytes (767 Chinese characters)")
        << QString(767, QChar(0x91D1))
        << QStringLiteral("数据太多了,生成二维码的数据限制最多120个单元格且不大于2300字节,当前2301字节");
}

void TestQrShareText::byteLimit()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    Grid grid;
    grid.cells[{0, 0}] = value;
    const QrShareText::Text text = QrShareText::build({range(0, 0, 0, 0)}, grid.source());
    QCOMPARE(QrShareText::refusalMessage(text), message);
    // The longest text accepted still makes a symbol.
    if (message.isEmpty())
        QVERIFY(!QrShareText::symbolImage(text.text).isNull());
}

void TestQrShareText::symbolScansAsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modules"); // the symbol's width
    // ASCII goes as before: digits in the numeric mode (22 of them fit the
    // smallest symbol, as bytes they would not).
    QTest::newRow("A1") << QStringLiteral("A1") << 21;
    QTest::newRow("digits") << QStringLiteral("0012345678901234567890") << 21;
    QTest::newRow("ASCII with a NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << 21;
    // Other text carries the mark of UTF-8: a reader that guesses reads café as
    // "caf矇" and Chinese as Japanese without it.
    QTest::newRow("café") << QString::fromUtf8("café") << 21;
    QTest::newRow("accents") << QString::fromUtf8("Ünïcödé ß") << 25;
    QTest::newRow("a short Chinese value") << QStringLiteral("基金甲") << 21;
    QTest::newRow("Chinese lines") << QStringLiteral("H1 基金甲\r\nH2 \r\n金额 1,234,567.89") << 29;
    QTest::newRow("2300 bytes") << QString(766, QChar(0x91D1)) + QStringLiteral("ab") << 177;
}

// Read back as a user's reader reads it (its text), and as bytes.
void TestQrShareText::symbolScansAsTheText()
{
    if (!ExternalTool::available(QStringLiteral("zbarimg")))
        QSKIP("zbarimg is not installed (scripts/install-deps.sh installs zbar-tools)");
    QFETCH(QString, text);
    QFETCH(int, modules);
    QString error;
    const QImage symbol = QrShareText::symbolImage(text, &error);
    QVERIFY(!symbol.isNull());
    QVERIFY(error.isEmpty());
    QCOMPARE(symbol.width(), modules);
    QCOMPARE(symbol.height(), modules);
    for (int y = 0; y < symbol.height(); ++y)
        for (int x = 0; x < symbol.width(); ++x)
            QVERIFY(symbol.pixel(x, y) == 0xFF000000u || symbol.pixel(x, y) == 0xFFFFFFFFu);

    // Scaled as the window scales it, with the light margin a scanner needs around it.
    const int scale = qMax(1, 400 / symbol.width());
    QImage page(symbol.width() * scale + 80, symbol.height() * scale + 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(40, 40, symbol.scaled(symbol.size() * scale, Qt::KeepAspectRatio, Qt::FastTransformation));
    painter.end();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("code.png"));
    QVERIFY(page.save(png, "PNG"));
    auto scan = [&png](const QStringList &options) {
        const ExternalTool::Result result =
            ExternalTool::run(QStringLiteral("zbarimg"), QStringList{"--quiet", "--raw"} + options + QStringList{png});
        QByteArray out = result.ok() ? result.out : QByteArray("failed: ") + result.err;
        if (out.endsWith('\n'))
            out.chop(1);
        return out;
    };
    // zbarimg reads a NUL as the end of its text; the bytes hold it.
    if (!text.contains(QChar(0)))
        QCOMPARE(QString::fromUtf8(scan({})), text);
    QCOMPARE(scan({"-Sbinary"}), text.toUtf8());
}

// The symbol holds at most 2331 bytes (the largest, at medium correction); the
// mark of UTF-8 takes 12 bits of that room. A text beyond it is refused in words,
// as the command refuses texts beyond 2300 bytes first.
void TestQrShareText::textTooLongForASymbol_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    const QString e = QString::fromUtf8("é"); // two bytes in UTF-8
    QTest::newRow("ASCII, 2331 bytes") << QString(2331, QLatin1Char('x')) << true;
    QTest::newRow("ASCII, 2332 bytes") << QString(2332, QLatin1Char('x')) << false;
    QTest::newRow("UTF-8, 2330 bytes") << e.repeated(1165) << true;
    QTest::newRow("UTF-8, 2331 bytes") << e.repeated(1165) + QLatin1Char('x') << false;
    QTest::newRow("3000 bytes and a Chinese character") << QString(3000, QLatin1Char('x')) + QChar(0x91D1) << false;
}

void TestQrShareText::textTooLongForASymbol()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QString error;
    const QImage symbol = QrShareText::symbolImage(text, &error);
    QCOMPARE(symbol.isNull(), !fits);
    QCOMPARE(error, fits ? QString() : QStringLiteral("数据太多了,无法生成二维码"));
    if (fits)
        QCOMPARE(symbol.width(), 177);
}

QTEST_GUILESS_MAIN(TestQrShareText)
#include "tst_qrsharetext.moc"
