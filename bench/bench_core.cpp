// Timings of the core work on the largest gage the program allows: computing a
// 32,767-row rating table, writing its layout file and reading it back; solving
// the heads of a rating function (the contracted weir) and resampling a measured
// table, at the same size.
// Run in a Release build: build-release/bench/rheomark-bench

#include "core/gagedesign.h"
#include "core/gagfile.h"
#include "core/ratingcomputation.h"
#include "core/resampling.h"
#include "core/structures.h"
#include "core/units.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr float FirstQ = 1.0f;
constexpr float LastQ = 32767.0f;
constexpr float StepQ = 1.0f;

// Set when any benchmark gave up, so that the program's status says so.
bool anyFailed = false;

void Fail(benchmark::State &state, const QString &what)
{
    anyFailed = true;
    state.SkipWithError(what.toStdString().c_str());
}

// A gage in feet and cfs, Q = 4 h^1.522, with no table yet.
GageDesign BenchGage()
{
    GageDesign gage = NewGageDesign(1);
    gage.K1 = 4;
    gage.K2 = 0;
    gage.U = 1.522f;
    gage.LF = HeadUnitTable()[0].unitsPerMetre;
    gage.Qmin = FirstQ;
    gage.Qmax = LastQ;
    gage.Qinc = StepQ;
    return gage;
}

// The same gage with its full table computed; false (and the benchmark
// skipped) when the computation does not give one row per step.
bool ComputedGage(benchmark::State &state, GageDesign &gage)
{
    gage = BenchGage();
    const Status status = ComputeRatingTable(gage, FirstQ, LastQ, StepQ);
    if (!status) {
        Fail(state, QStringLiteral("ComputeRatingTable refused: ") + status.message);
        return false;
    }
    if (gage.rating.size() != MaxRatingRows) {
        Fail(state,
             QStringLiteral("ComputeRatingTable gave %1 rows, not %2")
                 .arg(gage.rating.size())
                 .arg(MaxRatingRows));
        return false;
    }
    return true;
}

void BM_ComputeRatingTable(benchmark::State &state)
{
    GageDesign gage;
    if (!ComputedGage(state, gage))
        return;
    for (auto _ : state) {
        ComputeRatingTable(gage, FirstQ, LastQ, StepQ);
        benchmark::DoNotOptimize(gage.rating.constData());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MaxRatingRows);
}
BENCHMARK(BM_ComputeRatingTable)->Unit(benchmark::kMillisecond);

// A 100-ft contracted weir in ft and cfs: every head solved by bisection.
void BM_SolveContractedWeir(benchmark::State &state)
{
    const Structure *weir = Structures().find(QStringLiteral("rectangular-contracted"));
    StructureRating rating;
    if (!weir || !StructureRating::make(*weir, 0, CfsFlowUnit, 100.0, rating)) {
        Fail(state, QStringLiteral("no contracted weir in the catalogue"));
        return;
    }
    GageDesign gage = BenchGage();
    for (auto _ : state) {
        const Status status = ApplyStructure(gage, rating, {FirstQ, LastQ, StepQ});
        if (!status || gage.rating.size() != MaxRatingRows) {
            Fail(state, QStringLiteral("the weir's table was not made: ") + status.message);
            return;
        }
        benchmark::DoNotOptimize(gage.rating.constData());
    }
    state.SetItemsProcessed(state.iterations() * MaxRatingRows);
}
BENCHMARK(BM_SolveContractedWeir)->Unit(benchmark::kMillisecond);

// The full table read as a measured one and resampled at half steps, all of
// the same size.
void BM_ResampleRatingTable(benchmark::State &state)
{
    GageDesign measured;
    if (!ComputedGage(state, measured))
        return;
    const float top = FirstQ + (MaxRatingRows - 1) * 0.5f;
    for (auto _ : state) {
        GageDesign gage = measured;
        const Status status = ResampleRatingTable(gage, {FirstQ, top, 0.5f});
        if (!status || gage.rating.size() != MaxRatingRows) {
            Fail(state, QStringLiteral("resampling refused: ") + status.message);
            return;
        }
        benchmark::DoNotOptimize(gage.rating.constData());
    }
    state.SetItemsProcessed(state.iterations() * MaxRatingRows);
}
BENCHMARK(BM_ResampleRatingTable)->Unit(benchmark::kMillisecond);

void BM_LayoutFileBytes(benchmark::State &state)
{
    GageDesign gage;
    if (!ComputedGage(state, gage))
        return;
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = LayoutFileBytes(gage);
        benchmark::DoNotOptimize(bytes.constData());
        size = bytes.size();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_LayoutFileBytes)->Unit(benchmark::kMillisecond);

void BM_SaveGAGFile(benchmark::State &state)
{
    GageDesign gage;
    if (!ComputedGage(state, gage))
        return;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Fail(state, QStringLiteral("no temporary folder: ") + dir.errorString());
        return;
    }
    gage.Filename = dir.filePath(QStringLiteral("bench.gag"));
    for (auto _ : state) {
        const Status status = SaveGAGFile(gage);
        if (!status) {
            Fail(state, QStringLiteral("SaveGAGFile failed: ") + status.message);
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * LayoutFileBytes(gage).size());
}
BENCHMARK(BM_SaveGAGFile)->Unit(benchmark::kMillisecond);

void BM_OpenGAGFile(benchmark::State &state)
{
    GageDesign gage;
    if (!ComputedGage(state, gage))
        return;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Fail(state, QStringLiteral("no temporary folder: ") + dir.errorString());
        return;
    }
    const QString path = dir.filePath(QStringLiteral("bench.gag"));
    gage.Filename = path;
    if (const Status status = SaveGAGFile(gage); !status) {
        Fail(state, QStringLiteral("SaveGAGFile failed: ") + status.message);
        return;
    }

    qsizetype rows = 0;
    bool failed = false;
    for (auto _ : state) {
        GageDesign fresh;
        const Status status = OpenGAGFile(fresh, path);
        if (!status) {
            Fail(state, QStringLiteral("OpenGAGFile failed: ") + status.message);
            failed = true;
            break;
        }
        rows = fresh.rating.size();
        benchmark::DoNotOptimize(rows);
    }
    if (!failed && rows != MaxRatingRows)
        Fail(state,
             QStringLiteral("OpenGAGFile read %1 rows, not %2").arg(rows).arg(MaxRatingRows));
    state.SetBytesProcessed(state.iterations() * LayoutFileBytes(gage).size());
}
BENCHMARK(BM_OpenGAGFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Numbers in files and tables are the same on every machine that runs this.
    QLocale::setDefault(QLocale::c());
    InitUnitTables();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (anyFailed) {
        std::fputs("rheomark-bench: a benchmark could not do its work (see above)\n", stderr);
        return 1;
    }
    return 0;
}
