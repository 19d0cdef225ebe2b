// Loading of DBF tables: the table stays open in dbfTable and is read on demand;
// the loader picks the DBF configuration and builds the row map of the record filter.
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

#include "frame/mainwindow_progress.h"
#include "frame/modalrunner.h"
#include "frame/plaintext.h"
#include "loading/dbfconfigmatcher.h"
#include "loading/dbfrowindex.h"
#include "loading/dialogchoosedbfconfig.h"
#include "loading/loadclockpause.h"
#include "model/dbftable.h"
#include "model/logcategories.h"

namespace {

// Disables the action of the current choice and enables the others.
void markCurrentChoice(const QList<QAction *> &actions, int current)
{
    for (int i = 0; i < actions.size(); ++i)
        actions.at(i)->setEnabled(i != current);
}

} // namespace

bool MainWindow::compareDBFData(const dbfMatchInfo &a, const dbfMatchInfo &b)
{
    return DbfConfigMatcher::compareDBFData(a, b);
}

void MainWindow::load_dbfFile()
{
    if (!dbfTable.open(currentOpenFilePath)) {
        qCDebug(lcLoading) << "DBF打开失败" << dbfTable.errorString();
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(tr("无法打开此DBF文件,可能文件被占用/文件损坏/不支持的格式,请检查..."));
        return;
    }
    dbfFileChangeShown = false;
    QString codepageLog;
    dbfFileDefinition.setEcoding(DbfConfigMatcher::settleCodepage(dbfTable, &codepageLog));
    if (!codepageLog.isEmpty())
        qCDebug(lcLoading).noquote() << codepageLog;

    currentOpenFileType = FileType::DbfFile;
    ui->menudbftools->menuAction()->setVisible(true);
    ui->actionTableStructure->setVisible(false);
    markCurrentChoice({ ui->actionalldata, ui->actionnotdelete, ui->actionjustdelete }, dbfDataFilter);
    markCurrentChoice({ ui->actionleftright, ui->actionleft, ui->actionright }, dbfSpaceTrimType);

    BusyScope busy(busyFlags(), BusyScope::Task | BusyScope::Loading,
                   tr("正在处理DBF数据记录,请稍候...(按Esc键可取消)"));

    // Fields as the table describes them.
    const QList<DbfFieldDefinition> fields = DbfConfigMatcher::fieldsOfTable(dbfTable);
    for (const DbfFieldDefinition &field : fields)
        qCDebug(lcLoading) << field.getFieldName() << field.getFieldType();
    dbfFileDefinition.setFieldList(fields);
    dbfFileDefinition.setFieldCount(fields.size());
    dbfFileDefinition.setFileIni(QString());
    dbfFileDefinition.setFileDescribe(QString());
    dbfFileDefinition.setFileType(QString());

    // The configuration that describes the table best.
    QStringList logs;
    QList<dbfMatchInfo> candidates = DbfConfigMatcher::findCandidates(
        dbfConfigList, QFileInfo(currentOpenFilePath).fileName(), fields, &logs);
    for (const QString &line : logs)
        qCDebug(lcLoading).noquote() << line;
    int chosen = -1;
    if (candidates.size() == 1) {
        chosen = 0;
    } else if (candidates.size() > 1) {
        qCDebug(lcLoading) << "匹配到多个配置";
        DbfConfigMatcher::sortCandidates(candidates);
        QList<QStringList> rows = DbfConfigMatcher::chooserRows(candidates);
        DialogChooseDBFConfig dialog(&rows, this);
        dialog.setWindowTitle(tr("打开的文件匹配到了多个解析配置,请选择使用哪一个配置解析文件"));
        dialog.setModal(true);
        {
            LoadClockPause waiting(loadStartTime);
            ModalRunner::exec(&dialog);
        }
        chosen = 0;
        if (dialog.getConfirm() && dialog.getChooeseIndex() >= 0 && dialog.getChooeseIndex() < candidates.size())
            chosen = dialog.getChooeseIndex();
    }
    if (chosen >= 0) {
        const dbfMatchInfo &match = candidates.at(chosen);
        if (match.configIndex >= 0 && match.configIndex < dbfConfigList.size())
            DbfConfigMatcher::applyCandidate(dbfFileDefinition, dbfConfigList.at(match.configIndex), match);
    }

    const QString pattern = dbfFileDefinition.getFileType();
    ui->lineEditFileType->setText(pattern.isEmpty() ? tr("DBF文件") : pattern);
    ui->lineEditUseIni->setText(dbfFileDefinition.getFileIni());
    ui->lineEditUseIni->setToolTip(plainToolTip(dbfFileDefinition.getFileIni()));
    ui->lineEditFileDescribe->setText(dbfFileDefinition.getFileDescribe());
    ui->lineEditFileDescribe->setToolTip(plainToolTip(dbfFileDefinition.getFileDescribe()));

    // Row map of the record filter.
    dbfRowIndexHash.clear();
    if (dbfTable.size() > 0) {
        busy.showWaitCursor();
        WindowTaskProgress progress(this, DbfRowIndexBuilder::progressMessage);
        using Outcome = DbfRowIndexBuilder::Outcome;
        const Outcome result = DbfRowIndexBuilder::build(dbfTable, dbfDataFilter, &dbfRowIndexHash, &progress);
        busy.hideWaitCursor();
        if (result == Outcome::Cancelled && progress.stoppedByUser()) {
            busy.end();
            loadStoppedByUser();
            return;
        }
        if (result == Outcome::Cancelled) {
            // The window is closing; no half-built table is left claiming to be loaded.
            currentOpenFileType = FileType::NoFile;
            busy.endAfterCancel();
            return;
        }
        if (result == Outcome::FileChanged) {
            currentOpenFileType = FileType::NoFile;
            busy.end();
            tellDbfFileChanged(QString());
            return;
        }
        if (result == Outcome::OutOfMemory) {
            // Refused whole: no table is left claiming to be loaded, and the memory
            // taken so far is given back.
            const QString text = DbfRowIndexBuilder::outOfMemoryMessage(dbfTable.size());
            currentOpenFileType = FileType::NoFile;
            dbfTable.close();
            ui->menudbftools->menuAction()->setVisible(false);
            busy.end();
            statusBar_disPlayMessage(text);
            ModalRunner::showPlainMessage(this, QMessageBox::Warning, tr("提示"), text);
            return;
        }
    }
    busy.end();
    init_DBFTable();
    // A table cut short shows the records up to the last whole one; a table whose
    // header lags behind its records shows the records the header counts.
    const QString countWarning =
        DbfRowIndexBuilder::recordCountWarning(dbfTable.declaredSize(), dbfTable.wholeRecordsInFile());
    if (!countWarning.isEmpty())
        ModalRunner::showPlainMessage(this, QMessageBox::Warning, tr("提示"), countWarning);
}
