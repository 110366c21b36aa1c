// The preview's picture of a printed gage: its pages joined on their marks
// into one strip. Every tick shows once at its place, every label whole,
// a dashed line at each join, and nothing of the sheets (frames, marks).
#include "core/markerbits.h"
#include "render/previewdrawing.h"
#include "render/printedgage.h"
#include "support/testgages.h"
#include "testsupport.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

const QSizeF A4Printable(210 - 2 * 6.35, 297 - 2 * 6.35);
const QSizeF LetterPrintable(215.9 - 2 * 6.35, 279.4 - 2 * 6.35);
const QColor Background(128, 128, 128);
const QColor JoinColour(0, 90, 200);

// The 1-ft Parshall rating on a 2:1 slope with labels three times the size.
GageDesign slopedGage()
{
    GageDesign gage = EquationGage(4, 1.522f, 0.5f, 20, 1, QStringLiteral("ft"), QStringLiteral("cfs"));
    gage.TextSize = 3;
    gage.SlopeChoice = 1;
    gage.Z = 2;
    gage.LabeledTickInterval = 2;
    gage.FirstLabelOffset = 0;
    return gage;
}

// The join lines and page numbers, blue, anti-aliased edges included.
bool joinInk(QRgb pixel)
{
    return qBlue(pixel) - qRed(pixel) > 40;
}

// The gage's ink, anti-aliased edges and hair-thin ticks included.
bool black(QRgb pixel)
{
    return qGray(pixel) < 200 && !joinInk(pixel);
}

struct Picture
{
    QImage image;
    StripView view;
};

// The whole strip at `scale` pixels a millimetre, 10 pixels of background
// around the paper.
Picture paintWhole(const GagePlan &plan, double scale)
{
    const PlanRect extent = StripExtent(plan);
    Picture picture;
    picture.view = StripView{scale, extent.left - 10 / scale, extent.top + 10 / scale};
    picture.image = QImage(int(std::ceil((extent.right - extent.left) * scale)) + 20,
                           int(std::ceil((extent.top - extent.bottom) * scale)) + 20, QImage::Format_RGB32);
    picture.image.setDotsPerMeterX(3780);
    picture.image.setDotsPerMeterY(3780);
    picture.image.fill(Background);
    QPainter painter(&picture.image);
    StripPaintOptions options;
    options.logicalDpi = picture.image.logicalDpiY();
    options.joinColour = JoinColour;
    PaintGageStrip(painter, plan, picture.view, QRectF(picture.image.rect()), options);
    return picture;
}

// Centres (picture rows) of the black runs down one column.
QList<double> blackRuns(const QImage &image, int x)
{
    QList<double> runs;
    int start = -1;
    for (int y = 0; y <= image.height(); ++y) {
        const bool ink = y < image.height() && black(image.pixel(x, y));
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            runs.append((start + y - 1) / 2.0);
            start = -1;
        }
    }
    return runs;
}

bool rowHasBlack(const QImage &image, int y, int left, int right)
{
    if (y < 0 || y >= image.height())
        return false;
    for (int x = std::max(0, left); x <= std::min(image.width() - 1, right); ++x) {
        if (black(image.pixel(x, y)))
            return true;
    }
    return false;
}

} // namespace

class TestGageStrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void joinedStrip_data()
    {
        QTest::addColumn<GageDesign>("gage");
        QTest::addColumn<QSizeF>("printable");
        QTest::addColumn<bool>("framed");
        QTest::newRow("2 m gage, a tick every centimetre") << EvenGage(0.01, 2) << A4Printable << true;
        QTest::newRow("1-ft Parshall example on Letter") << ExampleGage(QStringLiteral("parshall-1ft.gag"))
                                                         << LetterPrintable << true;
        QTest::newRow("text size 3 on a 2:1 slope") << slopedGage() << LetterPrintable << true;
        QTest::newRow("15 cm gage on one page") << EvenGage(0.01, 0.15) << A4Printable << false;
    }

    void joinedStrip()
    {
        QFETCH(GageDesign, gage);
        QFETCH(QSizeF, printable);
        QFETCH(bool, framed);
        PaperGagePlanner planner;
        const GagePlan plan = planner.plan(gage, GageSlope(gage), GagePrintSettings(), printable);
        QVERIFY2(plan.status.ok, qPrintable(plan.status.message));
        QCOMPARE(plan.framed, framed);
        QCOMPARE(JoinLines(plan).size(), plan.pageCount() - 1);

        const double scale = 3;
        const Picture picture = paintWhole(plan, scale);
        const QImage &image = picture.image;
        const StripView &view = picture.view;
        if (!qEnvironmentVariableIsEmpty("RHEOMARK_STRIP_DUMP"))
            image.save(qEnvironmentVariable("RHEOMARK_STRIP_DUMP") + QTest::currentDataTag() + ".png");

        // Every tick once, at its place: down a column just left of the
        // rule, which every tick crosses.
        PlanRect rule;
        for (const PlanBox &box : plan.pages.first().boxes) {
            if (box.role == PlanBoxRole::Rule)
                rule = box.whole;
        }
        QVERIFY(rule.right > rule.left);
        const int column = int(std::lround(view.toPixels(rule.left - 0.5, 0).x()));
        const double first = view.toPixels(0, 1000 * plan.ticks.first().Distance).y();
        const double last = view.toPixels(0, 1000 * plan.ticks.last().Distance).y();
        QList<double> runs;
        for (const double y : blackRuns(image, column)) {
            if (y >= last - 1.5 && y <= first + 1.5)
                runs.prepend(y);
        }
        QCOMPARE(runs.size(), plan.ticks.size());
        for (int i = 0; i < runs.size(); ++i) {
            const double expected = view.toPixels(0, 1000 * plan.ticks.at(i).Distance).y();
            QVERIFY2(std::fabs(runs.at(i) - expected) <= 1.0,
                     qPrintable(QStringLiteral("tick %1 at row %2, expected %3").arg(i + 1).arg(runs.at(i)).arg(expected)));
        }

        // Every label whole: ink on every row of its glyphs, none just beyond.
        QSet<int> seen;
        for (const GagePlanPage &page : plan.pages) {
            for (const PlanText &text : page.texts) {
                if (text.role != PlanTextRole::Label || seen.contains(text.tick))
                    continue;
                seen.insert(text.tick);
                const int left = int(std::floor(view.toPixels(text.ink.left, 0).x()));
                const int right = int(std::ceil(view.toPixels(text.ink.right, 0).x()));
                const double bottom = page.stripOf(text.ink.bottom);
                const double top = page.stripOf(text.ink.top);
                for (double d = bottom + 0.4; d <= top - 0.4; d += 0.5 / scale) {
                    QVERIFY2(rowHasBlack(image, int(std::lround(view.toPixels(0, d).y())), left, right),
                             qPrintable(QStringLiteral("label %1 lacks ink at %2 mm").arg(text.text).arg(d)));
                }
                for (const double d : {bottom - 0.7, top + 0.7}) {
                    QVERIFY2(!rowHasBlack(image, int(std::lround(view.toPixels(0, d).y())), left, right),
                             qPrintable(QStringLiteral("label %1 has ink at %2 mm").arg(text.text).arg(d)));
                }
            }
        }
        QVERIFY(!seen.isEmpty());

        // A dashed line at each join, beside the paper too; no frame line or
        // alignment mark near it on the paper's left.
        for (const double join : JoinLines(plan)) {
            const int row = int(std::floor(view.toPixels(0, join).y()));
            bool dashed = false;
            for (int x = 0; x < 10; ++x)
                dashed = dashed || joinInk(image.pixel(x, row)) || joinInk(image.pixel(x, row + 1));
            QVERIFY2(dashed, qPrintable(QStringLiteral("no join line at %1 mm").arg(join)));
            for (int y = row - int(3 * scale); y <= row + int(3 * scale); ++y)
                QVERIFY(!rowHasBlack(image, y, int(view.toPixels(0.5, 0).x()), int(view.toPixels(12, 0).x())));
        }
        // Each page's number beside its part of the strip, in the middle.
        const PlanRect extent = StripExtent(plan);
        for (int k = 1; framed && k <= plan.pageCount(); ++k) {
            const StripBand band = PageBand(plan, k);
            const double middle = view.toPixels(0, (std::max(band.bottom, extent.bottom) + std::min(band.top, extent.top)) / 2).y();
            bool named = false;
            for (int y = int(middle) - 4; y <= int(middle) + 4 && !named; ++y) {
                for (int x = 0; x < int(view.toPixels(25, 0).x()) && !named; ++x)
                    named = joinInk(image.pixel(x, y));
            }
            QVERIFY2(named, qPrintable(QStringLiteral("page %1 is not named").arg(k)));
        }
    }

    // The strip reaches from the lowest ink to the highest across the
    // printable width, and a plan without pages has none.
    void extent()
    {
        PaperGagePlanner planner;
        const GagePlan plan = planner.plan(EvenGage(0.01, 2), 0, GagePrintSettings(), A4Printable);
        const PlanRect extent = StripExtent(plan);
        QCOMPARE(extent.left, 0.0);
        QCOMPARE(extent.right, A4Printable.width());
        QVERIFY(extent.bottom < 0);                      // the baseline, under the sill
        QVERIFY(extent.top > plan.lengthMm);             // the unit label over the last tick
        QVERIFY(extent.top < plan.lengthMm + 100);
        const PlanRect none = StripExtent(GagePlan());
        QVERIFY(!(none.top > none.bottom));
    }

    // A machine-readable gage's preview shows its markers, border black and
    // cells as printed, and its QR code; the strip reaches up to the code.
    void markersShown()
    {
        GageDesign gage = ExampleGage(QStringLiteral("vnotch-90-metric.gag"));
        gage.MachineReadable = true;
        PaperGagePlanner planner;
        const GagePlan plan = planner.plan(gage, 0, GagePrintSettings(), A4Printable);
        QVERIFY(plan.status.ok);
        const double scale = 4;
        const Picture picture = paintWhole(plan, scale);
        int markers = 0;
        for (const GagePlanPage &page : plan.pages) {
            for (const PlanMarker &marker : page.markers) {
                ++markers;
                const double cell = (marker.rect.right - marker.rect.left) / 6;
                const double height = marker.rect.height() / 6;
                const auto at = [&](double x, double y) {
                    const QPointF px = picture.view.toPixels(x, page.stripOf(y));
                    return picture.image.pixel(int(px.x()), int(px.y()));
                };
                // The border's middle, and every data cell's.
                QVERIFY(black(at(marker.rect.left + cell / 2, marker.rect.bottom + 3 * height)));
                QVERIFY(black(at(marker.rect.right - cell / 2, marker.rect.top - height / 2)));
                for (int row = 0; row < 4; ++row) {
                    for (int column = 0; column < 4; ++column) {
                        const QRgb pixel = at(marker.rect.left + (column + 1.5) * cell,
                                              marker.rect.top - (row + 1.5) * height);
                        QCOMPARE(!black(pixel), MarkerCellWhite(marker.id, row, column));
                    }
                }
            }
            for (const PlanCode &code : page.codes) {
                // The finder pattern's dark corner module at the code's top-left.
                const QPointF px = picture.view.toPixels(code.rect.left + 1, page.stripOf(code.rect.top) - 1);
                QVERIFY(black(picture.image.pixel(int(px.x()), int(px.y()))));
                QVERIFY(StripExtent(plan).top >= page.stripOf(code.rect.top));
            }
        }
        QVERIFY(markers > 10);
    }
};

QTEST_MAIN(TestGageStrip)
#include "tst_gagestrip.moc"
