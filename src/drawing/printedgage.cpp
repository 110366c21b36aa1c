/*
 * Prints a wall gage to a PrintTarget, on one page when it fits the printable height and otherwise
 * on pages that overlap by 46 mm. PrintGage checks the rating and scale ratio, builds the ticks
 * and their sizes, and opens the document. For each page it sets out a Page in millimetres
 * measured upward, draws ticks and rule through LayoutGage and DrawGageLayout, and adds notes,
 * page labels and, for several pages, frames and alignment marks. Tick distances in metres become
 * millimetres through placement.y. The outcome carries the status, the page count and whether
 * LabelMisleads flagged any label drawn.
 */
#include "drawing/printedgage.h"

#include "drawing/drawingsurface.h"
#include "drawing/printtarget.h"
#include "drawing/ticklayout.h"
#include "model/units.h"
#include "shell/appsettings.h"
#include "ui/numberformat.h"
#include "ui/paths.h"

#include <cmath>

namespace {

constexpr double NotesPointSize = 8;
constexpr double PageOverlap = 46;     // mm shared by neighbouring pages
// Half of PageOverlap. A page's start point lies 23 mm above its BottomEdge, and the next page's
// start lies 23 mm below its TopEdge.
constexpr double PageFoot = 23;        // mm from BottomEdge to the page start

// The drawable area of a page and the gage being printed on it.
struct Page
{
    DrawingSurface &surface;
    const GageDesign &gage;
    const GagePrintSettings &settings;
    float slope;
    double leftEdge;
    double rightEdge;
    double bottomEdge;
    double topEdge;
    double height;  // the printable height

    // This is 24 mm less than height, since startNewPage sets BottomEdge and TopEdge 12 mm inside
    // the surface.
    double pageHeight() const { return topEdge - bottomEdge; }
    double spine() const { return rightEdge - SpineMargin(TickSurface::Paper); }

    void notesFont() { surface.setFont(settings.notesFont, NotesPointSize); }
};

Page startNewPage(DrawingSurface &surface, const GageDesign &gage, const GagePrintSettings &settings,
                  float slope)
{
    // This is set before the scale is read, so that every edge below is in millimetres with y
    // growing upward.
    surface.setMillimetresUp();
    const double left = surface.scaleLeft();
    const double right = surface.scaleLeft() + surface.scaleWidth();
    const double bottom = surface.scaleTop() + surface.scaleHeight();
    const double top = surface.scaleTop();
    // The margins are 3 mm on the left and 8 mm on the right. PrintGage takes the same 11 mm off
    // the printable width when it sizes the ticks.
    return Page{surface, gage, settings, slope, left + 3, right - 8, bottom + 12, top - 12, top - bottom};
}

QString descriptionNote(const GageDesign &gage)
{
    return gage.Description.left(60).trimmed();
}

// The gage's own discharge unit, not the one the program worked in last.
QString flowUnit(const GageDesign &gage, bool longName)
{
    return longName ? GageFlowUnitName(gage.Qunits) : GageFlowUnitLabel(gage.Qunits);
}

// The rule from Btm to Tp (metres above BottomEdge); with annotations, the unit
// label above it and the three top notes above that, right-aligned on the spine.
void annotateRule(Page &page, const TickSizes &sizes, double ruleTopMm)
{
    DrawingSurface &s = page.surface;
    const double unitSize = sizes.LabelFontSize / 2.0;
    const double unitTh = s.lineHeight(page.settings.labelsFont, unitSize);
    // yu lies 1.2 lines of the half-size unit font, plus half a major tick, above the rule's top.
    // The notes start three note lines plus 5 mm above yu and go down one line each. Each is
    // right-aligned by subtracting its width from the spine.
    const double yu = ruleTopMm + 1.2 * unitTh + sizes.MajorTickWidth / 2.0;

    page.notesFont();
    const double th = s.lineHeight();
    const QStringList lines = {
        QStringLiteral("Bottom of baseline is top of sill.  ") + SlopeNoteText(page.slope),
        page.gage.Filename,
        descriptionNote(page.gage),
    };
    double top = yu + 3 * th + 5;
    for (const QString &line : lines) {
        s.drawText(page.spine() - s.textWidth(line), top, line);
        top -= th;
    }
}

QString pageLabel(const GageDesign &gage, int pageNumber)
{
    return QStringLiteral("%1 (Page %2)").arg(FileNameOfPath(gage.Filename)).arg(pageNumber);
}

void printPageLabel(Page &page, int pageNumber)
{
    page.notesFont();
    const double th = page.surface.lineHeight();
    page.surface.drawText(page.leftEdge + 10, page.bottomEdge + 1 - th, pageLabel(page.gage, pageNumber));
}

// The baseline, whose bottom edge is the sill, with its notes; q is its height
// above BottomEdge in millimetres.
void printGageNotes(Page &page, double q, int pageNumber)
{
    DrawingSurface &s = page.surface;
    page.notesFont();
    const double th = s.lineHeight();
    const double x = page.leftEdge + 10;
    const double base = page.bottomEdge + q;
    // The slope note sits above a 2 mm bar whose bottom edge is the sill at base. The other notes
    // go down from 1 mm below the bar.
    s.drawText(x, base + 2.5 + th,
               QStringLiteral("Bottom of baseline is top of sill.   ") + SlopeNoteText(page.slope));
    s.fillBox(x, base, page.rightEdge - 10, base + 2);

    const QStringList lines = {
        QStringLiteral("Gage shows discharge in ") + flowUnit(page.gage, true),
        page.gage.Filename,
        descriptionNote(page.gage),
    };
    double top = base - 1;
    for (const QString &line : lines) {
        s.drawText(x, top, line);
        top -= th;
    }
    // Page number 0 marks a one-page gage, which gets no page label.
    if (pageNumber != 0)
        printPageLabel(page, pageNumber);
}

// Frame and alignment marks of one page of a long gage; variant 1 on page 1,
// then 0 and 1 in turn, so that joined pages show where each one ends.
void printPageFrame(Page &page, int variant)
{
    DrawingSurface &s = page.surface;
    const double l0 = page.leftEdge;
    const double r0 = page.rightEdge;
    const double b = page.bottomEdge;
    const double t = page.topEdge;
    // Variant 1 draws the frame on the page edges; variant 0 draws it 2 mm inside them.
    const double inset = variant == 1 ? 0 : 2;
    const double fl = l0 + inset;
    const double fr = r0 - inset;
    const double half = 0.15;

    // Frame lines 0.3 mm thick, reaching 0.15 mm beyond the corners.
    s.fillBox(fl - half, b - half, fl + half, t + half);
    s.fillBox(fr - half, b - half, fr + half, t + half);
    s.fillBox(fl - half, b - half, fr + half, b + half);
    s.fillBox(fl - half, t - half, fr + half, t + half);

    // Alignment marks 3.6 × 0.6 mm at the page start and at the next page's start.
    const double markLeft = variant == 1 ? l0 - 0.3 : l0 + 1.7;
    const double markRight = variant == 1 ? r0 + 0.3 : r0 - 1.7;
    // The next page begins pageHeight − 46 mm higher, so its start lies at bottomEdge + 23 +
    // pageHeight − 46, which is topEdge − 23. The marks at both heights therefore line up when
    // pages are joined.
    for (const double y : {b + PageFoot, t - PageFoot}) {
        s.fillBox(markLeft, y - 0.3, markLeft + 3.6, y + 0.3);
        s.fillBox(markRight - 3.6, y - 0.3, markRight, y + 0.3);
    }

    // Vertical bars 0.6 mm wide beside the marks.
    for (const double x : {l0 + 5, r0 - 5}) {
        // Variant 1 sets the bars from 1.7 to 25.3 mm beyond each mark, toward the middle. Variant
        // 0 sets them between each mark and the page's edge.
        if (variant == 1) {
            s.fillBox(x - 0.3, b + 24.7, x + 0.3, b + 48.3);
            s.fillBox(x - 0.3, t - 48.3, x + 0.3, t - 24.7);
        } else {
            s.fillBox(x - 0.3, b - 0.3, x + 0.3, b + 23.3);
            s.fillBox(x - 0.3, t - 23.3, x + 0.3, t + 0.3);
        }
    }
}

// The ticks, labels and rule of one page, with the rounding check of every
// labelled tick reached.
bool printTicks(Page &page, const GageTicks &ticks, const TickSizes &sizes, LayoutPlacement placement,
                bool annotations, double tickStep)
{
    placement.surface = TickSurface::Paper;
    placement.rightEdge = page.rightEdge;
    placement.labelFloor = 0;
    placement.labelCeiling = page.height;
    placement.labelFontSize = sizes.LabelFontSize;
    placement.labelInterval = page.gage.LabeledTickInterval;
    placement.firstLabelOffset = page.gage.FirstLabelOffset;
    placement.rule = true;
    // The unit label is drawn only with annotations: on a one-page gage, or on the last page of a
    // long one.
    placement.unitLabel = annotations ? flowUnit(page.gage, false) : QString();

    const SurfaceTextMetrics metrics(page.surface, page.settings.labelsFont);
    const GageLayout layout = LayoutGage(ticks, sizes, placement, metrics);
    DrawGageLayout(page.surface, layout, page.settings.labelsFont);
    if (annotations)
        annotateRule(page, sizes, placement.ruleTop);

    bool misleads = false;
    // labelledTicks holds 1-based tick numbers, hence i − 1. One misleading label is enough to
    // make the result true.
    for (const int i : layout.labelledTicks) {
        const GageTick &tick = ticks.at(i - 1);
        if (LabelMisleads(tick.Label, tick.Q, float(tickStep)))
            misleads = true;
    }
    return misleads;
}

} // namespace

GagePrintSettings GagePrintSettingsFromApp()
{
    GagePrintSettings settings;
    settings.ratio = AppSettings.PrinterScaleRatio;
    settings.labelsFont = AppSettings.GageLabelsFont;
    settings.notesFont = AppSettings.GageNotesFont;
    return settings;
}

float GageSlope(const GageDesign &gage)
{
    // Any SlopeChoice other than 1 prints a vertical gage, whatever Z holds.
    return gage.SlopeChoice == 1 ? gage.Z : 0.0f;
}

QString SlopeNoteText(float slope)
{
    if (slope == 0)
        return QStringLiteral("Install gage vertically.");
    return QStringLiteral("Install on %1:1 (h:v) slope.").arg(GeneralText(slope));
}

QString CannotPrintGageText()
{
    return QStringLiteral("Cannot print gage because upper and lower bound are the same or reversed.");
}

QString RoundingWarningText()
{
    return QStringLiteral("Due to your choice of gage range, tick interval and rounding options, the "
                          "labels on the wall gage that was just printed may be rounded to a degree "
                          "that makes them misleading and inaccurate.\n\nPlease increase the number of "
                          "significant digits shown on the gage, and print the gage again for comparison.");
}

GagePrintOutcome PrintGage(PrintTarget &target, const GageDesign &gage, float slope,
                           const GagePrintSettings &settings)
{
    GagePrintOutcome outcome;
    if (gage.rating.size() < 2) {
        outcome.status = Status::failure(CannotPrintGageText());
        return outcome;
    }
    if (!std::isfinite(settings.ratio) || settings.ratio <= 0) {
        outcome.status = Status::failure(QStringLiteral("The printer scale ratio must be a positive number."));
        return outcome;
    }

    GageTicks ticks;
    if (Status built = BuildGageTicks(gage, slope, settings.ratio, ticks); !built) {
        outcome.status = built;
        return outcome;
    }
    const QSizeF printable = target.printableSizeMm();
    // The tick lengths follow the page's drawable width, RightEdge − LeftEdge.
    const double drawableWidth = printable.width() - 11;
    TickSizes sizes;
    if (Status sized = ComputeTickSizes(ticks, TickSurface::Paper, gage.TextSize, float(drawableWidth), sizes);
        !sized) {
        outcome.status = sized;
        return outcome;
    }

    const double dn = ticks.last().Distance;
    const double tickStep = double(ticks.at(1).Q) - double(ticks.at(0).Q);
    const double h = printable.height();
    // Everything here is in metres. The gage length dn, half of 0.6 label heights (points / 72 to
    // inches, / 39.37008 to metres) and 15 mm must stay below the printable height. Example: dn =
    // 0.2 m with 24-point labels gives 0.2 + 0.00254 + 0.015 ≈ 0.2175, which fits a 270 mm height.
    const bool onePage = dn + 0.6 * sizes.LabelFontSize / 72 / 2 / 39.37008 + 0.015 < h / 1000;

    if (Status begun = target.beginDocument(GageName(gage.Filename)); !begun) {
        outcome.status = begun;
        // No document is open yet, so there is nothing to abort.
        outcome.outputFailed = true;
        return outcome;
    }
    // After beginDocument, every failure aborts the document and reports no misleading labels.
    // output is false only for a page too short to lay out.
    const auto fail = [&](const Status &status, bool output = true) {
        target.abortDocument();
        outcome.status = status;
        outcome.outputFailed = output;
        outcome.misleadingLabels = false;
        return outcome;
    };

    DrawingSurface surface(target.painter(), target.printableAreaDevice(), target.dotsPerMm(),
                           target.dotsPerMm());

    if (onePage) {
        Page page = startNewPage(surface, gage, settings, slope);
        LayoutPlacement placement;
        const double base = page.bottomEdge;
        // A distance of d metres lands 1000 d mm above BottomEdge, so the sill sits on BottomEdge
        // with the notes below it.
        placement.y = [base](double d) { return base + 1000 * d; };
        placement.ruleBottom = base;
        placement.ruleTop = base + 1000 * dn;
        outcome.misleadingLabels = printTicks(page, ticks, sizes, placement, true, tickStep);
        printGageNotes(page, 0, 0);
        outcome.pages = 1;
    } else {
        // Pages overlap by 46 mm: each starts PageStep above the last, and the
        // point at its start lies 23 mm above its BottomEdge.
        int variant = 1;
        int pageNumber = 1;
        // s is the gage distance, in metres, at this page's start point; each page adds pageStep /
        // 1000 to it.
        for (double s = 0; s < dn; ++pageNumber) {
            if (pageNumber > 1) {
                if (Status paged = target.newPage(); !paged)
                    return fail(paged);
            }
            Page page = startNewPage(surface, gage, settings, slope);
            const double pageHeight = page.pageHeight();
            const double pageStep = pageHeight - PageOverlap;
            // With a page of 46 mm or less, s could not advance and the loop would never end. This
            // is reported as a layout failure, not an output failure.
            if (!(pageStep > 0))
                return fail(Status::failure(QStringLiteral("The printable area is too short for a gage page.")),
                            false);
            // This is true on the page whose step reaches dn, after which the loop ends. Only that
            // page gets the unit label and the top notes.
            const bool last = s + pageStep / 1000 >= dn;

            LayoutPlacement placement;
            const double base = page.bottomEdge + PageFoot;
            // Example with a 250 mm page height: pageStep is 204 mm. Page 1 shows d from −0.023 to
            // 0.227 m. Page 2, with s = 0.204, shows 0.181 to 0.431 m, so the two pages share 46
            // mm.
            placement.y = [base, s](double d) { return base + 1000 * (d - s); };
            placement.yLowest = page.bottomEdge;
            placement.yHighest = page.topEdge;
            // Only page 1 starts its rule at the sill, 23 mm up; later pages run it from
            // BottomEdge.
            const double btm = pageNumber == 1 ? PageFoot / 1000 : 0;
            // s + (pageHeight − PageFoot) / 1000 is the distance at TopEdge. When the gage ends
            // below it, the rule stops at dn, which lies dn − s + 0.023 m above BottomEdge.
            const double tp = dn > s + pageHeight / 1000 - PageFoot / 1000 ? pageHeight / 1000
                                                                            : dn - s + PageFoot / 1000;
            placement.ruleBottom = page.bottomEdge + 1000 * btm;
            placement.ruleTop = page.bottomEdge + 1000 * tp;
            if (printTicks(page, ticks, sizes, placement, last, tickStep))
                outcome.misleadingLabels = true;

            if (pageNumber == 1)
                printGageNotes(page, PageFoot, 1);
            else
                printPageLabel(page, pageNumber);
            printPageFrame(page, variant);

            // Alternates 1, 0, 1, … so that neighbouring pages carry differing frames and bar
            // positions.
            variant = 1 - variant;
            s += pageStep / 1000;
            outcome.pages = pageNumber;
        }
    }

    const bool misleading = outcome.misleadingLabels;
    // A failing end also goes through fail, which aborts the document and clears misleadingLabels.
    if (Status ended = target.endDocument(); !ended)
        return fail(ended);
    outcome.misleadingLabels = misleading;
    return outcome;
}
