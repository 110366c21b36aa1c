#include "reading/readingsteps.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTimeZone>

#include <libexif/exif-data.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace {

constexpr int PhotoAllocationLimitMb = 1024;

} // namespace

bool LoadPhoto(const QString &path, cv::Mat &colour)
{
    // Qt reads the file (any file name the user has works) and turns it as
    // its EXIF orientation says, as a phone shows its photo. Phones of 100 MP
    // and more make photos past Qt's usual limit of 256 MB.
    if (QImageReader::allocationLimit() < PhotoAllocationLimitMb)
        QImageReader::setAllocationLimit(PhotoAllocationLimitMb);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB888);
    if (image.isNull())
        return false;
    const cv::Mat rgb(image.height(), image.width(), CV_8UC3, const_cast<uchar *>(image.constBits()),
                      size_t(image.bytesPerLine()));
    try {
        cv::cvtColor(rgb, colour, cv::COLOR_RGB2BGR);
    } catch (const cv::Exception &) {
        colour.release();
    }
    return !colour.empty();
}

namespace {

// The steepest edges of a quarter-size photo against its contrast, below which
// it is too soft to read: a step blurred by 6 full-size pixels rises at about
// 0.27 of its contrast per quarter-size pixel, a sharp one at 0.5 or more.
constexpr double MinEdgeSteepness = 0.33;
// Paper against ink (grey levels between the 1st and 99th percentiles); a
// bare wall stays well under it.
constexpr double MinStripContrast = 100;

QString exifText(ExifData *data, ExifTag tag)
{
    ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], tag);
    if (!entry)
        entry = exif_data_get_entry(data, tag);
    if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data || entry->size == 0)
        return {};
    return QString::fromLatin1(reinterpret_cast<const char *>(entry->data),
                               int(qstrnlen(reinterpret_cast<const char *>(entry->data), entry->size)))
        .trimmed();
}

// "2024:05:17 14:03:22" and, where the camera wrote one, "+02:00".
QDateTime exifTime(const QString &stamp, const QString &offset)
{
    QDateTime time = QDateTime::fromString(stamp, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!time.isValid())
        return {};
    static const QRegularExpression offsetPattern(QStringLiteral("^([+-])(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch match = offsetPattern.match(offset);
    if (match.hasMatch()) {
        const int seconds = (match.captured(2).toInt() * 60 + match.captured(3).toInt()) * 60;
        time.setTimeZone(QTimeZone(match.captured(1) == QLatin1String("-") ? -seconds : seconds));
    }
    return time;
}

} // namespace

QDateTime PhotoTakenTime(const QString &path, bool &fromExif)
{
    fromExif = false;
    if (ExifData *data = exif_data_new_from_file(QFile::encodeName(path).constData())) {
        const QDateTime time = exifTime(exifText(data, EXIF_TAG_DATE_TIME_ORIGINAL),
                                        exifText(data, EXIF_TAG_OFFSET_TIME_ORIGINAL));
        exif_data_unref(data);
        if (time.isValid()) {
            fromExif = true;
            return time;
        }
    }
    return QFileInfo(path).lastModified();
}

bool PhotoTooBlurred(const cv::Mat &grey)
{
    // A printed strip has black-on-white edges a pixel or two wide; a photo
    // whose steepest edges rise over many pixels holds no marker a reader can
    // trust. Judged on a quarter-size copy, where noise counts little.
    if (grey.cols < 64 || grey.rows < 64)
        return false;  // too small to hold a strip at all
    cv::Mat small;
    cv::resize(grey, small, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    cv::Mat gx, gy, magnitude;
    cv::Sobel(small, gx, CV_32F, 1, 0, 3, 1.0 / 8);
    cv::Sobel(small, gy, CV_32F, 0, 1, 3, 1.0 / 8);
    cv::magnitude(gx, gy, magnitude);
    std::vector<float> values(magnitude.begin<float>(), magnitude.end<float>());
    std::vector<uchar> levels(small.begin<uchar>(), small.end<uchar>());
    if (values.size() < 100)
        return true;
    const auto quantile = [](auto &v, double q) {
        auto at = v.begin() + std::ptrdiff_t(q * double(v.size() - 1));
        std::nth_element(v.begin(), at, v.end());
        return double(*at);
    };
    const double steepest = quantile(values, 0.9995);
    const double contrast = quantile(levels, 0.99) - quantile(levels, 0.01);
    // Without white paper and dark ink in view there is no strip to call
    // blurred: the photo shows no markers.
    if (contrast < MinStripContrast)
        return false;
    // A step of contrast C blurred by sigma pixels rises at most C / (2.5 sigma).
    return steepest / contrast < MinEdgeSteepness;
}
