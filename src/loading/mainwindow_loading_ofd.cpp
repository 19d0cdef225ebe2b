// Loading of OFD and OFD-like data files: header pass and layout choice, then the
// record pass with the repair of records cut by stray line breaks.
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTextDocument>

#include "frame/mainwindow_progress.h"
#include "frame/modalrunner.h"
#include "frame/plaintext.h"
#include "loading/dialogchooseofdconfig.h"
#include "loading/dialogmergetip.h"
#include "loading/loadclockpause.h"
#include "loading/ofdfaultcause.h"
#include "loading/ofdheaderreader.h"
#include "loading/ofdlayoutmatcher.h"
#include "loading/ofdloadquestions.h"
#include "loading/ofdrecordreader.h"
#include "model/datatext.h"
#include "model/logcategories.h"
#include "model/utils.h"

namespace {

// The window's answers to the questions of an OFD load, through the dialog seam.
// The load's wait cursor is down while a question is open.
class WindowOfdLoadQuestions : public OFDLoadQuestions
{
public:
    // Keeps raw pointers to the window and to the load's wait cursor without deleting either;
    // load_ofdDataFile declares both before this object, so they outlive it.
    WindowOfdLoadQuestions(MainWindow *window, WaitCursor *waitCursor)
        : m_window(window)
        , m_waitCursor(waitCursor)
    {
    }

    // Works on a copy of the offer because the dialog takes a non-const pointer. Returns -1 on
    // cancel or on an index outside the list. The cursor stays hidden, and the caller shows it
    // again for the record pass.
    int chooseLayout(const QString &iniName, const QList<OFDFileDefinition> &offer) override
    {
        m_waitCursor->hide();
        QList<OFDFileDefinition> list = offer;
        DialogChooseOFDConfig dialog(iniName, &list, m_window);
        dialog.setWindowTitle(QObject::tr("请选择用于解析此文件的解析器配置"));
        dialog.setModal(true);
        {
            // Only the time spent in the dialog is inside the pause.
            LoadClockPause waiting(m_window->loadStartTime);
            ModalRunner::exec(&dialog);
        }
        if (!dialog.getConfirm())
            return -1;
        const int index = dialog.getChooeseIndex();
        return (index >= 0 && index < list.size()) ? index : -1;
    }

    // On refusal the cursor stays hidden and the reader gets false. On agreement the cursor is
    // shown again, because the record pass goes on.
    bool confirmRepair() override
    {
        QCoreApplication::processEvents();
        m_waitCursor->hide();
        DialogMergeTip dialog(m_window);
        dialog.setWindowTitle(QObject::tr("数据异常换行修复提示"));
        dialog.setModal(true);
        {
            LoadClockPause waiting(m_window->loadStartTime);
            ModalRunner::exec(&dialog);
        }
        if (!dialog.getMergeFlag())
            return false;
        m_waitCursor->show();
        return true;
    }

private:
    MainWindow *m_window;
    WaitCursor *m_waitCursor;
};

// The lines of a record pass, taken out of its result.
LoadedRecords linesOf(OFDRecordReadResult &read)
{
    // The record lines are taken out of read, and the footer line and its number are copied in so
    // that both adoption paths receive them.
    LoadedRecords lines = takeRecordLines(read);
    lines.ofdFooterLine = read.footerLine;
    lines.ofdFooterLineNumber = read.footerLineNumber;
    return lines;
}

} // namespace

bool MainWindow::compareOFDData(const OFDFileDefinition &a, const OFDFileDefinition &b)
{
    return OFDLayoutMatcher::compareOFDData(a, b);
}

// The header pass yields the type and version, the matcher picks a layout using sender and
// receiver, and the user may be asked to choose. The record pass can then ask to repair broken
// lines before the lines are adopted.
void MainWindow::load_ofdDataFile(QString type, QString sender, QString receiver)
{
    qCDebug(lcLoading) << "开始加载的文件类别" << type;
    currentOpenFileType = FileType::OfdFile;
    // Starts hidden. It is shown only around the record pass, and the questions object hides it
    // while a dialog is open.
    WaitCursor waitCursor(WaitCursor::Hidden);
    WindowTaskProgress progress(this, OFDRecordReader::progressMessage);
    WindowOfdLoadQuestions questions(this, &waitCursor);

    // Header pass and choice of the layout.
    const OFDHeaderReader::Result head = OFDHeaderReader::read(currentOpenFilePath, type, ofdCodec);
    // The type box is filled before the status check, so a failed header still shows the type read
    // from the file.
    if (head.header.typeFromFile)
        ui->lineEditFileType->setText(DataText::shown(head.header.type));
    if (head.status != OFDHeaderReader::Ok) {
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(head.message);
        return;
    }
    const QString fileType = head.header.type;
    const QString iniName = OFDLayoutMatcher::layoutFileName(head.header.version);
    ui->lineEditUseIni->setText(iniName);
    ui->lineEditUseIni->setToolTip(QString());

    const OFDLayoutMatcher::Result match =
        OFDLayoutMatcher::match(ofdConfigList, versionIndex, head.header, sender, receiver);
    // Stays 0 for Taken, so the first offered layout is used; Choose replaces it with the dialog's
    // index, which chooseLayout has already range-checked.
    int chosen = 0;
    switch (match.outcome) {
    case OFDLayoutMatcher::NoLayoutFile:
        // No layout file is used: none is named, and the reason is shown whole in
        // the reasons table (the status line is cut short).
        currentOpenFileType = FileType::NoFile;
        // No layout file is used, so the reasons table gets an empty file name.
        ui->lineEditUseIni->clear();
        statusBar_disPlayMessage(match.message);
        display_OFDFaultCause(QString(), {OFDFaultCause::ofCause(match.message)});
        return;
    case OFDLayoutMatcher::NoLayout:
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(match.message);
        // When the matcher gives no per-layout faults, its message becomes the single row.
        display_OFDFaultCause(iniName, match.faults.isEmpty() ? QList<OFDFaultCause>{OFDFaultCause::ofCause(match.message)}
                                                             : match.faults);
        return;
    case OFDLayoutMatcher::Choose:
        chosen = questions.chooseLayout(iniName, match.offer);
        if (chosen < 0) {
            currentOpenFileType = FileType::NoFile;
            statusBar_disPlayMessage(tr("没有选择解析方案,放弃解析..."));
            return;
        }
        break;
    case OFDLayoutMatcher::Taken:
        break;
    }
    ofdFileDefinition = match.offer.at(chosen);
    ui->lineEditFileDescribe->setText(ofdFileDefinition.getDescribe());
    ui->lineEditFileDescribe->setToolTip(plainToolTip(ofdFileDefinition.getDescribe()));

    // Record pass.
    const QString iniPath = Utils::getConfigPath() + iniName;
    OFDRecordReader::Options options;
    options.path = currentOpenFilePath;
    options.codec = ofdCodec;
    // The reader checks records against the chosen layout's field count, row length and fields.
    options.fieldCount = ofdFileDefinition.getFieldCount();
    options.rowLength = ofdFileDefinition.getRowLength();
    options.fields = ofdFileDefinition.getFieldList();
    options.compressLevel = compressLevel;
    options.progress = &progress;
    options.questions = &questions;
    waitCursor.show();
    // May call back into questions, which hides and re-shows the wait cursor around the repair
    // dialog.
    OFDRecordReadResult read = OFDRecordReader::read(options);
    waitCursor.hide();

    switch (read.status) {
    case OFDRecordReadResult::OpenFailed:
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(OFDRecordReader::openFailedMessage());
        return;
    case OFDRecordReadResult::RepairFailed:
        currentOpenFileType = FileType::NoFile;
        // Nothing read so far stays behind; the arena is reset after the records that point into
        // it are cleared.
        fileHeaderList.clear();
        fileContentList.clear();
        fileContentArena.reset();
        ofdFooterLine.clear();
        ofdFooterLineNumber = 0;
        statusBar_disPlayMessage(OFDRecordReader::repairFailedStatus(iniPath, read.failedLineNumber));
        // The message names the layout file, the file type, the expected row length, and the
        // failed line with its length.
        ModalRunner::showPlainMessage(this, QMessageBox::Information, tr("提示"),
                                      OFDRecordReader::repairFailedInformation(iniPath, fileType, options.rowLength,
                                                                               read.failedLineNumber,
                                                                               read.failedLineLength));
        return;
    case OFDRecordReadResult::Cancelled:
        if (!forceStopTask) {
            loadStoppedByUser();
            return;
        }
        // The window is closing: keep what was read, but show no half-loaded table.
        takeLoadedLines(linesOf(read));
        currentOpenFileType = FileType::NoFile;
        return;
    case OFDRecordReadResult::Ok:
        break;
    }

    // Repaired records change the data against the file on disk, so the file is marked modified
    // and the title asks for a save.
    if (read.repairedCount > 0) {
        fileModified = true;
        setWindowTitle(mainWindowTitle + QStringLiteral("-") + currentOpenFileName + QStringLiteral("-文件修复待保存"));
    }
    // The end-line warnings open only after adoption, and the missing-end text reads the member
    // ofdFooterLine at that point.
    adoptOfdFile(ofdFileDefinition, linesOf(read));
    if (read.endLine == OFDRecordReadResult::EndEarly)
        ModalRunner::showPlainMessage(this, QMessageBox::Warning, tr("提示"), OFDRecordReader::earlyEndWarning());
    else if (read.endLine == OFDRecordReadResult::EndMissing)
        ModalRunner::showPlainMessage(this, QMessageBox::Warning, tr("提示"),
                                      OFDRecordReader::missingEndWarning(ofdFooterLine));
}

// Fills the shared table with four columns and one row per fault, repeating iniName on every row;
// an empty list leaves the table untouched.
void MainWindow::display_OFDFaultCause(QString iniName, QList<OFDFaultCause> faults)
{
    if (faults.isEmpty())
        return;
    QTableWidget *table = tableWidget;
    table->clearContents();
    table->setColumnCount(4);
    table->setRowCount(faults.size());
    table->setHorizontalHeaderLabels({tr("使用的配置文件"), tr("文件匹配解析器"), tr("文件用途解释"), tr("解析失败原因")});
    for (int row = 0; row < faults.size(); ++row) {
        const OFDFaultCause &fault = faults.at(row);
        table->setItem(row, 0, new QTableWidgetItem(iniName));
        table->setItem(row, 1, new QTableWidgetItem(fault.getConfig()));
        table->setItem(row, 2, new QTableWidgetItem(fault.getName()));
        table->setItem(row, 3, new QTableWidgetItem(fault.getCause()));
    }
    layoutFaultCauseTable(3);
    statusBar_display_rowsCount(faults.size());
    // The table now shows reasons, not a loaded file.
    currentOpenFileType = FileType::NoFile;
}
