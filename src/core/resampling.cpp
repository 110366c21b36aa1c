#include "core/resampling.h"

#include "core/labelfit.h"

#include "core/numberformat.h"
#include "core/ratingcomputation.h"

#include <algorithm>
#include <cmath>
#include <limits>

double MeasuredHeadAt(const RatingTable &table, double q)
{
    if (table.size() < 2 || !(q >= table.first().Q) || !(q <= table.last().Q))
        return std::numeric_limits<double>::quiet_NaN();
    // The first row whose discharge is not below q.
    const auto upper = std::lower_bound(table.cbegin(), table.cend(), q,
                                        [](const RatingRow &row, double value) { return row.Q < value; });
    if (upper->Q == q)
        return upper->h;  // a measured row is reproduced exactly
    const RatingRow &a = *(upper - 1);
    const RatingRow &b = *upper;
    if (a.h > 0 && a.Q > 0) {
        const double slope = (std::log(double(b.h)) - std::log(double(a.h)))
                             / (std::log(double(b.Q)) - std::log(double(a.Q)));
        return std::exp(std::log(double(a.h)) + slope * (std::log(q) - std::log(double(a.Q))));
    }
    // A power law cannot pass through a zero head or discharge: straight there.
    return a.h + (q - a.Q) * (double(b.h) - a.h) / (double(b.Q) - a.Q);
}

RatingTable FlowingRows(const RatingTable &table, QList<qsizetype> *rowNumbers)
{
    RatingTable flowing;
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table.at(i).Q > 0) {
            flowing.append(table.at(i));
            if (rowNumbers)
                rowNumbers->append(i + 1);
        }
    }
    return flowing;
}

Status ResampleRatingTable(GageDesign &gage, const DischargeRange &range)
{
    QList<qsizetype> rowNumbers;
    const RatingTable measured = FlowingRows(gage.rating, &rowNumbers);
    if (measured.size() < 2)
        return Status::failure(QStringLiteral("The rating table needs at least two rows with a "
                                              "discharge above zero to be resampled."));
    for (qsizetype i = 1; i < measured.size(); ++i) {
        if (!(measured[i].h > measured[i - 1].h && measured[i].Q > measured[i - 1].Q))
            return Status::failure(QStringLiteral("The rating table cannot be resampled: its heads "
                                                  "and discharges must both rise from row to row, "
                                                  "and rows %1 and %2 do not.")
                                       .arg(rowNumbers.at(i - 1))
                                       .arg(rowNumbers.at(i)));
    }
    const float lowest = measured.first().Q;
    const float highest = measured.last().Q;
    const bool validSteps = range.Qinc > 0 && range.Qmin > 0 && range.Qmax > range.Qmin
                            && std::isfinite(range.Qmax);
    if (!validSteps)
        return Status::failure(RangeMessage());
    const float top = RatingTableTop(range.Qmin, range.Qmax, range.Qinc);
    if (range.Qmin < lowest || top > highest)
        return Status::failure(QStringLiteral("The discharges %1 to %2 reach outside the measured "
                                              "discharges of the table, %3 to %4.  Please choose a "
                                              "range within them: a table is never extrapolated.")
                                   .arg(GeneralText(range.Qmin), GeneralText(top),
                                        GeneralText(lowest), GeneralText(highest)));

    GageDesign made = gage;
    made.Qmin = range.Qmin;
    made.Qmax = range.Qmax;
    made.Qinc = range.Qinc;
    made.Decimals = MaxInteger(CountDecimals(GeneralText(made.Qmin)),
                               CountDecimals(GeneralText(made.Qinc)));
    const Status status = ComputeRatingTableMetres(
        made, range.Qmin, top, range.Qinc,
        [&measured](float q) { return float(MeasuredHeadAt(measured, q)); });
    if (!status)
        return status;
    // Resampled at round discharges, it is labelled on round ones too.
    if (const std::optional<qint16> round = RoundLabelOffset(made))
        made.FirstLabelOffset = *round;
    made.ratingSource = RatingSource{RatingSource::Kind::ResampledTable, {}, 0};
    made.UnSavedGage = true;
    gage = std::move(made);
    return status;
}
