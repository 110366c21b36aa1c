// Where a machine-readable gage carries its markers and code, and the head
// and discharge read at a strip position: what the printer and the photo
// reader must agree on.
#include "core/gagemarkers.h"
#include "core/gagfile.h"
#include "core/ticklayout.h"
#include "testsupport.h"

#include <QTest>

#include <cmath>

namespace {

// The file comes from the RHEOMARK_EXAMPLES folder. If it cannot be opened, qFatal stops the whole
// run with the status message, instead of failing only the current test.
GageDesign example(const char *name)
{
    GageDesign gage;
    const Status opened = OpenGAGFile(gage, QStringLiteral(RHEOMARK_EXAMPLES "/") + QLatin1String(name));
    if (!opened)
        qFatal("cannot open %s: %s", name, qPrintable(opened.message));
    return gage;
}

// Returns true when a and b come closer than gap to each other both across and up the strip, with
// top above bottom. For example, a spanning 0 to 10 across and b starting at 12 are within a gap
// of 3, because 12 - 3 < 10.
bool overlaps(const MarkRect &a, const MarkRect &b, double gap)
{
    return a.left - gap < b.right && b.left - gap < a.right && a.bottom - gap < b.top && b.bottom - gap < a.top;
}

} // namespace

class TestGageMarkers : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void placesAgreeWithLayout();
    void headerShiftRaisesHeader();
    void headsAndPositions();
    void dischargeFollowsRating();
    void identity();
    void qrText_data();
    void qrText();
    void refusals();
};

void TestGageMarkers::layout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<float>("slope");
    // The same Parshall gage is laid out upright and on a 3:1 slope, and a metric V-notch is laid
    // out upright.
    QTest::newRow("Parshall, vertical") << QStringLiteral("parshall-1ft.gag") << 0.0f;
    QTest::newRow("Parshall, Z = 3") << QStringLiteral("parshall-1ft.gag") << 3.0f;
    QTest::newRow("V-notch, vertical") << QStringLiteral("vnotch-90-metric.gag") << 0.0f;
}

// Rows on both edges every 50 mm from the sill to the header's top, the
// header far enough above the top tick, nothing within another's quiet zone.
void TestGageMarkers::layout()
{
    QFETCH(QString, file);
    QFETCH(float, slope);
    const GageDesign gage = example(file.toLatin1().constData());
    const GageMarkerLayout layout = LayOutGageMarkers(gage, slope);
    QVERIFY2(layout.status.ok, qPrintable(layout.status.message));

    GageTicks ticks;
    QVERIFY(BuildGageTicks(gage, slope, 1, ticks).ok);
    // The top tick's Distance times 1000 equals layout.topTick, in the millimetres that the
    // layout's sizes use.
    QCOMPARE(layout.topTick, 1000.0 * ticks.last().Distance);
    QVERIFY(layout.headerBottom >= layout.topTick + HeaderAboveTopTickMm);
    // The full width is the scale's right edge plus one reading band plus one marker.
    QCOMPARE(layout.width, layout.scaleRight + ReadingBandMm + MarkerSizeMm);

    double lastLeft = -1e9, lastRight = -1e9;
    for (const GageMarker &m : layout.markers) {
        QCOMPARE(m.rect.width(), MarkerSizeMm);
        QCOMPARE(m.rect.height(), MarkerSizeMm);
        QVERIFY(m.rect.bottom >= 0 && m.rect.top <= layout.headerTop);
        if (!m.header) {
            // Even ids are followed as one edge and odd ids as the other. Each side row must sit
            // exactly one MarkerSlotMm above the previous row on its edge, and the -1e9 start
            // value skips the first row of each edge.
            double &last = m.id % 2 == 0 ? lastLeft : lastRight;
            if (last > -1e9)
                QCOMPARE(m.rect.bottom - last, MarkerSlotMm);
            last = m.rect.bottom;
        }
        // Every pair is checked in both orders, and skipping equal ids relies on each id appearing
        // once.
        for (const GageMarker &other : layout.markers) {
            if (other.id != m.id)
                QVERIFY2(!overlaps(m.rect, other.rect, MarkerQuietMm), qPrintable(QString::number(m.id)));
        }
        QVERIFY(!overlaps(m.rect, layout.qr, QrQuietModules * QrModuleMm));
        // Nothing but the header stands in the scale's room or the bands.
        if (!m.header)
            QVERIFY(m.rect.right <= layout.leftBand.left || m.rect.left >= layout.rightBand.right);
    }
    // lastLeft is now the bottom of the highest even-id row, so this requires that row to reach
    // within one slot of the header's top.
    QVERIFY(lastLeft + MarkerSizeMm > layout.headerTop - MarkerSlotMm);
    QVERIFY(layout.qr.top + QrQuietModules * QrModuleMm <= layout.headerTop);
    QVERIFY(layout.qr.left >= layout.scaleLeft && layout.qr.right <= layout.scaleRight);
    QCOMPARE(layout.qrText, GageQrText(layout.identity));
}

void TestGageMarkers::placesAgreeWithLayout()
{
    const GageDesign gage = example("parshall-1ft.gag");
    // Tests the first shift, a middle shift and the last shift. PlaceOfMarker must rebuild each
    // marker's place from its id alone, and HeaderShiftOfMarker gives the shift for header markers
    // and -1 for all others.
    for (int shift : {0, 4, HeaderShifts - 1}) {
        const GageMarkerLayout layout = LayOutGageMarkers(gage, 0, shift);
        for (const GageMarker &m : layout.markers) {
            MarkRect rect;
            QVERIFY(PlaceOfMarker(layout, m.id, rect));
            QCOMPARE(rect.left, m.rect.left);
            QCOMPARE(rect.bottom, m.rect.bottom);
            QCOMPARE(HeaderShiftOfMarker(m.id), m.header ? shift : -1);
        }
    }
    const GageMarkerLayout layout = LayOutGageMarkers(gage, 0);
    MarkRect rect;
    // Gives -1, the first id past the header range (two ids per shift), and 1000, and none of them
    // has a place.
    for (int id : {-1, HeaderMarkerIdBase + 2 * HeaderShifts, 1000})
        QVERIFY(!PlaceOfMarker(layout, id, rect));
}

void TestGageMarkers::headerShiftRaisesHeader()
{
    const GageDesign gage = example("vnotch-90-metric.gag");
    const GageMarkerLayout low = LayOutGageMarkers(gage, 0, 0);
    const GageMarkerLayout high = LayOutGageMarkers(gage, 0, 3);
    QCOMPARE(high.headerBottom, low.headerBottom);
    // Shift 3 leaves headerBottom where it was but raises the code, the header's top and the
    // header pair by 3 steps. At shift 3 the pair starts at id HeaderMarkerIdBase + 6, and the
    // shift-0 id is absent.
    QCOMPARE(high.qr.bottom - low.qr.bottom, 3 * HeaderShiftStepMm);
    QCOMPARE(high.headerTop - low.headerTop, 3 * HeaderShiftStepMm);
    QCOMPARE(high.marker(HeaderMarkerIdBase + 6)->rect.bottom - low.marker(HeaderMarkerIdBase)->rect.bottom,
             3 * HeaderShiftStepMm);
    QVERIFY(!high.marker(HeaderMarkerIdBase));
}

void TestGageMarkers::headsAndPositions()
{
    GageDesign gage = example("parshall-1ft.gag");  // feet
    const double y = MarkedYOfHead(gage, 0, 1.0);
    // One foot is 304.8 mm. Because LF is a float, the check uses a tolerance instead of exact
    // equality.
    QVERIFY(std::abs(y - 304.8) < 1e-4);  // LF is kept as a float
    QVERIFY(std::abs(HeadAtMarkedY(gage, 0, y) - 1.0) < 1e-12);
    // Along a 3:1 slope a head stands sqrt(10) times as far up the strip.
    QVERIFY(std::abs(MarkedYOfHead(gage, 3, 1.0) - 304.8 * std::sqrt(10.0)) < 1e-3);
    QVERIFY(std::abs(HeadAtMarkedY(gage, 3, MarkedYOfHead(gage, 3, 0.8)) - 0.8) < 1e-9);
    // The tick of each row stands at its head.
    GageTicks ticks;
    QVERIFY(BuildGageTicks(gage, 3, 1, ticks).ok);
    // Tick 5 is built from rating row 5, so reading back its position must give that row's head
    // scaled by LF.
    QVERIFY(std::abs(HeadAtMarkedY(gage, 3, 1000.0 * ticks.at(5).Distance) - gage.rating.at(5).h * gage.LF) < 1e-4);
}

// At a row's head the discharge is the row's; between rows it lies between
// them; outside the table there is none.
void TestGageMarkers::dischargeFollowsRating()
{
    for (const char *name : {"parshall-1ft.gag", "vnotch-90-metric.gag"}) {
        const GageDesign gage = example(name);
        // Starts at row 1 and steps by 7, stopping before the last row so that row i + 1 exists.
        // Each checked discharge must be within 0.1% of the row's Q.
        for (qsizetype i = 1; i + 1 < gage.rating.size(); i += 7) {
            const RatingRow &row = gage.rating.at(i);
            const double head = double(row.h) * gage.LF;
            const double q = DischargeAtHead(gage, head);
            QVERIFY2(std::abs(q - row.Q) <= 1e-3 * row.Q, qPrintable(QStringLiteral("%1 row %2: %3 for %4")
                                                                          .arg(QLatin1String(name)).arg(i + 1)
                                                                          .arg(q).arg(row.Q)));
            const RatingRow &next = gage.rating.at(i + 1);
            const double between = DischargeAtHead(gage, (double(row.h) + next.h) / 2 * gage.LF);
            // The midpoint check is strict, so it also requires Q to rise from each checked row to
            // the next.
            QVERIFY(between > row.Q && between < next.Q);
        }
        // A head 1% above the top row, or a negative head, gives NaN and not an extrapolated
        // value.
        QVERIFY(std::isnan(DischargeAtHead(gage, double(gage.rating.last().h) * gage.LF * 1.01)));
        QVERIFY(std::isnan(DischargeAtHead(gage, -0.01)));
    }
    // A table without an equation is read between its rows.
    GageDesign table = example("vnotch-90-metric.gag");
    // With the kind set to Table, the discharge at a row's own head must match that row's Q within
    // one part in a million.
    table.ratingSource.kind = RatingSource::Kind::Table;
    const RatingRow &a = table.rating.at(10);
    QVERIFY(std::abs(DischargeAtHead(table, double(a.h) * table.LF) - a.Q) < 1e-6 * a.Q);
}

// Two gages that print alike share an identity; a changed row, unit or slope
// gives another.
void TestGageMarkers::identity()
{
    const GageDesign gage = example("parshall-1ft.gag");
    GageDesign renamed = gage;
    renamed.Filename = QStringLiteral("elsewhere.gag");
    renamed.Description = QStringLiteral("Another name");
    // Filename and Description do not enter the identity.
    QCOMPARE(GageIdentity(renamed, 0), GageIdentity(gage, 0));
    QCOMPARE(GageIdentity(gage, 0).size(), 8);

    GageDesign changedRow = gage;
    changedRow.rating[3].h += 0.001f;
    GageDesign changedUnit = gage;
    changedUnit.Qunits = QStringLiteral("L/s");
    // A head changed by 0.001, another discharge unit, or slope 3 instead of 0 must each change
    // the identity.
    for (const QString &other : {GageIdentity(changedRow, 0), GageIdentity(changedUnit, 0), GageIdentity(gage, 3)})
        QVERIFY(other != GageIdentity(gage, 0));
}

void TestGageMarkers::qrText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("identity");
    // Only the "RHEOMARK:1:" prefix followed by eight characters is accepted, and surrounding
    // whitespace is ignored. Any other version, a shorter identity, unrelated text or an empty
    // string gives an empty identity.
    QTest::newRow("ours") << QStringLiteral("RHEOMARK:1:0A1B2C3D") << QStringLiteral("0A1B2C3D");
    QTest::newRow("spaces around") << QStringLiteral(" RHEOMARK:1:0A1B2C3D\n") << QStringLiteral("0A1B2C3D");
    QTest::newRow("another version") << QStringLiteral("RHEOMARK:2:0A1B2C3D") << QString();
    QTest::newRow("short") << QStringLiteral("RHEOMARK:1:0A1B2C") << QString();
    QTest::newRow("a web address") << QStringLiteral("https://example.org/") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestGageMarkers::qrText()
{
    QFETCH(QString, text);
    QFETCH(QString, identity);
    QCOMPARE(IdentityOfQrText(text), identity);
}

void TestGageMarkers::refusals()
{
    GageDesign oneRow = example("parshall-1ft.gag");
    oneRow.rating.resize(1);
    // A rating with a single row cannot be laid out.
    QVERIFY(!LayOutGageMarkers(oneRow, 0).status.ok);

    // 30 m of strip is more than the side markers' identities reach.
    GageDesign tall = example("parshall-1ft.gag");
    // Every head is scaled by one factor so that the top row's head becomes 30. The refused layout
    // must give the message and contain no markers.
    const float stretch = 30.0f / tall.rating.last().h;
    for (RatingRow &row : tall.rating)
        row.h *= stretch;
    const GageMarkerLayout refused = LayOutGageMarkers(tall, 0);
    QVERIFY(!refused.status.ok);
    QVERIFY2(refused.status.message.contains(QStringLiteral("too long to be machine-readable")),
             qPrintable(refused.status.message));
    QVERIFY(refused.markers.isEmpty());
}

QTEST_GUILESS_MAIN(TestGageMarkers)
#include "tst_gagemarkers.moc"
