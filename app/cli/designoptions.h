#pragma once

#include "core/gagedesign.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <optional>

class VerbLine;

// The design of a gage as the plot tab shapes it, given on the command line
// of compute, import and set: only what the user gave is changed.
struct DesignChoices
{
    std::optional<QString> description;
    std::optional<float> textSize;
    std::optional<qint16> decimals;
    std::optional<qint16> labelEvery;
    std::optional<float> firstLabel; // checked against the interval by CheckFirstLabel
    std::optional<float> slope;      // --slope Z
    bool vertical = false;           // --vertical
    std::optional<bool> markers;     // --markers, --no-markers: machine-readable or not

    bool any() const
    {
        return description || textSize || decimals || labelEvery || firstLabel || slope || vertical || markers;
    }
};

// How a design option was refused: a usage error (no number, two mountings at
// once) or a value the design does not take, with the window's message.
struct DesignOptionError
{
    bool usage = false;
    QString message;
};

// The options, with their help; newGage says whether their defaults are those
// of a new gage (compute, import) or the gage's own (set).
QList<QCommandLineOption> DesignOptions(bool newGage);

// Reads the design options given. The first label is checked against the
// labeled tick interval once the gage is known (CheckFirstLabel).
std::optional<DesignOptionError> ReadDesignChoices(const VerbLine &line, DesignChoices &choices);

// The first labelled tick given must fall within the interval the gage will have.
std::optional<DesignOptionError> CheckFirstLabel(const DesignChoices &choices,
                                                 const GageDesign &gage);

// Description, text size, label interval, mounting and markers: what a rating table is
// laid out with, applied before a new gage computes its table, so that its
// labels fall on round discharges for the interval chosen. An interval that
// leaves the first label beyond it brings that back to the first tick, as the
// tick interval list does.
void ApplyLayoutChoices(GageDesign &gage, const DesignChoices &choices);

// Decimals and first label: applied after a table is made, so that what the
// user gives wins over what the computation proposes.
void ApplyLabelChoices(GageDesign &gage, const DesignChoices &choices);
