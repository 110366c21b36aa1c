/*
 * Converts between the program's Paper, the settings' texts and Qt's page sizes and layouts.
 * Settings texts are parsed with ParsePaperSize and fall back to the locale's paper. Qt sizes are
 * matched to the named-paper list by key, and custom sizes go by millimetres.
 */
#include "widgets/calibration/paperchoice.h"

#include "core/appsettings.h"

#include "widgets/printing/programprinter.h"

namespace {

Paper namedPaper(const QString &name)
{
    Paper paper;
    ParsePaperSize(name, paper);
    return paper;
}

} // namespace

Paper LocalePaper(const QLocale &locale)
{
    const QLocale::Territory territory = locale.territory();
    // Canada counts as a Letter country whatever its measurement system.
    const bool usMeasures = territory == QLocale::UnitedStates || territory == QLocale::Canada
                            || locale.measurementSystem() == QLocale::ImperialUSSystem;
    return namedPaper(usMeasures ? QStringLiteral("Letter") : QStringLiteral("A4"));
}

Paper PaperOfSettings(const QString &size, const QString &orientation, const QLocale &locale)
{
    Paper paper;
    // An empty or whitespace-only size skips the parse and gets the locale's paper, as does a size
    // ParsePaperSize rejects.
    if (size.trimmed().isEmpty() || !ParsePaperSize(size, paper))
        paper = LocalePaper(locale);
    // Any orientation text but "Landscape", in any letter case and spacing, means portrait; an
    // empty text does too.
    paper.landscape = orientation.trimmed().compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0;
    return paper;
}

QString PaperOrientationSetting(const Paper &paper)
{
    return paper.landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
}

QPageSize PageSizeOf(const Paper &paper)
{
    if (const NamedPaper *named = paper.isCustom() ? nullptr : FindNamedPaper(paper.name)) {
        // Qt's size ids are scanned for one whose key is the named paper's settingKey; when none
        // matches, the custom size below is used.
        for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
            if (QPageSize::key(QPageSize::PageSizeId(id)) == named->settingKey)
                return QPageSize(QPageSize::PageSizeId(id));
        }
    }
    return QPageSize(paper.sizeMm, QPageSize::Millimeter, PaperCaption(paper), QPageSize::ExactMatch);
}

QPageLayout::Orientation OrientationOf(const Paper &paper)
{
    return paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

std::optional<Paper> PaperOfPageLayout(const QPageLayout &layout)
{
    const QPageSize size = layout.pageSize();
    Paper paper;
    // A Qt size counts as named only when its key is in the list and also parses; otherwise its
    // millimetres must pass CustomPaper.
    const bool named = size.id() != QPageSize::Custom && FindNamedPaper(QPageSize::key(size.id()))
                       && ParsePaperSize(QPageSize::key(size.id()), paper);
    if (!named) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        if (!CustomPaper(mm.width(), mm.height(), paper))
            return std::nullopt;
    }
    paper.landscape = layout.orientation() == QPageLayout::Landscape;
    return paper;
}

void ApplyPaperSettings(ProgramPrinter &printer)
{
    printer.setPaper(PaperOfSettings(AppSettings.PaperSize, AppSettings.PaperOrientation));
}
