#pragma once

#include "core/gagedesign.h"
#include "render/printedgage.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

// What the printed gage would warn its reader about, worked out before any
// paper is used: labels rounded so coarsely that they misstate their
// discharges, and whatever would make the gage hard to read. Printing shows
// these first, so that the user can mend the gage instead of the paper.

struct PrintWarnings
{
    bool misleadingLabels = false;  // some labelled tick's label misstates its discharge
    QStringList readability;        // ReadabilityWarnings of the labels as they would print

    bool isEmpty() const { return !misleadingLabels && readability.isEmpty(); }
    // The rounding warning first, then the readability warnings.
    QStringList texts() const;
};

// What a print of the gage on a printable area of this size (millimetres)
// would bring, from one plan of it with paper's font metrics: its warnings
// and how much paper it takes. No warnings for a gage that reads well, and
// neither warnings nor pages for one that cannot be printed at all (the
// print itself says why).
struct PrintCheck
{
    PrintWarnings warnings;
    GagePrintSize size;
    Status status;  // a gage that cannot be printed at all, and why
};
PrintCheck CheckGagePrint(const GageDesign &gage, float slope, const GagePrintSettings &settings,
                          const QSizeF &printableMm);

// The question asked before printing a gage with warnings: what is wrong and
// what fixes it, then whether to print anyway.
QString PrintWarningsQuestion(const PrintWarnings &warnings);
