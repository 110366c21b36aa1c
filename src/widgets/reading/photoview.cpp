/*
 * Shows a photo fitted inside the widget with the reader's findings drawn over it, and turns
 * clicks, drags and arrow keys into water-line signals. photoRect fits the image to the widget,
 * keeping its aspect ratio, and centres it. photoPointAt and widgetPointOf convert between widget
 * points and the reader's photo pixels, with photoScale covering an image loaded at a size other
 * than the reading's photoSize. paintEvent draws the image and then paintFindings draws the
 * markers, the strip outline and the line over it. showPhoto sets the photo, reading and layout
 * together, while setReading replaces only the reading and keeps the photo and layout already
 * shown.
 */
#include "widgets/reading/photoview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor UsedMarkerColour(0, 200, 0);
const QColor OtherMarkerColour(255, 140, 0);
const QColor StripColour(0, 160, 255);
const QColor ReadLineColour(220, 0, 0);
const QColor HandLineColour(255, 0, 220);

} // namespace

PhotoView::PhotoView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 240);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void PhotoView::showPhoto(const QImage &photo, const PhotoReading &reading, const GageMarkerLayout &layout)
{
    m_photo = photo;
    m_reading = reading;
    m_layout = layout;
    update();
}

void PhotoView::setReading(const PhotoReading &reading)
{
    m_reading = reading;
    update();
}

void PhotoView::clear()
{
    m_photo = QImage();
    m_reading = PhotoReading();
    update();
}

double PhotoView::photoScale() const
{
    // The reader's pixels are the photo's as shown; an image loaded smaller
    // for the screen is stretched back to them.
    if (m_photo.isNull() || m_reading.photoSize.isEmpty())
        return 1;
    // Image pixels per reader pixel. For example, a 1000-pixel-wide image for a reading whose
    // photoSize is 4000 wide gives 0.25, so reader x 400 is image x 100.
    return double(m_photo.width()) / m_reading.photoSize.width();
}

QRectF PhotoView::photoRect() const
{
    if (m_photo.isNull())
        return {};
    // For example, an 800 x 600 image in a 400 x 400 widget fits to 400 x 300 and is placed at (0,
    // 50), so bands are left above and below it.
    const QSizeF fitted = QSizeF(m_photo.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return {QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
}

QPointF PhotoView::photoPointAt(QPointF widgetPoint) const
{
    const QRectF rect = photoRect();
    if (rect.isEmpty())
        return {};
    // Image pixels per widget pixel; dividing by photoScale then reaches reader pixels. For
    // example, a 1000-pixel image shown 400 wide gives 2.5, so a point 100 widget pixels right of
    // the rect is image x 250, and with scale 0.25 that is reader x 1000.
    const double toImage = m_photo.width() / rect.width();
    return (widgetPoint - rect.topLeft()) * toImage / photoScale();
}

QPointF PhotoView::widgetPointOf(QPointF photoPoint) const
{
    const QRectF rect = photoRect();
    if (rect.isEmpty())
        return {};
    // The inverse of photoPointAt: reader pixels become image pixels through photoScale, then
    // widget pixels through the shown width.
    return rect.topLeft() + photoPoint * photoScale() * rect.width() / m_photo.width();
}

bool PhotoView::canPlaceLine() const
{
    // Both the mouse and key handlers test this and pass the event to QWidget when it fails, so no
    // signal is emitted without a photo and a valid strip geometry.
    return !m_photo.isNull() && m_reading.geometry.valid;
}

QPolygonF PhotoView::stripOutline() const
{
    const StripToPhoto &g = m_reading.geometry;
    const double w = m_layout.width, top = m_layout.headerTop;
    // The header area from (0, 0) to (width, headerTop) in layout units, mapped through the strip
    // geometry into the photo and then into the widget. The first corner is repeated because
    // drawPolyline does not close the shape.
    return QPolygonF({widgetPointOf(g.map(0, 0)), widgetPointOf(g.map(w, 0)), widgetPointOf(g.map(w, top)),
                      widgetPointOf(g.map(0, top)), widgetPointOf(g.map(0, 0))});
}

void PhotoView::paintFindings(QPainter &painter) const
{
    // Markers are drawn even when the geometry is not valid, so the user can see what was found
    // when the fit failed.
    for (const FoundMarker &marker : m_reading.markers) {
        QPolygonF outline;
        for (const QPointF &corner : marker.corners)
            outline << widgetPointOf(corner);
        painter.setPen(QPen(marker.used ? UsedMarkerColour : OtherMarkerColour, 2));
        painter.drawPolygon(outline);
    }
    // The strip outline and the line both need a valid geometry and a positive layout width. A
    // width of zero would collapse the outline to a line.
    if (!m_reading.geometry.valid || m_layout.width <= 0)
        return;
    painter.setPen(QPen(StripColour, 1.5, Qt::DashLine));
    painter.drawPolyline(stripOutline());
    // The strip is shown without a line until the reading has produced one.
    if (!m_reading.read)
        return;
    const std::array<QPointF, 2> line = WaterLineInPhoto(m_reading, m_layout);
    painter.setPen(QPen(m_reading.movedByHand ? HandLineColour : ReadLineColour, 3));
    painter.drawLine(widgetPointOf(line[0]), widgetPointOf(line[1]));
}

void PhotoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_photo.isNull()) {
        painter.setPen(palette().color(QPalette::BrightText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("No photo selected."));
        return;
    }
    // Smooth scaling is used for the photo. Antialiasing is only turned on after drawImage, so it
    // affects only the overlays.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(photoRect(), m_photo);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFindings(painter);
}

void PhotoView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !canPlaceLine())
        return QWidget::mousePressEvent(event);
    // Taking the focus lets the Up and Down keys that follow reach keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    emit waterLinePlaced(photoPointAt(event->position()));
}

void PhotoView::mouseMoveEvent(QMouseEvent *event)
{
    // buttons() gives the buttons held during the move, so only a drag with the left button moves
    // the line.
    if (!(event->buttons() & Qt::LeftButton) || !canPlaceLine())
        return QWidget::mouseMoveEvent(event);
    emit waterLinePlaced(photoPointAt(event->position()));
}

void PhotoView::keyPressEvent(QKeyEvent *event)
{
    const bool up = event->key() == Qt::Key_Up, down = event->key() == Qt::Key_Down;
    if (!(up || down) || !canPlaceLine())
        return QWidget::keyPressEvent(event);
    // Up gives +1 mm or +10 mm with Shift; Down gives the same amounts negated.
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    emit waterLineNudged(up ? step : -step);
}
