#include "cli/gagetext.h"

#include "core/numberformat.h"
#include "core/units.h"

#include <optional>

namespace {

QString unitDescription(const QString &text, const QString &longName)
{
    if (longName.isEmpty() || longName.contains(QStringLiteral("(%1)").arg(text)))
        return longName.isEmpty() ? text : longName;
    return QStringLiteral("%1 (%2)").arg(text, longName);
}

} // namespace

QString GageText(const GageDesign &gage)
{
    const std::optional<qint16> head = RecogniseHeadUnit(gage.Hunits);
    const QString headName = head ? HeadUnitTable()[*head].longName : QString();
    const QString flowName =
        IsKnownFlowUnit(gage.Qunits) ? FlowUnitTable()[RecogniseFlowUnit(gage.Qunits)].longName
                                     : QString();
    // Every number in full, as the window's fields show it.
    const auto real = [](float value) { return FieldText(value); };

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
