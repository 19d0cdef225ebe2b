/*
 * Builds a vertical stack of label, chooser and check box on a dialog, fills the struct's pointers
 * and hands back an empty row for the caller's buttons.
 */
#include "frame/choiceform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QHBoxLayout *ChoiceForm::setupChoice(QDialog *dialog, const QString &labelText, const QString &checkText)
{
    // Made with the dialog as parent, so it becomes the dialog's layout and the button row added
    // below is owned through it.
    auto *layout = new QVBoxLayout(dialog);
    label = new QLabel(labelText, dialog);
    label->setObjectName(QStringLiteral("label"));
    QFont labelFont = label->font();
    labelFont.setFamily(QStringLiteral("宋体"));
    labelFont.setBold(false);
    label->setFont(labelFont);
    layout->addWidget(label);

    comboBox = new QComboBox(dialog);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    layout->addWidget(comboBox);

    checkBox = new QCheckBox(checkText, dialog);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    layout->addWidget(checkBox);
    layout->addStretch();

    auto *buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    return buttons;
}
