#include "core/ratingimport.h"

#include "core/gagfile.h"
#include "core/ratingrows.h"
#include "core/textfiles.h"
#include "core/units.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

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

    qsizetype pos = 0;
    const QString unitsLine = readUnitsField(text, pos);
    const auto separator = std::find_if(unitsLine.cbegin(), unitsLine.cend(), isBlankOrTab);
    const qsizetype p = separator == unitsLine.cend() ? -1 : separator - unitsLine.cbegin();
    if (unitsLine.isEmpty() || p < 0 || p >= unitsLine.size() - 1)
        return Status::failure(UnitsUnclearMessageA(), 1);

    const QString hunits = unitsLine.left(p);
    // Blanks and TABs alike: a TAB kept in the text would cut it short when the
    // gage's layout file is read back.
    const QString qunits = trimBlanksAndTabs(unitsLine.mid(p + 1));
    const std::optional<qint16> headUnit = RecogniseHeadUnit(hunits);
    if (!headUnit)
        return Status::failure(UnitsUnclearMessageB(), 1);
    const float lf = HeadUnitTable()[*headUnit].unitsPerMetre;

    // The whole table is read and checked before the gage takes any of it.
    RatingTable rows;
    if (Status read = ReadRatingRows(text, pos, lf, rows); !read)
        return read;
    if (rows.size() < 2)
        return Status::failure(tooFewRowsMessage(gage.hQDataFile, rows.size()));

    gage.Hunits = hunits;
    gage.Qunits = qunits;
    gage.LF = lf;
    gage.rating = std::move(rows);
    gage.ratingSource = RatingSource{RatingSource::Kind::Table, {}, 0};
    gage.UnSavedGage = true;
    CurrentHeadUnit = *headUnit;
    CurrentFlowUnit = RecogniseFlowUnit(qunits);
    return Status::success();
}
