#include "render/printwarnings.h"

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
    check.warnings.texts = plan.warnings;
    return check;
}

QString PrintWarningsQuestion(const PrintWarnings &warnings)
{
    QStringList parts = warnings.texts;
    parts << QStringLiteral("Print it anyway?");
    return parts.join(QStringLiteral("\n\n"));
}
