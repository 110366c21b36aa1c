#pragma once

#include "core/gagedesign.h"
#include "core/status.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>

#include <functional>

// The geometry of a wall gage: one tick per rating row at the row's distance
// along the wall, a label beside every labelled tick, the vertical rule and the
// unit label. The same rules serve the printed page (millimetres both ways) and
// the preview (millimetres across, metres along the gage); only a few constants
// differ between the two surfaces.

enum class TickSurface { Paper, Preview };
enum class TickKind { Labelled, Mid, Minor };

struct GageTick
{
    QString Label;       // the discharge as written on the gage
    float Q = 0;         // the row's discharge
    float Distance = 0;  // metres along the gage from the sill, times the ratio
};

using GageTicks = QList<GageTick>;

// "########0", followed by "." and one "0" per decimal place.
QString LabelPattern(qint16 decimals);

// One tick per rating row at or above the sill: the label, the discharge and
// the distance R × h × sqrt(1 + S²); rows below the sill get none. Needs at
// least two such rows whose heads rise from row to row; otherwise the status
// names the first row that does not.
Status BuildGageTicks(const GageDesign &gage, float slope, float ratio, GageTicks &ticks);

// No wall holds a longer gage: one that would print longer than this comes
// from a slip (a slope factor or a head far too large), not from a structure.
constexpr double MaxPrintedGageMetres = 100;

// Refuses ticks built for paper whose top tick stands more than
// MaxPrintedGageMetres from the sill, with a message giving the length.
Status CheckPrintedLength(const GageTicks &ticks);

// Ticks are numbered from 1. L is the label interval, F the first label offset.
TickKind TickKindOf(int tick, int L, int F, TickSurface surface);

// 0.08 × sqrt(DN − D1), distances in metres.
double LabelSizeBase(double d1, double dn);

// The thickest a labelled tick (and the rule) gets on paper, millimetres.
constexpr double MaxMajorTickWidthMm = 5;

struct TickSizes
{
    float MajorTickWidth = 0;
    float MajorTickLength = 0;
    float MidTickWidth = 0;
    float MidTickLength = 0;
    float MinorTickWidth = 0;
    float MinorTickLength = 0;
    float LabelFontSize = 0;  // points, printed gage only
};

// Tick sizes for the surface from the ticks, the text-size factor T and the
// drawable width W (RightEdge − LeftEdge, millimetres). Widths are millimetres on
// paper and metres on the preview; lengths are millimetres on both.
Status ComputeTickSizes(const GageTicks &ticks, TickSurface surface, float textSize,
                        float drawableWidth, TickSizes &sizes);

// The preview's label size in points: it grows with T, with the screen
// text-size factor and with the picture's share of the screen height, and
// shrinks with the square root of the gage length.
double PreviewLabelFontSize(float textSize, int textSizeFactor, double pictureShareOfScreen,
                            double d1, double dn);

// Text extents on a surface, in its own units: widths across, line heights
// along the gage (a positive length).
class TextMetrics
{
public:
    virtual ~TextMetrics() = default;
    virtual double width(const QString &text, double pointSize) const = 0;
    virtual double lineHeight(double pointSize) const = 0;
    // From the top of the line box down to the baseline.
    virtual double ascent(double pointSize) const { return 0.79 * lineHeight(pointSize); }
    // The inked part of a text, measured up from its baseline: the top of its
    // highest glyph and the bottom of its lowest (negative below the baseline).
    struct Ink
    {
        double top = 0;
        double bottom = 0;
    };
    virtual Ink ink(const QString &text, double pointSize) const
    {
        Q_UNUSED(text);
        return {0.62 * lineHeight(pointSize), 0};
    }
};

enum class BoxRole { MajorTick, MidTick, MinorTick, Nib, Rule };

// A filled black box, y growing upward.
struct LayoutBox
{
    BoxRole role;
    double left;
    double bottom;
    double right;
    double top;
};

// A text whose line box has its top-left corner at (left, top).
struct LayoutText
{
    QString text;
    double left;
    double top;
    double pointSize;
    int tick;  // the tick it labels, or 0 for the unit label
};

struct GageLayout
{
    QList<LayoutBox> boxes;
    QList<LayoutText> texts;
    QList<int> labelledTicks;  // every labelled tick reached, its label written or not
};

// Where and how one surface places the gage.
struct LayoutPlacement
{
    TickSurface surface = TickSurface::Paper;
    double rightEdge = 0;                    // RightEdge of the drawable area
    std::function<double(double)> y;         // y(D): surface position of distance D
    double yLowest = -1e300;                 // ticks outside [yLowest, yHighest] are left out
    double yHighest = 1e300;
    double tickFloor = -1e300;               // the top of the baseline: ticks above it keep white
                                             // paper between their ink and it
    double labelFloor = -1e300;              // a label whose ink leaves [labelFloor, labelCeiling]
    double labelCeiling = 1e300;             // is left out here; its tick is drawn all the same
    QSet<int> leftOutLabels;                 // ticks whose label cannot stand beside them
    double labelFontSize = 0;                // points
    int labelInterval = 10;                  // L
    int firstLabelOffset = 0;                // F
    bool rule = true;                        // the vertical rule from ruleBottom to ruleTop
    double ruleBottom = 0;
    double ruleTop = 0;
    QString unitLabel;                       // written above the rule when not empty
    double unitLabelFontSize = 0;            // points; half the label size when 0
};

// The ink of the digits of the labels' font, measured up from the baseline:
// what a reader takes for a label's height, whatever else the text holds
// (a decimal comma reaching below the baseline, a minus sign).
TextMetrics::Ink DigitInk(double pointSize, const TextMetrics &metrics);

// The top of a label's line box above its tick: the middle of its digits
// stands at the tick's centre, so a label is read beside its own tick.
double LabelTopAboveTick(double pointSize, const TextMetrics &metrics);

// A label's ink along the gage measured up from its tick.
TextMetrics::Ink LabelInkFromTick(const QString &label, double pointSize, const TextMetrics &metrics);

// Right margin between the spine of the gage and RightEdge.
double SpineMargin(TickSurface surface);

// White paper kept between neighbouring ticks whose centres stand `spacing`
// apart, in the surface's units along the gage: 0.3 mm, or a third of the
// spacing when that is less.
double TickWhite(double spacing, TickSurface surface);

// The thickness of tick i (from 1) where the placement puts it: the size of
// its kind, made thinner where its neighbours or the baseline stand too close
// for white paper between them. Neighbours share the room of a tight gap in
// the ratio of their sizes, and a tick beside a heavier one thinned for want
// of room thins in proportion, so labelled ticks stay the heaviest. A tick at or
// below the placement's tick floor (one standing in the baseline) keeps white
// only towards the tick above it.
double TickThickness(const GageTicks &ticks, int i, const TickSizes &sizes,
                     const LayoutPlacement &placement);

GageLayout LayoutGage(const GageTicks &ticks, const TickSizes &sizes,
                      const LayoutPlacement &placement, const TextMetrics &metrics);

// True when a label read back as a number misstates its discharge by half a
// tick step or more.
bool LabelMisleads(const QString &label, float q, float tickStep);
