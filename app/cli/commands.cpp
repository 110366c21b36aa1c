#include "cli/commands.h"

#include "cli/designoptions.h"
#include "cli/gagejson.h"
#include "cli/gagetext.h"
#include "cli/outputs.h"
#include "cli/verbline.h"
#include "cli/verbs.h"

#include "core/appsettings.h"
#include "core/gagedesign.h"
#include "core/gagfile.h"
#include "core/numberformat.h"
#include "core/paper.h"
#include "core/ratingcomputation.h"
#include "core/ratingcsv.h"
#include "core/ratingimport.h"
#include "core/ratingreport.h"
#include "core/ratingsource.h"
#include "core/resampling.h"
#include "core/startup.h"
#include "core/structures.h"
#include "core/textfiles.h"
#include "core/units.h"
#include "render/printedgage.h"
#include "render/printwarnings.h"
#include "render/printtarget.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace {

enum Exit { Success = 0, BadInput = 1, Usage = 2 };

// Reads a layout file into a freshly created gage, as opening it in a window does.
Status openGage(const QString &path, GageDesign &gage)
{
    if (const std::optional<QString> why = NotAFileToRead(path, QStringLiteral("gage layout file")))
        return Status::failure(*why);
    return OpenGAGFile(gage, path);
}

// Why a file given to import is no rating table before reading it as one:
// missing, a folder, empty or not text. Nothing when it may be one.
std::optional<QString> notATable(const QString &path)
{
    if (std::optional<QString> why = NotAFileToRead(path, QStringLiteral("rating table file")))
        return why;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;  // the reader says why
    const QByteArray start = file.read(qint64(1) << 20);
    const std::optional<QString> why = NotText(start, start.size() == file.size());
    if (!why)
        return std::nullopt;
    return *why + QStringLiteral("; a rating table is a text file: a first line with the head and discharge "
                                 "units (e.g. 'cm L/s'), then head and discharge pairs.");
}

QString rowsText(qsizetype rows)
{
    return rows == 1 ? QStringLiteral("1 rating table row") : QStringLiteral("%1 rating table rows").arg(rows);
}

QString withFullStop(QString text)
{
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

const char *const RangeNames[] = {"qmin", "qmax", "qinc"};

// Why a discharge range that options gave (given[i] for --qmin, --qmax, --qinc)
// cannot make a rating table; nothing when it can, or when no option gave
// any of the values a check reads (what the program proposes is its own to
// answer for). A value not known yet is left out; those not given are named
// as what stands for them: "the default", "the proposed", "the gage's".
std::optional<QString> rangeProblem(const std::array<std::optional<float>, 3> &values,
                                    const std::array<bool, 3> &given, const QString &otherwise)
{
    const auto named = [&](int i) {
        const QString option = QStringLiteral("--%1 %2").arg(QLatin1String(RangeNames[i]), GeneralText(*values[i]));
        return given[i] ? option : QStringLiteral("%1 %2").arg(otherwise, option);
    };
    const auto [qmin, qmax, qinc] = values;
    if (given[2] && qinc && !(*qinc > 0))
        return QStringLiteral("%1: the discharge step must be above 0.").arg(named(2));
    if (given[0] && qmin && *qmin < 0)
        return QStringLiteral("%1: a discharge cannot be below 0.").arg(named(0));
    if ((given[0] || given[1]) && qmin && qmax && !(*qmin < *qmax))
        return QStringLiteral("%1 is not below %2: the lowest discharge must be below the highest.")
            .arg(named(0), named(1));
    if ((given[0] || given[1] || given[2]) && qmin && qmax && qinc
        && !(RatingTableTop(*qmin, *qmax, *qinc) > *qmin))
        return QStringLiteral("%1 is more than the range from %2 to %3: a rating table needs at least two "
                              "discharges.")
            .arg(named(2), named(0), named(1));
    return std::nullopt;
}

std::optional<QString> rangeProblem(const DischargeRange &range, const std::array<bool, 3> &given,
                                    const QString &otherwise)
{
    return rangeProblem(std::array<std::optional<float>, 3>{range.Qmin, range.Qmax, range.Qinc}, given, otherwise);
}

// The PDF a gage prints to in a folder: named after the gage file, without its ".gag".
QString pdfNameOf(const QString &gagePath)
{
    QString name = QFileInfo(gagePath).fileName();
    if (name.size() > 4 && name.endsWith(QLatin1String(".gag"), Qt::CaseInsensitive))
        name.chop(4);
    return name + QStringLiteral(".pdf");
}

class Cli
{
public:
    Cli(std::FILE *out, std::FILE *err) : m_out(out), m_err(err) {}

    int run(const QStringList &arguments);

private:
    int compute(const QStringList &arguments);
    int computeStructure(const VerbLine &line, GageDesign &gage);
    int import(const QStringList &arguments);
    int set(const QStringList &arguments);
    int structures(const QStringList &arguments);
    int show(const QStringList &arguments);
    int report(const QStringList &arguments);
    int reportCsv(const GageDesign &gage, const QString &path, const QString &outPath);
    int printGages(const QStringList &arguments);
    int printOne(const QString &path, const QString &outPath, const PaperSpec &paper,
                 const GagePrintSettings &settings, const QString &warningPrefix);
    int printOnePiece(const QString &path, const QString &outPath, const PaperSpec &paper,
                      const GagePrintSettings &settings, double widthMm);

    // Reads the verb's arguments; an exit status when the verb is done
    // (its help shown, or a usage error).
    std::optional<int> parse(VerbLine &line, const QStringList &arguments);
    std::optional<int> readDesign(const VerbLine &line, DesignChoices &choices);
    int designError(const VerbLine &line, const DesignOptionError &error);
    std::optional<float> number(const VerbLine &line, const char *name, int &exit);
    std::optional<int> readUnits(const VerbLine &line, qint16 &headUnit, qint16 &flowUnit);

    int usageError(const QString &message, const char *verb = nullptr);
    int inputError(const QString &file, const Status &status);
    int outputError(const QString &file, const Status &status);
    int saveGage(GageDesign &gage, const QString &path);
    void print(std::FILE *stream, const QString &text);

    std::FILE *m_out;
    std::FILE *m_err;
};

int Cli::run(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        print(m_out, OverallHelpText(Verbs, QString::fromLatin1(DesignOptionsUsage)));
        return Success;
    }
    if (command == QLatin1String("--version")) {
        print(m_out, QStringLiteral("%1\n%2\n").arg(VersionTitle().trimmed(), VersionDate()));
        return Success;
    }
    if (command == QLatin1String("compute"))
        return compute(rest);
    if (command == QLatin1String("import"))
        return import(rest);
    if (command == QLatin1String("set"))
        return set(rest);
    if (command == QLatin1String("show"))
        return show(rest);
    if (command == QLatin1String("report"))
        return report(rest);
    if (command == QLatin1String("print"))
        return printGages(rest);
    if (command == QLatin1String("structures"))
        return structures(rest);
    return usageError(QStringLiteral("unknown command %1").arg(command));
}

std::optional<int> Cli::parse(VerbLine &line, const QStringList &arguments)
{
    if (!line.parse(arguments))
        return usageError(line.error(), line.help().name);
    if (line.helpAsked()) {
        print(m_out, line.helpText());
        return Success;
    }
    return std::nullopt;
}

std::optional<int> Cli::readDesign(const VerbLine &line, DesignChoices &choices)
{
    if (const std::optional<DesignOptionError> error = ReadDesignChoices(line, choices))
        return designError(line, *error);
    return std::nullopt;
}

// A design option's value refused is a usage error, as any option's value out
// of its range: the command line cannot be carried out as written.
int Cli::designError(const VerbLine &line, const DesignOptionError &error)
{
    return usageError(error.message, line.help().name);
}

// A number option: nothing when not given; a usage error when not a number.
std::optional<float> Cli::number(const VerbLine &line, const char *name, int &exit)
{
    const QString option = QString::fromLatin1(name);
    if (!line.isSet(option))
        return std::nullopt;
    const std::optional<float> value = ParseOptionNumber(line.value(option));
    if (!value)
        exit = usageError(QStringLiteral("--%1: '%2' is not a number").arg(option, line.value(option)),
                          line.help().name);
    return value;
}

// --head-units and --flow-units in place of the units given; an exit status
// for a unit not known.
std::optional<int> Cli::readUnits(const VerbLine &line, qint16 &headUnit, qint16 &flowUnit)
{
    if (line.isSet(QStringLiteral("head-units"))) {
        const QString text = line.value(QStringLiteral("head-units"));
        const std::optional<qint16> unit = HeadUnitOption(text);
        if (!unit)
            return usageError(QStringLiteral("--head-units: '%1' is not a head unit (m, cm, mm, ft, in)").arg(text), "compute");
        headUnit = *unit;
    }
    if (line.isSet(QStringLiteral("flow-units"))) {
        const QString text = line.value(QStringLiteral("flow-units"));
        const std::optional<qint16> unit = FlowUnitOption(text);
        if (!unit)
            return usageError(QStringLiteral("--flow-units: '%1' is not a discharge unit").arg(text), "compute");
        flowUnit = *unit;
    }
    return std::nullopt;
}

int Cli::compute(const QStringList &arguments)
{
    VerbLine line(ComputeHelp, ComputeOptions());
    if (const std::optional<int> exit = parse(line, arguments))
        return *exit;
    if (!line.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(line.positional().first()), "compute");
    const QString outPath = line.value(QStringLiteral("o"));
    if (outPath.isEmpty())
        return usageError(QStringLiteral("compute needs an output file: -o OUT.gag"), "compute");
    DesignChoices design;
    if (const std::optional<int> exit = readDesign(line, design))
        return *exit;

    GageDesign gage = NewGageDesign(1);
    ApplyLayoutChoices(gage, design);
    if (const std::optional<DesignOptionError> error = CheckFirstLabel(design, gage))
        return designError(line, *error);

    if (line.isSet(QStringLiteral("structure"))) {
        for (const char *name : {"k1", "k2", "u"}) {
            if (line.isSet(QLatin1String(name)))
                return usageError(QStringLiteral("--%1 does not go with --structure: the structure gives the equation")
                                      .arg(QLatin1String(name)),
                                  "compute");
        }
        if (const int exit = computeStructure(line, gage); exit != Success)
            return exit;
        ApplyLabelChoices(gage, design);
        return saveGage(gage, outPath);
    }
    if (line.isSet(QStringLiteral("crest-length")))
        return usageError(QStringLiteral("--crest-length goes with --structure"), "compute");

    RatingEquation equation;
    const std::pair<const char *, float *> numbers[] = {
        {"k1", &equation.K1}, {"k2", &equation.K2}, {"u", &equation.U},
        {"qmin", &equation.Qmin}, {"qmax", &equation.Qmax}, {"qinc", &equation.Qinc},
    };
    for (const auto &[name, field] : numbers) {
        int exit = Success;
        const std::optional<float> value = number(line, name, exit);
        if (exit != Success)
            return exit;
        if (value)
            *field = *value;
    }
    if (const std::optional<int> exit = readUnits(line, equation.headUnit, equation.flowUnit))
        return *exit;
    if (line.isSet(QStringLiteral("head-units")))
        equation.Hunits = HeadUnitTable()[equation.headUnit].abbreviation;
    if (line.isSet(QStringLiteral("flow-units")))
        equation.Qunits = FlowUnitTable()[equation.flowUnit].abbreviation;
    if (equation.K1 == 0)
        return usageError(QStringLiteral("--k1 0: K1 must not be 0, or no head would give a discharge."), "compute");
    if (equation.U == 0)
        return usageError(QStringLiteral("--u 0: the exponent u must not be 0, or every head would give the same "
                                         "discharge."),
                          "compute");
    if (const std::optional<QString> why =
            rangeProblem(DischargeRange{equation.Qmin, equation.Qmax, equation.Qinc},
                         {line.isSet(QStringLiteral("qmin")), line.isSet(QStringLiteral("qmax")),
                          line.isSet(QStringLiteral("qinc"))},
                         QStringLiteral("the default")))
        return usageError(*why, "compute");

    if (Status status = ApplyRatingEquation(gage, equation); !status) {
        print(m_err, QStringLiteral("rheomark-cli: %1\n").arg(status.message));
        return BadInput;
    }
    ApplyLabelChoices(gage, design);
    return saveGage(gage, outPath);
}

int Cli::import(const QStringList &arguments)
{
    VerbLine line(ImportHelp, ImportOptions());
    if (const std::optional<int> exit = parse(line, arguments))
        return *exit;
    if (line.positional().size() != 1)
        return usageError(QStringLiteral("import needs one rating table file"), "import");
    const QString outPath = line.value(QStringLiteral("o"));
    if (outPath.isEmpty())
        return usageError(QStringLiteral("import needs an output file: -o OUT.gag"), "import");
    const bool resample = line.isSet(QStringLiteral("resample"));
    std::optional<float> range[3];
    const char *rangeNames[] = {"qmin", "qmax", "qinc"};
    for (int i = 0; i < 3; ++i) {
        if (!line.isSet(QLatin1String(rangeNames[i])))
            continue;
        if (!resample)
            return usageError(QStringLiteral("--%1 goes with --resample").arg(QLatin1String(rangeNames[i])), "import");
        int exit = Success;
        range[i] = number(line, rangeNames[i], exit);
        if (exit != Success)
            return exit;
    }
    DesignChoices design;
    if (const std::optional<int> exit = readDesign(line, design))
        return *exit;

    const QString tablePath = line.positional().first();
    if (const std::optional<QString> why = notATable(tablePath))
        return inputError(tablePath, Status::failure(*why));
    GageDesign gage = NewGageDesign(1);
    ApplyLayoutChoices(gage, design);
    if (const std::optional<DesignOptionError> error = CheckFirstLabel(design, gage))
        return designError(line, *error);
    gage.hQDataFile = QFileInfo(tablePath).absoluteFilePath();
    if (Status status = LoadRatingTextFile(gage); !status)
        return inputError(tablePath, status);
    if (resample) {
        // What is not given is proposed within the measured discharges.
        DischargeRange chosen;
        if (!range[0] || !range[1] || !range[2]) {
            // Within the flowing rows: rows of zero discharge are never resampled over.
            const RatingTable flowing = FlowingRows(gage.rating);
            const double lowest = flowing.isEmpty() ? 0 : flowing.first().Q;
            const double highest = flowing.isEmpty() ? 0 : flowing.last().Q;
            const std::optional<DischargeRange> proposed =
                ProposeDischargeRange(range[0].value_or(float(lowest)), range[1].value_or(float(highest)),
                                      [&gage](double q) { return MeasuredHeadAt(gage.rating, q); });
            if (!proposed)
                return inputError(tablePath, Status::failure(QStringLiteral(
                    "no round discharges fit within the measured ones; give --qmin, --qmax and --qinc")));
            chosen = *proposed;
        }
        chosen.Qmin = range[0].value_or(chosen.Qmin);
        chosen.Qmax = range[1].value_or(chosen.Qmax);
        chosen.Qinc = range[2].value_or(chosen.Qinc);
        if (const std::optional<QString> why =
                rangeProblem(chosen, {bool(range[0]), bool(range[1]), bool(range[2])}, QStringLiteral("the proposed")))
            return usageError(*why, "import");
        if (Status status = ResampleRatingTable(gage, chosen); !status)
            return inputError(tablePath, status);
    }
    ApplyLabelChoices(gage, design);
    return saveGage(gage, outPath);
}

int Cli::set(const QStringList &arguments)
{
    VerbLine line(SetHelp, SetOptions());
    if (const std::optional<int> exit = parse(line, arguments))
        return *exit;
    if (line.positional().size() != 1)
        return usageError(QStringLiteral("set needs one gage layout file"), "set");
    DesignChoices design;
    if (const std::optional<int> exit = readDesign(line, design))
        return *exit;
    std::optional<float> range[3];
    const char *rangeNames[] = {"qmin", "qmax", "qinc"};
    for (int i = 0; i < 3; ++i) {
        int exit = Success;
        range[i] = number(line, rangeNames[i], exit);
        if (exit != Success)
            return exit;
    }
    const bool newRange = range[0] || range[1] || range[2];
    if (!design.any() && !newRange)
        return usageError(QStringLiteral("set needs at least one design option or discharge range to change"), "set");

    const QString path = line.positional().first();
    GageDesign gage;
    if (Status status = openGage(path, gage); !status)
        return inputError(path, status);
    if (const std::optional<DesignOptionError> error = CheckFirstLabel(design, gage))
        return designError(line, *error);
    if (newRange) {
        // Made again from what made it; what is not given stays the gage's own.
        const DischargeRange chosen{range[0].value_or(gage.Qmin), range[1].value_or(gage.Qmax),
                                    range[2].value_or(gage.Qinc)};
        if (const std::optional<QString> why =
                rangeProblem(chosen, {bool(range[0]), bool(range[1]), bool(range[2])}, QStringLiteral("the gage's")))
            return usageError(*why, "set");
        if (Status status = RecomputeRating(gage, chosen); !status)
            return inputError(path, status);
    }
    ApplyLayoutChoices(gage, design);
    ApplyLabelChoices(gage, design);
    return saveGage(gage, path);
}

int Cli::computeStructure(const VerbLine &line, GageDesign &gage)
{
    const QString id = line.value(QStringLiteral("structure"));
    const Structure *structure = Structures().find(id);
    if (!structure)
        return usageError(QStringLiteral("--structure: no structure '%1' in the catalogue; "
                                         "'rheomark-cli structures' lists them.").arg(id),
                          "compute");
    const auto badInput = [this, &id](const QString &message) {
        print(m_err, QStringLiteral("rheomark-cli: %1: %2\n").arg(id, message));
        return int(BadInput);
    };

    qint16 headUnit = structure->headUnit;
    qint16 flowUnit = structure->flowUnit;
    if (const std::optional<int> exit = readUnits(line, headUnit, flowUnit))
        return *exit;

    std::optional<double> crestLength;
    if (line.isSet(QStringLiteral("crest-length"))) {
        int exit = Success;
        const std::optional<float> value = number(line, "crest-length", exit);
        if (exit != Success)
            return exit;
        if (!structure->needsCrestLength)
            return usageError(QStringLiteral("--crest-length: the %1 has no crest length to give.").arg(structure->name()),
                              "compute");
        crestLength = *value;
    }
    StructureRating rating;
    // A crest length missing or not above 0: the command line is wrong.
    if (Status status = StructureRating::make(*structure, headUnit, flowUnit, crestLength, rating); !status)
        return usageError(QStringLiteral("%1: %2 Give it with --crest-length, in %3.")
                              .arg(id, status.message, HeadUnitTable()[headUnit].longName),
                          "compute");

    std::optional<float> given[3];
    const char *rangeNames[] = {"qmin", "qmax", "qinc"};
    for (int i = 0; i < 3; ++i) {
        int exit = Success;
        given[i] = number(line, rangeNames[i], exit);
        if (exit != Success)
            return exit;
    }
    // What the options give is checked before a proposal fills the rest.
    if (const std::optional<QString> why =
            rangeProblem(std::array<std::optional<float>, 3>{given[0], given[1], given[2]}, {bool(given[0]), bool(given[1]), bool(given[2])}, QString()))
        return usageError(*why, "compute");
    DischargeRange range;
    if (!given[0] || !given[1] || !given[2]) {
        // The published head range proposes what is not given.
        std::optional<double> top = given[1];
        if (!top && rating.hMax())
            top = rating.dischargeAt(*rating.hMax());
        if (!top)
            return usageError(QStringLiteral("%1: no valid head range is published for the %2, so no discharge "
                                             "range can be proposed: give its top with --qmax (and --qmin, --qinc "
                                             "as you wish).")
                                  .arg(id, rating.name()),
                              "compute");
        if (!given[0] && !given[1] && rating.hMin() && rating.hMax() && !(*rating.hMin() < *rating.hMax()))
            return badInput(QStringLiteral("the %1 has no valid head range: %2. Give the discharges with "
                                           "--qmin, --qmax and --qinc")
                                .arg(rating.name(), HeadRangeText(rating)));
        const double bottom = given[0] ? double(*given[0]) : rating.hMin() ? rating.dischargeAt(*rating.hMin()) : 0;
        const std::optional<DischargeRange> proposed = ProposeDischargeRange(bottom, *top, HeadMetresOf(rating));
        if (!proposed)
            return badInput(RangeMessage());
        range = *proposed;
    }
    range.Qmin = given[0].value_or(range.Qmin);
    range.Qmax = given[1].value_or(range.Qmax);
    range.Qinc = given[2].value_or(range.Qinc);
    if (const std::optional<QString> why =
            rangeProblem(range, {bool(given[0]), bool(given[1]), bool(given[2])}, QStringLiteral("the proposed")))
        return usageError(*why, "compute");

    const float top = range.Qinc > 0 ? RatingTableTop(range.Qmin, range.Qmax, range.Qinc) : range.Qmax;
    const double capacity = rating.capacity();
    if (double(top) > capacity * (1 + 1e-6)) {
        const QString unit = FlowUnitTable()[flowUnit].abbreviation;
        return badInput(QStringLiteral("the %1 cannot pass %2 %3: its rating reaches %4 %3%5")
                            .arg(rating.name(), GeneralText(top), unit, GeneralText(float(capacity)),
                                 rating.hMax() ? QStringLiteral(" at the top of its published head range, %1 %2")
                                                     .arg(GeneralText(float(*rating.hMax())),
                                                          HeadUnitTable()[headUnit].abbreviation)
                                               : QString()));
    }
    if (Status status = ApplyStructure(gage, rating, range); !status)
        return badInput(status.message);
    for (const QString &warning : StructureWarnings(rating, range.Qmin, top))
        print(m_err, QStringLiteral("rheomark-cli: warning: %1\n").arg(warning));
    return Success;
}

int Cli::structures(const QStringList &arguments)
{
    VerbLine line(StructuresHelp, StructuresOptions());
    if (const std::optional<int> exit = parse(line, arguments))
        return *exit;
    if (!line.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(line.positional().first()), "structures");

    const StructureCatalogue &catalogue = Structures();
    const auto orNull = [](std::optional<double> value, bool use = true) {
        return value && use ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    // What users read of an entry besides its rating; the source chains and
    // remarks stay in the data file.
    const auto remarks = [](const Structure &s) {
        QStringList lines = StructureReaderLines(s);
        lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("Reference: "))
                                                        || line.startsWith(QLatin1String("Accuracy: ")); });
        return lines.join(QLatin1Char(' '));
    };
    if (line.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const Structure &s : catalogue.structures) {
            QJsonObject object{
                {"id", s.id},
                {"family", s.family},
                {"size", s.size},
                {"form", s.form == Structure::Form::PowerLaw ? "power" : "francis-contracted"},
                {"K1", s.K1},
                {"K2", s.K2},
                {"u", s.u},
                {"head_units", HeadUnitTable()[s.headUnit].abbreviation},
                {"flow_units", FlowUnitTable()[s.flowUnit].abbreviation},
                {"h_min", orNull(s.hMin, !s.hMinPerCrestLength)},
                {"h_max", orNull(s.hMax, !s.hMaxPerCrestLength)},
                {"needs", s.needsCrestLength ? QJsonArray{"crest_length"} : QJsonArray{}},
                {"accuracy", s.accuracy.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s.accuracy)},
                {"extrapolated", s.extrapolated},
                {"source", s.reference},
                {"reference", s.reference},
                {"tag", s.tag},
                {"note", remarks(s)},
            };
            if (s.form == Structure::Form::FrancisContracted)
                object.insert("contraction", s.contraction);
            if (s.hMinPerCrestLength)
                object.insert("h_min_per_crest_length", orNull(s.hMin));
            if (s.hMaxPerCrestLength)
                object.insert("h_max_per_crest_length", orNull(s.hMax));
            list.append(object);
        }
        const QByteArray json = QJsonDocument(list).toJson(QJsonDocument::Indented);
        std::fwrite(json.constData(), 1, std::size_t(json.size()), m_out);
        return Success;
    }

    QString text;
    for (const Structure &s : catalogue.structures) {
        const qint16 headUnit = s.headUnit;
        const QString per = s.needsCrestLength ? QStringLiteral(" L") : QString();
        const QString equation =
            s.form == Structure::Form::PowerLaw
                ? PowerLawText(QString::number(s.K1) + per, s.K2, s.u, [](double value) { return QString::number(value); })
                : QStringLiteral("Q = %1 h^%2 (L - %3 h)").arg(s.K1).arg(s.u).arg(s.contraction);
        // A share of the crest length reads as one: "L/3".
        const auto bound = [headUnit](std::optional<double> h, bool perCrestLength) {
            if (!h)
                return QStringLiteral("(not published)");
            if (!perCrestLength)
                return ReadableHead(*h, headUnit);
            const double parts = 1 / *h;
            return std::fabs(parts - std::round(parts)) < 1e-4 ? QStringLiteral("L/%1").arg(std::lround(parts))
                                                               : QStringLiteral("%1 L").arg(*h, 0, 'g', 4);
        };
        const QString range = s.hMin || s.hMax
                                  ? QStringLiteral("valid heads %1 to %2").arg(bound(s.hMin, s.hMinPerCrestLength),
                                                                               bound(s.hMax, s.hMaxPerCrestLength))
                                  : QStringLiteral("no published head range");
        text += QStringLiteral("%1  %2\n    %3, h in %4, Q in %5; %6\n")
                    .arg(s.id.leftJustified(24), s.name(), equation, HeadUnitTable()[headUnit].abbreviation,
                         FlowUnitTable()[s.flowUnit].abbreviation, range);
        for (const QString &reader : StructureReaderLines(s))
            text += QStringLiteral("    %1\n").arg(reader);
    }
    print(m_out, text);
    return Success;
}

int Cli::show(const QStringList &arguments)
{
    VerbLine line(ShowHelp, ShowOptions());
    if (const std::optional<int> exit = parse(line, arguments))
        return *exit;
    if (line.positional().size() != 1)
        return usageError(QStringLiteral("show needs one gage layout file"), "show");

    const QString path = line.positional().first();
    GageDesign gage;
    if (Status status = openGage(path, gage); !status)
        return inputError(path, status);

    if (line.isSet(QStringLiteral("json"))) {
        WriteGageJson(gage, m_out);
    } else {
        print(m_out, GageText(gage));
    }
    return Success;
}

int Cli::report(const QStringList &arguments)
{
    VerbLine line(ReportHelp, ReportOptions());
    if (const std::optional<int> exit = parse(line, arguments))
        return *exit;
    if (line.positional().size() != 1)
        return usageError(QStringLiteral("report needs one gage layout file"), "report");
    const bool toFile = line.isSet(QStringLiteral("o"));
    const QString outPath = line.value(QStringLiteral("o"));
    if (toFile && outPath.isEmpty())
        return usageError(QStringLiteral("-o needs a file name"), "report");
    const bool append = line.isSet(QStringLiteral("append"));
    if (append && !toFile)
        return usageError(QStringLiteral("--append needs an output file: -o OUT.txt"), "report");
    const bool csv = line.isSet(QStringLiteral("csv"));
    if (csv && append)
        return usageError(QStringLiteral("--append cannot add to a CSV file: leave out one of them"), "report");

    const QString path = line.positional().first();
    GageDesign gage;
    if (Status status = openGage(path, gage); !status)
        return inputError(path, status);
    if (Status status = ReportAvailable(gage); !status)
        return inputError(path, status);

    if (csv)
        return reportCsv(gage, path, toFile ? outPath : QString());

    const QString text = RatingReportText(gage, QDateTime::currentDateTime());
    if (!toFile) {
        print(m_out, text);
        return Success;
    }
    OutputFolders folders;
    if (Status status = folders.prepareFile(outPath); !status)
        return outputError(outPath, status);
    if (Status status = WriteReportFile(outPath, text, append); !status)
        return outputError(outPath, status);
    print(m_out, QStringLiteral("%1: report of %2\n").arg(outPath, rowsText(gage.rating.size())));
    return Success;
}

// The rating table as comma-separated values, to standard output or to outPath.
int Cli::reportCsv(const GageDesign &gage, const QString &path, const QString &outPath)
{
    QByteArray bytes;
    if (Status status = RatingTableCsv(gage, bytes); !status)
        return inputError(path, status);
    if (outPath.isEmpty()) {
        print(m_out, QString::fromUtf8(bytes));
        return Success;
    }
    OutputFolders folders;
    if (Status status = folders.prepareFile(outPath); !status)
        return outputError(outPath, status);
    if (Status status = WriteFileAtomically(outPath, bytes); !status)
        return outputError(outPath, status);
    print(m_out, QStringLiteral("%1: CSV of %2\n").arg(outPath, rowsText(gage.rating.size())));
    return Success;
}

int Cli::printGages(const QStringList &arguments)
{
    VerbLine line(PrintHelp, PrintOptions());
    if (const std::optional<int> exit = parse(line, arguments))
        return *exit;
    const QStringList gages = line.positional();
    if (gages.isEmpty())
        return usageError(QStringLiteral("print needs a gage layout file"), "print");
    const QString outPath = line.value(QStringLiteral("o"));
    if (outPath.isEmpty())
        return usageError(QStringLiteral("print needs an output file: -o OUT.pdf or -o OUT.svg, or a folder: -o DIR/"), "print");
    const bool intoFolder = outPath.endsWith(QLatin1Char('/')) || QFileInfo(outPath).isDir();
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    if (!intoFolder && gages.size() > 1)
        return usageError(QStringLiteral("-o %1 names one file, but %2 gages are given: print several gages "
                                         "into a folder, one PDF each, with -o DIR/")
                              .arg(outPath).arg(gages.size()),
                          "print");
    if (!intoFolder && suffix != QLatin1String("pdf") && suffix != QLatin1String("svg"))
        return usageError(QStringLiteral("-o %1: the output file must end in .pdf or .svg").arg(outPath), "print");
    // Two gages of the same name would print over each other.
    QHash<QString, QString> gageOfPdf;
    for (const QString &gage : gages) {
        const QString pdf = pdfNameOf(gage);
        if (const auto other = gageOfPdf.constFind(pdf); other != gageOfPdf.cend())
            return usageError(QStringLiteral("%1 and %2 would both print to %3: give gages of different names")
                                  .arg(*other, gage, pdf),
                              "print");
        gageOfPdf.insert(pdf, gage);
    }

    GagePrintSettings settings;
    const ApplicationSettings defaults;
    settings.labelsFont = defaults.GageLabelsFont;
    settings.notesFont = defaults.GageNotesFont;
    if (line.isSet(QStringLiteral("ratio"))) {
        const QString text = line.value(QStringLiteral("ratio"));
        const std::optional<float> ratio = ParseOptionNumber(text);
        // The same range the printer calibration accepts, its ends left out.
        if (!ratio || !(*ratio > 0.5f && *ratio < 1.5f))
            return usageError(QStringLiteral("--ratio: '%1' is not a ratio strictly between 0.5 and 1.5").arg(text),
                              "print");
        settings.ratio = *ratio;
    }
    for (const auto &[option, font] : {std::pair{"labels-font", &settings.labelsFont},
                                       std::pair{"notes-font", &settings.notesFont}}) {
        const QString name = QString::fromLatin1(option);
        if (!line.isSet(name))
            continue;
        const QString family = line.value(name).trimmed();
        if (family.isEmpty())
            return usageError(QStringLiteral("--%1 needs a font name").arg(name), "print");
        *font = family;
    }

    Paper sheet;
    ParsePaperSize(QStringLiteral("A4"), sheet);
    if (line.isSet(QStringLiteral("paper"))) {
        if (Status status = ParsePaperSize(line.value(QStringLiteral("paper")), sheet); !status)
            return usageError(QStringLiteral("--paper: %1").arg(status.message), "print");
    }
    sheet.landscape = line.isSet(QStringLiteral("landscape"));
    PaperSpec paper;
    paper.sizeMm = sheet.sheetMm();
    if (line.isSet(QStringLiteral("margin"))) {
        const QString text = line.value(QStringLiteral("margin"));
        const std::optional<float> margin = ParseOptionNumber(text);
        if (!margin || *margin < 0)
            return usageError(QStringLiteral("--margin: '%1' is not a number of millimetres").arg(text), "print");
        paper.marginMm = *margin;
    }
    if (Status status = CheckPaper(paper); !status)
        return usageError(status.message, "print");

    const bool onePiece = line.isSet(QStringLiteral("one-piece"));
    if (line.isSet(QStringLiteral("width")) && !onePiece)
        return usageError(QStringLiteral("--width sets the sheet of a one-piece print: give --one-piece too"), "print");
    double width = paper.sizeMm.width();
    if (onePiece) {
        if (intoFolder)
            return usageError(QStringLiteral("--one-piece prints one gage to one file: -o OUT.pdf or -o OUT.svg"),
                              "print");
        if (line.isSet(QStringLiteral("width"))) {
            const QString text = line.value(QStringLiteral("width"));
            const std::optional<float> given = ParseOptionNumber(text);
            if (!given || !(*given > 2 * paper.marginMm + 20) || *given > MaxOnePieceWidthMm)
                return usageError(QStringLiteral("--width: '%1' is not a sheet width in millimetres, more than "
                                                 "20 mm beyond the margins and at most %2")
                                      .arg(text)
                                      .arg(MaxOnePieceWidthMm),
                                  "print");
            width = *given;
        }
    }

    // The folders the output needs are made, as for every output; those
    // made for a print that wrote nothing go again with `folders`.
    OutputFolders folders;
    if (!intoFolder) {
        if (Status status = folders.prepareFile(outPath); !status)
            return outputError(outPath, status);
        if (onePiece)
            return printOnePiece(gages.first(), outPath, paper, settings, width);
        return printOne(gages.first(), outPath, paper, settings, QString());
    }

    const QDir folder(outPath);
    if (Status status = folders.prepareFolder(outPath); !status)
        return outputError(outPath, status);
    // Each gage on its own: one that fails is named and the others still print.
    int exit = Success;
    for (const QString &gage : gages) {
        const QString prefix = gages.size() > 1 ? gage + QStringLiteral(": ") : QString();
        if (printOne(gage, QDir::cleanPath(folder.filePath(pdfNameOf(gage))), paper, settings, prefix) != Success)
            exit = BadInput;
    }
    return exit;
}

int Cli::printOne(const QString &path, const QString &outPath, const PaperSpec &paper,
                  const GagePrintSettings &settings, const QString &warningPrefix)
{
    GageDesign gage;
    if (Status status = openGage(path, gage); !status)
        return inputError(path, status);
    // The notes name the gage's file as the window does, by its whole path,
    // whichever way the command line reached it.
    gage.Filename = QDir::cleanPath(QFileInfo(path).absoluteFilePath());

    std::unique_ptr<PrintTarget> target;
    SvgFileTarget *svg = nullptr;
    if (QFileInfo(outPath).suffix().toLower() == QLatin1String("svg")) {
        auto svgTarget = std::make_unique<SvgFileTarget>(outPath, paper);
        svg = svgTarget.get();
        target = std::move(svgTarget);
    } else {
        target = std::make_unique<PdfFileTarget>(outPath, paper);
    }
    // Said before anything is written; the print goes on.
    const PrintCheck check = CheckGagePrint(gage, GageSlope(gage), settings, target->printableSizeMm());
    for (const QString &warning : check.warnings.texts())
        print(m_err, QStringLiteral("rheomark-cli: %1warning: %2\n").arg(warningPrefix, warning));
    // A pile of paper is announced before it is written.
    const GagePrintSize &size = check.size;
    if (size.pages > PagesToConfirm) {
        print(m_err, QStringLiteral("rheomark-cli: %1: %2 pages (%3 m) to print\n")
                         .arg(path)
                         .arg(size.pages)
                         .arg(FormatPattern(size.lengthMm / 1000, u"0.0")));
    }
    const GagePrintOutcome outcome = PrintGage(*target, gage, GageSlope(gage), settings);
    if (!outcome.status) {
        if (outcome.outputFailed) {
            print(m_err, QStringLiteral("rheomark-cli: %1%2\n").arg(warningPrefix, outcome.status.message));
            return BadInput;
        }
        return inputError(path, outcome.status);
    }

    const QString written = svg ? svg->writtenFiles().join(QStringLiteral(", ")) : outPath;
    print(m_out, QStringLiteral("%1: %2 %3\n")
                     .arg(written)
                     .arg(outcome.pages)
                     .arg(outcome.pages == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
    return Success;
}

// The whole gage on one sheet of its own length, for a plotter, a roll
// printer or a plate maker.
int Cli::printOnePiece(const QString &path, const QString &outPath, const PaperSpec &paper,
                       const GagePrintSettings &settings, double widthMm)
{
    GageDesign gage;
    if (Status status = openGage(path, gage); !status)
        return inputError(path, status);
    gage.Filename = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const GagePrintOutcome outcome = PrintGageOnePiece(outPath, gage, GageSlope(gage), settings, widthMm,
                                                       paper.marginMm);
    if (!outcome.status) {
        if (outcome.outputFailed) {
            print(m_err, QStringLiteral("rheomark-cli: %1\n").arg(outcome.status.message));
            return BadInput;
        }
        return inputError(path, outcome.status);
    }
    const double length = outcome.sheetMm.height();
    print(m_out, QStringLiteral("%1: 1 page, %2 x %3 mm\n")
                     .arg(outPath, FormatPattern(widthMm, u"0.0"), FormatPattern(length, u"0.0")));
    const bool pdf = QFileInfo(outPath).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) != 0;
    if (pdf && length > LongestPdfPageMm) {
        print(m_err, QStringLiteral("rheomark-cli: warning: the page is %1 mm long; some PDF readers show no more "
                                    "than %2 mm of a page: print to SVG (-o NAME.svg) for such a reader.\n")
                         .arg(FormatPattern(length, u"0"), FormatPattern(LongestPdfPageMm, u"0")));
    }
    if (outcome.misleadingLabels)
        print(m_err, QStringLiteral("rheomark-cli: warning: %1\n").arg(RoundingWarningText()));
    for (const QString &warning : outcome.readabilityWarnings)
        print(m_err, QStringLiteral("rheomark-cli: warning: %1\n").arg(warning));
    return Success;
}

int Cli::usageError(const QString &message, const char *verb)
{
    const QString help = verb ? QStringLiteral("rheomark-cli %1 --help").arg(QLatin1String(verb))
                              : QStringLiteral("rheomark-cli --help");
    print(m_err, QStringLiteral("rheomark-cli: %1\nTry '%2'.\n").arg(message, help));
    return Usage;
}

int Cli::inputError(const QString &file, const Status &status)
{
    const QString where = status.line > 0 ? QStringLiteral("%1:%2").arg(file).arg(status.line) : file;
    print(m_err, QStringLiteral("rheomark-cli: %1: %2\n").arg(where, status.message));
    return BadInput;
}

int Cli::outputError(const QString &file, const Status &status)
{
    print(m_err, QStringLiteral("rheomark-cli: %1 cannot be written: %2\n").arg(file, withFullStop(status.message)));
    return BadInput;
}

int Cli::saveGage(GageDesign &gage, const QString &path)
{
    OutputFolders folders;
    if (Status status = folders.prepareFile(path); !status)
        return outputError(path, status);
    gage.Filename = path;
    if (Status status = SaveGAGFile(gage); !status)
        return outputError(path, status);
    print(m_out, QStringLiteral("%1: %2\n").arg(path, rowsText(gage.rating.size())));
    return Success;
}

void Cli::print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

} // namespace

int RunCli(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    return Cli(out, err).run(arguments);
}
