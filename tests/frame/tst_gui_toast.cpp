/*
 * Drives the toast pop-up through its timers by hand: each test sends QTimerEvents carrying the
 * poll or display timer's id straight to a Toast, then checks its queue, its pill button and where
 * the window lands. ToastLogic's pure functions for pill size, position, colour style and display
 * time are checked against table rows of worked numbers. A Toast keeps at most one queued message.
 * A poll shows that message and starts the display timer; when the display timer ends, the message
 * is removed and polling restarts; a poll on an empty queue hides the window. Only the last test
 * uses the shared instance and real timers.
 */
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "frame/msgtoast.h"
#include "frame/toastlogic.h"

// QtTest runs these slots in declaration order, with initTestCase first; every test that needs a
// Toast builds its own, except the last, which uses the shared instance.
class TestToast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pillSize_data();
    void pillSize();
    void pillHoldsItsText_data();
    void pillHoldsItsText();
    void position_data();
    void position();
    void colours_data();
    void colours();
    void displayTime_data();
    void displayTime();

    void secondRequestIsDropped();
    void showingThenFading();
    void requestDuringFadeIsShownAtNextPoll();
    void emptyQueueHidesWindow();
    void unknownTimerIsReportedOnlyWhenIdle();
    void removeMsgErasesByText();
    void placedOnParentWindow();
    void placedOnScreenWithoutParent();
    void destroyedParentCountsAsNoWindow();
    void childWidgetPlacedByItsWindow();
    void singleInstanceRunsAFullCycle();

private:
    // Delivers the timer event synchronously, so the toast handles its poll or display timer at
    // once and the test never waits on real time.
    static void fire(Toast *toast, int timerId)
    {
        QTimerEvent event(timerId);
        QCoreApplication::sendEvent(toast, &event);
    }
};

// Holds the handler that was installed before; every message that is not filtered is forwarded to
// it, so other output keeps its normal route.
static QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform cannot raise windows or set their opacity; its notices
// about that are noise here.
static void quietPlatformNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only notices starting with this prefix are dropped; anything else passes on unchanged.
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_previousHandler(type, context, message);
}

void TestToast::initTestCase()
{
    // Installed once for the whole run, before any Toast is shown; the returned handler is kept
    // for forwarding.
    g_previousHandler = qInstallMessageHandler(quietPlatformNotices);
}

void TestToast::pillSize_data()
{
    QTest::addColumn<int>("textAdvance");
    QTest::addColumn<QSize>("size");
    // The rows expect the text advance plus 40 pixels of room, never narrower than 50: 0, 9 and 10
    // all give 50, while 260 gives 300, and the height is always 40.
    QTest::newRow("empty text: the narrowest pill") << 0 << QSize(50, 40);
    QTest::newRow("short text widened to 50") << 9 << QSize(50, 40);
    QTest::newRow("just 50") << 10 << QSize(50, 40);
    QTest::newRow("text and room on both sides") << 260 << QSize(300, 40);
}

void TestToast::pillSize()
{
    QFETCH(int, textAdvance);
    QFETCH(QSize, size);
    // textWidth turns the advance into the pill's width and pillSize pairs it with PillHeight;
    // both are pure, so no widget is needed.
    QCOMPARE(ToastLogic::pillSize(ToastLogic::textWidth(textAdvance), ToastLogic::PillHeight), size);
}

void TestToast::pillHoldsItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("windowFont"); // the font pass the toast window may have had
    QTest::newRow("short") << QStringLiteral("已复制数据到剪切板~") << QString();
    QTest::newRow("long") << QStringLiteral("配置文件发生了更新,F5刷新加载当前打开的文件,以使用最新的配置解析...")
                          << QString();
    // A supplementary character is a surrogate pair in QString; the whole string is measured by
    // QFontMetrics, so the pair must not be split.
    QTest::newRow("mixed with a supplementary character") << QStringLiteral("无法对多重选择区域执行复制！𫢸abc")
                                                          << QString();
    // A font-size on the toast's style sheet must reach the button, whose font is checked below to
    // be 15 pixels.
    QTest::newRow("largest font size") << QStringLiteral("警告:选择的单元格超过1,000,000,无法复制！")
                                       << QStringLiteral("font-size:15px;");
}

void TestToast::pillHoldsItsText()
{
    // The pill is as wide as the text in the font it is drawn with (bold, at the
    // window's size) plus the room of the rounded ends: no glyph is cut.
    QFETCH(QString, text);
    QFETCH(QString, windowFont);
    // A fresh Toast per row has an empty queue, so makeText is accepted and the first poll shows
    // it.
    Toast toast;
    if (!windowFont.isEmpty())
        toast.setStyleSheet(windowFont);
    // The third argument 2 is the error type, as the colours rows show; a null parent places the
    // toast on the screen.
    toast.makeText(text, 1, 2, nullptr);
    // Firing the poll timer makes the toast lay out the pill and size the window to it.
    fire(&toast, toast.pollTimer());
    QPushButton *button = toast.button();
    QVERIFY(button->font().bold());
    if (!windowFont.isEmpty())
        QCOMPARE(button->font().pixelSize(), 15);
    // Measured with the button's own font, so bold and the style sheet's size are both included.
    const int advance = QFontMetrics(button->font()).horizontalAdvance(text);
    QCOMPARE(button->width(), advance + 2 * ToastLogic::TextPadding);
    // The window has no margin around the pill.
    QCOMPARE(toast.size(), button->size());
}

void TestToast::position_data()
{
    QTest::addColumn<bool>("onWindow");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("pillWidth");
    QTest::addColumn<QPoint>("topLeft");
    // x is the area's left plus half its width minus half the pill; y is its top plus 85% of its
    // height: 100 + 480 − 25 = 555 and 50 + 510 = 560.
    QTest::newRow("window, narrow pill") << true << QRect(100, 50, 960, 600) << 50 << QPoint(555, 560);
    QTest::newRow("window, wide pill") << true << QRect(100, 50, 960, 600) << 180 << QPoint(490, 560);
    // 100 + 480 − 25.5 = 554.5 truncates to 554; in the next row, 301 by 333 gives 150.5 − 25 →
    // 125 and 283.05 → 283.
    QTest::newRow("window, odd width truncated") << true << QRect(100, 50, 960, 600) << 51 << QPoint(554, 560);
    QTest::newRow("window, odd height truncated") << true << QRect(0, 0, 301, 333) << 50 << QPoint(125, 283);
    // On the screen only the size counts: (1920 − 180) / 2 = 870 and 1040 × 0.85 = 884.
    QTest::newRow("screen") << false << QRect(0, 0, 1920, 1040) << 180 << QPoint(870, 884);
    // The available area's origin (a panel on the left or top) is not added.
    QTest::newRow("screen origin ignored") << false << QRect(64, 30, 1856, 1050) << 50 << QPoint(903, 892);
}

void TestToast::position()
{
    QFETCH(bool, onWindow);
    QFETCH(QRect, area);
    QFETCH(int, pillWidth);
    QFETCH(QPoint, topLeft);
    // The height is fixed at 40, the pill height used by every other test.
    const QSize pill(pillWidth, 40);
    // The window case takes the whole rectangle, while the screen case takes only its size.
    QCOMPARE(onWindow ? ToastLogic::positionOnWindow(area, pill) : ToastLogic::positionOnScreen(area.size(), pill),
             topLeft);
}

void TestToast::colours_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("background");
    // Type 1 is information blue and 2 is error red; 0 and any other value fall back to
    // information.
    QTest::newRow("information") << 1 << QStringLiteral("#1890FF");
    QTest::newRow("error") << 2 << QStringLiteral("#DC3545");
    QTest::newRow("zero shown as information") << 0 << QStringLiteral("#1890FF");
    QTest::newRow("unknown shown as information") << 7 << QStringLiteral("#1890FF");
}

void TestToast::colours()
{
    QFETCH(int, type);
    QFETCH(QString, background);
    // The whole sheet is compared, so the radius, text colour and bold weight are fixed as well,
    // and the background is the only part that varies.
    QCOMPARE(ToastLogic::styleSheet(type),
             QStringLiteral("border-radius:17px;color:#FFFFFF;font-weight:bold;background-color:") + background);
}

void TestToast::displayTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ms");
    // Seconds become milliseconds; 0 stays 0, a negative time is clamped to 0, and 3,000,000 s,
    // whose 3·10⁹ ms exceed int, is clamped to 2147483000 instead of wrapping.
    QTest::newRow("notice") << 1 << 1000;
    QTest::newRow("config changed") << 3 << 3000;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative must not block the toast") << -2 << 0;
    QTest::newRow("overflow clamped") << 3000000 << 2147483000;
}

void TestToast::displayTime()
{
    QFETCH(int, seconds);
    QFETCH(int, ms);
    QCOMPARE(ToastLogic::displayMs(seconds), ms);
}

void TestToast::secondRequestIsDropped()
{
    Toast toast;
    // The first request is queued; the second, of type 1, is dropped because the queue already
    // holds one.
    toast.makeText(QStringLiteral("第一条"), 1, 2, nullptr);
    toast.makeText(QStringLiteral("第二条"), 1, 1, nullptr);
    QCOMPARE(toast.messages().size(), 1);
    // The shown pill carries the first request's text and error colour, so the dropped request
    // left no trace.
    fire(&toast, toast.pollTimer());
    QCOMPARE(toast.button()->text(), QStringLiteral("第一条"));
    QVERIFY(toast.button()->styleSheet().contains(QStringLiteral("#DC3545")));
    // Still dropped while the first one is on screen.
    toast.makeText(QStringLiteral("第三条"), 1, 1, nullptr);
    QCOMPARE(toast.messages().size(), 1);
    QCOMPARE(toast.messages().first().text, QStringLiteral("第一条"));
}

void TestToast::showingThenFading()
{
    Toast toast;
    // A new Toast is already polling, with nothing shown.
    QVERIFY(toast.pollTimer() != 0);
    QVERIFY(toast.button()->isHidden());
    toast.makeText(QStringLiteral("已复制数据到剪切板~"), 1, 1, nullptr);
    const int poll = toast.pollTimer();
    // The poll that finds a message stops polling and starts the display timer.
    fire(&toast, poll);
    // Showing: display timer only, message kept in the queue, pill visible.
    QCOMPARE(toast.pollTimer(), 0);
    QVERIFY(toast.showTimer() != 0);
    QCOMPARE(toast.messages().size(), 1);
    QVERIFY(toast.isVisible());
    QVERIFY(!toast.button()->isHidden());
    // The expected width is rebuilt from the button's font through textWidth, so it follows
    // whatever font is in use.
    const int width = ToastLogic::textWidth(toast.button()->fontMetrics().horizontalAdvance(toast.button()->text()));
    QCOMPARE(toast.button()->geometry(), QRect(0, 0, width, 40));
    QCOMPARE(toast.size(), QSize(width, 40));

    // Display time over: the message leaves the queue and polling starts again.
    fire(&toast, toast.showTimer());
    QVERIFY(toast.messages().isEmpty());
    QCOMPARE(toast.showTimer(), 0);
    QVERIFY(toast.pollTimer() != 0);
    QVERIFY(toast.isVisible()); // hidden by the next poll, after the fade
}

void TestToast::requestDuringFadeIsShownAtNextPoll()
{
    Toast toast;
    toast.makeText(QStringLiteral("旧消息"), 1, 1, nullptr);
    fire(&toast, toast.pollTimer());
    // After the display timer the queue is empty, but the window stays up while it fades, so a new
    // request is accepted.
    fire(&toast, toast.showTimer()); // fading
    toast.makeText(QStringLiteral("新消息"), 2, 2, nullptr);
    QCOMPARE(toast.messages().size(), 1);
    // The next poll shows it at once; the window never hid in between.
    fire(&toast, toast.pollTimer());
    QCOMPARE(toast.button()->text(), QStringLiteral("新消息"));
    QVERIFY(toast.isVisible());
}

void TestToast::emptyQueueHidesWindow()
{
    Toast toast;
    // Shown by hand, so the poll on the empty queue has something to hide.
    toast.show();
    fire(&toast, toast.pollTimer());
    QVERIFY(!toast.isVisible());
    // Polling continues after hiding, ready for the next request.
    QVERIFY(toast.pollTimer() != 0);
}

void TestToast::unknownTimerIsReportedOnlyWhenIdle()
{
    Toast toast;
    // Chosen not to match the poll timer while no display timer runs.
    const int strange = toast.pollTimer() + 1000;
    fire(&toast, strange);
    // The unknown id becomes a queued message whose text carries the id.
    QCOMPARE(toast.messages().size(), 1);
    QCOMPARE(toast.messages().first().text, QStringLiteral("i don't know the toast timer id:%1").arg(strange));
    // A second unknown id is dropped like any other request while the first report waits, so only
    // that report stays.
    fire(&toast, strange + 1);
    QCOMPARE(toast.messages().size(), 1);
    QCOMPARE(toast.messages().first().text, QStringLiteral("i don't know the toast timer id:%1").arg(strange));
}

void TestToast::removeMsgErasesByText()
{
    Toast toast;
    toast.makeText(QStringLiteral("甲"), 1, 1, nullptr);
    // Removal matches the whole text; a text not in the queue leaves the queue unchanged.
    toast.removeMsg(QStringLiteral("乙"));
    QCOMPARE(toast.messages().size(), 1);
    toast.removeMsg(QStringLiteral("甲"));
    QVERIFY(toast.messages().isEmpty());
    // Once the queue is empty, it accepts a new request again.
    toast.makeText(QStringLiteral("乙"), 1, 1, nullptr);
    QCOMPARE(toast.messages().first().text, QStringLiteral("乙"));
}

void TestToast::placedOnParentWindow()
{
    QWidget window;
    window.setGeometry(100, 50, 960, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect frame = window.frameGeometry();

    Toast toast;
    // The parent is the shown window, so the pill is centred on that window's frame.
    toast.makeText(QString(20, QChar(0x6570)), 1, 1, &window);
    // The window moves after the request: its place at display time counts.
    window.move(frame.topLeft() + QPoint(10, 20));
    const QRect moved = window.frameGeometry();
    fire(&toast, toast.pollTimer());
    const int width = toast.button()->width();
    // Same formula as positionOnWindow, applied to the frame rectangle read after the move.
    QCOMPARE(toast.geometry(), QRect(int(moved.left() + moved.width() * 0.5 - width * 0.5),
                                     moved.top() + int(moved.height() * 0.85), width, 40));
}

void TestToast::placedOnScreenWithoutParent()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // availableSize leaves out the origin, matching the screen-origin row of position.
    const QSize available = screen->availableSize();
    Toast toast;
    toast.makeText(QStringLiteral("ab"), 1, 1, nullptr);
    fire(&toast, toast.pollTimer());
    const int width = toast.button()->width();
    QCOMPARE(toast.geometry(),
             QRect(int((available.width() - width) * 0.5), int(available.height() * 0.85), width, 40));
}

void TestToast::destroyedParentCountsAsNoWindow()
{
    auto *window = new QWidget;
    window->setGeometry(300, 300, 400, 300);
    Toast toast;
    toast.makeText(QStringLiteral("ab"), 1, 1, window);
    delete window; // closed between the request and the next poll
    fire(&toast, toast.pollTimer());
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    // With its parent gone, the toast falls back to the primary screen's available size.
    QCOMPARE(toast.pos(), ToastLogic::positionOnScreen(available, toast.size()));
}

void TestToast::childWidgetPlacedByItsWindow()
{
    QWidget window;
    window.setGeometry(200, 100, 800, 500);
    auto *child = new QWidget(&window);
    child->setGeometry(10, 10, 100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Toast toast;
    toast.makeText(QStringLiteral("ab"), 1, 1, child);
    fire(&toast, toast.pollTimer());
    // Placement uses the top-level window's frame, not the child's 100 by 100 rectangle.
    QCOMPARE(toast.pos(), ToastLogic::positionOnWindow(window.frameGeometry(), toast.size()));
}

void TestToast::singleInstanceRunsAFullCycle()
{
    // The shared instance is created on the first call and returned again; it is already visible,
    // frameless, always on top and takes no focus.
    Toast *toast = Toast::instance();
    QCOMPARE(Toast::instance(), toast);
    QVERIFY(toast->isVisible());
    QVERIFY(toast->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(toast->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(toast->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    Toast::showMsg(QStringLiteral("配置文件发生了更新"), 1, 1, nullptr);
    // Sent while the first message waits, so it is dropped.
    Toast::showMsg(QStringLiteral("丢掉的消息"), 1, 2, nullptr);
    // Real timers now: within a second a poll shows the first message.
    QTRY_COMPARE_WITH_TIMEOUT(toast->showTimer() != 0, true, 1000);
    QCOMPARE(toast->button()->text(), QStringLiteral("配置文件发生了更新"));
    // The message leaves the queue when its display time ends, and then a poll hides the window.
    QTRY_COMPARE_WITH_TIMEOUT(toast->messages().isEmpty(), true, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(toast->isVisible(), false, 1000);
    // Hiding leaves the last text on the button.
    QCOMPARE(toast->button()->text(), QStringLiteral("配置文件发生了更新"));
}

QTEST_MAIN(TestToast)
#include "tst_gui_toast.moc"
