// Required-field search and the search for invisible characters: matchers on the
// table walk (MainWindow::searchTable, src/view/mainwindow_search.cpp), from the
// current cell upwards or downwards through every page of the open file.

#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

#include <QAction>
#include <QTableWidget>

#include "checks/invisiblechars.h"
#include "checks/invisiblefilter.h"
#include "checks/requiredfilter.h"
#include "checks/requiredsearch.h"

namespace
{
// Header item text when the column has one, else the 1-based column number: column 2 with no
// header item gives "3".
QString headerText(QTableWidget *table, int column)
{
    const QTableWidgetItem *item = table->horizontalHeaderItem(column);
    return item ? item->text() : QString::number(column + 1);
}
} // namespace

// ---------------------------------------------------------------------------
// Required-field search
// ---------------------------------------------------------------------------

void MainWindow::on_actionprefieldcheck_triggered()
{
    // Direction 0 walks upwards, because the walk goes downwards only for direction 1.
    checkRowFieldSearch(0);
}

void MainWindow::on_actionnextfieldcheck_triggered()
{
    checkRowFieldSearch(1);
}

// The guards run in a fixed order, so a line-record file without records says so before any rule
// check. A DBF file gives noRules false, since none of the three kinds match, and so reaches its
// own message.
void MainWindow::checkRowFieldSearch(int direction)
{
    if (!recordCommandMayStart())
        return;
    const int kind = currentOpenFileType;
    // Only line-record kinds get the empty-file message; the wording follows the kind.
    if (isLineRecordFile(kind) && fileContentList.isEmpty()) {
        statusBar_disPlayMessage(kind == FileType::OfdFile   ? QStringLiteral("打开的OFD文件没有数据记录...")
                                 : kind == FileType::CsvFile ? QStringLiteral("打开的CSV文件没有数据记录...")
                                                             : QStringLiteral("打开的字段定长文件没有数据记录..."));
        return;
    }
    // Only OFD, CSV and fixed-length files can have no rules here; every other kind falls through
    // to the checks below.
    const bool noRules = (kind == FileType::OfdFile && ofdFileDefinition.getFieldcheckList().isEmpty()) ||
                         (kind == FileType::CsvFile && csvFileDefinition.getFieldcheckList().isEmpty()) ||
                         (kind == FileType::FixedFile && fixedFileDefinition.getFieldcheckList().isEmpty());
    if (noRules) {
        statusBar_disPlayMessage(QStringLiteral("没有适用于本文件的必填校验规则..."));
        return;
    }
    if (kind == FileType::DbfFile) {
        statusBar_disPlayMessage(QStringLiteral("不支持DBF文件使用此功能..."));
        return;
    }
    // A kind that holds no records, or a direction other than 0 or 1, ends here without any status
    // message.
    if (!isRecordFile(kind) || (direction != 0 && direction != 1))
        return;
    if (!enableFieldCheck) {
        statusBar_disPlayMessage(QStringLiteral("必填检测功能已被禁用,请开启..."));
        return;
    }
    const bool downwards = direction == 1;

    TableSearch search;
    search.downwards = downwards;
    search.busyText = QStringLiteral("正在搜索字段必填缺失,请稍后再操作...");
    // Both required-field commands are switched by one callback. The invisible-character search
    // switches only the command of its own direction.
    search.enableCommands = [this](bool enabled) {
        ui->actionprefieldcheck->setEnabled(enabled);
        ui->actionnextfieldcheck->setEnabled(enabled);
    };
    // No wrap-around: the table stays on the page where the walk ended.
    search.landWhenNotFound = false;
    search.hitText = [this](qint64 record, int column) {
        return QStringLiteral("在第%1行\"%2\"查找到必填字段缺失...").arg(record + 1).arg(headerText(tableWidget, column));
    };
    search.notFoundText = downwards ? QStringLiteral("再往下没有命中必填缺失的单元格了...")
                                    : QStringLiteral("再往上没有命中必填缺失的单元格了...");
    // Most records leave no required field empty, which their bytes tell without
    // decoding them; only the others are decoded and evaluated.
    const RequiredFilter filter = kind == FileType::OfdFile   ? RequiredFilter::forOfd(ofdFileDefinition, ofdCodec)
                                  : kind == FileType::CsvFile ? RequiredFilter::forCsv(csvFileDefinition)
                                                              : RequiredFilter::forFixed(fixedFileDefinition);
    // The filter is run over the walked records once; the same skip set gives the table rows the
    // walk may pass over and is handed to the matcher below.
    const FilteredWalk::Records records = walkedRecords();
    const FilteredWalk::Skip skip = FilteredWalk::skipThrough(filter, records);
    search.skipRows = FilteredWalk::skipRows(records, skip);
    // Each record that is not skipped is decoded and checked; the map holds its failing columns,
    // and an empty map means no hit. This search passes 0 to checkRowFieldResult, where the report
    // passes 1.
    RequiredSearch::FailureMatcher matcher(
        [this](qint64 record) {
            QMap<int, QString> failures;
            // A record outside the loaded records counts as having no failure rather than being
            // decoded.
            if (record < 0 || record >= fileContentList.size())
                return failures;
            QStringList values = formattedRecordValues(int(record));
            checkRowFieldResult(values, failures, 0);
            return failures;
        },
        skip);
    searchTable(search, matcher);
}

// ---------------------------------------------------------------------------
// Invisible characters
// ---------------------------------------------------------------------------

void MainWindow::on_actioninvisibleCharactersCheck1_triggered()
{
    // Commands ending in 1 search upwards and those ending in 2 downwards; the int is only
    // compared with InvisibleChars::WithAscii further on.
    invisibleCharactersCheckUp(0);
}

void MainWindow::on_actioninvisibleCharactersCheck2_triggered()
{
    invisibleCharactersCheckDown(0);
}

void MainWindow::on_actionactionasciiCharactersCheck1_triggered()
{
    invisibleCharactersCheckUp(1);
}

void MainWindow::on_actionactionasciiCharactersCheck2_triggered()
{
    invisibleCharactersCheckDown(1);
}

// Always tests the InvisibleOnly set, whatever mode a search command uses.
bool MainWindow::invisibleCharactersCheck(QString text)
{
    return InvisibleChars::contains(text, InvisibleChars::InvisibleOnly);
}

void MainWindow::invisibleCharactersCheckUp(int mode)
{
    searchInvisibleCharacters(false, mode);
}

void MainWindow::invisibleCharactersCheckDown(int mode)
{
    searchInvisibleCharacters(true, mode);
}

void MainWindow::searchInvisibleCharacters(bool downwards, int mode)
{
    // Both guards return without a status message from this method.
    if (!recordCommandMayStart() || !hasRecordsToWalk(downwards))
        return;
    // Any mode other than WithAscii is treated as the invisible-only set, here and in `set` below.
    const bool withAscii = mode == InvisibleChars::WithAscii;

    // The entry of the zero-width class for this direction is disabled in both modes.
    QAction *action = downwards ? ui->actioninvisibleCharactersCheck2 : ui->actioninvisibleCharactersCheck1;
    TableSearch search;
    search.downwards = downwards;
    search.busyText = QStringLiteral("正在搜索,请稍后再操作...");
    // Only the command of this direction is disabled while the walk runs; the opposite direction
    // stays enabled.
    search.enableCommands = [action](bool enabled) { action->setEnabled(enabled); };
    search.hitText = [this, downwards, withAscii](qint64 record, int column) {
        QString text;
        if (downwards)
            text = withAscii ? QStringLiteral("在第%1行\"%2\"搜索到不可见字符(含空格和制表符等ASCII码),在单元格右键使用\"十六进制字符编码透视(乱码分析)\"进行详细分析...")
                             : QStringLiteral("在第%1行\"%2\"搜索到不可见字符,在单元格右键使用\"十六进制字符编码透视(乱码分析)\"进行详细分析...");
        else
            text = withAscii ? QStringLiteral("第%1行\"%2\"有不可见字符(含空格和制表符等ASCII码),右键使用\"十六进制字符编码透视(乱码分析)\"查看详情...")
                             : QStringLiteral("第%1行\"%2\"有不可见字符,右键使用\"十六进制字符编码透视(乱码分析)\"查看详情...");
        // The record number is shown from 1, as in the required-field search.
        return text.arg(record + 1).arg(headerText(tableWidget, column));
    };
    if (downwards)
        search.notFoundText = withAscii ? QStringLiteral("再往下没有不可见字符(含空格和制表符等ASCII码)了,请向上搜索...")
                                        : QStringLiteral("再往下没有不可见字符了,请向上搜索...");
    else
        search.notFoundText = withAscii ? QStringLiteral("再往上没有不可见字符(含空格和制表符等ASCII码)了,请向下搜索...")
                                        : QStringLiteral("再往上没有不可见字符了,请向下搜索...");
    const int set = withAscii ? InvisibleChars::WithAscii : InvisibleChars::InvisibleOnly;
    // `decode` turns a record into its formatted values, and `test` is then applied to each value.
    auto decode = [this](qint64 record) { return formattedRecordValues(int(record)); };
    auto test = [set](const QString &value) { return InvisibleChars::contains(value, set); };
    // Most records hold none of the set's bytes where a value shows them, which
    // their bytes tell without decoding them; only the others are decoded.
    const InvisibleFilter filter = [this, set]() {
        switch (currentOpenFileType) {
        case FileType::OfdFile:
            return InvisibleFilter::forOfd(set, ofdFileDefinition, ofdCodec);
        case FileType::CsvFile:
            return InvisibleFilter::forCsv(set, csvFileDefinition);
        case FileType::FixedFile:
            return InvisibleFilter::forFixed(set, fixedFileDefinition);
        case FileType::DbfFile:
            return InvisibleFilter::forDbf(set, dbfFileDefinition, dbfTable, dbfSpaceTrimType);
        default:
            return InvisibleFilter();
        }
    }();
    // Records the filter skips are never decoded; every other record is decoded and each of its
    // values is tested.
    searchTableThrough(search, FilteredWalk::skipThrough(filter, walkedRecords()), decode, test);
}

