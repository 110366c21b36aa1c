#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cups/cups.h>

// Requests to the private print server, each on a connection of its own with
// timeouts, so that a test never hangs on a server that stops answering.
namespace CupsServerIpp {

QByteArray PrinterUri(int port, const QString &queue);
QByteArray ServerUri(int port);
// A request on the queue at printerUri, from this process's user.
ipp_t *NewRequest(ipp_op_t operation, const QByteArray &printerUri);
// Sends a request (and frees it); the response, or nullptr with the reason
// in *why when the request failed.
ipp_t *Send(int port, ipp_t *request, const char *resource, QString *why);
// The names of the queues the server lists (CUPS-Get-Printers).
QStringList ListedQueues(int port, QString *why);

} // namespace CupsServerIpp
