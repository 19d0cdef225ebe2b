#ifndef DIALOGSHAREQRCODE_H
#define DIALOGSHAREQRCODE_H

#include <QDialog>
#include <QString>

class QLabel;

struct DialogShareQrCodeForm
{
    QLabel *label = nullptr;
    // Under the code: what the code holds in place of bytes that are no text.
    QLabel *label_2 = nullptr;

    void setupUi(QDialog *dialog);
};

// A QR code of a text, to be scanned with a phone: a fixed window of 450 x 450
// with the code drawn 400 x 400 in its middle, each module a sharp square.
class DialogShareQrCode : public QDialog
{
    Q_OBJECT

public:
    explicit DialogShareQrCode(QString text, QWidget *parent = nullptr);
    ~DialogShareQrCode() override;

    // Encodes the text (UTF-8, medium error correction) and shows its code.
    void updateQrCode(QString text);
    // Shows a line under the code (the window grows to hold it); "" removes it.
    void setNotice(const QString &notice);

private:
    DialogShareQrCodeForm *ui = nullptr;
};

#endif // DIALOGSHAREQRCODE_H
