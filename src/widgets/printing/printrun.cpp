/*
 * Carries a print either to a PDF file or to a print queue. RunPrint asks the queue afresh,
 * settles the paper, paints into a QueueTarget and submits the painted PDF. Each slow service call
 * runs through RunAwayFromWindow on a worker thread behind a progress box. A cancel or failure
 * before painting returns an outcome marked cancelled, and a failed painting returns without
 * sending a job.
 */
#include "widgets/printing/printrun.h"

#include "render/printtarget.h"
#include "render/queuetarget.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/printing/programprinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QThread>

#include <optional>

namespace {

// The question when the queue lacks the chosen paper: never shrink the gage
// onto another one, but offer the closest, laid out again.
QString missingPaperQuestion(const PrintQueue &queue, const Paper &wanted, const QueuePaper &closest)
{
    return QStringLiteral("The printer %1 has no %2 paper, and a gage printed on another paper than it is "
                          "laid out for would not be at true scale.\n\nIts papers: %3.\n\n"
                          "Print on %4 instead (the pages are laid out again for it)?")
        .arg(queue.name, PaperCaption(wanted), PaperCaptions(queue), closest.caption);
}

std::optional<QueuePaper> paperToPrintOn(QWidget *parent, const ProgramPrinter &printer, const PrintQueue &queue)
{
    // A paper that matches the layout's size is used without a question.
    if (std::optional<QueuePaper> paper = MatchingPaper(queue, printer.paper().sizeMm))
        return paper;
    const std::optional<QueuePaper> closest = ClosestPaper(queue, printer.paper().sizeMm);
    if (!closest) {
        Dialogs().message(parent, AppTitle,
                          QStringLiteral("The printer %1 names no paper it can print on, so nothing is sent to it.")
                              .arg(queue.name),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        return std::nullopt;
    }
    // Cancel is the default answer, so Enter alone never prints on a different paper.
    if (Dialogs().message(parent, AppTitle, missingPaperQuestion(queue, printer.paper(), *closest),
                          UserDialogs::Buttons::OkCancel, UserDialogs::Icon::Question, UserDialogs::Answer::Cancel)
        != UserDialogs::Answer::Ok)
        return std::nullopt;
    return closest;
}

PrintRunOutcome printToFile(QWidget *parent, ProgramPrinter &printer, const PrintRequest &request,
                            const std::function<PrintPainting(PrintTarget &)> &paint)
{
    PrintRunOutcome outcome;
    outcome.toFile = true;
    QString suggested = request.suggestedPath;
    // Without a suggested path, the file is offered in the home folder, named from the title plus
    // ".pdf".
    if (suggested.isEmpty())
        suggested = QDir::home().filePath(request.title + QStringLiteral(".pdf"));
    const QFileInfo info(suggested);
    // AskSaveFileName adds ".pdf" to a name typed without an extension and asks before replacing
    // an existing file.
    const QString path = AskSaveFileName(parent, QStringLiteral("Print to PDF File"), info.path(), info.fileName(),
                                         QStringLiteral("PDF Files (*.pdf);;All Files (*)"), true);
    if (path.isEmpty()) {
        // A cancelled dialog is marked the same way as the stopped outcome in RunPrint: cancelled,
        // with a failure status.
        outcome.painted.cancelled = true;
        outcome.painted.status = Status::failure(QStringLiteral("Printing was cancelled."));
        return outcome;
    }
    outcome.filePath = path;
    PdfFileTarget target(path, FilePageLayout(printer.paper()));
    outcome.painted = paint(target);
    return outcome;
}

QString jobTitle(const PrintRequest &request)
{
    return request.title.isEmpty() ? QStringLiteral("Rheomark") : request.title;
}

void tellJobEnd(QWidget *parent, const JobOutcome &job)
{
    // Silent only when both the end and the fault say Cancelled; any other cancelled end is still
    // told, with a warning icon.
    if (job.end == JobEnd::Cancelled && job.fault == ServiceFault::Cancelled)
        return;  // the user's own Cancel needs no answer
    const bool fine = job.end == JobEnd::Printed || job.end == JobEnd::Accepted;
    Dialogs().message(parent, AppTitle, job.message, UserDialogs::Buttons::Ok,
                      fine ? UserDialogs::Icon::Information : UserDialogs::Icon::Warning);
}

} // namespace

void RunAwayFromWindow(QWidget *parent, const QString &label, std::atomic<bool> &cancel,
                       const std::function<void(const std::function<void(const QString &)> &)> &work)
{
    // The mutex guards pending and labelChanged between the worker and this thread. These locals
    // outlive the thread because the loop returns only once the wait succeeds.
    QMutex mutex;
    QString pending;
    bool labelChanged = false;
    const auto setLabel = [&](const QString &text) {
        const QMutexLocker lock(&mutex);
        pending = text;
        labelChanged = true;
    };
    std::unique_ptr<QThread> thread(QThread::create([&] { work(setLabel); }));
    const std::unique_ptr<UserDialogs::Progress> progress = Dialogs().progress(parent, AppTitle, label);
    thread->start();
    // The progress box is polled every 30 ms. step(0, 0) stands for work of unknown length, and a
    // false answer only sets cancel, which the work itself must heed; the loop still waits until
    // the thread ends.
    while (!thread->wait(QDeadlineTimer(30))) {
        {
            const QMutexLocker lock(&mutex);
            if (labelChanged) {
                // The box shows the starting label with the latest text from the worker on a
                // second line; when the text changes several times between polls, only the last
                // change shows.
                progress->setLabel(label + QStringLiteral("\n") + pending);
                labelChanged = false;
            }
        }
        if (!progress->step(0, 0))
            cancel = true;
        // Timers and repaints go on behind the box, whatever box it is.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

std::optional<PrintQueue> AskQueue(QWidget *parent, const QString &queue)
{
    std::atomic<bool> cancel{false};
    QueueDetails details;
    RunAwayFromWindow(parent, QStringLiteral("Asking the printer %1 for its papers...").arg(queue), cancel,
                      [&](const auto &) { details = PrintService(&cancel).queue(queue); });
    // Fault None gives the queue, a cancel stays silent, and any other fault is told before
    // nothing is returned.
    if (details.fault == ServiceFault::None)
        return details.queue;
    if (details.fault != ServiceFault::Cancelled)
        Dialogs().message(parent, AppTitle, details.message, UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
    return std::nullopt;
}

PrintRunOutcome RunPrint(QWidget *parent, ProgramPrinter &printer, const PrintRequest &request,
                         const std::function<PrintPainting(PrintTarget &)> &paint)
{
    if (printer.printsToFile())
        return printToFile(parent, printer, request, paint);

    PrintRunOutcome outcome;
    const auto stopped = [&outcome] {
        outcome.painted.cancelled = true;
        outcome.painted.status = Status::failure(QStringLiteral("Printing was cancelled."));
        return outcome;
    };
    // The queue is asked afresh: its papers and margins may have changed, or
    // it may be gone.
    const std::optional<PrintQueue> queue = AskQueue(parent, printer.queue());
    if (!queue)
        return stopped();
    // The fresh details are stored on the printer before the paper is matched against them.
    printer.setQueueDetails(*queue);
    const std::optional<QueuePaper> paper = paperToPrintOn(parent, printer, *queue);
    if (!paper)
        return stopped();

    QueueTarget target(queue->name, *paper, printer.landscape());
    outcome.painted = paint(target);
    // A false status means the painting failed, so no job is sent.
    if (!outcome.painted.status)
        return outcome;

    JobRequest job;
    job.queue = queue->name;
    job.title = jobTitle(request);
    job.what = request.what;
    job.pdfPath = target.documentPath();
    job.media = paper->media;
    // The submission has its own cancel flag, separate from the one used when the queue was asked.
    std::atomic<bool> cancel{false};
    JobOutcome ended;
    RunAwayFromWindow(parent, QStringLiteral("Sending %1 to %2...").arg(request.what, queue->name), cancel,
                      [&](const auto &setLabel) { ended = PrintService(&cancel).submit(job, setLabel); });
    tellJobEnd(parent, ended);
    // The job outcome is kept even when tellJobEnd stayed silent.
    outcome.job = ended;
    return outcome;
}
