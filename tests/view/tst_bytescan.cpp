// The byte scan hands out every place of a pattern, or of a byte of a class, in
// order both ways, and goes on from where the caller says: on random bytes of
// every length around the widths it tests at once (16 and 32), against a walk
// over every byte.
#include <QRandomGenerator>
#include <QtTest>

#include <vector>

#include "view/bytescan.h"

namespace
{
// A place met, and where the caller went on from.
struct Step
{
    int at;
    int resume;
};

// The places a scan meets when the caller, at each, goes on from `jump(at)`
// (past at in the direction) and stops after `stopAfter` of them.
template <typename Each, typename Jump>
std::vector<int> met(Each each, Jump jump, int stopAfter)
{
    std::vector<int> places;
    each([&](int at, int *resume) {
        places.push_back(at);
        *resume = jump(at, *resume);
        return int(places.size()) < stopAfter;
    });
    return places;
}
} // namespace

class TestByteScan : public QObject
{
    Q_OBJECT

private slots:
    void everyPlaceBothWays_data();
    void everyPlaceBothWays();
};

void TestByteScan::everyPlaceBothWays_data()
{
    QTest::addColumn<bool>("byClass");
    QTest::newRow("pattern") << false;
    QTest::newRow("class of bytes") << true;
}

void TestByteScan::everyPlaceBothWays()
{
    QFETCH(bool, byClass);
    QRandomGenerator rng(byClass ? 17 : 23);
    for (int round = 0; round < 3000; ++round) {
        const int size = rng.bounded(round % 3 == 0 ? 100 : 40);
        QByteArray hay(size, '\0');
        const char alphabet[] = "ab \x0c\x7f\x01zZA";
        for (int i = 0; i < size; ++i)
            hay[i] = alphabet[rng.bounded(int(sizeof alphabet) - 1)];
        ByteScan::ByteClass byteClass;
        ByteScan::Pattern pattern;
        if (byClass) {
            byteClass.upTo = rng.bounded(3) == 0 ? -1 : int(rng.bounded(0x21));
            byteClass.also1 = rng.bounded(2) ? 0x7f : -1;
            byteClass.also2 = rng.bounded(2) ? 'a' : -1;
        } else {
            QByteArray bytes;
            for (int i = 0; i < 1 + rng.bounded(3); ++i)
                bytes += alphabet[rng.bounded(int(sizeof alphabet) - 1)];
            QByteArray eitherCase(bytes.size(), '\0');
            for (int i = 0; i < bytes.size(); ++i) {
                if (bytes.at(i) == 'z' || bytes.at(i) == 'a') {
                    eitherCase[i] = '\1';
                }
                if (bytes.at(i) == 'Z' || bytes.at(i) == 'A')
                    bytes[i] = char(bytes.at(i) | 0x20), eitherCase[i] = '\1';
            }
            pattern = ByteScan::pattern(bytes, eitherCase);
        }
        auto isPlace = [&](int at) {
            if (byClass)
                return byteClass.contains(uchar(hay.at(at)));
            if (at + pattern.bytes.size() > size)
                return false;
            for (int j = 0; j < pattern.bytes.size(); ++j) {
                const char b = pattern.eitherCase.at(j) ? char(hay.at(at + j) | 0x20) : hay.at(at + j);
                if (b != pattern.bytes.at(j))
                    return false;
            }
            return true;
        };
        // The caller jumps ahead now and then, and stops at times.
        const int skip = rng.bounded(4);
        const int stopAfter = rng.bounded(4) == 0 ? 1 + rng.bounded(3) : 1 << 20;
        const int from = rng.bounded(size + 1);
        const int last = rng.bounded(size + 1) - 1;
        for (const bool down : {true, false}) {
            auto jump = [&](int at, int resume) { return down ? qMax(resume, at + 1 + (at % 3 == 0 ? skip : 0)) : qMin(resume, at - 1 - (at % 3 == 0 ? skip : 0)); };
            std::vector<int> got;
            if (byClass) {
                const ByteScan::ClassPlaces places(byteClass, hay.constData(), size);
                got = met([&](auto visit) { down ? places.eachNext(from, visit) : places.eachPrevious(last, visit); }, jump,
                          stopAfter);
            } else {
                const ByteScan::Places places(pattern, hay.constData(), size);
                got = met([&](auto visit) { down ? places.eachNext(from, visit) : places.eachPrevious(last, visit); }, jump,
                          stopAfter);
            }
            std::vector<int> expected;
            for (int at = down ? from : last; down ? at < size : at >= 0;) {
                if (!isPlace(at)) {
                    at += down ? 1 : -1;
                    continue;
                }
                expected.push_back(at);
                if (int(expected.size()) >= stopAfter)
                    break;
                at = jump(at, down ? at + 1 : at - 1);
            }
            QVERIFY2(got == expected, qPrintable(QStringLiteral("round %1, %2, size %3").arg(round).arg(down ? "down" : "up").arg(size)));
        }
    }
}

QTEST_GUILESS_MAIN(TestByteScan)
#include "tst_bytescan.moc"
