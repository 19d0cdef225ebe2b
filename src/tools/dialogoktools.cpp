/*
 * Builds the OK-marker window and runs it over dropped files through ToolFileDialog's table and
 * row loop. Dropping lists each file with its existing marker name. The run button either creates
 * or refreshes a marker for each checked row in the chosen letter case, or deletes that row's
 * marker. Creation goes through an OkMarker::MarkerBatch: rows are added one by one, the batch is
 * committed when full, at progress points and at the end, and each result is matched back to its
 * row by position. Column 2 holds the results and is resized after loading and after a run.
 */
#include "tools/dialogoktools.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "frame/busyscope.h"
#include "frame/formfit.h"
#include "frame/formframe.h"
#include "model/logcategories.h"
#include "model/utils.h"
#include "model/replacedfile.h"
#include "tools/oktools.h"

// ---------------------------------------------------------------------------
// The form

class Ui_DialogOKTools
{
public:
    QHBoxLayout *horizontalLayout = nullptr;
    QTableWidget *tableWidget = nullptr;
    QWidget *centralwidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QComboBox *comboBox = nullptr;
    QComboBox *comboBox_2 = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QTextBrowser *textBrowser = nullptr;

    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "DialogOKTools").size(900, 400).minimum(900, 400).expanding().icon();

        horizontalLayout = new QHBoxLayout(dialog);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(5, 5, 5, 5);

        tableWidget = ToolFileTable::newTable(dialog);
        // The table uses its own 8-point font so long paths fit the path column.
        QFont tableFont(QStringLiteral("微软雅黑"));
        tableFont.setPointSize(8);
        tableWidget->setFont(tableFont);
        horizontalLayout->addWidget(tableWidget);

        centralwidget = new QWidget(dialog);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        centralwidget->setFixedWidth(220);
        verticalLayout = new QVBoxLayout(centralwidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(3);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        comboBox = new QComboBox(centralwidget);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        comboBox_2 = new QComboBox(centralwidget);
        comboBox_2->setObjectName(QStringLiteral("comboBox_2"));
        pushButton = new QPushButton(centralwidget);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setFocusPolicy(Qt::NoFocus);
        pushButton_2 = new QPushButton(centralwidget);
        pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
        pushButton_2->setFocusPolicy(Qt::NoFocus);
        textBrowser = new QTextBrowser(centralwidget);
        textBrowser->setObjectName(QStringLiteral("textBrowser"));
        textBrowser->setFocusPolicy(Qt::NoFocus);
        verticalLayout->addWidget(comboBox);
        verticalLayout->addWidget(comboBox_2);
        verticalLayout->addWidget(pushButton);
        verticalLayout->addWidget(pushButton_2);
        verticalLayout->addWidget(textBrowser);
        horizontalLayout->addWidget(centralwidget);

        retranslateUi(dialog);
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(QObject::tr("OK文件工具-请拖放文件/文件夹到窗口"));
        comboBox->clear();
        // Index 0 creates or refreshes and 1 deletes; the run tests actionType == 0.
        comboBox->addItems({QObject::tr("对已勾选文件创建或刷新OK文件"), QObject::tr("对已勾选文件的OK文件进行删除")});
        comboBox_2->clear();
        // Index 0 is upper case and 1 lower case, stored unchanged as okSuffixCase.
        comboBox_2->addItems({QObject::tr("大写OK"), QObject::tr("小写OK")});
        pushButton->setText(QObject::tr("清空文件列表"));
        pushButton_2->setText(QObject::tr("执行动作"));
    }
};

// ---------------------------------------------------------------------------
// The window

DialogOKTools::DialogOKTools(QWidget *parent)
    : ToolFileDialog(parent)
    , ui(new Ui_DialogOKTools)
{
    ui->setupUi(this);
    setUpFileTable(ui->tableWidget, ui->textBrowser);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    Utils::setDefaultWindowFonts(this, false);
    // At a larger font the choosers' column grows with their entries.
    FormFit::fitFixedWidthPanel(ui->centralwidget);

    tableWidget->setHorizontalHeaderLabels({tr(" 选择 "), tr("文件路径"), tr("OK文件")});
    QHeaderView *header = tableWidget->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    tableWidget->setColumnWidth(0, 50);
    // The path column takes all width left over by the fixed check column and the result column.
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    // Sized to its results once they are all in (fitResultColumn).
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    // Sized once on the empty table so the column starts at a usable width.
    ToolFileTable::fitResultColumn(tableWidget, 2);
}

DialogOKTools::~DialogOKTools()
{
    delete ui;
}

void DialogOKTools::loadDroppedPaths(const QStringList &paths)
{
    tableWidget->clearContents();
    tableWidget->setRowCount(0);
    fileList.clear();
    for (const QString &path : paths) {
        // Each dropped path is logged under the lcTools category before expansion.
        qCDebug(lcTools) << path;
    }
    fileList = OkMarker::filesFromDroppedPaths(paths, true);
    // The tooltip repeats the marker name, so a name cut off by the column width can still be
    // read.
    ToolFileTable::showFiles(tableWidget, fileList, [](const QString &path) {
        const QString marker = OkMarker::listedMarkerName(path);
        auto *markerItem = new QTableWidgetItem(marker);
        markerItem->setToolTip(marker);
        return markerItem;
    });
    // Refitted to the marker names of the new list.
    ToolFileTable::fitResultColumn(tableWidget, 2);
    showMessage(OkMarker::loadedSummary(tableWidget->rowCount()));
}

namespace
{
// The new item replaces whatever column 2 of that row held. Only success names get a tooltip,
// because the failure text already contains the reason.
void setResultCell(QTableWidget *table, int row, const QString &text, bool withToolTip)
{
    auto *item = new QTableWidgetItem(text);
    if (withToolTip) {
        item->setToolTip(text);
    }
    table->setItem(row, 2, item);
}
} // namespace

void DialogOKTools::on_pushButton_2_clicked()
{
    if (running || tableWidget->rowCount() == 0) {
        return;
    }
    // The rows, the action and the letter case are those of the moment of the press.
    const QVector<ToolFileTable::RunRow> rows = ToolFileTable::checkedRows(tableWidget);
    const bool create = actionType == 0;
    const int suffixCase = okSuffixCase;
    int succeeded = 0;
    int failed = 0;
    QString failedList;
    RunEnd end;
    {
        WaitCursor cursor;
        if (create) {
            // Markers are written in batches, committed when full and at every
            // progress point (so the rows show their results at the pace of the
            // progress); a stop commits the batch in hand.
            OkMarker::MarkerBatch batch;
            QVector<ToolFileTable::RunRow> batchRows;
            // Results are paired with batchRows by index, so commit must return one result per
            // added row in order. Clearing batchRows keeps a row from being shown twice.
            auto commitBatch = [&]() {
                const QVector<OkMarker::CreateResult> results = batch.commit();
                for (int i = 0; i < results.size(); ++i) {
                    showCreateResult(batchRows.at(i), results.at(i), succeeded, failed, failedList);
                }
                batchRows.clear();
            };
            end = runOverRows(rows, tr("正在创建或者刷新OK文件,已处理%1个,共%2个,请耐心等待..."),
                              [&](const ToolFileTable::RunRow &row) {
                                  batch.addCreate(row.path, suffixCase);
                                  batchRows.append(row);
                                  if (batch.isFull()) {
                                      commitBatch();
                                  }
                              },
                              commitBatch);
            // Commits rows added since the last commit, including those in hand when a stop ends
            // the loop.
            commitBatch();
        } else {
            end = runOverRows(rows, tr("正在删除OK文件,已处理%1个,共%2个,请耐心等待..."),
                              [&](const ToolFileTable::RunRow &row) {
                                  // Deletion needs no batch: each row is handled and shown at
                                  // once.
                                  deleteOn(row.row, row.path, succeeded, failed, failedList);
                              });
        }
    }
    if (closeIfAskedDuringRun()) {
        return;
    }
    // Measured once, when every row shows its result.
    ToolFileTable::fitResultColumn(tableWidget, 2);
    // The summary follows the action captured at the press, not the chooser's current entry.
    QString summary = create ? OkMarker::createSummary(succeeded, failed, failedList)
                             : OkMarker::deleteSummary(succeeded, failed, failedList);
    if (end == RunEnd::StoppedByUser) {
        summary += stoppedNote();
    }
    showMessage(summary);
}

// Success shows the marker's file name plus any access notice; failure shows a removal or creation
// message followed by the reason, and adds a line to the failure list.
void DialogOKTools::showCreateResult(const ToolFileTable::RunRow &row, const OkMarker::CreateResult &result,
                                     int &succeeded, int &failed, QString &failedList)
{
    if (result.status == OkMarker::CreateStatus::Created) {
        ++succeeded;
        setResultCell(tableWidget, row.row,
                      QFileInfo(result.markerPath).fileName() + ReplacedFile::notice(result.accessNote), true);
        return;
    }
    ++failed;
    failedList += OkMarker::failedListLine(row.path, result.reason);
    const QString text = result.status == OkMarker::CreateStatus::RemoveFailed ? tr("删除原OK文件失败！")
                                                                                : tr("创建OK文件失败！");
    setResultCell(tableWidget, row.row, text + result.reason, false);
}

// A missing marker is reported in the row but counted neither as success nor failure. For example,
// with three rows and one lacking a marker, the two counts add up to two.
void DialogOKTools::deleteOn(int row, const QString &path, int &succeeded, int &failed, QString &failedList)
{
    QString reason;
    switch (OkMarker::deleteMarker(path, &reason)) {
    case OkMarker::DeleteStatus::NotFound:
        setResultCell(tableWidget, row, tr("不存在OK文件，跳过！"), false);
        break;
    case OkMarker::DeleteStatus::Deleted:
        ++succeeded;
        setResultCell(tableWidget, row, tr("OK文件已删除！"), false);
        break;
    case OkMarker::DeleteStatus::RemoveFailed:
        ++failed;
        failedList += OkMarker::failedListLine(path, reason);
        setResultCell(tableWidget, row, tr("删除原OK文件失败！") + reason, false);
        break;
    }
}

void DialogOKTools::on_comboBox_currentIndexChanged(int index)
{
    actionType = index;
    // The letter case matters only when creating, so its chooser is disabled for deletion.
    ui->comboBox_2->setEnabled(index == 0);
}

void DialogOKTools::on_comboBox_2_currentIndexChanged(int index)
{
    // Read at each press, so a change takes effect from the next run.
    okSuffixCase = index;
}
