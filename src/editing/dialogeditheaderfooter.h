#ifndef DIALOGEDITHEADERFOOTER_H
#define DIALOGEDITHEADERFOOTER_H

#include <QDialog>
#include <QList>
#include <QStringList>

class QTableWidget;
class Ui_DialogEditHeaderFooter;

// The editor of an OFD file's header lines and end line. Each handed row is
// [line number, text, meaning]; only the text can be edited. "确定" closes and
// sends the texts of both tables in row order; "取消" and the close button send
// nothing. The window is shown, not run with exec: the main window takes the
// lines over when the signal arrives.
class DialogEditHeaderFooter : public QDialog
{
    Q_OBJECT

public:
    DialogEditHeaderFooter(QList<QStringList> header, QList<QStringList> footer, QWidget *parent = nullptr);
    ~DialogEditHeaderFooter() override;

signals:
    void sendNewHeaderAndFooter(QStringList header, QStringList footer);

public slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui_DialogEditHeaderFooter *ui = nullptr;
    QTableWidget *headerTable = nullptr;
    QTableWidget *footerTable = nullptr;
};

#endif // DIALOGEDITHEADERFOOTER_H
