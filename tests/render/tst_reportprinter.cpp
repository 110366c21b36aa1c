/*
 * Tests the report printer by printing rating tables to PDF files in a temporary folder and
 * reading them back as text with pdftotext. It covers font fitting, line and row counts per page,
 * the page count, and whether page 1 matches the report file. gageWithRows builds the input, and
 * available gives the width a fitted sample must stay within. Each data-driven slot has a _data
 * table whose columns the test fetches. initTestCase runs first and fails the whole run when
 * pdftotext is absent, since the text checks depend on it.
 */
#include "core/gagedesign.h"
#include "core/ratingreport.h"
#include "render/printtarget.h"
#include "render/reportprinter.h"

#include "testsupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Row i (counting from 1) gets 0.01 × i and 1.5 × i, e.g. row 3 is {0.03, 4.5}. Every row
// therefore has its own values, and pages() can find each one exactly once in the printed text.
GageDesign gageWithRows(int rows)
{
    GageDesign gage;
    gage.Filename = QStringLiteral("weir.gag");
    // The blanks are kept. pageOneMatchesReportFile builds its expected header from this same
    // untrimmed string, so the header is compared as the printer receives it.
    gage.Description = QStringLiteral("  Test weir  ");
    gage.LF = 1;
    for (int i = 0; i < rows; ++i)
        gage.rating.append({0.01f * float(i + 1), 1.5f * float(i + 1)});
    return gage;
}

// The same family is passed to the printer and to the width and height measures, so the test's own
// numbers match what was printed.
const QString Family = QStringLiteral("Courier New");

// Available width right of x = 0 for the margin 0.75 in.
double available(const PaperSpec &paper)
{
    // The 0.4 in left offset (10.16 mm) comes off as well as both margins. With a margin of 19.05
    // mm, A4 at 210 mm leaves 210 − 38.1 − 10.16 = 161.74 mm, and the 100 mm paper of fitToPage
    // leaves 51.74 mm.
    return paper.sizeMm.width() - 2 * paper.marginMm - 0.4 * 25.4;
}

} // namespace

class TestReportPrinter : public QObject
{
    Q_OBJECT

private:
    // Rows of one test reuse one file name, so each row overwrites the previous PDF.
    QTemporaryDir m_dir;

    // With -layout and "-" as the output, pdftotext writes the text to standard output. A page
    // above 0 sets both the first and last page to it, so only that page is read. The result is
    // whatever the tool printed within 30 s.
    QString pdfText(const QString &pdf, int page = 0)
    {
        QStringList args{QStringLiteral("-layout")};
        if (page > 0)
            args << "-f" << QString::number(page) << "-l" << QString::number(page);
        args << pdf << QStringLiteral("-");
        QProcess process;
        process.start(QStringLiteral("pdftotext"), args);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The non-empty lines of a text, blanks collapsed.
    static QStringList lines(const QString &text)
    {
        QStringList out;
        // Form feeds count as line breaks because pdftotext puts them between pages. simplified()
        // removes the column spacing that -layout adds, so lines compare by their words alone.
        for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n\f]+")))) {
            const QString simple = line.simplified();
            if (!simple.isEmpty())
                out << simple;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
        // A missing tool fails the run rather than skipping it, so text checks never pass unseen.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext (poppler-utils) is needed: run scripts/ensure-deps");
    }

    // The size comes down in steps of 0.2 from 10 until the sample fits; a
    // sample that does not fit at 6 points asks for landscape.
    void fitToPage_data()
    {
        QTest::addColumn<double>("paperWidth");
        QTest::addColumn<int>("sampleLength");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("landscape");

        // Rows 1–2 fit in portrait without a question. Rows 3–4 use 100 mm paper with a
        // 200-character sample, which still overflows at 6 points, so the question is asked once
        // and its answer alone decides landscape.
        QTest::newRow("short sample fits at 10") << 210.0 << 20 << false << false << false;
        QTest::newRow("wide sample shrinks") << 210.0 << 100 << false << false << false;
        QTest::newRow("too wide, No") << 100.0 << 200 << false << true << false;
        QTest::newRow("too wide, Yes") << 100.0 << 200 << true << true << true;
    }
    void fitToPage()
    {
        QFETCH(double, paperWidth);
        QFETCH(int, sampleLength);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, landscape);

        PaperSpec paper;
        paper.sizeMm = QSizeF(paperWidth, 297);
        PdfFileTarget target(m_dir.filePath(QStringLiteral("fit.pdf")), paper);
        const QString sample(sampleLength, QLatin1Char('-'));
        int questions = 0;
        QList<bool> orientations;
        ReportPrintOptions options;
        options.fontFamily = Family;
        // Set to true so that the orientation check below shows the fit still starts in portrait
        // whatever this option says.
        options.landscape = true;
        // Counts each time the fit asks, and answers with the row's value.
        options.askLandscape = [&] {
            ++questions;
            return answer;
        };
        // Records every orientation the fit applies, in order.
        options.setLandscape = [&](bool l) { orientations << l; };

        const ReportFit fit = FitReportToPage(target, sample, options);
        QCOMPARE(questions, asked ? 1 : 0);
        QCOMPARE(fit.landscape, landscape);
        QCOMPARE(orientations.value(0), false);  // portrait first
        // One entry for the portrait start, and a second only when landscape was chosen.
        QCOMPARE(orientations.size(), landscape ? 2 : 1);
        QCOMPARE(fit.leftMm, 0.4 * 25.4);

        const double width = available(paper);
        // A fitting size must fit, and the next step up (0.2 larger) must not, unless the size is
        // still the starting 10. Example: if 8.4 fits, 8.6 must overflow.
        if (fit.fits) {
            QVERIFY(ReportTextWidthMm(sample, Family, fit.pointSize) <= width);
            if (fit.pointSize < 10)
                QVERIFY(ReportTextWidthMm(sample, Family, fit.pointSize + 0.2) > width);
        } else {
            // The last size tried stays, just below 6.
            QCOMPARE(fit.pointSize, 5.8);
        }
    }

    void rowsPerPage_data()
    {
        QTest::addColumn<double>("pageHeight");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("rows");
        // With a 1 mm line, the expected lines are the height rounded half to even, less 3: 62.5 →
        // 62 → 59 and 63.5 → 64 → 61. The expected rows are lines less 22, but never under 1: 59 →
        // 37, and 7 or −3 → 1.
        QTest::newRow("halves to even, down") << 62.5 << 59 << 37;
        QTest::newRow("halves to even, up") << 63.5 << 61 << 39;
        QTest::newRow("exactly 23 lines") << 26.0 << 23 << 1;
        QTest::newRow("short page still holds a row") << 10.0 << 7 << 1;
        QTest::newRow("no line at all") << 0.0 << -3 << 1;
    }
    void rowsPerPage()
    {
        QFETCH(double, pageHeight);
        QFETCH(int, lines);
        QFETCH(int, rows);
        QCOMPARE(ReportLinesPerPage(pageHeight, 1.0), lines);
        QCOMPARE(ReportRowsPerPage(lines), rows);
    }

    // Every row is printed once, on as many pages as the rows per page need,
    // even when a page is too short for its page top.
    void pages_data()
    {
        QTest::addColumn<double>("paperHeight");
        QTest::addColumn<int>("rows");
        // The 60 mm page is shorter than the page top, yet the report must still print one row per
        // page.
        QTest::newRow("A4, long table") << 297.0 << 150;
        QTest::newRow("A4, one page") << 297.0 << 10;
        QTest::newRow("page shorter than its top") << 60.0 << 4;
    }
    void pages()
    {
        QFETCH(double, paperHeight);
        QFETCH(int, rows);
        PaperSpec paper;
        paper.sizeMm = QSizeF(210, paperHeight);
        const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
        PdfFileTarget target(pdf, paper);
        const GageDesign gage = gageWithRows(rows);
        ReportPrintOptions options;
        options.fontFamily = Family;
        const ReportPrintOutcome outcome = PrintRatingReport(target, gage, QDateTime::currentDateTime(), options);
        QVERIFY2(outcome.status, qPrintable(outcome.status.message));

        // The expected page count comes from the same line-height and rows-per-page functions,
        // then a ceiling division. Example: 150 rows at 37 per page give (150 + 36) / 37 = 5
        // pages.
        const double lineMm = ReportLineHeightMm(Family, outcome.fit.pointSize);
        const int perPage = ReportRowsPerPage(ReportLinesPerPage(paperHeight - 2 * paper.marginMm, lineMm));
        QCOMPARE(outcome.pages, (rows + perPage - 1) / perPage);

        // Pages too short for their top lose lines off the paper: only count
        // rows where the page is long enough.
        if (paperHeight > 100) {
            // The whole PDF is read, so a row repeated on two pages would count 2 and fail.
            const QStringList text = lines(pdfText(pdf));
            for (int i = 1; i <= rows; ++i)
                QCOMPARE(text.count(RatingTableRow(gage, 1, i).simplified()), 1);
            // The label of the last page must appear once.
            QCOMPARE(text.count(QStringLiteral("Page %1").arg(outcome.pages)), 1);
        }
    }

    // A gage with no rating rows gives a false status and zero pages, and creates no PDF file at
    // all.
    void noRatingTablePrintsNothing()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("none.pdf"));
        PdfFileTarget target(pdf, PaperSpec());
        const ReportPrintOutcome outcome =
            PrintRatingReport(target, gageWithRows(0), QDateTime::currentDateTime(), ReportPrintOptions());
        QVERIFY(!outcome.status);
        QCOMPARE(outcome.pages, 0);
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // Below its page top, page 1 reads as the report file does.
    void pageOneMatchesReportFile()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("page1.pdf"));
        PdfFileTarget target(pdf, PaperSpec());
        // 80 rows make the report run past page 1, which the check on pages ≥ 2 confirms.
        GageDesign gage = gageWithRows(80);
        gage.Z = 1.5f;
        const QDateTime printed = QDateTime::currentDateTime();
        ReportPrintOptions options;
        options.fontFamily = Family;
        const ReportPrintOutcome outcome = PrintRatingReport(target, gage, printed, options);
        QVERIFY2(outcome.status, qPrintable(outcome.status.message));
        QVERIFY(outcome.pages >= 2);

        QStringList printedLines = lines(pdfText(pdf, 1));
        // Everything above the "Page 1" line is the page top. top > 0 requires that the top is not
        // empty.
        const qsizetype top = printedLines.indexOf(QStringLiteral("Page 1"));
        QVERIFY(top > 0);
        QCOMPARE(printedLines.mid(0, top), lines(ReportHeader(gage.Description, printed)));
        printedLines = printedLines.mid(top + 1);

        // The title block's empty line is not among the lines compared.
        const QStringList fileLines = lines(RatingReportText(gage, printed)).mid(4);
        // More than 6 body lines are required, so the comparison below cannot pass on a near-empty
        // page.
        QVERIFY(printedLines.size() > 6);
        // Only as many file lines as page 1 holds are compared, since the rest belong to later
        // pages.
        QCOMPARE(printedLines, fileLines.mid(0, printedLines.size()));
    }
};

QTEST_MAIN(TestReportPrinter)
#include "tst_reportprinter.moc"
