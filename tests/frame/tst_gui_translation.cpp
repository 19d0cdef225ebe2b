/*
 * Checks that Qt's own Chinese translation, loaded from compiled-in resources, turns the texts of
 * standard dialog buttons into Chinese, and that the application's images are present in the
 * resource tree. Each button row installs a QTranslator and builds a QDialogButtonBox, then
 * removes the translator and builds another box to show the text came from it.
 */
#include <QDialogButtonBox>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

// The program installs Qt's Chinese texts from the compiled-in resources; the
// resources live in a static library, so they are registered explicitly.
class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void standardTextsBecomeChinese_data();
    void standardTextsBecomeChinese();
    void imagesAreCompiledIn_data();
    void imagesAreCompiledIn();
};

void TestTranslation::standardTextsBecomeChinese_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << QStringLiteral("确定");
    // The Yes text keeps its mnemonic marker.
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("是(&Y)");
    QTest::newRow("Close") << int(QDialogButtonBox::Close) << QStringLiteral("关闭");
}

void TestTranslation::standardTextsBecomeChinese()
{
    QFETCH(int, button);
    QFETCH(QString, text);

    QTranslator translator;
    // This resource path is reachable only after the registration in initTestCase.
    QVERIFY(translator.load(QStringLiteral(":/qm/qt_zh_CN.qm")));
    QVERIFY(!translator.isEmpty());
    QVERIFY(QCoreApplication::installTranslator(&translator));

    // Button texts are set when the box is built, so the box must come after the install.
    QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
    QCOMPARE(box.button(QDialogButtonBox::StandardButton(button))->text(), text);

    // Removing the translator before building a second box shows the Chinese came from this file
    // rather than from the system locale.
    QCoreApplication::removeTranslator(&translator);
    QDialogButtonBox english{QDialogButtonBox::StandardButtons(button)};
    QVERIFY(english.button(QDialogButtonBox::StandardButton(button))->text() != text);
}

void TestTranslation::imagesAreCompiledIn_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("ico") << QStringLiteral(":/res/icon.ico");
    QTest::newRow("png") << QStringLiteral(":/res/icon.png");
    QTest::newRow("author") << QStringLiteral(":/res/author.jpg");
}

void TestTranslation::imagesAreCompiledIn()
{
    QFETCH(QString, path);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    // Every image must decode to at least 32 by 32 pixels and must also load as an icon.
    QVERIFY(image.width() >= 32 && image.height() >= 32);
    QVERIFY(!QIcon(path).isNull());
}

QTEST_MAIN(TestTranslation)
#include "tst_gui_translation.moc"
