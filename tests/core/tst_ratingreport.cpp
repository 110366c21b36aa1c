#include "testsupport.h"

#include "core/ratingreport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

QString sp(int count)
{
    return QString(count, QLatin1Char(' '));
}

GageDesign gageWith(float z, float lf, const RatingTable &rows)
{
    GageDesign gage;
    gage.Z = z;
    gage.LF = lf;
    gage.rating = rows;
    return gage;
}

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

QString printedLine()
{
    return CommaLocale() ? QStringLiteral("Printed: 02.01.25 14:05:09 UTC")
                         : QStringLiteral("Printed: 1/2/25 2:05:09 PM UTC");
}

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
    QTemporaryDir m_dir;

    // A gage in these units of the tables. The program's unit pair is set to
    // others: a report names the gage's own units, never the pair.
    static GageDesign inUnits(GageDesign gage, int head, int flow)
    {
        gage.Hunits = HeadUnitTable()[head].abbreviation;
        gage.Qunits = FlowUnitTable()[flow].abbreviation;
        CurrentHeadUnit = qint16((head + 1) % HeadUnitCount);
        CurrentFlowUnit = qint16((flow + 1) % FlowUnitCount);
        return gage;
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
    }

    // Typed with "." for the decimal separator; Dec() turns it into the locale's.
    void rows_data()
    {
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
            << sp(7) + "cu. m/s" + sp(6) + sp(7) + "meters" + sp(7) + sp(7) + "meters" + sp(7);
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
        const QString expected = "Rheomark - Version 1.0 \r\n" + printedLine()
                                 + "\r\n\r\nWALL GAGE DATA REPORT\r\nSill weir, left wall\r\n";
        QCOMPARE(ReportHeader(QStringLiteral("   Sill weir, left wall  "), printedAt()), expected);
    }

    void wholeReport()
    {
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
            sp(7) + "cu. m/s" + sp(6) + sp(7) + "meters" + sp(7) + sp(7) + "meters" + sp(7),
            QString(60, QLatin1Char('=')),
            Dec(qPrintable(sp(13) + "1.25" + sp(3) + sp(12) + "0.500" + sp(3) + sp(12) + "0.901" + sp(3))),
            Dec(qPrintable(sp(13) + "2.50" + sp(3) + sp(12) + "1.000" + sp(3) + sp(12) + "1.803" + sp(3))),
            "",
            "Rating table file: /data/sill weir.txt",
            "Rating table rows: 2, at the measured heads",
            "",
        };
        QString expected;
        for (const QString &line : lines)
            expected += line + "\r\n";

        QCOMPARE(RatingReportText(gage, printedAt()), expected);
    }

    void gridHeading_data()
    {
        QTest::addColumn<float>("z");
        QTest::addColumn<QString>("expected");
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
        GageDesign gage = inUnits(gageWith(z, 100.0f, {}), CentimetresUnit, CfsUnit);
        gage.Qunits = QStringLiteral("L/s");
        QCOMPARE(RatingGridHeading(gage), expected);
    }

    // A discharge unit of the user's own is named as written; a head unit the
    // gage's text does not name is found from its LF.
    void ownUnitsNamedAsWritten()
    {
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
        QVERIFY(QDir(dir.path()).mkdir("report.txt"));
        WriteTestFile(path + "/inside.txt", "inside\r\n");

        const Status status = WriteRatingReport(gageWith(0, 1, {{0.1f, 1.0f}}), path, append, printedAt());
        QVERIFY(!status.ok);
        QVERIFY(!status.message.isEmpty());
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(readAll(path + "/inside.txt"), QByteArray("inside\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"report.txt"});

        const QString noFolder = dir.filePath("absent/report.txt");
        QVERIFY(!WriteReportFile(noFolder, QStringLiteral("text\r\n"), append).ok);
        QVERIFY(!QFileInfo::exists(dir.filePath("absent")));
    }
};

QTEST_GUILESS_MAIN(TestRatingReport)
#include "tst_ratingreport.moc"
