#include "cli/verbs/printing.h"

#include "cli/clicontext.h"
#include "cli/verbline.h"

#include "core/gagedesign.h"
#include "core/paper.h"
#include "render/printedgage.h"
#include "render/printservice.h"
#include "render/queuetarget.h"

#include <QFileInfo>

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> interrupted{false};

// Ctrl+C while a job is sent or followed takes the job off the queue rather
// than leaving it there with nobody waiting for it.
class InterruptGuard
{
public:
    InterruptGuard()
    {
        interrupted = false;
        m_int = std::signal(SIGINT, &InterruptGuard::onSignal);
        m_term = std::signal(SIGTERM, &InterruptGuard::onSignal);
    }
    ~InterruptGuard()
    {
        std::signal(SIGINT, m_int);
        std::signal(SIGTERM, m_term);
    }
    InterruptGuard(const InterruptGuard &) = delete;
    InterruptGuard &operator=(const InterruptGuard &) = delete;

private:
    static void onSignal(int) { interrupted = true; }

    void (*m_int)(int);
    void (*m_term)(int);
};

// How the command line names a paper of the queue to --paper: by the
// program's own name when it has one, else by the service's media name.
QString paperArgument(const QueuePaper &paper)
{
    PrintQueue alone;
    alone.papers = {paper};
    for (const NamedPaper &named : NamedPapers()) {
        if (MatchingPaper(alone, named.sizeMm))
            return named.name;
    }
    return paper.media;
}

// A paper of the queue named by its media name or caption, as listed by
// `printers`; nothing when the text names none.
std::optional<QueuePaper> queuePaperNamed(const PrintQueue &queue, const QString &text)
{
    for (const QueuePaper &paper : queue.papers) {
        if (paper.media.compare(text, Qt::CaseInsensitive) == 0
            || paper.caption.compare(text, Qt::CaseInsensitive) == 0)
            return paper;
    }
    return std::nullopt;
}

QueuePaper defaultPaper(const PrintQueue &queue)
{
    for (const QueuePaper &paper : queue.papers) {
        if (paper.media == queue.defaultMedia)
            return paper;
    }
    return queue.papers.first();
}

// The paper to print on: --paper when the queue has it (never another one,
// which would not be true scale), else the queue's default.
std::optional<int> choosePaper(CliContext &cli, const VerbLine &line, const PrintQueue &queue,
                               QueuePaper &paper)
{
    if (queue.papers.isEmpty())
        return cli.badInput(
            QStringLiteral("The printer %1 names no paper it can print on, so nothing is sent to it.")
                .arg(queue.name));
    if (!line.isSet(QStringLiteral("paper"))) {
        paper = defaultPaper(queue);
        return std::nullopt;
    }
    const QString text = line.value(QStringLiteral("paper")).trimmed();
    if (const std::optional<QueuePaper> named = queuePaperNamed(queue, text)) {
        paper = *named;
        return std::nullopt;
    }
    Paper wanted;
    if (Status status = ParsePaperSize(text, wanted); !status)
        return cli.usageError(QStringLiteral("--paper: %1").arg(status.message), "print");
    if (const std::optional<QueuePaper> match = MatchingPaper(queue, wanted.sizeMm)) {
        paper = *match;
        return std::nullopt;
    }
    const QueuePaper closest = *ClosestPaper(queue, wanted.sizeMm);
    return cli.usageError(
        QStringLiteral("--paper: the printer %1 has no %2 paper; its papers: %3. The closest is %4 "
                       "(--paper %5); the gage is never scaled to another paper.")
            .arg(queue.name, wanted.isCustom() ? PaperCaption(wanted) : wanted.name,
                 PaperCaptions(queue), closest.caption, paperArgument(closest)),
        "print");
}

// The queue as the service has it now, or the exit status when it cannot be asked.
std::optional<int> askQueue(CliContext &cli, const QString &name, PrintQueue &queue)
{
    const QueueDetails details = PrintService(&interrupted).queue(name);
    if (details.fault == ServiceFault::NoSuchQueue)
        return cli.usageError(QStringLiteral("--printer: %1").arg(details.message),
                              "print");
    if (details.fault != ServiceFault::None)
        return cli.badInput(details.message);
    queue = details.queue;
    return std::nullopt;
}

QString pagesOn(int pages, const QueuePaper &paper)
{
    return (pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages))
        + QStringLiteral(" on ") + paper.caption;
}

// How the job ended, told: printed, taken or waiting on a paused printer is
// done; anything else failed with the service's reason.
int tellJobEnd(CliContext &cli, const QString &path, const QString &pages,
               const JobOutcome &ended, const QString &prefix)
{
    const QString message = ended.message;
    if (!ended.ok())
        return cli.badInput(prefix + message);
    cli.print(QStringLiteral("%1: %2\n").arg(path, pages));
    if (ended.end == JobEnd::Held)
        cli.printError(QStringLiteral("rheomark-cli: %1%2\n").arg(prefix, message));
    else
        cli.print(message + QLatin1Char('\n'));
    return Success;
}

struct QueueJob
{
    PrintQueue queue;
    QueuePaper paper;
    bool landscape = false;
    bool wait = true;
};

int printGage(CliContext &cli, const QString &path, const QueueJob &job, GagePrintSettings settings,
              const QString &prefix)
{
    GageDesign gage;
    if (const std::optional<int> exit = OpenToPrint(cli, path, gage))
        return *exit;
    QueueTarget target(job.queue.name, job.paper, job.landscape);
    WarnBeforePrinting(cli, path, gage, settings, target, prefix);
    settings.progress = [](int, int) { return !interrupted; };
    const GagePrintOutcome painted = PrintGage(target, gage, GageSlope(gage), settings);
    if (!painted.status)
        return PrintFailed(cli, path, painted, prefix);

    const QString file = QFileInfo(path).fileName();
    JobRequest request;
    request.queue = job.queue.name;
    request.title = file;
    request.what = QStringLiteral("the wall gage %1").arg(file);
    request.pdfPath = target.documentPath();
    request.media = job.paper.media;
    request.wait = job.wait;
    const JobOutcome ended = PrintService(&interrupted).submit(request, [&](const QString &state) {
        cli.printError(QStringLiteral("rheomark-cli: %1%2\n").arg(prefix, state));
    });
    return tellJobEnd(cli, path, pagesOn(painted.pages, job.paper), ended, prefix);
}

} // namespace

int PrintOnQueue(CliContext &cli, const VerbLine &line, const GagePrintSettings &settings)
{
    const QString name = line.value(QStringLiteral("printer")).trimmed();
    if (name.isEmpty())
        return cli.usageError(
            QStringLiteral("--printer needs a queue name; 'rheomark-cli printers' lists them"), "print");
    ReadAnswerTime();
    const InterruptGuard guard;
    QueueJob job;
    if (const std::optional<int> exit = askQueue(cli, name, job.queue))
        return *exit;
    if (const std::optional<int> exit = choosePaper(cli, line, job.queue, job.paper))
        return *exit;
    job.landscape = line.isSet(QStringLiteral("landscape"));
    job.wait = !line.isSet(QStringLiteral("no-wait"));

    const QStringList gages = line.positional();
    int exit = Success;
    for (const QString &gage : gages) {
        const QString prefix = gages.size() > 1 ? gage + QStringLiteral(": ") : QString();
        if (printGage(cli, gage, job, settings, prefix) != Success)
            exit = BadInput;
        if (interrupted)
            break;
    }
    return exit;
}
