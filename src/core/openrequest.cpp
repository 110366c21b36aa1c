/*
 * Builds and reads the open request that one instance sends another. EncodeOpenRequest writes each
 * path as UTF-8 followed by a NUL, and puts a header line with the body length in front.
 * DecodeOpenRequest is given all the bytes received so far. Incomplete means wait for more,
 * Refused means drop the peer, and Complete hands over the paths. Each decoded path must be valid
 * UTF-8, absolute, outside Qt resources, and accepted by IsGagePath.
 */
#include "core/openrequest.h"

#include "core/startup.h"

#include <QDir>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArray RequestPrefix = QByteArrayLiteral("RHEOMARK-OPEN ");

// An absolute path of a layout file on disk (":/..." is Qt's resources).
bool IsHandablePath(const QString &path)
{
    return !path.isEmpty() && !path.startsWith(QLatin1Char(':')) && QDir::isAbsolutePath(path)
           && IsGagePath(path);
}

} // namespace

std::optional<QByteArray> EncodeOpenRequest(const QStringList &paths)
{
    QByteArray body;
    for (const QString &path : paths) {
        body += path.toUtf8();
        body += '\0';
    }
    if (body.size() > MaxOpenRequestBytes)
        return std::nullopt;
    return RequestPrefix + QByteArray::number(body.size()) + '\n' + body;
}

RequestState DecodeOpenRequest(const QByteArray &bytes, QStringList *paths)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    // With no newline yet, the bytes are refused once they pass the header limit or stop matching
    // the prefix. For example, "RHEO" is Incomplete and "XYZ" is Refused.
    if (lineEnd < 0)
        return bytes.size() > MaxOpenRequestHeaderBytes || !RequestPrefix.startsWith(bytes.left(RequestPrefix.size()))
                   ? RequestState::Refused
                   : RequestState::Incomplete;
    const QByteArray header = bytes.left(lineEnd);
    if (lineEnd > MaxOpenRequestHeaderBytes || !header.startsWith(RequestPrefix))
        return RequestState::Refused;
    const QByteArray number = header.mid(RequestPrefix.size());
    bool ok = false;
    const int length = number.toInt(&ok);
    // Digits only, as the sender writes them: no sign, no blanks, no leading
    // zero, nothing the number reader would forgive.
    const bool digits = !number.isEmpty()
                        && std::all_of(number.cbegin(), number.cend(), [](char c) { return c >= '0' && c <= '9'; })
                        && (number == "0" || !number.startsWith('0'));
    if (!ok || !digits || length < 0 || length > MaxOpenRequestBytes)
        return RequestState::Refused;
    const QByteArray body = bytes.mid(lineEnd + 1);
    // A body shorter than announced means more bytes are coming. A body that is longer, or
    // non-empty without a closing NUL, is refused. A length of 0 completes with an empty list.
    if (body.size() < length)
        return RequestState::Incomplete;
    if (body.size() > length || (length > 0 && !body.endsWith('\0')))
        return RequestState::Refused;

    QStringList received;
    // Splitting "a\0b\0" gives "a", "b" and a trailing "". Taking only as many pieces as there are
    // NULs drops that empty piece.
    for (const QByteArray &raw : body.split('\0').mid(0, body.count('\0'))) {
        // A byte-order mark is kept, not skipped: it is no part of a path.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString path = utf8(raw);
        if (utf8.hasError() || !IsHandablePath(path))
            return RequestState::Refused;
        received << path;
    }
    // This is reached only after every path has passed, so a refused request leaves *paths
    // untouched.
    if (paths)
        *paths = received;
    return RequestState::Complete;
}

