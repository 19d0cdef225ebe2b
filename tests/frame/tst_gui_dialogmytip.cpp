/*
 * Tests DialogMyTip: the answer each way of ending it gives, the default button that Return
 * presses, its question and information-only forms, that its message stays plain text, and that a
 * long message wraps inside a box of fixed size. Answers are given either by a zero-delay timer
 * that acts once exec has started its event loop, or by a ModalRunner dialog handler. pushButton
 * is the 是 button and pushButton_2 the second one, 否 or 关闭.
 */
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "frame/dialogmytip.h"
#include "frame/modalrunner.h"

class TestDialogMyTip : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls cleanup after every test function and data row, so ModalRunner is reset before
    // the next one runs.
    void cleanup() { ModalRunner::reset(); }

    void answers_data();
    void answers();
    void answeredThroughModalRunner();
    void enterPressesTheDefault_data();
    void enterPressesTheDefault();
    void form_data();
    void form();
    void messageIsPlainText();
    void longMessageWrapsInsideFixedBox();
};

// The four ways the timer in answers ends the dialog; declared as a metatype so a QTest column can
// hold it.
enum Action { ClickYes, ClickSecond, CloseWindow, PressEscape };
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(DialogMyTip::DefaultAnswer)

static QPushButton *button(QDialog *dialog, const char *name)
{
    // Null when no push button has that name; callers use the result without checking, so the
    // names must match the dialog's form.
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

void TestDialogMyTip::answers_data()
{
    QTest::addColumn<bool>("infoOnly");
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("answer");
    // Only clicking 是 answers yes; every other way out, in both forms, answers no.
    QTest::newRow("是") << false << ClickYes << true;
    QTest::newRow("否") << false << ClickSecond << false;
    QTest::newRow("title-bar close") << false << CloseWindow << false;
    QTest::newRow("Escape") << false << PressEscape << false;
    QTest::newRow("info: 关闭") << true << ClickSecond << false;
    QTest::newRow("info: title-bar close") << true << CloseWindow << false;
    QTest::newRow("info: Escape") << true << PressEscape << false;
}

void TestDialogMyTip::answers()
{
    QFETCH(bool, infoOnly);
    QFETCH(Action, action);
    QFETCH(bool, answer);

    QWidget parent;
    DialogMyTip dialog(QStringLiteral("当前修改的文件还未保存,要放弃保存并退出工具么？"), &parent, infoOnly);
    dialog.setWindowTitle(QStringLiteral("警告！"));
    dialog.setModal(true);
    bool acted = false;
    // A zero-delay timer fires only once exec's event loop is running, so the action reaches the
    // dialog while it is shown modally. acted proves the lambda ran before exec returned.
    QTimer::singleShot(0, &dialog, [&] {
        acted = true;
        switch (action) {
        case ClickYes:
            QTest::mouseClick(button(&dialog, "pushButton"), Qt::LeftButton);
            break;
        case ClickSecond:
            QTest::mouseClick(button(&dialog, "pushButton_2"), Qt::LeftButton);
            break;
        case CloseWindow:
            dialog.close();
            break;
        case PressEscape:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        }
    });
    const int result = dialog.exec();
    QVERIFY(acted);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.getBoolFlag(), answer);
    // The flag and exec's result must agree: true with Accepted, false with Rejected.
    QCOMPARE(result, answer ? int(QDialog::Accepted) : int(QDialog::Rejected));
}

void TestDialogMyTip::answeredThroughModalRunner()
{
    ModalRunner::setDialogHandler([](QDialog *dialog) {
        button(dialog, "pushButton")->click();
        // The click sets the dialog's result code, and the handler hands that code back, so the
        // test can compare what ModalRunner::exec returns with Accepted.
        return dialog->result();
    });
    DialogMyTip yes(QStringLiteral("确认删除?"), nullptr, false);
    QCOMPARE(ModalRunner::exec(&yes), int(QDialog::Accepted));
    QVERIFY(yes.getBoolFlag());

    ModalRunner::setDialogHandler([](QDialog *dialog) {
        button(dialog, "pushButton_2")->click();
        return dialog->result();
    });
    DialogMyTip no(QStringLiteral("确认删除?"), nullptr, false);
    ModalRunner::exec(&no);
    QVERIFY(!no.getBoolFlag());
}

void TestDialogMyTip::enterPressesTheDefault_data()
{
    QTest::addColumn<bool>("infoOnly");
    QTest::addColumn<bool>("chooseDefault");
    QTest::addColumn<DialogMyTip::DefaultAnswer>("defaultAnswer");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("answer");
    // Without setDefaultAnswer a question box focuses 否, even though this row's column holds
    // YesByDefault; that column only reaches the ask call further down.
    QTest::newRow("new box: 否") << false << false << DialogMyTip::YesByDefault << "pushButton_2" << false;
    QTest::newRow("否 by default") << false << true << DialogMyTip::NoByDefault << "pushButton_2" << false;
    QTest::newRow("是 by default") << false << true << DialogMyTip::YesByDefault << "pushButton" << true;
    QTest::newRow("info: 关闭") << true << true << DialogMyTip::YesByDefault << "pushButton_2" << false;
}

void TestDialogMyTip::enterPressesTheDefault()
{
    QFETCH(bool, infoOnly);
    QFETCH(bool, chooseDefault);
    QFETCH(DialogMyTip::DefaultAnswer, defaultAnswer);
    QFETCH(QString, focused);
    QFETCH(bool, answer);

    QWidget parent;
    DialogMyTip dialog(QStringLiteral("真的要删除选择的数据行吗？"), &parent, infoOnly);
    if (chooseDefault)
        dialog.setDefaultAnswer(defaultAnswer);
    bool pressed = false;
    QTimer::singleShot(0, &dialog, [&] {
        // The key goes where a user's key goes: to the focused button.
        QTRY_VERIFY(dialog.focusWidget());
        QCOMPARE(dialog.focusWidget()->objectName(), focused);
        QVERIFY(button(&dialog, qPrintable(focused))->isDefault());
        pressed = true;
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    });
    // If Return never closes the dialog, this reject ends exec after five seconds, so the failure
    // shows in the checks below rather than as a hang.
    QTimer::singleShot(5000, &dialog, &QDialog::reject);
    dialog.exec();
    QVERIFY(pressed);
    QCOMPARE(dialog.getBoolFlag(), answer);

    // The same through the seam's question.
    if (infoOnly)
        return;
    // The dialog is shown first so that a button has focus; when nothing has focus, Return goes to
    // the dialog itself.
    ModalRunner::setDialogHandler([](QDialog *asked) {
        asked->show();
        QTest::keyClick(asked->focusWidget() ? asked->focusWidget() : asked, Qt::Key_Return);
        return asked->result();
    });
    // ask must answer yes exactly when the default answer is yes, since Return presses the default
    // button.
    QCOMPARE(DialogMyTip::ask(&parent, QStringLiteral("警告！"), QStringLiteral("确认?"), defaultAnswer),
             defaultAnswer == DialogMyTip::YesByDefault);
}

void TestDialogMyTip::form_data()
{
    QTest::addColumn<bool>("infoOnly");
    QTest::addColumn<bool>("yesVisible");
    QTest::addColumn<QString>("secondText");
    QTest::newRow("question") << false << true << QStringLiteral("否");
    QTest::newRow("information only") << true << false << QStringLiteral("关闭");
}

void TestDialogMyTip::form()
{
    QFETCH(bool, infoOnly);
    QFETCH(bool, yesVisible);
    QFETCH(QString, secondText);

    DialogMyTip dialog(QStringLiteral("提示"), nullptr, infoOnly);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.objectName(), QStringLiteral("DialogMyTip"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QVERIFY(!dialog.getBoolFlag());
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    QPushButton *yes = button(&dialog, "pushButton");
    QPushButton *second = button(&dialog, "pushButton_2");
    QVERIFY(yes && second);
    QCOMPARE(yes->isVisible(), yesVisible);
    QCOMPARE(yes->text(), QStringLiteral("是"));
    // In the information-only form 是 is hidden but keeps its geometry, and the second button keeps
    // its place on the right.
    QCOMPARE(yes->geometry(), QRect(270, 210, 114, 25));
    QVERIFY(second->isVisible());
    QCOMPARE(second->text(), secondText);
    QCOMPARE(second->geometry(), QRect(390, 210, 114, 25)); // right-hand place in both forms
}

void TestDialogMyTip::messageIsPlainText()
{
    // Text quoted from a data file must not be read as markup.
    const QString text = QStringLiteral("字段<b>名称</b>&amp;<img src=\"x\"> 非法");
    DialogMyTip dialog(text, nullptr, true);
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestDialogMyTip::longMessageWrapsInsideFixedBox()
{
    // A message far longer than the box can show, mixing wide characters with Latin ones.
    DialogMyTip dialog(QString(2000, QChar(0x9519)) + QString(300, QChar('x')), nullptr, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.adjustSize();
    // adjustSize must leave the dialog at its fixed 520 by 250, so the text wraps inside the label
    // instead of growing the window.
    QCOMPARE(dialog.size(), QSize(520, 250));
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->geometry(), QRect(30, 30, 471, 170));
}

QTEST_MAIN(TestDialogMyTip)
#include "tst_gui_dialogmytip.moc"
