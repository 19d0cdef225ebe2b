// The OFD test-file generator without its window: the code checks, the
// placeholders, the GB18030 check, one generated file (line ends, placeholders,
// templates with a byte-order mark, refusals, blocks, stop) and whole runs
// (skipped names, the overwrite question, markers, failures and stops).
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/filewrites.h"
#include "model/utils.h"
#include "support/childrun.h"
#include "support/fileaccess.h"
#include "support/fulldisk.h"
#include "support/leftovers.h"
#include "support/recordingprogress.h"
#include "support/testfiles.h"
#include "tools/ofdgenerator.h"

using namespace OfdGenerator;

namespace
{
// The GB18030 codec from QTextCodec. In these slots it decodes and encodes every template that has
// no byte-order mark.
QTextCodec *gb()
{
    return QTextCodec::codecForName("GB18030");
}

// Generated files are compared byte for byte, so expected text is encoded the same way.
QByteArray gbBytes(const QString &text)
{
    return gb()->fromUnicode(text);
}

// Sender code AB, receiver code XY and date 20240105. These are the same values requestIn puts in
// its request, so generated names and the "AB/XY/20240105" folders match.
const Placeholders kValues{QStringLiteral("AB"), QStringLiteral("XY"), QStringLiteral("20240105")};

// What a generated file must hold, worked out the slow way: the whole template
// decoded, split at LF, placeholders replaced per line, encoded again.
QByteArray expectedOutput(const QByteArray &templateBytes, const Placeholders &values)
{
    // The whole template is decoded at once, unlike the generator, which reads in blocks. An empty
    // template gives empty output. A final LF is chopped so that "a\n" is one line, not two. Each
    // line then loses a CR before its LF and gains CR LF, so "a\r\n\nb" becomes "a\r\n\r\nb\r\n".
    QString text = gb()->toUnicode(templateBytes);
    if (text.isEmpty()) {
        return QByteArray();
    }
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    QString out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        out += replacePlaceholders(line, values) + QStringLiteral("\r\n");
    }
    return gbBytes(out);
}

// A set folder below root/<class folder>/<set>/ holding the given templates.
QString makeSet(const QString &root, int fileClass, const QString &set, const QMap<QString, QByteArray> &files)
{
    // root is always passed here ending in '/'. The returned folder also ends in '/', so callers
    // append file names to it directly.
    const QString folder = root + templateClassFolder(fileClass) + set + QLatin1Char('/');
    // mkpath makes every missing level. Its result is not checked; a failure shows up in the
    // writes that follow.
    QDir().mkpath(folder);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        TestFiles::write(folder + it.key(), it.value());
    }
    return folder;
}

// A request for the templates below root/template/ into root/out/, from "AB" to
// "XY" on 2024-01-05.
RunRequest requestIn(const QTemporaryDir &root, int fileClass, const QString &templateSet)
{
    // createOkFiles and okSuffixCase keep their defaults. As the run slots show, these make
    // markers with an upper-case ".OK" suffix.
    RunRequest request;
    request.templateRoot = root.filePath(QStringLiteral("template/"));
    request.outputRoot = root.filePath(QStringLiteral("out/"));
    request.fileClass = fileClass;
    request.templateSet = templateSet;
    request.sendCode = QStringLiteral("AB");
    request.recvCode = QStringLiteral("XY");
    request.transferDate = QDate(2024, 1, 5);
    return request;
}

// A request for set "set" of two request files, "1.TXT" and "2.TXT", below root;
// `folder` is where its output goes.
RunRequest twoFileRequest(const QTemporaryDir &root, QString *folder)
{
    // Both templates are plain text with no placeholders, so the output names are 1.TXT and 2.TXT.
    makeSet(root.filePath(QStringLiteral("template/")), RequestFiles, QStringLiteral("set"),
            {{QStringLiteral("1.TXT"), "one\n"}, {QStringLiteral("2.TXT"), "two\n"}});
    RunRequest request = requestIn(root, RequestFiles, QStringLiteral("set"));
    *folder = request.outputRoot + QStringLiteral("申请类文件/AB/XY/20240105/");
    return request;
}
} // namespace

class TestOfdGenerator : public QObject
{
    Q_OBJECT

private slots:
    void codeChecks_data();
    void codeChecks();
    void placeholdersAreSequential_data();
    void placeholdersAreSequential();
    void gb18030CheckAgreesWithTheCodec();

    void generatedContent_data();
    void generatedContent();
    void undecodableTemplatesAreRefused_data();
    void undecodableTemplatesAreRefused();
    void largeTemplateAcrossBlocks();
    void overlongLinesAreRefused_data();
    void overlongLinesAreRefused();
    void lineWithoutEndStopsAtTheLimit();
    void templatesMustBeRegularFiles();
    void setWithAnUnreadableTemplateIsRefused_data();
    void setWithAnUnreadableTemplateIsRefused();
    void stopLeavesNoTarget();
    void readFailures();
    void writeFailuresNameTheOutputAndWhy_data();
    void writeFailuresNameTheOutputAndWhy();
    void linkAtTheNameIsReplaced_data();
    void linkAtTheNameIsReplaced();
    void failedWriteEndsTheRunWithoutMarkers_data();
    void failedWriteEndsTheRunWithoutMarkers();
    void setIsReadAfterTheQuestion_data();
    void setIsReadAfterTheQuestion();
    void unreadableSetFolderIsRefused();
    void copyFile();

    void runWritesFilesMarkersAndReport();
    void runWithoutMarkersOrWithOnlySkippedNames();
    void overwriteQuestion();
    void failedFileIsNeitherListedNorMarked();
    void markerFailureIsReported();
    void stoppedRunWritesNoMarkers();
    void templatesOfOneNameAreRefused_data();
    void templatesOfOneNameAreRefused();
    void indexListsOnlyFilesOfTheRun_data();
    void indexListsOnlyFilesOfTheRun();
    void leftoverTemporaryFilesAreCleared_data();
    void leftoverTemporaryFilesAreCleared();
    void regeneratedFileKeepsItsAccess_data();
    void regeneratedFileKeepsItsAccess();
    void killedRunLeavesNothingForTheNext();
    void refusalsBeforeWriting_data();
    void refusalsBeforeWriting();
    void transferDates_data();
    void transferDates();

private:
    // Shared by the slots that generate single files. Each slot uses its own file names, and every
    // data row overwrites the same ones.
    QTemporaryDir tmp;
};

// checkCodes returns an empty string for usable codes, and otherwise the first message that
// applies.
void TestOfdGenerator::codeChecks_data()
{
    QTest::addColumn<QString>("send");
    QTest::addColumn<QString>("recv");
    QTest::addColumn<QString>("message");

    const QString ok;
    QTest::newRow("usable") << "98" << "001" << ok;
    // Lengths 2 and 20 are the bounds, and both are accepted.
    QTest::newRow("2 and 20 characters") << "AB" << QString(20, 'z') << ok;
    // Both codes are empty, and the sender's message is the one returned.
    QTest::newRow("sender empty") << "" << "" << "发送方代码不能为空";
    QTest::newRow("sender 1 character") << "A" << "001" << "发送方代码长度只允许2-20";
    QTest::newRow("sender 21 characters") << QString(21, '9') << "001" << "发送方代码长度只允许2-20";
    QTest::newRow("sender hyphen") << "A-B" << "001" << "发送方代码只允许包含数字和字母！,请勿随意输入";
    // A leading blank counts as a disallowed character, which shows the code is not trimmed first.
    QTest::newRow("sender leading blank") << " AB" << "001" << "发送方代码只允许包含数字和字母！,请勿随意输入";
    // The character message wins over the length message.
    QTest::newRow("sender one Chinese letter") << "中" << "001" << "发送方代码只允许包含数字和字母！,请勿随意输入";
    // Full-width digits are refused like any other character that is not an allowed digit or
    // letter.
    QTest::newRow("sender full-width digit") << "９８" << "001" << "发送方代码只允许包含数字和字母！,请勿随意输入";
    QTest::newRow("receiver empty") << "98" << "" << "接收方代码不能为空";
    QTest::newRow("receiver blank inside") << "98" << "0 1" << "接收方代码只允许包含数字和字母！,请勿随意输入";
    QTest::newRow("receiver 21 characters") << "98" << QString(21, 'a') << "接收方代码长度只允许2-20";
    // The sender's length message wins even though the receiver is empty: the sender is checked
    // completely before the receiver.
    QTest::newRow("sender checked first") << "A" << "" << "发送方代码长度只允许2-20";
}

void TestOfdGenerator::codeChecks()
{
    QFETCH(QString, send);
    QFETCH(QString, recv);
    QFETCH(QString, message);
    QCOMPARE(checkCodes(send, recv), message);
}

// Only lower-case placeholders are replaced, and sendcode is replaced before recvcode. With send
// "code", "recvsendcode" first becomes "recvcode" and then "XY".
void TestOfdGenerator::placeholdersAreSequential_data()
{
    QTest::addColumn<QString>("send");
    QTest::addColumn<QString>("recv");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("file name") << "AB" << "XY" << "sendcode_transferdate.TXT" << "AB_20240105.TXT";
    // Capitals are not placeholders and stay as they are.
    QTest::newRow("capitals stay") << "AB" << "XY" << "SENDCODE_TRANSFERDATE.TXT" << "SENDCODE_TRANSFERDATE.TXT";
    QTest::newRow("every occurrence") << "AB" << "XY" << "sendcoderecvcodesendcode" << "ABXYAB";
    // A later replacement acts on what an earlier one put in.
    QTest::newRow("sender named recvcode") << "recvcode" << "XY" << "sendcode" << "XY";
    QTest::newRow("joined by a replacement") << "code" << "XY" << "recvsendcode" << "XY";
}

void TestOfdGenerator::placeholdersAreSequential()
{
    QFETCH(QString, send);
    QFETCH(QString, recv);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const Placeholders values = placeholders(send, recv, QDate(2024, 1, 5));
    QCOMPARE(replacePlaceholders(text, values), expected);

    // The byte path of a generated file gives the same text.
    const QString path = tmp.filePath(QStringLiteral("sequential.TXT"));
    QVERIFY(TestFiles::write(tmp.filePath(QStringLiteral("sequential.tpl")), gbBytes(text)));
    QCOMPARE(generateFile(tmp.filePath(QStringLiteral("sequential.tpl")), path, values).status, FileStatus::Written);
    QCOMPARE(TestFiles::read(path), gbBytes(expected + QStringLiteral("\r\n")));
}

void TestOfdGenerator::gb18030CheckAgreesWithTheCodec()
{
    // The codec replaces what it cannot decode, so a valid sequence is one that
    // comes back unchanged from decoding and encoding.
    auto codecSaysValid = [](const QByteArray &bytes) { return gb()->fromUnicode(gb()->toUnicode(bytes)) == bytes; };
    int checked = 0;
    for (int b1 = 0x00; b1 <= 0xFF; ++b1) {
        for (int b2 = 0x00; b2 <= 0xFF; ++b2) {
            QByteArray bytes;
            bytes.append(char(b1)).append(char(b2));
            // On a mismatch, QVERIFY2 prints the hex of the failing bytes.
            QVERIFY2(isCleanGb18030(bytes) == codecSaysValid(bytes), bytes.toHex().constData());
            ++checked;
        }
    }
    // Four-byte codes around the edges of both mapped ranges and beyond them.
    const QList<int> firsts{0x81, 0x84, 0x85, 0x8F, 0x90, 0xE3, 0xE4, 0xFE};
    const QList<int> thirds{0x80, 0x81, 0x99, 0x9A, 0x9B, 0xA4, 0xA5, 0xFE, 0xFF};
    for (int b1 : firsts) {
        // The second and fourth bytes run from 0x2F to 0x3A. That covers the digit bytes 0x30 to
        // 0x39 used in four-byte codes, plus one byte on each side.
        for (int b2 = 0x2F; b2 <= 0x3A; ++b2) {
            for (int b3 : thirds) {
                for (int b4 = 0x2F; b4 <= 0x3A; ++b4) {
                    QByteArray bytes;
                    bytes.append(char(b1)).append(char(b2)).append(char(b3)).append(char(b4));
                    QVERIFY2(isCleanGb18030(bytes) == codecSaysValid(bytes), bytes.toHex().constData());
                    ++checked;
                }
            }
        }
    }
    // The count guards against the loops being cut short, which would make the comparison pass
    // trivially.
    QVERIFY(checked > 70000);
    // Cut off by the end of the data.
    QVERIFY(!isCleanGb18030(QByteArray("\x81")));
    // Three bytes of a four-byte code are refused, even though they begin validly.
    QVERIFY(!isCleanGb18030(QByteArray("\x81\x30\x81")));
}

void TestOfdGenerator::generatedContent_data()
{
    QTest::addColumn<QByteArray>("templateBytes");
    QTest::addColumn<QByteArray>("expected");

    // Every output line ends CR LF, whatever break the template used. The lines column is the
    // number of CR LF pairs in the output.
    QTest::newRow("CR LF kept") << QByteArray("L1\r\nL2\r\n") << QByteArray("L1\r\nL2\r\n");
    QTest::newRow("LF and no last break") << QByteArray("a\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("blank lines kept") << QByteArray("a\n\n\r\nb\n") << QByteArray("a\r\n\r\n\r\nb\r\n");
    // An empty template still counts as Written, giving an empty file and zero lines.
    QTest::newRow("empty template") << QByteArray() << QByteArray();
    QTest::newRow("one line break") << QByteArray("\n") << QByteArray("\r\n");
    // A CR not followed by LF stays inside the line.
    QTest::newRow("CR inside a line stays") << QByteArray("a\rb\n") << QByteArray("a\rb\r\n");
    // A CR at the very end is taken as the line's break: "a\r" becomes "a\r\n", not "a\r\r\n".
    QTest::newRow("CR at the very end") << QByteArray("a\r") << QByteArray("a\r\n");
    QTest::newRow("placeholders") << QByteArray("sendcode|recvcode|transferdate\r\nSENDCODE\n")
                                  << QByteArray("AB|XY|20240105\r\nSENDCODE\r\n");
    QTest::newRow("Chinese byte for byte") << gbBytes(QStringLiteral("张三sendcode𠀀€\r\n"))
                                           << gbBytes(QStringLiteral("张三AB𠀀€\r\n"));
    // 0x81 0x73 is one two-byte character: its "s" starts no placeholder.
    QTest::newRow("inside a character") << QByteArray("\x81sendcode\n") << QByteArray("\x81sendcode\r\n");
    // After a complete two-byte character, 0x81 0x40, placeholder matching resumes.
    QTest::newRow("after a character") << QByteArray("\x81\x40sendcode\n") << QByteArray("\x81\x40" "AB\r\n");
    // A template with a UTF-8 byte-order mark is decoded as UTF-8, and the output is GB18030
    // without any mark.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("张三sendcode\n").toUtf8()
                                    << gbBytes(QStringLiteral("张三AB\r\n"));
    // The FF FE mark is followed by the raw code units of text, as QString::utf16 gives them. The
    // last line has no break, so it gains CR LF.
    QByteArray utf16("\xFF\xFE");
    const QString text = QStringLiteral("基金transferdate\r\n第二行");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with BOM") << utf16 << gbBytes(QStringLiteral("基金20240105\r\n第二行\r\n"));
}

void TestOfdGenerator::generatedContent()
{
    QFETCH(QByteArray, templateBytes);
    QFETCH(QByteArray, expected);
    const QString source = tmp.filePath(QStringLiteral("content.tpl"));
    const QString target = tmp.filePath(QStringLiteral("content.TXT"));
    QVERIFY(TestFiles::write(source, templateBytes));
    const FileResult result = generateFile(source, target, kValues);
    QCOMPARE(result.status, FileStatus::Written);
    QCOMPARE(TestFiles::read(target), expected);
    // The line count equals the CR LF pairs written, so an empty template counts zero.
    QCOMPARE(result.lines, qint64(expected.count("\r\n")));
}

void TestOfdGenerator::undecodableTemplatesAreRefused_data()
{
    QTest::addColumn<QByteArray>("templateBytes");
    QTest::addColumn<qint64>("badLine"); // 0: not known

    // Each row gives the line that holds the first undecodable byte, counted from 1.
    QTest::newRow("single 0x80") << QByteArray("\x80\r\n") << qint64(1);
    QTest::newRow("0xFF on line 3") << QByteArray("ok\r\nok\r\nx\xFF") << qint64(3);
    QTest::newRow("character cut by the end") << QByteArray("ab\x81") << qint64(1);
    QTest::newRow("character cut by a line break") << QByteArray("a\x81\nb\n") << qint64(1);
    // The four-byte sequence has a valid shape but maps to no character, and it is refused like a
    // broken byte.
    QTest::newRow("unmapped four-byte code") << QByteArray("a\r\nb\xFE\x39\xFE\x39\r\n") << qint64(2);
    QTest::newRow("UTF-8 BOM, broken byte") << QByteArray("\xEF\xBB\xBF" "ab\xFF\n") << qint64(1);
    QTest::newRow("UTF-8 BOM, broken byte on line 3") << QByteArray("\xEF\xBB\xBF" "a\nb\r\nc\xC3(\n") << qint64(3);
    QTest::newRow("UTF-8 BOM, lead byte before a line break")
        << QByteArray("\xEF\xBB\xBF" "a\n\xE4\xB8\nc\n") << qint64(2);
    // Far beyond the first block the template is read in.
    QTest::newRow("UTF-8 BOM, broken byte in a later block")
        << QByteArray("\xEF\xBB\xBF") + QByteArray("0123456789\n").repeated(150000) + "ok\n\x80\n" << qint64(150002);
    // A UTF-32 little-endian mark, then 'a', LF and the code 0x110000, which is above the Unicode
    // maximum of 0x10FFFF. The length is given because of the embedded NUL bytes.
    QTest::newRow("UTF-32 BOM, code beyond Unicode")
        << QByteArray("\xFF\xFE\0\0" "a\0\0\0\n\0\0\0" "\0\0\x11\0", 16) << qint64(2);
    QTest::newRow("UTF-8 BOM, cut at the end") << QByteArray("\xEF\xBB\xBF" "a\n\xE4\xB8") << qint64(2);
    QTest::newRow("UTF-16 BOM, lone surrogate") << QByteArray("\xFF\xFE" "a\0\x00\xD8\n\0", 8) << qint64(1);
}

void TestOfdGenerator::undecodableTemplatesAreRefused()
{
    QFETCH(QByteArray, templateBytes);
    QFETCH(qint64, badLine);
    const QString source = tmp.filePath(QStringLiteral("bad.tpl"));
    const QString target = tmp.filePath(QStringLiteral("bad.TXT"));
    QVERIFY(TestFiles::write(source, templateBytes));
    // A file already at the target is left as it was.
    QVERIFY(TestFiles::write(target, "old"));
    const FileResult result = generateFile(source, target, kValues);
    QCOMPARE(result.status, FileStatus::NotDecodable);
    QCOMPARE(result.badLine, badLine);
    // The target still holds "old", so the refusal came before anything replaced it.
    QCOMPARE(TestFiles::read(target), QByteArray("old"));
    const QString message = failureMessage(result, source, target);
    // The message names the template, not the target, after its header line.
    QVERIFY2(message.endsWith(QStringLiteral("生成失败!!!:\r\n") + source), qPrintable(message));
    if (badLine > 0) {
        // The line number appears in the message only when it is known.
        QVERIFY(message.contains(QStringLiteral("第%1行").arg(badLine)));
    }
}

void TestOfdGenerator::largeTemplateAcrossBlocks()
{
    // About 3 MB of lines of many lengths: lines, two-byte and four-byte characters
    // and placeholders fall across the edges of the blocks the file is read in.
    QByteArray templateBytes;
    const QStringList pieces{QStringLiteral("张三"), QStringLiteral("sendcode"), QStringLiteral("𠀀"),
                             QStringLiteral("recvcode-transferdate"), QStringLiteral("0123456789")};
    // Each line joins 1 to 97 pieces, the count varying with line % 97, and every third line ends
    // with LF instead of CR LF.
    int line = 0;
    while (templateBytes.size() < 3 * 1024 * 1024) {
        QString text;
        for (int i = 0; i <= line % 97; ++i) {
            text += pieces.at((line + i) % pieces.size());
        }
        templateBytes += gbBytes(text) + (line % 3 == 0 ? "\n" : "\r\n");
        ++line;
    }
    // One line longer than a block.
    templateBytes += QByteArray(1536 * 1024, 'x') + "sendcode";
    // Counts the final line, which has no break.
    ++line;

    const QString source = tmp.filePath(QStringLiteral("large.tpl"));
    const QString target = tmp.filePath(QStringLiteral("large.TXT"));
    QVERIFY(TestFiles::write(source, templateBytes));
    RecordingProgress progress;
    const FileResult result = generateFile(source, target, kValues, &progress);
    QCOMPARE(result.status, FileStatus::Written);
    QCOMPARE(result.lines, qint64(line));
    // The output is compared with expectedOutput, which decodes the whole template in one piece.
    QVERIFY(TestFiles::read(target) == expectedOutput(templateBytes, kValues));
    // A step after every block, counting lines.
    QVERIFY(progress.steps.size() >= 3);
    for (int i = 1; i < progress.steps.size(); ++i) {
        // The recorded steps never decrease.
        QVERIFY(progress.steps.at(i) >= progress.steps.at(i - 1));
    }
}

// The limit is passed as the last argument to generateFile. badLine 0 means the template must be
// written.
void TestOfdGenerator::overlongLinesAreRefused_data()
{
    QTest::addColumn<QByteArray>("templateBytes");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("badLine"); // 0: written

    // Lines of exactly 4 bytes pass with limit 4. A CR before LF is not counted, and neither is a
    // final CR without LF.
    QTest::newRow("lines at the limit") << QByteArray("abcd\r\nxyzw\nefgh\r") << qint64(4) << qint64(0);
    QTest::newRow("second line over") << QByteArray("abcd\r\nxyzwv\r\nab\n") << qint64(4) << qint64(2);
    QTest::newRow("last line without break over") << QByteArray("ab\nabcde") << qint64(4) << qint64(2);
    // A 5000-byte line with limit 1000 spans more than one read.
    QTest::newRow("long line across reads") << QByteArray("ok\n") + QByteArray(5000, 'x') + "\nok\n" << qint64(1000)
                                            << qint64(2);
    // Exactly 1000 bytes before CR LF passes, because the break is not counted.
    QTest::newRow("long line across reads at the limit")
        << QByteArray("ok\n") + QByteArray(1000, 'x') + "\r\nok\n" << qint64(1000) << qint64(0);
    // With a byte-order mark the limit counts characters.
    QTest::newRow("UTF-8 BOM at the limit") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("张三李四\r\n").toUtf8()
                                            << qint64(4) << qint64(0);
    QTest::newRow("UTF-8 BOM over") << QByteArray("\xEF\xBB\xBF" "ab\nabcde\n") << qint64(4) << qint64(2);
    QTest::newRow("UTF-8 BOM, last line over") << QByteArray("\xEF\xBB\xBF" "ab\nab\nabcde") << qint64(4)
                                               << qint64(3);
}

void TestOfdGenerator::overlongLinesAreRefused()
{
    QFETCH(QByteArray, templateBytes);
    QFETCH(qint64, limit);
    QFETCH(qint64, badLine);
    const QString source = tmp.filePath(QStringLiteral("long.tpl"));
    const QString target = tmp.filePath(QStringLiteral("long.TXT"));
    QVERIFY(TestFiles::write(source, templateBytes));
    QVERIFY(TestFiles::write(target, "old"));
    const FileResult result = generateFile(source, target, kValues, nullptr, limit);
    if (badLine == 0) {
        QCOMPARE(result.status, FileStatus::Written);
        return;
    }
    QCOMPARE(result.status, FileStatus::LineTooLong);
    QCOMPARE(result.badLine, badLine);
    QCOMPARE(TestFiles::read(target), QByteArray("old"));
    // The message holds the bad line number and the limit, followed by the template's path.
    QCOMPARE(failureMessage(result, source, target),
             QStringLiteral("模板文件第%1行超过%2字节,不是有效的数据文件模板,生成失败!!!:\r\n").arg(badLine).arg(limit) +
                 source);
}

void TestOfdGenerator::lineWithoutEndStopsAtTheLimit()
{
    // A template of 3 GiB without a line break (sparse: it takes no disk) is refused
    // once its first line passes the limit, long before its end.
    const QString source = tmp.filePath(QStringLiteral("huge.tpl"));
    const QString target = tmp.filePath(QStringLiteral("huge.TXT"));
    QFile huge(source);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // 3 << 30 bytes is 3 GiB. The resized file reads as zero bytes with no LF anywhere.
    QVERIFY(huge.resize(qint64(3) << 30));
    huge.close();
    RecordingProgress progress;
    const FileResult result = generateFile(source, target, kValues, &progress);
    QCOMPARE(result.status, FileStatus::LineTooLong);
    QCOMPARE(result.badLine, qint64(1));
    // maxLineBytes reports the limit in force: the default MaxLineBytes when none is passed.
    QCOMPARE(result.maxLineBytes, MaxLineBytes);
    QVERIFY(!QFileInfo::exists(target));
    // The template is removed here because the shared tmp lives for the whole test object.
    QVERIFY(QFile::remove(source));
}

void TestOfdGenerator::templatesMustBeRegularFiles()
{
    // A link to an endless device and a pipe nobody writes to: neither is read.
    QTemporaryDir root;
    const QString templates = root.filePath(QStringLiteral("template/"));
    const QString set = makeSet(templates, RequestFiles, QStringLiteral("set"), {{QStringLiteral("a.TXT"), "a\n"}});
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), set + QStringLiteral("zero.TXT")));
    QCOMPARE(::mkfifo(QFile::encodeName(set + QStringLiteral("pipe.TXT")).constData(), 0600), 0);
    // A link to a regular file counts as a template.
    QVERIFY(QFile::link(set + QStringLiteral("a.TXT"), set + QStringLiteral("b.TXT")));
    // The listing keeps a.TXT and the link b.TXT. It leaves out the device link and the pipe.
    QCOMPARE(listTemplateFiles(set), QStringList({"a.TXT", "b.TXT"}));

    for (const QString &name : {QStringLiteral("zero.TXT"), QStringLiteral("pipe.TXT")}) {
        const FileResult result = generateFile(set + name, root.filePath(name), kValues);
        QCOMPARE(result.status, FileStatus::NotRegularFile);
        QVERIFY(!QFileInfo::exists(root.filePath(name)));
        QCOMPARE(failureMessage(result, set + name, root.filePath(name)),
                 QStringLiteral("模板文件不是普通文件(可能是设备文件、管道或指向它们的链接),生成失败!!!:\r\n") + set +
                     name);
        // copyFile also refuses sources that are not regular files.
        QVERIFY(!OfdGenerator::copyFile(set + name, root.filePath(name), true, false));
    }
    // The unreadable names are returned sorted.
    QCOMPARE(listUnreadableTemplates(set), QStringList({"pipe.TXT", "zero.TXT"}));
}

void TestOfdGenerator::setWithAnUnreadableTemplateIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // empty: the set is generated

    const QString notRegular = QStringLiteral("模板文件不是普通文件(可能是设备文件、管道或指向它们的链接),生成失败!!!:\r\n");
    QTest::newRow("link to a device") << "device" << "zero.TXT" << notRegular;
    QTest::newRow("pipe") << "pipe" << "pipe.TXT" << notRegular;
    // A link to a path that does not exist counts as a file that is not regular.
    QTest::newRow("broken link") << "broken" << "gone.TXT" << notRegular;
    // A folder named like a data file, which the set's index file may list.
    QTest::newRow("folder") << "folder" << "b.TXT"
                            << QStringLiteral("模板集中含有文件夹(模板集只能包含模板文件),生成失败!!!:\r\n");
    QTest::newRow("file the user may not read")
        << "unreadable" << "b.TXT" << QStringLiteral("模板文件无法读取(可能无读取权限或已被删除),生成失败!!!:\r\n");
    // A name that is never generated is never read: no reason to refuse.
    QTest::newRow("marker name") << "device" << "zero.TXT.OK" << QString();
    // Hidden entries are no part of the set.
    QTest::newRow("hidden folder") << "folder" << ".svn" << QString();
}

// A set with a template that is no readable regular file is refused before
// anything is written: no data file, no marker, no report of a complete set, the
// old files of the output folder not deleted.
void TestOfdGenerator::setWithAnUnreadableTemplateIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, refusal);

    QTemporaryDir root;
    const QString set = makeSet(root.filePath(QStringLiteral("template/")), RequestFiles, QStringLiteral("set"),
                                {{QStringLiteral("a.TXT"), "a\n"}, {QStringLiteral("z.TXT"), "z\n"}});
    // The entry of the row's kind is made at set + name. giveAccess with 0 removes every
    // permission, and the last branch ("broken") links to a path that is never created.
    if (kind == "device")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), set + name));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(set + name).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(set + name));
    else if (kind == "unreadable")
        QVERIFY(TestFiles::write(set + name, "b\n") && TestFiles::giveAccess(set + name, 0));
    else
        QVERIFY(QFile::link(root.filePath(QStringLiteral("nowhere")), set + name));

    RunRequest request = requestIn(root, RequestFiles, QStringLiteral("set"));
    const QString folder = request.outputRoot + QStringLiteral("申请类文件/AB/XY/20240105/");
    // old.TXT makes the folder non-empty, so the overwrite question is asked. It is answered yes,
    // so an old.TXT still present later shows the refusal came before the clearing.
    QVERIFY(TestFiles::write(folder + QStringLiteral("old.TXT"), "old"));
    RunHooks hooks;
    hooks.confirmOverwrite = [](const QString &) { return true; };
    // Returning true lets the run go on past the pause before the markers. A false answer stops
    // it, as stoppedRunWritesNoMarkers shows.
    hooks.waitBeforeMarkers = [](const QString &) { return true; };
    RunResult result;
    if (kind == "unreadable") {
        // Root reads every file: the run is made by another user, who may go
        // everywhere but into the file.
        QVERIFY(TestFiles::giveAccess(root.path(), 0755));
        const ChildRun::Outcome child =
            ChildRun::run(ChildRun::Setup::AsOtherUser, QString(), [&](QString *text) {
                result = run(request, hooks);
                *text = result.message;
                return int(result.outcome);
            });
        if (!child.ran)
            QSKIP("no child process could be set up for this case here");
        // The child's exit code is the outcome converted to int, and its text is the message.
        result.outcome = RunOutcome(child.code);
        result.message = child.text;
    } else {
        result = run(request, hooks);
    }

    if (refusal.isEmpty()) {
        QCOMPARE(result.outcome, RunOutcome::Done);
        // QDir::System also lists links and pipes, so exactly these four names means nothing else
        // reached the output folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::System),
                 QStringList({"a.TXT", "a.TXT.OK", "z.TXT", "z.TXT.OK"}));
        return;
    }
    QCOMPARE(result.outcome, RunOutcome::Refused);
    QCOMPARE(result.message, refusal + set + name);
    // The set is read after the question (asked for the old file), and its
    // refusal comes before anything is removed or written.
    QVERIFY(result.dataFiles.isEmpty() && result.markerFiles.isEmpty());
    // Hidden and system entries are listed too: not even a temporary file was left.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"old.TXT"}));
}

void TestOfdGenerator::stopLeavesNoTarget()
{
    const QString source = tmp.filePath(QStringLiteral("stop.tpl"));
    const QString target = tmp.filePath(QStringLiteral("stop.TXT"));
    // 3 MiB of 'a' with a single LF at offset 1000. With stopAfter 1 the recorder asks for the
    // stop, and the file ends Cancelled.
    QVERIFY(TestFiles::write(source, QByteArray(3 * 1024 * 1024, 'a').replace(1000, 1, "\n")));
    RecordingProgress progress;
    progress.stopAfter = 1;
    QCOMPARE(generateFile(source, target, kValues, &progress).status, FileStatus::Cancelled);
    QCOMPARE(progress.steps.size(), 2);
    QVERIFY(!QFileInfo::exists(target));
    // The check covers the target's name with any suffix and the hidden ".tavrello-" names the
    // generator writes its temporary files under.
    QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("stop.TXT*"), QStringLiteral(".tavrello-*")},
                                        QDir::Files | QDir::Hidden),
             QStringList());
}

void TestOfdGenerator::readFailures()
{
    // A template gone since the set was read cannot be read, and is said so.
    const QString source = tmp.filePath(QStringLiteral("plain.tpl"));
    // A path that was never written gives ReadFailed. The message takes its path from the source
    // argument of failureMessage, which here is plain.tpl.
    const FileResult missing =
        generateFile(tmp.filePath(QStringLiteral("missing.tpl")), tmp.filePath(QStringLiteral("m.TXT")), kValues);
    QCOMPARE(missing.status, FileStatus::ReadFailed);
    QCOMPARE(failureMessage(missing, source, tmp.filePath(QStringLiteral("m.TXT"))),
             QStringLiteral("模板文件无法读取(可能无读取权限或已被删除),生成失败!!!:\r\n") + source);
    // A failed read makes no target file.
    QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("m.TXT"))));
}

void TestOfdGenerator::writeFailuresNameTheOutputAndWhy_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    // The situation column picks the setup. The reason is the cause, in the program's own words,
    // that generateFile reports.
    QTest::newRow("folder missing") << "no-folder" << "所在文件夹不存在";
    QTest::newRow("folder at the name") << "folder" << "文件名处是一个同名文件夹";
    // The file-size limit fails a write as a full disk does, with its own error;
    // what the last flush or the sync alone would tell is caught as well.
    QTest::newRow("file too large, in the last flush") << "limit-small" << "文件超过系统允许的大小";
    QTest::newRow("file too large, in a write") << "limit-large" << "文件超过系统允许的大小";
    QTest::newRow("disk full") << "full-disk" << "磁盘空间已满";
    QTest::newRow("read-only file system") << "readonly-mount" << "文件系统只读";
}

// A data file that cannot be written whole is named (the output, not its
// template) with the cause; the earlier file of that name stays as it was, and
// nothing of the attempt is left in the folder.
void TestOfdGenerator::writeFailuresNameTheOutputAndWhy()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    QString target = folder + QStringLiteral("/OFD_XY_AB_20240105_01.TXT");
    const QString source = root.filePath(QStringLiteral("data.tpl"));
    QByteArray lines;
    // 20 short lines fit in the write buffer, so with the 16-byte limit only the last flush fails.
    // 200000 lines make a write fail part way.
    const int lineCount = situation == "limit-small" ? 20 : 200000;
    for (int i = 0; i < lineCount; ++i) {
        lines += "record sendcode " + QByteArray::number(i) + "\n";
    }
    QVERIFY(TestFiles::write(source, lines));
    if (situation == "no-folder") {
        // The target lies in a folder that is never made.
        target = folder + QStringLiteral("/gone/x.TXT");
    } else if (situation == "folder") {
        // A folder is made at the target's own path.
        QVERIFY(QDir().mkpath(target));
    }
    // Checks, where the file system is, that the old file stays and no temporary
    // file is left: "" when so, else what is wrong.
    auto leftover = [&]() -> QString {
        if (situation == "folder") {
            return QFileInfo(target).isDir() ? QString() : QStringLiteral("the folder is gone");
        }
        if (situation != "no-folder" && TestFiles::read(target) != "old") {
            return QStringLiteral("old file changed");
        }
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Afterwards the folder must hold only the target's own name, or nothing at all for
        // "no-folder".
        const QStringList expected =
            situation == "no-folder" ? QStringList() : QStringList(QFileInfo(target).fileName());
        return names == expected ? QString() : names.join(QLatin1Char(' '));
    };

    if (situation != "folder" && situation != "no-folder") {
        // Content that must survive the failed write.
        QVERIFY(TestFiles::write(target, "old"));
    }
    FileResult result;
    QString wrong;
    // These two need a child with a small disk or a read-only mount on folder.
    if (situation == "full-disk" || situation == "readonly-mount") {
        const ChildRun::Outcome child = ChildRun::run(
            situation == "full-disk" ? ChildRun::Setup::SmallDisk : ChildRun::Setup::ReadOnlyMount, folder,
            [&](QString *text) {
                // The old file, on the small disk (which hides the folder's own files).
                if (situation == "full-disk" && !TestFiles::write(target, "old")) {
                    // 99 reports to the parent that the old file could not be written on the small
                    // disk.
                    return 99;
                }
                const FileResult inChild = generateFile(source, target, kValues);
                *text = inChild.reason + QLatin1Char('\n') + leftover();
                return int(inChild.status);
            });
        if (!child.ran) {
            QSKIP("no child process could be set up for this case here");
        }
        result.status = FileStatus(child.code);
        result.reason = child.text.section(QLatin1Char('\n'), 0, 0);
        wrong = child.text.section(QLatin1Char('\n'), 1);
    } else {
        if (situation.startsWith(QLatin1String("limit-"))) {
            // The FileSizeLimit lives only for this call: 16 bytes for the short template and 4096
            // for the long one.
            FileSizeLimit limit(situation == "limit-small" ? 16 : 4096);
            QVERIFY(limit.isActive());
            result = generateFile(source, target, kValues);
        } else {
            result = generateFile(source, target, kValues);
        }
        wrong = leftover();
    }
    QCOMPARE(result.status, FileStatus::WriteFailed);
    QCOMPARE(result.reason, reason);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The message names the target and gives the reason in parentheses.
    QCOMPARE(failureMessage(result, source, target),
             QStringLiteral("写入如下数据文件失败,生成失败!!!:\r\n") + target + QStringLiteral("(") + reason +
                 QStringLiteral(")"));
}

// dangling means the link points at a path that does not exist.
void TestOfdGenerator::linkAtTheNameIsReplaced_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to nothing") << true;
    QTest::newRow("link to a file elsewhere") << false;
}

// A link at a data file's name is replaced by the file, never followed: nothing
// is created or changed where it leads, and the marker lies beside the file.
void TestOfdGenerator::linkAtTheNameIsReplaced()
{
    QFETCH(bool, dangling);
    QTemporaryDir root;
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere.TXT"));
    if (!dangling) {
        QVERIFY(TestFiles::write(elsewhere, "theirs"));
    }
    makeSet(root.filePath(QStringLiteral("template/")), RequestFiles, QStringLiteral("set"),
            {{QStringLiteral("OFD_sendcode_recvcode_transferdate_01.TXT"), "data\n"}});
    RunRequest request = requestIn(root, RequestFiles, QStringLiteral("set"));
    const QString folder = request.outputRoot + QStringLiteral("申请类文件/AB/XY/20240105/");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("OFD_AB_XY_20240105_01.TXT");
    QVERIFY(QFile::link(elsewhere, target));
    RunHooks hooks;
    // The run with a dangling link still ends Done despite "no", so a link to nothing does not
    // count as a file of the folder.
    hooks.confirmOverwrite = [](const QString &) { return false; };
    hooks.waitBeforeMarkers = [](const QString &) { return true; };
    if (!dangling) {
        // A link to a file is a file of the folder: asked about, then kept as the
        // earlier file of that name until the new one replaces it.
        hooks.confirmOverwrite = [](const QString &) { return true; };
    }

    const RunResult result = run(request, hooks);
    QCOMPARE(result.outcome, RunOutcome::Done);
    // The link was replaced by a regular file holding the generated data.
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(TestFiles::read(target), QByteArray("data\r\n"));
    QCOMPARE(TestFiles::read(target + QStringLiteral(".OK")), QByteArray("\r\n"));
    if (dangling) {
        // Nothing was created where the dangling link pointed.
        QVERIFY(!QFileInfo::exists(elsewhere));
    } else {
        QCOMPARE(TestFiles::read(elsewhere), QByteArray("theirs"));
    }
    // The root holds no stray file, only elsewhere.TXT when it was made.
    QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             dangling ? QStringList() : QStringList({"elsewhere.TXT"}));
}

void TestOfdGenerator::failedWriteEndsTheRunWithoutMarkers_data()
{
    QTest::addColumn<int>("limit");
    // Every file fits in the write buffer: only the last flush can tell.
    QTest::newRow("nothing fits") << 1;
    // With a 20-byte limit, "one\r\n" fits, but the second file's 40 bytes plus CR LF do not.
    QTest::newRow("the first file fits") << 20;
}

// A data file not written whole fails the run: no "数据已生成", no marker for any
// file, only whole files listed; the earlier file of the failed name stays.
void TestOfdGenerator::failedWriteEndsTheRunWithoutMarkers()
{
    QFETCH(int, limit);
    QTemporaryDir root;
    makeSet(root.filePath(QStringLiteral("template/")), RequestFiles, QStringLiteral("set"),
            {{QStringLiteral("1.TXT"), "one\n"}, {QStringLiteral("2.TXT"), QByteArray(40, 'x') + "\n"}});
    RunRequest request = requestIn(root, RequestFiles, QStringLiteral("set"));
    const QString folder = request.outputRoot + QStringLiteral("申请类文件/AB/XY/20240105/");
    QVERIFY(TestFiles::write(folder + QStringLiteral("1.TXT"), "earlier 1"));
    QVERIFY(TestFiles::write(folder + QStringLiteral("2.TXT"), "earlier 2"));
    // An old marker for 2.TXT. The "yes" answer clears it, and the failed run does not write it
    // back.
    QVERIFY(TestFiles::write(folder + QStringLiteral("2.TXT.OK"), "\r\n"));
    int waits = 0;
    RunHooks hooks;
    hooks.confirmOverwrite = [](const QString &) { return true; };
    // waits counts the pauses. Each call returns true, so counting alone changes nothing.
    hooks.waitBeforeMarkers = [&](const QString &) { return ++waits > 0; };
    RunResult result;
    {
        // The limit is scoped to the run, so the reads and checks after it are unaffected.
        FileSizeLimit sizeLimit{rlim_t(limit)};
        QVERIFY(sizeLimit.isActive());
        result = run(request, hooks);
    }
    const QString failed = limit == 1 ? QStringLiteral("1.TXT") : QStringLiteral("2.TXT");
    QCOMPARE(result.outcome, RunOutcome::Failed);
    QCOMPARE(result.message, QStringLiteral("写入如下数据文件失败,生成失败!!!:\r\n") + folder + failed +
                                 QStringLiteral("(文件超过系统允许的大小)"));
    QVERIFY(!result.message.contains(QStringLiteral("数据已生成")));
    QCOMPARE(waits, 0);
    QVERIFY(result.markerFiles.isEmpty());
    // Only a file written whole is listed, so 1.TXT appears only under the 20-byte limit.
    QCOMPARE(result.dataFiles, limit == 1 ? QStringList() : QStringList({folder + "1.TXT"}));
    QCOMPARE(TestFiles::read(folder + QStringLiteral("1.TXT")),
             limit == 1 ? QByteArray("earlier 1") : QByteArray("one\r\n"));
    QCOMPARE(TestFiles::read(folder + QStringLiteral("2.TXT")), QByteArray("earlier 2"));
    // Only 1.TXT and 2.TXT remain: the old marker is gone and no temporary file stays.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"1.TXT", "2.TXT"}));
}

void TestOfdGenerator::setIsReadAfterTheQuestion_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    const QString notRegular = QStringLiteral("模板文件不是普通文件(可能是设备文件、管道或指向它们的链接),生成失败!!!:\r\n");
    QTest::newRow("template replaced by a folder")
        << "folder" << QStringLiteral("模板集中含有文件夹(模板集只能包含模板文件),生成失败!!!:\r\n");
    QTest::newRow("template replaced by a pipe") << "pipe" << notRegular;
    QTest::newRow("template replaced by a broken link") << "broken" << notRegular;
}

// The set is read after the overwrite question: a template replaced while the
// question is up is found then, before any old file is removed or any new one
// written.
void TestOfdGenerator::setIsReadAfterTheQuestion()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    QTemporaryDir root;
    QString folder;
    RunRequest request = twoFileRequest(root, &folder);
    const QString changed = request.templateRoot + templateClassFolder(RequestFiles) + QStringLiteral("set/2.TXT");
    QVERIFY(TestFiles::write(folder + QStringLiteral("old.TXT"), "old"));
    RunHooks hooks;
    hooks.waitBeforeMarkers = [](const QString &) { return true; };
    // While the question is up, template 2.TXT is removed and replaced by a folder, a pipe or a
    // broken link. The results of these calls are not checked.
    hooks.confirmOverwrite = [&](const QString &) {
        QFile::remove(changed);
        if (change == "folder") {
            QDir().mkpath(changed);
        } else if (change == "pipe") {
            ::mkfifo(QFile::encodeName(changed).constData(), 0600);
        } else {
            QFile::link(root.filePath(QStringLiteral("nowhere")), changed);
        }
        return true;
    };
    const RunResult result = run(request, hooks);
    QCOMPARE(result.outcome, RunOutcome::Refused);
    // The refusal names the changed template's path.
    QCOMPARE(result.message, refusal + changed);
    QVERIFY(result.dataFiles.isEmpty() && result.markerFiles.isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"old.TXT"}));
}

// A set folder the user may not read is an error, not an empty set generated.
void TestOfdGenerator::unreadableSetFolderIsRefused()
{
    QTemporaryDir root;
    QString folder;
    RunRequest request = twoFileRequest(root, &folder);
    const QString set = request.templateRoot + templateClassFolder(RequestFiles) + QStringLiteral("set/");
    // The root is 0777, the template folders 0755 and the set folder 0. The other user reaches the
    // set but cannot list it, and can still write the output.
    QVERIFY(TestFiles::giveAccess(root.path(), 0777));
    QVERIFY(TestFiles::giveAccess(request.templateRoot, 0755));
    QVERIFY(TestFiles::giveAccess(request.templateRoot + templateClassFolder(RequestFiles), 0755));
    QVERIFY(TestFiles::giveAccess(set, 0));
    const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::AsOtherUser, QString(), [&](QString *text) {
        RunHooks hooks;
        hooks.waitBeforeMarkers = [](const QString &) { return true; };
        const RunResult result = run(request, hooks);
        *text = result.message;
        return int(result.outcome);
    });
    if (!child.ran) {
        QSKIP("no child process could be set up for this case here");
    }
    QCOMPARE(RunOutcome(child.code), RunOutcome::Refused);
    QCOMPARE(child.text, QStringLiteral("模板集目录无法读取(可能无读取权限或已被删除),生成失败!!!:\r\n") + set);
    // Access is restored so that QTemporaryDir can remove the set.
    QVERIFY(TestFiles::giveAccess(set, 0755));
}

void TestOfdGenerator::copyFile()
{
    const QString source = tmp.filePath(QStringLiteral("copy.src"));
    const QString target = tmp.filePath(QStringLiteral("copy.dst"));
    QVERIFY(TestFiles::write(source, "new"));
    QVERIFY(TestFiles::write(target, "old"));
    // The source is readable and writable only by its owner.
    QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner));
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    // Sets the source's time three days back, so the target's time can show whether it was copied.
    QVERIFY(Utils::UpdateFileTime(source, past));

    // With false as the third argument, an existing target makes the copy fail and stays "old".
    QVERIFY(!OfdGenerator::copyFile(source, target, false, false));
    QCOMPARE(TestFiles::read(target), QByteArray("old"));
    // A target written with backslashes still reaches the same file, so backslashes are taken as
    // separators.
    QVERIFY(OfdGenerator::copyFile(source, QString(target).replace('/', '\\'), true, true));
    QCOMPARE(TestFiles::read(target), QByteArray("new"));
    // The target gets a fresh time, not the source's time from three days ago.
    QVERIFY(QFileInfo(target).lastModified() > past.addDays(2));
    // Copying a file onto itself succeeds and keeps its content.
    QVERIFY(OfdGenerator::copyFile(source, source, true, true));
    QCOMPARE(TestFiles::read(source), QByteArray("new"));
    // A missing source fails.
    QVERIFY(!OfdGenerator::copyFile(tmp.filePath(QStringLiteral("none")), target, true, false));

    // A copy that cannot be written whole leaves the old file as it was.
    QVERIFY(TestFiles::write(target, "old"));
    QVERIFY(TestFiles::write(source, QByteArray(64, 'n')));
    {
        // A 16-byte limit against a 64-byte source.
        FileSizeLimit limit(16);
        QVERIFY(limit.isActive());
        QVERIFY(!OfdGenerator::copyFile(source, target, true, false));
    }
    QCOMPARE(TestFiles::read(target), QByteArray("old"));
    // A link at the target's name is replaced, never followed.
    const QString elsewhere = tmp.filePath(QStringLiteral("copy.elsewhere"));
    QVERIFY(QFile::remove(target) && QFile::link(elsewhere, target));
    QVERIFY(OfdGenerator::copyFile(source, target, true, false));
    QVERIFY(!QFileInfo(target).isSymLink());
    QVERIFY(!QFileInfo::exists(elsewhere));
    QCOMPARE(TestFiles::read(target), QByteArray(64, 'n'));
    // Only copy.dst and copy.src exist: no temporary file is left and nothing was made at
    // elsewhere.
    QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("*copy*")}, QDir::Files | QDir::Hidden),
             QStringList({"copy.dst", "copy.src"}));
}

void TestOfdGenerator::runWritesFilesMarkersAndReport()
{
    QTemporaryDir root;
    const QString templates = root.filePath(QStringLiteral("template/"));
    // Only the two ".TXT"/".txt" templates are generated. The ".TXT.OK" marker name, "notebook"
    // (no extension) and the hidden file are skipped, as the started list shows.
    makeSet(templates, ConfirmFiles, QStringLiteral("set"),
            {{QStringLiteral("b_sendcode_recvcode_transferdate.TXT"), "B sendcode\n"},
             {QStringLiteral("A_sendcode.txt"), "A transferdate\r\n"},
             {QStringLiteral("a_sendcode.TXT.OK"), "\r\n"},
             {QStringLiteral("notebook"), "n\n"},
             {QStringLiteral(".hidden"), "h\n"}});

    RunRequest request;
    request.templateRoot = templates;
    request.outputRoot = root.filePath(QStringLiteral("OFDFile/"));
    request.fileClass = ConfirmFiles;
    request.templateSet = QStringLiteral("set");
    request.sendCode = QStringLiteral("98");
    request.recvCode = QStringLiteral("001");
    request.transferDate = QDate(2024, 1, 5);
    // okSuffixCase 1 gives a lower-case ".ok" suffix.
    request.okSuffixCase = 1;

    QStringList started;
    QStringList waits;
    RunHooks hooks;
    hooks.fileStarted = [&](const QString &name) { started << name; };
    hooks.waitBeforeMarkers = [&](const QString &message) {
        waits << message;
        return true;
    };
    // qFatal aborts the test if the question comes: an empty output folder must not prompt.
    hooks.confirmOverwrite = [](const QString &) {
        qFatal("no question for an empty folder");
        return false;
    };
    const RunResult result = run(request, hooks);
    QCOMPARE(result.outcome, RunOutcome::Done);

    const QString folder = request.outputRoot + QStringLiteral("确认类文件/98/001/20240105/");
    QCOMPARE(result.outputFolder, folder);
    // Files are generated in case-insensitive name order (A before b). Placeholders in names are
    // replaced, and the extension keeps its letter case.
    QCOMPARE(started, QStringList({"A_98.txt", "b_98_001_20240105.TXT"}));
    QCOMPARE(result.dataFiles, QStringList({folder + "A_98.txt", folder + "b_98_001_20240105.TXT"}));
    QCOMPARE(TestFiles::read(folder + "A_98.txt"), QByteArray("A 20240105\r\n"));
    QCOMPARE(TestFiles::read(folder + "b_98_001_20240105.TXT"), QByteArray("B 98\r\n"));
    // The pause hook is called exactly once, with its message.
    QCOMPARE(waits, QStringList({"等待3秒再生成OK文件,确保OK文件时间戳晚于数据文件,请耐心等待不要关闭窗口!"}));
    QCOMPARE(result.markerFiles, QStringList({folder + "A_98.txt.ok", folder + "b_98_001_20240105.TXT.ok"}));
    for (const QString &marker : result.markerFiles) {
        QCOMPARE(TestFiles::read(marker), QByteArray("\r\n"));
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({"A_98.txt", "A_98.txt.ok", "b_98_001_20240105.TXT", "b_98_001_20240105.TXT.ok"}));
    // The report lists the data files and then the markers, each followed by CR LF.
    QCOMPARE(result.message, QStringLiteral("数据已生成在如下路径:\r\n") + folder +
                                 QStringLiteral("\r\n包含如下文件:\r\nA_98.txt\r\nb_98_001_20240105.TXT\r\n"
                                                "A_98.txt.ok\r\nb_98_001_20240105.TXT.ok\r\n"));
}

void TestOfdGenerator::runWithoutMarkersOrWithOnlySkippedNames()
{
    QTemporaryDir root;
    const QString templates = root.filePath(QStringLiteral("template/"));
    makeSet(templates, RequestFiles, QStringLiteral("data"), {{QStringLiteral("d_recvcode.TXT"), "d\n"}});
    // Names ending in ".OK" in any letter case are skipped, so this set generates nothing.
    makeSet(templates, RequestFiles, QStringLiteral("markers only"),
            {{QStringLiteral("x.OK"), "\r\n"}, {QStringLiteral("y.Ok"), "\r\n"}, {QStringLiteral("z.oK"), "\r\n"}});

    RunRequest request = requestIn(root, RequestFiles, QString());
    int waits = 0;
    RunHooks hooks;
    hooks.waitBeforeMarkers = [&](const QString &) { return ++waits > 0; };

    request.templateSet = QStringLiteral("data");
    request.createOkFiles = false;
    RunResult result = run(request, hooks);
    const QString folder = request.outputRoot + QStringLiteral("申请类文件/AB/XY/20240105/");
    QCOMPARE(result.outcome, RunOutcome::Done);
    // With createOkFiles false there is no marker and no pause.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"d_XY.TXT"}));
    QCOMPARE(waits, 0);

    // Every name skipped: an empty list, no pause, no marker.
    request.templateSet = QStringLiteral("markers only");
    request.createOkFiles = true;
    // The folder still holds d_XY.TXT from the first run. The "yes" answer clears it, and the
    // second run writes nothing.
    hooks.confirmOverwrite = [](const QString &) { return true; };
    result = run(request, hooks);
    QCOMPARE(result.outcome, RunOutcome::Done);
    // The report still holds the path and the header, followed by an empty list.
    QCOMPARE(result.message, QStringLiteral("数据已生成在如下路径:\r\n") + folder + QStringLiteral("\r\n包含如下文件:\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    QCOMPARE(waits, 0);
}

void TestOfdGenerator::overwriteQuestion()
{
    QTemporaryDir root;
    const QString templates = root.filePath(QStringLiteral("template/"));
    makeSet(templates, InfoFiles, QStringLiteral("set"), {{QStringLiteral("new.TXT"), "new\n"}});
    RunRequest request = requestIn(root, InfoFiles, QStringLiteral("set"));
    request.createOkFiles = false;
    const QString folder = request.outputRoot + QStringLiteral("信息类文件/AB/XY/20240105/");

    // Hidden files alone ask nothing and stay.
    QVERIFY(TestFiles::write(folder + ".keep", "k"));
    QVERIFY(QDir().mkpath(folder + "sub"));
    RunHooks hooks;
    QStringList questions;
    bool answer = false;
    hooks.confirmOverwrite = [&](const QString &question) {
        questions << question;
        return answer;
    };
    QCOMPARE(run(request, hooks).outcome, RunOutcome::Done);
    QVERIFY(questions.isEmpty());

    QVERIFY(TestFiles::write(folder + "old.TXT", "old"));
    RunResult result = run(request, hooks);
    // Exactly one question was asked, naming the output folder.
    QCOMPARE(questions, QStringList({QStringLiteral("文件生成路径[") + folder +
                                     QStringLiteral("]下存在文件,是否清空此目录下的文件生成新的文件？\r\n仅删除文件且不可恢复！")}));
    QCOMPARE(result.outcome, RunOutcome::Refused);
    // "否" refuses the run before anything is removed: old.TXT and the first run's new.TXT both
    // remain.
    QCOMPARE(result.message, QStringLiteral("放弃覆盖生成!"));
    QCOMPARE(TestFiles::read(folder + "old.TXT"), QByteArray("old"));
    QCOMPARE(TestFiles::read(folder + "new.TXT"), QByteArray("new\r\n"));

    // "是": the files go, hidden files and folders stay.
    answer = true;
    // Stale content that the second run must replace.
    QVERIFY(TestFiles::write(folder + "new.TXT", "stale"));
    result = run(request, hooks);
    QCOMPARE(result.outcome, RunOutcome::Done);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({".keep", "new.TXT", "sub"}));
    QCOMPARE(TestFiles::read(folder + "new.TXT"), QByteArray("new\r\n"));
}

void TestOfdGenerator::failedFileIsNeitherListedNorMarked()
{
    QTemporaryDir root;
    const QString templates = root.filePath(QStringLiteral("template/"));
    const QString set = makeSet(templates, ConfirmFiles, QStringLiteral("set"),
                                {{QStringLiteral("1.TXT"), "one\n"},
                                 {QStringLiteral("2.TXT"), "two\n"},
                                 {QStringLiteral("3.TXT"), "three\n"}});
    RunRequest request = requestIn(root, ConfirmFiles, QStringLiteral("set"));
    const QString folder = request.outputRoot + QStringLiteral("确认类文件/AB/XY/20240105/");
    int waits = 0;
    RunHooks hooks;
    hooks.waitBeforeMarkers = [&](const QString &) { return ++waits > 0; };

    // The second data file cannot be created: a folder (which the clearing keeps)
    // stands at its path.
    QVERIFY(QDir().mkpath(folder + "2.TXT"));
    RunResult result = run(request, hooks);
    QCOMPARE(result.outcome, RunOutcome::Failed);
    QCOMPARE(result.message, QStringLiteral("写入如下数据文件失败,生成失败!!!:\r\n") + folder +
                                 QStringLiteral("2.TXT(文件名处是一个同名文件夹)"));
    // Only the whole file is listed, and 3.TXT was never generated: the run ends at the first
    // failure.
    QCOMPARE(result.dataFiles, QStringList({folder + "1.TXT"}));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"1.TXT"}));
    QCOMPARE(waits, 0);

    // A template that does not decode ends the run the same way.
    QVERIFY(QDir().rmdir(folder + "2.TXT"));
    QVERIFY(TestFiles::write(set + "2.TXT", "t\xFFwo\n"));
    // 1.TXT from the first run is in the folder now, so the question comes and is answered yes.
    hooks.confirmOverwrite = [](const QString &) { return true; };
    result = run(request, hooks);
    QCOMPARE(result.outcome, RunOutcome::Failed);
    QVERIFY2(result.message.startsWith(QStringLiteral("模板文件第1行无法按GB18030")), qPrintable(result.message));
    // 1.TXT was generated again, the folder at 2.TXT is gone, and 3.TXT was never reached.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"1.TXT"}));
    QCOMPARE(waits, 0);
}

void TestOfdGenerator::markerFailureIsReported()
{
    QTemporaryDir root;
    QString folder;
    RunRequest request = twoFileRequest(root, &folder);
    // A folder at the first marker's name. A subfolder alone does not count as a file, so no
    // question is asked.
    QVERIFY(QDir().mkpath(folder + "1.TXT.OK"));
    RunHooks hooks;
    hooks.waitBeforeMarkers = [](const QString &) { return true; };

    const RunResult result = run(request, hooks);
    // A marker that fails to be written does not fail the run. Only the markers that were written
    // are listed, and the failure is added to the report.
    QCOMPARE(result.outcome, RunOutcome::Done);
    QCOMPARE(result.markerFiles, QStringList({folder + "2.TXT.OK"}));
    QCOMPARE(result.message, QStringLiteral("数据已生成在如下路径:\r\n") + folder +
                                 QStringLiteral("\r\n包含如下文件:\r\n1.TXT\r\n2.TXT\r\n2.TXT.OK\r\n写入OK文件失败:") +
                                 folder + QStringLiteral("1.TXT.OK [OK文件名处是一个同名文件夹]\r\n"));
}

void TestOfdGenerator::stoppedRunWritesNoMarkers()
{
    QTemporaryDir root;
    QString folder;
    RunRequest request = twoFileRequest(root, &folder);

    // Stopped while the second file is written.
    RecordingProgress progress;
    // The stop comes while the second file is written, so only 1.TXT is complete.
    progress.stopAfter = 1;
    RunHooks hooks;
    hooks.progress = &progress;
    hooks.waitBeforeMarkers = [](const QString &) { return true; };
    RunResult result = run(request, hooks);
    QCOMPARE(result.outcome, RunOutcome::Cancelled);
    QCOMPARE(result.message, QStringLiteral("已停止生成,未生成OK文件!\r\n数据已生成在如下路径:\r\n") + folder +
                                 QStringLiteral("\r\n包含如下文件:\r\n1.TXT\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"1.TXT"}));

    // Stopped during the pause before the markers.
    hooks.progress = nullptr;
    hooks.confirmOverwrite = [](const QString &) { return true; };
    hooks.waitBeforeMarkers = [](const QString &) { return false; };
    result = run(request, hooks);
    QCOMPARE(result.outcome, RunOutcome::Cancelled);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"1.TXT", "2.TXT"}));
}

void TestOfdGenerator::templatesOfOneNameAreRefused_data()
{
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<QString>("sendCode");
    QTest::addColumn<QString>("recvCode");
    QTest::addColumn<QString>("shared"); // the name both give, "" when the set is generated

    const QStringList bothWays{"OFD_sendcode_recvcode_transferdate_01.TXT", "OFD_recvcode_sendcode_transferdate_01.TXT"};
    // Equal codes make both templates give one name.
    QTest::newRow("the sender's code the receiver's too")
        << bothWays << "123" << "123" << "OFD_123_123_20240105_01.TXT";
    QTest::newRow("codes that differ") << bothWays << "123" << "456" << "";
    // "sendcode.TXT" becomes AB.TXT, which is the name the literal template already has.
    QTest::newRow("a placeholder and the code it stands for")
        << QStringList{"sendcode.TXT", "AB.TXT"} << "AB" << "XY" << "AB.TXT";
    // Names that differ only in letter case are different names, and both are generated.
    QTest::newRow("names that differ in letter case") << QStringList{"a.TXT", "A.TXT"} << "AB" << "XY" << "";
}

// Two templates that give one file name are refused before anything is asked,
// removed or written, naming both and the name.
void TestOfdGenerator::templatesOfOneNameAreRefused()
{
    QFETCH(QStringList, templates);
    QFETCH(QString, sendCode);
    QFETCH(QString, recvCode);
    QFETCH(QString, shared);

    QTemporaryDir root;
    QMap<QString, QByteArray> files;
    for (const QString &name : templates) {
        // Each template holds its own name, so the two outputs differ.
        files.insert(name, name.toLatin1() + "\n");
    }
    const QString set =
        makeSet(root.filePath(QStringLiteral("template/")), RequestFiles, QStringLiteral("set"), files);
    RunRequest request = requestIn(root, RequestFiles, QStringLiteral("set"));
    request.sendCode = sendCode;
    request.recvCode = recvCode;
    request.createOkFiles = false;
    // The output folder uses the row's codes.
    const QString folder = request.outputRoot + QStringLiteral("申请类文件/%1/%2/20240105/").arg(sendCode, recvCode);
    QVERIFY(TestFiles::write(folder + QStringLiteral("old.TXT"), "old"));
    int questions = 0;
    RunHooks hooks;
    hooks.confirmOverwrite = [&](const QString &) { return ++questions > 0; };

    const RunResult result = run(request, hooks);
    const QStringList written = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (shared.isEmpty()) {
        QCOMPARE(result.outcome, RunOutcome::Done);
        // old.TXT was cleared after a "yes", and the two files were written without markers.
        QCOMPARE(written.size(), 2);
        return;
    }
    // Sorted as the set is read, letter case ignored.
    QStringList sorted = templates;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(result.outcome, RunOutcome::Refused);
    // The message gives the shared name, then both template paths in the sorted order.
    QCOMPARE(result.message, QStringLiteral("两个模板文件生成同名文件%1,生成失败!!!:\r\n").arg(shared) + set +
                                 sorted.at(0) + QStringLiteral("\r\n") + set + sorted.at(1));
    // The refusal comes before the question.
    QCOMPARE(questions, 0);
    QCOMPARE(written, QStringList({"old.TXT"}));
}

void TestOfdGenerator::indexListsOnlyFilesOfTheRun_data()
{
    QTest::addColumn<QString>("indexName");
    QTest::addColumn<bool>("byteOrderMark");
    // "missing": the _07 template is not in the set; "question": it is removed
    // while the overwrite question is up; "generating": while _01 is written;
    // "blocked": a folder stands at the name of its output.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("left"); // the output folder afterwards

    // The index template's name holds placeholders, as its data file names do.
    const QString index = QStringLiteral("OFI_sendcode_recvcode_transferdate.TXT");
    const QStringList old{"old.TXT"};
    QTest::newRow("complete set") << index << false << "" << int(RunOutcome::Done)
                                  << QStringList{"OFD_AB_XY_20240105_01.TXT", "OFD_AB_XY_20240105_01.TXT.OK",
                                                 "OFD_AB_XY_20240105_07.TXT", "OFD_AB_XY_20240105_07.TXT.OK",
                                                 "OFI_AB_XY_20240105.TXT", "OFI_AB_XY_20240105.TXT.OK"};
    QTest::newRow("template missing from the start") << index << false << "missing" << int(RunOutcome::Refused) << old;
    QTest::newRow("template missing, index with a byte-order mark")
        << index << true << "missing" << int(RunOutcome::Refused) << old;
    QTest::newRow("template removed while the question is up")
        << index << false << "question" << int(RunOutcome::Refused) << old;
    QTest::newRow("template removed while the files are written")
        << index << false << "generating" << int(RunOutcome::Failed) << QStringList{"OFD_AB_XY_20240105_01.TXT"};
    // The index is written after every file it lists, wherever its name sorts.
    QTest::newRow("index named before its files, one not written")
        << "A_sendcode.TXT" << false << "blocked" << int(RunOutcome::Failed)
        << QStringList{"OFD_AB_XY_20240105_01.TXT", "OFD_AB_XY_20240105_07.TXT"};
}

// The index file of a set lists only files written whole in the run: a file it
// lists whose template is missing ends the run naming that template, before
// anything is written when it is known then; a file that fails later keeps the
// index (and every marker) from being written.
void TestOfdGenerator::indexListsOnlyFilesOfTheRun()
{
    QFETCH(QString, indexName);
    QFETCH(bool, byteOrderMark);
    QFETCH(QString, fault);
    QFETCH(int, outcome);
    QFETCH(QStringList, left);

    QTemporaryDir root;
    const QString first = QStringLiteral("OFD_sendcode_recvcode_transferdate_01.TXT");
    const QString seventh = QStringLiteral("OFD_sendcode_recvcode_transferdate_07.TXT");
    // The index holds a header line, the three placeholders, a count, the two listed template
    // names and an end line, with an optional UTF-8 mark. The run checks each listed name against
    // the set.
    const QByteArray indexContent = QByteArray(byteOrderMark ? "\xEF\xBB\xBF" : "") +
                                    "OFDCFIDX\r\n22\r\nsendcode\r\nrecvcode\r\ntransferdate\r\n002\r\n" +
                                    first.toLatin1() + "\r\n" + seventh.toLatin1() + "\r\nOFDCFEND\r\n";
    // The "_07" template is left out only in the "missing" row.
    QMap<QString, QByteArray> files{{first, "OFDCFDAT\n01\n"}, {indexName, indexContent}};
    if (fault != "missing") {
        files.insert(seventh, "OFDCFDAT\n07\n");
    }
    const QString set =
        makeSet(root.filePath(QStringLiteral("template/")), RequestFiles, QStringLiteral("set"), files);
    RunRequest request = requestIn(root, RequestFiles, QStringLiteral("set"));
    const QString folder = request.outputRoot + QStringLiteral("申请类文件/AB/XY/20240105/");
    QVERIFY(TestFiles::write(folder + QStringLiteral("old.TXT"), "old"));
    // A folder stands at the "_07" output's name, so that file cannot be written.
    if (fault == "blocked") {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("OFD_AB_XY_20240105_07.TXT")));
    }
    int questions = 0;
    RunHooks hooks;
    // In the "question" row, the "_07" template disappears while the question is up.
    hooks.confirmOverwrite = [&](const QString &) {
        ++questions;
        if (fault == "question") {
            QFile::remove(set + seventh);
        }
        return true;
    };
    // In the "generating" row, the "_07" template disappears when the "_01" output starts.
    hooks.fileStarted = [&](const QString &name) {
        if (fault == "generating" && name == QLatin1String("OFD_AB_XY_20240105_01.TXT")) {
            QFile::remove(set + seventh);
        }
    };
    hooks.waitBeforeMarkers = [](const QString &) { return true; };

    const RunResult result = run(request, hooks);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), left);
    // Only the "missing" row is refused before the question is asked.
    QCOMPARE(questions, fault == "missing" ? 0 : 1);
    const QString unlisted = QStringLiteral("索引文件模板") + indexName +
                             QStringLiteral("列出的文件OFD_AB_XY_20240105_07.TXT没有模板文件(可能已被删除),生成失败!!!:\r\n") +
                             set + seventh;
    if (fault == "missing" || fault == "question") {
        QCOMPARE(result.message, unlisted);
    } else if (fault == "generating") {
        QCOMPARE(result.message,
                 QStringLiteral("模板文件无法读取(可能无读取权限或已被删除),生成失败!!!:\r\n") + set + seventh);
    } else if (fault == "blocked") {
        QCOMPARE(result.message, QStringLiteral("写入如下数据文件失败,生成失败!!!:\r\n") + folder +
                                     QStringLiteral("OFD_AB_XY_20240105_07.TXT(文件名处是一个同名文件夹)"));
    } else {
        // In a complete run the index is the last data file listed.
        QCOMPARE(result.dataFiles.constLast(), folder + QStringLiteral("OFI_AB_XY_20240105.TXT"));
        // The written index has its placeholders replaced, including in the names it lists.
        QCOMPARE(TestFiles::read(folder + QStringLiteral("OFI_AB_XY_20240105.TXT")),
                 QByteArray("OFDCFIDX\r\n22\r\nAB\r\nXY\r\n20240105\r\n002\r\nOFD_AB_XY_20240105_01.TXT\r\n"
                            "OFD_AB_XY_20240105_07.TXT\r\nOFDCFEND\r\n"));
    }
}

void TestOfdGenerator::leftoverTemporaryFilesAreCleared_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // "file", "link" (to a file outside), "folder", "second name"
    QTest::addColumn<bool>("fresh");   // changed a moment ago
    QTest::addColumn<QString>("owner"); // "" the run's user, or "daemon"
    QTest::addColumn<bool>("locked");  // another process holds a record lock of it
    QTest::addColumn<bool>("asNobody"); // the run is made by a user who is not root
    QTest::addColumn<bool>("cleared");

    // Lower-case hex after ".tavrello-" or ".okmarker-" is cleared. Capitals, a ninth digit, text
    // after the number or no number at all keep the entry.
    QTest::newRow("a data file's") << ".tavrello-1a2b3c4d" << "file" << false << "" << false << false << true;
    QTest::newRow("a marker's") << ".okmarker-f" << "file" << false << "" << false << false << true;
    // Only the names the program's own writes give.
    QTest::newRow("capital hex digits") << ".tavrello-1A2B" << "file" << false << "" << false << false << false;
    QTest::newRow("nine hex digits") << ".tavrello-123456789" << "file" << false << "" << false << false << false;
    QTest::newRow("more after the number") << ".tavrello-1a.TXT" << "file" << false << "" << false << false << false;
    QTest::newRow("no number") << ".tavrello-" << "file" << false << "" << false << false << false;
    // Links and folders are kept even when their names match.
    QTest::newRow("a link of such a name") << ".tavrello-2b" << "link" << false << "" << false << false << false;
    QTest::newRow("a folder of such a name") << ".okmarker-3c" << "folder" << false << "" << false << false << false;
    // Only what every road takes for surely dead: another run may be writing a
    // fresh one or one it locks, another program keeps one with a second name.
    // Whose it is does not count: a run of root over another user's file leaves
    // files of that user.
    QTest::newRow("a fresh one") << ".tavrello-4d" << "file" << true << "" << false << false << false;
    QTest::newRow("held by a record lock") << ".tavrello-5e" << "file" << false << "" << true << false << false;
    QTest::newRow("another user's") << ".tavrello-6f" << "file" << false << "daemon" << false << false << true;
    QTest::newRow("with a second name") << ".okmarker-7a" << "second name" << false << "" << false << false << false;
    QTest::newRow("a dead one, run by nobody") << ".tavrello-8b" << "file" << false << "" << false << true << true;
    QTest::newRow("another user's, run by nobody")
        << ".tavrello-9c" << "file" << false << "daemon" << false << true << true;
}

// The clearing of the output folder takes the temporary files a killed run of
// the program left there, as every road reads a leftover, and nothing else of a
// hidden name; answered "否", it takes nothing.
void TestOfdGenerator::leftoverTemporaryFilesAreCleared()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, fresh);
    QFETCH(QString, owner);
    QFETCH(bool, locked);
    QFETCH(bool, asNobody);
    QFETCH(bool, cleared);
    // Giving files to other users needs root, so those rows are skipped otherwise.
    if ((asNobody || !owner.isEmpty()) && ::geteuid() != 0)
        QSKIP("only root can give files to other users here");

    QTemporaryDir root;
    QString folder;
    RunRequest request = twoFileRequest(root, &folder);
    request.createOkFiles = false;
    const QString outside = root.filePath(QStringLiteral("outside.TXT"));
    QVERIFY(TestFiles::write(outside, "theirs"));
    QVERIFY(TestFiles::write(folder + QStringLiteral("old.TXT"), "old"));
    // The path encoded for the POSIX calls below.
    const QByteArray path = QFile::encodeName(folder + name);
    if (kind == "file" || kind == "second name") {
        QVERIFY(TestFiles::write(folder + name, "half a file"));
        if (kind == "second name")
            QVERIFY(::link(path.constData(), QFile::encodeName(root.filePath(QStringLiteral("kept"))).constData()) == 0);
    } else if (kind == "link") {
        QVERIFY(QFile::link(outside, folder + name));
    } else {
        QVERIFY(QDir().mkpath(folder + name));
    }
    if (asNobody) {
        // Every user reaches the set and writes the output folder.
        QVERIFY(TestFiles::giveAccess(root.path(), 0755));
        // Each folder from the output folder up to, but not including, the root is made 0777.
        for (QString at = folder; at.size() > root.path().size(); at = QFileInfo(at).absolutePath())
            QVERIFY(::chmod(QFile::encodeName(at).constData(), 0777) == 0);
        QVERIFY(::chown(QFile::encodeName(folder + QStringLiteral("old.TXT")).constData(), FileAccess::kNobody,
                        FileAccess::kNobody) == 0);
    }
    if (kind == "file" || kind == "second name") {
        // The owner is daemon when the row asks for it, otherwise nobody for a nobody run, and uid
        // 0 otherwise.
        const uid_t id = !owner.isEmpty() ? FileAccess::kDaemon : asNobody ? FileAccess::kNobody : 0;
        QVERIFY(::chown(path.constData(), id, id) == 0);
        // Leftovers::age makes the folder's entries look long unchanged. Fresh rows skip it.
        if (!fresh)
            Leftovers::age(folder);
    }
    Leftovers::LockHolder holder;
    // The holder keeps a record lock on the file until the slot ends.
    if (locked)
        QVERIFY(holder.hold(path, QStringLiteral("fcntl")));
    const auto entries = [&folder]() {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    };
    bool answer = false;
    RunHooks hooks;
    // answer starts false: the first run is refused and takes nothing, the leftover included.
    hooks.confirmOverwrite = [&](const QString &) { return answer; };
    auto runIt = [&]() {
        if (!asNobody)
            return run(request, hooks).outcome;
        const ChildRun::Outcome child = ChildRun::run(ChildRun::Setup::AsOtherUser, QString(), [&](QString *) {
            return int(run(request, hooks).outcome);
        });
        // A child that could not be set up counts as Failed, which fails the comparison below.
        return child.ran ? RunOutcome(child.code) : RunOutcome::Failed;
    };

    QCOMPARE(runIt(), RunOutcome::Refused);
    QCOMPARE(entries(), QStringList({name, "old.TXT"}));

    answer = true;
    QCOMPARE(runIt(), RunOutcome::Done);
    QStringList expected{"1.TXT", "2.TXT"};
    if (!cleared) {
        expected.prepend(name);
    }
    QCOMPARE(entries(), expected);
    // The file outside is untouched, so a link's target is never removed.
    QCOMPARE(TestFiles::read(outside), QByteArray("theirs"));
}

void TestOfdGenerator::regeneratedFileKeepsItsAccess_data()
{
    QTest::addColumn<bool>("listRefused");
    QTest::newRow("list carried") << false;
    QTest::newRow("list refused") << true;
}

// A file generated again in place of one with an access control list keeps the
// list; where it cannot, the run says so below the list of files.
void TestOfdGenerator::regeneratedFileKeepsItsAccess()
{
    QFETCH(bool, listRefused);
    QTemporaryDir root;
    QString folder;
    RunRequest request = twoFileRequest(root, &folder);
    request.createOkFiles = false;
    RunHooks hooks;
    hooks.confirmOverwrite = [](const QString &) { return true; };
    // The first run makes the files. 1.TXT is then made 0600 and given an access list that lets
    // daemon write, and a returned message means access lists are unsupported here.
    QCOMPARE(run(request, hooks).outcome, RunOutcome::Done);
    const QString path = folder + QStringLiteral("1.TXT");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    const QString unsupported = FileAccess::give(path, FileAccess::daemonMayWrite());
    if (!unsupported.isEmpty())
        QSKIP(qPrintable(unsupported));

    // Inside the scope, every attribute the writes set fails with EIO. The new file then cannot
    // take the access list, nor the extended attribute user.tag that the note names.
    FileWrites::Operations operations = FileWrites::operations();
    if (listRefused) {
        operations.setAttribute = [](int, const QByteArray &, const QByteArray &) {
            errno = EIO;
            return -1;
        };
    }
    RunResult result;
    {
        FileWrites::ScopedOperations scope(operations);
        result = run(request, hooks);
    }
    QCOMPARE(result.outcome, RunOutcome::Done);
    const QString note = QStringLiteral("注意:") + path
                         + QStringLiteral(" [未能保留原文件的访问控制列表(磁盘读写错误),新文件的组用户和其他用户权限已收紧;"
                                          "未能保留原文件的扩展属性user.tag(磁盘读写错误)]\r\n");
    QVERIFY2(result.message.endsWith(note) == listRefused, qPrintable(result.message));
    // Refused, the group and other bits are tightened to 0640. Carried, the group bits read 0660,
    // where a POSIX access list's mask appears.
    QCOMPARE(FileAccess::mode(path), listRefused ? 0640u : 0660u);
    if (!listRefused)
        QCOMPARE(FileAccess::get(path, FileAccess::kAccessList), FileAccess::daemonMayWrite());
}

// A run killed while it writes a file leaves that file's temporary file; the
// next run takes it away with the folder's other files, and asks nothing for it
// alone.
void TestOfdGenerator::killedRunLeavesNothingForTheNext()
{
    QTemporaryDir root;
    // Blocks of lines: the first block's lines are on the disk when the run is killed.
    makeSet(root.filePath(QStringLiteral("template/")), RequestFiles, QStringLiteral("set"),
            {{QStringLiteral("big.TXT"), QByteArray("a record line of the template\n").repeated(100000)}});
    RunRequest request = requestIn(root, RequestFiles, QStringLiteral("set"));
    request.createOkFiles = false;
    const QString folder = request.outputRoot + QStringLiteral("申请类文件/AB/XY/20240105/");

    // The child runs the generator and kills itself with SIGKILL at its first progress step, so no
    // cleanup of its own runs. It exits only if no step comes.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        RecordingProgress progress;
        progress.onStep = [](qint64) { ::raise(SIGKILL); };
        RunHooks hooks;
        hooks.progress = &progress;
        run(request, hooks);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The child must have died by SIGKILL rather than exiting.
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const QStringList leftover = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The only entry is the temporary file, and it already holds data.
    QCOMPARE(leftover.size(), 1);
    QVERIFY2(leftover.constFirst().startsWith(QLatin1String(".tavrello-")), qPrintable(leftover.constFirst()));
    QVERIFY(QFileInfo(folder + leftover.constFirst()).size() > 0);

    // Once it is surely dead (no run changed it for long).
    Leftovers::age(folder);
    RunHooks hooks;
    hooks.confirmOverwrite = [](const QString &) {
        qFatal("no question for a folder holding only a temporary file");
        return false;
    };
    // No question is asked. The leftover goes and big.TXT is written.
    QCOMPARE(run(request, hooks).outcome, RunOutcome::Done);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"big.TXT"}));
}

void TestOfdGenerator::refusalsBeforeWriting_data()
{
    QTest::addColumn<QString>("outputRoot"); // relative to the test folder
    QTest::addColumn<QString>("templateSet");
    QTest::addColumn<int>("fileClass");
    QTest::addColumn<QString>("setup"); // "", "readonly" (the folder "ro" mounted read-only), "otheruser"
    QTest::addColumn<QString>("message");

    const QString folderFailed = QStringLiteral("创建文件导出目录%1申请类文件/AB/XY/20240105/失败,请检查路径权限");
    QTest::newRow("output root without parent")
        << "no/parent/OFDFile/" << "set" << 0 << "" << "创建数据导出目录失败!(所在文件夹不存在)";
    QTest::newRow("output root on a read-only file system")
        << "ro/OFDFile/" << "set" << 0 << "readonly" << "创建数据导出目录失败!(文件系统只读)";
    // The request-class message has no trailing CR LF, while the info and confirm messages end
    // with one.
    QTest::newRow("no request set") << "out/" << "" << 0 << "" << "无可用的申请类数据文件模板!";
    QTest::newRow("no info set") << "out/" << "" << 1 << "" << "无可用的信息类数据文件模板!\r\n";
    QTest::newRow("no confirm set") << "out/" << "" << 2 << "" << "无可用的确认类数据文件模板!\r\n";
    // A file stands at blocked/申请类文件, where the class folder would go.
    QTest::newRow("a file where the output folder goes")
        << "blocked/" << "set" << 0 << "" << folderFailed + QStringLiteral("(同名文件已存在)");
    QTest::newRow("output folder on a read-only file system")
        << "ro/" << "set" << 0 << "readonly" << folderFailed + QStringLiteral("(文件系统只读)");
    QTest::newRow("output folder the user may not make")
        << "locked/" << "set" << 0 << "otheruser" << folderFailed + QStringLiteral("(无权限修改)");
}

void TestOfdGenerator::refusalsBeforeWriting()
{
    QFETCH(QString, outputRoot);
    QFETCH(QString, templateSet);
    QFETCH(int, fileClass);
    QFETCH(QString, setup);
    QFETCH(QString, message);

    QTemporaryDir root;
    const QString templates = root.filePath(QStringLiteral("template/"));
    makeSet(templates, fileClass, QStringLiteral("set"), {{QStringLiteral("t.TXT"), "t\n"}});
    // "blocked/": a file where the class folder would go.
    QVERIFY(TestFiles::write(root.filePath(QStringLiteral("blocked/申请类文件")), "file"));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("ro"))));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("locked"))));

    RunRequest request = requestIn(root, fileClass, templateSet);
    request.outputRoot = root.filePath(outputRoot);
    RunResult result;
    if (setup.isEmpty()) {
        result = run(request, RunHooks());
    } else {
        // "locked/" is another user's folder that only its owner may write in.
        QVERIFY(TestFiles::giveAccess(root.path(), 0755) && TestFiles::giveAccess(templates, 0755));
        QVERIFY(TestFiles::giveAccess(root.filePath(QStringLiteral("locked")), 0755));
        const ChildRun::Outcome child =
            ChildRun::run(setup == "readonly" ? ChildRun::Setup::ReadOnlyMount : ChildRun::Setup::AsOtherUser,
                          root.filePath(QStringLiteral("ro")), [&](QString *text) {
                              const RunResult inChild = run(request, RunHooks());
                              *text = inChild.message;
                              return int(inChild.outcome);
                          });
        // Running as another user needs root, so without it the row is skipped.
        if (!child.ran || (setup == "otheruser" && ::geteuid() != 0))
            QSKIP("no child process could be set up for this case here");
        result.outcome = RunOutcome(child.code);
        result.message = child.text;
    }
    QCOMPARE(result.outcome, RunOutcome::Refused);
    // Messages holding %1 get the request's output root.
    QCOMPARE(result.message, message.contains(QLatin1String("%1")) ? message.arg(request.outputRoot) : message);
    QVERIFY(result.dataFiles.isEmpty());
}

void TestOfdGenerator::transferDates_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("folderDate"); // "": refused

    // Years 1 and 9999 are the bounds. Year 1 is written with leading zeros as 00010101.
    QTest::newRow("year 1") << QDate(1, 1, 1) << "00010101";
    QTest::newRow("year 9999") << QDate(9999, 12, 31) << "99991231";
    QTest::newRow("year before 1") << QDate(-6, 12, 4) << "";
    QTest::newRow("year 10000") << QDate(10000, 1, 1) << "";
    QTest::newRow("no date") << QDate() << "";
}

void TestOfdGenerator::transferDates()
{
    QFETCH(QDate, date);
    QFETCH(QString, folderDate);
    QTemporaryDir root;
    makeSet(root.filePath(QStringLiteral("template/")), RequestFiles, QStringLiteral("set"),
            {{QStringLiteral("transferdate.TXT"), "transferdate\n"}});
    RunRequest request = requestIn(root, RequestFiles, QStringLiteral("set"));
    request.transferDate = date;
    request.createOkFiles = false;
    // Dates outside the bounds, or no date at all, are refused before the output root is made.
    const RunResult result = run(request, RunHooks());
    if (folderDate.isEmpty()) {
        QCOMPARE(result.outcome, RunOutcome::Refused);
        QCOMPARE(result.message, QStringLiteral("文件日期只能在0001-01-01至9999-12-31之间,请重新选择"));
        QVERIFY(!QFileInfo::exists(request.outputRoot));
        return;
    }
    QCOMPARE(result.outcome, RunOutcome::Done);
    // The template "transferdate.TXT" gives a file named by the date, inside the folder named by
    // the date.
    const QString file = request.outputRoot + QStringLiteral("申请类文件/AB/XY/") + folderDate + "/" + folderDate + ".TXT";
    QCOMPARE(TestFiles::read(file), folderDate.toLatin1() + "\r\n");
}

QTEST_GUILESS_MAIN(TestOfdGenerator)
#include "tst_ofdgenerator.moc"
