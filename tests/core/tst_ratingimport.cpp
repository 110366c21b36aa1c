/*
 * Tests LoadRatingTextFile on plain-text rating tables: a first line naming the head and discharge
 * units, followed by head and discharge pairs. Each test writes bytes to a numbered file in a
 * temporary directory, points the gage's hQDataFile at it and loads it. Successful loads are
 * checked for the units as typed, the unit indices in CurrentHeadUnit and CurrentFlowUnit, the LF
 * from HeadUnitTable, heads stored in metres, the row count and the unsaved flag. Refusals are
 * checked for the exact message, the line it names, and a gage whose units, LF, rows and flag are
 * unchanged. Cases cover separators, line ends, decimal commas, ordering rules, row limits, text
 * encodings and fixture files.
 */
#include "core/ratingimport.h"
#include "core/units.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class TestRatingImport : public QObject
{
    Q_OBJECT

private:
    // Holds every file this test writes and is removed together with the test object.
    QTemporaryDir m_dir;
    int m_files = 0;

    // Writes the bytes to table<n>.txt, with n rising on each call, and returns the path
    // WriteTestFile gives back; callers store that path in hQDataFile.
    QString writeFile(const QByteArray &bytes)
    {
        return WriteTestFile(m_dir.filePath(QStringLiteral("table%1.txt").arg(++m_files)), bytes);
    }

    // A gage with a table and units of its own, to see what an import changes.
    static GageDesign gageWithTable(int rows)
    {
        // Row i holds a head of i/100 m and a discharge of i, so five rows run from (0.01, 1) to
        // (0.05, 5), with both heads and discharges rising.
        GageDesign gage = NewGageDesign(1);
        gage.LF = 1;
        gage.Hunits = QStringLiteral("m");
        gage.Qunits = QStringLiteral("L/s");
        for (int i = 1; i <= rows; ++i)
            gage.rating.append({float(i) / 100, float(i)});
        return gage;
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
    }

    void loadsUnitsAndRows_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("hunits");
        QTest::addColumn<QString>("qunits");
        // The two unit columns give the indices that CurrentHeadUnit and CurrentFlowUnit must hold
        // after the load; the rows column gives the expected row count.
        QTest::addColumn<int>("headUnit");
        QTest::addColumn<int>("flowUnit");
        QTest::addColumn<int>("rows");

        QTest::newRow("TAB between units") << QByteArray("ft\tcfs\r\n0.1\t2.5\r\n0.2\t5\r\n") << "ft" << "cfs" << 0 << 3 << 2;
        QTest::newRow("blank between units") << QByteArray("ft cfs\r\n0.1 2.5\r\n0.2 5\r\n") << "ft" << "cfs" << 0 << 3 << 2;
        // Units are kept as typed, capitals included, and still resolve to the same indices as ft
        // and cfs.
        QTest::newRow("capitals") << QByteArray("FT CFS\r\n0.1 2.5\r\n0.2 5\r\n") << "FT" << "CFS" << 0 << 3 << 2;
        // Spelled-out names resolve to indices just as abbreviations do.
        QTest::newRow("long names") << QByteArray("meters liters/s\r\n0.1 2.5\r\n0.2 5\r\n") << "meters" << "liters/s" << 2 << 1 << 2;
        // Extra blanks between the names and after them are trimmed from the stored units.
        QTest::newRow("two blanks before the discharge unit") << QByteArray("ft  cfs  \r\n0.1 2.5\r\n0.2 5\r\n") << "ft" << "cfs" << 0 << 3 << 2;
        QTest::newRow("unknown discharge unit kept") << QByteArray("ft gal/day\r\n0.1 2.5\r\n0.2 5\r\n") << "ft" << "gal/day" << 0 << 3 << 2;
        // A units line wrapped in quotes is read as the two names inside the quotes.
        QTest::newRow("quoted units line") << QByteArray("\"cm L/s\"\r\n10 2.5\r\n20 5\r\n") << "cm" << "L/s" << 4 << 1 << 2;
        QTest::newRow("rows separated by commas") << QByteArray("ft cfs\r\n0.1,2.5\r\n0.2, 5\r\n") << "ft" << "cfs" << 0 << 3 << 2;
        // Numbers pair up in reading order rather than per line: six numbers on one line give
        // three rows, and a head may take its discharge from the next line.
        QTest::newRow("several pairs on a line") << QByteArray("ft cfs\r\n0.1 2.5 0.2 5 0.3 7\r\n") << "ft" << "cfs" << 0 << 3 << 3;
        QTest::newRow("a pair across two lines") << QByteArray("ft cfs\r\n0.1\r\n2.5\r\n0.2 5\r\n") << "ft" << "cfs" << 0 << 3 << 2;
        QTest::newRow("equal discharges at rising heads") << QByteArray("ft cfs\r\n0.1 2\r\n0.2 2\r\n") << "ft" << "cfs" << 0 << 3 << 2;
        // Zero discharge is allowed at a head of zero and at a negative head; neither row is
        // dropped.
        QTest::newRow("zero head and zero discharge kept") << QByteArray("ft cfs\r\n0 0\r\n0.1 0\r\n0.2 2\r\n") << "ft" << "cfs" << 0 << 3 << 3;
        QTest::newRow("zero discharge below the sill kept") << QByteArray("ft cfs\r\n-0.1 0\r\n0.2 2\r\n") << "ft" << "cfs" << 0 << 3 << 2;
        // LF-only and CR-only files split into lines just as CRLF files do, and blank lines and a
        // missing final line end are ignored.
        QTest::newRow("LF line ends") << QByteArray("ft cfs\n0.1 2.5\n0.2 5\n") << "ft" << "cfs" << 0 << 3 << 2;
        QTest::newRow("CR line ends") << QByteArray("ft cfs\r0.1 2.5\r0.2 5\r") << "ft" << "cfs" << 0 << 3 << 2;
        QTest::newRow("blank lines and no final line end") << QByteArray("ft cfs\r\n\r\n0.1 2.5\r\n\r\n0.2 5") << "ft" << "cfs" << 0 << 3 << 2;
    }
    void loadsUnitsAndRows()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, hunits);
        QFETCH(QString, qunits);
        QFETCH(int, headUnit);
        QFETCH(int, flowUnit);
        QFETCH(int, rows);

        // Starts from 50 rows in a saved state, so a pass shows that the file replaced the whole
        // table and set the unsaved flag.
        GageDesign gage = gageWithTable(50);
        gage.UnSavedGage = false;
        gage.hQDataFile = writeFile(content);
        const Status status = LoadRatingTextFile(gage);
        QVERIFY2(status.ok, qPrintable(status.message));
        QCOMPARE(gage.Hunits, hunits);
        QCOMPARE(gage.Qunits, qunits);
        // The load sets the globals CurrentHeadUnit and CurrentFlowUnit as well as the gage's own
        // fields.
        QCOMPARE(int(CurrentHeadUnit), headUnit);
        QCOMPARE(int(CurrentFlowUnit), flowUnit);
        // The gage's LF becomes the units-per-metre factor of the head unit that was read.
        QCOMPARE(gage.LF, HeadUnitTable()[headUnit].unitsPerMetre);
        QCOMPARE(gage.rating.size(), rows);
        QVERIFY(gage.UnSavedGage);
    }

    // Heads are stored in metres; discharges as read, in file order.
    void storesHeadsInMetres()
    {
        GageDesign gage = NewGageDesign(1);
        gage.hQDataFile = writeFile("cm\tL/s\r\n5\t1\r\n10\t2.5\r\n");
        QVERIFY(LoadRatingTextFile(gage).ok);
        QCOMPARE(gage.rating.size(), 2);
        // 5 cm is stored as 0.05 m and 10 cm as 0.1 m, while discharges are kept in L/s exactly as
        // read.
        QCOMPARE(gage.rating[0], (RatingRow{0.05f, 1.0f}));
        QCOMPARE(gage.rating[1], (RatingRow{0.1f, 2.5f}));
    }

    void unclearUnitsLoadNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Message A covers a units line with the wrong layout or none at all: a comma instead of a
        // blank or TAB, one name, a trailing separator, an empty file, or an empty first line.
        QTest::newRow("comma between the names") << QByteArray("ft,cfs\r\n0.1 2.5\r\n") << UnitsUnclearMessageA();
        QTest::newRow("one name only") << QByteArray("ft\r\n0.1 2.5\r\n") << UnitsUnclearMessageA();
        QTest::newRow("separator is the last character") << QByteArray("ft \r\n0.1 2.5\r\n") << UnitsUnclearMessageA();
        QTest::newRow("empty file") << QByteArray() << UnitsUnclearMessageA();
        QTest::newRow("empty first line") << QByteArray("\r\nft cfs\r\n") << UnitsUnclearMessageA();
        // Message B covers a line with the right layout whose head name is unknown; metre is not
        // accepted in place of m.
        QTest::newRow("unknown head unit") << QByteArray("furlong cfs\r\n0.1 2.5\r\n") << UnitsUnclearMessageB();
        QTest::newRow("metre is not an alias") << QByteArray("metre m3/s\r\n0.1 2.5\r\n") << UnitsUnclearMessageB();
    }
    void unclearUnitsLoadNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        GageDesign gage = gageWithTable(5);
        // The copy taken before loading is what every field is compared against after the refusal.
        const GageDesign before = gage;
        gage.hQDataFile = writeFile(content);
        const Status status = LoadRatingTextFile(gage);
        QVERIFY(!status.ok);
        QCOMPARE(status.message, message);
        QCOMPARE(gage.Hunits, before.Hunits);
        QCOMPARE(gage.Qunits, before.Qunits);
        QCOMPARE(gage.LF, before.LF);
        QCOMPARE(gage.rating, before.rating);
    }

    // Decimal commas are read as decimal points when the rows have no full
    // stop and numbers with a comma stand apart by blanks or TABs; a comma
    // between numbers elsewhere still separates them. A number is never split.
    void readsDecimalCommas_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<float>>("values");  // head, discharge, head, ...

        // No full stop anywhere and a TAB between the numbers, so each comma is a decimal comma:
        // 0,1 becomes 0.1.
        QTest::newRow("decimal commas, TAB between")
            << QByteArray("ft cfs\r\n0,1\t2,5\r\n0,2\t5\r\n") << QList<float>{0.1f, 2.5f, 0.2f, 5};
        QTest::newRow("decimal commas, blanks between, several pairs")
            << QByteArray("ft cfs\r\n0,1 2,5 0,25 3\r\n") << QList<float>{0.1f, 2.5f, 0.25f, 3};
        // The exponent applies after the decimal comma: 1,5E-1 is 0.15 and 2,5E-1 is 0.25.
        QTest::newRow("decimal commas with an exponent")
            << QByteArray("ft cfs\r\n1,5E-1\t2\r\n2,5E-1\t4\r\n") << QList<float>{0.15f, 2, 0.25f, 4};
        // No blank stands between the numbers on a line, so the comma separates them, giving heads
        // 1 and 2 with discharges 5 and 10.
        QTest::newRow("commas between whole numbers")
            << QByteArray("ft cfs\r\n1,5\r\n2,10\r\n") << QList<float>{1, 5, 2, 10};
        QTest::newRow("commas between numbers with points")
            << QByteArray("ft cfs\r\n0.1,2.5\r\n0.2,5\r\n") << QList<float>{0.1f, 2.5f, 0.2f, 5};
    }
    void readsDecimalCommas()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<float>, values);
        GageDesign gage = NewGageDesign(1);
        gage.hQDataFile = writeFile(content);
        const Status status = LoadRatingTextFile(gage);
        QVERIFY2(status.ok, qPrintable(status.message));
        QCOMPARE(gage.rating.size(), values.size() / 2);
        // Expected heads are given in the file's feet. Index 0 is the index the ft rows of
        // loadsUnitsAndRows load as, so dividing by its units-per-metre gives the metres stored.
        const float lf = HeadUnitTable()[0].unitsPerMetre;
        for (qsizetype i = 0; i < gage.rating.size(); ++i) {
            QCOMPARE(gage.rating[i].h, values[2 * i] / lf);
            QCOMPARE(gage.rating[i].Q, values[2 * i + 1]);
        }
    }

    // A table with a fault anywhere is refused whole, with the line and the
    // fault named, and the gage keeps its units, table and unsaved flag.
    void faultyTablesLoadNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");

        // The line column is the file line the status must name, or 0 where the fault lies in the
        // table as a whole.
        QTest::newRow("text in place of a discharge")
            << QByteArray("ft cfs\r\n0.1 2.5\r\n0.2 abc\r\n0.3 4\r\n") << 3
            << "The value \"abc\" on line 3 is not a number.  No data were loaded.";
        QTest::newRow("a garbled number")
            << QByteArray("ft cfs\r\n0.1 2.5\r\n0.2 x5\r\n") << 3
            << "The value \"x5\" on line 3 is not a number.  No data were loaded.";
        QTest::newRow("words after the table")
            << QByteArray("ft cfs\n0.1 2.5\n0.2 3\n\nend of table\n") << 5
            << "The value \"end\" on line 5 is not a number.  No data were loaded.";
        QTest::newRow("a head without its discharge")
            << QByteArray("ft cfs\r\n0.1 2.5\r\n0.2\r\n") << 3
            << "The head 0.2 on line 3 has no discharge after it.  No data were loaded.";
        QTest::newRow("decimal commas and a lone number")
            << QByteArray("ft cfs\r0,1\t2,5\r0,2\r") << 3
            << "The head 0,2 on line 3 has no discharge after it.  No data were loaded.";
        QTest::newRow("decimal commas mixed with points")
            << QByteArray("ft cfs\r\n0,1\t2,5\r\n0.2\t3\r\n") << 2
            << "The number 0,1 on line 2 has a decimal comma, but other rows use the full stop.  "
               "Please write every number with the same decimal separator.  No data were loaded.";
        // Heads must strictly rise; a falling head is reported at the later row, naming both
        // heads.
        QTest::newRow("listed from high to low")
            << QByteArray("ft cfs\r\n0.3 7\r\n0.2 5\r\n0.1 2.5\r\n") << 3
            << "The heads must rise from row to row, from the lowest to the highest, but the head "
               "0.2 on line 3 is not above the head 0.3 before it.  No data were loaded.";
        // A repeated head fails the same rule as a falling one.
        QTest::newRow("the same head twice")
            << QByteArray("ft cfs\r\n0.1 2\r\n0.2 3\r\n0.2 4\r\n") << 4
            << "The heads must rise from row to row, from the lowest to the highest, but the head "
               "0.2 on line 4 is not above the head 0.2 before it.  No data were loaded.";
        // A discharge may stay level while the head rises, as the equal-discharges case above
        // shows, but it may not fall.
        QTest::newRow("discharge falls while the head rises")
            << QByteArray("ft cfs\r\n0.1 2.5\r\n0.2 5\r\n0.3 4.5\r\n") << 4
            << "The discharge 4.5 on line 4 is below the discharge 5 before it, though the head "
               "rises.  No data were loaded.";
        QTest::newRow("quoted units line, text after it")
            << QByteArray("\"cm L/s\" weir\r\n10 2.5\r\n") << 1
            << "The value \"weir\" on line 1 is not a number.  No data were loaded.";
        // Water at or below the sill does not flow.
        QTest::newRow("a discharge at a zero head")
            << QByteArray("cm L/s\r\n0 0.05\r\n2 0.21\r\n") << 2
            << "The head 0 on line 2 is not above the sill, yet its discharge 0.05 is above zero.  "
               "Only a discharge of zero can stand at or below the sill.  No data were loaded.";
        QTest::newRow("a discharge below zero")
            << QByteArray("cm L/s\r\n1 -0.05\r\n2 0.21\r\n") << 2
            << "The discharge -0.05 on line 2 is below zero.  No data were loaded.";
        // A point is not a rating.
        QTest::newRow("one row")
            << QByteArray("cm L/s\r\n4 0.442\r\n") << 0
            << "The rating table in %1 has only one row.  A rating table needs at least two rows.  "
               "No data were loaded.";
        QTest::newRow("units line only")
            << QByteArray("ft cfs\r\n") << 0
            << "The file %1 holds no rating table rows after its units line.  A rating table needs "
               "at least two rows.  No data were loaded.";
    }
    void faultyTablesLoadNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QFETCH(QString, message);
        GageDesign gage = gageWithTable(5);
        // The gage starts in a saved state, so the check at the end shows that a refusal does not
        // mark it unsaved.
        gage.UnSavedGage = false;
        const GageDesign before = gage;
        gage.hQDataFile = writeFile(content);
        const Status status = LoadRatingTextFile(gage);
        QVERIFY(!status.ok);
        // The messages of too few rows name the file.
        const QString name = QFileInfo(gage.hQDataFile).fileName();
        // Only messages containing %1 get the bare file name, not the full path, put in; all
        // others are compared as given.
        QCOMPARE(status.message, message.contains(QLatin1String("%1")) ? message.arg(name) : message);
        QCOMPARE(status.line, line);
        QCOMPARE(gage.Hunits, before.Hunits);
        QCOMPARE(gage.Qunits, before.Qunits);
        QCOMPARE(gage.LF, before.LF);
        QCOMPARE(gage.rating, before.rating);
        QVERIFY(!gage.UnSavedGage);
    }

    void messagesHaveTheirExactText()
    {
        // Pins both unit messages word for word, including the two blanks after each full stop and
        // the blank line before the guidance.
        QCOMPARE(UnitsUnclearMessageA(),
                 QStringLiteral("Head and discharge units are not clearly specified in this file.  "
                                "No data were loaded.\n\nRecognized head units are m, cm, mm, ft, in.  "
                                "Head units should be followed by a tab or space character, then the "
                                "desired discharge units.  Rating table data should also be tab or "
                                "space-separated, with head values provided in the first column and "
                                "discharges in the second."));
        QCOMPARE(UnitsUnclearMessageB(),
                 QStringLiteral("Head and discharge units are not clearly specified in this file.  "
                                "No data were loaded.\n\nRecognized head units are m, cm, mm, ft, in.  "
                                "The first line of the file should specify the head units, followed by "
                                "a tab or space character, then the desired discharge units.  All "
                                "subsequent lines should provide the rating table data, tab or "
                                "space-separated, with head values provided in the first column and "
                                "discharges in the second column."));
    }

    void tenRowsReplaceFifty()
    {
        // Builds ten rows with heads from 0.1 to 1 m and discharges from 1 to 10.
        // QByteArray::number prints i*0.1 with six significant digits, so 3*0.1 is written as 0.3.
        QByteArray content("m\tm3/s\r\n");
        for (int i = 1; i <= 10; ++i)
            content += QByteArray::number(i * 0.1) + '\t' + QByteArray::number(i) + "\r\n";
        GageDesign gage = gageWithTable(50);
        gage.hQDataFile = writeFile(content);
        QVERIFY(LoadRatingTextFile(gage).ok);
        QCOMPARE(gage.rating.size(), 10);
        // A last discharge of 10 shows that all ten rows, in file order, replaced the fifty.
        QCOMPARE(gage.rating.last().Q, 10.0f);
    }

    void tableBeyondTheRowLimitLoadsNothing()
    {
        QByteArray content("m\tm3/s\r\n");
        // Writes one row more than MaxRatingRows.
        for (int i = 1; i <= MaxRatingRows + 1; ++i)
            content += "0.5\t" + QByteArray::number(i) + "\r\n";
        // A three-row gage whose rows and head unit must survive the refusal unchanged.
        GageDesign gage = gageWithTable(3);
        const GageDesign before = gage;
        gage.hQDataFile = writeFile(content);
        const Status status = LoadRatingTextFile(gage);
        QVERIFY(!status.ok);
        QVERIFY(status.message.contains(QStringLiteral("No data were loaded")));
        QCOMPARE(gage.rating, before.rating);
        QCOMPARE(gage.Hunits, before.Hunits);
    }

    // Files from older systems are in Windows-1252, not UTF-8.
    void readsWindows1252AndUtf8Units_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("qunits");
        // Both rows expect the same unit text, so a lone high byte must be decoded as Windows-1252
        // and the two-byte sequence as UTF-8.
        QTest::newRow("Windows-1252") << QByteArray("m m\xb3/s\r\n0.1 2\r\n0.2 4\r\n") << QString::fromUtf8("m\u00b3/s");
        QTest::newRow("UTF-8") << QByteArray("m m\xc2\xb3/s\r\n0.1 2\r\n0.2 4\r\n") << QString::fromUtf8("m\u00b3/s");
        // Byte order marks at the start are dropped before the units are read, even when there are
        // two of them.
        QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbfm L/s\r\n0.1 2\r\n0.2 4\r\n") << QStringLiteral("L/s");
        QTest::newRow("UTF-8 with two byte order marks")
            << QByteArray("\xef\xbb\xbf\xef\xbb\xbfm L/s\r\n0.1 2\r\n0.2 4\r\n") << QStringLiteral("L/s");
        // What a Windows editor saves as "Unicode": UTF-16 with its mark.
        const QString table = QString::fromUtf8("m m\u00b3/s\r\n0.1 2\r\n0.2 4\r\n");
        // Encodes the same table as UTF-16 little-endian and big-endian, each starting with its
        // byte order mark.
        for (const auto &[name, encoding] : {std::pair{"UTF-16LE", QStringConverter::Utf16LE},
                                             std::pair{"UTF-16BE", QStringConverter::Utf16BE}}) {
            QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
            QTest::newRow(name) << QByteArray(encoder(table)) << QString::fromUtf8("m\u00b3/s");
        }
    }
    void readsWindows1252AndUtf8Units()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, qunits);
        GageDesign gage = NewGageDesign(1);
        gage.hQDataFile = writeFile(content);
        QVERIFY(LoadRatingTextFile(gage).ok);
        QCOMPARE(gage.Qunits, qunits);
        QCOMPARE(gage.rating.size(), 2);
    }

    void missingFileChangesNothing()
    {
        // A saved four-row gage pointed at a file that does not exist must keep its rows and its
        // saved state.
        GageDesign gage = gageWithTable(4);
        gage.UnSavedGage = false;
        gage.hQDataFile = m_dir.filePath(QStringLiteral("absent.txt"));
        QVERIFY(!LoadRatingTextFile(gage).ok);
        QCOMPARE(gage.rating.size(), 4);
        QVERIFY(!gage.UnSavedGage);
    }

    // The fixture files of tables that are refused, and of one whose rows of
    // zero discharge (water standing below and at the sill) are kept.
    void readsTheEdgeFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");  // 0: refused
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("one row") << "one-row.txt" << 0 << 0
            << "The rating table in one-row.txt has only one row.  A rating table needs at least two "
               "rows.  No data were loaded.";
        QTest::newRow("a discharge below the sill") << "negative-head.txt" << 0 << 3
            << "The head -0.5 on line 3 is not above the sill, yet its discharge 0.05 is above zero.  "
               "Only a discharge of zero can stand at or below the sill.  No data were loaded.";
        QTest::newRow("zero discharges") << "zero-discharge.txt" << 7 << 0 << "";
    }
    void readsTheEdgeFixtures()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFETCH(int, line);
        QFETCH(QString, message);
        GageDesign gage = gageWithTable(5);
        const RatingTable before = gage.rating;
        // RHEOMARK_TEST_DATA must expand to a string literal, because it is joined to "/" by
        // literal concatenation.
        gage.hQDataFile = QStringLiteral(RHEOMARK_TEST_DATA "/") + file;
        const Status status = LoadRatingTextFile(gage);
        QCOMPARE(status.message, message);
        QCOMPARE(status.line, line);
        // A refusal keeps the five rows of gageWithTable and its metre head unit.
        if (rows == 0) {
            QCOMPARE(gage.rating, before);
            QCOMPARE(gage.Hunits, QStringLiteral("m"));
            return;
        }
        QCOMPARE(gage.rating.size(), qsizetype(rows));
        // Heads come back in metres: -0.01 below the sill and 0 at it, both with zero discharge,
        // followed by the first row that flows.
        QCOMPARE(gage.rating.at(0), (RatingRow{-0.01f, 0}));
        QCOMPARE(gage.rating.at(1), (RatingRow{0, 0}));
        QCOMPARE(gage.rating.at(2), (RatingRow{0.05f, 0.78f}));
    }

    void readsTheFixtureTable()
    {
        GageDesign gage = NewGageDesign(1);
        gage.hQDataFile = QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt");
        const Status status = LoadRatingTextFile(gage);
        QVERIFY2(status.ok, qPrintable(status.message));
        QCOMPARE(gage.Hunits, QStringLiteral("cm"));
        QCOMPARE(gage.Qunits, QStringLiteral("L/s"));
        QCOMPARE(gage.rating.size(), 8);
        // The first row is compared in metres, since heads read from a file in centimetres are
        // stored in metres.
        QCOMPARE(gage.rating.first(), (RatingRow{0.05f, 0.78f}));
    }
};

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestRatingImport)
#include "tst_ratingimport.moc"
