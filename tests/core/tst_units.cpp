/*
 * Tests the unit tables and the functions that read unit names. Length (head) units and discharge
 * (flow) units are checked by index, abbreviation and name; free text is recognised as a unit;
 * names are derived for a gage; the decimal separator is checked per locale; and power-law
 * coefficients are converted between unit pairs. The tests share global state: the CurrentHeadUnit
 * and CurrentFlowUnit pair, which initTestCase expects to be 0 and which gageUnits sets and then
 * resets, and DecimalSeparator, which decimalSeparatorOfLocale rebuilds under another default
 * locale. cleanup calls PinTestLocale after every test function to undo that change.
 */
#include "core/units.h"
#include "testsupport.h"

#include <QLocale>
#include <QSet>
#include <QTest>

#include <cmath>

class TestUnits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls cleanup after each test function, including after each data row of
    // decimalSeparatorOfLocale.
    void cleanup() { PinTestLocale(); }

    void headUnitTable_data();
    void headUnitTable();
    void flowUnitTable_data();
    void flowUnitTable();

    void recogniseHeadUnit_data();
    void recogniseHeadUnit();
    void headTableTextsRecognised();
    void recogniseFlowUnit_data();
    void recogniseFlowUnit();
    void flowAbbreviationsReadBack();
    void gageUnits_data();
    void gageUnits();

    void decimalSeparator();
    void decimalSeparatorOfLocale_data();
    void decimalSeparatorOfLocale();

    void convertPowerLaw_data();
    void convertPowerLaw();

private:
    // Set to -1 until initTestCase stores the values read at startup.
    qint16 startHeadUnit = -1;
    qint16 startFlowUnit = -1;
};

void TestUnits::initTestCase()
{
    // Nothing in this program has set the pair yet.
    startHeadUnit = CurrentHeadUnit;
    startFlowUnit = CurrentFlowUnit;
    // Called only after the pair is read, so the recorded values are the ones present before any
    // test code ran.
    PinTestLocale();
    QCOMPARE(startHeadUnit, qint16(0));
    QCOMPARE(startFlowUnit, qint16(0));
}

void TestUnits::headUnitTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("abbreviation");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<float>("unitsPerMetre");

    // Indices matter: convertPowerLaw and the other tests name head units by these positions (feet
    // 0, in. 1, m 2, mm 3, cm 4).
    QTest::newRow("feet") << 0 << "ft" << "feet" << 3.28084f;
    QTest::newRow("inches") << 1 << "in." << "inches" << 39.37008f;
    QTest::newRow("meters") << 2 << "m" << "meters" << 1.0f;
    QTest::newRow("millimeters") << 3 << "mm" << "millimeters" << 1000.0f;
    QTest::newRow("centimeters") << 4 << "cm" << "centimeters" << 100.0f;
}

void TestUnits::headUnitTable()
{
    QFETCH(int, index);
    QFETCH(QString, abbreviation);
    QFETCH(QString, longName);
    QFETCH(float, unitsPerMetre);

    // The table size is checked on every row, so adding a unit without adding a row here fails.
    QCOMPARE(HeadUnitCount, 5);
    // unitsPerMetre is compared with == below, not with QCOMPARE's fuzzy float compare; on failure
    // the message prints the factor to 10 significant digits.
    const HeadUnit &unit = HeadUnitTable().at(index);
    QCOMPARE(unit.abbreviation, abbreviation);
    QCOMPARE(unit.longName, longName);
    // The nearest single to the written factor, not merely something close.
    QVERIFY2(unit.unitsPerMetre == unitsPerMetre,
             qPrintable(QString::number(double(unit.unitsPerMetre), 'g', 10)));
}

// Every discharge unit as a person reads it (lists, fields, paper, messages,
// reports) and as a file stores it: one spelling of each for people, and the
// file's own ASCII text, which older readers know.
void TestUnits::flowUnitTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("abbreviation");

    // The cubic metre uses U+00B3 (³) in both the long name and the label, while the stored
    // abbreviation spells the power in ASCII as "m^3/s".
    const QString cubicMetres = QStringLiteral("m\u00b3/s");
    QTest::newRow("0") << 0 << cubicMetres << cubicMetres << "m^3/s";
    QTest::newRow("1") << 1 << "liters/s" << "L/s" << "L/s";
    QTest::newRow("2") << 2 << "liters/min" << "L/min" << "L/min";
    QTest::newRow("3") << 3 << "cu. ft/s (cfs)" << "cfs" << "cfs";
    QTest::newRow("4") << 4 << "gal/min (gpm)" << "gpm" << "gpm";
    QTest::newRow("5") << 5 << "ac-ft/hr" << "ac-ft/hr" << "ac-ft/hr";
    QTest::newRow("6") << 6 << "AZ miner's inch" << "MI(AZ)" << "MI(AZ)";
    QTest::newRow("7") << 7 << "ID miner's inch" << "MI(ID)" << "MI(ID)";
    QTest::newRow("8") << 8 << "CO miner's inch" << "MI(CO)" << "MI(CO)";
    QTest::newRow("9") << 9 << "Megaliters/hr" << "ML/hr" << "ML/hr";
    QTest::newRow("10") << 10 << "million gal/day (mgd)" << "mgd" << "mgd";
    QTest::newRow("11") << 11 << "Megaliters/day" << "ML/day" << "ML/day";
}

void TestUnits::flowUnitTable()
{
    QFETCH(int, index);
    QFETCH(QString, longName);
    QFETCH(QString, label);
    QFETCH(QString, abbreviation);

    // Indices 0 to 11 are the positions other tests use, for example cfs at 3 and gpm at 4.
    QCOMPARE(FlowUnitCount, 12);
    const FlowUnit &unit = FlowUnitTable().at(index);
    QCOMPARE(unit.longName, longName);
    QCOMPARE(unit.label, label);
    QCOMPARE(unit.abbreviation, abbreviation);
    // What people read never has a file's spelling of a power.
    for (const QString &shown : {unit.longName, unit.label})
        QVERIFY2(!shown.contains(QLatin1Char('^')) && !shown.contains(QLatin1String("cu. m")), qPrintable(shown));
    // A gage that stores the abbreviation reads it back as this unit, and shows it so.
    QCOMPARE(GageFlowUnit(abbreviation), std::optional<qint16>(qint16(index)));
    // The label and name come back from the stored abbreviation even for units such as "L/min"
    // that RecogniseFlowUnit does not accept.
    QCOMPARE(GageFlowUnitLabel(abbreviation), label);
    QCOMPARE(GageFlowUnitName(abbreviation), longName);
}

void TestUnits::recogniseHeadUnit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");  // -1: not recognised

    // Matching ignores letter case and accepts singular, plural and abbreviated forms, such as
    // "METER", "Foot" and "IN.".
    QTest::newRow("Meters") << "Meters" << 2;
    QTest::newRow("METER") << "METER" << 2;
    QTest::newRow("m") << "m" << 2;
    QTest::newRow("M") << "M" << 2;
    QTest::newRow("ft") << "ft" << 0;
    QTest::newRow("Foot") << "Foot" << 0;
    QTest::newRow("FEET") << "FEET" << 0;
    QTest::newRow("mm") << "mm" << 3;
    QTest::newRow("Millimeter") << "Millimeter" << 3;
    QTest::newRow("millimeters") << "millimeters" << 3;
    QTest::newRow("in") << "in" << 1;
    QTest::newRow("in.") << "in." << 1;
    QTest::newRow("IN.") << "IN." << 1;
    QTest::newRow("Inch") << "Inch" << 1;
    QTest::newRow("inches") << "inches" << 1;
    QTest::newRow("cm") << "cm" << 4;
    QTest::newRow("Centimeter") << "Centimeter" << 4;
    QTest::newRow("CENTIMETERS") << "CENTIMETERS" << 4;

    // Exact match only: no other spelling, no trimming.
    QTest::newRow("metre") << "metre" << -1;
    QTest::newRow("metres") << "metres" << -1;
    // Surrounding blanks are not trimmed: "m " is not recognised, unlike in gageUnits, where " ft
    // " is.
    QTest::newRow("m and a blank") << "m " << -1;
    QTest::newRow("a blank and m") << " m" << -1;
    QTest::newRow("ft.") << "ft." << -1;
    QTest::newRow("inch.") << "inch." << -1;
    QTest::newRow("km") << "km" << -1;
    QTest::newRow("yd") << "yd" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestUnits::recogniseHeadUnit()
{
    QFETCH(QString, text);
    QFETCH(int, unit);

    const std::optional<qint16> found = RecogniseHeadUnit(text);
    if (unit < 0) {
        // On a wrong match, the message shows the unit that was found.
        QVERIFY2(!found.has_value(), qPrintable(QStringLiteral("gave %1").arg(found.value_or(-1))));
    } else {
        QVERIFY(found.has_value());
        QCOMPARE(*found, qint16(unit));
    }
}

void TestUnits::headTableTextsRecognised()
{
    // A layout file written with the table's own texts must read back.
    for (int i = 0; i < HeadUnitCount; ++i) {
        const HeadUnit &unit = HeadUnitTable().at(i);
        // Both texts of every table entry must map back to their own index, so renaming an entry
        // requires a matching spelling in RecogniseHeadUnit.
        QCOMPARE(RecogniseHeadUnit(unit.abbreviation), std::optional<qint16>(i));
        QCOMPARE(RecogniseHeadUnit(unit.longName), std::optional<qint16>(i));
    }
}

void TestUnits::recogniseFlowUnit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("known");

    // The aliases are given in lower case and each one is also added in upper case below.
    const QList<QPair<int, QStringList>> aliases{
        {0, {"m3/s", "m^3/s", "cms", "cu. m/s", "m\u00b3/s"}},
        {1, {"l/s", "liters/s", "liters/sec", "liter/s", "liter/sec", "liters/second"}},
        {2, {"l/m", "liters/m", "liters/min", "liter/m", "liter/min", "liters/minute"}},
        {3, {"cfs", "sec-ft", "ft-sec", "ft3/s", "ft^3/s", "ft\u00b3/s"}},
        {4, {"gpm", "gal/min"}},
        {5, {"ac-ft/hr", "ac-ft/h", "ac-feet/hr", "ac-feet/h", "acre-feet/hour"}},
        {6, {"az miner's inch"}},
        {7, {"id miner's inch"}},
        {8, {"co miner's inch"}},
        {9, {"dam^3/hr", "ml/hr", "dam^3/h", "ml/h"}},
        {10, {"mgd", "mg/d", "mg/day"}},
        {11, {"ml/d", "ml/day", "dam^3/day", "dam^3/d"}},
    };
    for (const auto &[unit, texts] : aliases) {
        for (const QString &text : texts) {
            // Two rows per alias: for example, "liters/s" and "liters/s upper case" with the text
            // "LITERS/S", both expected as unit 1 and known.
            QTest::addRow("%s", qPrintable(text)) << text << unit << true;
            QTest::addRow("%s upper case", qPrintable(text)) << text.toUpper() << unit << true;
        }
    }

    // Mixed-case spellings, such as "mL/h" for unit 9, are matched as well.
    QTest::newRow("CFS") << "CFS" << 3 << true;
    QTest::newRow("L/s") << "L/s" << 1 << true;
    QTest::newRow("Liters/Minute") << "Liters/Minute" << 2 << true;
    QTest::newRow("AZ Miner's Inch") << "AZ Miner's Inch" << 6 << true;
    QTest::newRow("mL/h") << "mL/h" << 9 << true;

    // Anything else selects cfs without being a known name.
    QTest::newRow("cubic feet per second") << "cubic feet per second" << 3 << false;
    QTest::newRow("L/min") << "L/min" << 3 << false;
    QTest::newRow("MI(AZ)") << "MI(AZ)" << 3 << false;
    QTest::newRow("cu. ft/s (cfs)") << "cu. ft/s (cfs)" << 3 << false;
    QTest::newRow("L/s and a blank") << "L/s " << 3 << false;
    QTest::newRow("a blank and gpm") << " gpm" << 3 << false;
    QTest::newRow("m3/s with a blank inside") << "m3 /s" << 3 << false;
    QTest::newRow("miner's inch without a state") << "miner's inch" << 3 << false;
    QTest::newRow("empty") << "" << 3 << false;
}

void TestUnits::recogniseFlowUnit()
{
    QFETCH(QString, text);
    QFETCH(int, unit);
    QFETCH(bool, known);

    QCOMPARE(RecogniseFlowUnit(text), qint16(unit));
    QCOMPARE(IsKnownFlowUnit(text), known);
}

void TestUnits::flowAbbreviationsReadBack()
{
    // A Qunits text the equation dialog stores reads back as its own unit, save
    // for the four abbreviations that are no alias and fall back to cfs.
    const QSet<QString> notAliases{"L/min", "MI(AZ)", "MI(ID)", "MI(CO)"};
    for (int i = 0; i < FlowUnitCount; ++i) {
        const QString abbreviation = FlowUnitTable().at(i).abbreviation;
        const bool alias = !notAliases.contains(abbreviation);
        QVERIFY2(IsKnownFlowUnit(abbreviation) == alias, qPrintable(abbreviation));
        // The fallback is compared through the CfsFlowUnit constant, which the data rows above
        // expect to be 3.
        QCOMPARE(RecogniseFlowUnit(abbreviation), qint16(alias ? i : CfsFlowUnit));
    }
}

// The units a gage names for itself: every text the equation dialog stores
// (the four abbreviations that are no alias too), long names, aliases; a head
// text that names nothing falls back to the gage's LF, a discharge text to
// itself.
void TestUnits::gageUnits_data()
{
    QTest::addColumn<QString>("hunits");
    QTest::addColumn<float>("lf");
    QTest::addColumn<QString>("qunits");
    QTest::addColumn<QString>("headName");
    QTest::addColumn<QString>("flowName");
    QTest::addColumn<QString>("flowLabel");

    // "in." resolves through the head table, and "L/min" resolves to its long name even though it
    // is no alias.
    QTest::newRow("dialog abbreviations") << "in." << 39.37008f << "L/min" << "inches" << "liters/min" << "L/min";
    QTest::newRow("miner's inch") << "cm" << 100.0f << "MI(AZ)" << "centimeters" << "AZ miner's inch" << "MI(AZ)";
    QTest::newRow("aliases and letter case") << "Meters" << 1.0f << "CMS" << "meters" << "m\u00b3/s" << "m\u00b3/s";
    // Every spelling a file has held for the cubic metre reads as the one unit.
    for (const char *old : {"m^3/s", "m3/s", "cu. m/s", "cms", "m\u00b3/s"})
        QTest::newRow(old) << "m" << 1.0f << old << "meters" << "m\u00b3/s" << "m\u00b3/s";
    // The gage functions trim blanks: " ft " gives feet and " gal/min (gpm) " gives its label
    // "gpm".
    QTest::newRow("long name with blanks") << " ft " << 3.28084f << " gal/min (gpm) " << "feet" << "gal/min (gpm)" << "gpm";
    // An empty head text falls back to LF: 1000 matches the millimetre factor in the head table.
    // An unrecognised discharge text such as "acre-in/day" is returned unchanged as both name and
    // label.
    QTest::newRow("head from LF, own discharge unit") << "" << 1000.0f << "acre-in/day" << "millimeters" << "acre-in/day" << "acre-in/day";
    // A head text that matches nothing, with an LF of 7 that matches no factor, gives an empty
    // name; an empty discharge text gives empty strings.
    QTest::newRow("nothing to tell") << "furlong" << 7.0f << "" << "" << "" << "";
}

void TestUnits::gageUnits()
{
    QFETCH(QString, hunits);
    QFETCH(float, lf);
    QFETCH(QString, qunits);
    QFETCH(QString, headName);
    QFETCH(QString, flowName);
    QFETCH(QString, flowLabel);
    // Whatever the program's pair says.
    CurrentHeadUnit = 2;
    CurrentFlowUnit = 1;
    QCOMPARE(GageHeadUnitName(hunits, lf), headName);
    QCOMPARE(GageFlowUnitName(qunits), flowName);
    QCOMPARE(GageFlowUnitLabel(qunits), flowLabel);
    // Restores the zeros that initTestCase found.
    CurrentHeadUnit = 0;
    CurrentFlowUnit = 0;
}

void TestUnits::decimalSeparator()
{
    // A comma is expected only when the variable is exactly "de_DE"; any other value, or none,
    // expects ".".
    const bool comma = qEnvironmentVariable("RHEOMARK_TEST_LOCALE") == QLatin1String("de_DE");
    QCOMPARE(DecimalSeparator, comma ? QLatin1Char(',') : QLatin1Char('.'));
}

void TestUnits::decimalSeparatorOfLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("separator");

    QTest::newRow("en_US") << "en_US" << QChar(u'.');
    QTest::newRow("en_GB") << "en_GB" << QChar(u'.');
    QTest::newRow("de_DE") << "de_DE" << QChar(u',');
    QTest::newRow("fr_FR") << "fr_FR" << QChar(u',');
    // de_CH writes decimals with "." even though it is a German locale.
    QTest::newRow("de_CH") << "de_CH" << QChar(u'.');
    QTest::newRow("C") << "C" << QChar(u'.');
}

void TestUnits::decimalSeparatorOfLocale()
{
    QFETCH(QString, locale);
    QFETCH(QChar, separator);

    // DecimalSeparator is read after InitUnitTables, so the test expects that call to take the new
    // default locale into account.
    QLocale::setDefault(QLocale(locale));
    InitUnitTables();
    QCOMPARE(DecimalSeparator, separator);
    // cleanup() restores the pinned locale.
}

void TestUnits::convertPowerLaw_data()
{
    QTest::addColumn<double>("K1");
    QTest::addColumn<double>("K2");
    QTest::addColumn<double>("u");
    QTest::addColumn<int>("fromHead");
    QTest::addColumn<int>("fromFlow");
    QTest::addColumn<int>("toHead");
    QTest::addColumn<int>("toFlow");
    // Only K1 can be skipped with 0; convertedK2 is always compared, so 0.0 there means K2 is
    // expected to be 0.
    QTest::addColumn<double>("convertedK1");  // 0: not checked
    QTest::addColumn<double>("convertedK2");

    // Units: ft 0, in. 1, m 2, mm 3, cm 4; m3/s 0, L/s 1, cfs 3, gpm 4.
    QTest::newRow("1-ft Parshall, ft to cm") << 4.0 << 0.0 << 1.522 << 0 << 3 << 4 << 3 << 0.0220490163 << 0.0;
    QTest::newRow("V-notch, cm to mm") << 0.0136498 << 0.0 << 2.5 << 4 << 1 << 3 << 1 << 4.316445e-05 << 0.0;
    // K1 is not checked here; only the head checks and the round trip apply.
    QTest::newRow("head and discharge") << 4.0 << 0.0 << 1.522 << 0 << 3 << 2 << 1 << 0.0 << 0.0;
    // K2 is an offset in head units: 0.25 ft is 3.0 in., whatever the change in discharge unit.
    QTest::newRow("with K2") << 3.07 << 0.25 << 1.53 << 0 << 3 << 1 << 4 << 0.0 << 3.0;
    // With the same units on both sides, the coefficients come back unchanged.
    QTest::newRow("same units") << 3.07 << -0.02 << 1.53 << 2 << 0 << 2 << 0 << 3.07 << -0.02;
}

// The converted equation gives the same head, in the new unit, for the same
// discharge, in the new unit; and converting back gives the numbers again.
void TestUnits::convertPowerLaw()
{
    QFETCH(double, K1);
    QFETCH(double, K2);
    QFETCH(double, u);
    QFETCH(int, fromHead);
    QFETCH(int, fromFlow);
    QFETCH(int, toHead);
    QFETCH(int, toFlow);
    QFETCH(double, convertedK1);
    QFETCH(double, convertedK2);

    const PowerLawCoefficients to = ConvertPowerLaw(K1, K2, u, qint16(fromHead), qint16(fromFlow),
                                                    qint16(toHead), qint16(toFlow));
    // Relative tolerance of 1e-5, because the expected K1 values are given to only a few
    // significant digits.
    if (convertedK1 != 0)
        QVERIFY2(std::fabs(to.K1 / convertedK1 - 1) < 1e-5, qPrintable(QString::number(to.K1, 'g', 12)));
    // The K2 tolerance is absolute near zero and relative for larger offsets.
    QVERIFY(std::fabs(to.K2 - convertedK2) < 1e-9 * (1 + std::fabs(convertedK2)));
    for (const double q : {0.2, 1.0, 37.5}) {
        // Inverts q = K1·(h + K2)^u to get the head in the original units.
        const double h = std::pow(q / K1, 1 / u) - K2;
        const double q2 = ConvertDischarge(q, qint16(fromFlow), qint16(toFlow));
        const double h2 = std::pow(q2 / to.K1, 1 / u) - to.K2;
        // The metres field of the head table converts both heads to metres, so that the two
        // results can be compared directly.
        const double metres = h * HeadUnitTable()[size_t(fromHead)].metres;
        const double metres2 = h2 * HeadUnitTable()[size_t(toHead)].metres;
        // Both heads must agree to 1e-12 relative, which checks K1, K2 and ConvertDischarge
        // together at three discharges.
        QVERIFY(std::fabs(metres2 / metres - 1) < 1e-12);
    }
    // Converting back must restore the inputs to 1e-12, so the conversion has to be exactly
    // invertible, not just close.
    const PowerLawCoefficients back = ConvertPowerLaw(to.K1, to.K2, u, qint16(toHead), qint16(toFlow),
                                                      qint16(fromHead), qint16(fromFlow));
    QVERIFY(std::fabs(back.K1 / K1 - 1) < 1e-12);
    QVERIFY(std::fabs(back.K2 - K2) < 1e-12);
}

// Provides main with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestUnits)
#include "tst_units.moc"
