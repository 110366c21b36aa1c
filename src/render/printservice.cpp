/*
 * Talks to the CUPS print service through libcups to list its queues, describe one queue and send
 * a PDF document as a job, turning each failure into a ServiceFault and a sentence the user reads.
 * queues, queue and submit each open a Connection that carries the caller's cancel flag. Before
 * blocking libcups calls they restart its clock, and after a failed step they ask it whether the
 * user cancelled or the time ran out before choosing the fault. submit creates the job, streams
 * the file and finishes the document, then either reports it accepted or hands the job id to
 * follow, which polls the job until it ends, is held or is cancelled. The answer time and the
 * advice are process-wide atomics shared by every PrintService.
 */
#include "render/printservice.h"

#include "render/servicerequests.h"

#include <QFile>
#include <QLocale>
#include <QThread>

#include <cups/cups.h>

#include <atomic>
#include <memory>

using namespace ServiceRequests;

namespace {

// Seconds allowed for one answer; AnswerSeconds() reads it and the NoAnswer sentence quotes it.
std::atomic<double> answerSeconds{10.0};
// Whether FaultText's sentences point to window dialogs or command-line options; Window until
// SetAdvice is called.
std::atomic<ServiceAdvice> advice{ServiceAdvice::Window};

bool commandLine()
{
    return advice.load() == ServiceAdvice::CommandLine;
}

// How often a job that is being followed is asked for its state.
constexpr unsigned long FollowMs = 400;

// Joins a sentence and its reason so the result ends in exactly one full stop: a blank reason
// gives "sentence.", and "busy" gives "sentence: busy.". A reason already ending in '.' gets no
// second one.
QString withReason(const QString &sentence, const QString &reason)
{
    QString why = reason.trimmed();
    if (why.isEmpty())
        return sentence + QLatin1Char('.');
    if (!why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    return sentence + QStringLiteral(": ") + why;
}

// The short text passed to submit's progress callback; states other than pending, held and
// processing are reported only as "job N".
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

void PrintService::SetAdvice(ServiceAdvice given)
{
    advice.store(given);
}

// Zero, negative and NaN all fail the > 0 test and give the 10 second default.
void PrintService::SetAnswerSeconds(double seconds)
{
    answerSeconds.store(seconds > 0 ? seconds : 10.0);
}

// detail is used only for Failed; every other fault builds its sentence from the queue name and
// the advice alone.
QString PrintService::FaultText(ServiceFault fault, const QString &queue, const QString &detail)
{
    switch (fault) {
    case ServiceFault::None:
        return QString();
    case ServiceFault::NotRunning:
        // An empty queue name reads as "a printer", which is what queues() gets, since it passes
        // no name when opening fails.
        return QStringLiteral("The print service is not running, so nothing can be printed on %1. Start it, or %2.")
            .arg(queue.isEmpty() ? QStringLiteral("a printer") : queue,
                 commandLine() ? QStringLiteral("print to a PDF file with -o")
                               : QStringLiteral("choose \"PDF file\" with Change Printer"));
    case ServiceFault::NoAnswer:
        // Formatted in the user's locale with at most three significant digits: 10 gives "10", and
        // 2.5 gives "2.5" or "2,5" depending on the locale.
        return QStringLiteral("The print service does not answer. It gave no answer in %1 seconds; "
                              "nothing was printed.")
            .arg(QLocale().toString(AnswerSeconds(), 'g', 3));
    case ServiceFault::NoSuchQueue:
        return QStringLiteral("There is no printer %1 on this system (it may have been removed). %2.")
            .arg(queue, commandLine() ? QStringLiteral("'rheomark-cli printers' lists those there are")
                                      : QStringLiteral("Choose another with Change Printer"));
    case ServiceFault::Cancelled:
        return QStringLiteral("Printing was cancelled.");
    case ServiceFault::Failed:
        return withReason(QStringLiteral("The print service could not be asked about %1").arg(queue), detail);
    }
    // Reached only for a value outside the enum's named members.
    return QString();
}

// Either every queue or none: an open or listing failure, or a cancel or timeout part way through,
// returns the fault and its message with an empty list.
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
        // listDests gave nothing, so the fault comes from the connection and the libcups error
        // text is offered as detail; FaultText uses it only for Failed.
        listing.message = FaultText(listing.fault, QString(), fromUtf8(cupsLastErrorString()));
        return listing;
    }
    // With no queues there is nothing to mark, so the request for the default is skipped.
    const QString defaultName = dests->empty() ? QString() : defaultQueueName(connection);
    for (const Dest &dest : *dests) {
        PrintQueue queue = queueOf(*dest);
        queue.isDefault = queue.name == defaultName;
        if (withPapers)
            readPapers(connection, *dest, queue);
        // Checked after each queue because readPapers sends requests of its own; the queues
        // gathered so far are dropped rather than returned as a partial list.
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

// The name is stored first so a failed result still says which queue was asked for.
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
        // A lookup the service answered but could not satisfy means the queue is gone; a timeout
        // or cancel keeps its own fault.
        if (details.fault == ServiceFault::Failed)
            details.fault = ServiceFault::NoSuchQueue;
        details.message = FaultText(details.fault, name);
        return details;
    }
    details.queue = queueOf(*dest);
    readPapers(connection, *dest, details.queue);
    // A timeout or cancel while reading papers sets the fault but still returns the queue with
    // whatever papers were read.
    if (connection.timedOut() || connection.cancelledByUser()) {
        details.fault = connection.requestFault();
        details.message = FaultText(details.fault, name);
    }
    return details;
}

namespace {

// Cancelled maps to JobEnd::Cancelled and every other fault to NoService; jobId stays 0, so
// callers that already have a job set it afterwards.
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
    // No cancel flag is passed, because the user's cancel that led here must not also stop this
    // request. Failures to connect or find the queue are dropped silently.
    Connection connection(nullptr);
    if (!connection.open())
        return;
    const Dest dest = findDest(connection, queue);
    if (!dest)
        return;
    connection.restartClock();
    cupsCancelDestJob(connection.http(), dest.get(), jobId);
}

// Uses a new Connection rather than submit's, with the same cancel flag. It loops until the job
// reaches a final state, its printer is found stopped, the user cancels, or the service stops
// answering; no other path leaves the loop.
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
        // The job already exists on the service, so a cancel that arrives before the first poll
        // still takes it off the queue.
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
                outcome.fault = ServiceFault::Cancelled;
                outcome.message = QStringLiteral("Printing was cancelled; job %1 was taken off %2.").arg(jobId).arg(printer);
                return outcome;
            }
            // The document was delivered, so losing the service afterwards is still reported as
            // Accepted, with the fault kept for the caller.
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
            // The job's own message is preferred as the reason; without one, its reason keywords
            // are joined with ", ".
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
        // The printer's state is asked for only for waiting jobs, so a job that is already
        // printing costs one request per poll. Held counts as ok() and ends following.
        if (state->reasons.contains(QLatin1String("printer-stopped"))
            || (waiting && printerState(connection, printer).state == IPP_PSTATE_STOPPED)) {
            outcome.end = JobEnd::Held;
            outcome.message = QStringLiteral("The printer %1 is paused: %2 waits there as job %3 and prints "
                                             "when the printer is resumed.")
                                  .arg(printer, request.what).arg(jobId);
            return outcome;
        }
        const QString text = stateText(*state, jobId);
        // Progress hears a text only when it changes, so eight polls of "printing, job 12" give
        // one call.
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
            outcome.fault = ServiceFault::Cancelled;
            outcome.message = QStringLiteral("Printing was cancelled; job %1 was taken off %2.").arg(jobId).arg(printer);
            return outcome;
        }
    }
}

} // namespace

JobOutcome PrintService::submit(const JobRequest &request, const std::function<void(const QString &)> &progress) const
{
    // The document is opened before any request, so an unreadable file is reported as Aborted
    // without contacting the service.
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
        // As in queue(), a lookup the service refused becomes NoSuchQueue.
        if (fault == ServiceFault::Failed)
            fault = ServiceFault::NoSuchQueue;
        return serviceFault(fault, request.queue);
    }
    DestInfo info;
    connection.restartClock();
    info.info = cupsCopyDestInfo(connection.http(), dest.get());
    // A null info that comes from neither a timeout nor a cancel does not stop the job; it goes on
    // with info.info null.
    if (!info.info && (connection.timedOut() || connection.cancelledByUser()))
        return serviceFault(connection.requestFault(), request.queue);

    // The document is at true scale already: the service must not fit it to
    // the paper.
    cups_option_t *options = nullptr;
    int optionCount = 0;
    optionCount = cupsAddOption("print-scaling", "none", optionCount, &options);
    if (!request.media.isEmpty())
        optionCount = cupsAddOption("media", request.media.toUtf8().constData(), optionCount, &options);
    // optionCount is captured after both additions, so every return below frees the whole array
    // with the matching count.
    std::unique_ptr<cups_option_t, std::function<void(cups_option_t *)>> optionsOwner(
        options, [optionCount](cups_option_t *o) { cupsFreeOptions(optionCount, o); });

    int jobId = 0;
    connection.restartClock();
    const ipp_status_t created = cupsCreateDestJob(connection.http(), dest.get(), info.info, &jobId,
                                                   request.title.toUtf8().constData(), optionCount, options);
    // Statuses above IPP_STATUS_OK_CONFLICTING are errors; a success status with no positive job
    // id is treated as one too.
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
    // The trailing 1 marks this as the job's last document, so finishing it closes the job.
    http_status_t sent = cupsStartDestDocument(connection.http(), dest.get(), info.info, jobId,
                                               request.title.toUtf8().constData(), CUPS_FORMAT_PDF, 0, nullptr, 1);
    char buffer[65536];
    // Reads and writes up to 64 KiB at a time, restarting the clock before each write so the time
    // limit applies per piece rather than to the whole file. A read of 0 or less ends the loop.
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
        // A write that stopped without a cancel or timeout is reported as NoAnswer, not Failed;
        // the half-sent job is cancelled on a separate connection in every case.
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

    // Without wait, acceptance by the service is the end: the job's later fate is not asked.
    if (!request.wait) {
        JobOutcome outcome;
        outcome.end = JobEnd::Accepted;
        outcome.jobId = jobId;
        outcome.message = QStringLiteral("The printer %1 accepted %2 as job %3.").arg(request.queue, request.what).arg(jobId);
        return outcome;
    }
    return follow(request, jobId, m_cancel, progress);
}
