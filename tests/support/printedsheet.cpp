#include "support/printedsheet.h"

#include "render/printedgage.h"
#include "support/pdfmeasure.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr int TickDpi = 1200;
constexpr int PageDpi = 150;
// A PDF page's margins are whole points: a queue's margin of 4.25 pt moves
// the page by up to a quarter point (0.09 mm).
constexpr double MarginRoundingMm = 0.15;

// A page's reference: where the strip position stripStart lies, mm from the
// top of the sheet. On a single page the sill, the bottom of the baseline; on
// framed pages the bottom alignment mark, which the page before's top mark
// meets when the pages are joined.
struct PageReference
{
    double stripStart = 0;
    double y = 0;
};

// The 2 mm baseline in the tick column, nearest where the sheet puts it.
std::optional<double> sillOf(const QList<Stripe> &tickColumn, const PrintedSheet &sheet)
{
    std::optional<double> sill;
    for (const Stripe &stripe : tickColumn) {
        const double bottom = stripe.centreMm + stripe.thicknessMm / 2;
        if (std::fabs(stripe.thicknessMm - 2) < 0.1
            && (!sill || std::fabs(bottom - sheet.bottomEdge()) < std::fabs(*sill - sheet.bottomEdge())))
            sill = bottom;
    }
    return sill;
}

// The bottom and top alignment marks of a framed page, each the stripe of
// the marks' column nearest where the sheet puts it.
std::optional<std::pair<double, double>> marksOf(const QString &pdf, int page, const PrintedSheet &sheet,
                                                 const QString &scratchPrefix)
{
    const QImage column = RenderPdfStrip(pdf, page, TickDpi, scratchPrefix, sheet.marginsMm.left() + 3 + 3, 0.1);
    const QList<Stripe> stripes = StripesDown(column, TickDpi / 25.4);
    const double bottom = sheet.bottomEdge() - 23;
    const double top = bottom - sheet.pageStep();
    const auto nearest = [&stripes](double y) -> std::optional<double> {
        std::optional<double> found;
        for (const Stripe &stripe : stripes) {
            if (std::fabs(stripe.centreMm - y) < 1 && (!found || std::fabs(stripe.centreMm - y) < std::fabs(*found - y)))
                found = stripe.centreMm;
        }
        return found;
    };
    const std::optional<double> b = nearest(bottom);
    const std::optional<double> t = nearest(top);
    if (!b || !t)
        return std::nullopt;
    return std::make_pair(*b, *t);
}

} // namespace

QStringList MisplacedTicks(const QString &pdf, int pages, const PrintedSheet &sheet, const GageDesign &gage,
                           const TickSizes &sizes, const QString &scratchPrefix, double toleranceMm)
{
    GageTicks ticks;
    if (const Status built = BuildGageTicks(gage, GageSlope(gage), 1, ticks); !built)
        return {QStringLiteral("no ticks: %1").arg(built.message)};
    const bool framed = pages > 1;
    QStringList faults;

    // Framed pages join at their marks: each page starts one page step above
    // the one before, and its marks are that far apart. (Poppler draws a
    // box's edges on whole pixels, so marks measured on every page would
    // make the step's error add up page by page: the step is the planned one,
    // and each page's marks are held to it.)
    QList<double> bottomMarks;
    const double step = sheet.pageStep();
    if (framed) {
        for (int page = 1; page <= pages; ++page) {
            const auto marks = marksOf(pdf, page, sheet, scratchPrefix);
            if (!marks)
                return {QStringLiteral("page %1: no alignment marks where this sheet puts them").arg(page)};
            bottomMarks << marks->first;
            if (std::fabs(marks->first - marks->second - step) > toleranceMm)
                faults << QStringLiteral("page %1: its marks are %2 mm apart, not %3 mm")
                              .arg(page).arg(marks->first - marks->second).arg(step);
        }
    }

    QList<bool> found(ticks.size(), false);
    for (int page = 1; page <= pages; ++page) {
        // A column just left of the rule crosses every tick.
        const QImage column =
            RenderPdfStrip(pdf, page, TickDpi, scratchPrefix, sheet.spine() - sizes.MajorTickWidth - 0.35, 0.2);
        if (column.isNull())
            return {QStringLiteral("page %1 cannot be rendered").arg(page)};
        const QList<Stripe> stripes = StripesDown(column, TickDpi / 25.4);
        PageReference reference;
        if (framed) {
            reference = {(page - 1) * step, bottomMarks[page - 1]};
        } else if (const std::optional<double> sill = sillOf(stripes, sheet)) {
            reference = {0, *sill};
        } else {
            return {QStringLiteral("page 1: no baseline")};
        }
        // The page is laid out for this sheet's printable area: its
        // reference where the sheet puts it, give or take the rounding of
        // the margins to whole points.
        const double laidOut = framed ? sheet.bottomEdge() - 23 : sheet.bottomEdge();
        if (std::fabs(reference.y - laidOut) > MarginRoundingMm)
            faults << QStringLiteral("page %1 is laid out for another page: its %2 is at %3 mm, not %4 mm")
                          .arg(page).arg(framed ? QStringLiteral("bottom mark") : QStringLiteral("sill"))
                          .arg(reference.y).arg(laidOut);
        const double reach = sizes.MajorTickWidth / 2 + 0.5;
        for (int i = 1; i <= ticks.size(); ++i) {
            const double y = reference.y - (1000 * ticks[i - 1].Distance - reference.stripStart);
            // The frame's lines and the baseline cross the column too.
            const bool nearFrame = framed
                                   && (std::fabs(y - sheet.topEdge()) < reach || std::fabs(y - sheet.bottomEdge()) < reach);
            const bool onBaseline = page == 1 && y > reference.y - 2 - reach && y < reference.y + reach;
            if (y < sheet.topEdge() || y > sheet.bottomEdge() || nearFrame || onBaseline)
                continue;
            const auto nearest = std::min_element(stripes.begin(), stripes.end(), [y](const Stripe &a, const Stripe &b) {
                return std::fabs(a.centreMm - y) < std::fabs(b.centreMm - y);
            });
            if (nearest == stripes.end() || std::fabs(nearest->centreMm - y) > toleranceMm)
                faults << QStringLiteral("page %1: tick %2 (%3) expected at %4 mm, nearest ink at %5 mm")
                              .arg(page).arg(i).arg(ticks[i - 1].Label).arg(y)
                              .arg(nearest == stripes.end() ? -1 : nearest->centreMm);
            else
                found[i - 1] = true;
        }
    }
    for (int i = 1; i <= ticks.size(); ++i) {
        if (!found[i - 1])
            faults << QStringLiteral("tick %1 (%2) is on no page").arg(i).arg(ticks[i - 1].Label);
    }
    return faults;
}

QString InkOutsidePrintable(const QString &pdf, int page, const PrintedSheet &sheet, const QString &scratchPrefix)
{
    const QImage image = RenderPdfPage(pdf, page, PageDpi, scratchPrefix);
    if (image.isNull())
        return QStringLiteral("page %1 cannot be rendered").arg(page);
    const double dpmm = PageDpi / 25.4;
    // A pixel on the printable area's edge may take a little of its ink.
    const int left = int(std::floor(sheet.marginsMm.left() * dpmm)) - 1;
    const int top = int(std::floor(sheet.marginsMm.top() * dpmm)) - 1;
    const int right = int(std::ceil((sheet.sizeMm.width() - sheet.marginsMm.right()) * dpmm)) + 1;
    const int bottom = int(std::ceil(sheet.printableBottom() * dpmm)) + 1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const bool outside = y < top || y > bottom || x < left || x > right;
            if (outside && line[x] < 200)
                return QStringLiteral("page %1: ink outside the printable area at %2, %3 mm")
                    .arg(page).arg(x / dpmm, 0, 'f', 2).arg(y / dpmm, 0, 'f', 2);
        }
    }
    return QString();
}
