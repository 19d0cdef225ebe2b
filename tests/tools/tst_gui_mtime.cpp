// The time-stamp tool window: drop loading with times, the modes (current, custom,
// shifts) on checked rows, files listed twice, deleted files as failures, and the
// custom time's enabled state and range.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "tools/dialogmodifymtime.h"

namespace
{
// Parses local time with milliseconds. Text in any other format yields an invalid QDateTime.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Creates the parent folders, writes one byte, then sets the modification time. The flush comes
// first so no buffered write reaches the disk later and overwrites that time. A failed check
// returns only from this helper, but the test is still marked failed.
void makeFile(const QString &path, const QDateTime &modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("x"), qint64(1));
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Returns the file's time to the second, in the format the table shows. A missing file gives an
// empty string, the same as the time shown in its row.
QString mtimeText(const QString &path)
{
    QFileInfo info(path);
    return info.exists() ? info.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

// Sends a drag-enter and then a drop that carry the paths as local file URLs. The enter event
// starts out refused, so its acceptance proves the dialog took the drag in. If it did not, the
// check returns before the drop is sent.
void drop(QWidget *window, const QStringList &paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

// Finds the dialog's widgets by object name. A renamed widget gives a null pointer, which the
// accessors dereference without a check.
struct Form
{
    explicit Form(QWidget *w)
        : table(w->findChild<QTableWidget *>("tableWidget"))
        , mode(w->findChild<QComboBox *>("comboBox"))
        , edit(w->findChild<QDateTimeEdit *>("dateTimeEdit"))
        , run(w->findChild<QPushButton *>("pushButton_2"))
        , browser(w->findChild<QTextBrowser *>("textBrowser"))
    {
    }
    // Column 2 holds the time text of a row.
    QString shown(int row) const { return table->item(row, 2)->text(); }
    // Turns CRLF into LF so expected messages can be written with \n alone.
    QString message() const { return browser->toPlainText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
    // The check box lives inside the cell widget of column 0, not in a table item.
    void uncheck(int row) const { table->cellWidget(row, 0)->findChild<QCheckBox *>()->setChecked(false); }

    QTableWidget *table;
    QComboBox *mode;
    QDateTimeEdit *edit;
    QPushButton *run;
    QTextBrowser *browser;
};
} // namespace

class TestGuiMtime : public QObject
{
    Q_OBJECT

private slots:
    void dropListsEveryFileWithItsTime();
    void shiftsReadEachFileAnew_data();
    void shiftsReadEachFileAnew();
    void currentAndCustomTimeAreOneForTheRun();
    void deletedFileFailsAndKeepsItsText();
    void customTimeEditFollowsTheMode();
};

void TestGuiMtime::dropListsEveryFileWithItsTime()
{
    QTemporaryDir tmp;
    // The table cuts off the half second and shows 07:08:09.
    makeFile(tmp.path() + "/d/a.txt", at("2021-05-06 07:08:09.500"));
    makeFile(tmp.path() + "/d/a.txt.ok", at("2021-05-06 07:08:10.000"));
    makeFile(tmp.path() + "/d/sub/z.txt", at("2020-01-01 00:00:00.000"));
    makeFile(tmp.path() + "/x.OK", at("2019-12-31 23:59:59.000"));

    DialogModifyMtime dialog;
    Form form(&dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("文件时间戳【修改时间】修改器-请拖放文件/文件夹到窗口"));
    drop(&dialog, {tmp.path() + "/d", tmp.path() + "/x.OK", tmp.path() + "/missing.txt"});
    // The three files of d, then x.OK, then the missing path make 5 rows. Within d, the
    // subfolder's file comes before the folder's own files, and a.txt.ok is listed like any other
    // file.
    QCOMPARE(form.table->rowCount(), 5);
    const QStringList paths{tmp.path() + "/d/sub/z.txt", tmp.path() + "/d/a.txt", tmp.path() + "/d/a.txt.ok",
                            tmp.path() + "/x.OK", tmp.path() + "/missing.txt"};
    const QStringList times{"2020-01-01 00:00:00", "2021-05-06 07:08:09", "2021-05-06 07:08:10",
                            "2019-12-31 23:59:59", ""};
    for (int row = 0; row < paths.size(); ++row) {
        QCOMPARE(form.table->item(row, 1)->text(), paths.at(row));
        QCOMPARE(form.shown(row), times.at(row));
        QCOMPARE(form.table->item(row, 2)->textAlignment(), int(Qt::AlignCenter));
        QVERIFY(form.table->item(row, 2)->toolTip().isEmpty());
    }
    // The path column stretches, while the time column keeps a fixed width.
    QCOMPARE(form.table->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    // 150 pixels, or as wide as a time needs with the font in force.
    QVERIFY(form.table->columnWidth(2) >= 150);
    QCOMPARE(form.table->horizontalHeader()->sectionResizeMode(2), QHeaderView::Fixed);
    // The loaded count includes the path that does not exist.
    QCOMPARE(form.message(), QStringLiteral("加载文件5个"));
}

void TestGuiMtime::shiftsReadEachFileAnew_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDateTime>("before");
    QTest::addColumn<QString>("afterTwoRows");

    // The file is listed twice, so it is shifted twice.
    QTest::newRow("+1 min over midnight") << 2 << at("2020-01-01 23:59:30.000") << "2020-01-02 00:01:30";
    // Only whole seconds are shown, so 10:00:00.700 plus 2 minutes reads 10:02:00.
    QTest::newRow("+1 min, fraction") << 2 << at("2021-01-10 10:00:00.700") << "2021-01-10 10:02:00";
    // Mode 5 subtracts an hour per row: 01:00 minus 2 hours is 23:00 of the day before.
    QTest::newRow("-1 h") << 5 << at("2021-01-10 01:00:00.000") << "2021-01-09 23:00:00";
    // Mode 7 subtracts a day per row. 2020 is a leap year, so 2 March minus 2 days is 29 February.
    QTest::newRow("-1 day over leap day") << 7 << at("2020-03-02 10:00:00.000") << "2020-02-29 10:00:00";
    // Mode 6 adds a day per row: 31 December plus 2 days crosses into 2 January of the next year.
    QTest::newRow("+1 day") << 6 << at("2021-12-31 12:00:00.000") << "2022-01-02 12:00:00";
}

void TestGuiMtime::shiftsReadEachFileAnew()
{
    QFETCH(int, mode);
    QFETCH(QDateTime, before);
    QFETCH(QString, afterTwoRows);

    QTemporaryDir tmp;
    const QString path = tmp.path() + "/f.dat";
    const QString other = tmp.path() + "/other.dat";
    makeFile(path, before);
    makeFile(other, at("2000-01-01 00:00:00.000"));

    DialogModifyMtime dialog;
    Form form(&dialog);
    // The file sits in rows 0 and 2 with the other file between them. Unchecking row 1 leaves the
    // other file out of the run.
    drop(&dialog, {path, other, path});
    form.uncheck(1);
    form.mode->setCurrentIndex(mode);
    form.run->click();

    // Row 2 read the time that row 0 had just written, so the shift applies twice and not twice to
    // the original time.
    QCOMPARE(mtimeText(path), afterTwoRows);
    QCOMPARE(form.shown(2), afterTwoRows);
    QCOMPARE(mtimeText(other), QStringLiteral("2000-01-01 00:00:00"));
    QCOMPARE(form.shown(1), QStringLiteral("2000-01-01 00:00:00"));
    // The unchecked row counts as neither success nor failure, giving 2 and 0.
    QCOMPARE(form.message(), QStringLiteral("更新时间戳成功文件2个\n更新时间戳失败文件0个"));
}

void TestGuiMtime::currentAndCustomTimeAreOneForTheRun()
{
    QTemporaryDir tmp;
    const QStringList files{tmp.path() + "/a", tmp.path() + "/b", tmp.path() + "/c"};
    for (const QString &file : files) {
        makeFile(file, at("2001-02-03 04:05:06.000"));
    }
    DialogModifyMtime dialog;
    Form form(&dialog);
    drop(&dialog, files);

    // Mode 0, the default, sets the current time. The stamp is taken before the click, and the
    // files may differ from it by up to 2 seconds.
    const QDateTime pressed = QDateTime::currentDateTime();
    form.run->click();
    const QString first = mtimeText(files.at(0));
    QVERIFY(qAbs(QDateTime::fromString(first, "yyyy-MM-dd hh:mm:ss").secsTo(pressed)) <= 2);
    // All three files and rows must share the very same second.
    for (int row = 0; row < files.size(); ++row) {
        QCOMPARE(mtimeText(files.at(row)), first);
        QCOMPARE(form.shown(row), first);
    }

    // Mode 1 takes the time from the custom edit.
    form.mode->setCurrentIndex(1);
    form.edit->setDateTime(at("2030-07-08 09:10:11.000"));
    form.run->click();
    for (int row = 0; row < files.size(); ++row) {
        QCOMPARE(mtimeText(files.at(row)), QStringLiteral("2030-07-08 09:10:11"));
        QCOMPARE(form.shown(row), QStringLiteral("2030-07-08 09:10:11"));
    }
    QCOMPARE(form.message(), QStringLiteral("更新时间戳成功文件3个\n更新时间戳失败文件0个"));
}

void TestGuiMtime::deletedFileFailsAndKeepsItsText()
{
    QTemporaryDir tmp;
    const QString gone = tmp.path() + "/gone.txt";
    const QString kept = tmp.path() + "/kept.txt";
    makeFile(gone, at("2010-10-10 10:10:10.000"));
    makeFile(kept, at("2010-10-10 10:10:10.000"));

    DialogModifyMtime dialog;
    Form form(&dialog);
    drop(&dialog, {gone, kept});
    // The file is removed after the drop, so its row stays listed while the file is gone.
    QVERIFY(QFile::remove(gone));
    // Modes 0, 1 and 3 each run over the same two rows. Each comparison is exact, so every run
    // rewrites the message rather than appending to it.
    for (int mode : {0, 1, 3}) {
        form.mode->setCurrentIndex(mode);
        form.run->click();
        // The failed row keeps the time it showed when it was dropped.
        QCOMPARE(form.shown(0), QStringLiteral("2010-10-10 10:10:10"));
        QVERIFY(!QFileInfo::exists(gone));
        QCOMPARE(form.message(), QStringLiteral("更新时间戳成功文件1个\n更新时间戳失败文件1个\n"
                                                "失败文件列表如下,请检查是否文件只读或者无权限修改\n") +
                                     gone + QStringLiteral(" [文件不存在]\n"));
    }
}

void TestGuiMtime::customTimeEditFollowsTheMode()
{
    DialogModifyMtime dialog;
    Form form(&dialog);
    // The custom time edit starts disabled, set to about the current time.
    QVERIFY(!form.edit->isEnabled());
    QVERIFY(qAbs(form.edit->dateTime().secsTo(QDateTime::currentDateTime())) <= 5);
    // Only mode 1, the custom time, enables the edit.
    for (int mode = 0; mode < form.mode->count(); ++mode) {
        form.mode->setCurrentIndex(mode);
        QCOMPARE(form.edit->isEnabled(), mode == 1);
    }
    QCOMPARE(form.mode->count(), 8);
    QCOMPARE(form.mode->itemText(7), QStringLiteral("比原来的时间早1天"));

    // Times outside the edit's range are clamped. 1980 rises to the lower bound of 1 January 1990,
    // and 2150 falls to the upper bound of 31 December 2099, 23:59:59.
    form.edit->setDateTime(at("1980-01-01 00:00:00.000"));
    QCOMPARE(form.edit->dateTime(), at("1990-01-01 00:00:00.000"));
    form.edit->setDateTime(at("2150-01-01 00:00:00.000"));
    QCOMPARE(form.edit->dateTime(), at("2099-12-31 23:59:59.000"));
}

QTEST_MAIN(TestGuiMtime)
#include "tst_gui_mtime.moc"
