#include "core/gagfile.h"
#include "core/numberformat.h"
#include "render/printedgage.h"
#include "render/printtarget.h"
#include "support/pdfmeasure.h"
#include "testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr double Margin = 6.35;  // the command's default margin

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// A gage in centimetres and litres per second whose row i (from 1) has head
// i × step metres and discharge i × q.
GageDesign makeGage(const QString &path, int rows, float step, float q)
{
    GageDesign gage = NewGageDesign(1);
    gage.Filename = path;
    gage.Description = QStringLiteral("Printed gage under test");
    gage.Hunits = QStringLiteral("cm");
    gage.LF = 100;
    gage.Qunits = QStringLiteral("L/s");
    gage.TextSize = 0.5f;
    gage.LabeledTickInterval = 10;
    gage.FirstLabelOffset = 0;
    for (int i = 1; i <= rows; ++i)
        gage.rating.append({float(i) * step, float(i) * q});
    return gage;
}

} // namespace

class TestPrintedGage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString saveGage(GageDesign gage)
    {
        const Status saved = SaveGAGFile(gage);
        if (!saved)
            qFatal("cannot save %s: %s", qPrintable(gage.Filename), qPrintable(saved.message));
        return gage.Filename;
    }

    Run cli(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QLocale().name() + QStringLiteral(".UTF-8"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(RHEOMARK_CLI), arguments);
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QImage render(const QString &pdf, int page, int dpi, double xMm, double widthMm, double rowMm = -1)
    {
        return RenderPdfStrip(pdf, page, dpi, path(QStringLiteral("render")), xMm, widthMm, rowMm);
    }

    // Files in the test folder whose names start with prefix.
    QStringList filesStartingWith(const QString &prefix) const
    {
        return QDir(m_dir.path()).entryList({prefix + QLatin1Char('*')}, QDir::Files);
    }

    // Files whose names start with a dot: the SVG pages waiting for their names.
    QStringList hiddenFiles() const
    {
        QStringList hidden;
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (name.startsWith(QLatin1Char('.')))
                hidden << name;
        }
        return hidden;
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
        if (!HasPoppler())
            QFAIL("pdftoppm and pdftotext (poppler-utils) are needed: run scripts/ensure-deps");
    }

    void trueScale_data()
    {
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<int>("slopeChoice");
        QTest::addColumn<float>("z");
        QTest::newRow("vertical, ratio 1") << "1" << 0 << 2.0f;
        QTest::newRow("vertical, ratio 1.02") << "1.02" << 0 << 2.0f;
        QTest::newRow("2:1 slope, ratio 1") << "1" << 1 << 2.0f;
        QTest::newRow("2:1 slope, ratio 1.02") << "1.02" << 1 << 2.0f;
    }

    // Every tick's centre lies at 1000 × R × h × sqrt(1 + S²) mm above the
    // bottom edge of the baseline, measured on the PDF rendered at 1200 dpi.
    void trueScale()
    {
        QFETCH(QString, ratio);
        QFETCH(int, slopeChoice);
        QFETCH(float, z);

        const QString name = QStringLiteral("scale-%1-%2").arg(slopeChoice).arg(QString(ratio).remove('.'));
        GageDesign gage = makeGage(path(name + QStringLiteral(".gag")), 12, 0.005f, 10);
        gage.SlopeChoice = qint16(slopeChoice);
        gage.Z = z;
        saveGage(gage);
        // A short name keeps the notes under the baseline clear of the ticks.
        const QString gageFile = name + QStringLiteral(".gag");
        const QString pdf = path(name + QStringLiteral(".pdf"));
        const QSizeF paper(120, 200);
        const Run run = cli({"print", gageFile, "-o", pdf, "--ratio", ratio, "--paper", "120x200mm"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QLatin1String("1 page")), qPrintable(run.out));

        const double r = ratio.toDouble();
        const double s = slopeChoice == 1 ? z : 0;
        const double spacing = 1000 * r * 0.005 * std::sqrt(1 + s * s);
        // A column through every tick, left of the rule and inside the
        // shortest tick, which the baseline crosses too.
        const double printableWidth = paper.width() - 2 * Margin;
        const double spine = Margin + printableWidth - 8 - 10;
        const double column = spine - 0.3 * spacing - 1.0;
        const int dpi = 1200;
        const QImage strip = render(pdf, 1, dpi, column, 0.2);
        QVERIFY(!strip.isNull());
        QList<Stripe> stripes = StripesDown(strip, dpi / 25.4);

        // From the bottom: the 2 mm baseline, then the ticks upward.
        std::reverse(stripes.begin(), stripes.end());
        QVERIFY2(stripes.size() >= 13, qPrintable(QString::number(stripes.size())));
        QVERIFY2(std::fabs(stripes.first().thicknessMm - 2.0) < 0.05,
                 qPrintable(QString::number(stripes.first().thicknessMm)));
        const double sill = stripes.first().centreMm + stripes.first().thicknessMm / 2;
        for (int i = 1; i <= 12; ++i) {
            const double expected = 1000 * r * (i * double(0.005f)) * std::sqrt(1 + s * s);
            const double measured = sill - stripes.at(i).centreMm;
            QVERIFY2(std::fabs(measured - expected) <= 0.05,
                     qPrintable(QStringLiteral("tick %1 at %2 mm, expected %3 mm").arg(i).arg(measured).arg(expected)));
        }
    }

    // Rows below the sill (zero discharges of a measured table, kept in the
    // gage) get no tick: the lowest mark in the tick column is the baseline,
    // and the first tick stands at the first row at the sill or above.
    void noTickBelowTheSill()
    {
        GageDesign gage = makeGage(path(QStringLiteral("sill.gag")), 12, 0.005f, 10);
        gage.rating.prepend({-0.005f, 0});
        gage.rating.prepend({-0.01f, 0});
        saveGage(gage);
        const QString pdf = path(QStringLiteral("sill.pdf"));
        const Run run = cli({"print", QStringLiteral("sill.gag"), "-o", pdf, "--paper", "120x200mm"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        const double spacing = 1000 * 0.005;
        const double spine = Margin + (120 - 2 * Margin) - 8 - 10;
        const int dpi = 600;
        QList<Stripe> stripes = StripesDown(render(pdf, 1, dpi, spine - 0.3 * spacing - 1.0, 0.2), dpi / 25.4);
        std::reverse(stripes.begin(), stripes.end());
        QVERIFY(stripes.size() >= 13);
        QVERIFY2(std::fabs(stripes.first().thicknessMm - 2.0) < 0.1,
                 qPrintable(QString::number(stripes.first().thicknessMm)));
        const double sill = stripes.first().centreMm + stripes.first().thicknessMm / 2;
        QVERIFY(std::fabs(sill - stripes.at(1).centreMm - spacing) <= 0.1);
    }

    // A gage longer than the page: overlapping framed pages whose alignment
    // marks meet, page labels, and the notes where they belong.
    void longGagePages()
    {
        const QString gageFile = saveGage(makeGage(path(QStringLiteral("longgage.gag")), 100, 0.005f, 1));
        const QString pdf = path(QStringLiteral("longgage.pdf"));
        // A printable height of 250 mm: PageHeight 226 mm, PageStep 180 mm.
        const QSizeF paper(150, 250 + 2 * Margin);
        const Run run = cli({"print", gageFile, "-o", pdf, "--paper", "150x262.7mm"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QLatin1String("3 pages")), qPrintable(run.out));

        const int dpi = 600;
        const double dpmm = dpi / 25.4;
        const double top = Margin;                        // top of the printable area
        const double bottomEdge = paper.height() - Margin - 12;  // from the top of the sheet
        const double topEdge = top + 12;
        const double leftEdge = Margin + 3;
        const double spine = paper.width() - Margin - 8 - 10;
        const double lastDistance = 500;  // mm

        for (int page = 1; page <= 3; ++page) {
            const QString where = QStringLiteral("page %1").arg(page);
            const double start = 180.0 * (page - 1);

            // The alignment marks: the bottom one at the page start, the top
            // one a page step above, where the next page's bottom mark is.
            const QList<Stripe> marks = StripesDown(render(pdf, page, dpi, leftEdge + 3.0, 0.1), dpmm);
            QCOMPARE(marks.size(), 4);  // frame top, top mark, bottom mark, frame bottom
            QVERIFY2(std::fabs(marks.at(0).centreMm - topEdge) < 0.1, qPrintable(where));
            QVERIFY2(std::fabs(marks.at(3).centreMm - bottomEdge) < 0.1, qPrintable(where));
            const double bottomMark = marks.at(2).centreMm;
            const double topMark = marks.at(1).centreMm;
            QVERIFY2(std::fabs(bottomEdge - bottomMark - 23) < 0.1, qPrintable(where));
            QVERIFY2(std::fabs(bottomMark - topMark - 180) < 0.1, qPrintable(where));

            // Ticks every 5 mm from 5 mm: those from start − 23 to start + 203
            // mm, placed from the bottom mark.
            QList<double> expected;
            for (int i = 1; i <= 100; ++i) {
                const double d = 5.0 * i;
                if (d - start >= -23 && d - start <= 203)
                    expected << d - start;
            }
            QList<double> measured;
            const double lowest = page == 1 ? bottomMark - 2.5 : bottomEdge - 0.5;  // above the baseline
            const double highest = std::max(topEdge + 0.5, bottomMark - (lastDistance - start) - 1);
            const QList<Stripe> ticks = StripesDown(render(pdf, page, dpi, spine - 1.5 - 1.5, 0.1), dpmm);
            for (const Stripe &tick : ticks) {
                if (tick.centreMm < lowest && tick.centreMm > highest)
                    measured << bottomMark - tick.centreMm;
            }
            std::reverse(measured.begin(), measured.end());
            QCOMPARE(measured.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i) {
                QVERIFY2(std::fabs(measured.at(i) - expected.at(i)) < 0.1,
                         qPrintable(QStringLiteral("%1: tick at %2 mm, expected %3 mm")
                                        .arg(where).arg(measured.at(i)).arg(expected.at(i))));
            }

            // Frames alternate: on the left edge on odd pages, 2 mm inside on even ones.
            const QList<Stripe> across = StripesAcross(render(pdf, page, dpi, 0, 0, top + 120), dpmm);
            QVERIFY2(!across.isEmpty(), qPrintable(where));
            const double frameX = across.first().centreMm;
            const double expectedFrame = page % 2 == 1 ? leftEdge : leftEdge + 2;
            QVERIFY2(std::fabs(frameX - expectedFrame) < 0.1,
                     qPrintable(QStringLiteral("%1: frame at %2 mm").arg(where).arg(frameX)));

            const QString text = PdfPageText(pdf, page);
            QVERIFY2(text.contains(QStringLiteral("longgage.gag \u2014 Page %1 of 3").arg(page)), qPrintable(text));
            // How to join it, in the margin above its frame.
            const QString join = JoinNoteText(page, 3);
            QVERIFY2(text.simplified().contains(join.simplified()), qPrintable(text));
            // The bottom notes on page 1, the unit label and top notes on the last.
            QCOMPARE(text.contains(QLatin1String("Gage shows discharge in liters/s")), page == 1);
            QCOMPARE(text.contains(QLatin1String("L/s")), page == 3);
            QCOMPARE(text.contains(QLatin1String("Printed gage under test")), page == 1 || page == 3);
        }
    }

    void roundingFlag_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("misleading");
        QTest::newRow("interval 0.1, no decimals") << 0 << true;
        QTest::newRow("interval 0.1, one decimal") << 1 << false;
    }

    // Labels rounded coarser than the tick step raise the flag after a
    // complete print; exact ones do not.
    void roundingFlag()
    {
        QFETCH(int, decimals);
        QFETCH(bool, misleading);
        GageDesign gage = makeGage(path(QStringLiteral("round.gag")), 10, 0.01f, 0.1f);
        for (qsizetype i = 0; i < gage.rating.size(); ++i)
            gage.rating[i].Q = 1.0f + 0.1f * float(i);
        gage.Decimals = qint16(decimals);
        gage.LabeledTickInterval = 1;

        const QString pdf = path(QStringLiteral("round-%1.pdf").arg(decimals));
        PdfFileTarget target(pdf, PaperSpec());
        const GagePrintOutcome outcome = PrintGage(target, gage, GageSlope(gage), GagePrintSettings());
        QVERIFY2(outcome.status.ok, qPrintable(outcome.status.message));
        QCOMPARE(outcome.misleadingLabels, misleading);
        QCOMPARE(outcome.pages, 1);
        QVERIFY(QFile::exists(pdf));

        // The command line warns first and completes the print.
        saveGage(gage);
        const Run run = cli({"print", gage.Filename, "-o", path(QStringLiteral("round-cli.pdf"))});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err.contains(QLatin1String("read as values their ticks do not have")), misleading);
    }

    void readabilityWarnings_data()
    {
        QTest::addColumn<QString>("gageFile");  // empty: made by the test
        QTest::addColumn<float>("step");        // head step, metres
        QTest::addColumn<int>("interval");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("Parshall example") << QStringLiteral(RHEOMARK_EXAMPLES "/parshall-1ft.gag") << 0.0f << 0
                                          << QStringList{};
        QTest::newRow("V-notch example") << QStringLiteral(RHEOMARK_EXAMPLES "/vnotch-90-metric.gag") << 0.0f << 0
                                         << QStringList{};
        QTest::newRow("labels 10 mm apart") << QString() << 0.01f << 1 << QStringList{};
        QTest::newRow("labels 6 mm apart") << QString() << 0.006f << 1 << QStringList{"one column of digits"};
        QTest::newRow("labels 2 mm apart") << QString() << 0.002f << 1 << QStringList{"one column of digits", "hard to read"};
        // Worst first; the label of tick 11, 3.3 mm above the sill, has no
        // room beside its tick.
        QTest::newRow("ticks 0.3 mm apart") << QString() << 0.0003f << 10
                                            << QStringList{"cannot be told apart", "one column of digits", "hard to read",
                                                           "The label of the tick at 11 L/s is left out"};
    }

    // A gage that is hard to read is printed all the same; what makes it hard
    // to read follows on standard error, and nothing on a gage that reads well.
    void readabilityWarnings()
    {
        QFETCH(QString, gageFile);
        QFETCH(float, step);
        QFETCH(int, interval);
        QFETCH(QStringList, warnings);
        if (gageFile.isEmpty()) {
            GageDesign gage = makeGage(path(QStringLiteral("readability.gag")), 40, step, 1);
            gage.LabeledTickInterval = qint16(interval);
            gage.TextSize = 1;
            gageFile = saveGage(gage);
        }
        for (const QString &paper : {QStringLiteral("A4"), QStringLiteral("Letter")}) {
            const Run run = cli({"print", gageFile, "-o", path(QStringLiteral("readability.pdf")), "--paper", paper});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QVERIFY2(lines.size() == warnings.size(), qPrintable(run.err));
            for (qsizetype i = 0; i < warnings.size(); ++i) {
                QVERIFY2(lines[i].startsWith(QLatin1String("rheomark-cli: warning: ")), qPrintable(lines[i]));
                QVERIFY2(lines[i].contains(warnings[i]), qPrintable(lines[i]));
            }
        }
    }

    void svgPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("one page") << 10 << QStringList{"svggage.svg"};
        QTest::newRow("three pages") << 100 << QStringList{"svggage-1.svg", "svggage-2.svg", "svggage-3.svg"};
    }

    // One SVG file per page, drawn with vector shapes only.
    void svgPages()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, files);
        for (const QString &old : filesStartingWith(QStringLiteral("svggage")))
            QFile::remove(path(old));
        const QString gageFile = saveGage(makeGage(path(QStringLiteral("svggage.gag")), rows, 0.005f, 1));
        const Run run = cli({"print", gageFile, "-o", path(QStringLiteral("svggage.svg")), "--paper",
                             "150x262.7mm"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        QStringList written = filesStartingWith(QStringLiteral("svggage"));
        written.removeAll(QStringLiteral("svggage.gag"));
        QCOMPARE(written, files);
        QCOMPARE(hiddenFiles(), QStringList());
        // Readable as any new file is (the PDF too), not kept private as the
        // temporary files they were written to.
        const QString plain = WriteTestFile(path(QStringLiteral("plainfile.txt")), "x");
        for (const QString &file : files) {
            QCOMPARE(QFileInfo(path(file)).permissions(), QFileInfo(plain).permissions());
            QFile svg(path(file));
            QVERIFY(svg.open(QIODevice::ReadOnly));
            const QByteArray bytes = svg.readAll();
            QVERIFY(bytes.contains("<svg"));
            QVERIFY(bytes.contains("width=\"150mm\" height=\"262.7mm\""));
            QVERIFY(!bytes.contains("<image"));
        }
    }

    // Each SVG page leaves memory for a temporary file as soon as the next one
    // starts, so a long gage does not grow in memory page by page; an aborted
    // document leaves neither the pages nor their temporary files.
    void svgPagesWaitOnDisk()
    {
        const QString svg = path(QStringLiteral("waiting.svg"));
        {
            SvgFileTarget target(svg, PaperSpec());
            QVERIFY(target.beginDocument(QStringLiteral("waiting")).ok);
            for (int page = 1; page <= 3; ++page) {
                target.painter().fillRect(QRectF(0, 0, 100, 100), Qt::black);
                QVERIFY(target.newPage().ok);
                QCOMPARE(hiddenFiles().size(), page);
            }
            target.abortDocument();
            QCOMPARE(hiddenFiles(), QStringList());
            QCOMPARE(filesStartingWith(QStringLiteral("waiting")), QStringList());

            QVERIFY(target.beginDocument(QStringLiteral("waiting")).ok);
            QVERIFY(target.newPage().ok);
            QVERIFY(target.endDocument().ok);
            QCOMPARE(target.writtenFiles(), (QStringList{path(QStringLiteral("waiting-1.svg")),
                                                         path(QStringLiteral("waiting-2.svg"))}));
            QCOMPARE(hiddenFiles(), QStringList());

            // Destroyed in the middle of a document: nothing is left either.
            QVERIFY(target.beginDocument(QStringLiteral("waiting")).ok);
            QVERIFY(target.newPage().ok);
        }
        QCOMPARE(hiddenFiles(), QStringList());
        QCOMPARE(filesStartingWith(QStringLiteral("waiting")),
                 (QStringList{QStringLiteral("waiting-1.svg"), QStringLiteral("waiting-2.svg")}));
    }

    // Ticks, rule, baseline and frames are vector shapes: the PDF holds no image.
    void pdfHoldsNoImage()
    {
        const QString gageFile = saveGage(makeGage(path(QStringLiteral("vector.gag")), 100, 0.005f, 1));
        const QString pdf = path(QStringLiteral("vector.pdf"));
        const Run run = cli({"print", gageFile, "-o", pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(!bytes.contains("/Subtype /Image"));
        QVERIFY(!bytes.contains("/Subtype/Image"));
    }

    void failuresLeaveFilesAlone_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("message");
        QTest::newRow("heads fall") << "falling" << "must rise";
        QTest::newRow("one row") << "onerow" << "Cannot print gage";
        QTest::newRow("output folder is a file") << "nofolder" << "cannot be written";
        // No wall holds these: refused with the length before any page.
        QTest::newRow("slope factor 1,000,000") << "steep" << "m long, more than the 100 m any wall can hold";
        QTest::newRow("a head of 1E+09 ft") << "hugehead" << "m long, more than the 100 m any wall can hold";
    }

    // A failed print reports why and leaves the output as it was: no new
    // file, no temporary file, an old file untouched.
    void failuresLeaveFilesAlone()
    {
        QFETCH(QString, problem);
        QFETCH(QString, message);
        GageDesign gage = makeGage(path(problem + QStringLiteral(".gag")), 10, 0.01f, 1);
        if (problem == QLatin1String("falling"))
            gage.rating[5].h = 0.001f;
        if (problem == QLatin1String("onerow"))
            gage.rating.resize(1);
        if (problem == QLatin1String("steep")) {
            gage.SlopeChoice = 1;
            gage.Z = 1e6f;
        }
        if (problem == QLatin1String("hugehead"))
            gage.rating.last().h = 1e9f;
        const QString gageFile = saveGage(gage);
        QString out = path(problem + QStringLiteral("-out.pdf"));
        if (problem == QLatin1String("nofolder"))
            out = path(QStringLiteral("nofolder.gag/out.pdf"));
        else
            WriteTestFile(out, "old contents");

        const Run run = cli({"print", gageFile, "-o", out});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        if (problem == QLatin1String("nofolder")) {
            QVERIFY(!QFile::exists(out));
        } else {
            QFile file(out);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("old contents"));
        }
        QCOMPARE(filesStartingWith(problem + QStringLiteral("-out.pdf")).size(),
                 problem == QLatin1String("nofolder") ? 0 : 1);
    }

    void onePiece_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<double>("width");
        QTest::newRow("PDF, the paper's width") << "piece.pdf" << QStringList{} << 210.0;
        QTest::newRow("SVG, 100 mm wide") << "piece.svg" << QStringList{"--width", "100"} << 100.0;
    }

    // A gage several pages long prints in one piece: one file of one page,
    // the sheet as wide as asked.
    void onePiece()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, options);
        QFETCH(double, width);
        // Widths read as the user's locale writes them.
        const QString said = QStringLiteral("1 page, %1 x ").arg(FormatPattern(width, u"0.0"));
        for (const QString &old : filesStartingWith(QStringLiteral("piece")))
            QFile::remove(path(old));
        const QString gageFile = saveGage(makeGage(path(QStringLiteral("piece.gag")), 100, 0.005f, 1));
        const Run run = cli(QStringList{"print", gageFile, "-o", path(output), "--one-piece"} + options);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(said), qPrintable(run.out));
        QStringList written = filesStartingWith(QStringLiteral("piece"));
        written.removeAll(QStringLiteral("piece.gag"));
        QCOMPARE(written, QStringList{output});
        if (output.endsWith(QLatin1String(".pdf")))
            QCOMPARE(PdfPageCount(path(output)), 1);
    }

    void progressAndCancel_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("cancelAt");  // pages done when the answer is no; -1 never
        QTest::newRow("PDF, all pages") << "pdf" << -1;
        QTest::newRow("PDF, cancelled on page 3") << "pdf" << 2;
        QTest::newRow("SVG, cancelled on page 2") << "svg" << 1;
        QTest::newRow("PDF, cancelled after the last page is no cancel") << "pdf" << 99;
    }

    // The print tells its progress page by page and stops when told to:
    // the document is aborted, an older file keeps its contents and no page
    // or temporary file is left. The page count planned beforehand is what
    // prints.
    void progressAndCancel()
    {
        QFETCH(QString, format);
        QFETCH(int, cancelAt);
        const GageDesign gage = makeGage(path(QStringLiteral("progress.gag")), 100, 0.005f, 1);
        const QString out = path(QStringLiteral("progress.") + format);
        for (const QString &old : filesStartingWith(QStringLiteral("progress")))
            QFile::remove(path(old));
        WriteTestFile(out, "old contents");
        const PaperSpec paper{QSizeF(150, 262.7), Margin};
        std::unique_ptr<PrintTarget> target;
        if (format == QLatin1String("svg"))
            target = std::make_unique<SvgFileTarget>(out, paper);
        else
            target = std::make_unique<PdfFileTarget>(out, paper);

        const GagePrintSize size = PlanPrintSize(gage, 0, GagePrintSettings(), target->printableSizeMm());
        QCOMPARE(size.pages, 3);
        QVERIFY(std::fabs(size.lengthMm - 500) < 0.01);
        QList<std::pair<int, int>> steps;
        GagePrintSettings settings;
        settings.progress = [&](int done, int pages) {
            steps.append({done, pages});
            return cancelAt < 0 || done < cancelAt;
        };
        const GagePrintOutcome outcome = PrintGage(*target, gage, 0, settings);
        const bool cancelled = cancelAt >= 0 && cancelAt < size.pages;
        QCOMPARE(outcome.cancelled, cancelled);
        QCOMPARE(outcome.status.ok, !cancelled);
        QCOMPARE(steps.first(), std::make_pair(0, 3));
        if (cancelled) {
            QCOMPARE(outcome.status.message, PrintCancelledText());
            QCOMPARE(steps.last(), std::make_pair(cancelAt, 3));
            QFile file(out);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("old contents"));
            QCOMPARE(filesStartingWith(QStringLiteral("progress.")), QStringList{QFileInfo(out).fileName()});
            QCOMPARE(hiddenFiles(), QStringList());
        } else {
            QCOMPARE(outcome.pages, 3);
            QCOMPARE(steps.last(), std::make_pair(3, 3));
        }
    }

    // A print of more than a few dozen pages says so on stderr before it
    // writes; a short one says nothing there.
    void manyPagesAnnounced()
    {
        GageDesign gage = makeGage(path(QStringLiteral("announced.gag")), 100, 0.005f, 1);
        gage.SlopeChoice = 1;
        gage.Z = 40;
        const QString gageFile = saveGage(gage);
        const Run run = cli({"print", gageFile, "-o", path(QStringLiteral("announced.pdf"))});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QRegularExpression announced(QStringLiteral("^rheomark-cli: .*announced.gag: (\\d+) pages \\((\\d+[.,]\\d) m\\) to print$"),
                                           QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = announced.match(run.err);
        QVERIFY2(match.hasMatch(), qPrintable(run.err));
        QVERIFY(match.captured(1).toInt() > PagesToConfirm);
        QVERIFY2(run.out.contains(match.captured(1) + QStringLiteral(" pages")), qPrintable(run.out));

        const Run shortRun = cli({"print", saveGage(makeGage(path(QStringLiteral("short.gag")), 10, 0.01f, 1)),
                                  "-o", path(QStringLiteral("short.pdf"))});
        QCOMPARE(shortRun.exitCode, 0);
        QVERIFY2(!shortRun.err.contains(QLatin1String("to print")), qPrintable(shortRun.err));
    }

    // An aborted document leaves the old file and no temporary one.
    void abortKeepsOldFile()
    {
        const QString pdf = WriteTestFile(path(QStringLiteral("aborted.pdf")), "old contents");
        PdfFileTarget target(pdf, PaperSpec());
        QVERIFY(target.beginDocument(QStringLiteral("aborted")).ok);
        target.painter().fillRect(QRectF(0, 0, 100, 100), Qt::black);
        QVERIFY(target.newPage().ok);
        target.abortDocument();
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old contents"));
        QCOMPARE(filesStartingWith(QStringLiteral("aborted")), QStringList{"aborted.pdf"});
    }

    void commandLineErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no output") << QStringList{} << "print needs an output file";
        QTest::newRow("other type") << QStringList{"-o", "x.png"} << "must end in .pdf or .svg";
        QTest::newRow("ratio out of range") << QStringList{"-o", "x.pdf", "--ratio", "1.5"} << "--ratio";
        QTest::newRow("ratio not a number") << QStringList{"-o", "x.pdf", "--ratio", "abc"} << "--ratio";
        QTest::newRow("unknown paper") << QStringList{"-o", "x.pdf", "--paper", "A2"} << "--paper";
        QTest::newRow("margin eats the page") << QStringList{"-o", "x.pdf", "--margin", "100"} << "printable area";
        QTest::newRow("empty font") << QStringList{"-o", "x.pdf", "--labels-font", ""} << "--labels-font";
        QTest::newRow("width without one piece") << QStringList{"-o", "x.pdf", "--width", "100"} << "--one-piece";
        QTest::newRow("one piece into a folder") << QStringList{"-o", "x.dir/", "--one-piece"} << "one file";
        QTest::newRow("one piece narrower than its margins")
            << QStringList{"-o", "x.pdf", "--one-piece", "--width", "12"} << "--width";
        QTest::newRow("one piece too wide") << QStringList{"-o", "x.pdf", "--one-piece", "--width", "9000"} << "--width";
    }

    void commandLineErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const QString gageFile = saveGage(makeGage(path(QStringLiteral("args.gag")), 10, 0.01f, 1));
        for (QString &argument : arguments) {
            if (argument.startsWith(QLatin1String("x.")))
                argument = path(argument);
        }
        const Run run = cli(QStringList{"print", gageFile} + arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(filesStartingWith(QStringLiteral("x.")).isEmpty());
    }
};

QTEST_MAIN(TestPrintedGage)
#include "tst_printedgage.moc"
