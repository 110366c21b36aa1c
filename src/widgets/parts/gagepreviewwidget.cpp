#include "widgets/parts/gagepreviewwidget.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// White room around the strip, in pixels.
constexpr double Margin = 8;
// One step of the keys and of a wheel's notch.
constexpr double ZoomStep = 1.25;
// The closest look: this many times the gage's true size on the screen.
constexpr double MostTimesTrueSize = 12;

// "420 mm", "1.23 m"; in inches first where the locale measures so.
QString lengthText(double mm)
{
    const QLocale locale;
    const QString metric = mm < 1000 ? QStringLiteral("%1 mm").arg(locale.toString(qRound(mm)))
                                     : QStringLiteral("%1 m").arg(locale.toString(mm / 1000, 'f', 2));
    if (locale.measurementSystem() == QLocale::MetricSystem)
        return metric;
    const double inches = mm / 25.4;
    const QString imperial = inches < 120 ? QStringLiteral("%1 in").arg(locale.toString(inches, 'f', 1))
                                          : QStringLiteral("%1 ft").arg(locale.toString(inches / 12, 'f', 2));
    return QStringLiteral("%1 (%2)").arg(imperial, metric);
}

} // namespace

GagePreviewWidget::GagePreviewWidget(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Gage preview"));
    setToolTip(QStringLiteral("Ctrl+wheel, + and \u2212 zoom about the pointer; 0 shows the whole gage. "
                              "Dashed lines mark where the printed pages join."));
}

Status GagePreviewWidget::drawGage(const GageDesign &gage, float slope, const Settings &settings)
{
    GagePrintSettings paper;
    paper.ratio = settings.ratio;
    paper.labelsFont = settings.labelsFont;
    paper.notesFont = settings.notesFont;
    paper.name = settings.name;
    GagePlan plan = m_planner.plan(gage, slope, paper, settings.printable);
    if (!plan.status) {
        clear();
        m_tooLong = plan.tooLong;
        return plan.status;
    }
    const PlanRect extent = StripExtent(plan);
    if (!(extent.top > extent.bottom) || !(extent.right > extent.left)) {
        clear();
        return Status::failure(QStringLiteral(
            "The printer's page is too narrow to hold a wall gage.  Please choose another printer or paper "
            "size in Printer Setup."));
    }

    // A closer look stays on the same place of the gage.
    const QPointF middle(viewport()->width() / 2.0, viewport()->height() / 2.0);
    const bool hadPlan = !m_plan.pages.isEmpty();
    const QPointF kept = m_view.toStrip(middle);
    m_plan = std::move(plan);
    m_extent = extent;
    m_ratio = settings.ratio > 0 ? settings.ratio : 1;
    m_labelFactor = settings.textSizeFactor > 0 ? settings.textSizeFactor : PaperTextSizeFactor;
    m_summary = describe();
    if (m_fitted || !hadPlan)
        fit();
    else
        setScaleKeeping(std::clamp(m_view.scale, fitScale(), maxScale()), kept, middle);
    return Status::success();
}

void GagePreviewWidget::clear()
{
    m_plan = {};
    m_extent = {};
    m_tooLong = false;
    m_summary.clear();
    m_fitted = true;
    m_adjusting = true;
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    m_adjusting = false;
    m_image = QImage();
    viewport()->update();
    emit viewChanged();
}

QString GagePreviewWidget::describe() const
{
    const int pages = m_plan.pageCount();
    // On the wall: the paper's length without the printer's correction.
    const double trueLength = m_plan.lengthMm / m_ratio;
    QString length = lengthText(trueLength) + QStringLiteral(" long");
    // The header of a machine-readable gage stands well above its top tick:
    // said, so that its pages are no surprise.
    if (m_plan.marked)
        length += QStringLiteral(", %1 with its header of markers").arg(lengthText(m_plan.markerLayout.headerTop));
    if (pages == 1)
        return QStringLiteral("Gage %1; prints on 1 page.").arg(length);
    return QStringLiteral("Gage %1; prints on %2 pages, joined at the dashed lines.")
        .arg(length, QLocale().toString(pages));
}

double GagePreviewWidget::fitScale() const
{
    const double width = m_extent.right - m_extent.left;
    const double height = m_extent.top - m_extent.bottom;
    if (!(width > 0) || !(height > 0))
        return 1;
    const double across = std::max(1.0, viewport()->width() - 2 * Margin) / width;
    const double along = std::max(1.0, viewport()->height() - 2 * Margin) / height;
    return std::min(across, along);
}

double GagePreviewWidget::maxScale() const
{
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    return std::max(fitScale(), MostTimesTrueSize * dpi / 25.4);
}

void GagePreviewWidget::fit()
{
    m_fitted = true;
    m_view.scale = fitScale();
    m_adjusting = true;
    updateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    m_adjusting = false;
    updateView();
    render();
}

void GagePreviewWidget::zoomAt(double factor, const QPointF &pixel)
{
    if (m_plan.pages.isEmpty() || !(factor > 0))
        return;
    const double fitted = fitScale();
    const double scale = std::clamp(m_view.scale * factor, fitted, maxScale());
    if (scale <= fitted * (1 + 1e-9)) {
        fit();
        return;
    }
    m_fitted = false;
    setScaleKeeping(scale, m_view.toStrip(pixel), pixel);
}

void GagePreviewWidget::zoomIn()
{
    zoomAt(ZoomStep, zoomAnchor());
}

void GagePreviewWidget::zoomOut()
{
    zoomAt(1 / ZoomStep, zoomAnchor());
}

// The pointer when it is over the picture, else the picture's middle.
QPointF GagePreviewWidget::zoomAnchor() const
{
    if (m_pointer.x() >= 0 && viewport()->rect().contains(m_pointer.toPoint()))
        return m_pointer;
    // A key pressed before the pointer has moved over the picture.
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(pointer))
        return pointer;
    return QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
}

// Sets the scale and scrolls so that the strip point lies under the pixel.
void GagePreviewWidget::setScaleKeeping(double scale, const QPointF &strip, const QPointF &pixel)
{
    m_view.scale = scale;
    m_adjusting = true;
    updateScrollBars();
    horizontalScrollBar()->setValue(qRound((strip.x() - m_extent.left) * scale + Margin - pixel.x()));
    verticalScrollBar()->setValue(qRound((m_extent.top - strip.y()) * scale + Margin - pixel.y()));
    m_adjusting = false;
    updateView();
    render();
}

void GagePreviewWidget::updateScrollBars()
{
    const double width = (m_extent.right - m_extent.left) * m_view.scale + 2 * Margin;
    const double height = (m_extent.top - m_extent.bottom) * m_view.scale + 2 * Margin;
    const QSize room = viewport()->size();
    // Rounded, so that the whole gage, which fits to the pixel, needs no bar.
    horizontalScrollBar()->setRange(0, std::max(0, qRound(width - room.width())));
    horizontalScrollBar()->setPageStep(room.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, qRound(height - room.height())));
    verticalScrollBar()->setPageStep(room.height());
    verticalScrollBar()->setSingleStep(20);
}

// The strip's place from the scroll bars, or centred where it is smaller
// than the picture.
void GagePreviewWidget::updateView()
{
    const double width = (m_extent.right - m_extent.left) * m_view.scale + 2 * Margin;
    const double height = (m_extent.top - m_extent.bottom) * m_view.scale + 2 * Margin;
    const QSize room = viewport()->size();
    const double x = width <= room.width() ? (room.width() - width) / 2 : -horizontalScrollBar()->value();
    const double y = height <= room.height() ? (room.height() - height) / 2 : -verticalScrollBar()->value();
    m_view.left = m_extent.left - (x + Margin) / m_view.scale;
    m_view.top = m_extent.top + (y + Margin) / m_view.scale;
}

void GagePreviewWidget::render()
{
    const QSize size = viewport()->size();
    if (m_plan.pages.isEmpty() || size.isEmpty()) {
        m_image = QImage();
        viewport()->update();
        emit viewChanged();
        return;
    }
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const double dpiX = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const double dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    m_image = QImage(QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(ratio);
    m_image.setDotsPerMeterX(qRound(dpiX / 0.0254));
    m_image.setDotsPerMeterY(qRound(dpiY / 0.0254));
    m_image.fill(palette().color(QPalette::Mid));
    {
        QPainter painter(&m_image);
        StripPaintOptions options;
        options.logicalDpi = dpiY;
        options.labelScale = double(m_labelFactor) / PaperTextSizeFactor;
        options.joinFont = font();
        PaintGageStrip(painter, m_plan, m_view, QRectF(QPointF(0, 0), QSizeF(size)), options);
    }
    viewport()->update();
    emit viewChanged();
}

void GagePreviewWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    if (m_image.isNull()) {
        painter.fillRect(event->rect(), palette().color(QPalette::Mid));
        return;
    }
    painter.drawImage(QPointF(0, 0), m_image);
}

void GagePreviewWidget::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_plan.pages.isEmpty())
        return;
    if (m_fitted) {
        fit();
        return;
    }
    const QPointF middle(viewport()->width() / 2.0, viewport()->height() / 2.0);
    setScaleKeeping(std::clamp(m_view.scale, fitScale(), maxScale()), m_view.toStrip(middle), middle);
}

void GagePreviewWidget::scrollContentsBy(int, int)
{
    if (m_adjusting)
        return;
    updateView();
    render();
}

void GagePreviewWidget::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        zoomAt(std::pow(ZoomStep, notches), event->position());
    event->accept();
}

void GagePreviewWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return;
    case Qt::Key_Minus:
        zoomOut();
        return;
    case Qt::Key_0:
        fit();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// Dragging moves the gage under the pointer.
void GagePreviewWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_fitted) {
        m_dragFrom = event->position();
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void GagePreviewWidget::mouseMoveEvent(QMouseEvent *event)
{
    m_pointer = event->position();
    if (m_dragFrom.x() >= 0 && (event->buttons() & Qt::LeftButton)) {
        const QPointF moved = event->position() - m_dragFrom;
        m_dragFrom = event->position();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - qRound(moved.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - qRound(moved.y()));
        return;
    }
    viewport()->setCursor(m_fitted ? Qt::ArrowCursor : Qt::OpenHandCursor);
}

void GagePreviewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragFrom.x() >= 0) {
        m_dragFrom = QPointF(-1, -1);
        viewport()->setCursor(m_fitted ? Qt::ArrowCursor : Qt::OpenHandCursor);
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

bool GagePreviewWidget::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        m_pointer = QPointF(-1, -1);
    return QAbstractScrollArea::viewportEvent(event);
}
