#pragma once

#include "core/gagedesign.h"
#include "core/status.h"
#include "core/units.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// "Please specify valid discharge range and increments"
QString RangeMessage();

// The last discharge of a computed table: Qmin plus the largest whole number of
// steps that does not pass Qmax by more than a thousandth of a step, as the
// float nearest that decimal sum (the values taken as the decimals they are
// written as, ShortestDecimal).
float RatingTableTop(float qmin, float qmax, float qinc);

// Replaces the gage's rating table with one row per discharge from first to
// last in steps of step, heads from the gage's equation and LF. Row k holds the
// float nearest first + k × step (first and step taken as the decimals they are
// written as), never above last; the last row is last itself. A refused
// computation leaves the table as it was and says why.
Status ComputeRatingTable(GageDesign &gage, float first, float last, float step);

// The head, in the gage's head unit, at which a rating gives discharge q; not
// finite when the rating gives none.
using HeadOfDischarge = std::function<double(float q)>;

// The same rows as ComputeRatingTable, heads from any rating: the discharges
// are stepped alike, and each head is headOf(q) stored in metres.
Status ComputeRatingTableWith(GageDesign &gage, float first, float last, float step,
                              const HeadOfDischarge &headOf);

qint16 CountDecimals(const QString &text);
qint16 MaxInteger(qint16 a, qint16 b);
float MinSingle(float a, float b);

// A rating equation as the equation dialog confirms it.
struct RatingEquation
{
    float K1 = 1;
    float K2 = 0;
    float U = 1.5f;
    float Qmin = 1;
    float Qmax = 10;
    float Qinc = 0.1f;
    qint16 headUnit = 0;  // index into HeadUnitTable()
    qint16 flowUnit = CfsFlowUnit;
    QString Hunits = QStringLiteral("ft");
    QString Qunits = QStringLiteral("cfs");
};

// The gage's equation, units and range as the equation dialog opens on them:
// the unit entries the gage's own texts name, the program's current pair for
// a unit it does not name.
RatingEquation EquationOf(const GageDesign &gage);

// What a gage does when its equation dialog is confirmed: takes the equation,
// units and range, sets the program's unit pair, Decimals and LF, rebuilds the
// table and is marked unsaved. A refused equation or range changes nothing
// (neither the gage nor the program's unit pair) and says why. The grid and
// preview refresh belong to the window.
Status ApplyRatingEquation(GageDesign &gage, const RatingEquation &equation);

// The rows alone, each head already in metres as the table stores it.
Status ComputeRatingTableMetres(GageDesign &gage, float first, float last, float step,
                                const std::function<float(float q)> &metresOf);

// Like ApplyRatingEquation for a rating that is not a single power law: the
// gage takes the units and range of equation (its K1, K2 and U stay as they
// were) and keeps a table whose heads come from headOf, like an imported one.
Status ApplyRatingFunction(GageDesign &gage, const RatingEquation &equation,
                           const HeadOfDischarge &headOf);
