#ifndef DIALOGCHOOSEEXPORTTYPE_H
#define DIALOGCHOOSEEXPORTTYPE_H

#include <QDialog>

#include "frame/choiceform.h"

class QPushButton;

struct DialogChooseExportTypeForm : ChoiceForm
{
    QPushButton *pushButtonAll = nullptr;
    QPushButton *pushButtonCurrentPage = nullptr;

    void setupUi(QDialog *dialog);
};

// Asks what to export (all records or the current page) and in which file type
// (xlsx, HTML or one of three CSV separators; CSV files get xlsx and HTML only).
// Run modally; the answers are read afterwards: getExportType() is 0 when the
// dialog was closed without pressing one of the two buttons.
class DialogChooseExportType : public QDialog
{
    Q_OBJECT

public:
    // fileType: kind of the open file. tooManyRows: the file has more records than
    // one workbook may hold, so the whole file cannot go to xlsx.
    DialogChooseExportType(int fileType, int pageCount, int currentPage, bool tooManyRows,
                           QWidget *parent = nullptr);
    ~DialogChooseExportType() override;

    int getExportType() const;
    int getExportFileType() const;
    int getUtf8() const;

    DialogChooseExportTypeForm *form() const { return ui; }

public slots:
    void on_pushButtonAll_clicked();
    void on_pushButtonCurrentPage_clicked();
    void on_comboBox_currentIndexChanged(int index);
    void on_checkBox_stateChanged(int state);

private:
    DialogChooseExportTypeForm *ui = nullptr;
    bool tooManyRows = false;
    int exportType = 0;
    int fileType = 0;
    int exportFileType = 10;
    int utf8 = 0;
};

#endif // DIALOGCHOOSEEXPORTTYPE_H
