#include "core/gagedesign.h"

#include "core/units.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

bool SameRatingTable(const RatingTable &a, const RatingTable &b)
{
    const auto bits = [](float v) { return std::bit_cast<quint32>(v); };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&bits](const RatingRow &x, const RatingRow &y) {
        return bits(x.h) == bits(y.h) && bits(x.Q) == bits(y.Q);
    });
}

GageDesign NewGageDesign(int n)
{
    GageDesign gage;
    gage.Filename = QStringLiteral("Gage%1.gag").arg(n);
    // No description until the user gives one: a stand-in text would be
    // printed on the gage and at the head of its report.
    gage.Description.clear();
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

bool IsTickInterval(int interval)
{
    return std::find(TickIntervalValues.begin(), TickIntervalValues.end(), interval) != TickIntervalValues.end();
}

QString TickIntervalMessage()
{
    return QStringLiteral("The labeled tick interval must be 1, 2, 4, 5 or 10: a label on every tick, "
                          "every other, every 4th, 5th or 10th tick.");
}

bool IsSlopeZ(float z)
{
    return std::isfinite(z) && z >= 0;
}

QString SlopeZMessage()
{
    return QStringLiteral("The slope Z must be a number of 0 or more: 0 for a vertical "
                          "gage, or Z horizontal to 1 vertical for a gage on a slope.");
}

bool IsTextSize(float factor)
{
    return factor >= MinTextSize && factor <= MaxTextSize;
}

QString TextSizeMessage()
{
    return QStringLiteral("The label text-size factor must be a number from 0.25 to 4.");
}

bool IsDecimals(double decimals)
{
    return decimals >= 0 && decimals <= std::numeric_limits<qint16>::max() && decimals == std::floor(decimals);
}

QString DecimalsMessage()
{
    return QStringLiteral("The decimal precision for labels must be a whole number of 0 or more.");
}

bool IsFirstLabelOffset(double offset, int interval)
{
    return offset >= 0 && offset < interval && offset == std::floor(offset);
}

QString FirstLabelOffsetMessage(int interval)
{
    if (interval <= 1)
        return QStringLiteral("With a label on every tick mark the first labeled tick position can only be 0.");
    return QStringLiteral("The first labeled tick position must be a whole number from 0 to %1: "
                          "0 labels the first tick.")
        .arg(interval - 1);
}
