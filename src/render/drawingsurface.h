#pragma once

#include "core/ticklayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <QHash>

#include <vector>

class QPainter;

// Black-on-white drawing in user units over a QPainter on any paint device
// (printer page, PDF, SVG, image). The user scale is given like a picture's:
// the coordinates of the top-left corner of the drawable area and its extents,
// which may be negative, so that a negative height makes y grow upward.
// Text metrics come from the painter's device, so a width or a line height
// measured here is what the device draws.
class DrawingSurface
{
public:
    // area: the drawable area in the painter's device coordinates;
    // dotsPerMm: the device's resolution. The scale starts in millimetres with
    // y growing downward from the top-left corner of the area.
    DrawingSurface(QPainter &painter, const QRectF &area, double dotsPerMmX, double dotsPerMmY);
    // The whole device, at its logical resolution.
    explicit DrawingSurface(QPainter &painter);

    QPainter &painter() const { return m_painter; }
    QRectF area() const { return m_area; }

    // Millimetres with (0, 0) at the top-left corner and y growing downward.
    void setMillimetres();
    // Millimetres with (0, 0) at the bottom-left corner and y growing upward.
    void setMillimetresUp();
    void setScale(double left, double top, double width, double height);

    double scaleLeft() const { return m_left; }
    double scaleTop() const { return m_top; }
    double scaleWidth() const { return m_width; }
    double scaleHeight() const { return m_height; }
    // The drawable size in millimetres.
    double widthMm() const { return m_area.width() / m_dotsPerMmX; }
    double heightMm() const { return m_area.height() / m_dotsPerMmY; }

    QPointF toDevice(double x, double y) const;
    QRectF toDevice(double x1, double y1, double x2, double y2) const;

    // A solid black box with these opposite corners, in user units.
    void fillBox(double x1, double y1, double x2, double y2);
    // The same from (x, y) to (x + w, y + h); w and h may be negative.
    void fillBoxRelative(double x, double y, double w, double h);
    // The drawable area cleared to white.
    void clear();

    void setFont(const QString &family, double pointSize);
    QString fontFamily() const { return m_family; }
    double fontSize() const { return m_pointSize; }

    // Extents in the current font and user units. textHeight carries the sign
    // of the scale height (negative when y grows upward); lineHeight is the
    // same length, always positive.
    double textWidth(const QString &text) const;
    double textHeight() const;
    double lineHeight() const;
    // The same for any font, leaving the current one alone.
    double textWidth(const QString &text, const QString &family, double pointSize) const;
    double lineHeight(const QString &family, double pointSize) const;
    // From the top of the line box down to the baseline, a positive length.
    double ascent(const QString &family, double pointSize) const;
    // The inked part of a text measured up from its baseline.
    TextMetrics::Ink ink(const QString &text, const QString &family, double pointSize) const;

    // Text in the current font with the top-left corner of its line box at
    // (x, top); the position of later prints is left alone.
    void drawText(double x, double top, const QString &text);

    // Text at (currentX, currentY). A line print then goes back to the left
    // edge and one line down the page; a print without a line end stays
    // after the text.
    double currentX = 0;
    double currentY = 0;
    void print(const QString &text);
    void printLine(const QString &text = QString());

    // A font as this surface draws it (hinting off, so that sizes scale).
    static QFont makeFont(const QString &family, double pointSize);

private:
    const QFontMetricsF &metrics(const QString &family, double pointSize) const;
    double toUserX(double pixels) const { return pixels * m_width / m_area.width(); }
    double toUserY(double pixels) const { return pixels * m_height / m_area.height(); }

    QPainter &m_painter;
    QRectF m_area;
    double m_dotsPerMmX;
    double m_dotsPerMmY;
    double m_left = 0;
    double m_top = 0;
    double m_width = 1;
    double m_height = 1;
    QString m_family = QStringLiteral("Arial");
    double m_pointSize = 8.25;

    // Measuring builds font metrics, which is slow: the last few fonts asked
    // for are kept, each with the ink of the characters and the advances of the
    // texts measured in it.
    struct CachedFont
    {
        QString family;
        double pointSize;
        QFontMetricsF metrics;
        QHash<QChar, QRectF> glyphInk;
        QHash<QString, double> advances;  // device pixels
    };
    static constexpr qsizetype MaxKeptAdvances = 20000;
    CachedFont &cachedFont(const QString &family, double pointSize) const;
    mutable std::vector<CachedFont> m_fonts;  // the most recently used last
};

// The text metrics LayoutGage asks for: one font family on one surface.
class SurfaceTextMetrics : public TextMetrics
{
public:
    SurfaceTextMetrics(const DrawingSurface &surface, const QString &family)
        : m_surface(surface), m_family(family)
    {
    }
    double width(const QString &text, double pointSize) const override
    {
        return m_surface.textWidth(text, m_family, pointSize);
    }
    double lineHeight(double pointSize) const override
    {
        return m_surface.lineHeight(m_family, pointSize);
    }
    double ascent(double pointSize) const override { return m_surface.ascent(m_family, pointSize); }
    Ink ink(const QString &text, double pointSize) const override
    {
        return m_surface.ink(text, m_family, pointSize);
    }

private:
    const DrawingSurface &m_surface;
    QString m_family;
};

// Every box and text of a laid-out gage drawn on the surface, labels and the
// unit label in the given font family.
void DrawGageLayout(DrawingSurface &surface, const GageLayout &layout, const QString &labelsFamily);
