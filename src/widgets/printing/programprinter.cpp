/*
 * Keeps the chosen printer as a queue name, where an empty name means a PDF file, together with
 * the chosen paper and whatever the service said of that queue. pageLayout and printableSizeMm use
 * the queue's own matching paper when it is known; otherwise they fall back to the file layout
 * with FileMarginMm on every side.
 */
#include "widgets/printing/programprinter.h"

#include "render/queuetarget.h"
#include "widgets/calibration/paperchoice.h"

QString ProgramPrinter::PdfFileName()
{
    return QStringLiteral("PDF file");
}

Paper ProgramPrinter::defaultPaper()
{
    return LocalePaper();
}

QString ProgramPrinter::printerName() const
{
    return printsToFile() ? PdfFileName() : m_queue;
}

void ProgramPrinter::choose(const QString &queue)
{
    if (queue == m_queue)
        return;
    // Choosing the PDF file name stores an empty queue, which printsToFile reads as a file; the
    // old queue's details are dropped so its margins stop applying.
    m_queue = queue == PdfFileName() ? QString() : queue;
    m_details.reset();
}

void ProgramPrinter::setQueueDetails(const PrintQueue &queue)
{
    // Details for a queue other than the chosen one, such as a late answer, are ignored.
    if (queue.name == m_queue)
        m_details = queue;
}

std::optional<QueuePaper> ProgramPrinter::queuePaper() const
{
    if (printsToFile() || !m_details)
        return std::nullopt;
    return MatchingPaper(*m_details, m_paper.sizeMm);
}

QPageLayout ProgramPrinter::pageLayout() const
{
    if (const std::optional<QueuePaper> paper = queuePaper())
        return QueueTarget::PageLayout(*paper, m_paper.landscape);
    return FilePageLayout(m_paper);
}

QSizeF ProgramPrinter::printableSizeMm() const
{
    if (const std::optional<QueuePaper> paper = queuePaper())
        return QueueTarget::PrintableSizeMm(*paper, m_paper.landscape);
    return FilePageLayout(m_paper).paintRect(QPageLayout::Millimeter).size();
}

QPageLayout FilePageLayout(const Paper &paper)
{
    const double m = ProgramPrinter::FileMarginMm;
    return QPageLayout(PageSizeOf(paper), OrientationOf(paper), QMarginsF(m, m, m, m), QPageLayout::Millimeter);
}
