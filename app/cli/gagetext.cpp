#include "cli/gagetext.h"

#include "core/flumekeys.h"
#include "core/numberformat.h"
#include "core/ratingsource.h"
#include "core/tabledecimals.h"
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
    // What the rows come from, and nothing the gage does not have.
    for (const auto &[label, value] : RatingSourceLines(gage))
        text += label.leftJustified(24) + value + QLatin1Char('\n');
    // A flume's dimensions one to a line too, as its file keeps them.
    if (gage.ratingSource.kind == RatingSource::Kind::Flume) {
        const FlumeDimensions &flume = gage.ratingSource.flume;
        for (const FlumeDimensionValue &value : FlumeDimensionValues(flume))
            text += value.fileKey.leftJustified(24) + FlumeDimensionShown(value, flume) + QLatin1Char('\n');
    }
    line("Mounting", gage.SlopeChoice == 1 ? QStringLiteral("on a %1:1 slope").arg(real(gage.Z))
                                           : QStringLiteral("vertical (slope factor Z %1)").arg(real(gage.Z)));
    line("Text size", real(gage.TextSize));
    line("Label decimals", QString::number(gage.Decimals));
    line("First label offset", QString::number(gage.FirstLabelOffset));
    line("Labeled tick interval", QString::number(gage.LabeledTickInterval));
    line("Machine-readable", gage.MachineReadable ? QStringLiteral("yes") : QStringLiteral("no"));
    line("Rating table rows", QString::number(gage.rating.size()));

    if (!gage.rating.isEmpty()) {
        text += QLatin1Char('\n');
        text += PadColumn(QStringLiteral("Discharge (%1)").arg(GageFlowUnitLabel(gage.Qunits)), 1, 2, 0, 18)
                + PadColumn(QStringLiteral("Head (%1)").arg(gage.Hunits), 1, 2, 0, 18)
                + QLatin1Char('\n');
        // The decimals the grid and the report show.
        const TableDecimals decimals = RatingTableDecimals(gage);
        const QString dischargePattern = DecimalsPattern(decimals.discharge);
        const QString headPattern = DecimalsPattern(decimals.head);
        for (const RatingRow &row : gage.rating) {
            text += PadColumn(FormatPattern(row.Q, dischargePattern), 1, 3, 6, 18)
                    + PadColumn(FormatPattern(double(row.h * gage.LF), headPattern), 1, 3, 7, 18)
                    + QLatin1Char('\n');
        }
    }
    return text;
}
