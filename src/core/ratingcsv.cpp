#include "core/ratingcsv.h"

#include "core/numberformat.h"
#include "core/ratingreport.h"
#include "core/ratingsource.h"
#include "core/textfiles.h"
#include "core/units.h"

#include <charconv>
#include <optional>

namespace {

const QLatin1String LineEnd("\r\n");

// Every line of text as a comment line: "# " before each, so that a
// description of several lines stays out of the table.
QString commentLines(const QString &text)
{
    QString lines;
    const QStringList parts = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                  .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                  .split(QLatin1Char('\n'));
    for (const QString &part : parts)
        lines += QLatin1String("# ") + part + LineEnd;
    return lines;
}

// The head unit the file names: the gage's own text where the import
// recognises it, otherwise the abbreviation of the unit its factor names.
std::optional<qint16> csvHeadUnit(const GageDesign &gage, QString &name)
{
    if (const std::optional<qint16> own = RecogniseHeadUnit(gage.Hunits)) {
        name = gage.Hunits;
        return own;
    }
    const std::optional<qint16> unit = GageHeadUnit(gage.Hunits, gage.LF);
    if (unit)
        name = HeadUnitTable()[*unit].abbreviation;
    return unit;
}

} // namespace

QString CsvHeadingField(const QString &name, const QString &unit)
{
    const QString field = name + QLatin1String(" (") + unit + QLatin1Char(')');
    if (!unit.contains(QLatin1Char(',')) && !unit.contains(QLatin1Char('"')))
        return field;
    return QLatin1Char('"') + QString(field).replace(QLatin1String("\""), QLatin1String("\"\""))
           + QLatin1Char('"');
}

float CsvHeadMetres(double value, float lf)
{
    return float(value / double(lf));
}

QString CsvHeadText(float head, float lf)
{
    // The product of two floats is exact in a double, and so is the quotient
    // back: its shortest double text always reads back. The float's shorter
    // text is taken where it reads back as well, as it mostly does.
    const double exact = double(head) * double(lf);
    const QString shortText = FileNumberText(float(exact));
    double read = 0;
    if (ParsePlainNumber(shortText, read) && CsvHeadMetres(read, lf) == head)
        return shortText;
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, exact);
    Q_ASSERT(error == std::errc());
    return QString::fromLatin1(buffer, end - buffer);
}

Status RatingTableCsv(const GageDesign &gage, QByteArray &bytes)
{
    if (Status available = ReportAvailable(gage); !available)
        return available;
    QString headUnit;
    const std::optional<qint16> unit = csvHeadUnit(gage, headUnit);
    if (!unit)
        return Status::failure(QStringLiteral("The head unit of this gage is not known, so its rating "
                                              "table cannot be exported."));
    const float lf = HeadUnitTable()[*unit].unitsPerMetre;

    // The comment lines say what the rows come from in the words the gage
    // shows, with numbers that read the same in every locale.
    const FileDecimalPoint fullStop;
    QString text;
    if (!gage.Description.isEmpty())
        text += commentLines(gage.Description);
    for (const auto &[label, value] : RatingSourceLines(gage))
        text += commentLines(label + QLatin1String(": ") + value);
    text += CsvHeadingField(QStringLiteral("head"), headUnit) + QLatin1Char(',')
            + CsvHeadingField(QStringLiteral("discharge"), gage.Qunits) + LineEnd;
    for (const RatingRow &row : gage.rating)
        text += CsvHeadText(row.h, lf) + QLatin1Char(',') + FileNumberText(row.Q) + LineEnd;
    bytes = text.toUtf8();
    return Status::success();
}

Status WriteRatingTableCsv(const GageDesign &gage, const QString &path)
{
    QByteArray bytes;
    if (Status made = RatingTableCsv(gage, bytes); !made)
        return made;
    return WriteFileAtomically(path, bytes);
}
