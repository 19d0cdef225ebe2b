// Values that enter the open file by every road (the cell editor, the batch edit,
// the record editor, the xlsx import, the raw-record paste and the header editor)
// either read back from the saved file as the same records, or are refused with a
// message that says which record and field hold what could not be saved. And bytes
// that are no text in the file's encoding never change without the user being told.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCodec>
#include <QTextEdit>
#include <QtTest>

#include "editing/dialogeditheaderfooter.h"
#include "editing/dialogmodifycell.h"
#include "editing/dialogmodifyrow.h"
#include "editing/dialogshowimportexcelerror.h"
#include "editing/rawrecordclipboard.h"
#include "frame/mainwindow_ui.h"
#include "loading/fixtures/xlsx/xlsxbuilder.h"
#include "model/storedrecord.h"
#include "support/launcherdouble.h"
#include "answeredwindow.h"

namespace
{
const QString kConfig = QStringLiteral(TAV_FIXTURES_DIR "/values/config");
const QString kOfdName = QStringLiteral("OFD_AAA_CCC_20240105_07.TXT");
const QString kFixedName = QStringLiteral("V_20240105.TXT");
const QString kNameField = QStringLiteral("客户名称");

QTextCodec *gb18030() { return QTextCodec::codecForName("GB18030"); }

// Code C(6), name C(10), amount N(10,2): 26 bytes.
QByteArray ofdRecord(int i, const QByteArray &name = QByteArray())
{
    const QByteArray n = name.isNull() ? "NAME" + QByteArray::number(i) : name;
    return QByteArray::number(i).rightJustified(6, '0') + n.leftJustified(10, ' ') + QByteArray::number(1000 + i).rightJustified(10, '0');
}

QByteArray ofdFile(const QList<QByteArray> &records)
{
    QList<QByteArray> lines{"OFDCFDAT", "22", "AAA", "CCC", "20240105", "000", "07", "AAA", "CCC", "3",
                            "Code",     "Name", "Amount", QByteArray::number(records.size()).rightJustified(8, '0')};
    return (lines + records + QList<QByteArray>{"OFDCFEND"}).join("\r\n") + "\r\n";
}

// The FIXED layouts of the fixture folder: a version line, records of code C(4),
// name C(12) and amount N(8,2) in UTF-8 (V_*.TXT), Big5 (B5_*.TXT) or GBK
// (GK_*.TXT), no trailer.
QByteArray fixedFile(const QByteArray &secondName = "NAME1       ")
{
    return QByteArray("V1\r\n") + "A001NAME0       00001000\r\n" + "A002" + secondName + "00001001\r\n"
           + "A003NAME2       00001002\r\n";
}

// A workbook cell holds a line feed as it is (Alt+Enter) and every other control
// character in the _xHHHH_ form spreadsheet programs write.
QString workbookText(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\n'))
            out += QStringLiteral("_x%1_").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            out += c;
    }
    return out;
}

// The values of the tables: what each one is, and the name of the character a
// refusal must give ("" when the value is kept).
void addValueRows()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal");
    const QString lf = QStringLiteral("换行符");
    const QString cr = QStringLiteral("回车符");
    QTest::newRow("LF") << QStringLiteral("甲\n乙") << lf;
    QTest::newRow("CR") << QStringLiteral("甲\r乙") << cr;
    QTest::newRow("CRLF") << QStringLiteral("甲\r\n乙") << cr;
    QTest::newRow("NUL") << QString(QStringLiteral("甲") + QChar(0) + QStringLiteral("乙")) << QStringLiteral("空字符");
    QTest::newRow("replacement character") << QStringLiteral("甲\uFFFD乙") << QStringLiteral("\"\uFFFD\"");
    // Other control characters are bytes of the line like any other.
    QTest::newRow("TAB") << QStringLiteral("甲\t乙") << QString();
    QTest::newRow("backspace") << QStringLiteral("甲\b乙") << QString();
    QTest::newRow("Chinese") << QStringLiteral("中文名称") << QString();
    QTest::newRow("four-byte GB18030") << QStringLiteral("\U00020000\U00020001") << QString();
}

struct FileState
{
    QStringList header;
    QList<QByteArray> records;
    QStringList footer;
};

bool operator==(const FileState &a, const FileState &b)
{
    return a.header == b.header && a.records == b.records && a.footer == b.footer;
}

bool operator!=(const FileState &a, const FileState &b)
{
    return !(a == b);
}

char *toString(const FileState &s)
{
    QByteArray text = "header " + s.header.join('|').toUtf8() + "\nrecords";
    for (const QByteArray &r : s.records)
        text += "\n  " + r.toHex(' ');
    text += "\nfooter " + s.footer.join('|').toUtf8();
    return qstrdup(text.constData());
}
} // namespace

class TestGuiValuesReadBack : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cellEditor_data();
    void cellEditor();
    void batchEdit_data();
    void batchEdit();
    void recordEditor_data();
    void recordEditor();
    void xlsxImport_data();
    void xlsxImport();
    void rawRecordPaste_data();
    void rawRecordPaste();
    void headerEditor_data();
    void headerEditor();
    void undecodableBytesSurviveExportAndImport_data();
    void undecodableBytesSurviveExportAndImport();

private:
    MainWindow &w() { return window->main(); }
    void openOfd(const QList<QByteArray> &records = {ofdRecord(0), ofdRecord(1), ofdRecord(2)});
    FileState state();
    // Saves the open file over itself and opens what was written.
    FileState saveAndReopen();
    void select(int top, int left, int bottom, int right);
    // Answers the cell editor: types `value` and saves; a refusal's text goes to
    // `message` and the editor is then left without a change.
    void answerCellEditor(const QString &value, QString *title, QString *message);
    // Checks the outcome of one road: refused with a message naming the character
    // (and nothing changed), or kept and read back from the saved file.
    void checkOutcome(const QString &refusal, const QString &message, const FileState &before);
    void runImport(const QString &workbook);

    std::unique_ptr<AnsweredWindow> window;
    LauncherDouble launcher;
};

void TestGuiValuesReadBack::init()
{
    window.reset(new AnsweredWindow(kConfig));
    QVERIFY(window->isValid());
    launcher.urls.clear();
    DesktopLauncher::setInstance(&launcher);
}

void TestGuiValuesReadBack::cleanup()
{
    window.reset();
    DesktopLauncher::setInstance(nullptr);
    ModalRunner::setFileHandler(nullptr);
}

void TestGuiValuesReadBack::openOfd(const QList<QByteArray> &records)
{
    window->open(kOfdName, ofdFile(records));
    QCOMPARE(w().currentOpenFileType, int(FileType::OfdFile));
    QCOMPARE(w().fileContentList.size(), records.size());
}

FileState TestGuiValuesReadBack::state()
{
    FileState s;
    s.header = w().fileHeaderList;
    for (const QByteArray &stored : w().fileContentList) {
        const QByteArray plain = StoredRecord::plain(stored, w().compressLevel);
        s.records << QByteArray(plain.constData(), plain.size());
    }
    s.footer = w().currentOpenFileType == FileType::OfdFile ? QStringList{w().ofdFooterLine} : w().fileFooterList;
    return s;
}

FileState TestGuiValuesReadBack::saveAndReopen()
{
    const QString path = w().currentOpenFilePath;
    if (!w().saveOFDOrFixedFileWithBackup(path, QString()))
        return FileState();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileState();
    const QByteArray written = file.readAll();
    file.close();
    window->open(QFileInfo(path).fileName(), written);
    return state();
}

void TestGuiValuesReadBack::select(int top, int left, int bottom, int right)
{
    QTableWidget *table = w().tableWidget;
    table->clearSelection();
    table->setCurrentCell(top, left);
    table->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

void TestGuiValuesReadBack::answerCellEditor(const QString &value, QString *title, QString *message)
{
    window->otherDialogs = [value, title, message](QDialog *d) {
        auto *dialog = qobject_cast<DialogModifyCell *>(d);
        if (!dialog)
            return 0;
        *title = dialog->windowTitle();
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_4"))->setText(value);
        dialog->on_pushButton_clicked();
        if (!dialog->getModifyFlag()) {
            *message = dialog->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
            dialog->on_pushButton_2_clicked();
        }
        return 0;
    };
}

void TestGuiValuesReadBack::checkOutcome(const QString &refusal, const QString &message, const FileState &before)
{
    if (!refusal.isEmpty()) {
        QVERIFY2(message.contains(refusal), qPrintable(message));
        QCOMPARE(state(), before);
        QVERIFY(!w().fileModified);
        return;
    }
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QVERIFY(w().fileModified);
    const FileState edited = state();
    QVERIFY(edited != before);
    QCOMPARE(saveAndReopen(), edited);
}

void TestGuiValuesReadBack::cellEditor_data()
{
    addValueRows();
}

void TestGuiValuesReadBack::cellEditor()
{
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    // The same road on a FIXED file in UTF-8.
    for (const bool fixed : {false, true}) {
        if (fixed)
            window->open(kFixedName, fixedFile());
        else
            openOfd();
        QVERIFY(w().isEditableFileOpen());
        const FileState before = state();
        select(1, 1, 1, 1);
        QString title;
        QString message;
        answerCellEditor(value, &title, &message);
        w().ui->actionedit->trigger();
        // The dialog that refuses names the record and the field in its title.
        QCOMPARE(title, QStringLiteral("编辑第2行第2列-") + (fixed ? QStringLiteral("名称") : kNameField));
        QCOMPARE(window->status(), refusal.isEmpty() ? QStringLiteral("单元格数据修改成功,请记得保存文件哟...")
                                                     : QStringLiteral("取消编辑..."));
        checkOutcome(refusal, message, before);
    }
}

void TestGuiValuesReadBack::batchEdit_data()
{
    addValueRows();
}

void TestGuiValuesReadBack::batchEdit()
{
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    openOfd();
    const FileState before = state();
    select(0, 1, 1, 1);
    QString title;
    QString message;
    answerCellEditor(value, &title, &message);
    w().ui->actionedit->trigger();
    QCOMPARE(title, QStringLiteral("批量编辑第2列多个单元格-") + kNameField);
    checkOutcome(refusal, message, before);
}

void TestGuiValuesReadBack::recordEditor_data()
{
    addValueRows();
}

void TestGuiValuesReadBack::recordEditor()
{
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    // Record 2 holds a byte that is no GB18030 text in its code field: the record
    // editor shows it as U+FFFD, and saving another field leaves it alone.
    QByteArray odd = ofdRecord(1);
    odd.replace(1, 5, "\xFF    ");
    openOfd({ofdRecord(0), odd, ofdRecord(2)});
    const FileState before = state();
    select(1, 0, 1, 2);
    QString title;
    QString message;
    window->otherDialogs = [&](QDialog *d) {
        auto *dialog = qobject_cast<DialogModifyRow *>(d);
        if (!dialog)
            return 0;
        title = dialog->windowTitle();
        dialog->table()->item(1, 4)->setText(value);
        dialog->on_pushButtonSave_clicked();
        if (!dialog->getSaveFlag()) {
            message = dialog->findChild<QLabel *>(QStringLiteral("label"))->text();
            dialog->on_pushButtonCancal_clicked();
        }
        return 0;
    };
    w().ui->actionedit2->trigger();
    QCOMPARE(title, QStringLiteral("编辑第2行数据"));
    if (!refusal.isEmpty())
        QVERIFY2(message.startsWith(QStringLiteral("字段[") + kNameField + "]"), qPrintable(message));
    checkOutcome(refusal, message, before);
    if (refusal.isEmpty())
        QCOMPARE(state().records.at(1).mid(0, 6), odd.mid(0, 6));
}

void TestGuiValuesReadBack::runImport(const QString &workbook)
{
    ModalRunner::setFileHandler([workbook](const QString &) { return QStringList{workbook}; });
    w().ui->actionimportfromexcel->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!w().taskRunning && !w().poolJobRunning(), 30000);
}

void TestGuiValuesReadBack::xlsxImport_data()
{
    addValueRows();
}

void TestGuiValuesReadBack::xlsxImport()
{
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    openOfd();
    const FileState before = state();
    TestXlsx::Book book;
    book.sheetData = TestXlsx::textRow(1, {QStringLiteral("客户代码"), kNameField, QStringLiteral("金额")});
    for (int i = 0; i < 3; ++i) {
        const QString name = i == 1 ? workbookText(value) : QStringLiteral("NAME%1").arg(i);
        book.sheetData += TestXlsx::textRow(i + 2, {QString::number(i).rightJustified(6, QLatin1Char('0')), name,
                                                    QString::number(10 + i) + ".00"});
    }
    const QString path = window->writeFile(QStringLiteral("import.xlsx"), QByteArray());
    QVERIFY(TestXlsx::write(path, book));
    window->texts.clear();
    QStringList errorRows;
    window->otherDialogs = [&](QDialog *d) {
        if (auto *list = qobject_cast<DialogShowImportExcelError *>(d)) {
            for (int r = 0; r < list->table()->rowCount(); ++r)
                errorRows << list->table()->item(r, 0)->text();
        }
        return 0;
    };
    runImport(path);
    // The question, then one error in a box of its own.
    const QString message = window->texts.size() == 2 ? window->texts.last() : errorRows.join('\n');
    if (!refusal.isEmpty()) {
        QCOMPARE(window->status(), QStringLiteral("导入失败,请查看具体失败原因..."));
        QVERIFY2(message.startsWith(QStringLiteral("Excel第[3]行,字段[") + kNameField + "]"), qPrintable(message));
    } else {
        QCOMPARE(window->status(), QStringLiteral("导入完毕,从Excel导入数据3行"));
    }
    checkOutcome(refusal, refusal.isEmpty() ? QString() : message, before);
}

void TestGuiValuesReadBack::rawRecordPaste_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // A line break in a record line is a line break of the clipboard text: the
    // parts are no records of the layout.
    const QString badLength = QStringLiteral("剪切板上第4行数据的长度不满足接口规范,放弃插入剪切板数据!");
    QTest::newRow("LF") << QStringLiteral("甲\n乙") << badLength;
    QTest::newRow("CR") << QStringLiteral("甲\r乙") << badLength;
    QTest::newRow("CRLF") << QStringLiteral("甲\r\n乙") << badLength;
    QTest::newRow("NUL") << QString(QStringLiteral("甲") + QChar(0) + QStringLiteral("乙"))
                         << QStringLiteral("剪切板上第3行数据的字段[客户名称]含有空字符(第2个字符),保存后的文件将无法读回同样的记录,放弃插入剪切板数据!");
    // The copy puts only records that decode without loss on the clipboard: a
    // replacement character there is one of the file's own characters.
    QTest::newRow("replacement character") << QStringLiteral("甲\uFFFD乙") << QString();
    QTest::newRow("TAB") << QStringLiteral("甲\t乙") << QString();
    QTest::newRow("backspace") << QStringLiteral("甲\b乙") << QString();
    QTest::newRow("Chinese") << QStringLiteral("中文名称") << QString();
    QTest::newRow("four-byte GB18030") << QStringLiteral("\U00020000\U00020001") << QString();
}

void TestGuiValuesReadBack::rawRecordPaste()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    openOfd();
    const FileState before = state();
    const QString line = QStringLiteral("000009") + value
                         + QString(10 - gb18030()->fromUnicode(value).size(), QLatin1Char(' ')) + "0000001009";
    QApplication::clipboard()->setText(RawRecordClipboard::build(QStringLiteral("OFD_22.ini"), QStringLiteral("[07]"), {line}),
                                       QClipboard::Clipboard);
    w().actionAddRowDataEndRow->trigger();
    if (!message.isEmpty()) {
        QCOMPARE(window->status(), message);
        QCOMPARE(state(), before);
        QVERIFY(!w().fileModified);
        return;
    }
    QCOMPARE(window->status(), QStringLiteral("剪切板上的1行数据插入到本文件完毕,记得保存文件哟..."));
    const FileState edited = state();
    QCOMPARE(edited.records.size(), 4);
    QCOMPARE(edited.records.last(), gb18030()->fromUnicode(line));
    QCOMPARE(saveAndReopen(), edited);
}

void TestGuiValuesReadBack::headerEditor_data()
{
    addValueRows();
}

void TestGuiValuesReadBack::headerEditor()
{
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    openOfd();
    const FileState before = state();
    w().ui->actioneditheaderfooter->trigger();
    const QList<DialogEditHeaderFooter *> editors = w().findChildren<DialogEditHeaderFooter *>();
    QCOMPARE(editors.size(), 1);
    // Line 6, the summary table number.
    editors.first()->findChild<QTableWidget *>(QStringLiteral("tableWidget"))->item(5, 1)->setText(value);
    editors.first()->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    if (!refusal.isEmpty()) {
        QVERIFY2(window->status().startsWith(QStringLiteral("第6行的内容含有") + refusal), qPrintable(window->status()));
        QCOMPARE(state(), before);
        QVERIFY(!w().fileModified);
        return;
    }
    QCOMPARE(window->status(), QStringLiteral("已修改文件头文件尾,请保存文件!"));
    const FileState edited = state();
    QCOMPARE(edited.header.at(5), value);
    QCOMPARE(saveAndReopen(), edited);
}

void TestGuiValuesReadBack::undecodableBytesSurviveExportAndImport_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("field");
    // FF FE 80 80 in a name: FF and the last 80 are no GB18030 text.
    QTest::newRow("OFD, bytes that are no GB18030")
        << kOfdName << ofdFile({ofdRecord(0), ofdRecord(1, QByteArray("\xFF\xFE\x80\x80", 4)), ofdRecord(2)})
        << kNameField;
    // Bytes Big5 and GBK do not define, which their codecs read as private-use and
    // control characters (U+0080, U+F8F8, U+F8F5).
    QTest::newRow("Big5 0x80 and 0xFF") << QStringLiteral("B5_20240105.TXT")
                                        << fixedFile("NA\x80\xa4\xa4\xff      ") << QStringLiteral("名称");
    QTest::newRow("GBK 0xFF") << QStringLiteral("GK_20240105.TXT") << fixedFile("NA\xd6\xd0\xff       ")
                              << QStringLiteral("名称");
}

void TestGuiValuesReadBack::undecodableBytesSurviveExportAndImport()
{
    // Bytes that are no text in the file's encoding show as U+FFFD. The export says
    // where such bytes are; its workbook imported back unchanged keeps them, and
    // saved, the file reads back the same. (A changed value that holds U+FFFD is
    // refused, naming the record and field.)
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, field);
    window->open(fileName, content);
    QVERIFY(w().isEditableFileOpen());
    QCOMPARE(w().fileContentList.size(), 3);
    QVERIFY2(w().tableWidget->item(1, 1)->text().contains(QChar(QChar::ReplacementCharacter)),
             qPrintable(w().tableWidget->item(1, 1)->text()));
    const FileState before = state();
    window->answerYes = true;
    w().ui->actionopeninexcel->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!w().taskRunning && !w().poolJobRunning(), 30000);
    const QString workbook = QFileInfo(w().currentOpenFilePath).absolutePath() + QLatin1Char('/')
                             + QFileInfo(fileName).completeBaseName() + QStringLiteral(".xlsx");
    QVERIFY(QFileInfo::exists(workbook));
    QVERIFY2(window->status().contains(QStringLiteral("第2行[%1]").arg(field)), qPrintable(window->status()));

    window->texts.clear();
    runImport(workbook);
    QCOMPARE(window->status(), QStringLiteral("导入完毕,从Excel导入数据3行"));
    QCOMPARE(state(), before);
    QCOMPARE(saveAndReopen(), before);
    QVERIFY(!w().fileModified);

    // The record editor and the cell editor leave such a field alone unless it is
    // changed, and refuse a change that keeps the replacement character.
    select(1, 1, 1, 1);
    QString message;
    window->otherDialogs = [&](QDialog *d) {
        auto *dialog = qobject_cast<DialogModifyCell *>(d);
        if (!dialog)
            return 0;
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_4"));
        edit->setText(edit->text() + "X");
        dialog->on_pushButton_clicked();
        message = dialog->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
        dialog->on_pushButton_2_clicked();
        return 0;
    };
    w().ui->actionedit->trigger();
    QVERIFY2(message.contains(QStringLiteral("\"\uFFFD\"")), qPrintable(message));
    QCOMPARE(state(), before);
}

QTEST_MAIN(TestGuiValuesReadBack)
#include "tst_gui_valuesreadback.moc"
