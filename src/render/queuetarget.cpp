#include "render/queuetarget.h"

#include <QDir>
#include <QPageSize>

namespace {

QString documentIn(const QTemporaryDir &folder)
{
    return QDir(folder.path()).filePath(QStringLiteral("document.pdf"));
}

} // namespace

QueueTarget::QueueTarget(const QString &queue, const QueuePaper &paper, bool landscape, int dotsPerInch)
    : m_queue(queue), m_paper(paper), m_layout(PageLayout(paper, landscape)), m_dpi(dotsPerInch)
{
}

QueueTarget::~QueueTarget()
{
    abortDocument();
}

QPageLayout QueueTarget::PageLayout(const QueuePaper &paper, bool landscape)
{
    const QPageSize size(paper.sizeMm, QPageSize::Millimeter, paper.caption, QPageSize::ExactMatch);
    QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       PageMarginsMm(paper, landscape), QPageLayout::Millimeter);
    return layout;
}

// From the queue's own paper, not the layout's: Qt takes a size whose
// points match a standard paper's for that paper (the service's A4, 595 x 842
// pt, is 209.9 x 297.04 mm; Qt's is 210 x 297), which would reach 0.1 mm into
// the margin the printer cannot print in.
QSizeF QueueTarget::PrintableSizeMm(const QueuePaper &paper, bool landscape)
{
    const QSizeF sheet = landscape ? paper.sizeMm.transposed() : paper.sizeMm;
    const QMarginsF m = PageMarginsMm(paper, landscape);
    return QSizeF(sheet.width() - m.left() - m.right(), sheet.height() - m.top() - m.bottom());
}

QSizeF QueueTarget::printableSizeMm() const
{
    return PrintableSizeMm(m_paper, m_layout.orientation() == QPageLayout::Landscape);
}

void QueueTarget::setLandscape(bool landscape)
{
    m_layout = PageLayout(m_paper, landscape);
}

Status QueueTarget::beginDocument(const QString &title)
{
    abortDocument();
    if (!m_folder.isValid())
        return Status::failure(QStringLiteral("The document for %1 cannot be written: no temporary folder (%2).")
                                   .arg(m_queue, m_folder.errorString()));
    // The page is written without margins and the painter moved to the
    // printable area here: Qt rounds a layout's margins to whole points (a
    // label printer's 1.5 mm would become 1.41 mm, into what it cannot print).
    QPageLayout fullPage = m_layout;
    fullPage.setMinimumMargins(QMarginsF());
    fullPage.setMargins(QMarginsF());
    m_file = std::make_unique<PdfFileTarget>(documentIn(m_folder), fullPage, m_dpi);
    Status begun = m_file->beginDocument(title);
    if (!begun) {
        m_file.reset();
        return begun;
    }
    moveToPrintableArea();
    return begun;
}

void QueueTarget::moveToPrintableArea()
{
    const QMarginsF margins = PageMarginsMm(m_paper, m_layout.orientation() == QPageLayout::Landscape);
    m_file->painter().resetTransform();
    m_file->painter().translate(margins.left() * dotsPerMm(), margins.top() * dotsPerMm());
}

Status QueueTarget::newPage()
{
    if (!m_file)
        return Status::failure(QStringLiteral("The document for %1 was not started.").arg(m_queue));
    Status started = m_file->newPage();
    if (started)
        moveToPrintableArea();
    return started;
}

Status QueueTarget::endDocument()
{
    if (!m_file)
        return Status::failure(QStringLiteral("The document for %1 was not started.").arg(m_queue));
    Status ended = m_file->endDocument();
    m_file.reset();
    return ended;
}

void QueueTarget::abortDocument()
{
    if (m_file) {
        m_file->abortDocument();
        m_file.reset();
    }
}

QPainter &QueueTarget::painter()
{
    static QPainter idle;
    return m_file ? m_file->painter() : idle;
}

QPaintDevice *QueueTarget::device()
{
    return m_file ? m_file->device() : nullptr;
}

QRectF QueueTarget::printableAreaDevice() const
{
    const QSizeF size = printableSizeMm();
    return QRectF(0, 0, size.width() * dotsPerMm(), size.height() * dotsPerMm());
}

QString QueueTarget::documentPath() const
{
    return documentIn(m_folder);
}
