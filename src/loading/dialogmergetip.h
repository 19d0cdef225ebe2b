#ifndef DIALOGMERGETIP_H
#define DIALOGMERGETIP_H

#include <QDialog>

namespace Ui {
class DialogMergeTip;
}

// Asks whether records cut in two by a stray line break may be joined again.
// getMergeFlag() is true only after "尝试合并修复"; "放弃读取" and the window
// button leave it false.
class DialogMergeTip : public QDialog
{
    Q_OBJECT

public:
    explicit DialogMergeTip(QWidget *parent = nullptr);
    ~DialogMergeTip() override;

    bool getMergeFlag() const;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui::DialogMergeTip *ui;
    bool mergeFlag = false;
};

#endif // DIALOGMERGETIP_H
