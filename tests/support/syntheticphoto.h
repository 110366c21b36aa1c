#pragma once

// Photos of a machine-readable gage on a wall, made up for the tests: the
// strip drawn in gage millimetres, put on concrete, water over its foot, seen
// by a 12 MP phone camera from a chosen place, with blur, noise, glare and
// JPEG. Everything follows from the settings and the seed, and each photo
// keeps the truth (the water's strip position).

#include "core/gagedesign.h"

#include <QList>
#include <QString>
#include <QtGlobal>

enum class PhotoCategory { Sharp, Ordinary, Hard };

struct PhotoScene
{
    bool strip = true;           // false: the bare wall
    double waterY = 200;         // the water's mean level, gage mm; below the sill for none
    double aimAboveWaterMm = 60; // the camera looks at the strip this far above the water
    double distanceMm = 1500;
    double yawDeg = 0;           // turned left or right of facing the wall
    double pitchDeg = 10;        // above the aim, looking down
    double rollDeg = 0;
    double waveMm = 0.6;         // amplitude of the ripples along the line
    double refractionMm = 4;     // how far under water things appear raised
    double transmission = 0.65;  // how much of the strip shows through the water
    int glints = 2;              // sun glints on the water
    bool glareOnStrip = false;   // a hot spot on the paper above the water
    bool glareOnLine = false;    // a hot spot lying across the water line
    double exposure = 1;         // brightness gain; over about 1.1 the paper clips to white
    double blurPx = 0.5;
    double noise = 3;            // standard deviation, grey levels
    int jpegQuality = 92;
    bool storedTurned = false;   // pixels stored a quarter turn left, EXIF Orientation 6 to show them upright
    quint32 seed = 1;
};

struct SyntheticPhoto
{
    QString name;
    PhotoCategory category = PhotoCategory::Ordinary;
    PhotoScene scene;
};

// The gage the test set shows: ticks every 5 mm up to 0.5 m, in cm and L/s.
GageDesign SyntheticTestGage();
// The same strip with another rating: its QR code names another gage.
GageDesign OtherSyntheticGage();

// Writes the photo of the gage in the scene as a JPEG; false when it cannot.
bool WriteSyntheticPhoto(const GageDesign &gage, const PhotoScene &scene, const QString &path);

// Adds EXIF DateTimeOriginal (and its offset, when given) to a JPEG file.
bool StampExifTime(const QString &path, const QString &dateTime, const QString &offset);

// The deterministic test set: sharp, ordinary and hard photos.
QList<SyntheticPhoto> SyntheticTestSet();

QString CategoryName(PhotoCategory category);
