#ifndef DIALOGABOUTAUTHOR_H
#define DIALOGABOUTAUTHOR_H

#include <QDialog>

class QPushButton;
class QTextEdit;

class Ui_DialogAboutAuthor
{
public:
    QTextEdit *textEdit = nullptr;
    QPushButton *pushButton = nullptr;

    void setupUi(QDialog *dialog);
};

// "关于作者": a picture and a credit text. The fourth click on the picture opens
// the 2048 game and closes this dialog. Non-modal; the opener sets delete-on-close.
class DialogAboutAuthor : public QDialog
{
    Q_OBJECT

public:
    explicit DialogAboutAuthor(QWidget *parent = nullptr);
    ~DialogAboutAuthor() override;

    int getClickCount() const { return clickCount; }

private slots:
    void on_pushButton_clicked();

private:
    Ui_DialogAboutAuthor *ui;
    int clickCount = 0;
};

#endif // DIALOGABOUTAUTHOR_H
