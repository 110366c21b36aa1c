/*
 * Checks ReadingsCsv, which turns a gage and a list of photo readings into CSV bytes, and
 * WriteReadingsCsv, which stores those bytes in a file. Tests build readings with readPhoto or
 * field by field, split the output on CRLF with lines(), and compare the heading or a single data
 * row with expected text. The heading takes the gage's head and discharge units. Each row holds
 * the file name, the time taken and its source, head, discharge, uncertainty, status, and reason
 * or notes. initTestCase calls PinTestLocale before any test runs.
 */
#include "core/gagedesign.h"
#include "reading/readingcsv.h"
#include "support/testgages.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

// Lets PhotoReading be a QTest data column and be taken out again with QFETCH.
Q_DECLARE_METATYPE(PhotoReading)

// The readings of a batch of photos as a CSV file: its columns, its quoting,
// and numbers that read the same in every locale.
class TestReadingCsv : public QObject
{
    Q_OBJECT

private:
    // Every data-row test uses this gage, so those rows use its ft head unit and the head decimals
    // that follow from it.
    static GageDesign feetGage()
    {
        GageDesign gage = EquationGage(3.0f, 1.5f, 0.1f, 10.0f, 0.1f, QStringLiteral("ft"), QStringLiteral("cfs"));
        gage.MachineReadable = true;
        return gage;
    }

    // The time has a +2 h offset and comes from EXIF, which the expected rows show as "+02:00" and
    // "photo". The 1.25 mm uncertainty shows as "1.3".
    static PhotoReading readPhoto(const QString &photo, double head, double discharge)
    {
        PhotoReading reading;
        reading.photo = photo;
        reading.read = true;
        reading.head = head;
        reading.discharge = discharge;
        reading.uncertaintyMm = 1.25;
        reading.taken = QDateTime(QDate(2026, 6, 1), QTime(9, 30, 5), QTimeZone(2 * 3600));
        reading.takenFromExif = true;
        return reading;
    }

    // CRLF is the line end the CSV uses. The empty piece after the final CRLF is dropped, so
    // output holding only a heading gives exactly one line.
    static QStringList lines(const QByteArray &csv)
    {
        QStringList all = QString::fromUtf8(csv).split(QStringLiteral("\r\n"));
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        return all;
    }

private slots:
    void initTestCase() { PinTestLocale(); }

    void headingNamesTheGageUnits_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("expected");
        QTest::newRow("feet, cfs") << "ft" << "cfs"
                                   << "Photo,Taken,Time from,Head (ft),Discharge (cfs),Uncertainty (mm),Status,Reason or notes";
        QTest::newRow("metric") << "m" << "m^3/s"
                                << "Photo,Taken,Time from,Head (m),Discharge (m^3/s),Uncertainty (mm),Status,Reason or notes";
        QTest::newRow("a unit with a comma is quoted")
            << "cm" << "L/s, gross"
            << "Photo,Taken,Time from,Head (cm),\"Discharge (L/s, gross)\",Uncertainty (mm),Status,Reason or notes";
    }
    void headingNamesTheGageUnits()
    {
        QFETCH(QString, head);
        QFETCH(QString, flow);
        QFETCH(QString, expected);
        // The head unit goes in through EquationGage. The "cfs" passed here is overwritten by
        // Qunits on the next line, so the flow column of each row decides the discharge unit.
        GageDesign gage = EquationGage(3.0f, 1.5f, 1, 10, 1, head, QStringLiteral("cfs"));
        gage.Qunits = flow;
        // With no readings the output is the heading alone.
        QCOMPARE(lines(ReadingsCsv(gage, {})), QStringList{expected});
    }

    void rowsByState_data()
    {
        QTest::addColumn<PhotoReading>("reading");
        QTest::addColumn<QString>("expected");

        // The directory is dropped and only the file name is kept. A head of 0.51234 ft gets 4
        // decimals, giving 0.5123. A discharge of 3.3456789 gives 3.3457.
        QTest::newRow("read") << readPhoto(QStringLiteral("/photos/IMG_0001.jpg"), 0.51234, 3.3456789)
                              << "IMG_0001.jpg,2026-06-01T09:30:05+02:00,photo,0.5123,3.3457,1.3,read,";

        // read stays false, so the head, discharge and uncertainty cells are empty. The time is
        // set but not from EXIF, so its source is "file". The refusal contains a comma, so it is
        // quoted.
        PhotoReading refused;
        refused.photo = QStringLiteral("blurred.jpg");
        refused.refusal = QStringLiteral("Too few markers were found: 1 row, 2 are needed.");
        refused.taken = QDateTime(QDate(2026, 1, 2), QTime(23, 0), QTimeZone(-5 * 3600 - 30 * 60));
        QTest::newRow("refused: no numbers, the reason quoted") << refused
            << "blurred.jpg,2026-01-02T23:00:00-05:30,file,,,,refused,\"Too few markers were found: 1 row, 2 are needed.\"";

        PhotoReading byHand = readPhoto(QStringLiteral("IMG_2.jpg"), 1.0, 3.0);
        byHand.movedByHand = true;
        byHand.notes = {QStringLiteral("The QR code was not read.")};
        QTest::newRow("placed by hand: notes kept") << byHand
            << "IMG_2.jpg,2026-06-01T09:30:05+02:00,photo,1.0000,3.0000,1.3,placed by hand,The QR code was not read.";

        // A NaN discharge leaves its cell empty, and a note explaining why takes the last cell.
        PhotoReading outside = readPhoto(QStringLiteral("IMG_3.jpg"), 12.5, std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("outside the rating: no discharge, said")
            << outside
            << "IMG_3.jpg,2026-06-01T09:30:05+02:00,photo,12.5000,,1.3,read,"
               "\"The head is outside the gage's rating, so no discharge is given.\"";

        // With no time taken, both the Taken and Time from cells stay empty.
        PhotoReading unopened;
        unopened.photo = QStringLiteral("missing.jpg");
        unopened.refusal = QStringLiteral("The photo cannot be opened.");
        QTest::newRow("no time known: empty time cells") << unopened
                                                         << "missing.jpg,,,,,,refused,The photo cannot be opened.";

        // The name holds a comma and quotes, so the field is quoted and each inner quote doubled.
        // A head of 0.00001 rounds to 0.0000 at 4 decimals.
        PhotoReading named = readPhoto(QStringLiteral("dir/site \"A\", 3.jpg"), 0.00001, 0.0);
        QTest::newRow("name with a comma and quotes; a tiny head")
            << named << "\"site \"\"A\"\", 3.jpg\",2026-06-01T09:30:05+02:00,photo,0.0000,0.0000,1.3,read,";
    }
    void rowsByState()
    {
        QFETCH(PhotoReading, reading);
        QFETCH(QString, expected);
        const QStringList all = lines(ReadingsCsv(feetGage(), {reading}));
        // The heading plus exactly one row.
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(1), expected);
    }

    // A note with a line break stays in its one quoted field.
    void noteWithLineBreakIsQuoted()
    {
        PhotoReading reading = readPhoto(QStringLiteral("a.jpg"), 1, 3);
        reading.notes = {QStringLiteral("first\nsecond")};
        const QString text = QString::fromUtf8(ReadingsCsv(feetGage(), {reading}));
        // The line break stays raw inside the quotes. Only the record itself ends in CRLF.
        QVERIFY(text.endsWith(QStringLiteral(",read,\"first\nsecond\"\r\n")));
    }

    // Numbers never take the locale's separator: the same bytes whichever
    // locale runs (this test runs a second time under de_DE).
    void numbersUseFullStopInEveryLocale()
    {
        const QByteArray csv = ReadingsCsv(feetGage(), {readPhoto(QStringLiteral("a.jpg"), 2.25, 1234.5678)});
        // A head of 2.25 gives 2.2500 and a discharge of 1234.5678 gives 1234.6. Both expected
        // discharges keep five significant figures. A comma separator anywhere would break the
        // match.
        QVERIFY2(csv.contains(",2.2500,1234.6,1.3,read,"), csv.constData());
    }

    void headDecimalsFollowTheUnit_data()
    {
        QTest::addColumn<float>("unitsPerMetre");
        QTest::addColumn<int>("decimals");
        // Each count is the fewest decimals whose last place is at most 0.1 mm. A foot is 304.8
        // mm, so 0.001 ft (0.3 mm) is too coarse and 0.0001 ft (0.03 mm) is the first fine enough.
        // An inch is 25.4 mm, which gives 3.
        QTest::newRow("m") << 1.0f << 4;
        QTest::newRow("cm") << 100.0f << 2;
        QTest::newRow("mm") << 1000.0f << 1;
        QTest::newRow("ft") << 3.2808399f << 4;
        QTest::newRow("in") << 39.370079f << 3;
    }
    void headDecimalsFollowTheUnit()
    {
        QFETCH(float, unitsPerMetre);
        QFETCH(int, decimals);
        GageDesign gage = feetGage();
        // Only LF changes and the unit text stays "ft", so the count has to follow units per
        // metre, not the unit's name.
        gage.LF = unitsPerMetre;
        QCOMPARE(ReadingHeadDecimals(gage), decimals);
    }

    void writtenWholeOrNotAtAll()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("readings.csv"));
        const QList<PhotoReading> readings{readPhoto(QStringLiteral("a.jpg"), 1, 3)};
        QVERIFY(WriteReadingsCsv(feetGage(), readings, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // On success the file holds exactly the bytes ReadingsCsv returns.
        QCOMPARE(file.readAll(), ReadingsCsv(feetGage(), readings));

        const QString nowhere = dir.filePath(QStringLiteral("missing-folder/readings.csv"));
        // The folder does not exist, so the write fails. The Status tests false and carries a
        // message.
        const Status failed = WriteReadingsCsv(feetGage(), readings, nowhere);
        QVERIFY(!failed);
        QVERIFY(!failed.message.isEmpty());
        // The failed write left no partial or temporary file next to the good one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("readings.csv")});
    }
};

QTEST_GUILESS_MAIN(TestReadingCsv)
#include "tst_readingcsv.moc"
