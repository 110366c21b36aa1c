#pragma once

#include "core/gagedesign.h"
#include "core/status.h"
#include "core/structures.h"

// Resamples the gage's measured rating table at round discharges: the table is
// read as a rating function by interpolation that is linear in ln h against
// ln Q between its flowing rows (FlowingRows; linear in h and Q where a head
// is at zero), and the heads are solved at Qmin, Qmin + Qinc, ... within the
// measured discharges above zero only. The gage keeps the resampled table, its source file name and the range.
// A range outside the measured discharges, or a table whose heads and
// discharges do not both rise, is refused and the gage stays as it was.
Status ResampleRatingTable(GageDesign &gage, const DischargeRange &range);

// The rows of a measured table that a resampling reads: those of a discharge
// above zero. Rows of zero discharge (water at or below the crest) stay in the
// gage's table, but no discharge is ever interpolated or extrapolated between
// them and the flowing rows. rowNumbers, when given, receives the 1-based row
// number in table of each row returned.
RatingTable FlowingRows(const RatingTable &table, QList<qsizetype> *rowNumbers = nullptr);

// The head, in metres, that a measured table gives for discharge q by that
// interpolation; not finite outside its discharges.
double MeasuredHeadAt(const RatingTable &table, double q);
