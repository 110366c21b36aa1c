#include "cli/rangeoptions.h"

#include "core/numberformat.h"
#include "core/ratingcomputation.h"
#include "core/structures.h"

const char *const RangeNames[3] = {"qmin", "qmax", "qinc"};

std::optional<QString> RangeProblem(const RangeValues &values, const std::array<bool, 3> &given,
                                    const QString &otherwise)
{
    const auto named = [&](int i) {
        const QString option =
            QStringLiteral("--%1 %2").arg(QLatin1String(RangeNames[i]), GeneralText(*values[i]));
        return given[i] ? option : QStringLiteral("%1 %2").arg(otherwise, option);
    };
    const auto [qmin, qmax, qinc] = values;
    if (given[2] && qinc && !(*qinc > 0))
        return QStringLiteral("%1: the discharge step must be above 0.").arg(named(2));
    if (given[0] && qmin && *qmin < 0)
        return QStringLiteral("%1: a discharge cannot be below 0.").arg(named(0));
    if ((given[0] || given[1]) && qmin && qmax && !(*qmin < *qmax))
        return QStringLiteral("%1 is not below %2: the lowest discharge must be below the highest.")
            .arg(named(0), named(1));
    if ((given[0] || given[1] || given[2]) && qmin && qmax && qinc
        && !(RatingTableTop(*qmin, *qmax, *qinc) > *qmin))
        return QStringLiteral(
                   "%1 is more than the range from %2 to %3: a rating table needs at least two "
                   "discharges.")
            .arg(named(2), named(0), named(1));
    return std::nullopt;
}

std::optional<QString> RangeProblem(const DischargeRange &range, const std::array<bool, 3> &given,
                                    const QString &otherwise)
{
    return RangeProblem(RangeValues{range.Qmin, range.Qmax, range.Qinc}, given, otherwise);
}

std::array<bool, 3> GivenIn(const RangeValues &values)
{
    return {bool(values[0]), bool(values[1]), bool(values[2])};
}

DischargeRange GivenOr(const RangeValues &values, const DischargeRange &otherwise)
{
    return {values[0].value_or(otherwise.Qmin), values[1].value_or(otherwise.Qmax),
            values[2].value_or(otherwise.Qinc)};
}
