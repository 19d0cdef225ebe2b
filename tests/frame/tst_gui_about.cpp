// The about dialogs of the help menu and the hidden game behind the author's picture.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "frame/dialogaboutauthor.h"
#include "frame/dialogaboutthis.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/utils.h"
#include "support/windowfixture.h"
#include "tools/qgameboard.h"

namespace {

// Gathers the game boards among the top-level widgets. The game has no parent widget, so searching
// the window's children would never find it.
QList<QGameBoard *> gameWindows()
{
    QList<QGameBoard *> games;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *game = qobject_cast<QGameBoard *>(widget))
            games << game;
    }
    return games;
}

// Lets deleteLater() run so that closed dialogs are really gone.
void flushDeletes()
{
    // Runs the pending deleteLater() calls for every receiver without starting an event loop. This
    // lets a test check, through a QPointer, that a dialog or game deleted itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void systemLines_data();
    void systemLines();
    void aboutThisDialog();
    void eachTriggerOpensAnotherDialog_data();
    void eachTriggerOpensAnotherDialog();
    void fourthClickOpensTheGame();
    void clickCountStartsAgainInANewDialog();

private:
    // The fixture owns the window. `window` is only a borrowed pointer returned by rebuild(), so
    // it is reset alongside the fixture.
    std::unique_ptr<WindowFixture> fixture;
    MainWindow *window = nullptr;
};

void TestAbout::initTestCase()
{
    // Registers the compiled resource file. Without it, the picture buttons would have no icon and
    // the icon checks would fail.
    Q_INIT_RESOURCE(resources);
}

void TestAbout::init()
{
    WindowFixture::Options options;
    options.missingConfigFolder = true;
    options.show = false;
    // Each test gets a freshly built, hidden window with no config folder, so dialogs and click
    // counts never carry over from an earlier test.
    window = WindowFixture::rebuild(fixture, options);
    QVERIFY(window);
}

void TestAbout::cleanup()
{
    // Order matters. Resetting the fixture destroys the window and the dialogs parented to it.
    // Games have no parent, so they are deleted one by one afterwards. The final flush clears any
    // deletes still queued.
    fixture.reset();
    window = nullptr;
    for (QGameBoard *game : gameWindows())
        delete game;
    flushDeletes();
}

void TestAbout::systemLines_data()
{
    QTest::addColumn<QString>("productType");
    QTest::addColumn<QString>("shown");
    QTest::newRow("osx is shown as macOS") << "osx" << "macOS";
    QTest::newRow("macos stays") << "macos" << "macos";
    QTest::newRow("debian") << "debian" << "debian";
}

void TestAbout::systemLines()
{
    QFETCH(QString, productType);
    QFETCH(QString, shown);

    // The product type, architecture and date are passed in, so the text can be checked without
    // the real system. Lines are split on CRLF. For example, "osx" must come out as "macOS", while
    // "macos" and "debian" pass through unchanged.
    const QStringList lines = DialogAboutThis::aboutText(productType, QStringLiteral("x86_64"),
                                                         QStringLiteral("2024-03-05")).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(),
             QStringLiteral("本程序是一个可以解析格式化显示基金/信托/银行理财子各种OFD(类OFD)协议文件、各种固定分隔符CSV文件、"
                            "各种字段定长文件、各种证券DBF文件的工具"));
    QCOMPARE(lines.at(1), QStringLiteral("可以用于解析如上所述协议/接口规范所交换的各种文件"));
    QVERIFY(lines.at(2).isEmpty());
    QVERIFY(lines.at(3).startsWith(QStringLiteral("作      者：")));
    QVERIFY(lines.at(4).startsWith(QStringLiteral("友情赞助：")));
    // The system block is counted back from the end: a blank line, then four fixed lines. The
    // lines between the sponsor line and that block may therefore vary in number.
    const int n = lines.size();
    QVERIFY(lines.at(n - 5).isEmpty());
    QCOMPARE(lines.at(n - 4), QStringLiteral("操作系统：") + shown);
    QCOMPARE(lines.at(n - 3), QStringLiteral("系统架构：x86_64"));
    QCOMPARE(lines.at(n - 2), QStringLiteral("程序版本：V1.10.8"));
    QCOMPARE(lines.at(n - 1), QStringLiteral("编译日期：2024-03-05"));
}

void TestAbout::aboutThisDialog()
{
    DialogAboutThis dialog(window);
    QCOMPARE(dialog.objectName(), QStringLiteral("DialogAboutThis"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("关于本程序"));
    QCOMPARE(dialog.minimumSize(), QSize(680, 350));
    QCOMPARE(dialog.maximumSize(), QSize(680, 350));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);

    auto *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label);
    QVERIFY(label->wordWrap());
    const QString text = label->text();
    QVERIFY(text.endsWith(QStringLiteral("编译日期：") + Utils::getCompileDate()));
    // The pattern is anchored to the end of the text, so the compile date must be the last thing
    // shown and in yyyy-mm-dd form.
    QVERIFY(QRegularExpression(QStringLiteral("编译日期：\\d{4}-\\d{2}-\\d{2}$")).match(text).hasMatch());
    QVERIFY(text.contains(QStringLiteral("系统架构：") + QSysInfo::currentCpuArchitecture() + QStringLiteral("\r\n")));

    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QVERIFY(button);
    QVERIFY(button->text().isEmpty());
    QVERIFY(!button->icon().isNull());
    QCOMPARE(button->iconSize(), QSize(140, 140));
}

void TestAbout::eachTriggerOpensAnotherDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::newRow("F1") << "aboutOpen" << "关于本程序";
    QTest::newRow("F2") << "actionaboutAuthor" << "关于作者";
}

void TestAbout::eachTriggerOpensAnotherDialog()
{
    QFETCH(QString, action);
    QFETCH(QString, title);

    auto *trigger = window->findChild<QAction *>(action);
    QVERIFY(trigger);
    // Two triggers must give two separate dialogs. Each is non-modal and deletes itself on close,
    // so closing one leaves the other alive.
    trigger->trigger();
    trigger->trigger();

    QList<QDialog *> open;
    // The dialogs are children of the window, so they are found by title among its children.
    // Dialogs with other titles are ignored.
    for (QDialog *dialog : window->findChildren<QDialog *>()) {
        if (dialog->windowTitle() == title)
            open << dialog;
    }
    QCOMPARE(open.size(), 2);
    for (QDialog *dialog : open) {
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    }
    // Closing one deletes it and leaves the other open.
    open.first()->close();
    flushDeletes();
    int left = 0;
    for (QDialog *dialog : window->findChildren<QDialog *>())
        left += dialog->windowTitle() == title;
    QCOMPARE(left, 1);
}

void TestAbout::fourthClickOpensTheGame()
{
    window->ui->actionaboutAuthor->trigger();
    QPointer<DialogAboutAuthor> dialog = window->findChild<DialogAboutAuthor *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->minimumSize(), QSize(487, 213));
    auto *picture = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
    QVERIFY(!picture->icon().isNull());
    QVERIFY(dialog->findChild<QTextEdit *>(QStringLiteral("textEdit"))->isReadOnly());

    // Three clicks on the picture must open nothing and keep the dialog open. Only the fourth
    // click opens the game.
    for (int i = 0; i < 3; ++i)
        picture->click();
    QVERIFY(gameWindows().isEmpty());
    QVERIFY(dialog->isVisible());

    picture->click();
    const QList<QGameBoard *> games = gameWindows();
    QCOMPARE(games.size(), 1);
    QGameBoard *game = games.first();
    QVERIFY(game->parentWidget() == nullptr);
    QVERIFY(game->isVisible());
    QCOMPARE(game->windowTitle(), QStringLiteral("2048-恭喜你发现了2048彩蛋,来玩一局吧~"));
    QVERIFY(game->testAttribute(Qt::WA_DeleteOnClose));
    flushDeletes();
    // After the fourth click, the dialog is gone once the deferred deletes have run. The game,
    // having no parent, stays.
    QVERIFY(dialog.isNull());

    // The game outlives the dialog and deletes itself when closed.
    QPointer<QGameBoard> watched = game;
    game->close();
    flushDeletes();
    QVERIFY(watched.isNull());
}

void TestAbout::clickCountStartsAgainInANewDialog()
{
    window->ui->actionaboutAuthor->trigger();
    auto *first = window->findChild<DialogAboutAuthor *>();
    auto *picture = first->findChild<QPushButton *>(QStringLiteral("pushButton"));
    for (int i = 0; i < 3; ++i)
        picture->click();
    first->close();
    flushDeletes();

    window->ui->actionaboutAuthor->trigger();
    auto *second = window->findChild<DialogAboutAuthor *>();
    QVERIFY(second);
    // The click count belongs to each dialog. Three clicks in a closed dialog do not carry over,
    // so a single click in the new one opens no game.
    QCOMPARE(second->getClickCount(), 0);
    second->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QVERIFY(gameWindows().isEmpty());
    QVERIFY(second->isVisible());
}

QTEST_MAIN(TestAbout)
#include "tst_gui_about.moc"
