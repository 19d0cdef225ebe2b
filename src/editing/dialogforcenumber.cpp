/*
 * Builds the number-format chooser in code and keeps its answer in flag, which tracks the combo
 * box index minus one. The constructor selects the entry for the flag it is given, and the combo
 * box slot updates flag on each change. "确定" closes and leaves flag as it is; "取消" overwrites it
 * with -2 before closing. The buttons keep the object names pushButtonAll and
 * pushButtonCurrentPage, which connectSlotsByName relies on.
 */
#include "editing/dialogforcenumber.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/formframe.h"
#include "model/utils.h"

class Ui_DialogForceNumber
{
public:
    QLabel *label = nullptr;
    QComboBox *comboBox = nullptr;
    QPushButton *pushButtonAll = nullptr;
    QPushButton *pushButtonCurrentPage = nullptr;

    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "DialogForceNumber").fixed(480, 280)
            .title("调整数据格式").flags(Qt::Dialog | Qt::WindowCloseButtonHint);

        auto *layout = new QVBoxLayout(dialog);
        label = new QLabel(
            QStringLiteral(
                "错误的进行数值统计可能造成数值溢出,计算错误,调整数据格式为数值后,在数据解析上程序仍按照原始数据小数位数展示,设置的小数位数仅作用于统计功能和excel导出功能"),
            dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        // Its own style sheet: the window's font declaration must not override it.
        label->setStyleSheet(QStringLiteral("font-family:\"宋体\";"));
        layout->addWidget(label);

        comboBox = new QComboBox(dialog);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        // Index = format flag + 1.
        comboBox->addItems({QStringLiteral("非数值类型"), QStringLiteral("数值-整数"), QStringLiteral("数值-1位小数"),
                            QStringLiteral("数值-2位小数"), QStringLiteral("数值-3位小数"), QStringLiteral("数值-4位小数"),
                            QStringLiteral("数值-5位小数"), QStringLiteral("数值-6位小数"), QStringLiteral("数值-7位小数"),
                            QStringLiteral("数值-8位小数"), QStringLiteral("数值-9位小数")});
        layout->addWidget(comboBox);

        auto *buttons = new QHBoxLayout();
        pushButtonAll = new QPushButton(QStringLiteral("确定"), dialog);
        pushButtonAll->setObjectName(QStringLiteral("pushButtonAll"));
        pushButtonCurrentPage = new QPushButton(QStringLiteral("取消"), dialog);
        pushButtonCurrentPage->setObjectName(QStringLiteral("pushButtonCurrentPage"));
        buttons->addWidget(pushButtonAll);
        buttons->addWidget(pushButtonCurrentPage);
        layout->addLayout(buttons);

        // Called before the constructor sets the preset index, so that change also reaches
        // on_comboBox_currentIndexChanged.
        QMetaObject::connectSlotsByName(dialog);
    }
};

DialogForceNumber::DialogForceNumber(int flag, QWidget *parent) : QDialog(parent), ui(new Ui_DialogForceNumber)
{
    ui->setupUi(this);
    Utils::setDefaultWindowFonts(this, false);
    // Out-of-range flags land on an end entry: -2 shows 非数值类型 (index 0), 15 shows 9 decimals
    // (index 10).
    ui->comboBox->setCurrentIndex(qBound(0, flag + 1, ui->comboBox->count() - 1));
    // Reads flag back from the box so it holds the clamped value even when setCurrentIndex raised
    // no change signal, as when the index is already 0.
    this->flag = ui->comboBox->currentIndex() - 1;
}

DialogForceNumber::~DialogForceNumber()
{
    delete ui;
}

int DialogForceNumber::getFlag() const
{
    return flag;
}

void DialogForceNumber::on_comboBox_currentIndexChanged(int index)
{
    flag = index - 1;
}

void DialogForceNumber::on_pushButtonAll_clicked()
{
    close();
}

void DialogForceNumber::on_pushButtonCurrentPage_clicked()
{
    // -2 is the flag CsvColumnFormat reads as cancelled.
    flag = -2;
    close();
}
