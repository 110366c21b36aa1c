/*
 * Tests what NewGageDesign and a default-constructed GageDesign hold, how PrintedDescription
 * shortens a description for printing, and how GageName takes a gage's name from its file path.
 * Qt's test runner calls initTestCase once before any other slot, then each slot in turn; each
 * _data slot supplies the rows for the slot of the same name. newGageDefaults writes the globals
 * CurrentHeadUnit and CurrentFlowUnit and checks that NewGageDesign resets them, so those globals
 * are changed after that slot runs.
 */
#include "core/gagedescription.h"
#include "core/gagedesign.h"
#include "core/units.h"
#include "testsupport.h"

#include <QTest>

class TestGageDesign : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot, so PinTestLocale is in effect for all of them.
    void initTestCase() { PinTestLocale(); }

    void newGageDefaults()
    {
        // Both globals start away from 0 and 3, so the last two checks show that NewGageDesign
        // itself writes them.
        CurrentHeadUnit = 2;
        CurrentFlowUnit = 1;
        const GageDesign gage = NewGageDesign(7);
        // The number passed in becomes part of the file name: 7 gives "Gage7.gag", and GageName
        // drops the extension again to give "Gage7".
        QCOMPARE(gage.Filename, QStringLiteral("Gage7.gag"));
        QCOMPARE(GageName(gage.Filename), QStringLiteral("Gage7"));
        // No stand-in text: it would be printed on the gage and its report.
        QVERIFY(gage.Description.isEmpty());
        QVERIFY(gage.hQDataFile.isEmpty());
        QCOMPARE(gage.K1, 1.0f);
        QCOMPARE(gage.K2, 0.0f);
        QCOMPARE(gage.U, 1.5f);
        QCOMPARE(gage.Qmin, 1.0f);
        QCOMPARE(gage.Qmax, 10.0f);
        QCOMPARE(gage.Qinc, 0.1f);
        QCOMPARE(gage.Hunits, QStringLiteral("ft"));
        QCOMPARE(gage.Qunits, QStringLiteral("cfs"));
        QCOMPARE(gage.Z, 1.5f);
        QCOMPARE(gage.TextSize, 1.0f);
        QCOMPARE(gage.Decimals, qint16(0));
        QCOMPARE(gage.SlopeChoice, qint16(0));
        QCOMPARE(gage.FirstLabelOffset, qint16(0));
        QCOMPARE(gage.LabeledTickInterval, qint16(10));
        // A new gage is both untitled and unsaved, while a default-constructed one in
        // freshWindowDefaults is unsaved but not untitled.
        QVERIFY(gage.UntitledGage);
        QVERIFY(gage.UnSavedGage);
        QCOMPARE(gage.LF, 0.0f);
        QVERIFY(gage.rating.isEmpty());
        QCOMPARE(CurrentHeadUnit, qint16(0));
        QCOMPARE(CurrentFlowUnit, qint16(3));
    }

    void freshWindowDefaults()
    {
        // The constructor leaves names, units and factors empty or zero, so the ft and cfs units
        // and the 1.0 and 1.5 factors come from NewGageDesign alone.
        const GageDesign gage;
        QVERIFY(gage.Filename.isEmpty());
        QVERIFY(gage.Hunits.isEmpty());
        QCOMPARE(gage.K1, 0.0f);
        QCOMPARE(gage.U, 0.0f);
        QCOMPARE(gage.LabeledTickInterval, qint16(1));
        QVERIFY(!gage.UntitledGage);
        QVERIFY(gage.UnSavedGage);
    }

    // What the printed gage shows of a description: whole up to 60
    // characters, else cut after the last whole word that fits.
    void printedDescription_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("printed");

        // The rows take the limit to be 60 characters, and printedDescription also checks every
        // result against PrintedDescriptionLength.
        const QString sixty = QString(60, QLatin1Char('x'));
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("short, trimmed") << "  1-ft Parshall flume " << "1-ft Parshall flume";
        QTest::newRow("exactly 60") << sixty << sixty;
        // The first 60 characters end inside "12a", so the cut falls back to the blank after "km"
        // and leaves 58 characters.
        QTest::newRow("61 cut at the word before")
            << "Parshall flume on the east canal at the headworks gate, km 12a"
            << "Parshall flume on the east canal at the headworks gate, km";
        // Character 60 is the "1", and character 61 is a blank, so the word fits whole and all 60
        // characters stay.
        QTest::newRow("a blank right after 60")
            << "Parshall flume on the east canal at the headworks gate, km 1 west"
            << "Parshall flume on the east canal at the headworks gate, km 1";
        // A word longer than the limit has no blank to cut at, so it is cut at exactly 60
        // characters.
        QTest::newRow("one long word") << sixty + "yz" << sixty;
        // The first 60 characters end in blanks, and the result keeps the 58 letters without those
        // blanks.
        QTest::newRow("blanks at the cut")
            << QString(58, QLatin1Char('a')) + "     tail" << QString(58, QLatin1Char('a'));
        // The leading blanks are trimmed before the length is counted, so all 60 x's fit.
        QTest::newRow("long, counted after trimming") << "   " + sixty << sixty;
    }

    void printedDescription()
    {
        QFETCH(QString, description);
        QFETCH(QString, printed);
        QCOMPARE(PrintedDescription(description), printed);
        QVERIFY(PrintedDescription(description).size() <= PrintedDescriptionLength);
    }

    void gageName_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("name");
        // The backslashes count as separators, and the capital ".GAG" is removed like ".gag".
        QTest::newRow("Windows path, capital extension") << "C:\\Data\\Flume 3.GAG" << "Flume 3";
        QTest::newRow("Unix path") << "/home/ann/gages/weir.gag" << "weir";
        // A drive prefix without a slash is also dropped.
        QTest::newRow("drive only") << "D:weir.gag" << "weir";
        QTest::newRow("other extension kept") << "/tmp/weir.txt" << "weir.txt";
        // Only one trailing ".gag" is removed.
        QTest::newRow("only the final .gag goes") << "a.gag.gag" << "a.gag";
        QTest::newRow("bare name") << "Gage1.gag" << "Gage1";
    }
    void gageName()
    {
        QFETCH(QString, filename);
        QFETCH(QString, name);
        QCOMPARE(GageName(filename), name);
    }
};

QTEST_GUILESS_MAIN(TestGageDesign)
#include "tst_gagedesign.moc"
