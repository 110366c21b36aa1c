#pragma once

#include "core/gagedesign.h"
#include "core/status.h"

#include <QString>

// Reads the head and discharge pairs of a rating-table text file, from offset
// start of text (the part after its units line) to the end. Heads are in the
// unit of lf units per metre and are stored in metres. Numbers are separated
// by blanks, TABs, commas or line ends, any number of pairs to a line; a file
// whose rows have no full stop and use the comma between digits of numbers
// that blanks or TABs separate ("4,5<TAB>10,2") is read with the comma as its
// decimal point, never split at it.
//
// The table is refused whole, with the line that shows the fault, when a
// value is not a number, the last head has no discharge, a discharge is below
// zero, a discharge above zero stands at a head at or below zero (the sill), a
// head does not rise above the one before it, a discharge falls below the one
// before it, or there are more rows than a gage may hold. Rows of zero
// discharge are kept. rows is only set on success.
//
// The comma-separated form (RowsForm::Csv) always has "." as its decimal
// point, and reads its heads as CsvHeadMetres does, so that an exported table
// comes back to the very same floats.
// written, when given, receives the most decimals the numbers of each column
// were written with (an exponent counted in: 1.5E-3 has four).
enum class RowsForm { Text, Csv };
Status ReadRatingRows(const QString &text, qsizetype start, float lf, RatingTable &rows,
                      RowsForm form = RowsForm::Text, WrittenDecimals *written = nullptr);
