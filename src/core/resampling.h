#pragma once

#include "core/gagedesign.h"
#include "core/status.h"
#include "core/structures.h"

// Resamples the gage's measured rating table at round discharges: the table is
// read as a rating function by interpolation that is linear in ln h against
// ln Q between its rows (linear in h and Q where a row is at zero), and the
// heads are solved at Qmin, Qmin + Qinc, ... within the measured discharges
// only. The gage keeps the resampled table, its source file name and the range.
// A range outside the measured discharges, or a table whose heads and
// discharges do not both rise, is refused and the gage stays as it was.
Status ResampleRatingTable(GageDesign &gage, const DischargeRange &range);

// The head, in metres, that a measured table gives for discharge q by that
// interpolation; not finite outside its discharges.
double MeasuredHeadAt(const RatingTable &table, double q);
