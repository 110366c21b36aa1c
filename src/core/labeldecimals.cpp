/*
 * Works out how many decimals a gage's rating columns are known to, how many decimals its wall
 * labels need, and which labelled ticks read as a value they do not have. When the shown rating
 * source is a table, the counts the file wrote are used; otherwise each column is judged by the
 * shortest text that reads back as each stored float. MeasuredLabelDecimals and the
 * misleading-label checks both measure against that known precision. LabelRoundingWarning sorts
 * what MisleadingLabels finds and then tries larger decimal counts to suggest one.
 */
#include "core/labeldecimals.h"

#include "core/numberformat.h"
#include "core/ratingsource.h"
#include "core/tabledecimals.h"
#include "core/units.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Fraction digits of the shortest decimal text that reads back as value.
int shortestFractionDigits(float value)
{
    char buffer[64];
    // With no precision given, fixed format writes the shortest digits that read back as the same
    // float; the sign is dropped first.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    if (result.ec != std::errc())
        return 0;
    const char *point = std::find(buffer, result.ptr, '.');
    // For 0.25f the text is "0.25", so this gives 4 - 1 - 1 = 2; text without a point, such as
    // "10", gives 0.
    return point == result.ptr ? 0 : int(result.ptr - point - 1);
}

template <typename ValueOf>
int shortestColumnDecimals(const RatingTable &rows, const ValueOf &valueOf)
{
    int decimals = 0;
    for (const RatingRow &row : rows)
        decimals = std::max(decimals, shortestFractionDigits(valueOf(row)));
    return std::min(decimals, MaxDischargeDecimals);
}

bool readFromFile(const GageDesign &gage)
{
    return ShownRatingSource(gage) == RatingSource::Kind::Table;
}

// How far a value may be from its text at `decimals` and still be the value
// the table knows: half a unit of its last decimal, and a float's own grain.
double tolerance(double value, int decimals)
{
    // For 10.12 at 2 decimals this is 0.005 + 0.00001012.
    return 0.5 * std::pow(10.0, -decimals) + 1e-6 * std::fabs(value);
}

double roundedTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// The decimals that show LabelSignificantDigits of a non-zero value.
int significantDecimals(double value)
{
    if (value == 0)
        return 0;
    // For 38.941, floor(log10) is 1, so 4 - 1 - 1 = 2 decimals give 38.94; large values clamp to
    // 0.
    return std::max(0, LabelSignificantDigits - 1 - int(std::floor(std::log10(std::fabs(value)))));
}

// The decimals a tick's value is known to: a file's column, or each
// computed value's own.
int precisionOf(float q, int filePrecision)
{
    // A negative filePrecision means the rows were not read from a file, so each tick's own float
    // tells its decimals.
    return filePrecision >= 0 ? filePrecision : std::min(shortestFractionDigits(q), MaxDischargeDecimals);
}

bool misleads(const QString &label, float q, double tickStep, int precision)
{
    const double read = ParseNumber(label);
    const double off = std::fabs(read - double(q));
    // A label within the precision tolerance of its tick is faithful, whatever else holds.
    if (off <= tolerance(q, precision))
        return false;
    if (read == 0)
        return true;  // a tick with water over the sill reads as none
    if (off >= 0.5 * tickStep)
        return true;  // nearer a neighbour's value than its own
    // A whole number reads as exact: "10" for 10.12.
    return !label.contains(QLocale().decimalPoint());
}

QList<MisleadingLabel> misleadingAt(const GageTicks &ticks, const GageDesign &gage, qint16 decimals)
{
    QList<MisleadingLabel> found;
    if (ticks.size() < 2)
        return found;
    // The first two ticks give the step that every label's error is measured against.
    const double tickStep = double(ticks.at(1).Q) - double(ticks.at(0).Q);
    const QString pattern = LabelPattern(decimals);
    const int filePrecision = readFromFile(gage) ? KnownDischargeDecimals(gage) : -1;
    for (int i = 1; i <= ticks.size(); ++i) {
        if (TickKindOf(i, gage.LabeledTickInterval, gage.FirstLabelOffset, TickSurface::Paper)
            != TickKind::Labelled)
            continue;
        const GageTick &tick = ticks.at(i - 1);
        // At the gage's own decimals the tick's stored label is checked; at any other count the
        // value is formatted afresh, so other counts can be tried.
        const QString label = decimals == gage.Decimals ? tick.Label : FormatPattern(tick.Q, pattern);
        if (misleads(label, tick.Q, tickStep, precisionOf(tick.Q, filePrecision)))
            found.append({i, tick.Q, label});
    }
    return found;
}

double relativeError(const MisleadingLabel &label)
{
    const double q = std::fabs(double(label.q));
    // A zero discharge gets error 0, so it sorts after every other non-zero reading.
    return q > 0 ? std::fabs(double(ParseNumber(label.label)) - double(label.q)) / q : 0;
}

QString namedTick(const MisleadingLabel &label, const QString &unit, bool first)
{
    const QString value = GeneralText(label.q) + (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
    return first ? QStringLiteral("the tick at %1 will read \"%2\"").arg(value, label.label)
                 : QStringLiteral("the tick at %1 \"%2\"").arg(value, label.label);
}

} // namespace

int KnownDischargeDecimals(const GageDesign &gage)
{
    if (readFromFile(gage) && gage.written.discharge >= 0)
        return std::min(gage.written.discharge, MaxDischargeDecimals);
    return shortestColumnDecimals(gage.rating, [](const RatingRow &row) { return row.Q; });
}

int KnownHeadDecimals(const GageDesign &gage)
{
    if (readFromFile(gage) && gage.written.head >= 0)
        return std::min(gage.written.head, MaxDischargeDecimals);
    // Heads are stored in metres: in a unit a power of ten from the metre the
    // stored text tells the decimals; in another unit it cannot.
    const double powerOfTen = std::log10(double(gage.LF));
    // LF 100 gives powerOfTen 2, and 4 stored metre decimals then give 2; an LF that is not a
    // power of ten, or zero (log10 is -inf), gives -1.
    if (!(std::isfinite(powerOfTen) && powerOfTen == std::round(powerOfTen)))
        return -1;
    const int metres = shortestColumnDecimals(gage.rating, [](const RatingRow &row) { return row.h; });
    return std::clamp(metres - int(powerOfTen), 0, MaxDischargeDecimals);
}

qint16 MeasuredLabelDecimals(const GageDesign &gage)
{
    const int precision = KnownDischargeDecimals(gage);
    int decimals = 0;
    for (const RatingRow &row : gage.rating) {
        const double q = row.Q;
        const int most = std::min(precision, significantDecimals(q));
        int needed = 0;
        // For q = 38.941 at precision 3, most is 2; rounding to 0 is off by 0.059 and to 1 by
        // 0.041, both above about 0.00054, so 2 decimals are needed.
        while (needed < most && std::fabs(roundedTo(q, needed) - q) > tolerance(q, precision))
            ++needed;
        decimals = std::max(decimals, needed);
    }
    return qint16(std::min(decimals, MaxDischargeDecimals));
}

QList<MisleadingLabel> MisleadingLabels(const GageTicks &ticks, const GageDesign &gage)
{
    QList<MisleadingLabel> found = misleadingAt(ticks, gage, gage.Decimals);
    // The stable sort keeps tick order among equals: labels reading zero first, then larger
    // relative error first.
    std::stable_sort(found.begin(), found.end(), [](const MisleadingLabel &a, const MisleadingLabel &b) {
        const bool aZero = ParseNumber(a.label) == 0;
        const bool bZero = ParseNumber(b.label) == 0;
        if (aZero != bZero)
            return aZero;
        return relativeError(a) > relativeError(b);
    });
    return found;
}

QString LabelRoundingWarning(const GageTicks &ticks, const GageDesign &gage)
{
    const QList<MisleadingLabel> found = MisleadingLabels(ticks, gage);
    if (found.isEmpty())
        return {};
    const QString unit = GageFlowUnitLabel(gage.Qunits);
    QString named = namedTick(found.at(0), unit, true);
    // Names one tick, two ticks, or the first two plus a count of the rest.
    if (found.size() == 2)
        named += QStringLiteral(" and ") + namedTick(found.at(1), unit, false);
    else if (found.size() > 2)
        named += QStringLiteral(", ") + namedTick(found.at(1), unit, false)
                 + QStringLiteral(" and %1 more").arg(found.size() - 2);
    QString text = QStringLiteral("Some labels read as values their ticks do not have: %1.").arg(named);
    // The first larger count at which nothing misleads is suggested; when none up to
    // MaxDischargeDecimals works, no count is named.
    for (int decimals = gage.Decimals + 1; decimals <= MaxDischargeDecimals; ++decimals) {
        if (misleadingAt(ticks, gage, qint16(decimals)).isEmpty()) {
            text += decimals == 1 ? QStringLiteral("  With 1 label decimal no label misleads.")
                                  : QStringLiteral("  With %1 label decimals no label misleads.").arg(decimals);
            break;
        }
    }
    return text;
}
