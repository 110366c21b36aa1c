#include "render/printedgage.h"

#include "core/appsettings.h"
#include "core/gagedescription.h"
#include "core/labelfit.h"
#include "core/numberformat.h"
#include "core/paths.h"
#include "core/ticklayout.h"
#include "core/units.h"
#include "render/drawingsurface.h"
#include "render/printtarget.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double NotesPointSize = 8;
constexpr double PageOverlap = 46;     // mm shared by neighbouring pages
constexpr double PageFoot = 23;        // mm from BottomEdge to the page start
constexpr double BaselineHeight = 2;   // mm: the baseline's bottom edge is the sill
constexpr double NoteAboveBaseline = 2.5;  // mm from the sill to the bottom of the note above it
constexpr double FrameGap = 0.5;       // mm of white between a label and a page's frame
constexpr double FrameClearance = 6;   // mm from LeftEdge past the frame's marks and bars
constexpr double EdgeClearance = 0.5;  // mm of white kept inside the printable area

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

    double pageHeight() const { return topEdge - bottomEdge; }
    double spine() const { return rightEdge - SpineMargin(TickSurface::Paper); }

    void notesFont() { surface.setFont(settings.notesFont, NotesPointSize); }
};

Page startNewPage(DrawingSurface &surface, const GageDesign &gage, const GagePrintSettings &settings,
                  float slope)
{
    surface.setMillimetresUp();
    const double left = surface.scaleLeft();
    const double right = surface.scaleLeft() + surface.scaleWidth();
    const double bottom = surface.scaleTop() + surface.scaleHeight();
    const double top = surface.scaleTop();
    return Page{surface, gage, settings, slope, left + 3, right - 8, bottom + 12, top - 12, top - bottom};
}

QString descriptionNote(const GageDesign &gage)
{
    return PrintedDescription(gage.Description);
}

// The gage's own discharge unit, not the one the program worked in last.
QString flowUnit(const GageDesign &gage, bool longName)
{
    return longName ? GageFlowUnitName(gage.Qunits) : GageFlowUnitLabel(gage.Qunits);
}

QString sillNote(float slope)
{
    return QStringLiteral("Bottom of baseline is top of sill.   ") + SlopeNoteText(slope);
}

// Where the labels may go: across, between the left limit and the spine; along
// the gage, clear of the baseline and of the note written above it. A long
// gage keeps its labels inside the frame and small enough to be whole on one
// of the two pages that share them.
LabelRoom labelRoom(Page &page, const TickSizes &sizes, bool framed)
{
    DrawingSurface &s = page.surface;
    LabelRoom room;
    room.spine = page.spine();
    room.leftLimit = page.leftEdge + (framed ? FrameClearance : 0);
    room.floor = BaselineHeight;
    page.notesFont();
    room.noteLeft = page.leftEdge + 10;
    room.noteRight = room.noteLeft + s.textWidth(sillNote(page.slope));
    room.noteTop = NoteAboveBaseline + s.lineHeight();
    if (framed)
        room.maxInkHeight = PageOverlap - 2 * FrameGap;
    room.minMajorTickLength = sizes.MajorTickLength / std::max(1.0f, page.gage.TextSize);
    return room;
}

// The inked extent of a tick's label as drawn at y: bottom and top along the
// gage, left and right across.
struct LabelInk
{
    double bottom;
    double top;
    double left;
    double right;
};

LabelInk labelInkAt(Page &page, const GageTick &tick, int index, const LabelFit &fit, double y)
{
    const SurfaceTextMetrics metrics(page.surface, page.settings.labelsFont);
    const TextMetrics::Ink ink = LabelInkFromTick(tick.Label, fit.pointSize, TickSurface::Paper, metrics);
    const double raised = y + fit.shifts.value(index);
    const double right = page.spine() - fit.sizes.MajorTickLength - 5;
    return {raised + ink.bottom, raised + ink.top, right - metrics.width(tick.Label, fit.pointSize), right};
}

// The highest labelled tick.
int lastLabelledTick(const GageTicks &ticks, const GageDesign &gage)
{
    for (int i = int(ticks.size()); i >= 1; --i) {
        if (TickKindOf(i, gage.LabeledTickInterval, gage.FirstLabelOffset, TickSurface::Paper)
            == TickKind::Labelled)
            return i;
    }
    return 0;
}

// The unit label above the rule and the three notes above it, right-aligned on
// the spine.
struct TopNotes
{
    double unitSize = 0;  // points
    double unitTop = 0;   // top of the unit label's line box
    double notesTop = 0;  // top of the highest note
    double inkTop = 0;    // the highest ink of the gage
};

// The unit label stands 1.2 lines above the rule's top, and higher where it
// would touch the highest label.
TopNotes planTopNotes(Page &page, const GageTicks &ticks, const LabelFit &fit, double ruleTop,
                      const std::function<double(double)> &y, double unitSize)
{
    DrawingSurface &s = page.surface;
    const QString &font = page.settings.labelsFont;
    const QString unit = flowUnit(page.gage, false);
    TopNotes notes;
    notes.unitSize = unitSize;
    const double unitTh = s.lineHeight(font, unitSize);
    notes.unitTop = ruleTop + 1.2 * unitTh + fit.sizes.MajorTickWidth / 2.0;
    notes.inkTop = ruleTop;
    if (const int last = lastLabelledTick(ticks, page.gage)) {
        const GageTick &tick = ticks.at(last - 1);
        const LabelInk label = labelInkAt(page, tick, last, fit, y(tick.Distance));
        notes.inkTop = std::max(notes.inkTop, label.top);
        const double unitLeft = page.spine() - s.textWidth(unit, font, unitSize);
        if (unitLeft < label.right) {
            const double clearBaseline = label.top + LabelGap(fit.digitHeight) - s.ink(unit, font, unitSize).bottom;
            notes.unitTop = std::max(notes.unitTop, clearBaseline + s.ascent(font, unitSize));
        }
    }
    page.notesFont();
    notes.notesTop = notes.unitTop + 3 * s.lineHeight() + 5;
    notes.inkTop = std::max(notes.inkTop, notes.notesTop);
    return notes;
}

// On the last page of a long gage the notes above the last tick stay inside
// the page's frame: the unit label gives up size first.
TopNotes fitTopNotes(Page &page, const GageTicks &ticks, const LabelFit &fit, double ruleTop,
                     const std::function<double(double)> &y)
{
    double unitSize = UnitLabelSize(fit);
    TopNotes notes = planTopNotes(page, ticks, fit, ruleTop, y, unitSize);
    for (int i = 0; i < 40 && notes.notesTop > page.topEdge - FrameGap && unitSize > 2; ++i) {
        unitSize *= 0.9;
        notes = planTopNotes(page, ticks, fit, ruleTop, y, unitSize);
    }
    return notes;
}

void printTopNotes(Page &page, const TopNotes &notes)
{
    DrawingSurface &s = page.surface;
    const QString unit = flowUnit(page.gage, false);
    s.setFont(page.settings.labelsFont, notes.unitSize);
    s.drawText(page.spine() - s.textWidth(unit), notes.unitTop, unit);

    page.notesFont();
    const double th = s.lineHeight();
    const QStringList lines = {
        QStringLiteral("Bottom of baseline is top of sill.  ") + SlopeNoteText(page.slope),
        page.gage.Filename,
        descriptionNote(page.gage),
    };
    double top = notes.notesTop;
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
    s.drawText(x, base + NoteAboveBaseline + th, sillNote(page.slope));
    s.fillBox(x, base, page.rightEdge - 10, base + BaselineHeight);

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
    for (const double y : {b + PageFoot, t - PageFoot}) {
        s.fillBox(markLeft, y - 0.3, markLeft + 3.6, y + 0.3);
        s.fillBox(markRight - 3.6, y - 0.3, markRight, y + 0.3);
    }

    // Vertical bars 0.6 mm wide beside the marks.
    for (const double x : {l0 + 5, r0 - 5}) {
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
// labelled tick reached. Labels whose ink would leave [labelFloor,
// labelCeiling] are left to the neighbouring page; their ticks are drawn.
bool printTicks(Page &page, const GageTicks &ticks, const LabelFit &fit, LayoutPlacement placement,
                double tickStep)
{
    placement.surface = TickSurface::Paper;
    placement.rightEdge = page.rightEdge;
    placement.labelFontSize = fit.pointSize;
    placement.labelShifts = fit.shifts;
    placement.labelInterval = page.gage.LabeledTickInterval;
    placement.firstLabelOffset = page.gage.FirstLabelOffset;
    placement.rule = true;
    placement.tickFloor = placement.y(0) + BaselineHeight;

    const SurfaceTextMetrics metrics(page.surface, page.settings.labelsFont);
    const GageLayout layout = LayoutGage(ticks, fit.sizes, placement, metrics);
    DrawGageLayout(page.surface, layout, page.settings.labelsFont);

    bool misleads = false;
    for (const int i : layout.labelledTicks) {
        const GageTick &tick = ticks.at(i - 1);
        if (LabelMisleads(tick.Label, tick.Q, float(tickStep)))
            misleads = true;
    }
    return misleads;
}

// How the gage goes on paper: on one page when it fits there with its labels
// and the notes above its last tick, otherwise on framed pages.
struct PaperPlan
{
    bool onePage = true;
    LabelFit fit;
};

PaperPlan planPaper(Page &page, const GageTicks &ticks, const TickSizes &sizes)
{
    const SurfaceTextMetrics metrics(page.surface, page.settings.labelsFont);
    const GageDesign &gage = page.gage;
    PaperPlan plan;
    plan.fit = FitLabels(ticks, gage.LabeledTickInterval, gage.FirstLabelOffset, sizes,
                         labelRoom(page, sizes, false), metrics);
    const double base = page.bottomEdge;
    const auto y = [base](double d) { return base + 1000 * d; };
    const double dn = ticks.last().Distance;
    const TopNotes top = planTopNotes(page, ticks, plan.fit, y(dn), y, UnitLabelSize(plan.fit));
    if (top.inkTop <= page.height - EdgeClearance)
        return plan;
    plan.onePage = false;
    plan.fit = FitLabels(ticks, gage.LabeledTickInterval, gage.FirstLabelOffset, sizes,
                         labelRoom(page, sizes, true), metrics);
    return plan;
}

} // namespace

struct PaperLabelPlanner::Scratch
{
    static constexpr double DotsPerMm = 1200 / 25.4;
    QImage image{1, 1, QImage::Format_Mono};
    QPainter painter;
    QSizeF printable;
    std::unique_ptr<DrawingSurface> surface;

    Scratch()
    {
        image.setDotsPerMeterX(qRound(DotsPerMm * 1000));
        image.setDotsPerMeterY(qRound(DotsPerMm * 1000));
        painter.begin(&image);
    }

    DrawingSurface &surfaceFor(const QSizeF &printableMm)
    {
        if (!surface || printable != printableMm) {
            printable = printableMm;
            surface = std::make_unique<DrawingSurface>(
                painter, QRectF(0, 0, printableMm.width() * DotsPerMm, printableMm.height() * DotsPerMm),
                DotsPerMm, DotsPerMm);
        }
        return *surface;
    }
};

PaperLabelPlanner::PaperLabelPlanner()
    : m_scratch(std::make_unique<Scratch>())
{
}

PaperLabelPlanner::~PaperLabelPlanner() = default;

LabelFit PaperLabelPlanner::plan(const GageTicks &ticks, const GageDesign &gage, float slope,
                                 const GagePrintSettings &settings, const QSizeF &printableMm, bool *onePage)
{
    TickSizes sizes;
    if (!ComputeTickSizes(ticks, TickSurface::Paper, gage.TextSize, float(printableMm.width() - 11), sizes))
        return {};
    Page page = startNewPage(m_scratch->surfaceFor(printableMm), gage, settings, slope);
    const PaperPlan planned = planPaper(page, ticks, sizes);
    if (onePage)
        *onePage = planned.onePage;
    return planned.fit;
}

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
                          "labels on this wall gage are rounded to a degree that makes them misleading "
                          "and inaccurate.\n\nPlease increase the number of significant digits shown "
                          "on the gage (its label decimals) before printing it.");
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
    if (Status bounded = CheckPrintedLength(ticks); !bounded) {
        outcome.status = bounded;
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

    if (Status begun = target.beginDocument(GageName(gage.Filename)); !begun) {
        outcome.status = begun;
        outcome.outputFailed = true;
        return outcome;
    }
    const auto fail = [&](const Status &status, bool output = true) {
        target.abortDocument();
        outcome.status = status;
        outcome.outputFailed = output;
        outcome.misleadingLabels = false;
        outcome.readabilityWarnings.clear();
        return outcome;
    };

    DrawingSurface surface(target.painter(), target.printableAreaDevice(), target.dotsPerMm(),
                           target.dotsPerMm());

    Page first = startNewPage(surface, gage, settings, slope);
    const PaperPlan plan = planPaper(first, ticks, sizes);
    const LabelFit &fit = plan.fit;
    outcome.labels = fit;
    outcome.readabilityWarnings = ReadabilityWarnings(fit);

    if (plan.onePage) {
        Page &page = first;
        LayoutPlacement placement;
        const double base = page.bottomEdge;
        placement.y = [base](double d) { return base + 1000 * d; };
        placement.labelFloor = EdgeClearance;
        placement.labelCeiling = page.height - EdgeClearance;
        placement.ruleBottom = base;
        placement.ruleTop = base + 1000 * dn;
        outcome.misleadingLabels = printTicks(page, ticks, fit, placement, tickStep);
        printTopNotes(page, planTopNotes(page, ticks, fit, placement.ruleTop, placement.y, UnitLabelSize(fit)));
        printGageNotes(page, 0, 0);
        outcome.pages = 1;
    } else {
        // Pages overlap by 46 mm: each starts PageStep above the last, and the
        // point at its start lies 23 mm above its BottomEdge.
        int variant = 1;
        int pageNumber = 1;
        for (double s = 0; s < dn; ++pageNumber) {
            if (pageNumber > 1) {
                if (Status paged = target.newPage(); !paged)
                    return fail(paged);
            }
            Page page = startNewPage(surface, gage, settings, slope);
            const double pageHeight = page.pageHeight();
            const double pageStep = pageHeight - PageOverlap;
            if (!(pageStep > 0))
                return fail(Status::failure(QStringLiteral("The printable area is too short for a gage page.")),
                            false);
            const bool last = s + pageStep / 1000 >= dn;

            LayoutPlacement placement;
            const double base = page.bottomEdge + PageFoot;
            placement.y = [base, s](double d) { return base + 1000 * (d - s); };
            placement.yLowest = page.bottomEdge;
            placement.yHighest = page.topEdge;
            // A label cut by the frame is whole on the neighbouring page.
            placement.labelFloor = page.bottomEdge + FrameGap;
            placement.labelCeiling = page.topEdge - FrameGap;
            const double btm = pageNumber == 1 ? PageFoot / 1000 : 0;
            const double tp = dn > s + pageHeight / 1000 - PageFoot / 1000 ? pageHeight / 1000
                                                                            : dn - s + PageFoot / 1000;
            placement.ruleBottom = page.bottomEdge + 1000 * btm;
            placement.ruleTop = page.bottomEdge + 1000 * tp;
            if (printTicks(page, ticks, fit, placement, tickStep))
                outcome.misleadingLabels = true;
            if (last)
                printTopNotes(page, fitTopNotes(page, ticks, fit, placement.ruleTop, placement.y));

            if (pageNumber == 1)
                printGageNotes(page, PageFoot, 1);
            else
                printPageLabel(page, pageNumber);
            printPageFrame(page, variant);

            variant = 1 - variant;
            s += pageStep / 1000;
            outcome.pages = pageNumber;
        }
    }

    const bool misleading = outcome.misleadingLabels;
    const QStringList warnings = outcome.readabilityWarnings;
    if (Status ended = target.endDocument(); !ended)
        return fail(ended);
    outcome.misleadingLabels = misleading;
    outcome.readabilityWarnings = warnings;
    return outcome;
}
