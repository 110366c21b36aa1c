#include "render/previewdrawing.h"

#include "render/drawingsurface.h"

#include <QPainter>

#include <cmath>

Status PlanGagePreview(const GageDesign &gage, float slope, double pageWidth,
                       const QRectF &initialExtent, PreviewPlan &plan)
{
    if (!(std::isfinite(pageWidth) && pageWidth > 0)) {
        return Status::failure(QStringLiteral(
            "The printer's page is too narrow to hold a wall gage.  Please choose another "
            "printer or paper size in Printer Setup."));
    }
    PreviewPlan p;
    p.pageWidth = pageWidth;
    const Status built = BuildGageTicks(gage, slope, 1, p.ticks);
    if (!built)
        return built;
    const Status sized = ComputeTickSizes(p.ticks, TickSurface::Preview, gage.TextSize,
                                          float(pageWidth), p.sizes);
    if (!sized)
        return sized;

    const double d1 = p.ticks.first().Distance;
    const double dn = p.ticks.last().Distance;
    p.labelBase = LabelSizeBase(d1, dn);
    p.margin = 0.6 * p.labelBase;
    p.span = dn - d1 + p.margin;
    const double f = 1000 * p.span;

    // Fit the picture into the extent, keeping the page's proportions.
    const double g = initialExtent.height();
    const double h = initialExtent.width();
    if (g > 0 && h > 0 && f / pageWidth > g / h) {
        const double w = g * pageWidth / f;
        p.picture = QRectF(initialExtent.left() + h / 2 - w / 2, initialExtent.top(), w, g);
    } else {
        const double k = 1.2 * h * f / pageWidth + p.margin;
        p.picture = QRectF(initialExtent.left(), initialExtent.top() + g / 2 - k / 2, h, k);
    }

    p.scaleTop = dn + 0.1 * p.span + p.margin;
    p.scaleHeight = -1.2 * p.span;
    if (!std::isfinite(p.scaleTop) || !std::isfinite(p.scaleHeight) || !(p.scaleHeight < 0)) {
        return Status::failure(QStringLiteral(
            "The gage cannot be drawn: the heads of its rating table are out of range."));
    }
    plan = std::move(p);
    return Status::success();
}

void DrawGagePreview(DrawingSurface &surface, const PreviewPlan &plan, const GageDesign &gage,
                     const PreviewText &text)
{
    if (plan.ticks.size() < 2)
        return;
    // Millimetres of the page across, metres along the gage upward.
    surface.setScale(0, plan.scaleTop, plan.pageWidth, plan.scaleHeight);

    LayoutPlacement placement;
    placement.surface = TickSurface::Preview;
    placement.rightEdge = plan.pageWidth;
    placement.y = [](double distance) { return distance; };
    placement.labelFontSize = text.labelPointSize;
    placement.labelShifts = text.labelShifts;
    placement.unitLabelFontSize = text.unitPointSize;
    placement.labelInterval = gage.LabeledTickInterval;
    placement.firstLabelOffset = gage.FirstLabelOffset;
    placement.rule = true;
    placement.ruleBottom = plan.ticks.first().Distance;
    placement.ruleTop = plan.ticks.last().Distance;
    placement.unitLabel = text.unitLabel;

    const SurfaceTextMetrics metrics(surface, text.labelsFont);
    const GageLayout layout = LayoutGage(plan.ticks, plan.sizes, placement, metrics);

    // On screen a box thinner than a pixel still shows as one pixel, as a
    // picture's outlined boxes do; otherwise the rule and fine ticks vanish.
    for (const LayoutBox &box : layout.boxes) {
        if (!std::isfinite(box.left) || !std::isfinite(box.bottom) || !std::isfinite(box.right)
            || !std::isfinite(box.top))
            continue;
        QRectF r = surface.toDevice(box.left, box.bottom, box.right, box.top);
        if (r.width() < 1)
            r.adjust((r.width() - 1) / 2, 0, (1 - r.width()) / 2, 0);
        if (r.height() < 1)
            r.adjust(0, (r.height() - 1) / 2, 0, (1 - r.height()) / 2);
        surface.painter().fillRect(r, Qt::black);
    }
    for (const LayoutText &label : layout.texts) {
        surface.setFont(text.labelsFont, label.pointSize);
        surface.drawText(label.left, label.top, label.text);
    }
}
