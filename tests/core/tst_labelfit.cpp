/*
 * Tests how label size, label placement and the choice of labelled ticks are decided. FitLabels
 * gets evenly spaced ticks from evenTicks, asked sizes from askedSizes and page limits from a
 * LabelRoom, and must return one point size with the rule that capped it. The test then recomputes
 * each label's ink with inkOf, using the same fixed metrics, to check spacing, left limit,
 * baseline and note clearance on its own. ReadabilityWarnings is fed hand-built LabelFit values.
 * RoundLabelOffset and SetLabeledTickInterval are checked on stepped and uneven rating tables.
 */
#include "core/labelfit.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <cmath>
#include <limits>

namespace {

// One point is 1/72 inch and an inch is 25.4 mm, so about 0.3528 mm; a 12 pt digit is 0.716 × 12 ×
// 0.3528 ≈ 3.03 mm tall.
constexpr double MmPerPoint = 25.4 / 72;

// A sans-serif font's proportions: digits 0.716 em tall on the baseline,
// 0.556 em wide; the line box 1.15 em with the baseline 0.905 em below its top.
class ProportionalMetrics : public TextMetrics
{
public:
    double width(const QString &text, double pointSize) const override
    {
        // Width grows linearly with character count, so a label of n digits is n times one digit's
        // width: "10" at 10 pt is about 3.92 mm wide.
        return 0.556 * pointSize * MmPerPoint * text.size();
    }
    double lineHeight(double pointSize) const override { return 1.15 * pointSize * MmPerPoint; }
    double ascent(double pointSize) const override { return 0.905 * pointSize * MmPerPoint; }
    // The ink ignores the text, so every label's digits have the same height, 0.716 em, which
    // fitsTheRoom checks against digitHeight.
    Ink ink(const QString &, double pointSize) const override { return {0.716 * pointSize * MmPerPoint, 0}; }
};

// Ticks every `spacing` mm from `first` mm, discharges 1, 2, 3 …
GageTicks evenTicks(int count, double first, double spacing, const QString &suffix = QString())
{
    // Labels read "1", "2" … plus the suffix, discharges are 1, 2 …, and distances are stored in
    // metres: evenTicks(5, 50, 60) puts ticks at 0.05, 0.11 … 0.29 m.
    GageTicks ticks;
    for (int i = 0; i < count; ++i)
        ticks.append({QString::number(i + 1) + suffix, float(i + 1), float((first + spacing * i) / 1000)});
    return ticks;
}

// Mid and minor ticks are 0.8 and 0.6 of the major length, and fitsTheRoom expects the 0.8 ratio
// to survive any shortening.
TickSizes askedSizes(double labelPoints, double majorLength)
{
    TickSizes sizes;
    sizes.MajorTickWidth = 0.6f;
    sizes.MidTickWidth = 0.36f;
    sizes.MinorTickWidth = 0.24f;
    sizes.MajorTickLength = float(majorLength);
    sizes.MidTickLength = float(0.8 * majorLength);
    sizes.MinorTickLength = float(0.6 * majorLength);
    sizes.LabelFontSize = float(labelPoints);
    return sizes;
}

// All lengths are in millimetres, the same units inkOf uses: spine at 180, labels no further left
// than 3, floor at 2, a note spanning 13 to 80 across and reaching 5.75 high.
LabelRoom openRoom()
{
    LabelRoom room;
    room.spine = 180;
    room.leftLimit = 3;
    room.floor = 2;
    room.noteLeft = 13;
    room.noteRight = 80;
    room.noteTop = 5.75;
    room.minMajorTickLength = 20;
    return room;
}

// Vertical values are measured up from the gage's base in millimetres, the horizontal one from the
// page's left.
struct LabelInk
{
    double bottom;
    double top;
    double left;
};

// Where a label's ink lies with the fit, by the same metrics: beside its tick.
LabelInk inkOf(const GageTick &tick, const LabelFit &fit, double spine)
{
    const ProportionalMetrics m;
    const TextMetrics::Ink ink = LabelInkFromTick(tick.Label, fit.pointSize, m);
    const double y = 1000.0 * tick.Distance;
    // The label's right edge sits 5 mm inside the inner end of the fitted major tick, so
    // shortening ticks moves labels right and gives long labels more room.
    const double right = spine - fit.sizes.MajorTickLength - 5;
    return {y + ink.bottom, y + ink.top, right - m.width(tick.Label, fit.pointSize)};
}

} // namespace

class TestLabelFit : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts below go through Dec, and the locale is pinned before any test runs.
    void initTestCase() { PinTestLocale(); }

    void fitsTheRoom_data()
    {
        QTest::addColumn<GageTicks>("ticks");
        QTest::addColumn<LabelRoom>("room");
        QTest::addColumn<double>("askedPoints");
        // The rule that capped the point size, or 0 when the asked size fits.
        QTest::addColumn<int>("limits");
        QTest::addColumn<bool>("shortened");
        QTest::addColumn<QList<int>>("leftOut");

        const QList<int> none;
        // At 40 pt a digit is about 10.1 mm tall, far below the 60 mm between ticks, so nothing
        // limits it.
        QTest::newRow("room to spare") << evenTicks(5, 50, 60) << openRoom() << 40.0 << 0 << false << none;
        // At 100 pt a digit would be about 25.3 mm tall, more than labels 10 mm apart allow, so
        // spacing caps the size.
        QTest::newRow("labels 10 mm apart") << evenTicks(20, 50, 10) << openRoom() << 100.0
                                            << int(LabelFit::BySpacing) << false << none;
        LabelRoom narrow = openRoom();
        // A six-character label such as "5000.5" at 60 pt is about 70.6 mm wide; with a 45 mm tick
        // its left edge is near 59 mm, and even with the 20 mm minimum tick it is near 84 mm,
        // still short of 100, so ticks shorten and the labels still shrink.
        narrow.leftLimit = 100;
        QTest::newRow("long labels on a narrow page: ticks shorten, then labels shrink")
            << evenTicks(5, 50, 60, QStringLiteral("000.5")) << narrow << 60.0 << int(LabelFit::ByWidth) << true
            << none;
        LabelRoom framed = openRoom();
        // 200 pt digits would be about 50.5 mm tall; a 20 mm cap on ink height, rather than the
        // 100 mm spacing, sets the size.
        framed.maxInkHeight = 20;
        QTest::newRow("joined pages") << evenTicks(4, 50, 100) << framed << 200.0 << int(LabelFit::ByPageJoin)
                                      << false << none;
        // Beside its tick 3 mm above the sill the first label would cross the
        // baseline: it is left out, and the others keep their size.
        QTest::newRow("first label at the sill") << evenTicks(6, 3, 14) << openRoom() << 40.0
                                                 << 0 << false << QList<int>{1};
        LabelRoom wideNote = openRoom();
        // Reaching nearly to the spine, the note lies under every label's left edge, so each label
        // must clear its 14 mm top; the tick at 8 mm cannot.
        wideNote.noteRight = 179;
        wideNote.noteTop = 14;
        QTest::newRow("first label over a wide note") << evenTicks(6, 8, 14) << wideNote << 20.0 << 0 << false
                                                        << QList<int>{1};
    }

    // One size for all labels, the largest that keeps every rule: white
    // between neighbours, the widest label inside the left limit, labels
    // beside their ticks clear of the baseline and of the note above it (or
    // left out), and small enough for the pages of a long gage.
    void fitsTheRoom()
    {
        QFETCH(GageTicks, ticks);
        QFETCH(LabelRoom, room);
        QFETCH(double, askedPoints);
        QFETCH(int, limits);
        QFETCH(bool, shortened);
        QFETCH(QList<int>, leftOut);
        const ProportionalMetrics metrics;
        const TickSizes asked = askedSizes(askedPoints, 45);
        // Interval 1 and offset 0 label every tick; the asked major tick is 45 mm.
        const LabelFit fit = FitLabels(ticks, 1, 0, asked, room, metrics);

        QCOMPARE(fit.askedPointSize, askedPoints);
        QCOMPARE(fit.limits, limits);
        QCOMPARE(fit.ticksShortened, shortened);
        // leftOut is copied into a list and sorted so the comparison does not depend on its order.
        QList<int> leftOutFound(fit.leftOut.cbegin(), fit.leftOut.cend());
        std::sort(leftOutFound.begin(), leftOutFound.end());
        QCOMPARE(leftOutFound, leftOut);
        if (limits == 0)
            QCOMPARE(fit.pointSize, askedPoints);
        else
            QVERIFY(fit.pointSize < askedPoints);
        // Ticks may shorten, but never below the room's minimum (20 mm here) or below the asked 45
        // mm, whichever is less.
        QVERIFY(fit.sizes.MajorTickLength >= std::min(room.minMajorTickLength, 45.0) - 1e-6);
        QCOMPARE(fit.sizes.MidTickLength / fit.sizes.MajorTickLength, 0.8f);
        QVERIFY(std::fabs(fit.digitHeight - 0.716 * fit.pointSize * MmPerPoint) < 1e-9);
        // Holds for every row, so openRoom's default cap must allow the heights the other rows
        // reach.
        QVERIFY(fit.digitHeight <= room.maxInkHeight);

        const double gap = LabelGap(fit.digitHeight);
        // The first placed label has no neighbour below, so this start passes the spacing check
        // and is kept out of leastWhite.
        double previousTop = -1e9;
        double leastWhite = std::numeric_limits<double>::infinity();
        for (int i = 1; i <= ticks.size(); ++i) {
            const LabelInk ink = inkOf(ticks[i - 1], fit, room.spine);
            // A label whose left edge lies left of the note's right end must clear the higher of
            // the floor and the note's top.
            const double floor = ink.left < room.noteRight ? std::max(room.floor, room.noteTop) : room.floor;
            if (fit.leftOut.contains(i)) {
                // Left out only where it could not stand beside its tick.
                QVERIFY(ink.bottom < floor + gap);
                // Skipping before previousTop is updated measures the next label's white from the
                // last label actually placed.
                continue;
            }
            QVERIFY2(ink.bottom - previousTop >= gap - 1e-6, qPrintable(QString::number(i)));
            if (previousTop > -1e9)
                leastWhite = std::min(leastWhite, ink.bottom - previousTop);
            // Placed labels must stay inside the left limit, above the floor, and above the note
            // where they overlap it.
            QVERIFY(ink.left >= room.leftLimit - 1e-6);
            QVERIFY(ink.bottom >= room.floor + gap - 1e-6);
            if (ink.left < room.noteRight)
                QVERIFY(ink.bottom >= room.noteTop + gap - 1e-6);
            previousTop = ink.top;
        }
        // The white it reports is that between the labels as placed.
        QVERIFY2(std::fabs(fit.closestLabelWhite - leastWhite) < 1e-6,
                 qPrintable(QStringLiteral("%1 against %2").arg(fit.closestLabelWhite).arg(leastWhite)));

        // Labels 2 % larger would break the rule that limits them.
        if (limits != 0) {
            TickSizes larger = asked;
            larger.LabelFontSize = float(fit.pointSize * 1.02);
            // Asking 2 % more must come back smaller than asked, which shows the fit sits at the
            // limit and not just under it.
            QVERIFY(FitLabels(ticks, 1, 0, larger, room, metrics).pointSize < fit.pointSize * 1.02 - 1e-3);
        }
    }

    // Labels left out by the label interval take no room.
    void onlyLabelledTicksCount()
    {
        const ProportionalMetrics metrics;
        // 21 ticks 4 mm apart; with every tenth labelled, labels fall on ticks 1, 11 and 21, 40 mm
        // apart.
        const GageTicks ticks = evenTicks(21, 50, 4);
        const LabelFit everyTick = FitLabels(ticks, 1, 0, askedSizes(200, 45), openRoom(), metrics);
        const LabelFit everyTenth = FitLabels(ticks, 10, 0, askedSizes(200, 45), openRoom(), metrics);
        // 4 mm and 40 mm between labels.
        QVERIFY(std::fabs(everyTick.digitHeight - 4 / 1.15) < 0.01);
        // Both fits are capped by label spacing: digits reach the spacing divided by 1.15, about
        // 3.48 mm at 4 mm and 34.8 mm at 40 mm.
        QVERIFY(std::fabs(everyTenth.digitHeight - 40 / 1.15) < 0.01);
        // Unlabelled ticks are still drawn, so the closest tick spacing is 4 mm either way.
        QCOMPARE(everyTick.closestTicks, everyTenth.closestTicks);
        QVERIFY(std::fabs(everyTick.closestTicks - 4) < 1e-3);
    }

    void warnings_data()
    {
        QTest::addColumn<double>("digitHeight");
        QTest::addColumn<double>("askedHeight");
        QTest::addColumn<double>("closestTicks");
        QTest::addColumn<double>("labelWhite");   // least white between neighbouring labels
        QTest::addColumn<QStringList>("expected");  // a phrase of each warning, in order
        // Ten millimetres of white between labels raises no warning of its own.
        const double apart = 10;
        QTest::newRow("reads well") << 12.0 << 40.0 << 3.0 << apart << QStringList{};
        // The thresholds these rows pin: a shrunk label warns at 4.0 mm but not 5.5 mm, 2.0 mm
        // warns even at the asked size, ticks warn below 1 mm and labels below 1 mm of white.
        QTest::newRow("shrunk but large") << 5.5 << 40.0 << 3.0 << apart << QStringList{};
        QTest::newRow("as large as asked, small") << 4.0 << 4.0 << 3.0 << apart << QStringList{};
        QTest::newRow("shrunk below 5 mm") << 4.0 << 40.0 << 3.0 << apart << QStringList{"printed 4.0 mm high, smaller than the 40.0 mm"};
        QTest::newRow("too small to read") << 2.0 << 40.0 << 3.0 << apart << QStringList{"only 2.0 mm high"};
        QTest::newRow("small as asked") << 2.0 << 2.0 << 3.0 << apart << QStringList{"a larger text size"};
        QTest::newRow("ticks run together") << 12.0 << 12.0 << 0.3 << apart << QStringList{"only 0.30 mm apart"};
        QTest::newRow("ticks 0.8 mm apart") << 12.0 << 12.0 << 0.8 << apart << QStringList{"0.80 mm apart on paper and hard to tell apart"};
        QTest::newRow("ticks 1 mm apart") << 12.0 << 12.0 << 1.0 << apart << QStringList{};
        QTest::newRow("both, the ticks first") << 1.0 << 30.0 << 0.4 << apart << QStringList{"cannot be told apart", "hard to read"};
        QTest::newRow("stacked labels") << 6.0 << 40.0 << 3.0 << 0.9 << QStringList{"labels are only 0.9 mm apart on paper and read as one column"};
        QTest::newRow("1 mm of white between labels") << 6.0 << 40.0 << 3.0 << 1.0 << QStringList{};
        QTest::newRow("small, stacked, close ticks") << 2.0 << 40.0 << 0.6 << 0.5 << QStringList{"one column of digits", "only 2.0 mm high", "hard to tell apart"};
    }

    void warnings()
    {
        QFETCH(double, digitHeight);
        QFETCH(double, askedHeight);
        QFETCH(double, closestTicks);
        QFETCH(double, labelWhite);
        QFETCH(QStringList, expected);
        LabelFit fit;
        fit.digitHeight = digitHeight;
        fit.askedDigitHeight = askedHeight;
        // Point sizes only need to stay in proportion to digit heights here.
        fit.pointSize = digitHeight * 4;
        fit.askedPointSize = askedHeight * 4;
        // The fit counts as capped whenever its digits are below the asked height, as a fit from
        // FitLabels would be.
        fit.limits = digitHeight < askedHeight ? LabelFit::BySpacing : 0;
        fit.closestTicks = closestTicks;
        fit.closestLabelWhite = labelWhite;
        // With no ticks and no unit there are no left-out labels to name.
        const QStringList warnings = ReadabilityWarnings(fit, {}, QString());
        QCOMPARE(warnings.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(warnings[i].contains(Dec(qPrintable(expected[i]))), qPrintable(warnings[i]));
        // Each warning says what changes it, and blames nobody.
        static const QRegularExpression fix(QStringLiteral("spreads them|gives? them room|makes them larger|must fit"));
        for (const QString &warning : warnings) {
            QVERIFY2(fix.match(warning).hasMatch(), qPrintable(warning));
            // Every warning must name a change that mends it and must not address the reader as
            // "your".
            QVERIFY2(!warning.contains(QLatin1String("your")), qPrintable(warning));
        }
    }

    // Labels left out beside the baseline are named by their lowest tick,
    // after the warnings about what cannot be read.
    void leftOutLabelsAreSaid()
    {
        const GageTicks ticks = evenTicks(6, 1, 14);
        LabelFit fit;
        fit.digitHeight = 6;
        fit.askedDigitHeight = 6;
        fit.pointSize = fit.askedPointSize = 24;
        // Ticks 0.8 mm apart raise one warning, so the left-out notice comes second.
        fit.closestTicks = 0.8;
        fit.leftOut = {1};
        const QStringList one = ReadabilityWarnings(fit, ticks, QStringLiteral("L/s"));
        QCOMPARE(one.size(), 2);
        QVERIFY2(one[0].contains(QLatin1String("hard to tell apart")), qPrintable(one[0]));
        QVERIFY2(one[1].startsWith(QLatin1String("The label of the tick at 1 L/s is left out")), qPrintable(one[1]));
        // Given out of order, the notice still starts from the lowest tick, 1 L/s.
        fit.leftOut = {2, 1};
        const QStringList two = ReadabilityWarnings(fit, ticks, QStringLiteral("L/s"));
        QVERIFY2(two[1].startsWith(QLatin1String("The labels of 2 ticks from 1 L/s up are left out")),
                 qPrintable(two[1]));
    }

    void roundLabels_data()
    {
        QTest::addColumn<float>("qmin");
        QTest::addColumn<float>("qinc");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("loaded");
        // The expected offset counts ticks from the lowest to the first labelled one: 0.2 by 0.1
        // with offset 8 starts at 1.0, then every 10th tick is 2.0, 3.0.
        QTest::addColumn<int>("expected");  // -1: none
        QTest::newRow("0.2 by 0.1, every 10th: 1, 2, 3") << 0.2f << 0.1f << 10 << false << 8;
        QTest::newRow("from 0: 0, 1, 2") << 0.0f << 0.1f << 10 << false << 0;
        QTest::newRow("0.5 by 0.5, every 4th: 2, 4, 6") << 0.5f << 0.5f << 4 << false << 3;
        QTest::newRow("1 by 1, every 5th: 5, 10, 15") << 1.0f << 1.0f << 5 << false << 4;
        // 0.25 plus any number of 0.1 steps never reaches a multiple of 1.0, so no offset is
        // returned.
        QTest::newRow("0.25 by 0.1: never round") << 0.25f << 0.1f << 10 << false << -1;
        QTest::newRow("every tick: as it is") << 0.2f << 0.1f << 1 << false << 0;
        QTest::newRow("a loaded table by its rows") << 0.2f << 0.1f << 10 << true << 8;
    }

    void roundLabels()
    {
        QFETCH(float, qmin);
        QFETCH(float, qinc);
        QFETCH(int, interval);
        QFETCH(bool, loaded);
        QFETCH(int, expected);
        GageDesign gage;
        gage.Qmin = qmin;
        // A loaded table has no Qinc, so the step must come from the rating rows, which still step
        // by 0.1 here.
        gage.Qinc = loaded ? 0 : qinc;
        gage.hQDataFile = loaded ? QStringLiteral("table.txt") : QString();
        gage.LabeledTickInterval = qint16(interval);
        // 60 rows, head 10 mm apart, discharges from qmin by qinc.
        for (int i = 0; i < 60; ++i)
            gage.rating.append({0.01f * (i + 1), qmin + qinc * float(i)});
        const std::optional<qint16> offset = RoundLabelOffset(gage);
        QCOMPARE(offset.has_value(), expected >= 0);
        if (offset)
            QCOMPARE(int(*offset), expected);
    }

    // Another labeled tick interval puts the labels on round discharges where
    // the table allows: every 10th tick from 1.0 becomes every 5th from 0.5,
    // not from the lowest tick (0.2, 0.7, 1.2 ...).
    void newIntervalKeepsRoundLabels_data()
    {
        QTest::addColumn<float>("qmin");
        QTest::addColumn<int>("fromInterval");
        QTest::addColumn<int>("fromOffset");
        QTest::addColumn<int>("toInterval");
        QTest::addColumn<int>("expected");
        // Every 5th tick at 0.1 apart is 0.5 apart; the first multiple of 0.5 from 0.2 is 0.5,
        // three ticks up.
        QTest::newRow("10 -> 5: 0.5, 1.0, 1.5") << 0.2f << 10 << 8 << 5 << 3;
        QTest::newRow("5 -> 10: 1, 2, 3") << 0.2f << 5 << 3 << 10 << 8;
        QTest::newRow("10 -> 2: 0.2, 0.4") << 0.2f << 10 << 8 << 2 << 0;
        QTest::newRow("10 -> every tick: the lowest") << 0.2f << 10 << 8 << 1 << 0;
        // From 0.25 no labels are round; an old offset below the new interval, 3 < 5, is kept,
        // while 8 falls back to 0.
        QTest::newRow("never round, offset within: kept") << 0.25f << 10 << 3 << 5 << 3;
        QTest::newRow("never round, offset past: the lowest") << 0.25f << 10 << 8 << 5 << 0;
        // An unchanged interval keeps its offset even though 0.6 is not round.
        QTest::newRow("the same interval: kept as it is") << 0.2f << 10 << 4 << 10 << 4;
    }
    void newIntervalKeepsRoundLabels()
    {
        QFETCH(float, qmin);
        QFETCH(int, fromInterval);
        QFETCH(int, fromOffset);
        QFETCH(int, toInterval);
        QFETCH(int, expected);
        GageDesign gage;
        gage.Qmin = qmin;
        gage.Qinc = 0.1f;
        gage.LabeledTickInterval = qint16(fromInterval);
        gage.FirstLabelOffset = qint16(fromOffset);
        for (int i = 0; i < 60; ++i)
            gage.rating.append({0.01f * (i + 1), qmin + 0.1f * float(i)});
        // Both the interval and the offset change in this one call.
        SetLabeledTickInterval(gage, qint16(toInterval));
        QCOMPARE(int(gage.LabeledTickInterval), toInterval);
        QCOMPARE(int(gage.FirstLabelOffset), expected);
    }

    // A measured table whose discharges are not evenly stepped is left alone.
    void unevenTableKeepsItsOffset()
    {
        GageDesign gage;
        gage.hQDataFile = QStringLiteral("measured.txt");
        gage.LabeledTickInterval = 2;
        gage.FirstLabelOffset = 1;
        // The steps between these discharges differ, so there is no single step to find round
        // labels from.
        const float q[] = {0.44f, 0.77f, 1.22f, 1.9f, 2.6f, 3.7f};
        for (int i = 0; i < 6; ++i)
            gage.rating.append({0.01f * (i + 1), q[i]});
        QVERIFY(!RoundLabelOffset(gage).has_value());
    }
};

// Each slot runs in declaration order under a console application, with initTestCase first.
QTEST_GUILESS_MAIN(TestLabelFit)
#include "tst_labelfit.moc"
