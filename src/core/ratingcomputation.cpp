#include "core/ratingcomputation.h"

#include "core/labelfit.h"

#include "core/numberformat.h"

#include <QLocale>

#include <cmath>

namespace {

QString tooManyRowsMessage()
{
    return QStringLiteral("This discharge range and increment would need more than %1 rating "
                          "table rows.  Please specify a larger increment or a smaller discharge "
                          "range.")
        .arg(QLocale().toString(MaxRatingRows));
}

QString stepTooSmallMessage(float q)
{
    return QStringLiteral("The discharge increment is too small to change a discharge of %1.  "
                          "Please specify a larger increment.")
        .arg(GeneralText(q));
}

QString noHeadMessage(float q)
{
    return QStringLiteral("The rating equation gives no head for a discharge of %1.  "
                          "Please check K1, K2, u and the discharge range.")
        .arg(GeneralText(q));
}

// The head, in the gage's head unit, that the gage's equation gives for
// discharge q: the inverse of Q = K1 (h + K2)^U in double precision.
double equationHead(const GageDesign &gage, float q)
{
    return std::pow(double(q) / double(gage.K1), 1.0 / double(gage.U)) - double(gage.K2);
}

bool validRange(const GageDesign &gage, float first, float last, float step)
{
    // A step that is not positive would never reach last; an LF of 0 would
    // divide by zero.
    const bool finite = std::isfinite(first) && std::isfinite(last) && std::isfinite(step);
    return finite && last != 0 && step > 0 && first < last && gage.LF != 0;
}

// Decimals, LF, the units and the range of a confirmed equation dialog.
void takeUnitsAndRange(GageDesign &gage, const RatingEquation &equation)
{
    gage.Qmin = equation.Qmin;
    gage.Qmax = equation.Qmax;
    gage.Qinc = equation.Qinc;
    gage.Hunits = equation.Hunits;
    gage.Qunits = equation.Qunits;
    gage.Decimals = MaxInteger(CountDecimals(GeneralText(gage.Qmin)),
                               CountDecimals(GeneralText(gage.Qinc)));
    gage.LF = HeadUnitTable()[qBound(qint16(0), equation.headUnit, qint16(HeadUnitCount - 1))].unitsPerMetre;
}

// Computes the trial's table over its range; only a table that could be made
// replaces the gage, with the equation's units as the program's pair.
Status computeFromRange(GageDesign &gage, GageDesign &trial, const RatingEquation &equation,
                        const HeadOfDischarge &headOf)
{
    const Status status = trial.Qinc == 0
                              ? Status::failure(RangeMessage())
                              : ComputeRatingTableWith(trial, trial.Qmin,
                                                       RatingTableTop(trial.Qmin, trial.Qmax, trial.Qinc),
                                                       trial.Qinc, headOf);
    if (!status)
        return status;
    // A fresh table is labelled on round discharges where it allows.
    if (const std::optional<qint16> round = RoundLabelOffset(trial))
        trial.FirstLabelOffset = *round;
    trial.UnSavedGage = true;
    gage = std::move(trial);
    CurrentHeadUnit = qBound(qint16(0), equation.headUnit, qint16(HeadUnitCount - 1));
    CurrentFlowUnit = qBound(qint16(0), equation.flowUnit, qint16(FlowUnitCount - 1));
    return status;
}

} // namespace

QString RangeMessage()
{
    return QStringLiteral("Please specify valid discharge range and increments");
}

float RatingTableTop(float qmin, float qmax, float qinc)
{
    // The decimals the range is written as, so that 0.2 to 16 by 0.1 ends on
    // the float nearest 16, not on one a little beside it.
    const double first = ShortestDecimal(qmin);
    const double step = ShortestDecimal(qinc);
    const double steps = std::floor(0.001 + (ShortestDecimal(qmax) - first) / step);
    return float(first + steps * step);
}

Status ComputeRatingTable(GageDesign &gage, float first, float last, float step)
{
    // K1 or U of 0 would divide by zero.
    if (gage.K1 == 0 || gage.U == 0)
        return Status::failure(RangeMessage());
    return ComputeRatingTableWith(gage, first, last, step,
                                  [&gage](float q) { return equationHead(gage, q); });
}

Status ComputeRatingTableWith(GageDesign &gage, float first, float last, float step,
                              const HeadOfDischarge &headOf)
{
    // In double precision, stored in single, then in metres.
    return ComputeRatingTableMetres(gage, first, last, step,
                                    [&gage, &headOf](float q) { return float(headOf(q)) / gage.LF; });
}

Status ComputeRatingTableMetres(GageDesign &gage, float first, float last, float step,
                                const std::function<float(float q)> &metresOf)
{
    if (!validRange(gage, first, last, step))
        return Status::failure(RangeMessage());

    // No table has more rows than this, even when the accumulated discharge falls
    // just short of last and the clamp adds one more.
    const double cap = std::floor(1.9 + (double(last) - double(first)) / double(step));
    if (cap > MaxRatingRows)
        return Status::failure(tooManyRowsMessage());

    // Each discharge is the float nearest first + k × step, computed from the
    // decimals first and step are written as: adding step to a float row after
    // row would drift (0.8000001, 2.799999, 15.00002).
    const double origin = ShortestDecimal(first);
    const double increment = ShortestDecimal(step);
    RatingTable table;
    table.reserve(qsizetype(cap));
    for (qsizetype k = 0; table.size() < cap; ++k) {
        const float next = float(origin + double(k) * increment);
        if (!table.isEmpty() && next <= table.last().Q && next < last)
            return Status::failure(stepTooSmallMessage(table.last().Q));
        const float q = next >= last ? last : next;
        const float h = metresOf(q);
        if (!std::isfinite(h))
            return Status::failure(noHeadMessage(q));
        table.append({h, q});
        if (q == last)
            break;
    }
    gage.rating = std::move(table);
    return Status::success();
}

qint16 CountDecimals(const QString &text)
{
    const qsizetype p = text.indexOf(DecimalSeparator);
    if (p < 0 || p == text.size() - 1)
        return 0;
    return qint16(qMin<qsizetype>(text.size() - p - 1, 32767));
}

qint16 MaxInteger(qint16 a, qint16 b)
{
    return b < a ? a : b;
}

float MinSingle(float a, float b)
{
    return b > a ? a : b;
}

RatingEquation EquationOf(const GageDesign &gage)
{
    RatingEquation equation;
    equation.K1 = gage.K1;
    equation.K2 = gage.K2;
    equation.U = gage.U;
    equation.Qmin = gage.Qmin;
    equation.Qmax = gage.Qmax;
    equation.Qinc = gage.Qinc;
    equation.Hunits = gage.Hunits;
    equation.Qunits = gage.Qunits;
    // The dialog opens on the gage's own units; the program's pair only stands
    // in for a unit the gage does not name.
    equation.headUnit = GageHeadUnit(gage.Hunits, gage.LF).value_or(CurrentHeadUnit);
    equation.flowUnit = GageFlowUnit(gage.Qunits).value_or(CurrentFlowUnit);
    return equation;
}

Status ApplyRatingEquation(GageDesign &gage, const RatingEquation &equation)
{
    // All or nothing: a gage never keeps an equation and range with a table
    // they did not make.
    GageDesign trial = gage;
    trial.K1 = equation.K1;
    trial.K2 = equation.K2;
    trial.U = equation.U;
    trial.ratingSource = RatingSource{RatingSource::Kind::Equation, {}, 0};
    takeUnitsAndRange(trial, equation);
    if (trial.K1 == 0 || trial.U == 0)
        return Status::failure(RangeMessage());
    return computeFromRange(gage, trial, equation, [&trial](float q) { return equationHead(trial, q); });
}

Status ApplyRatingFunction(GageDesign &gage, const RatingEquation &equation,
                           const HeadOfDischarge &headOf)
{
    GageDesign trial = gage;
    takeUnitsAndRange(trial, equation);
    return computeFromRange(gage, trial, equation, headOf);
}
