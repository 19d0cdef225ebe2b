#ifndef DIALOGCHOOSEFILETYPE_H
#define DIALOGCHOOSEFILETYPE_H

#include <QDialog>

class QPushButton;
class QTextEdit;

// Asks whether a file whose name fits both CSV and FIXED layouts is a delimiter
// file or a fixed-width file. getFileType() afterwards: FileType::CsvFile,
// FileType::FixedFile, or 0 when the window was closed without a choice.
class DialogChooseFileType : public QDialog
{
    Q_OBJECT

public:
    explicit DialogChooseFileType(QWidget *parent = nullptr);

    int getFileType() const;
    void setFileType(int fileType);

    QTextEdit *textEdit = nullptr;
    QPushButton *pushButtonCsv = nullptr;
    QPushButton *pushButtonFixed = nullptr;

private slots:
    void on_pushButtonCsv_clicked();
    void on_pushButtonFixed_clicked();

private:
    int fileType = 0; // no choice yet
};

#endif // DIALOGCHOOSEFILETYPE_H
