// The preferences command: what the dialog shows, what "应用设置" applies at once
// (compression with its re-read, field check, view mode, page size, fonts) and
// what it writes to Setting.ini; discarding and closing change nothing.
#include <functional>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "frame/appsettings.h"
#include "frame/dialogpreference.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "loading/dialogchoosefilefromzip.h"
#include "loading/fixtures/zip/zipbuilder.h"
#include "model/utils.h"
#include "support/childrun.h"
#include "support/drawntext.h"
#include "support/storedrecords.h"
#include "support/windowfixture.h"

namespace {

// Layout of the test files: 20-byte records, the memo (field 3) is required.
const QByteArray kLayout = "[07]\n"
                           "DESCRIBE=基金净值\n"
                           "COUNT=3\n"
                           "1=C,6,0,基金代码,FundCode\n"
                           "2=N,10,4,基金净值,NAV\n"
                           "3=C,4,0,备注,Memo\n"
                           "fieldcheck_0001=\"ALL|3\"\n";

// Twenty bytes, as the layout's widths add up: fund code 000001, NAV 0000123456 and memo "AB  ".
// The second record has a blank memo, which the fieldcheck rule on field 3 flags in the table.
const QByteArray kRecWithMemo("0000010000123456AB  ");
const QByteArray kRecWithoutMemo("0000020000098765    ");

// Builds an OFD text file around the given records, each ended by CRLF. The count line is
// zero-padded to eight digits, so two records give "00000002", and OFDCFEND closes the file.
QByteArray ofdFile(const QList<QByteArray> &records)
{
    QByteArray text = "OFDCFDAT\r\n22\r\nAAA\r\nCCC\r\n20240105\r\n000\r\n07\r\nAAA\r\nCCC\r\n3\r\n"
                      "FundCode\r\nNAV\r\nMemo\r\n";
    // The count is taken from the list itself, so it matches the records written below it.
    text += QByteArray::number(records.size()).rightJustified(8, '0') + "\r\n";
    for (const QByteArray &record : records)
        text += record + "\r\n";
    return text + "OFDCFEND\r\n";
}

// How the handler leaves the preferences dialog: Apply clicks pushButton, Discard clicks
// pushButton_2, CloseWindow closes the dialog without clicking a button.
enum class Answer { Apply, Discard, CloseWindow };

// Runs the preferences dialog: records what it showed, lets a test change its
// controls, then leaves it by a button or by the window's close button.
struct PreferenceAnswer
{
    // Optional; runs after the shown values are recorded and before the dialog is left, so the
    // recorded values are what the dialog opened with.
    std::function<void(QDialog *)> change;
    Answer answer = Answer::Apply;
    int shown = 0;
    // Stays -1 until a preferences dialog has been handled.
    int compressionIndex = -1;
    QString compressionText;
    // Current index of each of comboBox_2 to comboBox_5, keyed by object name.
    QMap<QString, int> controlIndexes;
    bool checkBoxChecked = false;
    // Texts of the message boxes answered.
    QStringList boxes;

    // The handler captures this object, so it must be installed again whenever the handler is
    // replaced, as compressionSwitch does after opening its archive.
    void install()
    {
        ModalRunner::setDialogHandler([this](QDialog *dialog) {
            // Message boxes are answered Ok and do not count as a preferences dialog;
            // unsavedSettingsAreSaid expects exactly one box text here.
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                boxes << box->text();
                return int(QMessageBox::Ok);
            }
            // Only counted when the dialog actually opens, which lets refusedWhileBusy check for
            // zero.
            ++shown;
            auto *compression = dialog->findChild<QComboBox *>(QStringLiteral("comboBox"));
            compressionIndex = compression->currentIndex();
            compressionText = compression->currentText();
            for (const char *name : {"comboBox_2", "comboBox_3", "comboBox_4", "comboBox_5"})
                controlIndexes.insert(QLatin1String(name),
                                      dialog->findChild<QComboBox *>(QLatin1String(name))->currentIndex());
            checkBoxChecked = dialog->findChild<QCheckBox *>(QStringLiteral("checkBox"))->isChecked();
            if (change)
                change(dialog);
            if (answer == Answer::Apply)
                dialog->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
            else if (answer == Answer::Discard)
                dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
            else
                dialog->close();
            // Rejected is returned for every answer; what the preferences take depends on the
            // button clicked inside the dialog.
            return int(QDialog::Rejected);
        });
    }
};

// Sets a combo box, found by object name, to an index.
void choose(QDialog *dialog, const char *name, int index)
{
    dialog->findChild<QComboBox *>(QLatin1String(name))->setCurrentIndex(index);
}

// An unreadable or missing file gives an empty array, which never equals the marker or a saved
// copy.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Any cell with a background brush counts as marked, so a table only loses its mark once every
// cell's brush is gone.
bool hasFailureMark(QTableWidget *table)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *item = table->item(r, c);
            if (item && item->background().style() != Qt::NoBrush)
                return true;
        }
    }
    return false;
}

} // namespace

// Each test gets a fresh hidden window from init, and cleanup restores the global font settings
// that the preferences change.
class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogShowsTheSettings_data();
    void dialogShowsTheSettings();
    void nothingChangedWritesNothing_data();
    void nothingChangedWritesNothing();
    void appliedAndWritten();
    void fonts();
    void compressionSwitch_data();
    void compressionSwitch();
    void compressionSwitchKeepsUnsavedEdits_data();
    void compressionSwitchKeepsUnsavedEdits();
    void shippedSamplesSurviveCompressionSwitch_data();
    void shippedSamplesSurviveCompressionSwitch();
    void fieldCheckRerendersOpenFile();
    void pageSizeWithOpenFile();
    void refusedWhileBusy();
    void unsavedSettingsAreSaid_data();
    void unsavedSettingsAreSaid();

private:
    // A window (not shown) on the test layout, or on a copy of the shipped ones,
    // with these keys in Setting.ini; the preferences dialog is answered by `answer`.
    void makeWindow(const QMap<QString, QString> &settings = {}, bool shipped = false);
    QString writeFile(const QString &name, const QByteArray &content);
    QString openOfd(const QList<QByteArray> &records);
    // configPath ends in a separator, so the file name is appended directly;
    // unsavedSettingsAreSaid chops that separator off to get the folder.
    QString settingsPath() const { return fixture->configPath() + QStringLiteral("Setting.ini"); }

    std::unique_ptr<WindowFixture> fixture;
    MainWindow *window = nullptr;
    // Reset and reinstalled by each makeWindow call, so counts and recorded texts never carry over
    // between windows.
    PreferenceAnswer answer;
    // Values of the global fonts from before the test, written back by cleanup.
    QString savedUiFont;
    QString savedRareFont;
};

// The globals are saved before the window is built so that cleanup restores them even when a test
// fails early.
void TestPreferences::init()
{
    savedUiFont = firstUIFontGlobal;
    savedRareFont = firstRareCharactersFontGlobal;
    makeWindow();
    // The window writes Setting.ini when it starts; nothingChangedWritesNothing and
    // unsavedSettingsAreSaid rely on that file being there.
    QVERIFY(QFile::exists(settingsPath()));
}

void TestPreferences::makeWindow(const QMap<QString, QString> &settings, bool shipped)
{
    // The old fixture is released first, so a second makeWindow in one test never leaves two
    // windows at once.
    fixture.reset();
    WindowFixture::Options options;
    if (shipped)
        options.shippedConfig = true;
    else
        options.configFiles = {{QStringLiteral("OFD_22.ini"), kLayout}};
    options.settings = settings;
    options.show = false;
    window = WindowFixture::rebuild(fixture, options);
    QVERIFY(window);
    // Replacing the answer clears shown, boxes and any change left by an earlier window.
    answer = PreferenceAnswer();
    answer.install();
}

void TestPreferences::cleanup()
{
    fixture.reset();
    window = nullptr;
    // Restored here because the preferences command writes these globals directly.
    firstUIFontGlobal = savedUiFont;
    firstRareCharactersFontGlobal = savedRareFont;
    // fontSizeStyle(0) is the 13px style that nothingChangedWritesNothing expects when nothing is
    // applied.
    fontSizeStand = SettingsFile::fontSizeStyle(0);
}

QString TestPreferences::writeFile(const QString &name, const QByteArray &content)
{
    return fixture->writeDataFile(name, content);
}

QString TestPreferences::openOfd(const QList<QByteArray> &records)
{
    // The name follows the pattern of the files the test layout OFD_22.ini reads, and it is
    // rewritten on each call.
    const QString path = writeFile(QStringLiteral("OFD_AAA_CCC_20240105_07.TXT"), ofdFile(records));
    window->initFile(path, false, false, false);
    return path;
}

void TestPreferences::dialogShowsTheSettings_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("levelIndex");
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<int>("newFileMode");
    QTest::addColumn<int>("pageSizeType");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<bool>("fieldCheck");

    // Columns: stored compression level, the combo index it shows, then the indexes expected for
    // view mode, new-file mode, page size and font size, and the check box.
    QTest::newRow("defaults") << 0 << 0 << 0 << 0 << 0 << 0 << true;
    // The rows give the level list 0, -1, 1, 5, 9 at indexes 0 to 4.
    QTest::newRow("adaptive") << -1 << 1 << 1 << 2 << 4 << 2 << false;
    QTest::newRow("light") << 1 << 2 << 0 << 1 << 1 << 1 << true;
    QTest::newRow("medium") << 5 << 3 << 1 << 0 << 2 << 0 << false;
    QTest::newRow("high") << 9 << 4 << 0 << 0 << 3 << 0 << true;
    // A level without an entry shows the first one and is kept on saving.
    QTest::newRow("level 3 has no entry") << 3 << 0 << 0 << 0 << 0 << 0 << true;
}

void TestPreferences::dialogShowsTheSettings()
{
    QFETCH(int, level);
    QFETCH(int, levelIndex);
    QFETCH(int, viewMode);
    QFETCH(int, newFileMode);
    QFETCH(int, pageSizeType);
    QFETCH(int, fontSize);
    QFETCH(bool, fieldCheck);

    makeWindow({{"compresslevel", QString::number(level)},
                {"defaultviewmode", QString::number(viewMode)},
                {"defaultnewfilemode", QString::number(newFileMode)},
                {"defaultpagesizetype", QString::number(pageSizeType)},
                {"standfontsize", QString::number(fontSize)},
                {"enablefieldcheck", fieldCheck ? "1" : "0"}});
    MainWindow &w = *window;
    // Checked before the dialog opens, so a later equality proves applying kept the level and did
    // not just read it again.
    QCOMPARE(w.compressLevel, level);
    w.ui->actionpreference->trigger();

    QCOMPARE(answer.shown, 1);
    QCOMPARE(answer.compressionIndex, levelIndex);
    QCOMPARE(answer.controlIndexes.value("comboBox_2"), viewMode);
    QCOMPARE(answer.controlIndexes.value("comboBox_3"), newFileMode);
    QCOMPARE(answer.controlIndexes.value("comboBox_4"), pageSizeType);
    QCOMPARE(answer.controlIndexes.value("comboBox_5"), fontSize);
    QCOMPARE(answer.checkBoxChecked, fieldCheck);
    // Only the unlisted level shows the first entry's text, labelled 禁用数据压缩, yet the level stays 3
    // after applying.
    if (level == 3)
        QCOMPARE(answer.compressionText, QStringLiteral("禁用数据压缩"));
    // Applied without a change: every setting as it was.
    QCOMPARE(w.compressLevel, level);
    QCOMPARE(w.defaultViewMode, viewMode);
    QCOMPARE(w.defaultNewFileMode, newFileMode);
    QCOMPARE(w.defaultPageSizeType, pageSizeType);
    QCOMPARE(w.standFontSize, fontSize);
    QCOMPARE(w.enableFieldCheck, fieldCheck);
}

void TestPreferences::nothingChangedWritesNothing_data()
{
    // Stored as int because the test data column does not use the enum type.
    QTest::addColumn<int>("answerKind");
    QTest::addColumn<bool>("touchControls");
    QTest::newRow("apply untouched") << int(Answer::Apply) << false;
    QTest::newRow("discard after changes") << int(Answer::Discard) << true;
    QTest::newRow("close button after changes") << int(Answer::CloseWindow) << true;
}

void TestPreferences::nothingChangedWritesNothing()
{
    QFETCH(int, answerKind);
    QFETCH(bool, touchControls);

    MainWindow &w = *window;
    // A marker that any rewrite of the file would drop.
    QFile::remove(settingsPath());
    const QByteArray marker = "; written by hand\n[setting]\ncompresslevel=0\n";
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(marker);
    file.close();
    const QString styleBefore = w.styleSheet();

    // With no change set, the apply row clicks Apply on values the dialog opened with.
    answer.answer = Answer(answerKind);
    if (touchControls) {
        answer.change = [](QDialog *dialog) {
            // Changes to every control, so a discard or close that applied even one of them would
            // fail a comparison below.
            choose(dialog, "comboBox", 4);
            choose(dialog, "comboBox_2", 1);
            choose(dialog, "comboBox_4", 3);
            choose(dialog, "comboBox_5", 2);
            dialog->findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(false);
        };
    }
    w.ui->actionpreference->trigger();

    QCOMPARE(answer.shown, 1);
    // Byte for byte, so even a rewrite with the same values would fail.
    QCOMPARE(readAll(settingsPath()), marker);
    QCOMPARE(w.compressLevel, 0);
    QCOMPARE(w.defaultViewMode, 0);
    QVERIFY(!w.ui->frameInfo->isHidden());
    // Page-size index 0 gives 100000 rows a page, font index 0 gives 13px, and view mode 0 keeps
    // frameInfo visible.
    QCOMPARE(w.pageRowSize, 100000);
    QCOMPARE(w.standFontSize, 0);
    QVERIFY(w.enableFieldCheck);
    QCOMPARE(fontSizeStand, QStringLiteral("font-size:13px;"));
    QCOMPARE(w.styleSheet(), styleBefore);
}

void TestPreferences::appliedAndWritten()
{
    MainWindow &w = *window;
    answer.change = [](QDialog *dialog) {
        // Index 3 gives level 5, per compressLevels.
        choose(dialog, "comboBox", 3);   // 中度压缩
        choose(dialog, "comboBox_2", 1); // 精简视图
        choose(dialog, "comboBox_3", 2);
        choose(dialog, "comboBox_4", 2); // 50万行
        choose(dialog, "comboBox_5", 2); // 更大字号
        dialog->findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(false);
    };
    w.ui->actionpreference->trigger();

    QCOMPARE(w.compressLevel, 5);
    QCOMPARE(w.defaultViewMode, 1);
    QVERIFY(w.ui->frameInfo->isHidden());
    // The toggle's text names the view the user would switch to, so the 精简 view shows 标准视图.
    QCOMPARE(w.ui->viewMode->text(), QStringLiteral("标准视图"));
    QCOMPARE(w.defaultNewFileMode, 2);
    QCOMPARE(w.defaultPageSizeType, 2);
    // Page-size index 2 is 500000 rows, and the label shows it in units of ten thousand.
    QCOMPARE(w.pageRowSize, 500000);
    QCOMPARE(w.ui->labelPageSize->text(), QStringLiteral("(50万行/页)"));
    QCOMPARE(w.statusLabelRowsCount->text(), QStringLiteral("记录数:0行,共计0页"));
    QCOMPARE(w.standFontSize, 2);
    QCOMPARE(fontSizeStand, QStringLiteral("font-size:15px;"));
    // The size style leads the window's style sheet, 15px for font index 2.
    QVERIFY(w.styleSheet().startsWith(QStringLiteral("font-size:15px;")));
    QVERIFY(!w.enableFieldCheck);

    // The file reads back to the same settings.
    AppSettings read;
    // Read with the same reader the program uses, so the written keys must parse back to the
    // values just applied.
    QCOMPARE(SettingsFile::readOrCreate(settingsPath(), read, QStringList()), SettingsFile::ReadResult::Read);
    QCOMPARE(read.compressLevel, 5);
    QCOMPARE(read.defaultViewMode, 1);
    QCOMPARE(read.defaultNewFileMode, 2);
    QCOMPARE(read.defaultPageSizeType, 2);
    QCOMPARE(read.standFontSize, 2);
    QVERIFY(!read.enableFieldCheck);
    QSettings ini(settingsPath(), QSettings::IniFormat);
    // The check box is stored as the text "0", not as a word such as false.
    QCOMPARE(ini.value(QStringLiteral("setting/enablefieldcheck")).toString(), QStringLiteral("0"));

    // And back to the standard view.
    answer.change = [](QDialog *dialog) { choose(dialog, "comboBox_2", 0); };
    w.ui->actionpreference->trigger();
    QVERIFY(!w.ui->frameInfo->isHidden());
    QCOMPARE(w.ui->viewMode->text(), QStringLiteral("精简视图"));
    QCOMPARE(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("setting/defaultviewmode")).toInt(), 0);
}

void TestPreferences::fonts()
{
    // Families whose names are letters and blanks only (the style sheet names
    // them unquoted).
    QStringList families;
    // QFontDatabase lists installed families, so the test depends on the machine; with fewer than
    // two usable names it skips.
    for (const QString &family : QFontDatabase().families()) {
        if (QRegularExpression(QStringLiteral("^[A-Za-z ]+$")).match(family).hasMatch())
            families << family;
    }
    if (families.size() < 2)
        QSKIP("needs two installed font families");
    MainWindow &w = *window;

    // A stored family that is not installed: the chooser stays at its default,
    // and the text is kept as long as the user does not pick another.
    firstUIFontGlobal = QStringLiteral("No Such Family 4711");
    firstRareCharactersFontGlobal.clear();
    // An empty change still applies, testing that an untouched chooser does not overwrite the
    // stored name.
    answer.change = [](QDialog *) {};
    w.ui->actionpreference->trigger();
    QCOMPARE(firstUIFontGlobal, QStringLiteral("No Such Family 4711"));
    QVERIFY(firstRareCharactersFontGlobal.isEmpty());

    const QString uiFamily = families.at(0);
    const QString rareFamily = families.at(1);
    // Captures by reference; the lambda is replaced before uiFamily and rareFamily go out of
    // scope.
    answer.change = [&](QDialog *dialog) {
        dialog->findChild<QFontComboBox *>(QStringLiteral("fontComboBox_2"))->setCurrentFont(QFont(uiFamily));
        dialog->findChild<QFontComboBox *>(QStringLiteral("fontComboBox"))->setCurrentFont(QFont(rareFamily));
    };
    w.ui->actionpreference->trigger();
    QCOMPARE(firstUIFontGlobal, uiFamily);
    QCOMPARE(firstRareCharactersFontGlobal, rareFamily);
    // The interface family comes first in font-family and the rare-character family last, ended by
    // a semicolon.
    QVERIFY(w.styleSheet().contains(QStringLiteral("font-family:") + uiFamily + QLatin1Char(',')));
    QVERIFY(w.styleSheet().endsWith(QLatin1Char(',') + rareFamily + QLatin1Char(';')));
    QVERIFY(w.tableWidget->styleSheet().contains(uiFamily));
    QSettings ini(settingsPath(), QSettings::IniFormat);
    // The family names are read as UTF-8 so the comparison matches the text written.
    ini.setIniCodec("UTF-8");
    QCOMPARE(ini.value(QStringLiteral("setting/firstuifont")).toString(), uiFamily);
    QCOMPARE(ini.value(QStringLiteral("setting/firstrarecharactersfont")).toString(), rareFamily);

    // The dialog shows the installed families stored before.
    QString shownUi;
    answer.change = [&](QDialog *dialog) {
        shownUi = dialog->findChild<QFontComboBox *>(QStringLiteral("fontComboBox_2"))->currentFont().family();
    };
    w.ui->actionpreference->trigger();
    QCOMPARE(shownUi, uiFamily);
    QCOMPARE(firstUIFontGlobal, uiFamily);
}

void TestPreferences::compressionSwitch_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("toIndex");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("reread");

    // Per these rows a re-read happens only when compression is turned on or off; a change between
    // two nonzero levels converts the records in place.
    QTest::newRow("5 to 9 keeps the records") << 5 << 4 << 9 << false;
    QTest::newRow("-1 to 1 keeps the records") << -1 << 2 << 1 << false;
    QTest::newRow("0 to 5 re-reads") << 0 << 3 << 5 << true;
    QTest::newRow("9 to 0 re-reads") << 9 << 0 << 0 << true;
}

void TestPreferences::compressionSwitch()
{
    QFETCH(int, from);
    QFETCH(int, toIndex);
    QFETCH(int, to);
    QFETCH(bool, reread);

    makeWindow({{"compresslevel", QString::number(from)}});
    MainWindow &w = *window;
    QCOMPARE(w.compressLevel, from);
    // The file is extracted from an archive (a re-read keeps its link to it).
    const QString archive = fixture->dataPath(QStringLiteral("a.zip"));
    QVERIFY(TestZip::write(archive, QList<TestZip::Entry>{TestZip::Entry::file(
                                        "OFD_AAA_CCC_20240105_07.TXT", ofdFile({kRecWithMemo, kRecWithoutMemo}))}));
    // Replaces the preferences handler while the archive opens: the file chooser is accepted with
    // its first button, and any other dialog is answered Accepted.
    ModalRunner::setDialogHandler([](QDialog *dialog) {
        if (auto *chooser = qobject_cast<DialogChooseFileFromZip *>(dialog))
            chooser->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        return int(QDialog::Accepted);
    });
    w.initFile(archive, false, false, false);
    // Opening an archive runs as a task, so the test waits up to ten seconds for it to end before
    // touching the records.
    QTRY_VERIFY_WITH_TIMEOUT(!w.taskRunning, 10000);
    answer.install();
    QCOMPARE(w.currentOpenFileType, 1);
    QVERIFY(w.fileFromZip);
    // The file changes on disk: only a re-read sees the third record.
    writeFile(w.currentOpenFilePath, ofdFile({kRecWithMemo, kRecWithoutMemo, kRecWithMemo}));

    answer.change = [toIndex](QDialog *dialog) { choose(dialog, "comboBox", toIndex); };
    w.ui->actionpreference->trigger();

    QCOMPARE(w.compressLevel, to);
    QCOMPARE(w.currentOpenFileType, 1);
    QCOMPARE(w.fileContentList.size(), reread ? 3 : 2);
    QVERIFY(w.fileFromZip);
    // Every stored record is readable at the level now in force.
    for (const QByteArray &stored : qAsConst(w.fileContentList)) {
        // Decoding each record at the new level proves kept records were recompressed, not left at
        // the old level.
        const QByteArray plain = StoredRecord::plain(stored, to);
        QVERIFY(plain == kRecWithMemo || plain == kRecWithoutMemo);
    }
    QCOMPARE(w.tableWidget->item(1, 0)->text(), QStringLiteral("000002"));
    // The reload message appears exactly when a re-read is expected.
    QCOMPARE(w.statusLabelMessage->text() == QStringLiteral("打开或者关闭压缩功能,已重载文件..."), reread);
    QCOMPARE(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("setting/compresslevel")).toInt(), to);
    // loadingData must be clear again, or the next command would be refused as refusedWhileBusy
    // shows.
    QVERIFY(!w.loadingData);
}

void TestPreferences::compressionSwitchKeepsUnsavedEdits_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("toIndex");
    QTest::addColumn<int>("to");
    QTest::newRow("0 to 5") << 0 << 3 << 5;
    QTest::newRow("9 to 0") << 9 << 0 << 0;
}

void TestPreferences::compressionSwitchKeepsUnsavedEdits()
{
    QFETCH(int, from);
    QFETCH(int, toIndex);
    QFETCH(int, to);

    makeWindow({{"compresslevel", QString::number(from)}});
    MainWindow &w = *window;
    openOfd({kRecWithMemo, kRecWithoutMemo});
    // An edit not saved yet.
    const QByteArray edited("0000020000098765EF  ");
    fixture->editRecord(1, edited);
    QVERIFY(w.fileModified);

    answer.change = [toIndex](QDialog *dialog) { choose(dialog, "comboBox", toIndex); };
    w.ui->actionpreference->trigger();

    QCOMPARE(w.compressLevel, to);
    QVERIFY(w.fileModified);
    // Still two records with the edit in place: an on/off switch with unsaved edits converts the
    // records in memory instead of reading the file.
    QCOMPARE(w.fileContentList.size(), 2);
    const QList<QByteArray> plain = plainRecords(w.fileContentList, to);
    QCOMPARE(plain.at(0), kRecWithMemo);
    QCOMPARE(plain.at(1), edited);
    QVERIFY(!w.taskRunning);
    // No reload message, unlike compressionSwitch's re-read rows.
    QVERIFY(!w.statusLabelMessage->text().contains(QStringLiteral("已重载文件")));
}

void TestPreferences::shippedSamplesSurviveCompressionSwitch_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("kind");
    // kind is the expected currentOpenFileType: 1 for OFD, 2 for CSV, 3 for fixed-width.
    QTest::newRow("OFD") << "OFD_98_001_20240102_07.TXT" << 1;
    QTest::newRow("CSV") << "NAV_20240102.csv" << 2;
    QTest::newRow("FIXED") << "BANKSHARE_20240102.TXT" << 3;
}

void TestPreferences::shippedSamplesSurviveCompressionSwitch()
{
    QFETCH(QString, sample);
    QFETCH(int, kind);

    // Uses the shipped layouts, which the samples need; the default compression level is 0.
    makeWindow({}, true);
    MainWindow &w = *window;

    w.initFile(QStringLiteral(TAV_SOURCE_DIR "/samples/") + sample, false, false, false);
    QCOMPARE(w.currentOpenFileType, kind);
    const int records = w.fileContentList.size();
    QVERIFY(records > 0);
    // Missing cells count as empty text, so rows with gaps still compare.
    auto firstRow = [&w]() {
        QStringList texts;
        for (int c = 0; c < w.tableWidget->columnCount(); ++c)
            texts << (w.tableWidget->item(0, c) ? w.tableWidget->item(0, c)->text() : QString());
        return texts;
    };
    const QStringList before = firstRow();

    // Both switches cross between off and on, so each re-reads the sample, and the first row must
    // match the first load after each.
    for (int index : {4, 0}) { // 高度压缩, then 禁用数据压缩
        answer.change = [index](QDialog *dialog) { choose(dialog, "comboBox", index); };
        w.ui->actionpreference->trigger();
        QCOMPARE(w.compressLevel, DialogPreference::compressLevels().at(index));
        QCOMPARE(w.currentOpenFileType, kind);
        QCOMPARE(w.fileContentList.size(), records);
        QCOMPARE(firstRow(), before);
        QCOMPARE(w.statusLabelMessage->text(), QStringLiteral("打开或者关闭压缩功能,已重载文件..."));
    }
}

void TestPreferences::fieldCheckRerendersOpenFile()
{
    MainWindow &w = *window;
    openOfd({kRecWithMemo, kRecWithoutMemo});
    QCOMPARE(w.currentOpenFileType, 1);
    QVERIFY(hasFailureMark(w.tableWidget));

    answer.change = [](QDialog *dialog) { dialog->findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(false); };
    w.ui->actionpreference->trigger();
    QVERIFY(!w.enableFieldCheck);
    QVERIFY(!hasFailureMark(w.tableWidget));
    QCOMPARE(w.tableWidget->item(0, 2)->text(), QStringLiteral("AB"));
    QCOMPARE(w.tableWidget->item(1, 0)->text(), QStringLiteral("000002"));

    answer.change = [](QDialog *dialog) { dialog->findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(true); };
    w.ui->actionpreference->trigger();
    QVERIFY(w.enableFieldCheck);
    QVERIFY(hasFailureMark(w.tableWidget));
}

void TestPreferences::pageSizeWithOpenFile()
{
    MainWindow &w = *window;
    QList<QByteArray> records;
    // 250000 records fill three pages of 100000 rows, the last page half full.
    records.reserve(250000);
    for (int i = 0; i < 250000; ++i)
        records << QByteArray::number(i).rightJustified(6, '0') + "0000100000ZZ  ";
    openOfd(records);
    QCOMPARE(w.currentOpenFileType, 1);
    QCOMPARE(w.pageCount, 3);
    QVERIFY(!w.ui->framePage->isHidden());
    // Goes to the last page, so the check below shows whether a page-size change resets the
    // current page.
    w.pageJump(3, -2);
    QCOMPARE(w.currentPage, 3);

    answer.change = [](QDialog *dialog) { choose(dialog, "comboBox_4", 2); }; // 50万行
    w.ui->actionpreference->trigger();
    QCOMPARE(w.pageRowSize, 500000);
    // With 500000 rows a page every record fits on one page, so the page controls are hidden and
    // the view returns to page 1.
    QCOMPARE(w.pageCount, 1);
    QCOMPARE(w.currentPage, 1);
    QVERIFY(w.ui->framePage->isHidden());
    QCOMPARE(w.tableWidget->rowCount(), 250000);
    QCOMPARE(w.statusLabelRowsCount->text(), QStringLiteral("记录数:250000行,共计1页"));
    QCOMPARE(w.tableWidget->item(0, 0)->text(), QStringLiteral("000000"));

    answer.change = [](QDialog *dialog) { choose(dialog, "comboBox_4", 0); }; // 10万行
    w.ui->actionpreference->trigger();
    QCOMPARE(w.pageCount, 3);
    QCOMPARE(w.currentPage, 1);
    QVERIFY(!w.ui->framePage->isHidden());
    // Back at 100000 rows a page, page 1 shows the first 100000 records.
    QCOMPARE(w.tableWidget->rowCount(), 100000);
    QCOMPARE(w.ui->pageText->text(), QStringLiteral("1"));
    QCOMPARE(w.tableWidget->item(0, 0)->text(), QStringLiteral("000000"));
}

void TestPreferences::refusedWhileBusy()
{
    MainWindow &w = *window;
    // Set by hand to make the command see a load in progress; cleared again before the test ends.
    w.loadingData = true;
    w.ui->actionpreference->trigger();
    // The dialog never opened, so no setting could change.
    QCOMPARE(answer.shown, 0);
    QCOMPARE(w.statusLabelMessage->text(), QStringLiteral("正在加载数据,请稍后再使用该功能..."));
    w.loadingData = false;
}

void TestPreferences::unsavedSettingsAreSaid_data()
{
    // An int holding a ChildRun::Setup value.
    QTest::addColumn<int>("setup"); // ChildRun::Setup
    QTest::addColumn<bool>("compression");
    QTest::addColumn<QString>("cause");
    QTest::newRow("read-only configuration folder")
        << int(ChildRun::Setup::ReadOnlyMount) << false << QStringLiteral("文件系统只读");
    QTest::newRow("full disk") << int(ChildRun::Setup::SmallDisk) << false << QStringLiteral("磁盘空间已满");
    // Nothing to copy first: the cause is found after the settings writer failed.
    QTest::newRow("full disk without the file")
        << int(ChildRun::Setup::SmallDisk) << true << QStringLiteral("磁盘空间已满");
    QTest::newRow("failing disk") << int(ChildRun::Setup::WritesFail) << false << QStringLiteral("磁盘读写错误");
    QTest::newRow("read-only, compression switched on with a file open")
        << int(ChildRun::Setup::ReadOnlyMount) << true << QStringLiteral("文件系统只读");
}

// A preference applied while Setting.ini cannot be written takes effect, and the
// user is told that it will be gone at the next start, and why: in the status bar
// why first and what it means last (a message the command gives anyway between
// them), both drawn in a window of the usual size at the normal font, where the
// bar leaves out the middle of a long line; and whole in a box, with the file.
void TestPreferences::unsavedSettingsAreSaid()
{
    QFETCH(int, setup);
    QFETCH(bool, compression);
    QFETCH(QString, cause);
    MainWindow &w = *window;
    // On the small disk, where it has no file: the page size.
    const bool smallDisk = ChildRun::Setup(setup) == ChildRun::Setup::SmallDisk;
    // On the small disk with the compression row, the file is not put back, so the settings writer
    // has nothing to copy first.
    const bool restore = !(smallDisk && compression);
    compression = compression && !smallDisk;
    if (compression) {
        openOfd({kRecWithMemo, kRecWithoutMemo});
        QCOMPARE(w.currentOpenFileType, 1);
    }
    // The folder path without its trailing separator, as the child and QDir take it.
    const QString folder = fixture->configPath().chopped(1);
    // Read in this process before the child runs; the end of the test compares the file against
    // it.
    const QByteArray before = readAll(settingsPath());
    // Index 2 sets compression to level 1 or page size to 500000 rows, both checked by the child's
    // exit code.
    answer.change = [compression](QDialog *dialog) { choose(dialog, compression ? "comboBox" : "comboBox_4", 2); };
    // Runs the lambda in a child process on the given setup; it returns 0 on success, 1 if the
    // setting was not in force, and 2 to 6 for the step that failed; text receives the status
    // message.
    const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup(setup), folder, [&](QString *text) {
        if (smallDisk) {
            // The small disk hides the folder: the file is put back, then the disk filled.
            QFile copy(settingsPath());
            // Any short write or failed flush ends the child with code 2, before the disk is
            // filled.
            if (restore && (!copy.open(QIODevice::WriteOnly) || copy.write(before) != before.size() || !copy.flush()))
                return 2;
            copy.close();
            QFile fill(folder + QStringLiteral("/fill"));
            if (!fill.open(QIODevice::WriteOnly))
                return 3;
            const QByteArray block(4096, 'x');
            // Writes 4096-byte blocks until a write or flush falls short, leaving no room for the
            // settings writer.
            while (fill.write(block) == block.size() && fill.flush()) {
            }
        }
        // The window is shown at a fixed size so the drawn status bar cuts its message the same
        // way each run.
        w.resize(1000, 700);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return 4;
        w.ui->actionpreference->trigger();
        *text = w.statusLabelMessage->text();
        // Exactly one box must have been shown, with the full status text followed by a CRLF and
        // the settings file path.
        if (answer.boxes != QStringList{*text + QStringLiteral("\r\n设置文件:") + settingsPath()})
            return 5;
        // Events are processed so the label is drawn with its new text before the drawn text is
        // read.
        QApplication::processEvents();
        // Only the text drawn inside the label's rectangle counts, so both the cause at the start
        // and the closing words at the end must be visible.
        const QString drawn = DrawnText::within(DrawnText::of(w.statusLabelMessage), w.statusLabelMessage->rect());
        if (!drawn.contains(cause) || !drawn.endsWith(QStringLiteral("下次启动将恢复原设置")))
            return 6;
        // Code 0 only if the applied preference is in force even though it could not be saved.
        return compression ? (w.compressLevel == 1 ? 0 : 1) : (w.defaultPageSizeType == 2 ? 0 : 1);
    });
    // Setups that cannot be created on this machine skip the row instead of failing it.
    if (!child.ran)
        QSKIP("no child process could be set up for this case here");
    QCOMPARE(child.code, 0);
    // The cause goes in the brackets, and the reload message sits between cause and ending only
    // when compression was switched with a file open.
    QCOMPARE(child.text, QStringLiteral("首选项已生效但未能保存(%1)%2,下次启动将恢复原设置")
                             .arg(cause, compression ? QStringLiteral(";打开或者关闭压缩功能,已重载文件...") : QString()));
    QCOMPARE(readAll(settingsPath()), before);
    // Only Setting.ini matches, so a failed save leaves no other file with Setting in its name in
    // the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("Setting")),
             QStringList{QStringLiteral("Setting.ini")});
}

QTEST_MAIN(TestPreferences)
#include "tst_gui_preferences.moc"
