// The preferences command (reads the dialog's answers, applies them at once and
// rewrites Setting.ini) and the two about dialogs of the help menu.

#include "frame/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTableWidget>
#include <QThread>
#include <QtConcurrent>

#include "frame/appsettings.h"
#include "frame/dialogaboutauthor.h"
#include "frame/dialogaboutthis.h"
#include "frame/dialogpreference.h"
#include "frame/mainwindow_progress.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/logcategories.h"
#include "model/storedrecord.h"
#include "model/utils.h"
#include "tools/qgameboard.h"
#include "tools/qgameoverwindow.h"

namespace {

// What the status bar says when the preferences in force could not be written to
// Setting.ini: why at the start, what it means at the end, so that both stay in
// sight when the bar leaves out the middle of a long line (the message of the
// command, if any, goes between them).
QString settingsNotSavedText(const QString &reason, const QString &commandMessage)
{
    QString text = MainWindow::tr("首选项已生效但未能保存");
    if (!reason.isEmpty())
        text += QStringLiteral("(") + reason + QStringLiteral(")");
    if (!commandMessage.isEmpty())
        text += QStringLiteral(";") + commandMessage;
    return text + MainWindow::tr(",下次启动将恢复原设置");
}

// One stored record at another compression level (0: plain). The output of a
// compression is what qCompress gives, so every decoder can read it back.
struct RecordRecoder
{
    using result_type = QByteArray;
    int fromLevel;
    int toLevel;

    QByteArray operator()(const QByteArray &record) const
    {
        const QByteArray plain = StoredRecord::plain(record, fromLevel);
        return toLevel != 0 ? StoredRecord::compress(plain, toLevel) : QByteArray(plain.constData(), plain.size());
    }
};

} // namespace

bool MainWindow::convertStoredRecords(int newLevel)
{
    if ((compressLevel == 0) == (newLevel == 0) || fileContentList.isEmpty()) {
        compressLevel = newLevel;
        return true;
    }
    // Runs on the pool; the GUI stays responsive and keeps showing the records as
    // they are until the converted list replaces them in one step.
    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Cursor,
                   tr("正在转换内存中的数据,请稍后再使用该功能...(按Esc键可取消)"));
    WindowTaskProgress progress(this, [](qint64 done) {
        return MainWindow::tr("正在转换内存中的数据,已处理%1行...").arg(done);
    });
    QFuture<QByteArray> future = QtConcurrent::mapped(fileContentList, RecordRecoder{compressLevel, newLevel});
    while (!future.isFinished()) {
        if (!progress.step(future.progressValue())) {
            // The records and the level stay as they were.
            future.cancel();
            future.waitForFinished();
            busy.endAfterCancel();
            if (progress.stoppedByUser())
                statusBar_disPlayMessage(tr("已取消转换,压缩设置没有改变,数据保持原样..."));
            return false;
        }
        QThread::msleep(5);
    }
    fileContentList = future.results();
    compressLevel = newLevel;
    return true;
}

void MainWindow::on_actionpreference_triggered()
{
    if (updateOrBlcokCheck())
        return;

    QMap<QString, int> intSettings;
    intSettings.insert(QStringLiteral("compresslevel"), compressLevel);
    intSettings.insert(QStringLiteral("defaultviewmode"), defaultViewMode);
    intSettings.insert(QStringLiteral("defaultnewfilemode"), defaultNewFileMode);
    intSettings.insert(QStringLiteral("defaultpagesizetype"), defaultPageSizeType);
    intSettings.insert(QStringLiteral("enablefieldcheck"), enableFieldCheck ? 1 : 0);
    intSettings.insert(QStringLiteral("standfontsize"), standFontSize);
    QMap<QString, QString> fontSettings;
    fontSettings.insert(QStringLiteral("firstuifont"), firstUIFontGlobal);
    fontSettings.insert(QStringLiteral("firstrarecharactersfont"), firstRareCharactersFontGlobal);

    {
        DialogPreference dialog(&intSettings, &fontSettings, this);
        dialog.setModal(true);
        ModalRunner::exec(&dialog);
        if (!dialog.getSaveFlag())
            return;
    }
    qCDebug(lcFrame) << intSettings;
    qCDebug(lcFrame) << fontSettings;

    bool changed = false;
    const QString uiFont = fontSettings.value(QStringLiteral("firstuifont"));
    if (uiFont != firstUIFontGlobal) {
        firstUIFontGlobal = uiFont;
        changed = true;
    }
    const QString rareFont = fontSettings.value(QStringLiteral("firstrarecharactersfont"));
    if (rareFont != firstRareCharactersFontGlobal) {
        firstRareCharactersFontGlobal = rareFont;
        changed = true;
    }

    // Compression. Records stored plain cannot be read at a non-zero level and the
    // other way round, so switching compression on or off re-reads the open file.
    // The new level takes effect together with the records it fits: right before
    // the re-read, so that the rows rendered until then still decode.
    const int newLevel = intSettings.value(QStringLiteral("compresslevel"));
    bool reread = false;
    bool converted = false;
    if (newLevel != compressLevel) {
        changed = true;
        const bool switchesOnOrOff = (compressLevel == 0) != (newLevel == 0);
        const bool storeOpen = isLineRecordFile(currentOpenFileType);
        if (switchesOnOrOff && storeOpen && !currentOpenFilePath.isEmpty() && !fileModified) {
            reread = true;
        } else if (switchesOnOrOff && storeOpen && !fileContentList.isEmpty()) {
            // Unsaved edits would be lost by a re-read: convert the records in
            // memory instead. Cancelled (the window is closing): keep the old level.
            converted = convertStoredRecords(newLevel);
        } else {
            compressLevel = newLevel;
        }
    }

    const bool fieldCheck = intSettings.value(QStringLiteral("enablefieldcheck")) == 1;
    if (fieldCheck != enableFieldCheck) {
        changed = true;
        enableFieldCheck = fieldCheck;
        if (isLineRecordFile(currentOpenFileType)) {
            clear_Table_Contents();
            renderedRows.clear();
            displayRowsOfOpenFile();
        }
    }

    const int fontSize = intSettings.value(QStringLiteral("standfontsize"));
    if (fontSize != standFontSize) {
        changed = true;
        standFontSize = fontSize;
        setStandFontSize();
    }

    const int viewMode = intSettings.value(QStringLiteral("defaultviewmode"));
    if (viewMode != defaultViewMode) {
        changed = true;
        defaultViewMode = viewMode;
        if (viewMode == 0 && ui->frameInfo->isHidden()) {
            ui->frameInfo->show();
            ui->viewMode->setText(tr("精简视图"));
        } else if (viewMode == 1 && !ui->frameInfo->isHidden()) {
            ui->frameInfo->hide();
            ui->viewMode->setText(tr("标准视图"));
        }
    }

    const int newFileMode = intSettings.value(QStringLiteral("defaultnewfilemode"));
    if (newFileMode != defaultNewFileMode) {
        changed = true;
        defaultNewFileMode = newFileMode;
    }

    const int pageSizeType = intSettings.value(QStringLiteral("defaultpagesizetype"));
    if (pageSizeType != defaultPageSizeType) {
        changed = true;
        defaultPageSizeType = pageSizeType;
        applyPageSizeType(pageSizeType);
        // A size reduced for a wide layout belonged to the old setting; the page
        // jump below reduces the new one again where the table needs it.
        pageRowSizeReducedFrom = 0;
        pageRowSizeReducedTo = 0;
        if (currentOpenFileType != FileType::OfdIndexFile) {
            const int rows = recordCountOfOpenFile();
            // At least one page while a file is open, also an empty one, so that
            // the jump to page 1 is valid.
            pageCount = qMax(1, int((qint64(rows) + pageRowSize - 1) / pageRowSize));
            if (pageCount >= 2)
                ui->framePage->show();
            else
                ui->framePage->hide();
            statusBar_display_rowsCount(rows);
            currentPage = 1;
            if (isRecordFile(currentOpenFileType))
                pageJump(1, -2);
        }
    }

    // Whether the settings in force could not be written to the file, and why.
    bool notSaved = false;
    QString notSavedReason;
    QString settingsPath;
    if (changed) {
        Utils::setDefaultWindowFonts(this, true);
        Utils::setDefaultWindowFonts(statusLabelMessage, false);
        const QWidgetList topLevels = QApplication::topLevelWidgets();
        for (QWidget *widget : topLevels) {
            // The game's windows draw themselves with their own style sheets.
            if (qobject_cast<QGameBoard *>(widget) || qobject_cast<QGameOverWindow *>(widget))
                continue;
            Utils::setDefaultWindowFonts(widget, false);
        }
        const QList<QWidget *> children = findChildren<QWidget *>();
        for (QWidget *widget : children)
            Utils::setDefaultWindowFonts(widget, false);
        fitFormToFonts();
        tableWidget->resizeColumnsToContents();
        // A reasons table keeps its cause column on the screen in the new font.
        if (faultCauseColumn >= 0)
            layoutFaultCauseTable(faultCauseColumn);

        AppSettings settings = settingsOfWindow();
        if (reread)
            settings.compressLevel = newLevel;
        settings.firstUIFont = firstUIFontGlobal;
        settings.firstRareCharactersFont = firstRareCharactersFontGlobal;
        settingsPath = SettingsFile::settingsFilePath(Utils::getConfigPath());
        notSaved = !SettingsFile::write(settingsPath, settings, &notSavedReason);
        if (notSaved)
            qCWarning(lcFrame) << "无法写入设置文件" << settingsPath << notSavedReason;
    }

    QString message;
    if (reread) {
        compressLevel = newLevel;
        {
            BusyScope loading(busyFlags(), BusyScope::Loading);
            // A re-read of the same file: a file extracted from a zip archive stays
            // linked to it.
            initFile(currentOpenFilePath, false, false, fileFromZip);
        }
        message = tr("打开或者关闭压缩功能,已重载文件...");
    } else if (converted) {
        message = tr("打开或者关闭压缩功能,当前文件有未保存的修改,已在内存中转换数据,修改均已保留...");
    }
    if (!notSaved) {
        if (!message.isEmpty())
            statusBar_disPlayMessage(message);
        return;
    }
    // In force now, gone at the next start: the user has to know, whatever the
    // status bar leaves out, so it is told whole in a box as well, with the file.
    const QString text = settingsNotSavedText(notSavedReason, message);
    statusBar_disPlayMessage(text);
    ModalRunner::showPlainMessage(this, QMessageBox::Warning, tr("提示"),
                                  text + tr("\r\n设置文件:") + settingsPath);
}

void MainWindow::on_aboutOpen_triggered()
{
    auto *dialog = new DialogAboutThis(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MainWindow::on_actionaboutAuthor_triggered()
{
    auto *dialog = new DialogAboutAuthor(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
