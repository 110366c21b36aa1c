/*
 * Checks how a gage records where its rating rows come from and how that source is shown, saved
 * and used. The key-value text is parsed and written back; the lines shown for a structure, a
 * table, a resampled table and an older file without a source are checked, as is recomputing over
 * a new range, which is allowed for a structure and refused for a table. GAG files are read with
 * unknown key lines skipped, and the source must survive a save and reopen. init sets the
 * program's unit pair to ft and cfs before each test, so tests do not depend on one another's
 * units.
 */
#include "core/gagfile.h"
#include "core/ratingcomputation.h"
#include "core/ratingimport.h"
#include "core/ratingreport.h"
#include "core/ratingsource.h"
#include "core/resampling.h"
#include "core/structures.h"
#include "core/units.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Kind = RatingSource::Kind;

// The id must name a known structure; if the rating cannot be made, qFatal stops the run, because
// no test could go on without it.
StructureRating rating(const QString &id, qint16 headUnit, qint16 flowUnit,
                       std::optional<double> crestLength = std::nullopt)
{
    StructureRating made;
    if (!StructureRating::make(*Structures().find(id), headUnit, flowUnit, crestLength, made))
        qFatal("cannot rate %s", qPrintable(id));
    return made;
}

// A contracted weir of 3 ft crest in ft and cfs, over its proposed range.
GageDesign contractedWeir()
{
    // Head unit 0 with cfs and a 3 ft crest; the range applied is the one the structure proposes
    // for itself.
    GageDesign gage = NewGageDesign(1);
    const StructureRating weir = rating(QStringLiteral("rectangular-contracted"), 0, CfsFlowUnit, 3.0);
    if (!ApplyStructure(gage, weir, *ProposeDischargeRange(weir)))
        qFatal("no weir");
    return gage;
}

// Lines are joined as "label: value" with newlines, so one contains() can look for any shown line.
QString linesText(const GageDesign &gage)
{
    QStringList lines;
    for (const auto &[label, value] : RatingSourceLines(gage))
        lines << label + QStringLiteral(": ") + value;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Lets RatingSource fill a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(RatingSource)

class TestRatingSource : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
    }

    // Runs before every test function, so each starts from the same unit pair whatever an earlier
    // test left.
    void init()
    {
        CurrentHeadUnit = 0;
        CurrentFlowUnit = CfsFlowUnit;
    }

    // The key line's value, both ways; anything else reads as not recorded.
    void keyValue_data()
    {
        // writesBack is true only where the text is the exact form RatingSourceKeyValue produces.
        // Mixed case, extra blanks and a decimal comma still parse but write back differently. An
        // unknown kind, a missing id, and a crest length of 0 or not a number all give the default
        // RatingSource.
        QTest::addColumn<QString>("text");
        QTest::addColumn<RatingSource>("source");
        QTest::addColumn<bool>("writesBack");
        QTest::newRow("equation") << "equation" << RatingSource{Kind::Equation, {}, 0} << true;
        QTest::newRow("structure") << "structure parshall-1ft" << RatingSource{Kind::Structure, "parshall-1ft", 0} << true;
        QTest::newRow("structure with a crest length")
            << "structure rectangular-contracted, crest length 0.9144" << RatingSource{Kind::Structure, "rectangular-contracted", 0.9144f} << true;
        QTest::newRow("table") << "table" << RatingSource{Kind::Table, {}, 0} << true;
        QTest::newRow("resampled table") << "resampled table" << RatingSource{Kind::ResampledTable, {}, 0} << true;
        QTest::newRow("not recorded") << "" << RatingSource{} << true;
        QTest::newRow("letter case and blanks") << "  Resampled Table " << RatingSource{Kind::ResampledTable, {}, 0} << false;
        QTest::newRow("a later kind") << "measured curve" << RatingSource{} << false;
        QTest::newRow("structure without an id") << "structure " << RatingSource{} << false;
        // A lone comma is a decimal comma, as everywhere in the program's files.
        QTest::newRow("crest length with a comma")
            << "structure cipolletti, crest length 0,5" << RatingSource{Kind::Structure, "cipolletti", 0.5f} << false;
        QTest::newRow("crest length of 0") << "structure cipolletti, crest length 0" << RatingSource{} << false;
        QTest::newRow("crest length not a number") << "structure cipolletti, crest length nan" << RatingSource{} << false;
    }
    void keyValue()
    {
        QFETCH(QString, text);
        QFETCH(RatingSource, source);
        QFETCH(bool, writesBack);
        // QCOMPARE needs == for RatingSource, and the default value stands for "not recorded".
        QCOMPARE(ParseRatingSourceKeyValue(text), source);
        if (writesBack)
            QCOMPARE(RatingSourceKeyValue(source), text);
    }

    // A contracted weir is no power law: its rows are shown as the weir's
    // formula with the crest length, never as the K1, K2 and U it keeps.
    void contractedWeirShownHonestly()
    {
        // The 3 ft crest is kept in the source as 3.0f. The shown lines must give the weir's own
        // formula and no "(h + " form.
        const GageDesign gage = contractedWeir();
        QCOMPARE(gage.ratingSource, (RatingSource{Kind::Structure, "rectangular-contracted", 3.0f}));
        const QString text = linesText(gage);
        QVERIFY2(text.contains(QLatin1String("Standard structure: Rectangular weir, contracted, crest length 3 ft")), qPrintable(text));
        QVERIFY2(text.contains(Dec("Rating formula: Q = 3.33 h^1.5 (3 - 0.2 h), solved point by point")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("(h + ")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("Discharge range: ")));

        GageDesign reported = gage;
        // The formula line must also stand on a line of its own in the report, right after a CRLF.
        const QString report = RatingReportText(reported, QDateTime::currentDateTime());
        QVERIFY(report.contains(QLatin1String("\r\n") + Dec("Rating formula: Q = 3.33 h^1.5 (3 - 0.2 h), solved point by point")));
    }

    // A table read from a file is shown as the file and its rows; resampled,
    // with the range it was read at. Neither states an equation.
    void tableShownHonestly()
    {
        // Loading a text file sets the source to Table. Only the file and the row count are shown;
        // no equation and no discharge range.
        GageDesign gage = NewGageDesign(1);
        gage.hQDataFile = QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt");
        QVERIFY(LoadRatingTextFile(gage));
        QCOMPARE(gage.ratingSource.kind, Kind::Table);
        QString text = linesText(gage);
        QVERIFY2(text.contains(QLatin1String("Rating table file: ") + gage.hQDataFile), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Resampling: none; the %1 rows stand at the measured heads").arg(gage.rating.size())), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("Rating equation")));
        QVERIFY(!text.contains(QLatin1String("Discharge range")));

        // Resampling switches the source to ResampledTable, and the shown range takes its units
        // from the gage: 1 to 2 L/s, step 0.5.
        QVERIFY(ResampleRatingTable(gage, {1, 2, 0.5f}));
        QCOMPARE(gage.ratingSource.kind, Kind::ResampledTable);
        text = linesText(gage);
        QVERIFY2(text.contains(Dec("Resampled at: 1 to 2 L/s, step 0.5")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("Rating equation")));
    }

    // A file of an older version records no source: its rows are its
    // equation's where the equation gives them, else the data file's, else
    // not known, and the gage says so.
    void olderFilesShownForWhatTheyAre()
    {
        GageDesign gage = NewGageDesign(1);
        gage.K1 = 4;
        gage.U = 1.522f;
        QVERIFY(ApplyRatingEquation(gage, EquationOf(gage)));
        // Clearing the source makes the gage look like one read from a file with no source line;
        // its rows match K1 = 4 and U = 1.522, so it is shown as Equation.
        gage.ratingSource = {};
        QCOMPARE(ShownRatingSource(gage), Kind::Equation);
        QVERIFY(linesText(gage).contains(Dec("Rating equation: Q = 4 h^1.522")));

        GageDesign weir = contractedWeir();
        // The weir's rows do not follow the K1 and U it keeps, so with no data file the source is
        // Unknown. Once hQDataFile is set, the same gage is shown as Table.
        weir.ratingSource = {};
        QCOMPARE(ShownRatingSource(weir), Kind::Unknown);
        QVERIFY2(linesText(weir).contains(QLatin1String("not recorded")), qPrintable(linesText(weir)));
        QVERIFY(!linesText(weir).contains(QLatin1String("(h + ")));
        weir.hQDataFile = QStringLiteral("weir.txt");
        QCOMPARE(ShownRatingSource(weir), Kind::Table);
    }

    // Made again over a new range from its structure: the same weir, the new
    // range, the user's description kept.
    void structureRecomputed()
    {
        GageDesign gage = contractedWeir();
        gage.Description = QStringLiteral("Ditch 4");
        // From 1 to 5 by 0.5 gives (5 - 1) / 0.5 + 1 = 9 rows. Each row's Q must match the weir's
        // dischargeAt for the head scaled by LF, within a relative 1e-5.
        QVERIFY(RecomputeRating(gage, {1, 5, 0.5f}));
        QCOMPARE(gage.rating.size(), 9);
        QCOMPARE(gage.rating.last().Q, 5.0f);
        QCOMPARE(gage.ratingSource.structureId, QStringLiteral("rectangular-contracted"));
        QCOMPARE(gage.Description, QStringLiteral("Ditch 4"));
        const StructureRating weir = rating(QStringLiteral("rectangular-contracted"), 0, CfsFlowUnit, 3.0);
        for (const RatingRow &row : gage.rating)
            QVERIFY(std::fabs(weir.dischargeAt(double(row.h) * gage.LF) / row.Q - 1) < 1e-5);

        // Beyond what the weir passes: refused, nothing changes.
        const GageDesign before = gage;
        // The refused range changes neither the rows nor Qmax.
        QVERIFY(!RecomputeRating(gage, {1, 500, 1}));
        QCOMPARE(gage.rating, before.rating);
        QCOMPARE(gage.Qmax, before.Qmax);
    }

    void tableNotRecomputed()
    {
        GageDesign gage = NewGageDesign(1);
        gage.hQDataFile = QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt");
        QVERIFY(LoadRatingTextFile(gage));
        const GageDesign before = gage;
        // Status reads as false, and its message names the data file the rows came from.
        const Status status = RecomputeRating(gage, {1, 2, 0.5f});
        QVERIFY(!status);
        QVERIFY2(status.message.contains(QLatin1String("vnotch-cm-ls.txt")), qPrintable(status.message));
        QCOMPARE(gage.rating, before.rating);
    }

    // A key line the reader does not know is passed over, as readers before
    // the rating source passed over its line: the rest of the file reads whole.
    void unknownKeyLinesAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("the rating source") << QByteArray("        Rating source\tstructure rectangular-contracted, crest length 3");
        QTest::newRow("a key of a later version") << QByteArray("   Some later setting\t12,5 and more");
        QTest::newRow("a key without a value") << QByteArray("   Some later setting\t");
    }
    void unknownKeyLinesAreIgnored()
    {
        QFETCH(QByteArray, line);
        // Key lines are padded with blanks, then a tab, then the value, with CRLF line ends. The
        // unknown line sits between known keys, so a stray read would upset K1, U or Qmax.
        const QByteArray file = "Rheomark\r\n    Discharge units\tcfs\r\n         Head units\tft\r\n" + line
                                + "\r\n                 K1\t4\r\n                  U\t2\r\n"
                                  "          Q maximum\t2\r\n\r\nRATING TABLE DATA\r\nN values = \t2\r\nh1\tQ\r\n"
                                  "0.5\t1.386\r\n1\t4\r\n";
        const QString path = WriteTestFile(m_dir.filePath(QStringLiteral("later.gag")), file);
        GageDesign gage = NewGageDesign(1);
        QVERIFY(OpenGAGFile(gage, path));
        QCOMPARE(gage.K1, 4.0f);
        QCOMPARE(gage.U, 2.0f);
        QCOMPARE(gage.Qmax, 2.0f);
        QCOMPARE(gage.rating.size(), 2);
        QCOMPARE(gage.rating.last().Q, 4.0f);
        // Only the rating source line is known to this reader and sets Structure; the other lines
        // leave the source Unknown.
        QCOMPARE(gage.ratingSource.kind, line.contains("Rating source") ? Kind::Structure : Kind::Unknown);
    }

    // Saved and opened again, a gage keeps where its rows come from.
    void sourceRoundTrips_data()
    {
        QTest::addColumn<int>("made");
        QTest::newRow("equation") << 0;
        QTest::newRow("contracted weir") << 1;
        QTest::newRow("table") << 2;
        QTest::newRow("resampled table") << 3;
    }
    void sourceRoundTrips()
    {
        QFETCH(int, made);
        // made picks how the rows were produced: 0 equation, 1 contracted weir, 2 loaded table, 3
        // loaded then resampled.
        GageDesign gage = NewGageDesign(1);
        if (made == 0) {
            QVERIFY(ApplyRatingEquation(gage, EquationOf(gage)));
        } else if (made == 1) {
            gage = contractedWeir();
        } else {
            gage.hQDataFile = QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt");
            QVERIFY(LoadRatingTextFile(gage));
            if (made == 3)
                QVERIFY(ResampleRatingTable(gage, {1, 2, 0.5f}));
        }
        // SaveGAGFile writes to the gage's Filename, so it must be set first.
        gage.Filename = m_dir.filePath(QStringLiteral("source.gag"));
        QVERIFY(SaveGAGFile(gage));
        // A fresh GageDesign, so nothing from the saved gage can carry over except through the
        // file.
        GageDesign read;
        QVERIFY(OpenGAGFile(read, gage.Filename));
        QCOMPARE(read.ratingSource, gage.ratingSource);
        QCOMPARE(linesText(read), linesText(gage));
    }
};

QTEST_GUILESS_MAIN(TestRatingSource)
#include "tst_ratingsource.moc"
