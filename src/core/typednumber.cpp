#include "core/typednumber.h"

#include "core/units.h"

#include <QList>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// Up to where single precision rounds to infinity: the shortest text of the
// largest float lies a little above it.
constexpr double Beyond = double(FLT_MAX) + 0x1p103;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A space, a no-break space, a narrow no-break space or a thin space: what
// one locale writes between digit groups another types with the space bar.
bool isBlankGroup(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == 0x00A0 || u == 0x202F || u == 0x2009;
}

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c.unicode() == 0x2019;
}

bool isSign(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c.unicode() == 0x2212;
}

bool separatesGroups(QChar c, QChar group)
{
    if (group.isNull())
        return false;
    if (isBlankGroup(group))
        return isBlankGroup(c);
    if (isApostrophe(group))
        return isApostrophe(c);
    return c == group;
}

// A text taken apart by one convention.
struct NumberParts
{
    bool negative = false;
    QString integer;    // the digits before the decimal separator, groups joined
    QList<int> groups;  // digits in each group; one entry when not grouped
    bool point = false; // a decimal separator was typed
    QString fraction;
    QString exponent; // digits with an optional sign; empty: none
};

std::optional<NumberParts> takeApart(QStringView text, QChar decimal, QChar group)
{
    NumberParts parts;
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && isSign(text[i])) {
        parts.negative = text[i] != QLatin1Char('+');
        ++i;
    }
    int run = 0;
    for (; i < n; ++i) {
        if (isDigit(text[i])) {
            parts.integer += text[i];
            ++run;
        } else if (separatesGroups(text[i], group)) {
            parts.groups << run;
            run = 0;
        } else {
            break;
        }
    }
    parts.groups << run;
    if (i < n && text[i] == decimal) {
        parts.point = true;
        for (++i; i < n && isDigit(text[i]); ++i)
            parts.fraction += text[i];
    }
    if (parts.integer.isEmpty() && parts.fraction.isEmpty())
        return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            parts.exponent += text[i++];
        const qsizetype digits = i;
        for (; i < n && isDigit(text[i]); ++i)
            parts.exponent += text[i];
        if (i == digits)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // Grouped: a first group of one to three digits (not a lone 0 before
    // more), then groups of exactly three.
    if (parts.groups.size() > 1) {
        const int first = parts.groups.first();
        if (first < 1 || first > 3 || parts.integer.front() == QLatin1Char('0'))
            return std::nullopt;
        for (qsizetype g = 1; g < parts.groups.size(); ++g) {
            if (parts.groups[g] != 3)
                return std::nullopt;
        }
    }
    return parts;
}

// The exponent's value, bounded far beyond any float.
long boundedExponent(const QString &exponent)
{
    long value = 0;
    bool negative = false;
    for (QChar c : exponent) {
        if (c == QLatin1Char('-'))
            negative = true;
        else if (isDigit(c))
            value = std::min(value * 10 + (c.unicode() - '0'), 1000000L);
    }
    return negative ? -value : value;
}

// The value of the parts; nothing when it is too large for a double.
std::optional<double> valueOf(const NumberParts &parts)
{
    QByteArray text = parts.integer.isEmpty() ? QByteArray("0") : parts.integer.toLatin1();
    if (!parts.fraction.isEmpty())
        text += '.' + parts.fraction.toLatin1();
    if (!parts.exponent.isEmpty()) {
        // from_chars takes no "+" before the exponent's digits.
        QByteArray exponent = parts.exponent.toLatin1();
        if (exponent.startsWith('+'))
            exponent.remove(0, 1);
        text += 'e' + exponent;
    }
    double value = 0;
    const auto [last, error] =
        std::from_chars(text.constData(), text.constData() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large, or so small that it is 0: the place of the first
        // significant digit decides.
        const QString digits = parts.integer + parts.fraction;
        qsizetype firstSignificant = 0;
        while (firstSignificant < digits.size() && digits[firstSignificant] == QLatin1Char('0'))
            ++firstSignificant;
        const long place =
            long(parts.integer.size()) - long(firstSignificant) + boundedExponent(parts.exponent);
        if (firstSignificant < digits.size() && place > 0)
            return std::nullopt;
        value = 0;
    } else if (error != std::errc() || last != text.constData() + text.size()) {
        return std::nullopt;
    }
    return parts.negative ? -value : value;
}

QString quoted(QChar c)
{
    return QLatin1Char('"') + c + QLatin1Char('"');
}

// "this system writes decimals with "." (as in 0.5) and "," only between
// groups of three digits."
QString conventionSentence(const NumberConvention &convention)
{
    const QString half = QLatin1Char('0') + convention.decimal + QLatin1Char('5');
    QString sentence = QStringLiteral("this system writes decimals with %1 (as in %2)")
                           .arg(quoted(convention.decimal), half);
    if (convention.group.isNull())
        sentence += QStringLiteral(", without digit grouping.");
    else
        sentence += QStringLiteral(" and %1 only between groups of three digits.")
                        .arg(isBlankGroup(convention.group) ? QStringLiteral("a space")
                                                            : quoted(convention.group));
    if (convention.pointAlsoDecimal && convention.decimal != QLatin1Char('.'))
        sentence += QStringLiteral(" \".\" serves as a decimal point here too (as in 0.5).");
    return sentence;
}

// Text made only of what numbers are made of, with a digit: a number in some
// convention, if not in this one.
bool looksLikeANumber(QStringView text, const NumberConvention &convention)
{
    bool digit = false;
    for (QChar c : text) {
        if (isDigit(c)) {
            digit = true;
            continue;
        }
        const bool numeric = isSign(c) || c == QLatin1Char('.') || c == QLatin1Char(',')
            || c == QLatin1Char('e') || c == QLatin1Char('E') || isBlankGroup(c) || isApostrophe(c)
            || c == convention.decimal || c == convention.group;
        if (!numeric)
            return false;
    }
    return digit;
}

// "1,500" where "," groups digits: the text reads as fifteen hundred here and
// as one and a half where "," is the decimal point.
bool readsBothWays(const NumberParts &parts, const NumberConvention &convention)
{
    const bool groupIsAPoint =
        convention.group == QLatin1Char(',') || convention.group == QLatin1Char('.');
    return groupIsAPoint && parts.groups.size() == 2 && !parts.point;
}

TypedNumber refused(TypedNumber::Kind kind, const QString &why)
{
    TypedNumber number;
    number.kind = kind;
    number.refusal = why;
    return number;
}

TypedNumber ambiguity(QStringView typed, const NumberParts &parts,
                      const NumberConvention &convention)
{
    const QString sign = parts.negative ? QStringLiteral("-") : QString();
    const QString exponent =
        parts.exponent.isEmpty() ? QString() : QLatin1Char('E') + parts.exponent;
    const QString grouped = sign + parts.integer + exponent;
    QString fraction = parts.integer.mid(parts.groups.first());
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const QString decimal = sign + parts.integer.left(parts.groups.first())
        + (fraction.isEmpty() ? QString() : convention.decimal + fraction) + exponent;
    return refused(
        TypedNumber::Kind::Refused,
        QStringLiteral("\"%1\" is ambiguous: it reads as %2 with %3 between groups of "
                       "digits, or as %4 with %3 as the decimal point. Type \"%2\" or \"%4\".")
            .arg(typed.toString(), grouped, quoted(convention.group), decimal));
}

} // namespace

NumberConvention NumberConvention::of(const QLocale &locale)
{
    NumberConvention convention;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    convention.decimal = decimal.isEmpty() ? QLatin1Char('.') : decimal.front();
    if (!group.isEmpty() && !(locale.numberOptions() & QLocale::RejectGroupSeparator)
        && group.front() != convention.decimal)
        convention.group = group.front();
    return convention;
}

NumberConvention NumberConvention::current()
{
    NumberConvention convention = of(QLocale());
    // The separator the fields write their values with, so that a field's
    // own text always reads back.
    convention.decimal = DecimalSeparator;
    if (convention.group == convention.decimal)
        convention.group = QChar();
    return convention;
}

NumberConvention NumberConvention::currentOrPoint()
{
    NumberConvention convention = current();
    convention.pointAlsoDecimal = true;
    return convention;
}

TypedNumber ReadTypedNumber(QStringView text, const NumberConvention &convention)
{
    const QStringView trimmed = text.trimmed();
    const QString typed = trimmed.toString();
    if (trimmed.isEmpty())
        return refused(TypedNumber::Kind::Empty,
                       QStringLiteral("\"%1\" is not a number.").arg(typed));

    std::optional<NumberParts> parts = takeApart(trimmed, convention.decimal, convention.group);
    if (parts && readsBothWays(*parts, convention))
        return ambiguity(trimmed, *parts, convention);
    if (!parts && convention.pointAlsoDecimal && convention.decimal != QLatin1Char('.'))
        parts = takeApart(trimmed, QLatin1Char('.'), QChar());
    if (!parts) {
        if (!looksLikeANumber(trimmed, convention))
            return refused(TypedNumber::Kind::Refused,
                           QStringLiteral("\"%1\" is not a number.").arg(typed));
        return refused(TypedNumber::Kind::Refused,
                       QStringLiteral("\"%1\" is not a number here: %2")
                           .arg(typed, conventionSentence(convention)));
    }

    const std::optional<double> value = valueOf(*parts);
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= Beyond)
        return refused(
            TypedNumber::Kind::Refused,
            QStringLiteral("\"%1\" is too large a number: the largest is about %2.")
                .arg(typed, QLatin1Char('3') + convention.decimal + QStringLiteral("4E+38")));
    TypedNumber number;
    number.kind = TypedNumber::Kind::Number;
    number.decimal = *value;
    number.value = float(*value);
    return number;
}
