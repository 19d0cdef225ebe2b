// Texts shown whole at every font size: the labels and buttons of the information
// frame and the tool row, the short values of the information frame, the paging
// row, the status bar, the preferences dialog, the borders of the two frames
// after the preferences are applied, the cause column of the reasons tables at
// the default window size, and the rule editor.
#include <algorithm>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QtTest>

#include "checks/formfieldcheckedittools.h"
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

// Why a line edit does not show its whole value; empty when it does.
QString cutValue(QLineEdit *edit)
{
    edit->ensurePolished();
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    // QLineEdit keeps 2 pixels on each side of its text.
    const int room = edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right()
                     - 2 * frame - 4;
    if (edit->fontMetrics().horizontalAdvance(edit->text()) > room)
        return edit->objectName() + QStringLiteral(": value \"") + edit->text() + QStringLiteral("\" cut");
    return QString();
}

// Why a row of a word-wrapped table is taller than its texts need; empty when it
// is not. One line of tolerance, for the wrapping of the delegate.
QString tooTall(QTableWidget *table, int row)
{
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const QFontMetrics metrics(table->font());
    int needed = 0;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->item(row, column);
        if (!item)
            continue;
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, table->columnWidth(column) - 2 * margin, 100000),
                                                   Qt::TextWordWrap | Qt::TextWrapAnywhere, item->text());
        needed = std::max(needed, wrapped.height());
    }
    if (table->rowHeight(row) >= needed + metrics.lineSpacing())
        return QStringLiteral("row %1: %2 px for %3 px of text").arg(row).arg(table->rowHeight(row)).arg(needed);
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
// The two rows of the information frame: sender and receiver, then layout, file
// kind, description and date.
void checkInformationRows(const Ui_MainWindow &f, int right)
{
    checkRow({f.labelSendCode, f.lineEditSendCode, f.labelSendInfo, f.lineEditSenfInfo, f.labelRecCode,
              f.lineEditRecCode, f.labeTRecInfo, f.lineEditRecInfo},
             right);
    checkRow({f.labelUseIni, f.lineEditUseIni, f.labelFileType, f.lineEditFileType, f.labelFileDescribe,
              f.lineEditFileDescribe, f.labelFileTransferDate, f.lineEditFileTransferDate, f.pushButtonOpenFile_2},
             right);
}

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
    void namesShowWholeInAWiderWindow();
    void shortValuesShowWhole_data();
    void shortValuesShowWhole();
    void pagingRowShowsItsTexts_data();
    void pagingRowShowsItsTexts();
    void statusLabelsShowTheirTexts_data();
    void statusLabelsShowTheirTexts();
    void ruleEditorShowsItsTexts_data();
    void ruleEditorShowsItsTexts();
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
    checkInformationRows(f, right);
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

void TestClippedTexts::namesShowWholeInAWiderWindow()
{
    // At the largest font the agency names do not fit the smallest window; in a
    // wider one the information frame widens with it and shows them whole, and
    // back at the smallest width everything fits the frame again.
    WindowFixture::Options options;
    options.shippedConfig = true;
    options.settings = {{QStringLiteral("standfontsize"), QStringLiteral("2")}};
    options.size = QSize(1600, 600);
    WindowFixture window(options);
    QVERIFY(window.isValid());
    const Ui_MainWindow &f = *window->ui;
    window->initFile(QStringLiteral(TAV_SOURCE_DIR "/samples/OFD_98_001_20240102_05.TXT"), false, false, false);
    QCOMPARE(window->currentOpenFileType, int(FileType::OfdFile));
    QCOMPARE(f.lineEditSenfInfo->text().size(), 16);
    QTRY_COMPARE(f.frameInfo->width(), 1600 - 6);
    for (QLineEdit *edit : {f.lineEditSenfInfo, f.lineEditRecInfo, f.lineEditFileDescribe,
                            f.currentOpenFilePathLineText}) {
        const QString fault = cutValue(edit);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    checkInformationRows(f, 1600 - 6);
    // The buttons at the ends of the rows keep to the frame's right edge.
    QCOMPARE(f.pushButtonOpenFile->geometry().right(), f.frameInfo->width() - 12);
    QCOMPARE(f.pushButtonOpenFile_2->geometry().right(), f.frameInfo->width() - 12);

    window->resize(960, 600);
    QTRY_COMPARE(f.frameInfo->width(), 960 - 6);
    checkInformationRows(f, 960 - 6);
    checkRow({f.currentOpenFilePathLineText, f.pushButtonOpenFile}, 960 - 6);
}

void TestClippedTexts::shortValuesShowWhole_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("fontSize");
    QTest::newRow("OFD") << "OFD_98_001_20240102_05.TXT" << 0;
    QTest::newRow("OFD, largest font") << "OFD_98_001_20240102_05.TXT" << 2;
    QTest::newRow("CSV, largest font") << "NAV_20240102.csv" << 2;
    QTest::newRow("FIXED, largest font") << "BANKSHARE_20240102.TXT" << 2;
    QTest::newRow("DBF, largest font") << "QUOTE20240102.DBF" << 2;
}

void TestClippedTexts::shortValuesShowWhole()
{
    // The codes, the layout file, the file type and the date (or section) of the
    // information frame are short values shown whole; the long ones give them the room.
    QFETCH(QString, sample);
    QFETCH(int, fontSize);
    WindowFixture::Options options;
    options.shippedConfig = true;
    options.settings = {{QStringLiteral("standfontsize"), QString::number(fontSize)}};
    options.size = QSize(960, 600);
    WindowFixture window(options);
    QVERIFY(window.isValid());
    const Ui_MainWindow &f = *window->ui;
    window->initFile(QStringLiteral(TAV_SOURCE_DIR "/samples/") + sample, false, false, false);
    QVERIFY2(window->currentOpenFileType != int(FileType::NoFile), qPrintable(window->statusLabelMessage->text()));
    QVERIFY(!f.lineEditFileType->text().isEmpty());
    for (QLineEdit *edit : {f.lineEditSendCode, f.lineEditRecCode, f.lineEditUseIni, f.lineEditFileType,
                            f.lineEditFileTransferDate}) {
        const QString fault = cutValue(edit);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    const int right = 960 - 6;
    checkInformationRows(f, right);

    // Closing the file empties the boxes; the row keeps within the frame.
    f.actioncloseFile->trigger();
    QVERIFY(f.lineEditFileType->text().isEmpty());
    checkRow({f.labelUseIni, f.lineEditUseIni, f.labelFileType, f.lineEditFileType, f.labelFileDescribe,
              f.lineEditFileDescribe, f.labelFileTransferDate, f.lineEditFileTransferDate, f.pushButtonOpenFile_2},
             right);
}

void TestClippedTexts::pagingRowShowsItsTexts_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("pageSizeType");
    QTest::newRow("standard, 10万") << 0 << 0;
    QTest::newRow("largest, 10万") << 2 << 0;
    QTest::newRow("largest, 20万") << 2 << 1;
    QTest::newRow("largest, 200万") << 2 << 4;
}

void TestClippedTexts::pagingRowShowsItsTexts()
{
    QFETCH(int, fontSize);
    QFETCH(int, pageSizeType);
    WindowFixture::Options options;
    options.settings = {{QStringLiteral("standfontsize"), QString::number(fontSize)},
                        {QStringLiteral("defaultpagesizetype"), QString::number(pageSizeType)}};
    WindowFixture window(options);
    QVERIFY(window.isValid());
    const Ui_MainWindow &f = *window->ui;
    QVERIFY(f.labelPageSize->text().endsWith(QStringLiteral("万行/页)")));
    f.framePage->show();
    f.layoutWidget2->layout()->activate();
    const QList<QWidget *> row{f.pushButtonPageFirst, f.pushButtonPagePrevious, f.pageText, f.pushButtonPageNext,
                               f.pushButtonPageLast, f.pushButtonGo, f.labelPageSize};
    checkRow(row, f.layoutWidget2->width() + 1);
    // Never narrower than designed.
    QVERIFY(f.layoutWidget2->width() >= 557);
}

void TestClippedTexts::statusLabelsShowTheirTexts_data()
{
    formRowsShowTheirTexts_data();
}

void TestClippedTexts::statusLabelsShowTheirTexts()
{
    // A long message does not squeeze the count and the position: it gives way.
    QFETCH(int, fontSize);
    WindowFixture::Options options;
    options.settings = {{QStringLiteral("standfontsize"), QString::number(fontSize)}};
    WindowFixture window(options);
    QVERIFY(window.isValid());
    window->statusBar_disPlayMessage(QString(20, QChar(0x957F)) + QStringLiteral("-") + QString(80, QLatin1Char('x')));
    window->statusBar_display_rowsCount(2000000, QStringLiteral("GB18030"));
    window->statusBar_display_rowsAndCol(1234567, 30, 30);
    QTRY_VERIFY2(clipped(window->statusLabelRowsAndCol).isEmpty(), qPrintable(clipped(window->statusLabelRowsAndCol)));
    QVERIFY2(clipped(window->statusLabelRowsCount).isEmpty(), qPrintable(clipped(window->statusLabelRowsCount)));
    QVERIFY(window->statusLabelMessage->width() >= 200);
}

void TestClippedTexts::ruleEditorShowsItsTexts_data()
{
    formRowsShowTheirTexts_data();
}

void TestClippedTexts::ruleEditorShowsItsTexts()
{
    QFETCH(int, fontSize);
    WindowFixture::Options options;
    options.shippedConfig = true;
    options.settings = {{QStringLiteral("standfontsize"), QString::number(fontSize)}};
    WindowFixture window(options);
    QVERIFY(window.isValid());
    window->ui->action_fieldcheckconfigtools->trigger();
    FormFieldCheckEditTools *editor = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<FormFieldCheckEditTools *>(widget))
            editor = found;
    }
    QVERIFY(editor);
    std::unique_ptr<FormFieldCheckEditTools> owner(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));

    // Every button of the middle column shows its text.
    for (QPushButton *button : editor->ui->frameButton->findChildren<QPushButton *>()) {
        const QString fault = clipped(button);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    // The window fits a screen 1000 pixels high.
    QVERIFY(editor->minimumSizeHint().height() <= 1000);
    QVERIFY(editor->frameGeometry().height() <= 1000);

    // The rule rows are as tall as their wrapped texts, once the window is laid out.
    QTableWidget *rules = editor->ui->tableWidgetCheckList;
    QVERIFY(rules->rowCount() > 0);
    auto rowsFit = [rules]() {
        for (int row = 0; row < rules->rowCount(); ++row) {
            const QString fault = tooTall(rules, row);
            if (!fault.isEmpty())
                return fault;
        }
        return QString();
    };
    QTRY_VERIFY2(rowsFit().isEmpty(), qPrintable(rowsFit()));
    // Wider columns: the rows follow.
    editor->resize(editor->width() + 300, editor->height());
    QTRY_VERIFY2(rowsFit().isEmpty(), qPrintable(rowsFit()));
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
