/*
 * Turns a gage design into a plan measured with real font metrics and paints it on a print target,
 * either as a run of pages or as one long PDF or SVG sheet. PaperScratch pairs an off-screen 1200
 * dpi image with a painter so that a plan can be measured before any document is begun, and
 * PaperGagePlanner keeps one across plans. PrintGage checks that the gage can be planned, begins
 * the document, and plans again on the target's own surface so that text measures as it will be
 * drawn. It then paints page by page, reporting progress and aborting the document on failure or
 * cancel. PrintGageOnePiece plans twice: on scratch metrics to find the sheet's length, then on
 * the target at that length.
 */
#include "render/printedgage.h"

#include "core/appsettings.h"
#include "core/ticklayout.h"
#include "render/drawingsurface.h"
#include "render/printtarget.h"
#include "render/qrmatrix.h"

#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

// The progress callback is not part of the layout input; only the ratio, fonts, name, slope and
// printable size reach the planner.
GagePlanInput planInput(float slope, const GagePrintSettings &settings, const QSizeF &printableMm)
{
    GagePlanInput input;
    input.printable = printableMm;
    input.ratio = settings.ratio;
    input.slope = slope;
    input.labelsFont = settings.labelsFont;
    input.notesFont = settings.notesFont;
    input.name = settings.name;
    return input;
}

QString familyOf(const GagePlan &plan, PlanFont font)
{
    return font == PlanFont::Labels ? plan.labelsFont : plan.notesFont;
}

// The font is set for every text, since texts on one page mix families and sizes. The clip is
// given in user units and intersected with any clip already set; save and restore keep it from
// reaching the next text.
void paintText(DrawingSurface &surface, const GagePlan &plan, const PlanText &text)
{
    surface.setFont(familyOf(plan, text.font), text.pointSize);
    if (!text.clipped) {
        surface.drawText(text.left, text.top, text.text);
        return;
    }
    QPainter &painter = surface.painter();
    painter.save();
    painter.setClipRect(surface.toDevice(text.clip.left, text.clip.bottom, text.clip.right, text.clip.top),
                        Qt::IntersectClip);
    surface.drawText(text.left, text.top, text.text);
    painter.restore();
}

// A scalable font's metrics at 1200 dots per inch, as paper has them, for
// plans made before any document is begun.
struct PaperScratch
{
    // 1200 / 25.4 is about 47.24 dots per millimetre, stored on the image as 47244 dots per metre
    // after rounding.
    static constexpr double DotsPerMm = 1200 / 25.4;
    // The image serves only as a device whose resolution the font metrics are read from; the
    // surface's area is not bounded by its one pixel.
    QImage image{1, 1, QImage::Format_Mono};
    QPainter painter;
    QSizeF printable;
    std::unique_ptr<DrawingSurface> surface;

    PaperScratch()
    {
        // The resolution is set before begin so that the painter's device already reports 1200 dpi
        // when metrics are taken from it.
        image.setDotsPerMeterX(qRound(DotsPerMm * 1000));
        image.setDotsPerMeterY(qRound(DotsPerMm * 1000));
        painter.begin(&image);
    }

    // The surface, with its cache of font metrics, is rebuilt only when the printable size
    // changes. For example, 190 × 277 mm gives an area of about 8976 × 13087 dots.
    DrawingSurface &surfaceFor(const QSizeF &printableMm)
    {
        if (!surface || printable != printableMm) {
            printable = printableMm;
            surface = std::make_unique<DrawingSurface>(
                painter, QRectF(0, 0, printableMm.width() * DotsPerMm, printableMm.height() * DotsPerMm),
                DotsPerMm, DotsPerMm);
            // The plan's coordinates are millimetres upward from the bottom-left corner, so the
            // surface must measure in the same scale.
            surface->setMillimetresUp();
        }
        return *surface;
    }
};

// Ends the document when the plan could not be made.
GagePrintOutcome failedPlan(PrintTarget &target, const Status &status)
{
    // Called only after beginDocument has succeeded, so there is always a document to abort.
    target.abortDocument();
    GagePrintOutcome outcome;
    outcome.status = status;
    return outcome;
}

} // namespace

struct PaperGagePlanner::Scratch : PaperScratch
{
};

PaperGagePlanner::PaperGagePlanner()
    : m_scratch(std::make_unique<Scratch>())
{
}

PaperGagePlanner::~PaperGagePlanner() = default;

GagePlan PaperGagePlanner::plan(const GageDesign &gage, float slope, const GagePrintSettings &settings,
                                const QSizeF &printableMm)
{
    // Reusing m_scratch keeps measured fonts from one plan to the next.
    return PlanPrintedGage(m_scratch->surfaceFor(printableMm), gage, slope, settings, printableMm);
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
    // Z is used only when SlopeChoice is 1; any other choice gives 0, whatever Z holds.
    return gage.SlopeChoice == 1 ? gage.Z : 0.0f;
}

GagePlan PlanPrintedGage(const DrawingSurface &surface, const GageDesign &gage, float slope,
                         const GagePrintSettings &settings, const QSizeF &printableMm)
{
    // Both metrics objects refer to the surface and are used only for the duration of the PlanGage
    // call.
    const SurfaceTextMetrics labels(surface, settings.labelsFont);
    const SurfaceTextMetrics notes(surface, settings.notesFont);
    return PlanGage(gage, planInput(slope, settings, printableMm), PlanMetrics{labels, notes});
}

void PaintGagePlanPage(DrawingSurface &surface, const GagePlan &plan, int page)
{
    // A page outside 1 to pageCount paints nothing.
    if (page < 1 || page > plan.pageCount())
        return;
    const GagePlanPage &planned = plan.pages.at(page - 1);
    // Boxes are painted first, then QR runs, then texts, so text lies over any box it crosses;
    // frames and marks are painted here, unlike in the preview.
    for (const PlanBox &box : planned.boxes)
        surface.fillBox(box.rect.left, box.rect.bottom, box.rect.right, box.rect.top);
    for (const PlanCode &code : planned.codes) {
        for (const PlanRect &run : QrDarkRuns(code))
            surface.fillBox(run.left, run.bottom, run.right, run.top);
    }
    for (const PlanText &text : planned.texts)
        paintText(surface, plan, text);
}

GagePrintSize PlanPrintSize(const GageDesign &gage, float slope, const GagePrintSettings &settings,
                            const QSizeF &printableMm)
{
    // A fresh planner is made for each call, so its measured fonts are not kept afterwards.
    PaperGagePlanner planner;
    const GagePlan plan = planner.plan(gage, slope, settings, printableMm);
    if (!plan.status)
        return {};
    // A failed plan returns the default size, with zero pages.
    return {plan.pageCount(), plan.lengthMm};
}

QString ManyPagesQuestion(const GagePrintSize &size)
{
    // For a size of 354 pages and 63000 mm, this gives "354 pages (63.0 m)" in an English locale.
    return QStringLiteral("This gage prints on %1 pages (%2 m). Print them?")
        .arg(QLocale().toString(size.pages), QLocale().toString(size.lengthMm / 1000, 'f', 1));
}

QString PrintCancelledText()
{
    return QStringLiteral("Printing was cancelled; nothing was printed.");
}

GagePrintOutcome PrintGage(PrintTarget &target, const GageDesign &gage, float slope,
                           const GagePrintSettings &settings)
{
    GagePrintOutcome outcome;
    // The printable size is read before beginDocument, so CanPlanGage can reject a gage without
    // opening a document.
    const QSizeF printable = target.printableSizeMm();
    // A gage that cannot be laid out begins no document.
    if (Status plannable = CanPlanGage(gage, planInput(slope, settings, printable)); !plannable) {
        outcome.status = plannable;
        return outcome;
    }
    if (Status begun = target.beginDocument(GageName(gage.Filename)); !begun) {
        outcome.status = begun;
        // outputFailed marks failures of the target; a gage that cannot be planned leaves it
        // false.
        outcome.outputFailed = true;
        return outcome;
    }

    // Measured as the target draws.
    DrawingSurface surface(target.painter(), target.printableAreaDevice(), target.dotsPerMm(),
                           target.dotsPerMm());
    surface.setMillimetresUp();
    // Planned again on the target's metrics, so this plan can differ slightly from one made with
    // PaperGagePlanner.
    const GagePlan plan = PlanPrintedGage(surface, gage, slope, settings, printable);
    if (!plan.status)
        return failedPlan(target, plan.status);

    // Without a callback the print always goes on. For 3 pages it is asked with 0, 1 and 2 before
    // each page, then told 3 after the end.
    const auto goOn = [&](int done) { return !settings.progress || settings.progress(done, plan.pageCount()); };
    for (int page = 1; page <= plan.pageCount(); ++page) {
        if (!goOn(page - 1)) {
            outcome = failedPlan(target, Status::failure(PrintCancelledText()));
            outcome.cancelled = true;
            return outcome;
        }
        // The first page comes with beginDocument; newPage is needed only between pages.
        if (page > 1) {
            if (Status paged = target.newPage(); !paged) {
                outcome = failedPlan(target, paged);
                outcome.outputFailed = true;
                return outcome;
            }
        }
        PaintGagePlanPage(surface, plan, page);
    }
    if (Status ended = target.endDocument(); !ended) {
        outcome = failedPlan(target, ended);
        outcome.outputFailed = true;
        return outcome;
    }
    // The answer is ignored here, since the document has already ended.
    goOn(plan.pageCount());
    outcome.pages = plan.pageCount();
    outcome.labels = plan.labels;
    outcome.misleadingLabels = plan.misleadingLabels;
    outcome.warnings = plan.warnings;
    return outcome;
}

GagePrintOutcome PrintGageOnePiece(const QString &path, const GageDesign &gage, float slope,
                                   const GagePrintSettings &settings, double widthMm, double marginMm)
{
    GagePrintOutcome outcome;
    const double printableWidth = widthMm - 2 * marginMm;
    // Written as a negated conjunction so that NaN widths or margins fail too; a 600 mm sheet with
    // 10 mm margins leaves 580 mm.
    if (!(std::isfinite(widthMm) && widthMm <= MaxOnePieceWidthMm && std::isfinite(marginMm) && marginMm >= 0
          && printableWidth > 0)) {
        outcome.status = Status::failure(QStringLiteral("The sheet of a one-piece print must be wider than its "
                                                        "margins and at most %1 mm wide.")
                                             .arg(MaxOnePieceWidthMm));
        return outcome;
    }
    // The sheet's length comes from a plan measured as paper measures.
    GagePlanInput input = planInput(slope, settings, QSizeF(printableWidth, 1));
    if (Status plannable = CanPlanGage(gage, input); !plannable) {
        outcome.status = plannable;
        return outcome;
    }
    PaperScratch scratch;
    const DrawingSurface &measuring = scratch.surfaceFor(QSizeF(printableWidth, 1));
    const SurfaceTextMetrics scratchLabels(measuring, settings.labelsFont);
    const SurfaceTextMetrics scratchNotes(measuring, settings.notesFont);
    const GagePlan sized = PlanGageOnePiece(gage, input, PlanMetrics{scratchLabels, scratchNotes});
    if (!sized.status) {
        outcome.status = sized.status;
        return outcome;
    }

    PaperSpec paper;
    // A plan 2000 mm long with 10 mm margins gives a sheet 2020 mm long.
    paper.sizeMm = QSizeF(widthMm, sized.printable.height() + 2 * marginMm);
    paper.marginMm = marginMm;
    std::unique_ptr<PrintTarget> target;
    // The suffix is compared case-insensitively, so "gage.SVG" writes SVG; any other suffix, or
    // none, writes PDF.
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        target = std::make_unique<SvgFileTarget>(path, paper);
    else
        target = std::make_unique<PdfFileTarget>(path, paper);
    if (Status begun = target->beginDocument(GageName(gage.Filename)); !begun) {
        outcome.status = begun;
        outcome.outputFailed = true;
        return outcome;
    }
    DrawingSurface surface(target->painter(), target->printableAreaDevice(), target->dotsPerMm(),
                           target->dotsPerMm());
    surface.setMillimetresUp();
    // The second plan is given the length found above, so its page fits the sheet already chosen.
    input.printable = QSizeF(printableWidth, sized.printable.height());
    const SurfaceTextMetrics labels(surface, settings.labelsFont);
    const SurfaceTextMetrics notes(surface, settings.notesFont);
    // Drawn as the target measures; the sheet keeps the length found above.
    const GagePlan plan = PlanGageOnePiece(gage, input, PlanMetrics{labels, notes});
    if (!plan.status)
        return failedPlan(*target, plan.status);
    // A one-piece plan is painted as page 1 only.
    PaintGagePlanPage(surface, plan, 1);
    if (Status ended = target->endDocument(); !ended) {
        outcome = failedPlan(*target, ended);
        outcome.outputFailed = true;
        return outcome;
    }
    outcome.pages = 1;
    outcome.sheetMm = paper.sizeMm;
    outcome.labels = plan.labels;
    outcome.misleadingLabels = plan.misleadingLabels;
    outcome.warnings = plan.warnings;
    return outcome;
}
