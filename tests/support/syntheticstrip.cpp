// The strip of a synthetic photo: paper, markers, QR code, ticks and labels,
// drawn upright in gage millimetres (row 0 at the top of the strip).

#include "support/syntheticstrip.h"

#include "core/ticklayout.h"

#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>
#include <qrencode.h>

#include <cmath>

namespace {

// The dark grey of every mark; drawMarkers writes the same 30, 30, 30 by hand, so markers, QR
// cells, ticks and labels share one ink.
const cv::Scalar Ink(30, 30, 30);

// Rounds the top-left corner and the size separately; a MarkRect's top is its larger y, so b.y -
// a.y, the pixel height, comes out positive.
cv::Rect pixelsOf(const StripTexture &t, const MarkRect &r)
{
    const cv::Point2d a = t.pixelOf(r.left, r.top);
    const cv::Point2d b = t.pixelOf(r.right, r.bottom);
    return {int(std::lround(a.x)), int(std::lround(a.y)), int(std::lround(b.x - a.x)), int(std::lround(b.y - a.y))};
}

void drawMarkers(StripTexture &t, const GageMarkerLayout &layout)
{
    const cv::Ptr<cv::aruco::Dictionary> dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_1000);
    for (const GageMarker &m : layout.markers) {
        const cv::Rect box = pixelsOf(t, m.rect);
        cv::Mat marker;
        // Rendered square at the box's width with a one-bit border; the loops below clip to the
        // smaller of marker and box, so a box taller or shorter than it is wide is never overrun.
        cv::aruco::drawMarker(dictionary, m.id, box.width, marker, 1);
        cv::Mat colour;
        cv::cvtColor(marker, colour, cv::COLOR_GRAY2BGR);
        // Black prints as dark grey ink, white stays paper.
        cv::Mat paper = t.image(box);
        for (int r = 0; r < colour.rows && r < paper.rows; ++r) {
            for (int c = 0; c < colour.cols && c < paper.cols; ++c) {
                if (marker.at<uchar>(r, c) < 128)
                    paper.at<cv::Vec3b>(r, c) = cv::Vec3b(30, 30, 30);
            }
        }
    }
}

void drawQr(StripTexture &t, const GageMarkerLayout &layout)
{
    // Version 1 is only the smallest allowed and libqrencode grows it as the text needs; on
    // failure nothing is drawn and the strip carries no code.
    QRcode *code = QRcode_encodeString(layout.qrText.toLatin1().constData(), 1, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return;
    // Millimetres per module: the QR box's width spread over the code's width in modules.
    const double module = layout.qr.width() / code->width;
    for (int r = 0; r < code->width; ++r) {
        for (int c = 0; c < code->width; ++c) {
            // libqrencode sets bit 0 of a module when it is dark.
            if (!(code->data[r * code->width + c] & 1))
                continue;
            // Rows run down from the box's top because gage y grows upward: row 0 spans qr.top -
            // module to qr.top.
            const MarkRect cell{layout.qr.left + c * module, layout.qr.top - (r + 1) * module,
                                layout.qr.left + (c + 1) * module, layout.qr.top - r * module};
            cv::rectangle(t.image, pixelsOf(t, cell), Ink, cv::FILLED);
        }
    }
    QRcode_free(code);
}

void drawScale(StripTexture &t, const GageDesign &gage, const GageMarkerLayout &layout)
{
    GageTicks ticks;
    // When the ticks cannot be built the whole scale, spine included, is left off.
    if (!BuildGageTicks(gage, layout.slope, 1.0f, ticks))
        return;
    // Half a millimetre of line, rounded up to whole pixels: 2 px at 4 px/mm.
    const double thick = 0.5 * t.pixelsPerMm;
    cv::line(t.image, t.pixelOf(layout.scaleLeft + 1, 0), t.pixelOf(layout.scaleLeft + 1, layout.topTick), Ink,
             int(std::ceil(thick)));
    for (int i = 0; i < ticks.size(); ++i) {
        // Tick distances are metres along the strip: 0.005 becomes 5 mm.
        const double y = 1000.0 * double(ticks[i].Distance);
        // TickKindOf takes a 1-based tick number, hence i + 1.
        const TickKind kind = TickKindOf(i + 1, gage.LabeledTickInterval, gage.FirstLabelOffset, TickSurface::Paper);
        const double length = kind == TickKind::Labelled ? 30 : kind == TickKind::Mid ? 20 : 12;
        cv::line(t.image, t.pixelOf(layout.scaleLeft + 1, y), t.pixelOf(layout.scaleLeft + 1 + length, y), Ink,
                 int(std::ceil(thick)));
        if (kind == TickKind::Labelled) {
            // The longest tick ends at scaleLeft + 31, so the label starts 5 mm beyond it, its
            // baseline 3 mm under its tick.
            cv::putText(t.image, ticks[i].Label.toStdString(), t.pixelOf(layout.scaleLeft + 36, y - 3),
                        cv::FONT_HERSHEY_SIMPLEX, 0.25 * t.pixelsPerMm, Ink, int(std::ceil(thick)), cv::LINE_AA);
        }
    }
    // A note in the scale's room near the sill, as the printed gage carries.
    cv::putText(t.image, "SILL", t.pixelOf(layout.scaleLeft + 40, 4), cv::FONT_HERSHEY_SIMPLEX,
                0.15 * t.pixelsPerMm, Ink, int(std::ceil(thick)), cv::LINE_AA);
}

} // namespace

cv::Point2d StripTexture::pixelOf(double x, double y) const
{
    // Strip y grows up while image rows grow down, so (left, top) maps to pixel (0, 0); at 4 px/mm
    // a point 10 mm right of left and 5 mm below top maps to (40, 20).
    return {(x - left) * pixelsPerMm, (top - y) * pixelsPerMm};
}

StripTexture DrawStrip(const GageDesign &gage, const GageMarkerLayout &layout, double pixelsPerMm, cv::RNG &rng)
{
    StripTexture t;
    t.pixelsPerMm = pixelsPerMm;
    // 3 mm of paper beyond each marker's quiet zone, and 40 mm below the sill for the water to
    // cover.
    t.left = -MarkerQuietMm - 3;
    t.right = layout.width + MarkerQuietMm + 3;
    t.bottom = -40;
    t.top = layout.headerTop + MarkerQuietMm + 3;
    // Image size from the millimetres covered, rounded to whole pixels.
    const int cols = int(std::lround((t.right - t.left) * pixelsPerMm));
    const int rows = int(std::lround((t.top - t.bottom) * pixelsPerMm));
    // Matte paper: a touch warm, with the faint mottle of its fibres.
    t.image = cv::Mat(rows, cols, CV_8UC3, cv::Scalar(230, 236, 238));
    cv::Mat mottle(rows, cols, CV_8UC1), mottleColour;
    // Grey levels 0 to 7 from the caller's generator: the same seed gives the same paper, and
    // every later draw from rng depends on this one.
    rng.fill(mottle, cv::RNG::UNIFORM, 0, 8);
    cv::cvtColor(mottle, mottleColour, cv::COLOR_GRAY2BGR);
    // Saturating 8-bit subtraction, so the paper only ever darkens slightly.
    t.image -= mottleColour;
    // Marks go over the mottled paper: QR cells and ticks cover it, markers only where their cells
    // are dark.
    drawMarkers(t, layout);
    drawQr(t, layout);
    drawScale(t, gage, layout);
    return t;
}
