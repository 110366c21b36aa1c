#include "core/gagfile.h"

#include "core/flumekeys.h"
#include "core/numberformat.h"
#include "core/ratingsource.h"
#include "core/startup.h"
#include "core/textfiles.h"
#include "core/units.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int KeyWidth = 21;

const char *const CommentLines[] = {
    "",
    "This data file is tab-delimited to enable easy examination",
    "and modification using text editors and spreadsheets.",
    "",
    "Any discharge units may be specified by the user.",
    "",
    "Recognized units of head are:",
    "     m = meters",
    "    ft = feet",
    "    in = inches",
    "    mm = millimeters",
    "    cm = centimeters",
    "",
};

// A TAB or line end inside a text value would cut it short or start a new line
// when the file is read back, so they are written as blanks.
QString singleLineValue(const QString &text)
{
    QString value = text;
    for (QChar &c : value) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return value;
}

QString keyLine(const QString &key, const QString &value)
{
    return key.rightJustified(KeyWidth) + QLatin1Char('\t') + value;
}

QString keyLine(const char *key, const QString &value)
{
    return keyLine(QString::fromLatin1(key), value);
}

// A flume's dimensions follow its source line, one key line a size; readers
// that do not know them pass over them.
QStringList flumeKeyLines(const RatingSource &source)
{
    QStringList lines;
    if (source.kind != RatingSource::Kind::Flume)
        return lines;
    for (const FlumeDimensionValue &value : FlumeDimensionValues(source.flume))
        lines << keyLine(value.fileKey, value.measure == FlumeDimensionValue::Measure::Text
                                            ? singleLineValue(value.text)
                                            : FileNumberText(value.number));
    return lines;
}

// Like every number of the file, the rows are written with "." as the decimal
// point, each in the shortest text that reads back as the very float, so that
// a file reads the same in every locale and a saved table comes back bit for bit.
void appendRow(QByteArray &bytes, float head, float discharge)
{
    char buffer[2 * FileNumberMaxLength + 3];
    char *p = buffer + WriteFileNumber(head, buffer);
    *p++ = '\t';
    p += WriteFileNumber(discharge, p);
    *p++ = '\r';
    *p++ = '\n';
    bytes.append(buffer, p - buffer);
}

// Written only for a gage that prints its markers, so a file without them
// stays as older versions wrote it; their readers pass the line over.
QStringList machineReadableKeyLines(const GageDesign &gage)
{
    if (!gage.MachineReadable)
        return {};
    return {keyLine("Machine-readable", QStringLiteral("1"))};
}

enum class Field {
    Qunits, Hunits, Description, DataFile, K1, K2, U, Qmin, Qmax, Qinc, Z, TextSize,
    Decimals, SlopeChoice, FirstLabelOffset, LabeledTickInterval, RatingSource, MachineReadable, None
};

Field fieldOfKey(QStringView key)
{
    static const std::pair<const char *, Field> keys[] = {
        {"Discharge units", Field::Qunits},
        {"Head units", Field::Hunits},
        {"Gage description", Field::Description},
        {"Data file", Field::DataFile},
        {"K1", Field::K1},
        {"K2", Field::K2},
        {"U", Field::U},
        {"Q minimum", Field::Qmin},
        {"Q maximum", Field::Qmax},
        {"Q tick interval", Field::Qinc},
        {"Gage slope factor, Z", Field::Z},
        {"Text Size", Field::TextSize},
        {"Decimals precision", Field::Decimals},
        {"Vertical/sloped (0/1)", Field::SlopeChoice},
        {"Tick Label Offset", Field::FirstLabelOffset},
        {"Labeled tick interval", Field::LabeledTickInterval},
        {"Rating source", Field::RatingSource},
        {"Machine-readable", Field::MachineReadable},
    };
    for (const auto &[text, field] : keys) {
        if (key.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return field;
    }
    return Field::None;
}

QString notANumberMessage(const LayoutLine &line, int lineNumber)
{
    // A value no longer than this is shown whole in the message.
    constexpr qsizetype ShownLength = 40;
    const QStringView value = line.value.trimmed();
    const QString shown = value.size() <= ShownLength ? value.toString()
                                                      : value.left(ShownLength).toString() + QStringLiteral("...");
    return QStringLiteral("The value \"%1\" of %2 on line %3 is not a number.  No data were loaded.")
        .arg(shown, line.key.trimmed().toString())
        .arg(lineNumber);
}

// Numbers are read the same in every locale (ParseFileNumber); one that is not
// a number, or left empty, refuses the file rather than read as 0. A flume's
// lines are only collected: bad ones cost the gage its recorded source, not
// its rows.
Status readKeyLine(GageDesign &gage, const LayoutLine &line, int lineNumber, FlumeKeyReader &flume)
{
    const QString value = line.value.toString();
    const Field field = fieldOfKey(line.key.trimmed());
    if (field == Field::None && flume.take(line.key.trimmed(), line.value))
        return Status::success();
    float *real = nullptr;
    qint16 *integer = nullptr;
    switch (field) {
    case Field::Qunits:
        gage.Qunits = value;
        CurrentFlowUnit = RecogniseFlowUnit(value);
        break;
    case Field::Hunits: {
        gage.Hunits = value;
        const std::optional<qint16> unit = RecogniseHeadUnit(value);
        if (!unit)
            return Status::failure(HeadUnitsNotRecognizedMessage(), lineNumber);
        CurrentHeadUnit = *unit;
        gage.LF = HeadUnitTable()[*unit].unitsPerMetre;
        break;
    }
    case Field::Description: gage.Description = value; break;
    case Field::DataFile: gage.hQDataFile = value; break;
    case Field::K1: real = &gage.K1; break;
    case Field::K2: real = &gage.K2; break;
    case Field::U: real = &gage.U; break;
    case Field::Qmin: real = &gage.Qmin; break;
    case Field::Qmax: real = &gage.Qmax; break;
    case Field::Qinc: real = &gage.Qinc; break;
    case Field::Z: real = &gage.Z; break;
    case Field::TextSize: real = &gage.TextSize; break;
    case Field::Decimals: integer = &gage.Decimals; break;
    case Field::SlopeChoice: integer = &gage.SlopeChoice; break;
    case Field::FirstLabelOffset: integer = &gage.FirstLabelOffset; break;
    case Field::LabeledTickInterval: integer = &gage.LabeledTickInterval; break;
    case Field::RatingSource: gage.ratingSource = ParseRatingSourceKeyValue(line.value); break;
    case Field::MachineReadable: {
        const std::optional<qint16> flag = ParseFileInteger(line.value);
        if (!flag)
            return Status::failure(notANumberMessage(line, lineNumber), lineNumber);
        gage.MachineReadable = *flag != 0;
        break;
    }
    case Field::None: break;
    }
    if (real) {
        const std::optional<float> number = ParseFileNumber(line.value);
        if (!number)
            return Status::failure(notANumberMessage(line, lineNumber), lineNumber);
        *real = *number;
    }
    if (integer) {
        const std::optional<qint16> number = ParseFileInteger(line.value);
        if (!number)
            return Status::failure(notANumberMessage(line, lineNumber), lineNumber);
        *integer = *number;
    }
    return Status::success();
}

// Older versions wrote the rows with the locale's decimal separator, so a comma
// locale gave lines like "0,5<TAB>1,393". A line of exactly two such numbers
// around one TAB, with no full stop and a comma in at least one of them, is read
// with the comma as the decimal point.
QString withLegacyCommaRows(QStringView rows)
{
    static const QRegularExpression legacyRow(QStringLiteral(
        "^[ ]*[-+]?\\d+(,\\d+)?(E[-+]?\\d+)?\\t[-+]?\\d+(,\\d+)?(E[-+]?\\d+)?[ ]*$"),
        QRegularExpression::CaseInsensitiveOption);
    QString result;
    result.reserve(rows.size());
    qsizetype start = 0;
    while (start < rows.size()) {
        qsizetype end = start;
        while (end < rows.size() && rows.at(end) != QLatin1Char('\r') && rows.at(end) != QLatin1Char('\n'))
            ++end;
        QString line = rows.mid(start, end - start).toString();
        if (line.contains(QLatin1Char(',')) && legacyRow.match(line).hasMatch())
            line.replace(QLatin1Char(','), QLatin1Char('.'));
        result += line;
        while (end < rows.size() && (rows.at(end) == QLatin1Char('\r') || rows.at(end) == QLatin1Char('\n')))
            result += rows.at(end++);
        start = end;
    }
    return result;
}

QString tooManyRowsMessage()
{
    return QStringLiteral("The rating table in this file has more than %1 rows.  No data were loaded.")
        .arg(QLocale().toString(MaxRatingRows));
}

// The count of an "N values = <TAB>n" line; the writer puts it just above
// the rows.
std::optional<int> declaredRowCount(const LayoutLine &line)
{
    if (!line.key.trimmed().startsWith(QLatin1String("N values"), Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const int count = line.value.trimmed().toInt(&ok);
    return ok && count >= 0 ? std::optional<int>(count) : std::nullopt;
}

bool hasWildcards(const QString &path)
{
    return path.contains(QLatin1Char('*')) || path.contains(QLatin1Char('?'));
}

} // namespace

QString HeadUnitsNotRecognizedMessage()
{
    return QStringLiteral("Head units are not recognized.  No data were loaded.");
}

QString NotALayoutFileMessage()
{
    return QStringLiteral("This is not a gage layout file: none of its lines holds a setting of a "
                          "gage.  No data were loaded.");
}

QByteArray LayoutFileBytes(const GageDesign &gage)
{
    QStringList lines;
    lines << VersionTitle();
    for (const char *comment : CommentLines)
        lines << QString::fromLatin1(comment);
    lines << keyLine("Discharge units", singleLineValue(gage.Qunits))
          << keyLine("Head units", singleLineValue(gage.Hunits))
          << QString()
          << keyLine("Gage description", singleLineValue(gage.Description))
          << keyLine("data file", singleLineValue(gage.hQDataFile))
          << keyLine("K1", FileNumberText(gage.K1))
          << keyLine("K2", FileNumberText(gage.K2))
          << keyLine("U", FileNumberText(gage.U))
          << keyLine("Q minimum", FileNumberText(gage.Qmin))
          << keyLine("Q maximum", FileNumberText(gage.Qmax))
          << keyLine("Q tick interval", FileNumberText(gage.Qinc))
          << keyLine("Gage slope factor, Z", FileNumberText(gage.Z))
          << keyLine("Text size", FileNumberText(gage.TextSize))
          << keyLine("decimals precision", QString::number(gage.Decimals))
          << keyLine("Vertical/sloped (0/1)", QString::number(gage.SlopeChoice))
          << keyLine("Tick Label Offset", QString::number(gage.FirstLabelOffset))
          << keyLine("Labeled tick interval", QString::number(gage.LabeledTickInterval))
          << keyLine("Rating source", singleLineValue(RatingSourceKeyValue(gage.ratingSource)))
          << flumeKeyLines(gage.ratingSource)
          << machineReadableKeyLines(gage)
          << QString()
          << QStringLiteral("RATING TABLE DATA")
          << QStringLiteral("N values = \t%1").arg(gage.rating.size())
          << QStringLiteral("h1\tQ");

    QByteArray bytes = (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
    bytes.reserve(bytes.size() + gage.rating.size() * 24);
    for (const RatingRow &row : gage.rating)
        appendRow(bytes, row.h * gage.LF, row.Q);
    return bytes;
}

Status SaveGAGFile(GageDesign &gage)
{
    if (gage.rating.size() > MaxRatingRows)
        return Status::failure(tooManyRowsMessage());
    if (Status written = WriteFileAtomically(gage.Filename, LayoutFileBytes(gage)); !written)
        return written;
    gage.UntitledGage = false;
    gage.UnSavedGage = false;
    return Status::success();
}

LayoutLine ReadLayoutLine(QStringView text, qsizetype &pos)
{
    LayoutLine line;
    const qsizetype start = pos;
    qsizetype firstTab = -1;
    qsizetype secondTab = -1;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            break;
        if (c == QLatin1Char('\t')) {
            if (firstTab < 0)
                firstTab = pos;
            else if (secondTab < 0)
                secondTab = pos;
        }
        ++pos;
    }
    const qsizetype end = pos;
    if (pos < text.size() && text.at(pos) == QLatin1Char('\r'))
        ++pos;
    if (pos < text.size() && text.at(pos) == QLatin1Char('\n'))
        ++pos;

    line.hasTab = firstTab >= 0;
    if (!line.hasTab) {
        line.key = text.mid(start, end - start);
        return line;
    }
    line.key = text.mid(start, firstTab - start);
    const qsizetype valueEnd = secondTab >= 0 ? secondTab : end;
    line.value = text.mid(firstTab + 1, valueEnd - firstTab - 1);
    return line;
}

Status OpenGAGFile(GageDesign &gage, const QString &filespec, LayoutDamage *damage)
{
    QString text;
    if (Status read = ReadTextFile(filespec, text); !read)
        return read;

    qsizetype pos = 0;
    int lineNumber = 0;
    bool settingsFound = false;
    FlumeKeyReader flume;
    while (pos < text.size()) {
        const LayoutLine line = ReadLayoutLine(text, pos);
        ++lineNumber;
        if (line.hasTab) {
            if (Status read = readKeyLine(gage, line, lineNumber, flume); !read)
                return read;
        }
        settingsFound = settingsFound || (line.hasTab && fieldOfKey(line.key.trimmed()) != Field::None);
        if (line.key.contains(QLatin1String("RATING TABLE DATA"), Qt::CaseInsensitive))
            break;
    }
    if (gage.ratingSource.kind == RatingSource::Kind::Flume) {
        // Without its dimensions a flume's rows are rows of unknown making.
        if (const std::optional<FlumeDimensions> dimensions = flume.dimensions())
            gage.ratingSource.flume = *dimensions;
        else
            gage.ratingSource = {};
    }

    RowsRead read;
    while (pos < text.size() && !read.rowsHeading) {
        const LayoutLine line = ReadLayoutLine(text, pos);
        ++lineNumber;
        if (const std::optional<int> count = declaredRowCount(line))
            read.declaredRows = count;
        read.rowsHeading = line.key.compare(QLatin1String("h1"), Qt::CaseInsensitive) == 0
                           && line.value.compare(QLatin1String("q"), Qt::CaseInsensitive) == 0;
    }

    // A pair cut short by the end of the file, or text that is not a number,
    // ends the rows; the rows before it stay. Rows of zero discharge before the
    // first flowing row (water standing in the structure, as a rating table
    // file may give them) stay; other pairs with a zero discharge, and pairs
    // with a discharge at a head at or below zero (the sill), are dropped.
    RatingTable rows;
    if (read.rowsHeading) {
        // Rows without a comma are read where they stand: a copy of a
        // 32,767-row section would cost more than reading it.
        const QStringView rest = QStringView(text).mid(pos);
        const bool commas = rest.contains(QLatin1Char(','));
        const QString converted = commas ? withLegacyCommaRows(rest) : QString();
        NumberStream numbers(commas ? QStringView(converted) : rest);
        float head = 0;
        float discharge = 0;
        bool flowing = false;
        while (numbers.next(head) == NumberStream::Number
               && numbers.next(discharge) == NumberStream::Number) {
            ++read.pairs;
            read.lastDischarge = discharge;
            const bool standing = discharge == 0 && !flowing;
            if (!standing && (discharge == 0 || !(head > 0)))
                continue;
            if (gage.LF == 0)
                return Status::failure(HeadUnitsNotRecognizedMessage());
            // The zero test again in metres: a head so small that it vanishes
            // there would be saved as 0 and dropped at the next reading.
            const float metres = head / gage.LF;
            if (metres == 0 && !standing)
                continue;
            if (rows.size() == MaxRatingRows)
                return Status::failure(tooManyRowsMessage());
            rows.append({metres, discharge});
            flowing = flowing || !standing;
        }
    }

    // Any other file would open as an empty gage that says nothing of why.
    if (!settingsFound)
        return Status::failure(NotALayoutFileMessage());
    gage.rating = std::move(rows);
    gage.Filename = filespec;
    if (damage)
        *damage = AssessLayoutRows(gage, read);
    return Status::success();
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (!hasWildcards(path)) {
        const QFileInfo info(path);
        return info.isFile() && !info.isHidden();
    }
    const QFileInfo pattern(path);
    const QDir folder = pattern.dir();
    if (hasWildcards(folder.path()))
        return false;
    return !folder.entryList({pattern.fileName()}, QDir::Files).isEmpty();
}
