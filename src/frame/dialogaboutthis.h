#ifndef DIALOGABOUTTHIS_H
#define DIALOGABOUTTHIS_H

#include <QDialog>

class QLabel;
class QPushButton;

class Ui_DialogAboutThis
{
public:
    QLabel *label = nullptr;
    QPushButton *pushButton = nullptr;

    void setupUi(QDialog *dialog);
};

// "关于本程序": what the program reads, the system it runs on, its version and
// build date. Non-modal; the opener sets delete-on-close.
class DialogAboutThis : public QDialog
{
    Q_OBJECT

public:
    explicit DialogAboutThis(QWidget *parent = nullptr);
    ~DialogAboutThis() override;

    // The name of the operating system as shown ("osx" is shown as "macOS").
    static QString productTypeText(const QString &productType);
    // The whole text of the dialog, lines joined by "\r\n".
    static QString aboutText(const QString &productType, const QString &cpuArchitecture,
                             const QString &compileDate);

private:
    Ui_DialogAboutThis *ui;
};

#endif // DIALOGABOUTTHIS_H
