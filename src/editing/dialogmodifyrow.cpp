/*
 * Builds and runs the record editor. The form lays out a search bar, a five-column table with one
 * row per field, and a red message label beside the save and cancel buttons. The constructor pads
 * the record to one value per field and fills the table, leaving only the value column editable,
 * and connects the slots by object name afterwards. Each edit of a value cell runs checkField,
 * which keeps a per-row error map and shows that row's message. Saving rechecks every row, stores
 * the checked values and closes only when no row is in error; the search walks the cells from the
 * one after the current cell, wrapping round.
 */
#include "editing/dialogmodifyrow.h"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editing/fieldvalidation.h"
#include "frame/formframe.h"
#include "frame/msgtoast.h"
#include "model/utils.h"
#include "view/dialogshowtablerow.h"

namespace
{
// Index of the only editable column, the field's value; checkField ignores every other column.
constexpr int kValueColumn = 4;
}

// Widgets created by setupUi with the dialog as parent; the object names set here are what
// connectSlotsByName matches against the on_<name>_<signal> slots.
class Ui_DialogModifyRow
{
public:
    QLineEdit *lineEdit = nullptr;
    QPushButton *pushButton = nullptr;
    QTableWidget *tableWidget = nullptr;
    QLabel *label = nullptr;
    QPushButton *pushButtonSave = nullptr;
    QPushButton *pushButtonCancal = nullptr;

    void setupUi(QDialog *dialog)
    {
        FormFrame(dialog, "DialogModifyRow").size(850, 640).minimum(400, 640).icon()
            .flags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
        dialog->setFont(QFont(QStringLiteral("Microsoft YaHei")));

        auto *outer = new QVBoxLayout(dialog);
        auto *searchBar = new QHBoxLayout();
        lineEdit = new QLineEdit(dialog);
        lineEdit->setObjectName(QStringLiteral("lineEdit"));
        pushButton = new QPushButton(QStringLiteral("搜索字段"), dialog);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setAutoDefault(false);
        // Enter in the search box searches; no button of this dialog is a default,
        // so Enter elsewhere never saves or cancels.
        QObject::connect(lineEdit, &QLineEdit::returnPressed, pushButton, &QPushButton::click);
        searchBar->addWidget(lineEdit, 1);
        searchBar->addWidget(pushButton);
        outer->addLayout(searchBar);

        tableWidget = new QTableWidget(dialog);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        outer->addWidget(tableWidget, 1);

        auto *bottom = new QHBoxLayout();
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setMinimumWidth(500);
        // Plain text, so a message is shown literally and never read as markup.
        label->setTextFormat(Qt::PlainText);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(palette);
        pushButtonSave = new QPushButton(QStringLiteral("保存"), dialog);
        pushButtonSave->setObjectName(QStringLiteral("pushButtonSave"));
        pushButtonSave->setAutoDefault(false);
        pushButtonCancal = new QPushButton(QStringLiteral("取消"), dialog);
        pushButtonCancal->setObjectName(QStringLiteral("pushButtonCancal"));
        pushButtonCancal->setAutoDefault(false);
        bottom->addWidget(label, 1);
        bottom->addWidget(pushButtonSave);
        bottom->addWidget(pushButtonCancal);
        outer->addLayout(bottom);
    }
};

// rowData and rowDataNew both start as the caller's row. rowData keeps the starting values,
// against which save decides whether anything changed and the check decides whether a value was
// kept.
DialogModifyRow::DialogModifyRow(QList<fieldType> fields, QTextCodec *codec, QStringList row, QWidget *parent)
    : QDialog(parent), ui(new Ui_DialogModifyRow), rowData(row), rowDataNew(row), fieldList(fields), codec(codec)
{
    ui->setupUi(this);
    Utils::setDefaultWindowFonts(this, false);
    tableWidget = ui->tableWidget;

    // One value per field, so that a short record's missing fields can be filled in.
    while (rowData.size() < fieldList.size())
        rowData.append(QString());
    // Copied again after padding so both lists have the same length. A record with more values
    // than fields keeps its extra values in both lists, untouched by the table.
    rowDataNew = rowData;

    tableWidget->setColumnCount(5);
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("字段中文名"), QStringLiteral("字段类型"),
                                            QStringLiteral("字段最大长度"), QStringLiteral("字段小数长度"),
                                            QStringLiteral("字段值")});
    // One row per field; only the first fieldList.size() values of a record are shown.
    tableWidget->setRowCount(fieldList.size());
    tableWidget->setAlternatingRowColors(true);
    tableWidget->verticalHeader()->setDefaultSectionSize(22);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectItems);
    tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Any trigger starts editing, but only the value column's items keep the editable flag.
    tableWidget->setEditTriggers(QAbstractItemView::AllEditTriggers);

    // Items of the four description columns, with the editable flag cleared.
    auto readOnly = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        return item;
    };
    for (int i = 0; i < fieldList.size(); ++i) {
        const fieldType &f = fieldList.at(i);
        tableWidget->setItem(i, 0, readOnly(f.describe));
        tableWidget->setItem(i, 1, readOnly(FieldValidation::rowTypeDisplay(f.type)));
        tableWidget->setItem(i, 2, readOnly(QString::number(f.length)));
        tableWidget->setItem(i, 3, readOnly(QString::number(f.decimals)));
        tableWidget->setItem(i, kValueColumn, new QTableWidgetItem(rowData.at(i)));
    }
    tableWidget->resizeColumnsToContents();

    // The menu is parented to the table and the action to the dialog, so both go with the dialog;
    // the menu is refilled with the one action on each request.
    contextMenu = new QMenu(tableWidget);
    actionCopy = new QAction(QStringLiteral("复制"), this);
    connect(actionCopy, &QAction::triggered, this, &DialogModifyRow::copyToClipboard);

    // Connected after filling, so that filling the table checks nothing.
    QMetaObject::connectSlotsByName(this);
    tableWidget->setFocus();
}

DialogModifyRow::~DialogModifyRow()
{
    delete ui;
}

bool DialogModifyRow::getSaveFlag() const
{
    return saveFlag;
}

bool DialogModifyRow::getChange() const
{
    return change;
}

QStringList DialogModifyRow::getRowDataNew() const
{
    return rowDataNew;
}

void DialogModifyRow::checkField(int row, int column, bool storeValue, bool showMessage)
{
    // Returns at once for any column but the value one and for a row outside the table or the
    // field list. A missing item counts as an empty value.
    if (column != kValueColumn || row < 0 || row >= tableWidget->rowCount() || row >= fieldList.size())
        return;
    const QTableWidgetItem *valueItem = tableWidget->item(row, kValueColumn);
    const QTableWidgetItem *describeItem = tableWidget->item(row, 0);
    const QString value = valueItem ? valueItem->text() : QString();
    const QString describe = describeItem ? describeItem->text() : QString();
    // A value kept as it was is not written again; a changed one must read back.
    const FieldValidation::Result result =
        FieldValidation::checkRowValue(fieldList.at(row), describe, value, codec, rowData.value(row));
    // checkErrors holds at most one message per row: a passing value removes the row's entry, a
    // failing one replaces it.
    if (result.ok)
        checkErrors.remove(row);
    else
        checkErrors.insert(row, result.message);
    // The label shows this row's message, or is cleared when the row passed, since value() gives
    // an empty string for a row without an entry.
    if (showMessage)
        ui->label->setText(checkErrors.value(row));
    // What is stored is the value the check returns, which can differ from the cell text.
    if (storeValue && row < rowDataNew.size())
        rowDataNew[row] = result.value;
}

void DialogModifyRow::on_tableWidget_cellChanged(int row, int column)
{
    // Runs for every cell change after construction, which in practice means an edit of a value
    // cell.
    checkField(row, column, false, true);
}

void DialogModifyRow::on_pushButtonSave_clicked()
{
    // Moving the current cell closes any open editor and commits its text, so the checks below see
    // a value still being typed; it also resets the search start through currentCellChanged.
    tableWidget->setCurrentCell(0, 0);
    // Rechecks every row without touching the label and stores each checked value into rowDataNew.
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        checkField(row, kValueColumn, true, false);
    // On any error the lowest failing row is looked up, since QHash keeps no order (errors at rows
    // 7 and 2 give row 2). Its message is shown and its value cell made current, and the dialog
    // stays open.
    if (!checkErrors.isEmpty()) {
        int first = -1;
        for (auto it = checkErrors.constBegin(); it != checkErrors.constEnd(); ++it) {
            if (first < 0 || it.key() < first)
                first = it.key();
        }
        ui->label->setText(checkErrors.value(first));
        tableWidget->setCurrentCell(first, kValueColumn);
        tableWidget->setFocus();
        return;
    }
    // change is true when any value differs from its start. Padded fields start empty, so leaving
    // them empty keeps change false.
    change = false;
    for (int i = 0; i < rowDataNew.size(); ++i) {
        if (rowData.value(i) != rowDataNew.at(i)) {
            change = true;
            break;
        }
    }
    // This is the only path that sets saveFlag. close() ends the dialog in the same way as its
    // close button, so the caller tells save from cancel by getSaveFlag() and not by the result
    // code.
    saveFlag = true;
    close();
}

void DialogModifyRow::on_pushButtonCancal_clicked()
{
    // A false saveFlag tells the caller to drop the edit.
    saveFlag = false;
    close();
}

// The next search starts at the cell after the current one in reading order, wrapping to the next
// row and from the last row back to row 0. With 5 columns, current (2, 1) gives (2, 2) and current
// (3, 4) gives (4, 0). With no current cell or an empty table it starts at (0, 0).
void DialogModifyRow::on_tableWidget_currentCellChanged(int currentRow, int currentColumn, int, int)
{
    const int rows = tableWidget->rowCount();
    const int columns = tableWidget->columnCount();
    if (currentRow < 0 || currentColumn < 0 || rows == 0 || columns == 0) {
        searchRow = 0;
        searchColumn = 0;
        return;
    }
    searchRow = currentRow;
    searchColumn = currentColumn + 1;
    if (searchColumn >= columns) {
        searchColumn = 0;
        ++searchRow;
        if (searchRow >= rows)
            searchRow = 0;
    }
}

void DialogModifyRow::on_pushButton_clicked()
{
    const QString text = ui->lineEdit->text();
    // An empty search text does nothing.
    if (text.isEmpty())
        return;
    const int rows = tableWidget->rowCount();
    const int columns = tableWidget->columnCount();
    const int cells = rows * columns;
    if (cells == 0)
        return;
    // Start as a flat index, row x columns + column, clamped into the table. The loop visits each
    // cell once from there, wrapping with modulo: with 10 x 5 cells and a start of (2, 3), it
    // checks cells 13 to 49 and then 0 to 12. It matches a case-insensitive substring in any
    // column.
    const int start = qBound(0, searchRow * columns + searchColumn, cells - 1);
    for (int n = 0; n < cells; ++n) {
        const int cell = (start + n) % cells;
        const QTableWidgetItem *item = tableWidget->item(cell / columns, cell % columns);
        if (item && item->text().contains(text, Qt::CaseInsensitive)) {
            tableWidget->setCurrentCell(cell / columns, cell % columns);
            tableWidget->setFocus();
            return;
        }
    }
    // Reached only when no cell of the table holds the text.
    Toast::showMsg(QStringLiteral("搜索了一圈,没找到你要搜索的内容..."), ToastTime::Notice, ToastType::Information,
                   this);
}

void DialogModifyRow::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    // The menu opens only over a row; a click below the last row or on an empty table shows
    // nothing.
    if (tableWidget->rowCount() == 0 || tableWidget->rowAt(pos.y()) < 0)
        return;
    contextMenu->clear();
    contextMenu->addAction(actionCopy);
    // Popped up at the global cursor position, because pos is in the table viewport's coordinates.
    contextMenu->popup(QCursor::pos());
}

void DialogModifyRow::copyToClipboard()
{
    ViewingWindow::copySelection(tableWidget, this);
}
