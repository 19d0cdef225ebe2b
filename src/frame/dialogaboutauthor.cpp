/*
 * Builds the fixed "关于作者" box by hand: a picture button on the left and a read-only credit text on
 * the right. It counts clicks on the picture and, past the third, opens the game and closes
 * itself.
 */
#include "frame/dialogaboutauthor.h"

#include <QFont>
#include <QIcon>
#include <QPushButton>
#include <QTextEdit>

#include "frame/formframe.h"
#include "model/utils.h"
#include "tools/qgameboard.h"

void Ui_DialogAboutAuthor::setupUi(QDialog *dialog)
{
    FormFrame(dialog, "DialogAboutAuthor").size(487, 213).minimum(487, 213).maximum(487, 213);

    textEdit = new QTextEdit(dialog);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setGeometry(QRect(210, 5, 271, 201));
    QFont font;
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    textEdit->setFont(font);
    textEdit->setFrameShape(QFrame::NoFrame);
    textEdit->setReadOnly(true);

    pushButton = new QPushButton(dialog);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(QRect(5, 5, 201, 201));
    pushButton->setAutoFillBackground(false);
    pushButton->setText(QString());
    pushButton->setIcon(QIcon(QStringLiteral(":/res/author.jpg")));
    pushButton->setIconSize(QSize(201, 201));

    dialog->setWindowTitle(QStringLiteral("关于作者"));
    // Joins on_pushButton_clicked to the button through the object name "pushButton", so that name
    // must stay.
    QMetaObject::connectSlotsByName(dialog);
}

DialogAboutAuthor::DialogAboutAuthor(QWidget *parent) : QDialog(parent), ui(new Ui_DialogAboutAuthor)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);
    ui->textEdit->setPlainText(QStringLiteral("Tavrello 开发组\n\n"
                                              "为基金、信托、银行理财的后台同事而写,\n"
                                              "愿每一个接口文件都能被快速、准确地打开。\n\n"
                                              "问题与建议欢迎发送至 tavrello@tavrello.com"));
}

DialogAboutAuthor::~DialogAboutAuthor()
{
    delete ui;
}

void DialogAboutAuthor::on_pushButton_clicked()
{
    ++clickCount;
    // The first three clicks only count; the fourth opens the game.
    if (clickCount <= 3)
        return;
    // With no parent the game outlives this dialog's close; delete-on-close frees it when the
    // player closes it.
    auto *game = new QGameBoard(nullptr);
    game->setWindowTitle(QStringLiteral("2048-恭喜你发现了2048彩蛋,来玩一局吧~"));
    game->setAttribute(Qt::WA_DeleteOnClose);
    game->show();
    // Raised and activated so it comes up in front of the window that opened this box.
    game->raise();
    game->activateWindow();
    close();
}
