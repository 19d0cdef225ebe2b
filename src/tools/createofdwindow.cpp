/*
 * Builds the OFD generator window in code, gathers the chosen file class, template set, sender and
 * receiver codes, date and OK-marker options into a request, and hands it to OfdGenerator::run
 * with hooks for progress, the overwrite question, the start of each file and the pause before
 * markers. The run executes on the GUI thread inside the button's slot, and
 * GeneratorWindowProgress processes events between steps. A second press, Esc or the close button
 * can therefore arrive mid-run, and they only set flags. The flags running, stopRequested and
 * closeAfterRun are shared by the button handler, reject, closeEvent and the progress object, and
 * the window closes only after run has returned.
 */
#include "tools/createofdwindow.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "frame/dialogmytip.h"
#include "frame/formframe.h"
#include "model/taskprogress.h"
#include "model/utils.h"
#include "tools/ofdgenerator.h"

// ---------------------------------------------------------------------------
// The form

class Ui_CreateOFDWindow
{
public:
    QHBoxLayout *horizontalLayout = nullptr;
    QVBoxLayout *leftLayout = nullptr;
    QComboBox *comboBox = nullptr;
    QComboBox *comboBox_2 = nullptr;
    QCalendarWidget *calendarWidget = nullptr;
    QVBoxLayout *rightLayout = nullptr;
    QHBoxLayout *firstRow = nullptr;
    QCheckBox *checkBox = nullptr;
    QComboBox *comboBox_3 = nullptr;
    QPushButton *pushButton = nullptr;
    QHBoxLayout *secondRow = nullptr;
    QLabel *label = nullptr;
    QLineEdit *lineEditSendCode = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *lineEditRecvCode = nullptr;
    QPlainTextEdit *logOut = nullptr;

    // Every widget gets the dialog as parent, so all are deleted with it. Object names must match
    // the on_<name>_<signal> slots, because connectSlotsByName at the end wires them by name
    // alone.
    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "CreateOFDWindow").fixed(700, 365).icon();

        horizontalLayout = new QHBoxLayout(dialog);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

        leftLayout = new QVBoxLayout;
        leftLayout->setObjectName(QStringLiteral("leftLayout"));
        comboBox = new QComboBox(dialog);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        comboBox_2 = new QComboBox(dialog);
        comboBox_2->setObjectName(QStringLiteral("comboBox_2"));
        calendarWidget = new QCalendarWidget(dialog);
        calendarWidget->setObjectName(QStringLiteral("calendarWidget"));
        calendarWidget->setFirstDayOfWeek(Qt::Sunday);
        calendarWidget->setGridVisible(true);
        calendarWidget->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
        calendarWidget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendarWidget->setDateEditAcceptDelay(300);
        // The date goes into names and records as "yyyyMMdd": four-digit years only.
        calendarWidget->setDateRange(OfdGenerator::firstTransferDate(), OfdGenerator::lastTransferDate());
        // Month and day names in Chinese, whatever the system's language.
        calendarWidget->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        leftLayout->addWidget(comboBox);
        leftLayout->addWidget(comboBox_2);
        // Stretch 1 gives the calendar all spare height below the two choosers.
        leftLayout->addWidget(calendarWidget, 1);
        horizontalLayout->addLayout(leftLayout);

        rightLayout = new QVBoxLayout;
        rightLayout->setObjectName(QStringLiteral("rightLayout"));
        firstRow = new QHBoxLayout;
        checkBox = new QCheckBox(dialog);
        checkBox->setObjectName(QStringLiteral("checkBox"));
        // Checked before the slots are connected, so no stateChanged reaches the window; the
        // constructor sets createOkFiles to true to match.
        checkBox->setChecked(true);
        comboBox_3 = new QComboBox(dialog);
        comboBox_3->setObjectName(QStringLiteral("comboBox_3"));
        pushButton = new QPushButton(dialog);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setFixedHeight(23);
        pushButton->setFocusPolicy(Qt::NoFocus);
        firstRow->addWidget(checkBox);
        firstRow->addWidget(comboBox_3);
        firstRow->addWidget(pushButton, 1);
        rightLayout->addLayout(firstRow);

        secondRow = new QHBoxLayout;
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        lineEditSendCode = new QLineEdit(dialog);
        lineEditSendCode->setObjectName(QStringLiteral("lineEditSendCode"));
        label_2 = new QLabel(dialog);
        label_2->setObjectName(QStringLiteral("label_2"));
        lineEditRecvCode = new QLineEdit(dialog);
        lineEditRecvCode->setObjectName(QStringLiteral("lineEditRecvCode"));
        secondRow->addWidget(label);
        secondRow->addWidget(lineEditSendCode);
        secondRow->addWidget(label_2);
        secondRow->addWidget(lineEditRecvCode);
        rightLayout->addLayout(secondRow);

        logOut = new QPlainTextEdit(dialog);
        logOut->setObjectName(QStringLiteral("logOut"));
        logOut->setReadOnly(true);
        logOut->setFocusPolicy(Qt::ClickFocus);
        rightLayout->addWidget(logOut, 1);
        horizontalLayout->addLayout(rightLayout, 1);

        // Filling the choosers before connectSlotsByName means their first index change triggers
        // no slot, which is why the constructor fills comboBox_2 itself.
        retranslateUi();
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi()
    {
        comboBox->clear();
        // One entry per file class in class order, so the combo index is the class number that
        // generate() sends and on_comboBox_currentIndexChanged switches on.
        for (int fileClass = 0; fileClass < OfdGenerator::FileClassCount; ++fileClass) {
            comboBox->addItem(OfdGenerator::classLabel(fileClass));
        }
        checkBox->setText(QObject::tr("生成OK"));
        checkBox->setToolTip(QObject::tr("生成OK文件，方便通过FDEP发送"));
        comboBox_3->clear();
        // Index 0 is upper case and 1 lower case; the index is stored unchanged as okSuffixCase.
        comboBox_3->addItems({QObject::tr("大写OK"), QObject::tr("小写OK")});
        pushButton->setText(QObject::tr("一键生成"));
        label->setText(QObject::tr("发送方代码："));
        lineEditSendCode->setToolTip(QObject::tr("填写文件交互的TA代码"));
        label_2->setText(QObject::tr("接收方代码："));
        lineEditRecvCode->setToolTip(QObject::tr("填写文件交互的销售商代码"));
    }
};

// ---------------------------------------------------------------------------
// Progress of a run: the count in the log box, pending events, the stop request.

class GeneratorWindowProgress : public TaskProgress
{
public:
    // Lives on generate()'s stack for the length of one run, so the raw window pointer never
    // outlives the window.
    explicit GeneratorWindowProgress(CreateOFDWindow *window)
        : m_window(window)
    {
        m_sinceText.start();
    }

    // done is the count the generator reports for the current file. With calls every 50 ms, only
    // about every fourth call rewrites the log text. The return value is poll's: false once a stop
    // has been requested.
    bool step(qint64 done) override
    {
        // The text at most five times a second: setting it costs more than a block of lines.
        if (m_sinceText.elapsed() >= 200) {
            m_window->showProgress(done);
            m_sinceText.restart();
        }
        return poll();
    }
    bool poll() override
    {
        // Lets clicks, Esc and close events reach the window while run holds the GUI thread; those
        // handlers only set flags, which are read back here.
        QCoreApplication::processEvents();
        return !m_window->stopRequested;
    }

private:
    CreateOFDWindow *m_window;
    QElapsedTimer m_sinceText;
};

// ---------------------------------------------------------------------------
// The window

CreateOFDWindow::CreateOFDWindow(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_CreateOFDWindow)
{
    titleBase = tr("OFD类文件生成器");
    // Output goes to an "OFDFile" folder in the user's home folder.
    outputRoot = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QStringLiteral("/OFDFile/");
    templateRoot = Utils::getConfigPath() + QStringLiteral("template/");
    // These two match the form's defaults: box checked, first case entry selected.
    createOkFiles = true;
    okSuffixCase = 0;
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    Utils::setDefaultWindowFonts(this, false);
    updateTitle();

    // The sets are read once: a set added later shows in a window opened later.
    if (Utils::isDirExist(templateRoot)) {
        requestTemplateSets =
            OfdGenerator::listTemplateSets(templateRoot + OfdGenerator::templateClassFolder(OfdGenerator::RequestFiles));
        infoTemplateSets =
            OfdGenerator::listTemplateSets(templateRoot + OfdGenerator::templateClassFolder(OfdGenerator::InfoFiles));
        confirmTemplateSets =
            OfdGenerator::listTemplateSets(templateRoot + OfdGenerator::templateClassFolder(OfdGenerator::ConfirmFiles));
    }
    // Without a template folder all three lists stay empty, and so does the set chooser.
    ui->comboBox_2->addItems(requestTemplateSets);
    ui->calendarWidget->setFocus();
}

CreateOFDWindow::~CreateOFDWindow()
{
    delete ui;
}

// Delegates to OfdGenerator::copyFile with the same arguments and returns its answer.
bool CreateOFDWindow::copyFile(QString source, QString target, bool overwrite, bool touch)
{
    return OfdGenerator::copyFile(source, target, overwrite, touch);
}

// A class index with no case, such as -1 while the combo is emptied, leaves the set chooser as it
// is.
void CreateOFDWindow::on_comboBox_currentIndexChanged(int index)
{
    const QStringList *sets = nullptr;
    switch (index) {
    case OfdGenerator::RequestFiles:
        sets = &requestTemplateSets;
        break;
    case OfdGenerator::InfoFiles:
        sets = &infoTemplateSets;
        break;
    case OfdGenerator::ConfirmFiles:
        sets = &confirmTemplateSets;
        break;
    default:
        return;
    }
    // After clear and refill the chooser selects the first set of the class, or nothing when the
    // class has none.
    ui->comboBox_2->clear();
    ui->comboBox_2->addItems(*sets);
}

void CreateOFDWindow::on_calendarWidget_selectionChanged()
{
    updateTitle();
}

// The state argument is ignored; the box's checked state is read directly, and the case chooser is
// used only when markers are made.
void CreateOFDWindow::on_checkBox_stateChanged(int)
{
    createOkFiles = ui->checkBox->isChecked();
    ui->comboBox_3->setEnabled(createOkFiles);
}

void CreateOFDWindow::on_comboBox_3_currentIndexChanged(int index)
{
    okSuffixCase = index;
}

void CreateOFDWindow::on_pushButton_clicked()
{
    // During a run the button stops it.
    if (running) {
        requestStop();
        return;
    }
    generate();
}

// Every choice is copied into the request before the run starts, so edits made while events are
// processed during the run do not reach it.
void CreateOFDWindow::generate()
{
    OfdGenerator::RunRequest request;
    request.templateRoot = templateRoot;
    request.outputRoot = outputRoot;
    request.fileClass = ui->comboBox->currentIndex();
    // With no template sets the request carries an empty set name.
    request.templateSet = ui->comboBox_2->count() > 0 ? ui->comboBox_2->currentText() : QString();
    request.sendCode = ui->lineEditSendCode->text();
    request.recvCode = ui->lineEditRecvCode->text();
    request.transferDate = ui->calendarWidget->selectedDate();
    request.createOkFiles = createOkFiles;
    request.okSuffixCase = okSuffixCase;

    GeneratorWindowProgress progress(this);
    OfdGenerator::RunHooks hooks;
    hooks.progress = &progress;
    hooks.confirmOverwrite = [this](const QString &question) {
        // "是" deletes the files of the output folder.
        return DialogMyTip::ask(this, tr("请确认！"), question, DialogMyTip::NoByDefault);
    };
    // Remembers the file for showProgress and resets the shown line count to 0 for it.
    hooks.fileStarted = [this](const QString &targetName) {
        currentTarget = targetName;
        showProgress(0);
    };
    hooks.waitBeforeMarkers = [this](const QString &message) { return waitBeforeMarkers(message); };

    running = true;
    // Cleared before each run, so a stop left over from a run that ended does not end this one at
    // once.
    stopRequested = false;
    ui->pushButton->setText(tr("停止生成"));
    // Blocks until the run ends; the window stays responsive only through the hooks' event
    // processing.
    const OfdGenerator::RunResult result = OfdGenerator::run(request, hooks);
    running = false;
    ui->pushButton->setText(tr("一键生成"));
    showMessage(result.message);
    // Set by reject or closeEvent during the run; running is already false, so this close() takes
    // the normal path.
    if (closeAfterRun) {
        closeAfterRun = false;
        close();
    }
}

// Waits up to 3000 ms in 100 ms steps and returns true after a full wait. A stop after about 1.2 s
// returns false after at most one more step.
bool CreateOFDWindow::waitBeforeMarkers(const QString &message)
{
    showMessage(message);
    // The markers must carry a later time than the data files; the wait lets events
    // through and ends early when the run is stopped.
    QElapsedTimer waited;
    waited.start();
    while (!stopRequested && waited.elapsed() < 3000) {
        Utils::sleep(100);
    }
    return !stopRequested;
}

// Does not end the run itself; the run sees the flag at its next progress call or in the marker
// wait.
void CreateOFDWindow::requestStop()
{
    stopRequested = true;
    ui->pushButton->setText(tr("正在停止..."));
}

// Esc during a run lands here: the dialog stays open and generate() closes it once the run has
// returned.
void CreateOFDWindow::reject()
{
    if (running) {
        closeAfterRun = true;
        requestStop();
        return;
    }
    QDialog::reject();
}

void CreateOFDWindow::closeEvent(QCloseEvent *event)
{
    // The run works inside this window's slot: the window may go only after it.
    if (running) {
        closeAfterRun = true;
        requestStop();
        // Ignoring the event keeps the window open; generate() calls close() again after the run.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CreateOFDWindow::updateTitle()
{
    // The title shows the selected calendar date as yyyy-MM-dd inside "-[文件日期:…]".
    setWindowTitle(titleBase + tr("-[文件日期:") +
                   ui->calendarWidget->selectedDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("]"));
}

void CreateOFDWindow::showMessage(const QString &text)
{
    // File names and paths are shown as they are, never read as rich text.
    ui->logOut->setPlainText(text);
}

void CreateOFDWindow::showProgress(qint64 lines)
{
    // %1 is the file named by the last fileStarted call and %2 the line count passed in.
    showMessage(tr("正在生成文件:%1\r\n已写入%2行,点击\"停止生成\"可停止生成").arg(currentTarget).arg(lines));
}
