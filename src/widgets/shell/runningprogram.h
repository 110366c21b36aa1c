#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// A second start of the program hands its layout files to the one already
// running for the same user and settings file, over a local socket that only
// that user can reach. The running program opens files and nothing else: the
// one request there is carries a list of absolute ".gag" paths.
//
// The request is read and written in core/openrequest.h.

// The socket for the settings file at settingsPath: in the user's private
// runtime folder, named after the settings file, so that other users and
// other settings folders (parallel tests) never meet. Empty where the
// platform offers no private folder: every start then has its own window.
QString RunningProgramChannel(const QString &settingsPath);

// Asks the program listening on channel to open paths (absolute). True only
// when it answered within timeoutMs that it will; false when none listens,
// it does not answer in time, or the request is too large.
bool HandFilesToRunningProgram(const QString &channel, const QStringList &paths, int timeoutMs = 1500);

// The running program's end of the channel.
class RunningProgramServer : public QObject
{
    Q_OBJECT

public:
    explicit RunningProgramServer(QObject *parent = nullptr);
    ~RunningProgramServer() override;

    // Starts listening. A socket left by a program that has gone is removed
    // first; a program that still answers keeps it, and false is returned.
    bool listen(const QString &channel);
    bool isListening() const;

    // How long a peer may take to send its request.
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }

signals:
    void filesHanded(const QStringList &paths);

private:
    void acceptConnections();
    void readRequest(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    int m_requestTimeoutMs = 2000;
};
