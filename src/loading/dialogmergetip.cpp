/*
 * Shows the form as a fixed-size prompt. The first button sets mergeFlag to true and the second to
 * false, each closing the dialog; the window button leaves it false.
 */
#include "loading/dialogmergetip.h"
#include "ui_dialogmergetip.h"

#include "model/utils.h"

DialogMergeTip::DialogMergeTip(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DialogMergeTip)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setFixedSize(500, 300);
    Utils::setDefaultWindowFonts(this, false);
}

DialogMergeTip::~DialogMergeTip()
{
    delete ui;
}

bool DialogMergeTip::getMergeFlag() const
{
    return mergeFlag;
}

void DialogMergeTip::on_pushButton_clicked()
{
    mergeFlag = true;
    close();
}

void DialogMergeTip::on_pushButton_2_clicked()
{
    mergeFlag = false;
    close();
}
