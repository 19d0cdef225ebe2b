/*
 * Builds the single-cell editor and decides whether an edit is kept. The read-only lines show the
 * field's type, length and decimal length, and the fourth line holds the value. "保存" runs
 * FieldValidation::checkCellValue with the type, sizes, start value and codec. On failure it shows
 * the message in red and stays open; on success it sets modifyFlag and closes. The caller then
 * reads getModifyFlag and getValueNew.
 */
#include "editing/dialogmodifycell.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "editing/fieldvalidation.h"
#include "frame/formframe.h"
#include "model/utils.h"

class Ui_DialogModifyCell
{
public:
    QLineEdit *lineEdit = nullptr;
    QLineEdit *lineEdit_2 = nullptr;
    QLineEdit *lineEdit_3 = nullptr;
    QLineEdit *lineEdit_4 = nullptr;
    QTextEdit *textEdit = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;

    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "DialogModifyCell").fixed(500, 250)
            .title("编辑单元格").flags(Qt::Dialog | Qt::WindowCloseButtonHint);
        QFont font(QStringLiteral("Microsoft YaHei"));
        font.setPointSize(9);
        dialog->setFont(font);

        auto *outer = new QVBoxLayout(dialog);
        auto *grid = new QGridLayout();
        auto row = [&](int r, const QString &label, const char *name, bool readOnly) {
            grid->addWidget(new QLabel(label, dialog), r, 0);
            auto *edit = new QLineEdit(dialog);
            edit->setObjectName(QString::fromLatin1(name));
            edit->setReadOnly(readOnly);
            grid->addWidget(edit, r, 1);
            return edit;
        };
        lineEdit = row(0, QStringLiteral("数据类型"), "lineEdit", true);
        lineEdit_2 = row(1, QStringLiteral("数据长度"), "lineEdit_2", true);
        lineEdit_3 = row(2, QStringLiteral("小数长度"), "lineEdit_3", true);
        lineEdit_4 = row(3, QStringLiteral("数据内容"), "lineEdit_4", false);
        outer->addLayout(grid);

        textEdit = new QTextEdit(dialog);
        textEdit->setObjectName(QStringLiteral("textEdit"));
        textEdit->setReadOnly(true);
        textEdit->setAcceptRichText(false);
        textEdit->setTextColor(QColor(QStringLiteral("#FF0000")));
        textEdit->setStyleSheet(QStringLiteral("color:#FF0000;"));
        outer->addWidget(textEdit);

        auto *buttons = new QHBoxLayout();
        buttons->addStretch();
        // Enter saves, as "保存" does; on a focused "取消" it cancels.
        pushButton = new QPushButton(QStringLiteral("保存"), dialog);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setAutoDefault(true);
        pushButton->setDefault(true);
        pushButton_2 = new QPushButton(QStringLiteral("取消"), dialog);
        pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
        pushButton_2->setAutoDefault(true);
        buttons->addWidget(pushButton);
        buttons->addWidget(pushButton_2);
        outer->addLayout(buttons);
    }
};

DialogModifyCell::DialogModifyCell(QString type, int length, int decLength, QString value, QWidget *parent)
    : DialogModifyCell(type, length, decLength, value, nullptr, parent)
{
}

DialogModifyCell::DialogModifyCell(QString type, int length, int decLength, QString value, QTextCodec *codec,
                                   QWidget *parent)
    : QDialog(parent), ui(new Ui_DialogModifyCell), type(type), length(length), decLength(decLength), codec(codec),
      valueAtStart(value)
{
    ui->setupUi(this);
    Utils::setDefaultWindowFonts(this, false);
    ui->lineEdit->setText(FieldValidation::cellTypeDisplay(type));
    ui->lineEdit_2->setText(QString::number(length));
    ui->lineEdit_3->setText(QString::number(decLength));
    ui->lineEdit_4->setText(value);
    // Connected after the fields are filled, so setText on lineEdit_4 does not run
    // on_lineEdit_4_textChanged; an empty N value shows no hint until it is edited.
    QMetaObject::connectSlotsByName(this);
    // The value line gets focus so typing and Enter go straight to the edit.
    ui->lineEdit_4->setFocus();
}

DialogModifyCell::~DialogModifyCell()
{
    delete ui;
}

bool DialogModifyCell::getModifyFlag() const
{
    return modifyFlag;
}

QString DialogModifyCell::getValueNew() const
{
    QString text = ui->lineEdit_4->text();
    // Thousands separators are dropped for N fields: "1,234.50" becomes "1234.50"; other types
    // come back as typed.
    if (type == QLatin1String("N"))
        text.remove(QLatin1Char(','));
    return text;
}

void DialogModifyCell::on_pushButton_clicked()
{
    const QString text = ui->lineEdit_4->text();
    // The check sees the text with its commas, unlike getValueNew.
    const FieldValidation::Result result = FieldValidation::checkCellValue(type, length, decLength, text, valueAtStart, codec);
    if (!result.ok) {
        ui->textEdit->setPlainText(result.message);
        // The dialog stays open with modifyFlag unchanged, so the user can correct the value or
        // cancel.
        return;
    }
    modifyFlag = true;
    // modifyFlag is set before close() so a caller waiting on exec sees it once the dialog
    // returns.
    close();
}

void DialogModifyCell::on_pushButton_2_clicked()
{
    modifyFlag = false;
    close();
}

void DialogModifyCell::on_lineEdit_4_textChanged(const QString &text)
{
    // The hint appears only for an emptied N value; any other edit clears whatever message was
    // shown, including one from a failed check.
    if (type == QLatin1String("N") && text.isEmpty())
        ui->textEdit->setPlainText(QStringLiteral(
            "数值型内容不建议填充空哟，确认需要填充空请继续保存，如果要使用全0填充，则填写一个0即可！"));
    else
        ui->textEdit->clear();
}
