#include "editing/dialogshareqrcode.h"

#include <QBitmap>
#include <QLabel>
#include <QPixmap>

#include "editing/qrsharetext.h"
#include "model/utils.h"

void DialogShareQrCodeForm::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("DialogShareQrCode"));
    dialog->resize(450, 450);
    dialog->setMinimumSize(450, 450);
    dialog->setMaximumSize(450, 450);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(25, 25, 400, 400);
    label->setAlignment(Qt::AlignCenter);
}

DialogShareQrCode::DialogShareQrCode(QString text, QWidget *parent)
    : QDialog(parent), ui(new DialogShareQrCodeForm)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);
    updateQrCode(text);
}

DialogShareQrCode::~DialogShareQrCode()
{
    delete ui;
}

void DialogShareQrCode::updateQrCode(QString text)
{
    QString error;
    const QImage symbol = QrShareText::symbolImage(text, &error);
    if (symbol.isNull()) {
        // The command refuses texts beyond the limit; this is the library's own word.
        ui->label->setText(error);
        return;
    }
    const QImage scaled = symbol.scaled(400, 400, Qt::KeepAspectRatio, Qt::FastTransformation);
    ui->label->setPixmap(QPixmap::fromImage(scaled, Qt::MonoOnly));
}
