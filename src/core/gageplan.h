#pragma once

#include "core/gagedesign.h"
#include "core/gagemarkers.h"
#include "core/labelfit.h"
#include "core/status.h"
#include "core/ticklayout.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The printed gage laid out before anything is drawn: its pages, and on each
// the rule, the ticks, the labels, the unit label, the notes, the baseline,
// the frame, the alignment marks, the page label and the join note, all in
// millimetres. Printers, PDF and SVG files and the preview only paint a plan.
//
// On a page, x runs right from the left side of the printable area and y up
// from its bottom. Along the gage every page shares one strip coordinate:
// millimetres on paper from the sill upward (the printer's ratio included), so
// a point at strip position d lies at y = d − stripStart on a page.

// Neighbouring pages of a long gage share this much of the strip.
constexpr double PageOverlapMm = 46;

struct PlanRect
{
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;

    double height() const { return top - bottom; }
};

// Marker: a black run of a machine-readable gage's marker cells.
enum class PlanBoxRole { MajorTick, MidTick, MinorTick, Nib, Rule, Baseline, Frame, Mark, Bar, Marker };

// A filled black box; where a page's frame cuts it, whole is the box uncut.
struct PlanBox
{
    PlanBoxRole role;
    PlanRect rect;
    int tick = 0;  // the tick a tick box or nib marks, from 1; 0 for the others
    PlanRect whole;
};

enum class PlanFont { Labels, Notes };
enum class PlanTextRole { Label, UnitLabel, Note, PageLabel, JoinNote };

// A text whose line box has its top-left corner at (left, top). ink is where
// it leaves ink: across, its advance; along the gage, its glyphs. A clipped
// text is drawn only inside clip.
struct PlanText
{
    QString text;
    PlanTextRole role = PlanTextRole::Note;
    PlanFont font = PlanFont::Notes;
    double pointSize = 0;
    double left = 0;
    double top = 0;
    PlanRect ink;
    int tick = 0;  // the tick a label belongs to, from 1
    bool clipped = false;
    PlanRect clip;
};

// A QR code saying text, its modules filling rect (its quiet zone is left
// white around it); the paper's painter encodes it.
struct PlanCode
{
    PlanRect rect;
    QString text;
};

// A marker whole on a page: its identity and outer border. Its cells are the
// page's Marker boxes inside rect.
struct PlanMarker
{
    int id = 0;
    PlanRect rect;
};

struct GagePlanPage
{
    int number = 1;          // from 1
    double stripStart = 0;   // strip position at y = 0
    bool framed = false;
    int frameVariant = 1;    // 1 on page 1, then 0 and 1 in turn
    PlanRect frame;          // the frame lines' centres
    QList<PlanBox> boxes;
    QList<PlanText> texts;
    QList<PlanMarker> markers;
    QList<PlanCode> codes;

    double yOf(double stripMm) const { return stripMm - stripStart; }
    double stripOf(double y) const { return y + stripStart; }
};

struct GagePlan
{
    Status status;
    bool tooLong = false;           // refused as longer than any wall
    QSizeF printable;               // the printable area of every page, mm
    QString labelsFont;             // font families the texts are drawn in
    QString notesFont;
    bool framed = false;            // a long gage on overlapping framed pages
    double lengthMm = 0;            // the sill to the last tick on paper
    double pageStepMm = 0;          // strip advance from one framed page to the next
    LabelFit labels;                // the labels' size and what limited it
    QStringList warnings;           // what the rating serves less well, would mislead or be hard to read, worst first
    bool misleadingLabels = false;  // some label reads as a value its tick does not have
    GageTicks ticks;
    QList<GagePlanPage> pages;
    // A machine-readable gage: the scale between the reading bands, the
    // markers beside it and the header above it. Plan x = markedLeft + gage x,
    // plan strip y = ratio × gage y.
    bool marked = false;
    double markedLeft = 0;
    GageMarkerLayout markerLayout;  // with the header shift the pages needed

    int pageCount() const { return int(pages.size()); }
    // The strip position of the alignment marks between page k and k + 1.
    double joinAt(int k) const;
};

// The text extents a plan is made with: the labels' and the notes' fonts as
// the paper draws them.
struct PlanMetrics
{
    const TextMetrics &labels;
    const TextMetrics &notes;
};

struct GagePlanInput
{
    QSizeF printable;   // mm
    float ratio = 1;    // the printer's calibration ratio
    float slope = 0;    // S of the layout
    QString labelsFont = QStringLiteral("Arial");
    QString notesFont = QStringLiteral("Arial");
    QString name;       // names a gage saved nowhere yet (its window title)
};

// The plan of the gage on pages of the printable area: one page when the gage
// fits there with its notes, otherwise framed pages overlapping by 46 mm. A
// label or note that a trim within an overlap could cut is on both pages at
// the same place, each copy clipped to its page's frame. A machine-readable
// gage runs up to its header's top and leaves out the side markers a page join
// would cut; its header stands as low as no join cuts it, or the plan is
// refused.
GagePlan PlanGage(const GageDesign &gage, const GagePlanInput &input, const PlanMetrics &metrics);

// The whole gage on one page of the printable width and whatever height it
// needs, without frames or marks; a machine-readable one with all its markers.
GagePlan PlanGageOnePiece(const GageDesign &gage, const GagePlanInput &input, const PlanMetrics &metrics);

// Whether the gage can be planned at all: rows enough, heads that rise, a
// usable ratio; what PlanGage would refuse, found before anything is begun.
Status CanPlanGage(const GageDesign &gage, const GagePlanInput &input);

// The labels' fit as PlanGage finds it for the ticks and sizes, without laying
// out the pages; onePage tells whether the gage fits on one page.
LabelFit FitPaperLabels(const GageTicks &ticks, const GageDesign &gage, const TickSizes &sizes,
                        const GagePlanInput &input, const PlanMetrics &metrics, bool *onePage = nullptr);

// "Bottom of baseline is top of sill." is followed by this.
QString SlopeNoteText(float slope);

// Shown when a rating table has fewer than two rows.
QString CannotPrintGageText();

// How a framed page joins its neighbours, said in its margin.
QString JoinNoteText(int page, int pages);
