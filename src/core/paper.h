#pragma once

#include "core/status.h"

#include <QList>
#include <QSizeF>
#include <QString>

// The papers the program prints on, the same for Printer Setup and for
// rheomark-cli's --paper: the named sizes of one list, or a custom width ×
// height in millimetres; either way up.

struct NamedPaper
{
    QString name;       // what the user types and reads: "A4", "Executive"
    QString settingKey; // what the settings file holds ("ISOB5" for B5, as it always has)
    QString dimensions; // "210 × 297 mm", "8.5 × 11 in"
    QSizeF sizeMm;      // portrait: the width is the shorter side
};

// The named sizes, in the order lists offer them.
const QList<NamedPaper> &NamedPapers();

// A sheet of paper as chosen: named or custom, and which way up.
struct Paper
{
    QString name;  // a name of NamedPapers(); empty for a custom size
    QSizeF sizeMm; // as named or as given, before turning
    bool landscape = false;

    bool isCustom() const { return name.isEmpty(); }
    // The sheet as printed on: width and height exchanged for landscape.
    QSizeF sheetMm() const { return landscape ? sizeMm.transposed() : sizeMm; }

    bool operator==(const Paper &other) const = default;
};

// The bounds of a custom size: from a slip of 10 mm to a plotter roll. Beyond
// them it is a typing error.
constexpr double MinPaperMm = 10;
constexpr double MaxPaperWidthMm = 5000;
constexpr double MaxPaperHeightMm = 20000;

// A named paper by its name or setting key, in any letter case (portrait).
const NamedPaper *FindNamedPaper(const QString &text);

// A paper size: a name of the list, its setting key, or WIDTHxHEIGHTmm with "."
// as the decimal point ("150x1000mm", "150 x 1000 mm"). The orientation is
// left as it was. A failure says why, naming the text.
Status ParsePaperSize(const QString &text, Paper &paper);

// A custom size of width × height millimetres, or why it cannot be one.
Status CustomPaper(double widthMm, double heightMm, Paper &paper);

// The text that names a paper's size for the settings and the command line:
// a named paper's setting key, else "150x1000mm" ("." as the point).
QString PaperSizeSetting(const Paper &paper);

// What a list shows of a paper: "A4 (210 × 297 mm)", "150 × 1000 mm".
QString PaperCaption(const Paper &paper);

// The names of the list for messages and help: "A4, Letter, ... or Executive".
QString NamedPaperList();
