/*
 * Holds the list of named papers and converts between a paper's text forms and Paper.
 * ParsePaperSize tries a name or setting key first, then the old Executive key, then the
 * WIDTHxHEIGHTmm pattern. Both custom routes pass through CustomPaper's bounds check.
 * PaperSizeSetting and PaperCaption go the other way: a Paper whose name is not found in the list
 * is written as its size in millimetres.
 */
#include "core/paper.h"

#include <QRegularExpression>

#include <cmath>

namespace {

constexpr double MmPerInch = 25.4;

NamedPaper metric(const char *name, const char *key, double w, double h)
{
    return {QString::fromLatin1(name), QString::fromLatin1(key),
            QStringLiteral("%1 × %2 mm").arg(w).arg(h), QSizeF(w, h)};
}

// The size is stored in millimetres and the dimensions text in inches. For example, Letter 8.5 ×
// 11 in is stored as 215.9 × 279.4 mm.
NamedPaper inches(const char *name, const char *key, double w, double h)
{
    return {QString::fromLatin1(name), QString::fromLatin1(key),
            QStringLiteral("%1 × %2 in").arg(w).arg(h), QSizeF(w * MmPerInch, h * MmPerInch)};
}

// Printer Setup once offered the 7.5 × 10 in sheet under this key; a
// setting that still holds it keeps that sheet, as a custom size.
const QString OldExecutiveKey = QStringLiteral("Executive.7.5x10in");

// Ten significant digits hide the binary error of products such as 8.5 × 25.4, so the text reads
// "215.9".
QString millimetres(double value)
{
    // Whole tenths as typed: 148, 215.9.
    return QString::number(value, 'g', 10);
}

} // namespace

const QList<NamedPaper> &NamedPapers()
{
    // The list is built once, on the first call, and lives for the rest of the run. The pointers
    // that FindNamedPaper returns into it therefore stay valid.
    static const QList<NamedPaper> papers{
        metric("A4", "A4", 210, 297),
        inches("Letter", "Letter", 8.5, 11),
        inches("Legal", "Legal", 8.5, 14),
        metric("A3", "A3", 297, 420),
        inches("Tabloid", "Tabloid", 11, 17),
        metric("A5", "A5", 148, 210),
        metric("B5", "ISOB5", 176, 250),
        inches("Executive", "Executive", 7.25, 10.5),
    };
    return papers;
}

const NamedPaper *FindNamedPaper(const QString &text)
{
    // Matching ignores letter case and surrounding blanks, so " isob5 " finds B5.
    const QString wanted = text.trimmed();
    for (const NamedPaper &paper : NamedPapers()) {
        if (wanted.compare(paper.name, Qt::CaseInsensitive) == 0
            || wanted.compare(paper.settingKey, Qt::CaseInsensitive) == 0)
            return &paper;
    }
    return nullptr;
}

Status CustomPaper(double widthMm, double heightMm, Paper &paper)
{
    // The bounds are inclusive: a width of 5000 passes and 5000.1 fails. A NaN fails every
    // comparison and is refused.
    const bool inBounds = widthMm >= MinPaperMm && heightMm >= MinPaperMm
                          && widthMm <= MaxPaperWidthMm && heightMm <= MaxPaperHeightMm;
    if (!inBounds)
        return Status::failure(QStringLiteral("a paper of %1 × %2 mm is outside %3 to %4 mm across and %3 to %5 mm down")
                                   .arg(millimetres(widthMm), millimetres(heightMm), millimetres(MinPaperMm),
                                        millimetres(MaxPaperWidthMm), millimetres(MaxPaperHeightMm)));
    // Clearing the name makes isCustom true. The landscape flag is left as it was.
    paper.name.clear();
    paper.sizeMm = QSizeF(widthMm, heightMm);
    return Status::success();
}

Status ParsePaperSize(const QString &text, Paper &paper)
{
    if (const NamedPaper *named = FindNamedPaper(text)) {
        paper.name = named->name;
        paper.sizeMm = named->sizeMm;
        return Status::success();
    }
    // "Executive.7.5x10in" is neither a name nor a key, so it comes back as a custom 190.5 × 254
    // mm sheet.
    if (text.trimmed().compare(OldExecutiveKey, Qt::CaseInsensitive) == 0)
        return CustomPaper(7.5 * MmPerInch, 10 * MmPerInch, paper);
    // The pattern accepts "x" or "×" and is case-insensitive, so "150X1000MM" is accepted. It
    // allows no sign or exponent, so a negative size fails the pattern rather than the bounds.
    static const QRegularExpression custom(
        QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*[x×]\\s*(\\d+(?:\\.\\d+)?)\\s*mm\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = custom.match(text);
    if (!match.hasMatch())
        return Status::failure(QStringLiteral("paper '%1' is not %2, nor WIDTHxHEIGHTmm (e.g. 150x1000mm)")
                                   .arg(text, NamedPaperList()));
    return CustomPaper(match.captured(1).toDouble(), match.captured(2).toDouble(), paper);
}

QString PaperSizeSetting(const Paper &paper)
{
    // A custom paper skips the lookup.
    if (const NamedPaper *named = paper.isCustom() ? nullptr : FindNamedPaper(paper.name))
        return named->settingKey;
    return QStringLiteral("%1x%2mm").arg(millimetres(paper.sizeMm.width()), millimetres(paper.sizeMm.height()));
}

QString PaperCaption(const Paper &paper)
{
    if (const NamedPaper *named = paper.isCustom() ? nullptr : FindNamedPaper(paper.name))
        return QStringLiteral("%1 (%2)").arg(named->name, named->dimensions);
    return QStringLiteral("%1 × %2 mm").arg(millimetres(paper.sizeMm.width()), millimetres(paper.sizeMm.height()));
}

QString NamedPaperList()
{
    QStringList names;
    for (const NamedPaper &paper : NamedPapers())
        names << paper.name;
    // takeLast needs a non-empty list; NamedPapers holds eight entries.
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}
