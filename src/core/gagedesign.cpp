#include "core/gagedesign.h"

#include "core/units.h"

GageDesign NewGageDesign(int n)
{
    GageDesign gage;
    gage.Filename = QStringLiteral("Gage%1.gag").arg(n);
    gage.Description = QStringLiteral("default gage description");
    gage.K1 = 1;
    gage.K2 = 0;
    gage.U = 1.5f;
    gage.Qmin = 1;
    gage.Qmax = 10;
    gage.Qinc = 0.1f;
    gage.Hunits = QStringLiteral("ft");
    gage.Qunits = QStringLiteral("cfs");
    gage.Z = 1.5f;
    gage.TextSize = 1;
    gage.Decimals = 0;
    gage.SlopeChoice = 0;
    gage.FirstLabelOffset = 0;
    gage.LabeledTickInterval = 10;
    gage.UntitledGage = true;
    gage.UnSavedGage = true;
    CurrentHeadUnit = 0;
    CurrentFlowUnit = CfsFlowUnit;
    return gage;
}

QString GageName(const QString &filename)
{
    qsizetype start = 0;
    for (qsizetype i = filename.size() - 1; i >= 0; --i) {
        const QChar c = filename.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':')) {
            start = i + 1;
            break;
        }
    }
    QString name = filename.mid(start);
    if (name.endsWith(QLatin1String(".gag"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}
