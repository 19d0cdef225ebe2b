#include "frame/msgtoast.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimerEvent>

namespace {
Toast *g_toast = nullptr;

// Runs at the start of the application object's destructor, while widgets can
// still be deleted safely (a widget left to the static destructors would be
// deleted after the application is gone).
void deleteToast()
{
    delete g_toast;
    g_toast = nullptr;
}
} // namespace

Toast::Toast(QWidget *parent) : QWidget(parent)
{
    textButton = new QPushButton(this);
    textButton->hide();
    textButton->setFocusPolicy(Qt::NoFocus);
    QFont font = textButton->font();
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    textButton->setFont(font);

    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);

    pollTimerId = startTimer(ToastLogic::PollIntervalMs, Qt::CoarseTimer);
}

Toast::~Toast()
{
    if (opacityAnimation)
        opacityAnimation->stop();
    if (this == g_toast)
        g_toast = nullptr;
}

void Toast::showMsg(const QString &text, ToastTime::Time time, ToastType::Type type, QWidget *parent)
{
    instance()->makeText(text, time, type, parent);
}

Toast *Toast::instance()
{
    if (!g_toast) {
        g_toast = new Toast();
        static bool cleanupRegistered = false;
        if (!cleanupRegistered) {
            qAddPostRoutine(deleteToast);
            cleanupRegistered = true;
        }
    }
    g_toast->show();
    return g_toast;
}

void Toast::makeText(const QString &text, ToastTime::Time time, ToastType::Type type, QWidget *parent)
{
    if (!ToastLogic::acceptsRequest(queue.size()))
        return;
    ToastMsg msg;
    msg.text = text;
    msg.time = time;
    msg.type = type;
    msg.parent = parent;
    queue.append(msg);
}

void Toast::addMsg(const QString &msg)
{
    showMsg(msg, ToastTime::Notice, ToastType::Information, nullptr);
}

void Toast::removeMsg(const QString &msg)
{
    for (int i = 0; i < queue.size(); ++i) {
        if (queue.at(i).text == msg) {
            queue.remove(i);
            return;
        }
    }
}

void Toast::exit()
{
    close();
}

void Toast::appExit()
{
    exit();
}

void Toast::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id != 0 && id == pollTimerId) {
        if (queue.isEmpty())
            hide();
        else
            showFirstMessage();
    } else if (id != 0 && id == showTimerId) {
        finishShownMessage();
    } else {
        makeText(ToastLogic::unknownTimerText(id), ToastTime::Notice, ToastType::Information, nullptr);
    }
}

void Toast::showFirstMessage()
{
    // The message stays in the queue while it is on screen, so requests made
    // meanwhile are dropped.
    const ToastMsg msg = queue.first();
    killTimer(pollTimerId);
    pollTimerId = 0; // timer ids are reused: never keep the id of a stopped timer
    showTimerId = startTimer(ToastLogic::displayMs(msg.time));

    textButton->setStyleSheet(ToastLogic::styleSheet(msg.type));
    textButton->setText(msg.text);
    // Measured in the font the text is drawn with: the button's, bold by its style
    // sheet and sized by the font pass the toast window gets with every window.
    textButton->ensurePolished();
    const int advance = textButton->fontMetrics().horizontalAdvance(msg.text);
    adaptPage(msg.parent.data(), ToastLogic::textWidth(advance), ToastLogic::PillHeight);
    textButton->show();

    raiseToastAnimation(ToastLogic::AnimationMs);
    show();
}

void Toast::finishShownMessage()
{
    if (!queue.isEmpty())
        queue.removeFirst();
    killTimer(showTimerId);
    showTimerId = 0;
    pollTimerId = startTimer(ToastLogic::PollIntervalMs, Qt::CoarseTimer);
    fadeToastAnimation(ToastLogic::AnimationMs);
}

void Toast::adaptPage(QWidget *parent, int width, int height)
{
    const QSize pill = ToastLogic::pillSize(width, height);
    textButton->setGeometry(0, 0, pill.width(), pill.height());

    QPoint topLeft;
    if (parent) {
        // Callers pass their own window; a child widget is placed by its window.
        topLeft = ToastLogic::positionOnWindow(parent->window()->frameGeometry(), pill);
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        topLeft = ToastLogic::positionOnScreen(screen->availableSize(), pill);
    }
    setGeometry(QRect(topLeft, pill));
}

void Toast::raiseToastAnimation(int ms)
{
    startOpacityAnimation(0.0, 1.0, ms);
}

void Toast::fadeToastAnimation(int ms)
{
    startOpacityAnimation(1.0, 0.0, ms);
}

void Toast::startOpacityAnimation(qreal from, qreal to, int ms)
{
    if (opacityAnimation)
        opacityAnimation->stop(); // deletes itself when stopped
    auto *animation = new QPropertyAnimation(this, "windowOpacity", this);
    animation->setDuration(ms);
    animation->setStartValue(from);
    animation->setEndValue(to);
    opacityAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
