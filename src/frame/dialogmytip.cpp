/*
 * Shows a message with yes/no buttons, or with one close button, and records in boolFlag which
 * button closed it. ask() runs a question modally in one call.
 */
#include "frame/dialogmytip.h"
#include "ui_dialogmytip.h"

#include <QPushButton>

#include "frame/modalrunner.h"
#include "model/utils.h"

DialogMyTip::DialogMyTip(QString text, QWidget *parent, bool infoOnly)
    : QDialog(parent), ui(new Ui::DialogMyTip), infoOnly(infoOnly)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);
    // Messages often quote file contents and paths: never let them be read as markup.
    ui->label->setTextFormat(Qt::PlainText);
    ui->label->setText(text);
    if (infoOnly) {
        ui->pushButton->hide();
        ui->pushButton_2->setText(QStringLiteral("关闭"));
    }
    // A new box starts on "否", before any caller's setDefaultAnswer.
    setDefaultAnswer(NoByDefault);
}

DialogMyTip::~DialogMyTip()
{
    delete ui;
}

bool DialogMyTip::getBoolFlag() const
{
    return boolFlag;
}

void DialogMyTip::setDefaultAnswer(DefaultAnswer answer)
{
    // An information box always takes the second button, whose text is "关闭" and which stays
    // visible while the first is hidden.
    QPushButton *chosen = answer == YesByDefault && !infoOnly ? ui->pushButton : ui->pushButton_2;
    QPushButton *other = chosen == ui->pushButton ? ui->pushButton_2 : ui->pushButton;
    // The other button is cleared first, so only one button is the default.
    other->setDefault(false);
    chosen->setDefault(true);
    // The focused button is the one Enter presses, so the focus goes with the default.
    chosen->setFocus(Qt::OtherFocusReason);
}

bool DialogMyTip::ask(QWidget *parent, const QString &title, const QString &text, DefaultAnswer defaultAnswer)
{
    DialogMyTip dialog(text, parent, false);
    dialog.setDefaultAnswer(defaultAnswer);
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    ModalRunner::exec(&dialog);
    // The dialog lives on the stack, so the flag is read before it goes out of scope.
    return dialog.getBoolFlag();
}

void DialogMyTip::on_pushButton_clicked()
{
    boolFlag = true;
    done(QDialog::Accepted);
}

void DialogMyTip::on_pushButton_2_clicked()
{
    boolFlag = false;
    done(QDialog::Rejected);
}
