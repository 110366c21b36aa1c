/*
 * Reads a gage's water level from one photo. Markers are detected and kept only if the layout has
 * them, and a strip-to-photo homography is fitted to them. The QR identity is then checked, the
 * water line is found, and the fit is redone on the markers above the line until the line settles.
 * Scale, coverage and uncertainty tests then decide whether the reading is accepted. Each refusal
 * returns the partial reading with a reason; ReadGagePhoto also turns OpenCV exceptions into
 * refusals. The hand-placement functions reuse a reading's geometry and recompute head, discharge
 * and dryness through setLine.
 */
#include "reading/photoreading.h"

#include "reading/readingsteps.h"

#include <QFileInfo>
#include <QLocale>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

QPointF StripToPhoto::map(double x, double y) const
{
    // w is the homogeneous scale; when it nears zero the point lies near the horizon and the
    // coordinates grow without bound.
    const double w = h[6] * x + h[7] * y + h[8];
    return {(h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w};
}

std::optional<QPointF> StripToPhoto::unmap(QPointF photo) const
{
    // The inverse through the adjugate; its scale cancels.
    const double a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7], i = h[8];
    // Rows of the adjugate, the inverse scaled by the determinant; the division by w below cancels
    // that scale, so the determinant is never computed. For the identity, inv is the identity.
    const double inv[9] = {e * i - f * k, c * k - b * i, b * f - c * e,
                           f * g - d * i, a * i - c * g, c * d - a * f,
                           d * k - e * g, b * g - a * k, a * e - b * d};
    const double u = photo.x(), v = photo.y();
    const double w = inv[6] * u + inv[7] * v + inv[8];
    // Written as a negated comparison so that a NaN w is refused as well.
    if (!(std::abs(w) > 1e-12))
        return std::nullopt;
    return QPointF((inv[0] * u + inv[1] * v + inv[2]) / w, (inv[3] * u + inv[4] * v + inv[5]) / w);
}

namespace {

constexpr int MarkersNeeded = 4;
constexpr double RowSpanNeededMm = 100;
// Markers whose foot stands less than this above the line are left out of
// the refit: waves and the meniscus reach them, and refraction moves them.
constexpr double DryMarginMm = 5;
// Fewer photo pixels than this to a millimetre at the line, and the line's
// step is too few pixels to place.
constexpr double MinPixelsPerMm = 0.6;
// An answer less sure than this is refused: a wrong reading is worse than none.
constexpr double MaxUncertaintyMm = 2.5;
// Of the markers that should be seen above the line, at least this share
// must be found, or something covers the strip.
constexpr double MinDryFoundShare = 0.34;

// Taken by value, so the markers, geometry and notes gathered so far reach the caller along with
// the reason.
PhotoReading refused(PhotoReading reading, const QString &why)
{
    reading.read = false;
    reading.refusal = why;
    return reading;
}

QString tooFewText(int found, bool aboveWater)
{
    return QStringLiteral("Too few markers %1: %2 found, %3 needed in two rows at least %4 mm apart.")
        .arg(aboveWater ? QStringLiteral("above the water") : QStringLiteral("in this photo"))
        .arg(found)
        .arg(MarkersNeeded)
        .arg(int(RowSpanNeededMm));
}

bool enough(const StripFit &fit)
{
    // The small tolerance lets a span computed as 99.9999999 mm count as the 100 mm needed.
    return fit.geometry.valid && fit.markersUsed >= MarkersNeeded && fit.rowSpanMm >= RowSpanNeededMm - 1e-6;
}

// Keeps the markers this gage's layout has; notes the header's shift.
QList<FoundMarker> markersOfLayout(const QList<FoundMarker> &all, const GageMarkerLayout &layout, int &headerShift)
{
    QList<FoundMarker> kept;
    headerShift = 0;
    for (const FoundMarker &m : all) {
        MarkRect rect;
        // A marker is dropped if the layout has no place for it, or if it sits above the header
        // even at its largest shift.
        if (!PlaceOfMarker(layout, m.id, rect) || rect.top > layout.headerTop + HeaderShifts * HeaderShiftStepMm)
            continue;
        // A negative value means the marker carries no shift; if several carry one, the last
        // marker found sets it.
        if (HeaderShiftOfMarker(m.id) >= 0)
            headerShift = HeaderShiftOfMarker(m.id);
        kept.append(m);
    }
    return kept;
}

void markDryness(PhotoReading &reading, const GageMarkerLayout &layout)
{
    for (FoundMarker &m : reading.markers) {
        MarkRect rect;
        // Dry when its bottom edge is at or above the line; a marker the layout cannot place
        // counts as wet.
        m.dry = PlaceOfMarker(layout, m.id, rect) && rect.bottom >= reading.waterY;
    }
}

// The share of the markers that stand whole above the line and in the photo
// that were found there.
double dryFoundShare(const PhotoReading &reading, const GageMarkerLayout &layout, QSize size)
{
    int expected = 0, found = 0;
    for (const GageMarker &g : layout.markers) {
        // Markers within 10 mm (twice the dry margin) of the line are not expected, since the
        // water may reach them.
        if (g.rect.bottom < reading.waterY + 2 * DryMarginMm)
            continue;
        bool inside = true;
        // Only the bottom-left and top-right corners are tested against the photo's bounds.
        for (const QPointF corner : {QPointF(g.rect.left, g.rect.bottom), QPointF(g.rect.right, g.rect.top)}) {
            const QPointF p = reading.geometry.map(corner.x(), corner.y());
            inside = inside && p.x() >= 0 && p.y() >= 0 && p.x() < size.width() && p.y() < size.height();
        }
        if (!inside)
            continue;
        ++expected;
        found += std::any_of(reading.markers.cbegin(), reading.markers.cend(),
                             [&g](const FoundMarker &m) { return m.id == g.id; }) ? 1 : 0;
    }
    // With no marker expected, the share is 1, so the coverage test passes.
    return expected > 0 ? double(found) / expected : 1.0;
}

void setLine(PhotoReading &reading, const GageDesign &gage, const GageMarkerLayout &layout, double y)
{
    reading.waterY = y;
    reading.head = HeadAtMarkedY(gage, layout.slope, y);
    reading.discharge = DischargeAtHead(gage, reading.head);
    // Dryness must follow every change of waterY, or the overlay's colours disagree with the line.
    markDryness(reading, layout);
}

} // namespace

float GageSlopeOf(const GageDesign &gage)
{
    // Only slope choice 1 uses Z; every other choice is laid out vertical.
    return gage.SlopeChoice == 1 ? gage.Z : 0.0f;
}

namespace {

PhotoReading readPhoto(const QString &path, const GageDesign &gage)
{
    PhotoReading reading;
    reading.photo = path;
    const float slope = GageSlopeOf(gage);
    // The layout is checked first, so a gage that cannot be laid out is refused before the file is
    // opened.
    GageMarkerLayout layout = LayOutGageMarkers(gage, slope);
    if (!layout.status)
        return refused(reading, layout.status.message);
    if (!QFileInfo(path).isFile())
        return refused(reading, QStringLiteral("The photo %1 does not exist.").arg(path));
    reading.taken = PhotoTakenTime(path, reading.takenFromExif);
    cv::Mat colour;
    if (!LoadPhoto(path, colour))
        return refused(reading, QStringLiteral("%1 could not be read as a photo (JPEG or PNG).").arg(path));
    reading.photoSize = QSize(colour.cols, colour.rows);
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);

    int headerShift = 0;
    reading.markers = markersOfLayout(DetectMarkers(grey), layout, headerShift);
    if (reading.markers.isEmpty()) {
        // An empty marker list is blamed on blur only when the photo has strip-like contrast but
        // soft edges.
        return refused(reading, PhotoTooBlurred(grey) ? QStringLiteral("The photo is too blurred to read.")
                                                      : QStringLiteral("No gage markers were found in this photo."));
    }
    if (headerShift != 0)
        layout = LayOutGageMarkers(gage, slope, headerShift);
    // A floor far below every marker lets all markers into this first fit.
    StripFit fit = FitStrip(reading.markers, layout, -1e300);
    if (!enough(fit))
        return refused(reading, tooFewText(fit.markersUsed, false));
    reading.geometry = fit.geometry;

    bool qrInView = false;
    reading.qrIdentity = ReadQrIdentity(grey, fit.geometry, layout, qrInView);
    // A QR that decodes to another identity refuses the photo; one that is missing or unread only
    // adds a note.
    if (!reading.qrIdentity.isEmpty() && reading.qrIdentity != layout.identity) {
        return refused(reading, QStringLiteral("This photo shows another gage (its code says %1, the gage file's is %2).")
                                    .arg(reading.qrIdentity, layout.identity));
    }
    if (reading.qrIdentity.isEmpty())
        reading.notes.append(qrInView ? QStringLiteral("The QR code was not read; the markers alone placed the gage.")
                                      : QStringLiteral("The QR code is not in the photo; the markers alone placed the gage."));

    // Markers under the water are seen moved by refraction: find the line
    // with all of them, then fit again on those above it, until it settles.
    WaterLineFinding line = FindWaterLine(colour, fit.geometry, layout);
    // At most three refits, each using only markers 5 mm or more above the last line. The line
    // counts as settled once it moves less than 0.2 mm. If the rounds end unsettled, the last
    // finding stands, and if that found no line the photo is refused below.
    for (int round = 0; round < 3 && line.found; ++round) {
        StripFit dry = FitStrip(reading.markers, layout, line.y + DryMarginMm);
        if (!enough(dry))
            return refused(reading, tooFewText(dry.markersUsed, true));
        fit = dry;
        reading.geometry = fit.geometry;
        const WaterLineFinding again = FindWaterLine(colour, fit.geometry, layout);
        const bool settled = again.found && std::abs(again.y - line.y) < 0.2;
        line = again;
        if (settled)
            break;
    }
    if (!line.found) {
        // A refusal about the whole strip is reported as too few markers above the water, with 0
        // found.
        if (line.refusal.startsWith(QLatin1String("The whole strip")))
            return refused(reading, tooFewText(0, true));
        return refused(reading, line.refusal);
    }
    reading.notes += line.notes;
    setLine(reading, gage, layout, line.y);
    reading.fitErrorMm = fit.rmsMm;
    reading.pixelsPerMm = PixelsPerMm(fit.geometry, layout.width / 2, line.y);
    // Line placement error, fit error and half a pixel of quantisation, all in millimetres, are
    // combined in quadrature. For example, 1.0 mm, 0.5 mm and 2 px/mm give sqrt(1 + 0.25 + 0.0625)
    // ≈ 1.15 mm. The max keeps a zero scale from dividing by zero.
    reading.uncertaintyMm = std::sqrt(line.uncertaintyMm * line.uncertaintyMm + fit.rmsMm * fit.rmsMm
                                      + std::pow(0.5 / std::max(reading.pixelsPerMm, 1e-6), 2));
    // These tests come after setLine, so a refused reading still carries its head, line and
    // dryness for display.
    if (reading.pixelsPerMm < MinPixelsPerMm) {
        return refused(reading, QStringLiteral("The strip is too small in this photo to read: %1 pixels to a millimetre "
                                               "at the water line, %2 needed. Take it from closer.")
                                    .arg(QLocale().toString(reading.pixelsPerMm, 'f', 1),
                                         QLocale().toString(MinPixelsPerMm, 'f', 1)));
    }
    if (dryFoundShare(reading, layout, reading.photoSize) < MinDryFoundShare)
        return refused(reading, QStringLiteral("Most markers above the water line were not found: something may cover "
                                               "the strip."));
    if (reading.uncertaintyMm > MaxUncertaintyMm) {
        return refused(reading, QStringLiteral("The water line cannot be placed closely enough in this photo (within "
                                               "%1 mm).")
                                    .arg(QLocale().toString(reading.uncertaintyMm, 'f', 1)));
    }
    // A head outside the rating still counts as read, with a note and a non-finite discharge.
    if (!std::isfinite(reading.discharge))
        reading.notes.append(QStringLiteral("The head is outside the gage's rating: no discharge."));
    reading.read = true;
    return reading;
}

} // namespace

PhotoReading ReadGagePhoto(const QString &path, const GageDesign &gage, const ReadOptions &options)
{
    PhotoReading reading;
    try {
        reading = readPhoto(path, gage);
    } catch (const cv::Exception &) {
        // A photo the image library chokes on is refused like any unreadable one.
        reading = refused(reading, QStringLiteral("%1 could not be read as a photo (JPEG or PNG).").arg(path));
        // The reading was still default when the exception hit, so the path is set again after the
        // refusal.
        reading.photo = path;
    }
    // Without keepGeometryOnRefusal, a refused reading loses its fit, and no marker is left
    // flagged as used in it.
    if (!reading.read && !options.keepGeometryOnRefusal) {
        reading.geometry = {};
        for (FoundMarker &m : reading.markers)
            m.used = false;
    }
    return reading;
}

PhotoReading WithWaterLineAt(const PhotoReading &reading, const GageDesign &gage, double waterY)
{
    PhotoReading moved = reading;
    // Without a geometry a strip position cannot be drawn, so the copy is refused.
    if (!reading.geometry.valid)
        return refused(moved, QStringLiteral("The strip was not found in this photo, so a line cannot be placed on it."));
    const GageMarkerLayout layout = LayOutGageMarkers(gage, GageSlopeOf(gage));
    if (!layout.status)
        return refused(moved, layout.status.message);
    setLine(moved, gage, layout, waterY);
    moved.movedByHand = true;
    moved.read = true;
    moved.refusal.clear();
    // The user chose the line, so only the marker fit's error is left as its uncertainty.
    moved.uncertaintyMm = moved.fitErrorMm;
    return moved;
}

PhotoReading WithWaterLineThrough(const PhotoReading &reading, const GageDesign &gage, QPointF photoPoint)
{
    // A point that maps to infinity keeps the current line; with no geometry the 0 passed here is
    // refused by WithWaterLineAt anyway.
    const std::optional<QPointF> onStrip = reading.geometry.valid ? reading.geometry.unmap(photoPoint) : std::nullopt;
    if (!onStrip)
        return WithWaterLineAt(reading, gage, reading.geometry.valid ? reading.waterY : 0);
    return WithWaterLineAt(reading, gage, onStrip->y());
}

std::array<QPointF, 2> WaterLineInPhoto(const PhotoReading &reading, const GageMarkerLayout &layout)
{
    // Both ends sit at the line's strip height, at x 0 and at the layout's full width.
    return {reading.geometry.map(0, reading.waterY), reading.geometry.map(layout.width, reading.waterY)};
}
