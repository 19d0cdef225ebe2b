#include "tools/toolfiledialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTextBrowser>
#include <QUrl>

// ---------------------------------------------------------------------------
// The file table of the tool windows

namespace ToolFileTable
{

QTableWidget *newTable(QWidget *parent)
{
    auto *table = new QTableWidget(parent);
    table->setObjectName(QStringLiteral("tableWidget"));
    table->setFocusPolicy(Qt::NoFocus);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setColumnCount(3);
    table->verticalHeader()->setDefaultSectionSize(22);
    return table;
}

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
// The window

ToolFileDialog::ToolFileDialog(QWidget *parent)
    : QDialog(parent)
{
}

void ToolFileDialog::setUpFileTable(QTableWidget *table, QTextBrowser *messages)
{
    tableWidget = table;
    messageBox = messages;
    tableContextMenu = ToolFileTable::newCheckMenu(tableWidget, this, checkAction, uncheckAction);
    connect(checkAction, &QAction::triggered, this, &ToolFileDialog::checkSelect);
    connect(uncheckAction, &QAction::triggered, this, &ToolFileDialog::uncheckSelect);
}

void ToolFileDialog::dragEnterEvent(QDragEnterEvent *event)
{
    ToolFileTable::acceptUriDrag(event);
}

void ToolFileDialog::on_pushButton_clicked()
{
    tableWidget->clearContents();
    tableWidget->setRowCount(0);
    fileList.clear();
    showMessage(QString());
}

void ToolFileDialog::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    Q_UNUSED(pos)
    tableContextMenu->popup(QCursor::pos());
}

void ToolFileDialog::checkSelect()
{
    ToolFileTable::setSelectedRowsChecked(tableWidget, true);
}

void ToolFileDialog::uncheckSelect()
{
    ToolFileTable::setSelectedRowsChecked(tableWidget, false);
}

void ToolFileDialog::showMessage(const QString &text)
{
    messageBox->setPlainText(text);
}
