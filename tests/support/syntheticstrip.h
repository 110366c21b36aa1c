#pragma once

#include "core/gagemarkers.h"

#include <opencv2/core.hpp>

// A strip drawn upright at a few pixels to the millimetre.
struct StripTexture
{
    cv::Mat image;           // 8-bit BGR
    double pixelsPerMm = 4;
    double left = 0, right = 0, bottom = 0, top = 0;  // gage mm the image covers

    // The image point of a strip point (pixel centres at whole numbers + 0.5).
    cv::Point2d pixelOf(double x, double y) const;
};

StripTexture DrawStrip(const GageDesign &gage, const GageMarkerLayout &layout, double pixelsPerMm, cv::RNG &rng);
