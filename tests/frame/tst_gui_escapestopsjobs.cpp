// Escape stops every long job of the main window at its next progress point, and
// the stopped job leaves the file on disk, the records and the table as they
// were, and says in the status bar that it was cancelled.
#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include "editing/dialogmodifycell.h"
#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "model/filetype.h"
#include "support/progressclock.h"
#include "support/testlayouts.h"
#include "support/windowfixture.h"

namespace
{
const char kHint[] = "(按Esc键可取消)";

QByteArray record(int i)
{
    return QByteArray::number(i).rightJustified(6, '0') + "NAME      " + "0000001234" + "memo      ";
}

QList<QByteArray> records(int count)
{
    QList<QByteArray> list;
    for (int i = 0; i < count; ++i)
        list << record(i);
    return list;
}

OFDFileDefinition layout()
{
    return TestLayouts::ofd({{"C", 6, 0, "CODE", "代码"},
                             {"C", 10, 0, "NAME", "名称"},
                             {"N", 10, 2, "AMOUNT", "金额"},
                             {"C", 10, 0, "MEMO", "备注"}},
                            {TestLayouts::rule({{TestLayouts::condition(0, "000001")}}, {3})});
}

// An OFD file of `count` records that the open-file road reads with the shipped
// layouts: the records of the shipped sample, repeated.
QByteArray ofdFile(int count)
{
    QFile sample(QStringLiteral(TAV_SOURCE_DIR "/samples/OFD_001_98_20240102_01.TXT"));
    if (!sample.open(QIODevice::ReadOnly))
        return QByteArray();
    const QList<QByteArray> lines = sample.readAll().split('\n');
    // Header up to the count line, three records, the end line.
    const int countLine = lines.indexOf(QByteArray("00000003\r"));
    if (countLine < 0)
        return QByteArray();
    QByteArray out;
    for (int i = 0; i < countLine; ++i)
        out += lines.at(i) + '\n';
    out += QByteArray::number(count).rightJustified(8, '0') + "\r\n";
    for (int i = 0; i < count; ++i)
        out += lines.at(countLine + 1 + i % 3) + '\n';
    out += "OFDCFEND\r\n";
    return out;
}
} // namespace

class TestGuiEscapeStopsJobs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void escapeStopsTheJobAndLeavesEverythingAsItWas_data();
    void escapeStopsTheJobAndLeavesEverythingAsItWas();

private:
    std::unique_ptr<WindowFixture> window;
};

void TestGuiEscapeStopsJobs::cleanup()
{
    ModalRunner::reset();
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    window.reset();
}

void TestGuiEscapeStopsJobs::escapeStopsTheJobAndLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("job");
    // Escape is pressed once the status bar shows a text with this part and the hint.
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<QString>("stoppedText");

    // The first row of page 2 (runs of rows told from their bytes have one
    // progress point, and every page starts one).
    QTest::newRow("cell search, on a later page") << "search" << "正在搜索第5001行" << "已取消搜索...";
    QTest::newRow("invisible-character search") << "invisible" << "正在搜索第" << "已取消搜索...";
    QTest::newRow("required-field search") << "required" << "正在搜索第" << "已取消搜索...";
    QTest::newRow("save") << "save" << "文件保存中" << "已取消保存,磁盘上的文件没有被改动...";
    QTest::newRow("CSV export") << "csv" << "文件导出中" << "已取消数据导出,没有写入任何文件...";
    QTest::newRow("HTML export") << "html" << "文件导出中" << "已取消数据导出,没有写入任何文件...";
    QTest::newRow("xlsx export") << "xlsx" << "正在生成xlsx文件数据记录" << "已取消数据导出,没有写入任何文件...";
    QTest::newRow("required-field report") << "report" << "字段必填检查报告导出中"
                                           << "已取消字段必填检查报告导出...";
    QTest::newRow("primary-key report") << "primaryReport" << "主键冲突检查报告导出中"
                                        << "已取消主键冲突检查报告导出...";
    QTest::newRow("record deletion, collecting") << "delete" << "已评估需删除10行" << "已取消删除,数据没有变化...";
    QTest::newRow("record deletion, removing") << "delete" << "已删除10行" << "已取消删除,数据没有变化...";
    QTest::newRow("batch cell edit") << "batch" << "已更新10行" << "已取消批量编辑,数据没有变化...";
    QTest::newRow("compression change") << "compress" << "正在转换内存中的数据"
                                        << "已取消转换,压缩设置没有改变,数据保持原样...";
    QTest::newRow("statistics") << "stats" << "统计中" << "已取消统计...";
    QTest::newRow("loading") << "load" << "文件读取中" << "已取消文件加载...";
}

void TestGuiEscapeStopsJobs::escapeStopsTheJobAndLeavesEverythingAsItWas()
{
    QFETCH(QString, job);
    QFETCH(QString, stopAt);
    QFETCH(QString, stoppedText);

    WindowFixture::Options options;
    options.shippedConfig = job == "load";
    window.reset(new WindowFixture(options));
    MainWindow *w = window->get();
    QVERIFY(w);
    auto status = [w]() { return w->statusLabelMessage->text(); };
    // Yes to every question; a value for the cell editor.
    ModalRunner::setDialogHandler([](QDialog *dialog) {
        if (auto *tip = qobject_cast<DialogMyTip *>(dialog)) {
            tip->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
            return tip->result();
        }
        if (auto *cell = qobject_cast<DialogModifyCell *>(dialog)) {
            cell->findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(QStringLiteral("NEWNAME"));
            cell->on_pushButton_clicked();
        }
        return 0;
    });
    const QString target = window->dataPath(QStringLiteral("out.file"));
    ModalRunner::setFileHandler([target](const QString &) { return QStringList{target}; });

    const int count = 12000;
    const QByteArray onDisk = "the file as it is on disk\r\n";
    QString filePath;
    if (job == "load") {
        filePath = window->writeDataFile(QStringLiteral("OFD_001_98_20240102_01.TXT"), ofdFile(count));
    } else {
        window->setRowsPerPage(job == "stats" ? 20000 : 5000);
        filePath = window->writeDataFile(QStringLiteral("OFD_TEST.TXT"), onDisk);
        window->openOfd(layout(), records(count));
        QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    }
    if (job == "save")
        window->editRecord(0, record(0));
    const QList<QByteArray> recordsBefore = w->fileContentList;
    const bool modifiedBefore = w->fileModified;
    const int levelBefore = w->compressLevel;
    const QStringList filesBefore = QDir(window->dataPath(QString())).entryList(QDir::Files);
    const int pageBefore = w->currentPage;
    w->tableWidget->setCurrentCell(0, 0);
    w->ui->lineTextText->setText(QStringLiteral("nowhere"));

    // Every progress point is shown; Escape goes to the window once it says so.
    EveryProgressPointShown shown;
    bool pressed = false;
    QString hinted;
    QTimer escape;
    escape.setInterval(0);
    connect(&escape, &QTimer::timeout, w, [&]() {
        if (!pressed && status().contains(stopAt) && status().contains(kHint)) {
            pressed = true;
            hinted = status();
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
    escape.start();

    if (job == "search") {
        w->searchCells(true);
    } else if (job == "invisible") {
        w->searchInvisibleCharacters(true, 0);
    } else if (job == "required") {
        w->enableFieldCheck = true;
        w->checkRowFieldSearch(1);
    } else if (job == "save") {
        w->on_actionSave_triggered();
    } else if (job == "csv") {
        w->save2Csv(target, 0, 14, true);
    } else if (job == "html") {
        w->save2Html(target, 0, true);
    } else if (job == "xlsx") {
        QVERIFY(!w->save2Xlsx(target, 0));
    } else if (job == "report") {
        w->getFieldExportConfig({{QStringLiteral("exptype"), 1}});
    } else if (job == "primaryReport") {
        // Every record repeats the key of the one before it: a conflict each.
        for (int i = 0; i < count; ++i)
            w->fileContentList[i] = record(0);
        w->ofdFileDefinition.setPrimaryKeyFieldList({0});
        w->primaryCheck(1, target, 1, 0);
        QVERIFY(!w->primaryItemList.isEmpty());
    } else if (job == "delete") {
        w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 4999, 3), true);
        w->deleteRowDataFromFileAndTable();
    } else if (job == "batch") {
        w->tableWidget->clearSelection();
        w->tableWidget->setCurrentCell(0, 1);
        w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 1, 4999, 1), true);
        w->showModifyCellBatch();
    } else if (job == "compress") {
        // One thread, so that the conversion is still running at the next point.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        w->fileContentList = recordsBefore + recordsBefore + recordsBefore + recordsBefore;
        QVERIFY(!w->convertStoredRecords(9));
        QCOMPARE(w->fileContentList.size(), recordsBefore.size() * 4);
        w->fileContentList = w->fileContentList.mid(0, recordsBefore.size());
    } else if (job == "stats") {
        w->tableWidget->clearSelection();
        w->tableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 2, count - 1, 2), true);
    } else if (job == "load") {
        w->initFile(filePath, false, false, false);
    }
    escape.stop();
    QVERIFY2(pressed, qPrintable(status()));
    // The hint follows the job's own text, which stays whole.
    const QString hint = QString::fromUtf8(kHint);
    QVERIFY2(hinted.endsWith(hint) && hinted.indexOf(hint) == hinted.size() - hint.size(), qPrintable(hinted));

    QCOMPARE(status(), stoppedText);
    QVERIFY(!w->taskRunning);
    QVERIFY(!w->exportRunning);
    QVERIFY(!w->loadingData);
    // The files of the data folder, and the open file on disk, as they were.
    QCOMPARE(QDir(window->dataPath(QString())).entryList(QDir::Files), filesBefore);
    QVERIFY(!QFileInfo::exists(target));
    if (job == "load") {
        QCOMPARE(w->currentOpenFileType, int(FileType::NoFile));
        QVERIFY(w->fileContentList.isEmpty());
        QCOMPARE(w->tableWidget->rowCount(), 0);
        return;
    }
    QFile file(filePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), onDisk);
    // The records, the level they are stored at and the unsaved state as they were.
    if (job != "primaryReport")
        QVERIFY(w->fileContentList == recordsBefore);
    QCOMPARE(w->compressLevel, levelBefore);
    QCOMPARE(w->fileModified, modifiedBefore);
    QCOMPARE(w->currentPage, pageBefore);
    if (job == "search" || job == "invisible" || job == "required") {
        QCOMPARE(w->tableWidget->currentRow(), 0);
        QCOMPARE(w->tableWidget->currentColumn(), 0);
    }
    if (job == "delete" || job == "batch")
        QCOMPARE(w->tableWidget->item(0, 1) ? w->tableWidget->item(0, 1)->text() : QString(), QStringLiteral("NAME"));
}

QTEST_MAIN(TestGuiEscapeStopsJobs)
#include "tst_gui_escapestopsjobs.moc"
