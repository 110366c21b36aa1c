#include "render/reportprinter.h"

#include "core/ratingreport.h"
#include "render/drawingsurface.h"
#include "render/printtarget.h"

#include <QFontMetricsF>
#include <QImage>

#include <cmath>

namespace {

constexpr double MmPerInch = 25.4;
// x = 0 of the report lies this much less than the margin inside the
// printable area, which already keeps the printer's own margin.
constexpr double PrinterMarginInches = 0.35;
constexpr double LargestSize = 10;
constexpr double SmallestSize = 6;
constexpr int StepTenths = 2;
// Measuring happens before the document exists, on a stand-in at a printer's
// resolution.
constexpr int MeasureDpi = 1200;

const QImage &measureDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(MeasureDpi / MmPerInch * 1000);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

double availableWidthMm(const PrintTarget &target, double leftMm)
{
    return target.printableSizeMm().width() - leftMm;
}

QStringList titleLines(const QString &description, const QDateTime &printed)
{
    QStringList lines = ReportHeader(description, printed).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

double ReportTextWidthMm(const QString &text, const QString &family, double pointSize)
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics(DrawingSurface::makeFont(family, pointSize), &measureDevice());
    return metrics.horizontalAdvance(text) * MmPerInch / MeasureDpi;
}

double ReportLineHeightMm(const QString &family, double pointSize)
{
    const QFontMetricsF metrics(DrawingSurface::makeFont(family, pointSize), &measureDevice());
    return metrics.height() * MmPerInch / MeasureDpi;
}

ReportFit FitReportToPage(PrintTarget &target, const QString &sample, ReportPrintOptions &options)
{
    if (options.portraitFirst) {
        options.landscape = false;
        if (options.setLandscape)
            options.setLandscape(false);
    }
    ReportFit fit;
    fit.leftMm = (options.marginInches - PrinterMarginInches) * MmPerInch;
    for (;;) {
        // Sizes in tenths of a point, so that the steps of 0.2 do not drift.
        int tenths = int(LargestSize * 10);
        const auto tooWide = [&](int t) {
            return ReportTextWidthMm(sample, options.fontFamily, t / 10.0)
                   > availableWidthMm(target, fit.leftMm);
        };
        while (tenths >= int(SmallestSize * 10) && tooWide(tenths))
            tenths -= StepTenths;
        fit.pointSize = tenths / 10.0;
        fit.fits = !tooWide(tenths);
        fit.landscape = options.landscape;
        if (fit.fits || options.landscape)
            return fit;
        if (!options.askLandscape || !options.askLandscape())
            return fit;
        options.landscape = true;
        if (options.setLandscape)
            options.setLandscape(true);
    }
}

int ReportLinesPerPage(double pageHeightMm, double lineHeightMm)
{
    if (!(lineHeightMm > 0) || !std::isfinite(pageHeightMm))
        return 0;
    return int(std::nearbyint(pageHeightMm / lineHeightMm)) - 3;
}

int ReportRowsPerPage(int linesPerPage)
{
    return qMax(1, linesPerPage - 22);
}

QStringList ReportPageTop(const QString &description, const QDateTime &printed, int page)
{
    QStringList lines{QString(), QString()};
    lines << titleLines(description, printed);
    lines << QString() << QStringLiteral("Page %1").arg(page);
    return lines;
}

QString LongReportQuestion()
{
    return QStringLiteral("This will be a very long table.  Do you really want to print it?");
}

QString LandscapeQuestion()
{
    return QStringLiteral("The printout will not fit on the page at a reasonable font size in portrait "
                          "orientation.  Would you like to use landscape orientation?");
}

ReportPrintOutcome PrintRatingReport(PrintTarget &target, const GageDesign &gage,
                                     const QDateTime &printed, ReportPrintOptions options)
{
    ReportPrintOutcome outcome;
    if (Status available = ReportAvailable(gage); !available) {
        outcome.status = available;
        return outcome;
    }

    const QStringList headingBlock = ReportHeadingBlock(gage);
    const QStringList headings = ReportHeadings(gage);
    const QString sample(headings.value(2).size(), QLatin1Char('-'));
    outcome.fit = FitReportToPage(target, sample, options);
    const double size = outcome.fit.pointSize;

    // The page height the target gives is its printable height, so that no row
    // falls beyond what the printer can reach.
    const double lineMm = ReportLineHeightMm(options.fontFamily, size);
    const int rowsPerPage = ReportRowsPerPage(ReportLinesPerPage(target.printableSizeMm().height(), lineMm));

    if (Status begun = target.beginDocument(GageName(gage.Filename)); !begun) {
        outcome.status = begun;
        return outcome;
    }
    DrawingSurface surface(target.painter(), target.printableAreaDevice(), target.dotsPerMm(),
                           target.dotsPerMm());
    surface.setMillimetres();
    surface.setScale(-outcome.fit.leftMm, 0, surface.widthMm(), surface.heightMm());
    surface.setFont(options.fontFamily, size);
    const double step = surface.lineHeight();

    const qsizetype rows = gage.rating.size();
    const TableDecimals decimals = RatingTableDecimals(gage);
    qsizetype row = 1;
    int page = 1;
    for (;;) {
        double y = 0;
        const auto line = [&](const QString &text) {
            if (!text.isEmpty())
                surface.drawText(0, y, text);
            y += step;
        };
        for (const QString &text : ReportPageTop(gage.Description, printed, page))
            line(text);
        for (const QString &text : headingBlock)
            line(text);
        for (int onPage = 0; onPage < rowsPerPage && row <= rows; ++onPage, ++row)
            line(RatingTableRow(gage, decimals, 1, row));
        outcome.pages = page;
        if (row > rows)
            break;
        ++page;
        if (Status paged = target.newPage(); !paged) {
            target.abortDocument();
            outcome.status = paged;
            return outcome;
        }
    }
    if (Status ended = target.endDocument(); !ended) {
        target.abortDocument();
        outcome.status = ended;
        return outcome;
    }
    return outcome;
}
