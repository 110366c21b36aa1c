#pragma once

#include "core/gageplan.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>

class QPainter;

// The on-screen picture of a printed gage: the pages of its plan joined on
// their alignment marks into one strip, as the user will assemble them, with
// dashed lines where the pages meet. Frames, marks, page labels and join notes
// belong to the sheets, not to the gage, and are left out.
//
// Strip coordinates are the plan's: x in millimetres from the left side of
// the printable area, y in millimetres on paper from the sill upward.

// Where the strip stands in the picture: pixel = ((x − left) × scale,
// (top − y) × scale).
struct StripView
{
    double scale = 1;  // pixels per millimetre
    double left = 0;   // strip x at the picture's left edge
    double top = 0;    // strip y at the picture's top edge

    QPointF toPixels(double x, double y) const { return {(x - left) * scale, (top - y) * scale}; }
    QPointF toStrip(const QPointF &pixel) const { return {left + pixel.x() / scale, top - pixel.y() / scale}; }
};

// The part of the strip page k (from 1) gives the joined gage: from the marks
// it shares with the page below to those it shares with the page above. The
// first page reaches down and the last up without end.
struct StripBand
{
    double bottom = 0;
    double top = 0;
};
StripBand PageBand(const GagePlan &plan, int page);

// What the picture holds: the printable width across, the lowest to the
// highest ink of the joined strip along; empty for a plan without pages.
PlanRect StripExtent(const GagePlan &plan);

struct StripPaintOptions
{
    double logicalDpi = 96;     // of the device painted on: a point's size there
    double labelScale = 1;      // labels and the unit label, over their paper size
    QColor joinColour = QColor(0, 90, 200);
    QFont joinFont;             // the page numbers beside the strip
};

// Paints the strip as the view places it, the part within exposed (pixels)
// only: white paper over the printable width, the gage in black, every box
// at least a pixel wide so fine ticks and the rule never vanish, and for
// framed pages a dashed line at each join, under the gage, and each page's
// number beside its part of the strip.
void PaintGageStrip(QPainter &painter, const GagePlan &plan, const StripView &view, const QRectF &exposed,
                    const StripPaintOptions &options);

// The strip positions of the join lines the picture shows.
QList<double> JoinLines(const GagePlan &plan);
