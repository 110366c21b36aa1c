#pragma once

#include "core/gagedesign.h"
#include "core/status.h"

#include <QByteArray>
#include <QString>

// The rating table as comma-separated values that the rating-table text import
// reads back to the very same table: comment lines ("# ") with the gage's
// description and what its rows come from, a heading line naming the units,
// "head (ft),discharge (cfs)", then one "head,discharge" line per row, each
// line ended by CR LF, UTF-8.
//
// Head first, as the import takes it, so the file is also a table that can be
// loaded. Heads are written in the gage's head unit and discharges as stored,
// "." as the decimal point whatever the locale: the shortest text that reads
// back as the stored value, longer for a head whose conversion from the unit
// to metres would otherwise land one float away.

// The header field of a unit: "head (ft)" or "discharge (cfs)", quoted when
// the unit holds a comma or a double quote.
QString CsvHeadingField(const QString &name, const QString &unit);

// The text of one head, in units of lf per metre, that the import reads back
// (ReadCsvHead) as exactly head metres.
QString CsvHeadText(float head, float lf);
// How the import reads a head of the comma-separated form: the nearest float
// to the number over lf, worked in double so that no head is out of reach.
float CsvHeadMetres(double value, float lf);

// The whole file; refused, with the message for the user, when the gage has
// no rating table or its head unit is not one the import knows.
Status RatingTableCsv(const GageDesign &gage, QByteArray &bytes);

// RatingTableCsv written to path through a temporary file and a rename.
Status WriteRatingTableCsv(const GageDesign &gage, const QString &path);
