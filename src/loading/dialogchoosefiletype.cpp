/*
 * Builds a fixed-size dialog in code that asks whether an opened file is delimiter-separated or
 * fixed-width. Each button stores the matching FileType value and closes the dialog. Closing
 * through the window button keeps whatever fileType already held, which is 0 or the value given to
 * setFileType.
 */
#include "loading/dialogchoosefiletype.h"

#include <QPushButton>
#include <QTextEdit>

#include "model/filetype.h"
#include "model/utils.h"

DialogChooseFileType::DialogChooseFileType(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialogChooseFileType"));
    setFixedSize(500, 300);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Dialog"));

    textEdit = new QTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setGeometry(10, 10, 480, 240);
    textEdit->setReadOnly(true);
    textEdit->setHtml(
        tr("<p>你打开的文件,根据文件名自动匹配文件类型时,同时匹配到了固定分隔符文件类型和字段固定长度文件类型，"
           "请确认你打开的文件类型！</p>"
           "<p>固定分隔符文件每行形如:</p>"
           "<pre>姓名|邮箱|电话|......</pre>"
           "<p>字段固定长度文件每行形如:</p>"
           "<pre>张三      zhangsan@mail.com   99999999999\n"
           "李四      lisi@mail.com       99999999999</pre>"));

    pushButtonCsv = new QPushButton(tr("这是一个固定分隔符文件"), this);
    pushButtonCsv->setObjectName(QStringLiteral("pushButtonCsv"));
    pushButtonCsv->setGeometry(60, 264, 180, 24);
    pushButtonFixed = new QPushButton(tr("这是一个字段定长文件"), this);
    pushButtonFixed->setObjectName(QStringLiteral("pushButtonFixed"));
    pushButtonFixed->setGeometry(260, 264, 180, 24);
    // Return must not answer for the user: neither button takes the focus or the default.
    for (QPushButton *button : { pushButtonCsv, pushButtonFixed }) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // Fonts are applied after the widgets exist, and the connection comes after the object names,
    // which the on_pushButton..._clicked slots are matched by.
    Utils::setDefaultWindowFonts(this);
    QMetaObject::connectSlotsByName(this);
}

int DialogChooseFileType::getFileType() const
{
    return fileType;
}

// Lets the caller choose in advance the value reported when the window is closed without pressing
// either button.
void DialogChooseFileType::setFileType(int value)
{
    fileType = value;
}

void DialogChooseFileType::on_pushButtonCsv_clicked()
{
    fileType = FileType::CsvFile;
    close();
}

void DialogChooseFileType::on_pushButtonFixed_clicked()
{
    fileType = FileType::FixedFile;
    close();
}
