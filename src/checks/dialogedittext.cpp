/*
 * Lays out an editable text area, a red hint label, replace-or-merge radio buttons and
 * confirm/cancel buttons. On confirm it passes the typed text, the field names and the import type
 * given at construction to RuleEditing::checkImportText. Only an accepted result leaves the
 * dialog: sendImportString carries the checked text, the type and whether replace was chosen. A
 * refused one stays, with its message shown in the label.
 */
#include "checks/dialogedittext.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>

#include "checks/ruleediting.h"
#include "frame/formframe.h"
#include "model/utils.h"

void Ui_DialogEditText::setupUi(QDialog *dialog)
{
    FormFrame(dialog, "DialogEditText").size(700, 360);
    gridLayout_2 = new QGridLayout(dialog);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(5, 5, 5, 5);
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    textBrowser = new QTextBrowser(dialog);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    QFont font = textBrowser->font();
    font.setPointSize(11);
    textBrowser->setFont(font);
    // With click focus only, the text area does not take keyboard focus until the user clicks into
    // it.
    textBrowser->setFocusPolicy(Qt::ClickFocus);
    gridLayout->addWidget(textBrowser, 0, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(12);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    horizontalLayout->addWidget(label, 1);

    buttonGroup = new QButtonGroup(dialog);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    radioButton_clear = new QRadioButton(dialog);
    radioButton_clear->setObjectName(QStringLiteral("radioButton_clear"));
    radioButton_clear->setFixedWidth(50);
    radioButton_clear->setText(QStringLiteral("覆盖"));
    radioButton_clear->setToolTip(QStringLiteral("当点击导确认时,将清空并覆盖原来的数据"));
    // Replace is the default, and the button group keeps exactly one of the two options checked.
    radioButton_clear->setChecked(true);
    radioButton_merge = new QRadioButton(dialog);
    radioButton_merge->setObjectName(QStringLiteral("radioButton_merge"));
    radioButton_merge->setFixedWidth(50);
    radioButton_merge->setText(QStringLiteral("合并"));
    radioButton_merge->setToolTip(QStringLiteral("当点击导确认时,将合并到原来的数据"));
    buttonGroup->addButton(radioButton_clear);
    buttonGroup->addButton(radioButton_merge);
    horizontalLayout->addWidget(radioButton_clear);
    horizontalLayout->addWidget(radioButton_merge);

    pushButton = new QPushButton(dialog);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setFixedSize(80, 23);
    pushButton->setText(QStringLiteral("确认"));
    pushButton_2 = new QPushButton(dialog);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setFixedSize(80, 23);
    pushButton_2->setText(QStringLiteral("取消"));
    horizontalLayout->addWidget(pushButton);
    horizontalLayout->addWidget(pushButton_2);
    gridLayout->addLayout(horizontalLayout, 1, 0);
    gridLayout_2->addLayout(gridLayout, 0, 0);

    // The button slots are bound here through the object names "pushButton" and "pushButton_2".
    QMetaObject::connectSlotsByName(dialog);
}

DialogEditText::DialogEditText(QString title, QStringList names, int type, QWidget *parent)
    : QDialog(parent), ui(new Ui_DialogEditText), fieldNames(names), importType(type)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);
    // An empty title falls back to a generic text-editing caption.
    setWindowTitle(title.isEmpty() ? QStringLiteral("文本编辑") : title);

    QPalette palette = ui->label->palette();
    // Setting every colour group keeps the label red whether or not the window is active. The same
    // label later shows refusal messages.
    palette.setColor(QPalette::All, QPalette::WindowText, Qt::red);
    ui->label->setPalette(palette);

    ui->textBrowser->setReadOnly(false);
    ui->textBrowser->setUndoRedoEnabled(true);
    // Any type other than these three leaves the label empty until a refused check writes into it.
    if (type == RuleEditing::ConditionGroup)
        ui->label->setText(QStringLiteral("你可以填写形如[字段1=条件值1&字段2=条件值2]的条件规则"));
    else if (type == RuleEditing::RequiredFields || type == RuleEditing::PrimaryKeyFields)
        ui->label->setText(QStringLiteral("你可以填写形如[字段1,字段2]使用逗号分割的字段列表"));
}

DialogEditText::~DialogEditText()
{
    delete ui;
}

void DialogEditText::on_pushButton_clicked()
{
    const RuleEditing::ImportCheck check =
        RuleEditing::checkImportText(ui->textBrowser->toPlainText(), fieldNames, importType);
    if (!check.accepted) {
        if (!check.message.isEmpty())
            ui->label->setText(check.message);
        return;
    }
    // The signal goes out before close, so receivers get it while the dialog still exists.
    emit sendImportString(check.text, importType, ui->radioButton_clear->isChecked());
    close();
}

void DialogEditText::on_pushButton_2_clicked()
{
    close();
}
