/*
 * Builds the "关于本程序" box: a picture button and a word-wrapped label whose text aboutText composes
 * from the system type, CPU architecture and build date. The text builders are static and take
 * their inputs as arguments, so they depend on nothing but what they are given. The constructor
 * feeds them the live values from QSysInfo and Utils.
 */
#include "frame/dialogaboutthis.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>

#include "frame/formframe.h"
#include "model/utils.h"

void Ui_DialogAboutThis::setupUi(QDialog *dialog)
{
    FormFrame(dialog, "DialogAboutThis").size(680, 350).minimum(680, 350).maximum(680, 350).title("Dialog");

    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(190, 10, 471, 311));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    label->setToolTip(QString());
    label->setAutoFillBackground(false);

    pushButton = new QPushButton(dialog);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(QRect(20, 90, 140, 140));
    pushButton->setAutoFillBackground(false);
    pushButton->setText(QString());
    // The program's picture; the PNG stands in where no JPEG is compiled in.
    const QString iconPath =
        QFile::exists(QStringLiteral(":/res/icon.jpg")) ? QStringLiteral(":/res/icon.jpg") : QStringLiteral(":/res/icon.png");
    // The check runs against the compiled-in resources, so the picture is chosen at run time from
    // whichever one is present.
    pushButton->setIcon(QIcon(iconPath));
    pushButton->setIconSize(QSize(140, 140));

    QMetaObject::connectSlotsByName(dialog);
}

DialogAboutThis::DialogAboutThis(QWidget *parent) : QDialog(parent), ui(new Ui_DialogAboutThis)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);
    // Replaces the "Dialog" title that setupUi set.
    setWindowTitle(QStringLiteral("关于本程序"));
    ui->label->setText(aboutText(QSysInfo::productType(), QSysInfo::currentCpuArchitecture(), Utils::getCompileDate()));
}

DialogAboutThis::~DialogAboutThis()
{
    delete ui;
}

QString DialogAboutThis::productTypeText(const QString &productType)
{
    // Only the exact "osx" is renamed; any other value, such as "windows", is shown as given.
    return productType == QLatin1String("osx") ? QStringLiteral("macOS") : productType;
}

QString DialogAboutThis::aboutText(const QString &productType, const QString &cpuArchitecture,
                                   const QString &compileDate)
{
    // Each line ends in "\r\n" except the last one, the build date, so the text has no trailing
    // line break.
    QString text;
    text += QStringLiteral("本程序是一个可以解析格式化显示基金/信托/银行理财子各种OFD(类OFD)协议文件、各种固定分隔符CSV文件、"
                           "各种字段定长文件、各种证券DBF文件的工具\r\n");
    text += QStringLiteral("可以用于解析如上所述协议/接口规范所交换的各种文件\r\n");
    text += QStringLiteral("\r\n");
    text += QStringLiteral("作      者：Tavrello 开发组 (tavrello@tavrello.com)\r\n");
    text += QStringLiteral("友情赞助：本程序免费使用,欢迎通过官网反馈问题与建议\r\n");
    text += QStringLiteral("感谢每一位提出问题、提供样例文件和参与测试的同事与朋友\r\n");
    text += QStringLiteral("\r\n");
    // The three system lines come from the arguments; the rest is fixed text.
    text += QStringLiteral("操作系统：") + productTypeText(productType) + QStringLiteral("\r\n");
    text += QStringLiteral("系统架构：") + cpuArchitecture + QStringLiteral("\r\n");
    text += QStringLiteral("程序版本：V1.10.8\r\n");
    text += QStringLiteral("编译日期：") + compileDate;
    return text;
}
