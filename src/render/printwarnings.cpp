#include "render/printwarnings.h"

#include "core/ticklayout.h"

#include <cmath>

QStringList PrintWarnings::texts() const
{
    QStringList all;
    if (misleadingLabels)
        all << RoundingWarningText();
    all << readability;
    return all;
}

PrintWarnings CheckGagePrint(const GageDesign &gage, float slope, const GagePrintSettings &settings,
                             const QSizeF &printableMm)
{
    PrintWarnings warnings;
    if (gage.rating.size() < 2 || !std::isfinite(settings.ratio) || settings.ratio <= 0)
        return warnings;
    GageTicks ticks;
    if (!BuildGageTicks(gage, slope, settings.ratio, ticks))
        return warnings;

    // Every labelled tick is judged, as the print reaches every one of them.
    const double tickStep = double(ticks.at(1).Q) - double(ticks.at(0).Q);
    for (int i = 1; i <= ticks.size() && !warnings.misleadingLabels; ++i) {
        if (TickKindOf(i, gage.LabeledTickInterval, gage.FirstLabelOffset, TickSurface::Paper)
            != TickKind::Labelled)
            continue;
        const GageTick &tick = ticks.at(i - 1);
        warnings.misleadingLabels = LabelMisleads(tick.Label, tick.Q, float(tickStep));
    }

    PaperLabelPlanner planner;
    const LabelFit fit = planner.plan(ticks, gage, slope, settings, printableMm);
    if (fit.askedPointSize > 0)
        warnings.readability = ReadabilityWarnings(fit);
    return warnings;
}

QString PrintWarningsQuestion(const PrintWarnings &warnings)
{
    QStringList parts;
    if (warnings.misleadingLabels)
        parts << RoundingWarningText();
    if (!warnings.readability.isEmpty())
        parts << QStringLiteral("The wall gage would be hard to read:") << warnings.readability;
    parts << QStringLiteral("Print it anyway?");
    return parts.join(QStringLiteral("\n\n"));
}
