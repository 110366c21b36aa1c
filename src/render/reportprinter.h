#pragma once

#include "core/gagedesign.h"
#include "core/status.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class PrintTarget;

// The rating table report on paper: every page carries the page top (two empty
// lines, the title block, an empty line and "Page n"), the heading block and
// as many rows as the page holds, in one fixed-pitch report font.

struct ReportPrintOptions
{
    QString fontFamily = QStringLiteral("Courier New");
    double marginInches = 0.75;
    bool portraitFirst = true;
    // The orientation the printer has before fitting.
    bool landscape = false;
    // Turns the printer to landscape (true) or portrait (false) before the
    // document begins; the target's printable size must follow it.
    std::function<void(bool landscape)> setLandscape;
    // Asked when the sample line does not fit a portrait page at 6 points or
    // more: true turns the page to landscape. Unset means No.
    std::function<bool()> askLandscape;
};

struct ReportFit
{
    bool landscape = false;
    double pointSize = 10;
    double leftMm = 0;        // x = 0 of the report, from the printable area's left edge
    bool fits = false;        // the sample fits the width at pointSize
};

// Orientation, left offset and font size so that sample fits the page width:
// from 10 points down by 0.2 while at least 6 and still too wide; in portrait
// first, then, after a Yes to askLandscape, in landscape.
ReportFit FitReportToPage(PrintTarget &target, const QString &sample, ReportPrintOptions &options);

// Width of text and the height of a line, millimetres, in the report font.
double ReportTextWidthMm(const QString &text, const QString &family, double pointSize);
double ReportLineHeightMm(const QString &family, double pointSize);

// Lines a page holds: page height ÷ line height − 3, halves to the even.
int ReportLinesPerPage(double pageHeightMm, double lineHeightMm);
// Rows of the table on one page: lines per page − 22, and never fewer than one,
// so that a short page still moves the report on.
int ReportRowsPerPage(int linesPerPage);

// The lines at the top of page n: two empty lines, the title block, an empty
// line and "Page n".
QStringList ReportPageTop(const QString &description, const QDateTime &printed, int page);

// The question before printing a table of more than 300 rows.
QString LongReportQuestion();
constexpr int LongReportRows = 300;
// The question when the report does not fit a portrait page.
QString LandscapeQuestion();

struct ReportPrintOutcome
{
    Status status;
    int pages = 0;
    ReportFit fit;
};

// Fits the report to the page and prints it as one document on the target.
// A gage without a rating table prints nothing and says so; a failure of the
// target aborts the document.
ReportPrintOutcome PrintRatingReport(PrintTarget &target, const GageDesign &gage,
                                     const QDateTime &printed, ReportPrintOptions options);
