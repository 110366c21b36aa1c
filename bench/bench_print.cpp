// Printing a long gage: 10 m, vertical, a tick every centimetre (1,000 ticks,
// about 50 A4 pages) to a PDF file, as Print and rheomark-cli print do.
// Run in a Release build: build-release/bench/rheomark-bench-print
// The whole-process figure (time and peak memory of rheomark-cli print) is
// measured with /usr/bin/time -v; see README.md.

#include "core/gagedesign.h"
#include "core/units.h"
#include "render/printedgage.h"
#include "render/printtarget.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

bool anyFailed = false;

GageDesign TenMetreGage()
{
    GageDesign gage = NewGageDesign(1);
    gage.Hunits = QStringLiteral("m");
    gage.LF = 1;
    gage.Qunits = QStringLiteral("L/s");
    gage.Decimals = 1;
    for (int i = 1; i <= 1000; ++i)
        gage.rating.append({float(i) * 0.01f, float(i) * 0.5f});
    return gage;
}

void BM_PrintTenMetreGageToPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const GageDesign gage = TenMetreGage();
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    int pages = 0;
    for (auto _ : state) {
        PdfFileTarget target(pdf, PaperSpec());
        const GagePrintOutcome outcome = PrintGage(target, gage, 0, GagePrintSettings());
        if (!outcome.status) {
            anyFailed = true;
            state.SkipWithError(outcome.status.message.toStdString().c_str());
            return;
        }
        pages = outcome.pages;
    }
    // A print that stops early would look fast.
    if (pages < 45) {
        anyFailed = true;
        state.SkipWithError("the 10 m gage printed fewer than 45 pages");
        return;
    }
    state.counters["pages"] = pages;
    state.counters["bytes"] = double(QFileInfo(pdf).size());
}
BENCHMARK(BM_PrintTenMetreGageToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InitUnitTables();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return anyFailed ? 1 : 0;
}
