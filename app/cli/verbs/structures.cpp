#include "cli/verbs/run.h"

#include "cli/clicontext.h"
#include "cli/verbline.h"

#include "core/ratingsource.h"
#include "core/structures.h"
#include "core/units.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

QJsonValue orNull(std::optional<double> value, bool use = true)
{
    return value && use ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// What users read of an entry besides its rating; the source chains and
// remarks stay in the data file.
QString remarks(const Structure &s)
{
    QStringList lines = StructureReaderLines(s);
    lines.removeIf([](const QString &line) {
        return line.startsWith(QLatin1String("Reference: "))
            || line.startsWith(QLatin1String("Accuracy: "));
    });
    return lines.join(QLatin1Char(' '));
}

QJsonObject structureJson(const Structure &s)
{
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
    return object;
}

// One end of the valid head range. A share of the crest length reads as one: "L/3".
QString headBound(std::optional<double> h, bool perCrestLength, qint16 headUnit)
{
    if (!h)
        return QStringLiteral("(not published)");
    if (!perCrestLength)
        return ReadableHead(*h, headUnit);
    const double parts = 1 / *h;
    return std::fabs(parts - std::round(parts)) < 1e-4
        ? QStringLiteral("L/%1").arg(std::lround(parts))
        : QStringLiteral("%1 L").arg(*h, 0, 'g', 4);
}

// An entry as the plain listing shows it: id and name, rating, head range,
// then what users read of it.
QString structureText(const Structure &s)
{
    const qint16 headUnit = s.headUnit;
    const QString per = s.needsCrestLength ? QStringLiteral(" L") : QString();
    const QString equation = s.form == Structure::Form::PowerLaw
        ? PowerLawText(QString::number(s.K1) + per, s.K2, s.u,
                       [](double value) { return QString::number(value); })
        : QStringLiteral("Q = %1 h^%2 (L - %3 h)").arg(s.K1).arg(s.u).arg(s.contraction);
    const QString range = s.hMin || s.hMax
        ? QStringLiteral("valid heads %1 to %2")
              .arg(headBound(s.hMin, s.hMinPerCrestLength, headUnit),
                   headBound(s.hMax, s.hMaxPerCrestLength, headUnit))
        : QStringLiteral("no published head range");
    QString text =
        QStringLiteral("%1  %2\n    %3, h in %4, Q in %5; %6\n")
            .arg(s.id.leftJustified(24), s.name(), equation, HeadUnitTable()[headUnit].abbreviation,
                 FlowUnitTable()[s.flowUnit].label, range);
    for (const QString &reader : StructureReaderLines(s))
        text += QStringLiteral("    %1\n").arg(reader);
    return text;
}

} // namespace

int RunStructures(CliContext &cli, const VerbLine &line)
{
    if (!line.positional().isEmpty())
        return cli.usageError(
            QStringLiteral("unexpected argument %1").arg(line.positional().first()), "structures");

    const StructureCatalogue &catalogue = Structures();
    if (line.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const Structure &s : catalogue.structures)
            list.append(structureJson(s));
        const QByteArray json = QJsonDocument(list).toJson(QJsonDocument::Indented);
        std::fwrite(json.constData(), 1, std::size_t(json.size()), cli.out());
        return Success;
    }
    QString text;
    for (const Structure &s : catalogue.structures)
        text += structureText(s);
    cli.print(text);
    return Success;
}
