/*
 * Renders synthetic photos of a printed gage strip fixed to a concrete wall and partly under
 * water, for testing what reads such photos. render builds a grey wall, warps the strip's texture
 * onto it twice through one camera homography (dry and refraction-raised), then layers water,
 * light spots, exposure, blur and sensor noise, in that order. WriteSyntheticPhoto encodes the
 * result as JPEG and can store it turned with an EXIF orientation tag; StampExifTime later splices
 * a capture time into a written file. Every random draw in render comes from one generator seeded
 * by the scene, so the same scene always gives the same pixels. SyntheticTestSet builds a fixed
 * list of scenes from its own seeded generator.
 */
#include "support/syntheticphoto.h"

#include "support/syntheticstrip.h"

#include "core/gagemarkers.h"

#include <QFile>
#include <QSaveFile>

#include <libexif/exif-data.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int PhotoWidth = 4000;
constexpr int PhotoHeight = 3000;
// A 26 mm lens on the 36 mm-wide frame of 35 mm film.
constexpr double FocalPx = 26.0 / 36.0 * PhotoWidth;
// At this density 4.8 px/mm the strip texture is drawn before it is warped into the photo.
constexpr double TexturePixelsPerMm = 4.8;  // 20 pixels to a marker cell
constexpr double Pi = 3.14159265358979323846;

struct Vec3
{
    double x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 unit(Vec3 a) { return (1 / std::sqrt(dot(a, a))) * a; }

// The wall plane (x right, y up, in gage mm) to photo pixels, for a pinhole
// camera aimed at a strip point from the scene's distance and angles.
cv::Matx33d cameraHomography(const PhotoScene &scene, double aimX)
{
    // The eye sits distanceMm from the aim point, off the wall (z > 0), turned by yaw about the
    // vertical and raised by pitch.
    const double yaw = scene.yawDeg * Pi / 180, pitch = scene.pitchDeg * Pi / 180, roll = scene.rollDeg * Pi / 180;
    const Vec3 aim{aimX, scene.waterY + scene.aimAboveWaterMm, 0};
    const Vec3 eye = aim + scene.distanceMm * Vec3{std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                                                   std::cos(yaw) * std::cos(pitch)};
    const Vec3 forward = unit(aim - eye);
    // Crossing forward with world up gives the camera's right; forward × right then points down
    // the image, because wall y runs upward. With yaw = pitch = roll = 0: forward (0,0,-1), right
    // (1,0,0), down (0,-1,0).
    Vec3 right = unit(cross(forward, Vec3{0, 1, 0}));
    Vec3 down = cross(forward, right);
    // Roll turns right and down about the forward axis; r2 holds the new right so the old one is
    // still there to rotate down.
    const Vec3 r2 = std::cos(roll) * right + std::sin(roll) * down;
    down = -std::sin(roll) * right + std::cos(roll) * down;
    right = r2;
    const cv::Matx33d k(FocalPx, 0, PhotoWidth / 2.0, 0, FocalPx, PhotoHeight / 2.0, 0, 0, 1);
    // Wall points have z = 0, so only the right and down columns and the translation -R·eye
    // survive, giving a 3×3 homography. With zero angles the aim maps to camera (0, 0, d), i.e.
    // pixel (2000, 1500).
    const cv::Matx33d m(right.x, right.y, -dot(eye, right), down.x, down.y, -dot(eye, down), forward.x, forward.y,
                        -dot(eye, forward));
    return k * m;
}

// Concrete: blotches and grain in grey, made at a quarter of the size (the
// camera's own noise adds the finest grain).
cv::Mat concreteWall(cv::RNG &rng)
{
    // Working at a quarter size (1000×750) keeps the noise fills small; the final resize spreads
    // each texel over 4×4 photo pixels.
    const cv::Size quarter(PhotoWidth / 4, PhotoHeight / 4);
    cv::Mat coarse(30, 40, CV_32F), fine(300, 400, CV_32F), grain(quarter, CV_32F);
    rng.fill(coarse, cv::RNG::NORMAL, 0, 14);
    rng.fill(fine, cv::RNG::NORMAL, 0, 8);
    rng.fill(grain, cv::RNG::NORMAL, 0, 5);
    cv::Mat wall(quarter, CV_32F, cv::Scalar(150));
    cv::Mat up;
    cv::resize(coarse, up, quarter, 0, 0, cv::INTER_CUBIC);
    wall += up;
    cv::resize(fine, up, quarter, 0, 0, cv::INTER_LINEAR);
    wall += up + grain;
    cv::Mat grey, full, colour;
    // Conversion to 8 bits saturates, so the base grey 150 plus the summed noise stays within
    // 0..255.
    wall.convertTo(grey, CV_8U);
    cv::resize(grey, full, cv::Size(PhotoWidth, PhotoHeight), 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(full, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

// A soft bright spot (a Gaussian of peak `peak` grey levels) around a photo
// point, radii in pixels; light adds to every channel and clips.
struct HotSpot
{
    cv::Point2d centre;
    double radiusX = 1, radiusY = 1, peak = 0;
};

void addHotSpot(cv::Mat &photo, const HotSpot &spot)
{
    // The box reaches 3 radii each way, clipped to the image; beyond it the Gaussian term is below
    // exp(-4.5), about 1% of the peak.
    const int x0 = std::max(0, int(spot.centre.x - 3 * spot.radiusX));
    const int x1 = std::min(photo.cols, int(spot.centre.x + 3 * spot.radiusX) + 1);
    const int y0 = std::max(0, int(spot.centre.y - 3 * spot.radiusY));
    const int y1 = std::min(photo.rows, int(spot.centre.y + 3 * spot.radiusY) + 1);
    for (int y = y0; y < y1; ++y) {
        cv::Vec3b *row = photo.ptr<cv::Vec3b>(y);
        for (int x = x0; x < x1; ++x) {
            const double dx = (x - spot.centre.x) / spot.radiusX, dy = (y - spot.centre.y) / spot.radiusY;
            const double add = spot.peak * std::exp(-0.5 * (dx * dx + dy * dy));
            for (int k = 0; k < 3; ++k)
                row[x][k] = cv::saturate_cast<uchar>(row[x][k] + add);
        }
    }
}

// Gaussian noise of the given deviation on every channel, from a fast
// generator (a sum of four uniform numbers is near enough to normal).
void addSensorNoise(cv::Mat &photo, double deviation, quint32 seed)
{
    // XOR with a constant wider than 32 bits keeps the xorshift state non-zero for every seed; a
    // state of zero would stay zero forever.
    quint64 state = 0x9E3779B97F4A7C15ull ^ seed;
    const auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const double scale = deviation * std::sqrt(3.0) / 32768.0;
    for (int y = 0; y < photo.rows; ++y) {
        uchar *row = photo.ptr<uchar>(y);
        for (int i = 0; i < photo.cols * 3; ++i) {
            const quint64 r = next();
            // Four 16-bit parts of one draw are summed; subtracting 131070, four times the mean of
            // a 16-bit part, centres the sum on zero.
            const int sum = int(r & 0xFFFF) + int((r >> 16) & 0xFFFF) + int((r >> 32) & 0xFFFF) + int(r >> 48) - 131070;
            row[i] = cv::saturate_cast<uchar>(row[i] + sum * scale);
        }
    }
}

cv::Point2d project(const cv::Matx33d &h, double x, double y)
{
    const cv::Vec3d p = h * cv::Vec3d(x, y, 1);
    return {p[0] / p[2], p[1] / p[2]};
}

double pixelsPerMmAt(const cv::Matx33d &h, double x, double y)
{
    // Two wall points 1 mm apart vertically, centred on (x, y), are projected; their pixel
    // distance is the local scale in pixels per millimetre.
    const cv::Point2d a = project(h, x, y - 0.5), b = project(h, x, y + 0.5);
    return std::hypot(b.x - a.x, b.y - a.y);
}

cv::Mat render(const GageDesign &gage, const PhotoScene &scene)
{
    cv::RNG rng(scene.seed);
    cv::Mat photo = concreteWall(rng);
    const GageMarkerLayout layout = LayOutGageMarkers(gage, 0);
    // Aiming up to 40 mm either side of the strip's centre keeps the strip from always landing in
    // the middle of the frame.
    const double aimX = layout.width / 2 + rng.uniform(-40.0, 40.0);
    const cv::Matx33d toPhoto = cameraHomography(scene, aimX);
    const double scale = pixelsPerMmAt(toPhoto, aimX, scene.waterY);
    // under holds the bare wall; the raised strip is warped onto it and it supplies every pixel
    // that ends up under water.
    cv::Mat under = photo.clone();
    if (scene.strip && layout.status) {
        StripTexture strip = DrawStrip(gage, layout, TexturePixelsPerMm, rng);
        // Blur away what the camera's pixels cannot hold before sampling.
        if (scale < TexturePixelsPerMm)
            cv::GaussianBlur(strip.image, strip.image, cv::Size(), 0.45 * TexturePixelsPerMm / scale);
        // Texture pixel c covers [c, c + 1) / k from the left, so its centre
        // stands half a pixel in.
        const double half = 0.5 / strip.pixelsPerMm;
        // Texture column c and row r map to wall mm x = left + (c + 0.5)/k and y = top − (r +
        // 0.5)/k; the sign flips because rows run down while wall y runs up.
        const cv::Matx33d fromTexture(1 / strip.pixelsPerMm, 0, strip.left + half, 0, -1 / strip.pixelsPerMm,
                                      strip.top - half, 0, 0, 1);
        // Shifts wall y up by refractionMm, so the submerged copy of the strip appears higher than
        // the dry one.
        const cv::Matx33d raised(1, 0, 0, 0, 1, scene.refractionMm, 0, 0, 1);
        // BORDER_TRANSPARENT leaves photo pixels the warped strip does not reach untouched, so the
        // wall stays around it.
        cv::warpPerspective(strip.image, photo, cv::Mat(toPhoto * fromTexture), photo.size(), cv::INTER_LINEAR,
                            cv::BORDER_TRANSPARENT);
        cv::warpPerspective(strip.image, under, cv::Mat(toPhoto * raised * fromTexture), photo.size(),
                            cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }

    // Light added on top: glints on the water, glare on the paper.
    QList<HotSpot> spots;
    // Spots are only listed here and added after the water pass so they sit on top of it; their
    // random draws still happen at this point in the sequence.
    for (int i = 0; i < scene.glints; ++i) {
        const double x = rng.uniform(-20.0, layout.width + 20), y = scene.waterY - rng.uniform(2.0, 60.0);
        const double r = rng.uniform(0.6, 2.5) * scale;
        // Each glint is an ellipse twice as wide as it is tall, sized in wall millimetres
        // converted by the local scale.
        spots.append({project(toPhoto, x, y), 2 * r, r, rng.uniform(150.0, 400.0)});
    }
    if (scene.glareOnStrip) {
        const double y = scene.waterY + rng.uniform(110.0, 200.0);
        spots.append({project(toPhoto, rng.uniform(30.0, layout.width - 30), y), 18 * scale, 14 * scale,
                      rng.uniform(250.0, 400.0)});
    }
    if (scene.glareOnLine) {
        spots.append({project(toPhoto, layout.width / 2, scene.waterY + rng.uniform(-4.0, 4.0)), 90 * scale,
                      16 * scale, rng.uniform(300.0, 450.0)});
    }

    // Water: below its wavy line the paper and wall show through it raised,
    // darker and tinted blue-green.
    const cv::Matx33d fromPhoto = toPhoto.inv();
    const double waveLength = rng.uniform(40.0, 120.0), phase = rng.uniform(0.0, 2 * Pi);
    const double t = scene.transmission;
    const double gain = rng.uniform(0.85, 1.05);
    for (int y = 0; y < photo.rows; ++y) {
        cv::Vec3b *out = photo.ptr<cv::Vec3b>(y);
        const cv::Vec3b *wet = under.ptr<cv::Vec3b>(y);
        // The wall point of each pixel, stepped along the row.
        cv::Vec3d p = fromPhoto * cv::Vec3d(0, y, 1);
        // The pixel-to-wall map is linear in homogeneous coordinates, so moving one pixel right
        // adds the first column of fromPhoto; dividing by p[2] gives the wall point.
        const cv::Vec3d step(fromPhoto(0, 0), fromPhoto(1, 0), fromPhoto(2, 0));
        for (int x = 0; x < photo.cols; ++x, p += step) {
            const double sy = p[1] / p[2];
            // Pixels clearly below the wave band are under water without evaluating the sine; only
            // the band of ±waveMm around waterY tests the wavy line.
            bool underWater = sy < scene.waterY - scene.waveMm;
            if (!underWater && sy < scene.waterY + scene.waveMm)
                underWater = sy < scene.waterY + scene.waveMm * std::sin(2 * Pi * (p[0] / p[2]) / waveLength + phase);
            if (underWater) {
                // Channels are in BGR order: blue keeps 0.85·t, green 0.80·t, red 0.55·t of the
                // submerged pixel, plus a fixed colour weighted 1 − t. With t = 0.6 and gain 1, a
                // blue value of 200 becomes 200·0.51 + 80·0.4 = 134.
                out[x] = cv::Vec3b(cv::saturate_cast<uchar>((wet[x][0] * (0.85 * t) + 80 * (1 - t)) * gain),
                                   cv::saturate_cast<uchar>((wet[x][1] * (0.80 * t) + 90 * (1 - t)) * gain),
                                   cv::saturate_cast<uchar>((wet[x][2] * (0.55 * t) + 55 * (1 - t)) * gain));
            } else {
                for (int k = 0; k < 3; ++k)
                    out[x][k] = cv::saturate_cast<uchar>(out[x][k] * gain);
            }
        }
    }
    for (const HotSpot &spot : spots)
        addHotSpot(photo, spot);
    // convertTo scales every channel by exposure and saturates at 255.
    if (scene.exposure != 1)
        photo.convertTo(photo, -1, scene.exposure);
    if (scene.blurPx > 0.05)
        cv::GaussianBlur(photo, photo, cv::Size(), scene.blurPx);
    // Noise comes last so the blur does not smooth it.
    addSensorNoise(photo, scene.noise, scene.seed);
    return photo;
}

} // namespace

GageDesign SyntheticTestGage()
{
    GageDesign gage = NewGageDesign(1);
    gage.Hunits = QStringLiteral("cm");
    gage.LF = 100;
    gage.Qunits = QStringLiteral("L/s");
    gage.Decimals = 0;
    gage.LabeledTickInterval = 10;
    gage.FirstLabelOffset = 0;
    gage.MachineReadable = true;
    // 100 rating rows: row i has height 0.005·i and flow i, from (0.005, 1) up to (0.5, 100).
    for (int i = 1; i <= 100; ++i)
        gage.rating.append({float(0.005 * i), float(i)});
    return gage;
}

GageDesign OtherSyntheticGage()
{
    // Identical to SyntheticTestGage except that every flow is doubled, so only the rating table's
    // Q values differ.
    GageDesign gage = SyntheticTestGage();
    for (RatingRow &row : gage.rating)
        row.Q *= 2;
    return gage;
}

namespace {

void addAscii(ExifData *data, ExifTag tag, const QByteArray &text)
{
    ExifEntry *entry = exif_entry_new();
    entry->tag = tag;
    entry->format = EXIF_FORMAT_ASCII;
    // Components and size count one byte beyond the text; calloc zero-fills it, so the stored
    // string ends in a zero byte that memcpy never overwrites.
    entry->components = static_cast<unsigned long>(text.size() + 1);
    entry->size = static_cast<unsigned int>(text.size() + 1);
    entry->data = static_cast<unsigned char *>(std::calloc(entry->size, 1));
    std::memcpy(entry->data, text.constData(), size_t(text.size()));
    // The content takes its own reference to the entry, so dropping ours leaves the entry owned by
    // data.
    exif_content_add_entry(data->ifd[EXIF_IFD_EXIF], entry);
    exif_entry_unref(entry);
}

// The JPEG with an APP1 segment holding the EXIF data put after its start.
bool insertExif(QByteArray &jpeg, ExifData *data)
{
    unsigned char *saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &saved, &size);
    if (!saved || !jpeg.startsWith("\xFF\xD8"))
        return false;
    // An APP1 marker followed by a big-endian 16-bit length that counts its own two bytes plus the
    // payload, hence size + 2.
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((size + 2) >> 8)).append(char((size + 2) & 0xFF));
    segment.append(reinterpret_cast<const char *>(saved), int(size));
    std::free(saved);
    // Inserted directly after the start-of-image marker, so it comes before every segment already
    // in the file.
    jpeg.insert(2, segment);
    return true;
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves whatever was there before.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool WriteSyntheticPhoto(const GageDesign &gage, const PhotoScene &scene, const QString &path)
{
    cv::Mat photo = render(gage, scene);
    // The pixels are stored turned a quarter counter-clockwise; orientation value 6 tells
    // EXIF-aware readers to turn them back a quarter clockwise for display.
    if (scene.storedTurned)
        cv::rotate(photo, photo, cv::ROTATE_90_COUNTERCLOCKWISE);
    std::vector<uchar> encoded;
    if (!cv::imencode(".jpg", photo, encoded, {cv::IMWRITE_JPEG_QUALITY, scene.jpegQuality}))
        return false;
    QByteArray bytes(reinterpret_cast<const char *>(encoded.data()), qsizetype(encoded.size()));
    if (scene.storedTurned) {
        ExifData *data = exif_data_new();
        exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
        ExifEntry *entry = exif_entry_new();
        exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
        exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
        exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, 6);
        exif_entry_unref(entry);
        const bool inserted = insertExif(bytes, data);
        exif_data_unref(data);
        if (!inserted)
            return false;
    }
    return writeWhole(path, bytes);
}

bool StampExifTime(const QString &path, const QString &dateTime, const QString &offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray jpeg = file.readAll();
    file.close();
    ExifData *data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    // The new APP1 goes in right after the start marker, ahead of any orientation segment
    // WriteSyntheticPhoto already added.
    addAscii(data, EXIF_TAG_DATE_TIME_ORIGINAL, dateTime.toLatin1());
    if (!offset.isEmpty())
        addAscii(data, EXIF_TAG_OFFSET_TIME_ORIGINAL, offset.toLatin1());
    const bool inserted = insertExif(jpeg, data);
    exif_data_unref(data);
    return inserted && writeWhole(path, jpeg);
}

QString CategoryName(PhotoCategory category)
{
    switch (category) {
    case PhotoCategory::Sharp: return QStringLiteral("sharp");
    case PhotoCategory::Ordinary: return QStringLiteral("ordinary");
    case PhotoCategory::Hard: return QStringLiteral("hard");
    }
    // Reached only for a value outside the three named categories.
    return {};
}

QList<SyntheticPhoto> SyntheticTestSet()
{
    QList<SyntheticPhoto> set;
    // A fixed seed makes the set identical on every run; adding, removing or reordering any draw
    // below shifts every scene after it.
    cv::RNG rng(20240517);
    const auto add = [&](PhotoCategory category, PhotoScene scene) {
        // Seeds are spaced by 7919 from the photo's index: the first photo gets 17, the second
        // 7936.
        scene.seed = quint32(set.size() * 7919 + 17);
        scene.waterY = rng.uniform(80.0, 440.0);
        scene.aimAboveWaterMm = rng.uniform(0.0, 150.0);
        scene.rollDeg = rng.uniform(-4.0, 4.0);
        scene.waveMm = rng.uniform(0.0, 1.2);
        scene.refractionMm = rng.uniform(2.0, 6.0);
        scene.transmission = rng.uniform(0.5, 0.75);
        // The number counts across the whole set, padded to two digits, so the first ordinary
        // photo is "ordinary-11".
        set.append({QStringLiteral("%1-%2").arg(CategoryName(category)).arg(set.size() + 1, 2, 10, QLatin1Char('0')),
                    category, scene});
    };
    for (int i = 0; i < 10; ++i) {
        PhotoScene s;
        s.distanceMm = rng.uniform(900.0, 1500.0);
        s.yawDeg = rng.uniform(-20.0, 20.0);
        s.pitchDeg = rng.uniform(-10.0, 25.0);
        s.blurPx = rng.uniform(0.3, 0.7);
        s.noise = rng.uniform(2.0, 3.0);
        // Integer uniform draws exclude the upper bound, so quality runs 90..95 and glints 0..3.
        s.jpegQuality = rng.uniform(90, 96);
        s.glints = rng.uniform(0, 4);
        add(PhotoCategory::Sharp, s);
    }
    for (int i = 0; i < 14; ++i) {
        PhotoScene s;
        s.distanceMm = rng.uniform(1200.0, 2400.0);
        s.yawDeg = rng.uniform(-35.0, 35.0);
        s.pitchDeg = rng.uniform(-15.0, 35.0);
        s.blurPx = rng.uniform(0.5, 1.5);
        s.noise = rng.uniform(3.0, 6.0);
        s.jpegQuality = rng.uniform(75, 91);
        s.glints = rng.uniform(0, 7);
        // Glare on the strip for i = 0, 3, 6, 9 and 12, five of the fourteen.
        s.glareOnStrip = i % 3 == 0;
        add(PhotoCategory::Ordinary, s);
    }
    // Nine hard photos, three of each kind chosen by i % 3; only the far-and-steep kind sets
    // pitch, the others keep PhotoScene's default.
    for (int i = 0; i < 9; ++i) {
        PhotoScene s;
        s.noise = rng.uniform(4.0, 8.0);
        s.jpegQuality = rng.uniform(65, 80);
        s.glints = rng.uniform(2, 8);
        if (i % 3 == 0) {  // far and steep: under a pixel to the millimetre
            s.distanceMm = rng.uniform(2900.0, 3400.0);
            // Yaw is negative for i = 0 and 6 and positive for i = 3.
            s.yawDeg = (i % 2 ? 1 : -1) * rng.uniform(30.0, 35.0);
            s.pitchDeg = rng.uniform(25.0, 35.0);
            s.blurPx = rng.uniform(0.8, 1.5);
        } else if (i % 3 == 1) {  // heavy blur
            s.distanceMm = rng.uniform(1500.0, 2500.0);
            s.yawDeg = rng.uniform(-25.0, 25.0);
            s.blurPx = rng.uniform(4.0, 7.0);
        } else {  // glare lying across the line
            s.distanceMm = rng.uniform(1200.0, 2200.0);
            s.yawDeg = rng.uniform(-25.0, 25.0);
            s.blurPx = rng.uniform(0.5, 1.2);
            s.glareOnLine = true;
        }
        add(PhotoCategory::Hard, s);
    }
    return set;
}
