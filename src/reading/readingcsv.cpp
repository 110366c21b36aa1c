/*
 * Turns a batch of photo readings into CSV bytes: a heading line, then one line per reading in
 * list order. readingFields builds each line's cells through the public helpers for state, notes,
 * time and numbers, which other writers can share. csvLine quotes the cells where needed and ends
 * the line with CR LF. The text is encoded as UTF-8, and WriteReadingsCsv hands those bytes to
 * WriteFileAtomically.
 */
#include "reading/readingcsv.h"

#include "core/textfiles.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Every line ends with this, the last one included, so the file always ends in CR LF.
const QLatin1String LineEnd("\r\n");

// A field quoted as CSV needs it: when it holds the separator, a quote, a
// line end, or blanks at either end that a reader would otherwise drop.
QString csvField(const QString &text)
{
    // Empty text is never quoted. "a,b" becomes "\"a,b\"", and " x" is quoted so that its leading
    // blank survives.
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
                       || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    // Inner quotes are doubled, so ab"c is written as "ab""c".
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(QLatin1Char(',')) + LineEnd;
}

QString unitHeading(const QString &name, const QString &unit)
{
    return unit.trimmed().isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit.trimmed());
}

QStringList readingFields(const GageDesign &gage, const PhotoReading &reading)
{
    const bool read = reading.read;
    // This depends only on the gage, so every reading of the batch gets the same number of head
    // decimals.
    const int headDecimals = ReadingHeadDecimals(gage);
    // A refused reading keeps its photo, time, status and notes but leaves head, discharge and
    // uncertainty blank. "Time from" is blank whenever the time is invalid.
    return {
        QFileInfo(reading.photo).fileName(),
        ReadingTimeText(reading.taken),
        reading.taken.isValid() ? (reading.takenFromExif ? QStringLiteral("photo") : QStringLiteral("file")) : QString(),
        read ? ReadingNumberText(reading.head, headDecimals) : QString(),
        read ? ReadingNumberText(reading.discharge, ReadingDischargeDecimals(reading.discharge)) : QString(),
        read ? ReadingNumberText(reading.uncertaintyMm, 1) : QString(),
        ReadingStateText(reading),
        ReadingNotesText(reading),
    };
}

} // namespace

QString ReadingStateText(const PhotoReading &reading)
{
    // Hand placement outranks "read", and it is ignored on a refused reading.
    if (reading.read && reading.movedByHand)
        return QStringLiteral("placed by hand");
    return reading.read ? QStringLiteral("read") : QStringLiteral("refused");
}

QString ReadingNotesText(const PhotoReading &reading)
{
    QStringList parts;
    if (!reading.read && !reading.refusal.isEmpty())
        parts << reading.refusal;
    // A non-finite discharge is also written as an empty cell by ReadingNumberText, and this note
    // says why the cell is empty.
    if (reading.read && !std::isfinite(reading.discharge))
        parts << QStringLiteral("The head is outside the gage's rating, so no discharge is given.");
    parts << reading.notes;
    return parts.join(QLatin1Char(' '));
}

QString ReadingTimeText(const QDateTime &taken)
{
    if (!taken.isValid())
        return {};
    // offsetFromUtc is in seconds. For example, -5400 gives 90 minutes and "-01:30", and UTC gives
    // "+00:00".
    const int offset = taken.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return QLocale::c().toString(taken, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
           + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

int ReadingHeadDecimals(const GageDesign &gage)
{
    // A tenth of a millimetre, as far as a photo can be read and no further.
    const double step = 0.0001 * (gage.LF > 0 ? double(gage.LF) : 1.0);
    // With LF 1 the step is 0.0001, which gives 4 decimals; with LF 1000 it gives 1. An LF that is
    // not positive counts as 1. The 1e-9 keeps an exact power of ten that log10 returns slightly
    // too high from rounding up one extra decimal.
    return std::max(0, int(std::ceil(-std::log10(step) - 1e-9)));
}

int ReadingDischargeDecimals(double discharge)
{
    if (!std::isfinite(discharge) || discharge == 0)
        return 4;
    // 123.4 has magnitude 2 and gets 2 decimals ("123.40"), 0.00123 gets 7, and 1e6 clamps to 0.
    const int magnitude = int(std::floor(std::log10(std::abs(discharge))));
    return std::clamp(4 - magnitude, 0, 9);
}

QString ReadingNumberText(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    // QString::number writes "." whatever the locale.
    // A tiny negative that rounds to zero is written "0.0000", not "-0.0000".
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0;
    return QString::number(value, 'f', decimals);
}

QByteArray ReadingsCsv(const GageDesign &gage, const QList<PhotoReading> &readings)
{
    // The head and discharge headings carry the gage's unit in parentheses only when that unit is
    // not blank.
    QString text = csvLine({QStringLiteral("Photo"), QStringLiteral("Taken"), QStringLiteral("Time from"),
                            unitHeading(QStringLiteral("Head"), gage.Hunits),
                            unitHeading(QStringLiteral("Discharge"), gage.Qunits),
                            QStringLiteral("Uncertainty (mm)"), QStringLiteral("Status"),
                            QStringLiteral("Reason or notes")});
    for (const PhotoReading &reading : readings)
        text += csvLine(readingFields(gage, reading));
    return text.toUtf8();
}

Status WriteReadingsCsv(const GageDesign &gage, const QList<PhotoReading> &readings, const QString &path)
{
    return WriteFileAtomically(path, ReadingsCsv(gage, readings));
}
