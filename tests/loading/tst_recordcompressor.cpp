// Stored records of a compressed record store: the compressor's stored form, how
// every reader tells a compressed record from one kept as read, and broken ones.
#include <QtTest>

#include "loading/recordarena.h"
#include "loading/recordcompressor.h"
#include "model/storedrecord.h"

namespace {

// Checks RecordCompressor and the StoredRecord readers against each other: each record goes
// through store or StoredRecord::compress, hasCompressedShape tells which form came out, and plain
// must give back the original bytes in either case. The rows cover records kept as read because
// compressing would not shrink them, records that would be taken for compressed ones if kept as
// read, and damaged qCompress streams that plain must reject. They also check the window and
// memory levels chosen from a record's size. The parallel case adds records to
// ParallelRecordCompressor, calls finish, and then checks their order, that they live in the
// arena, and that they save space overall.
QByteArray noise(int size)
{
    QByteArray out;
    // The fixed seed makes every call with the same size return the same bytes, so rows built from
    // noise repeat from run to run.
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, and this step relies on that wrap.
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of a power-of-two linear congruential
        // generator repeat after short periods.
        out.append(char(x >> 24));
    }
    return out;
}

} // namespace

class TestRecordCompressor : public QObject
{
    Q_OBJECT

private slots:
    void storedForm_data();
    void storedForm();
    void everyRecordComesBack_data();
    void everyRecordComesBack();
    void stateSizedToTheRecord_data();
    void stateSizedToTheRecord();
    void readersTellTheFormsApart_data();
    void readersTellTheFormsApart();
    void parallelKeepsOrderAndPacksIntoTheArena();
};

void TestRecordCompressor::storedForm_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("compressed");
    // 32 bytes of text plus 96 blanks make 128 bytes, mostly one repeated byte, so every level
    // tried below shrinks it.
    const QByteArray ofd = "0000001000.00    FUND01 20240105" + QByteArray(96, ' ');
    QTest::newRow("empty") << QByteArray() << 6 << false;
    QTest::newRow("one byte") << QByteArray("1") << 6 << false;
    QTest::newRow("short digits do not shrink") << QByteArray("11122223333344555555") << 6 << false;
    QTest::newRow("128-byte record, level 6") << ofd << 6 << true;
    QTest::newRow("128-byte record, level 1") << ofd << 1 << true;
    QTest::newRow("128-byte record, default level") << ofd << -1 << true;
    // The rows with levels -1 and 12 still expect the compressed form.
    QTest::newRow("128-byte record, level out of range") << ofd << 12 << true;
    QTest::newRow("500 blanks, level 9") << QByteArray(500, ' ') << 9 << true;
    QTest::newRow("noise does not shrink") << noise(70000) << 6 << false;
    QTest::newRow("long repetitive record") << QByteArray(70000, 'x') << 6 << true;
    // Kept as read it would be taken for a compressed record: stored compressed.
    QTest::newRow("looks compressed") << qCompress(QByteArray("abc")) << 6 << true;
    // Kept as read, four zero bytes would be taken for the compressed empty record (see the reader
    // rows), so they are stored compressed.
    QTest::newRow("four zero bytes") << QByteArray(4, '\0') << 6 << true;
}

void TestRecordCompressor::storedForm()
{
    QFETCH(QByteArray, record);
    QFETCH(int, level);
    QFETCH(bool, compressed);
    RecordCompressor compressor(level);
    // The same compressor, used again after other records, gives the same form.
    compressor.store(noise(300));
    const QByteArray stored = compressor.store(record);
    QCOMPARE(compressor.store(record), stored);

    QCOMPARE(StoredRecord::hasCompressedShape(stored), compressed);
    if (compressed) {
        QCOMPARE(qUncompress(stored), record); // what every reader of the form can read
        // This is skipped for records that already look compressed, because they are stored
        // compressed even when that makes them larger.
        if (!StoredRecord::hasCompressedShape(record))
            QVERIFY(stored.size() < record.size()); // never larger than the record
    } else {
        QCOMPARE(stored, record);
    }
    QByteArray back;
    QVERIFY(StoredRecord::plain(stored, level, &back));
    QCOMPARE(back, record);
    // The single-record form (edits) follows the same rule.
    const QByteArray single = StoredRecord::compress(record, 6);
    QCOMPARE(StoredRecord::hasCompressedShape(single), compressed);
    QCOMPARE(StoredRecord::plain(single, 6), record);
}

void TestRecordCompressor::everyRecordComesBack_data()
{
    QTest::addColumn<int>("level");
    for (int level : {1, 3, 6, 9})
        QTest::newRow(qPrintable(QStringLiteral("level %1").arg(level))) << level;
}

void TestRecordCompressor::everyRecordComesBack()
{
    // Records of every length class, from a few letters to every byte value, with
    // runs longer than one match and repeats far back (long distances); the
    // compressed ones must read back with qUncompress itself.
    QFETCH(int, level);
    RecordCompressor compressor(level);
    quint32 x = 99;
    auto next = [&x](quint32 n) {
        x = x * 1103515245u + 12345u;
        return (x >> 8) % n;
    };
    int compressedCount = 0;
    for (int i = 0; i < 2500; ++i) {
        const int sizes[] = {6, 13, 40, 128, 500, 1500, 9000, 32505, 32506, 32507, 40000};
        // The first 11 records use the listed sizes. After that, next(700) gives 6 to 705 bytes,
        // and every 50th record uses next(40000), giving 6 to 40005 bytes.
        const int size = i < 11 ? sizes[i] : int(6 + next(i % 50 == 0 ? 40000 : 700));
        // Every third record draws from 1 to 256 letters, the rest from 1 to 12. An alphabet of
        // one letter gives a single run.
        const quint32 alphabet = 1 + next(i % 3 == 0 ? 256 : 12);
        QByteArray record(size, Qt::Uninitialized);
        for (int k = 0; k < size; ++k) {
            // Past byte 300, about one position in eight starts a copy from an earlier offset.
            // When the copy is longer than the gap, it reads bytes it has just written and so
            // makes a run.
            if (k > 300 && next(8) == 0) { // a copy of something far back, over a run
                const int from = int(next(quint32(k)));
                const int length = qMin(size - k, int(3 + next(400)));
                for (int m = 0; m < length; ++m)
                    record[k + m] = record[from + m];
                // One less than the length, because the loop's ++k adds the last step.
                k += length - 1;
            } else {
                record[k] = char('A' + next(alphabet));
            }
        }
        const QByteArray stored = compressor.store(record);
        if (StoredRecord::hasCompressedShape(stored)) {
            ++compressedCount;
            QVERIFY(stored.size() < record.size());
            if (qUncompress(stored) != record)
                QFAIL(qPrintable(QStringLiteral("record %1 of %2 bytes does not read back").arg(i).arg(size)));
        } else {
            QCOMPARE(stored, record);
        }
    }
    // More than 1500 of the 2500 records must shrink, so the test cannot pass by keeping
    // everything as read.
    QVERIFY(compressedCount > 1500);
}

void TestRecordCompressor::stateSizedToTheRecord_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("windowBits");
    QTest::addColumn<int>("memLevel");
    QTest::newRow("1") << 1 << 9 << 1;
    QTest::newRow("128") << 128 << 9 << 1;
    QTest::newRow("250") << 250 << 9 << 2;
    QTest::newRow("251") << 251 << 10 << 2;
    QTest::newRow("500") << 500 << 10 << 3;
    QTest::newRow("4000") << 4000 << 13 << 6;
    QTest::newRow("1000000") << 1000000 << 15 << 9;
}

void TestRecordCompressor::stateSizedToTheRecord()
{
    QFETCH(int, size);
    QFETCH(int, windowBits);
    QFETCH(int, memLevel);
    QCOMPARE(RecordCompressor::windowBitsFor(size), windowBits);
    QCOMPARE(RecordCompressor::memLevelFor(size), memLevel);
    // The window reaches back over the whole record.
    QVERIFY((1 << windowBits) - 262 >= size || windowBits == 15);
}

void TestRecordCompressor::readersTellTheFormsApart_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("plain");
    const QByteArray record = "0000001000.00    FUND01 20240105" + QByteArray(60, ' ');
    QByteArray broken = qCompress(record);
    broken[broken.size() - 3] = char(broken[broken.size() - 3] ^ 0x55); // the checksum no longer fits
    QByteArray truncated = qCompress(record);
    // Removing five bytes cuts off the checksum and the end of the stream.
    truncated.chop(5);
    QByteArray misnamed = qCompress(record);
    misnamed[3] = char(misnamed[3] + 1); // names one byte more than the stream holds
    // At level 0, plain returns the stored bytes unchanged, even a valid qCompress stream, and
    // reports success.
    QTest::newRow("store at level 0: as stored") << qCompress(record) << 0 << true << qCompress(record);
    QTest::newRow("qCompress form") << qCompress(record, 9) << 6 << true << record;
    QTest::newRow("kept as read") << record << 6 << true << record;
    // These nine bytes start like a length header but are not a stream, so they are returned as
    // read with success, unlike the three damaged rows below.
    QTest::newRow("text starting with a zero byte") << QByteArray("\0\0\0\x05xyz12", 9) << 6 << true
                                                   << QByteArray("\0\0\0\x05xyz12", 9);
    QTest::newRow("empty") << QByteArray() << 6 << true << QByteArray();
    QTest::newRow("compressed empty") << QByteArray(4, '\0') << 6 << true << QByteArray();
    QTest::newRow("broken checksum") << broken << 6 << false << QByteArray();
    QTest::newRow("cut short") << truncated << 6 << false << QByteArray();
    QTest::newRow("wrong length") << misnamed << 6 << false << QByteArray();
}

void TestRecordCompressor::readersTellTheFormsApart()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, level);
    QFETCH(bool, ok);
    QFETCH(QByteArray, plain);
    // The output starts non-empty, so the failure rows show that plain clears it rather than
    // leaving it as it was.
    QByteArray bytes("untouched");
    QCOMPARE(StoredRecord::plain(stored, level, &bytes), ok);
    QCOMPARE(bytes, plain);
    // The two-argument form returns the same bytes, and an empty array where the three-argument
    // form fails.
    QCOMPARE(StoredRecord::plain(stored, level), plain);
}

void TestRecordCompressor::parallelKeepsOrderAndPacksIntoTheArena()
{
    // Enough records for several batches on four workers, of shrinking and
    // incompressible kinds mixed; every one comes back in order from the arena.
    QList<QByteArray> records;
    for (int i = 0; i < 60000; ++i)
        records << (i % 3 == 0 ? noise(40 + i % 7) : QByteArray::number(i).rightJustified(128, '0'));
    for (int threads : {1, 4}) {
        RecordArena arena(1 << 20);
        QList<QByteArray> out;
        {
            ParallelRecordCompressor compressor(6, &out, &arena, threads);
            for (const QByteArray &r : records)
                compressor.add(r.constData(), r.size());
            compressor.finish();
        }
        QCOMPARE(out.size(), records.size());
        qint64 storedBytes = 0;
        qint64 plainBytes = 0;
        for (int i = 0; i < records.size(); ++i) {
            QCOMPARE(StoredRecord::plain(out.at(i), 6), records.at(i));
            // Records kept as read are in the arena too, not only the compressed ones.
            QVERIFY(arena.contains(out.at(i).constData()));
            storedBytes += out.at(i).size();
            plainBytes += records.at(i).size();
        }
        QVERIFY(storedBytes < plainBytes);
        out.clear(); // before the arena
    }
}

QTEST_GUILESS_MAIN(TestRecordCompressor)
#include "tst_recordcompressor.moc"
