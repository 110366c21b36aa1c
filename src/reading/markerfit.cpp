/*
 * Finds 4x4 ArUco markers in a greyscale photo and fits the photo to the printed strip layout.
 * DetectMarkers searches a half-size copy of a large photo first, refining the found corners on
 * the full photo, and falls back to a full-size search when too few markers turn up. FitStrip
 * pairs each usable marker's four photo corners with its printed rectangle in millimetres, fits a
 * homography from strip to photo with RANSAC, and flags the markers whose corners all fit. It then
 * reports the vertical span of the used marker rows and the RMS corner error in millimetres.
 * PixelsPerMm measures the local photo scale of that homography.
 */
#include "reading/readingsteps.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core/version.hpp>
#include <opencv2/imgproc.hpp>
#if CV_VERSION_MAJOR > 4 || (CV_VERSION_MAJOR == 4 && CV_VERSION_MINOR >= 7)
#include <opencv2/objdetect/aruco_detector.hpp>
// The detector class is used from OpenCV 4.7 on; older builds take the free-function API. This
// macro selects the branch in detectWithLibrary.
#define RHEOMARK_ARUCO_DETECTOR 1
#else
#include <opencv2/aruco.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Small markers in a 12 MP frame are missed at the detector's default
// smallest perimeter, 0.03 of the frame's larger side (OpenCV 4.6 reference,
// cv::aruco::DetectorParameters); 0.008 lets a 25 mm marker at 1 px/mm in.
constexpr double MinMarkerPerimeterRate = 0.008;
// Above this many pixels the markers are looked for on a half-size copy
// first, and found again at full size only when too few turn up.
constexpr int HalfSizeAbovePixels = 6'000'000;
// On a half-size search, six or more markers end the search without a full-size pass.
constexpr int EnoughOnHalfSize = 6;

// Both API branches set the same two parameters, and refine chooses subpixel corner refinement.
// The found corners and ids are written to the output vectors.
void detectWithLibrary(const cv::Mat &grey, double perimeterRate, bool refine,
                       std::vector<std::vector<cv::Point2f>> &corners, std::vector<int> &ids)
{
#ifdef RHEOMARK_ARUCO_DETECTOR
    cv::aruco::DetectorParameters parameters;
    parameters.minMarkerPerimeterRate = perimeterRate;
    parameters.cornerRefinementMethod = refine ? cv::aruco::CORNER_REFINE_SUBPIX : cv::aruco::CORNER_REFINE_NONE;
    const cv::aruco::ArucoDetector detector(cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_1000),
                                            parameters);
    detector.detectMarkers(grey, corners, ids);
#else
    const cv::Ptr<cv::aruco::DetectorParameters> parameters = cv::aruco::DetectorParameters::create();
    parameters->minMarkerPerimeterRate = perimeterRate;
    parameters->cornerRefinementMethod = refine ? cv::aruco::CORNER_REFINE_SUBPIX : cv::aruco::CORNER_REFINE_NONE;
    cv::aruco::detectMarkers(grey, cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_1000), corners, ids,
                             parameters);
#endif
}

// Each detection is taken to have four corners; both callers pass a scale of 1.0, because
// half-size corners are rescaled in refineCorners.
QList<FoundMarker> toFound(const std::vector<std::vector<cv::Point2f>> &corners, const std::vector<int> &ids,
                           double scale)
{
    QList<FoundMarker> found;
    for (size_t i = 0; i < ids.size(); ++i) {
        FoundMarker marker;
        marker.id = ids[i];
        for (int c = 0; c < 4; ++c)
            marker.corners[c] = QPointF(corners[i][c].x * scale, corners[i][c].y * scale);
        found.append(marker);
    }
    return found;
}

// Corners found on a half-size copy, refined on the full photo.
void refineCorners(const cv::Mat &grey, std::vector<std::vector<cv::Point2f>> &corners)
{
    // Maps pixel-centre coordinates from the half copy to full size, e.g. (10, 20) becomes (10.5 ×
    // 2 − 0.5, 20.5 × 2 − 0.5) = (20.5, 40.5).
    std::vector<cv::Point2f> all;
    for (auto &quad : corners) {
        for (cv::Point2f &p : quad)
            all.push_back((p + cv::Point2f(0.5f, 0.5f)) * 2.0f - cv::Point2f(0.5f, 0.5f));
    }
    if (all.empty())
        return;
    // A 5 × 5 half-window gives an 11 × 11 search area; each corner stops after 30 iterations or
    // once it moves less than 0.01 px.
    cv::cornerSubPix(grey, all, cv::Size(5, 5), cv::Size(-1, -1),
                     cv::TermCriteria(cv::TermCriteria::MAX_ITER | cv::TermCriteria::EPS, 30, 0.01));
    // The refined points go back in the same order they were gathered in.
    size_t k = 0;
    for (auto &quad : corners) {
        for (cv::Point2f &p : quad)
            p = all[k++];
    }
}

// Mean length of the four edges in pixels; a square marker of side 40 px gives 40.
double side(const FoundMarker &m)
{
    double sum = 0;
    for (int c = 0; c < 4; ++c) {
        const QPointF d = m.corners[(c + 1) % 4] - m.corners[c];
        sum += std::hypot(d.x(), d.y());
    }
    return sum / 4;
}

} // namespace

QList<FoundMarker> DetectMarkers(const cv::Mat &grey)
{
    std::vector<std::vector<cv::Point2f>> corners;
    std::vector<int> ids;
    // A 4000 × 3000 photo has 12,000,000 pixels and is searched at half size first.
    if (grey.total() > size_t(HalfSizeAbovePixels)) {
        cv::Mat half;
        cv::resize(grey, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        // Halving the photo halves both the perimeters and the larger side, so the ratio is
        // unchanged; the doubled rate admits only markers twice as large, in that ratio, as the
        // full-size pass accepts.
        detectWithLibrary(half, 2 * MinMarkerPerimeterRate, false, corners, ids);
        // With fewer markers than this, the half-size results are dropped and the full photo is
        // searched with subpixel refinement.
        if (ids.size() >= size_t(EnoughOnHalfSize)) {
            refineCorners(grey, corners);
            return toFound(corners, ids, 1.0);
        }
        corners.clear();
        ids.clear();
    }
    detectWithLibrary(grey, MinMarkerPerimeterRate, true, corners, ids);
    return toFound(corners, ids, 1.0);
}

// Maps two strip points 1 mm apart along y, so their distance in the photo is the local scale in
// pixels per millimetre.
double PixelsPerMm(const StripToPhoto &geometry, double x, double y)
{
    const QPointF a = geometry.map(x, y - 0.5);
    const QPointF b = geometry.map(x, y + 0.5);
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// Returns a default StripFit when fewer than two markers qualify or no homography is found. Every
// marker's used flag is reset, and set again only for markers that fit.
StripFit FitStrip(QList<FoundMarker> &markers, const GageMarkerLayout &layout, double lowestBottomMm)
{
    StripFit fit;
    std::vector<cv::Point2f> strip, photo;
    QList<int> taken;
    std::vector<double> sides;
    for (int i = 0; i < markers.size(); ++i) {
        FoundMarker &m = markers[i];
        m.used = false;
        MarkRect rect;
        // Skipped: markers with no known place, markers whose top lies above the header, and
        // markers whose bottom lies below lowestBottomMm.
        if (!PlaceOfMarker(layout, m.id, rect) || rect.top > layout.headerTop + 1e-6 || rect.bottom < lowestBottomMm)
            continue;
        // Corners clockwise from the printed top-left; y grows up the strip.
        const cv::Point2f placed[4] = {{float(rect.left), float(rect.top)}, {float(rect.right), float(rect.top)},
                                       {float(rect.right), float(rect.bottom)},
                                       {float(rect.left), float(rect.bottom)}};
        for (int c = 0; c < 4; ++c) {
            strip.push_back(placed[c]);
            photo.emplace_back(float(m.corners[c].x()), float(m.corners[c].y()));
        }
        taken.append(i);
        sides.push_back(side(m));
    }
    // Two markers give eight point pairs, above the four a homography needs.
    if (taken.size() < 2)
        return fit;
    // nth_element only partly reorders sides; only the median is read after it.
    std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(sides.size() / 2), sides.end());
    // A tenth of a cell of the typical marker: a wrong identity or a marker
    // moved by refraction falls out, a good corner stays in.
    const double threshold = std::max(1.5, sides[sides.size() / 2] / MarkerCells * 0.25);
    cv::Mat inliers;
    // The inlier mask holds one byte per point pair, in the same order as strip, four per entry of
    // taken.
    const cv::Mat h = cv::findHomography(strip, photo, cv::RANSAC, threshold, inliers, 4000, 0.999);
    if (h.empty())
        return fit;
    // The 3 × 3 matrix is copied in row-major order.
    for (int i = 0; i < 9; ++i)
        fit.geometry.h[size_t(i)] = h.at<double>(i / 3, i % 3);
    fit.geometry.valid = true;

    double low = 1e300, high = -1e300, squares = 0;
    int corners = 0;
    for (int k = 0; k < taken.size(); ++k) {
        // A marker counts only when all four of its corners are inliers.
        bool all = true;
        for (int c = 0; c < 4; ++c)
            all = all && inliers.at<uchar>(4 * k + c) != 0;
        if (!all)
            continue;
        FoundMarker &m = markers[taken[k]];
        m.used = true;
        ++fit.markersUsed;
        MarkRect rect;
        // The lookup succeeded in the first loop for every taken marker, so rect is filled.
        PlaceOfMarker(layout, m.id, rect);
        // The span uses the centre height of each used marker, so rowSpanMm is the distance
        // between the lowest and the highest used marker centres.
        low = std::min(low, (rect.bottom + rect.top) / 2);
        high = std::max(high, (rect.bottom + rect.top) / 2);
        for (int c = 0; c < 4; ++c) {
            const cv::Point2f s = strip[size_t(4 * k + c)];
            const QPointF p = fit.geometry.map(s.x, s.y);
            const double scale = PixelsPerMm(fit.geometry, s.x, s.y);
            // The pixel error is divided by the local pixels per millimetre to give millimetres;
            // the 1e-9 floor avoids a division by zero.
            const double e = std::hypot(p.x() - m.corners[c].x(), p.y() - m.corners[c].y()) / std::max(scale, 1e-9);
            squares += e * e;
            ++corners;
        }
    }
    // Both results stay 0 when no marker had all its corners in.
    fit.rowSpanMm = fit.markersUsed > 0 ? high - low : 0;
    fit.rmsMm = corners > 0 ? std::sqrt(squares / corners) : 0;
    return fit;
}
