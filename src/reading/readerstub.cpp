// TEMPORARY: stands in for the photo reader until it is merged, so that the
// command line and the window build. Delete this file (and its line in
// CMakeLists.txt) when the reader lands.
//
// It reads no photo. A file that does not exist is refused as one that cannot
// be opened; any other is refused with a fixed geometry of 1 px per gage mm on
// a 200 × 2000 px photo, so the window's hand placement can be exercised.
#include "reading/photoreading.h"

#include <QFileInfo>

#include <cmath>

namespace {

constexpr double StubPhotoHeight = 2000;

PhotoReading stubReading(const QString &path)
{
    PhotoReading reading;
    reading.photo = path;
    const QFileInfo info(path);
    if (!info.isFile()) {
        reading.refusal = QStringLiteral("The photo cannot be opened.");
        return reading;
    }
    reading.photoSize = QSize(200, int(StubPhotoHeight));
    reading.taken = info.lastModified();
    reading.takenFromExif = false;
    reading.refusal = QStringLiteral("No photo reader is built in yet.");
    reading.geometry.h = {1, 0, 0, 0, -1, StubPhotoHeight, 0, 0, 1};
    reading.geometry.valid = true;
    return reading;
}

} // namespace

PhotoReading ReadGagePhoto(const QString &path, const GageDesign &, const ReadOptions &)
{
    return stubReading(path);
}

PhotoReading WithWaterLineAt(const PhotoReading &reading, const GageDesign &gage, double waterY)
{
    PhotoReading placed = reading;
    if (!reading.geometry.valid)
        return placed;
    const float slope = GageSlopeOf(gage);
    placed.waterY = waterY;
    placed.head = HeadAtMarkedY(gage, slope, waterY);
    placed.discharge = DischargeAtHead(gage, placed.head);
    placed.read = true;
    placed.refusal.clear();
    placed.movedByHand = true;
    placed.uncertaintyMm = 0;
    return placed;
}

PhotoReading WithWaterLineThrough(const PhotoReading &reading, const GageDesign &gage, QPointF photoPoint)
{
    const std::optional<QPointF> strip = reading.geometry.unmap(photoPoint);
    if (!reading.geometry.valid || !strip)
        return reading;
    return WithWaterLineAt(reading, gage, strip->y());
}

std::array<QPointF, 2> WaterLineInPhoto(const PhotoReading &reading, const GageMarkerLayout &layout)
{
    return {reading.geometry.map(0, reading.waterY), reading.geometry.map(layout.width, reading.waterY)};
}

Status WriteOverlay(const PhotoReading &reading, const GageDesign &, const QString &outPath)
{
    Q_UNUSED(reading);
    return Status::failure(QStringLiteral("No overlay can be drawn yet: %1").arg(outPath));
}

float GageSlopeOf(const GageDesign &gage)
{
    return gage.SlopeChoice ? float(gage.Z) : 0.0f;
}
