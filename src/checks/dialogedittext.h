#ifndef DIALOGEDITTEXT_H
#define DIALOGEDITTEXT_H

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextBrowser;

class Ui_DialogEditText
{
public:
    QGridLayout *gridLayout_2 = nullptr;
    QGridLayout *gridLayout = nullptr;
    QTextBrowser *textBrowser = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QRadioButton *radioButton_clear = nullptr;
    QRadioButton *radioButton_merge = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;

    void setupUi(QDialog *dialog);
};

// Rule parts typed or pasted as text for the rule editor: a condition group
// ("字段1=条件值1&字段2=条件值2"), a list of required fields or of primary-key fields
// ("字段1,字段2"), checked against the field names it is given. "确认" sends an
// accepted text once with sendImportString and closes; a refused one leaves the
// dialog open with the reason in red.
class DialogEditText : public QDialog
{
    Q_OBJECT

public:
    // type: 0 condition group, 1 required-field list, 2 primary-key field list.
    DialogEditText(QString title, QStringList fieldNames, int type, QWidget *parent = nullptr);
    ~DialogEditText() override;

    Ui_DialogEditText *ui;

signals:
    // clearOldData: true for "覆盖" (replace what the editor holds), false for "合并".
    void sendImportString(QString data, int type, bool clearOldData);

public slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    QStringList fieldNames;
    int importType;
};

#endif // DIALOGEDITTEXT_H
