#pragma once

#include "core/gagemarkers.h"
#include "reading/photoreading.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

// A photo of a gage scaled to fit, with what the reader found drawn on it:
// the markers (green where the fit used them, orange otherwise), the strip's
// outline and the water line. Where the photo has a strip geometry the user
// puts the line by hand: a click or a drag puts it through the pointer, Up and
// Down move it a millimetre along the strip (ten with Shift).
class PhotoView : public QWidget
{
    Q_OBJECT

public:
    explicit PhotoView(QWidget *parent = nullptr);

    // The photo shown, its reading, and the layout its strip is drawn from.
    void showPhoto(const QImage &photo, const PhotoReading &reading, const GageMarkerLayout &layout);
    // A new reading of the same photo (the line moved).
    void setReading(const PhotoReading &reading);
    void clear();

    const PhotoReading &reading() const { return m_reading; }
    bool hasPhoto() const { return !m_photo.isNull(); }

    // Where the photo stands in the widget, and the conversions between
    // widget and photo pixels.
    QRectF photoRect() const;
    QPointF photoPointAt(QPointF widgetPoint) const;
    QPointF widgetPointOf(QPointF photoPoint) const;

    QSize sizeHint() const override { return {420, 560}; }

signals:
    // The user put the line through this photo point.
    void waterLinePlaced(QPointF photoPoint);
    // The user moved the line this many gage millimetres up (down when negative).
    void waterLineNudged(double mm);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool canPlaceLine() const;
    void paintFindings(QPainter &painter) const;
    QPolygonF stripOutline() const;
    // The image scaled to the photo's shown size (the reader's pixels).
    double photoScale() const;

    QImage m_photo;
    PhotoReading m_reading;
    GageMarkerLayout m_layout;
};
