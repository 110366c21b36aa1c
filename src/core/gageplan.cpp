#include "core/gageplan.h"

#include "core/flumegage.h"
#include "core/gageplanmarkers.h"
#include "core/gageplannotes.h"
#include "core/gageplanstrip.h"
#include "core/labeldecimals.h"
#include "core/numberformat.h"
#include "core/units.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double NotesPointSize = 8;
constexpr double SmallestNotePointSize = 5;
constexpr double PageFoot = PageOverlapMm / 2;  // mm from BottomEdge to a framed page's start
constexpr double BaselineHeight = 2;   // mm: the baseline's bottom edge is the sill
constexpr double NoteAboveBaseline = 2.5;  // mm from the sill to the bottom of the note above it
constexpr double FrameGap = 0.5;       // mm of white between a label and a page's frame
constexpr double FrameClearance = 6;   // mm from LeftEdge past the frame's marks and bars
constexpr double EdgeClearance = 0.5;  // mm of white kept inside the printable area
constexpr double OnePieceTopMargin = 12;  // mm above the highest note of a one-piece print
// mm of white between a machine-readable gage's spine and its right reading band.
constexpr double MarkedSpineInset = 0.5;

// The drawable area of a page within its printable area. A machine-readable
// gage keeps its scale (ticks, labels, notes) between the reading bands of
// its markers, which stand centred between the frame lines.
struct PageGeometry
{
    double width;   // of the printable area
    double height;
    bool marked = false;

    double leftEdge() const { return 3; }
    double rightEdge() const { return width - 8; }
    double bottomEdge() const { return 12; }
    double topEdge() const { return height - 12; }
    double pageHeight() const { return topEdge() - bottomEdge(); }
    double markedLeft() const
    {
        return (leftEdge() + rightEdge()) / 2 - (2 * MarkerSizeMm + 2 * ReadingBandMm + MarkedScaleWidthMm) / 2;
    }
    double scaleLeft() const { return marked ? markedLeft() + MarkerSizeMm + ReadingBandMm : leftEdge(); }
    double spine() const
    {
        return marked ? scaleLeft() + MarkedScaleWidthMm - MarkedSpineInset
                      : rightEdge() - SpineMargin(TickSurface::Paper);
    }
    // The RightEdge the ticks are placed from.
    double tickRightEdge() const { return spine() + SpineMargin(TickSurface::Paper); }
    double noteLeft() const { return marked ? scaleLeft() + 1 : leftEdge() + 10; }
};

// The width the ticks' lengths follow: RightEdge − LeftEdge of the page, or of
// the scale between a machine-readable gage's reading bands.
float drawableWidth(const GageDesign &gage, const QSizeF &printable)
{
    if (gage.MachineReadable)
        return float(MarkedScaleWidthMm - MarkedSpineInset + SpineMargin(TickSurface::Paper));
    return float(printable.width() - 11);
}

// Builds the strip, then cuts it into pages.
class Planner
{
public:
    Planner(const GageDesign &gage, const GagePlanInput &input, const PlanMetrics &metrics)
        : m_gage(gage), m_input(input), m_metrics(metrics),
          m_page{input.printable.width(), input.printable.height(), gage.MachineReadable},
          m_topLines(TopNoteLines(gage, input))
    {
        if (m_page.marked)
            m_markers = LayOutGageMarkers(gage, input.slope);
    }

    LabelRoom labelRoom(const TickSizes &sizes, bool framed) const
    {
        LabelRoom room;
        room.spine = m_page.spine();
        room.leftLimit = m_page.marked ? m_page.scaleLeft() : m_page.leftEdge() + (framed ? FrameClearance : 0);
        room.floor = BaselineHeight;
        room.noteLeft = m_page.noteLeft();
        room.noteRight = room.noteLeft + notesWidth(SillNote(m_input.slope, QStringLiteral("   ")));
        room.noteTop = NoteAboveBaseline + notesLineHeight();
        if (framed)
            room.maxInkHeight = PageOverlapMm - 2 * FrameGap;
        room.minMajorTickLength = sizes.MajorTickLength / std::max(1.0f, m_gage.TextSize);
        return room;
    }

    LabelFit fit(const GageTicks &ticks, const TickSizes &sizes, bool framed) const
    {
        return FitLabels(ticks, m_gage.LabeledTickInterval, m_gage.FirstLabelOffset, sizes,
                         labelRoom(sizes, framed), m_metrics.labels);
    }

    // The unit label and the notes above the last tick, right-aligned on the
    // spine, in strip positions. The unit label stands 1.2 lines above
    // the rule's top, and higher where it would touch the highest label.
    struct TopNotes
    {
        double unitSize = 0;  // points
        double unitTop = 0;   // top of the unit label's line box
        double notesTop = 0;  // top of the highest note
        double inkTop = 0;    // the highest ink of the gage
    };

    TopNotes topNotes(const GageTicks &ticks, const LabelFit &fit, double unitSize) const
    {
        const TextMetrics &labels = m_metrics.labels;
        const QString unit = GageFlowUnitLabel(m_gage.Qunits);
        const double ruleTop = 1000.0 * ticks.last().Distance;
        TopNotes notes;
        notes.unitSize = unitSize;
        notes.unitTop = ruleTop + 1.2 * labels.lineHeight(unitSize) + fit.sizes.MajorTickWidth / 2.0;
        notes.inkTop = ruleTop;
        if (const int last = lastLabelledTick(ticks)) {
            const GageTick &tick = ticks.at(last - 1);
            const TextMetrics::Ink ink = LabelInkFromTick(tick.Label, fit.pointSize, labels);
            const double labelTop = 1000.0 * tick.Distance + ink.top;
            const double labelRight = m_page.spine() - fit.sizes.MajorTickLength - 5;
            notes.inkTop = std::max(notes.inkTop, labelTop);
            const double unitLeft = m_page.spine() - labels.width(unit, unitSize);
            if (unitLeft < labelRight) {
                const double clear = labelTop + LabelGap(fit.digitHeight) - labels.ink(unit, unitSize).bottom;
                notes.unitTop = std::max(notes.unitTop, clear + labels.ascent(unitSize));
            }
        }
        notes.notesTop = notes.unitTop + double(m_topLines.size()) * notesLineHeight() + 5;
        notes.inkTop = std::max(notes.inkTop, notes.notesTop);
        return notes;
    }

    // Below a ceiling (the last page's frame) the unit label gives up size
    // first.
    TopNotes topNotesBelow(const GageTicks &ticks, const LabelFit &fit, double ceiling) const
    {
        double unitSize = UnitLabelSize(fit);
        TopNotes notes = topNotes(ticks, fit, unitSize);
        for (int i = 0; i < 40 && notes.notesTop > ceiling - FrameGap && unitSize > 2; ++i) {
            unitSize *= 0.9;
            notes = topNotes(ticks, fit, unitSize);
        }
        return notes;
    }

    // Whether the gage fits on one page with its labels and top notes.
    bool fitsOnePage(const GageTicks &ticks, const LabelFit &fit) const
    {
        const TopNotes top = topNotes(ticks, fit, UnitLabelSize(fit));
        return stripTop(top) + m_page.bottomEdge() <= m_page.height - EdgeClearance;
    }

    // The strip's highest point: the top notes' ink, or a machine-readable
    // gage's header top.
    double stripTop(const TopNotes &top) const
    {
        return m_page.marked ? std::max(top.inkTop, m_input.ratio * m_markers.headerTop) : top.inkTop;
    }

    using Strip = PlanStrip;

    Strip strip(const GageTicks &ticks, const LabelFit &fit, bool onePage, const TopNotes &top) const
    {
        Strip strip;
        LayoutPlacement placement;
        placement.surface = TickSurface::Paper;
        placement.rightEdge = m_page.tickRightEdge();
        placement.y = [](double d) { return 1000 * d; };
        if (onePage) {
            // Labels that would leave the printable area are left out.
            placement.labelFloor = EdgeClearance - m_page.bottomEdge();
            placement.labelCeiling = m_page.height - EdgeClearance - m_page.bottomEdge();
        }
        placement.labelFontSize = fit.pointSize;
        placement.leftOutLabels = fit.leftOut + fit.onBaseline;
        placement.labelInterval = m_gage.LabeledTickInterval;
        placement.firstLabelOffset = m_gage.FirstLabelOffset;
        placement.rule = true;
        placement.ruleBottom = 0;
        placement.ruleTop = 1000.0 * ticks.last().Distance;
        // No tick above the baseline runs into it.
        placement.tickFloor = BaselineHeight;
        const GageLayout layout = LayoutGage(ticks, fit.sizes, placement, m_metrics.labels);
        for (const LayoutBox &box : layout.boxes) {
            const PlanBoxRole role = boxRole(box.role);
            const PlanRect rect{box.left, box.bottom, box.right, box.top};
            strip.boxes.append({role, rect, isTickBox(role) ? tickAt(ticks, (box.bottom + box.top) / 2) : 0, rect});
        }
        for (const LayoutText &label : layout.texts) {
            PlanText text = makeText(label.text, PlanFont::Labels, label.pointSize, label.left, label.top);
            text.role = PlanTextRole::Label;
            text.tick = label.tick;
            strip.texts.append(text);
        }
        addTopNotes(strip, top);
        addBottomNotes(strip);
        return strip;
    }

    // The page label and the join note of a framed page, and its frame.
    void addPageFurniture(GagePlanPage &page, int pages) const
    {
        const double th = notesLineHeight();
        const QString name = PageLabelName(m_gage, m_input);
        QString label = QStringLiteral("Page %1 of %2").arg(page.number).arg(pages);
        if (!name.isEmpty())
            label = name + QStringLiteral(" \u2014 ") + label;
        PlanText pageLabel = makeText(label, PlanFont::Notes, NotesPointSize, m_page.noteLeft(),
                                      m_page.bottomEdge() + 1 - th);
        pageLabel.role = PlanTextRole::PageLabel;
        page.texts.append(pageLabel);

        // In the top margin, 1 mm above the frame, as small as it must be to
        // stay on the paper.
        const QString join = JoinNoteText(page.number, pages);
        const double room = m_page.width - EdgeClearance - m_page.noteLeft();
        double size = NotesPointSize;
        const double wide = m_metrics.notes.width(join, size);
        if (wide > room)
            size = std::max(SmallestNotePointSize, size * room / wide);
        PlanText joinNote = makeText(join, PlanFont::Notes, size, m_page.noteLeft(),
                                     m_page.topEdge() + 1 + m_metrics.notes.lineHeight(size));
        joinNote.role = PlanTextRole::JoinNote;
        if (joinNote.ink.right > m_page.width - EdgeClearance) {
            joinNote.clipped = true;
            joinNote.clip = {0, 0, m_page.width - EdgeClearance, m_page.height};
        }
        page.texts.append(joinNote);
        addFrame(page);
    }

    const PageGeometry &geometry() const { return m_page; }

private:
    double notesLineHeight() const { return m_metrics.notes.lineHeight(NotesPointSize); }
    double notesWidth(const QString &text) const { return m_metrics.notes.width(text, NotesPointSize); }

    int lastLabelledTick(const GageTicks &ticks) const
    {
        for (int i = int(ticks.size()); i >= 1; --i) {
            if (TickKindOf(i, m_gage.LabeledTickInterval, m_gage.FirstLabelOffset, TickSurface::Paper)
                == TickKind::Labelled)
                return i;
        }
        return 0;
    }

    static bool isTickBox(PlanBoxRole role)
    {
        return role == PlanBoxRole::MajorTick || role == PlanBoxRole::MidTick || role == PlanBoxRole::MinorTick
               || role == PlanBoxRole::Nib;
    }

    // The tick (from 1) whose strip position lies nearest to y.
    static int tickAt(const GageTicks &ticks, double y)
    {
        const auto above = std::lower_bound(ticks.begin(), ticks.end(), y, [](const GageTick &tick, double value) {
            return 1000.0 * tick.Distance < value;
        });
        qsizetype i = above - ticks.begin();
        if (i == ticks.size() || (i > 0 && y - 1000.0 * ticks.at(i - 1).Distance < 1000.0 * ticks.at(i).Distance - y))
            --i;
        return int(i + 1);
    }

    static PlanBoxRole boxRole(BoxRole role)
    {
        switch (role) {
        case BoxRole::MajorTick: return PlanBoxRole::MajorTick;
        case BoxRole::MidTick: return PlanBoxRole::MidTick;
        case BoxRole::MinorTick: return PlanBoxRole::MinorTick;
        case BoxRole::Nib: return PlanBoxRole::Nib;
        case BoxRole::Rule: return PlanBoxRole::Rule;
        }
        return PlanBoxRole::Rule;
    }

    PlanText makeText(const QString &string, PlanFont font, double pointSize, double left, double top) const
    {
        const TextMetrics &m = font == PlanFont::Labels ? m_metrics.labels : m_metrics.notes;
        PlanText text;
        text.text = string;
        text.font = font;
        text.pointSize = pointSize;
        text.left = left;
        text.top = top;
        const double baseline = top - m.ascent(pointSize);
        const TextMetrics::Ink ink = m.ink(string, pointSize);
        text.ink = {left, baseline + ink.bottom, left + m.width(string, pointSize), baseline + ink.top};
        return text;
    }

    void addTopNotes(Strip &strip, const TopNotes &top) const
    {
        const QString unit = GageFlowUnitLabel(m_gage.Qunits);
        const double spine = m_page.spine();
        PlanText unitLabel = makeText(unit, PlanFont::Labels, top.unitSize,
                                      spine - m_metrics.labels.width(unit, top.unitSize), top.unitTop);
        unitLabel.role = PlanTextRole::UnitLabel;
        strip.texts.append(unitLabel);

        double lineTop = top.notesTop;
        for (const QString &line : m_topLines) {
            if (!line.isEmpty())
                strip.texts.append(noteText(line, lineTop, true));
            lineTop -= notesLineHeight();
        }
    }

    // The baseline, whose bottom edge is the sill, with its notes.
    void addBottomNotes(Strip &strip) const
    {
        const double th = notesLineHeight();
        const double x = m_page.noteLeft();
        strip.texts.append(noteText(SillNote(m_input.slope, QStringLiteral("   ")), NoteAboveBaseline + th, false));
        const PlanRect baseline{x, 0, m_page.spine(), BaselineHeight};
        strip.boxes.append({PlanBoxRole::Baseline, baseline, 0, baseline});
        const QStringList lines = {
            QStringLiteral("Gage shows discharge in ") + GageFlowUnitName(m_gage.Qunits),
            NoteName(m_gage, m_input),
            DescriptionNote(m_gage),
        };
        double lineTop = -1;
        for (const QString &line : lines) {
            if (!line.isEmpty())
                strip.texts.append(noteText(line, lineTop, false));
            lineTop -= th;
        }
    }

    // A note of the strip, at the left of the notes or right-aligned on the
    // spine. Between a machine-readable gage's reading bands a note wider than
    // the scale gives up size, and what is still too wide is clipped there.
    PlanText noteText(const QString &line, double top, bool alignRight) const
    {
        const double wide = notesWidth(line);
        const double room = m_page.spine() - m_page.noteLeft();
        double size = NotesPointSize;
        if (m_page.marked && wide > room)
            size = std::max(SmallestNotePointSize, size * room / wide);
        const double width = m_metrics.notes.width(line, size);
        const bool tooWide = m_page.marked && width > room;
        const double left = alignRight && !tooWide ? m_page.spine() - width : m_page.noteLeft();
        PlanText text = makeText(line, PlanFont::Notes, size, left, top);
        if (tooWide) {
            text.clipped = true;
            text.clip = {m_page.noteLeft(), -1e7, m_page.spine(), 1e7};
            text.ink.right = m_page.spine();
        }
        return text;
    }

    // Frame and alignment marks; variant 1 on page 1, then 0 and 1 in turn,
    // so that joined pages show where each one ends.
    void addFrame(GagePlanPage &page) const
    {
        const double l0 = m_page.leftEdge();
        const double r0 = m_page.rightEdge();
        const double b = m_page.bottomEdge();
        const double t = m_page.topEdge();
        const bool first = page.frameVariant == 1;
        const double inset = first ? 0 : 2;
        const double fl = l0 + inset;
        const double fr = r0 - inset;
        const double half = 0.15;
        page.frame = {fl, b, fr, t};
        const auto box = [&page](PlanBoxRole role, double x1, double y1, double x2, double y2) {
            page.boxes.append({role, {x1, y1, x2, y2}, 0, {x1, y1, x2, y2}});
        };

        // Frame lines 0.3 mm thick, reaching 0.15 mm beyond the corners.
        box(PlanBoxRole::Frame, fl - half, b - half, fl + half, t + half);
        box(PlanBoxRole::Frame, fr - half, b - half, fr + half, t + half);
        box(PlanBoxRole::Frame, fl - half, b - half, fr + half, b + half);
        box(PlanBoxRole::Frame, fl - half, t - half, fr + half, t + half);

        // Alignment marks 3.6 × 0.6 mm at the page start and at the next page's start.
        const double markLeft = first ? l0 - 0.3 : l0 + 1.7;
        const double markRight = first ? r0 + 0.3 : r0 - 1.7;
        for (const double y : {b + PageFoot, t - PageFoot}) {
            box(PlanBoxRole::Mark, markLeft, y - 0.3, markLeft + 3.6, y + 0.3);
            box(PlanBoxRole::Mark, markRight - 3.6, y - 0.3, markRight, y + 0.3);
        }

        // Vertical bars 0.6 mm wide beside the marks.
        for (const double x : {l0 + 5, r0 - 5}) {
            if (first) {
                box(PlanBoxRole::Bar, x - 0.3, b + 24.7, x + 0.3, b + 48.3);
                box(PlanBoxRole::Bar, x - 0.3, t - 48.3, x + 0.3, t - 24.7);
            } else {
                box(PlanBoxRole::Bar, x - 0.3, b - 0.3, x + 0.3, b + 23.3);
                box(PlanBoxRole::Bar, x - 0.3, t - 23.3, x + 0.3, t + 0.3);
            }
        }
    }

    const GageDesign &m_gage;
    const GagePlanInput &m_input;
    const PlanMetrics &m_metrics;
    PageGeometry m_page;
    QStringList m_topLines;
    GageMarkerLayout m_markers;  // a machine-readable gage's, its header unshifted
};

// The ticks and their sizes, or the reason there are none.
Status prepareTicks(const GageDesign &gage, const GagePlanInput &input, GageTicks &ticks, TickSizes &sizes,
                    bool *tooLong = nullptr)
{
    if (gage.rating.size() < 2)
        return Status::failure(CannotPrintGageText());
    if (!std::isfinite(input.ratio) || input.ratio <= 0)
        return Status::failure(QStringLiteral("The printer scale ratio must be a positive number."));
    if (Status built = BuildGageTicks(gage, input.slope, input.ratio, ticks); !built)
        return built;
    if (Status bounded = CheckPrintedLength(ticks); !bounded) {
        if (tooLong)
            *tooLong = true;
        return bounded;
    }
    if (gage.MachineReadable) {
        if (input.printable.width() < MarkedStripMinPrintableWidthMm)
            return Status::failure(MarkedPaperTooNarrowText(input.printable.width()));
        if (Status laidOut = LayOutGageMarkers(gage, input.slope).status; !laidOut)
            return laidOut;
    }
    return ComputeTickSizes(ticks, TickSurface::Paper, gage.TextSize, drawableWidth(gage, input.printable), sizes);
}

GagePlan startPlan(const GagePlanInput &input)
{
    GagePlan plan;
    plan.printable = input.printable;
    plan.labelsFont = input.labelsFont;
    plan.notesFont = input.notesFont;
    return plan;
}

void finishPlan(GagePlan &plan, const GageDesign &gage, const GageTicks &ticks, const LabelFit &fit)
{
    plan.ticks = ticks;
    plan.labels = fit;
    // What the rating itself serves less well comes before how the gage reads.
    plan.warnings = FlumeGageWarnings(gage);
    plan.warnings << ReadabilityWarnings(fit, ticks, GageFlowUnitLabel(gage.Qunits));
    // A label rounded past its tick's value is the mildest: the gage still
    // reads, only less exactly than its table.
    const QString rounding = LabelRoundingWarning(ticks, gage);
    plan.misleadingLabels = !rounding.isEmpty();
    if (plan.misleadingLabels)
        plan.warnings << rounding;
    plan.lengthMm = 1000.0 * ticks.last().Distance;
}

} // namespace

double GagePlan::joinAt(int k) const
{
    return k * pageStepMm;
}

LabelFit FitPaperLabels(const GageTicks &ticks, const GageDesign &gage, const TickSizes &sizes,
                        const GagePlanInput &input, const PlanMetrics &metrics, bool *onePage)
{
    const Planner planner(gage, input, metrics);
    const LabelFit unframed = planner.fit(ticks, sizes, false);
    const bool fits = planner.fitsOnePage(ticks, unframed);
    if (onePage)
        *onePage = fits;
    return fits ? unframed : planner.fit(ticks, sizes, true);
}

GagePlan PlanGage(const GageDesign &gage, const GagePlanInput &input, const PlanMetrics &metrics)
{
    GagePlan plan = startPlan(input);
    GageTicks ticks;
    TickSizes sizes;
    if (Status prepared = prepareTicks(gage, input, ticks, sizes, &plan.tooLong); !prepared) {
        plan.status = prepared;
        return plan;
    }
    const Planner planner(gage, input, metrics);
    const PageGeometry &geometry = planner.geometry();
    bool onePage = true;
    const LabelFit fit = FitPaperLabels(ticks, gage, sizes, input, metrics, &onePage);
    finishPlan(plan, gage, ticks, fit);

    if (onePage) {
        const Planner::Strip strip = planner.strip(ticks, fit, true, planner.topNotes(ticks, fit, UnitLabelSize(fit)));
        plan.pages.append(WholeStripPage(strip, -geometry.bottomEdge()));
        if (gage.MachineReadable)
            MarkPlanPages(plan, input.ratio, geometry.markedLeft(), geometry.height, LayOutGageMarkers(gage, input.slope));
        return plan;
    }

    // Each page starts PageStep above the last, and the point at its start
    // lies 23 mm above its BottomEdge.
    const double step = geometry.pageHeight() - PageOverlapMm;
    if (!(step > 0)) {
        plan.status = Status::failure(QStringLiteral("The printable area is too short for a gage page."));
        return plan;
    }
    plan.framed = true;
    plan.pageStepMm = step;
    const double dn = plan.lengthMm;
    int pages = 0;
    for (double s = 0; s < dn; s += step)
        ++pages;
    // The top notes stay inside the last page's frame, on a page of their own
    // where the last page of ticks leaves them too little room.
    const auto ceilingOf = [&](int count) { return (count - 1) * step - PageFoot + geometry.pageHeight(); };
    if (planner.topNotesBelow(ticks, fit, ceilingOf(pages)).notesTop > ceilingOf(pages) - FrameGap)
        ++pages;
    // A machine-readable strip runs on up to its header's top.
    GageMarkerLayout markers;
    if (gage.MachineReadable) {
        const int notePages = pages;
        const auto pagesFor = [&](double top) {
            int count = notePages;
            while (ceilingOf(count) < top)
                ++count;
            return count;
        };
        markers = ChooseHeaderShift(gage, input.slope, input.ratio, step, pagesFor, pages);
        if (!markers.status) {
            plan.status = markers.status;
            return plan;
        }
    }
    const double ceiling = ceilingOf(pages);
    const Planner::Strip strip = planner.strip(ticks, fit, false, planner.topNotesBelow(ticks, fit, ceiling));

    for (int k = 1; k <= pages; ++k) {
        GagePlanPage page;
        page.number = k;
        page.framed = true;
        page.frameVariant = k % 2;
        page.stripStart = (k - 1) * step - PageFoot - geometry.bottomEdge();
        planner.addPageFurniture(page, pages);
        // The strip under the frame goes before the frame in the drawing order.
        const QList<PlanBox> furnitureBoxes = std::exchange(page.boxes, {});
        const QList<PlanText> furnitureTexts = std::exchange(page.texts, {});
        CutStrip(page, strip);
        page.boxes += furnitureBoxes;
        page.texts += furnitureTexts;
        plan.pages.append(page);
    }
    if (gage.MachineReadable)
        MarkPlanPages(plan, input.ratio, geometry.markedLeft(), geometry.height, markers);
    return plan;
}

GagePlan PlanGageOnePiece(const GageDesign &gage, const GagePlanInput &input, const PlanMetrics &metrics)
{
    // Measured first on a page tall enough for anything, then on one just
    // tall enough for the gage and its notes.
    GagePlanInput tall = input;
    tall.printable.setHeight(1e7);
    GagePlan plan = startPlan(tall);
    GageTicks ticks;
    TickSizes sizes;
    if (Status prepared = prepareTicks(gage, tall, ticks, sizes); !prepared) {
        plan.status = prepared;
        return plan;
    }
    const Planner measuring(gage, tall, metrics);
    const LabelFit fit = measuring.fit(ticks, sizes, false);
    const Planner::TopNotes top = measuring.topNotes(ticks, fit, UnitLabelSize(fit));

    GagePlanInput fitted = input;
    fitted.printable.setHeight(
        std::ceil(measuring.geometry().bottomEdge() + measuring.stripTop(top) + OnePieceTopMargin));
    plan = startPlan(fitted);
    finishPlan(plan, gage, ticks, fit);
    const Planner planner(gage, fitted, metrics);
    const Planner::Strip strip = planner.strip(ticks, fit, true, planner.topNotes(ticks, fit, UnitLabelSize(fit)));
    plan.pages.append(WholeStripPage(strip, -planner.geometry().bottomEdge()));
    if (gage.MachineReadable)
        MarkPlanPages(plan, fitted.ratio, planner.geometry().markedLeft(), planner.geometry().height, LayOutGageMarkers(gage, input.slope));
    return plan;
}

Status CanPlanGage(const GageDesign &gage, const GagePlanInput &input)
{
    GageTicks ticks;
    TickSizes sizes;
    return prepareTicks(gage, input, ticks, sizes);
}
