#pragma once

#include "core/gagedesign.h"
#include "core/gagemarkers.h"
#include "core/status.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

// Reading the water level off a photo of a machine-readable gage. Nothing of
// the image library shows here, so the window and the command line use it
// without it.

// A marker found in a photo: its identity, its corners in photo pixels
// (clockwise from the top-left of the printed marker) and whether it stands
// above the water line found.
struct FoundMarker
{
    int id = 0;
    std::array<QPointF, 4> corners;
    bool dry = true;
    bool used = false;  // in the final strip-to-photo fit
};

// The strip-to-photo homography: gage millimetres (x across, y up from the
// sill) to photo pixels, row-major 3 × 3.
struct StripToPhoto
{
    std::array<double, 9> h{};
    bool valid = false;

    QPointF map(double x, double y) const;
    // The photo point's strip position; nullopt where it is at infinity.
    std::optional<QPointF> unmap(QPointF photo) const;
};

struct PhotoReading
{
    QString photo;              // the file as given
    QSize photoSize;            // pixels, as the photo is shown (its orientation applied)
    bool read = false;          // a head was read
    QString refusal;            // why not, in the user's words; empty when read
    QStringList notes;          // what the user should know of a reading ("The QR code was not read.")

    double waterY = 0;          // strip position of the water line, gage mm
    double head = 0;            // in the gage's head unit
    double discharge = 0;       // in the gage's flow unit; NaN outside the rating
    double uncertaintyMm = 0;   // how far the line may be off, gage mm
    double fitErrorMm = 0;      // how far the markers sit from the fit, gage mm
    double pixelsPerMm = 0;     // the photo's scale along the strip at the line
    bool movedByHand = false;   // the line was placed by the user

    QDateTime taken;            // when the photo was taken
    bool takenFromExif = false; // else the file's modification time

    QList<FoundMarker> markers;
    StripToPhoto geometry;
    QString qrIdentity;         // the identity the QR code carried, if it was decoded
};

struct ReadOptions
{
    bool keepGeometryOnRefusal = true;  // a refused photo still reports the fit it found, for an overlay
};

// Reads one photo (JPEG or PNG) against a gage; never throws. A photo
// that cannot be opened, or shows a different gage by its QR code, is refused
// with the reason.
PhotoReading ReadGagePhoto(const QString &path, const GageDesign &gage, const ReadOptions &options = {});

// The same reading with the water line put by hand at strip position y: the
// head, discharge and dryness of the markers follow. Needs a geometry.
PhotoReading WithWaterLineAt(const PhotoReading &reading, const GageDesign &gage, double waterY);

// The same reading with the water line through a photo point (a drag in the
// window): the line's strip position is where the point maps to.
PhotoReading WithWaterLineThrough(const PhotoReading &reading, const GageDesign &gage, QPointF photoPoint);

// The water line's two ends in the photo, across the strip's width.
std::array<QPointF, 2> WaterLineInPhoto(const PhotoReading &reading, const GageMarkerLayout &layout);

// Writes the photo with the markers found, the strip's outline and the water
// line drawn on it, as a JPEG.
Status WriteOverlay(const PhotoReading &reading, const GageDesign &gage, const QString &outPath);

// The slope the gage is laid out for (0 when vertical).
float GageSlopeOf(const GageDesign &gage);
