/*
 * Turns rating rows into ticks placed by distance along the wall, sizes them for paper or preview,
 * and lays them out as filled boxes and texts. LayoutGage needs the ticks from BuildGageTicks and
 * the sizes from ComputeTickSizes. For each visible tick it asks TickKindOf for the kind and
 * TickThickness for the width. TickThickness weighs roomyThickness for the tick and its
 * neighbours. TextMetrics supplies every text measurement, and the placement's y maps a distance
 * to a surface position.
 */
#include "core/ticklayout.h"

#include "core/numberformat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Remainder with the sign of the dividend, as the tick kinds are defined.
int truncatedRemainder(int dividend, int divisor)
{
    // For example (3 − 5) % 10 gives −2, not 8, so in TickKindOf a tick below the first label
    // offset never leaves remainder 1.
    return dividend % divisor;  // C++ truncates toward zero
}

bool finitePositive(double value)
{
    // Rejects NaN, infinities, zero and negatives alike.
    return std::isfinite(value) && value > 0;
}

// The size of a tick of this kind where the room allows it.
double kindThickness(TickKind kind, const TickSizes &sizes)
{
    switch (kind) {
    case TickKind::Labelled: return sizes.MajorTickWidth;
    case TickKind::Mid: return sizes.MidTickWidth;
    case TickKind::Minor: return sizes.MinorTickWidth;
    }
    // Reached only for a value outside the three enumerators.
    return sizes.MinorTickWidth;
}

QString sizesMessage()
{
    return QStringLiteral("The gage cannot be laid out: its ticks would have no size.  Check the "
                          "rating table, the label text-size factor and the page width.");
}

} // namespace

QString LabelPattern(qint16 decimals)
{
    // With decimals 2 this gives "########0.00"; zero or negative decimals give no point.
    QString pattern = QStringLiteral("########0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return pattern;
}

Status BuildGageTicks(const GageDesign &gage, float slope, float ratio, GageTicks &ticks)
{
    if (gage.rating.size() < 2)
        return Status::failure(QStringLiteral("A gage needs a rating table of at least two rows."));

    const QString pattern = LabelPattern(gage.Decimals);
    // The factor for a sloping wall: slope 0 gives 1, slope 0.75 gives 1.25, so ratio 1 and head 2
    // m put the tick 2.5 m from the sill.
    const double alongSlope = std::sqrt(1.0 + double(slope) * double(slope));
    GageTicks built;
    built.reserve(gage.rating.size());
    // The 1-based number of the last row that got a tick, named in the rising-heads message; 0
    // before any.
    qsizetype lastBuiltRow = 0;
    for (qsizetype i = 0; i < gage.rating.size(); ++i) {
        const RatingRow &row = gage.rating.at(i);
        // An overflow to infinity in the float, or a NaN head, fails the finiteness test below.
        const float distance = float(double(ratio) * double(row.h) * alongSlope);
        if (!std::isfinite(distance))
            return Status::failure(QStringLiteral("Row %1 of the rating table has no usable head.").arg(i + 1));
        // A row below the sill (a zero discharge read from a table) has no
        // place on a gage that starts at the sill.
        if (distance < 0)
            continue;
        // Equal distances fail too, so distances rise strictly and the last tick is always the
        // farthest.
        if (!built.isEmpty() && !(distance > built.last().Distance)) {
            return Status::failure(
                QStringLiteral("The heads of the rating table must rise from row to row, but the "
                               "head of row %1 (%2) is not above that of row %3.")
                    .arg(i + 1)
                    .arg(FormatPattern(double(row.h * gage.LF), u"###0.000"))
                    .arg(lastBuiltRow));
        }
        built.append({FormatPattern(row.Q, pattern), row.Q, distance});
        lastBuiltRow = i + 1;
    }
    // Dropping rows below the sill can leave fewer than two even when the table has two or more.
    if (built.size() < 2)
        return Status::failure(QStringLiteral("A gage needs a rating table of at least two rows at or above the sill."));
    // The output is only assigned on success; on failure the caller's ticks stay as they were.
    ticks = std::move(built);
    return Status::success();
}

Status CheckPrintedLength(const GageTicks &ticks)
{
    if (ticks.isEmpty())
        return Status::success();
    const double metres = ticks.last().Distance;
    // The last tick is the farthest, because BuildGageTicks makes distances rise.
    if (metres <= MaxPrintedGageMetres)
        return Status::success();
    return Status::failure(
        QStringLiteral("This gage would print %1 m long, more than the %2 m any wall can hold.  "
                       "Please check the slope factor Z and the heads of the rating table.")
            .arg(QLocale().toString(metres, 'f', 1), QLocale().toString(MaxPrintedGageMetres, 'f', 0)));
}

TickKind TickKindOf(int tick, int L, int F, TickSurface surface)
{
    // With L = 10 and F = 0, ticks 1, 11, 21 are labelled; with L ≤ 1 every tick is.
    if (L <= 1 || truncatedRemainder(tick - F, L) == 1)
        return TickKind::Labelled;
    if (L == 4 || L == 10) {
        // On the preview the halfway tick below the first labelled tick is
        // marked too.
        const int c = surface == TickSurface::Preview && tick < F
                          ? truncatedRemainder(tick + L - F, L)
                          : truncatedRemainder(tick - F, L);
        // L = 10 marks ticks 6 and 16 from F = 0; L = 4 marks ticks 3 and 7.
        if (c == L / 2 + 1)
            return TickKind::Mid;
    }
    return TickKind::Minor;
}

double LabelSizeBase(double d1, double dn)
{
    return 0.08 * std::sqrt(dn - d1);
}

Status ComputeTickSizes(const GageTicks &ticks, TickSurface surface, float textSize,
                        float drawableWidth, TickSizes &sizes)
{
    if (ticks.size() < 2)
        return Status::failure(QStringLiteral("A gage needs a rating table of at least two rows."));
    const double d1 = ticks.first().Distance;
    const double dn = ticks.last().Distance;
    const double dn1 = ticks.at(ticks.size() - 2).Distance;
    // The gap between the two highest ticks sets the width of every kind.
    const double spacing = dn - dn1;

    TickSizes s;
    // Ticks far apart would otherwise grow into bars that hide where they
    // stand (and reach past the page's edge); 5 mm reads as a tick still.
    const double majorWidth = surface == TickSurface::Paper ? std::min(0.3 * spacing * 1000, MaxMajorTickWidthMm)
                                                            : std::min(0.3 * spacing, MaxMajorTickWidthMm / 1000);
    s.MajorTickWidth = float(majorWidth);
    s.MidTickWidth = float((surface == TickSurface::Paper ? 0.6 : 0.4) * majorWidth);
    s.MinorTickWidth = float((surface == TickSurface::Paper ? 0.4 : 0.2) * majorWidth);
    // T times the lesser of a third of the gage length in mm and a quarter of the width: dn = 2 m,
    // W = 180, T = 1 gives min(660, 45) = 45 mm.
    const double majorLength = double(textSize) * std::min(0.33 * dn * 1000, 0.25 * double(drawableWidth));
    s.MajorTickLength = float(majorLength);
    s.MidTickLength = float(0.8 * majorLength);
    s.MinorTickLength = float(0.6 * majorLength);
    if (surface == TickSurface::Paper) {
        // A height in mm capped at 70, turned into points by 72/25.4: with T = 1 and DN − D1 =
        // 0.25 m the base is 0.04, giving 40 mm, or about 113.4 pt.
        const double labelHeight = std::min(1000 * double(textSize) * LabelSizeBase(d1, dn), 70.0);
        s.LabelFontSize = float(labelHeight * 12 * 72 / 304.8);
    }

    // Mid widths and lengths are fixed fractions of the major ones, so they pass whenever those
    // do; the preview leaves LabelFontSize at 0 and skips that test.
    const bool usable = finitePositive(s.MajorTickWidth) && finitePositive(s.MinorTickWidth)
                        && finitePositive(s.MajorTickLength) && finitePositive(s.MinorTickLength)
                        && (surface != TickSurface::Paper || finitePositive(s.LabelFontSize));
    if (!usable)
        return Status::failure(sizesMessage());
    sizes = s;
    return Status::success();
}

double PreviewLabelFontSize(float textSize, int textSizeFactor, double pictureShareOfScreen,
                            double d1, double dn)
{
    // A textSizeFactor of 98 leaves the size unscaled.
    return 56.4 * double(textSize) * (textSizeFactor / 98.0) * pictureShareOfScreen
           / std::sqrt(dn - d1);
}

TextMetrics::Ink DigitInk(double pointSize, const TextMetrics &metrics)
{
    return metrics.ink(QStringLiteral("0123456789"), pointSize);
}

double LabelTopAboveTick(double pointSize, const TextMetrics &metrics)
{
    const TextMetrics::Ink digits = DigitInk(pointSize, metrics);
    // With ascent 10 and digit ink from 0 to 7, the line top stands 6.5 above the tick, which puts
    // the baseline 3.5 below it and the digits' middle on it.
    return metrics.ascent(pointSize) - (digits.top + digits.bottom) / 2;
}

TextMetrics::Ink LabelInkFromTick(const QString &label, double pointSize, const TextMetrics &metrics)
{
    const double baseline = LabelTopAboveTick(pointSize, metrics) - metrics.ascent(pointSize);
    const TextMetrics::Ink ink = metrics.ink(label, pointSize);
    return {baseline + ink.top, baseline + ink.bottom};
}

double SpineMargin(TickSurface surface)
{
    return surface == TickSurface::Paper ? 10.0 : 5.0;
}

double TickWhite(double spacing, TickSurface surface)
{
    // On paper 0.3 mm, or a third of a tighter gap: a 0.6 mm spacing keeps 0.2 mm. The preview's
    // 0.0003 is the same 0.3 mm in metres.
    const double least = surface == TickSurface::Paper ? 0.3 : 0.0003;
    return std::min(least, spacing / 3);
}

namespace {

// The thickness tick i's own room allows, up to the size of its kind.
double roomyThickness(const GageTicks &ticks, int i, const TickSizes &sizes, const LayoutPlacement &placement)
{
    const TickSurface surface = placement.surface;
    const int L = placement.labelInterval;
    const int F = placement.firstLabelOffset;
    const double own = kindThickness(TickKindOf(i, L, F, surface), sizes);
    // Tick numbers start at 1, so tick i's distance is at index i − 1.
    const double y = placement.y(ticks.at(i - 1).Distance);
    double half = own / 2;
    // A gap shared with neighbour j: both together leave white in it.
    const auto shareOf = [&](int j) {
        const double gap = std::fabs(placement.y(ticks.at(j - 1).Distance) - y);
        const double other = kindThickness(TickKindOf(j, L, F, surface), sizes);
        const double room = std::max(0.0, gap - TickWhite(gap, surface));
        // The room left after the white is split in the ratio of the two sizes. On paper, own 3,
        // other 1 and a 2 mm gap leave 1.7 of room, so the half is at most 1.275.
        half = std::min(half, room * own / (own + other));
    };
    if (i > 1)
        shareOf(i - 1);
    if (i < ticks.size())
        shareOf(i + 1);
    // Only a tick above the floor keeps white towards it; one at or below it is limited only by
    // its neighbours.
    if (y > placement.tickFloor) {
        const double gap = y - placement.tickFloor;
        half = std::min(half, gap - TickWhite(gap, surface));
    }
    // A gap smaller than its white gives a negative half, clamped to zero thickness.
    return 2 * std::max(0.0, half);
}

} // namespace

double TickThickness(const GageTicks &ticks, int i, const TickSizes &sizes,
                     const LayoutPlacement &placement)
{
    const int L = placement.labelInterval;
    const int F = placement.firstLabelOffset;
    const double own = kindThickness(TickKindOf(i, L, F, placement.surface), sizes);
    double thickness = roomyThickness(ticks, i, sizes, placement);
    // Beside a heavier tick made thinner for want of room, a lighter one
    // thins in proportion, so that the kinds still read apart.
    for (const int j : {i - 1, i + 1}) {
        if (j < 1 || j > ticks.size())
            continue;
        const double other = kindThickness(TickKindOf(j, L, F, placement.surface), sizes);
        if (other > own)
            thickness = std::min(thickness, roomyThickness(ticks, j, sizes, placement) * own / other);
    }
    return thickness;
}

GageLayout LayoutGage(const GageTicks &ticks, const TickSizes &sizes,
                      const LayoutPlacement &placement, const TextMetrics &metrics)
{
    GageLayout layout;
    const TickSurface surface = placement.surface;
    const double spine = placement.rightEdge - SpineMargin(surface);
    const double labelTop = LabelTopAboveTick(placement.labelFontSize, metrics);

    // Labels are measured only where the surface limits them.
    const bool limited = placement.labelFloor > -1e299 || placement.labelCeiling < 1e299;
    const auto labelFits = [&](const QString &label, double y) {
        if (!limited)
            return true;
        const TextMetrics::Ink ink = LabelInkFromTick(label, placement.labelFontSize, metrics);
        return y + ink.bottom >= placement.labelFloor && y + ink.top <= placement.labelCeiling;
    };
    const auto tickBox = [&](BoxRole role, double y, double length, double width) {
        layout.boxes.append({role, spine - length, y - width / 2, spine, y + width / 2});
    };

    for (int i = 1; i <= ticks.size(); ++i) {
        const GageTick &tick = ticks.at(i - 1);
        const double y = placement.y(tick.Distance);
        // A tick outside the range gets no box and is not listed among the labelled ticks.
        if (y < placement.yLowest || y > placement.yHighest)
            continue;
        const double thickness = TickThickness(ticks, i, sizes, placement);
        switch (TickKindOf(i, placement.labelInterval, placement.firstLabelOffset, surface)) {
        case TickKind::Labelled: {
            layout.labelledTicks.append(i);
            const double tickLeft = spine - sizes.MajorTickLength;
            tickBox(BoxRole::MajorTick, y, sizes.MajorTickLength, thickness);
            // A label stands beside its own tick or nowhere: one moved off it
            // would be read as the label of a neighbour.
            if (!placement.leftOutLabels.contains(i) && labelFits(tick.Label, y)) {
                const double width = metrics.width(tick.Label, placement.labelFontSize);
                // The label's right edge stands 5 units left of the tick's left end, its line top
                // labelTop above the tick.
                layout.texts.append({tick.Label, tickLeft - 5 - width, y + labelTop, placement.labelFontSize, i});
            }
            if (surface == TickSurface::Paper) {
                // A 1-unit-wide box against the tick's left end, at most 0.5 thick and 0.8 of the
                // tick: a 0.4 tick gets a 0.32 nib.
                const double nib = std::min(0.5, 0.8 * thickness);
                layout.boxes.append({BoxRole::Nib, tickLeft - 1, y - nib / 2, tickLeft, y + nib / 2});
            }
            break;
        }
        case TickKind::Mid:
            tickBox(BoxRole::MidTick, y, sizes.MidTickLength, thickness);
            break;
        case TickKind::Minor:
            tickBox(BoxRole::MinorTick, y, sizes.MinorTickLength, thickness);
            break;
        }
    }

    if (placement.rule) {
        // As wide as a labelled tick, its right edge on the spine like every tick.
        layout.boxes.append({BoxRole::Rule, spine - sizes.MajorTickWidth, placement.ruleBottom,
                             spine, placement.ruleTop});
    }
    if (!placement.unitLabel.isEmpty()) {
        const double unitSize = placement.unitLabelFontSize > 0 ? placement.unitLabelFontSize
                                                                : placement.labelFontSize / 2;
        const double unitTh = metrics.lineHeight(unitSize);
        // Placed above the rule's top by half a major width plus 1.2 line heights, right-aligned
        // to the spine; tick 0 marks it as the unit label.
        const double top = placement.ruleTop + sizes.MajorTickWidth / 2.0 + 1.2 * unitTh;
        const double width = metrics.width(placement.unitLabel, unitSize);
        layout.texts.append({placement.unitLabel, spine - width, top, unitSize, 0});
    }
    return layout;
}

bool LabelMisleads(const QString &label, float q, float tickStep)
{
    // With a tick step of 0.1, half a step is 0.05: the label "1" for discharge 1.24 is off by
    // 0.24 and misleads, "1.2" is off by 0.04 and does not.
    return std::fabs(double(ParseNumber(label)) - double(q)) >= 0.5 * double(tickStep);
}
