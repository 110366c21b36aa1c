#include "core/gagemarkers.h"

#include "core/ticklayout.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString QrPrefix = QStringLiteral("RHEOMARK:1:");

double alongSlope(float slope)
{
    return std::sqrt(1.0 + double(slope) * double(slope));
}

// The header: a row of two markers inside the scale's width at its foot and
// the QR code above them; the side rows go on up beside it.
MarkRect headerMarkerRect(const GageMarkerLayout &layout, int shift, int side)
{
    const double rowBottom = layout.headerBottom + shift * HeaderShiftStepMm + MarkerSlotMm / 2 - MarkerSizeMm / 2;
    const double left = side == 0 ? layout.scaleLeft + MarkerQuietMm : layout.scaleRight - MarkerQuietMm - MarkerSizeMm;
    return {left, rowBottom, left + MarkerSizeMm, rowBottom + MarkerSizeMm};
}

MarkRect sideMarkerRect(const GageMarkerLayout &layout, int id)
{
    const int row = id / 2;
    const double centre = row * MarkerSlotMm + MarkerSlotMm / 2;
    const double left = id % 2 == 0 ? 0 : layout.width - MarkerSizeMm;
    return {left, centre - MarkerSizeMm / 2, left + MarkerSizeMm, centre + MarkerSizeMm / 2};
}

void addHeader(GageMarkerLayout &layout)
{
    const int k = layout.headerShift;
    const MarkRect left = headerMarkerRect(layout, k, 0);
    layout.markers.append({HeaderMarkerIdBase + 2 * k, left, true});
    layout.markers.append({HeaderMarkerIdBase + 2 * k + 1, headerMarkerRect(layout, k, 1), true});
    const double rowBottom = left.bottom;

    // A version 1 code (21 modules) holds the short alphanumeric text.
    const double side = 21 * QrModuleMm;
    const double quiet = QrQuietModules * QrModuleMm;
    const double centreX = (layout.scaleLeft + layout.scaleRight) / 2;
    const double qrBottom = rowBottom + MarkerSizeMm + quiet;
    layout.qr = {centreX - side / 2, qrBottom, centreX + side / 2, qrBottom + side};
}

} // namespace

const GageMarker *GageMarkerLayout::marker(int id) const
{
    for (const GageMarker &m : markers) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

GageMarkerLayout LayOutGageMarkers(const GageDesign &gage, float slope, int headerShift)
{
    GageMarkerLayout layout;
    layout.headerShift = std::clamp(headerShift, 0, HeaderShifts - 1);
    GageTicks ticks;
    if (Status built = BuildGageTicks(gage, slope, 1.0f, ticks); !built) {
        layout.status = built;
        return layout;
    }
    layout.slope = slope;
    layout.identity = GageIdentity(gage, slope);
    layout.qrText = GageQrText(layout.identity);
    layout.width = 2 * MarkerSizeMm + 2 * ReadingBandMm + MarkedScaleWidthMm;
    layout.scaleLeft = MarkerSizeMm + ReadingBandMm;
    layout.scaleRight = layout.scaleLeft + MarkedScaleWidthMm;
    layout.topTick = 1000.0 * double(ticks.last().Distance);
    layout.headerBottom = std::ceil((layout.topTick + HeaderAboveTopTickMm) / MarkerSlotMm) * MarkerSlotMm;
    layout.headerTop = layout.headerBottom + HeaderHeightMm + layout.headerShift * HeaderShiftStepMm;
    if (layout.headerTop > MaxMarkedStripMm) {
        layout.status = Status::failure(
            QStringLiteral("This gage is too long to be machine-readable: with its header it would be %1 m "
                           "long, and its markers reach %2 m.")
                .arg(QLocale().toString(layout.headerTop / 1000, 'f', 1),
                     QLocale().toString(MaxMarkedStripMm / 1000, 'f', 1)));
        return layout;
    }
    layout.leftBand = {MarkerSizeMm, 0, layout.scaleLeft, layout.headerBottom};
    layout.rightBand = {layout.scaleRight, 0, layout.scaleRight + ReadingBandMm, layout.headerBottom};
    // Side rows up to the header's top, the last one whole below it.
    for (int row = 0; (row + 1) * MarkerSlotMm <= layout.headerTop + 1e-9; ++row) {
        layout.markers.append({2 * row, sideMarkerRect(layout, 2 * row), false});
        layout.markers.append({2 * row + 1, sideMarkerRect(layout, 2 * row + 1), false});
    }
    addHeader(layout);
    return layout;
}

bool PlaceOfMarker(const GageMarkerLayout &layout, int id, MarkRect &rect)
{
    if (id >= 0 && id < SideMarkerIds) {
        rect = sideMarkerRect(layout, id);
        return true;
    }
    const int shift = HeaderShiftOfMarker(id);
    if (shift < 0)
        return false;
    rect = headerMarkerRect(layout, shift, (id - HeaderMarkerIdBase) % 2);
    return true;
}

int HeaderShiftOfMarker(int id)
{
    if (id < HeaderMarkerIdBase || id >= HeaderMarkerIdBase + 2 * HeaderShifts)
        return -1;
    return (id - HeaderMarkerIdBase) / 2;
}

QString GageIdentity(const GageDesign &gage, float slope)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto addFloat = [&hash](float value) {
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&value), sizeof value));
    };
    hash.addData(gage.Hunits.toUtf8());
    hash.addData("\t");
    hash.addData(gage.Qunits.toUtf8());
    hash.addData("\t");
    addFloat(slope);
    for (const RatingRow &row : gage.rating) {
        addFloat(row.h);
        addFloat(row.Q);
    }
    return QString::fromLatin1(hash.result().toHex().left(8)).toUpper();
}

QString GageQrText(const QString &identity)
{
    return QrPrefix + identity;
}

QString IdentityOfQrText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^RHEOMARK:1:([0-9A-F]{8})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

double HeadAtMarkedY(const GageDesign &gage, float slope, double y)
{
    return y / 1000.0 / alongSlope(slope) * double(gage.LF);
}

double MarkedYOfHead(const GageDesign &gage, float slope, double head)
{
    return head / double(gage.LF) * alongSlope(slope) * 1000.0;
}

double DischargeAtHead(const GageDesign &gage, double head)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const RatingTable &table = gage.rating;
    if (table.size() < 2 || !std::isfinite(head) || !(gage.LF > 0))
        return nan;
    const double h = head / double(gage.LF);  // metres, as the rows keep it
    if (!(h >= double(table.first().h) && h <= double(table.last().h)))
        return nan;
    if (gage.ratingSource.kind == RatingSource::Kind::Equation && gage.K1 > 0 && gage.U > 0) {
        const double base = head + double(gage.K2);
        return base > 0 ? double(gage.K1) * std::pow(base, double(gage.U)) : 0.0;
    }
    const auto upper = std::lower_bound(table.cbegin(), table.cend(), h,
                                        [](const RatingRow &row, double value) { return double(row.h) < value; });
    if (double(upper->h) == h)
        return upper->Q;
    const RatingRow &a = *(upper - 1);
    const RatingRow &b = *upper;
    if (a.h > 0 && a.Q > 0 && b.Q > a.Q) {
        const double power = (std::log(double(b.Q)) - std::log(double(a.Q)))
                             / (std::log(double(b.h)) - std::log(double(a.h)));
        return std::exp(std::log(double(a.Q)) + power * (std::log(h) - std::log(double(a.h))));
    }
    return a.Q + (h - a.h) * (double(b.Q) - a.Q) / (double(b.h) - a.h);
}

bool MarkerMeets(const GageMarker &marker, double from, double to)
{
    return marker.rect.bottom - MarkerQuietMm < to && marker.rect.top + MarkerQuietMm > from;
}

QString MarkedPaperTooNarrowText(double printableWidthMm)
{
    return QStringLiteral("A machine-readable gage needs a printable area at least %1 mm wide for its markers; "
                          "this paper gives %2 mm. Choose a wider paper, or print it without markers.")
        .arg(QLocale().toString(std::ceil(MarkedStripMinPrintableWidthMm)),
             QLocale().toString(std::floor(printableWidthMm)));
}
