#pragma once

#include "render/printservice.h"
#include "render/printtarget.h"

#include <QPageLayout>
#include <QTemporaryDir>

#include <memory>

// A queue of the print service as a print target: the pages are painted into
// a PDF document of the queue's own paper, less the margins the printer
// cannot print in, kept in a private temporary folder until the target goes.
// Ending the document finishes the file; PrintService::submit sends it, away
// from the window's thread when there is a window.
class QueueTarget : public PrintTarget
{
public:
    QueueTarget(const QString &queue, const QueuePaper &paper, bool landscape, int dotsPerInch = 1200);
    ~QueueTarget() override;

    // The page as laid out: the paper turned as asked, with the queue's margins.
    static QPageLayout PageLayout(const QueuePaper &paper, bool landscape);
    // The printable size of that page, from the queue's own paper.
    static QSizeF PrintableSizeMm(const QueuePaper &paper, bool landscape);

    QString deviceName() const override { return m_queue; }
    QSizeF printableSizeMm() const override;
    void setLandscape(bool landscape) override;
    Status beginDocument(const QString &title) override;
    Status newPage() override;
    Status endDocument() override;
    void abortDocument() override;
    QPainter &painter() override;
    QPaintDevice *device() override;
    QRectF printableAreaDevice() const override;
    double dotsPerMm() const override { return m_dpi / 25.4; }

    // The finished document, after endDocument succeeded.
    QString documentPath() const;
    const QueuePaper &paper() const { return m_paper; }

private:
    void moveToPrintableArea();

    QString m_queue;
    QueuePaper m_paper;
    QPageLayout m_layout;
    int m_dpi;
    QTemporaryDir m_folder;
    std::unique_ptr<PdfFileTarget> m_file;
};
