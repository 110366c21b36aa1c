#include "core/gageplanmarkers.h"

#include "core/gageplanstrip.h"
#include "core/markerbits.h"

namespace {

// Half the frame line and a little white beyond the overlap itself.
constexpr double JoinClearanceMm = 0.5;

bool meets(double bottom, double top, const QList<JoinBand> &joins)
{
    for (const JoinBand &join : joins) {
        if (bottom < join.to && top > join.from)
            return true;
    }
    return false;
}

// Whether the cell at (row, column) of the 6 × 6 grid, from the top-left, is black.
bool cellBlack(int id, int row, int column)
{
    const int last = MarkerCells - 1;
    if (row == 0 || column == 0 || row == last || column == last)
        return true;
    return !MarkerCellWhite(id, row - 1, column - 1);
}

} // namespace

QList<JoinBand> JoinBands(int pages, double stepMm, double ratio)
{
    QList<JoinBand> joins;
    const double half = PageOverlapMm / 2 + JoinClearanceMm;
    for (int k = 1; k < pages; ++k)
        joins.append({(k * stepMm - half) / ratio, (k * stepMm + half) / ratio});
    return joins;
}

bool MarkerMeetsJoin(const GageMarker &marker, const QList<JoinBand> &joins)
{
    for (const JoinBand &join : joins) {
        if (MarkerMeets(marker, join.from, join.to))
            return true;
    }
    return false;
}

bool CodeMeetsJoin(const MarkRect &code, const QList<JoinBand> &joins)
{
    const double quiet = QrQuietModules * QrModuleMm;
    return meets(code.bottom - quiet, code.top + quiet, joins);
}

PlanRect PlanRectOfMark(const MarkRect &rect, double markedLeft, double ratio)
{
    return {markedLeft + rect.left, ratio * rect.bottom, markedLeft + rect.right, ratio * rect.top};
}

QList<PlanBox> MarkerBoxes(int id, const PlanRect &rect)
{
    QList<PlanBox> boxes;
    const double cellWidth = (rect.right - rect.left) / MarkerCells;
    const double cellHeight = rect.height() / MarkerCells;
    for (int row = 0; row < MarkerCells; ++row) {
        // Rows counted from the top, which stands toward higher heads.
        const double top = rect.top - row * cellHeight;
        const double bottom = row == MarkerCells - 1 ? rect.bottom : top - cellHeight;
        int column = 0;
        while (column < MarkerCells) {
            if (!cellBlack(id, row, column)) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < MarkerCells && cellBlack(id, row, column))
                ++column;
            const double right = column == MarkerCells ? rect.right : rect.left + column * cellWidth;
            const PlanRect run{rect.left + first * cellWidth, bottom, right, top};
            boxes.append({PlanBoxRole::Marker, run, 0, run});
        }
    }
    return boxes;
}

GageMarkerLayout ChooseHeaderShift(const GageDesign &gage, float slope, double ratio, double stepMm,
                                   const std::function<int(double)> &pagesFor, int &pages)
{
    GageMarkerLayout layout;
    for (int shift = 0; shift < HeaderShifts; ++shift) {
        layout = LayOutGageMarkers(gage, slope, shift);
        if (!layout.status)
            return layout;
        pages = pagesFor(ratio * layout.headerTop);
        const QList<JoinBand> joins = JoinBands(pages, stepMm, ratio);
        bool cut = CodeMeetsJoin(layout.qr, joins);
        for (const GageMarker &marker : layout.markers)
            cut = cut || (marker.header && MarkerMeetsJoin(marker, joins));
        if (!cut)
            return layout;
    }
    layout.status = Status::failure(MarkedHeaderCutText());
    return layout;
}

QList<GageMarker> KeptMarkers(const GageMarkerLayout &layout, const QList<JoinBand> &joins)
{
    QList<GageMarker> kept;
    for (const GageMarker &marker : layout.markers) {
        if (marker.header || !MarkerMeetsJoin(marker, joins))
            kept.append(marker);
    }
    return kept;
}

QString MarkedHeaderCutText()
{
    return QStringLiteral("The header of this machine-readable gage would be cut by a page join wherever it "
                          "can stand on this paper. Choose a taller paper, or print the gage in one piece.");
}

void MarkPlanPages(GagePlan &plan, double ratio, double markedLeft, double pageHeight,
                   const GageMarkerLayout &layout)
{
    plan.marked = true;
    plan.markedLeft = markedLeft;
    plan.markerLayout = layout;
    const QList<JoinBand> joins = JoinBands(plan.pageCount(), plan.pageStepMm, ratio);
    const QList<GageMarker> kept = KeptMarkers(layout, joins);
    const PlanRect code = PlanRectOfMark(layout.qr, plan.markedLeft, ratio);
    for (GagePlanPage &page : plan.pages) {
        const double low = page.framed ? page.stripOf(page.frame.bottom) : page.stripOf(0);
        const double high = page.framed ? page.stripOf(page.frame.top) : page.stripOf(pageHeight);
        const auto onPage = [&](const PlanRect &rect) { return rect.bottom >= low && rect.top <= high; };
        const auto toPage = [&](PlanRect rect) { return ShiftedAlong(rect, -page.stripStart); };
        QList<PlanBox> boxes;
        for (const GageMarker &marker : kept) {
            const PlanRect rect = PlanRectOfMark(marker.rect, plan.markedLeft, ratio);
            if (!onPage(rect))
                continue;
            page.markers.append({marker.id, toPage(rect)});
            boxes += MarkerBoxes(marker.id, toPage(rect));
        }
        if (onPage(code))
            page.codes.append({toPage(code), layout.qrText});
        // Under the frame in the drawing order, like the rest of the strip.
        page.boxes = boxes + page.boxes;
    }
}
