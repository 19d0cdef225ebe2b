/*
 * Builds the three status bar labels (record and page count, source position of a cell, and a free
 * message) and keeps their widths balanced. Count and position updates refit the widths, letting
 * those two labels grow past their designed size at the message's expense. The message's context
 * menu can copy it, or jump to the first invalid value that the selection statistics stored in
 * firstNotNumberRow. The clearing helpers reset the table, the info fields and all three labels.
 */
#include "frame/mainwindow.h"
#include "frame/plaintext.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextDocument>

#include "frame/mainwindow_ui.h"
#include "view/elidedmessagelabel.h"

namespace
{
// The designed widths of the three labels, and the narrowest the message becomes.
constexpr int kRowsCountWidth = 300;
// Whatever width the count and position labels need beyond these designs is taken from the
// message, but never below kNarrowestMessage.
constexpr int kRowsAndColWidth = 200;
constexpr int kMessageWidth = 500;
constexpr int kNarrowestMessage = 200;
} // namespace

void MainWindow::initStatusBar()
{
    statusLabelRowsCount = new QLabel(this);
    statusLabelRowsCount->setMinimumSize(kRowsCountWidth, 20);
    statusLabelRowsCount->setText(tr("记录数:0,共计0页"));

    statusLabelRowsAndCol = new QLabel(this);
    statusLabelRowsAndCol->setMinimumSize(kRowsAndColWidth, 20);
    statusLabelRowsAndCol->setText(tr("文件内0行0列"));
    statusLabelRowsAndCol->setToolTip(tr("此处显示当前选择的字段在原文件中的行和列(每个中文字符计两列)"));

    // A long message keeps its end in sight (the middle is left out), whole in the tooltip.
    statusLabelMessage = new ElidedMessageLabel(this);
    statusLabelMessage->setMinimumSize(kMessageWidth, 20);
    statusLabelMessage->setToolTip(tr("此处显示各种信息,可右键复制"));
    // Messages quote file names and data: never interpret them as rich text.
    statusLabelMessage->setTextFormat(Qt::PlainText);
    statusLabelMessage->setContextMenuPolicy(Qt::CustomContextMenu);

    ui->statusBar->addWidget(statusLabelRowsCount);
    ui->statusBar->addWidget(statusLabelRowsAndCol);
    ui->statusBar->addWidget(statusLabelMessage);

    // The menu is parented to the message label. It is refilled each time it is requested, so the
    // jump entry can come and go.
    messageContextMenu = new QMenu(statusLabelMessage);
    actionCopyMessage = new QAction(tr("复制到剪切板"), this);
    actionGotoFirstNotNumber = new QAction(tr("跳转到第1个非法数值的位置"), this);
    connect(actionCopyMessage, &QAction::triggered, this, &MainWindow::copyMessage);
    connect(actionGotoFirstNotNumber, &QAction::triggered, this, &MainWindow::gotoFirstNotNumber);
    connect(statusLabelMessage, &QWidget::customContextMenuRequested, this,
            &MainWindow::showMessage_customContextMenuRequested);
}

// The tooltip always carries the whole message, even when the label shows it elided.
void MainWindow::statusBar_disPlayMessage(QString text)
{
    statusLabelMessage->setText(text);
    statusLabelMessage->setToolTip(plainToolTip(text));
}

void MainWindow::statusBar_display_rowsCount(int rows)
{
    // The page count is a ceiling division. For example, 101 rows at 50 per page gives (101 + 49)
    // / 50 = 3. qint64 keeps rows + pageRowSize from overflowing, and a page size of 0 gives 0
    // pages.
    const qint64 pages = pageRowSize > 0 ? (qint64(rows) + pageRowSize - 1) / pageRowSize : 0;
    statusLabelRowsCount->setText(tr("记录数:%1行,共计%2页").arg(rows).arg(pages));
    fitStatusLabels();
}

void MainWindow::statusBar_display_rowsCount(int rows, QString extra)
{
    const qint64 pages = pageRowSize > 0 ? (qint64(rows) + pageRowSize - 1) / pageRowSize : 0;
    statusLabelRowsCount->setText(tr("记录数:%1行,共计%2页-%3").arg(rows).arg(pages).arg(extra));
    fitStatusLabels();
}

void MainWindow::statusBar_display_rowsAndCol(int line, int column, int length)
{
    // Length -1 shows the line only, 0 shows the line and column, and any other value also shows
    // the length.
    if (length == -1)
        statusLabelRowsAndCol->setText(tr("源文件%1行").arg(line));
    else if (length == 0)
        statusLabelRowsAndCol->setText(tr("源文件") + QString::number(line) + tr("行,") + QString::number(column) +
                                       tr("列"));
    else
        statusLabelRowsAndCol->setText(tr("源文件") + QString::number(line) + tr("行,") + QString::number(column) +
                                       tr("列,长度为") + QString::number(length));
    fitStatusLabels();
}

void MainWindow::statusBar_clear_rowsAndCol()
{
    statusLabelRowsAndCol->setText(tr("文件内0行0列"));
    fitStatusLabels();
}

void MainWindow::statusBar_clear_statusBar()
{
    statusLabelRowsCount->setText(tr("记录数:0,共计0页"));
    statusLabelMessage->setText(QString());
    statusBar_clear_rowsAndCol();
}

// For example, a count label needing 360 pixels takes 60 over its design, and a position label at
// 200 takes none. The message minimum then becomes 500 - 60 = 440, and an overrun of 400 would be
// clamped to 200.
void MainWindow::fitStatusLabels()
{
    int extra = 0;
    for (const auto &label : {qMakePair(statusLabelRowsCount, kRowsCountWidth),
                              qMakePair(statusLabelRowsAndCol, kRowsAndColWidth)}) {
        label.first->ensurePolished();
        const int need = qMax(label.second, label.first->sizeHint().width());
        label.first->setMinimumWidth(need);
        extra += need - label.second;
    }
    statusLabelMessage->setMinimumWidth(qMax(kNarrowestMessage, kMessageWidth - extra));
}

void MainWindow::clear_Table_Info()
{
    tableWidget->clear();
    tableWidget->setRowCount(0);
    tableWidget->setColumnCount(0);
    tableWidget->setWordWrap(false);
    tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tableWidget->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    faultCauseColumn = -1;
}

void MainWindow::clear_Display_Info()
{
    for (QLineEdit *edit : {ui->lineEditSendCode, ui->lineEditRecCode, ui->lineEditFileTransferDate,
                            ui->lineEditFileType, ui->lineEditSenfInfo, ui->lineEditRecInfo}) {
        edit->setText(QString());
    }
    for (QLineEdit *edit : {ui->lineEditFileDescribe, ui->lineEditUseIni}) {
        edit->setText(QString());
        edit->setToolTip(QString());
    }
    statusBar_clear_statusBar();
}

void MainWindow::copyMessage()
{
    QApplication::clipboard()->setText(statusLabelMessage->text(), QClipboard::Clipboard);
}

void MainWindow::gotoFirstNotNumber()
{
    if (firstNotNumberRow <= 0)
        return;
    // Table row of that record on the current page (outside it: nothing to do).
    const qint64 row = qint64(firstNotNumberRow) - 1 - recordIndexOfTableRow(0);
    if (row < 0 || row >= tableWidget->rowCount())
        return;
    tableWidget->setCurrentCell(static_cast<int>(row), currentTableColumn);
    tableWidget->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showMessage_customContextMenuRequested(const QPoint &pos)
{
    Q_UNUSED(pos)
    messageContextMenu->clear();
    messageContextMenu->addAction(actionCopyMessage);
    // The jump entry is offered only while a sum has recorded an invalid value.
    if (firstNotNumberRow > 0)
        messageContextMenu->addAction(actionGotoFirstNotNumber);
    messageContextMenu->exec(QCursor::pos());
}
