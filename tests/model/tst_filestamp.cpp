// The stamp that tells whether another program changed a file since it was read:
// a new change time alone is confirmed by the file's bytes before it counts.
#include <QTemporaryDir>
#include <QtTest>

#include "model/filechecksum.h"
#include "model/filestamp.h"
#include "support/filechanges.h"
#include "support/recordingprogress.h"
#include "support/testfiles.h"

class TestFileStamp : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void checksumOfTheBytesNotOfTheReads();
    void stoppedWhileReading();
    void writeWhileConfirming_data();
    void writeWhileConfirming();
};

namespace {

QByteArray fileBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    return bytes;
}

} // namespace

void TestFileStamp::compare_data()
{
    FileChanges::addColumns();
    FileChanges::addRows();
}

void TestFileStamp::compare()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    if (!FileChanges::unavailable(change).isEmpty())
        QSKIP(qPrintable(FileChanges::unavailable(change)));
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    const QByteArray bytes = fileBytes();
    QVERIFY(TestFiles::write(path, bytes));
    FileStamp stamp = FileStamp::of(path);
    stamp.setContent(FileChecksum::of(bytes.constData(), bytes.size()));
    QVERIFY(stamp.contentKnown);
    // A stamp without the bytes read cannot tell a new change time from a rewrite.
    FileStamp bare = FileStamp::of(path);

    QByteArray theirs = bytes;
    theirs.replace("line 2999", "LINE 2999");
    QVERIFY(FileChanges::apply(change, path, theirs));
    const FileStamp now = FileStamp::of(path);
    // A file whose read permission was taken away cannot confirm its new change
    // time: neither a change nor the same.
    const FileStamp::Comparison expected = change == "chmod-r" ? FileStamp::Comparison::Unreadable
                                           : changed           ? FileStamp::Comparison::Changed
                                                               : FileStamp::Comparison::Same;
    FileChanges::ReadsAsOwner owner;
    QCOMPARE(stamp.compare(now, path), expected);
    QCOMPARE(bare.compare(now, path) == FileStamp::Comparison::Same, change == "none");
    if (expected != FileStamp::Comparison::Same) {
        QVERIFY(stamp != now);
        return;
    }
    // The new change time is taken: the next comparison needs no read.
    QVERIFY(stamp == now);
    QVERIFY(stamp.contentKnown);
}

void TestFileStamp::checksumOfTheBytesNotOfTheReads()
{
    const QByteArray bytes = fileBytes();
    const FileChecksum whole = FileChecksum::of(bytes.constData(), bytes.size());
    for (int piece : {1, 7, 31, 32, 33, 4096}) {
        FileChecksum pieces;
        for (int at = 0; at < bytes.size(); at += piece)
            pieces.add(bytes.constData() + at, qMin(piece, bytes.size() - at));
        QVERIFY2(pieces == whole, qPrintable(QString::number(piece)));
    }
    // One bit anywhere, or a zero byte more at the end, is another checksum.
    for (int at : {0, 31, 32, 1000, bytes.size() - 1}) {
        QByteArray flipped = bytes;
        flipped[at] = char(flipped.at(at) ^ 0x80);
        QVERIFY(FileChecksum::of(flipped.constData(), flipped.size()).value() != whole.value());
    }
    const QByteArray longer = bytes + '\0';
    QVERIFY(FileChecksum::of(longer.constData(), longer.size()).value() != whole.value());
}

void TestFileStamp::stoppedWhileReading()
{
    // A file of several reads whose change time alone moved, read with a
    // progress that answers stop: the comparison is stopped and the stamp stays.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    const QByteArray bytes(3 << 20, 'x');
    QVERIFY(TestFiles::write(path, bytes));
    FileStamp stamp = FileStamp::of(path);
    stamp.setContent(FileChecksum::of(bytes.constData(), bytes.size()));
    QVERIFY(FileChanges::apply("chmod", path, QByteArray()));
    const FileStamp now = FileStamp::of(path);
    RecordingProgress progress;
    progress.stopAfter = 1;
    QCOMPARE(stamp.compare(now, path, &progress), FileStamp::Comparison::Stopped);
    QCOMPARE(progress.steps, (QList<qint64>{1 << 20, 2 << 20}));
    QVERIFY(stamp != now);
    QCOMPARE(stamp.compare(now, path), FileStamp::Comparison::Same);
}

void TestFileStamp::writeWhileConfirming_data()
{
    QTest::addColumn<int>("at");
    // Bytes the confirming read has passed: its checksum is the old one, and only
    // the file's stamp, taken again after the read, tells.
    QTest::newRow("in the part already read") << 10;
    QTest::newRow("in the part not yet read") << (3 << 20) - 10;
}

// Another program rewrites the file in place (its size and modification time
// kept) while a change of its change time alone is being confirmed by reading
// it: a change, never taken for the same file, and the stamp keeps its old
// change time.
void TestFileStamp::writeWhileConfirming()
{
    QFETCH(int, at);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    const QByteArray bytes(3 << 20, 'x');
    QVERIFY(TestFiles::write(path, bytes));
    FileStamp stamp = FileStamp::of(path);
    stamp.setContent(FileChecksum::of(bytes.constData(), bytes.size()));
    const qint64 loadedChange = stamp.changedNs;
    QVERIFY(FileChanges::apply("chmod", path, QByteArray()));
    const FileStamp now = FileStamp::of(path);
    QVERIFY(stamp.sameButChangeTime(now) && stamp != now);

    QByteArray theirs = bytes;
    theirs[at] = 'Y';
    RecordingProgress progress;
    bool written = false;
    progress.onStep = [&](qint64 done) {
        if (done == 1 << 20)
            written = FileChanges::apply("rewrite", path, theirs);
    };
    QCOMPARE(stamp.compare(now, path, &progress), FileStamp::Comparison::Changed);
    QVERIFY(written);
    QCOMPARE(progress.steps.first(), qint64(1) << 20);
    QCOMPARE(stamp.changedNs, loadedChange);
    // Nor is the file as it is now the same as when it was read.
    QCOMPARE(stamp.compare(FileStamp::of(path), path), FileStamp::Comparison::Changed);
}

QTEST_GUILESS_MAIN(TestFileStamp)
#include "tst_filestamp.moc"
