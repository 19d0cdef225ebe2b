#ifndef DIALOGMYTIP_H
#define DIALOGMYTIP_H

#include <QDialog>

namespace Ui {
class DialogMyTip;
}

// The yes/no question box ("是"/"否"), or with `infoOnly` an information box with
// one "关闭" button. Run it with ModalRunner::exec and read getBoolFlag(): true only
// when "是" closed it; "否", "关闭", Escape and the title-bar button give false.
// The message is shown as plain text, never as rich text.
//
// Enter presses the default button, which has the keyboard focus when the box
// opens. A question whose "是" throws away edits, deletes or overwrites data
// defaults to "否", so that no stray Enter loses work; a new box does so until
// setDefaultAnswer says otherwise.
class DialogMyTip : public QDialog
{
    Q_OBJECT

public:
    enum DefaultAnswer { YesByDefault, NoByDefault };

    explicit DialogMyTip(QString text, QWidget *parent = nullptr, bool infoOnly = false);
    ~DialogMyTip() override;

    bool getBoolFlag() const;

    // The button that Enter presses (an information box has only "关闭").
    void setDefaultAnswer(DefaultAnswer answer);

    // Asks `text` in a modal question box titled `title` through the dialog seam;
    // true only when "是" answered it.
    static bool ask(QWidget *parent, const QString &title, const QString &text, DefaultAnswer defaultAnswer);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui::DialogMyTip *ui;
    bool boolFlag = false;
    bool infoOnly = false;
};

#endif // DIALOGMYTIP_H
