#include "render/printservice.h"

#include "core/paper.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

#include <cups/cups.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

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
// gives up after the answer time or at once when the user cancels.
class Connection
{
public:
    explicit Connection(const std::atomic<bool> *cancel) : m_cancel(cancel) {}
    ~Connection()
    {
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
        return true;
    }

    http_t *http() const { return m_http; }
    // Each request gets the whole answer time.
    void restartClock() { m_start = Clock::now(); m_timedOut = false; }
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
    static int keepWaiting(http_t *, void *data)
    {
        auto *self = static_cast<Connection *>(data);
        if (self->cancelledByUser())
            return 0;
        const double waited = std::chrono::duration<double>(Clock::now() - self->m_start).count();
        if (waited >= PrintService::AnswerSeconds()) {
            self->m_timedOut = true;
            return 0;
        }
        return 1;
    }

    const std::atomic<bool> *m_cancel;
    http_t *m_http = nullptr;
    Clock::time_point m_start = Clock::now();
    bool m_timedOut = false;
    ServiceFault m_fault = ServiceFault::None;
};

// A list of destinations that frees itself.
struct Destinations
{
    cups_dest_t *list = nullptr;
    int count = 0;
    ~Destinations() { cupsFreeDests(count, list); }
};

struct DestInfo
{
    cups_dinfo_t *info = nullptr;
    ~DestInfo() { cupsFreeDestInfo(info); }
};

struct Response
{
    ipp_t *ipp = nullptr;
    Response() = default;
    Response(Response &&other) noexcept : ipp(std::exchange(other.ipp, nullptr)) {}
    Response(const Response &) = delete;
    Response &operator=(const Response &) = delete;
    ~Response() { ippDelete(ipp); }
};

QString option(const cups_dest_t &dest, const char *name)
{
    return fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

PrintQueue queueOf(const cups_dest_t &dest)
{
    PrintQueue queue;
    queue.name = fromUtf8(dest.name);
    queue.isDefault = dest.is_default != 0;
    queue.accepting = option(dest, "printer-is-accepting-jobs") != QLatin1String("false");
    queue.paused = option(dest, "printer-state") == QLatin1String("5");
    queue.description = option(dest, "printer-info");
    return queue;
}

// "A4" for the papers of the program's own list, else the service's caption,
// else the size in millimetres.
QString captionOf(const QSizeF &mm, const char *localized)
{
    for (const NamedPaper &named : NamedPapers()) {
        if (std::abs(named.sizeMm.width() - mm.width()) < 1 && std::abs(named.sizeMm.height() - mm.height()) < 1)
            return named.name;
    }
    if (localized && *localized) {
        // libcups marks inches with a quote ("4 x 6\""), which reads badly in
        // a sentence and is easily lost: "4 × 6 in".
        static const QRegularExpression inchMark(QStringLiteral("(\\d)\\s*[\"\u2033]"));
        return QString::fromUtf8(localized)
            .replace(QLatin1String(" x "), QStringLiteral(" × "))
            .replace(inchMark, QStringLiteral("\\1 in"));
    }
    const QLocale locale;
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
        paper.caption = captionOf(paper.sizeMm, cupsLocalizeDestMedia(connection.http(), &dest, info.info,
                                                                      CUPS_MEDIA_FLAGS_DEFAULT, &size));
        queue.papers.append(paper);
    }
    // The queue's own default (media-default), which cupsGetDestMediaDefault
    // passes over.
    if (ipp_attribute_t *media = cupsFindDestDefault(connection.http(), &dest, info.info, "media"))
        queue.defaultMedia = fromUtf8(ippGetString(media, 0, nullptr));
}

// One attribute of the queue, as the service answers for it.
Response printerAttribute(Connection &connection, const QString &queue, const char *name)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.toUtf8().constData());
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name);
    connection.restartClock();
    Response response;
    response.ipp = cupsDoRequest(connection.http(), request, "/");
    return response;
}

// The queue's own words on its state ("Out of paper"), asked for when a job
// is refused.
QString stateMessage(Connection &connection, const QString &queue)
{
    const Response response = printerAttribute(connection, queue, "printer-state-message");
    ipp_attribute_t *attr = ippFindAttribute(response.ipp, "printer-state-message", IPP_TAG_TEXT);
    return attr ? fromUtf8(ippGetString(attr, 0, nullptr)).trimmed() : QString();
}

// Whether the queue is paused. The service does not always say so in a
// pending job's reasons, so the queue itself is asked.
bool printerStopped(Connection &connection, const QString &queue)
{
    const Response response = printerAttribute(connection, queue, "printer-state");
    ipp_attribute_t *attr = ippFindAttribute(response.ipp, "printer-state", IPP_TAG_ENUM);
    return attr && ippGetInteger(attr, 0) == IPP_PSTATE_STOPPED;
}

// Whether the queue is there, asked on the connection itself before
// cupsGetNamedDest: when that cannot find a queue it searches on connections
// of its own, which neither the answer time nor Cancel bounds.
ServiceFault lookForQueue(Connection &connection, const QString &queue)
{
    const Response response = printerAttribute(connection, queue, "printer-state");
    if (response.ipp && ippGetStatusCode(response.ipp) <= IPP_STATUS_OK_CONFLICTING)
        return ServiceFault::None;
    const ServiceFault fault = connection.requestFault();
    return fault == ServiceFault::Failed ? ServiceFault::NoSuchQueue : fault;
}

struct JobState
{
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    QStringList reasons;
    QString message;
};

// A request about one job, by its address.
ipp_t *jobRequest(ipp_op_t operation, int jobId)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d",
                     jobId);
    ipp_t *request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

std::optional<JobState> jobState(Connection &connection, int jobId)
{
    ipp_t *request = jobRequest(IPP_OP_GET_JOB_ATTRIBUTES, jobId);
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
    Destinations dests;
    dests.count = cupsGetDests2(connection.http(), &dests.list);
    if (dests.count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
        listing.fault = connection.requestFault();
        listing.message = FaultText(listing.fault, QString(), fromUtf8(cupsLastErrorString()));
        return listing;
    }
    for (int i = 0; i < dests.count; ++i) {
        if (dests.list[i].instance)
            continue;  // lpoptions instances are the same queue again
        PrintQueue queue = queueOf(dests.list[i]);
        if (withPapers)
            readPapers(connection, dests.list[i], queue);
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
    if (const ServiceFault fault = lookForQueue(connection, name); fault != ServiceFault::None) {
        details.fault = fault;
        details.message = FaultText(fault, name);
        return details;
    }
    connection.restartClock();
    std::unique_ptr<cups_dest_t, void (*)(cups_dest_t *)> dest(
        cupsGetNamedDest(connection.http(), name.toUtf8().constData(), nullptr),
        [](cups_dest_t *d) { cupsFreeDests(1, d); });
    if (!dest) {
        details.fault = connection.timedOut() || connection.cancelledByUser() ? connection.requestFault()
                                                                              : ServiceFault::NoSuchQueue;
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

// Cancels a job on a connection of its own: the one that sent it may be
// stuck. Asked by the job's address, so that the answer time bounds it.
void cancelJob(int jobId)
{
    Connection connection(nullptr);
    if (!connection.open())
        return;
    connection.restartClock();
    Response response;
    response.ipp = cupsDoRequest(connection.http(), jobRequest(IPP_OP_CANCEL_JOB, jobId), "/jobs/");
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
            cancelJob(jobId);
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
                cancelJob(jobId);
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
        if (state->reasons.contains(QLatin1String("printer-stopped"))
            || (state->state == IPP_JSTATE_PENDING && printerStopped(connection, printer))) {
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
            cancelJob(jobId);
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
    if (const ServiceFault fault = lookForQueue(connection, request.queue); fault != ServiceFault::None)
        return serviceFault(fault, request.queue);
    connection.restartClock();
    std::unique_ptr<cups_dest_t, void (*)(cups_dest_t *)> dest(
        cupsGetNamedDest(connection.http(), request.queue.toUtf8().constData(), nullptr),
        [](cups_dest_t *d) { cupsFreeDests(1, d); });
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
        const QString state = stateMessage(connection, request.queue);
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
        cancelJob(jobId);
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
            cancelJob(jobId);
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
