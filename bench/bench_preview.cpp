// The gage preview's redraw: what the plot tab does after every change of a
// design control. It must keep up with a spin button held down.
#include "core/gagedesign.h"
#include "render/printedgage.h"
#include "widgets/parts/gagepreviewwidget.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// A vertical gage with a tick every centimetre: 1,001 ticks make 10 m.
GageDesign tickEveryCentimetre(int ticks = 1000)
{
    GageDesign gage;
    gage.LF = 1;
    gage.TextSize = 1;
    gage.Decimals = 1;
    gage.LabeledTickInterval = 10;
    gage.Qunits = QStringLiteral("cfs");
    for (int i = 0; i <= ticks; ++i)
        gage.rating.append({0.01f * i, 0.25f * i});
    return gage;
}

void BM_PreviewRedraw(benchmark::State &state)
{
    const GageDesign gage = tickEveryCentimetre();
    GagePreviewWidget picture;
    picture.resize(324, 268);  // the plot tab's picture on a 9600-twip screen
    picture.show();
    GagePreviewWidget::Settings settings;
    settings.printable = QSizeF(215.9 - 2 * 6.35, 279.4 - 2 * 6.35);  // Letter, 1/4 inch margins
    for (auto _ : state) {
        if (!picture.drawGage(gage, 0, settings)) {
            state.SkipWithError("the preview was not drawn");
            break;
        }
        benchmark::DoNotOptimize(picture.image().constBits());
    }
    state.counters["width"] = picture.image().width();
    state.counters["height"] = picture.image().height();
    state.counters["pxPerMm"] = picture.scale();
}
BENCHMARK(BM_PreviewRedraw)->Unit(benchmark::kMillisecond);

// The same, zoomed in to the gage's true size, where labels are drawn.
void BM_PreviewRedrawZoomed(benchmark::State &state)
{
    const GageDesign gage = tickEveryCentimetre();
    GagePreviewWidget picture;
    picture.resize(324, 268);
    picture.show();
    GagePreviewWidget::Settings settings;
    settings.printable = QSizeF(215.9 - 2 * 6.35, 279.4 - 2 * 6.35);
    if (!picture.drawGage(gage, 0, settings)) {
        state.SkipWithError("the preview was not drawn");
        return;
    }
    picture.zoomAt(picture.logicalDpiY() / 25.4 / picture.scale(), QPointF(160, 130));
    for (auto _ : state) {
        if (!picture.drawGage(gage, 0, settings)) {
            state.SkipWithError("the preview was not drawn");
            break;
        }
        benchmark::DoNotOptimize(picture.image().constBits());
    }
    state.counters["pxPerMm"] = picture.scale();
}
BENCHMARK(BM_PreviewRedrawZoomed)->Unit(benchmark::kMillisecond);

// Its two halves: the plan of the printed gage, and the painting of it.
void BM_PreviewPlan(benchmark::State &state)
{
    const GageDesign gage = tickEveryCentimetre(int(state.range(0)));
    PaperGagePlanner planner;
    const QSizeF letter(215.9 - 2 * 6.35, 279.4 - 2 * 6.35);
    for (auto _ : state) {
        const GagePlan plan = planner.plan(gage, 0, GagePrintSettings(), letter);
        benchmark::DoNotOptimize(plan.pages.size());
    }
}
// 10 m, and the longest gage a wall can hold (100 m, about 470 pages).
BENCHMARK(BM_PreviewPlan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The picture is a widget; no display is needed to draw it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
