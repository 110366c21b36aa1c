#include "cli/gagejson.h"

#include "core/ratingsource.h"
#include "core/units.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <utility>

QJsonValue FloatJson(float value)
{
    if (!std::isfinite(value))
        return QJsonValue(QJsonValue::Null);
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double shortest = 0;
    std::from_chars(text, written.ptr, shortest);
    return shortest;
}

QByteArray GageJson(const GageDesign &gage)
{
    QJsonArray rows;
    for (const RatingRow &row : gage.rating)
        rows.append(QJsonArray{FloatJson(row.h), FloatJson(row.Q)});
    // Where the rows come from: as recorded, as shown, and in words.
    QJsonObject source{
        {"recorded", RatingSourceKeyValue(gage.ratingSource)},
        {"kind", RatingSourceKindName(ShownRatingSource(gage))},
    };
    if (gage.ratingSource.kind == RatingSource::Kind::Structure) {
        source.insert("structure", gage.ratingSource.structureId);
        source.insert("crestLength", gage.ratingSource.crestLength > 0 ? FloatJson(gage.ratingSource.crestLength)
                                                                       : QJsonValue(QJsonValue::Null));
    }
    // The lines in words too, but with "." like every number of the object,
    // so that the JSON reads the same in every locale.
    const QChar separator = std::exchange(DecimalSeparator, QLatin1Char('.'));
    QJsonArray lines;
    for (const auto &[label, value] : RatingSourceLines(gage))
        lines.append(QStringLiteral("%1: %2").arg(label, value));
    DecimalSeparator = separator;
    source.insert("lines", lines);
    const QJsonObject object{
        {"Qunits", gage.Qunits},
        {"Hunits", gage.Hunits},
        {"Description", gage.Description},
        {"hQDataFile", gage.hQDataFile},
        {"K1", FloatJson(gage.K1)},
        {"K2", FloatJson(gage.K2)},
        {"U", FloatJson(gage.U)},
        {"Qmin", FloatJson(gage.Qmin)},
        {"Qmax", FloatJson(gage.Qmax)},
        {"Qinc", FloatJson(gage.Qinc)},
        {"Z", FloatJson(gage.Z)},
        {"TextSize", FloatJson(gage.TextSize)},
        {"Decimals", gage.Decimals},
        {"SlopeChoice", gage.SlopeChoice},
        {"FirstLabelOffset", gage.FirstLabelOffset},
        {"LabeledTickInterval", gage.LabeledTickInterval},
        {"LF", FloatJson(gage.LF)},
        {"RatingSource", source},
        {"rows", rows},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
