#pragma once

#include "core/gagedesign.h"

#include <QString>

// How many decimals a rating table's numbers are shown with, wherever the table
// is read: the grid, the report on paper and in its file, and rheomark-cli.
// One choice for the whole table, so that the decimal separators of a column
// line up and no row reads rounder than its neighbours.

struct TableDecimals
{
    int discharge = 2;
    int head = 3;  // the vertical head and the distance along the slope
};

constexpr int MinDischargeDecimals = 2;
// A float holds about seven significant digits; more decimals would only show
// its noise.
constexpr int MaxDischargeDecimals = 7;
constexpr int MinHeadDecimals = 3;
// Heads in metres at sub-millimetre spacing: tenths of a millimetre, and
// hundredths where even those run together; finer means nothing on a gage.
constexpr int MaxMetreHeadDecimals = 5;

// Discharges: the fewest decimals, at least two, at which consecutive
// discharges that differ also read differently, and at which step (a computed
// table's Qinc; 0 for none) reads exactly; at most MaxDischargeDecimals.
int DischargeDecimals(const RatingTable &rows, float step);

// Heads in a unit of lf units per metre: three decimals; in metres (inMetres)
// with consecutive heads less than a millimetre apart, at least four and more
// while consecutive heads still read alike, at most MaxMetreHeadDecimals.
int HeadDecimals(const RatingTable &rows, float lf, bool inMetres);

// Both for a gage: its step counts when the table is computed on it (the first
// discharge is Qmin and the next one Qinc above it). A table read from a file
// is shown with the decimals it was measured to (KnownDischargeDecimals and
// KnownHeadDecimals), so that 0.442 stays 0.442.
TableDecimals RatingTableDecimals(const GageDesign &gage);

// The number pattern ("###0.00", "###0.0000", ...) of that many decimals.
QString DecimalsPattern(int decimals);
