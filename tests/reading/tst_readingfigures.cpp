// The reader's figures over the synthetic test set: how many photos it reads
// and how far off, per kind of photo, against the targets it is held to.

#include "support/syntheticphoto.h"
#include "testsupport.h"

#include "core/gagemarkers.h"
#include "reading/photoreading.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The test gage's ticks stand every 5 mm.
constexpr double TickSpacingMm = 5;

// Tallies for one kind of photo: how many were tried, how many were answered, the absolute error
// of each answer, and the text of each refusal.
struct Figures
{
    int photos = 0;
    int answered = 0;
    std::vector<double> errors;  // mm, of the answers
    QStringList refusals;

    // Interpolates between sorted errors at position q·(n−1). For errors 1, 2, 3, 4 and q = 0.5,
    // the position is 1.5, giving 2 + 0.5·(3 − 2) = 2.5. For q = 1 the position is 3, there is no
    // next element, and the result is the maximum, 4. With no answers it returns 0, so every error
    // bound passes.
    double quantile(double q) const
    {
        if (errors.empty())
            return 0;
        std::vector<double> e = errors;
        std::sort(e.begin(), e.end());
        const double at = q * double(e.size() - 1);
        const size_t i = size_t(at);
        return i + 1 < e.size() ? e[i] + (at - double(i)) * (e[i + 1] - e[i]) : e[i];
    }
    // The percentage of photos answered, or 0 when there were no photos.
    double share() const { return photos ? 100.0 * answered / photos : 0; }
};

} // namespace

class TestReadingFigures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }
    void testSetMeetsTheTargets();
};

void TestReadingFigures::testSetMeetsTheTargets()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const GageDesign gage = SyntheticTestGage();
    // Keyed by category, so the table prints in the category's order. operator[] creates an empty
    // entry the first time a category is seen.
    std::map<PhotoCategory, Figures> figures;
    for (const SyntheticPhoto &photo : SyntheticTestSet()) {
        const QString path = dir.filePath(photo.name + QStringLiteral(".jpg"));
        QVERIFY(WriteSyntheticPhoto(gage, photo.scene, path));
        const PhotoReading reading = ReadGagePhoto(path, gage);
        // Each photo is deleted once read, so only one is on disk at a time.
        QFile::remove(path);
        Figures &f = figures[photo.category];
        ++f.photos;
        if (reading.read) {
            ++f.answered;
            // The distance between the water line read and the scene's true one.
            f.errors.push_back(std::abs(reading.waterY - photo.scene.waterY));
            std::printf("  %s: %.2f mm off (uncertainty %.2f, %.2f px/mm)\n", qPrintable(photo.name),
                        reading.waterY - photo.scene.waterY, reading.uncertaintyMm, reading.pixelsPerMm);
        } else {
            f.refusals.append(photo.name + QStringLiteral(": ") + reading.refusal);
            std::printf("  %s: refused: %s\n", qPrintable(photo.name), qPrintable(reading.refusal));
        }
    }

    std::printf("\n%-10s %7s %9s %11s %8s %8s\n", "photos", "count", "answered", "median mm", "p95 mm", "max mm");
    // Pools every category except Hard, so the error bounds below apply to sharp and ordinary
    // photos together.
    Figures ordinaryAndSharp;
    for (const auto &[category, f] : figures) {
        std::printf("%-10s %7d %8.0f%% %11.2f %8.2f %8.2f\n", qPrintable(CategoryName(category)), f.photos, f.share(),
                    f.quantile(0.5), f.quantile(0.95), f.quantile(1.0));
        if (category != PhotoCategory::Hard) {
            ordinaryAndSharp.photos += f.photos;
            ordinaryAndSharp.answered += f.answered;
            ordinaryAndSharp.errors.insert(ordinaryAndSharp.errors.end(), f.errors.begin(), f.errors.end());
        }
    }
    // If there are no hard photos this creates an empty entry, which prints "0 of 0" and passes
    // the check below.
    const Figures &hard = figures[PhotoCategory::Hard];
    std::printf("hard photos refused: %d of %d\n", hard.photos - hard.answered, hard.photos);
    for (const QString &refusal : hard.refusals)
        std::printf("  %s\n", qPrintable(refusal));

    for (const PhotoCategory category : {PhotoCategory::Sharp, PhotoCategory::Ordinary}) {
        const Figures &f = figures[category];
        // Sharp and Ordinary must each answer at least 90 % of their photos. Hard photos have no
        // such floor.
        QVERIFY2(f.share() >= 90, qPrintable(CategoryName(category) + QStringLiteral(" photos read: %1 %").arg(f.share())));
    }
    QVERIFY2(ordinaryAndSharp.quantile(0.5) <= 0.5, "median head error over 0.5 mm");
    QVERIFY2(ordinaryAndSharp.quantile(0.95) <= 2, "95th percentile of the head error over 2 mm");
    // No pooled answer may be more than one tick spacing off.
    QVERIFY2(ordinaryAndSharp.quantile(1.0) <= TickSpacingMm, "a sharp or ordinary photo read more than a tick off");
    // Hard photos may be refused freely, but any answer given must still be within one tick.
    QVERIFY2(hard.quantile(1.0) <= TickSpacingMm, "a hard photo read more than a tick off");
}

QTEST_GUILESS_MAIN(TestReadingFigures)
#include "tst_readingfigures.moc"
