/*
 * Checks how ReadTypedNumber turns typed text into a float under a NumberConvention built from a
 * locale. The Rows table lists one expected outcome per locale for each text, and
 * readsByTheLocale_data expands it into one data row per locale and text. readsByTheLocale then
 * decodes the expected code and checks the kind, the value and the wording of the refusal. Further
 * tests compare whole refusal texts, the pointAlsoDecimal switch, and the user's current
 * convention against the text that fields write. initTestCase calls PinTestLocale before any test
 * runs.
 */
#include "testsupport.h"

#include "core/numberformat.h"
#include "core/typednumber.h"

#include <QTest>

#include <array>

namespace {

// The five conventions the table covers: "." and "," as the decimal point,
// and ",", ".", a narrow no-break space and an apostrophe between groups.
const std::array<const char *, 5> Locales{"C", "en_US", "de_DE", "fr_FR", "de_CH"};

// What one text gives in each locale: "=1.5" a number, "empty", or a refusal:
// "!here" (written another locale's way), "!twice" (reads two ways), "!nan"
// (no number in any locale), "!large" (beyond single precision).
struct Row
{
    // Joined with the locale name to form the data tag, for example "de_DE: comma decimal".
    const char *name;
    const char *text;
    std::array<const char *, 5> expected;  // in the order of Locales
};

// Each row becomes five test rows, one per locale. For example, "1,500" is "!twice" in en_US
// because it reads as 1500 with grouping or as 1.5 with a comma decimal, while de_DE has only the
// decimal reading. Underflow ("1e-400") yields 0 rather than a refusal, but overflow is refused.
const Row Rows[] = {
    // C          en_US         de_DE          fr_FR          de_CH
    {"comma before four digits", "0,0138", {"!here", "!here", "=0.0138", "=0.0138", "!here"}},
    {"comma decimal", "1,75", {"!here", "!here", "=1.75", "=1.75", "!here"}},
    {"point decimal", "1.5", {"=1.5", "=1.5", "!here", "!here", "=1.5"}},
    {"comma before three digits", "1,500", {"!twice", "!twice", "=1.5", "=1.5", "!here"}},
    {"point before three digits", "1.500", {"=1.5", "=1.5", "!twice", "!here", "=1.5"}},
    {"negative, comma before three", "-2,000", {"!twice", "!twice", "=-2", "=-2", "!here"}},
    {"grouped with a point decimal", "1,234,567.5", {"=1234567.5", "=1234567.5", "!here", "!here", "!here"}},
    {"grouped with a comma decimal", "1.234.567,5", {"!here", "!here", "=1234567.5", "!here", "!here"}},
    {"grouped by blanks", "1 234 567,5", {"!here", "!here", "!here", "=1234567.5", "!here"}},
    {"grouped by apostrophes", "1'234'567.5", {"!here", "!here", "!here", "!here", "=1234567.5"}},
    {"groups of two", "12,34", {"!here", "!here", "=12.34", "=12.34", "!here"}},
    {"group of four", "1,2345", {"!here", "!here", "=1.2345", "=1.2345", "!here"}},
    {"first group of four", "1234,567.5", {"!here", "!here", "!here", "!here", "!here"}},
    {"zero before a group", "0,500", {"!here", "!here", "=0.5", "=0.5", "!here"}},
    {"group separator in the fraction", "0.123,456", {"!here", "!here", "!here", "!here", "!here"}},
    {"grouped before an exponent", "1,234,567e-3", {"=1234.567", "=1234.567", "!here", "!here", "!here"}},
    {"exponent", "1e-3", {"=0.001", "=0.001", "=0.001", "=0.001", "=0.001"}},
    {"exponent with a point", "1.5E-3", {"=0.0015", "=0.0015", "!here", "!here", "=0.0015"}},
    {"exponent with a comma", "1,5E-3", {"!here", "!here", "=0.0015", "=0.0015", "!here"}},
    {"blanks and sign around a comma", " -2,5 ", {"!here", "!here", "=-2.5", "=-2.5", "!here"}},
    {"plus sign", "+7", {"=7", "=7", "=7", "=7", "=7"}},
    {"minus sign U+2212", "\xE2\x88\x92" "4", {"=-4", "=-4", "=-4", "=-4", "=-4"}},
    {"plain integer", "1500", {"=1500", "=1500", "=1500", "=1500", "=1500"}},
    {"two decimal points", "1.5.5", {"!here", "!here", "!here", "!here", "!here"}},
    {"blank inside", "2 5", {"!here", "!here", "!here", "!here", "!here"}},
    {"empty", "", {"empty", "empty", "empty", "empty", "empty"}},
    {"blanks only", "   ", {"empty", "empty", "empty", "empty", "empty"}},
    {"letters", "abc", {"!nan", "!nan", "!nan", "!nan", "!nan"}},
    {"lone minus", "-", {"!nan", "!nan", "!nan", "!nan", "!nan"}},
    {"infinity", "inf", {"!nan", "!nan", "!nan", "!nan", "!nan"}},
    {"beyond single precision", "1e39", {"!large", "!large", "!large", "!large", "!large"}},
    {"beyond double precision", "-1e400", {"!large", "!large", "!large", "!large", "!large"}},
    {"below the smallest float", "1e-400", {"=0", "=0", "=0", "=0", "=0"}},
};

// Builds a QLocale from the Latin-1 name and returns its decimal point as a QString;
// pointAlsoDecimal uses it to tell comma locales from point locales.
QString decimalOf(const char *locale)
{
    return QLocale(QLatin1String(locale)).decimalPoint();
}

} // namespace

class TestTypedNumber : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test function.
    void initTestCase() { PinTestLocale(); }

    // Every text in every locale: the number, or a refusal of the right kind
    // that names this locale's decimal separator.
    void readsByTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Adds locale, text and expected in the same order as the columns declared above; the
        // texts are decoded as UTF-8 so that the U+2212 minus arrives as one character.
        for (const Row &row : Rows) {
            for (size_t i = 0; i < Locales.size(); ++i)
                QTest::addRow("%s: %s", Locales[i], row.name)
                    << QString::fromLatin1(Locales[i]) << QString::fromUtf8(row.text)
                    << QString::fromLatin1(row.expected[i]);
        }
    }
    void readsByTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The convention comes only from the named locale, not from the pinned default, so each
        // row is independent of the machine's settings.
        const TypedNumber number = ReadTypedNumber(text, NumberConvention::of(QLocale(locale)));
        const QString decimal = QLocale(locale).decimalPoint();

        // QString::toFloat reads with the C locale, so "=0.0138" parses the same in every row;
        // QCOMPARE on floats allows a small relative difference.
        if (expected.startsWith(QLatin1Char('='))) {
            QVERIFY2(number.isNumber(), qPrintable(number.refusal));
            QCOMPARE(number.value, expected.mid(1).toFloat());
            return;
        }
        // Blank or whitespace-only text is not a refusal but its own kind, with value 0.
        if (expected == QLatin1String("empty")) {
            QCOMPARE(number.kind, TypedNumber::Kind::Empty);
            QCOMPARE(number.value, 0.0f);
            return;
        }
        QCOMPARE(number.kind, TypedNumber::Kind::Refused);
        QCOMPARE(number.value, 0.0f);
        // The refusal quotes the text after trimming. For example, " -2,5 " under en_US must start
        // with "-2,5" in quotes.
        QVERIFY(number.refusal.startsWith(QLatin1Char('"') + text.trimmed() + QLatin1Char('"')));
        if (expected == QLatin1String("!here")) {
            // The "5)" is appended after arg so that the digit does not join %1 into a %15 place
            // marker. For de_DE the expected fragment reads: with "," (as in 0,5).
            QVERIFY2(number.refusal.contains(QStringLiteral("is not a number here: this system writes "
                                                            "decimals with \"%1\" (as in 0%1")
                                                     .arg(decimal)
                                                 + QStringLiteral("5)")),
                     qPrintable(number.refusal));
        } else if (expected == QLatin1String("!twice")) {
            QVERIFY2(number.refusal.contains(QStringLiteral("is ambiguous")), qPrintable(number.refusal));
        } else if (expected == QLatin1String("!nan")) {
            QVERIFY2(number.refusal.endsWith(QStringLiteral("is not a number.")), qPrintable(number.refusal));
        } else {
            // Any expected code other than the four known ones fails here instead of passing
            // unchecked.
            QCOMPARE(expected, QStringLiteral("!large"));
            QVERIFY2(number.refusal.contains(QStringLiteral("too large")), qPrintable(number.refusal));
        }
    }

    // The refusals in full: the separators this system uses, and both
    // readings of an ambiguous text with how to type each.
    void refusalsSayHowToType_data()
    {
        // Each refusal is compared word for word, so a change in wording must be made here as
        // well.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("en_US comma decimal")
            << "en_US" << "0,0138"
            << "\"0,0138\" is not a number here: this system writes decimals with \".\" (as in 0.5) "
               "and \",\" only between groups of three digits.";
        QTest::newRow("de_DE point decimal")
            << "de_DE" << "0.5"
            << "\"0.5\" is not a number here: this system writes decimals with \",\" (as in 0,5) "
               "and \".\" only between groups of three digits.";
        // fr_FR's group separator is described in words ("a space") rather than quoted as a
        // character.
        QTest::newRow("fr_FR blank groups")
            << "fr_FR" << "0.5"
            << "\"0.5\" is not a number here: this system writes decimals with \",\" (as in 0,5) "
               "and a space only between groups of three digits.";
        QTest::newRow("en_US ambiguous")
            << "en_US" << "1,500"
            << "\"1,500\" is ambiguous: it reads as 1500 with \",\" between groups of digits, or as "
               "1.5 with \",\" as the decimal point. Type \"1500\" or \"1.5\".";
        // Both readings are rewritten in canonical form: the exponent becomes "E3", the trailing
        // zero of 1,250 is dropped, and the decimal reading uses the locale's own ",".
        QTest::newRow("de_DE ambiguous, negative, with exponent")
            << "de_DE" << "-1.250e3"
            << "\"-1.250e3\" is ambiguous: it reads as -1250E3 with \".\" between groups of digits, or "
               "as -1,25E3 with \".\" as the decimal point. Type \"-1250E3\" or \"-1,25E3\".";
        QTest::newRow("en_US ambiguous thousand")
            << "en_US" << "2,000"
            << "\"2,000\" is ambiguous: it reads as 2000 with \",\" between groups of digits, or as "
               "2 with \",\" as the decimal point. Type \"2000\" or \"2\".";
    }
    void refusalsSayHowToType()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        // The refusal is compared whole, not by substring.
        QCOMPARE(ReadTypedNumber(text, NumberConvention::of(QLocale(locale))).refusal, refusal);
    }

    // The command line takes "." as a decimal point besides the locale's own
    // separator, except where the locale would read the text otherwise.
    void pointAlsoDecimal_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("de_DE point") << "de_DE" << "1.5" << "=1.5";
        QTest::newRow("de_DE point and exponent") << "de_DE" << "1.5e3" << "=1500";
        QTest::newRow("de_DE comma") << "de_DE" << "1,5" << "=1.5";
        QTest::newRow("de_DE grouped") << "de_DE" << "1.234.567" << "=1234567";
        // "." is still de_DE's group separator, so "1.500" keeps both readings even when "." also
        // counts as a decimal point.
        QTest::newRow("de_DE point before three digits") << "de_DE" << "1.500" << "!twice";
        // fr_FR groups with a space, so with the switch on "." can only be the decimal point and
        // "1.500" reads as 1.5.
        QTest::newRow("fr_FR point before three digits") << "fr_FR" << "1.500" << "=1.5";
        QTest::newRow("en_US comma before four digits") << "en_US" << "0,0138" << "!here";
        QTest::newRow("en_US comma before three digits") << "en_US" << "1,500" << "!twice";
        QTest::newRow("de_DE two points") << "de_DE" << "1.5.5" << "!here";
    }
    void pointAlsoDecimal()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        NumberConvention convention = NumberConvention::of(QLocale(locale));
        // The switch is set after NumberConvention::of, which the test relies on to leave it off;
        // readsByTheLocale checks the same texts with it off.
        convention.pointAlsoDecimal = true;
        const TypedNumber number = ReadTypedNumber(text, convention);
        if (expected.startsWith(QLatin1Char('='))) {
            QVERIFY2(number.isNumber(), qPrintable(number.refusal));
            QCOMPARE(number.value, expected.mid(1).toFloat());
        } else {
            QVERIFY(!number.isNumber());
            // The kind of refusal is recognised only by a substring of its message.
            QVERIFY2(number.refusal.contains(expected == QLatin1String("!twice") ? QStringLiteral("ambiguous")
                                                                                 : QStringLiteral("not a number here")),
                     qPrintable(number.refusal));
        }
        // A refusal under a comma locale says that "." works too.
        if (!number.isNumber() && decimalOf(qPrintable(locale)) != QLatin1String(".")
            && expected == QLatin1String("!here"))
            QVERIFY(number.refusal.contains(QStringLiteral("\".\" serves as a decimal point here too")));
    }

    // The user's convention is the one the fields write with: a field's own
    // text always reads back, and another locale's decimal does not.
    void currentFollowsTheFields()
    {
        // Uses the process's current convention, which initTestCase pinned.
        const NumberConvention current = NumberConvention::current();
        QCOMPARE(current.decimal, DecimalSeparator);
        // Round trip: whatever FieldText writes for 1234.5 must read back exactly, grouping and
        // decimal included.
        QCOMPARE(ReadTypedNumber(FieldText(1234.5f)).value, 1234.5f);
        // Picks the decimal of the opposite convention, "." on a comma locale and "," otherwise,
        // with four digits after it so that it cannot pass as a group of three.
        const QString otherDecimal = CommaLocale() ? QStringLiteral("0.0138") : QStringLiteral("0,0138");
        QVERIFY(!ReadTypedNumber(otherDecimal).isNumber());
        // ParseNumber gives 0 for text that ReadTypedNumber refuses.
        QCOMPARE(ParseNumber(otherDecimal), 0.0f);
    }
};

// Provides main with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestTypedNumber)
#include "tst_typednumber.moc"
