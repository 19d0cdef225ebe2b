// Commands of the window frame: drops, new window, closing the open file, the tips
// list and the links to the product website.

#include "frame/mainwindow.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTableWidget>
#include <QUrl>
#include <QUrlQuery>

#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "loading/openfileroute.h"
#include "model/logcategories.h"

namespace {

const char *const kWebsiteRoot = "https://www.tavrello.com";

QUrl websiteUrl(const QString &path)
{
    QUrl url(QString::fromLatin1(kWebsiteRoot));
    url.setPath(path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("from"), QStringLiteral("tavrello"));
    url.setQuery(query);
    return url;
}

// Opens a page of the website in the web browser; without one nothing would appear,
// so the address is shown to be opened by hand.
void openWebPage(MainWindow *window, const QUrl &url)
{
    if (!DesktopLauncher::instance()->openUrl(url))
        window->statusBar_disPlayMessage(MainWindow::tr("无法打开网页浏览器,请手工访问:") + url.toString());
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    const DropDecision decision =
        DropDecision::decide(urls, configLoadFinished, defaultNewFileMode, currentOpenFilePath, currentOpenFileType);
    switch (decision.action) {
    case DropDecision::Ignore:
        return;
    case DropDecision::Refuse:
        statusBar_disPlayMessage(decision.message);
        return;
    case DropDecision::NewInstance:
        startNewInstance(decision.path);
        return;
    case DropDecision::OpenHere:
        break;
    }
    // A zip archive keeps the open file until one of its entries is chosen: the
    // pending-file timer asks about unsaved edits, and declining the entry chooser
    // leaves everything as it was.
    if (!decision.path.isEmpty()
        && OpenFileRoute::beforeSniff(FileNameParts::fromPath(decision.path).fileName).action
               == OpenFileRoute::OpenZip) {
        if (updateOrBlcokCheck())
            return;
        activateWindow();
        raise();
        pendingOpenFilePath = decision.path;
        return;
    }
    if (!ignoreFileChangeAndOpenNewFile())
        return;
    if (updateOrBlcokCheck())
        return;
    ui->currentOpenFilePathLineText->setText(QString());
    fileModified = false;
    setWindowTitle(mainWindowTitle);
    // The records go now; no command may take the window for an open file until the
    // pending file has loaded.
    currentOpenFileType = FileType::NoFile;
    clear_OldData(false, false);
    clear_Display_Info();
    clear_Table_Info();
    activateWindow();
    raise();
    if (!decision.path.isEmpty())
        pendingOpenFilePath = decision.path;
}

void MainWindow::startNewInstance(const QString &filePath)
{
    const QString program = QCoreApplication::applicationFilePath();
    qCDebug(lcFrame) << "即将启动新的实例,从" << program;
    QStringList arguments{ program };
    if (!filePath.isEmpty())
        arguments << filePath;
    DesktopLauncher::instance()->startDetached(program, arguments);
}

void MainWindow::on_actionnewWindow_triggered()
{
    startNewInstance(QString());
}

// Closing the file and listing the tips drop the open file like every other road
// does, so they ask first too: unsaved edits are never thrown away silently.
bool MainWindow::confirmDiscardEditsOnClose()
{
    if (!fileModified)
        return true;
    if (askWarningQuestion(tr("当前修改的文件还未保存，要放弃保存并关闭当前文件么？"), DialogMyTip::NoByDefault))
        return true;
    statusBar_disPlayMessage(tr("已取消关闭文件,如果需要保存当前文件，可以使用Ctrl+S保存..."));
    return false;
}

void MainWindow::closeCurrentFile()
{
    currentOpenFileType = FileType::NoFile;
    currentOpenFilePath.clear();
    ui->currentOpenFilePathLineText->setText(QString());
    fileModified = false;
    clear_OldData(false, false);
    clear_Display_Info();
    clear_Table_Info();
}

void MainWindow::on_actioncloseFile_triggered()
{
    if (updateOrBlcokCheck())
        return;
    if (!confirmDiscardEditsOnClose())
        return;
    closeCurrentFile();
    setWindowTitle(mainWindowTitle);
}

void MainWindow::on_actiontipslist_triggered()
{
    if (updateOrBlcokCheck())
        return;
    if (!confirmDiscardEditsOnClose())
        return;
    setWindowTitle(mainWindowTitle);
    closeCurrentFile();

    tableWidget->setColumnCount(1);
    tableWidget->setHorizontalHeaderItem(0, new QTableWidgetItem(tr("提示内容")));
    tableWidget->setRowCount(tipsList.size());
    for (int row = 0; row < tipsList.size(); ++row) {
        tableWidget->setItem(row, 0, new QTableWidgetItem(tipsList.at(row)));
        tableWidget->setRowHeight(row, tableRowHeight);
    }
    tableWidget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tableWidget->setSelectionBehavior(tableSelectionBehavior);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void MainWindow::on_actionwebsite_triggered()
{
    openWebPage(this, websiteUrl(QStringLiteral("/")));
}

void MainWindow::on_actionmanual_triggered()
{
    openWebPage(this, websiteUrl(QStringLiteral("/manual")));
}

void MainWindow::on_actionAboutQt_triggered()
{
    QMessageBox::aboutQt(this, tr("关于QT"));
}
