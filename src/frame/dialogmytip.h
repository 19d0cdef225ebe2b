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
class DialogMyTip : public QDialog
{
    Q_OBJECT

public:
    explicit DialogMyTip(QString text, QWidget *parent = nullptr, bool infoOnly = false);
    ~DialogMyTip() override;

    bool getBoolFlag() const;

    // Asks `text` in a modal question box titled `title` through the dialog seam;
    // true only when "是" answered it.
    static bool ask(QWidget *parent, const QString &title, const QString &text);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui::DialogMyTip *ui;
    bool boolFlag = false;
};

#endif // DIALOGMYTIP_H
