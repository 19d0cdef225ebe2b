#ifndef DIALOGSHOWFIELDCHECKLIST_H
#define DIALOGSHOWFIELDCHECKLIST_H

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QStringList>

#include "view/dialogshowtablerow.h"

class QAction;
class QGridLayout;
class QMenu;
class QPixmap;
class QResizeEvent;
class QTableWidget;
class QTimer;

struct DialogShowFieldCheckListForm
{
    QGridLayout *gridLayout = nullptr;
    QTableWidget *tableWidget = nullptr;

    void setupUi(QDialog *dialog);
};

// The required-field rules of the open file as readable texts, one row per rule:
// condition text and required fields. Non-modal; keeps its own copy of the texts.
class DialogShowFieldCheckList : public QDialog
{
    Q_OBJECT

public:
    // Each element: condition text, required-fields text. Read only here.
    explicit DialogShowFieldCheckList(QList<QStringList> *rules, QWidget *parent = nullptr);
    ~DialogShowFieldCheckList() override;

    QTableWidget *table() const { return tableWidget; }
    // The table as a picture: modes 1 and 3 the visible part, 2 and 4 the whole
    // table with both headers.
    QPixmap tablePixmap(int mode);

public slots:
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void resizeHeight();
    void copyToClipboard();
    void saveScreen();
    void saveScreen2();
    void saveScreen2ToClipboard();
    void saveScreen2ToClipboard2();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SscreenShoot(int mode);

    DialogShowFieldCheckListForm *ui = nullptr;
    QTableWidget *tableWidget = nullptr;
    QTimer *resizeTimer = nullptr;
    bool tableFilled = false;
    QMenu *tableContextMenu = nullptr;
    // Copy and the four screenshots: menu entries and window shortcuts.
    ViewingWindow::TableCommands commands;
};

#endif // DIALOGSHOWFIELDCHECKLIST_H
