/*
 * Checks that a rating table exported as comma-separated text loads back unchanged, and that the
 * import also accepts comma-separated files written by hand. Gages are built either from a rating
 * equation through ApplyRatingEquation or by importing a text file. They are then written with
 * WriteRatingTableCsv and read with LoadRatingTextFile into a gage preset with other units, length
 * factor and rows, so anything that matches must have come from the file. The head-text helpers
 * CsvHeadText and CsvHeadMetres are swept over many floats, and the byte layout of the export is
 * pinned. Failed writes must leave an existing file untouched, and failed imports must leave the
 * gage as it was.
 */
#include "core/gagedesign.h"
#include "core/numberformat.h"
#include "core/ratingcomputation.h"
#include "core/ratingcsv.h"
#include "core/ratingimport.h"
#include "core/textfiles.h"
#include "core/units.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cmath>

// Lets GageDesign serve as a column type for QTest::addColumn and QFETCH in the data-driven tests
// below.
Q_DECLARE_METATYPE(GageDesign)

class TestRatingCsv : public QObject
{
    Q_OBJECT

private:
    // All files of this test go into one temporary directory, which is removed with the test
    // object; m_files numbers them so that no two tests share a path.
    QTemporaryDir m_dir;
    int m_files = 0;

    // The counter is incremented before use, so the first path is table1.csv and each call gives a
    // new name.
    QString nextPath() { return m_dir.filePath(QStringLiteral("table%1.csv").arg(++m_files)); }

    // Builds a gage from equation constants. The head-unit index also picks the head abbreviation
    // from HeadUnitTable, so Hunits always matches headUnit. A refused equation stops the whole
    // run with qFatal, because this runs while data rows are being built, before any test function
    // could report a failure.
    static GageDesign equationGage(float k1, float u, float qmin, float qmax, float qinc, qint16 headUnit,
                                   qint16 flowUnit, const QString &qunits)
    {
        GageDesign gage = NewGageDesign(1);
        RatingEquation equation;
        equation.K1 = k1;
        equation.U = u;
        equation.Qmin = qmin;
        equation.Qmax = qmax;
        equation.Qinc = qinc;
        equation.headUnit = headUnit;
        equation.flowUnit = flowUnit;
        equation.Hunits = HeadUnitTable()[headUnit].abbreviation;
        equation.Qunits = qunits;
        if (!ApplyRatingEquation(gage, equation))
            qFatal("equation refused");
        // A description with a line break puts a multi-line description through the export and
        // import as well.
        gage.Description = QStringLiteral("Test flume\nsecond line");
        return gage;
    }

    // Exports gage, loads the file into a gage of other units and rows.
    GageDesign roundTrip(const GageDesign &gage)
    {
        const QString path = nextPath();
        // A failed write is only logged here; the caller's comparisons then fail against the stale
        // values preset below.
        const Status written = WriteRatingTableCsv(gage, path);
        if (!written)
            qWarning() << written.message;
        // Every field the load should set starts out different from every data row's value:
        // millimetres, gpm, LF 1000 and two rows. A field the import left alone therefore shows up
        // as a mismatch.
        GageDesign back = NewGageDesign(2);
        back.Hunits = QStringLiteral("mm");
        back.Qunits = QStringLiteral("gpm");
        back.LF = 1000;
        back.rating = {{0.5f, 1}, {1, 2}};
        back.hQDataFile = path;
        const Status read = LoadRatingTextFile(back);
        if (!read)
            qWarning() << read.message;
        return back;
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
    }

    void readsBackTheSameTable_data()
    {
        QTest::addColumn<GageDesign>("gage");
        // The arguments are K1, U, Qmin, Qmax, Qinc, the head-unit index, the flow-unit index and
        // the discharge unit text.
        QTest::newRow("ft, cfs") << equationGage(4, 1.522f, 0.1f, 12, 0.1f, 0, 3, QStringLiteral("cfs"));
        QTest::newRow("cm, L/s") << equationGage(1380, 2.5f, 0.5f, 40, 0.25f, 4, 1, QStringLiteral("L/s"));
        QTest::newRow("m, m^3/s") << equationGage(1.84f, 1.5f, 0.01f, 2, 0.01f, 2, 0, QStringLiteral("m^3/s"));
        // Constants of the order of 1e-5 down to 1e-8 check that the written text still restores
        // each float exactly at the small end.
        QTest::newRow("tiny K1, metric")
            << equationGage(0.0000138f, 2.5f, 0.0000001f, 0.000001f, 0.00000001f, 2, 0, QStringLiteral("m^3/s"));
        QTest::newRow("in., gpm") << equationGage(0.34f, 2.5f, 1, 50, 0.5f, 1, 4, QStringLiteral("gpm"));
        QTest::newRow("mm, L/s") << equationGage(0.0138f, 2.5f, 0.1f, 20, 0.1f, 3, 1, QStringLiteral("L/s"));
        // A unit of the user's own with a comma and a quote goes in quotes.
        GageDesign own = equationGage(4, 1.522f, 0.1f, 2, 0.1f, 0, 3, QStringLiteral("cfs"));
        own.Qunits = QStringLiteral("acre-ft, \"daily\"");
        QTest::newRow("own discharge unit with a comma") << own;
        // An imported table: heads as typed in centimetres, zero rows kept.
        GageDesign imported = NewGageDesign(1);
        imported.hQDataFile = WriteTestFile(m_dir.filePath(QStringLiteral("imported.txt")),
                                            "cm L/s\r\n-1 0\r\n0 0\r\n0.7 0.01\r\n3.3 1.7\r\n12.9 33.25\r\n");
        if (!LoadRatingTextFile(imported))
            qFatal("import refused");
        QTest::newRow("imported table") << imported;
    }

    // Rows bit for bit, and the units the gage had.
    void readsBackTheSameTable()
    {
        QFETCH(GageDesign, gage);
        QVERIFY(gage.rating.size() >= 2);
        const GageDesign back = roundTrip(gage);
        QCOMPARE(back.Hunits, gage.Hunits);
        QCOMPARE(back.Qunits, gage.Qunits);
        QCOMPARE(back.LF, gage.LF);
        QCOMPARE(back.rating.size(), gage.rating.size());
        for (qsizetype i = 0; i < gage.rating.size(); ++i) {
            // bit_cast compares the exact bit patterns, where QCOMPARE on floats would let close
            // values pass. The failure text prints nine significant digits, enough to tell any two
            // floats apart.
            if (std::bit_cast<quint32>(back.rating[i].h) != std::bit_cast<quint32>(gage.rating[i].h)
                || std::bit_cast<quint32>(back.rating[i].Q) != std::bit_cast<quint32>(gage.rating[i].Q))
                QFAIL(qPrintable(QStringLiteral("row %1: %2 %3 read back as %4 %5")
                                     .arg(i + 1)
                                     .arg(double(gage.rating[i].h), 0, 'g', 9)
                                     .arg(double(gage.rating[i].Q), 0, 'g', 9)
                                     .arg(double(back.rating[i].h), 0, 'g', 9)
                                     .arg(double(back.rating[i].Q), 0, 'g', 9)));
        }
        // A table that has just been loaded counts as unsaved work.
        QVERIFY(back.UnSavedGage);
    }

    // Every head of a wide sweep of floats comes back from its text in feet,
    // inches, centimetres and millimetres, many of which a float in the unit
    // cannot carry back to metres; the float's own short text is kept where
    // it does.
    void headsComeBackInEveryUnit_data()
    {
        QTest::addColumn<int>("unit");
        // One row per head unit, each named by its abbreviation.
        for (int unit = 0; unit < HeadUnitCount; ++unit)
            QTest::newRow(qPrintable(HeadUnitTable()[unit].abbreviation)) << unit;
    }

    void headsComeBackInEveryUnit()
    {
        QFETCH(int, unit);
        const float lf = HeadUnitTable()[unit].unitsPerMetre;
        // Each step multiplies by 1.0001 and then moves one float upward, so h strictly rises even
        // where the product rounds back to h. From 0.001 to 20 that is about ln(20000)/ln(1.0001),
        // roughly 99,000 heads per unit.
        for (float h = 0.001f; h < 20; h = std::nextafter(h * 1.0001f, 100.0f)) {
            const QString text = CsvHeadText(h, lf);
            double read = 0;
            QVERIFY2(ParsePlainNumber(text, read), qPrintable(text));
            // The parsed text, turned back to metres with the same factor, must give the very
            // float that was written.
            QVERIFY2(CsvHeadMetres(read, lf) == h, qPrintable(text));
            // With a factor of exactly 1 the text must be the plain short text FileNumberText
            // gives for the float.
            if (lf == 1.0f)
                QCOMPARE(text, FileNumberText(h));
        }
        // 0.3048 m at 3.28084 ft per metre is written as 1, and 0.05 m at 100 per metre as 5: the
        // short form rather than every digit of the product.
        QCOMPARE(CsvHeadText(0.3048f, 3.28084f), QStringLiteral("1"));
        QCOMPARE(CsvHeadText(0.05f, 100), QStringLiteral("5"));
    }

    // Locale-free: "." and no grouping under the comma locale the test runs in.
    void fileLayout()
    {
        GageDesign gage = NewGageDesign(1);
        gage.Hunits = QStringLiteral("cm");
        gage.Qunits = QStringLiteral("L/s");
        gage.LF = 100;
        gage.Description = QStringLiteral("Weir 1");
        gage.rating = {{0.05f, 1.5f}, {0.125f, 12345.5f}};
        QByteArray bytes;
        QVERIFY(RatingTableCsv(gage, bytes).ok);
        // Splitting on LF leaves the CR at the end of each line and an empty last element after
        // the final line end.
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.first(), QByteArray("# Weir 1\r"));
        // Heads of 0.05 and 0.125 m at LF 100 are written as 5 and 12.5, and 12345.5 is written
        // with no group separator.
        QVERIFY(bytes.endsWith("head (cm),discharge (L/s)\r\n5,1.5\r\n12.5,12345.5\r\n"));
        // Skips the first line and the last four elements (heading, two rows, empty tail), so
        // every line between the description and the heading must be a comment.
        for (const QByteArray &line : lines.mid(1, lines.size() - 5))
            QVERIFY2(line.startsWith("# "), line.constData());
    }

    void refusesWhatItCannotWrite_data()
    {
        QTest::addColumn<GageDesign>("gage");
        // A gage with no rows at all.
        GageDesign empty = NewGageDesign(1);
        empty.Hunits = QStringLiteral("ft");
        empty.LF = 3.28084f;
        QTest::newRow("no table") << empty;
        GageDesign unknown = empty;
        unknown.Hunits = QStringLiteral("furlong");
        // A head unit missing from the head table, paired with a valid rising two-row table, so
        // the unit alone can cause the refusal.
        unknown.LF = 0.00497f;
        unknown.rating = {{0.1f, 1}, {0.2f, 2}};
        QTest::newRow("head unit not known") << unknown;
    }

    void refusesWhatItCannotWrite()
    {
        QFETCH(GageDesign, gage);
        const QString path = nextPath();
        // A refused write must leave these three bytes exactly as they were.
        WriteTestFile(path, "old");
        const Status status = WriteRatingTableCsv(gage, path);
        QVERIFY(!status);
        QVERIFY(!status.message.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
    }

    // The import reads comma-separated files written by hand or by a
    // spreadsheet too; comments may stand among the rows, and a fault is
    // named on the line the file has it.
    void importsCommaSeparatedText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("hunits");
        QTest::addColumn<QString>("qunits");
        QTest::addColumn<int>("rows");
        QTest::newRow("heading only") << QByteArray("head (ft),discharge (cfs)\n0.1,1\n0.2,3\n") << "ft" << "cfs" << 2;
        QTest::newRow("capitals, blanks, quotes")
            << QByteArray("  \"Head (m)\" , Discharge ( m^3/s )\r\n0.1, 1\r\n0.2 ,3\r\n") << "m" << "m^3/s" << 2;
        QTest::newRow("comments before and among the rows")
            << QByteArray("# one\n  # two\nhead (cm),discharge (L/s)\n1,1\n# between\n2,3\n#\n") << "cm" << "L/s" << 2;
        QTest::newRow("comments before a plain units line")
            << QByteArray("# exported\nft cfs\n0.1 1\n# note\n0.2 3\n") << "ft" << "cfs" << 2;
        // With whole numbers on both sides, the comma acts as a separator, giving the two rows 1,
        // 5 and 2, 7.
        QTest::newRow("whole numbers, no decimal comma") << QByteArray("head (ft),discharge (cfs)\n1,5\n2,7\n") << "ft" << "cfs" << 2;
    }

    void importsCommaSeparatedText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, hunits);
        QFETCH(QString, qunits);
        QFETCH(int, rows);
        GageDesign gage = NewGageDesign(1);
        gage.hQDataFile = WriteTestFile(nextPath(), content);
        const Status status = LoadRatingTextFile(gage);
        QVERIFY2(status.ok, qPrintable(status.message));
        QCOMPARE(gage.Hunits, hunits);
        QCOMPARE(gage.Qunits, qunits);
        QCOMPARE(gage.rating.size(), rows);
    }

    void faultyCommaSeparatedTextLoadsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown head unit")
            << QByteArray("head (furlong),discharge (cfs)\n1,1\n2,2\n") << UnitsUnclearMessageB();
        QTest::newRow("empty discharge unit") << QByteArray("head (ft),discharge ()\n1,1\n2,2\n") << UnitsUnclearMessageA();
        QTest::newRow("fault named on its own line after comments")
            << QByteArray("# a\n# b\nhead (ft),discharge (cfs)\n# c\n0.1,1\n0.2,x\n")
            << QStringLiteral("The value \"x\" on line 6 is not a number.  No data were loaded.");
        // A file of nothing but comments has no units line, so it gets message A.
        QTest::newRow("comments only") << QByteArray("# a\n# b\n") << UnitsUnclearMessageA();
    }

    void faultyCommaSeparatedTextLoadsNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        GageDesign gage = NewGageDesign(1);
        // Preset units and rows that none of the files match, so any partial load would show up in
        // the checks below.
        gage.Hunits = QStringLiteral("m");
        gage.Qunits = QStringLiteral("L/s");
        gage.LF = 1;
        gage.rating = {{0.1f, 1}, {0.2f, 2}};
        const GageDesign before = gage;
        gage.hQDataFile = WriteTestFile(nextPath(), content);
        const Status status = LoadRatingTextFile(gage);
        QVERIFY(!status);
        QCOMPARE(status.message, message);
        QCOMPARE(gage.Hunits, before.Hunits);
        QCOMPARE(gage.Qunits, before.Qunits);
        QVERIFY(SameRatingTable(gage.rating, before.rating));
    }
};

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestRatingCsv)
#include "tst_ratingcsv.moc"
