// A machine-readable gage's plan: its markers and QR code whole on one page
// each and where the reader looks for them, none where a page join is
// trimmed, rows close enough on both edges from the sill to the header, white
// around every one, and the scale kept between the reading bands.
#include "core/gagemarkers.h"
#include "core/gageplan.h"
#include "support/testgages.h"
#include "testsupport.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double MmPerPoint = 25.4 / 72;
constexpr double Margin = 6.35;
constexpr double Tolerance = 1e-6;
const QSizeF A4(210 - 2 * Margin, 297 - 2 * Margin);
const QSizeF Letter(215.9 - 2 * Margin, 279.4 - 2 * Margin);

// A sans-serif font's proportions.
class ProportionalMetrics : public TextMetrics
{
public:
    double width(const QString &text, double pointSize) const override
    {
        return 0.556 * pointSize * MmPerPoint * text.size();
    }
    double lineHeight(double pointSize) const override { return 1.15 * pointSize * MmPerPoint; }
    double ascent(double pointSize) const override { return 0.905 * pointSize * MmPerPoint; }
    Ink ink(const QString &, double pointSize) const override
    {
        return {0.716 * pointSize * MmPerPoint, -0.01 * pointSize * MmPerPoint};
    }
};

const ProportionalMetrics Metrics;

struct Case
{
    GageDesign gage;
    QSizeF printable;
    float ratio = 1;
    bool onePiece = false;
};

GageDesign marked(GageDesign gage)
{
    gage.MachineReadable = true;
    return gage;
}

GageDesign fixture(const QString &name)
{
    GageDesign gage = NewGageDesign(1);
    if (!OpenGAGFile(gage, QStringLiteral(RHEOMARK_TEST_DATA "/") + name))
        qFatal("cannot open %s", qPrintable(name));
    return gage;
}

float slopeOf(const GageDesign &gage)
{
    return gage.SlopeChoice == 1 ? gage.Z : 0.0f;
}

GagePlan planOf(const Case &c)
{
    GagePlanInput input;
    input.printable = c.printable;
    input.ratio = c.ratio;
    input.slope = slopeOf(c.gage);
    const PlanMetrics metrics{Metrics, Metrics};
    return c.onePiece ? PlanGageOnePiece(c.gage, input, metrics) : PlanGage(c.gage, input, metrics);
}

// A rectangle grown by a margin across and along.
PlanRect grown(const PlanRect &r, double across, double along)
{
    return {r.left - across, r.bottom - along, r.right + across, r.top + along};
}

bool overlaps(const PlanRect &a, const PlanRect &b)
{
    return a.left < b.right - Tolerance && b.left < a.right - Tolerance && a.bottom < b.top - Tolerance
           && b.bottom < a.top - Tolerance;
}

bool inside(const PlanRect &inner, const PlanRect &outer)
{
    return inner.left >= outer.left - Tolerance && inner.right <= outer.right + Tolerance
           && inner.bottom >= outer.bottom - Tolerance && inner.top <= outer.top + Tolerance;
}

// What of a text leaves ink on its page.
PlanRect visibleInk(const PlanText &text)
{
    if (!text.clipped)
        return text.ink;
    return {std::max(text.ink.left, text.clip.left), std::max(text.ink.bottom, text.clip.bottom),
            std::min(text.ink.right, text.clip.right), std::min(text.ink.top, text.clip.top)};
}

// The page room a marker or code must lie in: inside the frame, or on the page.
PlanRect roomOf(const GagePlan &plan, const GagePlanPage &page)
{
    if (page.framed)
        return page.frame;
    return {0, 0, plan.printable.width(), plan.printable.height()};
}

bool isScaleInk(PlanBoxRole role)
{
    return role == PlanBoxRole::MajorTick || role == PlanBoxRole::MidTick || role == PlanBoxRole::MinorTick
           || role == PlanBoxRole::Nib || role == PlanBoxRole::Rule || role == PlanBoxRole::Baseline;
}

} // namespace

class TestGageMarkersPlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void markedPlan_data()
    {
        QTest::addColumn<Case>("c");
        for (const QString &name : {QStringLiteral("parshall-1ft.gag"), QStringLiteral("vnotch-90-metric.gag")}) {
            const GageDesign gage = marked(ExampleGage(name));
            QTest::addRow("%s, A4 pages", qPrintable(name)) << Case{gage, A4};
            QTest::addRow("%s, Letter pages", qPrintable(name)) << Case{gage, Letter};
            QTest::addRow("%s, one piece", qPrintable(name)) << Case{gage, QSizeF(200, 300), 1, true};
        }
        GageDesign sloped = marked(ExampleGage(QStringLiteral("parshall-1ft.gag")));
        sloped.SlopeChoice = 1;
        sloped.Z = 3;
        QTest::newRow("parshall on a 3:1 slope, A4") << Case{sloped, A4};
        QTest::newRow("parshall on a 3:1 slope, one piece") << Case{sloped, QSizeF(200, 300), 1, true};
        QTest::newRow("vnotch at ratio 1.023, Letter")
            << Case{marked(ExampleGage(QStringLiteral("vnotch-90-metric.gag"))), Letter, 1.023f};
        QTest::newRow("parshall at ratio 0.981, A4")
            << Case{marked(ExampleGage(QStringLiteral("parshall-1ft.gag"))), A4, 0.981f};
        QTest::newRow("ramp flume fixture, A4") << Case{marked(fixture(QStringLiteral("ramp-flume.gag"))), A4};
        QTest::newRow("small metric fixture, Letter")
            << Case{marked(fixture(QStringLiteral("small-metric.gag"))), Letter};
        // The frame's marks and bars beside the markers' quiet zones.
        QTest::newRow("parshall on the narrowest paper it takes")
            << Case{marked(ExampleGage(QStringLiteral("parshall-1ft.gag"))), QSizeF(MarkedStripMinPrintableWidthMm, 270)};
        QTest::newRow("small metric fixture, tall page")
            << Case{marked(fixture(QStringLiteral("small-metric.gag"))), QSizeF(200, 900)};
    }

    void markedPlan()
    {
        QFETCH(Case, c);
        const GagePlan plan = planOf(c);
        QVERIFY2(plan.status.ok, qPrintable(plan.status.message));
        QVERIFY(plan.marked);
        const GageMarkerLayout &layout = plan.markerLayout;
        QVERIFY(layout.status.ok);
        const double ratio = c.ratio;

        // The header stands high enough above the top tick to stay dry.
        QVERIFY(layout.headerBottom >= layout.topTick + HeaderAboveTopTickMm - Tolerance);
        for (const GageMarker &m : layout.markers) {
            if (m.header)
                QVERIFY(m.rect.bottom >= layout.topTick + HeaderAboveTopTickMm);
        }
        QVERIFY(layout.qr.bottom >= layout.topTick + HeaderAboveTopTickMm);

        QHash<int, int> printed;  // identity → pages it is on
        QList<double> rows[2];    // strip centres of the side rows printed, left and right
        int codes = 0;
        for (const GagePlanPage &page : plan.pages) {
            const QString where = QStringLiteral("page %1").arg(page.number);
            const PlanRect room = roomOf(plan, page);

            // Each marker whole on its page, where the reader expects it.
            for (const PlanMarker &m : page.markers) {
                ++printed[m.id];
                QVERIFY2(inside(grown(m.rect, MarkerQuietMm, MarkerQuietMm * ratio), room),
                         qPrintable(where + QStringLiteral(": marker %1 not whole").arg(m.id)));
                MarkRect place;
                QVERIFY(PlaceOfMarker(layout, m.id, place));
                QVERIFY(std::fabs(m.rect.left - (plan.markedLeft + place.left)) < Tolerance);
                QVERIFY(std::fabs(m.rect.right - (plan.markedLeft + place.right)) < Tolerance);
                QVERIFY(std::fabs(page.stripOf(m.rect.bottom) - ratio * place.bottom) < 1e-6);
                QVERIFY(std::fabs(page.stripOf(m.rect.top) - ratio * place.top) < 1e-6);
                if (m.id < SideMarkerIds)
                    rows[m.id % 2].append(page.stripOf((m.rect.bottom + m.rect.top) / 2) / ratio);
                // No marker where a join is trimmed.
                for (int k = 1; k < plan.pageCount(); ++k) {
                    const double join = plan.joinAt(k);
                    QVERIFY2(page.stripOf(m.rect.top) + MarkerQuietMm * ratio <= join - PageOverlapMm / 2
                                 || page.stripOf(m.rect.bottom) - MarkerQuietMm * ratio >= join + PageOverlapMm / 2,
                             qPrintable(where + QStringLiteral(": marker %1 meets join %2").arg(m.id).arg(k)));
                }
            }
            for (const PlanCode &code : page.codes) {
                ++codes;
                QCOMPARE(code.text, GageQrText(GageIdentity(c.gage, slopeOf(c.gage))));
                const double quiet = QrQuietModules * QrModuleMm;
                QVERIFY(inside(grown(code.rect, quiet, quiet * ratio), room));
                QVERIFY(std::fabs(code.rect.left - (plan.markedLeft + layout.qr.left)) < Tolerance);
                QVERIFY(std::fabs(page.stripOf(code.rect.bottom) - ratio * layout.qr.bottom) < 1e-6);
                for (int k = 1; k < plan.pageCount(); ++k) {
                    const double join = plan.joinAt(k);
                    QVERIFY(page.stripOf(code.rect.top) + quiet * ratio <= join - PageOverlapMm / 2
                            || page.stripOf(code.rect.bottom) - quiet * ratio >= join + PageOverlapMm / 2);
                }
            }

            // White around every marker and the code: no other ink in the
            // quiet zone, the marker's own cells inside its border.
            QList<std::pair<PlanRect, PlanRect>> zones;  // the black's extent, and with its quiet zone
            for (const PlanMarker &m : page.markers)
                zones.append({m.rect, grown(m.rect, MarkerQuietMm, MarkerQuietMm * ratio)});
            for (const PlanCode &code : page.codes) {
                const double quiet = QrQuietModules * QrModuleMm;
                zones.append({code.rect, grown(code.rect, quiet, quiet * ratio)});
            }
            for (const PlanBox &box : page.boxes) {
                bool own = false;
                for (const auto &[black, zone] : zones) {
                    if (box.role == PlanBoxRole::Marker && inside(box.rect, black)) {
                        own = true;
                        continue;
                    }
                    QVERIFY2(!overlaps(box.rect, zone),
                             qPrintable(where + QStringLiteral(": a box of role %1 in a quiet zone").arg(int(box.role))));
                }
                if (box.role == PlanBoxRole::Marker)
                    QVERIFY2(own, qPrintable(where + QStringLiteral(": a marker cell outside every marker")));
            }
            for (const PlanText &text : page.texts) {
                for (const auto &[black, zone] : zones)
                    QVERIFY2(!overlaps(visibleInk(text), zone), qPrintable(where + QStringLiteral(": ") + text.text));
            }
            for (int i = 0; i < zones.size(); ++i) {
                for (int j = 0; j < zones.size(); ++j) {
                    if (i != j)
                        QVERIFY(!overlaps(zones.at(i).first, zones.at(j).second));
                }
            }

            // The scale keeps between the reading bands.
            const double scaleLeft = plan.markedLeft + layout.scaleLeft;
            const double scaleRight = plan.markedLeft + layout.scaleRight;
            for (const PlanBox &box : page.boxes) {
                if (isScaleInk(box.role))
                    QVERIFY2(box.rect.left >= scaleLeft - Tolerance && box.rect.right <= scaleRight + Tolerance,
                             qPrintable(where + QStringLiteral(": box of role %1 off the scale").arg(int(box.role))));
            }
            for (const PlanText &text : page.texts) {
                if (text.role == PlanTextRole::PageLabel || text.role == PlanTextRole::JoinNote)
                    continue;
                const PlanRect ink = visibleInk(text);
                QVERIFY2(ink.left >= scaleLeft - Tolerance && ink.right <= scaleRight + Tolerance,
                         qPrintable(where + QStringLiteral(": ") + text.text));
            }
        }

        // Every marker on one page at most; the header's pair and the code
        // exactly once.
        for (auto it = printed.cbegin(); it != printed.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("marker %1 on %2 pages").arg(it.key()).arg(it.value())));
        const int headerId = HeaderMarkerIdBase + 2 * layout.headerShift;
        QCOMPARE(printed.value(headerId), 1);
        QCOMPARE(printed.value(headerId + 1), 1);
        QCOMPARE(codes, 1);
        // A one-page print leaves nothing out.
        if (plan.pageCount() == 1)
            QCOMPARE(printed.size(), layout.markers.size());

        // Rows at most 150 mm apart on both edges, from the sill to the header.
        for (QList<double> &side : rows) {
            std::sort(side.begin(), side.end());
            QVERIFY(!side.isEmpty());
            double last = 0;
            for (const double centre : side) {
                QVERIFY2(centre - last <= 150 + Tolerance,
                         qPrintable(QStringLiteral("rows %1 and %2 mm").arg(last).arg(centre)));
                last = centre;
            }
            QVERIFY(last >= layout.headerBottom);
            QVERIFY(last <= layout.headerTop);
        }
    }

    // The scale's room on paper: a printable area narrower than the markers
    // need is refused, with the message; so is a page so short that every
    // place of the header meets a join.
    void refused_data()
    {
        QTest::addColumn<QSizeF>("printable");
        QTest::addColumn<QString>("message");
        const double narrow = std::floor(MarkedStripMinPrintableWidthMm) - 0.5;
        QTest::newRow("too narrow") << QSizeF(narrow, 270) << MarkedPaperTooNarrowText(narrow);
        QTest::newRow("letter landscape") << QSizeF(Letter.height(), Letter.width())
                                          << QStringLiteral("The header of this machine-readable gage would be cut");
    }

    void refused()
    {
        QFETCH(QSizeF, printable);
        QFETCH(QString, message);
        const GageDesign gage = marked(ExampleGage(QStringLiteral("parshall-1ft.gag")));
        const GagePlan plan = planOf({gage, printable});
        QVERIFY(!plan.status.ok);
        QVERIFY2(plan.status.message.startsWith(message), qPrintable(plan.status.message));
        QVERIFY(plan.pages.isEmpty());
    }

    // Without markers the plan is the plain one: nothing of the markers, and
    // the scale across the page as ever.
    void unmarkedPlain()
    {
        const GageDesign gage = ExampleGage(QStringLiteral("vnotch-90-metric.gag"));
        const GagePlan plain = planOf({gage, A4});
        QVERIFY(plain.status.ok);
        QVERIFY(!plain.marked);
        double ruleRight = 0;
        for (const GagePlanPage &page : plain.pages) {
            QVERIFY(page.markers.isEmpty());
            QVERIFY(page.codes.isEmpty());
            for (const PlanBox &box : page.boxes) {
                QVERIFY(box.role != PlanBoxRole::Marker);
                if (box.role == PlanBoxRole::Rule)
                    ruleRight = box.rect.right;
            }
        }
        QCOMPARE(ruleRight, A4.width() - 18);
        // Markers change the pages, not the ticks.
        const GagePlan markedPlan = planOf({marked(gage), A4});
        QCOMPARE(markedPlan.ticks.size(), plain.ticks.size());
        QVERIFY(markedPlan.pageCount() > plain.pageCount());
    }
};

QTEST_GUILESS_MAIN(TestGageMarkersPlan)
#include "tst_gagemarkersplan.moc"
