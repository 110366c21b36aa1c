/*
 * Adapts a QPrinter to the PrintTarget calls. On a system printer, one QPainter is held open on
 * the printer for each document. When printing to a file, beginDocument asks for a path and
 * creates a PdfFileTarget in m_file, and every later call for that document is handed to it. Each
 * call checks m_file first, so its presence decides which way the document goes; beginDocument and
 * the destructor abort any document still open.
 */
#include "widgets/qprintertarget.h"

#include "widgets/userdialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

QPrinterTarget::QPrinterTarget(QPrinter &printer, QWidget *dialogParent)
    : m_printer(printer), m_parent(dialogParent)
{
}

QPrinterTarget::~QPrinterTarget()
{
    abortDocument();
}

bool QPrinterTarget::printsToFile() const
{
    return m_printer.outputFormat() == QPrinter::PdfFormat || m_printer.printerName().isEmpty();
}

QString QPrinterTarget::deviceName() const
{
    return printsToFile() ? QStringLiteral("PDF file") : m_printer.printerName();
}

QSizeF QPrinterTarget::printableSizeMm() const
{
    return m_printer.pageLayout().paintRect(QPageLayout::Millimeter).size();
}

Status QPrinterTarget::beginDocument(const QString &title)
{
    // Any earlier unfinished document is dropped first, so a second begin never leaves two open.
    abortDocument();
    m_cancelled = false;
    if (printsToFile()) {
        QString suggested = m_suggestedPath;
        // Without a suggested path, a title "Gage" offers Gage.pdf in the home folder.
        if (suggested.isEmpty())
            suggested = QDir::home().filePath(title + QStringLiteral(".pdf"));
        const QFileInfo info(suggested);
        const QString path = AskSaveFileName(m_parent, QStringLiteral("Print to PDF File"), info.path(),
                                             info.fileName(), QStringLiteral("PDF Files (*.pdf);;All Files (*)"),
                                             true);
        if (path.isEmpty()) {
            // An empty path means the dialog was cancelled; cancelled() lets the caller tell this
            // apart from a real failure.
            m_cancelled = true;
            return Status::failure(QStringLiteral("Printing was cancelled."));
        }
        m_filePath = path;
        m_file = std::make_unique<PdfFileTarget>(path, m_printer.pageLayout(), m_printer.resolution());
        Status begun = m_file->beginDocument(title);
        // A failed start leaves no m_file, so a later newPage or endDocument finds no active
        // painter and reports failure.
        if (!begun)
            m_file.reset();
        return begun;
    }

    m_printer.setDocName(title);
    // A failed begin and an error state both count as failure, and a painter left active is ended
    // so no half-started document stays open.
    if (!m_painter.begin(&m_printer) || m_printer.printerState() == QPrinter::Error) {
        if (m_painter.isActive())
            m_painter.end();
        return Status::failure(QStringLiteral("The printer %1 cannot start the document.").arg(m_printer.printerName()));
    }
    return Status::success();
}

Status QPrinterTarget::newPage()
{
    if (m_file)
        return m_file->newPage();
    if (!m_painter.isActive() || !m_printer.newPage() || m_printer.printerState() == QPrinter::Error)
        return Status::failure(QStringLiteral("The printer %1 cannot start a new page.").arg(m_printer.printerName()));
    return Status::success();
}

Status QPrinterTarget::endDocument()
{
    if (m_file) {
        Status ended = m_file->endDocument();
        // The file target is dropped whatever endDocument reports, so the next document starts
        // afresh.
        m_file.reset();
        return ended;
    }
    if (!m_painter.isActive())
        return Status::failure(QStringLiteral("The printer %1 has no document to end.").arg(m_printer.printerName()));
    const bool ended = m_painter.end();
    if (!ended || m_printer.printerState() == QPrinter::Error)
        return Status::failure(QStringLiteral("The printer %1 could not print the document.").arg(m_printer.printerName()));
    return Status::success();
}

void QPrinterTarget::abortDocument()
{
    if (m_file) {
        m_file->abortDocument();
        m_file.reset();
    }
    if (m_painter.isActive()) {
        // The job is aborted before the painter ends, so ending it does not finish the print.
        m_printer.abort();
        m_painter.end();
    }
}

QPainter &QPrinterTarget::painter()
{
    return m_file ? m_file->painter() : m_painter;
}

QPaintDevice *QPrinterTarget::device()
{
    return m_file ? m_file->device() : &m_printer;
}

QRectF QPrinterTarget::printableAreaDevice() const
{
    if (m_file)
        return m_file->printableAreaDevice();
    // The painter of a printer starts at the top-left of the printable area.
    const QSizeF size = printableSizeMm();
    // At 600 dpi (about 23.62 dots per mm), a 200 mm wide printable area is about 4724 dots wide.
    return QRectF(0, 0, size.width() * dotsPerMm(), size.height() * dotsPerMm());
}

double QPrinterTarget::dotsPerMm() const
{
    return m_file ? m_file->dotsPerMm() : m_printer.resolution() / 25.4;
}
