#include "render/printwarnings.h"


QStringList PrintWarnings::texts() const
{
    QStringList all;
    if (misleadingLabels)
        all << RoundingWarningText();
    all << readability;
    return all;
}

PrintCheck CheckGagePrint(const GageDesign &gage, float slope, const GagePrintSettings &settings,
                          const QSizeF &printableMm)
{
    PaperGagePlanner planner;
    const GagePlan plan = planner.plan(gage, slope, settings, printableMm);
    PrintCheck check;
    check.status = plan.status;
    if (!plan.status)
        return check;
    check.size = {plan.pageCount(), plan.lengthMm};
    check.warnings.misleadingLabels = plan.misleadingLabels;
    if (plan.labels.askedPointSize > 0)
        check.warnings.readability = plan.readabilityWarnings;
    return check;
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
