// Printing from the window through the print service, against a private
// server: choosing the printer, the page every plan is made for, a paper the
// queue lacks, every way a print can end as the user is told it, the window's
// PDF file beside rheomark-cli's, and the calibration each printer keeps.
#include "core/appsettings.h"
#include "core/gagfile.h"
#include "render/printedgage.h"
#include "render/printtarget.h"
#include "render/queuetarget.h"
#include "support/cupsserver.h"
#include "support/mainwindowshell.h"
#include "support/pdfmeasure.h"
#include "support/printedsheet.h"
#include "support/silentserver.h"
#include "support/testgages.h"
#include "testsupport.h"
#include "widgets/calibration/printercalibration.h"
#include "widgets/calibration/printersetup.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/parts/gagepreviewwidget.h"
#include "widgets/printing/printerlisting.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// An even gage whose labels start 5 cm up, where each has room beside its
// tick clear of the baseline, so that printing it asks nothing.
GageDesign LabelledGage(double spacing, double length)
{
    GageDesign gage = EvenGage(spacing, length);
    gage.FirstLabelOffset = 4;
    return gage;
}

QString Margins(const QMarginsF &m)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(m.left(), 0, 'f', 2)
        .arg(m.top(), 0, 'f', 2)
        .arg(m.right(), 0, 'f', 2)
        .arg(m.bottom(), 0, 'f', 2);
}

// A main window that has heard the print service's first answer.
struct Shell : MainWindowShell
{
    Shell() { window->printerListing().waitFor(15000); }

    void choose(const QString &printer)
    {
        dialogs.printerAnswers = {printer};
        window->ChangePrinter();
    }

    // The gage saved under name and opened in its window, its plot in front.
    GageWindow *open(GageDesign gage, const QString &name)
    {
        gage.Filename = path(name);
        if (!SaveGAGFile(gage).ok || !window->openGageFile(gage.Filename))
            return nullptr;
        GageWindow *opened = window->activeGageWindow();
        opened->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        return opened;
    }

    static void print(GageWindow *gage) { gage->findChild<QPushButton *>(QStringLiteral("CmdPrint"))->click(); }

    // Printer Setup, with the paper picked and OK.
    void pickPaper(const QString &paper)
    {
        PrnSetupForm form(MainWindowPrinterSetupHooks(*window), window->settingsStore());
        form.show();
        auto *list = form.findChild<QComboBox *>(QStringLiteral("PaperSizeList"));
        list->setCurrentIndex(list->findData(paper));
        form.findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
    }
};

// The printable area the gage window's preview is laid out for.
QSizeF PreviewPrintable(GageWindow *gage)
{
    const auto *preview = gage->findChild<GagePreviewWidget *>();
    return preview ? preview->plan().printable : QSizeF();
}

QSizeF PaintSize(const QPageLayout &layout)
{
    return layout.paintRect(QPageLayout::Millimeter).size();
}

bool Near(const QSizeF &a, const QSizeF &b, double mm = 0.05)
{
    return std::fabs(a.width() - b.width()) < mm && std::fabs(a.height() - b.height()) < mm;
}

// What PrintGage reports of the gage on a page: its tick sizes and pages.
GagePrintOutcome PaintedOn(const GageDesign &gage, const QPageLayout &layout, const QString &scratch)
{
    PdfFileTarget target(scratch, layout);
    return PrintGage(target, gage, GageSlope(gage), GagePrintSettings());
}

} // namespace

class TestServicePrinting : public QObject
{
    Q_OBJECT

private:
    PrivateCupsServer m_server;
    QTemporaryDir m_dir;

    // No queue has received anything since the test began.
    void forgetOutputs()
    {
        for (const QString &queue : PrivateCupsServer::queueNames())
            QFile::remove(m_server.outputPath(queue));
    }
    QStringList queuesThatReceived() const
    {
        QStringList received;
        for (const QString &queue : PrivateCupsServer::queueNames()) {
            if (QFile::exists(m_server.outputPath(queue)))
                received << queue;
        }
        return received;
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
        if (!HasPoppler())
            QFAIL("pdftoppm, pdftotext and pdfinfo (poppler-utils) are needed: run scripts/ensure-deps");
        QString why;
        QVERIFY2(m_server.start(&why), qPrintable(why));
    }

    void init() { forgetOutputs(); }
    void cleanup()
    {
        PrintService::SetAnswerSeconds(10);
        QVERIFY(m_server.waitForJobsDone(10000, QStringLiteral("Office-A4")));
    }

    // The service's default queue becomes the printer when the first listing
    // arrives, with its own margins; Change Printer lists every queue and
    // "PDF file", and a PDF file printed asks for its name, is written and
    // sends nothing to any queue.
    void defaultQueueThenPdfFile()
    {
        Shell shell;
        ProgramPrinter &printer = shell.window->printer();
        QCOMPARE(printer.printerName(), QStringLiteral("Office-A4"));
        QVERIFY(printer.queueDetails().has_value());
        QCOMPARE(Margins(printer.pageLayout().margins(QPageLayout::Millimeter)), QStringLiteral("4.23 4.23 4.23 4.23"));

        shell.choose(MainWindow::PdfPrinterName());
        const auto &asked = shell.dialogs.asked.constLast();
        QCOMPARE(asked.kind, QStringLiteral("printer"));
        QCOMPARE(asked.text, QStringLiteral("Office-A4"));
        QStringList listed = asked.choices;
        QCOMPARE(listed.takeLast(), MainWindow::PdfPrinterName());
        listed.sort();
        QStringList queues = PrivateCupsServer::queueNames();
        queues.sort();
        QCOMPARE(listed, queues);
        QVERIFY(printer.printsToFile());
        QCOMPARE(Margins(printer.pageLayout().margins(QPageLayout::Millimeter)), QStringLiteral("6.35 6.35 6.35 6.35"));

        GageWindow *gage = shell.open(LabelledGage(0.01, 0.3), QStringLiteral("tofile.gag"));
        QVERIFY(gage);
        const QString pdf = shell.path(QStringLiteral("tofile.pdf"));
        shell.dialogs.asked.clear();
        shell.dialogs.fileAnswers = {pdf};
        Shell::print(gage);
        QCOMPARE(shell.dialogs.asked.first().kind, QStringLiteral("save"));
        QVERIFY(PdfPageCount(pdf) >= 1);
        QVERIFY2(shell.dialogs.messages().isEmpty(), qPrintable(shell.dialogs.messages().join('\n')));
        QVERIFY(m_server.activeJobs().isEmpty());
        QCOMPARE(queuesThatReceived(), QStringList());
    }

    // Another printer brings its own margins to the page every plan is made
    // for, the preview's too; the paper picked in Printer Setup stays.
    void anotherPrinterBringsItsMargins_data()
    {
        QTest::addColumn<QStringList>("printers");  // chosen one after another
        QTest::addColumn<QStringList>("margins");   // of the page after each
        QTest::newRow("queues, then a PDF file")
            << QStringList{"Wide-Margins", "Office-Letter", "Office-A4", MainWindow::PdfPrinterName()}
            << QStringList{"6.35 6.35 6.35 12.70", "6.35 6.35 6.35 6.35", "4.23 4.23 4.23 4.23", "6.35 6.35 6.35 6.35"};
        QTest::newRow("a PDF file, then a queue")
            << QStringList{MainWindow::PdfPrinterName(), "Wide-Margins"}
            << QStringList{"6.35 6.35 6.35 6.35", "6.35 6.35 6.35 12.70"};
    }

    void anotherPrinterBringsItsMargins()
    {
        QFETCH(QStringList, printers);
        QFETCH(QStringList, margins);
        Shell shell;
        shell.pickPaper(QStringLiteral("A4"));
        ProgramPrinter &printer = shell.window->printer();
        QCOMPARE(printer.paper().name, QStringLiteral("A4"));
        GageWindow *gage = shell.open(LabelledGage(0.01, 0.3), QStringLiteral("margins.gag"));
        QVERIFY(gage);
        for (qsizetype i = 0; i < printers.size(); ++i) {
            shell.choose(printers[i]);
            const QString where = printers[i];
            QCOMPARE(printer.printerName(), printers[i]);
            QCOMPARE(printer.paper().name, QStringLiteral("A4"));
            const QPageLayout page = printer.pageLayout();
            QVERIFY2(Near(page.fullRect(QPageLayout::Millimeter).size(), QSizeF(210, 297), 0.2), qPrintable(where));
            QCOMPARE(Margins(page.margins(QPageLayout::Millimeter)), margins[i]);
            // The preview is laid out for what the print is: the queue's own
            // paper less its margins (Qt's layout rounds the paper to its own A4).
            QVERIFY2(Near(PreviewPrintable(gage), printer.printableSizeMm()),
                     qPrintable(QStringLiteral("%1: the preview is laid out for %2 x %3 mm")
                                    .arg(where).arg(PreviewPrintable(gage).width()).arg(PreviewPrintable(gage).height())));
        }
    }

    void paperTheQueueLacks_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }

    // A4 chosen, Label-4x6 has only 4 × 6 in: asked first, with the queue's
    // papers, before anything is sent. Cancel sends nothing; OK prints on
    // 4 × 6 in, laid out again for it at true scale.
    void paperTheQueueLacks()
    {
        QFETCH(bool, ok);
        Shell shell;
        shell.pickPaper(QStringLiteral("A4"));
        shell.choose(QStringLiteral("Label-4x6"));
        const GageDesign design = LabelledGage(0.01, 0.3);
        GageWindow *gage = shell.open(design, QStringLiteral("label.gag"));
        QVERIFY(gage);

        QStringList receivedWhenAsked;
        shell.dialogs.whenAsked = [&](const QString &) {
            if (receivedWhenAsked.isEmpty())
                receivedWhenAsked = queuesThatReceived() << QStringLiteral("(asked)");
        };
        shell.dialogs.asked.clear();
        shell.dialogs.messageAnswers = {ok ? UserDialogs::Answer::Ok : UserDialogs::Answer::Cancel};
        Shell::print(gage);

        const QStringList messages = shell.dialogs.messages();
        QVERIFY(!messages.isEmpty());
        const ScriptedDialogs::Question &question = shell.dialogs.asked.first();
        QCOMPARE(question.buttons, UserDialogs::Buttons::OkCancel);
        QVERIFY2(question.text.contains(QStringLiteral("4 \u00d7 6 in")), qPrintable(question.text));
        QVERIFY2(question.text.contains(QLatin1String("Label-4x6")), qPrintable(question.text));
        QCOMPARE(receivedWhenAsked, QStringList{"(asked)"});
        if (!ok) {
            QCOMPARE(messages.size(), 1);
            QVERIFY(m_server.activeJobs().isEmpty());
            QCOMPARE(queuesThatReceived(), QStringList());
            return;
        }
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages.last().contains(QLatin1String("printed")), qPrintable(messages.last()));
        QCOMPARE(queuesThatReceived(), QStringList{"Label-4x6"});

        const QString received = m_server.outputPath(QStringLiteral("Label-4x6"));
        const QueuePaper label{QStringLiteral("na_index-4x6_4x6in"), QStringLiteral("4 \u00d7 6 in"),
                               QSizeF(101.6, 152.4), QMarginsF(1.5, 1.5, 1.5, 1.5)};
        const GagePrintOutcome planned = PaintedOn(design, QueueTarget::PageLayout(label, false),
                                                   m_dir.filePath(QStringLiteral("label-plan.pdf")));
        QVERIFY(planned.status.ok);
        const QList<QSizeF> sizes = PdfPageSizesMm(received);
        QCOMPARE(sizes.size(), planned.pages);
        for (const QSizeF &size : sizes)
            QVERIFY2(Near(size, label.sizeMm, 0.1), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        const PrintedSheet sheet{label.sizeMm, label.marginsMm, QueueTarget::PrintableSizeMm(label, false)};
        const QStringList misplaced =
            MisplacedTicks(received, planned.pages, sheet, design, planned.labels.sizes, m_dir.filePath(QStringLiteral("label")));
        QVERIFY2(misplaced.isEmpty(), qPrintable(QStringList(misplaced.mid(0, 5)).join('\n')));
        // The preview stays with the printer's own page.
        QVERIFY(Near(PreviewPrintable(gage), shell.window->printer().printableSizeMm()));
    }

    void faultsAreTold_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("said");
        QTest::newRow("queue refusing") << "rejecting" << "Out of paper in tray 2 (test)";
        QTest::newRow("queue deleted") << "deleted" << "There is no printer Label-4x6";
        QTest::newRow("service stopped") << "stopped" << "The print service is not running";
        QTest::newRow("service silent") << "silent" << "does not answer";
    }

    // Each ending is told in a message, nothing printed; a silent service
    // within the answer time, the window's events running meanwhile; a
    // deleted queue is then said to be gone by Change Printer.
    void faultsAreTold()
    {
        QFETCH(QString, situation);
        QFETCH(QString, said);
        // What goes away goes on a server of its own.
        std::unique_ptr<PrivateCupsServer> other;
        if (situation == QLatin1String("deleted") || situation == QLatin1String("stopped")) {
            other = std::make_unique<PrivateCupsServer>();
            QString why;
            QVERIFY2(other->start(&why), qPrintable(why));
        }
        Shell shell;
        shell.pickPaper(QStringLiteral("A4"));  // a paper every queue has
        const QString queue = situation == QLatin1String("rejecting") ? QStringLiteral("Rejecting") : QStringLiteral("Label-4x6");
        shell.choose(queue);
        QCOMPARE(shell.window->printer().printerName(), queue);
        // The queues asked for again after the choice have answered.
        shell.window->printerListing().waitFor(15000);
        GageWindow *gage = shell.open(LabelledGage(0.01, 0.1), QStringLiteral("fault.gag"));
        QVERIFY(gage);

        QString why;
        QByteArray serverBefore = qgetenv("CUPS_SERVER");
        std::unique_ptr<SilentServer> silent;
        const double answer = 1.5;
        if (situation == QLatin1String("deleted")) {
            QVERIFY2(other->deleteQueue(queue, &why), qPrintable(why));
        } else if (situation == QLatin1String("stopped")) {
            QVERIFY(other->stopService());
        } else if (situation == QLatin1String("silent")) {
            silent = std::make_unique<SilentServer>();
            qputenv("CUPS_SERVER", silent->address().toUtf8());
            PrintService::SetAnswerSeconds(answer);
        }

        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(50);
        shell.dialogs.asked.clear();
        QElapsedTimer clock;
        clock.start();
        Shell::print(gage);
        const double took = clock.elapsed() / 1000.0;
        timer.stop();
        qputenv("CUPS_SERVER", serverBefore);

        const QStringList messages = shell.dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(said), qPrintable(messages.first()));
        QCOMPARE(shell.dialogs.asked.first().icon, UserDialogs::Icon::Warning);
        QCOMPARE(queuesThatReceived(), QStringList());
        if (silent) {
            QVERIFY2(took < answer + 4, qPrintable(QString::number(took)));
            QVERIFY2(ticks >= 10, qPrintable(QStringLiteral("%1 timer ticks in %2 s").arg(ticks).arg(took)));
        }
        if (situation == QLatin1String("deleted")) {
            shell.dialogs.asked.clear();
            shell.dialogs.printerAnswers = {MainWindow::PdfPrinterName()};
            shell.window->ChangePrinter();
            QCOMPARE(shell.dialogs.messages(), QStringList{"The printer Label-4x6 is no longer on this system."});
            QVERIFY(!shell.dialogs.asked.constLast().choices.contains(queue));
        }
    }

    void windowAndCommandLineAgree_data()
    {
        QTest::addColumn<GageDesign>("gage");
        QTest::addColumn<QString>("paper");
        QTest::newRow("Parshall example on A4") << ExampleGage(QStringLiteral("parshall-1ft.gag")) << "A4";
        QTest::newRow("1 m gage on Letter") << LabelledGage(0.01, 1) << "Letter";
    }

    // The window's PDF file and rheomark-cli's, of the same gage on the same
    // paper: the same pages, the ticks at their heads' places on both.
    void windowAndCommandLineAgree()
    {
        QFETCH(GageDesign, gage);
        QFETCH(QString, paper);
        Shell shell;
        shell.choose(MainWindow::PdfPrinterName());
        shell.pickPaper(paper);
        GageWindow *window = shell.open(gage, QStringLiteral("same.gag"));
        QVERIFY(window);
        const QString fromWindow = shell.path(QStringLiteral("window.pdf"));
        shell.dialogs.fileAnswers = {fromWindow};
        Shell::print(window);
        QVERIFY(QFile::exists(fromWindow));

        const QString fromCli = shell.path(QStringLiteral("cli.pdf"));
        QProcess cli;
        cli.setWorkingDirectory(shell.dir.path());
        cli.start(QStringLiteral(RHEOMARK_CLI), {"print", shell.path(QStringLiteral("same.gag")), "-o", fromCli, "--paper", paper});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

        const QList<QSizeF> sizes = PdfPageSizesMm(fromWindow);
        QVERIFY(!sizes.isEmpty());
        QCOMPARE(PdfPageSizesMm(fromCli), sizes);
        const QPageLayout layout = shell.window->printer().pageLayout();
        QVERIFY(Near(sizes.first(), layout.fullRect(QPageLayout::Millimeter).size(), 0.1));

        gage.Filename = shell.path(QStringLiteral("same.gag"));
        const GagePrintOutcome planned = PaintedOn(gage, layout, m_dir.filePath(QStringLiteral("same-plan.pdf")));
        QVERIFY(planned.status.ok);
        QCOMPARE(int(sizes.size()), planned.pages);
        const PrintedSheet sheet{sizes.first(), layout.margins(QPageLayout::Millimeter), PaintSize(layout)};
        for (const QString &pdf : {fromWindow, fromCli}) {
            const QStringList misplaced =
                MisplacedTicks(pdf, planned.pages, sheet, gage, planned.labels.sizes, m_dir.filePath(QStringLiteral("same")));
            QVERIFY2(misplaced.isEmpty(), qPrintable(pdf + QLatin1Char('\n') + QStringList(misplaced.mid(0, 5)).join('\n')));
        }
        // Page by page the same picture.
        for (int page = 1; page <= planned.pages; ++page) {
            const QImage a = RenderPdfPage(fromWindow, page, 100, m_dir.filePath(QStringLiteral("window-page")));
            const QImage b = RenderPdfPage(fromCli, page, 100, m_dir.filePath(QStringLiteral("cli-page")));
            QVERIFY(!a.isNull());
            QVERIFY2(a == b, qPrintable(QStringLiteral("page %1 differs").arg(page)));
        }
    }

    // The calibration chosen with a printer comes back whenever that printer
    // is chosen again.
    void eachPrinterBringsBackItsCalibration()
    {
        Shell shell;
        AppSettings.PrinterCalRatios[1] = 1.02f;
        AppSettings.PrinterCalRatios[2] = 0.97f;
        const auto calibrate = [&](int slot) {
            PrnCalForm form(MainWindowPrinterHooks(*shell.window));
            form.show();
            auto *names = form.findChild<QComboBox *>(QStringLiteral("PrnCfgList"));
            names->setCurrentIndex(slot);
            emit names->activated(slot);
            form.findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
        };
        QCOMPARE(shell.window->printer().printerName(), QStringLiteral("Office-A4"));
        calibrate(1);
        shell.choose(QStringLiteral("Office-Letter"));
        calibrate(2);
        shell.choose(QStringLiteral("Wide-Margins"));
        calibrate(0);

        const QList<std::pair<QString, int>> choices{
            {"Office-A4", 1}, {"Office-Letter", 2}, {"Wide-Margins", 0}, {"Office-A4", 1}, {"Office-Letter", 2}};
        for (const auto &[printer, slot] : choices) {
            shell.choose(printer);
            QCOMPARE(AppSettings.PrinterChoice, qint16(slot));
            QCOMPARE(AppSettings.PrinterScaleRatio, AppSettings.PrinterCalRatios.at(size_t(slot)));
        }
    }
};

QTEST_MAIN(TestServicePrinting)
#include "tst_serviceprinting.moc"
