#include "support/silentserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A TCP socket bound to a free port on 127.0.0.1, and its port; -1 on failure.
int BindLoopback(int *port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

} // namespace

SilentServer::SilentServer()
{
    m_fd = BindLoopback(&m_port);
    if (m_fd >= 0 && listen(m_fd, 64) != 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (m_fd < 0)
        m_port = 0;
}

SilentServer::~SilentServer()
{
    if (m_fd >= 0)
        close(m_fd);
}

QString SilentServer::address() const
{
    return m_port > 0 ? QStringLiteral("localhost:%1").arg(m_port) : QString();
}

QString UnusedAddress()
{
    // Bound but never listened on, then closed: nothing listens there (unless
    // another program takes the port in the meantime, unlikely on a test
    // machine).
    int port = 0;
    const int fd = BindLoopback(&port);
    if (fd < 0)
        return QString();
    close(fd);
    return QStringLiteral("localhost:%1").arg(port);
}
