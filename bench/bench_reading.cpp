// Reading the water level off one 12 MP photo of a machine-readable gage:
// markers, the strip's fit, the water line found and refitted, the QR code.
// Target: at most 0.5 s a photo. Three photos of the tests' kinds: close and
// sharp, ordinary, and far and steep.
// Run in a Release build: build-release/bench/rheomark-bench-reading

#include "support/syntheticphoto.h"

#include "core/units.h"
#include "reading/photoreading.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

bool anyFailed = false;
QTemporaryDir *photos = nullptr;

PhotoScene SceneOfKind(int kind)
{
    PhotoScene scene;
    scene.waterY = 260;
    scene.seed = quint32(kind + 3);
    if (kind == 0) {
        scene.distanceMm = 1100;
        scene.yawDeg = 10;
    } else if (kind == 1) {
        scene.distanceMm = 2000;
        scene.yawDeg = -25;
        scene.pitchDeg = 20;
        scene.blurPx = 1.0;
        scene.noise = 5;
        scene.jpegQuality = 85;
    } else {
        scene.distanceMm = 2800;
        scene.yawDeg = 30;
        scene.pitchDeg = 25;
        scene.blurPx = 1.2;
        scene.noise = 6;
        scene.jpegQuality = 80;
    }
    return scene;
}

void BM_ReadPhoto(benchmark::State &state)
{
    const GageDesign gage = SyntheticTestGage();
    const QString path = photos->filePath(QStringLiteral("photo-%1.jpg").arg(state.range(0)));
    if (!WriteSyntheticPhoto(gage, SceneOfKind(int(state.range(0))), path)) {
        anyFailed = true;
        state.SkipWithError("the photo was not written");
        return;
    }
    for (auto _ : state) {
        const PhotoReading reading = ReadGagePhoto(path, gage);
        if (!reading.read) {
            anyFailed = true;
            state.SkipWithError(qPrintable(QStringLiteral("the photo was refused: ") + reading.refusal));
            break;
        }
        benchmark::DoNotOptimize(reading.head);
    }
}
BENCHMARK(BM_ReadPhoto)->ArgName("sharp0_ordinary1_far2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    InitUnitTables();
    QTemporaryDir dir;
    photos = &dir;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (anyFailed) {
        std::fputs("rheomark-bench-reading: a benchmark could not do its work (see above)\n", stderr);
        return 1;
    }
    return 0;
}
