#pragma once

#include "core/status.h"

#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// The system's print service (CUPS), spoken to directly through libcups: the
// queues it has, the papers of each with their printable areas, and jobs sent
// to a queue and followed until they end. Every call blocks until the service
// answers or gives up, so the window makes them away from its own thread; a
// service that does not answer within AnswerSeconds() is reported as such
// rather than waited for.

// A paper a queue has: its media name as the service knows it
// ("iso_a4_210x297mm"), a caption for people ("A4", "4 × 6 in"), its size as
// fed (portrait) and the margins the printer cannot print in.
struct QueuePaper
{
    QString media;
    QString caption;
    QSizeF sizeMm;
    QMarginsF marginsMm;  // left, top, right, bottom of the portrait sheet
};

struct PrintQueue
{
    QString name;
    bool isDefault = false;
    bool accepting = true;
    bool paused = false;
    QString description;     // what the service says the queue is, may be empty
    QList<QueuePaper> papers;
    QString defaultMedia;    // among papers, empty when the queue names none
};

// How a talk with the service ended, beyond success.
enum class ServiceFault {
    None,
    NotRunning,   // nothing answers where the service should be
    NoAnswer,     // it took the connection but did not answer in time
    NoSuchQueue,  // the queue named is not there (any more)
    Cancelled,    // the user stopped the wait
    Failed,       // the service answered with an error
};

struct QueueListing
{
    ServiceFault fault = ServiceFault::None;
    QString message;  // why, for people; empty when all went well
    QList<PrintQueue> queues;
};

struct QueueDetails
{
    ServiceFault fault = ServiceFault::None;
    QString message;
    PrintQueue queue;
};

// How a print job ended, as the user is told.
enum class JobEnd {
    Printed,    // completed
    Accepted,   // taken by the service, not followed further (asked not to wait)
    Held,       // waits on a paused printer
    Refused,    // the queue would not take it
    Aborted,    // the printer or the service gave up on it
    Cancelled,  // cancelled, by the user or on the service
    NoService,  // not running, not answering or no such queue: nothing sent
};

struct JobOutcome
{
    JobEnd end = JobEnd::Refused;
    ServiceFault fault = ServiceFault::None;
    int jobId = 0;
    QString message;  // the sentence the user reads
    bool ok() const { return end == JobEnd::Printed || end == JobEnd::Accepted || end == JobEnd::Held; }
};

// What a job is, for submit().
struct JobRequest
{
    QString queue;
    QString title;        // the job's name in the queue
    QString what;         // what is printed, for the user's sentence: "the wall gage"
    QString pdfPath;      // the finished document
    QString media;        // one of the queue's papers
    bool wait = true;     // follow the job to its end
};

// Who reads the service's sentences: their advice names the window's
// dialogs or the command line's options.
enum class ServiceAdvice { Window, CommandLine };

class PrintService
{
public:
    // The advice the sentences give; the window's unless the command line says.
    static void SetAdvice(ServiceAdvice advice);

    // How long the service may take to answer one request.
    static double AnswerSeconds();
    // For tests of a service that does not answer: a shorter wait.
    static void SetAnswerSeconds(double seconds);

    // cancel, when given, is polled while waiting; setting it gives up the
    // talk (a job already created is cancelled on the service).
    explicit PrintService(const std::atomic<bool> *cancel = nullptr) : m_cancel(cancel) {}

    // The queues, the default marked; with papers when asked (one more request
    // per queue).
    QueueListing queues(bool withPapers) const;
    // One queue with its papers.
    QueueDetails queue(const QString &name) const;

    // Sends the document and, when asked, follows the job until it ends;
    // progress hears a short state text ("processing, job 12") as it changes.
    JobOutcome submit(const JobRequest &request,
                      const std::function<void(const QString &)> &progress = {}) const;

    // The sentence for a fault of the service (not running, no answer, no
    // such queue); empty for None.
    static QString FaultText(ServiceFault fault, const QString &queue, const QString &detail = QString());

private:
    const std::atomic<bool> *m_cancel;
};

// The paper of the queue that has this size as fed (either way round) within
// a millimetre; nothing when the queue has no such paper.
std::optional<QueuePaper> MatchingPaper(const PrintQueue &queue, const QSizeF &sizeMm);
// The queue's paper closest in size to sizeMm; nothing when it has none.
std::optional<QueuePaper> ClosestPaper(const PrintQueue &queue, const QSizeF &sizeMm);
// "A4, Letter, 4 × 6 in": the queue's papers for a sentence.
QString PaperCaptions(const PrintQueue &queue);
// The margins of a paper turned to the page as printed: in landscape each side
// takes the larger margin of the two edges it may come to, so nothing falls
// outside the printable area whichever way the printer turns the sheet.
QMarginsF PageMarginsMm(const QueuePaper &paper, bool landscape);
