// Reading photos of a machine-readable gage: what it refuses and why, when a
// photo was taken, a line placed by hand and the overlay.

#include "support/syntheticphoto.h"
#include "testsupport.h"

#include "core/gagemarkers.h"
#include "reading/photoreading.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>

// Tests ReadGagePhoto and the hand-placed line helpers on synthetic JPEGs drawn from a PhotoScene;
// initTestCase must run first, as it makes the folder, the gage and the good photo every other
// test reuses.
class TestPhotoReading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsAGoodPhoto();
    void readsAPhotoStoredTurned();
    void readsWithoutTheQrCode();
    void readsOverexposedPaper();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void refusesFilesThatAreNoPhoto_data();
    void refusesFilesThatAreNoPhoto();
    void takenTime_data();
    void takenTime();
    void lineByHand();
    void lineByHandNeedsTheStrip();

private:
    // Writes the scene as name.jpg in the temporary folder, overwriting any earlier photo of that
    // name, and stops the whole run with qFatal if the file cannot be written.
    QString photoOf(const GageDesign &gage, const PhotoScene &scene, const QString &name);

    QTemporaryDir m_dir;
    GageDesign m_gage;
    // The baseline scene: the other tests copy it and change only the fields they probe.
    PhotoScene m_goodScene;
    QString m_goodPhoto;
};

QString TestPhotoReading::photoOf(const GageDesign &gage, const PhotoScene &scene, const QString &name)
{
    const QString path = m_dir.filePath(name + QStringLiteral(".jpg"));
    if (!WriteSyntheticPhoto(gage, scene, path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestPhotoReading::initTestCase()
{
    PinTestLocale();
    QVERIFY(m_dir.isValid());
    m_gage = SyntheticTestGage();
    // From a metre and a bit, the water at 400 mm and the header in view.
    m_goodScene.waterY = 400;
    // Aimed 250 mm above the water from 1100 mm, the header is in frame; readsWithoutTheQrCode
    // lowers both to lose it.
    m_goodScene.aimAboveWaterMm = 250;
    m_goodScene.distanceMm = 1100;
    m_goodScene.yawDeg = 12;
    m_goodScene.seed = 5;
    m_goodPhoto = photoOf(m_gage, m_goodScene, QStringLiteral("good"));
}

void TestPhotoReading::readsAGoodPhoto()
{
    const PhotoReading reading = ReadGagePhoto(m_goodPhoto, m_gage);
    QVERIFY2(reading.read, qPrintable(reading.refusal));
    QCOMPARE(reading.photoSize, QSize(4000, 3000));
    // The read line must lie within 1 mm of the 400 mm the scene put the water at.
    QVERIFY2(std::abs(reading.waterY - 400) < 1, qPrintable(QString::number(reading.waterY)));
    QVERIFY(reading.uncertaintyMm > 0 && reading.uncertaintyMm < 2.5);
    // Exact equality: head and discharge must be derived from the reading's own waterY with the
    // same HeadAtMarkedY and DischargeAtHead.
    QCOMPARE(reading.head, HeadAtMarkedY(m_gage, 0, reading.waterY));
    QCOMPARE(reading.discharge, DischargeAtHead(m_gage, reading.head));
    QCOMPARE(reading.qrIdentity, GageIdentity(m_gage, 0));
    const GageMarkerLayout layout = LayOutGageMarkers(m_gage, 0);
    // A found marker counts as dry only when the layout knows its id and its bottom edge is at or
    // above the read water line.
    for (const FoundMarker &m : reading.markers)
        QCOMPARE(m.dry, layout.marker(m.id) && layout.marker(m.id)->rect.bottom >= reading.waterY);

    const QString overlay = m_dir.filePath(QStringLiteral("overlay.jpg"));
    QVERIFY(WriteOverlay(reading, m_gage, overlay));
    QFile written(overlay);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // FF D8 is the JPEG start-of-image marker, so the overlay must have been written as a JPEG.
    QVERIFY(written.read(2) == QByteArray("\xFF\xD8", 2));
    // Writing into a folder that does not exist must fail rather than create it.
    QVERIFY(!WriteOverlay(reading, m_gage, m_dir.filePath(QStringLiteral("no-such-folder/overlay.jpg"))));
}

void TestPhotoReading::readsAPhotoStoredTurned()
{
    // As a phone held upright stores it: pixels a quarter turn left, and the
    // EXIF orientation that turns them back.
    PhotoScene turned = m_goodScene;
    turned.storedTurned = true;
    const PhotoReading reading = ReadGagePhoto(photoOf(m_gage, turned, QStringLiteral("turned")), m_gage);
    QVERIFY2(reading.read, qPrintable(reading.refusal));
    // The size is given for the upright photo, 4000 by 3000, though the stored pixels are turned.
    QCOMPARE(reading.photoSize, QSize(4000, 3000));
    QVERIFY2(std::abs(reading.waterY - 400) < 1, qPrintable(QString::number(reading.waterY)));
}

void TestPhotoReading::readsWithoutTheQrCode()
{
    // Close and aimed low: the header's code is out of the frame; the
    // markers alone place the gage, and the reading says so.
    PhotoScene low = m_goodScene;
    low.waterY = 150;
    // Water at 150 mm, aimed 40 mm above it from 900 mm: only the lower strip is in frame.
    low.aimAboveWaterMm = 40;
    low.distanceMm = 900;
    const PhotoReading reading = ReadGagePhoto(photoOf(m_gage, low, QStringLiteral("low")), m_gage);
    QVERIFY2(reading.read, qPrintable(reading.refusal));
    QVERIFY(reading.qrIdentity.isEmpty());
    QVERIFY2(reading.notes.contains(QStringLiteral("The QR code is not in the photo; the markers alone placed the gage.")),
             qPrintable(reading.notes.join(QLatin1Char('|'))));
    QVERIFY(std::abs(reading.waterY - 150) < 1);
}

// Phones often expose a white strip until its paper clips: that is paper,
// not glare, and the line is still read, with a word to check it.
void TestPhotoReading::readsOverexposedPaper()
{
    PhotoScene bright = m_goodScene;
    bright.exposure = 1.3;
    const PhotoReading reading = ReadGagePhoto(photoOf(m_gage, bright, QStringLiteral("bright")), m_gage);
    QVERIFY2(reading.read, qPrintable(reading.refusal));
    QVERIFY2(std::abs(reading.waterY - 400) < 1, qPrintable(QString::number(reading.waterY)));
    QVERIFY(reading.notes.contains(
        QStringLiteral("The paper is overexposed, so glare on it could not be looked for: check the line.")));

    // A hot spot across the line of such a photo must not be read as the line.
    bright.glareOnLine = true;
    bright.glints = 0;
    // Either outcome passes, a refusal or a line within 5 mm of 400; reading the line at the hot
    // spot fails.
    const PhotoReading glared = ReadGagePhoto(photoOf(m_gage, bright, QStringLiteral("bright-glare")), m_gage);
    QVERIFY2(!glared.read || std::abs(glared.waterY - 400) < 5,
             qPrintable(QStringLiteral("read at %1 mm").arg(glared.waterY)));
}

void TestPhotoReading::refusesWhatItCannotRead_data()
{
    QTest::addColumn<PhotoScene>("scene");
    QTest::addColumn<bool>("otherGage");
    QTest::addColumn<QString>("refusal");

    PhotoScene wall = m_goodScene;
    wall.strip = false;
    QTest::newRow("blank wall") << wall << false << QStringLiteral("No gage markers were found in this photo.");

    PhotoScene flooded = m_goodScene;
    flooded.waterY = 1100;  // over the header's top
    // A negative aim points the camera 450 mm below the water, so the frame holds only flooded
    // strip.
    flooded.aimAboveWaterMm = -450;
    flooded.glints = 0;
    QTest::newRow("every marker under water") << flooded << false
                                              << QStringLiteral("Too few markers above the water: 0 found, 4 needed in "
                                                                "two rows at least 100 mm apart.");

    PhotoScene blurred = m_goodScene;
    blurred.blurPx = 14;
    QTest::newRow("heavy blur") << blurred << false << QStringLiteral("The photo is too blurred to read.");

    PhotoScene glare = m_goodScene;
    glare.glareOnLine = true;
    glare.glints = 0;
    QTest::newRow("glare across the line") << glare << false
                                           << QStringLiteral("Glare on the strip hides where the water line is.");

    // The good scene, but drawn with OtherSyntheticGage and read against m_gage, so the two
    // identity codes differ.
    QTest::newRow("another gage") << m_goodScene << true
                                  << QStringLiteral("This photo shows another gage (its code says %1, the gage "
                                                    "file's is %2).")
                                         .arg(GageIdentity(OtherSyntheticGage(), 0), GageIdentity(m_gage, 0));
}

void TestPhotoReading::refusesWhatItCannotRead()
{
    QFETCH(PhotoScene, scene);
    QFETCH(bool, otherGage);
    QFETCH(QString, refusal);
    // Every row rewrites refused.jpg, so no photo from an earlier row is read.
    const QString path = photoOf(otherGage ? OtherSyntheticGage() : m_gage, scene, QStringLiteral("refused"));
    const PhotoReading reading = ReadGagePhoto(path, m_gage);
    QVERIFY(!reading.read);
    QCOMPARE(reading.refusal, refusal);
}

void TestPhotoReading::refusesFilesThatAreNoPhoto_data()
{
    QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
    QTest::addColumn<QString>("refusal");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("The photo %1 does not exist.");
    // Text bytes with a .jpg name must fail to decode rather than be taken for an image.
    QTest::newRow("not an image") << QByteArray("GAGE\r\nnot a photo\r\n")
                                  << QStringLiteral("%1 could not be read as a photo (JPEG or PNG).");
    // A JPEG header cut off after ten bytes.
    QTest::newRow("cut JPEG") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)
                              << QStringLiteral("%1 could not be read as a photo (JPEG or PNG).");
    // A real 3 by 2 white PNG decodes, so it fails later, with the no-markers refusal, not as an
    // unreadable file.
    QImage tiny(3, 2, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "PNG");
    QTest::newRow("a few pixels") << png << QStringLiteral("No gage markers were found in this photo.");
}

void TestPhotoReading::refusesFilesThatAreNoPhoto()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    // The data tag names the file, so the missing row asks for missing.jpg, which is never
    // written.
    const QString path = m_dir.filePath(QStringLiteral("%1.jpg").arg(QTest::currentDataTag()));
    if (!bytes.isEmpty())
        WriteTestFile(path, bytes);
    const PhotoReading reading = ReadGagePhoto(path, m_gage);
    QVERIFY(!reading.read);
    // Refusals with %1 are completed with the full path before comparing.
    QCOMPARE(reading.refusal, refusal.contains(QLatin1String("%1")) ? refusal.arg(path) : refusal);
}

void TestPhotoReading::takenTime_data()
{
    QTest::addColumn<QString>("stamp");   // EXIF DateTimeOriginal, empty for none
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QDateTime>("taken");
    // The modification time takenTime sets on every file; the expected value when there is no EXIF
    // stamp.
    const QDateTime fileTime(QDate(2023, 11, 2), QTime(8, 15, 0), QTimeZone::utc());
    // 14:03:22 at +02:00 is 12:03:22 UTC.
    QTest::newRow("EXIF with offset") << QStringLiteral("2024:05:17 14:03:22") << QStringLiteral("+02:00")
                                      << QDateTime(QDate(2024, 5, 17), QTime(12, 3, 22), QTimeZone::utc());
    // 06:00 at -05:30 is 11:30 UTC, half an hour past the whole-hour offset.
    QTest::newRow("EXIF west of Greenwich") << QStringLiteral("2024:01:03 06:00:00") << QStringLiteral("-05:30")
                                            << QDateTime(QDate(2024, 1, 3), QTime(11, 30, 0), QTimeZone::utc());
    // With no offset the stamp is read as local time, so the expected value is a local QDateTime.
    QTest::newRow("EXIF local time") << QStringLiteral("2024:05:17 14:03:22") << QString()
                                     << QDateTime(QDate(2024, 5, 17), QTime(14, 3, 22));
    QTest::newRow("file time") << QString() << QString() << fileTime;
}

void TestPhotoReading::takenTime()
{
    QFETCH(QString, stamp);
    QFETCH(QString, offset);
    QFETCH(QDateTime, taken);
    const QString path = m_dir.filePath(QStringLiteral("timed.jpg"));
    // QFile::copy does not overwrite, so the previous row's copy is removed first.
    QFile::remove(path);
    QVERIFY(QFile::copy(m_goodPhoto, path));
    if (!stamp.isEmpty())
        QVERIFY(StampExifTime(path, stamp, offset));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Set on every row, so the EXIF rows show the stamp wins over a known file time.
    QVERIFY(file.setFileTime(QDateTime(QDate(2023, 11, 2), QTime(8, 15, 0), QTimeZone::utc()),
                             QFileDevice::FileModificationTime));
    file.close();

    const PhotoReading reading = ReadGagePhoto(path, m_gage);
    QVERIFY2(reading.read, qPrintable(reading.refusal));  // the stamp leaves the photo readable
    QCOMPARE(reading.takenFromExif, !stamp.isEmpty());
    // Compared in UTC, so a local expectation and a UTC result match when they are the same
    // instant.
    QCOMPARE(reading.taken.toUTC(), taken.toUTC());
}

void TestPhotoReading::lineByHand()
{
    const PhotoReading reading = ReadGagePhoto(m_goodPhoto, m_gage);
    QVERIFY2(reading.read, qPrintable(reading.refusal));
    const GageMarkerLayout layout = LayOutGageMarkers(m_gage, 0);

    // Returns a new reading with the line at 250 mm and movedByHand set, recomputing head and
    // discharge from it.
    const PhotoReading moved = WithWaterLineAt(reading, m_gage, 250);
    QVERIFY(moved.read && moved.movedByHand);
    QCOMPARE(moved.waterY, 250.0);
    QCOMPARE(moved.head, 25.0);                    // cm
    QVERIFY(std::abs(moved.discharge - 50) < 1e-3);  // the row at 0.25 m says 50 L/s
    // Dry flags are recomputed against the moved line, not kept from the detected one.
    for (const FoundMarker &m : moved.markers)
        QCOMPARE(m.dry, layout.marker(m.id)->rect.bottom >= 250);

    // Dragged to a photo point: the line goes where that point stands on the strip.
    const PhotoReading dragged = WithWaterLineThrough(reading, m_gage, reading.geometry.map(60, 312.5));
    QVERIFY(std::abs(dragged.waterY - 312.5) < 1e-6);
    // Unmapping the drawn line's ends gives back strip coordinates: the first at height 312.5 mm,
    // the second at the strip's right edge, layout.width.
    const std::array<QPointF, 2> ends = WaterLineInPhoto(dragged, layout);
    QVERIFY(std::abs(reading.geometry.unmap(ends[0])->y() - 312.5) < 1e-6);
    QVERIFY(std::abs(reading.geometry.unmap(ends[1])->x() - layout.width) < 1e-6);

    // Above the rating's top: a head, no discharge.
    const PhotoReading high = WithWaterLineAt(reading, m_gage, 700);
    QVERIFY(high.read);
    QVERIFY(!std::isfinite(high.discharge));
}

void TestPhotoReading::lineByHandNeedsTheStrip()
{
    PhotoScene wall = m_goodScene;
    wall.strip = false;
    const PhotoReading reading = ReadGagePhoto(photoOf(m_gage, wall, QStringLiteral("wall")), m_gage);
    // Without the strip no markers are found, so the reading has no valid photo geometry.
    QVERIFY(!reading.geometry.valid);
    // Moving the line needs that geometry, so the helper must refuse and give a reason.
    const PhotoReading moved = WithWaterLineAt(reading, m_gage, 250);
    QVERIFY(!moved.read);
    QVERIFY(!moved.refusal.isEmpty());
}

// A GUI-less main: the tests read and write image files without opening windows.
QTEST_GUILESS_MAIN(TestPhotoReading)
#include "tst_photoreading.moc"
