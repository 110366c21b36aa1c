#pragma once

#include "core/gagedesign.h"
#include "core/ticklayout.h"

#include <QList>
#include <QString>

// How many decimals the labels of a gage need so that none misleads, and
// which labels do at the decimals chosen. A label misleads when it reads as a
// value its tick does not have beyond the table's own precision and a reader
// would take it for that value: a non-zero tick that reads "0", a label half
// a tick step or more off, or a whole number on a tick that is not one
// ("10" for 10.12).

// The decimals a rating table's discharges are known to: for rows read from
// a file, the decimals the file wrote; otherwise the fewest that give back
// each stored value (one count for the column, at most MaxDischargeDecimals).
int KnownDischargeDecimals(const GageDesign &gage);

// The same for the heads, in the gage's head unit; -1 when neither the file
// nor the stored metres tell (a table in feet saved and opened again).
int KnownHeadDecimals(const GageDesign &gage);

// A wall label shows at most this many significant digits where the table
// knows more: a measured rating is good to a few percent, and a longer label
// only crowds the wall (38.941 reads 38.94, 0.442 keeps its three decimals).
constexpr int LabelSignificantDigits = 4;

// The fewest label decimals at which every tick of a measured table reads
// back to its value within the table's precision, each row at most to
// LabelSignificantDigits, all at most MaxDischargeDecimals. Every row counts,
// not only those labelled now, so another label interval stays truthful.
qint16 MeasuredLabelDecimals(const GageDesign &gage);

struct MisleadingLabel
{
    int tick = 0;  // from 1
    float q = 0;   // the tick's discharge
    QString label; // what it reads
};

// The labelled ticks (by the printed rule of tick kinds) whose label
// misleads, the worst first: those that read "0", then by how far off they are.
QList<MisleadingLabel> MisleadingLabels(const GageTicks &ticks, const GageDesign &gage);

// The warning about them in plain words, naming the worst and the decimals
// that show every tick as it is; empty when none misleads.
QString LabelRoundingWarning(const GageTicks &ticks, const GageDesign &gage);
