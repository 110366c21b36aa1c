#include "reading/readingsteps.h"

// zxing-cpp 1.4's Result is taken as the library was built (text() as a wide
// string): its ZX_USE_UTF8 switch changes the class under the library's feet.
#include <ZXing/ReadBarcode.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

constexpr double QrPixelsPerMm = 2;  // six pixels to a 3 mm module

} // namespace

QString ReadQrIdentity(const cv::Mat &grey, const StripToPhoto &geometry, const GageMarkerLayout &layout,
                       bool &inView)
{
    // The code's room with its quiet zone, as this layout's header shift puts it.
    const double quiet = QrQuietModules * QrModuleMm;
    const double left = layout.qr.left - quiet, right = layout.qr.right + quiet;
    const double bottom = layout.qr.bottom - quiet, top = layout.qr.top + quiet;
    inView = true;
    for (const QPointF corner : {QPointF(left, bottom), QPointF(right, bottom), QPointF(right, top), QPointF(left, top)}) {
        const QPointF p = geometry.map(corner.x(), corner.y());
        inView = inView && p.x() >= 0 && p.y() >= 0 && p.x() < grey.cols && p.y() < grey.rows;
    }
    if (!inView)
        return {};
    // Rectified upright: column c, row r stand at (left + c / k, top - r / k).
    const int cols = int(std::ceil((right - left) * QrPixelsPerMm));
    const int rows = int(std::ceil((top - bottom) * QrPixelsPerMm));
    const cv::Matx33d toStrip(1 / QrPixelsPerMm, 0, left, 0, -1 / QrPixelsPerMm, top, 0, 0, 1);
    const cv::Matx33d toPhoto(geometry.h[0], geometry.h[1], geometry.h[2], geometry.h[3], geometry.h[4],
                              geometry.h[5], geometry.h[6], geometry.h[7], geometry.h[8]);
    cv::Mat upright;
    cv::warpPerspective(grey, upright, cv::Mat(toPhoto * toStrip), cv::Size(cols, rows),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(
        ZXing::ImageView(upright.data, upright.cols, upright.rows, ZXing::ImageFormat::Lum, int(upright.step)), hints);
    if (!result.isValid())
        return {};
    return IdentityOfQrText(QString::fromStdWString(result.text()));
}
