#pragma once

#include "render/printservice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cups/cups.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// The requests the print service is asked, each on the program's own
// connection so that the answer time and Cancel bound every wait. Only
// printservice.cpp uses them.
namespace ServiceRequests {

using Clock = std::chrono::steady_clock;

// How often a wait looks at the cancel flag and the clock.
constexpr double PollSeconds = 0.25;

QString fromUtf8(const char *text);

// One connection to the service, blocking, whose every wait for an answer
// gives up after the answer time or at once when the user cancels. Some of
// libcups's calls set waits of their own (a minute), so a watchdog beside the
// connection shuts its socket when the time is up: whatever call waits on it
// then fails at once.
class Connection
{
public:
    explicit Connection(const std::atomic<bool> *cancel) : m_cancel(cancel) {}
    ~Connection()
    {
        m_closing = true;
        if (m_watchdog.joinable())
            m_watchdog.join();
        if (m_http)
            httpClose(m_http);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Connects; false with fault() set when the service is not there.
    bool open()
    {
        restartClock();
        int cancelled = 0;
        const int ms = int(std::lround(PrintService::AnswerSeconds() * 1000));
        // The service is looked for afresh each time (CUPS_SERVER, client.conf):
        // libcups would otherwise keep what this thread found first.
        cupsSetServer(nullptr);
        errno = 0;
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ms, &cancelled);
        if (!m_http) {
            const int error = errno;
            m_fault = error == ETIMEDOUT || error == EINPROGRESS || error == EAGAIN ? ServiceFault::NoAnswer
                                                                                   : ServiceFault::NotRunning;
            if (cancelledByUser())
                m_fault = ServiceFault::Cancelled;
            return false;
        }
        httpSetTimeout(m_http, PollSeconds, &Connection::keepWaiting, this);
        m_watchdog = std::thread([this] { watch(); });
        return true;
    }

    http_t *http() const { return m_http; }
    // Each request gets the whole answer time.
    void restartClock()
    {
        m_start = Clock::now().time_since_epoch().count();
        m_timedOut = false;
    }
    bool cancelledByUser() const { return m_cancel && m_cancel->load(); }
    bool timedOut() const { return m_timedOut; }

    // Why the last request failed, from libcups's error and this connection's
    // own waits.
    ServiceFault requestFault() const
    {
        if (cancelledByUser())
            return ServiceFault::Cancelled;
        if (m_timedOut)
            return ServiceFault::NoAnswer;
        const ipp_status_t status = cupsLastError();
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            return ServiceFault::NoSuchQueue;
        if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
            return ServiceFault::NotRunning;
        return ServiceFault::Failed;
    }
    ServiceFault fault() const { return m_fault; }

private:
    // True, and the time-out noted, when the wait must end.
    bool mustGiveUp()
    {
        if (cancelledByUser())
            return true;
        const Clock::duration waited = Clock::now().time_since_epoch() - Clock::duration(m_start.load());
        if (std::chrono::duration<double>(waited).count() >= PrintService::AnswerSeconds()) {
            m_timedOut = true;
            return true;
        }
        return false;
    }

    static int keepWaiting(http_t *, void *data)
    {
        return static_cast<Connection *>(data)->mustGiveUp() ? 0 : 1;
    }

    void watch()
    {
        while (!m_closing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!m_closing && mustGiveUp()) {
                // Any reconnection libcups tries is shut again at the next look.
                if (const int fd = httpGetFd(m_http); fd >= 0)
                    ::shutdown(fd, SHUT_RDWR);
            }
        }
    }

    const std::atomic<bool> *m_cancel;
    http_t *m_http = nullptr;
    std::atomic<Clock::rep> m_start{0};
    std::atomic<bool> m_timedOut{false};
    std::atomic<bool> m_closing{false};
    std::thread m_watchdog;
    ServiceFault m_fault = ServiceFault::None;
};

struct DestInfo
{
    cups_dinfo_t *info = nullptr;
    ~DestInfo() { cupsFreeDestInfo(info); }
};

struct Response
{
    ipp_t *ipp = nullptr;
    ~Response() { ippDelete(ipp); }
};

// A destination made from the service's own answer, freed with it. The
// destinations are asked for with plain requests on the program's connection:
// libcups's own lookups (cupsGetDests2, cupsGetNamedDest) open connections of
// their own that wait a minute on a silent service.
using Dest = std::unique_ptr<cups_dest_t, void (*)(cups_dest_t *)>;

// What a queue says of itself: whether it is stopped, and its own words on
// its state ("Out of paper"), asked for when a job is refused or waits.
struct PrinterState
{
    ipp_pstate_t state = IPP_PSTATE_IDLE;
    QString message;
};

struct JobState
{
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    QStringList reasons;
    QString message;
};

QString option(const cups_dest_t &dest, const char *name);
QString queueUri(const QString &queue);
// The queues of the service, each a destination; nothing when the request
// failed (cupsLastError says why).
std::optional<std::vector<Dest>> listDests(Connection &connection);
// The name of the service's default queue; empty when it has none.
QString defaultQueueName(Connection &connection);
// One queue as a destination; nothing when it is not there or the service
// did not answer (connection.requestFault() tells which).
Dest findDest(Connection &connection, const QString &queue);
PrintQueue queueOf(const cups_dest_t &dest);
// The queue's papers with their margins and its default paper.
void readPapers(Connection &connection, cups_dest_t &dest, PrintQueue &queue);
PrinterState printerState(Connection &connection, const QString &queue);
std::optional<JobState> jobState(Connection &connection, int jobId);

} // namespace ServiceRequests
