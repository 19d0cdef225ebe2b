// The rule editor as a user drives it from the main window's menu: choosing a
// section, one row per rule line of the file (also lines the loaders drop), editing
// rules and primary keys, the import dialog, the write-back (only rule lines
// change), the hand-over to the main window, and closing with unwritten changes.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QtTest>

#include "checks/dialogedittext.h"
#include "checks/formfieldcheckedittools.h"
#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "support/filechanges.h"
#include "support/testfiles.h"
#include "support/windowfixture.h"

namespace
{
// Section [01] holds, in this order: a rule, a comment, the primary key, a rule on a
// field the layout does not have (the loaders drop it), a rule written with blanks
// around "=", a blank line and a rule requiring a field beyond the layout (the
// loaders ignore that field). [03] cannot be used.
const QByteArray kLayout = "; 规则测试\r\n"
                           "[01]\r\n"
                           "DESCRIBE=申请\r\n"
                           "COUNT=4\r\n"
                           "1=C,4,0,代码,Code\r\n"
                           "2=C,4,0,名称,Name\r\n"
                           "3=C,2,0,类型,Kind\r\n"
                           "4=C,4,0,备注,Note\r\n"
                           "fieldcheck_0001=\"ALL|1\"\r\n"
                           "; 注释\r\n"
                           "fieldprimarylist=\"0\"\r\n"
                           "fieldcheck_0002=\"9=X|2\" ; 字段9不存在\r\n"
                           "fieldcheck_0003 = \"3=A|2,4\"\r\n"
                           "\r\n"
                           "fieldcheck_0004=\"1=Z|7\"\r\n"
                           "\r\n"
                           "[02]\r\n"
                           "DESCRIBE=确认\r\n"
                           "COUNT=2\r\n"
                           "1=C,4,0,代码,Code\r\n"
                           "2=C,4,0,金额,Amount\r\n"
                           "fieldcheck_0001=\"ALL|2\"\r\n"
                           "\r\n"
                           "[03]\r\n"
                           "DESCRIBE=坏的\r\n"
                           "COUNT=x\r\n";

// Editors are top-level windows, so they are found among the application's top-level widgets
// rather than as children of the main window.
QList<FormFieldCheckEditTools *> openEditors()
{
    QList<FormFieldCheckEditTools *> editors;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<FormFieldCheckEditTools *>(widget))
            editors << editor;
    }
    return editors;
}
} // namespace

// Each slot starts from a main window whose configuration holds only OFD_22.ini with kLayout.
// editor is the window the helpers act on, and file contents are compared byte for byte against
// kLayout.
class TestGuiRuleEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandOpensEditorOnEverySection();
    void oneRowPerRuleLine();
    void writeChangesOnlyRuleLines();
    void fileChangedOnDiskAsksFirst();
    void changeTimeAloneAsksNothing_data();
    void changeTimeAloneAsksNothing();
    void primaryKeyEdit();
    void importDialog();
    void deleteAndAbandon();
    void conditionGroups();
    void search();
    void closeWithUnwrittenChanges();

private:
    // Triggers the editor command and returns the window it opened, or nullptr unless exactly one
    // editor was added.
    FormFieldCheckEditTools *openEditor();
    QString status() const { return editor->ui->statusbar->currentMessage(); }
    QTableWidget *fields() const { return editor->ui->tableWidgetFieldList; }
    QTableWidget *rules() const { return editor->ui->tableWidgetCheckList; }
    QTableWidget *groups() const { return editor->ui->tableWidgeConditionList; }
    // Column 2 of the field table holds a field's condition value. Rows are 0-based field
    // positions, so row 1 is 名称.
    void setCondition(int row, const QString &value) { fields()->item(row, 2)->setText(value); }
    // Each row is selected over columns 0 and 1 after any earlier selection is cleared; the order
    // of rows given does not matter.
    void selectRuleRows(const QList<int> &rows);
    // A new rule: condition values by field row, required field rows; committed.
    void addRule(const QMap<int, QString> &conditions, const QList<int> &required);
    // Answers every "温馨提示" question with "是" while *yes holds, else "否",
    // keeping its text.
    void answerTips(QStringList *texts, const bool *yes);

    std::unique_ptr<WindowFixture> window;
    // Set by openEditor. closeWithUnwrittenChanges clears it by hand once the window it points at
    // is deleted.
    FormFieldCheckEditTools *editor = nullptr;
    QString layoutPath;
};

void TestGuiRuleEditor::init()
{
    WindowFixture::Options options;
    options.configFiles.insert("OFD_22.ini", kLayout);
    QVERIFY(WindowFixture::rebuild(window, options));
    // The editor writes to this file; tests read it back to compare with kLayout.
    layoutPath = window->configPath() + "OFD_22.ini";
    editor = nullptr;
}

void TestGuiRuleEditor::cleanup()
{
    // Drops the dialog handlers a test installed, whose lambdas point at locals of that test.
    ModalRunner::reset();
    // Editors are top-level and are deleted here, before the main window they report to.
    qDeleteAll(openEditors());
    editor = nullptr;
    window.reset();
}

FormFieldCheckEditTools *TestGuiRuleEditor::openEditor()
{
    const int before = openEditors().size();
    window->get()->ui->action_fieldcheckconfigtools->trigger();
    const QList<FormFieldCheckEditTools *> editors = openEditors();
    // Fewer editors means the command refused; more would make the choice below ambiguous.
    if (editors.size() != before + 1)
        return nullptr;
    // Takes the last listed editor other than the current one. With at most two open and editor
    // pointing at the older one, as in these tests, that is the new window.
    for (FormFieldCheckEditTools *e : editors) {
        if (e != editor)
            editor = e;
    }
    return editor;
}

void TestGuiRuleEditor::selectRuleRows(const QList<int> &rows)
{
    rules()->clearSelection();
    for (int row : rows)
        rules()->setRangeSelected(QTableWidgetSelectionRange(row, 0, row, 1), true);
}

// Follows the editor's order: start a rule, fill conditions, commit the group, tick required
// fields in column 3, commit them, then commit the rule. The rule is committed to the editor only,
// not written to the file.
void TestGuiRuleEditor::addRule(const QMap<int, QString> &conditions, const QList<int> &required)
{
    editor->checkAdd();
    for (auto it = conditions.begin(); it != conditions.end(); ++it)
        setCondition(it.key(), it.value());
    editor->ui->pushButton_summitCon->click();
    for (int row : required)
        editor->fieldCheckBox(row, 3)->setChecked(true);
    editor->ui->pushButton_summitField->click();
    editor->ui->pushButton_Summit->click();
    QCOMPARE(status(), QStringLiteral("字段必填编辑已成功提交,待写入配置文件..."));
}

void TestGuiRuleEditor::commandOpensEditorOnEverySection()
{
    // The command works even while a task runs, and each use opens another window.
    MainWindow *main = window->get();
    // A running task does not block this command.
    main->taskRunning = true;
    QVERIFY(openEditor());
    main->taskRunning = false;
    QVERIFY(openEditor());
    QCOMPARE(openEditors().size(), 2);

    QCOMPARE(editor->windowTitle(), QStringLiteral("字段必填/主键规则配置工具"));
    QCOMPARE(editor->ui->comboBox_2->count(), 1);
    // Only OFD_22.ini is listed in the file combo, and its first section [01] is loaded.
    QCOMPARE(editor->ui->comboBox_2->currentText(), QStringLiteral("OFD_22.ini"));
    QStringList sections;
    for (int i = 0; i < editor->ui->comboBox_3->count(); ++i)
        sections << editor->ui->comboBox_3->itemText(i);
    // [03] is listed even though its COUNT=x makes it unusable.
    QCOMPARE(sections, (QStringList{"[01]-申请", "[02]-确认", "[03]-坏的"}));
    QCOMPARE(fields()->rowCount(), 4);
    QCOMPARE(fields()->item(1, 0)->text(), QStringLiteral("名称"));
    QCOMPARE(fields()->item(1, 1)->text(), QStringLiteral("Name"));
    // Column 4 ticks the primary key. fieldprimarylist "0" marks field row 0, 代码, and the boxes
    // stay disabled outside primary-key editing.
    QVERIFY(editor->fieldCheckBox(0, 4)->isChecked());
    QVERIFY(!editor->fieldCheckBox(1, 4)->isChecked());
    QVERIFY(!editor->fieldCheckBox(0, 4)->isEnabled());
    // Nothing is pending yet, so writing is disabled.
    QVERIFY(!editor->ui->pushButton_WriteToFile->isEnabled());

    editor->ui->comboBox_3->setCurrentIndex(1);
    QCOMPARE(fields()->rowCount(), 2);
    // [02]'s "ALL|2" numbers fields from 1, so it requires 金额, the second field, whereas the
    // primary key list numbers them from 0.
    QCOMPARE(rules()->rowCount(), 1);
    QCOMPARE(rules()->item(0, 1)->text(), QStringLiteral("金额"));
    QVERIFY(editor->ui->frameButton->isEnabled());

    editor->ui->comboBox_3->setCurrentIndex(2);
    // Choosing the unusable section empties the field list, disables the edit buttons and gives
    // the reason in the status bar.
    QCOMPARE(fields()->rowCount(), 0);
    QVERIFY(!editor->ui->frameButton->isEnabled());
    QVERIFY2(status().startsWith(QStringLiteral("此配置无法使用,原因为:")), qPrintable(status()));

    // Combo 1 picks the file kind: index 1 is CSV and 2 is FIXED, by their messages. The fixture
    // has neither, so the file list empties and currentIniFile is cleared.
    editor->ui->comboBox_1->setCurrentIndex(1);
    QCOMPARE(editor->ui->comboBox_2->count(), 0);
    QCOMPARE(status(), QStringLiteral("没有有效的CSV固定分隔符文件配置..."));
    QVERIFY(editor->currentIniFile.isEmpty());
    editor->ui->comboBox_1->setCurrentIndex(2);
    QCOMPARE(status(), QStringLiteral("没有有效的FIXED定长文件配置..."));
}

void TestGuiRuleEditor::oneRowPerRuleLine()
{
    QVERIFY(openEditor());
    // Four lines, four rows in key order; the two the editor cannot show whole stand as written.
    QCOMPARE(rules()->rowCount(), 4);
    QCOMPARE(editor->checkItemList.size(), 4);
    QCOMPARE(rules()->item(0, 0)->text(), QStringLiteral("本文件中所有记录"));
    QCOMPARE(rules()->item(0, 1)->text(), QStringLiteral("代码"));
    // fieldcheck_0002 names field 9 of four. It is shown as written, with its "; 字段9不存在" comment
    // left out.
    QCOMPARE(rules()->item(1, 0)->text(), QStringLiteral("原样保留的规则:fieldcheck_0002=9=X|2"));
    // fieldcheck_0003, written with blanks around "=", is read like the others: field 3 is 类型, and
    // fields 2 and 4 are 名称 and 备注.
    QCOMPARE(rules()->item(2, 0)->text(), QStringLiteral("类型=A"));
    QCOMPARE(rules()->item(2, 1)->text(), QStringLiteral("名称,备注"));
    // fieldcheck_0004 requires field 7 of four, so it also stands as written.
    QCOMPARE(rules()->item(3, 0)->text(), QStringLiteral("原样保留的规则:fieldcheck_0004=1=Z|7"));

    // Such a row cannot be opened in the edit area.
    selectRuleRows({3});
    editor->fieldCheckEditSelect();
    // editCheckMode stays false: the row is refused, not opened.
    QVERIFY(!editor->editCheckMode);
    QVERIFY(status().startsWith(QStringLiteral("此规则无法在编辑区编辑")));

    // A rule that can be opened fills the edit area with its first group.
    selectRuleRows({2});
    editor->fieldCheckEditSelect();
    QVERIFY(editor->editCheckMode);
    QCOMPARE(editor->windowTitle(), QStringLiteral("字段必填/主键规则配置工具-规则编辑中"));
    // Field 3 in the file is field row 2 here. Its value A can be edited, and the required rows 1
    // and 3 are ticked.
    QCOMPARE(fields()->item(2, 2)->text(), QStringLiteral("A"));
    QVERIFY(fields()->item(2, 2)->flags() & Qt::ItemIsEditable);
    QVERIFY(editor->fieldCheckBox(1, 3)->isChecked());
    QVERIFY(editor->fieldCheckBox(3, 3)->isChecked());
    QCOMPARE(editor->ui->textBrowserVisualizationConfig->toPlainText(), QStringLiteral("名称,备注"));
    QCOMPARE(groups()->item(0, 0)->text(), QStringLiteral("类型=A"));
    // Committed unchanged: nothing to write.
    editor->ui->pushButton_Summit->click();
    QCOMPARE(status(), QStringLiteral("配置没有发生任何修改,忽略提交..."));
    // An unchanged commit leaves nothing pending, so the write button stays disabled.
    QVERIFY(!editor->ui->pushButton_WriteToFile->isEnabled());
}

void TestGuiRuleEditor::writeChangesOnlyRuleLines()
{
    QVERIFY(openEditor());
    // Emitted on each successful write, with the written file names as its second argument.
    QSignalSpy changes(editor, &FormFieldCheckEditTools::sendConfigChange);
    // The rule written with blanks goes; the rows after it are still the right rules.
    selectRuleRows({2});
    // Deletes fieldcheck_0003; the raw fieldcheck_0004 row moves up from row 3 to row 2.
    editor->fieldCheckDeleteSelect();
    QCOMPARE(editor->windowTitle(), QStringLiteral("字段必填/主键规则配置工具-有修改待写入配置文件"));
    QCOMPARE(rules()->rowCount(), 3);
    QCOMPARE(rules()->item(2, 0)->text(), QStringLiteral("原样保留的规则:fieldcheck_0004=1=Z|7"));
    // Field rows 1 and 2 get conditions and row 3 (备注) is required; "x\\y" in the source is x\y.
    addRule({{1, "名 称"}, {2, "x\\y"}}, {3});
    QCOMPARE(rules()->item(3, 0)->text(), QStringLiteral("名称=名 称,类型=x\\y"));
    QCOMPARE(rules()->item(3, 1)->text(), QStringLiteral("备注"));
    // The section cannot be changed while changes are unwritten; writing enables it again.
    QVERIFY(!editor->ui->comboBox_3->isEnabled());

    editor->ui->pushButton_WriteToFile->click();
    QCOMPARE(status(), "配置文件[" + layoutPath + "]更新完毕...");
    QByteArray expected = kLayout;
    // Only rule lines change. The deleted line goes, and the remaining lines are renumbered in
    // order, so 0004 becomes 0003. The new rule is appended after the last rule line as 0004. Its
    // fields are written 1-based (rows 1 and 2 as 2 and 3, required row 3 as 4), conditions are
    // joined with '&', and the backslash is doubled. The comment, the key line, raw 0002 with its
    // trailing comment, and the blank lines keep their bytes.
    expected.replace("fieldcheck_0001=\"ALL|1\"\r\n"
                     "; 注释\r\n"
                     "fieldprimarylist=\"0\"\r\n"
                     "fieldcheck_0002=\"9=X|2\" ; 字段9不存在\r\n"
                     "fieldcheck_0003 = \"3=A|2,4\"\r\n"
                     "\r\n"
                     "fieldcheck_0004=\"1=Z|7\"\r\n",
                     "fieldcheck_0001=\"ALL|1\"\r\n"
                     "; 注释\r\n"
                     "fieldprimarylist=\"0\"\r\n"
                     "fieldcheck_0002=\"9=X|2\" ; 字段9不存在\r\n"
                     "\r\n"
                     "fieldcheck_0003=\"1=Z|7\"\r\n"
                     "fieldcheck_0004=\"2=名 称&3=x\\\\y|4\"\r\n");
    QCOMPARE(TestFiles::read(layoutPath), expected);
    QCOMPARE(editor->windowTitle(), QStringLiteral("字段必填/主键规则配置工具"));
    QVERIFY(!editor->ui->pushButton_WriteToFile->isEnabled());
    QVERIFY(editor->ui->comboBox_3->isEnabled());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(1).toStringList(), QStringList{"OFD_22.ini"});

    // The same rule deleted and typed again: the file comes back byte for byte, and
    // the name is sent once.
    selectRuleRows({3});
    editor->fieldCheckDeleteSelect();
    addRule({{1, "名 称"}, {2, "x\\y"}}, {3});
    editor->ui->pushButton_WriteToFile->click();
    QCOMPARE(TestFiles::read(layoutPath), expected);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.last().at(1).toStringList(), QStringList{"OFD_22.ini"});

    // The main window reloads its layouts when it is next activated.
    MainWindow *main = window->get();
    QVERIFY(main->configFileChangeFlag);
    QCOMPARE(main->modifyConfigList, QStringList{"OFD_22.ini"});
    // Activation is what makes the window reload the listed layouts and clear the flag; sendEvent
    // delivers it without showing the window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(main, &activate);
    QVERIFY(!main->configFileChangeFlag);
    const QList<fieldcheckitem> loaded = main->ofdConfigList.first().definitions.first().getFieldcheckList();
    QCOMPARE(loaded.size(), 3); // the rule on field 9 stays dropped by the loader, but stays in the file
    // The loader numbers fields from 0, so 备注, written as 4, reads back as 3, and the doubled
    // backslash reads back as one.
    QCOMPARE(loaded.last().getRequiredFields(), QList<int>{3});
    QCOMPARE(loaded.last().getCheckConditionsListOverList().first().at(1).value, QStringLiteral("x\\y"));
}

void TestGuiRuleEditor::answerTips(QStringList *texts, const bool *yes)
{
    // *yes is read at each question, so a test may flip its answer between writes. The tip's own
    // result after the click is returned to the caller.
    ModalRunner::setDialogHandler([texts, yes](QDialog *dialog) {
        auto *tip = qobject_cast<DialogMyTip *>(dialog);
        if (!tip || dialog->windowTitle() != QStringLiteral("温馨提示"))
            return int(QDialog::Rejected);
        *texts << tip->findChild<QLabel *>("label")->text();
        tip->findChild<QPushButton *>(*yes ? "pushButton" : "pushButton_2")->click();
        return tip->result();
    });
}

void TestGuiRuleEditor::fileChangedOnDiskAsksFirst()
{
    QStringList texts;
    bool answer = false;
    answerTips(&texts, &answer);
    QVERIFY(openEditor());
    selectRuleRows({2});
    editor->fieldCheckDeleteSelect();
    // Another program adds a rule line after the editor read the file.
    QByteArray theirs = kLayout;
    theirs.replace("fieldcheck_0004=\"1=Z|7\"\r\n", "fieldcheck_0004=\"1=Z|7\"\r\nfieldcheck_0005=\"ALL|3\"\r\n");
    QVERIFY(TestFiles::write(layoutPath, theirs));

    const QString question = "配置文件[" + layoutPath + "]在读取之后已被其他程序修改过(磁盘上的文件已被替换或改写),"
                             "继续写入将覆盖其他程序所做的修改,是否仍要写入？";
    editor->ui->pushButton_WriteToFile->click();
    // Answered "否": one question, nothing written, and the editor keeps its changes and its
    // enabled write button.
    QCOMPARE(texts, QStringList{question});
    QCOMPARE(status(), QStringLiteral("已取消写入,配置文件没有被改动..."));
    QCOMPARE(TestFiles::read(layoutPath), theirs);
    QVERIFY(editor->configModified);
    QVERIFY(editor->ui->pushButton_WriteToFile->isEnabled());

    // "是" writes the editor's rules over theirs; the next write finds the file as
    // written and asks nothing.
    answer = true;
    editor->ui->pushButton_WriteToFile->click();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(status(), "配置文件[" + layoutPath + "]更新完毕...");
    QByteArray expected = kLayout;
    // The editor's version wins: 0003 is gone, 0004 is renumbered, and their 0005 is lost.
    expected.replace("fieldcheck_0003 = \"3=A|2,4\"\r\n", "");
    expected.replace("fieldcheck_0004=\"1=Z|7\"", "fieldcheck_0003=\"1=Z|7\"");
    QCOMPARE(TestFiles::read(layoutPath), expected);
    selectRuleRows({0});
    editor->fieldCheckDeleteSelect();
    editor->ui->pushButton_WriteToFile->click();
    // The file now matches what the editor last wrote, so no second question is asked.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(status(), "配置文件[" + layoutPath + "]更新完毕...");
}

// A new change time alone (permissions, owner, a hard link) is no change of the
// layout file: the write asks only when its bytes are not the ones read, or size,
// modification time or inode tell so.
void TestGuiRuleEditor::changeTimeAloneAsksNothing_data()
{
    // Adds the change and changed columns and one row per kind of file change that FileChanges
    // knows.
    FileChanges::addColumns();
    FileChanges::addRows();
}

void TestGuiRuleEditor::changeTimeAloneAsksNothing()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    // Kinds the platform cannot produce are skipped, with the reason FileChanges gives.
    if (!FileChanges::unavailable(change).isEmpty())
        QSKIP(qPrintable(FileChanges::unavailable(change)));
    QStringList texts;
    const bool answer = false;
    answerTips(&texts, &answer);
    QVERIFY(openEditor());
    selectRuleRows({2});
    editor->fieldCheckDeleteSelect();
    // Theirs changes a comment, keeping the size.
    QByteArray theirs = kLayout;
    // 注释 and 笔记 have the same byte length, so the size alone cannot reveal the change.
    theirs.replace("; 注释", "; 笔记");
    QVERIFY(FileChanges::apply(change, layoutPath, theirs));

    {
        FileChanges::ReadsAsOwner owner;
        editor->ui->pushButton_WriteToFile->click();
    }
    // chmod-r leaves the content as it was but makes it unreadable, so the question admits it
    // cannot compare. Read access is restored before the content is checked.
    if (change == "chmod-r") {
        // Not readable, so not known to be changed: the question says what is known.
        QCOMPARE(texts, QStringList{"配置文件[" + layoutPath
                                    + "]在读取之后其属性(如权限)已被修改,现在无法读取该文件,"
                                      "无法核对其内容是否也被其他程序修改过,继续写入将覆盖磁盘上的文件,是否仍要写入？"});
        QCOMPARE(status(), QStringLiteral("已取消写入,配置文件没有被改动..."));
        QVERIFY(QFile::setPermissions(layoutPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(TestFiles::read(layoutPath), kLayout);
        return;
    }
    if (changed) {
        QCOMPARE(texts, QStringList{"配置文件[" + layoutPath
                                    + "]在读取之后已被其他程序修改过(磁盘上的文件已被替换或改写),"
                                      "继续写入将覆盖其他程序所做的修改,是否仍要写入？"});
        QCOMPARE(status(), QStringLiteral("已取消写入,配置文件没有被改动..."));
        // touch alters only times, so the file still holds kLayout; the other changed kinds leave
        // theirs.
        QCOMPARE(TestFiles::read(layoutPath), change == "touch" ? kLayout : theirs);
        return;
    }
    // Kinds that alter only the change time get no question, and the write goes through.
    QCOMPARE(texts, QStringList());
    QCOMPARE(status(), "配置文件[" + layoutPath + "]更新完毕...");
    QByteArray expected = kLayout;
    expected.replace("fieldcheck_0003 = \"3=A|2,4\"\r\n", "");
    expected.replace("fieldcheck_0004=\"1=Z|7\"", "fieldcheck_0003=\"1=Z|7\"");
    QCOMPARE(TestFiles::read(layoutPath), expected);

    // The file as written: the same change asks nothing before the next write either.
    QFile::remove(layoutPath + ".link");
    selectRuleRows({0});
    editor->fieldCheckDeleteSelect();
    // The change now starts from the bytes the editor wrote, so the next write must again ask
    // nothing.
    QVERIFY(FileChanges::apply(change, layoutPath, expected));
    editor->ui->pushButton_WriteToFile->click();
    QCOMPARE(texts, QStringList());
    QCOMPARE(status(), "配置文件[" + layoutPath + "]更新完毕...");
}

void TestGuiRuleEditor::primaryKeyEdit()
{
    QVERIFY(openEditor());
    // Primary-key mode enables the column 4 boxes and the field import, but not the condition
    // import.
    editor->ui->pushButton_PrimaryKey->click();
    QVERIFY(editor->editPrimaryMode);
    QVERIFY(editor->fieldCheckBox(2, 4)->isEnabled());
    QVERIFY(editor->ui->pushButton_ImportField->isEnabled());
    QVERIFY(!editor->ui->pushButton_ImportCon->isEnabled());
    editor->fieldCheckBox(0, 4)->setChecked(false);
    editor->fieldCheckBox(2, 4)->setChecked(true);
    // Abandoning restores the key boxes as they were before editing.
    editor->ui->pushButton_abandonSummit->click();
    QCOMPARE(status(), QStringLiteral("放弃并退出编辑..."));
    QVERIFY(editor->fieldCheckBox(0, 4)->isChecked());
    QVERIFY(!editor->fieldCheckBox(2, 4)->isChecked());

    editor->ui->pushButton_PrimaryKey->click();
    editor->ui->pushButton_Summit->click();
    QCOMPARE(status(), QStringLiteral("配置没有发生任何修改,忽略提交..."));

    editor->ui->pushButton_PrimaryKey->click();
    // Selecting row 3 and applying the selection ticks its key box, adding index 3.
    fields()->selectRow(3);
    editor->table_field_selectRange();
    editor->ui->pushButton_Summit->click();
    QCOMPARE(status(), QStringLiteral("主键字段编辑已成功提交,待写入配置文件..."));
    QCOMPARE(editor->primaryKeyList, (QList<unsigned int>{0, 3}));
    QCOMPARE(editor->windowTitle(), QStringLiteral("字段必填/主键规则配置工具-有修改待写入配置文件"));

    // Only the key line changes; the rules stay where they stand.
    editor->ui->pushButton_WriteToFile->click();
    QByteArray expected = kLayout;
    // The key list stays 0-based on disk: rows 0 and 3 are written as "0,3".
    expected.replace("fieldprimarylist=\"0\"", "fieldprimarylist=\"0,3\"");
    QCOMPARE(TestFiles::read(layoutPath), expected);
}

void TestGuiRuleEditor::importDialog()
{
    QVERIFY(openEditor());
    editor->checkAdd();
    // checkAdd also opens a first condition group, shown as a placeholder.
    QCOMPARE(groups()->item(0, 0)->text(), QStringLiteral("新增条件编辑中..."));

    editor->ui->pushButton_ImportCon->click();
    QPointer<DialogEditText> dialog = editor->findChild<DialogEditText *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("导入条件规则覆盖或者合并当前编辑中的条件"));
    QVERIFY(dialog->isModal());
    // A ';' in a value is refused: the dialog stays open and names the bad value.
    dialog->ui->textBrowser->setPlainText(QStringLiteral("名称=a;b"));
    dialog->ui->pushButton->click();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->ui->label->text().startsWith(QStringLiteral("填写的内容中的条件值[a;b]")));
    QSignalSpy sent(dialog.data(), &DialogEditText::sendImportString);
    // '&' joins conditions. Merging keeps existing values, and the signal's third argument is
    // false for it.
    dialog->ui->textBrowser->setPlainText(QStringLiteral("名称=a b&类型=1"));
    dialog->ui->radioButton_merge->setChecked(true);
    dialog->ui->pushButton->click();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().at(2).toBool(), false);
    // The QPointer allows the dialog to be either gone or merely hidden after an import.
    QVERIFY(!dialog || !dialog->isVisible());
    QCOMPARE(status(), QStringLiteral("成功导入2个条件..."));
    QCOMPARE(fields()->item(1, 2)->text(), QStringLiteral("a b"));
    QCOMPARE(fields()->item(2, 2)->text(), QStringLiteral("1"));

    // Required fields, replacing: every row not named is unticked.
    editor->fieldCheckBox(0, 3)->setChecked(true);
    editor->ui->pushButton_ImportField->click();
    // The earlier dialog may still exist hidden, so the visible one is taken.
    dialog = editor->findChild<DialogEditText *>(QString(), Qt::FindDirectChildrenOnly);
    for (DialogEditText *d : editor->findChildren<DialogEditText *>()) {
        if (d->isVisible())
            dialog = d;
    }
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("导入必填字段列表覆盖或者合并当前编辑中的字段列表"));
    // Field names may be separated by a full-width comma. Replacing unticks row 0, which was
    // ticked just before.
    dialog->ui->textBrowser->setPlainText(QStringLiteral("备注，名称"));
    dialog->ui->pushButton->click();
    QCOMPARE(status(), QStringLiteral("成功导入2个字段..."));
    QVERIFY(!editor->fieldCheckBox(0, 3)->isChecked());
    QVERIFY(editor->fieldCheckBox(1, 3)->isChecked());
    QVERIFY(editor->fieldCheckBox(3, 3)->isChecked());

    // A malformed condition text sent to the editor changes nothing.
    editor->getImportString(QStringLiteral("名称"), 0, true);
    QCOMPARE(status(), QStringLiteral("导入条件列表失败,数据不规范..."));
    QCOMPARE(fields()->item(1, 2)->text(), QStringLiteral("a b"));
}

void TestGuiRuleEditor::deleteAndAbandon()
{
    QVERIFY(openEditor());
    // A new rule left waiting blocks the write and another new rule.
    editor->checkAdd();
    // The new rule waits as placeholder row 4, after the four file rules.
    QCOMPARE(rules()->item(4, 0)->text(), QStringLiteral("新增规则编辑中..."));
    editor->ui->pushButton_abandonSummit->click();
    QCOMPARE(editor->windowTitle(), QStringLiteral("字段必填/主键规则配置工具-有新增规则待编辑初始化"));
    // newCheckIndex is 0-based while the messages count from 1, hence "序号为5" for index 4.
    QCOMPARE(editor->newCheckIndex, 4);
    editor->checkAdd();
    QCOMPARE(status(), QStringLiteral("序号为5新建的必填规则还没提交,请编辑提交后再新建新的必填规则..."));

    // Deleting rows above it, selected in any order, keeps it as the waiting rule.
    selectRuleRows({3, 0});
    editor->fieldCheckDeleteSelect();
    // Two rows above it go, so the waiting rule moves from index 4 to index 2.
    QCOMPARE(editor->newCheckIndex, 2);
    QCOMPARE(rules()->item(2, 0)->text(), QStringLiteral("新增规则编辑中..."));
    QCOMPARE(rules()->item(0, 0)->text(), QStringLiteral("原样保留的规则:fieldcheck_0002=9=X|2"));
    editor->ui->pushButton_WriteToFile->click();
    // Writing is refused while a new rule is uninitialised, naming it as number 3, and the file
    // keeps kLayout.
    QCOMPARE(status(), QStringLiteral("必填检查列表中,编号为3的新增的必填检查还未编辑初始化,请先编辑并提交该配置或删除该配置..."));
    QCOMPARE(TestFiles::read(layoutPath), kLayout);

    editor->ui->pushButton_AbandonWrite->click();
    QCOMPARE(status(), QStringLiteral("放弃写入配置,已还原配置..."));
    // Abandoning the write restores the rules as read and drops the placeholder too.
    QCOMPARE(rules()->rowCount(), 4);
    QCOMPARE(editor->windowTitle(), QStringLiteral("字段必填/主键规则配置工具"));
    QVERIFY(editor->ui->comboBox_1->isEnabled());

    // Deleting only the waiting new rule leaves nothing pending.
    editor->checkAdd();
    editor->ui->pushButton_abandonSummit->click();
    selectRuleRows({4});
    // With only the waiting rule deleted, nothing is pending, so writing is disabled and the title
    // is plain again.
    editor->fieldCheckDeleteSelect();
    QCOMPARE(status(), QStringLiteral("已删除新增待编辑的规则..."));
    QVERIFY(!editor->ui->pushButton_WriteToFile->isEnabled());
    QCOMPARE(editor->windowTitle(), QStringLiteral("字段必填/主键规则配置工具"));
}

void TestGuiRuleEditor::conditionGroups()
{
    QVERIFY(openEditor());
    editor->checkAdd();
    // Condition values are checked on commit; a comma and then a double quote are each refused
    // with their own message.
    setCondition(0, "1,2");
    editor->ui->pushButton_summitCon->click();
    QCOMPARE(status(), QStringLiteral("条件值不能是逗号(,)竖线(|)and符号(&)中的任何一个"));
    setCondition(0, "1\"2");
    editor->ui->pushButton_summitCon->click();
    QCOMPARE(status(), QStringLiteral("条件值不能含有分号(;)等号(=)双引号(\")或换行符"));
    setCondition(0, "01");
    editor->ui->pushButton_summitCon->click();
    QCOMPARE(groups()->item(0, 0)->text(), QStringLiteral("代码=01"));
    editor->fieldConAdd();
    // The second add is refused while group 2, the one just added, is uncommitted.
    editor->fieldConAdd();
    QCOMPARE(status(), QStringLiteral("序号为2新建的条件规则还没提交,请编辑提交后再新建新的条件规则..."));
    editor->ui->pushButton_Summit->click();
    // A rule cannot be committed while any group is pending.
    QCOMPARE(status(), QStringLiteral("条件分组列表中,编号为2的新增的条件分组还未提交,请先编辑并提交该条件配置或删除该条件配置..."));
    setCondition(0, "01");
    editor->ui->pushButton_summitCon->click();
    // A group equal to an existing one is refused.
    QCOMPARE(status(), QStringLiteral("提交的规则和条件分组列表中的第1条规则完全一样,无需重复构建相同的条件..."));
    setCondition(0, "");
    editor->ui->pushButton_summitCon->click();
    // All values empty would make an all-records group, which may not stand next to other groups.
    QCOMPARE(status(), QStringLiteral("你当前试图提交一个适用于所有记录的规则,这种规则不能和其他规则共存,如确实需要,请先删除其他条件分组..."));
    // Row 0 was emptied just before, so this group holds only 备注=b.
    setCondition(3, "b");
    editor->ui->pushButton_summitCon->click();
    QCOMPARE(groups()->item(1, 0)->text(), QStringLiteral("备注=b"));

    // After a group is deleted none is open.
    groups()->selectRow(0);
    editor->fieldConDeleteSelect();
    QCOMPARE(groups()->rowCount(), 1);
    // Deleting a group closes editing, so committing needs a group to be chosen first.
    editor->ui->pushButton_summitCon->click();
    QCOMPARE(status(), QStringLiteral("请选择你要编辑的条件分组..."));
    groups()->selectRow(0);
    editor->fieldConEditSelect();
    QCOMPARE(fields()->item(3, 2)->text(), QStringLiteral("b"));

    editor->ui->pushButton_Summit->click();
    // Committing the rule needs required fields, committing fields needs a tick, and an unchanged
    // recommit is refused.
    QCOMPARE(status(), QStringLiteral("还没有任何有效的必填字段,请先配置并提交必填字段..."));
    editor->ui->pushButton_summitField->click();
    QCOMPARE(status(), QStringLiteral("没有勾选任何字段为必填字段,这可不太行哟..."));
    editor->fieldCheckBox(1, 3)->setChecked(true);
    editor->ui->pushButton_summitField->click();
    editor->ui->pushButton_summitField->click();
    QCOMPARE(status(), QStringLiteral("勾选的必填字段未发生变化,无需提交..."));
    editor->ui->pushButton_Summit->click();
    QCOMPARE(rules()->item(4, 0)->text(), QStringLiteral("备注=b"));
    QCOMPARE(rules()->item(4, 1)->text(), QStringLiteral("名称"));
    // -1 means no new rule is waiting any more.
    QCOMPARE(editor->newCheckIndex, -1);
}

void TestGuiRuleEditor::search()
{
    QVERIFY(openEditor());
    editor->ui->searchLineEdit->setText("n");
    QStringList found;
    // Each click moves to the next match after the current cell.
    for (int i = 0; i < 5; ++i) {
        editor->ui->searchPushButton->click();
        found << QString::number(fields()->currentRow()) + ":" + QString::number(fields()->currentColumn());
    }
    // Name, Kind, Note hold an "n" (case ignored); the search wraps around.
    QCOMPARE(found, (QStringList{"1:1", "2:1", "3:1", "1:1", "2:1"}));
    editor->ui->searchLineEdit->setText("不存在");
    editor->ui->searchPushButton->click();
    // After a full round without a match, the status says so.
    QCOMPARE(status(), QStringLiteral("搜索了一圈,没找到你要搜索的内容..."));

    // Enter in the box searches as the button does.
    editor->ui->searchLineEdit->setText("code");
    QTest::keyClick(editor->ui->searchLineEdit, Qt::Key_Return);
    QCOMPARE(fields()->currentRow(), 0);
    // Column 1 of row 0 holds "Code", found case-insensitively.
    QCOMPARE(fields()->currentColumn(), 1);
}

void TestGuiRuleEditor::closeWithUnwrittenChanges()
{
    // Counts every dialog shown, so a close that asks nothing leaves it at 0.
    int asked = 0;
    enum { No, Yes, Enter } answer = No;
    QStringList texts;
    ModalRunner::setDialogHandler([&](QDialog *dialog) {
        ++asked;
        auto *tip = qobject_cast<DialogMyTip *>(dialog);
        if (!tip || dialog->windowTitle() != QStringLiteral("警告！"))
            return int(QDialog::Rejected);
        texts << tip->findChild<QLabel *>("label")->text();
        // Enter mode shows the tip and presses Return on its focused widget; if that does not
        // close it, the tip is rejected.
        if (answer == Enter) {
            tip->show();
            QTest::keyClick(tip->focusWidget() ? tip->focusWidget() : tip, Qt::Key_Return);
            if (tip->isVisible())
                tip->reject();
        } else {
            tip->findChild<QPushButton *>(answer == Yes ? "pushButton" : "pushButton_2")->click();
        }
        return tip->result();
    });
    // A new rule never committed closes without a question.
    QPointer<FormFieldCheckEditTools> opened = openEditor();
    QVERIFY(opened);
    editor->checkAdd();
    // With only an uncommitted new rule, closing asks nothing and the window is deleted, which
    // QTRY_VERIFY waits for.
    editor->close();
    QTRY_VERIFY(!opened);
    QCOMPARE(asked, 0);

    // The deleted window's pointer is dropped so openEditor picks the new one.
    editor = nullptr;
    opened = openEditor();
    QVERIFY(opened);
    selectRuleRows({0});
    editor->fieldCheckDeleteSelect();
    QVERIFY(editor->configModified);
    editor->close();
    // Answering "否" keeps the editor open.
    QCOMPARE(asked, 1);
    QVERIFY(opened && opened->isVisible());
    // Enter keeps the unwritten changes too.
    answer = Enter;
    editor->close();
    QCOMPARE(asked, 2);
    // Return does not confirm: the editor stays open with its changes.
    QVERIFY(opened && opened->isVisible());
    QVERIFY(editor->configModified);
    answer = Yes;
    editor->close();
    QCOMPARE(asked, 3);
    QCOMPARE(texts.first(), QStringLiteral("还有配置修改没写入到配置文件,放弃保存并退出？"));
    QTRY_VERIFY(!opened);
    // Closing after "是" discards the changes; the file was never written.
    QCOMPARE(TestFiles::read(layoutPath), kLayout);
}

QTEST_MAIN(TestGuiRuleEditor)
#include "tst_gui_ruleeditor.moc"
