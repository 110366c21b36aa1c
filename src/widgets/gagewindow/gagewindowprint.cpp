#include "widgets/gagewindow/gagewindow_p.h"

#include "core/appsettings.h"
#include "core/gagfile.h"
#include "core/paths.h"
#include "core/ratingcsv.h"
#include "core/ratingreport.h"
#include "render/printedgage.h"
#include "render/printtarget.h"
#include "render/printwarnings.h"
#include "render/reportprinter.h"
#include "widgets/calibration/paperchoice.h"
#include "widgets/calibration/printercalibration.h"
#include "widgets/calibration/printersetup.h"
#include "widgets/calibration/screencalibration.h"
#include "widgets/dialogs/overwriteform.h"
#include "widgets/gagewindow/gagewindowhost.h"
#include "widgets/parts/formscaling.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/printing/printrun.h"
#include "widgets/printing/programprinter.h"
#include "widgets/shell/mainwindow.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPushButton>
#include <QTabWidget>

// The buttons below the tabs of the gage window: printing the wall gage or the
// rating table report, the report into a text file, the printer setup and the
// printer and screen calibrations.

using namespace GageWindowParts;

void GageWindow::Private::setupButtons()
{
    // The buttons below the tabs: each tab shows its own set, the first one
    // from the start. The window's layout puts them in a row.
    cmdPrintSetup = button(QStringLiteral("Prin&ter Setup"), "CmdPrintSetup", q);
    cmdCalibratePrinter = button(QStringLiteral("Cal&ibrate Printer"), "CmdCalibratePrinter", q);
    cmdCalibrateScreen =
        button(QStringLiteral("Calibrate On-&Screen Text Size"), "CmdCalibrateScreen", q);
    cmdPrintToDisk = button(QStringLiteral("Print to &Disk"), "CmdPrintToDisk", q);
    cmdExportTable = button(QStringLiteral("E&xport Rating Table..."), "CmdExportTable", q);
    cmdPrint = button(QStringLiteral("&Print"), "CmdPrint", q);
    cmdClose = button(QStringLiteral("&Close"), "CmdClose", q);
    for (QPushButton *b : {cmdPrintSetup, cmdCalibratePrinter, cmdCalibrateScreen, cmdPrintToDisk,
                           cmdExportTable, cmdPrint}) {
        b->setEnabled(false);
        b->hide();
    }
    connect(cmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
    connect(cmdPrintSetup, &QPushButton::clicked, this, [this] { CmdPrintSetup_Click(); });
    connect(cmdCalibrateScreen, &QPushButton::clicked, this, [this] { CmdCalibrateScreen_Click(); });
    connect(cmdCalibratePrinter, &QPushButton::clicked, this, [this] {
        // The preview does not depend on the printer's scale: no redraw.
        if (MainWindow *main = mainWindow()) {
            PrnCalForm form(MainWindowPrinterHooks(*main), q);
            form.exec();
        }
    });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { CmdPrint_Click(); });
    connect(cmdPrintToDisk, &QPushButton::clicked, this, [this] { CmdPrintToDisk_Click(); });
    connect(cmdExportTable, &QPushButton::clicked, this, [this] { CmdExportTable_Click(); });
}

void GageWindow::Private::CmdPrintSetup_Click()
{
    if (MainWindow *main = mainWindow()) {
        PrnSetupForm form(MainWindowPrinterSetupHooks(*main), main->settingsStore(), q);
        form.exec();
    }
    previewCurrent = false;
    refreshAndReport();
}

// The preview sizes its labels by the screen factor: redraw only when the
// calibration changed it.
void GageWindow::Private::CmdCalibrateScreen_Click()
{
    MainWindow *main = mainWindow();
    if (!main)
        return;
    const qint16 before = AppSettings.TextSizeFactor;
    {
        CalibrateForm form(main->settingsStore(), q);
        form.exec();
    }
    if (AppSettings.TextSizeFactor == before)
        return;
    QCoreApplication::processEvents();
    previewCurrent = false;
    refreshAndReport();
}

// The plot tab prints the wall gage, the rating table tab the report.
void GageWindow::Private::CmdPrint_Click()
{
    if (tabs->currentIndex() == 0)
        printReport();
    else
        printGage();
}

// Prints the wall gage at true scale on the program's printer.
void GageWindow::Private::printGage()
{
    letEventsRun();

    GagePrintSettings settings = GagePrintSettingsFromApp();
    settings.name = q->caption();  // for a gage saved nowhere yet
    PrintRequest request;
    request.title = GageName(design.Filename);
    request.what = QStringLiteral("the wall gage");
    request.suggestedPath = QDir(gageFolder()).filePath(GageName(design.Filename) + QStringLiteral(".pdf"));

    // The checks are made for the page the gage is printed on: a queue's own
    // paper and printable area are known only once the queue is asked, a PDF
    // file's before its name is.
    const auto checked = [&](const QSizeF &printable) {
        // What would mislead or be hard to read is said before any paper is used.
        const PrintCheck check = CheckGagePrint(design, GageSlope(design), settings, printable);
        // A gage that cannot be printed at all is refused before anything is asked.
        if (!check.status) {
            GagePrintOutcome refused;
            refused.status = check.status;
            reportPrintOutcome(refused, false);
            return false;
        }
        if (!check.warnings.isEmpty()
            && Dialogs().message(q, AppTitle, PrintWarningsQuestion(check.warnings),
                                 UserDialogs::Buttons::PrintAnywayCancel, UserDialogs::Icon::Warning,
                                 UserDialogs::Answer::Cancel)
                   != UserDialogs::Answer::Ok)
            return false;
        // A gage that would take a pile of paper is asked about first.
        return check.size.pages <= PagesToConfirm
               || Dialogs().message(q, AppTitle, ManyPagesQuestion(check.size), UserDialogs::Buttons::YesNo,
                                    UserDialogs::Icon::Question, UserDialogs::Answer::No)
                      == UserDialogs::Answer::Yes;
    };
    const bool toFile = printer().printsToFile();
    if (toFile && !checked(FilePageLayout(printer().paper()).paintRect(QPageLayout::Millimeter).size()))
        return;
    const PrintRunOutcome outcome = RunPrint(q, printer(), request, [&](PrintTarget &target) -> PrintPainting {
        if (!toFile && !checked(target.printableSizeMm()))
            return {Status::failure(QString()), true};
        // The pages are painted with a progress box that can stop them; the
        // window keeps answering meanwhile.
        const std::unique_ptr<UserDialogs::Progress> progress =
            Dialogs().progress(q, AppTitle, QStringLiteral("Printing the wall gage..."));
        settings.progress = [&progress](int done, int pages) { return progress->step(done, pages); };
        const GagePrintOutcome painted = PrintGage(target, design, GageSlope(design), settings);
        return {painted.status, painted.cancelled};
    });
    // The queue's margins may differ from what the preview was laid out for.
    if (!toFile) {
        previewCurrent = false;
        refreshAndReport();
    }
    GagePrintOutcome result;
    result.status = outcome.painted.status;
    reportPrintOutcome(result, outcome.painted.cancelled);
}

// A failed print says why; a finished one what may mislead or be hard to read.
void GageWindow::Private::reportPrintOutcome(const GagePrintOutcome &outcome, bool cancelled)
{
    if (!outcome.status) {
        if (cancelled)
            return;
        const bool tooFewRows = outcome.status.message == CannotPrintGageText();
        Dialogs().message(q, AppTitle, outcome.status.message, UserDialogs::Buttons::Ok,
                          tooFewRows ? UserDialogs::Icon::None : UserDialogs::Icon::Warning);
        return;
    }
}

void GageWindow::printOnePiece()
{
    d->printOnePiece();
}

// The whole gage on one long page, as wide as the program's paper, to a PDF or
// SVG file: for a plotter, a roll printer or a plate maker.
void GageWindow::Private::printOnePiece()
{
    letEventsRun();
    if (design.rating.size() < 2) {
        Dialogs().message(q, AppTitle, CannotPrintGageText());
        return;
    }
    const QString folder = gageFolder();
    const QString path = AskSaveFileName(q, QStringLiteral("Print to One Long Page"), folder,
                                         GageName(design.Filename) + QStringLiteral(".pdf"),
                                         QStringLiteral("PDF Files (*.pdf);;SVG Files (*.svg)"), true);
    if (path.isEmpty())
        return;
    // As wide as the program's paper, with the margin of its PDF files.
    const double width = printer().paper().sheetMm().width();
    GagePrintSettings settings = GagePrintSettingsFromApp();
    settings.name = q->caption();
    GagePrintOutcome outcome;
    {
        WaitCursor wait;
        outcome = PrintGageOnePiece(path, design, GageSlope(design), settings, width > 0 ? width : 210,
                                    ProgramPrinter::FileMarginMm);
    }
    reportPrintOutcome(outcome, false);
}

// The rating table report on the program's printer, in the reports font.
void GageWindow::Private::printReport()
{
    letEventsRun();
    if (const Status available = ReportAvailable(design); !available) {
        Dialogs().message(q, AppTitle, available.message);
        return;
    }
    if (design.rating.size() > LongReportRows) {
        const UserDialogs::Answer answer =
            Dialogs().message(q, AppTitle, LongReportQuestion(), UserDialogs::Buttons::YesNo,
                              UserDialogs::Icon::Question, UserDialogs::Answer::No);
        if (answer != UserDialogs::Answer::Yes)
            return;
    }

    ProgramPrinter &device = printer();
    PrintRequest request;
    request.title = GageName(design.Filename);
    request.what = QStringLiteral("the rating table report");
    request.suggestedPath = QDir(gageFolder()).filePath(GageName(design.Filename) + QStringLiteral(".pdf"));

    const PrintRunOutcome outcome = RunPrint(q, device, request, [&](PrintTarget &target) -> PrintPainting {
        ReportPrintOptions options;
        options.fontFamily = AppSettings.ReportsFont;
        options.landscape = device.landscape();
        // A report too wide for portrait turns the page, and the printer's
        // paper keeps that orientation as before.
        options.setLandscape = [&device, &target](bool landscape) {
            device.setLandscape(landscape);
            target.setLandscape(landscape);
        };
        options.askLandscape = [this] {
            return Dialogs().message(q, AppTitle, LandscapeQuestion(), UserDialogs::Buttons::YesNo,
                                     UserDialogs::Icon::Question)
                   == UserDialogs::Answer::Yes;
        };
        WaitCursor wait;
        const ReportPrintOutcome printed = PrintRatingReport(target, design, QDateTime::currentDateTime(), options);
        return {printed.status, false};
    });
    // The orientation may have changed: the preview follows the printer's page.
    previewCurrent = false;
    if (!outcome.painted.status && !outcome.painted.cancelled)
        Dialogs().message(q, AppTitle, outcome.painted.status.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
}

// Writes the report into a text file of the user's choice.
void GageWindow::Private::CmdPrintToDisk_Click()
{
    if (tabs->currentIndex() != 0)
        return;
    // Without a table no file is chosen, created or emptied.
    if (const Status available = ReportAvailable(design); !available) {
        Dialogs().message(q, AppTitle, available.message);
        return;
    }
    QString path;
    bool append = false;
    if (!OpenReportFile(path, append))
        return;
    const Status written = WriteRatingReport(design, path, append, QDateTime::currentDateTime());
    if (!written)
        Dialogs().message(q, AppTitle,
                          QStringLiteral("The report cannot be written to ") + path
                              + QStringLiteral(" due to the following error:\n\n") + written.message,
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
}

// Writes the rating table as comma-separated values that Load reads back.
// The gage itself is not changed, so its unsaved flag stays as it was.
void GageWindow::Private::CmdExportTable_Click()
{
    if (tabs->currentIndex() != 0)
        return;
    if (const Status available = ReportAvailable(design); !available) {
        Dialogs().message(q, AppTitle, available.message);
        return;
    }
    const QString filename = QFileInfo(design.Filename).completeBaseName();
    const QString suggested = (filename.isEmpty() ? QStringLiteral("rating") : filename) + QStringLiteral(".csv");
    const QString chosen = AskSaveFileName(q, QStringLiteral("Export Rating Table"), host.lastDirectory(),
                                           suggested, QStringLiteral("CSV Files (*.csv);;All Files (*)"),
                                           true);
    if (chosen.isEmpty())
        return;
    host.setLastDirectory(FolderOfPath(chosen));
    const Status written = WriteRatingTableCsv(design, chosen);
    if (!written)
        Dialogs().message(q, AppTitle,
                          QStringLiteral("The rating table cannot be exported to %1:\n\n%2")
                              .arg(QDir::toNativeSeparators(chosen), written.message),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
}

// Asks for the report file; false when nothing is to be written. The file
// itself is written afterwards, whole, so that a failure leaves it as it was.
bool GageWindow::Private::OpenReportFile(QString &path, bool &append)
{
    // The gage's name up to its first full stop, even one in a folder name.
    const QString filename = design.Filename;
    const qsizetype stop = filename.indexOf(QLatin1Char('.'));
    const QString suggested = (stop < 0 ? filename : filename.left(stop)) + QStringLiteral(".Txt");
    const QString chosen = AskSaveFileName(q, QStringLiteral("Save Rating Table"), host.lastDirectory(),
                                           suggested,
                                           QStringLiteral("Text Files (*.Txt *.Prn *.Dat);;All Files (*)"),
                                           false);
    if (chosen.isEmpty())
        return false;
    host.setLastDirectory(FolderOfPath(chosen));

    const OverwriteChoice choice = FileExists(chosen) ? AskFileExists(q, chosen) : OverwriteChoice::Overwrite;
    if (choice == OverwriteChoice::Cancel)
        return false;
    path = chosen;
    append = choice == OverwriteChoice::Append;
    return true;
}

// Printing is there on both tabs and Print to Disk on the rating table tab.
// The setup and calibration dialogs work on the main window's printer and
// settings store, so a window without one leaves their buttons disabled.
void GageWindow::Private::enablePrintButtons()
{
    cmdPrint->setEnabled(true);
    cmdPrintToDisk->setEnabled(tabs->currentIndex() == 0);
    cmdExportTable->setEnabled(tabs->currentIndex() == 0);
    cmdPrintSetup->setEnabled(mainWindow() != nullptr);
    cmdCalibrateScreen->setEnabled(mainWindow() != nullptr);
    cmdCalibratePrinter->setEnabled(mainWindow() != nullptr);
}

// Where files made from the gage are offered: its own folder, else the one
// used last.
QString GageWindow::Private::gageFolder() const
{
    const QString folder = FolderOfPath(design.Filename);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return host.lastDirectory();
    return folder;
}

ProgramPrinter &GageWindow::Private::printer()
{
    if (printerOverride)
        return *printerOverride;
    if (MainWindow *main = mainWindow())
        return main->printer();
    if (!ownPrinter) {
        ownPrinter = std::make_unique<ProgramPrinter>();
        ApplyPaperSettings(*ownPrinter);
    }
    return *ownPrinter;
}
