#include "render/servicerequests.h"

#include "core/paper.h"

#include <QLocale>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <sys/socket.h>

namespace ServiceRequests {

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

namespace {

Dest newDest(const QString &name)
{
    auto *dest = static_cast<cups_dest_t *>(calloc(1, sizeof(cups_dest_t)));
    dest->name = strdup(name.toUtf8().constData());
    // cupsFreeDests frees only names from libcups's own string pool: this
    // one is freed here, the options there.
    return Dest(dest, [](cups_dest_t *d) {
        free(d->name);
        d->name = nullptr;
        cupsFreeDests(1, d);
    });
}

} // namespace

QString option(const cups_dest_t &dest, const char *name)
{
    return fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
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

} // namespace ServiceRequests
