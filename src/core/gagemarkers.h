#pragma once

#include "core/gagedesign.h"
#include "core/status.h"

#include <QList>
#include <QString>

// Where a machine-readable gage carries what a camera reads it by: square
// 4 × 4-cell markers of a 1000-identity dictionary down both edges of the
// strip, and a header block above the top tick with more markers and a QR
// code naming the gage.
//
// Everything here is in gage millimetres, the same whatever paper or printer
// the gage goes to: x across from the left edge of the left marker column,
// y along the strip from the sill as the gage would print at a ratio of 1
// (the plan stretches y by the printer's ratio, like the ticks). A reader that
// finds the markers in a photo maps the photo to these coordinates and reads
// heads from them with HeadAtMarkedY.

// A marker is 6 × 6 cells (4 × 4 of data in a black border): 25 mm makes a
// cell 4.2 mm, at least 4 px in a 12 MP photo of a 1 m gage from 3 m.
constexpr double MarkerSizeMm = 25;
constexpr int MarkerCells = 6;
// White kept around every marker: at least one cell. A rule 1 mm from a
// marker moves its detected corners by pixels.
constexpr double MarkerQuietMm = 5;
// Plain paper between a marker column and the scale, along which a reader
// looks for the water line.
constexpr double ReadingBandMm = 8;
// The scale between the bands: labels, ticks, rule and notes.
constexpr double MarkedScaleWidthMm = 90;
// Marker rows stand every 50 mm; a row whose markers a page join would cut is
// left out, so rows on the joined strip are never more than 150 mm apart.
constexpr double MarkerSlotMm = 50;
// The header block starts at least this far above the top tick, so that
// high water leaves its rows dry.
constexpr double HeaderAboveTopTickMm = 280;
constexpr double HeaderHeightMm = 3 * MarkerSlotMm;
// QR code modules and the code's own quiet zone of four modules.
constexpr double QrModuleMm = 3;
constexpr int QrQuietModules = 4;
// Side markers take identities 0 to 979 (2 per row), the header's 980 up.
constexpr int SideMarkerIds = 980;
constexpr int HeaderMarkerIdBase = 980;
// A page join must not cut the header's markers or its code, so a plan may
// raise them within the header by steps of 20 mm; each step has its own pair
// of header identities (980 + 2k, 981 + 2k), so a reader knows where they are.
constexpr double HeaderShiftStepMm = 20;
constexpr int HeaderShifts = 10;
// The strip from the sill to the header's top can be no longer than the side
// identities reach.
constexpr double MaxMarkedStripMm = (SideMarkerIds / 2) * MarkerSlotMm;

struct MarkRect
{
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;

    double width() const { return right - left; }
    double height() const { return top - bottom; }
};

struct GageMarker
{
    int id = 0;
    MarkRect rect;  // the marker's outer black border
    bool header = false;
};

struct GageMarkerLayout
{
    Status status;
    // Across: the left column, its band, the scale, the band, the right column.
    double width = 0;              // left edge of the left column to right edge of the right column
    double scaleLeft = 0;          // the scale's room
    double scaleRight = 0;
    MarkRect leftBand;             // plain paper beside the scale, from the sill to the header
    MarkRect rightBand;
    double topTick = 0;            // y of the highest tick
    double headerBottom = 0;       // where the header's room starts
    double headerTop = 0;          // the strip's end
    int headerShift = 0;           // k: the header's row and code stand 20 k mm up
    QList<GageMarker> markers;     // every marker the layout has, before page joins leave any out
    MarkRect qr;                   // the QR code's modules, without its quiet zone
    QString qrText;                // what the QR code says
    float slope = 0;               // S the gage is laid out for
    QString identity;              // GageIdentity of the gage

    // The marker of this identity, or nullptr.
    const GageMarker *marker(int id) const;
};

// Whole printable width a machine-readable gage needs: its markers, their
// quiet zones and, on framed pages, the frame's marks beside them.
constexpr double MarkedStripMinPrintableWidthMm = 2 * MarkerSizeMm + 2 * ReadingBandMm + MarkedScaleWidthMm
                                                   + 2 * (MarkerQuietMm + 6.3) + 11;

// The layout for a gage laid out at slope S (0 for a vertical gage), its
// header raised by headerShift steps. Refused, with the reason, for a gage
// without ticks or one too long for its markers.
GageMarkerLayout LayOutGageMarkers(const GageDesign &gage, float slope, int headerShift = 0);

// Where the marker of an identity stands on a layout of this gage, whatever
// header shift the print chose; false for an identity no layout has.
bool PlaceOfMarker(const GageMarkerLayout &layout, int id, MarkRect &rect);

// The header shift a header marker's identity tells, or -1 for a side marker.
int HeaderShiftOfMarker(int id);

// A short identity of the gage's rating and layout: 8 hexadecimal digits of
// a hash over its rating rows, units, slope, decimals and label choice. Two
// gages that print alike share it; changing a row changes it.
QString GageIdentity(const GageDesign &gage, float slope);

// What the QR code carries: "RHEOMARK:1:" and the identity. The reader checks
// a code it decodes against the gage it was given.
QString GageQrText(const QString &identity);
// The identity a QR text carries, or an empty string when the text is not one.
QString IdentityOfQrText(const QString &text);

// The head, in the gage's head unit, at strip position y (gage millimetres),
// and the strip position of a head.
double HeadAtMarkedY(const GageDesign &gage, float slope, double y);
double MarkedYOfHead(const GageDesign &gage, float slope, double head);

// The discharge, in the gage's flow unit, that the gage's rating gives for a
// head in its head unit: the rating equation where the gage has one, else the
// table read between rows linearly in ln h against ln Q. Not finite outside
// the table's heads (below the sill, above the top row).
double DischargeAtHead(const GageDesign &gage, double head);

// Whether a marker spans, with its quiet zone, any part of a strip range of
// gage millimetres (a page join's overlap).
bool MarkerMeets(const GageMarker &marker, double from, double to);

// Shown where a gage cannot be made machine-readable on a paper.
QString MarkedPaperTooNarrowText(double printableWidthMm);
