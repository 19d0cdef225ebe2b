#ifndef CHOICEFORM_H
#define CHOICEFORM_H

#include <QString>

class QCheckBox;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;

// The form of the small choosers that ask for one kind and one option (the
// export type, the check report type): a label, a chooser and a check box one
// above the other, room below them and a row of buttons at the bottom.
struct ChoiceForm
{
    QLabel *label = nullptr;
    QComboBox *comboBox = nullptr;
    QCheckBox *checkBox = nullptr;

    // Lays out the label (宋体, not bold), the chooser and the check box on
    // `dialog` and returns the empty row at the bottom for the dialog's buttons.
    QHBoxLayout *setupChoice(QDialog *dialog, const QString &labelText, const QString &checkText);
};

#endif // CHOICEFORM_H
