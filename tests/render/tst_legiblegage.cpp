// The printed gage as its reader meets it: the PDF rendered by poppler and
// measured. Every tick of the rating table stands at its true place, every
// labelled tick has its label beside it, labels keep white between their
// digits and nothing is inked outside the printable area.
#include "core/gagfile.h"
#include "core/ratingcomputation.h"
#include "core/ratingimport.h"
#include "render/printedgage.h"
#include "render/printtarget.h"
#include "support/pdfmeasure.h"
#include "support/testgages.h"
#include "testsupport.h"

#include "render/drawingsurface.h"

#include <QDir>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Printing is given this same margin through PaperSpec, and every Sheet position is worked out
// from it, so the two must stay equal or each expected position shifts.
constexpr double Margin = 6.35;  // PaperSpec's margin
// At 1200 dpi one pixel is 25.4 / 1200 ≈ 0.021 mm, well inside the 0.05 mm tolerance that tick
// positions are held to.
constexpr int TickDpi = 1200;
// At 400 dpi one row is about 0.0635 mm, fine enough to see the 0.5 mm white kept between labels.
constexpr int PageDpi = 400;

// The sheet's geometry, millimetres from its top-left corner, y downward.
struct Sheet
{
    // Paper size in millimetres, width then height, as given to PaperSpec.
    QSizeF size;
    double printableTop() const { return Margin; }
    double printableBottom() const { return size.height() - Margin; }
    // The lower frame line, 12 mm above the printable bottom; on A4 that is 297 − 6.35 − 12 =
    // 278.65 mm. A one-page gage has its sill here.
    double bottomEdge() const { return printableBottom() - 12; }
    // The upper frame line; on any paper 6.35 + 12 = 18.35 mm.
    double topEdge() const { return printableTop() + 12; }
    // Left reference for the alignment marks; the marks column is sampled 3 mm to its right, at
    // 12.35 mm.
    double leftEdge() const { return Margin + 3; }
    // Right end of the ticks, from which the tick column and the label column are measured
    // leftward; on A4, 210 − 6.35 − 18 = 185.65 mm.
    double spine() const { return size.width() - Margin - 8 - 10; }
    // Length of gage each further page carries; on A4, 278.65 − 18.35 − 46 = 214.3 mm.
    double pageStep() const { return bottomEdge() - topEdge() - 46; }
};

// Where distance d (metres along the gage, as printed) lies on page `page`.
double tickY(const Sheet &sheet, int pages, int page, double d)
{
    // One page: the sill sits on the lower frame line and d metres lie 1000·d mm above it, e.g. d
    // = 0.1 on A4 gives 278.65 − 100 = 178.65 mm.
    if (pages == 1)
        return sheet.bottomEdge() - 1000 * d;
    // Several pages: page k starts (k − 1)·pageStep mm up the gage and its sill is drawn 23 mm
    // above the frame. Page 2 of A4 at d = 0.3 gives 278.65 − 23 − (300 − 214.3) = 169.95 mm.
    // Results off the page are left to the caller to skip.
    const double start = (page - 1) * sheet.pageStep();
    return sheet.bottomEdge() - 23 - (1000 * d - start);
}

bool labelled(const GageDesign &gage, int tick)
{
    // Ticks are numbered from 1 and judged by the paper rule, the one the printed sheets follow.
    return TickKindOf(tick, gage.LabeledTickInterval, gage.FirstLabelOffset, TickSurface::Paper)
           == TickKind::Labelled;
}

// Rows of a grey picture, from row `from` to row `to`, that hold ink between
// columns left and right.
QList<bool> inkedRows(const QImage &image, int from, int to, int left, int right)
{
    // One flag per row from `from` to `to` inclusive, so index 0 is row `from`; rows outside the
    // picture count as blank.
    QList<bool> rows;
    // Columns are clamped into the picture, so a label box that runs past an edge is still
    // measured on the part that is shown.
    left = std::clamp(left, 0, image.width() - 1);
    right = std::clamp(right, 0, image.width() - 1);
    for (int y = from; y <= to; ++y) {
        bool ink = false;
        if (y >= 0 && y < image.height()) {
            // Each pixel is read as one byte of grey, so the picture must be 8-bit grey; a byte
            // under 128 is ink.
            const uchar *line = image.constScanLine(y);
            for (int x = left; x <= right && !ink; ++x)
                ink = line[x] < 128;
        }
        rows.append(ink);
    }
    return rows;
}

// Whether row y of a grey picture holds ink between columns left and right.
bool rowInked(const QImage &image, int y, int left, int right)
{
    // With from equal to to the list holds exactly one flag, so first() always exists.
    return inkedRows(image, y, y, left, right).first();
}

// The centres (mm from the top) of the dark runs down column x of a picture.
QList<double> runsDown(const QImage &image, int x, double dotsPerMm)
{
    // A run's centre is (first dark row + first light row) / 2, the middle of its pixel edges:
    // rows 10 to 13 give 12.0, then divided by dots per millimetre.
    QList<double> centres;
    int start = -1;
    // Stepping one row past the end closes a run that reaches the bottom of the picture.
    for (int y = 0; y <= image.height(); ++y) {
        const bool dark = y < image.height() && image.constScanLine(y)[x] < 128;
        if (dark && start < 0)
            start = y;
        if (!dark && start >= 0) {
            centres.append((start + y) / 2.0 / dotsPerMm);
            start = -1;
        }
    }
    return centres;
}

// One column of an SVG sheet, [xMm, xMm + widthMm) over its whole height,
// drawn in grey at dpi.
QImage RenderSvgColumn(const QString &svg, const QSizeF &sheetMm, int dpi, double xMm, double widthMm)
{
    // An unreadable SVG gives a null picture, which the caller rejects with isNull().
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    const double dpmm = dpi / 25.4;
    // Size is rounded up to whole pixels: a 0.2 mm column at 1200 dpi is ceil(9.45) = 10 pixels
    // wide.
    QImage image(int(std::ceil(widthMm * dpmm)), int(std::ceil(sheetMm.height() * dpmm)), QImage::Format_Grayscale8);
    // White first, so only what the SVG draws falls under the ink threshold.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole sheet, moved so that the column starts at the picture's left.
    renderer.render(&painter, QRectF(-xMm * dpmm, 0, sheetMm.width() * dpmm, sheetMm.height() * dpmm));
    // Everything of the sheet left or right of the column falls outside the picture and is clipped
    // away.
    return image;
}

} // namespace

// Each test prints into one shared temporary directory, and later data rows write over the same
// file names.
class TestLegibleGage : public QObject
{
    Q_OBJECT

private:
    // Removed with all its files when the test object is destroyed.
    QTemporaryDir m_dir;

    // Loads one of the bundled example gages over a fresh design.
    static GageDesign example(const QString &name)
    {
        GageDesign gage = NewGageDesign(1);
        const Status opened = OpenGAGFile(gage, QStringLiteral(RHEOMARK_EXAMPLES "/") + name);
        // An example that will not open ends the whole run with its message, since the gage is
        // returned by value and there is no status to hand back.
        if (!opened)
            qFatal("cannot open %s: %s", qPrintable(name), qPrintable(opened.message));
        return gage;
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        // Every test writes its PDFs and renders here, so nothing can run without it.
        QVERIFY(m_dir.isValid());
        // The PDFs are rendered and their words read by the poppler tools, so without them the run
        // stops here.
        if (!HasPoppler())
            QFAIL("pdftoppm and pdftotext (poppler-utils) are needed: run scripts/ensure-deps");
    }

    void printsLegibly_data()
    {
        QTest::addColumn<GageDesign>("gage");
        QTest::addColumn<QSizeF>("paper");
        const QSizeF a4(210, 297);
        const QSizeF letter(215.9, 279.4);
        for (const QString &name : {QStringLiteral("parshall-1ft.gag"), QStringLiteral("vnotch-90-metric.gag")}) {
            QTest::addRow("%s on A4", qPrintable(name)) << example(name) << a4;
            QTest::addRow("%s on Letter", qPrintable(name)) << example(name) << letter;
        }

        // Every tick is labelled and printed with no decimals, so labels stand as close together
        // as the tick spacing allows.
        GageDesign everyTick = EquationGage(0.0138f, 2.5f, 1, 30, 1, QStringLiteral("cm"), QStringLiteral("L/s"));
        everyTick.LabeledTickInterval = 1;
        everyTick.Decimals = 0;
        QTest::newRow("90° V-notch, a label on every tick") << everyTick << a4;

        // A tenth-unit step between ticks with every tenth labelled, counted from the first tick.
        GageDesign tenth = EquationGage(4, 1.522f, 0.2f, 16, 0.1f, QStringLiteral("ft"), QStringLiteral("cfs"));
        tenth.LabeledTickInterval = 10;
        tenth.FirstLabelOffset = 0;
        QTest::newRow("1-ft Parshall 0.2-16 cfs, every 10th tick from 0.2") << tenth << letter;

        // A slope and large text, so the labels are tall compared with the spacing of the marks.
        GageDesign sloped = EquationGage(4, 1.522f, 0.5f, 20, 1, QStringLiteral("ft"), QStringLiteral("cfs"));
        sloped.TextSize = 3;
        sloped.SlopeChoice = 1;
        sloped.Z = 2;
        sloped.LabeledTickInterval = 2;
        sloped.FirstLabelOffset = 0;
        sloped.Decimals = 1;
        QTest::newRow("text size 3 on a 2:1 slope") << sloped << letter;

        // A short centimetre gage labelled on every fifth tick.
        GageDesign shortGage = EquationGage(1, 1.5f, 1, 89, 1, QStringLiteral("cm"), QStringLiteral("L/s"));
        shortGage.LabeledTickInterval = 5;
        shortGage.FirstLabelOffset = 0;
        shortGage.Decimals = 0;
        QTest::newRow("0.2 m gage in cm, every 5th tick") << shortGage << a4;
    }

    void printsLegibly()
    {
        QFETCH(GageDesign, gage);
        QFETCH(QSizeF, paper);
        // The gage gets a file name inside the temporary directory before printing.
        gage.Filename = m_dir.filePath(QStringLiteral("legible.gag"));
        const QString pdf = m_dir.filePath(QStringLiteral("legible.pdf"));
        PdfFileTarget target(pdf, PaperSpec{paper, Margin});
        // PrintGage writes the PDF; its outcome gives the page count and the tick and label sizes
        // that were used, against which the sheet is measured.
        const GagePrintOutcome outcome = PrintGage(target, gage, GageSlope(gage), GagePrintSettings());
        QVERIFY2(outcome.status.ok, qPrintable(outcome.status.message));
        QCOMPARE(PdfPageCount(pdf), outcome.pages);

        // The same ticks are built on their own, as the places the printout must show.
        GageTicks ticks;
        QVERIFY(BuildGageTicks(gage, GageSlope(gage), 1, ticks).ok);
        const Sheet sheet{paper};
        const int pages = outcome.pages;
        const TickSizes &sizes = outcome.labels.sizes;
        // Labels end 5 mm left of the major ticks' left ends; PDF words are matched to this edge.
        const double labelRight = sheet.spine() - sizes.MajorTickLength - 5;
        // The tick column is sampled between MajorTickWidth + 0.35 and + 0.55 mm from the spine;
        // this keeps minor ticks long enough to cross it with room to spare.
        QVERIFY(sizes.MinorTickLength > sizes.MajorTickWidth + 0.6);

        // Flags gather over all pages, since a tick may stand on one page only or on the overlap
        // of two; they are checked after the last page.
        QList<bool> tickFound(ticks.size(), false);
        QList<bool> labelFound(ticks.size(), false);
        for (int page = 1; page <= pages; ++page) {
            const QString where = QStringLiteral("page %1").arg(page);
            // Only gages of several pages are framed, which matches the 23 mm sill offset in
            // tickY.
            const bool framed = pages > 1;
            const double sill = pages == 1 ? sheet.bottomEdge() : sheet.bottomEdge() - 23;
            // A tick this close to a frame line merges with it into one dark run, so its centre
            // cannot be measured.
            const auto nearFrame = [&](double y, double reach) {
                return framed && (std::fabs(y - sheet.topEdge()) < reach || std::fabs(y - sheet.bottomEdge()) < reach);
            };
            // On page 1 the baseline fills [sill − 2, sill] mm, and a tick within reach of it
            // merges into it too.
            const auto onBaseline = [&](double y, double reach) {
                return page == 1 && y > sill - 2 - reach && y < sill + reach;
            };

            // Ticks: a column just left of the rule crosses every one of them.
            const QImage column = RenderPdfStrip(pdf, page, TickDpi, m_dir.filePath(QStringLiteral("column")),
                                                 sheet.spine() - sizes.MajorTickWidth - 0.35, 0.2);
            // Null when poppler fails to render.
            QVERIFY(!column.isNull());
            const QList<Stripe> stripes = StripesDown(column, TickDpi / 25.4);
            for (int i = 1; i <= ticks.size(); ++i) {
                const double y = tickY(sheet, pages, page, ticks[i - 1].Distance);
                // Half the major tick's width plus half a millimetre is how near a frame or the
                // baseline a tick may come before it is skipped.
                const double reach = sizes.MajorTickWidth / 2 + 0.5;
                if (y < sheet.topEdge() || y > sheet.bottomEdge() || nearFrame(y, reach) || onBaseline(y, reach))
                    continue;
                // The dark run whose centre lies nearest the expected place, whether or not it is
                // this tick's own.
                const auto nearest = std::min_element(stripes.begin(), stripes.end(), [y](const Stripe &a, const Stripe &b) {
                    return std::fabs(a.centreMm - y) < std::fabs(b.centreMm - y);
                });
                // 0.05 mm is about 2.4 pixels at 1200 dpi; with no runs at all the message shows
                // −1.
                QVERIFY2(nearest != stripes.end() && std::fabs(nearest->centreMm - y) <= 0.05,
                         qPrintable(QStringLiteral("%1: tick %2 expected at %3 mm, nearest ink at %4 mm")
                                        .arg(where).arg(i).arg(y).arg(nearest == stripes.end() ? -1 : nearest->centreMm)));
                tickFound[i - 1] = true;
            }

            // Labels: right-aligned 5 mm left of their ticks, each beside its own.
            QList<PdfWord> labels;
            // Only words whose right edge lies within 0.5 mm of the label edge count as labels;
            // notes and the unit label are left out.
            for (const PdfWord &word : PdfPageWords(pdf, page)) {
                if (std::fabs(word.boxMm.right() - labelRight) < 0.5)
                    labels.append(word);
            }
            // A labelled tick is found when the label nearest it reads exactly its text and its
            // centre lies within one word height of the tick.
            for (int i = 1; i <= ticks.size(); ++i) {
                if (!labelled(gage, i))
                    continue;
                const double y = tickY(sheet, pages, page, ticks[i - 1].Distance);
                const PdfWord *closest = nullptr;
                for (const PdfWord &word : labels) {
                    if (!closest || std::fabs(word.boxMm.center().y() - y) < std::fabs(closest->boxMm.center().y() - y))
                        closest = &word;
                }
                if (closest && closest->text == ticks[i - 1].Label
                    && std::fabs(closest->boxMm.center().y() - y) <= closest->boxMm.height())
                    labelFound[i - 1] = true;
            }

            // White between labels: the rows of ink across the labels' columns,
            // from the top of the page (or below the unit label) down to the
            // baseline's note (or the frame).
            QVERIFY(outcome.labels.digitHeight > 0);
            // The whole page at 400 dpi serves both the margin check and the white between labels.
            const QImage image = RenderPdfPage(pdf, page, PageDpi, m_dir.filePath(QStringLiteral("page")));
            QVERIFY(!image.isNull());
            const double dpmm = PageDpi / 25.4;
            // Millimetres to the nearest pixel index; used for columns as well as rows.
            const auto row = [dpmm](double mm) { return int(std::lround(mm * dpmm)); };

            // Nothing outside the printable area.
            for (int y = 0; y < image.height(); ++y) {
                const uchar *line = image.constScanLine(y);
                const bool outsideRow = y < row(Margin) - 1 || y > row(sheet.printableBottom()) + 1;
                for (int x = 0; x < image.width(); ++x) {
                    const bool outside = outsideRow || x < row(Margin) - 1 || x > row(paper.width() - Margin) + 1;
                    if (outside && line[x] < 200)
                        QFAIL(qPrintable(QStringLiteral("%1: ink outside the printable area at %2, %3 mm")
                                             .arg(where).arg(x / dpmm).arg(y / dpmm)));
                }
            }
            // A page without labels has no label column to check for white.
            if (labels.isEmpty())
                continue;
            // The upper frame line is left 0.3 mm out; where the flow unit label ends at the
            // spine, the rows start at its top instead.
            double top = framed ? sheet.topEdge() + 0.3 : sheet.printableTop();
            for (const PdfWord &word : PdfPageWords(pdf, page)) {
                if (word.text == GageFlowUnitLabel(gage.Qunits)
                    && std::fabs(word.boxMm.right() - sheet.spine()) < 0.5)
                    top = std::max(top, word.boxMm.top());
            }
            // Page 1 stops 6 mm above the sill, short of the note under the baseline; other pages
            // stop 0.3 mm above the lower frame line.
            const double bottom = page == 1 ? sill - 6 : sheet.bottomEdge() - 0.3;
            // The leftmost label start, so the widest label is covered across its whole width.
            double left = labels.first().boxMm.left();
            for (const PdfWord &word : labels)
                left = std::min(left, word.boxMm.left());
            const int from = row(top);
            // Row indices in `inked` count from `from`, and so do the runs built from them.
            const QList<bool> inked = inkedRows(image, from, row(bottom), row(left), row(labelRight));
            // Runs of inked rows, and which label each holds.
            QList<std::pair<int, int>> runs;
            // Runs of back-to-back inked rows; a gap of even one blank row starts a new run.
            for (int y = 0; y < inked.size(); ++y) {
                if (!inked[y])
                    continue;
                if (!runs.isEmpty() && runs.last().second == y - 1)
                    runs.last().second = y;
                else
                    runs.append({y, y});
            }
            for (qsizetype r = 1; r < runs.size(); ++r) {
                // Blank rows between two runs, in millimetres: runs ending at 100 and starting at
                // 108 leave 7 rows, about 0.445 mm at 400 dpi.
                const double white = (runs[r].first - runs[r - 1].second - 1) / dpmm;
                // One row of slack for rounding, so about 0.437 mm is enough.
                QVERIFY2(white >= 0.5 - 1 / dpmm,
                         qPrintable(QStringLiteral("%1: only %2 mm of white between labels at %3 mm")
                                        .arg(where).arg(white).arg((from + runs[r].first) / dpmm)));
            }
            // Run index taken by each label so far; two labels in one run are glyphs touching
            // across the gap.
            QList<qsizetype> runOfLabel;
            for (const PdfWord &word : labels) {
                // The label's centre row, as an index into `inked`.
                const int centre = row(word.boxMm.center().y()) - from;
                if (centre < 0 || centre >= inked.size())
                    continue;  // a label beyond the rows measured
                qsizetype found = -1;
                for (qsizetype r = 0; r < runs.size(); ++r) {
                    if (runs[r].first <= centre && centre <= runs[r].second)
                        found = r;
                }
                // A label whose centre falls in no run has no ink there, or its ink is split
                // around its middle.
                QVERIFY2(found >= 0, qPrintable(QStringLiteral("%1: label %2 has no ink").arg(where, word.text)));
                QVERIFY2(!runOfLabel.contains(found),
                         qPrintable(QStringLiteral("%1: label %2 runs into another").arg(where, word.text)));
                runOfLabel.append(found);
            }
        }

        // Across all pages each tick must have been seen once, and each labelled tick with its own
        // label.
        for (int i = 1; i <= ticks.size(); ++i) {
            QVERIFY2(tickFound[i - 1], qPrintable(QStringLiteral("tick %1 (%2) is missing").arg(i).arg(ticks[i - 1].Label)));
            if (labelled(gage, i))
                QVERIFY2(labelFound[i - 1], qPrintable(QStringLiteral("tick %1 has no label %2 beside it")
                                                           .arg(i).arg(ticks[i - 1].Label)));
        }
    }

    void ticksStandApart_data()
    {
        QTest::addColumn<int>("labelEvery");
        QTest::newRow("growing steps, every 10th labelled") << 10;
        QTest::newRow("growing steps, a label on every tick") << 1;
    }

    // A measured table whose steps grow upward (3, 7.5, 13.25, 21 … mm): every
    // tick prints as a bar of its own at its true head, with white paper
    // between neighbours and between the first tick and the baseline.
    void ticksStandApart()
    {
        QFETCH(int, labelEvery);
        GageDesign gage = NewGageDesign(1);
        // A measured table from the test data, whose steps grow upward.
        gage.hQDataFile = QStringLiteral(RHEOMARK_TEST_DATA "/growing-steps.txt");
        const Status loaded = LoadRatingTextFile(gage);
        QVERIFY2(loaded.ok, qPrintable(loaded.message));
        gage.LabeledTickInterval = qint16(labelEvery);
        gage.FirstLabelOffset = 0;
        gage.Filename = m_dir.filePath(QStringLiteral("growing.gag"));
        const QString pdf = m_dir.filePath(QStringLiteral("growing.pdf"));
        const QSizeF a4(210, 297);
        PdfFileTarget target(pdf, PaperSpec{a4, Margin});
        const GagePrintOutcome outcome = PrintGage(target, gage, GageSlope(gage), GagePrintSettings());
        QVERIFY2(outcome.status.ok, qPrintable(outcome.status.message));
        // The whole table fits one A4 page, so tickY's one-page rule applies.
        QCOMPARE(outcome.pages, 1);

        GageTicks ticks;
        QVERIFY(BuildGageTicks(gage, 0, 1, ticks).ok);
        // Eleven ticks, one per table row.
        QCOMPARE(ticks.size(), 11);
        const Sheet sheet{a4};
        const TickSizes &sizes = outcome.labels.sizes;
        const QImage column = RenderPdfStrip(pdf, 1, TickDpi, m_dir.filePath(QStringLiteral("growing")),
                                             sheet.spine() - sizes.MajorTickWidth - 0.35, 0.2);
        QVERIFY(!column.isNull());
        // The bars from just above the top tick down to the sill: the ticks,
        // from the top, and the baseline last.
        const double topTick = tickY(sheet, 1, 1, ticks.last().Distance);
        // From 3 mm above the top tick to just past the lower frame line: the eleven ticks and the
        // baseline, top first.
        QList<Stripe> bars;
        for (const Stripe &stripe : StripesDown(column, TickDpi / 25.4)) {
            if (stripe.centreMm > topTick - 3 && stripe.centreMm < sheet.bottomEdge() + 0.5)
                bars << stripe;
        }
        // One bar more than there are ticks; ticks that ran together would give fewer.
        QCOMPARE(bars.size(), ticks.size() + 1);
        // The baseline is 2 mm thick and fills [bottomEdge − 2, bottomEdge], so its centre lies 1
        // mm above the frame line.
        QVERIFY(std::fabs(bars.last().centreMm - (sheet.bottomEdge() - 1)) <= 0.05);
        QVERIFY(std::fabs(bars.last().thicknessMm - 2) <= 0.05);
        for (int i = 1; i <= ticks.size(); ++i) {
            // Bars run top down and ticks bottom up: tick 1 is bars[10], right above the baseline
            // at bars[11].
            const Stripe &bar = bars[ticks.size() - i];
            const double y = tickY(sheet, 1, 1, ticks[i - 1].Distance);
            QVERIFY2(std::fabs(bar.centreMm - y) <= 0.05,
                     qPrintable(QStringLiteral("tick %1 expected at %2 mm, printed at %3 mm").arg(i).arg(y).arg(bar.centreMm)));
            // White below it, down to the tick below or the baseline.
            const Stripe &below = bars[ticks.size() - i + 1];
            // Centre-to-centre distance to the bar below, in millimetres with y downward.
            const double spacing = below.centreMm - bar.centreMm;
            // From this bar's lower edge to the next bar's upper edge.
            const double white = (below.centreMm - below.thicknessMm / 2) - (bar.centreMm + bar.thicknessMm / 2);
            // A third of the spacing, at most 0.3 mm; for tick 1 the spacing is taken to the
            // baseline's top at bottomEdge − 2. A 3 mm step needs 0.3 mm, a 0.6 mm step only 0.2
            // mm.
            const double needed = std::min(0.3, (i == 1 ? sheet.bottomEdge() - 2 - y : spacing) / 3);
            // 0.03 mm is allowed for the rendering's rounding.
            QVERIFY2(white >= needed - 0.03,
                     qPrintable(QStringLiteral("tick %1: %2 mm of white below it").arg(i).arg(white)));
        }
    }

    void joinedStripOnPaper_data()
    {
        QTest::addColumn<GageDesign>("gage");
        QTest::addColumn<QSizeF>("paper");
        const QSizeF letter(215.9, 279.4);
        // A slope with large text, so labels are tall and some stand near a page join.
        GageDesign sloped = EquationGage(4, 1.522f, 0.5f, 20, 1, QStringLiteral("ft"), QStringLiteral("cfs"));
        sloped.TextSize = 3;
        sloped.SlopeChoice = 1;
        sloped.Z = 2;
        sloped.LabeledTickInterval = 2;
        sloped.FirstLabelOffset = 0;
        sloped.Decimals = 1;
        QTest::newRow("text size 3 on a 2:1 slope") << sloped << letter;
        // Many ticks with every tenth labelled, reaching across several Letter pages.
        GageDesign tenth = EquationGage(4, 1.522f, 0.2f, 16, 0.1f, QStringLiteral("ft"), QStringLiteral("cfs"));
        tenth.LabeledTickInterval = 10;
        tenth.FirstLabelOffset = 0;
        QTest::newRow("1-ft Parshall every 10th tick from 0.2") << tenth << letter;
    }

    // The printed pages, rendered and laid over each other at their marks,
    // then trimmed just above the upper page's bottom frame line, on the
    // marks, or just below the lower page's top frame line: every label shows
    // whole and once, with white above and below it.
    void joinedStripOnPaper()
    {
        QFETCH(GageDesign, gage);
        QFETCH(QSizeF, paper);
        gage.Filename = m_dir.filePath(QStringLiteral("joined.gag"));
        const QString pdf = m_dir.filePath(QStringLiteral("joined.pdf"));
        PdfFileTarget target(pdf, PaperSpec{paper, Margin});
        const GagePrintOutcome outcome = PrintGage(target, gage, GageSlope(gage), GagePrintSettings());
        QVERIFY2(outcome.status.ok, qPrintable(outcome.status.message));

        // Where the labels are meant to be, in strip positions.
        QImage scratch(1, 1, QImage::Format_Mono);
        // 47 244 dots a metre is 47.244 dots a millimetre, or 1200 dpi; the one-pixel picture only
        // gives the painter a resolution for font metrics.
        scratch.setDotsPerMeterX(47244);
        scratch.setDotsPerMeterY(47244);
        QPainter scratchPainter(&scratch);
        const QSizeF printable(paper.width() - 2 * Margin, paper.height() - 2 * Margin);
        // The surface covers the printable area at that resolution, so the planned label boxes
        // come from the same text measures as the print.
        DrawingSurface measuring(scratchPainter, QRectF(0, 0, printable.width() * 47.244, printable.height() * 47.244),
                                 47.244, 47.244);
        measuring.setMillimetresUp();
        // The plan gives each label's ink box and the strip positions at which the pages join.
        const GagePlan plan = PlanPrintedGage(measuring, gage, GageSlope(gage), GagePrintSettings(), printable);
        // A single unframed page would have no marks or joins to lay pages over.
        QVERIFY(plan.framed);
        QCOMPARE(outcome.pages, plan.pageCount());

        // 200 dpi, about 7.87 pixels a millimetre.
        const int dpi = 200;
        const double dpmm = dpi / 25.4;
        const Sheet sheet{paper};
        QList<QImage> pages;
        // Each page's bottom alignment mark is where its picture is pinned to the strip.
        QList<double> bottomMark;  // sheet mm from the top
        for (int k = 1; k <= plan.pageCount(); ++k) {
            pages.append(RenderPdfPage(pdf, k, dpi, m_dir.filePath(QStringLiteral("joined-page"))));
            QVERIFY(!pages.last().isNull());
            // The column at 12.35 mm crosses the upper frame line, both marks and the lower frame
            // line, top to bottom.
            const QList<double> marks = runsDown(pages.last(), int(std::lround((sheet.leftEdge() + 3) * dpmm)), dpmm);
            QCOMPARE(marks.size(), 4);  // frame top, top mark, bottom mark, frame bottom
            // The two marks stand one page step apart, to 0.1 mm.
            QVERIFY(std::fabs(marks.at(2) - marks.at(1) - plan.pageStepMm) < 0.1);
            bottomMark.append(marks.at(2));
        }

        // The last page has no upper join; it shows everything above the final switch point.
        const double inf = std::numeric_limits<double>::infinity();
        // Each trim moves every switch between pages to 0.2 mm inside either half of the overlap,
        // or onto the join itself.
        for (const double trim : {-PageOverlapMm / 2 + 0.2, 0.0, PageOverlapMm / 2 - 0.2}) {
            // The page that shows strip position d, and the picture row there.
            const auto pageAt = [&](double d) {
                for (int k = 1; k <= plan.pageCount(); ++k) {
                    const double high = k == plan.pageCount() ? inf : plan.joinAt(k) + trim;
                    if (d < high)
                        return k;
                }
                return plan.pageCount();
            };
            const auto inked = [&](double d, const PlanRect &ink) {
                const int k = pageAt(d);
                // joinAt(k − 1) is pinned to page k's bottom mark; a position higher up the strip
                // lies that many millimetres above it, so the row is smaller since y runs
                // downward.
                const double row = bottomMark.at(k - 1) - (d - plan.joinAt(k - 1));
                // Plan x is measured from the printable left, so the margin is added to reach
                // sheet columns.
                return rowInked(pages.at(k - 1), int(std::lround(row * dpmm)), int(std::lround((ink.left + Margin) * dpmm)),
                                int(std::lround((ink.right + Margin) * dpmm)));
            };
            // Labels repeated on two pages are checked once, by their first listing.
            QSet<int> checked;
            for (const GagePlanPage &page : plan.pages) {
                for (const PlanText &text : page.texts) {
                    if (text.role != PlanTextRole::Label || checked.contains(text.tick))
                        continue;
                    checked.insert(text.tick);
                    // The ink box's edges as strip positions, the same for whichever page shows
                    // them.
                    const double bottom = page.stripOf(text.ink.bottom);
                    const double top = page.stripOf(text.ink.top);
                    const QString what = QStringLiteral("trim %1 mm from the marks: label %2").arg(trim).arg(text.text);
                    // Half a pixel of anti-aliasing and the rounding of rows
                    // blur the edges by up to a quarter millimetre.
                    for (double d = bottom + 0.3; d <= top - 0.3; d += 0.5 / dpmm)
                        QVERIFY2(inked(d, text.ink), qPrintable(what + QStringLiteral(" lacks ink at %1 mm").arg(d)));
                    // Just outside the box, 0.35 and 0.45 mm off, must be blank: the white above
                    // and below each label.
                    for (const double d : {bottom - 0.45, bottom - 0.35, top + 0.35, top + 0.45})
                        QVERIFY2(!inked(d, text.ink), qPrintable(what + QStringLiteral(" has ink beyond it at %1 mm").arg(d)));
                }
            }
            // The labels checked must be all the labelled ticks, so none is missing from the plan.
            int labelled = 0;
            for (int i = 1; i <= plan.ticks.size(); ++i)
                labelled += TickKindOf(i, gage.LabeledTickInterval, gage.FirstLabelOffset, TickSurface::Paper) == TickKind::Labelled;
            QCOMPARE(checked.size(), labelled);
        }
    }

    void onePiece_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("PDF") << "pdf";
        QTest::newRow("SVG") << "svg";
    }

    // A 3 m gage in one piece: one page of its own length, every tick within
    // 0.05 mm of its place over the whole length.
    void onePiece()
    {
        QFETCH(QString, format);
        // 3 m with a tick each centimetre: 300 ticks, 10 mm apart.
        const GageDesign gage = EvenGage(0.01, 3);
        const QString file = m_dir.filePath(QStringLiteral("onepiece.") + format);
        const double width = 120;
        // One sheet 120 mm wide, as tall as the gage needs.
        const GagePrintOutcome outcome = PrintGageOnePiece(file, gage, 0, GagePrintSettings(), width, Margin);
        QVERIFY2(outcome.status.ok, qPrintable(outcome.status.message));
        QCOMPARE(outcome.pages, 1);
        QCOMPARE(outcome.sheetMm.width(), width);
        // At least the gage's 3000 mm plus both margins and the 12 mm under the frame.
        QVERIFY(outcome.sheetMm.height() > 3000 + 2 * Margin + 12);

        // A column just left of the rule (3 mm thick) crosses every tick and the baseline.
        const double spine = width - Margin - 8 - 10;
        // The spine is 120 − 6.35 − 18 = 95.65 mm; the column at 91.65 mm lies left of the 3 mm
        // rule and inside the ticks.
        const double column = spine - 3 - 1;
        const int dpi = 1200;
        QImage strip;
        if (format == QLatin1String("pdf")) {
            QCOMPARE(PdfPageCount(file), 1);
            strip = RenderPdfStrip(file, 1, dpi, m_dir.filePath(QStringLiteral("onepiece-column")), column, 0.2);
        } else {
            // The SVG must be a single file of that name, not split into numbered pages.
            QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("onepiece*.svg")}), QStringList{"onepiece.svg"});
            strip = RenderSvgColumn(file, outcome.sheetMm, dpi, column, 0.2);
        }
        QVERIFY(!strip.isNull());
        // From the bottom: the 2 mm baseline, then the ticks upward (and
        // the notes, which the column crosses too).
        QList<Stripe> stripes = StripesDown(strip, dpi / 25.4);
        // Bottom first, so the baseline leads and ticks follow upward.
        std::reverse(stripes.begin(), stripes.end());
        // The baseline and 300 ticks at least; notes add more runs.
        QVERIFY(stripes.size() >= 301);
        QVERIFY2(std::fabs(stripes.first().thicknessMm - 2.0) < 0.05, qPrintable(QString::number(stripes.first().thicknessMm)));
        // The baseline's lower edge, taken as the sill; tick i is expected 10·i mm above it, so
        // tick 300 stands 3000 mm up.
        const double sill = stripes.first().centreMm + stripes.first().thicknessMm / 2;
        for (int i = 1; i <= 300; ++i) {
            const double expected = sill - 10.0 * i;
            // With at least 301 runs there is always a nearest one to compare.
            const auto nearest = std::min_element(stripes.begin(), stripes.end(), [expected](const Stripe &a, const Stripe &b) {
                return std::fabs(a.centreMm - expected) < std::fabs(b.centreMm - expected);
            });
            QVERIFY2(std::fabs(nearest->centreMm - expected) <= 0.05,
                     qPrintable(QStringLiteral("tick %1 at %2 mm, expected %3 mm").arg(i).arg(sill - nearest->centreMm).arg(10.0 * i)));
        }
    }
};

// Builds main, which runs each private slot in turn, each data row in turn.
QTEST_MAIN(TestLegibleGage)
#include "tst_legiblegage.moc"
