#ifndef DIALOGMAGNIFY_H
#define DIALOGMAGNIFY_H

#include <QDialog>
#include <QString>

struct DialogMagnifyForm;
class QTextEdit;

// One value in large type, so that look-alike and rare characters can be told
// apart. The text starts at 64 px and zooms in steps of 4 px between 16 and 204 px.
class DialogMagnify : public QDialog
{
    Q_OBJECT

public:
    explicit DialogMagnify(QString text, QWidget *parent = nullptr);
    ~DialogMagnify() override;

    // Renders the text at the current size.
    void initStr();
    int getFontSize() const { return fontSize; }
    QTextEdit *textEdit() const;

    // The rich text that renders value at size pixels, the value shown literally.
    static QString htmlFor(const QString &value, int size);

public slots:
    void on_pushButton_ZoomIn_clicked();
    void on_pushButton_ZoomOut_clicked();

private:
    DialogMagnifyForm *ui = nullptr;
    int fontSize = 64;
    QString text;
};

#endif // DIALOGMAGNIFY_H
