#include "reading/readingsteps.h"

#include <QLocale>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

// The water line is looked for along the two plain reading bands beside the
// scale: dry paper above it, water below, darker and bluer or greener.

namespace {

constexpr double StepMm = 0.25;          // along the strip
constexpr double AcrossMm = 0.25;        // across a band
constexpr double BandInsetMm = 1.5;      // kept clear of the markers' and scale's edges
constexpr double WindowMm = 8;           // each side of a candidate line
constexpr double AboveCheckMm = 60;      // dry paper expected this far above the line
constexpr double BelowCheckMm = 30;      // water expected this far below
constexpr double MinContrast = 0.12;     // water at least this much darker (as a share of the paper)
constexpr double MaxWetAbove = 0.10;     // share of rows above the line that may look wet
constexpr double MinWetBelow = 0.70;     // share of rows below that must (glints aside)
constexpr double WaterTint = 0.15;      // (B + G) / 2 - R over the brightness of paper seen through water
constexpr double AllWetShare = 0.9;     // rows that look wet when the whole strip in view is under water
constexpr double SaturatedShare = 0.25;  // a row with this share of clipped samples is glare
constexpr int SaturatedLevel = 252;
constexpr double BrighterThanPaper = 1.08;
constexpr double GlareMarginMm = 5;
constexpr double MaxEdgeWidthMm = 10;    // a softer step than this is blur, not a line
constexpr double SidesMayDifferMm = 4;   // waves along the line
constexpr double MarkerMarginMm = 2;     // paper between markers is read this far from them

struct BandProfile
{
    double yFrom = 0;
    std::vector<double> level;  // mean of the three channels
    std::vector<double> blue;   // (B + G) / 2 - R
    std::vector<char> known;    // every sample of the row is in the photo
    std::vector<char> glare;
    bool inView = false;
    bool clippedPaper = false;  // most of the band is white to the last level
};

struct BandLine
{
    bool found = false;
    bool allWet = false;
    bool glare = false;
    bool clippedPaper = false;
    QString refusal;
    double y = 0;
    double contrast = 0;
    double edgeWidthMm = 0;
};

QString glareText() { return QStringLiteral("Glare on the strip hides where the water line is."); }
QString unclearText() { return QStringLiteral("No clear water line was found on the strip."); }

// Samples a band of the strip along its length; rows that cross a side
// marker of the column [left, right] (with a margin) are left unknown when
// `markers` is given, so that only the paper between them counts.
BandProfile sampleBand(const cv::Mat &colour, const StripToPhoto &geometry, double left, double right, double top,
                       const GageMarkerLayout *markers = nullptr)
{
    BandProfile p;
    const double x0 = left + BandInsetMm, x1 = right - BandInsetMm;
    // Some two dozen samples across are plenty against noise, however wide the band.
    const double across = std::max(AcrossMm, (x1 - x0) / 24);
    const int cols = int(std::floor((x1 - x0) / across)) + 1;
    const int rows = int(std::floor(top / StepMm)) + 1;
    cv::Mat mapX(rows, cols, CV_32F), mapY(rows, cols, CV_32F);
    std::vector<char> inside(size_t(rows), 1);
    const double w = colour.cols - 2, h = colour.rows - 2;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QPointF q = geometry.map(x0 + c * across, r * StepMm);
            const bool in = q.x() >= 1 && q.y() >= 1 && q.x() <= w && q.y() <= h;
            inside[size_t(r)] &= char(in);
            mapX.at<float>(r, c) = in ? float(q.x()) : -10.f;
            mapY.at<float>(r, c) = in ? float(q.y()) : -10.f;
        }
    }
    if (markers) {
        for (const GageMarker &m : markers->markers) {
            if (m.header || m.rect.right < left || m.rect.left > right)
                continue;
            const int from = std::max(0, int(std::floor((m.rect.bottom - MarkerMarginMm) / StepMm)));
            const int to = std::min(rows, int(std::ceil((m.rect.top + MarkerMarginMm) / StepMm)) + 1);
            for (int r = from; r < to; ++r)
                inside[size_t(r)] = 0;
        }
    }
    cv::Mat band;
    cv::remap(colour, band, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    p.level.assign(size_t(rows), 0);
    p.blue.assign(size_t(rows), 0);
    p.known = inside;
    p.glare.assign(size_t(rows), 0);
    int knownRows = 0;
    for (int r = 0; r < rows; ++r) {
        if (!inside[size_t(r)])
            continue;
        ++knownRows;
        double b = 0, g = 0, red = 0;
        int clipped = 0;
        for (int c = 0; c < cols; ++c) {
            const cv::Vec3b v = band.at<cv::Vec3b>(r, c);
            b += v[0];
            g += v[1];
            red += v[2];
            clipped += (v[0] >= SaturatedLevel || v[1] >= SaturatedLevel || v[2] >= SaturatedLevel) ? 1 : 0;
        }
        b /= cols;
        g /= cols;
        red /= cols;
        p.level[size_t(r)] = (b + g + red) / 3;
        p.blue[size_t(r)] = (b + g) / 2 - red;
        p.glare[size_t(r)] = clipped >= std::max(1.0, SaturatedShare * cols);
    }
    p.inView = knownRows * StepMm >= 4 * WindowMm;
    return p;
}

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    auto at = values.begin() + std::ptrdiff_t(q * double(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Widens each run of glare rows by half its length, at least GlareMarginMm:
// the soft rim of a hot spot lightens the water below it until it looks dry.
void widenGlare(std::vector<char> &glare)
{
    const int n = int(glare.size());
    std::vector<char> wide(glare);
    for (int i = 0; i < n;) {
        if (!glare[size_t(i)]) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && glare[size_t(j)])
            ++j;
        const int margin = std::max(int(GlareMarginMm / StepMm), (j - i) / 2);
        for (int k = std::max(0, i - margin); k < std::min(n, j + margin); ++k)
            wide[size_t(k)] = 1;
        i = j;
    }
    glare.swap(wide);
}

// A photo exposed so bright that the paper itself clips has clipped rows
// everywhere above the water: that is the paper's level, not glare. Glare on
// such paper cannot be told from it, so a line is then read only where both
// sides of the strip agree.
void unmarkClippedPaper(BandProfile &p)
{
    int known = 0, clipped = 0;
    for (size_t i = 0; i < p.known.size(); ++i) {
        known += p.known[i] ? 1 : 0;
        clipped += p.known[i] && p.glare[i] ? 1 : 0;
    }
    if (known > 0 && clipped * 2 > known) {
        std::fill(p.glare.begin(), p.glare.end(), 0);
        p.clippedPaper = true;
    }
}

BandLine findInBand(BandProfile &p)
{
    BandLine line;
    unmarkClippedPaper(p);
    line.clippedPaper = p.clippedPaper;
    const int n = int(p.level.size());
    std::vector<double> clear;
    for (int i = 0; i < n; ++i) {
        if (p.known[size_t(i)] && !p.glare[size_t(i)])
            clear.push_back(p.level[size_t(i)]);
    }
    const double paper = quantile(clear, 0.85);
    if (clear.size() < size_t(2 * WindowMm / StepMm) || paper < 10) {
        line.refusal = unclearText();
        return line;
    }
    for (int i = 0; i < n; ++i)
        p.glare[size_t(i)] |= char(p.known[size_t(i)] && p.level[size_t(i)] > BrighterThanPaper * paper);
    widenGlare(p.glare);
    std::vector<double> paperBlue;
    for (int i = 0; i < n; ++i) {
        if (p.known[size_t(i)] && !p.glare[size_t(i)] && p.level[size_t(i)] > 0.92 * paper)
            paperBlue.push_back(p.blue[size_t(i)]);
    }
    const double blue0 = quantile(paperBlue, 0.5);
    const bool anyGlare = std::any_of(p.glare.begin(), p.glare.end(), [](char g) { return g != 0; });

    // How wet each row looks: 0 on dry paper, the water's darkening below.
    std::vector<double> wet(size_t(n), 0);
    std::vector<char> usable(size_t(n), 0);
    std::vector<double> sum(size_t(n) + 1, 0);
    std::vector<int> count(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        usable[size_t(i)] = p.known[size_t(i)] && !p.glare[size_t(i)];
        wet[size_t(i)] = (paper - p.level[size_t(i)]) / paper + std::max(0.0, p.blue[size_t(i)] - blue0) / paper;
        sum[size_t(i) + 1] = sum[size_t(i)] + (usable[size_t(i)] ? wet[size_t(i)] : 0);
        count[size_t(i) + 1] = count[size_t(i)] + (usable[size_t(i)] ? 1 : 0);
    }
    const auto mean = [&](int from, int to, int &rows) {
        from = std::clamp(from, 0, n);
        to = std::clamp(to, 0, n);
        rows = count[size_t(to)] - count[size_t(from)];
        return rows > 0 ? (sum[size_t(to)] - sum[size_t(from)]) / rows : 0.0;
    };
    const int window = int(WindowMm / StepMm);
    int best = -1;
    double bestContrast = 0, bestBelow = 0, bestAbove = 0;
    for (int i = 1; i < n; ++i) {
        int below = 0, above = 0;
        const double wetBelow = mean(i - window, i, below);
        const double wetAbove = mean(i, i + window, above);
        if (below < window / 2 || above < window / 2)
            continue;
        if (wetBelow - wetAbove > bestContrast) {
            bestContrast = wetBelow - wetAbove;
            best = i;
            bestBelow = wetBelow;
            bestAbove = wetAbove;
        }
    }
    int wetRows = 0, rows = 0;
    for (int i = 0; i < n; ++i) {
        rows += usable[size_t(i)] ? 1 : 0;
        // Against the paper's own brightness a strip wholly under water looks
        // dry; its tint still tells.
        const double tint = p.blue[size_t(i)] / std::max(1.0, p.level[size_t(i)]);
        wetRows += usable[size_t(i)] && (wet[size_t(i)] > MinContrast || tint > WaterTint) ? 1 : 0;
    }
    if (best < 0 || bestContrast < MinContrast) {
        line.allWet = !anyGlare && rows > 0 && wetRows >= AllWetShare * rows;
        line.glare = anyGlare;
        line.refusal = anyGlare ? glareText() : unclearText();
        return line;
    }
    const double split = (bestBelow + bestAbove) / 2;
    const auto shareWet = [&](int from, int to) {
        int all = 0, wetRows = 0;
        for (int i = std::max(0, from); i < std::min(n, to); ++i) {
            if (!usable[size_t(i)])
                continue;
            ++all;
            wetRows += wet[size_t(i)] > split ? 1 : 0;
        }
        return all > 0 ? double(wetRows) / all : 0.0;
    };
    const bool glareNear = std::any_of(p.glare.begin() + std::max(0, best - 3 * window / 2),
                                       p.glare.begin() + std::min(n, best + 2 * window),
                                       [](char g) { return g != 0; });
    if (glareNear) {
        line.glare = true;
        line.refusal = glareText();
        return line;
    }
    if (shareWet(best, best + int(AboveCheckMm / StepMm)) > MaxWetAbove
        || shareWet(best - int(BelowCheckMm / StepMm), best) < MinWetBelow) {
        line.refusal = anyGlare ? glareText() : unclearText();
        line.glare = anyGlare;
        return line;
    }

    // The steepest point of the step, on a 1 mm smoothing, to a fraction of a sample.
    const int half = int(0.5 / StepMm);
    std::vector<double> smooth(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        int r = 0;
        smooth[size_t(i)] = mean(i - half, i + half + 1, r);
    }
    int steepest = -1;
    double slope = 0;
    const auto slopeAt = [&](int i) { return (smooth[size_t(i - half)] - smooth[size_t(i + half)]) / (2 * half * StepMm); };
    for (int i = std::max(2 * half, best - window / 2); i < std::min(n - 2 * half, best + window / 2); ++i) {
        if (usable[size_t(i - half)] && usable[size_t(i + half)] && slopeAt(i) > slope) {
            slope = slopeAt(i);
            steepest = i;
        }
    }
    if (steepest < 0) {
        line.refusal = unclearText();
        return line;
    }
    double offset = 0;
    if (steepest > 2 * half && steepest + 1 < n - 2 * half) {
        const double a = slopeAt(steepest - 1), b = slope, c = slopeAt(steepest + 1);
        const double curve = a - 2 * b + c;
        if (curve < 0)
            offset = std::clamp(0.5 * (a - c) / curve, -0.5, 0.5);
    }
    line.found = true;
    line.y = p.yFrom + (steepest + offset) * StepMm;
    line.contrast = bestContrast;
    line.edgeWidthMm = bestContrast / slope;
    return line;
}

} // namespace

WaterLineFinding FindWaterLine(const cv::Mat &colour, const StripToPhoto &geometry, const GageMarkerLayout &layout)
{
    WaterLineFinding finding;
    BandProfile left = sampleBand(colour, geometry, layout.leftBand.left, layout.leftBand.right, layout.headerBottom);
    BandProfile right = sampleBand(colour, geometry, layout.rightBand.left, layout.rightBand.right,
                                   layout.headerBottom);
    QList<BandLine> lines;
    for (BandProfile *band : {&left, &right}) {
        if (band->inView)
            lines.append(findInBand(*band));
    }
    if (lines.isEmpty()) {
        finding.refusal = QStringLiteral("The strip's plain bands beside the scale are not in view.");
        return finding;
    }
    const bool allWet = std::all_of(lines.cbegin(), lines.cend(), [](const BandLine &l) { return l.allWet; });
    if (allWet) {
        finding.refusal = QStringLiteral("The whole strip in view is under water.");
        return finding;
    }
    QList<BandLine> found;
    for (const BandLine &l : lines) {
        if (l.found)
            found.append(l);
    }
    if (found.isEmpty()) {
        finding.refusal = lines.first().refusal;
        for (const BandLine &l : lines) {
            if (l.glare)
                finding.refusal = l.refusal;
        }
        return finding;
    }
    const bool clippedPaper = std::any_of(lines.cbegin(), lines.cend(), [](const BandLine &l) { return l.clippedPaper; });
    if (clippedPaper && found.size() < 2) {
        finding.refusal = QStringLiteral("The paper is overexposed (white to the last level), so glare on it cannot be "
                                         "told apart, and only one side of the strip shows the water line.");
        return finding;
    }
    if (clippedPaper)
        finding.notes.append(QStringLiteral("The paper is overexposed, so glare on it could not be looked for: "
                                            "check the line."));
    if (found.size() < lines.size()) {
        const BandLine &missing = lines.first().found ? lines.last() : lines.first();
        if (!missing.glare) {
            finding.refusal = missing.refusal;
            return finding;
        }
        finding.notes.append(QStringLiteral("Glare hides the water line on one side of the strip; it was read on the other."));
    }
    if (lines.size() == 1)
        finding.notes.append(QStringLiteral("Only one side of the strip is in view."));
    double y = 0, edge = 0;
    for (const BandLine &l : found) {
        y += l.y / found.size();
        edge = std::max(edge, l.edgeWidthMm);
    }
    const double sides = found.size() == 2 ? std::abs(found[0].y - found[1].y) : 0;
    if (sides > SidesMayDifferMm) {
        finding.refusal = QStringLiteral("The two sides of the strip disagree on the water line by %1 mm.")
                              .arg(QLocale().toString(sides, 'f', 0));
        return finding;
    }
    // Where the line crosses the paper between two markers of a column, that
    // paper reads it too: more places along a wavy line, a truer mean.
    for (const double columnLeft : {0.0, layout.width - MarkerSizeMm}) {
        BandProfile gap = sampleBand(colour, geometry, columnLeft, columnLeft + MarkerSizeMm, layout.headerBottom,
                                     &layout);
        if (!gap.inView)
            continue;
        const BandLine l = findInBand(gap);
        if (l.found && std::abs(l.y - y) <= SidesMayDifferMm && l.edgeWidthMm <= MaxEdgeWidthMm)
            found.append(l);
    }
    double low = found.first().y, high = low;
    y = 0;
    for (const BandLine &l : found) {
        y += l.y / found.size();
        low = std::min(low, l.y);
        high = std::max(high, l.y);
    }
    const double spread = high - low;
    if (edge > MaxEdgeWidthMm) {
        finding.refusal = QStringLiteral("The photo is too blurred to read.");
        return finding;
    }
    finding.found = true;
    finding.y = y;
    finding.edgeWidthMm = edge;
    finding.uncertaintyMm = std::sqrt(spread * spread / 4 + StepMm * StepMm + (0.1 * edge) * (0.1 * edge)
                                      + (found.size() == 1 ? 1.0 : 0.0));
    return finding;
}
