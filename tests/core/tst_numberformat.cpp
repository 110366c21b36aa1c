/*
 * Checks the program's number texts in both directions. Pattern formatting rounds halves away from
 * zero on the exact binary value, and trimming drops a bare separator. General text keeps seven
 * significant digits. Locale parsing returns 0 on anything it rejects. File text always uses "."
 * and is the shortest form that reads back, with strict optional-returning parsers. Decimal
 * alignment and column padding, the numeric key filter, and field text are covered too. Expected
 * texts are written with "." and turned into the pinned locale's form by Dec. Tests that switch
 * the default locale restore it with PinTestLocale before returning.
 */
#include "core/numberformat.h"
#include "testsupport.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

// Each test slot has a matching _data slot, which QTest runs first to fill the rows it then
// fetches.
class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void formatPattern_data();
    void formatPattern();
    void generalText_data();
    void generalText();
    void parseNumber_data();
    void parseNumber();
    void fileNumberText_data();
    void fileNumberText();
    void fileNumbersReadBackExactly();
    void parseFileNumber_data();
    void parseFileNumber();
    void parseFileInteger_data();
    void parseFileInteger();
    void shortestDecimal();
    void alignDecimal_data();
    void alignDecimal();
    void padColumn_data();
    void padColumn();
    void filterNumericKey_data();
    void filterNumericKey();
    void patternWithManyFractionDigits();

    // What number fields show.
    void fieldText_data();
    void fieldText();
    void fieldTextReadsBackExactly_data();
    void fieldTextReadsBackExactly();
};

// Both expected texts go through Dec, so each row checks the same digits under whatever separator
// the pinned locale uses.
void TestNumberFormat::formatPattern_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("formatted");  // written with "." for the separator
    QTest::addColumn<QString>("trimmed");

    // The separator is always written; FormatTrim removes it again.
    QTest::newRow("2.5, ###0.###") << 2.5 << "###0.###" << "2.5" << "2.5";
    QTest::newRow("2, ###0.###") << 2.0 << "###0.###" << "2." << "2";
    QTest::newRow("10, ###0.###") << 10.0 << "###0.###" << "10." << "10";
    QTest::newRow("100, ###0.###") << 100.0 << "###0.###" << "100." << "100";
    QTest::newRow("0, ###0.###") << 0.0 << "###0.###" << "0." << "0";
    QTest::newRow("0.5, ###0.###") << 0.5 << "###0.###" << "0.5" << "0.5";
    QTest::newRow("1.2345 (binary value below)") << 1.2345 << "###0.###" << "1.234" << "1.234";
    QTest::newRow("1.2346, ###0.###") << 1.2346 << "###0.###" << "1.235" << "1.235";
    // 0.0004 rounds to nothing at three places. The single "0" place before the point still gives
    // a digit, so the text is "0." and trims to "0".
    QTest::newRow("0.0004, ###0.###") << 0.0004 << "###0.###" << "0." << "0";
    QTest::newRow("0.0005 (binary value above the half)") << 0.0005 << "###0.###" << "0.001" << "0.001";
    QTest::newRow("-2.5, ###0.###") << -2.5 << "###0.###" << "-2.5" << "-2.5";
    QTest::newRow("-10, ###0.###") << -10.0 << "###0.###" << "-10." << "-10";
    // The leading "#" places set no grouping, so seven integer digits come out in one run.
    QTest::newRow("no grouping") << 1234567.891 << "###0.###" << "1234567.891" << "1234567.891";
    QTest::newRow("single 0.1, ###0.###") << double(0.1f) << "###0.###" << "0.1" << "0.1";

    // Zeros after the point are kept up to the "0" places only.
    QTest::newRow("1, ##0.000") << 1.0 << "##0.000" << "1.000" << "1";
    QTest::newRow("1.25, ##0.000") << 1.25 << "##0.000" << "1.250" << "1.25";
    QTest::newRow("0.0625, ##0.000 (exact half)") << 0.0625 << "##0.000" << "0.063" << "0.063";
    // The rounding carry runs through every fraction place into the integer, and the "0" places
    // then refill the fraction with zeros.
    QTest::newRow("0.9999, ##0.000 (carry into integer)") << 0.9999 << "##0.000" << "1.000" << "1";
    QTest::newRow("0, ##0.000") << 0.0 << "##0.000" << "0.000" << "0";

    QTest::newRow("12345.6789, ###0.####") << 12345.6789 << "###0.####" << "12345.6789" << "12345.6789";
    QTest::newRow("single 3.28084, ###0.####") << double(3.28084f) << "###0.####" << "3.2808" << "3.2808";
    QTest::newRow("0.00005, ###0.####") << 0.00005 << "###0.####" << "0.0001" << "0.0001";

    // Halves are rounded away from zero, judged on the exact binary value.
    QTest::newRow("0.125, ##0.## (exact half)") << 0.125 << "##0.##" << "0.13" << "0.13";
    QTest::newRow("0.375, ##0.## (exact half)") << 0.375 << "##0.##" << "0.38" << "0.38";
    QTest::newRow("0.625, ##0.## (exact half)") << 0.625 << "##0.##" << "0.63" << "0.63";
    QTest::newRow("1.125, ##0.## (exact half)") << 1.125 << "##0.##" << "1.13" << "1.13";
    QTest::newRow("-0.125, ##0.##") << -0.125 << "##0.##" << "-0.13" << "-0.13";
    QTest::newRow("-0.375, ##0.##") << -0.375 << "##0.##" << "-0.38" << "-0.38";
    QTest::newRow("just below 0.125") << std::nextafter(0.125, 0.0) << "##0.##" << "0.12" << "0.12";
    QTest::newRow("just above 0.125") << std::nextafter(0.125, 1.0) << "##0.##" << "0.13" << "0.13";
    QTest::newRow("just above -0.125") << std::nextafter(-0.125, 0.0) << "##0.##" << "-0.12" << "-0.12";
    // 99.996 rounds to 100.00. Both fraction places are "#", so their zeros are dropped and only
    // "100." is left.
    QTest::newRow("99.996, ##0.## (carry)") << 99.996 << "##0.##" << "100." << "100";
    QTest::newRow("2.5, ##0.##") << 2.5 << "##0.##" << "2.5" << "2.5";

    QTest::newRow("2.675 (binary value below)") << 2.675 << "###0.00" << "2.67" << "2.67";
    // The double nearest 1.005 lies just below it, so two places give 1.00, and trimming removes
    // the zeros and then the separator.
    QTest::newRow("1.005 (binary value below)") << 1.005 << "###0.00" << "1.00" << "1";
    QTest::newRow("-2.675") << -2.675 << "###0.00" << "-2.67" << "-2.67";
    QTest::newRow("1234567.891, ###0.00") << 1234567.891 << "###0.00" << "1234567.89" << "1234567.89";
    QTest::newRow("-1, ###0.00") << -1.0 << "###0.00" << "-1.00" << "-1";

    QTest::newRow("9.9996, ###0.000 (carry)") << 9.9996 << "###0.000" << "10.000" << "10";
    QTest::newRow("1.0625, ###0.000 (exact half)") << 1.0625 << "###0.000" << "1.063" << "1.063";
    QTest::newRow("-1.0625, ###0.000 (exact half)") << -1.0625 << "###0.000" << "-1.063" << "-1.063";

    QTest::newRow("0.5, ###0.0000") << 0.5 << "###0.0000" << "0.5000" << "0.5";
    QTest::newRow("2, ###0.0000") << 2.0 << "###0.0000" << "2.0000" << "2";
    QTest::newRow("0.03125, ###0.0000 (exact half)") << 0.03125 << "###0.0000" << "0.0313" << "0.0313";

    // A negative value that rounds to zero has no sign.
    QTest::newRow("-0.001, ###0.00") << -0.001 << "###0.00" << "0.00" << "0";
    QTest::newRow("-0.0004, ###0.###") << -0.0004 << "###0.###" << "0." << "0";
    QTest::newRow("-0.004, ##0.##") << -0.004 << "##0.##" << "0." << "0";
    QTest::newRow("-0.00004, ###0.0000") << -0.00004 << "###0.0000" << "0.0000" << "0";
    QTest::newRow("negative zero") << -0.0 << "###0.###" << "0." << "0";
}

// FormatPattern keeps the separator after a whole number; FormatTrim drops trailing zeros and then
// the separator if nothing follows it.
void TestNumberFormat::formatPattern()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, formatted);
    QFETCH(QString, trimmed);

    QCOMPARE(FormatPattern(value, pattern), Dec(qPrintable(formatted)));
    QCOMPARE(FormatTrim(value, pattern), Dec(qPrintable(trimmed)));
}

// Values are floats, so each row checks the digits of the single-precision value, not of the
// decimal literal.
void TestNumberFormat::generalText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");  // written with "." for the separator

    QTest::newRow("1.5") << 1.5f << "1.5";
    QTest::newRow("0.1") << 0.1f << "0.1";
    QTest::newRow("0.5") << 0.5f << "0.5";
    QTest::newRow("10") << 10.0f << "10";
    QTest::newRow("100") << 100.0f << "100";
    QTest::newRow("zero") << 0.0f << "0";
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("-2.5") << -2.5f << "-2.5";
    QTest::newRow("3.28084") << 3.28084f << "3.28084";
    QTest::newRow("39.37008") << 39.37008f << "39.37008";
    QTest::newRow("123.456") << 123.456f << "123.456";
    // The float just below 10 is 9.9999990…, and seven significant digits give 9.999999 without
    // rounding up to 10.
    QTest::newRow("nearest single below 10") << std::nextafter(10.0f, 0.0f) << "9.999999";

    // Seven significant digits, the eighth rounded away from zero.
    QTest::newRow("1234567") << 1234567.0f << "1234567";
    QTest::newRow("1234567.5 (tie)") << 1234567.5f << "1234568";
    // 1234566.5 becomes 1234567, not the even 1234566, so ties round away from zero rather than to
    // even.
    QTest::newRow("1234566.5 (tie)") << 1234566.5f << "1234567";
    QTest::newRow("-1234566.5 (tie)") << -1234566.5f << "-1234567";
    QTest::newRow("1000000") << 1000000.0f << "1000000";
    QTest::newRow("9999999") << 9999999.0f << "9999999";

    // The exponent form below 1E-04 and from 1E+07 on.
    QTest::newRow("1e7") << 1e7f << "1E+07";
    QTest::newRow("-1e7") << -1e7f << "-1E+07";
    // The mantissa keeps seven significant digits, and the exponent has a sign and at least two
    // digits.
    QTest::newRow("12345678") << 12345678.0f << "1.234568E+07";
    QTest::newRow("16777215") << 16777215.0f << "1.677722E+07";
    // 1e38f is just below 1e38, and rounding to seven digits carries into a new power of ten, so
    // the exponent rises and the mantissa is a bare 1.
    QTest::newRow("1e38 (rounds up to a power of ten)") << 1e38f << "1E+38";
    QTest::newRow("largest single") << std::numeric_limits<float>::max() << "3.402823E+38";
    // 0.0001f is just below 1E-04 and would take the exponent form, but it rounds up to 0.0001 and
    // so stays plain.
    QTest::newRow("0.0001 (rounds up to a power of ten)") << 0.0001f << "0.0001";
    QTest::newRow("0.00012345678") << 0.00012345678f << "0.0001234568";
    QTest::newRow("0.001234567") << 0.001234567f << "0.001234567";
    QTest::newRow("0.00001") << 0.00001f << "1E-05";
    QTest::newRow("1.5e-7") << 1.5e-7f << "1.5E-07";
    QTest::newRow("-1e-10") << -1e-10f << "-1E-10";
    QTest::newRow("smallest denormal") << std::numeric_limits<float>::denorm_min() << "1.401298E-45";
}

void TestNumberFormat::generalText()
{
    QFETCH(float, value);
    QFETCH(QString, text);

    QCOMPARE(GeneralText(value), Dec(qPrintable(text)));
}

// A rejected text gives 0, the same as a text of "0", so callers cannot tell a failure from zero
// by the value alone.
void TestNumberFormat::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("value");

    // Texts are written with "." for the locale's separator.
    QTest::newRow("plain") << Dec("2.5") << 2.5f;
    QTest::newRow("integer") << "42" << 42.0f;
    QTest::newRow("negative") << Dec("-2.5") << -2.5f;
    QTest::newRow("plus sign") << "+3" << 3.0f;
    QTest::newRow("leading separator") << Dec(".5") << 0.5f;
    QTest::newRow("blanks around") << Dec("  2.5  ") << 2.5f;
    QTest::newRow("tab and newline around") << "\t7\n" << 7.0f;
    QTest::newRow("exponent") << Dec("1.5e3") << 1500.0f;
    QTest::newRow("negative exponent") << Dec("1.5E-3") << 0.0015f;
    QTest::newRow("negative with exponent") << "-2e2" << -200.0f;
    QTest::newRow("rounded to single") << Dec("0.1") << 0.1f;
    // 16777217 lies between two floats, and the parse gives 16777216 rather than failing.
    QTest::newRow("rounded to single, large") << "16777217" << 16777216.0f;
    QTest::newRow("near the top of the range") << "3e38" << 3e38f;
    QTest::newRow("largest single, as a field shows it") << Dec("3.4028235e38")
                                                         << std::numeric_limits<float>::max();
    // Rounding this text to single precision overflows; it is rejected like the out-of-range rows
    // below and so gives 0.
    QTest::newRow("where single precision rounds to infinity") << "3.40282357e38" << 0.0f;
    // Grouping is accepted in the pinned locale's own form, which CommaLocale decides.
    QTest::newRow("digit grouping")
        << QString(CommaLocale() ? "1.234,5" : "1,234.5") << 1234.5f;

    QTest::newRow("empty") << "" << 0.0f;
    QTest::newRow("blanks only") << "   " << 0.0f;
    QTest::newRow("lone minus") << "-" << 0.0f;
    QTest::newRow("lone separator") << Dec(".") << 0.0f;
    QTest::newRow("letters") << "abc" << 0.0f;
    QTest::newRow("trailing letters") << Dec("2.5x") << 0.0f;
    QTest::newRow("leading letters") << Dec("x2.5") << 0.0f;
    QTest::newRow("blank inside") << "2 5" << 0.0f;
    QTest::newRow("two separators") << Dec("2.5.1") << 0.0f;
    QTest::newRow("above the single range") << "1e39" << 0.0f;
    QTest::newRow("below the single range") << "-1e39" << 0.0f;
    QTest::newRow("above the double range") << "1e400" << 0.0f;
    QTest::newRow("nan") << "nan" << 0.0f;
    QTest::newRow("NaN") << "NaN" << 0.0f;
    QTest::newRow("inf") << "inf" << 0.0f;
    QTest::newRow("-inf") << "-inf" << 0.0f;
}

// The failure text prints both floats with nine significant digits, enough to tell any two floats
// apart.
void TestNumberFormat::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(float, value);

    const float parsed = ParseNumber(text);
    QVERIFY2(parsed == value,
             qPrintable(QStringLiteral("\"%1\" gave %2, expected %3")
                            .arg(text)
                            .arg(double(parsed), 0, 'g', 9)
                            .arg(double(value), 0, 'g', 9)));
}

// Unlike GeneralText, digits are not capped at seven: a float gets as many digits as it needs to
// read back as itself.
void TestNumberFormat::fileNumberText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    // Always "." whatever the locale, and the shortest digits that read back.
    QTest::newRow("one and a half") << 1.5f << "1.5";
    QTest::newRow("a tenth") << 0.1f << "0.1";
    QTest::newRow("the float nearest 0.8") << 0.8f << "0.8";
    QTest::newRow("the float above it") << std::nextafter(0.8f, 1.0f) << "0.8000001";
    // Seven digits would round the float below 15 up to 15, so all eight appear.
    QTest::newRow("the float below 15") << std::nextafter(15.0f, 0.0f) << "14.999999";
    QTest::newRow("negative") << -0.002f << "-0.002";
    QTest::newRow("zero") << 0.0f << "0";
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("whole, no grouping") << 1234567.0f << "1234567";
    QTest::newRow("more than seven digits") << 0.0136498f << "0.0136498";
    // 16777217f is stored as 16777216, which needs eight digits. From 1E+07 the exponent form is
    // used, giving 1.6777216E+07.
    QTest::newRow("eight digits needed") << 16777217.0f << "1.6777216E+07";
    QTest::newRow("plain down to 1E-04") << 0.0002f << "0.0002";
    QTest::newRow("exponent below") << 4.316445e-05f << "4.316445E-05";
    QTest::newRow("exponent from 1E+07") << 1.0e7f << "1E+07";
    QTest::newRow("largest float") << std::numeric_limits<float>::max() << "3.4028235E+38";
    // One significant digit is enough to read back the smallest denormal, where GeneralText shows
    // seven.
    QTest::newRow("smallest denormal") << std::numeric_limits<float>::denorm_min() << "1E-45";
}

void TestNumberFormat::fileNumberText()
{
    QFETCH(float, value);
    QFETCH(QString, text);

    QCOMPARE(FileNumberText(value), text);
}

// Every float, a sample of bit patterns across the whole range, reads back
// from its file text as the very same float.
void TestNumberFormat::fileNumbersReadBackExactly()
{
    for (quint64 bits = 1; bits < 0x7F800000u; bits += 40009) {
        for (const quint32 sign : {0u, 0x80000000u}) {
            const quint32 pattern = quint32(bits) | sign;
            float value = 0;
            // memcpy reinterprets the integer bits as a float without breaking aliasing rules.
            std::memcpy(&value, &pattern, sizeof value);
            const QString text = FileNumberText(value);
            const std::optional<float> read = ParseFileNumber(text);
            QVERIFY2(read, qPrintable(text));
            quint32 back = 0;
            // The parsed value is compared by its bits, so both a wrong value and a changed sign
            // fail.
            std::memcpy(&back, &*read, sizeof back);
            QVERIFY2(back == pattern, qPrintable(text));
        }
    }
}

// Every row must give the same result in every locale, so none is passed through Dec.
void TestNumberFormat::parseFileNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<float>("value");

    // The same in every locale: this test also runs under a comma locale.
    QTest::newRow("point") << "1.522" << true << 1.522f;
    QTest::newRow("blanks around") << "  0.25 " << true << 0.25f;
    QTest::newRow("plus sign") << "+2" << true << 2.0f;
    QTest::newRow("exponent") << "1.5E-05" << true << 1.5e-5f;
    // A single comma with no point is taken as the separator, so "1,38" reads as 1.38.
    QTest::newRow("lone comma of an older file") << "1,38" << true << 1.38f;
    QTest::newRow("lone comma with exponent") << "-1,5E-03" << true << -0.0015f;
    // A point is always the separator here, never grouping, so "1.000" is one.
    QTest::newRow("thousand with a point is one") << "1.000" << true << 1.0f;
    QTest::newRow("largest float's shortest text") << "3.4028235E+38" << true << std::numeric_limits<float>::max();
    // Underflow is accepted and becomes zero, while overflow past the float range is rejected.
    QTest::newRow("too small becomes zero") << "1E-50" << true << 0.0f;
    QTest::newRow("empty") << "" << false << 0.0f;
    QTest::newRow("blanks") << "   " << false << 0.0f;
    QTest::newRow("text") << "abc" << false << 0.0f;
    QTest::newRow("two commas") << "1,234,5" << false << 0.0f;
    QTest::newRow("comma and point") << "1.234,5" << false << 0.0f;
    QTest::newRow("grouped with a point") << "1,234.5" << false << 0.0f;
    QTest::newRow("blank grouping") << "1 234" << false << 0.0f;
    QTest::newRow("trailing letters") << "2.5x" << false << 0.0f;
    QTest::newRow("beyond single precision") << "1E+39" << false << 0.0f;
    QTest::newRow("infinity") << "inf" << false << 0.0f;
    QTest::newRow("not a number") << "NaN" << false << 0.0f;
    QTest::newRow("hexadecimal") << "0x10" << false << 0.0f;
}

void TestNumberFormat::parseFileNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(float, value);

    const std::optional<float> read = ParseFileNumber(text);
    QCOMPARE(read.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*read, value);
}

// Parsed values are rounded half to even and clamped to the qint16 range rather than rejected.
void TestNumberFormat::parseFileInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "10" << true << 10;
    QTest::newRow("negative") << "-3" << true << -3;
    QTest::newRow("half to the even neighbour") << "2.5" << true << 2;
    // 3.5 rounds to the even neighbour 4, just as 2.5 goes down to 2.
    QTest::newRow("comma half") << "3,5" << true << 4;
    // 1e10 is clamped to 32767, the largest qint16.
    QTest::newRow("above the 16-bit range") << "1e10" << true << 32767;
    QTest::newRow("below the 16-bit range") << "-1E+10" << true << -32768;
    QTest::newRow("largest float") << "3.4028235E+38" << true << 32767;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("words") << "two" << false << 0;
}

void TestNumberFormat::parseFileInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(int, value);

    const std::optional<qint16> read = ParseFileInteger(text);
    QCOMPARE(read.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(int(*read), value);
}

// Widening 0.1f to double directly gives 0.100000001490116…; ShortestDecimal instead gives the
// double of the float's shortest decimal digits.
void TestNumberFormat::shortestDecimal()
{
    QCOMPARE(ShortestDecimal(0.1f), 0.1);
    QCOMPARE(ShortestDecimal(0.2f), 0.2);
    QCOMPARE(ShortestDecimal(std::nextafter(0.8f, 1.0f)), 0.8000001);
    QCOMPARE(ShortestDecimal(-1.5e-5f), -1.5e-5);
    QCOMPARE(ShortestDecimal(0.0f), 0.0);
}

// The width counts the separator and the places after it. "2.50" to 6 fills three of the six, so
// three blanks follow; a missing separator is added, and nothing is ever cut.
void TestNumberFormat::alignDecimal_data()
{
    QTest::addColumn<QString>("text");  // written with "." for the separator
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("aligned");

    QTest::newRow("2.50, 6") << "2.50" << 6 << "2.50   ";
    QTest::newRow("12, 6") << "12" << 6 << "12.     ";
    QTest::newRow("2.5, 2") << "2.5" << 2 << "2.5";
    QTest::newRow("2.500, 4 (exactly wide enough)") << "2.500" << 4 << "2.500";
    QTest::newRow("2.50000, 3 (wider already)") << "2.50000" << 3 << "2.50000";
    QTest::newRow("12, 0 (separator still added)") << "12" << 0 << "12.";
    QTest::newRow("12, 1") << "12" << 1 << "12.";
    QTest::newRow("empty, 3") << "" << 3 << ".  ";
    QTest::newRow("-0.5, 4") << "-0.5" << 4 << "-0.5  ";
}

void TestNumberFormat::alignDecimal()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, aligned);

    QCOMPARE(AlignDecimal(Dec(qPrintable(text)), width), Dec(qPrintable(aligned)));
}

// Mode 1 makes fixed-width columns and mode 0 makes TAB-led cells. Align 0 is left, 1 centred, 2
// right and 3 decimal, which first aligns to decimalWidth.
void TestNumberFormat::padColumn_data()
{
    QTest::addColumn<QString>("text");  // written with "." for the separator
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("decimalWidth");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("column");

    const QString long25 = QStringLiteral("abcdefghijklmnopqrstuvwxy");

    // Fixed-width columns.
    QTest::newRow("left") << "abc" << 1 << 0 << 0 << 6 << "abc   ";
    QTest::newRow("centred, even") << "ab" << 1 << 1 << 0 << 6 << "  ab  ";
    QTest::newRow("centred, odd blank in front") << "abc" << 1 << 1 << 0 << 6 << "  abc ";
    QTest::newRow("centred Discharge in 20")
        << "Discharge" << 1 << 1 << 0 << 20 << "      Discharge     ";
    QTest::newRow("right") << "abc" << 1 << 2 << 0 << 6 << "   abc";
    // "2.5" is aligned to three places as "2.5 " and then placed against the right edge of 10,
    // giving six blanks in front.
    QTest::newRow("decimal 2.5") << "2.5" << 1 << 3 << 3 << 10 << "      2.5 ";
    QTest::newRow("decimal 12") << "12" << 1 << 3 << 3 << 8 << "   12.  ";
    // The aligned "1234.5  " is eight characters, wider than 6, so it is kept whole.
    QTest::newRow("decimal, wider than width") << "1234.5" << 1 << 3 << 4 << 6 << "1234.5  ";
    QTest::newRow("blanks kept") << " a " << 1 << 0 << 0 << 5 << " a   ";
    QTest::newRow("exactly width") << "abcdef" << 1 << 1 << 0 << 6 << "abcdef";
    // Text longer than the width is never truncated, whatever the alignment.
    QTest::newRow("25 characters, left") << long25 << 1 << 0 << 0 << 20 << long25;
    QTest::newRow("25 characters, centred") << long25 << 1 << 1 << 0 << 20 << long25;
    QTest::newRow("25 characters, right") << long25 << 1 << 2 << 0 << 20 << long25;

    // TAB-separated cells: trimmed, width ignored.
    QTest::newRow("cell, left") << "  2.5  " << 0 << 0 << 0 << 20 << "\t2.5";
    QTest::newRow("cell, centred") << " Discharge " << 0 << 1 << 0 << 20 << "\tDischarge";
    QTest::newRow("cell, right") << "abc " << 0 << 2 << 0 << 20 << "\tabc";
    // A cell is trimmed first and then decimal-aligned, so " 2.50 " to four becomes "2.50" plus
    // one blank.
    QTest::newRow("cell, decimal") << " 2.50 " << 0 << 3 << 4 << 0 << "\t2.50 ";
    QTest::newRow("cell, decimal without separator") << " 12 " << 0 << 3 << 3 << 20 << "\t12.  ";
    QTest::newRow("cell, empty") << "" << 0 << 0 << 0 << 5 << "\t";
}

void TestNumberFormat::padColumn()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(int, align);
    QFETCH(int, decimalWidth);
    QFETCH(int, width);
    QFETCH(QString, column);

    QCOMPARE(PadColumn(Dec(qPrintable(text)), mode, align, decimalWidth, width),
             Dec(qPrintable(column)));
}

// The label precision of a gage has no upper limit, so a pattern may ask for
// far more digits than any number has.
void TestNumberFormat::patternWithManyFractionDigits()
{
    const QString pattern = QStringLiteral("########0.") + QString(600, QLatin1Char('0'));
    QCOMPARE(FormatPattern(2.5, pattern), Dec("2.5") + QString(599, QLatin1Char('0')));
    QCOMPARE(FormatPattern(3.0e38, pattern).size(), 39 + 1 + 600);
}

// FilterNumericKey returns a passing code unchanged and 0 for a refused one.
void TestNumberFormat::filterNumericKey_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("passes");

    for (int digit = '0'; digit <= '9'; ++digit)
        QTest::addRow("digit %c", char(digit)) << digit << true;
    QTest::newRow("backspace") << 8 << true;
    QTest::newRow("plus") << int('+') << true;
    QTest::newRow("minus") << int('-') << true;
    QTest::newRow("full stop") << int('.') << true;
    // Codes 37 to 40 pass, while the codes beside them, 36 and 41, are refused.
    QTest::newRow("per cent") << 37 << true;
    QTest::newRow("ampersand") << 38 << true;
    QTest::newRow("apostrophe") << 39 << true;
    QTest::newRow("opening parenthesis") << 40 << true;
    // Whatever may separate digits somewhere passes in every locale: dropped,
    // the comma of "0,0138" would make it 138 where "." is the separator.
    QTest::newRow("comma") << int(',') << true;
    QTest::newRow("blank") << int(' ') << true;
    QTest::newRow("no-break space") << 0xA0 << true;
    QTest::newRow("narrow no-break space") << 0x202F << true;
    QTest::newRow("right single quotation mark") << 0x2019 << true;
    QTest::newRow("letter E") << int('E') << true;
    QTest::newRow("letter e") << int('e') << true;
    QTest::newRow("minus sign U+2212") << 0x2212 << true;

    QTest::newRow("letter a") << int('a') << false;
    QTest::newRow("dollar") << 36 << false;
    QTest::newRow("closing parenthesis") << 41 << false;
    QTest::newRow("asterisk") << 42 << false;
    QTest::newRow("slash") << 47 << false;
    QTest::newRow("colon") << 58 << false;
    // Control codes such as clipboard shortcuts, Enter and tab are refused along with NUL and
    // delete.
    QTest::newRow("Ctrl+C") << 3 << false;
    QTest::newRow("Ctrl+V") << 22 << false;
    QTest::newRow("Enter") << 13 << false;
    QTest::newRow("tab") << 9 << false;
    QTest::newRow("nul") << 0 << false;
    QTest::newRow("delete") << 127 << false;
}

void TestNumberFormat::filterNumericKey()
{
    QFETCH(int, code);
    QFETCH(bool, passes);

    QCOMPARE(FilterNumericKey(code), passes ? code : 0);
}

// ---------------------------------------------------------------------------
// Number fields

void TestNumberFormat::fieldText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("plain");  // FieldNotation::Plain
    QTest::addColumn<int>("minimumDecimals");
    QTest::addColumn<QString>("text");  // written with "." for the separator

    // Every digit the value needs, and no more.
    QTest::newRow("90 degree V-notch in cm, L/s") << 0.0136498f << false << 0 << "0.0136498";
    QTest::newRow("the same in mm: plain, not E") << 4.316445e-05f << false << 0 << "0.00004316445";
    QTest::newRow("Parshall exponent") << 1.522f << false << 0 << "1.522";
    QTest::newRow("small step") << 0.0002f << false << 0 << "0.0002";
    QTest::newRow("large discharge") << 12345.67f << false << 0 << "12345.67";
    QTest::newRow("0.1 as stored") << 0.1f << false << 0 << "0.1";
    QTest::newRow("nine digits needed") << 0.099999994f << false << 0 << "0.099999994";
    QTest::newRow("whole") << 10.0f << false << 0 << "10";
    QTest::newRow("zero") << 0.0f << false << 0 << "0";
    QTest::newRow("negative zero") << -0.0f << false << 0 << "0";
    QTest::newRow("negative") << -0.05f << false << 0 << "-0.05";
    // 123456792f is written with its shortest round-trip digits, 12345679, and the plain form
    // fills the rest with zeros.
    QTest::newRow("large whole") << 123456792.0f << false << 0 << "123456790";
    // E notation only where plain text stops being readable.
    QTest::newRow("twelve places: plain") << 1e-12f << false << 0 << "0.000000000001";
    QTest::newRow("thirteen places: E") << 1e-13f << false << 0 << "1E-13";
    QTest::newRow("thirteen places, plain asked") << 1e-13f << true << 0 << "0.0000000000001";
    QTest::newRow("very small K1") << -2.5e-20f << false << 0 << "-2.5E-20";
    QTest::newRow("very large") << 3e15f << false << 0 << "3E+15";
    QTest::newRow("very large, plain asked") << 3e15f << true << 0 << "3000000000000000";
    // Padding never hides a digit.
    QTest::newRow("ratio padded") << 0.98f << false << 4 << "0.9800";
    QTest::newRow("ratio of four places") << 1.0123f << false << 4 << "1.0123";
    // The float's shortest text needs eight places, more than the minimum of four, so all eight
    // are kept.
    QTest::newRow("ratio of more places") << 0.96153846f << false << 4 << "0.96153843";
    QTest::newRow("zero padded") << 0.0f << false << 2 << "0.00";
    // A NaN or an infinity is given as a word rather than digits.
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << false << 0 << "NaN";
    QTest::newRow("infinite") << -std::numeric_limits<float>::infinity() << false << 0 << "-Infinity";
}

void TestNumberFormat::fieldText()
{
    QFETCH(float, value);
    QFETCH(bool, plain);
    QFETCH(int, minimumDecimals);
    QFETCH(QString, text);
    QCOMPARE(FieldText(value, plain ? FieldNotation::Plain : FieldNotation::Readable, minimumDecimals),
             Dec(text.toLatin1().constData()));
}

// The sample covers the C locale and locales with point and comma separators.
void TestNumberFormat::fieldTextReadsBackExactly_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *name : {"C", "en_US", "de_DE", "fr_FR", "ru_RU"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Taking what a field shows changes nothing: every text reads back, in the
// user's locale, as the very float it was made from.
void TestNumberFormat::fieldTextReadsBackExactly()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    InitUnitTables();

    QList<float> values{0.0136498f, 4.316445e-05f, 1.522f, 0.0002f, 12345.67f, 0.1f, 1e-13f,
                        std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                        std::numeric_limits<float>::max(), 16777217.0f, 0.3f};
    // Finite floats from all over the range, by their bit patterns.
    quint32 bits = 12345;
    while (values.size() < 20000) {
        // A fixed seed and a linear congruential step, wrapping modulo 2^32 in unsigned
        // arithmetic, give the same bit patterns on every run. Infinities and NaNs are skipped
        // until 20,000 values are collected.
        bits = bits * 1664525u + 1013904223u;
        const float value = std::bit_cast<float>(bits);
        if (std::isfinite(value))
            values << value;
    }
    for (const float value : values) {
        for (const FieldNotation notation : {FieldNotation::Readable, FieldNotation::Plain}) {
            const QString text = FieldText(value, notation);
            const float back = ParseNumber(text);
            // Values are compared by bits, except that zero of either sign may read back as
            // either, since negative zero is shown as "0".
            if (std::bit_cast<quint32>(back) != std::bit_cast<quint32>(value) && !(value == 0 && back == 0))
                QFAIL(qPrintable(QStringLiteral("%1 reads back as %2").arg(text).arg(double(back), 0, 'g', 9)));
        }
    }
    // The locale is set back so that later slots see the pinned one again.
    PinTestLocale();
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
