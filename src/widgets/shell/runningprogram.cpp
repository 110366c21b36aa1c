/*
 * Lets a second start of the program pass file paths to the copy already running.
 * RunningProgramChannel names a local socket in the user's runtime folder after a hash of the
 * settings path. HandFilesToRunningProgram connects to that socket, sends one encoded open request
 * and waits for the fixed answer, all under a single deadline. RunningProgramServer listens on the
 * name and keeps each connection's bytes on the socket itself until DecodeOpenRequest finds a
 * whole request; it then answers, disconnects and emits filesHanded with the paths. A peer that
 * stalls is aborted by a timer started for its connection.
 */
#include "widgets/shell/runningprogram.h"

#include "core/openrequest.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

QString RunningProgramChannel(const QString &settingsPath)
{
    // With no runtime folder there is no channel. The empty result makes HandFilesToRunningProgram
    // and listen() both return false.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
    // The absolute path makes a relative and an absolute spelling of the same settings file meet
    // on one channel. Sixteen hex digits of the SHA-256 keep the socket name short.
    const QByteArray key = QFileInfo(settingsPath).absoluteFilePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("rheomark-") + QString::fromLatin1(hash));
}

bool HandFilesToRunningProgram(const QString &channel, const QStringList &paths, int timeoutMs)
{
    if (channel.isEmpty())
        return false;
    const std::optional<QByteArray> request = EncodeOpenRequest(paths);
    if (!request)
        return false;

    // One deadline covers connecting, writing and reading, so the whole exchange stays within
    // timeoutMs instead of each step getting the full amount.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(channel);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(*request);
    // A single wait can return after only part of the request has gone out, so the loop runs until
    // nothing is left to write or the deadline passes.
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    QByteArray answer;
    // Reads no more than the answer's length. Extra bytes from the peer are left unread and cannot
    // spoil the exact comparison below.
    while (answer.size() < OpenRequestAnswer.size()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        answer += socket.read(OpenRequestAnswer.size() - answer.size());
    }
    // Any other reply of the right length counts as a refusal.
    return answer == OpenRequestAnswer;
}

RunningProgramServer::RunningProgramServer(QObject *parent) : QObject(parent)
{
    m_server = new QLocalServer(this);
    // Only the user who runs the program may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Connections are taken from the newConnection signal; none can arrive before listen()
    // succeeds.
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
    // Half a second to answer. A connection within that time means a live program owns the name,
    // so the probe is dropped and this start does not listen.
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    // Whatever is left there is the socket of a program that has gone.
    QLocalServer::removeServer(channel);
    // False here also reaches the caller, for instance when the socket cannot be made in the
    // runtime folder.
    return m_server->listen(channel);
}

bool RunningProgramServer::isListening() const
{
    return m_server->isListening();
}

void RunningProgramServer::acceptConnections()
{
    // Loops because one newConnection signal can stand for several pending peers.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // The socket lives until its peer disconnects or one of the abort paths below deletes it;
        // deleteLater on an object already queued for deletion does no harm.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The lambda hands the sender to readRequest, which keeps that socket's partial request on
        // the socket.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A peer that never finishes its request is not waited for.
        QTimer::singleShot(m_requestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected raise no new signal for themselves, so
        // they are read at once.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void RunningProgramServer::readRequest(QLocalSocket *socket)
{
    // The request so far is kept on the socket; at most one request each.
    constexpr qsizetype largestRequest = MaxOpenRequestHeaderBytes + 1 + MaxOpenRequestBytes;
    // The dynamic property "request" carries the bytes received so far between readyRead calls. It
    // is empty on the first call.
    QByteArray received = socket->property("request").toByteArray();
    // Reads at most one byte past the largest valid request, enough to tell an oversized request
    // from one exactly at the limit. For example, with 10 bytes kept it asks for largestRequest +
    // 1 - 10 more.
    received += socket->read(largestRequest + 1 - received.size());
    QStringList paths;
    switch (DecodeOpenRequest(received, &paths)) {
    case RequestState::Incomplete:
        // An Incomplete request that has already passed the limit can never become valid, so the
        // peer is cut off rather than buffered.
        if (received.size() > largestRequest) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        // Kept for the next readyRead.
        socket->setProperty("request", received);
        return;
    case RequestState::Refused:
        socket->abort();
        socket->deleteLater();
        return;
    case RequestState::Complete:
        socket->setProperty("request", QVariant());
        // Further bytes from this peer start no second request: at most one per connection.
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        socket->write(OpenRequestAnswer);
        socket->flush();
        // Sends the answer before emitting, so the waiting program is released before whatever the
        // slots connected to filesHanded do; the disconnected signal then deletes the socket.
        socket->disconnectFromServer();
        emit filesHanded(paths);
        return;
    }
}
