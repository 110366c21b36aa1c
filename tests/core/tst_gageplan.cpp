// The layout plan of the printed gage, checked as geometry: what lies on which
// page, what a reader sees of the joined strip however the pages are trimmed,
// and that nothing leaves the printable area.
#include "core/flumegage.h"
#include "core/gageplan.h"
#include "core/gagfile.h"
#include "core/ratingcomputation.h"
#include "support/testgages.h"
#include "testsupport.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Millimetres per typographic point (a point is 1/72 inch, 25.4 mm): 10 pt is about 3.528 mm.
constexpr double MmPerPoint = 25.4 / 72;
// Margin in millimetres taken from each side of the sheet to get the printable sizes below.
constexpr double Margin = 6.35;
constexpr double Tolerance = 1e-6;
// Printable areas in millimetres, width by height: A4 gives 210 − 12.7 = 197.3 by 297 − 12.7 =
// 284.3, and Letter gives 203.2 by 266.7.
const QSizeF A4(210 - 2 * Margin, 297 - 2 * Margin);
const QSizeF Letter(215.9 - 2 * Margin, 279.4 - 2 * Margin);

// A sans-serif font's proportions: digits 0.716 em tall on the baseline.
class ProportionalMetrics : public TextMetrics
{
public:
    // Every character gets the same advance of 0.556 em, so "10" at 10 pt is 0.556 × 10 × 0.3528 ×
    // 2 ≈ 3.92 mm wide.
    double width(const QString &text, double pointSize) const override
    {
        return 0.556 * pointSize * MmPerPoint * text.size();
    }
    double lineHeight(double pointSize) const override { return 1.15 * pointSize * MmPerPoint; }
    double ascent(double pointSize) const override { return 0.905 * pointSize * MmPerPoint; }
    // The text is ignored: every string gets the same two ink values, 0.716 em and −0.01 em. At 10
    // pt these are about 2.526 mm and −0.035 mm.
    Ink ink(const QString &, double pointSize) const override { return {0.716 * pointSize * MmPerPoint, -0.01 * pointSize * MmPerPoint}; }
};

// One shared instance is passed as both members of every PlanMetrics, so text measuring and text
// ink come from the same proportions.
const ProportionalMetrics Metrics;

// Wraps EquationGage and sets a fixed file name on the result. The name texts of the plan then
// have a saved file to name.
GageDesign equationGage(float k1, float u, float qmin, float qmax, float qinc, const QString &head,
                        const QString &flow)
{
    GageDesign gage = EquationGage(k1, u, qmin, qmax, qinc, head, flow);
    gage.Filename = QStringLiteral("/gages/test.gag");
    return gage;
}

// A gage of the given heads (metres), discharges 1, 2, 3 …, in cm and L/s.
GageDesign tableGage(const QList<double> &heads, int labelEvery)
{
    // Row i of the rating pairs heads[i] with discharge i + 1. For example, heads {0.03, 0.06}
    // give the rows (0.03, 1) and (0.06, 2).
    GageDesign gage = NewGageDesign(1);
    gage.Filename = QStringLiteral("/gages/table.gag");
    gage.UntitledGage = false;
    gage.Hunits = QStringLiteral("cm");
    gage.LF = 100;
    gage.Qunits = QStringLiteral("L/s");
    gage.Decimals = 0;
    // A label on every labelEvery-th tick, counted from no offset.
    gage.LabeledTickInterval = qint16(labelEvery);
    gage.FirstLabelOffset = 0;
    for (qsizetype i = 0; i < heads.size(); ++i)
        gage.rating.append({float(heads.at(i)), float(i + 1)});
    return gage;
}

// Plans on the given printable size with the test metrics. The slope goes into the input only when
// SlopeChoice is 1; any other choice plans as if unsloped.
GagePlan plan(const GageDesign &gage, const QSizeF &printable, const QString &name = QString())
{
    GagePlanInput input;
    input.printable = printable;
    // Any other SlopeChoice passes 0 even when Z is set.
    input.slope = gage.SlopeChoice == 1 ? gage.Z : 0;
    input.name = name;
    return PlanGage(gage, input, PlanMetrics{Metrics, Metrics});
}

// A stretch along the strip in millimetres. Ends may be infinite, as shownBy uses for the strip's
// two ends.
struct Span
{
    double low;
    double high;
    // Clamped at zero, so a span turned inside out by intersect measures nothing: {5, 3} has
    // length 0, not −2.
    double length() const { return std::max(0.0, high - low); }
};

Span intersect(Span a, Span b)
{
    // Disjoint spans yield low > high, which length() reads as 0.
    return {std::max(a.low, b.low), std::min(a.high, b.high)};
}

// Where a text leaves ink that can be seen, along the gage, in strip positions.
Span visibleInk(const GagePlanPage &page, const PlanText &text)
{
    // Page y is mapped to strip position by the page. The ink's bottom and top therefore become
    // the lower and upper ends only if stripOf rises with y.
    Span ink{page.stripOf(text.ink.bottom), page.stripOf(text.ink.top)};
    if (text.clipped)
        ink = intersect(ink, {page.stripOf(text.clip.bottom), page.stripOf(text.clip.top)});
    return ink;
}

// Three places to cut within the overlap: just inside the upper page's bottom frame, on the marks,
// and just inside the lower page's top frame.
enum class Trim { AboveUpperFrame, OnMarks, BelowLowerFrame };

// The part of the strip page k (from 1) shows once the pages are joined and
// each upper page trimmed straight across its bottom overlap.
Span shownBy(const GagePlan &plan, int k, Trim trim)
{
    // Cut position for join number join, the seam between page join and page join + 1. The frame
    // lines lie half an overlap either side of the marks, so ± (PageOverlapMm / 2 − 0.2) cuts 0.2
    // mm inside them. With a 46 mm overlap that is 22.8 mm either side.
    const auto cut = [&](int join) {
        const double marks = plan.joinAt(join);
        switch (trim) {
        case Trim::AboveUpperFrame: return marks - PageOverlapMm / 2 + 0.2;
        case Trim::OnMarks: return marks;
        case Trim::BelowLowerFrame: return marks + PageOverlapMm / 2 - 0.2;
        }
        // Reached only for a value outside the three enumerators; it also keeps every path of the
        // lambda returning.
        return marks;
    };
    // Page 1 reaches down without limit and the last page up without limit, so nothing at either
    // end of the strip is trimmed away.
    const double inf = std::numeric_limits<double>::infinity();
    // Page k shows from the cut below it to the cut above it. For example, page 2 of 3 shows
    // [cut(1), cut(2)].
    return {k == 1 ? -inf : cut(k - 1), k == plan.pageCount() ? inf : cut(k)};
}

// A table gage whose rows stand for a ramp flume's: it carries the flume's
// mounting notes.
GageDesign flumeTableGage(int rows, double spacing, int labelEvery = 10)
{
    // Heads rise evenly: 3 rows at 0.005 m give 0.005, 0.010 and 0.015.
    QList<double> heads;
    for (int i = 1; i <= rows; ++i)
        heads.append(spacing * i);
    GageDesign gage = tableGage(heads, labelEvery);
    // Flume dimensions attached as the rating's source. FlumeMountingNotes and FlumeGageWarnings
    // below read them from the gage.
    FlumeDimensions flume;
    flume.throat = {FlumeShape::Trapezoid, 0.75f, 1.5f, 0};
    flume.approach = {FlumeShape::Trapezoid, 0.3f, 1.5f, 0};
    flume.sillHeight = 0.15f;
    flume.throatLength = 0.6f;
    flume.roughness = float(DefaultFlumeRoughnessMetres);
    flume.lengthUnit = 2;
    gage.ratingSource = RatingSource{RatingSource::Kind::Flume, {}, 0, flume};
    return gage;
}

bool overlaps(const PlanRect &a, const PlanRect &b)
{
    // Strict comparisons, so rectangles that only share an edge do not overlap. Both rectangles
    // need top above bottom and right beyond left.
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

bool isTick(PlanBoxRole role)
{
    // The three tick kinds; frames, marks, bars and the like are not ticks.
    return role == PlanBoxRole::MajorTick || role == PlanBoxRole::MidTick || role == PlanBoxRole::MinorTick;
}

} // namespace

class TestGagePlan : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test function.
    void initTestCase() { PinTestLocale(); }

    // Each row gives a gage and a printable size. The two example gages run on both papers, with
    // and without machine-readable markers, followed by hand-built gages that stress slope, label
    // density, uneven spacing and length.
    void joinedStrip_data()
    {
        QTest::addColumn<GageDesign>("gage");
        QTest::addColumn<QSizeF>("printable");
        for (const QString &name : {QStringLiteral("parshall-1ft.gag"), QStringLiteral("vnotch-90-metric.gag")}) {
            QTest::addRow("%s on A4", qPrintable(name)) << ExampleGage(name) << A4;
            QTest::addRow("%s on Letter", qPrintable(name)) << ExampleGage(name) << Letter;
            // Machine-readable: the scale between the markers' reading bands.
            GageDesign marked = ExampleGage(name);
            marked.MachineReadable = true;
            QTest::addRow("%s with markers on A4", qPrintable(name)) << marked << A4;
            QTest::addRow("%s with markers on Letter", qPrintable(name)) << marked << Letter;
        }

        // Equation gage from 0.5 to 20 in steps of 1, labelled on every second tick with one
        // decimal, with text size 3 on a 2:1 slope.
        GageDesign sloped = equationGage(4, 1.522f, 0.5f, 20, 1, QStringLiteral("ft"), QStringLiteral("cfs"));
        sloped.TextSize = 3;
        sloped.SlopeChoice = 1;
        sloped.Z = 2;
        sloped.LabeledTickInterval = 2;
        sloped.FirstLabelOffset = 0;
        sloped.Decimals = 1;
        QTest::newRow("text size 3 on a 2:1 slope") << sloped << Letter;
        sloped.MachineReadable = true;
        QTest::newRow("text size 3 on a 2:1 slope, with markers") << sloped << Letter;

        // Thirty ticks, each labelled, to crowd labels against each other across the joins.
        GageDesign everyTick = equationGage(0.0138f, 2.5f, 1, 30, 1, QStringLiteral("cm"), QStringLiteral("L/s"));
        everyTick.LabeledTickInterval = 1;
        everyTick.Decimals = 0;
        QTest::newRow("a label on every tick") << everyTick << A4;

        // Ticks every 0.1 from 0.2 to 16, about 159 of them, labelled on every tenth.
        GageDesign tenth = equationGage(4, 1.522f, 0.2f, 16, 0.1f, QStringLiteral("ft"), QStringLiteral("cfs"));
        tenth.LabeledTickInterval = 10;
        tenth.FirstLabelOffset = 0;
        QTest::newRow("1-ft Parshall every 10th tick from 0.2") << tenth << Letter;

        // A measured table whose steps grow upward: 3, 7.5, 13.25, 21, 30, 41.5 … mm.
        QList<double> heads{0.003, 0.0075, 0.01325, 0.021, 0.030, 0.0415};
        // Each row adds 1.5 mm more than the last: 41.5 → 54.5 → 69.0 → 85.0 mm, until the top
        // passes 1.2 m.
        for (double step = 0.013; heads.last() < 1.2; step += 0.0015)
            heads.append(heads.last() + step);
        QTest::newRow("growing steps, a label on every tick") << tableGage(heads, 1) << A4;

        // 1000 rows 20 mm apart make a 20 m strip, labelled on every tenth tick.
        QList<double> long20;
        for (int i = 1; i <= 1000; ++i)
            long20.append(0.02 * i);
        QTest::newRow("20 m gage") << tableGage(long20, 10) << A4;
    }

    // However the pages are trimmed within their overlap, the joined strip
    // shows every tick and every label whole, exactly once, each copy of a
    // label in the same place; nothing leaves the printable area, nothing
    // crosses the ends of the strip, and every page says which it is.
    void joinedStrip()
    {
        QFETCH(GageDesign, gage);
        QFETCH(QSizeF, printable);
        const GagePlan planned = plan(gage, printable);
        QVERIFY2(planned.status.ok, qPrintable(planned.status.message));
        const int pages = planned.pageCount();
        QVERIFY(pages >= 1);
        // Frames, marks and page labels come only with more than one page.
        QCOMPARE(planned.framed, pages > 1);
        // Tick distances are in metres and plan lengths in millimetres, so the strip ends exactly
        // at the last tick.
        QVERIFY(std::fabs(planned.lengthMm - 1000.0 * planned.ticks.last().Distance) < Tolerance);

        const GageTicks &ticks = planned.ticks;
        // The whole of the seen-once check is repeated for each trim, so a layout passes only if
        // every trim within the overlap works.
        for (const Trim trim : {Trim::AboveUpperFrame, Trim::OnMarks, Trim::BelowLowerFrame}) {
            const QString how = QStringLiteral("trim %1").arg(int(trim));
            // Indexed by tick number from 1; slot 0 is unused. A height or width of −1 marks a
            // tick or label met on no page.
            QList<double> labelSeen(ticks.size() + 1, 0);
            QList<double> labelHeight(ticks.size() + 1, -1);
            QList<double> tickSeen(ticks.size() + 1, 0);
            QList<double> tickWidth(ticks.size() + 1, -1);
            // The first copy's place, against which every later copy on another page is compared.
            QHash<int, std::pair<double, double>> labelPlace;  // left, strip top
            for (int k = 1; k <= pages; ++k) {
                const GagePlanPage &page = planned.pages.at(k - 1);
                const Span shown = shownBy(planned, k, trim);
                QSet<int> labelsHere;
                for (const PlanText &text : page.texts) {
                    if (text.role != PlanTextRole::Label)
                        continue;
                    // A label may repeat across pages but never within one.
                    QVERIFY2(!labelsHere.contains(text.tick), qPrintable(QStringLiteral("page %1: label %2 twice").arg(k).arg(text.text)));
                    labelsHere.insert(text.tick);
                    // The top is stored as a strip position, so copies on adjacent pages must land
                    // on the same point of the joined strip, not the same page y.
                    const std::pair<double, double> place{text.left, page.stripOf(text.top)};
                    if (labelPlace.contains(text.tick)) {
                        QVERIFY(std::fabs(labelPlace[text.tick].first - place.first) < Tolerance);
                        QVERIFY2(std::fabs(labelPlace[text.tick].second - place.second) < Tolerance,
                                 qPrintable(QStringLiteral("label %1 moves between pages").arg(text.text)));
                    }
                    labelPlace.insert(text.tick, place);
                    labelHeight[text.tick] = text.ink.height();
                    // Visible length is summed over all pages. Seen whole and exactly once means
                    // the sum equals the ink height: a gap leaves it short, and a doubled overlap
                    // makes it long.
                    labelSeen[text.tick] += intersect(visibleInk(page, text), shown).length();
                }
                for (const PlanBox &box : page.boxes) {
                    if (!isTick(box.role))
                        continue;
                    // rect is the part drawn on this page, while whole is the full tick. Summing
                    // rect within the shown span over pages must give the whole tick's extent.
                    tickSeen[box.tick] += intersect({page.stripOf(box.rect.bottom), page.stripOf(box.rect.top)}, shown).length();
                    tickWidth[box.tick] = box.whole.height();
                    // The centre of the whole tick, mapped to the strip, sits at the tick's
                    // distance in millimetres to within 0.1 µm.
                    QVERIFY2(std::fabs(page.stripOf((box.whole.bottom + box.whole.top) / 2) - 1000.0 * ticks.at(box.tick - 1).Distance) < 1e-4,
                             qPrintable(QStringLiteral("page %1: tick %2 out of place").arg(k).arg(box.tick)));
                }
            }
            for (int i = 1; i <= ticks.size(); ++i) {
                QVERIFY2(tickWidth[i] > 0 && std::fabs(tickSeen[i] - tickWidth[i]) < Tolerance,
                         qPrintable(QStringLiteral("%1: tick %2 shows %3 of its %4 mm").arg(how).arg(i).arg(tickSeen[i]).arg(tickWidth[i])));
                // Only ticks TickKindOf calls labelled on paper carry a label to check.
                if (TickKindOf(i, gage.LabeledTickInterval, gage.FirstLabelOffset, TickSurface::Paper) != TickKind::Labelled)
                    continue;
                // A label with no room beside its tick is on no page, and said.
                if (planned.labels.leftOut.contains(i) || planned.labels.onBaseline.contains(i)) {
                    QVERIFY2(labelHeight[i] < 0, qPrintable(QStringLiteral("left-out label of tick %1 printed").arg(i)));
                    continue;
                }
                // A labelled tick not left out must have been printed on some page.
                QVERIFY2(labelHeight[i] > 0, qPrintable(QStringLiteral("label of tick %1 (%2) is on no page").arg(i).arg(ticks.at(i - 1).Label)));
                QVERIFY2(std::fabs(labelSeen[i] - labelHeight[i]) < Tolerance,
                         qPrintable(QStringLiteral("%1: label %2 shows %3 of its %4 mm")
                                        .arg(how, ticks.at(i - 1).Label).arg(labelSeen[i]).arg(labelHeight[i])));
            }
        }

        // The remaining checks do not depend on the trim.
        for (int k = 1; k <= pages; ++k) {
            const GagePlanPage &page = planned.pages.at(k - 1);
            const QString where = QStringLiteral("page %1").arg(k);
            // Nothing outside the printable area.
            for (const PlanBox &box : page.boxes) {
                QVERIFY2(box.rect.left >= -Tolerance && box.rect.right <= printable.width() + Tolerance
                             && box.rect.bottom >= -Tolerance && box.rect.top <= printable.height() + Tolerance,
                         qPrintable(where));
            }
            for (const PlanText &text : page.texts) {
                // A clipped text's ink counts only as far as its clip reaches.
                const double right = text.clipped ? std::min(text.ink.right, text.clip.right) : text.ink.right;
                const Span along = visibleInk(page, text);
                // The visible strip span is mapped back to page y to test it against the printable
                // height.
                QVERIFY2(text.ink.left >= -Tolerance && right <= printable.width() + Tolerance
                             && page.yOf(along.low) >= -Tolerance
                             && page.yOf(along.high) <= printable.height() + Tolerance,
                         qPrintable(where + QStringLiteral(": ") + text.text));
            }
            // An unframed plan is a single page with no frame, page labels or join notes.
            if (!planned.framed)
                continue;

            // The ends of the strip: nothing crosses page 1's bottom frame or
            // the last page's top frame.
            for (const PlanText &text : page.texts) {
                // Page labels and join notes lie outside the frame by design, so only the gage's
                // own texts are held inside the two end frames.
                if (text.role == PlanTextRole::PageLabel || text.role == PlanTextRole::JoinNote)
                    continue;
                if (k == 1)
                    QVERIFY2(text.ink.bottom > page.frame.bottom, qPrintable(text.text));
                if (k == pages)
                    QVERIFY2(text.ink.top < page.frame.top, qPrintable(text.text));
            }
            // For example, "Page 2 of 3". The label may carry the gage's name before it, so only
            // its ending is compared.
            const QString pageOf = QStringLiteral("Page %1 of %2").arg(k).arg(pages);
            int pageLabels = 0;
            int joinNotes = 0;
            for (const PlanText &text : page.texts) {
                if (text.role == PlanTextRole::PageLabel) {
                    ++pageLabels;
                    QVERIFY2(text.text.endsWith(pageOf), qPrintable(text.text));
                    // The page label lies wholly below the bottom frame and the join note wholly
                    // above the top frame.
                    QVERIFY(text.ink.top < page.frame.bottom);
                }
                if (text.role == PlanTextRole::JoinNote) {
                    ++joinNotes;
                    QCOMPARE(text.text, JoinNoteText(k, pages));
                    QVERIFY(text.ink.bottom > page.frame.top);
                }
            }
            QCOMPARE(pageLabels, 1);
            QCOMPARE(joinNotes, 1);
            // The top marks of a page and the bottom marks of the next mark
            // the same point of the strip.
            QVERIFY(std::fabs(page.stripOf(page.frame.top - PageOverlapMm / 2) - planned.joinAt(k)) < Tolerance);
            QVERIFY(std::fabs(page.stripOf(page.frame.bottom + PageOverlapMm / 2) - planned.joinAt(k - 1)) < Tolerance);
        }
    }

    // The pages' number and the gage's printed length are known from the plan
    // alone: a 20 m gage on A4 advances 226.3 − 46 mm a page.
    // Every label stands beside its own tick, the middle of its digits on the
    // tick's centre; one the baseline leaves no room for beside its tick is
    // left out and said, never moved up, and one on the sill itself is
    // left to the baseline.
    void labelsBesideTheirTicks_data()
    {
        // Each row gives tick heads, the tick numbers expected to carry no label, and the start of
        // the warning expected (empty for none).
        QTest::addColumn<QList<double>>("heads");  // metres
        QTest::addColumn<QList<int>>("unlabelled");
        QTest::addColumn<QString>("warning");      // the start of the warning it brings
        QTest::newRow("clear of the baseline") << QList<double>{0.03, 0.06, 0.09, 0.12} << QList<int>{} << QString();
        // The tick at 4 mm sits too near the baseline for its label, so tick 1 is unlabelled and a
        // warning names its 1 L/s.
        QTest::newRow("lowest label at the baseline")
            << QList<double>{0.004, 0.05, 0.1, 0.15} << QList<int>{1}
            << QStringLiteral("The label of the tick at 1 L/s is left out");
        // The tick at head 0 gets no label and brings no warning.
        QTest::newRow("a tick on the sill") << QList<double>{0, 0.05, 0.1, 0.15} << QList<int>{1} << QString();
    }
    void labelsBesideTheirTicks()
    {
        QFETCH(QList<double>, heads);
        QFETCH(QList<int>, unlabelled);
        QFETCH(QString, warning);
        // tableGage(heads, 1) labels every tick, and A4 holds these short strips on one page.
        const GagePlan made = plan(tableGage(heads, 1), A4);
        QVERIFY2(made.status.ok, qPrintable(made.status.message));
        QList<int> labelled;
        const GagePlanPage &page = made.pages.first();
        for (const PlanText &text : page.texts) {
            if (text.role != PlanTextRole::Label)
                continue;
            labelled << text.tick;
            // Page y of the label's own tick.
            const double tick = page.yOf(1000.0 * made.ticks.at(text.tick - 1).Distance);
            const TextMetrics::Ink digits = Metrics.ink(QStringLiteral("0123456789"), text.pointSize);
            // top − ascent is the baseline, and the mean of the digits' two ink values is their
            // middle. At 10 pt that is top − 3.193 + 1.245 = top − 1.948 mm.
            const double middle = text.top - Metrics.ascent(text.pointSize) + (digits.top + digits.bottom) / 2;
            QVERIFY2(std::fabs(middle - tick) <= 1e-6, qPrintable(QString::number(middle - tick)));
        }
        // Each tick is labelled exactly when it is not listed as unlabelled.
        for (int i = 1; i <= heads.size(); ++i)
            QCOMPARE(labelled.contains(i), !unlabelled.contains(i));
        // A warning counts as said only when one is expected and some warning starts with it.
        const bool said = std::any_of(made.warnings.cbegin(), made.warnings.cend(), [&](const QString &each) {
            return !warning.isEmpty() && each.startsWith(warning);
        });
        QCOMPARE(said, !warning.isEmpty());
        // No "left out" warning may appear in a row that expects none.
        for (const QString &each : made.warnings)
            QVERIFY2(!each.contains(QLatin1String("left out")) || !warning.isEmpty(), qPrintable(each));
    }

    void pageCountAndLength()
    {
        QList<double> heads;
        for (int i = 1; i <= 1000; ++i)
            heads.append(0.02 * i);
        const GagePlan planned = plan(tableGage(heads, 10), A4);
        QVERIFY(planned.status.ok);
        // The step a page advances is the printable height less 24 mm less the overlap. On A4 that
        // is 260.3 mm less PageOverlapMm.
        const double step = A4.height() - 24 - PageOverlapMm;
        QCOMPARE(planned.pageStepMm, step);
        QVERIFY(std::fabs(planned.lengthMm - 20000) < 0.01);
        // Pages are the strip length divided by the step, rounded up, so a partly filled last page
        // still counts.
        QCOMPARE(planned.pageCount(), int(std::ceil(20000 / step)));
    }

    void joinNoteWording_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("note");
        // The first and middle pages name the page that goes over them.
        QTest::newRow("first") << 1 << 5
                               << QStringLiteral("Page 1 of 5 \u2014 lay page 2 over the top 46 mm, marks on marks, "
                                                 "and trim page 2 along its bottom frame line.");
        QTest::newRow("middle") << 2 << 5
                                << QStringLiteral("Page 2 of 5 \u2014 lay page 3 over the top 46 mm, marks on marks, "
                                                  "and trim page 3 along its bottom frame line.");
        // The last page names the page it goes over.
        QTest::newRow("last") << 5 << 5
                              << QStringLiteral("Page 5 of 5, the top of the gage \u2014 lay it over the top 46 mm "
                                                "of page 4, marks on marks, and trim it along its bottom frame line.");
    }

    // Each page names the one that goes over it; the last the one it goes over.
    void joinNoteWording()
    {
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(QString, note);
        QCOMPARE(JoinNoteText(page, pages), note);
    }

    void gageName_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("noted");      // in the notes
        QTest::addColumn<QString>("pageLabel");  // before " — Page"
        // A saved gage is noted by its full path and labelled by its base name; an untitled one,
        // or one with no file name, by the window name given.
        QTest::newRow("saved") << "/gages/weir.gag" << false << "Gage3" << "/gages/weir.gag" << "weir.gag";
        QTest::newRow("saved nowhere yet") << "Gage3.gag" << true << "Gage3" << "Gage3" << "Gage3";
        QTest::newRow("no file name") << "" << false << "Weir" << "Weir" << "Weir";
    }

    // A gage saved nowhere yet goes by its window's name, never by a file
    // that does not exist.
    void gageName()
    {
        QFETCH(QString, filename);
        QFETCH(bool, untitled);
        QFETCH(QString, name);
        QFETCH(QString, noted);
        QFETCH(QString, pageLabel);
        QList<double> heads;
        for (int i = 1; i <= 100; ++i)
            heads.append(0.005 * i);
        GageDesign gage = tableGage(heads, 10);
        gage.Filename = filename;
        gage.UntitledGage = untitled;
        // 100 rows 5 mm apart make a 500 mm strip, too long for one 250 mm page; the third column
        // expects three pages.
        const GagePlan planned = plan(gage, QSizeF(150, 250), name);
        QVERIFY(planned.pageCount() > 1);
        QStringList texts;
        for (const GagePlanPage &page : planned.pages) {
            for (const PlanText &text : page.texts)
                texts << text.text;
        }
        // The name appears exactly twice across all pages, whichever page each copy falls on.
        QCOMPARE(texts.count(noted), 2);  // under the baseline and above the last tick
        QVERIFY(texts.contains(pageLabel + QStringLiteral(" \u2014 Page 1 of 3")));
        // No text is empty, even when the file name is empty.
        QVERIFY(!texts.contains(QString()));
    }

    // One piece: a single page as long as the gage and its notes need, no
    // frame, marks or page labels, every tick at its place.
    void onePiece()
    {
        QList<double> heads;
        for (int i = 1; i <= 300; ++i)
            heads.append(0.01 * i);
        const GageDesign gage = tableGage(heads, 10);
        GagePlanInput input;
        // The height of 1 mm is too short for the strip; the plan's own printable height is grown
        // to fit, as the next checks show.
        input.printable = QSizeF(100, 1);
        const GagePlan planned = PlanGageOnePiece(gage, input, PlanMetrics{Metrics, Metrics});
        QVERIFY2(planned.status.ok, qPrintable(planned.status.message));
        QCOMPARE(planned.pageCount(), 1);
        QVERIFY(!planned.framed);
        const GagePlanPage &page = planned.pages.first();
        // 300 rows 10 mm apart make 3000 mm of strip, and the page must be longer still for the
        // notes.
        QVERIFY(planned.printable.height() > 3000 + 12);
        int ticks = 0;
        double highest = 0;
        for (const PlanBox &box : page.boxes) {
            QVERIFY(box.role != PlanBoxRole::Frame && box.role != PlanBoxRole::Mark && box.role != PlanBoxRole::Bar);
            if (isTick(box.role)) {
                const double d = page.stripOf((box.rect.bottom + box.rect.top) / 2);
                // The n-th tick met lies at 10n mm, so boxes come in order from the bottom.
                QVERIFY(std::fabs(d - 10.0 * (ticks + 1)) < 1e-3);
                ++ticks;
            }
            highest = std::max(highest, box.rect.top);
        }
        QCOMPARE(ticks, 300);
        for (const PlanText &text : page.texts) {
            QVERIFY(text.role != PlanTextRole::PageLabel && text.role != PlanTextRole::JoinNote);
            QVERIFY(!text.clipped);
            highest = std::max(highest, text.ink.top);
            // No text reaches below the page's bottom edge.
            QVERIFY(text.ink.bottom >= 0);
        }
        QVERIFY(highest <= planned.printable.height());
    }

    // A flume gage's mounting notes stand with the notes above its top,
    // whole, clear of every label, inside the paper and the last page's
    // frame, however near the top of a page the ticks end.
    void mountingNotesClearOfLabels_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("spacing");  // metres
        QTest::addColumn<int>("labelEvery");
        QTest::addColumn<QSizeF>("printable");
        // One unframed page, then framed strips of 300 to 500 mm on 160 mm pages, so the top tick
        // ends at many heights within a page.
        QTest::newRow("one page") << 40 << 0.005 << 10 << A4;
        for (int rows = 60; rows <= 100; rows += 4)
            QTest::addRow("framed, %d rows", rows) << rows << 0.005 << 10 << QSizeF(150, 160);
        // The labelled top tick a hair below where the next page would
        // start: the notes need a page of their own.
        QTest::newRow("framed, a label at a page's top") << 18 << 0.019999 << 1 << QSizeF(150, 160);
    }
    void mountingNotesClearOfLabels()
    {
        QFETCH(int, rows);
        QFETCH(double, spacing);
        QFETCH(int, labelEvery);
        QFETCH(QSizeF, printable);
        const GageDesign gage = flumeTableGage(rows, spacing, labelEvery);
        // The notes expected from the flume; each must be found on some page.
        const QStringList notes = FlumeMountingNotes(gage);
        QVERIFY(!notes.isEmpty());
        const GagePlan planned = plan(gage, printable);
        QVERIFY2(planned.status.ok, qPrintable(planned.status.message));
        for (const QString &note : notes) {
            int found = 0;
            for (const GagePlanPage &page : planned.pages) {
                for (const PlanText &text : page.texts) {
                    if (text.text != note)
                        continue;
                    ++found;
                    QCOMPARE(text.role, PlanTextRole::Note);
                    QVERIFY2(!text.clipped, qPrintable(note));
                    QVERIFY(text.ink.left >= 0 && text.ink.right <= printable.width());
                    QVERIFY(text.ink.bottom >= 0 && text.ink.top <= printable.height());
                    if (page.framed) {
                        // On a framed page the note stays inside the frame lines.
                        QVERIFY2(text.ink.top <= page.frame.top && text.ink.bottom >= page.frame.bottom,
                                 qPrintable(QStringLiteral("%1 on page %2 of %3").arg(note).arg(page.number).arg(planned.pageCount())));
                    }
                    for (const PlanText &other : page.texts) {
                        if (other.role == PlanTextRole::Label || other.role == PlanTextRole::UnitLabel)
                            QVERIFY2(!overlaps(text.ink, other.ink), qPrintable(note + QStringLiteral(" on ") + other.text));
                    }
                    for (const PlanBox &box : page.boxes)
                        QVERIFY2(!overlaps(text.ink, box.rect) || box.role == PlanBoxRole::Frame, qPrintable(note));
                }
            }
            QVERIFY2(found >= 1, qPrintable(note));
        }
    }

    // What a flume's rating serves less well over the printed table is
    // warned of before how the gage reads.
    void flumeRatingWarnedFirst()
    {
        // 60 rows 2 mm apart; the test expects FlumeGageWarnings to find something to warn of in
        // this table.
        const GageDesign gage = flumeTableGage(60, 0.002);
        const QStringList rating = FlumeGageWarnings(gage);
        QVERIFY(!rating.isEmpty());
        const GagePlan planned = plan(gage, A4);
        QVERIFY2(planned.status.ok, qPrintable(planned.status.message));
        // The flume's rating warnings come first and in order.
        QCOMPARE(planned.warnings.mid(0, rating.size()), rating);

        GageDesign plain = gage;
        plain.ratingSource = {};
        QCOMPARE(FlumeGageWarnings(plain), QStringList());
        // Without the flume source, the plan's warnings are exactly the ones that followed.
        QCOMPARE(plan(plain, A4).warnings, planned.warnings.mid(rating.size()));
    }

    void refused_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<QSizeF>("printable");
        QTest::addColumn<QString>("message");
        // Each row gives the rows, the ratio, the printable size and text the refusal message must
        // contain.
        QTest::newRow("one row") << 1 << 1.0f << A4 << CannotPrintGageText();
        QTest::newRow("ratio zero") << 50 << 0.0f << A4 << "ratio";
        // A 60 mm page with the 24 mm reserve and the overlap taken out leaves too little strip
        // per page.
        QTest::newRow("page too short to overlap") << 200 << 1.0f << QSizeF(150, 60) << "too short";
    }

    // What cannot be laid out is refused with the reason, and no pages.
    void refused()
    {
        QFETCH(int, rows);
        QFETCH(float, ratio);
        QFETCH(QSizeF, printable);
        QFETCH(QString, message);
        QList<double> heads;
        for (int i = 1; i <= rows; ++i)
            heads.append(0.01 * i);
        GagePlanInput input;
        input.printable = printable;
        input.ratio = ratio;
        // Calls PlanGage directly so the ratio can be set; plan() leaves it at the input's
        // default.
        const GagePlan planned = PlanGage(tableGage(heads, 10), input, PlanMetrics{Metrics, Metrics});
        QVERIFY(!planned.status.ok);
        // Only containment is checked, so the message may carry more than the given text.
        QVERIFY2(planned.status.message.contains(message), qPrintable(planned.status.message));
        QCOMPARE(planned.pageCount(), 0);
    }
};

QTEST_MAIN(TestGagePlan)
#include "tst_gageplan.moc"
