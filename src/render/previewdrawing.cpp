#include "render/previewdrawing.h"

#include "render/qrmatrix.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Endless = std::numeric_limits<double>::infinity();

// What belongs to the gage rather than to the sheet it is printed on.
bool showsBox(PlanBoxRole role)
{
    switch (role) {
    case PlanBoxRole::MajorTick:
    case PlanBoxRole::MidTick:
    case PlanBoxRole::MinorTick:
    case PlanBoxRole::Nib:
    case PlanBoxRole::Rule:
    case PlanBoxRole::Baseline:
    case PlanBoxRole::Marker:
        return true;
    case PlanBoxRole::Frame:
    case PlanBoxRole::Mark:
    case PlanBoxRole::Bar:
        return false;
    }
    return false;
}

bool showsText(PlanTextRole role)
{
    return role == PlanTextRole::Label || role == PlanTextRole::UnitLabel || role == PlanTextRole::Note;
}

bool finite(const PlanRect &r)
{
    return std::isfinite(r.left) && std::isfinite(r.bottom) && std::isfinite(r.right) && std::isfinite(r.top);
}

// A page's rectangle moved into strip coordinates.
PlanRect onStrip(const GagePlanPage &page, const PlanRect &r)
{
    return {r.left, page.stripOf(r.bottom), r.right, page.stripOf(r.top)};
}

QFont paperFont(const QString &family, double pointSize)
{
    QFont font(family);
    font.setPointSizeF(pointSize > 0 ? pointSize : 1);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

QRectF pixelRect(const StripView &view, double left, double bottom, double right, double top)
{
    return QRectF(view.toPixels(left, top), view.toPixels(right, bottom)).normalized();
}

void paintBoxes(QPainter &painter, const GagePlanPage &page, const StripBand &band, const StripView &view,
                double exposedBottom, double exposedTop)
{
    for (const PlanBox &box : page.boxes) {
        if (!showsBox(box.role) || !finite(box.rect))
            continue;
        const PlanRect r = onStrip(page, box.rect);
        const double bottom = std::max({r.bottom, band.bottom, exposedBottom});
        const double top = std::min({r.top, band.top, exposedTop});
        if (!(bottom < top))
            continue;
        QRectF px = pixelRect(view, r.left, bottom, r.right, top);
        // A box thinner than a pixel still shows as one, as on any picture.
        if (px.width() < 1)
            px.adjust((px.width() - 1) / 2, 0, (1 - px.width()) / 2, 0);
        if (px.height() < 1)
            px.adjust(0, (px.height() - 1) / 2, 0, (1 - px.height()) / 2);
        painter.fillRect(px, Qt::black);
    }
}

// A machine-readable gage's QR code, module by module.
void paintCodes(QPainter &painter, const GagePlanPage &page, const StripView &view)
{
    for (const PlanCode &code : page.codes) {
        for (const PlanRect &run : QrDarkRuns(code)) {
            const PlanRect r = onStrip(page, run);
            painter.fillRect(pixelRect(view, r.left, r.bottom, r.right, r.top), Qt::black);
        }
    }
}

void paintText(QPainter &painter, const GagePlan &plan, const GagePlanPage &page, const PlanText &text,
               const StripBand &band, const StripView &view, const StripPaintOptions &options)
{
    const PlanRect ink = onStrip(page, text.ink);
    if (text.text.isEmpty() || !finite(ink) || ink.top <= band.bottom || ink.bottom >= band.top)
        return;
    // Labels may be shown larger or smaller than on paper (the screen's
    // calibration); they grow about the end that faces their tick.
    const bool label = text.role == PlanTextRole::Label || text.role == PlanTextRole::UnitLabel;
    const double grow = label && options.labelScale > 0 ? options.labelScale : 1;
    const double anchorX = text.role == PlanTextRole::Label ? ink.right : ink.left;
    // A label grows about its tick's centre, so that it stays beside it.
    const bool onTick = text.role == PlanTextRole::Label && text.tick >= 1 && text.tick <= plan.ticks.size();
    const double anchorY = onTick ? 1000.0 * plan.ticks.at(text.tick - 1).Distance : (ink.bottom + ink.top) / 2;
    const double left = anchorX + grow * (text.left - anchorX);
    const double top = anchorY + grow * (page.stripOf(text.top) - anchorY);
    // A point on paper, in pixels of the picture.
    const double zoom = 25.4 * view.scale / options.logicalDpi * grow;
    if (!(zoom > 0) || (ink.top - ink.bottom) * view.scale * grow < 1)
        return;  // smaller than a pixel: nothing to read

    const QFont font = paperFont(text.font == PlanFont::Labels ? plan.labelsFont : plan.notesFont, text.pointSize);
    const QFontMetricsF metrics(font, painter.device());
    painter.save();
    // Endless bands end a long way off the picture.
    const double far = 1e7 / view.scale;
    const double centre = view.toStrip(QPointF(0, 0)).y();
    QRectF clip = pixelRect(view, view.left - far, std::max(band.bottom, centre - far), view.left + far,
                            std::min(band.top, centre + far));
    if (text.clipped) {
        const PlanRect c = onStrip(page, text.clip);
        clip &= pixelRect(view, c.left, c.bottom, c.right, c.top);
    }
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.translate(view.toPixels(left, top));
    painter.scale(zoom, zoom);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(0, metrics.ascent()), text.text);
    painter.restore();
}

// A dashed line across the picture at each join and each page's number
// beside the part of the strip it gives, where there is room for the numbers.
void paintJoins(QPainter &painter, const GagePlan &plan, const PlanRect &extent, const StripView &view,
                const QRectF &exposed, const StripPaintOptions &options)
{
    const QList<double> joins = JoinLines(plan);
    if (joins.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(options.joinColour, 0, Qt::DashLine));
    painter.setFont(options.joinFont);
    const QFontMetricsF metrics(options.joinFont, painter.device());
    const bool named = plan.pageStepMm * view.scale >= 2 * metrics.height();
    const double paperLeft = view.toPixels(0, 0).x();
    // Joins too close to be named are marked across the paper and a little
    // beside it only, so that a long gage seen whole is not striped over.
    const double lineLeft = named ? exposed.left() : paperLeft - 8;
    const double lineRight = named ? exposed.right() : view.toPixels(plan.printable.width(), 0).x() + 8;
    for (const double join : joins) {
        const double y = std::round(view.toPixels(0, join).y()) + 0.5;
        if (y >= exposed.top() - 1 && y <= exposed.bottom() + 1)
            painter.drawLine(QPointF(lineLeft, y), QPointF(lineRight, y));
    }
    if (named) {
        for (int k = 1; k <= plan.pageCount(); ++k) {
            // In the middle of the part of the page in sight, so that a
            // closer look still says which page it shows.
            const StripBand band = PageBand(plan, k);
            const double top = std::max(view.toPixels(0, std::min(band.top, extent.top)).y(), exposed.top());
            const double bottom = std::min(view.toPixels(0, std::max(band.bottom, extent.bottom)).y(), exposed.bottom());
            if (bottom - top < 2 * metrics.height())
                continue;
            const double middle = (top + bottom) / 2;
            const QString name = QStringLiteral("Page %1").arg(k);
            const double width = metrics.horizontalAdvance(name);
            // Beside the paper where there is room, else just inside it.
            const double x = paperLeft - width - 6 >= 0 ? paperLeft - width - 6 : std::max(paperLeft, 0.0) + 4;
            painter.drawText(QPointF(x, middle + (metrics.ascent() - metrics.descent()) / 2), name);
        }
    }
    painter.restore();
}

} // namespace

StripBand PageBand(const GagePlan &plan, int page)
{
    StripBand band{-Endless, Endless};
    if (!plan.framed)
        return band;
    if (page > 1)
        band.bottom = plan.joinAt(page - 1);
    if (page < plan.pageCount())
        band.top = plan.joinAt(page);
    return band;
}

QList<double> JoinLines(const GagePlan &plan)
{
    QList<double> joins;
    if (plan.framed) {
        for (int k = 1; k < plan.pageCount(); ++k)
            joins.append(plan.joinAt(k));
    }
    return joins;
}

PlanRect StripExtent(const GagePlan &plan)
{
    double bottom = Endless;
    double top = -Endless;
    const auto take = [&](const PlanRect &r, const StripBand &band) {
        const double b = std::max(r.bottom, band.bottom);
        const double t = std::min(r.top, band.top);
        if (b <= t) {
            bottom = std::min(bottom, b);
            top = std::max(top, t);
        }
    };
    for (const GagePlanPage &page : plan.pages) {
        const StripBand band = PageBand(plan, page.number);
        for (const PlanBox &box : page.boxes) {
            if (showsBox(box.role) && finite(box.rect))
                take(onStrip(page, box.rect), band);
        }
        for (const PlanText &text : page.texts) {
            if (showsText(text.role) && finite(text.ink))
                take(onStrip(page, text.ink), band);
        }
        for (const PlanCode &code : page.codes)
            take(onStrip(page, code.rect), band);
    }
    if (!(bottom <= top))
        return {};
    return {0, bottom, plan.printable.width(), top};
}

void PaintGageStrip(QPainter &painter, const GagePlan &plan, const StripView &view, const QRectF &exposed,
                    const StripPaintOptions &options)
{
    const PlanRect extent = StripExtent(plan);
    if (!(extent.top > extent.bottom) || !(view.scale > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(exposed, Qt::IntersectClip);
    painter.fillRect(pixelRect(view, extent.left, extent.bottom, extent.right, extent.top), Qt::white);

    // Under the gage, so that no tick or label is broken by a dash.
    paintJoins(painter, plan, extent, view, exposed, options);

    const QPointF exposedTop = view.toStrip(exposed.topLeft());
    const QPointF exposedBottom = view.toStrip(exposed.bottomRight());
    for (const GagePlanPage &page : plan.pages) {
        const StripBand band = PageBand(plan, page.number);
        if (band.top < exposedBottom.y() || band.bottom > exposedTop.y())
            continue;
        paintBoxes(painter, page, band, view, exposedBottom.y(), exposedTop.y());
        paintCodes(painter, page, view);
        for (const PlanText &text : page.texts) {
            if (!showsText(text.role))
                continue;
            const PlanRect ink = onStrip(page, text.ink);
            if (ink.top < exposedBottom.y() || ink.bottom > exposedTop.y())
                continue;
            paintText(painter, plan, page, text, band, view, options);
        }
    }
    painter.restore();
}
