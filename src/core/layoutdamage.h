#pragma once

#include "core/gagedesign.h"
#include "core/status.h"

#include <QString>

#include <optional>

// A layout file cut short (a copy or a disk that stopped, a download broken
// off) still reads: its header is whole and its rows stop early. What the
// reader saw of the rating table tells such a file from a whole one.
struct RowsRead
{
    bool rowsHeading = false;           // the "h1 Q" line that starts the rows
    std::optional<int> declaredRows;    // the count of the "N values" line
    int pairs = 0;                      // head and discharge pairs, dropped ones included
    std::optional<float> lastDischarge; // of the last pair
};

// What a layout file lacks of its rating table, if anything.
struct LayoutDamage
{
    enum class Kind {
        None,
        NoRatingTable,  // the file ends before its rows begin
        RowsMissing,    // fewer rows than its "N values" line states
        ShortOfRange,   // a computed table ending below the top of its own range
    };
    Kind kind = Kind::None;
    int rowsFound = 0;
    std::optional<int> rowsExpected;
    std::optional<float> lastDischarge;
    // Qmax as the header states it, where the range is what made the rows.
    std::optional<float> rangeEnd;
    QString flowUnits;
    // The equation or structure in the header can make the whole table again.
    bool rebuildable = false;

    explicit operator bool() const { return kind != Kind::None; }
};

// Judges what was read of a gage's rows against its header. A computed table
// (an equation or a standard structure over Qmin..Qmax by Qinc) is compared
// with the table the program makes for that range, so that a whole file, old
// or new, is never questioned; where that table cannot be made (a range past
// the row limit, a structure not in the catalogue) only the row count is.
LayoutDamage AssessLayoutRows(const GageDesign &gage, const RowsRead &read);

// "NAME is damaged: it holds 23 of its 159 rows (to 2.4 cfs; its range goes
// to 16 cfs)." Numbers as people read them.
QString LayoutDamageMessage(const QString &name, const LayoutDamage &damage);

// A short reminder for a gage opened as it is: "damaged: 23 of its 159 rows".
QString LayoutDamageNote(const LayoutDamage &damage);

// Makes the gage's whole rating table again from the equation or structure in
// its header, over its own range; the design (labels, decimals, description)
// stays and the gage is marked unsaved. Refused, with the gage unchanged, where
// the header cannot make it.
Status RebuildRatingTable(GageDesign &gage);
