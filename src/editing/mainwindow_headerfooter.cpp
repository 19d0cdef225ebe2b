// The editor of an OFD file's header lines and end line.

#include "frame/mainwindow.h"

#include <QTextCodec>

#include "editing/dialogeditheaderfooter.h"
#include "editing/edittexts.h"
#include "editing/headerfooterlines.h"

namespace
{
// The line number the editor shows for the end line: as read, or, without one,
// the line after the last record.
int footerLineNumberShown(const MainWindow &w)
{
    // An end line read from the file keeps its own number; the number counts only when it is
    // positive.
    if (!w.ofdFooterLine.isEmpty() && w.ofdFooterLineNumber > 0)
        return w.ofdFooterLineNumber;
    // Without an end line, the editor shows the line after the header lines and records: 3 header
    // lines and 100 records give 104.
    return w.fileHeaderList.size() + w.fileContentList.size() + 1;
}
} // namespace

void MainWindow::on_actioneditheaderfooter_triggered()
{
    if (updateOrBlcokCheck())
        return;
    if (currentOpenFileType != FileType::OfdFile) {
        statusBar_disPlayMessage(QStringLiteral("仅OFD/类OFD文件支持编辑/查看文件头文件尾"));
        return;
    }
    QStringList describes;
    // One description per field, in the layout's order, so the header rows can be shown against
    // the field names.
    for (const OFDFieldDefinition &field : ofdFileDefinition.getFieldList())
        describes << field.getFieldDescribe();
    const QList<QStringList> header = HeaderFooterLines::headerRows(fileHeaderList, describes);
    const QList<QStringList> footer{
        HeaderFooterLines::footerRow(ofdFooterLine, footerLineNumberShown(*this))};

    // The dialog is shown without blocking and deletes itself on close; the edited lines come back
    // through sendNewHeaderAndFooter to getNewHeaderAndFooter.
    auto *dialog = new DialogEditHeaderFooter(header, footer, this);
    connect(dialog, &DialogEditHeaderFooter::sendNewHeaderAndFooter, this, &MainWindow::getNewHeaderAndFooter);
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MainWindow::getNewHeaderAndFooter(QStringList header, QStringList footer)
{
    // The dialog does not block, so another file may be open by the time it sends its lines.
    if (currentOpenFileType != FileType::OfdFile)
        return;
    const HeaderFooterLines::TakeOver result = HeaderFooterLines::takeOver(
        fileHeaderList, ofdFooterLine, footerLineNumberShown(*this), header, footer, ofdCodec);
    if (result.outcome == HeaderFooterLines::Outcome::Changed) {
        fileHeaderList = result.header;
        if (ofdFooterLine != result.footer) {
            // A new end line takes the number computed before it is stored, which is the line
            // after the last record.
            if (ofdFooterLine.isEmpty())
                ofdFooterLineNumber = footerLineNumberShown(*this);
            ofdFooterLine = result.footer;
        }
        setModifiedWindowTitle(EditTexts::modifiedSuffix());
    }
    // The message is shown for every outcome, not only a change.
    statusBar_disPlayMessage(HeaderFooterLines::message(result, QString::fromLatin1(ofdCodec->name())));
}
