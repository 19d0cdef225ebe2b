#ifndef MSGTOAST_H
#define MSGTOAST_H

#include <QPointer>
#include <QVector>
#include <QWidget>

#include "frame/toastlogic.h"

class QPropertyAnimation;
class QPushButton;
class QTimerEvent;

// One request for a toast. Its identity is its text.
struct ToastMsg
{
    QString text;
    ToastTime::Time time = ToastTime::Notice;
    ToastType::Type type = ToastType::Information;
    // The window to centre on; null for the primary screen. Guarded: a window
    // destroyed before the message appears counts as no window.
    QPointer<QWidget> parent;

    bool operator==(const ToastMsg &other) const { return text == other.text; }
};

// The application-wide transient pop-up: one coloured line near the bottom of a
// window for a few seconds. A request made while another message is waiting or
// on screen is dropped.
class Toast : public QWidget
{
    Q_OBJECT

public:
    explicit Toast(QWidget *parent = nullptr);
    ~Toast() override;

    // The single entry point: Toast::instance()->makeText(...).
    static void showMsg(const QString &text, ToastTime::Time time, ToastType::Type type, QWidget *parent);
    // The one toast of the program, created on first use and shown at every call
    // (it stays invisible until a message is displayed). It is deleted before the
    // application object goes away.
    static Toast *instance();

    // Read access for tests and diagnostics.
    const QVector<ToastMsg> &messages() const { return queue; }
    QPushButton *button() const { return textButton; }
    int pollTimer() const { return pollTimerId; }
    int showTimer() const { return showTimerId; }

public slots:
    void makeText(const QString &text, ToastTime::Time time, ToastType::Type type, QWidget *parent);
    void addMsg(const QString &msg);
    void removeMsg(const QString &msg);
    void exit();
    void appExit();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void adaptPage(QWidget *parent, int width, int height);
    void raiseToastAnimation(int ms);
    void fadeToastAnimation(int ms);
    void startOpacityAnimation(qreal from, qreal to, int ms);
    void showFirstMessage();
    void finishShownMessage();

    QPushButton *textButton = nullptr;
    QVector<ToastMsg> queue;
    int pollTimerId = 0;
    int showTimerId = 0;
    QPointer<QPropertyAnimation> opacityAnimation;
};

#endif // MSGTOAST_H
