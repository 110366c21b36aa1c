/*
 * Draws the gage picture for the gage tab. drawGage plans the picture within a fixed extent and
 * moves the widget onto the planned rectangle. It plans the printed labels and sizes the screen
 * labels in the same proportion to the ticks. It then paints everything once into a white image at
 * the screen's pixel ratio. paintEvent only copies that image, and clear drops the image and the
 * label results.
 */
#include "widgets/gagepreviewwidget.h"

#include "render/drawingsurface.h"
#include "render/previewdrawing.h"
#include "render/printedgage.h"
#include "widgets/formscaling.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QtMath>

#include <cmath>

namespace {

// The height of the screen calibration's box, which an "8" at the screen's
// text-size factor fills: 80 % of a 1572-twip square.
constexpr double CalibrationDigitTwips = 0.8 * 1572;

} // namespace

GagePreviewWidget::GagePreviewWidget(QWidget *parent)
    : QWidget(parent)
{
    // All pictures use a fixed 8.25-point Arial as the widget font.
    QFont pictureFont(QStringLiteral("Arial"));
    pictureFont.setPointSizeF(8.25);
    setFont(pictureFont);
    // paintEvent paints every exposed pixel itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Status GagePreviewWidget::drawGage(const GageDesign &gage, float slope, const Settings &settings)
{
    // The first drawing records the current geometry unless setExtent came first. Later drawings
    // move the widget, so its geometry can't serve as the extent again.
    if (!m_extentRecorded) {
        m_extent = geometry();
        m_extentRecorded = true;
    }

    PreviewPlan plan;
    const Status planned = PlanGagePreview(gage, slope, settings.pageWidth, QRectF(m_extent), plan);
    if (!planned) {
        clear();
        return planned;
    }
    // At least 1 x 1 pixel, so the image below is never empty.
    const QRect placed(qRound(plan.picture.left()), qRound(plan.picture.top()),
                       qMax(1, qRound(plan.picture.width())), qMax(1, qRound(plan.picture.height())));
    setGeometry(placed);

    const ScreenMetrics screen = ScreenMetricsFor(this);
    PreviewText text;
    text.labelsFont = settings.labelsFont;
    text.unitLabel = gage.Qunits;

    // The labels are sized as the printed gage sizes them, and shown in the
    // same proportion to the ticks: the screen's text-size factor is the size
    // at which an "8" fills the calibration box.
    GagePrintSettings paper;
    paper.labelsFont = settings.labelsFont;
    paper.notesFont = settings.notesFont;
    // An unknown page height becomes 1e6 mm, which sets no practical limit.
    const double printableHeight = settings.printableHeight > 0 ? settings.printableHeight : 1e6;
    m_paperLabels = m_paperPlanner.plan(plan.ticks, gage, slope, paper,
                                        QSizeF(settings.pageWidth + 11, printableHeight));
    m_warnings = ReadabilityWarnings(m_paperLabels);
    // Printed proportions are used only when the paper plan gives a positive point size and digit
    // height. Otherwise the labels scale with the screen.
    if (m_paperLabels.pointSize > 0 && m_paperLabels.digitHeight > 0) {
        plan.sizes.MajorTickLength = m_paperLabels.sizes.MajorTickLength;
        plan.sizes.MidTickLength = m_paperLabels.sizes.MidTickLength;
        plan.sizes.MinorTickLength = m_paperLabels.sizes.MinorTickLength;
        // The printed digit height goes through metres and screen pixels to twips. For example,
        // 600 px over a 2 m scale gives 300 px/m. A 5 mm digit is then 1.5 px, or 22.5 twips at 15
        // twips per pixel. With a factor of 86, the label is 86 × 22.5 / 1257.6 ≈ 1.54 pt.
        const double pixelsPerMetre = placed.height() / std::fabs(plan.scaleHeight);
        const double digitTwips = m_paperLabels.digitHeight / 1000 * pixelsPerMetre * screen.twipsPerPixelY;
        text.labelPointSize = settings.textSizeFactor * digitTwips / CalibrationDigitTwips;
        // The unit label keeps the printed ratio of its size to the labels' size.
        text.unitPointSize = text.labelPointSize * UnitLabelSize(m_paperLabels) / m_paperLabels.pointSize;
        for (auto shift = m_paperLabels.shifts.cbegin(); shift != m_paperLabels.shifts.cend(); ++shift)
            text.labelShifts.insert(shift.key(), shift.value() / 1000);
    } else {
        // Labels grow with the picture's share of the screen's height.
        const double screenHeight = settings.screenHeight > 0 ? settings.screenHeight : screen.height;
        const double pictureHeight = placed.height() * screen.twipsPerPixelY;
        text.labelPointSize = PreviewLabelFontSize(gage.TextSize, settings.textSizeFactor,
                                                   pictureHeight / screenHeight,
                                                   plan.ticks.first().Distance,
                                                   plan.ticks.last().Distance);
    }
    m_labelPointSize = text.labelPointSize;

    // The image has the screen's pixels and the screen's idea of a point.
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const double dpiX = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const double dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // The image is sized in device pixels, rounded up so it covers the widget. Its device pixel
    // ratio lets the painter work in the widget's logical pixels.
    m_image = QImage(QSize(qCeil(placed.width() * ratio), qCeil(placed.height() * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(ratio);
    // Dots per metre is dpi divided by 0.0254: 96 dpi gives 3780.
    m_image.setDotsPerMeterX(qRound(dpiX / 0.0254));
    m_image.setDotsPerMeterY(qRound(dpiY / 0.0254));
    m_image.fill(Qt::white);
    {
        // The painter lives in this block, so the image is finished before update asks for a
        // repaint.
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The surface is given pixels per millimetre, which is dpi / 25.4.
        DrawingSurface surface(painter, QRectF(0, 0, placed.width(), placed.height()), dpiX / 25.4,
                               dpiY / 25.4);
        DrawGagePreview(surface, plan, gage, text);
    }
    update();
    return Status::success();
}

void GagePreviewWidget::setExtent(const QRect &extent)
{
    m_extent = extent;
    m_extentRecorded = true;
}

void GagePreviewWidget::clear()
{
    m_image = QImage();
    m_labelPointSize = 0;
    m_paperLabels = {};
    m_warnings.clear();
    update();
}

void GagePreviewWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The widget is opaque, so the exposed area is painted white before any image is drawn.
    painter.fillRect(event->rect(), Qt::white);
    if (!m_image.isNull())
        painter.drawImage(QPointF(0, 0), m_image);
}
