/*
 * Builds the modification-time window and runs it over dropped files, using the file table, drop
 * handling and row loop of ToolFileDialog. loadDroppedPaths expands the dropped paths into
 * fileList and lists each file with its current modification time. The run button computes a
 * target time for each checked row from the chosen mode and writes it through FileTimeTool. On
 * success it updates the row's time cell, and it collects failures for the summary. A run is
 * refused while another is in progress or the table is empty, and a close asked for during a run
 * ends the handler before the summary.
 */
#include "tools/dialogmodifymtime.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTextBrowser>

#include "frame/busyscope.h"
#include "frame/formframe.h"
#include "model/utils.h"
#include "tools/dialogoktools.h"
#include "tools/mtimetools.h"
#include "tools/oktools.h"

class Ui_DialogModifyMtime
{
public:
    QHBoxLayout *horizontalLayout = nullptr;
    QTableWidget *tableWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QComboBox *comboBox = nullptr;
    QDateTimeEdit *dateTimeEdit = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QTextBrowser *textBrowser = nullptr;

    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "DialogModifyMtime").size(800, 480).minimum(800, 480).expanding().icon();

        horizontalLayout = new QHBoxLayout(dialog);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(5);
        horizontalLayout->setContentsMargins(5, 5, 5, 5);

        // Stretch 10 against 3 for the right-hand column gives the table about ten thirteenths of
        // the spare width.
        tableWidget = ToolFileTable::newTable(dialog);
        horizontalLayout->addWidget(tableWidget, 10);

        gridLayout = new QGridLayout;
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setHorizontalSpacing(6);
        gridLayout->setVerticalSpacing(3);
        gridLayout->setContentsMargins(0, 0, 0, 0);

        comboBox = new QComboBox(dialog);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        dateTimeEdit = new QDateTimeEdit(dialog);
        dateTimeEdit->setObjectName(QStringLiteral("dateTimeEdit"));
        dateTimeEdit->setTimeSpec(Qt::LocalTime);
        dateTimeEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        dateTimeEdit->setDateTimeRange(QDateTime(QDate(1990, 1, 1), QTime(0, 0, 0)),
                                       QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)));
        dateTimeEdit->setCalendarPopup(true);
        // The year section is the one first edited when the field gets focus.
        dateTimeEdit->setCurrentSection(QDateTimeEdit::YearSection);
        pushButton = new QPushButton(dialog);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setFocusPolicy(Qt::NoFocus);
        pushButton_2 = new QPushButton(dialog);
        pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
        pushButton_2->setFocusPolicy(Qt::NoFocus);
        textBrowser = new QTextBrowser(dialog);
        textBrowser->setObjectName(QStringLiteral("textBrowser"));
        textBrowser->setFocusPolicy(Qt::NoFocus);
        gridLayout->addWidget(comboBox, 0, 0);
        gridLayout->addWidget(dateTimeEdit, 1, 0);
        gridLayout->addWidget(pushButton, 2, 0);
        gridLayout->addWidget(pushButton_2, 3, 0);
        gridLayout->addWidget(textBrowser, 5, 0);
        horizontalLayout->addLayout(gridLayout, 3);

        retranslateUi(dialog);
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(QObject::tr("文件时间戳【修改时间】修改器-请拖放文件/文件夹到窗口"));
        comboBox->clear();
        // An entry's position is the mode number handed to FileTimeTool; the entry whose index
        // equals FileTimeTool::CustomTime is the one that enables the date-time edit.
        comboBox->addItems({QObject::tr("使用当前时间"), QObject::tr("自定义时间"), QObject::tr("比原来的时间晚1分钟"),
                            QObject::tr("比原来的时间早1分钟"), QObject::tr("比原来的时间晚1小时"),
                            QObject::tr("比原来的时间早1小时"), QObject::tr("比原来的时间晚1天"),
                            QObject::tr("比原来的时间早1天")});
        pushButton->setText(QObject::tr("清空文件列表"));
        pushButton_2->setText(QObject::tr("执行时间戳更新"));
    }
};

namespace
{
// Centres the text; the caller's table takes ownership of the returned item.
QTableWidgetItem *timeItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}
} // namespace

DialogModifyMtime::DialogModifyMtime(QWidget *parent)
    : ToolFileDialog(parent)
    , ui(new Ui_DialogModifyMtime)
{
    ui->setupUi(this);
    setUpFileTable(ui->tableWidget, ui->textBrowser);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    Utils::setDefaultWindowFonts(this, false);

    // Column 0 holds the check box, 1 the path and 2 the time, which the run rewrites.
    tableWidget->setHorizontalHeaderLabels({tr(" 选择 "), tr("文件路径"), tr("文件修改时间")});
    applyHeaderSettings();

    ui->dateTimeEdit->setDateTime(QDateTime::currentDateTime());
    // Stays disabled until a custom-time mode is chosen; it keeps its value while disabled.
    ui->dateTimeEdit->setEnabled(false);
}

DialogModifyMtime::~DialogModifyMtime()
{
    delete ui;
}

void DialogModifyMtime::applyHeaderSettings()
{
    QHeaderView *header = tableWidget->horizontalHeader();
    // Everything is set to stretch first, then columns 0 and 2 are fixed, so only the path column
    // absorbs width changes.
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    tableWidget->setColumnWidth(0, 50);
    // Every time has the same form: the column is measured once, on one of them,
    // and shows the clock time at every font size.
    const QString widest = FileTimeTool::formatTime(QDateTime(QDate(2000, 10, 20), QTime(20, 20, 20)));
    tableWidget->setColumnWidth(2, ToolFileTable::widthToShow(tableWidget, 2, widest, 150));
}

void DialogModifyMtime::loadDroppedPaths(const QStringList &paths)
{
    // The previous list is dropped even when the new drop yields no files; the summary then
    // reports zero rows.
    tableWidget->clearContents();
    tableWidget->setRowCount(0);
    fileList = OkMarker::filesFromDroppedPaths(paths, false);

    if (!fileList.isEmpty()) {
        // Each row's time cell comes from the file's modification time read at load.
        ToolFileTable::showFiles(tableWidget, fileList, [](const QString &path) {
            return timeItem(FileTimeTool::formatTime(FileTimeTool::readModifiedTime(path)));
        });
        applyHeaderSettings();
    }
    showMessage(OkMarker::loadedSummary(tableWidget->rowCount()));
}

void DialogModifyMtime::on_comboBox_currentIndexChanged(int index)
{
    ui->dateTimeEdit->setEnabled(index == FileTimeTool::CustomTime);
}

void DialogModifyMtime::on_pushButton_2_clicked()
{
    if (running || tableWidget->rowCount() == 0) {
        return;
    }
    // The mode and the start time are fixed for the whole run.
    const int mode = ui->comboBox->currentIndex();
    // Read once per press, so in current-time mode every file gets the same moment.
    QDateTime start = QDateTime::currentDateTime();
    if (mode == FileTimeTool::CustomTime) {
        start = ui->dateTimeEdit->dateTime();
    }

    // Only checked rows take part; each carries its table row and its path.
    const QVector<ToolFileTable::RunRow> rows = ToolFileTable::checkedRows(tableWidget);
    int succeeded = 0;
    int failed = 0;
    QString failedList;
    RunEnd end;
    {
        WaitCursor cursor;
        end = runOverRows(rows, tr("正在更新时间戳,已处理%1个,共%2个,请耐心等待..."),
                          [&](const ToolFileTable::RunRow &row) {
                              // The file's time is read again from disk here rather than taken
                              // from the table cell.
                              const QDateTime target =
                                  FileTimeTool::targetTime(mode, start, FileTimeTool::readModifiedTime(row.path));
                              const FileTimeTool::SetResult result = FileTimeTool::setFileTime(row.path, target);
                              if (result.ok) {
                                  ++succeeded;
                                  // The cell shows the text FileTimeTool returns for the time it
                                  // set.
                                  tableWidget->setItem(row.row, 2, timeItem(result.shownTime));
                              } else {
                                  ++failed;
                                  failedList += OkMarker::failedListLine(row.path, result.reason);
                              }
                          });
    }
    // A close asked for during the run ends the handler here, with no summary.
    if (closeIfAskedDuringRun()) {
        return;
    }
    QString summary = FileTimeTool::runSummary(succeeded, failed, failedList);
    // After a stop the counts cover only the rows handled before it.
    if (end == RunEnd::StoppedByUser) {
        summary += stoppedNote();
    }
    showMessage(summary);
}
