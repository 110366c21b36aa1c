/*
 * Lets a second start of the program hand its files to one already running for the same settings
 * file, over a local socket. RunningProgramChannel derives the socket name from the settings path.
 * On the sending side, EncodeOpenRequest builds the request and HandFilesToRunningProgram sends it
 * and waits for the fixed answer. On the receiving side, RunningProgramServer listens, collects
 * each connection's bytes in a socket property, checks them with DecodeOpenRequest and emits
 * filesHanded once a request is complete. A request is the prefix, a decimal body length and a
 * newline, followed by each path in UTF-8 ended by a NUL.
 */
#include "widgets/runningprogram.h"

#include "core/startup.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

namespace {

// Both sides use the same prefix. The decoder also tests partial input against it, so a stream
// that can no longer match is refused early.
const QByteArray RequestPrefix = QByteArrayLiteral("RHEOMARK-OPEN ");
// The sender accepts only exactly these bytes. Anything else counts as not handed.
const QByteArray Answer = QByteArrayLiteral("OPENED\n");
// "RHEOMARK-OPEN 65536\n" and a little room.
constexpr int MaxHeaderBytes = 32;

// A relative path would be resolved against the receiving program's folder, so only absolute paths
// are accepted. Senders therefore make their paths absolute first.
bool IsHandablePath(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && IsGagePath(path);
}

} // namespace

QString RunningProgramChannel(const QString &settingsPath)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // With no runtime folder the channel is empty, and both the sender and listen give false for
    // an empty channel.
    if (folder.isEmpty())
        return QString();
    const QByteArray key = QFileInfo(settingsPath).absoluteFilePath().toUtf8();
    // The first 16 hex digits of the SHA-256 of the absolute settings path. The same settings file
    // always gives the same name, and different settings files give separate programs.
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("rheomark-") + QString::fromLatin1(hash));
}

std::optional<QByteArray> EncodeOpenRequest(const QStringList &paths)
{
    QByteArray body;
    for (const QString &path : paths) {
        body += path.toUtf8();
        body += '\0';
    }
    if (body.size() > MaxOpenRequestBytes)
        return std::nullopt;
    // For example, the single path "/a/b" makes a 5-byte body (four characters and a NUL), sent as
    // the prefix, "5", a newline and the body. An empty list sends length 0 and no body.
    return RequestPrefix + QByteArray::number(body.size()) + '\n' + body;
}

RequestState DecodeOpenRequest(const QByteArray &bytes, QStringList *paths)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    // With no newline yet, the request stays Incomplete while the bytes could still begin with the
    // prefix and stay within the header limit. It is Refused as soon as either fails.
    if (lineEnd < 0)
        return bytes.size() > MaxHeaderBytes || !RequestPrefix.startsWith(bytes.left(RequestPrefix.size()))
                   ? RequestState::Refused
                   : RequestState::Incomplete;
    const QByteArray header = bytes.left(lineEnd);
    if (lineEnd > MaxHeaderBytes || !header.startsWith(RequestPrefix))
        return RequestState::Refused;
    const QByteArray number = header.mid(RequestPrefix.size());
    bool ok = false;
    // toInt on its own would accept a leading blank or sign, such as " 5" or "+5". The digit test
    // below refuses those.
    const int length = number.toInt(&ok);
    // Digits only: no sign, no blanks, nothing the number reader forgives.
    const bool digits = !number.isEmpty()
                        && std::all_of(number.cbegin(), number.cend(), [](char c) { return c >= '0' && c <= '9'; });
    if (!ok || !digits || length < 0 || length > MaxOpenRequestBytes)
        return RequestState::Refused;
    const QByteArray body = bytes.mid(lineEnd + 1);
    // The body is still arriving, so the bytes are kept and decoding is tried again when more
    // come.
    if (body.size() < length)
        return RequestState::Incomplete;
    // Bytes past the stated length, or a non-empty body not ended by a NUL, refuse the whole
    // request.
    if (body.size() > length || (length > 0 && !body.endsWith('\0')))
        return RequestState::Refused;

    QStringList received;
    // Splitting "a\0b\0" gives "a", "b" and a trailing empty piece. Taking only as many pieces as
    // there are NULs drops that piece, while an empty path between two NULs still reaches
    // IsHandablePath and is refused.
    for (const QByteArray &raw : body.split('\0').mid(0, body.count('\0'))) {
        // A fresh stateless decoder for each path means an error in one path is not carried into
        // the next. hasError catches bytes that are not valid UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString path = utf8(raw);
        if (utf8.hasError() || !IsHandablePath(path))
            return RequestState::Refused;
        received << path;
    }
    if (paths)
        *paths = received;
    return RequestState::Complete;
}

bool HandFilesToRunningProgram(const QString &channel, const QStringList &paths, int timeoutMs)
{
    if (channel.isEmpty())
        return false;
    const std::optional<QByteArray> request = EncodeOpenRequest(paths);
    if (!request)
        return false;

    // One deadline covers the connection, the write and the read. Each wait gets only the time
    // that remains.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(channel);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(*request);
    // A write can go out in pieces, so the loop waits until nothing is left or the deadline
    // passes.
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    QByteArray answer;
    // Only the answer's length is read. A wrong reply or a timeout gives false, so the caller
    // starts a program of its own.
    while (answer.size() < Answer.size()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        answer += socket.read(Answer.size() - answer.size());
    }
    return answer == Answer;
}

RunningProgramServer::RunningProgramServer(QObject *parent) : QObject(parent)
{
    m_server = new QLocalServer(this);
    // Only the user who runs the program may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &RunningProgramServer::acceptConnections);
}

RunningProgramServer::~RunningProgramServer() = default;

bool RunningProgramServer::listen(const QString &channel)
{
    if (channel.isEmpty())
        return false;
    // A program that still answers keeps its channel. Listening would put a
    // new socket in the place of its own (Qt renames the new socket over
    // the name), so ask first.
    QLocalSocket probe;
    probe.connectToServer(channel);
    // A server that answers within 500 ms is left alone and this program does not listen. In that
    // case listen returns false.
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    // Whatever is left there is the socket of a program that has gone.
    QLocalServer::removeServer(channel);
    return m_server->listen(channel);
}

bool RunningProgramServer::isListening() const
{
    return m_server->isListening();
}

void RunningProgramServer::acceptConnections()
{
    // Several clients may be waiting at once, so every pending connection is taken in one call.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A peer that never finishes its request is not waited for.
        QTimer::singleShot(m_requestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Bytes that arrived before readyRead was connected would raise no signal, so they are
        // read at once.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void RunningProgramServer::readRequest(QLocalSocket *socket)
{
    // The request so far is kept on the socket; at most one request each.
    QByteArray received = socket->property("request").toByteArray();
    // At most one byte more than the longest legal request (header, newline and body) is held. An
    // oversized stream therefore shows up without unbounded buffering.
    received += socket->read(MaxHeaderBytes + 1 + MaxOpenRequestBytes + 1 - received.size());
    QStringList paths;
    switch (DecodeOpenRequest(received, &paths)) {
    case RequestState::Incomplete:
        // Still incomplete while already past the longest legal request, so it can never become
        // valid and is dropped.
        if (received.size() > MaxHeaderBytes + 1 + MaxOpenRequestBytes) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->setProperty("request", received);
        return;
    case RequestState::Refused:
        socket->abort();
        socket->deleteLater();
        return;
    case RequestState::Complete:
        socket->setProperty("request", QVariant());
        // Disconnecting readyRead means data after the first complete request is ignored. The
        // reply is flushed before the disconnect, and the socket is deleted through its
        // disconnected connection.
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        socket->write(Answer);
        socket->flush();
        socket->disconnectFromServer();
        emit filesHanded(paths);
        return;
    }
}
