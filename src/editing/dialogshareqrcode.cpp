/*
 * Shows a text as a QR code. setupUi places a centred 400 x 400 image label and a hidden,
 * word-wrapped notice label in a fixed 450 x 450 window. updateQrCode asks QrShareText for the
 * symbol and draws it scaled, or shows the returned error text in place of the image. setNotice
 * puts a text below the code and resizes the fixed window to fit it, or hides the text and returns
 * to 450.
 */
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
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setTextFormat(Qt::PlainText);
    label_2->setWordWrap(true);
    label_2->hide();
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
    // Fast scaling copies pixels without smoothing, so module edges stay hard instead of blurred.
    const QImage scaled = symbol.scaled(400, 400, Qt::KeepAspectRatio, Qt::FastTransformation);
    ui->label->setPixmap(QPixmap::fromImage(scaled, Qt::MonoOnly));
}

void DialogShareQrCode::setNotice(const QString &notice)
{
    QString text = notice;
    // Only one leading comma is dropped.
    if (text.startsWith(QLatin1Char(',')))
        text.remove(0, 1);
    int height = 450;
    if (text.isEmpty()) {
        ui->label_2->clear();
        ui->label_2->hide();
    } else {
        ui->label_2->setText(text);
        // Measured with the font of the window's style sheet.
        ensurePolished();
        ui->label_2->ensurePolished();
        // heightForWidth gives the pixel height the wrapped text needs at width 400. The window
        // becomes 430 plus that height plus a 15 px margin: 40 px of text gives 485.
        const int lines = ui->label_2->heightForWidth(400);
        ui->label_2->setGeometry(25, 430, 400, lines);
        ui->label_2->show();
        height = 430 + lines + 15;
    }
    // Minimum and maximum are set equal so the window stays fixed at the new height.
    setMinimumSize(450, height);
    setMaximumSize(450, height);
    resize(450, height);
}
