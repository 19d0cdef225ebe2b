// The OFD header and end-line editor through the main window's menu command.
#include <memory>

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "editing/dialogeditheaderfooter.h"
#include "frame/mainwindow_ui.h"
#include "answeredwindow.h"

namespace
{
// The macro is a string literal glued to the path suffix at compile time, so the fixture directory
// comes from the build.
const QString kConfig = QStringLiteral(TAV_FIXTURES_DIR "/records/config");
const QString kOfdName = QStringLiteral("OFD_AAA_CCC_20240105_07.TXT");

QByteArray ofdFile(bool withEndLine)
{
    QList<QByteArray> lines{"OFDCFDAT", "22", "AAA", "CCC", "20240105", "000", "07", "AAA", "CCC", "3",
                            "FundCode", "NAV", "Memo", "00000002", "0000010000010000AB  ", "0000020000020000CD  "};
    if (withEndLine)
        lines << "OFDCFEND";
    return lines.join("\r\n") + "\r\n";
}

// Reads the text of column c top to bottom, so every row must hold an item in that column or
// item() yields a null pointer.
QStringList column(const QTableWidget *table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << table->item(r, c)->text();
    return texts;
}
} // namespace

class TestGuiHeaderFooter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsEveryLineWithItsMeaning();
    void confirmTakesChangedLinesOver_data();
    void confirmTakesChangedLinesOver();
    void cancelChangesNothing();
    void otherFilesAreRefused();

private:
    // Shorthand for the main window inside the harness that init() rebuilds before each test.
    MainWindow &w() { return window->main(); }
    DialogEditHeaderFooter *openEditor();

    // Owned here and replaced in init(), so no window, dialog or status text survives into the
    // next test.
    std::unique_ptr<AnsweredWindow> window;
};

void TestGuiHeaderFooter::init()
{
    window.reset(new AnsweredWindow(kConfig));
    QVERIFY(window->isValid());
}

void TestGuiHeaderFooter::cleanup()
{
    window.reset();
}

// Triggers the menu action and returns the editor only when exactly one exists under the main
// window. A refused command, or an editor left over from an earlier round, gives null, which the
// callers' QVERIFY rejects.
DialogEditHeaderFooter *TestGuiHeaderFooter::openEditor()
{
    w().ui->actioneditheaderfooter->trigger();
    const QList<DialogEditHeaderFooter *> editors = w().findChildren<DialogEditHeaderFooter *>();
    return editors.size() == 1 ? editors.first() : nullptr;
}

void TestGuiHeaderFooter::showsEveryLineWithItsMeaning()
{
    window->open(kOfdName, ofdFile(true));
    QCOMPARE(w().currentOpenFileType, 1);
    DialogEditHeaderFooter *editor = openEditor();
    QVERIFY(editor);
    QVERIFY(editor->isModal());
    QVERIFY(editor->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(editor->windowTitle(), QStringLiteral("编辑/查看文件头文件尾"));

    auto *header = editor->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    auto *footer = editor->findChild<QTableWidget *>(QStringLiteral("tableWidget_2"));
    // Column 1 mirrors the main window's header list line for line, in order.
    QCOMPARE(column(header, 1), w().fileHeaderList);
    QCOMPARE(column(header, 0).first(), QStringLiteral("1"));
    // Rows are numbered from 1, so 14 header lines end at "14".
    QCOMPARE(column(header, 0).last(), QStringLiteral("14"));
    QCOMPARE(column(header, 2).mid(9),
             (QStringList{"字段数", "基金代码", "基金净值", "备注", "文件记录数"}));
    QCOMPARE(footer->rowCount(), 1);
    // The footer is numbered after the header and records: 14 + 2 + 1 = 17.
    QCOMPARE(column(footer, 0) + column(footer, 1) + column(footer, 2),
             (QStringList{"17", "OFDCFEND", "文件结束标识"}));
    // Only the text can be edited.
    QVERIFY(header->item(4, 1)->flags() & Qt::ItemIsEditable);
    // Row 4 is the date line "20240105", the one the other tests edit.
    QVERIFY(!(header->item(4, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(!(footer->item(0, 2)->flags() & Qt::ItemIsEditable));
    editor->close();
}

void TestGuiHeaderFooter::confirmTakesChangedLinesOver_data()
{
    QTest::addColumn<bool>("withEndLine");
    QTest::addColumn<int>("headerRow"); // -1: no header change
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("modified");

    // With the end line present and no edit, confirming reports nothing changed and leaves the
    // file unmodified.
    QTest::newRow("nothing edited") << true << -1 << QString() << QStringLiteral("文件头文件尾未修改...") << false;
    QTest::newRow("the date line") << true << 4 << "20240106" << QStringLiteral("已修改文件头文件尾,请保存文件!") << true;
    QTest::newRow("a cleared line") << true << 2 << "" << QStringLiteral("已修改文件头文件尾,请保存文件!") << true;
    // Without an end line the footer is filled in as OFDCFEND, so confirming counts as a change
    // even though no cell was edited.
    QTest::newRow("no end line: OFDCFEND is set") << false << -1 << QString()
                                                  << QStringLiteral("已修改文件头文件尾,请保存文件!") << true;
    // The break sits after "2024", i.e. the 5th character of the 5th line (row 4). The whole
    // update is skipped and the file stays unmodified.
    QTest::newRow("a line break would split the line") << true << 4 << "2024\n0106"
                                                        << QStringLiteral("第5行的内容含有换行符(第5个字符),保存后的文件将无法读回同样的记录,跳过更新文件头文件尾")
                                                        << false;
}

void TestGuiHeaderFooter::confirmTakesChangedLinesOver()
{
    QFETCH(bool, withEndLine);
    QFETCH(int, headerRow);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, modified);

    window->open(kOfdName, ofdFile(withEndLine));
    QCOMPARE(w().currentOpenFileType, 1);
    // The main window keeps the footer line empty exactly when the opened file had no end line.
    QCOMPARE(w().ofdFooterLine.isEmpty(), !withEndLine);
    const QStringList before = w().fileHeaderList;
    const QString title = w().windowTitle();
    DialogEditHeaderFooter *editor = openEditor();
    QVERIFY(editor);
    auto *footer = editor->findChild<QTableWidget *>(QStringLiteral("tableWidget_2"));
    if (!withEndLine)
        QCOMPARE(footer->item(0, 2)->text(), QStringLiteral("文件结束标识缺失,自动设置为OFDCFEND"));
    if (headerRow >= 0)
        editor->findChild<QTableWidget *>(QStringLiteral("tableWidget"))->item(headerRow, 1)->setText(text);
    // pushButton is the confirm button; clicking it must close the dialog.
    editor->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QVERIFY(!editor->isVisible());

    QCOMPARE(window->status(), message);
    QCOMPARE(w().fileModified, modified);
    QStringList expected = before;
    // Only an accepted edit replaces the row; a rejected one leaves the list as it was read.
    if (modified && headerRow >= 0)
        expected[headerRow] = text;
    QCOMPARE(w().fileHeaderList, expected);
    // The end line stays OFDCFEND if the file had it, or becomes OFDCFEND once an accepted confirm
    // supplies it.
    QCOMPARE(w().ofdFooterLine, withEndLine || modified ? QStringLiteral("OFDCFEND") : QString());
    QCOMPARE(w().windowTitle(), modified ? title + "-修改待保存" : title);
}

void TestGuiHeaderFooter::cancelChangesNothing()
{
    window->open(kOfdName, ofdFile(true));
    // A known status text, so a later comparison proves that cancelling wrote no message.
    window->main().statusBar_disPlayMessage(QStringLiteral("before"));
    // Both the cancel button and plain closing are checked, each after an edit that must be thrown
    // away.
    for (const bool viaButton : {true, false}) {
        DialogEditHeaderFooter *editor = openEditor();
        QVERIFY(editor);
        editor->findChild<QTableWidget *>(QStringLiteral("tableWidget"))->item(4, 1)->setText("19990101");
        if (viaButton)
            editor->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
        else
            editor->close();
        QTest::qWait(0);
        // WA_DeleteOnClose deletes the editor through deferred deletion; flushing it here makes
        // the next openEditor() find exactly one editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w().findChildren<DialogEditHeaderFooter *>().isEmpty());
        QCOMPARE(w().fileHeaderList.at(4), QStringLiteral("20240105"));
        QCOMPARE(window->status(), QStringLiteral("before"));
        QVERIFY(!w().fileModified);
    }
}

void TestGuiHeaderFooter::otherFilesAreRefused()
{
    // No file, and a FIXED file: no editor, a word why.
    w().ui->actioneditheaderfooter->trigger();
    QVERIFY(w().findChildren<DialogEditHeaderFooter *>().isEmpty());
    QCOMPARE(window->status(), QStringLiteral("仅OFD/类OFD文件支持编辑/查看文件头文件尾"));

    // The name and content do not match the OFD layout, and the test expects file type 3.
    window->open(QStringLiteral("R_20240105.TXT"), "R1\r\n1\r\nA00100001250\r\nEND\r\n");
    QCOMPARE(w().currentOpenFileType, 3);
    w().ui->actioneditheaderfooter->trigger();
    QVERIFY(w().findChildren<DialogEditHeaderFooter *>().isEmpty());
    // A late signal for another kind is ignored.
    const QStringList header = w().fileHeaderList;
    // Called directly with a header list and a footer list as if a dialog had answered; the open
    // file's kind makes the main window drop them.
    w().getNewHeaderAndFooter({"X", "Y"}, {"Z"});
    QCOMPARE(w().fileHeaderList, header);
    QVERIFY(!w().fileModified);
}

// QTEST_MAIN runs every private slot with init() and cleanup() around each one. The moc include is
// needed because the Q_OBJECT class lives in this file.
QTEST_MAIN(TestGuiHeaderFooter)
#include "tst_gui_headerfooter.moc"
