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
class DialogShowFieldCheckList : public ResultTableWindow
{
    Q_OBJECT

public:
    // Each element: condition text, required-fields text. Read only here.
    explicit DialogShowFieldCheckList(QList<QStringList> *rules, QWidget *parent = nullptr);
    ~DialogShowFieldCheckList() override;


public slots:
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void resizeHeight();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:

    DialogShowFieldCheckListForm *ui = nullptr;
    QTimer *resizeTimer = nullptr;
    bool tableFilled = false;
};

#endif // DIALOGSHOWFIELDCHECKLIST_H
