// Texts shown whole at every font size: the labels and buttons of the information
// frame and the tool row, the preferences dialog, the borders of the two frames
// after the preferences are applied, and the cause column of the reasons tables
// at the default window size.
#include <algorithm>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

#include "frame/appsettings.h"
#include "frame/dialogpreference.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "frame/plaintext.h"
#include "loading/reasonscolumns.h"
#include "model/utils.h"
#include "support/windowfixture.h"

namespace
{

// Why a widget does not show its text whole; empty when it does.
QString clipped(QWidget *widget)
{
    const QString name = widget->objectName();
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                return name + QStringLiteral(": wrapped text taller than the label");
        } else if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width()) {
            return name + QStringLiteral(": text wider than the label");
        }
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        // The button's frame and margins take a few pixels on each side.
        if (button->fontMetrics().horizontalAdvance(button->text()) + 6 > button->width())
            return name + QStringLiteral(": text wider than the button");
    } else if (qobject_cast<QFontComboBox *>(widget)) {
        // Shows a family name of any length; its width is its own.
    } else if (qobject_cast<QComboBox *>(widget) || qobject_cast<QCheckBox *>(widget)) {
        if (widget->sizeHint().width() > widget->width())
            return name + QStringLiteral(": widest entry wider than the chooser");
    }
    return QString();
}

// The widgets of a row must show their texts, not overlap and stay within `right`.
void checkRow(QList<QWidget *> row, int right)
{
    std::sort(row.begin(), row.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    for (int i = 0; i < row.size(); ++i) {
        QWidget *widget = row.at(i);
        widget->ensurePolished();
        const QString fault = clipped(widget);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // A label reaches as far as its text (captions may be wider than their text).
        auto *label = qobject_cast<QLabel *>(widget);
        const int end = label && !label->wordWrap() ? widget->x() + label->sizeHint().width() - 1
                                                    : widget->geometry().right();
        if (i + 1 < row.size())
            QVERIFY2(end < row.at(i + 1)->x(),
                     qPrintable(widget->objectName() + QStringLiteral(" overlaps ") + row.at(i + 1)->objectName()));
        QVERIFY2(end < right, qPrintable(widget->objectName()));
    }
}

// A frame's border: the pixel in the middle of its left edge has the border's grey.
bool hasLeftBorder(QFrame *frame)
{
    const QImage image = frame->grab().toImage();
    return image.pixelColor(0, image.height() / 2) == QColor(198, 198, 198);
}

const QByteArray kLongDescription = QByteArray("开放式基金交易类申请确认明细记录文件") + "(含基金转换、非交易过户、份额冻结解冻与强制调增调减等全部业务类型)";

QByteArray ofdFile(const QByteArray &version, const QByteArray &record)
{
    return "OFDCFDAT\r\n" + version + "\r\nAAA\r\nCCC\r\n20240105\r\n000\r\n07\r\nAAA\r\nCCC\r\n2\r\n"
           "FundCode\r\nNAV\r\n00000001\r\n" + record + "\r\nOFDCFEND\r\n";
}

} // namespace

class TestClippedTexts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void formRowsShowTheirTexts_data();
    void formRowsShowTheirTexts();
    void preferencesShowTheirTexts_data();
    void preferencesShowTheirTexts();
    void preferencesKeepTheFrameBorders();
    void infoBoxesShowTheStartOfTheirValues();
    void reasonsTableShowsTheCause_data();
    void reasonsTableShowsTheCause();
};

void TestClippedTexts::cleanup()
{
    ModalRunner::reset();
    fontSizeStand = SettingsFile::fontSizeStyle(0);
}

void TestClippedTexts::formRowsShowTheirTexts_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::newRow("standard") << 0;
    QTest::newRow("larger") << 1;
    QTest::newRow("largest") << 2;
}

void TestClippedTexts::formRowsShowTheirTexts()
{
    QFETCH(int, fontSize);
    WindowFixture::Options options;
    options.settings = {{QStringLiteral("standfontsize"), QString::number(fontSize)}};
    options.size = QSize(960, 600);
    WindowFixture window(options);
    QVERIFY(window.isValid());
    const Ui_MainWindow &f = *window->ui;

    // Within the width the frames have in a window of the smallest width.
    const int right = 960 - 6;
    checkRow({f.currentOpenFilePathLineText, f.pushButtonOpenFile}, right);
    checkRow({f.labelSendCode, f.lineEditSendCode, f.labelSendInfo, f.lineEditSenfInfo, f.labelRecCode,
              f.lineEditRecCode, f.labeTRecInfo, f.lineEditRecInfo},
             right);
    checkRow({f.labelUseIni, f.lineEditUseIni, f.labelFileType, f.lineEditFileType, f.labelFileDescribe,
              f.lineEditFileDescribe, f.labelFileTransferDate, f.lineEditFileTransferDate, f.pushButtonOpenFile_2},
             right);
    checkRow({f.lineTextText, f.pushButtonPreSearch, f.pushButtonNextSearch, f.lineTextText_2, f.pushButtonColumnJump,
              f.pushButtonColumnJump_2, f.pushButtonRowJump, f.pushButtonRowJump2, f.pushButtonExport},
             right);
    // The relabelled title of the CSV and FIXED layouts fits in the same place.
    f.labelFileTransferDate->setText(QStringLiteral("解析配置:"));
    QVERIFY(clipped(f.labelFileTransferDate).isEmpty());

    // Where the texts fit as designed, everything stays in its designed place.
    if (fontSize == 0 && f.labelSendCode->sizeHint().width() <= 71) {
        QCOMPARE(f.labelSendCode->geometry(), QRect(13, 34, 71, 20));
        QCOMPARE(f.lineEditRecInfo->geometry(), QRect(682, 34, 261, 20));
        QCOMPARE(f.lineEditFileTransferDate->geometry(), QRect(722, 58, 131, 20));
        QCOMPARE(f.pushButtonExport->geometry(), QRect(843, 8, 71, 22));
    }
}

void TestClippedTexts::preferencesShowTheirTexts_data()
{
    formRowsShowTheirTexts_data();
}

void TestClippedTexts::preferencesShowTheirTexts()
{
    QFETCH(int, fontSize);
    fontSizeStand = SettingsFile::fontSizeStyle(fontSize);
    QMap<QString, int> intSettings{{QStringLiteral("standfontsize"), fontSize}};
    QMap<QString, QString> fontSettings;
    DialogPreference dialog(&intSettings, &fontSettings, nullptr);
    auto child = [&dialog](const char *name) { return dialog.findChild<QWidget *>(QLatin1String(name)); };

    checkRow({child("comboBox"), child("label")}, 850);
    // The four columns of "其他", row by row.
    checkRow({child("label_2"), child("label_4"), child("label_5"), child("label_7")}, 850);
    checkRow({child("comboBox_2"), child("comboBox_4"), child("fontComboBox_2"), child("comboBox_5")}, 850);
    checkRow({child("label_3"), child("label_6")}, 850);
    checkRow({child("comboBox_3"), child("checkBox"), child("fontComboBox")}, 850);
    // Every entry of every chooser fits, not only the one shown.
    for (QComboBox *box : dialog.findChildren<QComboBox *>()) {
        if (qobject_cast<QFontComboBox *>(box))
            continue;
        for (int i = 0; i < box->count(); ++i)
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->itemText(i)) + 20 < box->width(),
                     qPrintable(box->itemText(i)));
    }
}

void TestClippedTexts::preferencesKeepTheFrameBorders()
{
    // Applying the preferences gives every widget the fonts again; the two frames
    // keep their borders, and at the standard size again their designed places.
    WindowFixture::Options options;
    options.settings = {{QStringLiteral("standfontsize"), QStringLiteral("2")}};
    WindowFixture window(options);
    QVERIFY(window.isValid());
    const Ui_MainWindow &f = *window->ui;
    QVERIFY(hasLeftBorder(f.frameInfo));
    QVERIFY(hasLeftBorder(f.frameTools));
    const QRect largest = f.lineEditSendCode->geometry();

    ModalRunner::setDialogHandler([](QDialog *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox_5"))->setCurrentIndex(0);
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        return int(QDialog::Accepted);
    });
    f.actionpreference->trigger();
    QCOMPARE(window->standFontSize, 0);
    QVERIFY(f.frameInfo->styleSheet().contains(QStringLiteral("border-left:1px solid rgb(198, 198, 198)")));
    QVERIFY(hasLeftBorder(f.frameInfo));
    QVERIFY(hasLeftBorder(f.frameTools));
    // The frames have the new font like every other widget.
    QCOMPARE(f.labelSendCode->font().pixelSize(), 13);
    QCOMPARE(f.lineTextText->font().pixelSize(), 13);
    if (f.labelSendCode->sizeHint().width() <= 71) {
        QVERIFY(largest != QRect(88, 34, 46, 20));
        QCOMPARE(f.lineEditSendCode->geometry(), QRect(88, 34, 46, 20));
    }

    // Applied again: still there.
    ModalRunner::setDialogHandler([](QDialog *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox_5"))->setCurrentIndex(1);
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        return int(QDialog::Accepted);
    });
    f.actionpreference->trigger();
    QCOMPARE(f.labelSendCode->font().pixelSize(), 14);
    QVERIFY(hasLeftBorder(f.frameInfo));
    QVERIFY(hasLeftBorder(f.frameTools));
}

void TestClippedTexts::infoBoxesShowTheStartOfTheirValues()
{
    // At the largest font the name and description boxes give room to their
    // labels; a value longer than its box shows its start, not its end.
    WindowFixture::Options options;
    options.shippedConfig = true;
    options.settings = {{QStringLiteral("standfontsize"), QStringLiteral("2")}};
    options.size = QSize(960, 600);
    WindowFixture window(options);
    QVERIFY(window.isValid());
    const Ui_MainWindow &f = *window->ui;
    window->initFile(QStringLiteral(TAV_SOURCE_DIR "/samples/OFD_98_001_20240102_05.TXT"), false, false, false);
    QCOMPARE(window->currentOpenFileType, int(FileType::OfdFile));
    QVERIFY(!f.lineEditSenfInfo->text().isEmpty());
    for (QLineEdit *edit : {f.lineEditSenfInfo, f.lineEditRecInfo, f.lineEditFileDescribe, f.lineEditUseIni})
        QCOMPARE(edit->cursorPosition(), 0);
    // The path box keeps showing the file's name at its end.
    QCOMPARE(f.currentOpenFilePathLineText->cursorPosition(), f.currentOpenFilePathLineText->text().size());

    // Typing in a box is not disturbed.
    f.lineEditFileDescribe->setFocus();
    QTRY_VERIFY(f.lineEditFileDescribe->hasFocus());
    f.lineEditFileDescribe->end(false);
    QTest::keyClicks(f.lineEditFileDescribe, QStringLiteral("ab"));
    QCOMPARE(f.lineEditFileDescribe->cursorPosition(), f.lineEditFileDescribe->text().size());
}

void TestClippedTexts::reasonsTableShowsTheCause_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("causeColumn");
    QTest::addColumn<int>("fontSize");

    const QByteArray shortRecord = "000001000012345"; // one byte short of the layout's 16
    QTest::newRow("OFD, long description") << QStringLiteral("OFD_AAA_CCC_20240105_07.TXT") << ofdFile("23", shortRecord) << 3 << 0;
    QTest::newRow("OFD, largest font") << QStringLiteral("OFD_AAA_CCC_20240105_07.TXT") << ofdFile("23", shortRecord) << 3 << 2;
    QTest::newRow("CSV") << QStringLiteral("NAV_20240109.CSV") << QByteArray("a,b,c\r\n1,2,3\r\n") << 11 << 0;
    QTest::newRow("CSV, largest font") << QStringLiteral("NAV_20240109.CSV") << QByteArray("a,b,c\r\n1,2,3\r\n") << 11 << 2;
    QTest::newRow("FIXED") << QStringLiteral("BANKSHARE_20240109.TXT") << QByteArray("x\r\ny\r\n") << 9 << 0;
}

void TestClippedTexts::reasonsTableShowsTheCause()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(int, causeColumn);
    QFETCH(int, fontSize);
    WindowFixture::Options options;
    options.shippedConfig = true;
    options.configFiles = {{QStringLiteral("OFD_23.ini"), "[07]\nDESCRIBE=" + kLongDescription +
                                                               "\nCOUNT=2\n1=C,6,0,基金代码,FundCode\n"
                                                               "2=N,10,4,基金净值,NAV\n"}};
    options.settings = {{QStringLiteral("standfontsize"), QString::number(fontSize)}};
    options.size = QSize(960, 600);
    WindowFixture window(options);
    QVERIFY(window.isValid());
    window.openFile(window.writeDataFile(fileName, content));
    QCOMPARE(window->currentOpenFileType, int(FileType::NoFile));

    QTableWidget *table = window->tableWidget;
    QCOMPARE(table->columnCount(), causeColumn + 1);
    QCOMPARE(window->faultCauseColumn, causeColumn);
    QHeaderView *header = table->horizontalHeader();
    QCOMPARE(header->sectionResizeMode(causeColumn), QHeaderView::Stretch);
    // The cause column, at least as wide as it is meant to be, lies within the
    // table without scrolling.
    QTRY_VERIFY(header->sectionViewportPosition(causeColumn) + ReasonsColumns::CauseWidth
                <= table->viewport()->width());
    QVERIFY(header->sectionSize(causeColumn) >= ReasonsColumns::CauseWidth);
    QCOMPARE(table->horizontalScrollBar()->value(), 0);
    QVERIFY(!table->item(0, causeColumn)->text().isEmpty());
    // A narrowed column shows its whole text as a tooltip.
    for (int column = 0; column < causeColumn; ++column) {
        if (QTableWidgetItem *item = table->item(0, column))
            QCOMPARE(item->toolTip(), plainToolTip(item->text()));
        QCOMPARE(table->horizontalHeaderItem(column)->toolTip(), table->horizontalHeaderItem(column)->text());
    }

    // Another file afterwards: its table is the plain one again.
    window.openFile(window.writeDataFile(QStringLiteral("plain.txt"), "a|b\r\n1|2\r\n"));
    QCOMPARE(window->faultCauseColumn, -1);
    QCOMPARE(header->textElideMode(), Qt::ElideNone);
}

QTEST_MAIN(TestClippedTexts)
#include "tst_gui_clippedtexts.moc"
