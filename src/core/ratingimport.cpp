#include "core/ratingimport.h"

#include "core/gagfile.h"
#include "core/labeldecimals.h"
#include "core/ratingrows.h"
#include "core/textfiles.h"
#include "core/units.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <optional>

namespace {

const char UnitsUnclear[] =
    "Head and discharge units are not clearly specified in this file.  No data were loaded.";

bool isBlankOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The units line is the file's first text field: leading blank space skipped;
// it ends at the first comma or line end, or, when it begins with a double
// quote, at the closing quote. pos is left just past the field.
QString readUnitsField(QStringView text, qsizetype &pos)
{
    while (pos < text.size() && isBlankOrTab(text.at(pos)))
        ++pos;
    if (pos < text.size() && text.at(pos) == QLatin1Char('"')) {
        const qsizetype start = ++pos;
        while (pos < text.size() && text.at(pos) != QLatin1Char('"'))
            ++pos;
        const QString field = text.mid(start, pos - start).toString();
        if (pos < text.size())
            ++pos;
        return field;
    }
    const qsizetype start = pos;
    while (pos < text.size() && text.at(pos) != QLatin1Char(',') && text.at(pos) != QLatin1Char('\r')
           && text.at(pos) != QLatin1Char('\n'))
        ++pos;
    const QString field = text.mid(start, pos - start).toString();
    if (pos < text.size())
        ++pos;
    return field;
}

QString trimBlanksAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The end of the line that starts at pos, before its line end.
qsizetype lineEnd(QStringView text, qsizetype pos)
{
    while (pos < text.size() && !isLineEnd(text.at(pos)))
        ++pos;
    return pos;
}

// The start of the line after the one that ends at end: CR LF, CR or LF.
qsizetype nextLine(QStringView text, qsizetype end)
{
    if (end < text.size() && text.at(end) == QLatin1Char('\r') && end + 1 < text.size()
        && text.at(end + 1) == QLatin1Char('\n'))
        return end + 2;
    return end < text.size() ? end + 1 : end;
}

// A comment line has "#" as its first character after blanks and TABs.
bool isCommentLine(QStringView text, qsizetype pos)
{
    while (pos < text.size() && isBlankOrTab(text.at(pos)))
        ++pos;
    return pos < text.size() && text.at(pos) == QLatin1Char('#');
}

// Past the comment lines at pos.
qsizetype skipCommentLines(QStringView text, qsizetype pos)
{
    while (isCommentLine(text, pos))
        pos = nextLine(text, lineEnd(text, pos));
    return pos;
}

// The comment lines from pos on blanked out, their line ends kept, so that
// the rows' reader skips them and still names the lines as the file has them.
void blankCommentLines(QString &text, qsizetype pos)
{
    while (pos < text.size()) {
        const qsizetype end = lineEnd(text, pos);
        if (isCommentLine(text, pos))
            std::fill(text.begin() + pos, text.begin() + end, QLatin1Char(' '));
        pos = nextLine(text, end);
    }
}

// The fields of one comma-separated line; a field in double quotes may hold
// commas, and "" stands for a quote in it.
QStringList csvFields(QStringView line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                field += line.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.append(field);
    return fields;
}

// The unit of a heading field "name (unit)", any letter case, blanks around.
std::optional<QString> csvHeadingUnit(const QString &field, QLatin1String name)
{
    const QString trimmed = trimBlanksAndTabs(field);
    const QString opening = name + QLatin1String(" (");
    if (!trimmed.startsWith(opening, Qt::CaseInsensitive) || !trimmed.endsWith(QLatin1Char(')')))
        return std::nullopt;
    return trimBlanksAndTabs(trimmed.mid(opening.size(), trimmed.size() - opening.size() - 1));
}

// The heading line of the comma-separated form: "head (ft),discharge (cfs)".
struct CsvHeading
{
    QString headUnit;
    QString dischargeUnit;
};

std::optional<CsvHeading> readCsvHeading(QStringView text, qsizetype &pos)
{
    const qsizetype end = lineEnd(text, pos);
    const QStringList fields = csvFields(text.mid(pos, end - pos));
    if (fields.size() != 2)
        return std::nullopt;
    const std::optional<QString> head = csvHeadingUnit(fields.at(0), QLatin1String("head"));
    const std::optional<QString> discharge = csvHeadingUnit(fields.at(1), QLatin1String("discharge"));
    if (!head || !discharge)
        return std::nullopt;
    pos = nextLine(text, end);
    return CsvHeading{*head, *discharge};
}

// A single pair is a point, not a rating: nothing to interpolate, resample or
// lay ticks out between.
QString tooFewRowsMessage(const QString &path, qsizetype rows)
{
    const QString name = QFileInfo(path).fileName();
    const QString found = rows == 0
                              ? QStringLiteral("The file %1 holds no rating table rows after its units line.").arg(name)
                              : QStringLiteral("The rating table in %1 has only one row.").arg(name);
    return found + QStringLiteral("  A rating table needs at least two rows.  No data were loaded.");
}

} // namespace

QString UnitsUnclearMessageA()
{
    return QLatin1String(UnitsUnclear)
           + QStringLiteral("\n\nRecognized head units are m, cm, mm, ft, in.  Head units should "
                            "be followed by a tab or space character, then the desired discharge "
                            "units.  Rating table data should also be tab or space-separated, with "
                            "head values provided in the first column and discharges in the second.");
}

QString UnitsUnclearMessageB()
{
    return QLatin1String(UnitsUnclear)
           + QStringLiteral("\n\nRecognized head units are m, cm, mm, ft, in.  The first line of "
                            "the file should specify the head units, followed by a tab or space "
                            "character, then the desired discharge units.  All subsequent lines "
                            "should provide the rating table data, tab or space-separated, with "
                            "head values provided in the first column and discharges in the second "
                            "column.");
}

Status LoadRatingTextFile(GageDesign &gage)
{
    if (!FileExists(gage.hQDataFile))
        return Status::failure(QStringLiteral("The file cannot be found."));

    QString text;
    if (Status read = ReadTextFile(gage.hQDataFile, text); !read)
        return read;

    // Comment lines ("# ...") before the units line and among the rows are
    // passed over.
    qsizetype pos = skipCommentLines(text, 0);
    QString hunits;
    QString qunits;
    RowsForm form = RowsForm::Text;
    if (std::optional<CsvHeading> heading = readCsvHeading(text, pos)) {
        if (heading->headUnit.isEmpty() || heading->dischargeUnit.isEmpty())
            return Status::failure(UnitsUnclearMessageA(), 1);
        hunits = heading->headUnit;
        qunits = heading->dischargeUnit;
        form = RowsForm::Csv;
    } else {
        const QString unitsLine = readUnitsField(text, pos);
        const auto separator = std::find_if(unitsLine.cbegin(), unitsLine.cend(), isBlankOrTab);
        const qsizetype p = separator == unitsLine.cend() ? -1 : separator - unitsLine.cbegin();
        if (unitsLine.isEmpty() || p < 0 || p >= unitsLine.size() - 1)
            return Status::failure(UnitsUnclearMessageA(), 1);
        hunits = unitsLine.left(p);
        // Blanks and TABs alike: a TAB kept in the text would cut it short when the
        // gage's layout file is read back.
        qunits = trimBlanksAndTabs(unitsLine.mid(p + 1));
    }
    const std::optional<qint16> headUnit = RecogniseHeadUnit(hunits);
    if (!headUnit)
        return Status::failure(UnitsUnclearMessageB(), 1);
    const float lf = HeadUnitTable()[*headUnit].unitsPerMetre;

    // The whole table is read and checked before the gage takes any of it.
    blankCommentLines(text, pos);
    RatingTable rows;
    WrittenDecimals written;
    if (Status read = ReadRatingRows(text, pos, lf, rows, form, &written); !read)
        return read;
    if (rows.size() < 2)
        return Status::failure(tooFewRowsMessage(gage.hQDataFile, rows.size()));

    gage.Hunits = hunits;
    gage.Qunits = qunits;
    gage.LF = lf;
    gage.rating = std::move(rows);
    gage.ratingSource = RatingSource{RatingSource::Kind::Table, {}, 0};
    gage.written = written;
    // The labels get the decimals the measured values need: no label may
    // read as a round value its tick does not have.
    gage.Decimals = MeasuredLabelDecimals(gage);
    gage.UnSavedGage = true;
    CurrentHeadUnit = *headUnit;
    CurrentFlowUnit = RecogniseFlowUnit(qunits);
    return Status::success();
}
