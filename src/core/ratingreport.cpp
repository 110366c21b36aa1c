#include "core/ratingreport.h"

#include "core/numberformat.h"
#include "core/ratingsource.h"
#include "core/startup.h"
#include "core/textfiles.h"
#include "core/units.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace {

const QLatin1String LineEnd("\r\n");

enum Align { Centred = 1, Right = 2, OnDecimal = 3 };

QString centred(const QString &text)
{
    return PadColumn(text, 1, Centred, 0, ReportColumnWidth);
}

// Each gage names its own units, whichever gage the program worked on last.
QString headUnitName(const GageDesign &gage)
{
    return GageHeadUnitName(gage.Hunits, gage.LF);
}

QString flowUnitName(const GageDesign &gage)
{
    return GageFlowUnitName(gage.Qunits);
}

QString slopeText(float z)
{
    return FormatTrim(z, u"##0.##") + QLatin1String(":1 slope)");
}

// Blanks only, as the description field holds them; other characters stay.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// One number of a row, its decimal separator in line with the column's; a
// whole number (a column of no decimals, as a table file may write its
// heads) keeps the separator's place blank rather than ending in one.
static QString numberCell(const QString &number, int decimals, int mode, int decimalWidth)
{
    if (decimals > 0)
        return PadColumn(number, mode, OnDecimal, decimalWidth, ReportColumnWidth);
    return PadColumn(number + QString(decimalWidth, QLatin1Char(' ')), mode, Right, decimalWidth,
                     ReportColumnWidth);
}

QString RatingTableRow(const GageDesign &gage, const TableDecimals &decimals, int mode, qsizetype row)
{
    if (row < 1 || row > gage.rating.size())
        return {};
    const RatingRow &values = gage.rating.at(row - 1);
    // The head in the gage's own unit, held in single precision as stored.
    const float head = values.h * gage.LF;
    const QString dischargePattern = DecimalsPattern(decimals.discharge);
    const QString headPattern = DecimalsPattern(decimals.head);

    // More decimals than the columns leave room for after the separator move
    // the separator of every row alike, so the column still lines up.
    QString line = numberCell(FormatPattern(values.Q, dischargePattern), decimals.discharge, mode, 6);
    if (line.startsWith(QLatin1Char('\t')))
        line.remove(0, 1);
    line += numberCell(FormatPattern(head, headPattern), decimals.head, mode, 7);
    if (gage.Z != 0) {
        const double z = gage.Z;
        const double along = double(head) * std::sqrt(1.0 + z * z);
        // Worked out, not measured: as fine as a computed table's heads.
        const int alongDecimals = std::max(decimals.head, MinHeadDecimals);
        line += numberCell(FormatPattern(along, DecimalsPattern(alongDecimals)), alongDecimals, mode, 7);
    }
    return line;
}

QString RatingTableRow(const GageDesign &gage, int mode, qsizetype row)
{
    return RatingTableRow(gage, RatingTableDecimals(gage), mode, row);
}

QStringList ReportHeadings(const GageDesign &gage)
{
    QString line1 = centred(QString()) + QLatin1String("  Sill referenced   ");
    QString line2 = centred(QStringLiteral("Discharge")) + centred(QStringLiteral("head (vertical)"));
    QString line3 = centred(flowUnitName(gage)) + centred(headUnitName(gage));
    if (gage.Z != 0) {
        line1 += centred(QStringLiteral("Slope distance"));
        line2 += centred(QLatin1Char('(') + slopeText(gage.Z));
        line3 += centred(headUnitName(gage));
    }
    return {line1, line2, line3};
}

QStringList ReportHeadingBlock(const GageDesign &gage)
{
    const QStringList headings = ReportHeadings(gage);
    const qsizetype length = headings.at(2).size();
    const QString doubleRule(length, QLatin1Char('='));
    return {doubleRule, headings.at(0), headings.at(1), QString(length, QLatin1Char('.')),
            headings.at(2), doubleRule};
}

QString ReportHeader(const QString &description, const QDateTime &printed)
{
    // The locale's general date-and-time form: short date, then long time.
    const QLocale locale;
    // One format for both, so that a zone in the long time is that of `printed`.
    const QString when = locale.toString(printed, locale.dateFormat(QLocale::ShortFormat)
                                                      + QLatin1Char(' ')
                                                      + locale.timeFormat(QLocale::LongFormat));
    return VersionTitle() + LineEnd
           + QLatin1String("Printed: ") + when + LineEnd
           + LineEnd
           + QLatin1String("WALL GAGE DATA REPORT") + LineEnd
           + trimBlanks(description) + LineEnd;
}

QString RatingReportText(const GageDesign &gage, const QDateTime &printed)
{
    QString text = ReportHeader(gage.Description, printed);
    for (const QString &line : ReportHeadingBlock(gage))
        text += line + LineEnd;
    const qsizetype rows = gage.rating.size();
    const TableDecimals decimals = RatingTableDecimals(gage);
    if (rows > 0)
        text.reserve(text.size() + rows * (RatingTableRow(gage, decimals, 1, 1).size() + 2) + 2);
    for (qsizetype i = 1; i <= rows; ++i)
        text += RatingTableRow(gage, decimals, 1, i) + LineEnd;
    text += LineEnd;
    // What the rows come from, after them, so that the table keeps its place.
    for (const auto &[label, value] : RatingSourceLines(gage))
        text += label + QLatin1String(": ") + value + LineEnd;
    text += LineEnd;
    return text;
}

QString RatingGridHeading(const GageDesign &gage)
{
    const auto cell = [](const QString &a, const QString &b, const QString &c) {
        return a + LineEnd + b + LineEnd + c;
    };
    QString heading = cell(QStringLiteral(" "), QStringLiteral("Discharge"), GageFlowUnitLabel(gage.Qunits))
                      + QLatin1Char('\t')
                      + cell(QStringLiteral("Sill-referenced"), QStringLiteral("head (vertical)"),
                             headUnitName(gage));
    if (gage.Z != 0) {
        heading += QLatin1Char('\t')
                   + cell(QStringLiteral("Sill-referenced"),
                          QLatin1String("distance (") + slopeText(gage.Z), headUnitName(gage));
    }
    return heading;
}

Status ReportAvailable(const GageDesign &gage)
{
    if (gage.rating.isEmpty())
        return Status::failure(
            QStringLiteral("This gage has no rating table yet.  Compute or load one first."));
    return Status::success();
}

Status WriteReportFile(const QString &path, const QString &reportText, bool append)
{
    const QFileInfo info(path);
    if (info.isDir())
        return Status::failure(QStringLiteral("This is a folder, not a file."));

    QByteArray bytes;
    // Appending to a file that is not there yet simply creates it.
    if (append && info.exists()) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            return Status::failure(old.errorString());
        bytes = old.readAll();
        if (old.error() != QFileDevice::NoError)
            return Status::failure(old.errorString());
        bytes += "\r\n\r\n\r\n";
    }
    bytes += reportText.toUtf8();
    return WriteFileAtomically(path, bytes);
}

Status WriteRatingReport(const GageDesign &gage, const QString &path, bool append,
                         const QDateTime &printed)
{
    if (Status status = ReportAvailable(gage); !status)
        return status;
    return WriteReportFile(path, RatingReportText(gage, printed), append);
}

QString RatingTableClipboardText(const GageDesign &gage, const QList<qsizetype> &rows)
{
    const QString head = headUnitName(gage);
    QString text = QStringLiteral("Discharge (%1)\tHead, vertical (%2)").arg(GageFlowUnitLabel(gage.Qunits), head);
    if (gage.Z != 0)
        text += QStringLiteral("\tDistance along the ") + slopeText(gage.Z).chopped(1) + QStringLiteral(" (%1)").arg(head);
    text += QLatin1Char('\n');
    const TableDecimals decimals = RatingTableDecimals(gage);
    const auto addRow = [&](qsizetype row) {
        QStringList cells = RatingTableRow(gage, decimals, 0, row).split(QLatin1Char('\t'));
        for (QString &cell : cells)
            cell = cell.trimmed();
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    };
    if (rows.isEmpty()) {
        for (qsizetype row = 1; row <= gage.rating.size(); ++row)
            addRow(row);
    } else {
        for (const qsizetype row : rows) {
            if (row >= 1 && row <= gage.rating.size())
                addRow(row);
        }
    }
    return text;
}
