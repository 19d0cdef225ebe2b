#ifndef DIALOGSHOWTABLEFIELDCHECK_H
#define DIALOGSHOWTABLEFIELDCHECK_H

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QStringList>

class QAction;
class QMenu;
class QResizeEvent;
class QTableWidget;
class QTimer;

struct DialogShowTableFieldCheckForm;

// The result of the field legality analysis: one line per label and value.
// Non-modal; the rows handed in are read while constructing and not kept.
class DialogShowTableFieldCheck : public QDialog
{
    Q_OBJECT

public:
    // Each row: label, value.
    explicit DialogShowTableFieldCheck(QList<QStringList> *rows, QWidget *parent = nullptr);
    ~DialogShowTableFieldCheck() override;

    QTableWidget *table() const { return tableWidget; }

public slots:
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void resizeHeight();
    void copyToClipboard();
    void saveScreen();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    DialogShowTableFieldCheckForm *ui = nullptr;
    QTableWidget *tableWidget = nullptr;
    QMenu *tableContextMenu = nullptr;
    QAction *actionCopy = nullptr;
    QAction *actionSaveScreen = nullptr;
    // Viewport point of the last context-menu request; the copy takes the cell under it.
    QPoint contextMenuPos;
    QTimer *rowHeightTimer = nullptr;
    bool ready = false;
};

#endif // DIALOGSHOWTABLEFIELDCHECK_H
