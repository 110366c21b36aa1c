#include "core/ticklayout.h"
#include "testsupport.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(TickSurface)
Q_DECLARE_METATYPE(TickKind)

namespace {

// Text as wide as 2 units a character, a line as high as its size in points
// turned into millimetres.
class FixedMetrics : public TextMetrics
{
public:
    double width(const QString &text, double) const override { return 2.0 * text.size(); }
    double lineHeight(double pointSize) const override { return pointSize * 25.4 / 72; }
};

// A gage in metres whose row i (from 1) has head i × step and discharge i × q.
GageDesign evenGage(int rows, float step = 0.01f, float q = 1.0f)
{
    GageDesign gage;
    gage.LF = 1;
    gage.Hunits = QStringLiteral("m");
    for (int i = 1; i <= rows; ++i)
        gage.rating.append({float(i) * step, float(i) * q});
    return gage;
}

QList<int> ticksOfKind(int count, int L, int F, TickSurface surface, TickKind kind)
{
    QList<int> found;
    for (int i = 1; i <= count; ++i) {
        if (TickKindOf(i, L, F, surface) == kind)
            found << i;
    }
    return found;
}

bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(b));
}

// Ticks at these heads (mm), discharges 1, 2, 3 …
GageTicks ticksAt(const QList<double> &headsMm)
{
    GageTicks ticks;
    for (qsizetype i = 0; i < headsMm.size(); ++i)
        ticks.append({QString::number(i + 1), float(i + 1), float(headsMm[i] / 1000)});
    return ticks;
}

// Heads from `first` mm, `step` mm apart.
QList<double> evenHeads(int count, double first, double step)
{
    QList<double> heads;
    for (int i = 0; i < count; ++i)
        heads << first + step * i;
    return heads;
}

bool isTick(const LayoutBox &box)
{
    return box.role == BoxRole::MajorTick || box.role == BoxRole::MidTick || box.role == BoxRole::MinorTick;
}

} // namespace

class TestTickLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void tickKinds_data()
    {
        QTest::addColumn<int>("L");
        QTest::addColumn<int>("F");
        QTest::addColumn<TickSurface>("surface");
        QTest::addColumn<QList<int>>("labelled");
        QTest::addColumn<QList<int>>("mid");
        using I = QList<int>;
        QTest::newRow("L 10 F 0") << 10 << 0 << TickSurface::Paper << I{1, 11, 21} << I{6, 16, 26};
        QTest::newRow("L 10 F 0 preview") << 10 << 0 << TickSurface::Preview << I{1, 11, 21} << I{6, 16, 26};
        QTest::newRow("L 4 F 3 paper") << 4 << 3 << TickSurface::Paper << I{4, 8, 12, 16, 20, 24, 28} << I{6, 10, 14, 18, 22, 26, 30};
        QTest::newRow("L 4 F 3 preview") << 4 << 3 << TickSurface::Preview << I{4, 8, 12, 16, 20, 24, 28} << I{2, 6, 10, 14, 18, 22, 26, 30};
        QTest::newRow("L 1 labels every tick") << 1 << 0 << TickSurface::Paper << I{} << I{};
        QTest::newRow("L 2 no mid ticks") << 2 << 1 << TickSurface::Paper << I{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30} << I{};
        QTest::newRow("L 5 no mid ticks") << 5 << 0 << TickSurface::Preview << I{1, 6, 11, 16, 21, 26} << I{};
    }
    void tickKinds()
    {
        QFETCH(int, L);
        QFETCH(int, F);
        QFETCH(TickSurface, surface);
        QFETCH(QList<int>, labelled);
        QFETCH(QList<int>, mid);
        if (L == 1) {
            for (int f = 0; f < 3; ++f)
                QCOMPARE(ticksOfKind(30, L, f, surface, TickKind::Labelled).size(), 30);
            return;
        }
        QCOMPARE(ticksOfKind(30, L, F, surface, TickKind::Labelled), labelled);
        QCOMPARE(ticksOfKind(30, L, F, surface, TickKind::Mid), mid);
    }

    void labelsFollowDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<float>("q");
        QTest::addColumn<QString>("label");
        QTest::newRow("whole numbers") << 0 << 12.5f << QStringLiteral("13");
        QTest::newRow("below one half") << 0 << 0.4f << QStringLiteral("0");
        QTest::newRow("one decimal") << 1 << 0.4f << Dec("0.4");
        QTest::newRow("two decimals, half away from zero") << 2 << 0.125f << Dec("0.13");
        QTest::newRow("no grouping") << 0 << 12345.0f << QStringLiteral("12345");
    }
    void labelsFollowDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(float, q);
        QFETCH(QString, label);
        GageDesign gage = evenGage(2);
        gage.rating[0].Q = q;
        gage.Decimals = qint16(decimals);
        GageTicks ticks;
        QVERIFY(BuildGageTicks(gage, 0, 1, ticks).ok);
        QCOMPARE(ticks.first().Label, label);
        QCOMPARE(ticks.first().Q, q);
    }

    void distancesTakeSlopeAndRatio()
    {
        const GageDesign gage = evenGage(3, 0.1f);
        GageTicks ticks;
        QVERIFY(BuildGageTicks(gage, 2, 1.02f, ticks).ok);
        QVERIFY(near(ticks[2].Distance, 1.02 * double(0.3f) * std::sqrt(5.0)));
        QVERIFY(BuildGageTicks(gage, 0, 1, ticks).ok);
        QCOMPARE(ticks[2].Distance, 0.3f);
    }

    // A gage longer than any wall is refused with its printed length; the
    // slope and the printer's ratio count, as on paper.
    void printedLengthIsBounded_data()
    {
        QTest::addColumn<float>("topHead");
        QTest::addColumn<float>("slope");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<double>("length");  // metres, as the message gives it; 0 when accepted
        QTest::newRow("a 3 m gage") << 3.0f << 0.0f << 1.0f << 0.0;
        QTest::newRow("exactly 100 m") << 100.0f << 0.0f << 1.0f << 0.0;
        QTest::newRow("just over 100 m") << 100.5f << 0.0f << 1.0f << 100.5;
        QTest::newRow("the ratio takes it over") << 99.0f << 0.0f << 1.02f << 101.0;
        QTest::newRow("Z = 1,000,000") << 0.5f << 1e6f << 1.0f << 500000.0;
        QTest::newRow("a head of 1E+09") << 1e9f << 0.0f << 1.0f << 1e9;
    }
    void printedLengthIsBounded()
    {
        QFETCH(float, topHead);
        QFETCH(float, slope);
        QFETCH(float, ratio);
        QFETCH(double, length);
        const QString message = length > 0
            ? QStringLiteral("would print %1 m long").arg(QLocale().toString(length, 'f', 1))
            : QString();
        GageDesign gage = evenGage(0);
        gage.rating = {{0.01f, 1}, {topHead, 2}};
        GageTicks ticks;
        QVERIFY(BuildGageTicks(gage, slope, ratio, ticks).ok);
        const Status status = CheckPrintedLength(ticks);
        QCOMPARE(status.ok, message.isEmpty());
        if (!message.isEmpty()) {
            QVERIFY2(status.message.contains(message), qPrintable(status.message));
            QVERIFY(status.message.contains(QStringLiteral("more than the 100 m any wall can hold")));
        }
    }

    // Rows below the sill (zero discharges read from a table) get no tick;
    // the sill itself and the rows above it do.
    void noTickBelowTheSill()
    {
        GageDesign gage = evenGage(0);
        gage.rating = {{-0.02f, 0}, {-0.01f, 0}, {0, 0}, {0.05f, 0.78f}, {0.075f, 2.14f}};
        GageTicks ticks;
        QVERIFY(BuildGageTicks(gage, 2, 1.02f, ticks).ok);
        QCOMPARE(ticks.size(), 3);
        QCOMPARE(ticks.first().Distance, 0.0f);
        QCOMPARE(ticks.first().Label, QStringLiteral("0"));
        QCOMPARE(ticks.at(1).Q, 0.78f);
    }

    void headsMustRise_data()
    {
        QTest::addColumn<QList<float>>("heads");
        QTest::addColumn<QString>("message");
        QTest::newRow("falling") << QList<float>{0.3f, 0.2f, 0.1f} << QStringLiteral("row 2");
        QTest::newRow("equal") << QList<float>{0.1f, 0.2f, 0.2f} << QStringLiteral("row 3");
        QTest::newRow("one row") << QList<float>{0.1f} << QStringLiteral("at least two rows");
        QTest::newRow("every head below the sill") << QList<float>{-0.5f, -0.4f} << QStringLiteral("at least two rows at or above the sill");
        QTest::newRow("one row above the sill") << QList<float>{-0.2f, -0.1f, 0.1f} << QStringLiteral("at least two rows at or above the sill");
        QTest::newRow("falling past a row below the sill") << QList<float>{0.2f, -0.1f, 0.1f} << QStringLiteral("is not above that of row 1");
    }
    void headsMustRise()
    {
        QFETCH(QList<float>, heads);
        QFETCH(QString, message);
        GageDesign gage = evenGage(0);
        for (float h : heads)
            gage.rating.append({h, 1});
        GageTicks ticks;
        const Status status = BuildGageTicks(gage, 0, 1, ticks);
        QVERIFY(!status.ok);
        QVERIFY2(status.message.contains(message), qPrintable(status.message));
        QVERIFY(ticks.isEmpty());
    }

    void paperTickSizes()
    {
        GageTicks ticks;
        QVERIFY(BuildGageTicks(evenGage(50, 0.01f), 0, 1, ticks).ok);  // DN 0.5 m, spacing 10 mm
        TickSizes s;
        QVERIFY(ComputeTickSizes(ticks, TickSurface::Paper, 1, 180, s).ok);
        QVERIFY(near(s.MajorTickWidth, 3.0));
        QVERIFY(near(s.MidTickWidth, 1.8));
        QVERIFY(near(s.MinorTickWidth, 1.2));
        QVERIFY(near(s.MajorTickLength, 45.0));  // 0.25 × 180, less than 0.33 × 500
        QVERIFY(near(s.MidTickLength, 36.0));
        QVERIFY(near(s.MinorTickLength, 27.0));
        const double labelMm = 1000 * 0.08 * std::sqrt(0.5 - 0.01);
        QVERIFY(near(s.LabelFontSize, labelMm * 12 * 72 / 304.8));
    }

    void previewTickSizes()
    {
        GageTicks ticks;
        QVERIFY(BuildGageTicks(evenGage(50, 0.01f), 0, 1, ticks).ok);
        TickSizes s;
        QVERIFY(ComputeTickSizes(ticks, TickSurface::Preview, 2, 180, s).ok);
        QVERIFY(near(s.MajorTickWidth, 0.003));  // metres along the gage
        QVERIFY(near(s.MidTickWidth, 0.0012));
        QVERIFY(near(s.MinorTickWidth, 0.0006));
        QVERIFY(near(s.MajorTickLength, 90.0));  // millimetres across
        QCOMPARE(s.LabelFontSize, 0.0f);
    }

    // With a calibration ratio every distance and tick width grows with it, the
    // label size (below its cap) with its square root, and tick lengths only
    // where the gage length decides them.
    void sizesGrowWithTheRatio()
    {
        const GageDesign shortGage = evenGage(10, 0.01f);  // DN 0.1 m: 0.33 × DN decides the length
        GageTicks plain, scaled;
        TickSizes a, b;
        QVERIFY(BuildGageTicks(shortGage, 0, 1, plain).ok);
        QVERIFY(BuildGageTicks(shortGage, 0, 1.02f, scaled).ok);
        QVERIFY(ComputeTickSizes(plain, TickSurface::Paper, 1, 180, a).ok);
        QVERIFY(ComputeTickSizes(scaled, TickSurface::Paper, 1, 180, b).ok);
        QVERIFY(near(b.MajorTickWidth / a.MajorTickWidth, 1.02));
        QVERIFY(near(b.MajorTickLength / a.MajorTickLength, 1.02));
        QVERIFY(near(b.LabelFontSize / a.LabelFontSize, std::sqrt(1.02)));

        const GageDesign longGage = evenGage(100, 0.01f);  // DN 1 m: the page width decides
        QVERIFY(BuildGageTicks(longGage, 0, 1, plain).ok);
        QVERIFY(BuildGageTicks(longGage, 0, 1.02f, scaled).ok);
        QVERIFY(ComputeTickSizes(plain, TickSurface::Paper, 1, 180, a).ok);
        QVERIFY(ComputeTickSizes(scaled, TickSurface::Paper, 1, 180, b).ok);
        QCOMPARE(b.MajorTickLength, a.MajorTickLength);
    }

    void labelSizeStopsAtSeventyMillimetres()
    {
        GageTicks ticks;
        QVERIFY(BuildGageTicks(evenGage(50, 0.01f), 0, 1, ticks).ok);  // 0.5 m: 56 mm labels
        TickSizes small, large;
        QVERIFY(ComputeTickSizes(ticks, TickSurface::Paper, 1, 180, small).ok);
        QVERIFY(ComputeTickSizes(ticks, TickSurface::Paper, 4, 180, large).ok);
        QVERIFY(near(small.LabelFontSize, 1000 * 0.08 * std::sqrt(0.5 - 0.01) * 12 * 72 / 304.8));
        QVERIFY(near(large.LabelFontSize, 70 * 12 * 72 / 304.8));
        QVERIFY(near(large.MajorTickLength, 4 * small.MajorTickLength));
    }

    void sizesThatWouldBeUselessAreRefused_data()
    {
        QTest::addColumn<float>("firstHead");
        QTest::addColumn<float>("textSize");
        QTest::addColumn<float>("width");
        QTest::newRow("text size of zero") << 0.01f << 0.0f << 180.0f;
        QTest::newRow("no drawable width") << 0.01f << 1.0f << 0.0f;
    }
    void sizesThatWouldBeUselessAreRefused()
    {
        QFETCH(float, firstHead);
        QFETCH(float, textSize);
        QFETCH(float, width);
        GageDesign gage = evenGage(0);
        gage.rating = {{firstHead, 1}, {firstHead + 0.1f, 2}};
        GageTicks ticks;
        QVERIFY(BuildGageTicks(gage, 0, 1, ticks).ok);
        TickSizes sizes;
        sizes.MajorTickWidth = -1;
        QVERIFY(!ComputeTickSizes(ticks, TickSurface::Paper, textSize, width, sizes).ok);
        QCOMPARE(sizes.MajorTickWidth, -1.0f);
    }

    // The placement rules on paper: boxes against the spine 10 mm from the
    // right edge, the label 5 mm left of its tick with the middle of its
    // digits on the tick's centre, the "0" label like any other, a nib.
    void placesTicksAndLabelsOnPaper()
    {
        GageDesign gage = evenGage(11, 0.01f);
        gage.rating[0].Q = 0.2f;  // label "0"
        GageTicks ticks;
        QVERIFY(BuildGageTicks(gage, 0, 1, ticks).ok);
        TickSizes sizes;
        QVERIFY(ComputeTickSizes(ticks, TickSurface::Paper, 1, 180, sizes).ok);

        LayoutPlacement place;
        place.surface = TickSurface::Paper;
        place.rightEdge = 200;
        place.y = [](double d) { return 12 + 1000 * d; };
        place.labelFontSize = 18;
        place.labelInterval = 10;
        place.ruleBottom = 12;
        place.ruleTop = 12 + 1000 * ticks.last().Distance;
        place.unitLabel = QStringLiteral("cfs");
        const FixedMetrics metrics;
        const GageLayout layout = LayoutGage(ticks, sizes, place, metrics);

        const double th = 18 * 25.4 / 72;
        // The digits' middle (0.31 lines above the baseline) on the tick: the
        // line's top 0.79 − 0.31 lines above it.
        const double raise = (0.79 - 0.31) * th;
        QCOMPARE(layout.labelledTicks, (QList<int>{1, 11}));
        QCOMPARE(layout.texts.size(), 3);
        const LayoutText &zero = layout.texts[0];
        QCOMPARE(zero.text, QStringLiteral("0"));
        QVERIFY(near(zero.top, 22 + raise));                  // y(D1) = 22
        QVERIFY(near(zero.left, 190 - sizes.MajorTickLength - 5 - 2));
        const LayoutText &eleven = layout.texts[1];
        QCOMPARE(eleven.text, QStringLiteral("11"));
        QVERIFY(near(eleven.top, 122 + raise));
        QVERIFY(near(eleven.left, 190 - sizes.MajorTickLength - 5 - 4));

        const LayoutText &unit = layout.texts[2];
        QCOMPARE(unit.text, QStringLiteral("cfs"));
        QVERIFY(near(unit.pointSize, 9));
        QVERIFY(near(unit.left, 190 - 6));
        QVERIFY(near(unit.top, 122 + sizes.MajorTickWidth / 2 + 1.2 * 9 * 25.4 / 72));

        int majors = 0, minors = 0, mids = 0, nibs = 0, rules = 0;
        for (const LayoutBox &box : layout.boxes) {
            switch (box.role) {
            case BoxRole::MajorTick:
                ++majors;
                QVERIFY(near(box.right, 190));
                QVERIFY(near(box.right - box.left, sizes.MajorTickLength));
                QVERIFY(near(box.top - box.bottom, sizes.MajorTickWidth));
                break;
            case BoxRole::MidTick: ++mids; break;
            case BoxRole::MinorTick:
                ++minors;
                QVERIFY(near(box.right - box.left, sizes.MinorTickLength));
                break;
            case BoxRole::Nib:
                ++nibs;
                QVERIFY(near(box.right, 190 - sizes.MajorTickLength));
                QVERIFY(near(box.right - box.left, 1));
                QVERIFY(near(box.top - box.bottom, std::min(0.5, 0.8 * sizes.MajorTickWidth)));
                break;
            case BoxRole::Rule:
                ++rules;
                QVERIFY(near(box.left, 190 - sizes.MajorTickWidth));
                QVERIFY(near(box.bottom, 12));
                QVERIFY(near(box.top, 122));
                break;
            }
        }
        QCOMPARE(majors, 2);
        QCOMPARE(mids, 1);
        QCOMPARE(minors, 8);
        QCOMPARE(nibs, 2);
        QCOMPARE(rules, 1);
    }

    // A label that would leave the printable area is left out, but its tick
    // is drawn all the same; ticks outside a page's range are left out.
    void clipsLabelsAndPages()
    {
        GageTicks ticks;
        QVERIFY(BuildGageTicks(evenGage(21, 0.01f), 0, 1, ticks).ok);
        TickSizes sizes;
        QVERIFY(ComputeTickSizes(ticks, TickSurface::Paper, 1, 180, sizes).ok);
        LayoutPlacement place;
        place.rightEdge = 200;
        place.y = [](double d) { return 1000 * d; };
        place.labelFontSize = 18;
        place.labelFloor = 0;
        place.labelCeiling = 150;
        place.yLowest = 45;
        place.yHighest = 215;
        place.rule = false;
        const FixedMetrics metrics;
        const GageLayout layout = LayoutGage(ticks, sizes, place, metrics);
        // Ticks 5 to 21 lie in range; of the labelled ticks 11 and 21 only 11
        // keeps its label (21's would reach above 150), both keep their ticks.
        QCOMPARE(layout.labelledTicks, (QList<int>{11, 21}));
        QCOMPARE(layout.texts.size(), 1);
        QCOMPARE(layout.texts[0].tick, 11);
        QCOMPARE(layout.boxes.size(), 21 - 5 + 1 + 2);  // every tick, and a nib for each labelled one
    }

    void previewPlacement()
    {
        GageTicks ticks;
        QVERIFY(BuildGageTicks(evenGage(11, 0.01f), 0, 1, ticks).ok);
        TickSizes sizes;
        QVERIFY(ComputeTickSizes(ticks, TickSurface::Preview, 1, 180, sizes).ok);
        LayoutPlacement place;
        place.surface = TickSurface::Preview;
        place.rightEdge = 180;
        place.y = [](double d) { return d; };
        place.labelFontSize = 10;
        place.ruleBottom = ticks.first().Distance;
        place.ruleTop = ticks.last().Distance;
        // On the preview a line height is in metres along the gage.
        class PreviewMetrics : public FixedMetrics
        {
        public:
            double lineHeight(double pointSize) const override { return pointSize * 0.0005; }
        } metrics;
        const GageLayout layout = LayoutGage(ticks, sizes, place, metrics);
        QCOMPARE(layout.texts.size(), 2);
        QVERIFY(near(layout.texts[1].top, 0.11 + (0.79 - 0.31) * 0.005));
        for (const LayoutBox &box : layout.boxes) {
            QVERIFY(box.role != BoxRole::Nib);
            QVERIFY(near(box.right, 175));
        }
    }

    // Each tick's thickness follows its own room: white paper between
    // neighbouring ticks and between the ticks and the top of the baseline,
    // 0.3 mm or a third of the spacing when that is less; centres at the true
    // heads; labelled ticks longer and no thinner than their neighbours.
    void ticksNeverMerge_data()
    {
        QTest::addColumn<QList<double>>("heads");  // mm
        QTest::addColumn<int>("L");
        QTest::addColumn<TickSurface>("surface");
        QTest::addColumn<bool>("asBefore");  // every tick as thick as its kind asks
        const QList<double> growing{3, 7.5, 13.25, 21, 30, 41.5, 55, 70.5, 88, 107.5, 129};
        QTest::newRow("evenly 10 mm apart from the sill") << evenHeads(41, 0, 10) << 10 << TickSurface::Paper << true;
        QTest::newRow("evenly 2 mm apart, labels every 5th") << evenHeads(60, 4, 2) << 5 << TickSurface::Paper << true;
        QTest::newRow("evenly 0.4 mm apart") << evenHeads(200, 3, 0.4) << 10 << TickSurface::Paper << true;
        QTest::newRow("growing steps, every 10th labelled") << growing << 10 << TickSurface::Paper << false;
        QTest::newRow("growing steps, a label on every tick") << growing << 1 << TickSurface::Paper << false;
        QTest::newRow("growing steps, every 2nd labelled") << growing << 2 << TickSurface::Paper << false;
        QTest::newRow("growing steps on the preview") << growing << 10 << TickSurface::Preview << false;
        QList<double> close = evenHeads(30, 2.5, 0.2);
        close << 40 << 80;
        QTest::newRow("very close ticks below a wide step") << close << 4 << TickSurface::Paper << false;
        QTest::newRow("very close ticks on the preview") << close << 4 << TickSurface::Preview << false;
        QTest::newRow("ticks at the sill and in the baseline") << QList<double>{0, 1, 2.2, 9, 30, 70} << 1
                                                              << TickSurface::Paper << false;
    }
    void ticksNeverMerge()
    {
        QFETCH(QList<double>, heads);
        QFETCH(int, L);
        QFETCH(TickSurface, surface);
        QFETCH(bool, asBefore);
        const bool paper = surface == TickSurface::Paper;
        const GageTicks ticks = ticksAt(heads);
        TickSizes sizes;
        QVERIFY(ComputeTickSizes(ticks, surface, 1, 180, sizes).ok);

        // Paper in mm with the sill 12 mm up and a 2 mm baseline; the preview
        // in metres along the gage, without one.
        const double mm = paper ? 1 : 0.001;
        const double sill = paper ? 12 : 0;
        LayoutPlacement place;
        place.surface = surface;
        place.rightEdge = 200;
        place.y = [paper, sill](double d) { return sill + (paper ? 1000 * d : d); };
        if (paper)
            place.tickFloor = sill + 2;
        place.labelFontSize = 10;
        place.labelInterval = L;
        place.rule = false;
        const FixedMetrics metrics;
        const GageLayout layout = LayoutGage(ticks, sizes, place, metrics);

        QList<LayoutBox> boxes;
        for (const LayoutBox &box : layout.boxes) {
            if (isTick(box))
                boxes << box;
        }
        QCOMPARE(boxes.size(), ticks.size());
        const auto white = [mm](double spacing) { return std::min(0.3 * mm, spacing / 3); };
        const auto kindWidth = [&](const LayoutBox &box) {
            return box.role == BoxRole::MajorTick ? sizes.MajorTickWidth
                   : box.role == BoxRole::MidTick ? sizes.MidTickWidth : sizes.MinorTickWidth;
        };
        const double eps = 1e-9;
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            const LayoutBox &box = boxes[i];
            const QString where = QStringLiteral("tick %1").arg(i + 1);
            const double y = place.y(ticks[i].Distance);
            QVERIFY2(near((box.bottom + box.top) / 2, y), qPrintable(where));
            QVERIFY2(box.top > box.bottom, qPrintable(where + QStringLiteral(" has no ink")));
            QVERIFY2(box.top - box.bottom <= kindWidth(box) + eps, qPrintable(where));
            if (asBefore)
                QVERIFY2(near(box.top - box.bottom, kindWidth(box)), qPrintable(where));
            if (i > 0) {
                const double spacing = y - place.y(ticks[i - 1].Distance);
                QVERIFY2(box.bottom - boxes[i - 1].top >= white(spacing) - eps,
                         qPrintable(QStringLiteral("%1: %2 of white below it").arg(where).arg(box.bottom - boxes[i - 1].top)));
            }
            if (y > place.tickFloor)
                QVERIFY2(box.bottom - place.tickFloor >= white(y - place.tickFloor) - eps,
                         qPrintable(where + QStringLiteral(" runs into the baseline")));
            // A labelled tick beside others: longer, and no thinner.
            if (box.role == BoxRole::MajorTick) {
                for (const qsizetype j : {i - 1, i + 1}) {
                    if (j < 0 || j >= boxes.size() || boxes[j].role == BoxRole::MajorTick)
                        continue;
                    QVERIFY2(box.right - box.left > 1.2 * (boxes[j].right - boxes[j].left), qPrintable(where));
                    QVERIFY2(box.top - box.bottom >= boxes[j].top - boxes[j].bottom - eps, qPrintable(where));
                }
            }
        }
    }

    // Where the room is short neighbours share it in the ratio of their kinds,
    // and a lighter tick beside a thinned heavier one thins in proportion.
    void tightRoomIsShared()
    {
        // Labelled tick 1 at 20 mm, minor tick 2 at 21 mm, then far apart:
        // the last spacing asks for 5 mm and 2 mm.
        const GageTicks ticks = ticksAt({1, 20, 21, 60, 100});
        TickSizes sizes;
        QVERIFY(ComputeTickSizes(ticks, TickSurface::Paper, 1, 180, sizes).ok);
        QVERIFY(near(sizes.MajorTickWidth, 5));
        LayoutPlacement place;
        place.rightEdge = 200;
        place.y = [](double d) { return 1000 * d; };
        place.tickFloor = 2;
        place.labelInterval = 2;
        place.firstLabelOffset = 1;  // ticks 2 and 4 labelled
        place.rule = false;
        const double first = TickThickness(ticks, 1, sizes, place);
        const double labelled = TickThickness(ticks, 2, sizes, place);
        const double minor = TickThickness(ticks, 3, sizes, place);
        // The 1 mm gap less 0.3 mm of white, shared 5 : 2.
        QVERIFY(near(labelled, 2 * 0.7 * 5 / 7));
        QVERIFY(near(minor, 2 * 0.7 * 2 / 7));
        // Tick 1 stands in the baseline, which does not limit it, but beside
        // the thinned labelled tick it thins in proportion.
        QVERIFY(near(first, labelled * 2 / 5));
        // The nib of a thinned labelled tick follows its thickness.
        const GageLayout layout = LayoutGage(ticks, sizes, place, FixedMetrics());
        for (const LayoutBox &box : layout.boxes) {
            if (box.role == BoxRole::Nib && near((box.top + box.bottom) / 2, 20))
                QVERIFY(near(box.top - box.bottom, std::min(0.5, 0.8 * labelled)));
        }
    }
};

QTEST_GUILESS_MAIN(TestTickLayout)
#include "tst_ticklayout.moc"
