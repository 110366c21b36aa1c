#include "widgets/shell/mainwindow.h"

#include "core/appsettings.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/printing/printerlisting.h"

#include <QCoreApplication>

// The program's printer: a queue of the print service or a PDF file, chosen
// with Change Printer from the queues the service listed last.

namespace {

// How long Change Printer waits for a listing under way: a service that
// answers does so well within it; one that does not is not waited for.
constexpr int ListingWaitMs = 1000;

// The calibration last used with the printer comes back with it.
void restoreCalibration(const QString &printer)
{
    if (const std::optional<int> slot = LinkedPrinterCal(AppSettings.PrinterCalLinks, printer)) {
        AppSettings.PrinterChoice = qint16(*slot);
        AppSettings.PrinterScaleRatio = AppSettings.PrinterCalRatios.at(size_t(*slot));
    }
}

} // namespace

QString MainWindow::PdfPrinterName()
{
    return ProgramPrinter::PdfFileName();
}

void MainWindow::startPrinterListing()
{
    m_printerListing = new PrinterListing(this);
    connect(m_printerListing, &PrinterListing::listed, this, &MainWindow::printersListed);
    m_printerListing->refresh();
}

void MainWindow::printersListed()
{
    const QueueListing &listing = m_printerListing->listing();
    if (!m_printerSelected && m_printer.printsToFile()) {
        const QString queue = m_printerListing->defaultQueue();
        if (!queue.isEmpty()) {
            m_printer.choose(queue);
            restoreCalibration(queue);
        }
    }
    bool known = false;
    for (const PrintQueue &queue : listing.queues) {
        if (queue.name == m_printer.queue()) {
            known = m_printer.queueDetails().has_value();
            m_printer.setQueueDetails(queue);
        }
    }
    if (!known) {
        for (GageWindow *window : gageWindows())
            window->printerChanged();
    }
}

void MainWindow::selectPrinter(const QString &name)
{
    m_printerSelected = true;
    m_printer.choose(name);
    restoreCalibration(m_printer.printerName());
    for (const PrintQueue &queue : m_printerListing->listing().queues) {
        if (queue.name == m_printer.queue())
            m_printer.setQueueDetails(queue);
    }
    for (GageWindow *window : gageWindows())
        window->printerChanged();
}

QString MainWindow::printerCaption() const
{
    const QString name = m_printer.printerName();
    if (!m_printer.printsToFile() && m_printerListing->answered()
        && m_printerListing->listing().fault == ServiceFault::None && !m_printerListing->has(name))
        return QStringLiteral("%1 (not found)").arg(name);
    return name;
}

void MainWindow::ChangePrinter()
{
    // The choice is the program's printer; the system's default stays. The
    // queues are asked for afresh, so that one removed since is not offered
    // (nor kept) as if it were there. A service that answered before is given
    // a moment to answer again; one that did not is not waited for.
    const bool answeredWell = !m_printerListing->answered() || m_printerListing->listing().fault == ServiceFault::None;
    m_printerListing->refresh();
    if (answeredWell)
        m_printerListing->waitFor(ListingWaitMs);
    const QueueListing &listing = m_printerListing->listing();
    QStringList printers;
    for (const PrintQueue &queue : listing.queues)
        printers.append(queue.name);
    printers.append(PdfPrinterName());

    QString current = m_printer.printerName();
    if (!m_printer.printsToFile() && m_printerListing->answered() && !printers.contains(current)) {
        const QString why = listing.fault == ServiceFault::None
                                ? QStringLiteral("The printer %1 is no longer on this system.").arg(current)
                                : listing.message;
        Dialogs().message(this, AppTitle, why, UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        current = PdfPrinterName();
    } else if (listing.fault != ServiceFault::None && listing.fault != ServiceFault::Cancelled) {
        Dialogs().message(this, AppTitle, listing.message, UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
    }
    const std::optional<QString> chosen = Dialogs().choosePrinter(this, printers, current);
    // Asked again in the background, so that the next opening is up to date.
    m_printerListing->refresh();
    if (!chosen)
        return;
    selectPrinter(*chosen);
    QCoreApplication::processEvents();
}
