/*
 * Builds IPP requests for the private cupsd and sends each one over a fresh loopback connection.
 * NewRequest fills in printer-uri and requesting-user-name, and Send connects, runs the request
 * and turns any failure into nullptr with a reason. Send frees the request on every path. The
 * PrivateCupsServer methods here first check that start() gave a port, then pick the server URI or
 * a queue's printer URI and read the attributes back from the response, which they delete once
 * read. Queue changes go to the /admin/ resource, queries to "/".
 */
#include "support/cupsserver.h"
#include "support/cupsserveripp.h"

#include <QThread>

#include <cups/cups.h>

#include <chrono>

// The private print server asked about its queues and jobs, and told to
// change them, as the tests need.

namespace {

// The calls below must not hang on a server that stops answering: a
// connection with timeouts, given up when the first one passes.
int GiveUp(http_t *, void *)
{
    // Returning 0 tells libcups to stop waiting, so a request that passes the 10 s timeout fails
    // instead of waiting again.
    return 0;
}

// Owns one connection and closes it when it goes out of scope, so every return path of Send
// releases it.
struct Http
{
    http_t *http = nullptr;
    ~Http()
    {
        if (http)
            httpClose(http);
    }
};

bool Connect(Http &connection, int port, QString *why)
{
    // IPv4 loopback, a blocking connection with a 5000 ms connect timeout, encrypted only if the
    // server asks for it.
    connection.http = httpConnect2("127.0.0.1", port, nullptr, AF_INET,
                                   HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (!connection.http) {
        if (why)
            *why = QStringLiteral("cannot connect to 127.0.0.1:%1: %2")
                       .arg(port)
                       .arg(QString::fromUtf8(cupsLastErrorString()));
        return false;
    }
    // From here on, any wait on the connection longer than 10 s calls GiveUp and ends the request.
    httpSetTimeout(connection.http, 10.0, GiveUp, nullptr);
    return true;
}

} // namespace

namespace CupsServerIpp {

QByteArray PrinterUri(int port, const QString &queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", port,
                     "/printers/%s", queue.toUtf8().constData());
    return uri;
}

QByteArray ServerUri(int port)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", port, "/");
    return uri;
}

ipp_t *NewRequest(ipp_op_t operation, const QByteArray &printerUri)
{
    ipp_t *request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

ipp_t *Send(int port, ipp_t *request, const char *resource, QString *why)
{
    Http connection;
    if (!Connect(connection, port, why)) {
        // cupsDoRequest is not reached on this path, so the request is freed here to keep Send's
        // rule that it always frees it.
        ippDelete(request);
        return nullptr;
    }
    // The operation name is read now, because cupsDoRequest frees the request.
    const QString operation = QString::fromUtf8(ippOpString(ippGetOperation(request)));
    ipp_t *response = cupsDoRequest(connection.http, request, resource);
    // Statuses above OK-conflicting are errors; ok, the ignored- or substituted-attribute statuses
    // and conflicting all pass.
    if (!response || ippGetStatusCode(response) > IPP_STATUS_OK_CONFLICTING) {
        if (why)
            *why = QStringLiteral("%1 failed: %2")
                       .arg(operation, QString::fromUtf8(cupsLastErrorString()));
        ippDelete(response);
        return nullptr;
    }
    return response;
}

QStringList ListedQueues(int port, QString *why)
{
    // Only printer-name is asked for, so each printer's group carries just its name.
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    ipp_t *response = Send(port, request, "/", why);
    QStringList names;
    // When Send fails, the response is null, so the loop finds nothing and the list comes back
    // empty with the reason in *why.
    for (ipp_attribute_t *attribute = ippFindAttribute(response, "printer-name", IPP_TAG_NAME);
         attribute; attribute = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
        names << QString::fromUtf8(ippGetString(attribute, 0, nullptr));
    ippDelete(response);
    return names;
}

} // namespace CupsServerIpp

using namespace CupsServerIpp;

QList<std::pair<int, int>> PrivateCupsServer::activeJobs(const QString &queue, QString *why) const
{
    QList<std::pair<int, int>> jobs;
    // Port 0 means start() never assigned one, so no request is tried.
    if (m_port == 0) {
        if (why)
            *why = QStringLiteral("the print server was never started");
        return jobs;
    }
    ipp_t *request = NewRequest(IPP_OP_GET_JOBS,
                                queue.isEmpty() ? ServerUri(m_port) : PrinterUri(m_port, queue));
    // not-completed keeps pending, held, processing and stopped jobs, and leaves out completed,
    // cancelled and aborted ones.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    static const char *const attributes[] = {"job-id", "job-state"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  attributes);
    ipp_t *response = Send(m_port, request, "/", why);
    // Attributes come in groups, one per job, separated by unnamed attributes. The operation group
    // comes first, but it has no job-id, so nothing is appended for it. For jobs 5 (processing)
    // and 6 (pending), the result is {5,5}, {6,3}.
    int id = 0, state = 0;
    for (ipp_attribute_t *attribute = ippFirstAttribute(response); attribute;
         attribute = ippNextAttribute(response)) {
        const char *name = ippGetName(attribute);
        if (!name) { // the end of one job's group
            if (id > 0)
                jobs.append({id, state});
            id = state = 0;
        } else if (!strcmp(name, "job-id")) {
            id = ippGetInteger(attribute, 0);
        } else if (!strcmp(name, "job-state")) {
            state = ippGetInteger(attribute, 0);
        }
    }
    // The last job's group has no separator after it.
    if (id > 0)
        jobs.append({id, state});
    ippDelete(response);
    return jobs;
}

bool PrivateCupsServer::waitForJobsDone(int timeoutMs, const QString &queue) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        QString why;
        const auto jobs = activeJobs(queue, &why);
        // A failed request leaves text in why, so a server that stops answering is never counted
        // as done; polling goes on until the deadline.
        if (why.isEmpty() && jobs.isEmpty())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Polls every 50 ms. The last check can end after the deadline by up to one request's
        // timeouts.
        QThread::msleep(50);
    }
}

int PrivateCupsServer::jobState(int jobId, QString *message) const
{
    if (m_port == 0)
        return 0;
    // Get-Job-Attributes is sent to the server URI with a job-id, so the job's queue need not be
    // known.
    ipp_t *request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, ServerUri(m_port));
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    static const char *const attributes[] = {"job-state", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  attributes);
    // No reason is kept. A failed request leaves the response null, and the lookups below then
    // yield state 0 and an empty message.
    ipp_t *response = Send(m_port, request, "/", nullptr);
    const int state = ippGetInteger(ippFindAttribute(response, "job-state", IPP_TAG_ENUM), 0);
    if (message)
        *message = QString::fromUtf8(ippGetString(
            ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT), 0, nullptr));
    ippDelete(response);
    return state;
}

bool PrivateCupsServer::deleteQueue(const QString &queue, QString *why)
{
    if (m_port == 0) {
        if (why)
            *why = QStringLiteral("the print server was never started");
        return false;
    }
    ipp_t *response = Send(
        m_port, NewRequest(IPP_OP_CUPS_DELETE_PRINTER, PrinterUri(m_port, queue)), "/admin/", why);
    ippDelete(response);
    return response != nullptr;
}

bool PrivateCupsServer::setAccepting(const QString &queue, bool accepting, const QString &reason,
                                     QString *why)
{
    if (m_port == 0) {
        if (why)
            *why = QStringLiteral("the print server was never started");
        return false;
    }
    ipp_t *request = NewRequest(accepting ? IPP_OP_CUPS_ACCEPT_JOBS : IPP_OP_CUPS_REJECT_JOBS,
                                PrinterUri(m_port, queue));
    // With an empty reason, no printer-state-message is sent.
    if (!reason.isEmpty())
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_TEXT, "printer-state-message", nullptr,
                     reason.toUtf8().constData());
    ipp_t *response = Send(m_port, request, "/admin/", why);
    ippDelete(response);
    return response != nullptr;
}

bool PrivateCupsServer::holdNewJobs(const QString &queue, bool hold, QString *why)
{
    if (m_port == 0) {
        if (why)
            *why = QStringLiteral("the print server was never started");
        return false;
    }
    // The queue's default job-hold-until, as lpadmin -o sets it: this cupsd
    // lets Hold-New-Jobs through unheld.
    ipp_t *request = NewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, PrinterUri(m_port, queue));
    // job-hold-until-default belongs to the printer, so it goes in the printer group. no-hold lets
    // new jobs print without waiting.
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-hold-until-default", nullptr,
                 hold ? "indefinite" : "no-hold");
    ipp_t *response = Send(m_port, request, "/admin/", why);
    ippDelete(response);
    return response != nullptr;
}
