#pragma once

#include "core/status.h"
#include "render/printservice.h"

#include <QString>

#include <atomic>
#include <functional>

class PrintTarget;
class ProgramPrinter;
class QWidget;

// One print on the program's printer, whatever it is: a PDF file asks for its
// name and is written; a queue is asked for its papers, the document is laid
// out on the queue's own paper and printable area, painted, sent and followed
// to its end. Every talk with the print service runs away from the window's
// thread behind a progress box whose Cancel stops it.

struct PrintPainting
{
    Status status;
    bool cancelled = false;  // the user stopped it, or it was told already
};

struct PrintRequest
{
    QString title;          // the document's name in the queue or the PDF
    QString what;           // what is printed, for sentences: "the wall gage"
    QString suggestedPath;  // the PDF file offered first
};

// How the print ended: painted is what paint gave; the job's own ending and
// every fault of the service have been told to the user already.
struct PrintRunOutcome
{
    PrintPainting painted;
    bool toFile = false;
    QString filePath;       // the PDF written, when printing to a file
    std::optional<JobOutcome> job;
};

PrintRunOutcome RunPrint(QWidget *parent, ProgramPrinter &printer, const PrintRequest &request,
                         const std::function<PrintPainting(PrintTarget &)> &paint);

// Runs work on a thread of its own while the window keeps answering behind a
// progress box (shown once it takes a while); Cancel sets cancel, which the
// work is expected to heed. label is shown in the box; work may change it
// through setLabel, from its thread.
void RunAwayFromWindow(QWidget *parent, const QString &label, std::atomic<bool> &cancel,
                       const std::function<void(const std::function<void(const QString &)> &setLabel)> &work);

// The queue's details asked for away from the window; a fault is told to the
// user and gives nothing.
std::optional<PrintQueue> AskQueue(QWidget *parent, const QString &queue);
