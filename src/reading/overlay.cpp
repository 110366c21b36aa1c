/*
 * Draws a reading onto its photo and saves the result as a JPEG. Each found marker's quadrilateral
 * is drawn green when dry and orange when wet, then the strip's outline from the sill to the
 * header top, then the water line when a head was read. The photo is loaded through LoadPhoto, so
 * the drawing lands on the same oriented pixels the reader measured. The BGR result is turned to
 * RGB for Qt and written through QSaveFile, so the output file is replaced whole or left as it
 * was.
 */
#include "reading/readingsteps.h"

#include <QFileInfo>
#include <QSaveFile>

#include <QImage>
#include <QImageWriter>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// OpenCV takes colours in blue, green, red order, so each triple here reads backwards from RGB.
const cv::Scalar DryColour(60, 200, 40);    // BGR: green
const cv::Scalar WetColour(0, 140, 255);    // orange
const cv::Scalar StripColour(255, 200, 0);  // light blue
const cv::Scalar LineColour(40, 40, 230);   // red

// A photo point for drawing; a strip point near the camera's horizon maps
// far off, and drawing clips it.
cv::Point toPoint(QPointF p)
{
    // Non-finite coordinates become 0, and the clamp keeps lround and the int conversion from
    // overflowing: a point mapped to 3e9 is drawn at 1000000 and clipped.
    const auto bounded = [](double v) { return std::isfinite(v) ? int(std::lround(std::clamp(v, -1e6, 1e6))) : 0; };
    return {bounded(p.x()), bounded(p.y())};
}

} // namespace

Status WriteOverlay(const PhotoReading &reading, const GageDesign &gage, const QString &outPath)
{
    cv::Mat photo;
    if (!LoadPhoto(reading.photo, photo))
        return Status::failure(QStringLiteral("%1 could not be read as a photo.").arg(reading.photo));
    // Lines thicken with the photo's width: a 4000 px wide photo gets 5 px, and anything under
    // 2400 px stays at 2.
    const int thickness = std::max(2, photo.cols / 800);
    for (const FoundMarker &m : reading.markers) {
        std::vector<cv::Point> quad;
        for (const QPointF &c : m.corners)
            quad.push_back(toPoint(c));
        cv::polylines(photo, quad, true, m.dry ? DryColour : WetColour, thickness, cv::LINE_AA);
    }
    if (reading.geometry.valid) {
        // The strip's width and header top come from the layout, not from the reading; if the gage
        // cannot be laid out, only the markers are drawn.
        const GageMarkerLayout layout = LayOutGageMarkers(gage, GageSlopeOf(gage));
        if (layout.status) {
            const StripToPhoto &g = reading.geometry;
            // Corners in gage millimetres: the sill at y 0 and the header top, across x from 0 to
            // the layout width, in loop order so the polygon closes.
            const std::vector<cv::Point> outline = {toPoint(g.map(0, 0)), toPoint(g.map(layout.width, 0)),
                                                    toPoint(g.map(layout.width, layout.headerTop)),
                                                    toPoint(g.map(0, layout.headerTop))};
            cv::polylines(photo, outline, true, StripColour, thickness, cv::LINE_AA);
            if (reading.read) {
                const std::array<QPointF, 2> ends = WaterLineInPhoto(reading, layout);
                cv::line(photo, toPoint(ends[0]), toPoint(ends[1]), LineColour, thickness, cv::LINE_AA);
            }
        }
    }
    cv::Mat rgb;
    cv::cvtColor(photo, rgb, cv::COLOR_BGR2RGB);
    // QImage wraps rgb's buffer without copying, so rgb must stay alive until the write below is
    // done.
    const QImage image(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888);
    // Written whole or not at all.
    QSaveFile file(outPath);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("%1 could not be written: %2").arg(outPath, file.errorString()));
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image)) {
        // Cancelling makes the later destruction discard the temporary file, so an existing file
        // at outPath stays untouched.
        file.cancelWriting();
        return Status::failure(QStringLiteral("The overlay of %1 could not be made: %2")
                                   .arg(reading.photo, writer.errorString()));
    }
    if (!file.commit())
        return Status::failure(QStringLiteral("%1 could not be written: %2").arg(outPath, file.errorString()));
    return Status::success();
}
