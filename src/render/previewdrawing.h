#pragma once

#include "core/gagedesign.h"
#include "core/status.h"
#include "core/ticklayout.h"

#include <QHash>
#include <QRectF>
#include <QString>

class DrawingSurface;

// The on-screen picture of a wall gage: its ticks, labels, vertical rule and
// unit label, laid out as on paper but scaled so that the picture's width
// stands for the drawable width of a printed page. Across, the unit is the
// page's millimetre; along the gage it is the metre, growing upward.

// Where the picture goes and how it is scaled, worked out before drawing.
struct PreviewPlan
{
    GageTicks ticks;
    TickSizes sizes;
    double pageWidth = 0;    // P: drawable width of a printed page, millimetres
    double labelBase = 0;    // G = LabelSizeBase(D1, DN)
    double margin = 0;       // d = 0.6 G, room above the last tick for its label
    double span = 0;         // e = DN − D1 + d
    QRectF picture;          // the picture within the initial extent, in its units
    double scaleTop = 0;     // metres along the gage at the picture's top edge
    double scaleHeight = 0;  // metres from the top edge to the bottom (negative)
};

// Builds the ticks (ratio 1) and sizes, and fits the picture into the initial
// extent: a gage that is long against the page keeps the extent's height and
// narrows, centred; otherwise it keeps the width and takes the height its
// proportions ask for, centred on the extent. pageWidth is the drawable width
// of a printed gage page in millimetres (the printable width less 11). Fails
// with a message for a rating table the gage cannot be drawn from or a page
// too narrow to hold a gage.
Status PlanGagePreview(const GageDesign &gage, float slope, double pageWidth,
                       const QRectF &initialExtent, PreviewPlan &plan);

struct PreviewText
{
    QString labelsFont;        // the labels' font family
    double labelPointSize = 0; // the unit label takes half of it
    double unitPointSize = 0;  // unless this says otherwise
    QString unitLabel;         // the discharge unit's abbreviation
    QHash<int, double> labelShifts;  // metres up, by tick, as on paper
};

// Sets the surface's user scale from the plan and draws the gage onto it: the
// surface must cover the plan's picture. Nothing but the gage is drawn; the
// caller clears the surface first.
void DrawGagePreview(DrawingSurface &surface, const PreviewPlan &plan, const GageDesign &gage,
                     const PreviewText &text);
