#include "tools/dialogoktools.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "frame/busyscope.h"
#include "model/logcategories.h"
#include "model/utils.h"
#include "tools/oktools.h"

// ---------------------------------------------------------------------------
// The file table of the tool windows

namespace ToolFileTable
{

QWidget *newCheckCell(bool checked)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(cell);
    box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    layout->addWidget(box, 0, Qt::AlignCenter);
    return cell;
}

bool isRowChecked(const QTableWidget *table, int row)
{
    const QWidget *cell = table->cellWidget(row, 0);
    if (cell == nullptr) {
        return false;
    }
    const QCheckBox *box = cell->findChild<QCheckBox *>();
    return box != nullptr && box->checkState() == Qt::Checked;
}

void setSelectedRowsChecked(QTableWidget *table, bool checked)
{
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    for (const QTableWidgetSelectionRange &range : ranges) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            table->setCellWidget(row, 0, newCheckCell(checked));
        }
    }
}

QStringList localPathsOfDrop(const QDropEvent *event)
{
    QStringList paths;
    const QMimeData *mime = event->mimeData();
    if (mime == nullptr) {
        return paths;
    }
    const QList<QUrl> urls = mime->urls();
    for (const QUrl &url : urls) {
        paths.append(url.toLocalFile());
    }
    return paths;
}

void acceptUriDrag(QDragEnterEvent *event)
{
    if (event->mimeData() != nullptr && event->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) {
        event->acceptProposedAction();
    }
}

void showFiles(QTableWidget *table, const QStringList &files,
               const std::function<QTableWidgetItem *(const QString &path)> &thirdColumn)
{
    table->clearContents();
    table->setRowCount(files.size());
    for (int row = 0; row < files.size(); ++row) {
        const QString &path = files.at(row);
        table->setCellWidget(row, 0, newCheckCell(true));
        auto *pathItem = new QTableWidgetItem(path);
        pathItem->setToolTip(path);
        table->setItem(row, 1, pathItem);
        table->setItem(row, 2, thirdColumn(path));
    }
}

QMenu *newCheckMenu(QTableWidget *table, QObject *owner, QAction *&checkAction, QAction *&uncheckAction)
{
    auto *menu = new QMenu(table);
    checkAction = new QAction(QObject::tr("勾选"), owner);
    checkAction->setObjectName(QStringLiteral("checkAction"));
    uncheckAction = new QAction(QObject::tr("取消勾选"), owner);
    uncheckAction->setObjectName(QStringLiteral("uncheckAction"));
    menu->addAction(checkAction);
    menu->addAction(uncheckAction);
    return menu;
}

void forEachCheckedFile(QTableWidget *table, const std::function<void(int row, const QString &path)> &apply)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        QCoreApplication::processEvents();
        if (row >= table->rowCount() || !isRowChecked(table, row)) {
            continue;
        }
        const QTableWidgetItem *pathItem = table->item(row, 1);
        const QString path = pathItem != nullptr ? pathItem->text() : QString();
        if (!path.isEmpty()) {
            apply(row, path);
        }
    }
}

} // namespace ToolFileTable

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
        dialog->setObjectName(QStringLiteral("DialogOKTools"));
        dialog->resize(900, 400);
        dialog->setMinimumSize(900, 400);
        dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        dialog->setWindowIcon(QIcon(QStringLiteral(":/res/icon.ico")));

        horizontalLayout = new QHBoxLayout(dialog);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(5, 5, 5, 5);

        tableWidget = new QTableWidget(dialog);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        QFont tableFont(QStringLiteral("微软雅黑"));
        tableFont.setPointSize(8);
        tableWidget->setFont(tableFont);
        tableWidget->setFocusPolicy(Qt::NoFocus);
        tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
        tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tableWidget->setAlternatingRowColors(true);
        tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
        tableWidget->setColumnCount(3);
        tableWidget->verticalHeader()->setDefaultSectionSize(22);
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
        comboBox->addItems({QObject::tr("对已勾选文件创建或刷新OK文件"), QObject::tr("对已勾选文件的OK文件进行删除")});
        comboBox_2->clear();
        comboBox_2->addItems({QObject::tr("大写OK"), QObject::tr("小写OK")});
        pushButton->setText(QObject::tr("清空文件列表"));
        pushButton_2->setText(QObject::tr("执行动作"));
    }
};

// ---------------------------------------------------------------------------
// The window

DialogOKTools::DialogOKTools(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_DialogOKTools)
{
    ui->setupUi(this);
    tableWidget = ui->tableWidget;
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    Utils::setDefaultWindowFonts(this, false);

    tableWidget->setHorizontalHeaderLabels({tr(" 选择 "), tr("文件路径"), tr("OK文件")});
    QHeaderView *header = tableWidget->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    tableWidget->setColumnWidth(0, 50);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    tableContextMenu = ToolFileTable::newCheckMenu(tableWidget, this, checkAction, uncheckAction);
    connect(checkAction, &QAction::triggered, this, &DialogOKTools::checkSelect);
    connect(uncheckAction, &QAction::triggered, this, &DialogOKTools::uncheckSelect);
}

DialogOKTools::~DialogOKTools()
{
    delete ui;
}

void DialogOKTools::dragEnterEvent(QDragEnterEvent *event)
{
    ToolFileTable::acceptUriDrag(event);
}

void DialogOKTools::dropEvent(QDropEvent *event)
{
    const QStringList paths = ToolFileTable::localPathsOfDrop(event);
    tableWidget->clearContents();
    tableWidget->setRowCount(0);
    fileList.clear();
    for (const QString &path : paths) {
        qCDebug(lcTools) << path;
    }
    fileList = OkMarker::filesFromDroppedPaths(paths, true);
    ToolFileTable::showFiles(tableWidget, fileList, [](const QString &path) {
        const QString marker = OkMarker::listedMarkerName(path);
        auto *markerItem = new QTableWidgetItem(marker);
        markerItem->setToolTip(marker);
        return markerItem;
    });
    showMessage(OkMarker::loadedSummary(tableWidget->rowCount()));
    event->acceptProposedAction();
}

void DialogOKTools::on_pushButton_clicked()
{
    tableWidget->clearContents();
    tableWidget->setRowCount(0);
    fileList.clear();
    showMessage(QString());
}

void DialogOKTools::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    Q_UNUSED(pos)
    tableContextMenu->popup(QCursor::pos());
}

void DialogOKTools::checkSelect()
{
    ToolFileTable::setSelectedRowsChecked(tableWidget, true);
}

void DialogOKTools::uncheckSelect()
{
    ToolFileTable::setSelectedRowsChecked(tableWidget, false);
}

void DialogOKTools::on_pushButton_2_clicked()
{
    if (running || tableWidget->rowCount() == 0) {
        return;
    }
    running = true;
    {
        WaitCursor cursor;
        if (actionType == 0) {
            runCreate();
        } else {
            runDelete();
        }
    }
    running = false;
}

namespace
{
void setResultCell(QTableWidget *table, int row, const QString &text, bool withToolTip)
{
    auto *item = new QTableWidgetItem(text);
    if (withToolTip) {
        item->setToolTip(text);
    }
    table->setItem(row, 2, item);
}
} // namespace

void DialogOKTools::runCreate()
{
    int succeeded = 0;
    int failed = 0;
    QString failedList;
    ToolFileTable::forEachCheckedFile(tableWidget, [&](int row, const QString &path) {
        const OkMarker::CreateResult result = OkMarker::createOrRefresh(path, okSuffixCase);
        switch (result.status) {
        case OkMarker::CreateStatus::Created:
            ++succeeded;
            setResultCell(tableWidget, row, QFileInfo(result.markerPath).fileName(), true);
            break;
        case OkMarker::CreateStatus::RemoveFailed:
            ++failed;
            failedList += path + QStringLiteral("\r\n");
            setResultCell(tableWidget, row, tr("删除原OK文件失败！"), false);
            break;
        case OkMarker::CreateStatus::CreateFailed:
            ++failed;
            failedList += path + QStringLiteral("\r\n");
            setResultCell(tableWidget, row, tr("创建OK文件失败！"), false);
            break;
        }
    });
    showMessage(OkMarker::createSummary(succeeded, failed, failedList));
}

void DialogOKTools::runDelete()
{
    int succeeded = 0;
    int failed = 0;
    QString failedList;
    ToolFileTable::forEachCheckedFile(tableWidget, [&](int row, const QString &path) {
        switch (OkMarker::deleteMarker(path)) {
        case OkMarker::DeleteStatus::NotFound:
            setResultCell(tableWidget, row, tr("不存在OK文件，跳过！"), false);
            break;
        case OkMarker::DeleteStatus::Deleted:
            ++succeeded;
            setResultCell(tableWidget, row, tr("OK文件已删除！"), false);
            break;
        case OkMarker::DeleteStatus::RemoveFailed:
            ++failed;
            failedList += path + QStringLiteral("\r\n");
            setResultCell(tableWidget, row, tr("删除原OK文件失败！"), false);
            break;
        }
    });
    showMessage(OkMarker::deleteSummary(succeeded, failed, failedList));
}

void DialogOKTools::on_comboBox_currentIndexChanged(int index)
{
    actionType = index;
    ui->comboBox_2->setEnabled(index == 0);
}

void DialogOKTools::on_comboBox_2_currentIndexChanged(int index)
{
    okSuffixCase = index;
}

void DialogOKTools::showMessage(const QString &text)
{
    // File names are shown as they are, never read as rich text.
    ui->textBrowser->setPlainText(text);
}
