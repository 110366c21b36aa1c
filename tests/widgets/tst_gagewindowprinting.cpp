// Printing from the gage window as its user meets it: a long gage saved
// nowhere yet goes by the window's name on its pages, and "Print to One Long
// Page..." writes the whole gage on a single page to the file the user names.
#include "render/printedgage.h"
#include "render/printwarnings.h"
#include "support/fakegagewindowhost.h"
#include "support/pdfmeasure.h"
#include "support/scripteddialogs.h"
#include "testsupport.h"
#include "widgets/gagewindow/gagewindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include "widgets/calibration/paperchoice.h"
#include "widgets/printing/programprinter.h"
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestGageWindowPrinting : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScriptedDialogs> scripted;
    std::unique_ptr<FakeGageWindowHost> host;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ProgramPrinter> pdfPrinter;

    // A new, untitled gage, 0.6 m long with 60 rows: longer than an A4 page.
    std::unique_ptr<GageWindow> newGage(int rows)
    {
        auto window = std::make_unique<GageWindow>(*host);
        window->setPrinter(pdfPrinter.get());
        window->startNewGage(3);
        window->design().LF = 1;
        window->design().Description = QStringLiteral("Window print test");
        window->design().Decimals = 1;
        // Labels from 50 mm up: each has room beside its tick, clear of the
        // baseline, so the print asks nothing.
        window->design().LabeledTickInterval = 10;
        window->design().FirstLabelOffset = 4;
        for (int i = 1; i <= rows; ++i)
            window->design().rating.append({0.01f * i, 0.5f * i});
        window->activated();
        return window;
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        if (!HasPoppler())
            QFAIL("pdftoppm and pdftotext (poppler-utils) are needed: run scripts/ensure-deps");
    }

    void init()
    {
        scripted = std::make_unique<ScriptedDialogs>();
        host = std::make_unique<FakeGageWindowHost>();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        host->folder = dir->path();
        pdfPrinter = std::make_unique<ProgramPrinter>();
        pdfPrinter->setPaper(PaperOfSettings(QStringLiteral("A4"), QStringLiteral("Portrait")));
    }

    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pdfPrinter.reset();
        dir.reset();
        host.reset();
        scripted.reset();
    }

    // The pages of a gage saved nowhere yet name it by its window title, in
    // the notes and on every page label.
    void untitledGageNamedByItsWindow()
    {
        auto window = newGage(60);
        QVERIFY(window->design().UntitledGage);
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        const QString pdf = dir->filePath(QStringLiteral("untitled.pdf"));
        scripted->fileAnswers << pdf;
        window->findChild<QPushButton *>(QStringLiteral("CmdPrint"))->click();
        QVERIFY(QFileInfo::exists(pdf));
        const int pages = PdfPageCount(pdf);
        QVERIFY(pages > 1);
        const QString title = window->caption();
        QVERIFY(!title.isEmpty());
        for (int page = 1; page <= pages; ++page) {
            const QString text = PdfPageText(pdf, page);
            QVERIFY2(text.contains(QStringLiteral("%1 \u2014 Page %2 of %3").arg(title).arg(page).arg(pages)),
                     qPrintable(text));
        }
    }

    void manyPages_data()
    {
        QTest::addColumn<QString>("answer");   // to "Print them?"
        QTest::addColumn<int>("cancelAt");     // the page at which the progress box is cancelled
        QTest::addColumn<bool>("printed");
        QTest::newRow("No") << "no" << -1 << false;
        QTest::newRow("Yes") << "yes" << -1 << true;
        QTest::newRow("Yes, then Cancel on page 5") << "yes" << 4 << false;
    }

    // A gage longer than any wall is refused at once, with its length: no
    // question about its labels or its pages comes first, no file is asked
    // for and nothing is written.
    void tooLongIsRefusedFirst()
    {
        auto window = newGage(60);
        window->design().Decimals = 0;  // labels that would mislead, too
        window->design().SlopeChoice = 1;
        window->design().Z = 1e6f;
        window->FillForm();
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        window->findChild<QPushButton *>(QStringLiteral("CmdPrint"))->click();
        QCOMPARE(scripted->asked.size(), 1);
        QCOMPARE(scripted->asked.first().kind, QStringLiteral("message"));
        QVERIFY2(scripted->asked.first().text.contains(QLatin1String("more than the 100 m any wall can hold")),
                 qPrintable(scripted->asked.first().text));
        QVERIFY(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // A gage that takes more than a few dozen pages is asked about first,
    // with its page count and length; the pages go with a progress box whose
    // Cancel stops them and leaves no file at all.
    void manyPages()
    {
        QFETCH(QString, answer);
        QFETCH(int, cancelAt);
        QFETCH(bool, printed);
        auto window = newGage(60);
        window->design().SlopeChoice = 1;
        window->design().Z = 40;  // 24 m of gage along the slope
        window->FillForm();
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        const QSizeF printable = pdfPrinter->pageLayout().paintRect(QPageLayout::Millimeter).size();
        const GagePrintSize size = PlanPrintSize(window->design(), GageSlope(window->design()),
                                                 GagePrintSettings(), printable);
        QVERIFY2(size.pages > PagesToConfirm, qPrintable(QString::number(size.pages)));

        const QString pdf = dir->filePath(QStringLiteral("long.pdf"));
        // Warnings about reading the gage, if any, come first: printed anyway.
        const bool warned =
            !CheckGagePrint(window->design(), GageSlope(window->design()), GagePrintSettings(), printable).warnings.isEmpty();
        if (warned)
            scripted->messageAnswers << UserDialogs::Answer::Ok;
        scripted->messageAnswers << (answer == QLatin1String("yes") ? UserDialogs::Answer::Yes : UserDialogs::Answer::No);
        scripted->fileAnswers << pdf;
        scripted->cancelProgressAt = cancelAt;
        window->findChild<QPushButton *>(QStringLiteral("CmdPrint"))->click();

        const QStringList messages = scripted->messages();
        QCOMPARE(messages.size(), warned ? 2 : 1);  // a cancel says nothing more
        QCOMPARE(messages.last(), QStringLiteral("This gage prints on %1 pages (%2 m). Print them?")
                                      .arg(QLocale().toString(size.pages), QLocale().toString(size.lengthMm / 1000, 'f', 1)));
        QCOMPARE(QFileInfo::exists(pdf), printed);
        // Nothing half-written beside it either.
        QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("*long*")}, QDir::Files | QDir::Hidden),
                 printed ? QStringList{"long.pdf"} : QStringList());
        if (answer == QLatin1String("no")) {
            QCOMPARE(scripted->asked.size(), messages.size());  // no file dialog, no pages
            QVERIFY(scripted->progressSteps.isEmpty());
            return;
        }
        QVERIFY(!scripted->progressSteps.isEmpty());
        QCOMPARE(scripted->progressSteps.first(), std::make_pair(0, size.pages));
        if (printed) {
            QCOMPARE(PdfPageCount(pdf), size.pages);
            QCOMPARE(scripted->progressSteps.last(), std::make_pair(size.pages, size.pages));
        } else {
            QCOMPARE(scripted->progressSteps.last().first, cancelAt);
        }
    }

    void onePiece_data()
    {
        QTest::addColumn<QString>("answer");  // the file named, empty for Cancel
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("PDF") << "long.pdf" << 60 << "";
        QTest::newRow("SVG") << "long.svg" << 60 << "";
        QTest::newRow("cancelled") << "" << 60 << "";
        QTest::newRow("one row") << "long.pdf" << 1 << CannotPrintGageText();
    }

    // The whole gage on one page of its own length, to the file named.
    void onePiece()
    {
        QFETCH(QString, answer);
        QFETCH(int, rows);
        QFETCH(QString, message);
        auto window = newGage(rows);
        const QString file = answer.isEmpty() ? QString() : dir->filePath(answer);
        scripted->fileAnswers << file;
        window->printOnePiece();

        QVERIFY2(scripted->messages() == (message.isEmpty() ? QStringList() : QStringList{message}),
                 qPrintable(scripted->messages().join('|')));
        const QStringList written = QDir(dir->path()).entryList({QStringLiteral("long*")}, QDir::Files);
        if (answer.isEmpty() || !message.isEmpty()) {
            QVERIFY2(written.isEmpty(), qPrintable(written.join(' ')));
            return;
        }
        QCOMPARE(scripted->asked.value(0).kind, QStringLiteral("save"));
        QCOMPARE(written, QStringList{answer});
        if (answer.endsWith(QLatin1String(".pdf"))) {
            QCOMPARE(PdfPageCount(file), 1);
            QVERIFY(PdfPageText(file, 1).contains(window->caption()));
        }
    }
};

QTEST_MAIN(TestGageWindowPrinting)
#include "tst_gagewindowprinting.moc"
