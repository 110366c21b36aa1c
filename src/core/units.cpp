/*
 * Holds the five head units and twelve discharge units as tables of exact metric sizes, lowercase
 * alias lists that map a unit text to a table index, and conversions between units. Recognition
 * lowercases a text and looks it up group by group. GageHeadUnit and GageFlowUnit add trimming, a
 * match against the tables' own names and, for heads, a match on the LF factor. The conversions
 * scale by ratios of the tables' sizes, so each alias group's unit must be the index of the same
 * unit in the matching table.
 */
#include "core/units.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

struct FlowAliasGroup
{
    QStringList aliases;
    // Index into FlowUnitTable, 0 to 11 in that table's order.
    qint16 unit;
};

struct HeadAliasGroup
{
    QStringList aliases;
    qint16 unit;
};

// In the order in which a text is compared; the groups share no text.
const std::array<HeadAliasGroup, HeadUnitCount> &headUnitAliases()
{
    // Each unit is the index of that unit in HeadUnitTable (m is entry 2, ft entry 0), not the
    // group's position here. The aliases are lowercase because findAlias lowercases the text
    // before comparing.
    static const std::array<HeadAliasGroup, HeadUnitCount> groups{{
        {{"m", "meter", "meters"}, 2},
        {{"ft", "foot", "feet"}, 0},
        {{"mm", "millimeter", "millimeters"}, 3},
        {{"in", "in.", "inch", "inches"}, 1},
        {{"cm", "centimeter", "centimeters"}, 4},
    }};
    return groups;
}

const std::array<FlowAliasGroup, FlowUnitCount> &flowUnitAliases()
{
    // Here "ml" means megalitres: "ML/hr" lowercases to "ml/hr" and selects entry 9.
    static const std::array<FlowAliasGroup, FlowUnitCount> groups{{
        {{"m3/s", "m^3/s", "cms", "cu. m/s", "m\u00b3/s"}, 0},
        {{"l/s", "liters/s", "liters/sec", "liter/s", "liter/sec", "liters/second"}, 1},
        {{"l/m", "liters/m", "liters/min", "liter/m", "liter/min", "liters/minute"}, 2},
        {{"cfs", "sec-ft", "ft-sec", "ft3/s", "ft^3/s", "ft\u00b3/s"}, 3},
        {{"gpm", "gal/min"}, 4},
        {{"ac-ft/hr", "ac-ft/h", "ac-feet/hr", "ac-feet/h", "acre-feet/hour"}, 5},
        {{"az miner's inch"}, 6},
        {{"id miner's inch"}, 7},
        {{"co miner's inch"}, 8},
        {{"dam^3/hr", "ml/hr", "dam^3/h", "ml/h"}, 9},
        {{"mgd", "mg/d", "mg/day"}, 10},
        {{"ml/d", "ml/day", "dam^3/day", "dam^3/d"}, 11},
    }};
    return groups;
}

template <typename Groups>
std::optional<qint16> findAlias(const Groups &groups, const QString &text)
{
    // The lists are lowercase and compared case-sensitively, so lowering the text alone makes the
    // match case-insensitive: "CFS" finds the cfs group. Blanks are not trimmed, so " cfs" matches
    // nothing.
    const QString lower = text.toLower();
    for (const auto &group : groups) {
        if (group.aliases.contains(lower))
            return group.unit;
    }
    return std::nullopt;
}

} // namespace

const std::array<HeadUnit, HeadUnitCount> &HeadUnitTable()
{
    // unitsPerMetre is single precision, as a gage's LF stores it; metres is the exact size used
    // for conversions.
    static const std::array<HeadUnit, HeadUnitCount> table{{
        {"ft", "feet", 3.28084f, 0.3048},
        {"in.", "inches", 39.37008f, 0.0254},
        {"m", "meters", 1.0f, 1.0},
        {"mm", "millimeters", 1000.0f, 0.001},
        {"cm", "centimeters", 100.0f, 0.01},
    }};
    return table;
}

// Exact definitions: 1 ft = 0.3048 m, 1 US gallon = 231 cubic inches, 1 acre-foot =
// 43 560 cubic feet; the miner's inch is 1/40 cfs by Arizona law, 1/50 cfs by
// Idaho's and 1/38.4 cfs by Colorado's.
constexpr double CubicFoot = 0.3048 * 0.3048 * 0.3048;
// CubicFoot is about 0.0283168 m³ and UsGallon about 0.00378541 m³. One gpm is UsGallon / 60,
// about 6.309e-5 m³/s.
constexpr double UsGallon = 231 * 0.0254 * 0.0254 * 0.0254;

const std::array<FlowUnit, FlowUnitCount> &FlowUnitTable()
{
    // The cubic metre is written "m^3/s" in files, which older readers know,
    // and "m³/s" wherever a person reads it.
    static const QString CubicMetres = QStringLiteral("m\u00b3/s");
    // CubicMetres is set up before this table copies it, because static locals are initialised in
    // order on the first call.
    static const std::array<FlowUnit, FlowUnitCount> table{{
        {CubicMetres, "m^3/s", 1.0, CubicMetres},
        {"liters/s", "L/s", 0.001, "L/s"},
        {"liters/min", "L/min", 0.001 / 60, "L/min"},
        {"cu. ft/s (cfs)", "cfs", CubicFoot, "cfs"},
        {"gal/min (gpm)", "gpm", UsGallon / 60, "gpm"},
        {"ac-ft/hr", "ac-ft/hr", 43560 * CubicFoot / 3600, "ac-ft/hr"},
        {"AZ miner's inch", "MI(AZ)", CubicFoot / 40, "MI(AZ)"},
        {"ID miner's inch", "MI(ID)", CubicFoot / 50, "MI(ID)"},
        {"CO miner's inch", "MI(CO)", CubicFoot / 38.4, "MI(CO)"},
        {"Megaliters/hr", "ML/hr", 1000.0 / 3600, "ML/hr"},
        {"million gal/day (mgd)", "mgd", 1e6 * UsGallon / 86400, "mgd"},
        {"Megaliters/day", "ML/day", 1000.0 / 86400, "ML/day"},
    }};
    return table;
}

void InitUnitTables()
{
    // The second character of 1.1 in the locale's general number format.
    const QString oneAndATenth = QLocale().toString(1.1);
    // For example, "1,1" in a locale with a decimal comma gives ','. A result of one character
    // falls back to '.'.
    DecimalSeparator = oneAndATenth.size() > 1 ? oneAndATenth.at(1) : QLatin1Char('.');
}

std::optional<qint16> RecogniseHeadUnit(const QString &text)
{
    return findAlias(headUnitAliases(), text);
}

qint16 RecogniseFlowUnit(const QString &text)
{
    return findAlias(flowUnitAliases(), text).value_or(CfsFlowUnit);
}

bool IsKnownFlowUnit(const QString &text)
{
    return findAlias(flowUnitAliases(), text).has_value();
}

std::optional<qint16> GageHeadUnit(const QString &hunits, float lf)
{
    if (const std::optional<qint16> unit = RecogniseHeadUnit(hunits.trimmed()))
        return unit;
    const auto &table = HeadUnitTable();
    for (qint16 i = 0; i < HeadUnitCount; ++i) {
        // This is exact float equality: LF must equal the stored factor, such as 3.28084f for
        // feet. An LF of 3.2808 matches no entry.
        if (table[i].unitsPerMetre == lf)
            return i;
    }
    return std::nullopt;
}

std::optional<qint16> GageFlowUnit(const QString &qunits)
{
    const QString text = qunits.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const auto &table = FlowUnitTable();
    for (qint16 i = 0; i < FlowUnitCount; ++i) {
        // The table names are tried before the aliases. "ML/day" is entry 11 by its abbreviation,
        // "gpm" entry 4 by its label, and "mg/day" entry 10 only through an alias.
        if (text.compare(table[i].abbreviation, Qt::CaseInsensitive) == 0
            || text.compare(table[i].longName, Qt::CaseInsensitive) == 0
            || text.compare(table[i].label, Qt::CaseInsensitive) == 0)
            return i;
    }
    return findAlias(flowUnitAliases(), text);
}

QString GageHeadUnitName(const QString &hunits, float lf)
{
    const std::optional<qint16> unit = GageHeadUnit(hunits, lf);
    return unit ? HeadUnitTable()[*unit].longName : QString();
}

QString GageFlowUnitName(const QString &qunits)
{
    const std::optional<qint16> unit = GageFlowUnit(qunits);
    return unit ? FlowUnitTable()[*unit].longName : qunits.trimmed();
}

QString GageFlowUnitLabel(const QString &qunits)
{
    const std::optional<qint16> unit = GageFlowUnit(qunits);
    return unit ? FlowUnitTable()[*unit].label : qunits.trimmed();
}

PowerLawCoefficients ConvertPowerLaw(double K1, double K2, double u, qint16 fromHead, qint16 fromFlow,
                                     qint16 toHead, qint16 toFlow)
{
    // Heads of the old unit per head unit asked, discharge units asked per old one.
    const double r = HeadUnitTable()[toHead].metres / HeadUnitTable()[fromHead].metres;
    const double f = FlowUnitTable()[fromFlow].cubicMetresPerSecond
                     / FlowUnitTable()[toFlow].cubicMetresPerSecond;
    // Example: feet and cfs to metres and m³/s with u = 1.5. Then r = 1 / 0.3048 ≈ 3.2808, f ≈
    // 0.0283168 and r^u ≈ 5.943. K1 = 3.33 becomes about 0.560, and K2 = 0.1 ft becomes 0.03048 m.
    return {K1 * f * std::pow(r, u), K2 / r};
}

double ConvertDischarge(double q, qint16 fromFlow, qint16 toFlow)
{
    // For example, 10 cfs in L/s is 10 × 0.0283168 / 0.001 ≈ 283.17.
    return q * (FlowUnitTable()[fromFlow].cubicMetresPerSecond
                / FlowUnitTable()[toFlow].cubicMetresPerSecond);
}
