#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringView>

// Numbers that people type: in the fields and dialogs of the window and in
// the options of the command line. One reader for all of them, strict about
// separators, so that a number typed in another locale's way ("0,0138" where
// "." is the decimal point) is refused with the reason instead of read as
// something ten thousand times larger.

// How a locale writes a number: its decimal separator and the separator of
// its digit groups (none where it has no grouping).
struct NumberConvention
{
    QChar decimal = QLatin1Char('.');
    QChar group; // null: no grouping
    // "." as a decimal point besides the locale's separator, as the command
    // line takes it in every locale (scripts and the manual page write it
    // so). The locale's reading comes first; a text that it refuses is read
    // with "." as the point and no grouping; "1.500" where "." groups digits
    // is refused as ambiguous all the same.
    bool pointAlsoDecimal = false;

    static NumberConvention of(const QLocale &locale);
    // The user's: DecimalSeparator, the separator that the fields write, and
    // the default locale's grouping.
    static NumberConvention current();
    // The user's, with "." as a decimal point besides: the command line's, and
    // that of answers whose documentation promises the full stop.
    static NumberConvention currentOrPoint();
};

struct TypedNumber
{
    enum class Kind { Number, Empty, Refused };
    Kind kind = Kind::Empty;
    float value = 0;    // the number in single precision; 0 unless a number
    double decimal = 0; // the number as typed, in double precision
    QString refusal;    // why the text is no number, for the user; also for Empty

    bool isNumber() const { return kind == Kind::Number; }
};

// Reads text as a number of the convention: blanks around, a sign ("+", "-"),
// digits either without grouping or grouped correctly (the group separator
// between groups of exactly three digits, the first group of one to three
// digits not starting with 0, in the integer part only), the decimal
// separator and a fraction, an exponent ("1.5E-3"). A text with the group
// separator as its only separator, followed by exactly three digits ("1,500"
// where "," groups digits), is refused as ambiguous, since in the other usual
// convention it is a decimal; the refusal names both readings. Blank-like
// group separators (a space, no-break spaces) stand for each other, and so do
// the apostrophes. Empty text is Kind::Empty; a number beyond single
// precision is refused.
TypedNumber ReadTypedNumber(QStringView text,
                            const NumberConvention &convention = NumberConvention::current());
