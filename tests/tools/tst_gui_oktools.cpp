// The OK-marker tool window: drop loading, check cells and their context actions,
// create / refresh / delete runs with per-row results and the summary, and the
// menu command of the main window.
#include <QtTest>

#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include "frame/appsettings.h"
#include "frame/mainwindow.h"
#include "model/utils.h"
#include "support/drawntext.h"
#include "support/progressclock.h"
#include "support/testfiles.h"
#include "support/windowfixture.h"
#include "frame/mainwindow_ui.h"
#include "tools/dialogmodifymtime.h"
#include "tools/dialogoktools.h"

namespace
{
// Writes content through TestFiles. A failure is reported with the path and returns only from this
// helper, though the test is marked failed. The tests write markers as a CRLF, the content a
// created marker is expected to hold.
void writeFile(const QString &path, const QByteArray &content = QByteArray("data"))
{
    QVERIFY2(TestFiles::write(path, content), qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    return TestFiles::read(path);
}

// The MIME data is created on the heap and deleted once both events have been delivered.
void drop(QWidget *window, const QStringList &paths)
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    mime->setUrls(urls);
    // As on screen: the drop reaches the window only after it took the drag in.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
    delete mime;
}

// Finds the widgets by object name. Table column 0 holds a check box, column 1 the path with a
// tooltip, and column 2 the result. check and uncheck are the table's context actions.
struct Form
{
    explicit Form(QWidget *w)
        : table(w->findChild<QTableWidget *>("tableWidget"))
        , action(w->findChild<QComboBox *>("comboBox"))
        , suffix(w->findChild<QComboBox *>("comboBox_2"))
        , clear(w->findChild<QPushButton *>("pushButton"))
        , run(w->findChild<QPushButton *>("pushButton_2"))
        , browser(w->findChild<QTextBrowser *>("textBrowser"))
        , check(w->findChild<QAction *>("checkAction"))
        , uncheck(w->findChild<QAction *>("uncheckAction"))
    {
    }
    QString path(int row) const { return table->item(row, 1)->text(); }
    QString result(int row) const { return table->item(row, 2)->text(); }
    // A row counts as checked only when the box in its column-0 cell widget is fully checked.
    bool checked(int row) const
    {
        QCheckBox *box = table->cellWidget(row, 0)->findChild<QCheckBox *>();
        return box->checkState() == Qt::Checked;
    }
    // The browser shows plain text; compare with line ends as typed.
    QString message() const { return browser->toPlainText(); }

    QTableWidget *table;
    QComboBox *action;
    QComboBox *suffix;
    QPushButton *clear;
    QPushButton *run;
    QTextBrowser *browser;
    QAction *check;
    QAction *uncheck;
};

// Copies the text and turns CRLF into LF for comparing multi-line messages.
QString lines(const QString &text)
{
    QString plain = text;
    return plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

class TestGuiOkTools : public QObject
{
    Q_OBJECT

private slots:
    void dropListsFilesAndTheirMarkers();
    void acceptsOnlyUrlDrags();
    void createWithLowerCaseReplacesMarker();
    void checkCellsFollowTheContextActions();
    void deleteSkipsAndLetterCaseChoice();
    void failuresAreListedAsPlainText();
    void runIsAJobOfItsOwnRows_data();
    void runIsAJobOfItsOwnRows();
    void menuOpensIndependentWindows();
    void textsFitAtEveryFontSize_data();
    void textsFitAtEveryFontSize();
};

void TestGuiOkTools::dropListsFilesAndTheirMarkers()
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/data");
    writeFile(root + "/a.txt");
    // a.txt has both an upper-case and a lower-case marker, c.dat has one in mixed case, and
    // only.oK is a marker without a data file.
    writeFile(root + "/a.txt.OK", "\r\n");
    writeFile(root + "/a.txt.ok", "\r\n");
    writeFile(root + "/sub/b.txt");
    writeFile(tmp.path() + "/c.dat");
    writeFile(tmp.path() + "/c.dat.Ok", "\r\n");
    writeFile(tmp.path() + "/only.oK", "\r\n");

    DialogOKTools dialog;
    Form form(&dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("OK文件工具-请拖放文件/文件夹到窗口"));
    QVERIFY(dialog.acceptDrops());

    // c.dat is dropped twice and listed twice. Markers are not listed as files of their own, and
    // the subfolder's file comes first.
    drop(&dialog, {root, tmp.path() + "/c.dat", tmp.path() + "/c.dat"});
    QCOMPARE(form.table->rowCount(), 4);
    const QStringList expected{root + "/sub/b.txt", root + "/a.txt", tmp.path() + "/c.dat", tmp.path() + "/c.dat"};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(form.path(row), expected.at(row));
        QCOMPARE(form.table->item(row, 1)->toolTip(), expected.at(row));
        QVERIFY(form.checked(row));
    }
    QCOMPARE(form.result(0), QString());
    // When a.txt has both markers, its row names the lower-case one. A mixed-case marker shows the
    // case it has on disk, and b.txt, with none, shows nothing.
    QCOMPARE(form.result(1), QStringLiteral("a.txt.ok"));
    QCOMPARE(form.result(2), QStringLiteral("c.dat.Ok"));
    QCOMPARE(form.message(), QStringLiteral("加载文件4个"));

    // Every drop replaces the list; markers alone list nothing.
    drop(&dialog, {tmp.path() + "/only.oK"});
    QCOMPARE(form.table->rowCount(), 0);
    QCOMPARE(form.message(), QStringLiteral("加载文件0个"));

    drop(&dialog, {tmp.path() + "/c.dat"});
    QCOMPARE(form.table->rowCount(), 1);
    // Clear empties both the table and the message.
    form.clear->click();
    QCOMPARE(form.table->rowCount(), 0);
    QCOMPARE(form.message(), QString());
    // With an empty table a run does nothing, not even to the message.
    form.browser->setPlainText(QStringLiteral("kept"));
    form.run->click();
    QCOMPARE(form.message(), QStringLiteral("kept"));
}

void TestGuiOkTools::acceptsOnlyUrlDrags()
{
    DialogOKTools dialog;
    QMimeData text;
    // Plain text is refused at drag-enter even when it looks like a path; only URL lists are taken
    // in.
    text.setText(QStringLiteral("/etc/passwd"));
    QDragEnterEvent plain(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    plain.setAccepted(false);
    QCoreApplication::sendEvent(&dialog, &plain);
    QVERIFY(!plain.isAccepted());

    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp"))});
    QDragEnterEvent uriList(QPoint(5, 5), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
    uriList.setAccepted(false);
    QCoreApplication::sendEvent(&dialog, &uriList);
    QVERIFY(uriList.isAccepted());
}

void TestGuiOkTools::createWithLowerCaseReplacesMarker()
{
    QTemporaryDir tmp;
    const QString a = tmp.path() + "/a.txt";
    writeFile(a);
    writeFile(a + ".OK", "\r\n");
    writeFile(tmp.path() + "/b.txt");

    DialogOKTools dialog;
    Form form(&dialog);
    // a.txt sits in rows 0 and 2 and has an upper-case marker; b.txt has none.
    drop(&dialog, {a, tmp.path() + "/b.txt", a});
    QCOMPARE(form.result(0), QStringLiteral("a.txt.OK"));
    // Suffix index 1 selects the lower-case marker.
    form.suffix->setCurrentIndex(1);
    form.run->click();

    // Creating the lower-case marker removes the upper-case one. Each marker holds a CRLF.
    QVERIFY(!QFileInfo::exists(a + ".OK"));
    QCOMPARE(readFile(a + ".ok"), QByteArray("\r\n"));
    QCOMPARE(readFile(tmp.path() + "/b.txt.ok"), QByteArray("\r\n"));
    QCOMPARE(form.result(0), QStringLiteral("a.txt.ok"));
    // The result's tooltip repeats the marker's name.
    QCOMPARE(form.table->item(0, 2)->toolTip(), QStringLiteral("a.txt.ok"));
    QCOMPARE(form.result(1), QStringLiteral("b.txt.ok"));
    // The same file twice: the second row refreshes what the first wrote.
    QCOMPARE(form.result(2), QStringLiteral("a.txt.ok"));
    QCOMPARE(lines(form.message()), QStringLiteral("创建或者刷新OK成功3个\n创建或者刷新OK失败0个"));
    // A run changes neither the list nor the check boxes.
    QCOMPARE(form.table->rowCount(), 3);
    QVERIFY(form.checked(0) && form.checked(1) && form.checked(2));
}

void TestGuiOkTools::checkCellsFollowTheContextActions()
{
    QTemporaryDir tmp;
    for (const char *name : {"1.txt", "2.txt", "3.txt", "4.txt"}) {
        writeFile(tmp.path() + "/" + name);
    }
    DialogOKTools dialog;
    Form form(&dialog);
    drop(&dialog, {tmp.path()});
    QCOMPARE(form.table->rowCount(), 4);

    // Nothing selected: nothing changes.
    form.uncheck->trigger();
    QVERIFY(form.checked(0) && form.checked(3));

    // Rows 1 and 2 are selected across all three columns. Uncheck changes only those rows.
    form.table->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 2), true);
    form.uncheck->trigger();
    QVERIFY(form.checked(0));
    QVERIFY(!form.checked(1));
    QVERIFY(!form.checked(2));
    QVERIFY(form.checked(3));
    QCOMPARE(form.path(1), tmp.path() + "/2.txt");

    // Only checked rows 0 and 3 run, with the default upper-case suffix, giving 2 successes. Row 1
    // gets neither a marker nor a result.
    form.run->click();
    QCOMPARE(lines(form.message()), QStringLiteral("创建或者刷新OK成功2个\n创建或者刷新OK失败0个"));
    QVERIFY(QFileInfo::exists(tmp.path() + "/1.txt.OK"));
    QVERIFY(!QFileInfo::exists(tmp.path() + "/2.txt.OK"));
    QCOMPARE(form.result(1), QString());

    form.table->clearSelection();
    // With only row 2 selected, check re-checks it and leaves row 1 unchecked.
    form.table->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 2), true);
    form.check->trigger();
    QVERIFY(form.checked(2));
    QVERIFY(!form.checked(1));

    // No row checked at all: the summary says 0 and 0.
    form.table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 3, 2), true);
    form.uncheck->trigger();
    form.run->click();
    QCOMPARE(lines(form.message()), QStringLiteral("创建或者刷新OK成功0个\n创建或者刷新OK失败0个"));
}

void TestGuiOkTools::deleteSkipsAndLetterCaseChoice()
{
    QTemporaryDir tmp;
    const QString a = tmp.path() + "/a.txt";
    const QString b = tmp.path() + "/b.txt";
    writeFile(a);
    writeFile(a + ".ok", "\r\n");
    writeFile(a + ".OK", "\r\n");
    writeFile(b);

    DialogOKTools dialog;
    Form form(&dialog);
    // The lower-case choice is made first. Then action 1, delete, disables the suffix chooser.
    form.suffix->setCurrentIndex(1);
    form.action->setCurrentIndex(1);
    QVERIFY(!form.suffix->isEnabled());
    drop(&dialog, {a, b});
    // a.txt has both markers, and one run deletes only the lower-case one. b.txt has none and is
    // skipped, counting as neither success nor failure.
    form.run->click();
    QCOMPARE(form.result(0), QStringLiteral("OK文件已删除！"));
    QVERIFY(form.table->item(0, 2)->toolTip().isEmpty());
    QCOMPARE(form.result(1), QStringLiteral("不存在OK文件，跳过！"));
    QVERIFY(!QFileInfo::exists(a + ".ok"));
    QVERIFY(QFileInfo::exists(a + ".OK"));
    QCOMPARE(lines(form.message()), QStringLiteral("删除OK文件成功1个\n删除OK文件失败0个"));

    // The second run removes the remaining upper-case marker. The third finds none and skips the
    // row, giving 0 and 0.
    form.run->click();
    QVERIFY(!QFileInfo::exists(a + ".OK"));
    form.run->click();
    QCOMPARE(form.result(0), QStringLiteral("不存在OK文件，跳过！"));
    QCOMPARE(lines(form.message()), QStringLiteral("删除OK文件成功0个\n删除OK文件失败0个"));

    // Back to creation: the letter case chosen earlier is still in force.
    form.action->setCurrentIndex(0);
    QVERIFY(form.suffix->isEnabled());
    QCOMPARE(form.suffix->currentIndex(), 1);
    // Creation uses the lower-case suffix kept from before the deletion.
    form.run->click();
    QCOMPARE(readFile(a + ".ok"), QByteArray("\r\n"));
    QVERIFY(!QFileInfo::exists(a + ".OK"));
}

void TestGuiOkTools::failuresAreListedAsPlainText()
{
    QTemporaryDir tmp;
    // The folder name holds tag-like text. The message must show it literally, so the browser's
    // text is plain rather than rich text.
    const QString gone = tmp.path() + "/<b>gone</b>";
    const QString lost = gone + "/x.txt";
    const QString kept = tmp.path() + "/kept.txt";
    writeFile(lost);
    writeFile(kept);

    DialogOKTools dialog;
    Form form(&dialog);
    drop(&dialog, {lost, kept});
    // The folder is removed after the drop, so row 0 lists a data file that no longer exists.
    QVERIFY(QDir(gone).removeRecursively());
    form.run->click();
    // A data file that is gone gets no marker, and the reason is given.
    QCOMPARE(form.result(0), QStringLiteral("创建OK文件失败！数据文件不存在"));
    QVERIFY(form.table->item(0, 2)->toolTip().isEmpty());
    QCOMPARE(form.result(1), QStringLiteral("kept.txt.OK"));
    QCOMPARE(lines(form.message()),
             QStringLiteral("创建或者刷新OK成功1个\n创建或者刷新OK失败1个\n"
                            "失败文件列表如下,请检查是否文件只读或者无权限修改\n") +
                 lost + " [数据文件不存在]\n");
    // The failed creation did not bring the removed folder back.
    QVERIFY(!QFileInfo::exists(gone));
}

void TestGuiOkTools::runIsAJobOfItsOwnRows_data()
{
    QTest::addColumn<bool>("timeTool");
    QTest::addColumn<QString>("interruption");

    // Each tool is paired with each of the four interruptions, giving eight rows.
    for (const bool timeTool : {false, true}) {
        const char *tool = timeTool ? "time tool" : "marker tool";
        for (const char *what : {"escape", "close", "drop", "clear"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(tool, what))) << timeTool << QString(what);
    }
}

// A run shows its progress, stops on Escape and when the window is closed (which
// then closes only once the run has returned), and never works on rows that were
// not in the list when it began: a drop or a clear meanwhile is refused.
void TestGuiOkTools::runIsAJobOfItsOwnRows()
{
    QFETCH(bool, timeTool);
    QFETCH(QString, interruption);

    QTemporaryDir tmp;
    // Every file gets this old time. For the time tool, any other modification time marks a row as
    // done.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    QStringList files;
    QStringList others;
    for (int i = 0; i < 5; ++i) {
        files << tmp.path() + QStringLiteral("/a/%1.txt").arg(i);
        others << tmp.path() + QStringLiteral("/b/%1.txt").arg(i);
    }
    // Folder b is written but never loaded, except when the drop interruption tries to load it.
    for (const QString &path : files + others) {
        writeFile(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // A row is done when its file got a marker or a new time.
    const auto isDone = [&](const QString &path) {
        return timeTool ? QFileInfo(path).lastModified() != old : QFileInfo::exists(path + ".OK");
    };

    // The dialog deletes itself on close, and the QPointer then turns null. The scope guard
    // deletes it only if it is still alive, because deleting a null pointer does nothing.
    QPointer<QDialog> dialog = timeTool ? static_cast<QDialog *>(new DialogModifyMtime)
                                        : static_cast<QDialog *>(new DialogOKTools);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const auto cleanUp = qScopeGuard([&]() { delete dialog.data(); });
    dialog->show();
    Form form(dialog);
    drop(dialog, {tmp.path() + "/a"});
    QCOMPARE(form.table->rowCount(), 5);

    // Acts once two rows are done, while the run lets events through before the third.
    EveryProgressPointShown everyPoint;
    QString shownThen;
    QString shownAfter;
    bool acted = false;
    QTimer watch;
    // With interval 0 the timer fires whenever events are processed. click blocks the test until
    // the run returns, so the timer fires only where the run lets events through.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&]() {
        // Waits until the second file is done, then acts just once. A failed check inside returns
        // only from the lambda.
        if (acted || !isDone(files.at(1)))
            return;
        acted = true;
        shownThen = form.message();
        if (interruption == "escape")
            QTest::keyClick(form.table, Qt::Key_Escape);
        else if (interruption == "close")
            QVERIFY(!dialog->close());
        else if (interruption == "drop")
            drop(dialog, {tmp.path() + "/b"});
        else
            form.clear->click();
        shownAfter = form.message();
    });
    watch.start();
    // click returns only after the run has ended.
    form.run->click();
    watch.stop();
    QVERIFY(acted);
    const QString progress = timeTool ? QStringLiteral("正在更新时间戳,已处理2个,共5个,请耐心等待...(按Esc键可取消)")
                                      : QStringLiteral("正在创建或者刷新OK文件,已处理2个,共5个,请耐心等待...(按Esc键可取消)");
    // At the moment of acting, the progress line reads 2 of 5.
    QCOMPARE(shownThen, progress);
    // A drop or clear during the run keeps the progress line and adds a refusal line below it.
    if (interruption == "drop" || interruption == "clear")
        QCOMPARE(lines(shownAfter),
                 progress + QStringLiteral("\n正在执行,文件列表不能更换或清空,请等待执行完毕或按Esc键终止后再操作"));

    // Nothing of the second folder is touched, whatever happened, and no marker
    // waits half-made in the first.
    for (const QString &path : others)
        QVERIFY2(!isDone(path), qPrintable(path));
    // No name containing .okmarker-, hidden ones included, may remain in folder a.
    QCOMPARE(QDir(tmp.path() + "/a").entryList(QDir::Files | QDir::Hidden).filter(".okmarker-"), QStringList());

    // Delivers pending deferred deletes, so a close requested during the run has deleted the
    // dialog by now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (interruption == "close") {
        QVERIFY(dialog.isNull());
        // The closed run stopped after the second file, so the third was never processed.
        QVERIFY(!isDone(files.at(2)));
        return;
    }
    QVERIFY(!dialog.isNull());
    QVERIFY(dialog->isVisible());
    QCOMPARE(form.table->rowCount(), 5);
    for (int row = 0; row < 5; ++row)
        QCOMPARE(form.path(row), files.at(row));

    const QString head = timeTool ? QStringLiteral("更新时间戳成功文件%1个\n更新时间戳失败文件0个")
                                  : QStringLiteral("创建或者刷新OK成功%1个\n创建或者刷新OK失败0个");
    if (interruption == "escape") {
        // Escape stops the run after two rows. The message counts 2 successes and the 3 checked
        // rows left undone.
        QVERIFY(!isDone(files.at(2)) && !isDone(files.at(4)));
        QCOMPARE(lines(form.message()), head.arg(2) + QStringLiteral("\n已按Esc键终止,未处理的已勾选文件3个"));
    } else {
        for (const QString &path : files)
            QVERIFY2(isDone(path), qPrintable(path));
        // Neither drop nor clear stopped the run, so all five rows finished.
        QCOMPARE(lines(form.message()), head.arg(5));
    }
}

void TestGuiOkTools::menuOpensIndependentWindows()
{
    WindowFixture window;
    QVERIFY(window.isValid());
    MainWindow &w = *window.get();

    // Each trigger opens a new window: two of the marker tool and one of the time tool, all direct
    // children of the main window.
    w.ui->actionOKTools->trigger();
    w.ui->actionOKTools->trigger();
    w.ui->actionmtime->trigger();
    const QList<DialogOKTools *> okWindows = w.findChildren<DialogOKTools *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(okWindows.size(), 2);
    const QList<DialogModifyMtime *> timeWindows =
        w.findChildren<DialogModifyMtime *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(timeWindows.size(), 1);
    for (QDialog *dialog : {static_cast<QDialog *>(okWindows.at(0)), static_cast<QDialog *>(okWindows.at(1)),
                            static_cast<QDialog *>(timeWindows.at(0))}) {
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    }

    // Closing one window deletes only that window once deferred deletes run; the other stays open.
    QPointer<DialogOKTools> first = okWindows.at(0);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(okWindows.at(1)->isVisible());
}

void TestGuiOkTools::textsFitAtEveryFontSize_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<bool>("timeTool");
    // Font size style 0 is the standard size and 2 is the largest.
    QTest::newRow("OK tool, standard") << 0 << false;
    QTest::newRow("OK tool, largest") << 2 << false;
    QTest::newRow("time tool, standard") << 0 << true;
    QTest::newRow("time tool, largest") << 2 << true;
}

// The choosers and buttons show their texts; a path longer than its column shows
// the file's name, before and after a run (also beside the long result of another
// row); a time or a marker's name shows whole.
void TestGuiOkTools::textsFitAtEveryFontSize()
{
    QFETCH(int, fontSize);
    QFETCH(bool, timeTool);
    // fontSizeStand is global, so the guard puts its old value back when the test ends, even on
    // failure.
    const auto restoreFont = qScopeGuard([old = fontSizeStand]() { fontSizeStand = old; });
    fontSizeStand = SettingsFile::fontSizeStyle(fontSize);
    QTemporaryDir tmp;
    // Files of one deep folder: only their ends tell them apart.
    const QStringList folders{tmp.path() + QStringLiteral("/基金销售机构每日对账数据/2024年01月02日/清算批次一/"),
                              tmp.path() + QStringLiteral("/exchange/customer_trade_confirmations_directory/"
                                                          "settlement_batches/2024/20240102/first_batch/")};
    QStringList paths;
    QStringList names;
    for (const QString &folder : folders) {
        // In each folder the two names differ only near their end. A cell that cut off the end
        // would look the same for both.
        for (const char *name : {"OFD_98_001_20240102_05.TXT", "OFD_98_001_20240102_06.TXT"}) {
            paths << folder + QLatin1String(name);
            names << QLatin1String(name);
        }
    }
    // A file of a long name beside them: its result is long too.
    paths << tmp.path() + QLatin1Char('/') + QString(50, QLatin1Char('L')) + QStringLiteral(".TXT");
    names << QString(50, QLatin1Char('L')) + QStringLiteral(".TXT");
    for (const QString &path : paths)
        writeFile(path);

    std::unique_ptr<QDialog> dialog(timeTool ? static_cast<QDialog *>(new DialogModifyMtime)
                                             : static_cast<QDialog *>(new DialogOKTools));
    Form form(dialog.get());
    dialog->show();
    // Waits until the window is exposed, so the table is laid out and painted before anything is
    // measured.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    drop(dialog.get(), paths);
    QCOMPARE(form.table->rowCount(), paths.size());
    QCOMPARE(form.path(0), paths.at(0));

    // Every entry of the choosers fits.
    for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
        for (int i = 0; i < box->count(); ++i)
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->itemText(i)) + 20 < box->width(),
                     qPrintable(box->itemText(i)));
    }
    // Each button's text must fit with at least 6 pixels to spare.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) + 6 <= button->width());

    // What a cell shows, as the table draws it.
    QTableWidget *table = form.table;
    // Processes events first so pending paints run. Then it returns the text DrawnText reports
    // within the cell's rectangle on the viewport.
    const auto shown = [table](int row, int column) {
        QCoreApplication::processEvents();
        const QVector<DrawnText::Piece> pieces = DrawnText::of(table->viewport());
        return DrawnText::within(pieces, table->visualItemRect(table->item(row, column)));
    };
    const auto checkShown = [&]() {
        // The last row, the long-named file, is left out of the path check.
        for (int row = 0; row < paths.size() - 1; ++row) {
            // A path that fit its column would pass without being shortened, so each path must be
            // wider than the column.
            QVERIFY2(table->fontMetrics().horizontalAdvance(paths.at(row)) > table->columnWidth(1),
                     "the path fits: no test");
            const QString text = shown(row, 1);
            // The cell must end with the file's name on a single line, so a long path is cut at
            // its start.
            QVERIFY2(text.endsWith(names.at(row)) && !text.contains(QLatin1Char('\n')),
                     qPrintable(QStringLiteral("row %1 shows %2 in %3 pixels").arg(row).arg(text).arg(table->columnWidth(1))));
        }
        // The result of row 0 must show whole.
        QCOMPARE(shown(0, 2), table->item(0, 2)->text());
    };
    checkShown();
    // A failed check inside the lambda returns only from the lambda, so the test stops here rather
    // than running on after a known failure.
    if (QTest::currentTestFailed())
        return;
    // After the run, the result column holds a marker name or a time, and the long-named row has a
    // long result. The paths must still end with their names.
    form.run->click();
    QVERIFY(!table->item(0, 2)->text().isEmpty());
    checkShown();
}

QTEST_MAIN(TestGuiOkTools)
#include "tst_gui_oktools.moc"
