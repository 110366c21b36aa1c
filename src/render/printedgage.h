#pragma once

#include "core/gagedesign.h"
#include "core/gageplan.h"
#include "core/labelfit.h"
#include "core/status.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DrawingSurface;
class PrintTarget;

// The printed wall gage: a scale at true size (times the printer's calibration
// ratio) to be cut out and fixed to the wall. A gage that fits on the page is
// one page with its notes; a longer one is a run of framed pages that overlap
// by 46 mm and carry alignment marks, so that they can be joined into a strip.

struct GagePrintSettings
{
    float ratio = 1;                                  // the printer's calibration ratio
    QString labelsFont = QStringLiteral("Arial");     // labels and the unit label
    QString notesFont = QStringLiteral("Arial");      // notes, at 8 points
    QString name;  // names a gage saved nowhere yet (its window title)
    // Told before each page is painted (pages done so far, pages in all) and
    // once when all are; false cancels the print, and the document is
    // aborted: nothing half-written is left.
    std::function<bool(int done, int pages)> progress;
};

// The ratio and fonts from the program's settings.
GagePrintSettings GagePrintSettingsFromApp();

// S of the layout: Z on a slope, 0 for a vertical gage whatever Z holds.
float GageSlope(const GageDesign &gage);

struct GagePrintOutcome
{
    Status status;
    bool misleadingLabels = false;  // some label reads as a value its tick does not have
    int pages = 0;                  // pages printed
    bool outputFailed = false;      // the target failed, not the gage
    LabelFit labels;                // the labels' size and what limited it
    QStringList warnings;           // what would mislead or be hard to read, worst first
    QSizeF sheetMm;                 // the sheet of a one-piece print
    bool cancelled = false;         // stopped by the progress answer
};

// How much paper a print takes, found by planning the gage with paper's font
// metrics before anything is begun; no pages for a gage that cannot print.
struct GagePrintSize
{
    int pages = 0;
    double lengthMm = 0;  // the sill to the last tick on paper
};
GagePrintSize PlanPrintSize(const GageDesign &gage, float slope, const GagePrintSettings &settings,
                            const QSizeF &printableMm);

// More pages than this are asked about before they are printed.
constexpr int PagesToConfirm = 40;

// "This gage prints on 354 pages (63 m). Print them?"
QString ManyPagesQuestion(const GagePrintSize &size);

// What a print stopped by the user says.
QString PrintCancelledText();

// The plan of the gage on pages of the printable size, measured with the
// fonts as the surface draws them.
GagePlan PlanPrintedGage(const DrawingSurface &surface, const GageDesign &gage, float slope,
                         const GagePrintSettings &settings, const QSizeF &printableMm);

// One page of a plan (from 1) on a surface whose user scale is millimetres
// upward from the bottom-left corner of the printable area.
void PaintGagePlanPage(DrawingSurface &surface, const GagePlan &plan, int page);

// Prints the gage as one document on the target: the labels with the gage's
// Decimals, labelled ticks every LabeledTickInterval from FirstLabelOffset.
// Texts name the current discharge unit. On failure the document is aborted.
GagePrintOutcome PrintGage(PrintTarget &target, const GageDesign &gage, float slope,
                           const GagePrintSettings &settings);

// The whole gage on a single page of its own length plus the margins, the
// sheet widthMm wide, at true scale times the ratio, without frames or marks:
// a PDF file, or an SVG file when the path ends in .svg.
GagePrintOutcome PrintGageOnePiece(const QString &path, const GageDesign &gage, float slope,
                                   const GagePrintSettings &settings, double widthMm, double marginMm);

// The widest sheet a one-piece print accepts, and the longest page a PDF
// reader is sure to show (200 inches).
constexpr double MaxOnePieceWidthMm = 5000;
constexpr double LongestPdfPageMm = 5080;

// The plan PrintGage would paint on a printable area of a given size
// (millimetres), made before anything is printed: what the preview shows and
// what a print is checked by. It measures with paper's font metrics (a
// scalable font at 1200 dots per inch) and keeps them from one plan to the
// next, so a redraw stays quick.
class PaperGagePlanner
{
public:
    PaperGagePlanner();
    ~PaperGagePlanner();
    PaperGagePlanner(const PaperGagePlanner &) = delete;
    PaperGagePlanner &operator=(const PaperGagePlanner &) = delete;

    GagePlan plan(const GageDesign &gage, float slope, const GagePrintSettings &settings,
                  const QSizeF &printableMm);

private:
    struct Scratch;
    std::unique_ptr<Scratch> m_scratch;
};
