#ifndef DIALOGSHOWCHARSET_H
#define DIALOGSHOWCHARSET_H

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QStringList>

class QAction;
class QMenu;
class QTableWidget;
struct DialogShowCharsetForm;

// Every character of a value with its bytes in the file's encoding, its code
// point and a note for control, invisible and private-use characters.
class DialogShowCharset : public QDialog
{
    Q_OBJECT

public:
    // Each row: character, byte count, bytes in hexadecimal, code point, note.
    DialogShowCharset(QList<QStringList> *rows, QString encodingName, QWidget *parent = nullptr);
    ~DialogShowCharset() override;

    QTableWidget *table() const { return tableWidget; }

public slots:
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void copyToClipboard();
    void saveScreen();

private:
    DialogShowCharsetForm *ui = nullptr;
    QTableWidget *tableWidget = nullptr;
    QMenu *tableContextMenu = nullptr;
    QAction *actionCopy = nullptr;
    QAction *actionSaveScreen = nullptr;
    QPoint contextMenuPos;
};

#endif // DIALOGSHOWCHARSET_H
