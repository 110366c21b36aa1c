/*
 * Draws black boxes and text on a QPainter through a user coordinate system that is mapped
 * linearly onto a device rectangle. The constructors fix the area and the dots per millimetre and
 * then start in a millimetre scale. setScale replaces the mapping and resets the print cursor.
 * Measurements go through a small most-recently-used cache of font metrics, each entry holding its
 * own caches of text advances and glyph ink, and the results are converted back to user units.
 * setFont sets the font that drawText, print and printLine use.
 */
#include "render/drawingsurface.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Qt refuses point sizes that are not positive; such text has no extent.
bool usableSize(double pointSize)
{
    return std::isfinite(pointSize) && pointSize > 0;
}

} // namespace

DrawingSurface::DrawingSurface(QPainter &painter, const QRectF &area, double dotsPerMmX,
                               double dotsPerMmY)
    : m_painter(painter), m_area(area), m_dotsPerMmX(dotsPerMmX), m_dotsPerMmY(dotsPerMmY)
{
    setMillimetres();
}

DrawingSurface::DrawingSurface(QPainter &painter)
    : m_painter(painter)
{
    const QPaintDevice *device = painter.device();
    // The whole device becomes the area. Logical DPI becomes dots per millimetre at 25.4 mm per
    // inch, so 96 dpi gives about 3.78.
    m_area = QRectF(0, 0, device->width(), device->height());
    m_dotsPerMmX = device->logicalDpiX() / 25.4;
    m_dotsPerMmY = device->logicalDpiY() / 25.4;
    setMillimetres();
}

void DrawingSurface::setMillimetres()
{
    setScale(0, 0, widthMm(), heightMm());
}

void DrawingSurface::setMillimetresUp()
{
    // The negative height flips y so that it grows upward: user y 0 lands on the area's bottom
    // edge and heightMm lands on its top edge.
    setScale(0, heightMm(), widthMm(), -heightMm());
}

void DrawingSurface::setScale(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    // A zero extent would make every position infinite.
    m_width = width != 0 && std::isfinite(width) ? width : 1;
    m_height = height != 0 && std::isfinite(height) ? height : 1;
    currentX = m_left;
    currentY = m_top;
}

QPointF DrawingSurface::toDevice(double x, double y) const
{
    // With setScale(0, 0, 210, 297) and an area 840 pixels wide, x 105 maps to 420. A negative
    // extent mirrors that axis.
    return {m_area.left() + (x - m_left) / m_width * m_area.width(),
            m_area.top() + (y - m_top) / m_height * m_area.height()};
}

QRectF DrawingSurface::toDevice(double x1, double y1, double x2, double y2) const
{
    // Normalizing keeps the rectangle's width and height positive under a flipped scale, so
    // fillRect fills the intended box.
    return QRectF(toDevice(x1, y1), toDevice(x2, y2)).normalized();
}

void DrawingSurface::fillBox(double x1, double y1, double x2, double y2)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    m_painter.fillRect(toDevice(x1, y1, x2, y2), Qt::black);
}

void DrawingSurface::fillBoxRelative(double x, double y, double w, double h)
{
    fillBox(x, y, x + w, y + h);
}

void DrawingSurface::clear()
{
    m_painter.fillRect(m_area, Qt::white);
}

QFont DrawingSurface::makeFont(const QString &family, double pointSize)
{
    QFont font(family);
    // An unusable size becomes 1 pt so that QFont always gets a positive size; the measuring
    // methods return 0 for such sizes before they get here.
    font.setPointSizeF(usableSize(pointSize) ? pointSize : 1);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

void DrawingSurface::setFont(const QString &family, double pointSize)
{
    m_family = family;
    m_pointSize = pointSize;
}

DrawingSurface::CachedFont &DrawingSurface::cachedFont(const QString &family, double pointSize) const
{
    // At most 32 fonts are kept, with the most recently used at the back.
    constexpr std::size_t kept = 32;
    for (auto it = m_fonts.begin(); it != m_fonts.end(); ++it) {
        if (it->family == family && it->pointSize == pointSize) {
            // A hit is rotated to the back, so the front entry is always the least recently used
            // one, and it is the one erased when the cache is full. The returned reference can be
            // moved or erased by the next call, so each caller must use it before calling again.
            if (it + 1 != m_fonts.end())
                std::rotate(it, it + 1, m_fonts.end());
            return m_fonts.back();
        }
    }
    if (m_fonts.size() == kept)
        m_fonts.erase(m_fonts.begin());
    // The metrics are taken against the painter's device, so every cached size is in device
    // pixels.
    m_fonts.push_back({family, pointSize, QFontMetricsF(makeFont(family, pointSize), m_painter.device()), {}, {}});
    return m_fonts.back();
}

const QFontMetricsF &DrawingSurface::metrics(const QString &family, double pointSize) const
{
    return cachedFont(family, pointSize).metrics;
}

double DrawingSurface::textWidth(const QString &text, const QString &family, double pointSize) const
{
    if (!usableSize(pointSize) || text.isEmpty())
        return 0;
    // Shaping is the slow part of planning a gage, and its labels are
    // measured again for every fit and page: each advance is kept.
    CachedFont &font = cachedFont(family, pointSize);
    auto kept = font.advances.constFind(text);
    if (kept == font.advances.constEnd()) {
        // When the advance table is full it is emptied all at once rather than trimmed one entry
        // at a time.
        if (font.advances.size() >= MaxKeptAdvances)
            font.advances.clear();
        kept = font.advances.insert(text, font.metrics.horizontalAdvance(text));
    }
    // fabs keeps widths positive under a mirrored x scale.
    return std::fabs(toUserX(*kept));
}

double DrawingSurface::lineHeight(const QString &family, double pointSize) const
{
    if (!usableSize(pointSize))
        return 0;
    return std::fabs(toUserY(metrics(family, pointSize).lineSpacing()));
}

double DrawingSurface::ascent(const QString &family, double pointSize) const
{
    if (!usableSize(pointSize))
        return 0;
    return std::fabs(toUserY(metrics(family, pointSize).ascent()));
}

TextMetrics::Ink DrawingSurface::ink(const QString &text, const QString &family, double pointSize) const
{
    if (!usableSize(pointSize) || text.isEmpty())
        return {};
    // The ink of a line of text reaches as high and as low as its glyphs do;
    // each character is measured once per font. Device y grows downward from
    // the baseline.
    CachedFont &font = cachedFont(family, pointSize);
    double top = 0;
    double bottom = 0;
    bool first = true;
    for (const QChar c : text) {
        auto found = font.glyphInk.constFind(c);
        if (found == font.glyphInk.constEnd())
            found = font.glyphInk.insert(c, font.metrics.tightBoundingRect(QString(c)));
        if (found->isEmpty())
            continue;  // a blank has no ink
        top = first ? found->top() : std::min(top, found->top());
        bottom = first ? found->bottom() : std::max(bottom, found->bottom());
        first = false;
    }
    const double perPixel = std::fabs(toUserY(1));
    // Device y is negative above the baseline, so the values are negated: a glyph spanning from
    // -10 to 3 pixels, at 0.25 user units per pixel, gives 2.5 and -0.75. Text with only blanks
    // gives zeros.
    return {-top * perPixel, -bottom * perPixel};
}

double DrawingSurface::textWidth(const QString &text) const
{
    return textWidth(text, m_family, m_pointSize);
}

double DrawingSurface::lineHeight() const
{
    return lineHeight(m_family, m_pointSize);
}

double DrawingSurface::textHeight() const
{
    // The sign follows the y direction, so in a y-up scale each next line lies lower.
    return m_height < 0 ? -lineHeight() : lineHeight();
}

void DrawingSurface::drawText(double x, double top, const QString &text)
{
    if (text.isEmpty() || !usableSize(m_pointSize) || !std::isfinite(x) || !std::isfinite(top))
        return;
    const QFontMetricsF &fm = metrics(m_family, m_pointSize);
    // The line box starts with the ascent; the leading lies below the descent.
    const QPointF corner = toDevice(x, top);
    // The ascent is added in device pixels, where y always grows downward, so the baseline sits
    // below the line's top whichever way the user scale runs.
    const QPointF baseline(corner.x(), corner.y() + fm.ascent());
    // save and restore leave the painter's own font and pen as they were.
    m_painter.save();
    m_painter.setFont(makeFont(m_family, m_pointSize));
    m_painter.setPen(Qt::black);
    m_painter.drawText(baseline, text);
    m_painter.restore();
}

void DrawingSurface::print(const QString &text)
{
    drawText(currentX, currentY, text);
    // The cursor advances along the user x direction, backwards when the width is negative.
    currentX += m_width < 0 ? -textWidth(text) : textWidth(text);
}

void DrawingSurface::printLine(const QString &text)
{
    drawText(currentX, currentY, text);
    // The cursor returns to the scale's left edge and moves down one line.
    currentX = m_left;
    currentY += textHeight();
}

void DrawGageLayout(DrawingSurface &surface, const GageLayout &layout, const QString &labelsFamily)
{
    // The boxes are filled first so that labels draw over them; toDevice normalizes each box, so
    // the order of its corners does not matter.
    for (const LayoutBox &box : layout.boxes)
        surface.fillBox(box.left, box.bottom, box.right, box.top);
    for (const LayoutText &text : layout.texts) {
        // The font is set for each text, so after the loop the surface keeps the last text's font.
        surface.setFont(labelsFamily, text.pointSize);
        surface.drawText(text.left, text.top, text.text);
    }
}
