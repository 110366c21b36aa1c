/*
 * Turns a rating table text file into a saved gage layout. RunImport first checks the command
 * line: one table, an -o output, and range options only with --resample. It then reads the range
 * and design options and screens the file with notATable before anything is loaded. A new gage
 * gets its layout choices and a first-label check, then loads the table from the path stored in
 * it. When --resample is set, resample fills any missing range value with a proposal and resamples
 * the table. Only after that are the label choices applied and the gage saved.
 */
#include "cli/verbs/run.h"

#include "cli/clicontext.h"
#include "cli/designoptions.h"
#include "cli/outputs.h"
#include "cli/verbline.h"

#include "core/gagedesign.h"
#include "core/ratingimport.h"
#include "core/resampling.h"
#include "core/structures.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Why a file given to import is no rating table before reading it as one:
// missing, a folder, empty or not text. Nothing when it may be one.
std::optional<QString> notATable(const QString &path)
{
    if (std::optional<QString> why = NotAFileToRead(path, QStringLiteral("rating table file")))
        return why;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt; // the reader says why
    // At most 1 MiB (1 << 20 bytes) is looked at. The second argument is true only when that read
    // covered the whole file: a 500-byte file passes true, a 2 MiB file passes false.
    const QByteArray start = file.read(qint64(1) << 20);
    const std::optional<QString> why = NotText(start, start.size() == file.size());
    if (!why)
        return std::nullopt;
    return *why
        + QStringLiteral(
            "; a rating table is a text file: a first line with the head and discharge "
            "units (e.g. 'cm L/s'), then head and discharge pairs.");
}

// The ticks at round discharges read off the measured table; what the
// options do not give is proposed within the measured discharges.
int resample(CliContext &cli, const QString &tablePath, GageDesign &gage, const RangeValues &given)
{
    DischargeRange chosen;
    // A proposal is only sought when at least one of the three values is missing. When all three
    // are given, chosen stays default-constructed and GivenOr works from the given values alone.
    if (!given[0] || !given[1] || !given[2]) {
        // Within the flowing rows: rows of zero discharge are never resampled over.
        const RatingTable flowing = FlowingRows(gage.rating);
        // An empty flowing table gives 0 for both bounds. A given lowest or highest value replaces
        // these ends as the proposal's bounds.
        const double lowest = flowing.isEmpty() ? 0 : flowing.first().Q;
        const double highest = flowing.isEmpty() ? 0 : flowing.last().Q;
        const std::optional<DischargeRange> proposed = ProposeDischargeRange(
            given[0].value_or(float(lowest)), given[1].value_or(float(highest)),
            [&gage](double q) { return MeasuredHeadAt(gage.rating, q); });
        if (!proposed)
            return cli.inputError(
                tablePath,
                Status::failure(QStringLiteral("no round discharges fit within the measured ones; "
                                               "give --qmin, --qmax and --qinc")));
        chosen = *proposed;
    }
    chosen = GivenOr(given, chosen);
    // A bad range, proposed or given, is reported as a usage error of the import verb, not as a
    // fault of the table.
    if (const std::optional<QString> why =
            RangeProblem(chosen, GivenIn(given), QStringLiteral("the proposed")))
        return cli.usageError(*why, "import");
    if (Status status = ResampleRatingTable(gage, chosen); !status)
        return cli.inputError(tablePath, status);
    return Success;
}

} // namespace

int RunImport(CliContext &cli, const VerbLine &line)
{
    if (line.positional().size() != 1)
        return cli.usageError(QStringLiteral("import needs one rating table file"), "import");
    const QString outPath = line.value(QStringLiteral("o"));
    if (outPath.isEmpty())
        return cli.usageError(QStringLiteral("import needs an output file: -o OUT.gag"), "import");
    const bool resampled = line.isSet(QStringLiteral("resample"));
    // Range options are refused without --resample before their values are parsed, so a misplaced
    // --qinc is named for what it is, not for its value.
    for (const char *name : RangeNames) {
        if (!resampled && line.isSet(QLatin1String(name)))
            return cli.usageError(
                QStringLiteral("--%1 goes with --resample").arg(QLatin1String(name)), "import");
    }
    RangeValues range;
    if (const std::optional<int> exit = cli.readRange(line, range))
        return *exit;
    DesignChoices design;
    if (const std::optional<int> exit = cli.readDesign(line, design))
        return *exit;

    const QString tablePath = line.positional().first();
    if (const std::optional<QString> why = notATable(tablePath))
        return cli.inputError(tablePath, Status::failure(*why));
    GageDesign gage = NewGageDesign(1);
    // The layout choices go in before CheckFirstLabel, which reads both the design and the gage.
    ApplyLayoutChoices(gage, design);
    if (const std::optional<DesignOptionError> error = CheckFirstLabel(design, gage))
        return cli.designError(line, *error);
    // LoadRatingTextFile takes only the gage, so the table's absolute path must be stored in it
    // first.
    gage.hQDataFile = QFileInfo(tablePath).absoluteFilePath();
    if (Status status = LoadRatingTextFile(gage); !status)
        return cli.inputError(tablePath, status);
    if (resampled) {
        if (const int exit = resample(cli, tablePath, gage, range); exit != Success)
            return exit;
    }
    // Label choices are applied only after loading and any resampling, just before the save.
    ApplyLabelChoices(gage, design);
    return cli.saveGage(gage, outPath);
}
