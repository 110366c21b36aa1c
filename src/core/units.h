#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// The five head units and twelve discharge units a gage can work in, the texts
// by which a unit name in a file is recognised, and the program-wide unit pair.

struct HeadUnit
{
    QString abbreviation;  // stored in a gage's Hunits by the equation dialog
    QString longName;      // shown in lists, grid and report headings
    float unitsPerMetre;   // a gage's LF
    double metres;         // exact length of one unit, for converting coefficients
};

struct FlowUnit
{
    QString longName;      // shown in lists and the printed gage's note
    QString abbreviation;  // stored in a gage's Qunits: plain ASCII, as every reader of a file knows it
    double cubicMetresPerSecond;  // exact size of one unit, for converting coefficients
    QString label;         // the short form people read: beside fields, on the gage, in messages
};

constexpr int HeadUnitCount = 5;
constexpr int FlowUnitCount = 12;
constexpr qint16 CfsFlowUnit = 3;  // what an unrecognised discharge text selects

const std::array<HeadUnit, HeadUnitCount> &HeadUnitTable();
const std::array<FlowUnit, FlowUnitCount> &FlowUnitTable();

// The unit pair the program last worked in: the gage created, read or given a
// new equation last sets it. It is only where a gage without units of its own
// starts from; whatever shows a gage's numbers names that gage's own units
// (GageHeadUnit, GageFlowUnit below).
inline qint16 CurrentHeadUnit = 0;
inline qint16 CurrentFlowUnit = 0;

// The decimal separator of the user's locale, found by InitUnitTables().
inline QChar DecimalSeparator = QLatin1Char('.');

// While it lives, the texts that follow the user's locale are written with
// "." as the decimal point, as a file or an export writes them whatever the
// locale; the locale's separator comes back after.
class FileDecimalPoint
{
public:
    FileDecimalPoint() : m_kept(DecimalSeparator) { DecimalSeparator = QLatin1Char('.'); }
    ~FileDecimalPoint() { DecimalSeparator = m_kept; }
    FileDecimalPoint(const FileDecimalPoint &) = delete;
    FileDecimalPoint &operator=(const FileDecimalPoint &) = delete;

private:
    QChar m_kept;
};

// Finds DecimalSeparator from the default QLocale. Called once at start-up,
// and again by tests after they change the default locale.
void InitUnitTables();

// Exact, case-insensitive match against the alias lists; no trimming.
std::optional<qint16> RecogniseHeadUnit(const QString &text);
// Like RecogniseHeadUnit, but an unknown text gives the cfs entry.
qint16 RecogniseFlowUnit(const QString &text);
// True when the text is one of the discharge aliases (not just the cfs fallback).
bool IsKnownFlowUnit(const QString &text);

// The table entry a gage's own head unit names: its Hunits text when that is
// recognised, otherwise the entry whose units per metre equal its LF (the
// factor its heads are shown in). Nothing when neither tells.
std::optional<qint16> GageHeadUnit(const QString &hunits, float lf);

// The table entry a gage's own discharge text names: an abbreviation, long name
// or alias, in any letter case, blanks around it ignored. Nothing for a unit of
// the user's own, which the program shows as written.
std::optional<qint16> GageFlowUnit(const QString &qunits);

// The names shown for a gage's units in headings, reports and printed notes:
// the table's long name, or, for a discharge unit of the user's own, the text
// itself. An unknown head unit gives no name.
QString GageHeadUnitName(const QString &hunits, float lf);
QString GageFlowUnitName(const QString &qunits);
// The short form people read of a gage's discharge unit: on the printed
// gage's unit label, beside numbers in messages, reports and headings. A unit
// of the user's own reads as written.
QString GageFlowUnitLabel(const QString &qunits);

// A rating Q = K1 (h + K2)^u with heads in fromHead and discharges in
// fromFlow, restated for heads in toHead and discharges in toFlow: the same
// rating, other numbers. With h_from = r h_to and Q_to = f Q_from,
// K1' = K1 f r^u and K2' = K2 / r; u stays.
struct PowerLawCoefficients
{
    double K1 = 0;
    double K2 = 0;
};
PowerLawCoefficients ConvertPowerLaw(double K1, double K2, double u, qint16 fromHead, qint16 fromFlow,
                                     qint16 toHead, qint16 toFlow);

// A discharge in fromFlow units, in toFlow units.
double ConvertDischarge(double q, qint16 fromFlow, qint16 toFlow);
