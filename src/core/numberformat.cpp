#include "core/numberformat.h"

#include "core/textfiles.h"
#include "core/typednumber.h"
#include "core/units.h"

#include <QLocale>

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace {

struct DecimalDigits
{
    QByteArray integer;   // at least one digit
    QByteArray fraction;
};

// Prints |value| with `precision` digits after the point, in fixed or
// scientific form. std::to_chars rounds the exact binary value.
QByteArray printDigits(double magnitude, std::chars_format format, int precision)
{
    // Room for the 309 integer digits of the largest double, the point, the
    // fraction digits asked for and an exponent.
    QByteArray buffer(precision + 330, Qt::Uninitialized);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      format, precision);
    buffer.truncate(result.ptr - buffer.data());
    return buffer;
}

// Digits of |value| with `keep` fraction digits (fixed) or `keep` digits after
// the first (scientific), followed by the digits that decide the rounding. A few
// guard digits decide almost every case; only a value that looks like an exact
// half there is printed again in full, so that halves are judged on the exact
// value.
QByteArray digitsForRounding(double magnitude, std::chars_format format, int keep)
{
    constexpr int Guard = 8;
    QByteArray text = printDigits(magnitude, format, keep + Guard);
    const qsizetype end = format == std::chars_format::scientific ? text.indexOf('e') : text.size();
    if (text.mid(end - Guard, Guard) == "50000000")
        text = printDigits(magnitude, format, keep + 120);
    return text;
}

// Adds one unit in the last place of a string of decimal digits; returns true
// when the carry runs out of the front (999 -> 000).
bool incrementDigits(QByteArray &digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    return true;
}

// Rounds to `places` fraction digits, halves away from zero.
DecimalDigits roundFixed(double magnitude, int places)
{
    const QByteArray text = digitsForRounding(magnitude, std::chars_format::fixed, places);
    const qsizetype point = text.indexOf('.');
    DecimalDigits d{text.left(point), text.mid(point + 1)};
    const bool roundUp = d.fraction.at(places) >= '5';
    d.fraction.truncate(places);
    if (roundUp && incrementDigits(d.fraction) && incrementDigits(d.integer))
        d.integer.prepend('1');
    return d;
}

bool allZero(const QByteArray &digits)
{
    for (char c : digits) {
        if (c != '0')
            return false;
    }
    return true;
}

QString signedText(bool negative, const DecimalDigits &d, const QString &body)
{
    // A value that rounds to zero is written without a sign.
    if (negative && !(allZero(d.integer) && allZero(d.fraction)))
        return QLatin1Char('-') + body;
    return body;
}

// Writes the significant digits digits[0..count) of a value whose first digit
// stands at the power of ten exponent: plainly from 1E-04 to below 1E+07, with
// an exponent ("1.5E-05") beyond; "." as the point. Returns the length.
int layOutDigits(bool negative, const char *digits, int count, int exponent, char *out)
{
    char *p = out;
    if (negative)
        *p++ = '-';
    if (exponent < -4 || exponent >= 7) {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = '.';
            p = std::copy(digits + 1, digits + count, p);
        }
        *p++ = 'E';
        *p++ = exponent < 0 ? '-' : '+';
        const int power = std::abs(exponent);
        if (power >= 100)
            *p++ = char('0' + power / 100);
        *p++ = char('0' + power / 10 % 10);
        *p++ = char('0' + power % 10);
    } else if (exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, -exponent - 1, '0');
        p = std::copy(digits, digits + count, p);
    } else {
        const int integerDigits = exponent + 1;
        for (int i = 0; i < integerDigits; ++i)
            *p++ = i < count ? digits[i] : '0';
        if (count > integerDigits) {
            *p++ = '.';
            p = std::copy(digits + integerDigits, digits + count, p);
        }
    }
    return int(p - out);
}

} // namespace

float ParseNumber(const QString &text)
{
    return ReadTypedNumber(text).value;
}

QString FormatPattern(double value, QStringView pattern)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");

    qsizetype required = 0;
    qsizetype optional = 0;
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        for (QChar c : pattern.mid(point + 1)) {
            if (c == QLatin1Char('0'))
                ++required;
            else if (c == QLatin1Char('#'))
                ++optional;
        }
    }
    DecimalDigits d = roundFixed(std::fabs(value), int(required + optional));
    while (d.fraction.size() > required && d.fraction.endsWith('0'))
        d.fraction.chop(1);

    QString body = QString::fromLatin1(d.integer);
    if (point >= 0)
        body += DecimalSeparator + QString::fromLatin1(d.fraction);
    return signedText(value < 0, d, body);
}

QString FormatTrim(double value, QStringView pattern)
{
    QString text = FormatPattern(value, pattern);
    if (text.contains(DecimalSeparator)) {
        while (!text.isEmpty()) {
            const QChar last = text.back();
            if (last == QLatin1Char('0')) {
                text.chop(1);
            } else {
                if (last == DecimalSeparator)
                    text.chop(1);
                break;
            }
        }
    }
    return text.isEmpty() ? QStringLiteral("0") : text;
}

int WriteGeneralText(float value, char *out)
{
    char *p = out;
    if (!std::isfinite(value)) {
        const char *text = std::isnan(value) ? "NaN" : value < 0 ? "-Infinity" : "Infinity";
        while (*text)
            *p++ = *text++;
        return int(p - out);
    }
    if (value == 0.0f) {
        *p = '0';
        return 1;
    }

    // Seven significant digits, rounded halves away from zero on the exact value:
    // eight guard digits decide, unless they read as an exact half, when the
    // value is printed again in full.
    const double magnitude = std::fabs(double(value));
    char buffer[160];
    auto printed = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                 std::chars_format::scientific, 6 + 8);
    const char *e = std::find(buffer, printed.ptr, 'e');
    if (std::string_view(e - 8, 8) == "50000000") {
        printed = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                std::chars_format::scientific, 6 + 120);
        e = std::find(buffer, printed.ptr, 'e');
    }
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), printed.ptr, exponent);

    char digits[7] = {buffer[0], buffer[2], buffer[3], buffer[4], buffer[5], buffer[6], buffer[7]};
    if (buffer[8] >= '5') {
        int i = 6;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';  // 9999999 became 10000000
            ++exponent;
        }
    }
    int count = 7;
    while (count > 1 && digits[count - 1] == '0')
        --count;
    return layOutDigits(value < 0, digits, count, exponent, out);
}

QString GeneralText(float value)
{
    char buffer[GeneralTextMaxLength];
    QString text = QString::fromLatin1(buffer, WriteGeneralText(value, buffer));
    if (DecimalSeparator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), DecimalSeparator);
    return text;
}

int WriteFileNumber(float value, char *out)
{
    if (!std::isfinite(value) || value == 0.0f)
        return WriteGeneralText(value, out);
    // The shortest digits that read back as the value, in scientific form:
    // "8e-01", "1.6777216e+07".
    char buffer[48];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific);
    const char *e = std::find(buffer, printed.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), printed.ptr, exponent);
    char digits[16];
    int count = 0;
    for (const char *c = buffer; c != e && count < int(sizeof digits); ++c) {
        if (*c != '.')
            digits[count++] = *c;
    }
    return layOutDigits(value < 0, digits, count, exponent, out);
}

QString FileNumberText(float value)
{
    char buffer[FileNumberMaxLength];
    return QString::fromLatin1(buffer, WriteFileNumber(value, buffer));
}

std::optional<float> ParseFileNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    float value = 0;
    if (ParsePlainNumber(trimmed, value))
        return value;
    if (trimmed.count(QLatin1Char(',')) == 1 && !trimmed.contains(QLatin1Char('.'))) {
        QString withPoint = trimmed.toString();
        withPoint.replace(QLatin1Char(','), QLatin1Char('.'));
        if (ParsePlainNumber(withPoint, value))
            return value;
    }
    return std::nullopt;
}

std::optional<qint16> ParseFileInteger(QStringView text)
{
    const std::optional<float> number = ParseFileNumber(text);
    if (!number)
        return std::nullopt;
    // Within the 16-bit range before the conversion: 1E+10 must not overflow it.
    const double whole = std::nearbyint(double(*number));
    return qint16(qBound(-32768.0, whole, 32767.0));
}

double ShortestDecimal(float value)
{
    if (!std::isfinite(value))
        return double(value);
    char buffer[48];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, value);
    double decimal = 0;
    std::from_chars(buffer, printed.ptr, decimal);
    return decimal;
}

QString AlignDecimal(const QString &text, int width)
{
    QString aligned = text;
    qsizetype separator = aligned.indexOf(DecimalSeparator);
    if (separator < 0) {
        separator = aligned.size();
        aligned += DecimalSeparator;
    }
    const qsizetype tail = aligned.size() - separator;
    if (tail < width)
        aligned += QString(width - tail, QLatin1Char(' '));
    return aligned;
}

QString PadColumn(const QString &text, int mode, int align, int decimalWidth, int width)
{
    if (mode == 0) {
        const QString cell = text.trimmed();
        return QLatin1Char('\t') + (align == 3 ? AlignDecimal(cell, decimalWidth) : cell);
    }

    const QString body = align == 3 ? AlignDecimal(text, decimalWidth) : text;
    const qsizetype missing = width - body.size();
    if (missing <= 0)
        return body;
    const QString blanks(missing, QLatin1Char(' '));
    switch (align) {
    case 0:
        return body + blanks;
    case 1: {
        const qsizetype after = missing / 2;
        return QString(missing - after, QLatin1Char(' ')) + body + QString(after, QLatin1Char(' '));
    }
    default:
        return blanks + body;
    }
}

int FilterNumericKey(int keyCode)
{
    // Every character that may separate digits in some locale passes, the
    // comma and the blanks too: dropped, it would join "0,0138" into 138.
    // Whether the text is a number here is for ReadTypedNumber to say.
    const auto passes = [keyCode] {
        if ((keyCode >= '0' && keyCode <= '9') || (keyCode >= 37 && keyCode <= 40))
            return true;
        switch (keyCode) {
        case 8: case '+': case '-': case '.': case ',': case 'e': case 'E': case ' ':
        case 0x00A0: case 0x202F: case 0x2009: case 0x2019: case 0x2212:
            return true;
        default:
            return keyCode == DecimalSeparator.unicode();
        }
    };
    return passes() ? keyCode : 0;
}

// ---------------------------------------------------------------------------
// Number fields

namespace {

// The significant digits of a number and the power of ten of the first one:
// digits "4316445" with exponent -5 is 4.316445 x 10^-5.
struct SignificantDigits
{
    std::string digits;
    int exponent = 0;
};

// The fewest digits that read back as magnitude (finite, above zero) the way
// ParseNumber reads: to double, then to float. The shortest text for a float
// nearly always does; nine digits always do.
SignificantDigits shortestDigits(float magnitude)
{
    char buffer[64];
    std::to_chars_result printed{};
    for (int precision = -1; precision <= 8; ++precision) {
        printed = precision < 0
                      ? std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific)
                      : std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, precision);
        double back = 0;
        std::from_chars(buffer, printed.ptr, back);
        if (float(back) == magnitude)
            break;
    }
    const char *e = std::find(buffer, printed.ptr, 'e');
    SignificantDigits d;
    for (const char *p = buffer; p != e; ++p) {
        if (*p != '.')
            d.digits += *p;
    }
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::from_chars(e + (e[1] == '+' ? 2 : 1), printed.ptr, d.exponent);
    return d;
}

QString plainText(const SignificantDigits &d, int minimumDecimals)
{
    const int count = int(d.digits.size());
    std::string integer;
    std::string fraction;
    if (d.exponent >= 0) {
        for (int i = 0; i <= d.exponent; ++i)
            integer += i < count ? d.digits[size_t(i)] : '0';
        if (count > d.exponent + 1)
            fraction = d.digits.substr(size_t(d.exponent + 1));
    } else {
        integer = "0";
        fraction = std::string(size_t(-d.exponent - 1), '0') + d.digits;
    }
    if (int(fraction.size()) < minimumDecimals)
        fraction.append(size_t(minimumDecimals) - fraction.size(), '0');
    QString text = QString::fromLatin1(integer.data(), qsizetype(integer.size()));
    if (!fraction.empty())
        text += DecimalSeparator + QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    return text;
}

// As GeneralText writes a very small or large value: "4.316445E-15".
QString exponentText(const SignificantDigits &d)
{
    QString text(QLatin1Char(d.digits[0]));
    if (d.digits.size() > 1)
        text += DecimalSeparator + QString::fromLatin1(d.digits.data() + 1, qsizetype(d.digits.size() - 1));
    const int power = std::abs(d.exponent);
    return text + (d.exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
           + QString::number(power).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString FieldText(float value, FieldNotation notation, int minimumDecimals)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0.0f)
        return plainText({"0", 0}, minimumDecimals);

    const SignificantDigits d = shortestDigits(std::fabs(value));
    const int fractionDigits = int(d.digits.size()) - 1 - d.exponent;
    const bool plain = notation == FieldNotation::Plain
                       || (fractionDigits <= FieldPlainFractionDigits && d.exponent < 15);
    const QString text = plain ? plainText(d, minimumDecimals) : exponentText(d);
    return value < 0 ? QLatin1Char('-') + text : text;
}
