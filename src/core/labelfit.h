#pragma once

#include "core/ticklayout.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <limits>
#include <optional>

// The size of a printed gage's labels, chosen so that the gage can be read:
// consecutive labels keep white between their digits, the widest label stays
// inside the printable area (or the frame of a long gage), and on a long gage
// every label fits whole on one of the two pages that share it. One size
// serves every label of the gage. Ticks give up length before the labels
// shrink for want of room across the page.
//
// All lengths are millimetres on paper: x across the page, y along the gage
// upward from the sill (1000 × Distance, the printer's ratio included).

// Where labels may go.
struct LabelRoom
{
    double spine = 0;      // x of the ticks' right ends
    double leftLimit = 0;  // no label starts left of this
    double floor = 2;      // the top of the baseline: labels keep their ink above it
    // The note written just above the baseline: a label reaching over it
    // stays above it.
    double noteLeft = 0;
    double noteRight = 0;
    double noteTop = 0;
    // A label taller than this cannot be whole on one of two joined pages.
    double maxInkHeight = std::numeric_limits<double>::infinity();
    // The ticks are never shortened below this for the labels' sake.
    double minMajorTickLength = 0;
};

struct LabelFit
{
    enum Limit { BySpacing = 1, ByWidth = 2, ByPageJoin = 4 };

    double pointSize = 0;        // the labels' size
    double askedPointSize = 0;   // what the text size asks for
    double digitHeight = 0;      // inked height of the labels, mm
    double askedDigitHeight = 0; // the same at the asked size
    TickSizes sizes;             // the tick sizes, the lengths shortened where needed
    bool ticksShortened = false;
    QSet<int> leftOut;           // ticks whose label would run into the baseline or its note
    QSet<int> onBaseline;        // ticks within the baseline, which marks them itself: unlabelled
    int limits = 0;              // what made the labels smaller than asked
    double closestTicks = 0;     // the smallest distance between neighbouring ticks, mm
    // The least white between the inked digits of neighbouring labels, mm,
    // of those not moved up clear of the baseline; infinite without a pair.
    double closestLabelWhite = std::numeric_limits<double>::infinity();
};

// White kept between the inked digits of neighbouring labels of this height.
double LabelGap(double digitHeight);

// Fits the labels of the labelled ticks (by the printed rule of tick kinds)
// into the room. The metrics are those of the labels' font on paper; sizes
// are the tick sizes and label size the rules give.
LabelFit FitLabels(const GageTicks &ticks, int labelInterval, int firstLabelOffset,
                   const TickSizes &sizes, const LabelRoom &room, const TextMetrics &metrics);

// The unit label's size: half the size the text size asks for the labels, so
// that beside large labels the numbers stay what is read first, but never
// under ComfortableLabelHeight where the labels are larger than that, and
// never larger than the labels themselves.
double UnitLabelSize(const LabelFit &fit);

// Labels smaller than this (mm of ink) are hard to read beyond arm's length.
constexpr double ReadableLabelHeight = 2.5;
// Labels shrunk for room are worth a word only below this (mm of ink).
constexpr double ComfortableLabelHeight = 5;
// Ticks closer than this (mm, centre to centre) cannot be told apart.
constexpr double DistinctTickSpacing = 0.5;
// Ticks closer than this (mm, centre to centre) are hard to tell apart at a
// glance across the channel.
constexpr double ComfortableTickSpacing = 1;
// Neighbouring labels with less white than this between their digits (mm)
// read as one column of digits rather than as labels of their own ticks.
constexpr double StackedLabelWhite = 1;

// What a reader of the printed gage would stumble over, each with what fixes
// it, worst first: ticks that cannot be told apart, labels that read as one
// column, labels too small to read, ticks hard to tell apart, labels left
// out, labels smaller than asked. Nothing when the gage reads well; labels
// shrunk for room but still comfortably large are no cause for a warning.
// The ticks and the discharge unit name the labels left out.
QStringList ReadabilityWarnings(const LabelFit &fit, const GageTicks &ticks, const QString &unit);

// The first label offset that puts the labels on whole multiples of
// (label interval × discharge step); nothing when the rating table's
// discharges do not allow it. With a label on every tick, the offset as it is.
std::optional<qint16> RoundLabelOffset(const GageDesign &gage);

// Gives the gage another labeled tick interval. The first labeled tick moves
// to where the labels fall on round discharges (RoundLabelOffset) when the
// table allows; otherwise it stays, or goes back to the lowest tick when it
// lies past the new interval. The interval the gage has already moves only a
// first label that lies past it.
void SetLabeledTickInterval(GageDesign &gage, qint16 interval);
