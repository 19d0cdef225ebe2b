// Opening a file from a zip archive through the main window (chooser, extraction
// job, re-opening the extracted file), and the chooser's own behaviour.
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QDropEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QLoggingCategory>
#include <QtTest>

#include "fixtures/zip/zipbuilder.h"
#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"
#include "frame/modalrunner.h"
#include "frame/msgtoast.h"
#include "loading/dialogchoosefilefromzip.h"
#include "model/utils.h"
#include "support/heldpool.h"
#include "support/windowfixture.h"

using TestZip::Entry;

namespace {

// Name of the sample file under the source tree's samples folder; the tests use it as an archive
// entry name and as the name they expect the extracted file to have.
const QString SampleName = QStringLiteral("OFD_001_98_20240102_01.TXT");
// Compared with the extracted file's last-modified time in opensChosenEntry, so extraction is
// expected to give the written file this entry time, not the time it was written.
const QDateTime EntryTime(QDate(2023, 5, 6), QTime(7, 8, 10));

// Returns an empty array if the sample cannot be opened; initTestCase rejects that case, so each
// test can put the bytes into archives without checking them.
QByteArray sample()
{
    QFile file(QStringLiteral(TAV_SOURCE_DIR "/samples/") + SampleName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects one column's text for every row of the chooser's list (column 0 holds row numbers, 1
// the names, 2 the sizes). It relies on every cell having an item, because a missing item would be
// dereferenced.
QStringList tableColumn(DialogChooseFileFromZip *dialog, int column)
{
    auto *table = dialog->findChild<QTableWidget *>("tableWidget");
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// Reads the dialog's hint line, the QLabel named "label", which the chooser rewrites as the
// selection and the extract-all box change.
QString labelText(QDialog *dialog)
{
    return dialog->findChild<QLabel *>("label")->text();
}

// Lists every file below root, recursively and including hidden ones, as paths relative to root.
// Folders themselves never appear, and a root that does not exist gives an empty list. Sorting
// makes comparisons independent of the order the iterator walks in.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Builds a stored, uncompressed entry whose data is the single byte "x" but whose size field is
// set to claimedSize. This lets the chooser's size limits be tested at the gigabyte boundary
// without writing a gigabyte.
Entry sized(const QByteArray &name, qint64 claimedSize)
{
    Entry e = Entry::file(name, "x");
    e.deflate = false;
    e.claimedSize = claimedSize;
    return e;
}

} // namespace

// Reaches the window's protected drop handler.
struct DropAccess : MainWindow
{
    using MainWindow::dropEvent;
};

// Drives the main window through each road into a zip archive (typed path, open dialog, drop,
// pending file), then tests the chooser dialog on its own by constructing it directly on an
// archive.
class TestGuiZip : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test, and fails every test if the sample cannot be read.
    void initTestCase();
    // Runs before each test and gives it a fresh temporary folder and a freshly built, hidden main
    // window.
    void init();
    // Destroys the window before the temporary folder, so the folder that holds the window's open
    // file still exists while the window goes away.
    void cleanup();

    void opensChosenEntry();
    void openCommandKeepsBusyUntilExtracted_data();
    void openCommandKeepsBusyUntilExtracted();
    void extractAllReportsProgress();
    void entriesShownAlikeOpenTheirOwnFile_data();
    void entriesShownAlikeOpenTheirOwnFile();
    void reopeningKeepsSavedEdits_data();
    void reopeningKeepsSavedEdits();
    void escapeStopsTheExtraction();
    void nothingChosen_data();
    void nothingChosen();
    void noChooser_data();
    void noChooser();
    void failedExtraction_data();
    void failedExtraction();

    void chooserEntrySizeLimit_data();
    void chooserEntrySizeLimit();
    void chooserExtractAllLimit_data();
    void chooserExtractAllLimit();
    void chooserNothingListed();
    void chooserCodecAndHints();
    void chooserNamesOneMarkedName();
    void chooserMarksUndecodableNamesInEveryCodec_data();
    void chooserMarksUndecodableNamesInEveryCodec();
    void chooserSearch_data();
    void chooserSearch();
    void chooserEnterKey_data();
    void chooserEnterKey();
    void chooserHintShownWhole_data();
    void chooserHintShownWhole();

private:
    // Opens the archive through the road (an empty path: the pending file, as the
    // timer opens it); the handler answers the chooser.
    void openArchive(const QString &path, std::function<void(DialogChooseFileFromZip *)> answer);
    // Text of the window's status-bar label; most checks read the outcome of a load or an
    // extraction from it.
    QString message() const;

    // Holds the archives and, beside them, the extraction folder the window creates. Because it is
    // rebuilt for each test, files extracted or placed in the way never carry over between tests.
    std::unique_ptr<QTemporaryDir> dataDir;
    // Owns the window; w points into it and is valid only until cleanup resets both.
    std::unique_ptr<WindowFixture> window;
    MainWindow *w = nullptr;
    // Counts the choosers the openArchive handler has seen, so a test can tell a road that never
    // showed the chooser (0) from one that did.
    int choosers = 0;
    // Title of the last chooser seen, checked by opensChosenEntry.
    QString chooserTitle;
};

void TestGuiZip::initTestCase()
{
    // Every test puts these bytes into archives, so an unreadable sample would make each later
    // failure misleading.
    QVERIFY(!sample().isEmpty());
}

void TestGuiZip::init()
{
    // A new folder for each test keeps extraction folders, edited files and blocking files from
    // one test out of the next.
    dataDir.reset(new QTemporaryDir);
    QVERIFY(dataDir->isValid());
    WindowFixture::Options options;
    options.shippedConfig = true; // the sample inside the archives is read with the shipped layouts
    options.show = false;
    // rebuild replaces any window left in the fixture and returns the new one, or null on failure,
    // which the next check catches.
    w = WindowFixture::rebuild(window, options);
    QVERIFY(w);
    // Opening an archive before the configuration has loaded would parse the extracted sample
    // without its layouts.
    QVERIFY(w->configLoadFinished);
    // Both are written only by the openArchive handler and must start empty for each test's counts
    // to mean anything.
    choosers = 0;
    chooserTitle.clear();
}

void TestGuiZip::cleanup()
{
    window.reset();
    w = nullptr;
    dataDir.reset();
}

QString TestGuiZip::message() const
{
    // Reads the label directly, so the value is whatever the last status update wrote, even while
    // a job runs.
    return w->statusLabelMessage->text();
}

void TestGuiZip::openArchive(const QString &path, std::function<void(DialogChooseFileFromZip *)> answer)
{
    // The handler receives every modal dialog the window opens. Only choosers are counted and
    // passed to answer, and every dialog is given Accepted as its result, so what the chooser
    // decides depends on what answer clicks in it.
    ModalRunner::setDialogHandler([this, answer](QDialog *dialog) {
        if (auto *chooser = qobject_cast<DialogChooseFileFromZip *>(dialog)) {
            ++choosers;
            chooserTitle = chooser->windowTitle();
            answer(chooser);
        }
        return int(QDialog::Accepted);
    });
    // The pending path was recorded earlier, for example by a drop, and the timer slot is called
    // here directly so that no time has to pass.
    if (path.isEmpty()) {
        // The pending file, as the timer opens it.
        w->loadFileOnWindowisOpenOrDragEnter();
        // Return here so that initFile does not also run for the same archive.
        return;
    }
    // loadingData is raised only for the call, the way a window command raises it around initFile;
    // the extraction job started by the call may still be running after it is lowered.
    w->loadingData = true;
    w->initFile(path, false, false, false);
    w->loadingData = false;
}

// The archive holds macOS metadata and a .DS_Store beside the sample, and the chooser must list
// only the sample.
void TestGuiZip::opensChosenEntry()
{
    const QString archive = dataDir->filePath("bundle.zip");
    // TestZip::write takes a list of entries to build an archive, or plain bytes to write an
    // ordinary file, as later tests use it.
    QVERIFY(TestZip::write(archive, { Entry::file("__MACOSX/a/._" + SampleName.toLatin1(), "mac"),
                                      Entry::file("a/.DS_Store", "ds"),
                                      Entry::file("a/" + SampleName.toLatin1(), sample()) }));
    QStringList rows;
    QString hint;
    openArchive(archive, [&](DialogChooseFileFromZip *chooser) {
        rows = tableColumn(chooser, 1);
        hint = labelText(chooser);
        // The OK button must be enabled while a valid entry is selected; the click confirms the
        // first row, which is selected by default.
        QVERIFY(chooser->findChild<QPushButton *>("pushButton")->isEnabled());
        chooser->findChild<QPushButton *>("pushButton")->click();
    });
    QCOMPARE(choosers, 1);
    QCOMPARE(chooserTitle,
             QStringLiteral("从压缩包[bundle.zip]中选择需要解析的文件(不支持带密码或加密压缩包/超大压缩包)"));
    QCOMPARE(rows, QStringList{ "a/" + SampleName });
    QCOMPARE(hint, QStringLiteral("在压缩包所在目录自动创建文件夹解压你选择的文件然后开始解析"));

    // The job runs: the window refuses commands until it ends.
    QVERIFY(w->taskRunning);
    QCOMPARE(w->currentOpenFileType, int(FileType::NoFile));
    // A true result here means the window refuses the next command because a task is running.
    QVERIFY(w->updateOrBlcokCheck());
    QCOMPARE(message(), QStringLiteral("正在解压缩文件,请耐心等待解压完成后再进行其他操作...(按Esc键可取消)"));

    // QTRY polls while processing events, so the job's completion signal can reach the window; it
    // gives up after ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!w->taskRunning, 10000);
    // The entry goes into a folder named after the archive without its extension, inside the fixed
    // extraction folder beside the archive, keeping the entry's own folders (a/).
    const QString extracted = dataDir->filePath("Tavrello自动解压/bundle/a/" + SampleName);
    QCOMPARE(w->currentOpenFilePath, extracted);
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    QVERIFY(w->fileFromZip);
    QVERIFY(!w->fileContentList.isEmpty());
    QVERIFY2(message().startsWith("文件解析完毕!成功读取记录"), qPrintable(message()));
    QCOMPARE(w->zipFilePath, archive);
    QCOMPARE(w->zipFileName, QStringLiteral("bundle.zip"));
    QCOMPARE(w->zipFileEntryPath, "a/" + SampleName);
    QCOMPARE(QFileInfo(extracted).lastModified(), EntryTime);
    // Only the chosen entry is written, so neither metadata file is extracted with it.
    QCOMPARE(filesBelow(dataDir->filePath("Tavrello自动解压")), QStringList{ "bundle/a/" + SampleName });

    // F5 keeps the link to the archive; opening another file drops it.
    w->on_actionsss_triggered();
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    QVERIFY(w->fileFromZip);
    const QString plain = dataDir->filePath(SampleName);
    // A plain copy of the sample outside the extraction folder, used to show that opening it ends
    // the link to the archive.
    QVERIFY(TestZip::write(plain, sample()));
    w->initFile(plain, false, false, false);
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    QVERIFY(!w->fileFromZip);
}

void TestGuiZip::openCommandKeepsBusyUntilExtracted_data()
{
    // Two roads into the same archive: the path box with Return, and the open-file dialog, whose
    // result the file handler supplies.
    QTest::addColumn<bool>("fromPathBox");
    QTest::newRow("path box") << true;
    QTest::newRow("open dialog") << false;
}

void TestGuiZip::openCommandKeepsBusyUntilExtracted()
{
    // The command is busy itself and ends before the job does: the job keeps the
    // window busy until its end has opened the extracted file.
    QFETCH(bool, fromPathBox);
    const QString archive = dataDir->filePath("bundle.zip");
    QVERIFY(TestZip::write(archive, { Entry::file("a/" + SampleName.toLatin1(), sample()) }));
    // This handler only confirms the chooser and counts nothing, because choosers is not checked
    // here.
    ModalRunner::setDialogHandler([](QDialog *dialog) {
        if (auto *chooser = qobject_cast<DialogChooseFileFromZip *>(dialog))
            chooser->findChild<QPushButton *>("pushButton")->click();
        return int(QDialog::Accepted);
    });
    if (fromPathBox) {
        // Typing the path and pressing Return in the box is the whole path-box road; the slot is
        // called directly.
        w->ui->currentOpenFilePathLineText->setText(archive);
        w->on_currentOpenFilePathLineText_returnPressed();
    } else {
        // The file handler stands in for the open-file dialog and returns the archive as the only
        // file chosen.
        ModalRunner::setFileHandler([&](const QString &) { return QStringList{ archive }; });
        w->on_fileOpen_triggered();
    }
    // The command has already ended, so loadingData is false while taskRunning still keeps the
    // window busy.
    QVERIFY(!w->loadingData);
    QVERIFY(w->taskRunning);
    QVERIFY(w->updateOrBlcokCheck());
    QCOMPARE(message(), QStringLiteral("正在解压缩文件,请耐心等待解压完成后再进行其他操作...(按Esc键可取消)"));

    QTRY_VERIFY_WITH_TIMEOUT(!w->taskRunning, 10000);
    QVERIFY(!w->loadingData);
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    QVERIFY(w->fileFromZip);
    // Once the job has opened the extracted file, commands are accepted again.
    QVERIFY(!w->updateOrBlcokCheck());
}

void TestGuiZip::extractAllReportsProgress()
{
    const QString archive = dataDir->filePath("all.zip");
    // Of the four entries only three are listed, because the metadata entry is dropped; in list
    // order they are readme.txt, the sample and docs/notes.txt.
    QVERIFY(TestZip::write(archive, { Entry::file("readme.txt", "read me"), Entry::file(SampleName.toLatin1(), sample()),
                                      Entry::file("__MACOSX/._readme.txt", "mac"),
                                      Entry::file("docs/notes.txt", "notes") }));
    QStringList progress;
    // Each report copies the status text at the moment the signal arrives, so the list shows what
    // a user would have seen.
    connect(w, &MainWindow::signals_update_zip_extract_status, this,
            [&]() { progress << message(); });
    QString hint;
    openArchive(archive, [&](DialogChooseFileFromZip *chooser) {
        // Row 1 of the three listed rows is the sample, which is why zipFileEntryPath is the bare
        // sample name below.
        chooser->findChild<QTableWidget *>("tableWidget")->setCurrentCell(1, 0);
        chooser->findChild<QCheckBox *>("checkBox")->setChecked(true);
        hint = labelText(chooser);
        chooser->findChild<QPushButton *>("pushButton")->click();
    });
    QCOMPARE(hint, QStringLiteral("在压缩包所在目录自动创建文件夹解压列出的所有文件然后开始解析你选择的文件"));
    // The extract-all choice is already recorded on the window when openArchive returns, before
    // the job ends.
    QVERIFY(w->zipExtractAll);
    QTRY_VERIFY_WITH_TIMEOUT(!w->taskRunning, 10000);
    // Reports come at most ten times a second, the first at once; each reads the
    // counter when it runs, so the job may be further on by then.
    QVERIFY(!progress.isEmpty() && progress.size() <= 3);
    // The first report gives a total of three files, the listed entries without the metadata
    // entry.
    QVERIFY(progress.first().startsWith("正在解压文件,共计3个,已完成解压"));
    QVERIFY(progress.first().endsWith("个,请耐心等待...(按Esc键可取消)"));
    // All three listed entries are extracted and the metadata entry is not, while only the chosen
    // sample is opened.
    QCOMPARE(filesBelow(dataDir->filePath("Tavrello自动解压/all")),
             (QStringList{ SampleName, "docs/notes.txt", "readme.txt" }));
    QCOMPARE(w->zipFileEntryPath, SampleName);
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
}

void TestGuiZip::entriesShownAlikeOpenTheirOwnFile_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("extractAll");
    QTest::newRow("first") << 0 << false;
    QTest::newRow("second") << 1 << false;
    QTest::newRow("second, extract all") << 1 << true;
}

void TestGuiZip::entriesShownAlikeOpenTheirOwnFile()
{
    // Two folders named in GBK without the UTF-8 flag show alike with the system
    // codec (UTF-8 here); the entry chosen is the entry opened.
    QFETCH(int, chosen);
    QFETCH(bool, extractAll);
    // The two folder names are encoded with this codec and stored without the UTF-8 flag, so the
    // chooser's default system codec cannot decode them.
    QTextCodec *gbk = QTextCodec::codecForName("GB18030");
    QByteArray second = sample();
    // The byte four before the last end marker is switched between '8' and '9'. The second entry
    // then differs from the first in content but not in size, so the opened file's bytes show
    // which entry was extracted.
    const int at = second.lastIndexOf("OFDCFEND") - 4;
    second[at] = second.at(at) == '9' ? '8' : '9';
    const QList<QByteArray> data{ sample(), second };
    const QString archive = dataDir->filePath("gbk.zip");
    QVERIFY(TestZip::write(archive, { Entry::file(gbk->fromUnicode("中文/" + SampleName), data.at(0)),
                                      Entry::file(gbk->fromUnicode("文中/" + SampleName), data.at(1)) }));
    QStringList rows;
    openArchive(archive, [&](DialogChooseFileFromZip *chooser) {
        rows = tableColumn(chooser, 1);
        chooser->findChild<QTableWidget *>("tableWidget")->setCurrentCell(chosen, 1);
        chooser->findChild<QCheckBox *>("checkBox")->setChecked(extractAll);
        chooser->findChild<QPushButton *>("pushButton")->click();
    });
    // Under UTF-8 each folder name becomes the same four replacement characters, so both rows show
    // exactly this text.
    const QString shown = QString(4, QChar::ReplacementCharacter) + "/" + SampleName;
    QCOMPARE(rows, (QStringList{ shown, shown }));
    QTRY_VERIFY_WITH_TIMEOUT(!w->taskRunning, 10000);

    const QString folder = dataDir->filePath("Tavrello自动解压/gbk/");
    // The second entry would land on the same path as the first, so it is written under the name
    // without its four-character extension plus "(2).TXT".
    const QStringList files{ shown, QString(4, QChar::ReplacementCharacter) + "/" + SampleName.chopped(4) + "(2).TXT" };
    // The chosen row decides both the path opened and, through the bytes read next, which entry's
    // data is in it.
    QCOMPARE(w->currentOpenFilePath, folder + files.at(chosen));
    QFile opened(w->currentOpenFilePath);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(opened.readAll(), data.at(chosen));
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    QVERIFY(w->fileFromZip);
    // With extract all both entries are written, under their two distinct names; otherwise only
    // the chosen one is.
    QStringList written = extractAll ? files : QStringList{ files.at(chosen) };
    written.sort();
    QCOMPARE(filesBelow(folder), written);
    // The status bar says which file the entry became when it is not the name shown,
    // then what the load said.
    const QString note =
        QStringLiteral("压缩包中有多个文件的文件名显示相同,你选择的第2个文件已解压为[%1]|").arg(files.at(1));
    // The note that names the renamed file appears only when the second entry is chosen; choosing
    // the first opens the name shown, and only the load result follows.
    QVERIFY2(message().startsWith((chosen == 1 ? note : QString()) + "文件解析完毕!成功读取记录"), qPrintable(message()));
}

void TestGuiZip::reopeningKeepsSavedEdits_data()
{
    QTest::addColumn<bool>("extractAll");
    // "enter" presses Return on the tip, which the window must treat as its default answer.
    QTest::addColumn<QString>("answer"); // "yes", "no", "enter" (the default answer)
    QTest::addColumn<bool>("replaced");

    QTest::newRow("no keeps the edit") << false << "no" << false;
    QTest::newRow("Enter keeps the edit") << false << "enter" << false;
    QTest::newRow("yes replaces it") << false << "yes" << true;
    QTest::newRow("extract all, no") << true << "no" << false;
    QTest::newRow("extract all, yes") << true << "yes" << true;
}

void TestGuiZip::reopeningKeepsSavedEdits()
{
    // A file opened from a zip, edited and saved lives in the extraction folder; the
    // same archive opened again must not write over it without asking.
    QFETCH(bool, extractAll);
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    const QString archive = dataDir->filePath("bundle.zip");
    QVERIFY(TestZip::write(archive, { Entry::file("a/" + SampleName.toLatin1(), sample()),
                                      Entry::file("notes.txt", "notes") }));
    QStringList questions;
    QStringList statusWhileAsked;
    // One handler answers both dialogs: the chooser with the row's extract-all setting and OK, the
    // question with the row's answer. The question text and the status text at the moment of
    // asking are recorded for the checks below.
    ModalRunner::setDialogHandler([&](QDialog *dialog) {
        if (auto *chooser = qobject_cast<DialogChooseFileFromZip *>(dialog)) {
            chooser->findChild<QCheckBox *>("checkBox")->setChecked(extractAll);
            chooser->findChild<QPushButton *>("pushButton")->click();
        } else if (auto *tip = qobject_cast<DialogMyTip *>(dialog)) {
            questions << tip->findChild<QLabel *>("label")->text();
            statusWhileAsked << message();
            // For "enter" the tip is shown so that it has a focus widget to receive the key. If
            // Return leaves it open, it is rejected, which the checks then count as keeping the
            // edit.
            if (answer == "enter") {
                tip->show();
                QTest::keyClick(tip->focusWidget() ? tip->focusWidget() : tip, Qt::Key_Return);
                if (tip->isVisible())
                    tip->reject();
            } else {
                tip->findChild<QPushButton *>(answer == "yes" ? "pushButton" : "pushButton_2")->click();
            }
            // Returning the tip's own result lets the window act on the answer given, unlike the
            // Accepted returned for other dialogs.
            return tip->result();
        }
        return int(QDialog::Accepted);
    });
    // Each open waits for the job to end, so the next step sees the outcome of this one.
    auto open = [&]() {
        w->loadingData = true;
        w->initFile(archive, false, false, false);
        w->loadingData = false;
        QTRY_VERIFY_WITH_TIMEOUT(!w->taskRunning, 10000);
    };
    open();
    const QString extracted = dataDir->filePath("Tavrello自动解压/bundle/a/" + SampleName);
    const QString notes = dataDir->filePath("Tavrello自动解压/bundle/notes.txt");
    QCOMPARE(w->currentOpenFilePath, extracted);
    // The first open finds an empty extraction folder, so there is nothing to replace and nothing
    // is asked.
    QVERIFY(questions.isEmpty());

    // Opened again unchanged: nothing to ask.
    open();
    QVERIFY(questions.isEmpty());
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));

    // A saved edit of the same size (one byte of the last record), and, extracted
    // with the rest, another file edited.
    QByteArray edited = sample();
    const int at = edited.lastIndexOf("OFDCFEND") - 4;
    // Guards against the chosen byte being a line break, so that the edit keeps the file's size
    // and line layout.
    QVERIFY(at > 0 && edited.at(at) != '\r' && edited.at(at) != '\n');
    edited[at] = edited.at(at) == '9' ? '8' : '9';
    QVERIFY(TestZip::write(extracted, edited));
    // When only the chosen entry is extracted, notes.txt exists in the folder only because of this
    // write, and the question must leave it out.
    QVERIFY(TestZip::write(notes, QByteArray("my notes, longer")));
    open();
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().contains("a/" + SampleName), qPrintable(questions.first()));
    QCOMPARE(questions.first().contains("notes.txt"), extractAll);
    // Nothing was written while the question is up, and the status bar says what it waits for.
    QCOMPARE(statusWhileAsked,
             QStringList{ QStringLiteral("解压目录中已有%1个文件和压缩包中的文件不一样,请选择是否替换...")
                              .arg(extractAll ? 2 : 1) });
    QFile file(extracted);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // "yes" restores the archive's bytes; "no" and Enter leave the saved edit in place.
    QCOMPARE(file.readAll(), replaced ? sample() : edited);
    QFile other(notes);
    QVERIFY(other.open(QIODevice::ReadOnly));
    // notes.txt returns to the archive's "notes" only when the question covered it and was
    // answered yes.
    QCOMPARE(other.readAll(), QByteArray(replaced && extractAll ? "notes" : "my notes, longer"));
    // Either way the chosen file is opened, as it now stands.
    QCOMPARE(w->currentOpenFilePath, extracted);
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    QVERIFY(w->fileFromZip);
    QVERIFY(!w->taskRunning);
    QVERIFY2(message().startsWith("文件解析完毕!成功读取记录"), qPrintable(message()));
}

void TestGuiZip::escapeStopsTheExtraction()
{
    const QString archive = dataDir->filePath("stopped.zip");
    QVERIFY(TestZip::write(archive, { Entry::file(SampleName.toLatin1(), sample()) }));
    // The pool is held, so the job waits until the key is in.
    HeldPool pool;
    openArchive(archive, [](DialogChooseFileFromZip *chooser) {
        chooser->findChild<QPushButton *>("pushButton")->click();
    });
    QVERIFY(w->taskRunning);
    // The window must be shown for the key click to reach it.
    w->show();
    // The debug line is printed only when the task category is enabled on the next line;
    // ignoreMessage both expects it and keeps it out of the output.
    QTest::ignoreMessage(QtDebugMsg, "用户按Esc键终止任务");
    QLoggingCategory::setFilterRules(QStringLiteral("tavrello.task.debug=true"));
    QTest::keyClick(w, Qt::Key_Escape);
    // Escape only asks the job to stop; the status says it is cancelling until the job has ended.
    QCOMPARE(message(), QStringLiteral("正在取消解压..."));
    pool.release();
    QTRY_VERIFY_WITH_TIMEOUT(!w->taskRunning, 10000);
    // Empty rules put the logging filters back, so other tests do not print task debug output.
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(message(), QStringLiteral("已取消解压..."));
    QCOMPARE(w->currentOpenFileType, int(FileType::NoFile));
    QVERIFY(w->zipFilePath.isEmpty());
    // Nothing extracted, nothing half-written.
    QCOMPARE(filesBelow(dataDir->filePath("Tavrello自动解压")), QStringList());
}

void TestGuiZip::nothingChosen_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("dropped"); // dropped on the window, else typed into the path box
    // Six rows in all: the two roads, each with the three ways of declining.
    for (const bool dropped : { false, true }) {
        const char *road = dropped ? "dropped, " : "path box, ";
        QTest::newRow(qPrintable(road + QStringLiteral("cancel button"))) << "cancel" << dropped;
        QTest::newRow(qPrintable(road + QStringLiteral("window closed"))) << "close" << dropped;
        QTest::newRow(qPrintable(road + QStringLiteral("escape"))) << "reject" << dropped;
    }
}

void TestGuiZip::nothingChosen()
{
    QFETCH(QString, how);
    QFETCH(bool, dropped);
    // Declining leaves the open file as it was, as declining any other open does.
    const QString plain = dataDir->filePath(SampleName);
    QVERIFY(TestZip::write(plain, sample()));
    w->initFile(plain, false, false, false);
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    const QString title = w->windowTitle();
    const int records = w->fileContentList.size();
    const int rows = w->tableWidget->rowCount();
    QVERIFY(records > 0 && rows > 0);

    const QString archive = dataDir->filePath("bundle.zip");
    QVERIFY(TestZip::write(archive, { Entry::file("a.txt", "a") }));
    // The extract-all box is ticked before declining, so the check that zipExtractAll is cleared
    // shows the choice is dropped along with the rest.
    const auto decline = [&](DialogChooseFileFromZip *chooser) {
        chooser->findChild<QCheckBox *>("checkBox")->setChecked(true);
        if (how == "cancel")
            chooser->findChild<QPushButton *>("pushButton_2")->click();
        else if (how == "close")
            chooser->close();
        else
            chooser->reject();
    };
    if (dropped) {
        // The drop carries the archive as a local file URL; the protected handler is reached
        // through DropAccess and only records the path as pending.
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(archive) });
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        (w->*(&DropAccess::dropEvent))(&event);
        QCOMPARE(w->pendingOpenFilePath, archive);
        // An empty path runs the pending file, the way the timer slot would after the drop.
        openArchive(QString(), decline);
    } else {
        // Typed into the path box: afterwards the box names the open file again.
        w->ui->currentOpenFilePathLineText->setText(archive);
        openArchive(archive, decline);
    }
    QCOMPARE(choosers, 1);
    QCOMPARE(message(), QStringLiteral("没有从压缩包中选择需要解析的文件,放弃解析..."));
    QVERIFY(w->zipFilePath.isEmpty());
    QVERIFY(w->zipExtractDir.isEmpty());
    QVERIFY(!w->zipExtractAll);
    QVERIFY(!w->taskRunning);
    QCOMPARE(w->currentOpenFileType, int(FileType::OfdFile));
    QCOMPARE(w->currentOpenFilePath, plain);
    // The path box held the archive's path when the chooser was declined, and must show the open
    // file again.
    QCOMPARE(w->ui->currentOpenFilePathLineText->text(), plain);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->fileContentList.size(), records);
    QCOMPARE(w->tableWidget->rowCount(), rows);
    // Declining happens before any job starts, so the extraction folder is never created.
    QVERIFY(!QFileInfo::exists(dataDir->filePath("Tavrello自动解压")));
}

void TestGuiZip::noChooser_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // No file in the archive: the road ends without a message of its own.
    QTest::newRow("folders only") << "folders" << "";
    QTest::newRow("empty archive") << "empty" << "";
    QTest::newRow("not a zip") << "text" << "无法读取zip文件[%1],请重试...";
    // For "missing" nothing is written, so the archive path names no file.
    QTest::newRow("missing") << "missing" << "无法打开zip文件[%1],请重试...";
}

void TestGuiZip::noChooser()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString archive = dataDir->filePath("bundle.zip");
    if (kind == "folders")
        QVERIFY(TestZip::write(archive, { Entry::dir("a/"), Entry::dir("a/b/") }));
    else if (kind == "empty")
        QVERIFY(TestZip::write(archive, QList<Entry>()));
    else if (kind == "text")
        QVERIFY(TestZip::write(archive, QByteArray("OFDCFDAT\r\n").repeated(10)));
    // The answer does nothing, since the chooser must not appear at all.
    openArchive(archive, [](DialogChooseFileFromZip *) {});
    QCOMPARE(choosers, 0);
    // An empty expected message is compared as it is; the others get the archive path substituted.
    QCOMPARE(this->message(), message.isEmpty() ? message : message.arg(archive));
    QCOMPARE(w->currentOpenFileType, int(FileType::NoFile));
    QVERIFY(!w->taskRunning);
    // No job was queued in the pool either, not just no task flagged.
    QVERIFY(!w->poolJobRunning());
}

void TestGuiZip::failedExtraction_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("wrongCrc");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("inTheWay"); // a file put in the extraction folder first
    // The entry is written with a CRC that does not match its data, so reading it back fails.
    QTest::newRow("damaged entry") << QByteArray("x.txt") << true
                                   << "从压缩包中提取[x.txt]失败,可能是不支持的压缩算法(非Deflate算法)/文件不完整/"
                                      "加密压缩,请重试或者使用系统解压缩工具解压..."
                                   << QString();
    // A relative name that climbs out of the extraction folder must be refused before anything is
    // written.
    QTest::newRow("name outside the folder") << QByteArray("../x.txt") << false
                                             << "压缩包中的文件路径[../x.txt]指向解压目录之外,为安全起见拒绝解压..."
                                             << QString();
    // A file saved where the entry needs a folder (an older archive of the name held
    // a file "data") is kept, and the window says why nothing opens.
    QTest::newRow("file where a folder goes")
        << QByteArray("data/x.txt") << false
        << "解压目录中[%dir/Tavrello自动解压/bundle/data]处已有同名文件,无法创建同名文件夹,请移走或改名该文件后重试..."
        << "Tavrello自动解压/bundle/data";
}

// Every failure row must leave the window with no file open, no archive state, and no extracted
// file on disk.
void TestGuiZip::failedExtraction()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, wrongCrc);
    QFETCH(QString, message);
    QFETCH(QString, inTheWay);
    const QString archive = dataDir->filePath("bundle.zip");
    // The same small data in each case; only the name, the CRC and the blocking file differ
    // between rows.
    Entry entry = Entry::file(name, "some data");
    entry.wrongCrc = wrongCrc;
    QVERIFY(TestZip::write(archive, { entry }));
    if (!inTheWay.isEmpty()) {
        // The parent folder is created and then a plain file is written where the entry needs a
        // folder named data.
        QVERIFY(QDir().mkpath(QFileInfo(dataDir->filePath(inTheWay)).path()));
        QVERIFY(TestZip::write(dataDir->filePath(inTheWay), QByteArray("my edits")));
    }
    openArchive(archive, [](DialogChooseFileFromZip *chooser) {
        chooser->findChild<QPushButton *>("pushButton")->click();
    });
    QVERIFY(w->taskRunning);
    QTRY_VERIFY_WITH_TIMEOUT(!w->taskRunning, 10000);
    // %dir in the expected text stands for the temporary folder's path, which is known only at run
    // time.
    QCOMPARE(this->message(), QString(message).replace("%dir", dataDir->path()));
    QCOMPARE(w->currentOpenFileType, int(FileType::NoFile));
    QVERIFY(!w->fileFromZip);
    QVERIFY(w->zipFilePath.isEmpty());
    QVERIFY(w->zipFileEntryPath.isEmpty());
    QVERIFY(w->zipExtractDir.isEmpty());
    QStringList files{ "bundle.zip" };
    if (!inTheWay.isEmpty()) {
        files << inTheWay;
        QFile kept(dataDir->filePath(inTheWay));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("my edits"));
    }
    files.sort();
    // filesBelow lists files only, so this checks that no entry was written; it does not check for
    // empty folders.
    QCOMPARE(filesBelow(dataDir->path()), files);
    // The path is left on the archive, so the F5 reload opens the archive again.
    QCOMPARE(w->currentOpenFilePath, archive); // F5 tries the archive again
}

void TestGuiZip::chooserEntrySizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    // 1 GiB is the largest entry that may be chosen; one byte more must be refused.
    QTest::newRow("exactly 1 GiB") << qint64(1073741824) << true;
    QTest::newRow("one byte more") << qint64(1073741825) << false;
}

void TestGuiZip::chooserEntrySizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    const QString archive = dataDir->filePath("big.zip");
    // small.txt is row 0 and the oversized entry row 1; sized keeps the archive tiny whatever size
    // it claims.
    QVERIFY(TestZip::write(archive, { Entry::file("small.txt", "s"), sized("big.bin", size) }));
    const QString refusal = QStringLiteral("暂不支持在工具中直接解压超过1GB的文件,请尝试使用外部解压工具解压后解析");

    // The refusal must hold for both ways of confirming, the OK button and a double-click on the
    // row.
    for (const QString &how : { "ok", "double-click" }) {
        // Constructed directly on the archive, so neither the window nor the dialog handler is
        // involved.
        DialogChooseFileFromZip chooser(archive);
        auto *table = chooser.findChild<QTableWidget *>("tableWidget");
        // Sizes are shown in MB with a thousands separator; one byte over 1 GiB still rounds to
        // the same "1,024MB".
        QCOMPARE(tableColumn(&chooser, 2), (QStringList{ "1B", "1,024MB" }));
        table->setCurrentCell(1, 1);
        QCOMPARE(chooser.getChooeseIndex(), 1);
        // The refusal already shows when the oversized row is selected, before any attempt to
        // confirm.
        QCOMPARE(labelText(&chooser) == refusal, !accepted);
        if (how == QLatin1String("ok"))
            chooser.findChild<QPushButton *>("pushButton")->click();
        else
            emit table->itemDoubleClicked(table->item(1, 1));
        QCOMPARE(chooser.getConfirm(), accepted);
        if (!accepted)
            QCOMPARE(labelText(&chooser), refusal);
    }
}

void TestGuiZip::chooserExtractAllLimit_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<bool>("allowed");
    // Each half is 512 MiB, so the total sits at 1 GiB exactly or one byte over it.
    QTest::newRow("total exactly 1 GiB") << qint64(536870912) << qint64(536870912) << true;
    QTest::newRow("total one byte more") << qint64(536870912) << qint64(536870913) << false;
}

void TestGuiZip::chooserExtractAllLimit()
{
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QFETCH(bool, allowed);
    const QString archive = dataDir->filePath("big.zip");
    QVERIFY(TestZip::write(archive, { sized("a.bin", first), sized("b.bin", second) }));
    DialogChooseFileFromZip chooser(archive);
    auto *box = chooser.findChild<QCheckBox *>("checkBox");
    // Over the total limit the extract-all box is disabled and its tooltip says why; at the limit
    // it stays enabled.
    QCOMPARE(box->isEnabled(), allowed);
    QCOMPARE(box->toolTip(), allowed ? QStringLiteral("将压缩包中的所有文件都解压出来,即使没有选中要解析该文件")
                                     : QStringLiteral("压缩包中的文件体积太大了(超过了1GB),暂不支持在工具内直接提取全部文件"));
    // Each entry on its own may still be chosen.
    chooser.findChild<QPushButton *>("pushButton")->click();
    QVERIFY(chooser.getConfirm());
}

void TestGuiZip::chooserNothingListed()
{
    const QString archive = dataDir->filePath("mac.zip");
    // Both entries are metadata that the chooser drops, so nothing remains to list.
    QVERIFY(TestZip::write(archive, { Entry::file("__MACOSX/._a.txt", "m"), Entry::file("x/.DS_Store", "d") }));
    DialogChooseFileFromZip chooser(archive);
    QCOMPARE(labelText(&chooser), QStringLiteral("没有从zip文件[%1]中读取到任何有效的文件,请重试...").arg(archive));
    QVERIFY(!chooser.findChild<QPushButton *>("pushButton")->isEnabled());
    QCOMPARE(chooser.findChild<QTableWidget *>("tableWidget")->rowCount(), 0);
    // Clicking the disabled button does nothing, so the chooser remains unconfirmed.
    chooser.findChild<QPushButton *>("pushButton")->click();
    QVERIFY(!chooser.getConfirm());
}

void TestGuiZip::chooserCodecAndHints()
{
    QTextCodec *gbk = QTextCodec::codecForName("GB18030");
    const QStringList names{ QStringLiteral("净值.txt"), QStringLiteral("份额/确认.txt") };
    const QString archive = dataDir->filePath("gbk.zip");
    QVERIFY(TestZip::write(archive, { Entry::file(gbk->fromUnicode(names.at(0)), "a"),
                                      Entry::file(gbk->fromUnicode(names.at(1)), "b") }));
    DialogChooseFileFromZip chooser(archive);
    // Names decoded with the system codec, taken before any codec change, to show later that
    // changing the codec does not rewrite them.
    const QStringList systemNames = chooser.getZipFileNameSystemCodecList();
    // The system codec here is UTF-8, so the GB18030 names are shown wrongly.
    QVERIFY(tableColumn(&chooser, 1) != names);
    // Names the codec cannot decode are marked, and the mark says what to do.
    auto *table = chooser.findChild<QTableWidget *>("tableWidget");
    const QString undecodable = QStringLiteral("文件名中有当前解码方式无法识别的字节,请尝试修改文件名解码方式");
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(table->item(row, 1)->toolTip(), undecodable);
        QCOMPARE(table->item(row, 1)->foreground().color(), QColor(Qt::red));
    }
    // The first row is selected, which hides its colour: the dialog says it in a
    // line of its own.
    auto *marked = chooser.findChild<QLabel *>("label_3");
    QVERIFY(marked);
    // The line is checked for visibility, which needs the dialog to be shown.
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QVERIFY(marked->isVisible());
    QCOMPARE(marked->text(), QStringLiteral("有2个文件的文件名中有当前解码方式无法识别的字节(红色标出,第一个是第1个文件),"
                                            "请尝试修改文件名解码方式"));
    // The line must fit inside the dialog rather than be cut off at its edge.
    QVERIFY(chooser.rect().contains(marked->geometry()));
    chooser.findChild<QTableWidget *>("tableWidget")->setCurrentCell(1, 0);
    QCOMPARE(chooser.getChooeseIndex(), 1);

    auto *combo = chooser.findChild<QComboBox *>("comboBox");
    // Index 2 is GB18030, the codec the names were written in.
    combo->setCurrentIndex(2);
    QCOMPARE(chooser.getZipFileUseCodec(), QStringLiteral("GB18030"));
    QCOMPARE(tableColumn(&chooser, 1), names);
    QCOMPARE(table->item(1, 1)->toolTip(), QString());
    QVERIFY(!marked->isVisible());
    QCOMPARE(tableColumn(&chooser, 0), (QStringList{ "1", "2" }));
    // Decoding the list again also resets the selection to the first row, even though row 1 was
    // selected before.
    QCOMPARE(chooser.getChooeseIndex(), 0);
    // The entry information holds the newly decoded names too, not only the table cells.
    QCOMPARE(chooser.getZipFileInfoList().at(1).filePath, names.at(1));
    QVERIFY(chooser.getZipFileListMdTime().contains(names.at(1)));
    // The system-codec names do not depend on the codec chosen in the combo box.
    QCOMPARE(chooser.getZipFileNameSystemCodecList(), systemNames);

    auto *box = chooser.findChild<QCheckBox *>("checkBox");
    box->setChecked(true);
    QVERIFY(chooser.getExtractAll());
    QCOMPARE(labelText(&chooser), QStringLiteral("在压缩包所在目录自动创建文件夹解压列出的所有文件然后开始解析你选择的文件"));
    box->setChecked(false);
    QVERIFY(!chooser.getExtractAll());
    QCOMPARE(labelText(&chooser), QStringLiteral("在压缩包所在目录自动创建文件夹解压你选择的文件然后开始解析"));

    combo->setCurrentIndex(1);
    QCOMPARE(chooser.getZipFileUseCodec(), QStringLiteral("UTF-8"));
    combo->setCurrentIndex(0);
    QCOMPARE(chooser.getZipFileUseCodec(), QStringLiteral("System"));
    QVERIFY(tableColumn(&chooser, 1) != names);
    QVERIFY(marked->isVisible());

    // A listing that fails afterwards leaves nothing to choose.
    QVERIFY(QFile::remove(archive));
    combo->setCurrentIndex(2);
    QCOMPARE(labelText(&chooser), QStringLiteral("无法打开zip文件[%1],请重试...").arg(archive));
    QVERIFY(chooser.getZipFileInfoList().isEmpty());
    QVERIFY(!marked->isVisible());
    chooser.findChild<QPushButton *>("pushButton")->click();
    // With nothing listed, OK leaves the chooser unconfirmed.
    QVERIFY(!chooser.getConfirm());
}

void TestGuiZip::chooserNamesOneMarkedName()
{
    // One name of another encoding among names that decode: it is named by its
    // number; an archive without such names shows no line.
    QTextCodec *gbk = QTextCodec::codecForName("GB18030");
    const QString archive = dataDir->filePath("mixed.zip");
    // Only the middle name is in GB18030, so the line names it as the second file instead of
    // counting files.
    QVERIFY(TestZip::write(archive, { Entry::file("a.txt", "a"), Entry::file(gbk->fromUnicode(QStringLiteral("净值.txt")), "b"),
                                      Entry::file("c.txt", "c") }));
    DialogChooseFileFromZip chooser(archive);
    auto *marked = chooser.findChild<QLabel *>("label_3");
    QVERIFY(marked && !marked->isHidden());
    QCOMPARE(marked->text(), QStringLiteral("第2个文件的文件名中有当前解码方式无法识别的字节(红色标出),请尝试修改文件名解码方式"));

    const QString plain = dataDir->filePath("plain.zip");
    QVERIFY(TestZip::write(plain, { Entry::file("a.txt", "a") }));
    DialogChooseFileFromZip other(plain);
    // No name fails to decode, so the line stays hidden.
    QVERIFY(other.findChild<QLabel *>("label_3")->isHidden());
}

// Every decoding the chooser offers (the system's codec, here UTF-8 or GB18030, then
// UTF-8 and GBK/GB18030) reads a name as the fields of a file are read: nothing
// dropped, one U+FFFD for each run of bytes that starts no character, and each such
// name marked red with the line under the list.
void TestGuiZip::chooserMarksUndecodableNamesInEveryCodec_data()
{
    QTest::addColumn<int>("comboIndex");
    QTest::addColumn<QByteArray>("systemCodec");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<bool>("marked");

    // One replacement character, used to build the expected decoded names.
    const QString u = QString(QChar(QChar::ReplacementCharacter));
    const QByteArray gbName = QTextCodec::codecForName("GB18030")->fromUnicode(QStringLiteral("数据/净值.txt"));
    // Each decoding is given by its combo index and the locale codec set for it, since index 0
    // decodes with the locale codec.
    const struct
    {
        const char *codec;
        int comboIndex;
        QByteArray systemCodec;
    } decodings[] = {{"system UTF-8", 0, "UTF-8"},
                     {"system GB18030", 0, "GB18030"},
                     {"UTF-8", 1, "UTF-8"},
                     {"GBK/GB18030", 2, "UTF-8"}};
    for (const auto &d : decodings) {
        // Selects which expected text and which mark each row uses.
        const bool gb = QByteArray(d.codec).contains("GB");
        // Adds one row labelled with the decoding and the case.
        auto row = [&](const char *name, const QByteArray &raw, const QString &listed, bool marked) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(d.codec), QLatin1String(name))))
                << d.comboIndex << d.systemCodec << raw << listed << marked;
        };
        // FF starts nothing in either encoding, nor does 80 in GB18030 (in UTF-8 it
        // is a stray continuation byte).
        row("FF 80 in a folder name", QByteArray("\xca\xfd\xbe\xdd\xff\x80/a.txt"),
            gb ? QStringLiteral("数据") + u + u + "/a.txt" : u + u + u + u + u + u + "/a.txt", true);
        // A lone lead byte at the end becomes one replacement character in every decoding and is
        // marked.
        row("a lead byte at the end", QByteArray("ab\x81"), "ab" + u, true);
        // In the GB decodings the two trailing bytes decode as one character, so the name is not
        // marked; in UTF-8 they become one replacement character.
        row("a UTF-8 character cut at the end", QByteArray("ab\xe4\xb8"),
            gb ? QStringLiteral("ab\u6D93") : "ab" + u, !gb);
        // CA FD BE DD 2F BE BB D6 B5 2E...: in UTF-8 only D6 B5 is a character.
        row("a GB18030 name", gbName,
            gb ? QStringLiteral("数据/净值.txt") : u + u + u + u + "/" + u + u + QStringLiteral("\u05B5.txt"), !gb);
        // E6 95 B0 E6 8D AE 2F E5 87 80 E5 80 BC 2E...: 80 and BC 2E are no GB18030.
        row("a UTF-8 name", QStringLiteral("数据/净值.txt").toUtf8(),
            gb ? QStringLiteral("鏁版嵁/鍑") + u + QStringLiteral("鍊") + u + ".txt" : QStringLiteral("数据/净值.txt"),
            gb);
    }
}

void TestGuiZip::chooserMarksUndecodableNamesInEveryCodec()
{
    QFETCH(int, comboIndex);
    QFETCH(QByteArray, systemCodec);
    QFETCH(QByteArray, raw);
    QFETCH(QString, listed);
    QFETCH(bool, marked);

    // The locale codec is process-wide, so it is saved and the scope guard puts it back even when
    // a check fails and returns early.
    QTextCodec *system = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName(systemCodec));
    const auto restore = qScopeGuard([system] { QTextCodec::setCodecForLocale(system); });

    const QString archive = dataDir->filePath("names.zip");
    // plain.txt is a control row that no decoding may mark.
    QVERIFY(TestZip::write(archive, { Entry::file("plain.txt", "a"), Entry::file(raw, "b") }));
    DialogChooseFileFromZip chooser(archive);
    chooser.findChild<QComboBox *>("comboBox")->setCurrentIndex(comboIndex);
    auto *table = chooser.findChild<QTableWidget *>("tableWidget");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, 1)->text(), listed);
    // The entry information must hold the same decoded text the table shows.
    QCOMPARE(chooser.getZipFileInfoList().at(1).filePath, listed);
    QCOMPARE(table->item(1, 1)->foreground().color() == QColor(Qt::red), marked);
    QCOMPARE(table->item(0, 1)->foreground().color() == QColor(Qt::red), false);
    auto *line = chooser.findChild<QLabel *>("label_3");
    QCOMPARE(!line->isHidden(), marked);
    if (marked)
        QCOMPARE(line->text(), QStringLiteral("第2个文件的文件名中有当前解码方式无法识别的字节(红色标出),请尝试修改文件名解码方式"));
}

void TestGuiZip::chooserSearch_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    // A found value of -1 means the search wraps without a hit and shows a toast.
    QTest::addColumn<int>("found"); // -1: nothing found, toast

    // Rows, in order: a/one.txt, b/TWO.txt, c/two.txt and d/x.dat. Matching ignores case and
    // starts below the current row, so from row 1 "TWO" finds row 2.
    QTest::newRow("next row") << 0 << "two" << 1;
    QTest::newRow("skips the current row") << 1 << "TWO" << 2;
    QTest::newRow("wraps to the top") << 2 << "two" << 1;
    // From the last row the search checks that row first, so "dat" stays on row 3; "one" wraps
    // round to row 0.
    QTest::newRow("last row searches itself first") << 3 << "dat" << 3;
    QTest::newRow("last row wraps") << 3 << "one" << 0;
    QTest::newRow("no hit") << 1 << "zzz" << -1;
    // Empty text leaves the current row selected and shows no toast.
    QTest::newRow("empty text") << 2 << "" << 2;
}

void TestGuiZip::chooserSearch()
{
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(int, found);
    const QString archive = dataDir->filePath("search.zip");
    QVERIFY(TestZip::write(archive, { Entry::file("a/one.txt", "1"), Entry::file("b/TWO.txt", "2"),
                                      Entry::file("c/two.txt", "3"), Entry::file("d/x.dat", "4") }));
    DialogChooseFileFromZip chooser(archive);
    auto *table = chooser.findChild<QTableWidget *>("tableWidget");
    table->setCurrentCell(from, 0);
    chooser.findChild<QLineEdit *>("lineEdit")->setText(text);
    // A toast still queued would swallow the next one.
    while (!Toast::instance()->messages().isEmpty())
        Toast::instance()->removeMsg(Toast::instance()->messages().first().text);
    // pushButton_3 runs the search.
    chooser.findChild<QPushButton *>("pushButton_3")->click();
    const QString toast = QStringLiteral("搜索了一圈,没找到你要搜索的内容...");
    bool toasted = false;
    // The toast counts as shown if any queued message has its text.
    for (const ToastMsg &msg : Toast::instance()->messages())
        toasted = toasted || msg.text == toast;
    if (found < 0) {
        QVERIFY(toasted);
        // With no hit the selection is left where it was.
        QCOMPARE(table->currentRow(), from);
    } else {
        QVERIFY(!toasted);
        QCOMPARE(table->currentRow(), found);
        QCOMPARE(chooser.getChooeseIndex(), found);
        // A hit selects the name column; with empty text only the row is checked.
        if (!text.isEmpty())
            QCOMPARE(table->currentColumn(), 1);
    }
}

void TestGuiZip::chooserEnterKey_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("chosen");

    // The list has the focus when the chooser opens: Enter takes the selected entry.
    QTest::newRow("list as opened") << "" << "" << true << 0;
    QTest::newRow("list, another row") << "table" << "" << true << 2;
    // Enter in the search box searches, as its button does, and chooses nothing yet.
    QTest::newRow("search box") << "lineEdit" << "TWO" << false << 1;
    QTest::newRow("search box, empty") << "lineEdit" << "" << false << 0;
    // A focused button is pressed by Enter like any button.
    QTest::newRow("cancel button focused") << "pushButton_2" << "" << false << 0;
}

// Each row sets where the focus is, presses Return there, and checks the outcome and whether the
// chooser is still open.
void TestGuiZip::chooserEnterKey()
{
    QFETCH(QString, focus);
    QFETCH(QString, searchText);
    QFETCH(bool, confirmed);
    QFETCH(int, chosen);
    const QString archive = dataDir->filePath("enter.zip");
    QVERIFY(TestZip::write(archive, { Entry::file("a/one.txt", "1"), Entry::file("b/TWO.txt", "2"),
                                      Entry::file("c/three.txt", "3") }));
    DialogChooseFileFromZip chooser(archive);
    // Showing the chooser and waiting for it to appear is needed before focus can move.
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    auto *table = chooser.findChild<QTableWidget *>("tableWidget");
    chooser.findChild<QLineEdit *>("lineEdit")->setText(searchText);
    if (focus == "table")
        table->setCurrentCell(2, 0);
    else if (!focus.isEmpty())
        chooser.findChild<QWidget *>(focus)->setFocus();
    // The widget Return goes to; for an empty focus and for "table" it is the list.
    QWidget *target = focus.isEmpty() || focus == "table" ? table : chooser.findChild<QWidget *>(focus);
    // Focus changes arrive through events, so the check is repeated until they have.
    QTRY_COMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(chooser.getConfirm(), confirmed);
    QCOMPARE(chooser.getChooeseIndex(), chosen);
    // Confirmed or cancelled, the chooser is gone; a search leaves it open.
    QCOMPARE(chooser.isVisible(), focus == "lineEdit");
}

void TestGuiZip::chooserHintShownWhole_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<bool>("extractAll");
    // fontSize is added to 13px: 0 is the standard size and 2 the largest.
    QTest::newRow("standard size") << 0 << false;
    QTest::newRow("standard size, extract all") << 0 << true;
    QTest::newRow("largest size") << 2 << false;
    QTest::newRow("largest size, extract all") << 2 << true;
}

void TestGuiZip::chooserHintShownWhole()
{
    QFETCH(int, fontSize);
    QFETCH(bool, extractAll);
    const QString archive = dataDir->filePath("hint.zip");
    QVERIFY(TestZip::write(archive, { Entry::file("a/one.txt", "1") }));
    // The chooser reads fontSizeStand when it is built, so the size is set just before
    // construction and restored right after.
    const QString savedSize = fontSizeStand;
    fontSizeStand = QStringLiteral("font-size:%1px;").arg(13 + fontSize);
    DialogChooseFileFromZip chooser(archive);
    fontSizeStand = savedSize;
    chooser.findChild<QCheckBox *>("checkBox")->setChecked(extractAll);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    auto *label = chooser.findChild<QLabel *>("label");
    QCOMPARE(label->text(), extractAll ? QStringLiteral("在压缩包所在目录自动创建文件夹解压列出的所有文件然后开始解析你选择的文件")
                                       : QStringLiteral("在压缩包所在目录自动创建文件夹解压你选择的文件然后开始解析"));
    // The hint fits if its text is no wider than the label's contents.
    const bool oneLine = label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
    // Otherwise it must wrap, and the wrapped height must fit in the label's height.
    const bool wrapped = label->wordWrap() && label->heightForWidth(label->width()) <= label->height();
    // QTRY allows the layout to settle after the dialog is shown; a failure reports the label's
    // width.
    QTRY_VERIFY2(oneLine || wrapped, qPrintable(QString::number(label->width())));
}

// QTEST_MAIN creates the application the widgets and dialogs need, then runs every slot.
QTEST_MAIN(TestGuiZip)
#include "tst_gui_zip.moc"
