#pragma once

#include <QString>

// Print services that do not answer, for the tests of what the program does
// when one hangs or is gone.

// A service that hangs: it listens on a free loopback port and never answers.
// The system completes the connections for it and leaves them waiting in the
// listen queue; nothing is ever read or written. The destructor closes the
// port, which resets the connections still waiting.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();

    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    // False when no port could be opened.
    bool isListening() const { return m_fd >= 0; }
    // "localhost:PORT", as CUPS_SERVER would have it.
    QString address() const;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// The address of a service that has stopped: "localhost:PORT" for a loopback
// port that nothing listens on, so that connecting is refused at once.
QString UnusedAddress();
