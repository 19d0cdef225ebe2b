#ifndef DIALOGMODIFYMTIME_H
#define DIALOGMODIFYMTIME_H

#include <QDialog>
#include <QStringList>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QTableWidget;
class Ui_DialogModifyMtime;

// Sets the modification (and access) time of dropped files and folders' files: to
// the current time, a chosen time, or a minute, an hour or a day later or earlier
// than each file's own time. Non-modal, deleted on close.
class DialogModifyMtime : public QDialog
{
    Q_OBJECT

public:
    explicit DialogModifyMtime(QWidget *parent = nullptr);
    ~DialogModifyMtime() override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void on_comboBox_currentIndexChanged(int index);
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);
    void checkSelect();
    void uncheckSelect();

private:
    void applyHeaderSettings();
    void showMessage(const QString &text);

    Ui_DialogModifyMtime *ui = nullptr;
    QTableWidget *tableWidget = nullptr;
    QStringList fileList;
    QMenu *tableContextMenu = nullptr;
    QAction *checkAction = nullptr;
    QAction *uncheckAction = nullptr;
    // A second press of the run button while a run processes events is ignored.
    bool running = false;
};

#endif // DIALOGMODIFYMTIME_H
