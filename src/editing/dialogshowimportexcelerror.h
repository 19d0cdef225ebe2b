#ifndef DIALOGSHOWIMPORTEXCELERROR_H
#define DIALOGSHOWIMPORTEXCELERROR_H

#include <QDialog>
#include <QStringList>

class QGridLayout;
class QTableWidget;

struct DialogShowImportExcelErrorForm
{
    QGridLayout *gridLayout = nullptr;
    QTableWidget *tableWidget = nullptr;

    void setupUi(QDialog *dialog);
};

// Every fault an xlsx import found, one row each, in the order found. It only
// shows them.
class DialogShowImportExcelError : public QDialog
{
    Q_OBJECT

public:
    DialogShowImportExcelError(QStringList *errors, QWidget *parent = nullptr);
    ~DialogShowImportExcelError() override;

    QTableWidget *table() const { return tableWidget; }

private:
    DialogShowImportExcelErrorForm *ui = nullptr;
    QTableWidget *tableWidget = nullptr;
};

#endif // DIALOGSHOWIMPORTEXCELERROR_H
