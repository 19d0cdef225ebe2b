#ifndef DIALOGOKTOOLS_H
#define DIALOGOKTOOLS_H

#include "tools/oktools.h"
#include "tools/toolfiledialog.h"

class Ui_DialogOKTools;

// Creates, refreshes or deletes the OK marker files of dropped files and folders.
// Non-modal, deleted on close; several windows may be open side by side.
class DialogOKTools : public ToolFileDialog
{
    Q_OBJECT

public:
    explicit DialogOKTools(QWidget *parent = nullptr);
    ~DialogOKTools() override;

protected:
    void loadDroppedPaths(const QStringList &paths) override;

private slots:
    void on_pushButton_2_clicked();
    void on_comboBox_currentIndexChanged(int index);
    void on_comboBox_2_currentIndexChanged(int index);

private:
    // One row of a run: its result in column 2 and in the counts.
    void showCreateResult(const ToolFileTable::RunRow &row, const OkMarker::CreateResult &result, int &succeeded,
                          int &failed, QString &failedList);
    void deleteOn(int row, const QString &path, int &succeeded, int &failed, QString &failedList);

    Ui_DialogOKTools *ui = nullptr;
    int actionType = 0;
    int okSuffixCase = 0;
};

#endif // DIALOGOKTOOLS_H
