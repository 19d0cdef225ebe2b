#ifndef CREATEOFDWINDOW_H
#define CREATEOFDWINDOW_H

#include <QDialog>
#include <QString>
#include <QStringList>

class QCloseEvent;
class Ui_CreateOFDWindow;

// Generates sets of OFD test files from the templates below the configuration
// folder's "template/" tree into a dated folder below the home folder. Non-modal,
// deleted on close; several windows may be open side by side. The generating is
// OfdGenerator's (tools core); this window collects the choices, asks the
// overwrite question, shows progress and lets the user stop a run.
class CreateOFDWindow : public QDialog
{
    Q_OBJECT

public:
    explicit CreateOFDWindow(QWidget *parent = nullptr);
    ~CreateOFDWindow() override;

    // Copies one file (see OfdGenerator::copyFile).
    bool copyFile(QString source, QString target, bool overwrite, bool touch);

    // True while a run is in progress (the button then stops it).
    bool isGenerating() const { return running; }

public slots:
    // Closing while a run is in progress stops the run first; the window closes when it has ended.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_pushButton_clicked();
    void on_comboBox_currentIndexChanged(int index);
    void on_calendarWidget_selectionChanged();
    void on_checkBox_stateChanged(int);
    void on_comboBox_3_currentIndexChanged(int);

private:
    friend class GeneratorWindowProgress;

    void generate();
    void updateTitle();
    void showMessage(const QString &text);
    void showProgress(qint64 lines);
    bool waitBeforeMarkers(const QString &message);
    // A run that is stopping; the window closes afterwards when closeAfterRun is set.
    void requestStop();

    Ui_CreateOFDWindow *ui = nullptr;
    QString titleBase;
    QString outputRoot;
    QString templateRoot;
    QStringList requestTemplateSets;
    QStringList infoTemplateSets;
    QStringList confirmTemplateSets;
    bool createOkFiles = true;
    int okSuffixCase = 0;

    bool running = false;
    bool stopRequested = false;
    bool closeAfterRun = false;
    QString currentTarget;
};

#endif // CREATEOFDWINDOW_H
