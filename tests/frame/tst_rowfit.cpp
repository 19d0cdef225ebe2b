// Fitting a row of fixed places to the widths their texts need.
#include <QtTest>

#include "frame/rowfit.h"

using Slots = QVector<RowFit::Slot>;
using Places = QVector<RowFit::Place>;
Q_DECLARE_METATYPE(Slots)
Q_DECLARE_METATYPE(Places)

namespace
{
RowFit::Slot label(int x, int width, int need)
{
    return {x, width, need, false};
}
RowFit::Slot edit(int x, int width, int need = 40)
{
    return {x, width, need, true};
}
// A box of a long value: it also widens in a row that may end further right.
RowFit::Slot longValue(int x, int width, int need = 40)
{
    return {x, width, need, true, true};
}
} // namespace

class TestRowFit : public QObject
{
    Q_OBJECT

private slots:
    void fit_data();
    void fit();
};

void TestRowFit::fit_data()
{
    QTest::addColumn<Slots>("row");
    QTest::addColumn<Places>("places");
    QTest::addColumn<int>("rowEnd");

    QTest::newRow("texts fit: nothing moves") << Slots{label(13, 71, 69), edit(88, 46), label(140, 71, 70)}
                                             << Places{{13, 71}, {88, 46}, {140, 71}} << 0;
    // The label grows by 9; the edit after it gives the room, the gap of 4 stays.
    QTest::newRow("label grows, edit gives") << Slots{label(13, 71, 80), edit(88, 100)}
                                            << Places{{13, 80}, {97, 91}} << 0;
    // 30 wanted; the edits can spare 60 and 30: they give 20 and 10.
    QTest::newRow("room taken in proportion") << Slots{label(0, 50, 80), edit(55, 100), edit(160, 70)}
                                             << Places{{0, 80}, {85, 80}, {170, 60}} << 0;
    // The rounding remainder goes to the edit with the most room left.
    QTest::newRow("rounding remainder") << Slots{label(0, 10, 11), edit(10, 50), edit(60, 50)}
                                       << Places{{0, 11}, {11, 49}, {60, 50}} << 0;
    // An edit never goes below its need; the row ends further right.
    QTest::newRow("not enough room") << Slots{label(0, 50, 100), edit(50, 60, 40)}
                                    << Places{{0, 100}, {100, 40}} << 0;
    QTest::newRow("no elastic place") << Slots{label(0, 50, 60), label(55, 50, 50)}
                                     << Places{{0, 60}, {65, 50}} << 0;
    // An elastic place that itself lacks room grows and gives nothing.
    QTest::newRow("elastic place growing") << Slots{edit(0, 100, 120), edit(100, 100, 40)}
                                          << Places{{0, 120}, {120, 80}} << 0;
    QTest::newRow("empty row") << Slots{} << Places{} << 0;
    // A wider frame: the boxes of long values share the 90 pixels in proportion
    // to their widths (30 and 60); codes and labels keep their widths.
    QTest::newRow("wider frame") << Slots{label(0, 50, 50), longValue(55, 100), edit(160, 40), longValue(205, 200)}
                                 << Places{{0, 50}, {55, 130}, {190, 40}, {235, 260}} << 495;
    // The room left after the fonts' needs are met is what is shared.
    QTest::newRow("wider frame, larger font") << Slots{label(0, 50, 80), longValue(55, 100, 150)}
                                              << Places{{0, 80}, {85, 160}} << 245;
    // No growing box, or a frame as designed: nothing widens.
    QTest::newRow("wider frame, nothing grows") << Slots{label(0, 50, 50), edit(55, 40)}
                                                << Places{{0, 50}, {55, 40}} << 300;
    QTest::newRow("narrower frame") << Slots{label(0, 50, 50), longValue(55, 100)}
                                    << Places{{0, 50}, {55, 100}} << 100;
}

void TestRowFit::fit()
{
    QFETCH(Slots, row);
    QFETCH(Places, places);
    QFETCH(int, rowEnd);
    const Places fitted = RowFit::fit(row, rowEnd);
    QCOMPARE(fitted.size(), places.size());
    for (int i = 0; i < places.size(); ++i) {
        QCOMPARE(fitted.at(i).x, places.at(i).x);
        QCOMPARE(fitted.at(i).width, places.at(i).width);
    }
}

QTEST_APPLESS_MAIN(TestRowFit)
#include "tst_rowfit.moc"
