#pragma once

#include "reading/photoreading.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The steps of reading a photo, shared between the files of this layer. The
// image type is only declared here, so that no header shows the image library.
namespace cv {
class Mat;
}

// Loads a photo as 8-bit colour with its EXIF orientation applied; false when
// the file cannot be decoded.
bool LoadPhoto(const QString &path, cv::Mat &colour);

// When the photo was taken: EXIF DateTimeOriginal (with its offset when the
// photo has one), else the file's modification time.
QDateTime PhotoTakenTime(const QString &path, bool &fromExif);

// Every marker of the dictionary found in a grey photo, corners refined to
// sub-pixels.
QList<FoundMarker> DetectMarkers(const cv::Mat &grey);

// Whether the whole grey photo is too soft to hold any marker: judged on its
// steepest edges against its contrast.
bool PhotoTooBlurred(const cv::Mat &grey);

// The strip-to-photo homography fitted on the corners of the markers that
// `take` accepts (and the layout has), robust to wrong detections.
struct StripFit
{
    StripToPhoto geometry;
    int markersUsed = 0;
    double rowSpanMm = 0;   // between the lowest and highest marker centre used
    double rmsMm = 0;       // corner residual, strip millimetres
};
StripFit FitStrip(QList<FoundMarker> &markers, const GageMarkerLayout &layout, double lowestBottomMm);

// Photo pixels per strip millimetre along the strip at a strip point.
double PixelsPerMm(const StripToPhoto &geometry, double x, double y);

// The water line found along the reading bands of the strip.
struct WaterLineFinding
{
    bool found = false;
    QString refusal;          // why none was found, in the user's words
    double y = 0;             // gage mm
    double uncertaintyMm = 0; // from the sides' agreement, the edge and the sampling
    double edgeWidthMm = 0;
    QStringList notes;
};
WaterLineFinding FindWaterLine(const cv::Mat &colour, const StripToPhoto &geometry, const GageMarkerLayout &layout);

// The identity the gage's QR code names, found in the header as rectified from
// the photo; empty when it is not read. `inView` tells whether the code's room
// stands in the photo at all.
QString ReadQrIdentity(const cv::Mat &grey, const StripToPhoto &geometry, const GageMarkerLayout &layout,
                       bool &inView);
