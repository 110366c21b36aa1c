/*
 * Checks how a gage's rating table is laid out as text and how report files are written. It covers
 * single rows (report line and tab-separated grid row), heading lines and the heading block, the
 * report header, the full report text, and the plain and append modes of file writing. The helpers
 * build gages with a chosen Z, LF, rows and units. initTestCase fixes the locale first, so each
 * expected text typed with "." can go through Dec() and the printed line is known in advance. The
 * file tests run in temporary directories and check that every refused or failed write leaves
 * existing files, folders and their bytes as they were.
 */
#include "testsupport.h"

#include "core/ratingcomputation.h"
#include "core/ratingimport.h"
#include "core/ratingreport.h"
#include "core/resampling.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// Fixed-width expected cells are built from runs of blanks, so sp(3) gives exactly three spaces of
// padding.
QString sp(int count)
{
    return QString(count, QLatin1Char(' '));
}

// Only Z, LF and the rows are set; every other field keeps the default value of GageDesign.
GageDesign gageWith(float z, float lf, const RatingTable &rows)
{
    GageDesign gage;
    gage.Z = z;
    gage.LF = lf;
    gage.rating = rows;
    return gage;
}

// A file that cannot be opened yields a marker rather than an empty array, so the compare fails
// and shows why instead of matching empty expected bytes.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// A fixed moment in UTC, so the printed line does not follow the machine's zone.
QDateTime printedAt()
{
    return QDateTime(QDate(2025, 1, 2), QTime(14, 5, 9), QTimeZone::utc());
}

// PinTestLocale() leaves one of two locales in force, and CommaLocale() picks the matching form of
// the same UTC moment.
QString printedLine()
{
    return CommaLocale() ? QStringLiteral("Printed: 02.01.25 14:05:09 UTC")
                         : QStringLiteral("Printed: 1/2/25 2:05:09 PM UTC");
}

// A small flume rated in m and m³/s, computed from 0.001 to 0.054 in steps
// of 0.0002: 266 rows, heads less than a millimetre apart near the top.
GageDesign smallFlumeTable()
{
    // headUnit 2 and flowUnit 0 are the same table indices as MetresUnit and CubicMetresUnit
    // below; (0.054 - 0.001) / 0.0002 = 265 steps, giving 266 rows with both ends included.
    GageDesign gage = NewGageDesign(1);
    RatingEquation equation;
    equation.K1 = 0.4f;
    equation.K2 = 0;
    equation.U = 1.6f;
    equation.Qmin = 0.001f;
    equation.Qmax = 0.054f;
    equation.Qinc = 0.0002f;
    equation.headUnit = 2;
    equation.flowUnit = 0;
    equation.Hunits = QStringLiteral("m");
    equation.Qunits = QStringLiteral("m3/s");
    if (!ApplyRatingEquation(gage, equation))
        qFatal("the small flume's table cannot be computed");
    return gage;
}

// The discharge cells of report lines, trimmed.
QStringList dischargeCells(const QStringList &rows)
{
    // The first ReportColumnWidth characters of a report line are the discharge column; what
    // follows is the head columns.
    QStringList cells;
    for (const QString &row : rows)
        cells << row.left(ReportColumnWidth).trimmed();
    return cells;
}

bool allDifferent(const QStringList &texts)
{
    // A set drops repeats, so the sizes match only when no two texts are equal; an empty list
    // counts as all different.
    return QSet<QString>(texts.cbegin(), texts.cend()).size() == texts.size();
}

// Indices into HeadUnitTable() and FlowUnitTable(), as used by inUnits; the headings tests confirm
// the names they stand for.
constexpr int FeetUnit = 0;
constexpr int MetresUnit = 2;
constexpr int CentimetresUnit = 4;
constexpr int CubicMetresUnit = 0;
constexpr int CfsUnit = 3;
constexpr int MgdUnit = 10;

} // namespace

class TestRatingReport : public QObject
{
    Q_OBJECT

private:
    // One temporary directory is shared by the whole class; initTestCase checks it before any test
    // uses it.
    QTemporaryDir m_dir;

    // A gage in these units of the tables. The program's unit pair is set to
    // others: a report names the gage's own units, never the pair.
    static GageDesign inUnits(GageDesign gage, int head, int flow)
    {
        // The index must lie within the table. (head + 1) % HeadUnitCount takes the next unit and
        // wraps to 0 after the last one, so the current pair differs from the gage's whenever a
        // table has more than one entry.
        gage.Hunits = HeadUnitTable()[head].abbreviation;
        gage.Qunits = FlowUnitTable()[flow].abbreviation;
        CurrentHeadUnit = qint16((head + 1) % HeadUnitCount);
        CurrentFlowUnit = qint16((flow + 1) % FlowUnitCount);
        return gage;
    }

private slots:
    void initTestCase()
    {
        // Must come first: the decimal separator in every expected text, and the printed date
        // format, depend on it.
        PinTestLocale();
        QVERIFY(m_dir.isValid());
    }

    // Typed with "." for the decimal separator; Dec() turns it into the locale's.
    void rows_data()
    {
        // Mode 1 is a report line of 20-character columns; mode 0 is a grid row of tab-separated
        // cells. A third column appears only when Z is nonzero. Z 1.5 gives h·√3.25, so 1.0
        // becomes 1.803; Z 2 gives √5 = 2.236. With LF 100, 0.0525 is printed as 5.250. A
        // discharge of 1e15 is printed in full and pushes the line past its column instead of
        // being cut.
        QTest::addColumn<float>("z");
        QTest::addColumn<float>("lf");
        QTest::addColumn<float>("h");
        QTest::addColumn<float>("q");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");

        QTest::newRow("vertical, report line") << 0.0f << 1.0f << 0.123f << 2.5f << 1
            << sp(13) + "2.50" + sp(3) + sp(12) + "0.123" + sp(3);
        QTest::newRow("Z 1.5, report line") << 1.5f << 1.0f << 1.0f << 2.5f << 1
            << sp(13) + "2.50" + sp(3) + sp(12) + "1.000" + sp(3) + sp(12) + "1.803" + sp(3);
        QTest::newRow("Z 2, report line") << 2.0f << 1.0f << 1.0f << 12.0f << 1
            << sp(12) + "12.00" + sp(3) + sp(12) + "1.000" + sp(3) + sp(12) + "2.236" + sp(3);
        QTest::newRow("head in centimetres") << 0.0f << 100.0f << 0.0525f << 0.25f << 1
            << sp(13) + "0.25" + sp(3) + sp(12) + "5.250" + sp(3);
        QTest::newRow("discharge wider than its column") << 0.0f << 1.0f << 1.0f << 1e15f << 1
            << "999999986991104.00" + sp(3) + sp(12) + "1.000" + sp(3);
        QTest::newRow("vertical, grid row") << 0.0f << 1.0f << 0.123f << 2.5f << 0
            << "2.50" + sp(3) + "\t0.123" + sp(3);
        QTest::newRow("Z 2, grid row") << 2.0f << 1.0f << 1.0f << 1234.5f << 0
            << "1234.50" + sp(3) + "\t1.000" + sp(3) + "\t2.236" + sp(3);
    }
    void rows()
    {
        QFETCH(float, z);
        QFETCH(float, lf);
        QFETCH(float, h);
        QFETCH(float, q);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        const GageDesign gage = gageWith(z, lf, {{0.1f, 0.1f}, {h, q}});
        // The last argument is a 1-based row number: 2 selects {h, q}, the second of the two rows.
        QCOMPARE(RatingTableRow(gage, mode, 2), Dec(qPrintable(expected)));
    }

    // Separators stand at character 15 (discharge) and 14 (heads) of their columns
    // whatever the number of integer digits.
    void separatorsLineUp_data()
    {
        QTest::addColumn<float>("h");
        QTest::addColumn<float>("q");
        QTest::newRow("small") << 0.004f << 0.25f;
        QTest::newRow("tens") << 12.5f << 25.0f;
        QTest::newRow("thousands") << 1234.0f << 2500.75f;
    }
    void separatorsLineUp()
    {
        QFETCH(float, h);
        QFETCH(float, q);
        // Z 2 gives three 20-character columns, 60 in all. The head searches start at 20 and 40,
        // so they skip the separators of earlier columns.
        const QString line = RatingTableRow(gageWith(2.0f, 1.0f, {{h, q}}), 1, 1);
        QCOMPARE(line.size(), 60);
        QCOMPARE(line.indexOf(DecimalSeparator), 14);
        QCOMPARE(line.indexOf(DecimalSeparator, 20), 20 + 13);
        QCOMPARE(line.indexOf(DecimalSeparator, 40), 40 + 13);
    }

    void headings_data()
    {
        QTest::addColumn<float>("z");
        QTest::addColumn<int>("headUnit");
        QTest::addColumn<int>("flowUnit");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("line3");

        // Each heading block is three lines, and the slope column is added only for nonzero Z.
        // Unit names are centred in 20 characters; the 21-character mgd name fills the column with
        // no left margin. The Z 1.5 label goes through Dec because it holds a decimal point.
        const QString sill = "  Sill referenced   ";
        const QString discharge = sp(6) + "Discharge" + sp(5);
        const QString vertical = sp(3) + "head (vertical)" + sp(2);
        const QString slope = sp(3) + "Slope distance" + sp(3);
        QTest::newRow("vertical") << 0.0f << FeetUnit << CfsUnit
            << sp(20) + sill
            << discharge + vertical
            << sp(3) + "cu. ft/s (cfs)" + sp(3) + sp(8) + "feet" + sp(8);
        QTest::newRow("Z 1.5") << 1.5f << MetresUnit << CubicMetresUnit
            << sp(20) + sill + slope
            << discharge + vertical + sp(4) + Dec("(1.5:1 slope)") + sp(3)
            << sp(8) + QStringLiteral("m\u00b3/s") + sp(8) + sp(7) + "meters" + sp(7) + sp(7) + "meters" + sp(7);
        QTest::newRow("Z 2, long discharge unit") << 2.0f << CentimetresUnit << MgdUnit
            << sp(20) + sill + slope
            << discharge + vertical + sp(5) + "(2:1 slope)" + sp(4)
            << "million gal/day (mgd)" + sp(5) + "centimeters" + sp(4) + sp(5) + "centimeters" + sp(4);
    }
    void headings()
    {
        QFETCH(float, z);
        QFETCH(int, headUnit);
        QFETCH(int, flowUnit);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(QString, line3);
        // inUnits has moved the program's unit pair to other units, so a pass shows the headings
        // take the gage's own units.
        QCOMPARE(ReportHeadings(inUnits(gageWith(z, 1.0f, {}), headUnit, flowUnit)),
                 (QStringList{line1, line2, line3}));
    }

    // The rules follow heading line 3, so a long unit name lengthens them.
    void headingBlockRules_data()
    {
        QTest::addColumn<float>("z");
        QTest::addColumn<int>("flowUnit");
        QTest::addColumn<int>("length");
        QTest::newRow("two columns") << 0.0f << CfsUnit << 40;
        QTest::newRow("three columns") << 1.5f << CfsUnit << 60;
        QTest::newRow("two columns, 21-character unit") << 0.0f << MgdUnit << 41;
        QTest::newRow("three columns, 21-character unit") << 2.0f << MgdUnit << 61;
    }
    void headingBlockRules()
    {
        QFETCH(float, z);
        QFETCH(int, flowUnit);
        QFETCH(int, length);
        const QStringList block = ReportHeadingBlock(inUnits(gageWith(z, 1.0f, {}), FeetUnit, flowUnit));
        QCOMPARE(block.size(), 6);
        QCOMPARE(block.at(0), QString(length, QLatin1Char('=')));
        QCOMPARE(block.at(3), QString(length, QLatin1Char('.')));
        QCOMPARE(block.at(4).size(), length);
        QCOMPARE(block.at(5), block.at(0));
    }

    void header()
    {
        // The description is trimmed of outer blanks, and every header line ends in CRLF, with one
        // blank line before the title.
        const QString expected = "Rheomark - Version 1.0 \r\n" + printedLine()
                                 + "\r\n\r\nWALL GAGE DATA REPORT\r\nSill weir, left wall\r\n";
        QCOMPARE(ReportHeader(QStringLiteral("   Sill weir, left wall  "), printedAt()), expected);
    }

    void wholeReport()
    {
        // With a Table source, the report ends with the data file and resampling lines instead of
        // an equation. The slope column is h × 1.8028, so 0.5 gives 0.901.
        GageDesign gage = inUnits(gageWith(1.5f, 1.0f, {{0.5f, 1.25f}, {1.0f, 2.5f}}), MetresUnit,
                                  CubicMetresUnit);
        gage.Description = QStringLiteral(" Sill weir ");
        gage.hQDataFile = QStringLiteral("/data/sill weir.txt");
        gage.ratingSource.kind = RatingSource::Kind::Table;

        const QStringList lines{
            "Rheomark - Version 1.0 ",
            printedLine(),
            "",
            "WALL GAGE DATA REPORT",
            "Sill weir",
            QString(60, QLatin1Char('=')),
            sp(20) + "  Sill referenced   " + sp(3) + "Slope distance" + sp(3),
            sp(6) + "Discharge" + sp(5) + sp(3) + "head (vertical)" + sp(2) + sp(4) + Dec("(1.5:1 slope)") + sp(3),
            QString(60, QLatin1Char('.')),
            sp(8) + QStringLiteral("m\u00b3/s") + sp(8) + sp(7) + "meters" + sp(7) + sp(7) + "meters" + sp(7),
            QString(60, QLatin1Char('=')),
            // Measured heads keep the decimals they were measured to; the
            // slope distances are worked out, to the millimetre.
            Dec(qPrintable(sp(13) + "1.25" + sp(3) + sp(12) + "0.5" + sp(5) + sp(12) + "0.901" + sp(3))),
            Dec(qPrintable(sp(13) + "2.50" + sp(3) + sp(12) + "1.0" + sp(5) + sp(12) + "1.803" + sp(3))),
            "",
            "Rating table file: /data/sill weir.txt",
            "Resampling: none; the 2 rows stand at the measured heads",
            "",
        };
        QString expected;
        // Every line gets CRLF, the final empty one included, so the expected text ends in two
        // CRLFs.
        for (const QString &line : lines)
            expected += line + "\r\n";

        QCOMPARE(RatingReportText(gage, printedAt()), expected);
    }

    // Every row of a table on a step of 0.0002 m³/s reads its own discharge,
    // and its heads, less than a millimetre apart, their own tenth of a
    // millimetre; the separators of each column stay in line. The report's
    // file holds the same lines.
    void smallStepReadsInEveryRow()
    {
        const GageDesign gage = smallFlumeTable();
        QCOMPARE(gage.rating.size(), 266);
        const QString text = RatingReportText(gage, printedAt());
        const QStringList rows = text.split(QStringLiteral("\r\n")).mid(11, 266);
        // Z 1.5, as a new gage has it: 0.0265 m is 0.0478 m along the slope.
        QCOMPARE(rows.at(1), Dec(qPrintable(sp(13) + "0.0012" + sp(1) + sp(12) + "0.0265" + sp(2)
                                            + sp(12) + "0.0478" + sp(2))));
        // The last discharge keeps the four decimals the step needs, so it reads 0.0540 rather
        // than 0.054.
        QCOMPARE(rows.last().left(ReportColumnWidth).trimmed(), Dec("0.0540"));
        QStringList heads;
        for (const QString &row : rows) {
            QCOMPARE(row.indexOf(DecimalSeparator), 14);
            QCOMPARE(row.indexOf(DecimalSeparator, ReportColumnWidth), ReportColumnWidth + 13);
            heads << row.mid(ReportColumnWidth).trimmed();
        }
        QVERIFY(allDifferent(dischargeCells(rows)));
        QVERIFY(allDifferent(heads));

        const QString path = m_dir.filePath(QStringLiteral("small-flume.txt"));
        // false selects overwrite. The file must hold the report text's UTF-8 bytes exactly.
        QVERIFY(WriteRatingReport(gage, path, false, printedAt()));
        QCOMPARE(readAll(path), text.toUtf8());
    }

    // A measured table resampled at 0.005 L/s shows no two rows alike.
    void resampledAtAFineStepHasNoDuplicates()
    {
        // Resampling from 1 to 2 by 0.005 gives (2 - 1) / 0.005 + 1 = 201 rows; three decimals are
        // enough to tell each discharge apart.
        GageDesign gage = NewGageDesign(1);
        gage.hQDataFile = QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt");
        QVERIFY(LoadRatingTextFile(gage));
        QVERIFY(ResampleRatingTable(gage, {1, 2, 0.005f}));
        QCOMPARE(gage.rating.size(), 201);
        const QStringList rows = RatingReportText(gage, printedAt()).split(QStringLiteral("\r\n")).mid(11, 201);
        const QStringList discharges = dischargeCells(rows);
        QVERIFY(allDifferent(discharges));
        QCOMPARE(discharges.at(1), Dec("1.005"));
        QCOMPARE(discharges.last(), Dec("2.000"));
    }

    // A 1-ft Parshall from 0.2 to 16 cfs by 0.1 reads as it always has: two
    // decimals of discharge, three of head.
    void parshallTableKeepsTwoDecimals()
    {
        // With Q = K1·h^U, 0.2 cfs gives h = 0.05^(1/1.522) ≈ 0.140, and along the 1.5:1 slope
        // 0.140 × 1.8028 ≈ 0.252. From 0.2 to 16 by 0.1 there are 159 rows.
        GageDesign gage = NewGageDesign(1);
        RatingEquation equation;
        equation.K1 = 4;
        equation.U = 1.522f;
        equation.Qmin = 0.2f;
        equation.Qmax = 16;
        equation.Qinc = 0.1f;
        QVERIFY(ApplyRatingEquation(gage, equation));
        const QStringList rows = RatingReportText(gage, printedAt()).split(QStringLiteral("\r\n")).mid(11, 159);
        QCOMPARE(rows.first(), Dec(qPrintable(sp(13) + "0.20" + sp(3) + sp(12) + "0.140" + sp(3) + sp(12) + "0.252" + sp(3))));
        QCOMPARE(rows.last().left(ReportColumnWidth), Dec(qPrintable(sp(12) + "16.00" + sp(3))));
    }

    // Heads in metres less than a millimetre apart get the decimals that tell
    // them apart; in other units, and farther apart, three.
    void metreHeadsAtSubMillimetreSpacing_data()
    {
        QTest::addColumn<int>("headUnit");
        QTest::addColumn<float>("lf");
        QTest::addColumn<float>("spacing");  // metres
        QTest::addColumn<QString>("second");
        QTest::newRow("metres, 0.5 mm apart") << MetresUnit << 1.0f << 0.0005f << "0.1005";
        QTest::newRow("metres, 0.05 mm apart") << MetresUnit << 1.0f << 0.00005f << "0.10005";
        QTest::newRow("metres, 5 mm apart") << MetresUnit << 1.0f << 0.005f << "0.105";
        QTest::newRow("centimetres, 0.05 mm apart") << CentimetresUnit << 100.0f << 0.00005f << "10.005";
    }
    void metreHeadsAtSubMillimetreSpacing()
    {
        QFETCH(int, headUnit);
        QFETCH(float, lf);
        QFETCH(float, spacing);
        QFETCH(QString, second);
        // The heads start at 0.1 and rise by the spacing, and the discharges are 1 to 20, so row 2
        // has head 0.1 + spacing. In centimetres (LF 100), 0.05 mm apart still gives three
        // decimals: 10.005.
        RatingTable rows;
        for (int i = 0; i < 20; ++i)
            rows.append({0.1f + float(i) * spacing, float(i + 1)});
        const GageDesign gage = inUnits(gageWith(0, lf, rows), headUnit, CubicMetresUnit);
        // In a grid row, cell 1 after splitting on tabs is the vertical head.
        QCOMPARE(RatingTableRow(gage, 0, 2).split(QLatin1Char('\t')).at(1).trimmed(), Dec(qPrintable(second)));
    }

    void gridHeading_data()
    {
        QTest::addColumn<float>("z");
        QTest::addColumn<QString>("expected");
        // Grid headings put each word group on its own CRLF line and separate columns with tabs.
        // The slope column's heading repeats the first column's pattern with "distance" and the
        // slope ratio.
        const QString first = " \r\nDischarge\r\nL/s\tSill-referenced\r\nhead (vertical)\r\ncentimeters";
        QTest::newRow("vertical") << 0.0f << first;
        QTest::newRow("Z 2") << 2.0f
            << first + "\tSill-referenced\r\ndistance (2:1 slope)\r\ncentimeters";
        QTest::newRow("Z 1.5") << 1.5f
            << first + "\tSill-referenced\r\n" + Dec("distance (1.5:1 slope)") + "\r\ncentimeters";
    }
    void gridHeading()
    {
        QFETCH(float, z);
        QFETCH(QString, expected);
        // Qunits is overwritten after inUnits, so the "L/s" in the heading must come from the
        // gage's text, not the flow table.
        GageDesign gage = inUnits(gageWith(z, 100.0f, {}), CentimetresUnit, CfsUnit);
        gage.Qunits = QStringLiteral("L/s");
        QCOMPARE(RatingGridHeading(gage), expected);
    }

    // A discharge unit of the user's own is named as written; a head unit the
    // gage's text does not name is found from its LF.
    void ownUnitsNamedAsWritten()
    {
        // With Hunits empty, the head unit is found from LF 100, giving centimeters. The Qunits
        // text is trimmed and used as written, so no "cfs" appears in the heading.
        GageDesign gage = inUnits(gageWith(0, 100.0f, {}), CentimetresUnit, CfsUnit);
        gage.Qunits = QStringLiteral(" acre-in/day ");
        gage.Hunits.clear();
        const QStringList headings = ReportHeadings(gage);
        QVERIFY2(headings.at(2).contains(QLatin1String("acre-in/day")), qPrintable(headings.at(2)));
        QVERIFY2(headings.at(2).contains(QLatin1String("centimeters")), qPrintable(headings.at(2)));
        QVERIFY(!headings.at(2).contains(QLatin1String("cfs")));
    }

    void writeReportFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QByteArray>("expected");
        // The report is UTF-8. In append mode the old bytes stay as they are, even a lone 0xE9
        // byte, followed by three CRLFs before the report, even when the file is empty. Appending
        // to a missing file writes just the report.
        const QByteArray report = "\xC3\x9C" "berfall\r\n\r\n";
        QTest::newRow("new file") << false << QByteArray() << false << report;
        QTest::newRow("overwrite") << true << QByteArray("an older report\r\n") << false << report;
        QTest::newRow("append keeps the old bytes") << true << QByteArray("old \xE9 text, no line end")
            << true << QByteArray("old \xE9 text, no line end\r\n\r\n\r\n") + report;
        QTest::newRow("append to an empty file") << true << QByteArray() << true
            << QByteArray("\r\n\r\n\r\n") + report;
        QTest::newRow("append to a missing file") << false << QByteArray() << true << report;
    }
    void writeReportFile()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, old);
        QFETCH(bool, append);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("report.txt");
        if (exists)
            WriteTestFile(path, old);
        const Status status = WriteReportFile(path, QString::fromUtf8("\xC3\x9C" "berfall\r\n\r\n"), append);
        QVERIFY2(status.ok, qPrintable(status.message));
        QCOMPARE(readAll(path), expected);
        // Only report.txt may be left in the folder, so no temporary or backup file remains beside
        // it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"report.txt"});
    }

    // A gage whose table was never computed or loaded: nothing is created or emptied.
    void emptyTableIsRefused_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("append");
        QTest::newRow("overwrite an existing file") << true << false;
        QTest::newRow("append to an existing file") << true << true;
        QTest::newRow("create a file") << false << false;
    }
    void emptyTableIsRefused()
    {
        QFETCH(bool, exists);
        QFETCH(bool, append);
        QTemporaryDir dir;
        const QString path = dir.filePath("report.txt");
        if (exists)
            WriteTestFile(path, "keep me\r\n");
        // An empty rating is refused before the file is touched: an existing file keeps its bytes
        // and no new file is created.
        const Status status = WriteRatingReport(gageWith(0, 1, {}), path, append, printedAt());
        QVERIFY(!status.ok);
        QCOMPARE(status.message, QStringLiteral("This gage has no rating table yet.  Compute or load one first."));
        QCOMPARE(QFile::exists(path), exists);
        if (exists)
            QCOMPARE(readAll(path), QByteArray("keep me\r\n"));
    }

    void failedWriteLeavesThingsIntact_data()
    {
        QTest::addColumn<bool>("append");
        QTest::newRow("overwrite") << false;
        QTest::newRow("append") << true;
    }
    void failedWriteLeavesThingsIntact()
    {
        QFETCH(bool, append);
        QTemporaryDir dir;
        const QString path = dir.filePath("report.txt");
        // A folder with the report's name makes the write fail. The folder, its content and the
        // lack of any other entry must all survive, in both modes.
        QVERIFY(QDir(dir.path()).mkdir("report.txt"));
        WriteTestFile(path + "/inside.txt", "inside\r\n");

        const Status status = WriteRatingReport(gageWith(0, 1, {{0.1f, 1.0f}}), path, append, printedAt());
        QVERIFY(!status.ok);
        QVERIFY(!status.message.isEmpty());
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(readAll(path + "/inside.txt"), QByteArray("inside\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"report.txt"});

        // A missing parent folder is not created, and the write reports failure.
        const QString noFolder = dir.filePath("absent/report.txt");
        QVERIFY(!WriteReportFile(noFolder, QStringLiteral("text\r\n"), append).ok);
        QVERIFY(!QFileInfo::exists(dir.filePath("absent")));
    }
};

QTEST_GUILESS_MAIN(TestRatingReport)
#include "tst_ratingreport.moc"
