#pragma once

#include "core/paper.h"
#include "render/printservice.h"

#include <QPageLayout>
#include <QString>

#include <optional>

// The program's printer: a queue of the print service, or a PDF file (which
// asks for its name when a print starts), with the paper chosen in Printer
// Setup. Its page layout is what every plan is made for: the preview, the
// gage, the report and the calibration test page. A queue's page keeps the
// margins the queue itself gives for the paper; a PDF file, and a queue not
// yet asked, the one margin that rheomark-cli's files have too.
class ProgramPrinter
{
public:
    // The name "Change Printer" lists for printing to a file.
    static QString PdfFileName();
    // The margin of PDF files on every side, millimetres.
    static constexpr double FileMarginMm = 6.35;

    bool printsToFile() const { return m_queue.isEmpty(); }
    // The queue's name, or "PDF file".
    QString printerName() const;
    QString queue() const { return m_queue; }

    // Another printer: the paper stays, the margins of the one before go.
    void choose(const QString &queue);
    // What the service said of the queue: its papers and their margins.
    void setQueueDetails(const PrintQueue &queue);
    const std::optional<PrintQueue> &queueDetails() const { return m_details; }
    // The queue's paper that is the chosen one, when the queue is known and
    // has it.
    std::optional<QueuePaper> queuePaper() const;

    Paper paper() const { return m_paper; }
    void setPaper(const Paper &paper) { m_paper = paper; }
    void setLandscape(bool landscape) { m_paper.landscape = landscape; }
    bool landscape() const { return m_paper.landscape; }

    // The page every plan is made for, and its printable size (for a queue,
    // from the queue's own paper: Qt rounds a paper to its nearest standard).
    QPageLayout pageLayout() const;
    QSizeF printableSizeMm() const;

private:
    QString m_queue;
    Paper m_paper = defaultPaper();
    std::optional<PrintQueue> m_details;

    static Paper defaultPaper();
};

// The page layout of a PDF file of the program: the paper less FileMarginMm.
QPageLayout FilePageLayout(const Paper &paper);
