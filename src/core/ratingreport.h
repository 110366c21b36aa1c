#pragma once

#include "core/gagedesign.h"
#include "core/status.h"
#include "core/tabledecimals.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The rating table report: a title block, a block of three heading lines between
// rules, and one line per rating-table row. The row routine also gives the
// TAB-separated rows of the on-screen rating grid.

// Width of every report column; a longer text widens its own column only.
constexpr int ReportColumnWidth = 20;

// Row `row` (1-based) of the gage's rating table. Mode 1: the fixed-width report
// line. Mode 0: the TAB-separated grid row, without a TAB before the first cell.
// Columns: discharge, vertical head in the gage's head unit, and the distance
// along the slope when Z is not 0, with the decimals of the whole table
// (RatingTableDecimals). An out-of-range row gives an empty text.
QString RatingTableRow(const GageDesign &gage, const TableDecimals &decimals, int mode, qsizetype row);
// The same, choosing the table's decimals first: for a single row only, as the
// choice reads the whole table.
QString RatingTableRow(const GageDesign &gage, int mode, qsizetype row);

// Heading lines 1, 2 and 3 (units) of the report. The unit names are those of
// the program's current unit pair.
QStringList ReportHeadings(const GageDesign &gage);

// The six lines of the heading block: "=" rule, heading lines 1 and 2, "." rule,
// heading line 3, "=" rule; the rules are as long as heading line 3.
QStringList ReportHeadingBlock(const GageDesign &gage);

// The title block: five lines, each ended by CR LF.
QString ReportHeader(const QString &description, const QDateTime &printed);

// The whole report file: title block, heading block and rows, each line ended by
// CR LF, then after an empty line what the rows come from (RatingSourceLines,
// "label: value") and one more empty line, so the text ends with CR LF, CR LF.
QString RatingReportText(const GageDesign &gage, const QDateTime &printed);

// The heading row of the rating grid: cells of three lines joined with CR LF,
// separated by TABs.
QString RatingGridHeading(const GageDesign &gage);

// Whether the gage has a rating table to report; the failure carries the message
// for the user. Printing and writing the report both check it first.
Status ReportAvailable(const GageDesign &gage);

// Writes reportText (UTF-8) to path, replacing the file, or when append is set
// and the file exists, after its old bytes and three empty lines. Always through
// a temporary file and a rename, so a failure leaves the old file as it was.
Status WriteReportFile(const QString &path, const QString &reportText, bool append);

// ReportAvailable, then WriteReportFile of RatingReportText: Print to Disk.
Status WriteRatingReport(const GageDesign &gage, const QString &path, bool append,
                         const QDateTime &printed);

// Rows of the rating table (1-based row numbers, in the order given; every
// row when the list is empty) as text for a spreadsheet: a heading line that
// names each column with its unit, then one line per row, the cells
// separated by TABs, the numbers as the grid shows them.
QString RatingTableClipboardText(const GageDesign &gage, const QList<qsizetype> &rows);
