#ifndef DIALOGMODIFYMTIME_H
#define DIALOGMODIFYMTIME_H

#include "tools/toolfiledialog.h"

class Ui_DialogModifyMtime;

// Sets the modification (and access) time of dropped files and folders' files: to
// the current time, a chosen time, or a minute, an hour or a day later or earlier
// than each file's own time. Non-modal, deleted on close.
class DialogModifyMtime : public ToolFileDialog
{
    Q_OBJECT

public:
    explicit DialogModifyMtime(QWidget *parent = nullptr);
    ~DialogModifyMtime() override;

protected:
    void loadDroppedPaths(const QStringList &paths) override;

private slots:
    void on_comboBox_currentIndexChanged(int index);
    void on_pushButton_2_clicked();

private:
    void applyHeaderSettings();

    Ui_DialogModifyMtime *ui = nullptr;
};

#endif // DIALOGMODIFYMTIME_H
