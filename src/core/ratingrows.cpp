/*
 * Reads rating-table rows (head, discharge pairs) from the text at an offset, checks them, and
 * hands back a table only when every row passes. decimalStyle first scans the rows to decide
 * whether a comma is a decimal point or a separator, and refuses rows that mix it with full stops.
 * Tokens then yields the numbers one at a time with their file line numbers. ReadRatingRows takes
 * them alternately as head and discharge, checks each pair against the row before it, and tracks
 * the most decimals written in each column. The caller's table and decimals are set only at the
 * end, on success.
 */
#include "core/ratingrows.h"

#include "core/ratingcsv.h"
#include "core/textfiles.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringView>

#include <algorithm>
#include <optional>

namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// One number as written, with the line it stands on (1-based, in the file).
struct Token
{
    // A view into the caller's text, so it stays valid only while that QString lives.
    QStringView text;
    int line = 0;
};

// The line of the file at offset end: CR LF, CR and LF each end one line.
int lineAt(QStringView text, qsizetype end)
{
    int line = 1;
    for (qsizetype i = 0; i < end; ++i) {
        if (text.at(i) == QLatin1Char('\n')
            || (text.at(i) == QLatin1Char('\r') && (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))))
            ++line;
    }
    return line;
}

// How the rows write their decimal point. A line of numbers that blanks or
// TABs separate, with a comma between digits ("4,5<TAB>10,2"), uses the
// comma; a comma between numbers elsewhere ("0.1,2.5", "1,5") separates
// them. Rows that use the comma and also have a full stop anywhere cannot be
// read without splitting a number or mistaking one: firstCommaLine names the
// first line with a decimal comma.
struct DecimalStyle
{
    bool comma = false;
    bool mixed = false;
    int firstCommaLine = 0;
    QString firstCommaNumber;
};

DecimalStyle decimalStyle(const QString &text, qsizetype start)
{
    DecimalStyle style;
    const QStringView rows = QStringView(text).mid(start);
    // With no comma in the rows, the default style (full stop, not mixed) stands.
    if (!rows.contains(QLatin1Char(',')))
        return style;
    // A field matches when it is digits with an optional comma fraction and exponent. "4,5"
    // matches; "1.5" and "0.1,2.5" do not.
    static const QRegularExpression number(QStringLiteral("^[-+]?\\d+(,\\d+)?([eE][-+]?\\d+)?$"));
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    int line = lineAt(text, start);
    qsizetype i = start;
    while (i < text.size()) {
        qsizetype end = i;
        while (end < text.size() && !isLineEnd(text.at(end)))
            ++end;
        const QStringView content = QStringView(text).mid(i, end - i);
        // Only lines holding a comma are split on blanks. "0.1,2.5" stays one field, so it never
        // marks the comma as decimal, while "4,5<TAB>10,2" gives two matching fields.
        const QStringList fields = content.contains(QLatin1Char(','))
                                       ? content.toString().split(blanks, Qt::SkipEmptyParts)
                                       : QStringList();
        if (fields.size() >= 2
            && std::all_of(fields.cbegin(), fields.cend(),
                           [](const QString &field) { return number.match(field).hasMatch(); })) {
            style.comma = true;
            style.firstCommaLine = line;
            for (const QString &field : fields) {
                if (field.contains(QLatin1Char(','))) {
                    style.firstCommaNumber = field;
                    break;
                }
            }
            // The scan stops at the first line that qualifies; that line and its first comma
            // number are what the message reports.
            break;
        }
        // To the start of the next line: CR LF, CR or LF.
        if (end < text.size() && text.at(end) == QLatin1Char('\r') && end + 1 < text.size()
            && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        i = end + 1;
        ++line;
    }
    // Any full stop from start on counts, not only one on the comma line.
    style.mixed = style.comma && rows.contains(QLatin1Char('.'));
    return style;
}

// The numbers of the rows one by one, with their lines; read as they are
// asked for, so that a huge file stops at the first fault or the row limit.
class Tokens
{
public:
    Tokens(const QString &text, qsizetype start, bool commaDecimal)
        : m_text(text), m_pos(start), m_line(lineAt(text, start)), m_commaDecimal(commaDecimal)
    {
    }

    std::optional<Token> next()
    {
        // Each line end passed while skipping separators advances m_line, so the token returned
        // carries the line it stands on.
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('\n')
                || (c == QLatin1Char('\r') && (m_pos + 1 >= m_text.size() || m_text.at(m_pos + 1) != QLatin1Char('\n'))))
                ++m_line;
            if (!separates(c))
                break;
            ++m_pos;
        }
        if (m_pos >= m_text.size())
            return std::nullopt;
        const qsizetype begin = m_pos;
        while (m_pos < m_text.size() && !separates(m_text.at(m_pos)))
            ++m_pos;
        return Token{m_text.mid(begin, m_pos - begin), m_line};
    }

private:
    bool separates(QChar c) const
    {
        // A comma splits numbers only when it is not the decimal point.
        return isBlank(c) || isLineEnd(c) || (!m_commaDecimal && c == QLatin1Char(','));
    }

    QStringView m_text;
    qsizetype m_pos;
    int m_line;
    bool m_commaDecimal;
};

// A token no longer than this is shown whole in a message.
constexpr qsizetype ShownTokenLength = 40;

QString shown(QStringView token)
{
    return token.size() <= ShownTokenLength ? token.toString()
                                            : token.left(ShownTokenLength).toString() + QStringLiteral("...");
}

const QString NoDataLoaded = QStringLiteral("  No data were loaded.");

// The decimals a number is written with: its fraction digits ("," or "."),
// less its exponent.
int decimalsWritten(QStringView token)
{
    qsizetype exponentAt = token.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (exponentAt < 0)
        exponentAt = token.size();
    int exponent = 0;
    if (exponentAt < token.size())
        exponent = token.mid(exponentAt + 1).toInt();
    const QStringView mantissa = token.left(exponentAt);
    qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = mantissa.indexOf(QLatin1Char(','));
    // For "1.250e1" the mantissa "1.250" has 3 fraction digits and the exponent is 1, giving 2.
    // For "1.5e-2" it gives 3, and for "100" it gives 0.
    const int fraction = point < 0 ? 0 : int(mantissa.size() - point - 1);
    // A written exponent beyond any float's is not a precision.
    return std::clamp(fraction - exponent, 0, 45);
}

} // namespace

Status ReadRatingRows(const QString &text, qsizetype start, float lf, RatingTable &rows, RowsForm form,
                      WrittenDecimals *written)
{
    const bool csv = form == RowsForm::Csv;
    // The CSV form skips the decimal-style scan, so its commas always separate fields.
    const DecimalStyle style = csv ? DecimalStyle() : decimalStyle(text, start);
    if (style.mixed) {
        return Status::failure(QStringLiteral("The number %1 on line %2 has a decimal comma, but other "
                                              "rows use the full stop.  Please write every number "
                                              "with the same decimal separator.")
                                       .arg(style.firstCommaNumber)
                                       .arg(style.firstCommaLine)
                                   + NoDataLoaded,
                               style.firstCommaLine);
    }
    const bool commaDecimal = style.comma;
    Tokens numbers(text, start, commaDecimal);
    int lastLine = 0;

    RatingTable read;
    std::optional<float> head;
    double csvHead = 0;
    QStringView headText;
    QStringView previousHead;
    QStringView previousDischarge;
    WrittenDecimals decimals{0, 0};
    while (const std::optional<Token> next = numbers.next()) {
        const Token &token = *next;
        lastLine = token.line;
        float value = 0;
        // A decimal comma is turned into a full stop before parsing.
        const bool parsed = commaDecimal
                                ? ParsePlainNumber(token.text.toString().replace(QLatin1Char(','), QLatin1Char('.')), value)
                                : ParsePlainNumber(token.text, value);
        if (!parsed) {
            return Status::failure(QStringLiteral("The value \"%1\" on line %2 is not a number.")
                                           .arg(shown(token.text))
                                           .arg(token.line)
                                       + NoDataLoaded,
                                   token.line);
        }
        // The first number of each pair is the head. In the CSV form it is also parsed into the
        // double csvHead, which CsvHeadMetres converts; otherwise the float head is divided by lf.
        if (!head) {
            if (csv)
                ParsePlainNumber(token.text, csvHead);
            head = value;
            headText = token.text;
            continue;
        }
        // The row is built before the checks but appended only once all of them pass.
        const RatingRow row{csv ? CsvHeadMetres(csvHead, lf) : *head / lf, value};
        if (value < 0) {
            return Status::failure(QStringLiteral("The discharge %1 on line %2 is below zero.")
                                           .arg(shown(token.text))
                                           .arg(token.line)
                                       + NoDataLoaded,
                                   token.line);
        }
        // Water at or below the sill does not flow over it.
        if (value > 0 && !(*head > 0)) {
            return Status::failure(
                QStringLiteral("The head %1 on line %2 is not above the sill, yet its discharge %3 "
                               "is above zero.  Only a discharge of zero can stand at or below the sill.")
                        .arg(shown(headText))
                        .arg(token.line)
                        .arg(shown(token.text))
                    + NoDataLoaded,
                token.line);
        }
        // Heads are compared after conversion and must rise strictly, so a repeated head such as
        // 1.20 then 1.20 is refused.
        if (!read.isEmpty() && !(row.h > read.last().h)) {
            return Status::failure(
                QStringLiteral("The heads must rise from row to row, from the lowest to the highest, "
                               "but the head %1 on line %2 is not above the head %3 before it.")
                        .arg(shown(headText))
                        .arg(token.line)
                        .arg(shown(previousHead))
                    + NoDataLoaded,
                token.line);
        }
        // A discharge may stay level from one row to the next but never fall.
        if (!read.isEmpty() && row.Q < read.last().Q) {
            return Status::failure(
                QStringLiteral("The discharge %1 on line %2 is below the discharge %3 before it, "
                               "though the head rises.")
                        .arg(shown(token.text))
                        .arg(token.line)
                        .arg(shown(previousDischarge))
                    + NoDataLoaded,
                token.line);
        }
        // The check comes before the append, so the table holds at most MaxRatingRows rows. The
        // pair after them fails at once, and the rest of the file is never read.
        if (read.size() == MaxRatingRows) {
            return Status::failure(QStringLiteral("This file holds more than %1 rating table rows.")
                                           .arg(QLocale().toString(MaxRatingRows))
                                       + NoDataLoaded,
                                   token.line);
        }
        read.append(row);
        // Each column keeps the most decimals any of its rows wrote.
        decimals.head = std::max(decimals.head, decimalsWritten(headText));
        decimals.discharge = std::max(decimals.discharge, decimalsWritten(token.text));
        previousHead = headText;
        previousDischarge = token.text;
        // Clearing the head makes the next token start a new pair.
        head.reset();
    }
    // An odd count of numbers leaves a head with no discharge; the message names the line of the
    // last token read.
    if (head) {
        const int line = lastLine;
        return Status::failure(QStringLiteral("The head %1 on line %2 has no discharge after it.")
                                       .arg(shown(headText))
                                       .arg(line)
                                   + NoDataLoaded,
                               line);
    }
    // The caller's table and decimals change only here, after every row has passed.
    rows = std::move(read);
    if (written)
        *written = decimals;
    return Status::success();
}
