// Number parsing and formatting: any text through ParseNumber, any value and
// pattern through the format routines, with what their callers rely on
// checked.

#include "fuzzsupport.h"

#include "core/numberformat.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QLocale>

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Text from the input: UTF-8, or raw UTF-16 units so that lone surrogates and
// any other code unit come too.
QString ConsumeText(FuzzedDataProvider &input, std::size_t maxBytes)
{
    const bool utf16 = input.ConsumeBool();
    const std::string bytes = input.ConsumeRandomLengthString(maxBytes);
    if (!utf16)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return QString(reinterpret_cast<const QChar *>(bytes.data()), qsizetype(bytes.size() / 2));
}

// Mostly patterns as the program writes them; sometimes any text.
QString ConsumePattern(FuzzedDataProvider &input)
{
    if (input.ConsumeIntegralInRange(0, 7) == 0)
        return ConsumeText(input, 64);
    QString pattern = QString(input.ConsumeIntegralInRange(0, 4), QLatin1Char('#')) + QLatin1Char('0');
    if (input.ConsumeBool()) {
        pattern += QLatin1Char('.');
        pattern += QString(input.ConsumeIntegralInRange(0, 20), QLatin1Char('0'));
        pattern += QString(input.ConsumeIntegralInRange(0, 20), QLatin1Char('#'));
    }
    return pattern;
}

double ConsumeValue(FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return input.ConsumeFloatingPoint<double>();
    case 1:
        return double(input.ConsumeFloatingPoint<float>());
    case 2:
        // A value near a rounding half of a few fraction digits.
        return double(input.ConsumeIntegralInRange<std::int64_t>(-100000000, 100000000))
               / double(input.PickValueInArray({1, 2, 4, 8, 10, 16, 100, 1000, 1024, 10000}));
    default: {
        // Any bit pattern, NaNs and infinities included.
        const std::uint64_t bits = input.ConsumeIntegral<std::uint64_t>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
}

void CheckParseNumber(const QString &text)
{
    const float value = ParseNumber(text);
    FUZZ_CHECK(std::isfinite(value));
}

// Sign, at least one integer digit, and with a point in the pattern the
// separator and between `required` and `required + optional` fraction digits.
void CheckFormatPattern(double value, const QString &pattern)
{
    const QString text = FormatPattern(value, pattern);
    if (!std::isfinite(value)) {
        FUZZ_CHECK(text == QLatin1String("NaN") || text == QLatin1String("Infinity")
                   || text == QLatin1String("-Infinity"));
        return;
    }
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    qsizetype required = 0;
    qsizetype optional = 0;
    if (point >= 0) {
        required = pattern.mid(point + 1).count(QLatin1Char('0'));
        optional = pattern.mid(point + 1).count(QLatin1Char('#'));
    }

    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype integerStart = i;
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    FUZZ_CHECK(i > integerStart);
    if (point < 0) {
        FUZZ_CHECK(i == text.size());
    } else {
        FUZZ_CHECK(i < text.size() && text.at(i) == DecimalSeparator);
        const qsizetype fraction = text.size() - i - 1;
        FUZZ_CHECK(fraction >= required && fraction <= required + optional);
        for (qsizetype k = i + 1; k < text.size(); ++k)
            FUZZ_CHECK(text.at(k) >= QLatin1Char('0') && text.at(k) <= QLatin1Char('9'));
    }

    // Rounded to the nearest step of the last place kept; read back within half
    // a step (and the precision of a double).
    if (std::fabs(value) < 1e15 && required + optional <= 15) {
        bool ok = false;
        const double back = QLocale().toDouble(text, &ok);
        FUZZ_CHECK(ok);
        const double halfStep = 0.5 * std::pow(10.0, -double(required + optional));
        FUZZ_CHECK(std::fabs(back - value) <= halfStep * (1 + 1e-9) + std::fabs(value) * 1e-15);
    }

    const QString trimmed = FormatTrim(value, pattern);
    FUZZ_CHECK(!trimmed.isEmpty());
    if (trimmed.contains(DecimalSeparator)) {
        FUZZ_CHECK(!trimmed.endsWith(DecimalSeparator));
        FUZZ_CHECK(!trimmed.endsWith(QLatin1Char('0')));
    }
}

void CheckGeneralText(float value)
{
    char buffer[GeneralTextMaxLength];
    const int length = WriteGeneralText(value, buffer);
    FUZZ_CHECK(length > 0 && length <= GeneralTextMaxLength);
    QString text = GeneralText(value);
    FUZZ_CHECK(QString(text).replace(DecimalSeparator, QLatin1Char('.'))
               == QLatin1String(buffer, length));
    if (!std::isfinite(value))
        return;
    FUZZ_CHECK(CloseFloats(ParseNumber(text), value));

    // A file's text reads back as the very float, in every locale.
    char fileText[FileNumberMaxLength];
    const int fileLength = WriteFileNumber(value, fileText);
    FUZZ_CHECK(fileLength > 0 && fileLength <= FileNumberMaxLength);
    const std::optional<float> back = ParseFileNumber(QString::fromLatin1(fileText, fileLength));
    FUZZ_CHECK(back && (*back == value || (value == 0 && *back == 0)));
}

void CheckParseFileNumber(const QString &text)
{
    if (const std::optional<float> value = ParseFileNumber(text))
        FUZZ_CHECK(std::isfinite(*value));
    if (const std::optional<qint16> whole = ParseFileInteger(text))
        FUZZ_CHECK(ParseFileNumber(text).has_value());
}

// What a number field shows reads back as the very same float (0 for -0).
void CheckFieldText(float value)
{
    if (!std::isfinite(value))
        return;
    for (const FieldNotation notation : {FieldNotation::Readable, FieldNotation::Plain}) {
        const QString text = FieldText(value, notation);
        FUZZ_CHECK(ParseNumber(text) == value);
        if (notation == FieldNotation::Plain)
            FUZZ_CHECK(!text.contains(QLatin1Char('E')));
    }
}

void CheckColumns(FuzzedDataProvider &input)
{
    const QString text = ConsumeText(input, 40);
    const int decimalWidth = input.ConsumeIntegralInRange(-4, 40);
    const int width = input.ConsumeIntegralInRange(-4, 80);
    const int mode = input.ConsumeIntegralInRange(0, 1);
    const int align = input.ConsumeIntegralInRange(0, 3);

    const QString aligned = AlignDecimal(text, decimalWidth);
    FUZZ_CHECK(aligned.startsWith(text));
    FUZZ_CHECK(aligned.contains(DecimalSeparator));
    FUZZ_CHECK(aligned.size() - aligned.indexOf(DecimalSeparator) >= decimalWidth);

    const QString column = PadColumn(text, mode, align, decimalWidth, width);
    if (mode == 0)
        FUZZ_CHECK(column.startsWith(QLatin1Char('\t')));
    else
        FUZZ_CHECK(column.size() >= width);
    if (mode == 1 && align != 3)
        FUZZ_CHECK(column.contains(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    UseFuzzLocale(input.ConsumeBool());
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0: {
        const QString text = ConsumeText(input, 256);
        CheckParseNumber(text);
        CheckParseFileNumber(text);
        break;
    }
    case 1: {
        const double value = ConsumeValue(input);
        CheckFormatPattern(value, ConsumePattern(input));
        break;
    }
    case 2: {
        const float value = float(ConsumeValue(input));
        CheckGeneralText(value);
        CheckFieldText(value);
        break;
    }
    default:
        CheckColumns(input);
        break;
    }
    FilterNumericKey(input.ConsumeIntegral<int>());
    return 0;
}
