#include "core/labelfit.h"

#include "core/numberformat.h"

#include <algorithm>
#include <cmath>

namespace {

// Font metrics scale with the size of a scalable font, so they are measured
// once at this size and scaled.
constexpr double ReferenceSize = 100;
// The smallest label the fit will choose, in points; below it a label is no
// longer a label, and the warnings say what to change.
constexpr double SmallestSize = 1;

// One labelled tick, its ink and width per point of font size.
struct Slot
{
    int tick;      // from 1
    double y;      // mm from the sill
    double top;    // ink top above the tick, per point
    double bottom; // ink bottom above the tick (negative below), per point
    double width;  // per point
};

struct Fitting
{
    QList<Slot> labels;
    const LabelRoom &room;
    double inkHeight = 0;  // the tallest label's ink, per point
    double widest = 0;     // per point

    double gap(double size) const { return LabelGap(inkHeight * size); }

    // Whether a label would run into the baseline or the note above it at
    // this size: it cannot stand beside its own tick there.
    bool leftOut(const Slot &slot, double size, double majorLength) const
    {
        const double right = room.spine - majorLength - 5;
        const double left = right - slot.width * size;
        double floor = room.floor;
        if (left < room.noteRight && right > room.noteLeft)
            floor = std::max(floor, room.noteTop);
        return slot.y + slot.bottom * size < floor + gap(size);
    }

    bool widthFits(double size, double majorLength) const
    {
        return room.spine - majorLength - 5 - widest * size >= room.leftLimit - 1e-9;
    }

    bool joinFits(double size) const { return inkHeight * size <= room.maxInkHeight; }

    bool spacingFits(double size, double majorLength) const
    {
        const double gapNeeded = gap(size);
        double previousTop = -std::numeric_limits<double>::infinity();
        for (const Slot &slot : labels) {
            if (leftOut(slot, size, majorLength))
                continue;
            if (slot.y + slot.bottom * size - previousTop < gapNeeded)
                return false;
            previousTop = slot.y + slot.top * size;
        }
        return true;
    }

    bool fits(double size, double majorLength, bool checkWidth) const
    {
        return joinFits(size) && (!checkWidth || widthFits(size, majorLength))
               && spacingFits(size, majorLength);
    }

    // The largest size up to hi that fits; SmallestSize when none does.
    double largestFitting(double hi, double majorLength, bool checkWidth) const
    {
        if (fits(hi, majorLength, checkWidth))
            return hi;
        double lo = SmallestSize;
        if (!fits(lo, majorLength, checkWidth))
            return lo;
        for (int i = 0; i < 50 && hi - lo > 1e-4; ++i) {
            const double mid = (lo + hi) / 2;
            (fits(mid, majorLength, checkWidth) ? lo : hi) = mid;
        }
        return lo;
    }
};

TickSizes withMajorLength(TickSizes sizes, double majorLength)
{
    if (sizes.MajorTickLength > 0 && majorLength < sizes.MajorTickLength) {
        const double scale = majorLength / sizes.MajorTickLength;
        sizes.MajorTickLength = float(majorLength);
        sizes.MidTickLength = float(sizes.MidTickLength * scale);
        sizes.MinorTickLength = float(sizes.MinorTickLength * scale);
    }
    return sizes;
}

QString millimetres(double value)
{
    return FormatPattern(value, u"0.0");
}

} // namespace

double UnitLabelSize(const LabelFit &fit)
{
    // Half the asked size keeps the numbers the first thing read; a small
    // gage's unit label still reads at the comfortable height.
    const double digitsPerPoint = fit.pointSize > 0 ? fit.digitHeight / fit.pointSize : 0;
    const double comfortable = digitsPerPoint > 0 ? ComfortableLabelHeight / digitsPerPoint : 0;
    return std::min(fit.pointSize, std::max(fit.askedPointSize / 2, comfortable));
}

double LabelGap(double digitHeight)
{
    return std::max(0.5, 0.15 * digitHeight);
}

LabelFit FitLabels(const GageTicks &ticks, int labelInterval, int firstLabelOffset,
                   const TickSizes &sizes, const LabelRoom &room, const TextMetrics &metrics)
{
    LabelFit fit;
    fit.sizes = sizes;
    fit.askedPointSize = sizes.LabelFontSize;
    fit.pointSize = sizes.LabelFontSize;

    Fitting fitting{{}, room};
    QHash<QString, std::pair<TextMetrics::Ink, double>> measured;  // labels repeat
    fit.closestTicks = std::numeric_limits<double>::infinity();
    for (int i = 1; i <= ticks.size(); ++i) {
        const GageTick &tick = ticks.at(i - 1);
        if (i > 1)
            fit.closestTicks = std::min(fit.closestTicks, 1000.0 * (tick.Distance - ticks.at(i - 2).Distance));
        if (TickKindOf(i, labelInterval, firstLabelOffset, TickSurface::Paper) != TickKind::Labelled)
            continue;
        auto found = measured.constFind(tick.Label);
        if (found == measured.constEnd()) {
            found = measured.insert(tick.Label,
                                    {LabelInkFromTick(tick.Label, ReferenceSize, metrics),
                                     metrics.width(tick.Label, ReferenceSize)});
        }
        const Slot slot{i, 1000.0 * tick.Distance, found->first.top / ReferenceSize,
                        found->first.bottom / ReferenceSize, found->second / ReferenceSize};
        fitting.inkHeight = std::max(fitting.inkHeight, slot.top - slot.bottom);
        fitting.widest = std::max(fitting.widest, slot.width);
        fitting.labels.append(slot);
    }
    if (fitting.labels.isEmpty() || !(fit.askedPointSize > 0))
        return fit;

    // The size the spacing and the page joins allow with room enough across;
    // then the ticks give up length down to their least, and only then do
    // the labels shrink for want of width.
    const double asked = fit.askedPointSize;
    const double ruleLength = sizes.MajorTickLength;
    const double unlimitedWidth = fitting.largestFitting(asked, ruleLength, false);
    double majorLength = ruleLength;
    if (!fitting.widthFits(unlimitedWidth, ruleLength)) {
        const double needed = room.spine - 5 - room.leftLimit - fitting.widest * unlimitedWidth;
        majorLength = std::clamp(needed, std::min(room.minMajorTickLength, ruleLength), ruleLength);
    }
    const double size = fitting.largestFitting(unlimitedWidth, majorLength, true);

    fit.pointSize = size;
    fit.sizes = withMajorLength(sizes, majorLength);
    fit.ticksShortened = majorLength < ruleLength;
    fit.digitHeight = fitting.inkHeight * size;
    fit.askedDigitHeight = fitting.inkHeight * asked;
    // A label the baseline leaves no room for is left out, never moved off
    // its tick; the white that tells labels apart is that of the others.
    double previousTop = std::numeric_limits<double>::quiet_NaN();
    for (const Slot &slot : fitting.labels) {
        if (fitting.leftOut(slot, size, majorLength)) {
            // A tick within the baseline (a float's hair above it included)
            // is marked by the baseline itself.
            (slot.y <= room.floor + 1e-3 ? fit.onBaseline : fit.leftOut).insert(slot.tick);
            continue;
        }
        if (!std::isnan(previousTop))
            fit.closestLabelWhite = std::min(fit.closestLabelWhite, slot.y + slot.bottom * size - previousTop);
        previousTop = slot.y + slot.top * size;
    }
    if (size < asked * 0.999) {
        // What stops the labels from growing a little further.
        const double larger = std::min(asked, size * 1.02);
        if (!fitting.spacingFits(larger, majorLength))
            fit.limits |= LabelFit::BySpacing;
        if (!fitting.widthFits(larger, majorLength))
            fit.limits |= LabelFit::ByWidth;
        if (!fitting.joinFits(larger))
            fit.limits |= LabelFit::ByPageJoin;
    }
    return fit;
}

// What lets the labels grow.
static QString labelFix(const LabelFit &fit)
{
    const bool shrunk = fit.pointSize < fit.askedPointSize * 0.98;
    if (!shrunk)
        return QStringLiteral("a larger text size makes them larger");
    if (fit.limits & LabelFit::BySpacing)
        return QStringLiteral("a larger labeled tick interval or a coarser discharge step gives them room");
    if (fit.limits & LabelFit::ByWidth)
        return QStringLiteral("fewer decimals or shorter ticks (a smaller text size) give them room");
    return QStringLiteral("the labels must fit whole on one of two joined pages");
}

namespace {

// The labels left out beside the baseline, the lowest named.
QString leftOutWarning(const LabelFit &fit, const GageTicks &ticks, const QString &unit)
{
    QList<int> left(fit.leftOut.cbegin(), fit.leftOut.cend());
    std::sort(left.begin(), left.end());
    const GageTick &lowest = ticks.at(left.first() - 1);
    const QString value = GeneralText(lowest.Q) + (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
    const QString which = left.size() == 1
                              ? QStringLiteral("The label of the tick at %1 is left out").arg(value)
                              : QStringLiteral("The labels of %1 ticks from %2 up are left out").arg(left.size()).arg(value);
    return which
           + QStringLiteral(": beside its tick it would run into the baseline or the note above it.  "
                            "A later first labeled tick or a smaller text size gives it room.");
}

} // namespace

QStringList ReadabilityWarnings(const LabelFit &fit, const GageTicks &ticks, const QString &unit)
{
    // Worst first: what cannot be read at all, then what is hard to read,
    // then what is merely smaller or fewer than asked.
    QStringList warnings;
    if (fit.closestTicks < DistinctTickSpacing) {
        warnings << QStringLiteral("Neighbouring ticks are only %1 mm apart on paper and cannot be told "
                                   "apart: a coarser discharge step spreads them.")
                        .arg(FormatPattern(fit.closestTicks, u"0.00"));
    }
    if (fit.digitHeight > 0 && fit.closestLabelWhite < StackedLabelWhite) {
        warnings << QStringLiteral("Neighbouring labels are only %1 mm apart on paper and read as one "
                                   "column of digits: a larger labeled tick interval or a coarser "
                                   "discharge step spreads them.")
                        .arg(millimetres(std::max(0.0, fit.closestLabelWhite)));
    }
    if (fit.digitHeight > 0 && fit.digitHeight < ReadableLabelHeight) {
        warnings << QStringLiteral("Labels are only %1 mm high on paper (the text size asks for %2 mm) "
                                   "and hard to read beyond arm's length: %3.")
                        .arg(millimetres(fit.digitHeight), millimetres(fit.askedDigitHeight), labelFix(fit));
    }
    if (fit.closestTicks >= DistinctTickSpacing && fit.closestTicks < ComfortableTickSpacing) {
        warnings << QStringLiteral("Neighbouring ticks are only %1 mm apart on paper and hard to tell "
                                   "apart: a coarser discharge step spreads them.")
                        .arg(FormatPattern(fit.closestTicks, u"0.00"));
    }
    if (!fit.leftOut.isEmpty() && !ticks.isEmpty())
        warnings << leftOutWarning(fit, ticks, unit);
    if (fit.digitHeight >= ReadableLabelHeight && fit.digitHeight < ComfortableLabelHeight
        && fit.pointSize < fit.askedPointSize * 0.98) {
        warnings << QStringLiteral("Labels are printed %1 mm high, smaller than the %2 mm the text size "
                                   "asks for: %3.")
                        .arg(millimetres(fit.digitHeight), millimetres(fit.askedDigitHeight), labelFix(fit));
    }
    return warnings;
}

std::optional<qint16> RoundLabelOffset(const GageDesign &gage)
{
    const int interval = gage.LabeledTickInterval;
    const qsizetype rows = gage.rating.size();
    if (interval <= 1)
        return gage.FirstLabelOffset;
    if (rows < 2)
        return std::nullopt;
    // A computed table steps by Qinc; a loaded one by what its rows show.
    const double step = gage.hQDataFile.trimmed().isEmpty() && gage.Qinc > 0
                            ? double(gage.Qinc)
                            : double(gage.rating.at(1).Q) - double(gage.rating.at(0).Q);
    const double multiple = interval * step;
    if (!(std::isfinite(multiple) && multiple > 0))
        return std::nullopt;
    for (int offset = 0; offset < interval && offset < rows; ++offset) {
        bool round = true;
        for (qsizetype row = offset; row < rows && round; row += interval) {
            const double ratio = double(gage.rating.at(row).Q) / multiple;
            round = std::fabs(ratio - std::round(ratio)) <= 0.01;
        }
        if (round)
            return qint16(offset);
    }
    return std::nullopt;
}

void SetLabeledTickInterval(GageDesign &gage, qint16 interval)
{
    // The same interval again (a gage being shown) keeps its first label.
    const bool changed = interval != gage.LabeledTickInterval;
    gage.LabeledTickInterval = interval;
    if (changed && interval > 1) {
        if (const std::optional<qint16> round = RoundLabelOffset(gage)) {
            gage.FirstLabelOffset = *round;
            return;
        }
    }
    if (gage.FirstLabelOffset >= interval)
        gage.FirstLabelOffset = 0;
}
