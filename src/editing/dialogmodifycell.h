#ifndef DIALOGMODIFYCELL_H
#define DIALOGMODIFYCELL_H

#include <QDialog>
#include <QString>

class QTextCodec;
class Ui_DialogModifyCell;

// Modal editor of one value of a fixed-width field. It checks the typed value
// against the field's type, length and decimals on "保存", lengths in bytes of the
// file's codec (GB18030 when none is given); it stores nothing. A refused value
// stays in the editor with the reason below it.
class DialogModifyCell : public QDialog
{
    Q_OBJECT

public:
    DialogModifyCell(QString type, int length, int decLength, QString value, QWidget *parent = nullptr);
    DialogModifyCell(QString type, int length, int decLength, QString value, QTextCodec *codec, QWidget *parent);
    ~DialogModifyCell() override;

    // True only when "保存" accepted the value.
    bool getModifyFlag() const;
    // The typed text; for "N" without thousands separators.
    QString getValueNew() const;

public slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_lineEdit_4_textChanged(const QString &text);

private:
    Ui_DialogModifyCell *ui = nullptr;
    bool modifyFlag = false;
    QString type;
    int length = 0;
    int decLength = 0;
    QTextCodec *codec = nullptr;
    // The value shown at the start; kept as it is, it is not written again.
    QString valueAtStart;
};

#endif // DIALOGMODIFYCELL_H
