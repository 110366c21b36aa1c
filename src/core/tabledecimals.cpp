#include "core/tabledecimals.h"

#include "core/labeldecimals.h"
#include "core/numberformat.h"
#include "core/ratingsource.h"
#include "core/units.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Fraction digits of the shortest decimal text that reads back as value.
int shortestFractionDigits(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::fixed);
    if (result.ec != std::errc())
        return 0;
    const char *point = std::find(buffer, result.ptr, '.');
    return point == result.ptr ? 0 : int(result.ptr - point - 1);
}

// True when two values are so far apart that they cannot round to the same
// text at that many decimals: more than a unit and a half of the last place.
// Saves formatting the rows of a long table whose steps are wide.
bool surelyReadApart(double a, double b, int decimals)
{
    return std::fabs(a - b) * std::pow(10.0, decimals) >= 1.5;
}

// The fewest decimals from `fewest` up to `most` at which each two
// consecutive values that differ also read differently; `most` when none does.
// Each pair near enough to read alike is formatted at the decimals reached
// so far.
template <typename ValueOf>
int distinguishingDecimals(const RatingTable &rows, const ValueOf &valueOf, int fewest, int most)
{
    int decimals = fewest;
    QString pattern = DecimalsPattern(decimals);
    for (qsizetype i = 1; i < rows.size() && decimals < most; ++i) {
        const double before = valueOf(rows.at(i - 1));
        const double value = valueOf(rows.at(i));
        if (before == value)
            continue;  // equal rows read alike at any decimals
        while (decimals < most && !surelyReadApart(before, value, decimals)
               && FormatPattern(before, pattern) == FormatPattern(value, pattern))
            pattern = DecimalsPattern(++decimals);
    }
    return decimals;
}

} // namespace

QString DecimalsPattern(int decimals)
{
    QString pattern = QStringLiteral("###0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return pattern;
}

int DischargeDecimals(const RatingTable &rows, float step)
{
    int fewest = MinDischargeDecimals;
    if (std::isfinite(step) && step > 0)
        fewest = std::clamp(shortestFractionDigits(step), MinDischargeDecimals, MaxDischargeDecimals);
    return distinguishingDecimals(rows, [](const RatingRow &row) { return double(row.Q); }, fewest,
                                  MaxDischargeDecimals);
}

int HeadDecimals(const RatingTable &rows, float lf, bool inMetres)
{
    if (!inMetres)
        return MinHeadDecimals;
    // Heads a millimetre apart in single precision may differ by a hair less.
    constexpr double Millimetre = 0.001 * (1 - 1e-4);
    bool subMillimetre = false;
    for (qsizetype i = 1; i < rows.size() && !subMillimetre; ++i)
        subMillimetre = std::fabs(double(rows.at(i).h) - double(rows.at(i - 1).h)) < Millimetre;
    if (!subMillimetre)
        return MinHeadDecimals;
    // The heads as the table shows them: in the gage's unit, single precision.
    return distinguishingDecimals(rows, [lf](const RatingRow &row) { return double(row.h * lf); },
                                  MinHeadDecimals + 1, MaxMetreHeadDecimals);
}

TableDecimals RatingTableDecimals(const GageDesign &gage)
{
    const RatingTable &rows = gage.rating;
    const std::optional<qint16> headUnit = GageHeadUnit(gage.Hunits, gage.LF);
    const bool inMetres = headUnit && HeadUnitTable()[*headUnit].unitsPerMetre == 1.0f;
    // Measured values keep the decimals they were measured to.
    if (ShownRatingSource(gage) == RatingSource::Kind::Table) {
        const int head = KnownHeadDecimals(gage);
        return {KnownDischargeDecimals(gage), head >= 0 ? head : HeadDecimals(rows, gage.LF, inMetres)};
    }
    // A table computed on a step starts at Qmin and rises by Qinc; the last row
    // may be cut short by the range, so the first two tell.
    const bool onStep = rows.size() >= 2 && gage.Qinc > 0 && rows.first().Q == gage.Qmin
                        && std::fabs(double(rows.at(1).Q) - double(rows.first().Q) - double(gage.Qinc))
                               <= 1e-3 * double(gage.Qinc);
    return {DischargeDecimals(rows, onStep ? gage.Qinc : 0.0f), HeadDecimals(rows, gage.LF, inMetres)};
}
