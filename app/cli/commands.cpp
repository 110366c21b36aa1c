#include "cli/commands.h"

#include "core/appsettings.h"
#include "core/gagedesign.h"
#include "core/gagfile.h"
#include "core/numberformat.h"
#include "core/ratingcomputation.h"
#include "core/ratingimport.h"
#include "core/ratingreport.h"
#include "core/resampling.h"
#include "core/startup.h"
#include "core/structures.h"
#include "core/units.h"
#include "render/printedgage.h"
#include "render/printtarget.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <charconv>
#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

enum Exit { Success = 0, BadInput = 1, Usage = 2 };

const char UsageText[] =
    "Usage:\n"
    "  rheomark-cli compute -o OUT.gag [--k1 N] [--k2 N] [--u N] [--qmin N] [--qmax N]\n"
    "                       [--qinc N] [--head-units TEXT] [--flow-units TEXT]\n"
    "                       [--description TEXT]\n"
    "  rheomark-cli compute -o OUT.gag --structure ID [--crest-length L]\n"
    "                       [--head-units TEXT] [--flow-units TEXT] [--qmin N] [--qmax N]\n"
    "                       [--qinc N] [--description TEXT]\n"
    "  rheomark-cli import  TABLE.txt -o OUT.gag [--resample [--qmin N] [--qmax N] [--qinc N]]\n"
    "  rheomark-cli structures [--json]\n"
    "  rheomark-cli show    FILE.gag [--json]\n"
    "  rheomark-cli report  FILE.gag [-o OUT.txt [--append]]\n"
    "  rheomark-cli print   FILE.gag -o OUT.pdf|OUT.svg [--ratio R]\n"
    "                       [--paper A4|Letter|Legal|WxHmm] [--margin MM]\n"
    "                       [--labels-font NAME] [--notes-font NAME]\n"
    "  rheomark-cli --help | --version\n"
    "\n"
    "compute  makes a new gage, computes its rating table from Q = K1 (h + K2)^u over\n"
    "         the discharge range Qmin to Qmax in steps of Qinc, and saves it.\n"
    "         Defaults: K1 1, K2 0, u 1.5, Qmin 1, Qmax 10, Qinc 0.1, ft, cfs.\n"
    "         Head units: m, cm, mm, ft, in (or their long names).\n"
    "         Flow units: m^3/s, L/s, L/min, cfs, gpm, ac-ft/hr, MI(AZ), MI(ID), MI(CO),\n"
    "         ML/hr, mgd, ML/day (or their usual aliases).\n"
    "         With --structure, the rating is that of a standard structure from the\n"
    "         catalogue (see structures), in the units asked (its own by default);\n"
    "         weirs rated per crest length need --crest-length, in the head unit.\n"
    "         A discharge range not given is proposed from the published head range.\n"
    "import   makes a new gage whose rating table is read from a text file: a line\n"
    "         with the head and discharge units, then head and discharge pairs.\n"
    "         --resample puts the ticks at round discharges Qmin, Qmin + Qinc, ...\n"
    "         within the measured ones (a range not given is proposed).\n"
    "structures lists the catalogue of standard flumes and weirs with their\n"
    "         published ratings and sources, or as a JSON array with --json.\n"
    "show     prints a gage layout file readably, or as one JSON object with --json.\n"
    "report   writes the rating table report of a gage to OUT.txt, or to standard\n"
    "         output; with --append it is added to OUT.txt after three empty lines.\n"
    "print    prints the wall gage at true scale to a PDF file (all pages in one) or\n"
    "         to SVG files (NAME-1.svg, NAME-2.svg ... when the gage needs several\n"
    "         pages). Distances are multiplied by the printer calibration ratio R\n"
    "         (default 1). The printable area is the paper (default A4) less the\n"
    "         margin on each side (default 6.35 mm). Fonts default to Arial.\n"
    "\n"
    "Exit status: 0 success, 1 bad input, 2 usage error.\n";

struct ParsedOptions;

class Cli
{
public:
    Cli(std::FILE *out, std::FILE *err) : m_out(out), m_err(err) {}

    int run(const QStringList &arguments);

private:
    int compute(const QStringList &arguments);
    int computeStructure(const ParsedOptions &options, GageDesign &gage);
    int import(const QStringList &arguments);
    int structures(const QStringList &arguments);
    int show(const QStringList &arguments);
    int report(const QStringList &arguments);
    int printGage(const QStringList &arguments);

    int usageError(const QString &message);
    int inputError(const QString &file, const Status &status);
    int saveGage(GageDesign &gage, const QString &path);
    void print(std::FILE *stream, const QString &text);

    std::FILE *m_out;
    std::FILE *m_err;
};

// Options of a command: "--name value" or "--name=value", flags without a value,
// and positional arguments.
struct ParsedOptions
{
    QHash<QString, QString> values;
    QStringList flags;
    QStringList positional;
    QString error;
};

ParsedOptions parseOptions(const QStringList &arguments, const QStringList &valueOptions,
                           const QStringList &flagOptions)
{
    ParsedOptions parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            parsed.positional << argument;
            continue;
        }
        QString value;
        bool hasInlineValue = false;
        if (const qsizetype equals = argument.indexOf(QLatin1Char('=')); equals > 0) {
            value = argument.mid(equals + 1);
            argument.truncate(equals);
            hasInlineValue = true;
        }
        if (flagOptions.contains(argument) && !hasInlineValue) {
            parsed.flags << argument;
        } else if (valueOptions.contains(argument)) {
            if (!hasInlineValue) {
                if (i + 1 >= arguments.size()) {
                    parsed.error = QStringLiteral("option %1 needs a value").arg(argument);
                    return parsed;
                }
                value = arguments.at(++i);
            }
            parsed.values.insert(argument, value);
        } else {
            parsed.error = QStringLiteral("unknown option %1").arg(argument);
            return parsed;
        }
    }
    return parsed;
}

// Numbers on the command line: "." always works as the decimal point, and so
// does the user's own separator.
std::optional<float> parseOptionNumber(const QString &text)
{
    bool ok = false;
    double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
        return std::nullopt;
    return float(value);
}

std::optional<qint16> headUnitOption(const QString &text)
{
    if (std::optional<qint16> unit = RecogniseHeadUnit(text))
        return unit;
    for (qint16 i = 0; i < HeadUnitCount; ++i) {
        const HeadUnit &unit = HeadUnitTable()[i];
        if (text.compare(unit.abbreviation, Qt::CaseInsensitive) == 0
            || text.compare(unit.longName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

std::optional<qint16> flowUnitOption(const QString &text)
{
    if (IsKnownFlowUnit(text))
        return RecogniseFlowUnit(text);
    for (qint16 i = 0; i < FlowUnitCount; ++i) {
        const FlowUnit &unit = FlowUnitTable()[i];
        if (text.compare(unit.abbreviation, Qt::CaseInsensitive) == 0
            || text.compare(unit.longName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

std::string shortestFloat(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string jsonString(const QString &text)
{
    std::string json = "\"";
    for (const char c : text.toStdString()) {
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                json += escaped;
            } else {
                json += c;
            }
        }
    }
    return json + "\"";
}

std::string gageJson(const GageDesign &gage)
{
    const std::pair<const char *, std::string> fields[] = {
        {"Qunits", jsonString(gage.Qunits)},
        {"Hunits", jsonString(gage.Hunits)},
        {"Description", jsonString(gage.Description)},
        {"hQDataFile", jsonString(gage.hQDataFile)},
        {"K1", shortestFloat(gage.K1)},
        {"K2", shortestFloat(gage.K2)},
        {"U", shortestFloat(gage.U)},
        {"Qmin", shortestFloat(gage.Qmin)},
        {"Qmax", shortestFloat(gage.Qmax)},
        {"Qinc", shortestFloat(gage.Qinc)},
        {"Z", shortestFloat(gage.Z)},
        {"TextSize", shortestFloat(gage.TextSize)},
        {"Decimals", std::to_string(gage.Decimals)},
        {"SlopeChoice", std::to_string(gage.SlopeChoice)},
        {"FirstLabelOffset", std::to_string(gage.FirstLabelOffset)},
        {"LabeledTickInterval", std::to_string(gage.LabeledTickInterval)},
        {"LF", shortestFloat(gage.LF)},
    };
    std::string json = "{\n";
    for (const auto &[name, value] : fields)
        json += std::string("  \"") + name + "\": " + value + ",\n";
    json += "  \"rows\": [";
    json.reserve(json.size() + std::size_t(gage.rating.size()) * 32);
    for (qsizetype i = 0; i < gage.rating.size(); ++i) {
        const RatingRow &row = gage.rating.at(i);
        json += i == 0 ? "\n    [" : ",\n    [";
        json += shortestFloat(row.h) + ", " + shortestFloat(row.Q) + "]";
    }
    json += gage.rating.isEmpty() ? "]\n}\n" : "\n  ]\n}\n";
    return json;
}

QString unitDescription(const QString &text, const QString &longName)
{
    if (longName.isEmpty() || longName.contains(QStringLiteral("(%1)").arg(text)))
        return longName.isEmpty() ? text : longName;
    return QStringLiteral("%1 (%2)").arg(text, longName);
}

QString gageText(const GageDesign &gage)
{
    const std::optional<qint16> head = RecogniseHeadUnit(gage.Hunits);
    const QString headName = head ? HeadUnitTable()[*head].longName : QString();
    const QString flowName =
        IsKnownFlowUnit(gage.Qunits) ? FlowUnitTable()[RecogniseFlowUnit(gage.Qunits)].longName
                                     : QString();
    const auto real = [](float value) { return GeneralText(value); };

    QString text;
    const auto line = [&text](const char *label, const QString &value) {
        text += QString::fromLatin1(label).leftJustified(24) + value + QLatin1Char('\n');
    };
    line("Gage", GageName(gage.Filename));
    line("Description", gage.Description);
    line("Discharge units", unitDescription(gage.Qunits, flowName));
    line("Head units", unitDescription(gage.Hunits, headName));
    line("Rating equation", QStringLiteral("Q = %1 (h + %2)^%3").arg(real(gage.K1), real(gage.K2), real(gage.U)));
    line("Discharge range", QStringLiteral("%1 to %2, step %3").arg(real(gage.Qmin), real(gage.Qmax), real(gage.Qinc)));
    line("Rating table file", gage.hQDataFile);
    line("Mounting", gage.SlopeChoice == 1 ? QStringLiteral("on a %1:1 slope").arg(real(gage.Z))
                                           : QStringLiteral("vertical (slope factor Z %1)").arg(real(gage.Z)));
    line("Text size", real(gage.TextSize));
    line("Label decimals", QString::number(gage.Decimals));
    line("First label offset", QString::number(gage.FirstLabelOffset));
    line("Labeled tick interval", QString::number(gage.LabeledTickInterval));
    line("Rating table rows", QString::number(gage.rating.size()));

    if (!gage.rating.isEmpty()) {
        text += QLatin1Char('\n');
        text += PadColumn(QStringLiteral("Discharge (%1)").arg(gage.Qunits), 1, 2, 0, 18)
                + PadColumn(QStringLiteral("Head (%1)").arg(gage.Hunits), 1, 2, 0, 18)
                + QLatin1Char('\n');
        for (const RatingRow &row : gage.rating) {
            text += PadColumn(FormatPattern(row.Q, u"###0.00"), 1, 3, 6, 18)
                    + PadColumn(FormatPattern(double(row.h * gage.LF), u"###0.000"), 1, 3, 7, 18)
                    + QLatin1Char('\n');
        }
    }
    return text;
}

// Reads a layout file into a freshly created gage, as opening it in a window does.
Status openGage(const QString &path, GageDesign &gage)
{
    if (!FileExists(path))
        return Status::failure(QStringLiteral("no such file"));
    return OpenGAGFile(gage, path);
}

int Cli::run(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        print(m_out, QString::fromLatin1(UsageText));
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
    if (command == QLatin1String("show"))
        return show(rest);
    if (command == QLatin1String("report"))
        return report(rest);
    if (command == QLatin1String("print"))
        return printGage(rest);
    if (command == QLatin1String("structures"))
        return structures(rest);
    return usageError(QStringLiteral("unknown command %1").arg(command));
}

int Cli::compute(const QStringList &arguments)
{
    const ParsedOptions options = parseOptions(
        arguments,
        {"-o", "--k1", "--k2", "--u", "--qmin", "--qmax", "--qinc", "--head-units",
         "--flow-units", "--description", "--structure", "--crest-length"},
        {});
    if (!options.error.isEmpty())
        return usageError(options.error);
    if (!options.positional.isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional.first()));
    const QString outPath = options.values.value(QStringLiteral("-o"));
    if (outPath.isEmpty())
        return usageError(QStringLiteral("compute needs an output file: -o OUT.gag"));

    GageDesign gage = NewGageDesign(1);
    if (options.values.contains(QStringLiteral("--description")))
        gage.Description = options.values.value(QStringLiteral("--description"));
    if (options.values.contains(QStringLiteral("--structure"))) {
        for (const char *name : {"--k1", "--k2", "--u"}) {
            if (options.values.contains(QLatin1String(name)))
                return usageError(QStringLiteral("%1 does not go with --structure: the structure gives the equation").arg(QLatin1String(name)));
        }
        if (const int exit = computeStructure(options, gage); exit != Success)
            return exit;
        return saveGage(gage, outPath);
    }
    if (options.values.contains(QStringLiteral("--crest-length")))
        return usageError(QStringLiteral("--crest-length goes with --structure"));

    RatingEquation equation;
    const std::pair<const char *, float *> numbers[] = {
        {"--k1", &equation.K1}, {"--k2", &equation.K2}, {"--u", &equation.U},
        {"--qmin", &equation.Qmin}, {"--qmax", &equation.Qmax}, {"--qinc", &equation.Qinc},
    };
    for (const auto &[name, field] : numbers) {
        const QString option = QString::fromLatin1(name);
        if (!options.values.contains(option))
            continue;
        const std::optional<float> value = parseOptionNumber(options.values.value(option));
        if (!value)
            return usageError(QStringLiteral("%1: '%2' is not a number").arg(option, options.values.value(option)));
        *field = *value;
    }
    if (options.values.contains(QStringLiteral("--head-units"))) {
        const QString text = options.values.value(QStringLiteral("--head-units"));
        const std::optional<qint16> unit = headUnitOption(text);
        if (!unit)
            return usageError(QStringLiteral("--head-units: '%1' is not a head unit (m, cm, mm, ft, in)").arg(text));
        equation.headUnit = *unit;
        equation.Hunits = HeadUnitTable()[*unit].abbreviation;
    }
    if (options.values.contains(QStringLiteral("--flow-units"))) {
        const QString text = options.values.value(QStringLiteral("--flow-units"));
        const std::optional<qint16> unit = flowUnitOption(text);
        if (!unit)
            return usageError(QStringLiteral("--flow-units: '%1' is not a discharge unit (see --help)").arg(text));
        equation.flowUnit = *unit;
        equation.Qunits = FlowUnitTable()[*unit].abbreviation;
    }

    if (Status status = ApplyRatingEquation(gage, equation); !status) {
        print(m_err, QStringLiteral("rheomark-cli: %1\n").arg(status.message));
        return BadInput;
    }
    return saveGage(gage, outPath);
}

int Cli::import(const QStringList &arguments)
{
    const ParsedOptions options =
        parseOptions(arguments, {"-o", "--qmin", "--qmax", "--qinc"}, {"--resample"});
    if (!options.error.isEmpty())
        return usageError(options.error);
    if (options.positional.size() != 1)
        return usageError(QStringLiteral("import needs one rating table file"));
    const QString outPath = options.values.value(QStringLiteral("-o"));
    if (outPath.isEmpty())
        return usageError(QStringLiteral("import needs an output file: -o OUT.gag"));
    const bool resample = options.flags.contains(QStringLiteral("--resample"));
    std::optional<float> range[3];
    const char *rangeOptions[] = {"--qmin", "--qmax", "--qinc"};
    for (int i = 0; i < 3; ++i) {
        const QString name = QLatin1String(rangeOptions[i]);
        if (!options.values.contains(name))
            continue;
        if (!resample)
            return usageError(QStringLiteral("%1 goes with --resample").arg(name));
        range[i] = parseOptionNumber(options.values.value(name));
        if (!range[i])
            return usageError(QStringLiteral("%1: '%2' is not a number").arg(name, options.values.value(name)));
    }

    const QString tablePath = options.positional.first();
    if (!FileExists(tablePath))
        return inputError(tablePath, Status::failure(QStringLiteral("no such file")));
    GageDesign gage = NewGageDesign(1);
    gage.hQDataFile = QFileInfo(tablePath).absoluteFilePath();
    if (Status status = LoadRatingTextFile(gage); !status)
        return inputError(tablePath, status);
    if (resample) {
        // What is not given is proposed within the measured discharges.
        DischargeRange chosen;
        if (!range[0] || !range[1] || !range[2]) {
            const double lowest = gage.rating.isEmpty() ? 0 : gage.rating.first().Q;
            const double highest = gage.rating.isEmpty() ? 0 : gage.rating.last().Q;
            const std::optional<DischargeRange> proposed =
                ProposeDischargeRange(range[0].value_or(float(lowest)), range[1].value_or(float(highest)));
            if (!proposed)
                return inputError(tablePath, Status::failure(QStringLiteral(
                    "no round discharges fit within the measured ones; give --qmin, --qmax and --qinc")));
            chosen = *proposed;
        }
        chosen.Qmin = range[0].value_or(chosen.Qmin);
        chosen.Qmax = range[1].value_or(chosen.Qmax);
        chosen.Qinc = range[2].value_or(chosen.Qinc);
        if (Status status = ResampleRatingTable(gage, chosen); !status)
            return inputError(tablePath, status);
    }
    return saveGage(gage, outPath);
}

int Cli::computeStructure(const ParsedOptions &options, GageDesign &gage)
{
    const QString id = options.values.value(QStringLiteral("--structure"));
    const Structure *structure = Structures().find(id);
    if (!structure) {
        print(m_err, QStringLiteral("rheomark-cli: --structure: no structure '%1' in the catalogue; "
                                    "'rheomark-cli structures' lists them\n").arg(id));
        return BadInput;
    }
    const auto badInput = [this, &id](const QString &message) {
        print(m_err, QStringLiteral("rheomark-cli: %1: %2\n").arg(id, message));
        return int(BadInput);
    };

    qint16 headUnit = structure->headUnit;
    qint16 flowUnit = structure->flowUnit;
    if (options.values.contains(QStringLiteral("--head-units"))) {
        const QString text = options.values.value(QStringLiteral("--head-units"));
        const std::optional<qint16> unit = headUnitOption(text);
        if (!unit)
            return usageError(QStringLiteral("--head-units: '%1' is not a head unit (m, cm, mm, ft, in)").arg(text));
        headUnit = *unit;
    }
    if (options.values.contains(QStringLiteral("--flow-units"))) {
        const QString text = options.values.value(QStringLiteral("--flow-units"));
        const std::optional<qint16> unit = flowUnitOption(text);
        if (!unit)
            return usageError(QStringLiteral("--flow-units: '%1' is not a discharge unit (see --help)").arg(text));
        flowUnit = *unit;
    }

    std::optional<double> crestLength;
    if (options.values.contains(QStringLiteral("--crest-length"))) {
        const QString text = options.values.value(QStringLiteral("--crest-length"));
        const std::optional<float> value = parseOptionNumber(text);
        if (!value)
            return usageError(QStringLiteral("--crest-length: '%1' is not a number").arg(text));
        if (!structure->needsCrestLength)
            return badInput(QStringLiteral("the %1 has no crest length to give").arg(structure->name()));
        crestLength = *value;
    }
    StructureRating rating;
    if (Status status = StructureRating::make(*structure, headUnit, flowUnit, crestLength, rating); !status)
        return badInput(status.message + QStringLiteral(" Give it with --crest-length, in %1.")
                                             .arg(HeadUnitTable()[headUnit].longName));

    std::optional<float> given[3];
    const char *rangeOptions[] = {"--qmin", "--qmax", "--qinc"};
    for (int i = 0; i < 3; ++i) {
        const QString name = QLatin1String(rangeOptions[i]);
        if (!options.values.contains(name))
            continue;
        given[i] = parseOptionNumber(options.values.value(name));
        if (!given[i])
            return usageError(QStringLiteral("%1: '%2' is not a number").arg(name, options.values.value(name)));
    }
    DischargeRange range;
    if (!given[0] || !given[1] || !given[2]) {
        // The published head range proposes what is not given.
        std::optional<double> top = given[1];
        if (!top && rating.hMax())
            top = rating.dischargeAt(*rating.hMax());
        if (!top)
            return badInput(QStringLiteral("no valid head range is published for the %1, so no discharge "
                                           "range can be proposed: give its top with --qmax (and --qmin, --qinc as you wish)")
                                .arg(rating.name()));
        const double bottom = given[0] ? double(*given[0]) : rating.hMin() ? rating.dischargeAt(*rating.hMin()) : 0;
        const std::optional<DischargeRange> proposed = ProposeDischargeRange(bottom, *top);
        if (!proposed)
            return badInput(RangeMessage());
        range = *proposed;
    }
    range.Qmin = given[0].value_or(range.Qmin);
    range.Qmax = given[1].value_or(range.Qmax);
    range.Qinc = given[2].value_or(range.Qinc);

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
    const ParsedOptions options = parseOptions(arguments, {}, {"--json"});
    if (!options.error.isEmpty())
        return usageError(options.error);
    if (!options.positional.isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional.first()));

    const StructureCatalogue &catalogue = Structures();
    const auto orNull = [](std::optional<double> value, bool use = true) {
        return value && use ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    if (options.flags.contains(QStringLiteral("--json"))) {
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
                {"h_min", orNull(s.hMin, !s.rangePerCrestLength)},
                {"h_max", orNull(s.hMax, !s.rangePerCrestLength)},
                {"needs", s.needsCrestLength ? QJsonArray{"crest_length"} : QJsonArray{}},
                {"accuracy", s.accuracy.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s.accuracy)},
                {"extrapolated", s.extrapolated},
                {"source", catalogue.sourceText(s.source)},
                {"tag", s.tag},
                {"note", s.note},
            };
            if (s.form == Structure::Form::FrancisContracted)
                object.insert("contraction", s.contraction);
            if (s.rangePerCrestLength) {
                object.insert("h_min_per_crest_length", orNull(s.hMin));
                object.insert("h_max_per_crest_length", orNull(s.hMax));
            }
            list.append(object);
        }
        const QByteArray json = QJsonDocument(list).toJson(QJsonDocument::Indented);
        std::fwrite(json.constData(), 1, std::size_t(json.size()), m_out);
        return Success;
    }

    QString text;
    for (const Structure &s : catalogue.structures) {
        const QString head = HeadUnitTable()[s.headUnit].abbreviation;
        const QString per = s.needsCrestLength ? QStringLiteral(" L") : QString();
        QString equation =
            s.form == Structure::Form::PowerLaw
                ? QStringLiteral("Q = %1%2 (h + %3)^%4").arg(s.K1).arg(per).arg(s.K2).arg(s.u)
                : QStringLiteral("Q = %1 h^%2 (L - %3 h)").arg(s.K1).arg(s.u).arg(s.contraction);
        QString range = QStringLiteral("no published head range");
        if (s.hMin || s.hMax) {
            const auto bound = [&](std::optional<double> h) {
                return h ? QString::number(*h, 'g', 4) + per : QStringLiteral("?");
            };
            range = QStringLiteral("h %1 to %2 %3").arg(bound(s.hMin), bound(s.hMax), head);
        }
        text += QStringLiteral("%1  %2\n    %3, h in %4, Q in %5; %6; %7 (%8)%9\n")
                    .arg(s.id.leftJustified(24), s.name(), equation, head,
                         FlowUnitTable()[s.flowUnit].abbreviation, range, s.tag, s.source,
                         s.extrapolated ? QStringLiteral("; extrapolated") : QString());
    }
    print(m_out, text);
    return Success;
}

int Cli::show(const QStringList &arguments)
{
    const ParsedOptions options = parseOptions(arguments, {}, {"--json"});
    if (!options.error.isEmpty())
        return usageError(options.error);
    if (options.positional.size() != 1)
        return usageError(QStringLiteral("show needs one gage layout file"));

    const QString path = options.positional.first();
    GageDesign gage;
    if (Status status = openGage(path, gage); !status)
        return inputError(path, status);

    if (options.flags.contains(QStringLiteral("--json"))) {
        const std::string json = gageJson(gage);
        std::fwrite(json.data(), 1, json.size(), m_out);
    } else {
        print(m_out, gageText(gage));
    }
    return Success;
}

int Cli::report(const QStringList &arguments)
{
    const ParsedOptions options = parseOptions(arguments, {"-o"}, {"--append"});
    if (!options.error.isEmpty())
        return usageError(options.error);
    if (options.positional.size() != 1)
        return usageError(QStringLiteral("report needs one gage layout file"));
    const bool toFile = options.values.contains(QStringLiteral("-o"));
    const QString outPath = options.values.value(QStringLiteral("-o"));
    if (toFile && outPath.isEmpty())
        return usageError(QStringLiteral("-o needs a file name"));
    const bool append = options.flags.contains(QStringLiteral("--append"));
    if (append && !toFile)
        return usageError(QStringLiteral("--append needs an output file: -o OUT.txt"));

    const QString path = options.positional.first();
    GageDesign gage;
    if (Status status = openGage(path, gage); !status)
        return inputError(path, status);
    if (Status status = ReportAvailable(gage); !status)
        return inputError(path, status);

    const QString text = RatingReportText(gage, QDateTime::currentDateTime());
    if (!toFile) {
        print(m_out, text);
        return Success;
    }
    if (Status status = WriteReportFile(outPath, text, append); !status) {
        print(m_err, QStringLiteral("rheomark-cli: %1: The report cannot be written due to the following error:\n\n%2\n")
                         .arg(outPath, status.message));
        return BadInput;
    }
    print(m_out, QStringLiteral("%1: report of %2 rating table rows\n").arg(outPath).arg(gage.rating.size()));
    return Success;
}

int Cli::printGage(const QStringList &arguments)
{
    const ParsedOptions options = parseOptions(
        arguments, {"-o", "--ratio", "--paper", "--margin", "--labels-font", "--notes-font"}, {});
    if (!options.error.isEmpty())
        return usageError(options.error);
    if (options.positional.size() != 1)
        return usageError(QStringLiteral("print needs one gage layout file"));
    const QString outPath = options.values.value(QStringLiteral("-o"));
    if (outPath.isEmpty())
        return usageError(QStringLiteral("print needs an output file: -o OUT.pdf or -o OUT.svg"));
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("svg"))
        return usageError(QStringLiteral("-o %1: the output file must end in .pdf or .svg").arg(outPath));

    GagePrintSettings settings;
    const ApplicationSettings defaults;
    settings.labelsFont = defaults.GageLabelsFont;
    settings.notesFont = defaults.GageNotesFont;
    if (options.values.contains(QStringLiteral("--ratio"))) {
        const QString text = options.values.value(QStringLiteral("--ratio"));
        const std::optional<float> ratio = parseOptionNumber(text);
        // The same range the printer calibration accepts.
        if (!ratio || !(*ratio > 0.5f && *ratio < 1.5f))
            return usageError(QStringLiteral("--ratio: '%1' is not a ratio between 0.5 and 1.5").arg(text));
        settings.ratio = *ratio;
    }
    for (const auto &[option, font] : {std::pair{"--labels-font", &settings.labelsFont},
                                       std::pair{"--notes-font", &settings.notesFont}}) {
        const QString name = QString::fromLatin1(option);
        if (!options.values.contains(name))
            continue;
        const QString family = options.values.value(name).trimmed();
        if (family.isEmpty())
            return usageError(QStringLiteral("%1 needs a font name").arg(name));
        *font = family;
    }

    PaperSpec paper;
    if (options.values.contains(QStringLiteral("--paper"))) {
        if (Status status = ParsePaperSize(options.values.value(QStringLiteral("--paper")), paper.sizeMm); !status)
            return usageError(QStringLiteral("--paper: %1").arg(status.message));
    }
    if (options.values.contains(QStringLiteral("--margin"))) {
        const QString text = options.values.value(QStringLiteral("--margin"));
        const std::optional<float> margin = parseOptionNumber(text);
        if (!margin || *margin < 0)
            return usageError(QStringLiteral("--margin: '%1' is not a number of millimetres").arg(text));
        paper.marginMm = *margin;
    }
    if (Status status = CheckPaper(paper); !status)
        return usageError(status.message);

    const QString path = options.positional.first();
    GageDesign gage;
    if (Status status = openGage(path, gage); !status)
        return inputError(path, status);

    std::unique_ptr<PrintTarget> target;
    SvgFileTarget *svg = nullptr;
    if (suffix == QLatin1String("svg")) {
        auto svgTarget = std::make_unique<SvgFileTarget>(outPath, paper);
        svg = svgTarget.get();
        target = std::move(svgTarget);
    } else {
        target = std::make_unique<PdfFileTarget>(outPath, paper);
    }
    const GagePrintOutcome outcome = PrintGage(*target, gage, GageSlope(gage), settings);
    if (!outcome.status) {
        if (outcome.outputFailed) {
            print(m_err, QStringLiteral("rheomark-cli: %1\n").arg(outcome.status.message));
            return BadInput;
        }
        return inputError(path, outcome.status);
    }

    const QString written = svg ? svg->writtenFiles().join(QStringLiteral(", ")) : outPath;
    print(m_out, QStringLiteral("%1: %2 %3\n")
                     .arg(written)
                     .arg(outcome.pages)
                     .arg(outcome.pages == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
    if (outcome.misleadingLabels)
        print(m_err, QStringLiteral("rheomark-cli: warning: %1\n").arg(RoundingWarningText()));
    for (const QString &warning : outcome.readabilityWarnings)
        print(m_err, QStringLiteral("rheomark-cli: warning: %1\n").arg(warning));
    return Success;
}

int Cli::usageError(const QString &message)
{
    print(m_err, QStringLiteral("rheomark-cli: %1\nTry 'rheomark-cli --help'.\n").arg(message));
    return Usage;
}

int Cli::inputError(const QString &file, const Status &status)
{
    const QString where = status.line > 0 ? QStringLiteral("%1:%2").arg(file).arg(status.line) : file;
    print(m_err, QStringLiteral("rheomark-cli: %1: %2\n").arg(where, status.message));
    return BadInput;
}

int Cli::saveGage(GageDesign &gage, const QString &path)
{
    gage.Filename = path;
    if (Status status = SaveGAGFile(gage); !status) {
        print(m_err, QStringLiteral("rheomark-cli: %1: File cannot be saved due to the following error:\n\n%2\n")
                         .arg(path, status.message));
        return BadInput;
    }
    print(m_out, QStringLiteral("%1: %2 rating table rows\n").arg(path).arg(gage.rating.size()));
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
