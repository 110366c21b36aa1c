#include "render/printservice.h"

#include "core/paper.h"

#include <QFile>
#include <QLocale>
#include <QThread>

#include <cups/cups.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<double> answerSeconds{10.0};

// How often a wait looks at the cancel flag and the clock.
constexpr double PollSeconds = 0.25;
// How often a job that is being followed is asked for its state.
constexpr unsigned long FollowMs = 400;

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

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

QString option(const cups_dest_t &dest, const char *name)
{
    return fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

// A destination made from the service's own answer, freed with it. The
// destinations are asked for with plain requests on the program's connection:
// libcups's own lookups (cupsGetDests2, cupsGetNamedDest) open connections of
// their own that wait a minute on a silent service.
using Dest = std::unique_ptr<cups_dest_t, void (*)(cups_dest_t *)>;

Dest newDest(const QString &name)
{
    auto *dest = static_cast<cups_dest_t *>(calloc(1, sizeof(cups_dest_t)));
    dest->name = strdup(name.toUtf8().constData());
    return Dest(dest, [](cups_dest_t *d) { cupsFreeDests(1, d); });
}

QString queueUri(const QString &queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.toUtf8().constData());
    return QString::fromUtf8(uri);
}

const char *const QueueAttributes[] = {"printer-name", "printer-uri-supported", "printer-is-accepting-jobs",
                                       "printer-state", "printer-info", "printer-state-message"};

// The attributes of one queue's group, from first up to the next group, as a
// destination; next gets the attribute after the group.
Dest destOfGroup(ipp_t *response, ipp_attribute_t *first, ipp_attribute_t **next)
{
    QString name;
    QList<std::pair<QByteArray, QByteArray>> values;
    ipp_attribute_t *attr = first;
    for (; attr && ippGetName(attr); attr = ippNextAttribute(response)) {
        const QByteArray key = ippGetName(attr);
        char text[1024];
        ippAttributeString(attr, text, sizeof text);
        if (key == "printer-name")
            name = QString::fromUtf8(text);
        else if (key == "printer-uri-supported")
            values.append({key, QByteArray(ippGetString(attr, 0, nullptr))});
        else
            values.append({key, QByteArray(text)});
    }
    *next = attr;
    if (name.isEmpty())
        return Dest(nullptr, [](cups_dest_t *) {});
    Dest dest = newDest(name);
    for (const auto &[key, value] : values)
        dest->num_options = cupsAddOption(key.constData(), value.constData(), dest->num_options, &dest->options);
    if (!cupsGetOption("printer-uri-supported", dest->num_options, dest->options))
        dest->num_options = cupsAddOption("printer-uri-supported", queueUri(name).toUtf8().constData(),
                                          dest->num_options, &dest->options);
    return dest;
}

// The queues of the service, each a destination; nothing when the request
// failed (cupsLastError says why).
std::optional<std::vector<Dest>> listDests(Connection &connection)
{
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(QueueAttributes)), nullptr, QueueAttributes);
    connection.restartClock();
    Response response;
    response.ipp = cupsDoRequest(connection.http(), request, "/");
    if (!response.ipp)
        return std::nullopt;
    std::vector<Dest> dests;
    if (ippGetStatusCode(response.ipp) == IPP_STATUS_ERROR_NOT_FOUND)
        return dests;  // no queues at all
    if (ippGetStatusCode(response.ipp) > IPP_STATUS_OK_CONFLICTING)
        return std::nullopt;
    ipp_attribute_t *attr = ippFirstAttribute(response.ipp);
    while (attr) {
        while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER)
            attr = ippNextAttribute(response.ipp);
        if (!attr)
            break;
        ipp_attribute_t *next = nullptr;
        if (Dest dest = destOfGroup(response.ipp, attr, &next))
            dests.push_back(std::move(dest));
        attr = next ? ippNextAttribute(response.ipp) : nullptr;
    }
    return dests;
}

// The name of the service's default queue; empty when it has none.
QString defaultQueueName(Connection &connection)
{
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    static const char *const wanted[] = {"printer-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    connection.restartClock();
    Response response;
    response.ipp = cupsDoRequest(connection.http(), request, "/");
    if (!response.ipp)
        return QString();
    ipp_attribute_t *attr = ippFindAttribute(response.ipp, "printer-name", IPP_TAG_NAME);
    return attr ? fromUtf8(ippGetString(attr, 0, nullptr)) : QString();
}

// One queue as a destination; nothing when it is not there or the service
// did not answer (connection.requestFault() tells which).
Dest findDest(Connection &connection, const QString &queue)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(queue).toUtf8().constData());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(QueueAttributes)), nullptr, QueueAttributes);
    connection.restartClock();
    Response response;
    response.ipp = cupsDoRequest(connection.http(), request, "/");
    if (!response.ipp || ippGetStatusCode(response.ipp) > IPP_STATUS_OK_CONFLICTING)
        return Dest(nullptr, [](cups_dest_t *) {});
    ipp_attribute_t *attr = ippFirstAttribute(response.ipp);
    while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER)
        attr = ippNextAttribute(response.ipp);
    ipp_attribute_t *next = nullptr;
    return attr ? destOfGroup(response.ipp, attr, &next) : Dest(nullptr, [](cups_dest_t *) {});
}

PrintQueue queueOf(const cups_dest_t &dest)
{
    PrintQueue queue;
    queue.name = fromUtf8(dest.name);
    queue.isDefault = dest.is_default != 0;
    queue.accepting = option(dest, "printer-is-accepting-jobs") != QLatin1String("false");
    queue.paused = option(dest, "printer-state") == QLatin1String("stopped")
                   || option(dest, "printer-state") == QLatin1String("5");
    queue.description = option(dest, "printer-info");
    return queue;
}

// "A4" for the papers of the program's own list, "4 × 6 in" for a size in
// whole quarter inches, else the size in millimetres: one spelling however
// the queue's driver names its papers.
QString captionOf(const QSizeF &mm)
{
    for (const NamedPaper &named : NamedPapers()) {
        if (std::abs(named.sizeMm.width() - mm.width()) < 1 && std::abs(named.sizeMm.height() - mm.height()) < 1)
            return named.name;
    }
    const QLocale locale;
    const auto quarterInches = [](double side) {
        const double quarters = side / 25.4 * 4;
        return std::abs(quarters - std::round(quarters)) * 25.4 / 4 < 0.2;
    };
    if (quarterInches(mm.width()) && quarterInches(mm.height()))
        return QStringLiteral("%1 × %2 in").arg(locale.toString(std::round(mm.width() / 25.4 * 4) / 4, 'g', 4),
                                                locale.toString(std::round(mm.height() / 25.4 * 4) / 4, 'g', 4));
    return QStringLiteral("%1 × %2 mm").arg(locale.toString(mm.width(), 'f', 0), locale.toString(mm.height(), 'f', 0));
}

void readPapers(Connection &connection, cups_dest_t &dest, PrintQueue &queue)
{
    connection.restartClock();
    DestInfo info;
    info.info = cupsCopyDestInfo(connection.http(), &dest);
    if (!info.info)
        return;
    const int count = cupsGetDestMediaCount(connection.http(), &dest, info.info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(connection.http(), &dest, info.info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
            continue;
        if (size.width <= 0 || size.length <= 0)
            continue;  // a range of custom sizes, not a paper
        QueuePaper paper;
        paper.media = QString::fromUtf8(size.media);
        paper.sizeMm = QSizeF(size.width / 100.0, size.length / 100.0);
        paper.marginsMm = QMarginsF(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
        paper.caption = captionOf(paper.sizeMm);
        queue.papers.append(paper);
    }
    // The queue's own default (media-default), which cupsGetDestMediaDefault
    // passes over.
    if (ipp_attribute_t *media = cupsFindDestDefault(connection.http(), &dest, info.info, "media"))
        queue.defaultMedia = fromUtf8(ippGetString(media, 0, nullptr));
}

// What a queue says of itself: whether it is stopped, and its own words on
// its state ("Out of paper"), asked for when a job is refused or waits.
struct PrinterState
{
    ipp_pstate_t state = IPP_PSTATE_IDLE;
    QString message;
};

PrinterState printerState(Connection &connection, const QString &queue)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(queue).toUtf8().constData());
    static const char *const wanted[] = {"printer-state", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    connection.restartClock();
    Response response;
    response.ipp = cupsDoRequest(connection.http(), request, "/");
    PrinterState printer;
    if (!response.ipp)
        return printer;
    if (ipp_attribute_t *attr = ippFindAttribute(response.ipp, "printer-state", IPP_TAG_ENUM))
        printer.state = ipp_pstate_t(ippGetInteger(attr, 0));
    if (ipp_attribute_t *attr = ippFindAttribute(response.ipp, "printer-state-message", IPP_TAG_TEXT))
        printer.message = fromUtf8(ippGetString(attr, 0, nullptr)).trimmed();
    return printer;
}

struct JobState
{
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    QStringList reasons;
    QString message;
};

std::optional<JobState> jobState(Connection &connection, int jobId)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d",
                     jobId);
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message",
                                         "job-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    connection.restartClock();
    Response response;
    response.ipp = cupsDoRequest(connection.http(), request, "/");
    if (!response.ipp || ippGetStatusCode(response.ipp) > IPP_STATUS_OK_CONFLICTING)
        return std::nullopt;
    JobState state;
    if (ipp_attribute_t *attr = ippFindAttribute(response.ipp, "job-state", IPP_TAG_ENUM))
        state.state = ipp_jstate_t(ippGetInteger(attr, 0));
    if (ipp_attribute_t *attr = ippFindAttribute(response.ipp, "job-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(attr); ++i)
            state.reasons.append(fromUtf8(ippGetString(attr, i, nullptr)));
    }
    for (const char *name : {"job-printer-state-message", "job-state-message"}) {
        if (ipp_attribute_t *attr = ippFindAttribute(response.ipp, name, IPP_TAG_TEXT)) {
            state.message = fromUtf8(ippGetString(attr, 0, nullptr)).trimmed();
            if (!state.message.isEmpty())
                break;
        }
    }
    return state;
}

QString withReason(const QString &sentence, const QString &reason)
{
    QString why = reason.trimmed();
    if (why.isEmpty())
        return sentence + QLatin1Char('.');
    if (!why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    return sentence + QStringLiteral(": ") + why;
}

QString stateText(const JobState &state, int jobId)
{
    switch (state.state) {
    case IPP_JSTATE_PENDING:
        return QStringLiteral("waiting in the queue, job %1").arg(jobId);
    case IPP_JSTATE_HELD:
        return QStringLiteral("held, job %1").arg(jobId);
    case IPP_JSTATE_PROCESSING:
        return QStringLiteral("printing, job %1").arg(jobId);
    default:
        return QStringLiteral("job %1").arg(jobId);
    }
}

} // namespace

double PrintService::AnswerSeconds()
{
    return answerSeconds.load();
}

void PrintService::SetAnswerSeconds(double seconds)
{
    answerSeconds.store(seconds > 0 ? seconds : 10.0);
}

QString PrintService::FaultText(ServiceFault fault, const QString &queue, const QString &detail)
{
    switch (fault) {
    case ServiceFault::None:
        return QString();
    case ServiceFault::NotRunning:
        return QStringLiteral("The print service is not running, so nothing can be printed on %1. "
                              "Start it, or choose \"PDF file\" with Change Printer.")
            .arg(queue.isEmpty() ? QStringLiteral("a printer") : queue);
    case ServiceFault::NoAnswer:
        return QStringLiteral("The print service does not answer. It gave no answer in %1 seconds; "
                              "nothing was printed.")
            .arg(QLocale().toString(AnswerSeconds(), 'g', 3));
    case ServiceFault::NoSuchQueue:
        return QStringLiteral("There is no printer %1 on this system (it may have been removed). "
                              "Choose another with Change Printer.")
            .arg(queue);
    case ServiceFault::Cancelled:
        return QStringLiteral("Printing was cancelled.");
    case ServiceFault::Failed:
        return withReason(QStringLiteral("The print service could not be asked about %1").arg(queue), detail);
    }
    return QString();
}

QueueListing PrintService::queues(bool withPapers) const
{
    QueueListing listing;
    Connection connection(m_cancel);
    if (!connection.open()) {
        listing.fault = connection.fault();
        listing.message = FaultText(listing.fault, QString());
        return listing;
    }
    const std::optional<std::vector<Dest>> dests = listDests(connection);
    if (!dests) {
        listing.fault = connection.requestFault();
        listing.message = FaultText(listing.fault, QString(), fromUtf8(cupsLastErrorString()));
        return listing;
    }
    const QString defaultName = dests->empty() ? QString() : defaultQueueName(connection);
    for (const Dest &dest : *dests) {
        PrintQueue queue = queueOf(*dest);
        queue.isDefault = queue.name == defaultName;
        if (withPapers)
            readPapers(connection, *dest, queue);
        if (connection.cancelledByUser() || connection.timedOut()) {
            listing.fault = connection.requestFault();
            listing.message = FaultText(listing.fault, queue.name);
            listing.queues.clear();
            return listing;
        }
        listing.queues.append(queue);
    }
    return listing;
}

QueueDetails PrintService::queue(const QString &name) const
{
    QueueDetails details;
    details.queue.name = name;
    Connection connection(m_cancel);
    if (!connection.open()) {
        details.fault = connection.fault();
        details.message = FaultText(details.fault, name);
        return details;
    }
    const Dest dest = findDest(connection, name);
    if (!dest) {
        details.fault = connection.requestFault();
        if (details.fault == ServiceFault::Failed)
            details.fault = ServiceFault::NoSuchQueue;
        details.message = FaultText(details.fault, name);
        return details;
    }
    details.queue = queueOf(*dest);
    readPapers(connection, *dest, details.queue);
    if (connection.timedOut() || connection.cancelledByUser()) {
        details.fault = connection.requestFault();
        details.message = FaultText(details.fault, name);
    }
    return details;
}

namespace {

JobOutcome serviceFault(ServiceFault fault, const QString &queue, const QString &detail = QString())
{
    JobOutcome outcome;
    outcome.end = fault == ServiceFault::Cancelled ? JobEnd::Cancelled : JobEnd::NoService;
    outcome.fault = fault;
    outcome.message = PrintService::FaultText(fault, queue, detail);
    return outcome;
}

// Cancels a job on a connection of its own: the one that sent it may be stuck.
void cancelJob(const QString &queue, int jobId)
{
    Connection connection(nullptr);
    if (!connection.open())
        return;
    const Dest dest = findDest(connection, queue);
    if (!dest)
        return;
    connection.restartClock();
    cupsCancelDestJob(connection.http(), dest.get(), jobId);
}

JobOutcome follow(const JobRequest &request, int jobId, const std::atomic<bool> *cancel,
                  const std::function<void(const QString &)> &progress)
{
    JobOutcome outcome;
    outcome.jobId = jobId;
    const QString printer = request.queue;
    Connection connection(cancel);
    if (!connection.open()) {
        outcome = serviceFault(connection.fault(), printer);
        outcome.jobId = jobId;
        if (connection.fault() == ServiceFault::Cancelled) {
            cancelJob(printer, jobId);
            outcome.message = QStringLiteral("Printing was cancelled; job %1 was taken off %2.").arg(jobId).arg(printer);
        }
        return outcome;
    }
    QString lastText;
    for (;;) {
        const std::optional<JobState> state = jobState(connection, jobId);
        if (!state) {
            const ServiceFault fault = connection.requestFault();
            if (fault == ServiceFault::Cancelled) {
                cancelJob(printer, jobId);
                outcome.end = JobEnd::Cancelled;
                outcome.message = QStringLiteral("Printing was cancelled; job %1 was taken off %2.").arg(jobId).arg(printer);
                return outcome;
            }
            outcome.end = JobEnd::Accepted;
            outcome.fault = fault;
            outcome.message = QStringLiteral("The print service took %1 as job %2 on %3 but then stopped answering; "
                                             "look at the printer to see whether it printed.")
                                  .arg(request.what).arg(jobId).arg(printer);
            return outcome;
        }
        switch (state->state) {
        case IPP_JSTATE_COMPLETED:
            outcome.end = JobEnd::Printed;
            outcome.message = QStringLiteral("The printer %1 printed %2 (job %3).").arg(printer, request.what).arg(jobId);
            return outcome;
        case IPP_JSTATE_ABORTED:
            outcome.end = JobEnd::Aborted;
            outcome.message = withReason(QStringLiteral("The printer %1 stopped job %2 before %3 was printed")
                                             .arg(printer).arg(jobId).arg(request.what),
                                         state->message.isEmpty() ? state->reasons.join(QStringLiteral(", ")) : state->message);
            return outcome;
        case IPP_JSTATE_CANCELED:
            outcome.end = JobEnd::Cancelled;
            outcome.message = withReason(QStringLiteral("Job %1 on %2 was cancelled on the print service").arg(jobId).arg(printer),
                                         state->message);
            return outcome;
        default:
            break;
        }
        // The service does not always give a job waiting on a stopped printer
        // that reason: the printer is asked too.
        const bool waiting = state->state == IPP_JSTATE_PENDING || state->state == IPP_JSTATE_HELD;
        if (state->reasons.contains(QLatin1String("printer-stopped"))
            || (waiting && printerState(connection, printer).state == IPP_PSTATE_STOPPED)) {
            outcome.end = JobEnd::Held;
            outcome.message = QStringLiteral("The printer %1 is paused: %2 waits there as job %3 and prints "
                                             "when the printer is resumed.")
                                  .arg(printer, request.what).arg(jobId);
            return outcome;
        }
        const QString text = stateText(*state, jobId);
        if (progress && text != lastText)
            progress(text);
        lastText = text;
        // Wait in small steps so that Cancel is heard at once.
        for (unsigned long waited = 0; waited < FollowMs; waited += 50) {
            if (connection.cancelledByUser())
                break;
            QThread::msleep(50);
        }
        if (connection.cancelledByUser()) {
            cancelJob(printer, jobId);
            outcome.end = JobEnd::Cancelled;
            outcome.message = QStringLiteral("Printing was cancelled; job %1 was taken off %2.").arg(jobId).arg(printer);
            return outcome;
        }
    }
}

} // namespace

JobOutcome PrintService::submit(const JobRequest &request, const std::function<void(const QString &)> &progress) const
{
    QFile document(request.pdfPath);
    if (!document.open(QIODevice::ReadOnly)) {
        JobOutcome outcome;
        outcome.end = JobEnd::Aborted;
        outcome.fault = ServiceFault::Failed;
        outcome.message = QStringLiteral("The document for %1 cannot be read: %2").arg(request.queue, document.errorString());
        return outcome;
    }

    Connection connection(m_cancel);
    if (!connection.open())
        return serviceFault(connection.fault(), request.queue);
    const Dest dest = findDest(connection, request.queue);
    if (!dest) {
        ServiceFault fault = connection.requestFault();
        if (fault == ServiceFault::Failed)
            fault = ServiceFault::NoSuchQueue;
        return serviceFault(fault, request.queue);
    }
    DestInfo info;
    connection.restartClock();
    info.info = cupsCopyDestInfo(connection.http(), dest.get());
    if (!info.info && (connection.timedOut() || connection.cancelledByUser()))
        return serviceFault(connection.requestFault(), request.queue);

    // The document is at true scale already: the service must not fit it to
    // the paper.
    cups_option_t *options = nullptr;
    int optionCount = 0;
    optionCount = cupsAddOption("print-scaling", "none", optionCount, &options);
    if (!request.media.isEmpty())
        optionCount = cupsAddOption("media", request.media.toUtf8().constData(), optionCount, &options);
    std::unique_ptr<cups_option_t, std::function<void(cups_option_t *)>> optionsOwner(
        options, [optionCount](cups_option_t *o) { cupsFreeOptions(optionCount, o); });

    int jobId = 0;
    connection.restartClock();
    const ipp_status_t created = cupsCreateDestJob(connection.http(), dest.get(), info.info, &jobId,
                                                   request.title.toUtf8().constData(), optionCount, options);
    if (created > IPP_STATUS_OK_CONFLICTING || jobId <= 0) {
        if (connection.timedOut() || connection.cancelledByUser())
            return serviceFault(connection.requestFault(), request.queue);
        if (created == IPP_STATUS_ERROR_NOT_FOUND)
            return serviceFault(ServiceFault::NoSuchQueue, request.queue);
        JobOutcome outcome;
        outcome.end = JobEnd::Refused;
        outcome.fault = ServiceFault::Failed;
        QString reason = fromUtf8(cupsLastErrorString());
        const QString state = printerState(connection, request.queue).message;
        if (!state.isEmpty() && !reason.contains(state))
            reason = withReason(reason.endsWith(QLatin1Char('.')) ? reason.chopped(1) : reason, state).chopped(1);
        outcome.message = withReason(QStringLiteral("The printer %1 refused the job").arg(request.queue), reason);
        return outcome;
    }

    // The document, streamed; a cancel or a silent service stops it and the
    // job created for it is taken off the queue.
    connection.restartClock();
    http_status_t sent = cupsStartDestDocument(connection.http(), dest.get(), info.info, jobId,
                                               request.title.toUtf8().constData(), CUPS_FORMAT_PDF, 0, nullptr, 1);
    char buffer[65536];
    while (sent == HTTP_STATUS_CONTINUE) {
        const qint64 n = document.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        connection.restartClock();
        sent = cupsWriteRequestData(connection.http(), buffer, size_t(n));
        if (connection.cancelledByUser())
            break;
    }
    if (sent != HTTP_STATUS_CONTINUE || connection.cancelledByUser()) {
        const ServiceFault fault = connection.requestFault();
        cancelJob(request.queue, jobId);
        JobOutcome outcome = serviceFault(fault == ServiceFault::Failed ? ServiceFault::NoAnswer : fault, request.queue);
        outcome.jobId = jobId;
        if (fault == ServiceFault::Cancelled)
            outcome.message = QStringLiteral("Printing was cancelled; nothing was left on %1.").arg(request.queue);
        return outcome;
    }
    connection.restartClock();
    const ipp_status_t finished = cupsFinishDestDocument(connection.http(), dest.get(), info.info);
    if (finished > IPP_STATUS_OK_CONFLICTING) {
        if (connection.timedOut() || connection.cancelledByUser()) {
            cancelJob(request.queue, jobId);
            JobOutcome outcome = serviceFault(connection.requestFault(), request.queue);
            outcome.jobId = jobId;
            return outcome;
        }
        JobOutcome outcome;
        outcome.end = JobEnd::Refused;
        outcome.fault = ServiceFault::Failed;
        outcome.jobId = jobId;
        outcome.message = withReason(QStringLiteral("The printer %1 refused the job").arg(request.queue),
                                     fromUtf8(cupsLastErrorString()));
        return outcome;
    }

    if (!request.wait) {
        JobOutcome outcome;
        outcome.end = JobEnd::Accepted;
        outcome.jobId = jobId;
        outcome.message = QStringLiteral("The printer %1 accepted %2 as job %3.").arg(request.queue, request.what).arg(jobId);
        return outcome;
    }
    return follow(request, jobId, m_cancel, progress);
}

std::optional<QueuePaper> MatchingPaper(const PrintQueue &queue, const QSizeF &sizeMm)
{
    const double w = std::min(sizeMm.width(), sizeMm.height());
    const double h = std::max(sizeMm.width(), sizeMm.height());
    for (const QueuePaper &paper : queue.papers) {
        const double pw = std::min(paper.sizeMm.width(), paper.sizeMm.height());
        const double ph = std::max(paper.sizeMm.width(), paper.sizeMm.height());
        if (std::abs(pw - w) <= 1 && std::abs(ph - h) <= 1)
            return paper;
    }
    return std::nullopt;
}

std::optional<QueuePaper> ClosestPaper(const PrintQueue &queue, const QSizeF &sizeMm)
{
    const double w = std::min(sizeMm.width(), sizeMm.height());
    const double h = std::max(sizeMm.width(), sizeMm.height());
    std::optional<QueuePaper> best;
    double bestDistance = 0;
    for (const QueuePaper &paper : queue.papers) {
        const double pw = std::min(paper.sizeMm.width(), paper.sizeMm.height());
        const double ph = std::max(paper.sizeMm.width(), paper.sizeMm.height());
        const double distance = std::hypot(pw - w, ph - h);
        if (!best || distance < bestDistance) {
            best = paper;
            bestDistance = distance;
        }
    }
    return best;
}

QString PaperCaptions(const PrintQueue &queue)
{
    QStringList captions;
    for (const QueuePaper &paper : queue.papers) {
        if (!captions.contains(paper.caption))
            captions.append(paper.caption);
    }
    return captions.join(QStringLiteral(", "));
}

QMarginsF PageMarginsMm(const QueuePaper &paper, bool landscape)
{
    const QMarginsF m = paper.marginsMm;
    if (!landscape)
        return m;
    const double across = std::max(m.top(), m.bottom());
    const double along = std::max(m.left(), m.right());
    return QMarginsF(across, along, across, along);
}
