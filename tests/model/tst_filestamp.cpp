// The stamp that tells whether another program changed a file since it was read:
// a new change time alone is confirmed by the file's bytes before it counts.
#include <QTemporaryDir>
#include <QtTest>

#include <array>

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
    void checksumSeesEveryChange_data();
    void checksumSeesEveryChange();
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
    for (int piece : {1, 7, 31, 32, 33, 127, 128, 129, 4096}) {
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

// Any one bit flipped, and bytes moved whole (two runs of 128 bytes, two words 128
// bytes or 1 KiB apart, two records of 107 bytes), make another checksum: over
// text, and over zeros, where the words have nothing of their own to mix in.
void TestFileStamp::checksumSeesEveryChange_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << fileBytes().left(1100);
    QTest::newRow("zeros") << QByteArray(1100, '\0');
    QByteArray sparse(1100, '\0');
    for (int i = 0; i < sparse.size(); i += 8)
        sparse[i] = char(i / 8);
    QTest::newRow("small numbers in zeros") << sparse;
}

void TestFileStamp::checksumSeesEveryChange()
{
    QFETCH(QByteArray, bytes);
    const quint64 whole = FileChecksum::of(bytes.constData(), bytes.size()).value();
    auto differs = [&](const QByteArray &changed) {
        return FileChecksum::of(changed.constData(), changed.size()).value() != whole;
    };
    for (int at = 0; at < bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray flipped = bytes;
            flipped[at] = char(flipped.at(at) ^ (1 << bit));
            QVERIFY2(differs(flipped), qPrintable(QStringLiteral("byte %1, bit %2").arg(at).arg(bit)));
        }
    }
    // Moved bytes are only a change where they differ.
    auto swapped = [&](int a, int b, int length) {
        QByteArray moved = bytes;
        moved.replace(a, length, bytes.mid(b, length));
        moved.replace(b, length, bytes.mid(a, length));
        return moved;
    };
    for (const auto &move : {std::array<int, 3>{0, 128, 128}, {8, 136, 8}, {0, 1024, 8}, {107, 214, 107}}) {
        const QByteArray moved = swapped(move[0], move[1], move[2]);
        if (moved != bytes)
            QVERIFY2(differs(moved), qPrintable(QStringLiteral("%1 bytes at %2 and %3").arg(move[2]).arg(move[0]).arg(move[1])));
    }
    // Two flips of one bit, 128 bytes apart, do not cancel.
    QByteArray twice = bytes;
    twice[5] = char(twice.at(5) ^ 1);
    twice[5 + 128] = char(twice.at(5 + 128) ^ 1);
    QVERIFY(differs(twice));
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
