#include "core/textfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeCp1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char(' ') || c == QLatin1Char(',')
           || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

bool ParsePlainNumber(QStringView token, double &value)
{
    // The same texts as the single-precision reading below, kept at double.
    float single = 0;
    if (!ParsePlainNumber(token, single))
        return false;
    QByteArray text = token.toLatin1();
    if (text.startsWith('+'))
        text.remove(0, 1);
    double number = 0;
    const auto [last, error] = std::from_chars(text.constData(), text.constData() + text.size(), number);
    if (error != std::errc() || last != text.constData() + text.size())
        number = double(single);
    value = number;
    return true;
}

bool ParsePlainNumber(QStringView token, float &value)
{
    char buffer[64];
    if (token.size() >= qsizetype(sizeof buffer))
        return false;
    qsizetype length = 0;
    for (QChar c : token) {
        if (c.unicode() > 0x7F)
            return false;
        buffer[length++] = char(c.unicode());
    }
    const char *begin = buffer;
    const char *end = buffer + length;
    if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-' && begin[1] != '+')
        ++begin;
    double number = 0;
    const auto [last, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || last != end || !std::isfinite(number))
        return false;
    // Read straight to single precision: through the double, a text near the
    // middle of two floats could round twice and land on the wrong one, and
    // the shortest text of a float must read back as that very float.
    float single = 0;
    const auto [singleLast, singleError] = std::from_chars(begin, end, single);
    if (singleError == std::errc() && singleLast == end && std::isfinite(single)) {
        value = single;
        return true;
    }
    // Out of the float's range: too large is no number, too small becomes 0.
    if (std::fabs(number) > double(FLT_MAX))
        return false;
    value = float(number);
    return true;
}

QString DecodeText(const QByteArray &bytes)
{
    // Plain ASCII, as every file the program writes of numbers is, reads the
    // same in each of the encodings below, and fastest as Latin-1.
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return QString::fromLatin1(bytes);
    // What Windows editors call "Unicode" is UTF-16 with its byte order mark,
    // little-endian as a rule; neither mark can start UTF-8, nor a table or
    // layout file in Windows-1252.
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    const bool utf16be = bytes.startsWith("\xFE\xFF");
    QStringDecoder decoder(utf16le   ? QStringConverter::Utf16LE
                           : utf16be ? QStringConverter::Utf16BE
                                     : QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError() && !utf16le && !utf16be)
        return decodeCp1252(bytes);
    // The decoder drops one byte order mark at the start; files saved twice
    // by some editors carry more. All of them go, so that every reader sees
    // the first line as it was meant and a file written back (without a
    // mark) reads the same.
    qsizetype marks = 0;
    while (marks < text.size() && text.at(marks) == QChar::ByteOrderMark)
        ++marks;
    text.remove(0, marks);
    return text;
}

Status ReadTextFile(const QString &path, QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("The file cannot be opened: %1").arg(file.errorString()));
    if (file.size() > MaxTextFileBytes) {
        return Status::failure(QStringLiteral("The file is too large (%1 bytes); "
                                              "no data were loaded.")
                                   .arg(QLocale().toString(file.size())));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Status::failure(QStringLiteral("The file cannot be read: %1").arg(file.errorString()));
    text = DecodeText(bytes);
    return Status::success();
}

Status WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    // A file whose write permissions are all off was made read-only on purpose;
    // the rename below would replace it even so where the user may write the
    // folder (and always for root).
    const QFileInfo existing(path);
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (existing.isFile() && !(existing.permissions() & anyWrite))
        return Status::failure(QStringLiteral("The file %1 is read-only.").arg(QDir::toNativeSeparators(path)));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Status::failure(error);
    }
    if (!file.commit())
        return Status::failure(file.errorString());
    return Status::success();
}

NumberStream::Result NumberStream::next(float &value)
{
    while (m_pos < m_text.size() && isSeparator(m_text.at(m_pos)))
        ++m_pos;
    if (m_pos >= m_text.size())
        return End;
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && !isSeparator(m_text.at(m_pos)))
        ++m_pos;
    return ParsePlainNumber(m_text.mid(start, m_pos - start), value) ? Number : NotANumber;
}
