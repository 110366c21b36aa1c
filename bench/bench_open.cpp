// Opening a large gage: reading its layout file into a new gage window and
// filling the window, as File > Open does, up to the window shown with its
// rating table. Compared with the program's start-up, it should cost little.
#include "quiethost.h"
#include "core/gagfile.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/parts/userdialogs.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A gage of 32,758 rows: 1 to 32,758 cfs by 1 cfs.
QString writeLargeGage(const QTemporaryDir &dir)
{
    GageDesign gage = NewGageDesign(1);
    gage.LF = 3.28084f;
    gage.Filename = dir.filePath(QStringLiteral("large.gag"));
    for (int i = 1; i <= 32758; ++i)
        gage.rating.append({0.001f * float(i), float(i)});
    return SaveGAGFile(gage) ? gage.Filename : QString();
}

void BM_OpenLargeGage(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeLargeGage(dir);
    if (path.isEmpty()) {
        state.SkipWithError("the gage was not written");
        return;
    }
    QuietHost host;
    for (auto _ : state) {
        GageWindow window(host);
        if (!window.OpenGAGFile(path)) {
            state.SkipWithError("the gage was not opened");
            break;
        }
        window.FillForm();
        window.show();
        QApplication::processEvents();
        if (window.design().rating.size() != 32758) {
            state.SkipWithError("the rating table was not read whole");
            break;
        }
    }
}
BENCHMARK(BM_OpenLargeGage)->Unit(benchmark::kMillisecond);

// The window alone, with nothing to open: the floor under the figure above.
void BM_EmptyGageWindow(benchmark::State &state)
{
    QuietHost host;
    for (auto _ : state) {
        GageWindow window(host);
        window.startNewGage(1);
        window.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_EmptyGageWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
