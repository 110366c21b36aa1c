/*
 * Lists the print service's queues and the papers each can print on, either as indented JSON or as
 * aligned text. RunPrinters refuses any argument and takes an answer time from the environment. It
 * then asks PrintService for the queues and reports a service fault as bad input. hundredths and
 * printableMm derive the sizes, which paperJson and queueJson put into JSON. queueText builds the
 * readable text, laying out a table of papers with columns.
 */
#include "cli/verbs/run.h"

#include "cli/clicontext.h"
#include "cli/verbline.h"
#include "cli/verbs/printing.h"

#include "core/numberformat.h"
#include "render/printservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The service gives sizes in hundredths of a millimetre; sums of them keep
// to that, without a binary fraction's tail in the JSON.
double hundredths(double mm)
{
    // For example, 209.99999 becomes round(20999.999) / 100 = 210.
    return std::round(mm * 100) / 100;
}

QSizeF printableMm(const QueuePaper &paper)
{
    // The printable area is the sheet less its opposite margins. A4 at 210 × 297 mm with 4.23 mm
    // each side gives 201.54 × 288.54 mm.
    const QMarginsF m = paper.marginsMm;
    return {hundredths(paper.sizeMm.width() - m.left() - m.right()),
            hundredths(paper.sizeMm.height() - m.top() - m.bottom())};
}

QJsonObject paperJson(const QueuePaper &paper, bool isDefault)
{
    const QSizeF printable = printableMm(paper);
    const QMarginsF m = paper.marginsMm;
    return {
        {"name", paper.caption},
        {"media", paper.media},
        {"default", isDefault},
        {"width_mm", hundredths(paper.sizeMm.width())},
        {"height_mm", hundredths(paper.sizeMm.height())},
        {"printable_width_mm", printable.width()},
        {"printable_height_mm", printable.height()},
        {"margins_mm", QJsonObject{{"left", hundredths(m.left())},
                                   {"top", hundredths(m.top())},
                                   {"right", hundredths(m.right())},
                                   {"bottom", hundredths(m.bottom())}}},
    };
}

QJsonObject queueJson(const PrintQueue &queue)
{
    QJsonArray papers;
    for (const QueuePaper &paper : queue.papers)
        papers.append(paperJson(paper, paper.media == queue.defaultMedia));
    return {
        {"name", queue.name},
        {"default", queue.isDefault},
        {"description", queue.description},
        {"accepting", queue.accepting},
        {"paused", queue.paused},
        {"default_media", queue.defaultMedia.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                       : QJsonValue(queue.defaultMedia)},
        {"papers", papers},
    };
}

// Millimetres as people read them: the locale's decimal separator, no more
// than the hundredths the service knows.
QString mm(double value)
{
    // With the pattern "0.##", 210 shows as "210" and 4.23 as "4.23".
    return FormatTrim(value, u"0.##");
}

QString sizeText(const QSizeF &size)
{
    return QStringLiteral("%1 × %2 mm").arg(mm(size.width()), mm(size.height()));
}

QString marginsText(const QMarginsF &m)
{
    // The four margins are compared exactly; only when all are equal is a single figure given.
    if (m.left() == m.top() && m.top() == m.right() && m.right() == m.bottom())
        return QStringLiteral("%1 mm each side").arg(mm(m.left()));
    return QStringLiteral("left %1, top %2, right %3, bottom %4 mm")
        .arg(mm(m.left()), mm(m.top()), mm(m.right()), mm(m.bottom()));
}

QString stateText(const PrintQueue &queue)
{
    // A queue that does not accept jobs is described by that first, with "paused" added when it
    // also applies.
    if (!queue.accepting)
        return queue.paused ? QStringLiteral("paused, does not accept jobs")
                            : QStringLiteral("does not accept jobs");
    return queue.paused ? QStringLiteral("paused: accepts jobs, which wait until it is resumed")
                        : QStringLiteral("accepts jobs");
}

// Rows of cells in columns two blanks apart, each line indented.
QString columns(const QList<QStringList> &rows, const QString &indent)
{
    // Each column is as wide as its longest cell over all rows. Rows may differ in length, so
    // widths grow as longer rows appear.
    QList<qsizetype> widths;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (widths.size() <= i)
                widths.append(0);
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    QString text;
    for (const QStringList &row : rows) {
        QString line = indent;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        text += line + QLatin1Char('\n');
    }
    return text;
}

QString queueText(const PrintQueue &queue)
{
    QString text = queue.name;
    if (queue.isDefault)
        text += QStringLiteral(" (default printer)");
    text += QStringLiteral(": ") + stateText(queue);
    // A description equal to the queue's name is left out, so the name is not said twice.
    if (!queue.description.isEmpty() && queue.description != queue.name)
        text += QStringLiteral("; ") + queue.description;
    text += QLatin1Char('\n');
    // A queue with no papers gets one indented note in place of the table.
    if (queue.papers.isEmpty())
        return text + QStringLiteral("    names no paper it can print on\n");
    QList<QStringList> rows{{QStringLiteral("paper"), QStringLiteral("size"),
                             QStringLiteral("printable area"), QStringLiteral("margins"),
                             QStringLiteral("media")}};
    for (const QueuePaper &paper : queue.papers) {
        const QString caption = paper.media == queue.defaultMedia
            ? paper.caption + QStringLiteral(" (default)")
            : paper.caption;
        rows.append({caption, sizeText(paper.sizeMm), sizeText(printableMm(paper)),
                     marginsText(paper.marginsMm), paper.media});
    }
    return text + columns(rows, QStringLiteral("    "));
}

} // namespace

int RunPrinters(CliContext &cli, const VerbLine &line)
{
    if (!line.positional().isEmpty())
        return cli.usageError(
            QStringLiteral("unexpected argument %1").arg(line.positional().first()), "printers");
    // The answer time must be set before the service is asked for its queues.
    ReadAnswerTime();
    const QueueListing listing = PrintService().queues(true);
    if (listing.fault != ServiceFault::None)
        return cli.badInput(listing.message);

    // JSON is written even when there are no queues: the list is then an empty array.
    if (line.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const PrintQueue &queue : listing.queues)
            list.append(queueJson(queue));
        const QByteArray json = QJsonDocument(list).toJson(QJsonDocument::Indented);
        // The JSON bytes go straight to the output stream, not through cli.print.
        std::fwrite(json.constData(), 1, std::size_t(json.size()), cli.out());
        return Success;
    }
    if (listing.queues.isEmpty()) {
        cli.print(QStringLiteral("The print service has no printers.\n"));
        return Success;
    }
    QStringList texts;
    for (const PrintQueue &queue : listing.queues)
        texts.append(queueText(queue));
    // Each queue's text ends with a newline, so joining them with another leaves a blank line
    // between queues.
    cli.print(texts.join(QLatin1Char('\n')));
    return Success;
}


void ReadAnswerTime()
{
    bool ok = false;
    // Only a finite, positive number of seconds is passed on. A missing, unreadable, zero,
    // negative or infinite value leaves the service's own answer time.
    const double seconds = qEnvironmentVariable("RHEOMARK_PRINT_ANSWER_SECONDS").toDouble(&ok);
    if (ok && std::isfinite(seconds) && seconds > 0)
        PrintService::SetAnswerSeconds(seconds);
}
