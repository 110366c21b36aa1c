#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// The value of text typed in the user's locale (ReadTypedNumber in
// core/typednumber.h): blanks around, sign, correct digit grouping and an
// exponent allowed. Empty text, text that is not a number here and numbers
// outside the single-precision range give 0; callers that must tell those
// from a 0 typed use ReadTypedNumber.
float ParseNumber(const QString &text);

// Formats value with one of the program's patterns ("###0.###", "##0.000",
// "###0.00", ...): at least one integer digit, no grouping, exactly as many
// fraction digits as "0" places and up to as many as "0" and "#" places
// together, rounded halves away from zero, DecimalSeparator as the point (always
// written, even with no fraction digit after it).
QString FormatPattern(double value, QStringView pattern);

// FormatPattern, then trailing fraction zeros and a trailing separator removed.
QString FormatTrim(double value, QStringView pattern);

// The general text of a single-precision value, as layout files write reals: at
// most seven significant digits, no trailing zeros, DecimalSeparator as the point,
// an exponent for very large or small values.
QString GeneralText(float value);

// The same text with "." as the decimal point, written into out, which holds at
// least GeneralTextMaxLength characters; returns its length. For writers of
// long tables, which cannot afford a string per number.
constexpr int GeneralTextMaxLength = 32;
int WriteGeneralText(float value, char *out);

// Numbers in the program's own files (layout files, settings) are the same in
// every locale: "." as the decimal point and no digit grouping.
//
// The text a file holds for a single-precision value: the shortest that reads
// back as that very value ("0.8", never "0.8000001" for the float nearest 0.8),
// laid out like GeneralText (an exponent only below 1E-04 or from 1E+07 up) but
// with "." whatever the locale. Written into out, which holds at least
// FileNumberMaxLength characters; returns its length.
constexpr int FileNumberMaxLength = 32;
int WriteFileNumber(float value, char *out);
QString FileNumberText(float value);

// A number as the program's files hold it: blanks around, a sign and an
// exponent allowed, "." as the decimal point. A value with a single "," and no
// "." reads with the comma as the decimal point, as older versions wrote them
// under a comma locale. Nothing for empty text, text that is not a number and
// numbers outside the single-precision range; the nearest float otherwise.
std::optional<float> ParseFileNumber(QStringView text);

// A whole number of such a file: ParseFileNumber's text rounded to the nearest
// integer (halves to the even neighbour) and brought to the nearest end of the
// 16-bit range. Nothing when the text is not a number.
std::optional<qint16> ParseFileInteger(QStringView text);

// The decimal a single-precision value stands for: the double nearest its
// shortest text, so 0.1f gives 0.1. Sums of such decimals (a discharge range's
// steps) then round to the float nearest the decimal result.
double ShortestDecimal(float value);

// Pads text with blanks on the right so that its decimal separator stands
// width characters from the end.
QString AlignDecimal(const QString &text, int width);

// One column of a table row: mode 0 a TAB-separated cell, mode 1 a fixed-width
// column aligned left (0), centred (1), right (2) or on the decimal point (3).
QString PadColumn(const QString &text, int mode, int align, int decimalWidth, int width);

// The key filter of numeric fields: returns the character code, or 0 when the
// character must be discarded. Digits, signs, the exponent's "e", Backspace,
// "%&'(" and every character that separates digits in some locale pass (".",
// ",", blanks, apostrophes), so that a separator of another locale reaches the
// reader and is refused there rather than dropped.
int FilterNumericKey(int keyCode);

// ---------------------------------------------------------------------------
// Number fields: the text a field shows for a stored value.

// How a field writes a value that needs many digits.
enum class FieldNotation {
    Readable,  // plain while that stays readable, E notation for very small or large values
    Plain,     // never an exponent: discharges, which people type as plain decimals
};

// The shortest text that ParseNumber reads back as exactly value, in the
// user's locale (DecimalSeparator, no grouping), so that a field shows its
// stored value in full and taking the shown text changes nothing. Readable
// notation is plain up to FieldPlainFractionDigits digits after the point and
// below 10^15, E notation ("4.316445E-15") beyond. minimumDecimals pads plain
// text with zeros after the point ("0.9800"). Not finite: "NaN", "Infinity".
constexpr int FieldPlainFractionDigits = 12;
QString FieldText(float value, FieldNotation notation = FieldNotation::Readable,
                  int minimumDecimals = 0);
