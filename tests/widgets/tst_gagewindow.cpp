/*
 * Exercises GageWindow, the window that holds one gage in a rating-table tab and a wall-gage-plot
 * tab. It runs against a fake host that counts activations, saves and closings, and against
 * scripted dialogs that answer from queues and record each question. init() gives every test fresh
 * dialogs, a fresh host and a fresh temporary folder, and resets the global head and flow units;
 * cleanup() restores the pinned locale and runs deferred deletes before dropping them. Controls
 * are found by object name and driven by clicks and keys, following the user's path from New or a
 * file through FillForm to the grid, the equation dialog, loading and saving.
 */
#include "core/gagfile.h"
#include "core/numberformat.h"
#include "core/ratingcomputation.h"
#include "core/ratingimport.h"
#include "core/ratingreport.h"
#include "core/structures.h"
#include "core/units.h"
#include "widgets/dialogs/ratingequationdialog.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/parts/numericfield.h"

#include "support/fakegagewindowhost.h"
#include "support/pdfmeasure.h"
#include "support/scripteddialogs.h"
#include "testsupport.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include "widgets/printing/programprinter.h"
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>


// The buttons that shownButtons checks, in the order it reports them; CmdClose is not among them
// and is checked on its own.
static const char *const BottomButtons[] = {"CmdPrint", "CmdPrintToDisk", "CmdPrintSetup",
                                            "CmdCalibratePrinter", "CmdCalibrateScreen"};

class TestGageWindow : public QObject
{
    Q_OBJECT

private:
    // Its fileAnswers, messageAnswers and inputAnswers lists stand for the user's answers, and
    // each question shown is recorded in asked.
    std::unique_ptr<ScriptedDialogs> scripted;
    // Stands in for the main window: tests set its windowCount and saveWorks, and read its
    // activations, saves and lastClosings.
    std::unique_ptr<FakeGageWindowHost> host;
    // A fresh temporary folder for each test, removed with its files in cleanup.
    std::unique_ptr<QTemporaryDir> dir;
    // Made once for the whole run and shared by the tests that visit the plot tab.
    std::unique_ptr<ProgramPrinter> pdfPrinter;

    std::unique_ptr<GageWindow> newWindow(int n = 1)
    {
        // The window keeps a reference to host, so it must be gone before cleanup resets host.
        auto window = std::make_unique<GageWindow>(*host);
        // startNewGage(n) does what New does; with n of 1 the gage is named Gage1 and its file
        // Gage1.gag.
        window->startNewGage(n);
        return window;
    }

    template <typename T>
    static T *child(const QWidget &window, const char *name)
    {
        T *found = window.findChild<T *>(QLatin1String(name));
        // A missing control means the form and the test disagree, so the whole run stops instead
        // of one check failing.
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    static QByteArray fixture(const char *name)
    {
        QFile file(QStringLiteral(RHEOMARK_TEST_DATA "/") + QLatin1String(name));
        // An unreadable fixture yields this placeholder instead of empty bytes, because empty
        // content means "no file" to load() and would quietly test a different case.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable fixture");
    }

    static QTableView *grid(const GageWindow &window)
    {
        return child<QTableView>(window, "QGageGrid");
    }
    static QString cell(const QTableView *g, int row, int column)
    {
        // The cell's display text, which can carry padding that lines up the separators; callers
        // trim it where needed.
        return g->model()->index(row, column).data().toString();
    }
    static QString heading(const QTableView *g, int column)
    {
        return g->model()->headerData(column, Qt::Horizontal).toString();
    }

    // The buttons below the tabs that are not hidden, in a fixed order.
    static QStringList shownButtons(const GageWindow &window)
    {
        // The test is on hidden rather than visible, so the answer does not depend on whether the
        // window is on screen.
        QStringList shown;
        for (const char *name : BottomButtons) {
            if (!child<QPushButton>(window, name)->isHidden())
                shown << QLatin1String(name);
        }
        return shown;
    }

    // Each pair is a head followed by its discharge.
    static RatingTable rows(std::initializer_list<RatingRow> list) { return RatingTable(list); }

    // The equation dialog that the compute button opened.
    static RatingEquationDialog *equationDialog(const GageWindow &window)
    {
        // Dialogs from earlier clicks can linger as hidden children until deferred deletes run, so
        // only a visible one counts; nullptr means none is open.
        const auto dialogs = window.findChildren<RatingEquationDialog *>();
        for (RatingEquationDialog *dialog : dialogs) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Runs pending deleteLater requests now, so closed dialogs and sub-windows are really gone
    // before a test checks for them.
    static void settleDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        // Made here, once the application object from QTEST_MAIN exists.
        pdfPrinter = std::make_unique<ProgramPrinter>();
    }

    void init()
    {
        scripted = std::make_unique<ScriptedDialogs>();
        host = std::make_unique<FakeGageWindowHost>();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // The host's file dialogs start in the test's own folder.
        host->folder = dir->path();
        // These globals carry the last head and flow units between windows; each test starts from
        // feet and cfs.
        CurrentHeadUnit = 0;
        CurrentFlowUnit = CfsFlowUnit;
    }

    void cleanup()
    {
        // Some tests change the default locale, so it is pinned again before the next test.
        PinTestLocale();
        // Deferred deletes run while host and the scripted dialogs still exist.
        settleDeletes();
        dir.reset();
        host.reset();
        scripted.reset();
    }

    // A window right after its load, before New or a layout file fills it.
    void freshWindow()
    {
        // Only constructed, with no startNewGage or FillForm.
        GageWindow window(*host);
        const GageDesign &gage = window.design();
        // Before New, the gage is not yet untitled but already counts as unsaved.
        QVERIFY(!gage.UntitledGage);
        QVERIFY(gage.UnSavedGage);
        QCOMPARE(gage.LabeledTickInterval, qint16(1));
        QCOMPARE(gage.Z, 0.0f);
        QCOMPARE(gage.K1, 0.0f);
        QVERIFY(gage.Filename.isEmpty());
        QVERIFY(gage.rating.isEmpty());
        QCOMPARE(window.currentTab(), 0);
        QCOMPARE(child<QTabWidget>(window, "SSTab1")->tabText(0), QStringLiteral("&Rating Table"));
        QCOMPARE(child<QTabWidget>(window, "SSTab1")->tabText(1), QStringLiteral("Wall &Gage Plot"));
    }

    void firstNewGage()
    {
        // Other units are set first, so that New's reset to feet and cfs shows below.
        CurrentHeadUnit = 2;
        CurrentFlowUnit = 0;
        auto window = newWindow(1);
        const GageDesign &gage = window->design();
        QCOMPARE(window->caption(), QStringLiteral("Gage1"));
        QCOMPARE(gage.Filename, QStringLiteral("Gage1.gag"));
        QVERIFY(gage.Description.isEmpty());  // the field shows a hint instead
        QVERIFY(gage.hQDataFile.isEmpty());
        QCOMPARE(gage.K1, 1.0f);
        QCOMPARE(gage.K2, 0.0f);
        QCOMPARE(gage.U, 1.5f);
        QCOMPARE(gage.Qmin, 1.0f);
        QCOMPARE(gage.Qmax, 10.0f);
        QCOMPARE(gage.Qinc, 0.1f);
        QCOMPARE(gage.Hunits, QStringLiteral("ft"));
        QCOMPARE(gage.Qunits, QStringLiteral("cfs"));
        QCOMPARE(CurrentHeadUnit, qint16(0));
        QCOMPARE(CurrentFlowUnit, CfsFlowUnit);
        QCOMPARE(gage.Z, 1.5f);
        QCOMPARE(gage.TextSize, 1.0f);
        QCOMPARE(gage.Decimals, qint16(0));
        QCOMPARE(gage.SlopeChoice, qint16(0));
        QCOMPARE(gage.FirstLabelOffset, qint16(0));
        QCOMPARE(gage.LabeledTickInterval, qint16(10));
        QCOMPARE(gage.LF, 0.0f);
        QVERIFY(gage.UntitledGage);
        QVERIFY(gage.UnSavedGage);
        QVERIFY(gage.rating.isEmpty());
        QCOMPARE(window->currentTab(), 0);
        // A new gage has no rows, and the grid needs at least two.
        QVERIFY(grid(*window)->isHidden());
        QCOMPARE(child<QLineEdit>(*window, "GageDescriptionText")->text(), gage.Description);
        // The rating table tab shows its buttons from the start.
        QCOMPARE(shownButtons(*window), (QStringList{"CmdPrint", "CmdPrintToDisk", "CmdPrintSetup"}));
        // Close stays visible on every tab; bottomButtons checks it again.
        QVERIFY(!child<QPushButton>(*window, "CmdClose")->isHidden());
    }

    void flags_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<bool>("unsaved");

        // Each row names how the gage started and one event, then the untitled and unsaved flags
        // expected after it.
        QTest::newRow("New") << "new" << "" << true << true;
        QTest::newRow("opened") << "opened" << "" << false << false;
        QTest::newRow("opened, plot tab chosen") << "opened" << "tab1" << false << false;
        QTest::newRow("opened, description edited") << "saved" << "describe" << false << true;
        QTest::newRow("opened, table computed") << "saved" << "compute" << false << true;
        QTest::newRow("opened, table imported") << "saved" << "import" << false << true;
        // Clicking the tab that is already current changes nothing.
        QTest::newRow("opened, rating tab chosen") << "saved" << "tab0" << false << false;
        QTest::newRow("new, saved") << "new" << "save" << false << false;
    }

    void flags()
    {
        QFETCH(QString, start);
        QFETCH(QString, event);
        QFETCH(bool, untitled);
        QFETCH(bool, unsaved);

        const QString gagPath = dir->filePath(QStringLiteral("flume.gag"));
        std::unique_ptr<GageWindow> window;
        if (start == QLatin1String("new")) {
            window = newWindow(1);
            window->design().Filename = gagPath;
        } else {
            // The gage is written to disk first and then opened in a fresh window, as Open would
            // do.
            GageDesign source = NewGageDesign(1);
            source.Filename = gagPath;
            source.LF = 3.28084f;
            source.rating = rows({{0.1f, 1}, {0.2f, 2}, {0.3f, 3}});
            QVERIFY(::SaveGAGFile(source));
            window = std::make_unique<GageWindow>(*host);
            QVERIFY(window->OpenGAGFile(gagPath));
            // Right after OpenGAGFile the caption is the full path; FillForm shortens it to the
            // file's base name.
            QCOMPARE(window->caption(), gagPath);
            window->FillForm();
            QCOMPARE(window->caption(), QStringLiteral("flume"));
            // For the saved start the flag is cleared by hand, so any later change to it comes
            // from the event.
            if (start == QLatin1String("saved"))
                window->design().UnSavedGage = false;  // what Open does after FillForm
        }

        if (event == QLatin1String("describe")) {
            // A typed character reaches the design at once, without leaving the field.
            QTest::keyClicks(child<QLineEdit>(*window, "GageDescriptionText"), QStringLiteral("x"));
            QVERIFY(window->design().Description.endsWith(QLatin1Char('x')));
        } else if (event == QLatin1String("compute")) {
            // The compute dialog is confirmed with OK and no edit.
            child<QPushButton>(*window, "ComputeRatingButton")->click();
            child<QPushButton>(*equationDialog(*window), "CmdOK")->click();
        } else if (event == QLatin1String("import")) {
            // Two rows of heads in ft and discharges in cfs, TAB-separated, with CRLF line ends.
            const QString table = WriteTestFile(dir->filePath(QStringLiteral("t.txt")),
                                                "ft\tcfs\r\n0.1\t1\r\n0.2\t2\r\n");
            scripted->fileAnswers << table;
            child<QPushButton>(*window, "LoadTextFileButton")->click();
            QCOMPARE(window->design().rating.size(), 2);
        } else if (event == QLatin1String("tab0")) {
            // Calls the tab handler for the tab already shown, as the main window does for an
            // opened gage.
            window->SSTab1_Click(window->currentTab());
        } else if (event == QLatin1String("tab1")) {
            // The plot tab gets the shared PDF printer before it is shown; visiting it and coming
            // back must leave the gage saved.
            window->setPrinter(pdfPrinter.get());
            child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
            child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(0);
        } else if (event == QLatin1String("save")) {
            // Saving gives a new gage a file name and clears both flags.
            QVERIFY(window->SaveGAGFile());
        }
        QCOMPARE(window->design().UntitledGage, untitled);
        QCOMPARE(window->design().UnSavedGage, unsaved);
        // An import asks for the file, then offers to resample the table.
        QCOMPARE(scripted->asked.size(), event == QLatin1String("import") ? 2 : 0);
    }

    void caption_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("caption");
        // Both kinds of separator are understood, and the .gag extension is dropped whatever its
        // case.
        QTest::newRow("Windows path, capital extension") << "C:\\Data\\Flume 3.GAG" << "Flume 3";
        QTest::newRow("Linux path") << "/srv/gages/weir.gag" << "weir";
        // A drive letter without a backslash still counts as a path; only .gag is stripped, so
        // other extensions stay.
        QTest::newRow("other extension kept") << "C:weir.txt" << "weir.txt";
    }

    void caption()
    {
        QFETCH(QString, filename);
        QFETCH(QString, caption);
        auto window = newWindow(1);
        // Setting Filename alone is not enough; the caption is taken from it in FillForm.
        window->design().Filename = filename;
        window->FillForm();
        QCOMPARE(window->caption(), caption);
        // The title keeps the place of the unsaved mark.
        QCOMPARE(window->windowTitle(), caption + QStringLiteral("[*]"));
    }

    // What a layout file may hold for the label interval and the first label.
    void tickInterval_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("shownInterval");
        QTest::addColumn<int>("shownOffset");
        // Intervals the form does not offer fall back to 1. The offset is kept only when it is
        // below the interval: 7 with 10 and 1 with 2 stay, while 5 with 4 resets to 0.
        QTest::newRow("3 is not offered") << 3 << 0 << 1 << 0;
        QTest::newRow("0 is not offered") << 0 << 0 << 1 << 0;
        QTest::newRow("negative") << -10 << 0 << 1 << 0;
        QTest::newRow("every tick") << 1 << 0 << 1 << 0;
        QTest::newRow("every 10th, offset kept") << 10 << 7 << 10 << 7;
        QTest::newRow("every 4th, offset 5 reset") << 4 << 5 << 4 << 0;
        QTest::newRow("every other, offset 1 kept") << 2 << 1 << 2 << 1;
    }

    void tickInterval()
    {
        QFETCH(int, interval);
        QFETCH(int, offset);
        QFETCH(int, shownInterval);
        QFETCH(int, shownOffset);
        GageWindow window(*host);
        window.FillForm();  // "Label every tick mark" chosen last
        // The second FillForm reads these values as a layout file would have left them.
        window.design().Filename = QStringLiteral("x.gag");
        window.design().LabeledTickInterval = qint16(interval);
        window.design().FirstLabelOffset = qint16(offset);
        window.FillForm();
        QCOMPARE(int(window.design().LabeledTickInterval), shownInterval);
        QCOMPARE(int(window.design().FirstLabelOffset), shownOffset);
    }

    // A sloped gage from a file keeps its mounting until the plot tab sees a Z of
    // 0; a mounting number other than 0 or 1 stands for a vertical gage.
    void slopeChoice_data()
    {
        QTest::addColumn<int>("slope");
        QTest::addColumn<float>("z");
        QTest::addColumn<int>("afterFill");
        QTest::addColumn<int>("afterPlotTab");
        // FillForm keeps a sloped mounting even with a Z of 0; only the plot tab turns it
        // vertical.
        QTest::newRow("sloped, Z 2") << 1 << 2.0f << 1 << 1;
        QTest::newRow("sloped, Z 0") << 1 << 0.0f << 1 << 0;
        QTest::newRow("vertical, Z 2") << 0 << 2.0f << 0 << 0;
        QTest::newRow("out of range") << 7 << 2.0f << 0 << 0;
    }

    void slopeChoice()
    {
        QFETCH(int, slope);
        QFETCH(float, z);
        QFETCH(int, afterFill);
        QFETCH(int, afterPlotTab);
        GageWindow window(*host);
        window.FillForm();  // a vertical gage first, as a window is before it reads a file
        window.design().SlopeChoice = qint16(slope);
        window.design().Z = z;
        window.FillForm();
        QCOMPARE(int(window.design().SlopeChoice), afterFill);
        // Showing the plot tab is what checks the mounting against Z.
        child<QTabWidget>(window, "SSTab1")->setCurrentIndex(1);
        QCOMPARE(int(window.design().SlopeChoice), afterPlotTab);
    }

    void ratingGrid_data()
    {
        QTest::addColumn<RatingTable>("table");
        QTest::addColumn<float>("z");
        QTest::addColumn<QStringList>("firstRow");  // empty: no grid

        const RatingTable two = rows({{0.5f, 2.5f}, {0.6f, 3}});
        // With fewer than two rows there is no grid at all, whatever the slope.
        QTest::newRow("no rows") << RatingTable() << 0.0f << QStringList();
        QTest::newRow("one row") << rows({{0.5f, 2.5f}}) << 0.0f << QStringList();
        // The head 0.5 shown in feet: 0.5 × 3.28084 = 1.64042, shown as 1.640 beside the discharge
        // 2.50.
        QTest::newRow("two rows, Z 0") << two << 0.0f << QStringList{"2.50", "1.640"};
        // 0.5 m in feet along a 2:1 slope: 1.64042 x sqrt(5).
        QTest::newRow("two rows, Z 2") << two << 2.0f << QStringList{"2.50", "1.640", "3.668"};
    }

    void ratingGrid()
    {
        QFETCH(RatingTable, table);
        QFETCH(float, z);
        QFETCH(QStringList, firstRow);

        auto window = newWindow(1);
        GageDesign &gage = window->design();
        gage.LF = 3.28084f;
        gage.Z = z;
        gage.rating = table;
        window->FillForm();
        QTableView *g = grid(*window);
        if (firstRow.isEmpty()) {
            QVERIFY(g->isHidden());
            return;
        }
        QVERIFY(!g->isHidden());
        // One grid row per table row; a third column appears only when Z is not 0.
        QCOMPARE(g->model()->rowCount(), int(table.size()));
        QCOMPARE(g->model()->columnCount(), int(firstRow.size()));
        for (int column = 0; column < firstRow.size(); ++column) {
            // Cells are trimmed of their aligning padding and compared in the pinned locale's
            // notation; each cell is centred.
            QCOMPARE(cell(g, 0, column).trimmed(), Dec(firstRow.at(column).toLatin1().constData()));
            QCOMPARE(g->model()->index(0, column).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        }
        // Each heading stacks three lines: the quantity, its qualifier and the unit; the discharge
        // heading's first line is a blank.
        QCOMPARE(heading(g, 0), QStringLiteral(" \nDischarge\ncfs"));
        QCOMPARE(heading(g, 1), QStringLiteral("Sill-referenced\nhead (vertical)\nfeet"));
        if (z != 0)
            QCOMPARE(heading(g, 2),
                     QStringLiteral("Sill-referenced\ndistance (2:1 slope)\nfeet"));
        // The decimal separators of a column line up: every cell of a column
        // ends with as many characters after its separator.
        const int sep = cell(g, 0, 1).indexOf(DecimalSeparator);
        // The second row's head has as many characters from its separator to its end as the first
        // row's.
        QCOMPARE(cell(g, 1, 1).size() - cell(g, 1, 1).indexOf(DecimalSeparator),
                 cell(g, 0, 1).size() - sep);
    }

    // A table in m and m³/s on a step of 0.0002 shows the step's decimals in
    // every row, and its heads, less than a millimetre apart, tenths of a
    // millimetre.
    void gridShowsASmallStep()
    {
        auto window = newWindow(1);
        GageDesign &gage = window->design();
        RatingEquation equation;
        equation.K1 = 0.4f;
        equation.K2 = 0;
        equation.U = 1.6f;
        equation.Qmin = 0.001f;
        equation.Qmax = 0.054f;
        equation.Qinc = 0.0002f;
        equation.headUnit = 2;
        equation.flowUnit = 0;
        equation.Hunits = QStringLiteral("m");
        equation.Qunits = QStringLiteral("m3/s");
        // From 0.001 to 0.054 in steps of 0.0002 gives (0.054 − 0.001) / 0.0002 + 1 = 266 rows.
        QVERIFY(ApplyRatingEquation(gage, equation));
        window->FillForm();
        QTableView *g = grid(*window);
        QCOMPARE(g->model()->rowCount(), 266);
        // Row 1 holds Q = 0.0012. With Q = 0.4 h^1.6 (the K1 h^U form that computeInMeters also
        // shows), its head is (0.0012 / 0.4)^(1/1.6) ≈ 0.0265 m.
        QCOMPARE(cell(g, 1, 0).trimmed(), Dec("0.0012"));
        QCOMPARE(cell(g, 1, 1).trimmed(), Dec("0.0265"));
        QCOMPARE(cell(g, 265, 0).trimmed(), Dec("0.0540"));
        // Every step shows in both columns: no two neighbouring rows read the same discharge or
        // the same head.
        for (int row = 1; row < 266; ++row)
            QVERIFY(cell(g, row, 0) != cell(g, row - 1, 0) && cell(g, row, 1) != cell(g, row - 1, 1));
    }

    // A grid that had rows goes away when the table drops below two rows.
    void gridHidesAgain()
    {
        auto window = newWindow(1);
        window->design().LF = 1;
        window->design().rating = rows({{0.5f, 2.5f}, {0.6f, 3}});
        window->FillForm();
        // Two rows show the grid; refilling with one row hides it again.
        QVERIFY(!grid(*window)->isHidden());
        window->design().rating = rows({{0.5f, 2.5f}});
        window->FillForm();
        QVERIFY(grid(*window)->isHidden());
    }

    void bottomButtons_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("shown");
        // The rating tab offers printing the table to paper or to disk; the plot tab drops
        // printing to disk and adds the two calibrations.
        QTest::newRow("rating table") << 0 << QStringList{"CmdPrint", "CmdPrintToDisk", "CmdPrintSetup"};
        QTest::newRow("gage plot")
            << 1 << QStringList{"CmdPrint", "CmdPrintSetup", "CmdCalibratePrinter", "CmdCalibrateScreen"};
    }

    void bottomButtons()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, shown);
        auto window = newWindow(1);
        auto *tabs = child<QTabWidget>(*window, "SSTab1");
        // Choosing the other tab first, so that every button has changed once.
        tabs->setCurrentIndex(1 - tab);
        // Switching away and back makes every button's state come from the tab handler, not from
        // the window's start.
        tabs->setCurrentIndex(tab);
        QCOMPARE(shownButtons(*window), shown);
        // Only the current tab's page is enabled.
        QVERIFY(tabs->widget(tab)->isEnabled());
        QVERIFY(!tabs->widget(1 - tab)->isEnabled());
        QVERIFY(!child<QPushButton>(*window, "CmdClose")->isHidden());

        // The main window brings an opened gage's tab up to date the same way.
        auto opened = newWindow(2);
        // A second new window still shows the rating tab's buttons.
        QCOMPARE(shownButtons(*opened), (QStringList{"CmdPrint", "CmdPrintToDisk", "CmdPrintSetup"}));
        // With signals blocked, the tab change reaches no handler, so only the direct SSTab1_Click
        // below brings the buttons up to date.
        child<QTabWidget>(*opened, "SSTab1")->blockSignals(true);
        child<QTabWidget>(*opened, "SSTab1")->setCurrentIndex(tab);
        opened->SSTab1_Click(opened->currentTab());
        QCOMPARE(shownButtons(*opened), shown);
    }

    void noDataNotice_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<bool>("notice");
        // The plot tab's no-data notice stays up to two rows and goes away at three.
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("two rows") << 2 << true;
        QTest::newRow("three rows") << 3 << false;
    }

    void noDataNotice()
    {
        QFETCH(int, rowCount);
        QFETCH(bool, notice);
        auto window = newWindow(1);
        window->design().LF = 1;
        for (int i = 1; i <= rowCount; ++i)
            window->design().rating.append({0.1f * i, float(i)});
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
        QCOMPARE(!child<QLabel>(*window, "Label_NoData")->isHidden(), notice);
    }

    void activation()
    {
        auto window = newWindow(1);
        // Each activation is reported to the host in turn and leaves the gage's text size alone.
        window->activated();
        window->activated();
        QCOMPARE(host->activations, (QList<GageWindow *>{window.get(), window.get()}));
        QCOMPARE(window->design().TextSize, 1.0f);
    }

    void closeRequest_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<int>("others");
        QTest::addColumn<QList<UserDialogs::Answer>>("answers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("lastClosings");

        using A = UserDialogs::Answer;
        // Columns: how the close is asked for, whether the gage is unsaved, how many other windows
        // are open, the answers given, whether the window closes, and how many saves and
        // last-window closings the host sees.
        QTest::newRow("No closes the last window") << "close" << true << 0 << QList<A>{A::No} << true << 0 << 1;
        QTest::newRow("Yes saves, then closes") << "close" << true << 0 << QList<A>{A::Yes} << true << 1 << 1;
        QTest::newRow("Cancel keeps it") << "close" << true << 0 << QList<A>{A::Cancel} << false << 0 << 0;
        // The save's file dialog cancelled, or its write failed: nothing is
        // lost, the window stays.
        QTest::newRow("Yes, save not done, keeps it")
            << "close" << true << 0 << QList<A>{A::Yes} << false << 1 << 0;
        QTest::newRow("Close button, Yes, save not done")
            << "button" << true << 0 << QList<A>{A::Yes} << false << 1 << 0;
        QTest::newRow("saved gage, no question") << "close" << false << 0 << QList<A>{} << true << 0 << 1;
        // With another window open, this close is not the last, so the host counts no last
        // closing.
        QTest::newRow("not the last window") << "close" << true << 1 << QList<A>{A::No} << true << 0 << 0;
        QTest::newRow("Close button, No") << "button" << true << 0 << QList<A>{A::No} << true << 0 << 1;
        QTest::newRow("Close button, Cancel") << "button" << true << 0 << QList<A>{A::Cancel} << false << 0 << 0;
        // Escape belongs to the control with the focus: even a saved gage
        // stays open.
        QTest::newRow("Escape, saved gage") << "escape" << false << 0 << QList<A>{} << false << 0 << 0;
    }

    void closeRequest()
    {
        QFETCH(QString, how);
        QFETCH(bool, unsaved);
        QFETCH(int, others);
        QFETCH(QList<UserDialogs::Answer>, answers);
        QFETCH(bool, closed);
        QFETCH(int, saves);
        QFETCH(int, lastClosings);

        auto window = newWindow(1);
        window->design().UnSavedGage = unsaved;
        // The host reports this window plus the others as open, which decides whether a close is
        // the last one.
        host->windowCount = 1 + others;
        // The host's save succeeds exactly in the rows that close, so a Yes row that stays open
        // stands for a save that failed or was cancelled.
        host->saveWorks = closed;
        scripted->messageAnswers = answers;
        window->show();
        if (how == QLatin1String("close")) {
            // close() returns whether the close was accepted.
            QCOMPARE(window->close(), closed);
        } else if (how == QLatin1String("button")) {
            QTest::mouseClick(child<QPushButton>(*window, "CmdClose"), Qt::LeftButton);
        } else {
            // Escape reaches the focused field only once the window is active.
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            child<QLineEdit>(*window, "GageDescriptionText")->setFocus();
            QTest::keyClick(window.get(), Qt::Key_Escape);
        }
        QCOMPARE(window->isVisible(), !closed);
        // Only an unsaved gage asks, once, with Yes, No and Cancel.
        QCOMPARE(scripted->asked.size(), unsaved ? 1 : 0);
        if (unsaved) {
            const ScriptedDialogs::Question &q = scripted->asked.first();
            QCOMPARE(q.text, QStringLiteral("Save Gage1.gag?"));
            QCOMPARE(q.title, QStringLiteral("Rheomark"));
            QCOMPARE(q.buttons, UserDialogs::Buttons::YesNoCancel);
        }
        QCOMPARE(host->saves.size(), saves);
        QCOMPARE(host->lastClosings, lastClosings);
        // No answer renames the gage.
        QCOMPARE(window->design().Filename, QStringLiteral("Gage1.gag"));
        if (!closed)
            QCOMPARE(window->design().UnSavedGage, unsaved);
    }

    // In the main window's work area the Close button closes the sub-window,
    // after the same question.
    void closeInWorkArea()
    {
        QMdiArea area;
        // Owned by the area through its sub-window, so it is not deleted here.
        auto *window = new GageWindow(*host);
        window->startNewGage(1);
        QMdiSubWindow *sub = area.addSubWindow(window);
        area.show();
        sub->show();
        // Becomes null once the sub-window is deleted.
        QPointer<QMdiSubWindow> guard(sub);
        QCOMPARE(sub->windowTitle(), QStringLiteral("Gage1[*]"));
        // A new gage shows the unsaved mark on the sub-window, which takes its widget's title.
        QVERIFY(sub->isWindowModified());

        scripted->messageAnswers = {UserDialogs::Answer::Cancel};
        child<QPushButton>(*window, "CmdClose")->click();
        // Cancel keeps the sub-window open and counts no closing.
        QVERIFY(sub->isVisible());
        QCOMPARE(host->lastClosings, 0);

        scripted->messageAnswers = {UserDialogs::Answer::No};
        // Makes the sub-window delete itself once it closes, after the deferred deletes run.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        child<QPushButton>(*window, "CmdClose")->click();
        settleDeletes();
        QVERIFY(guard.isNull());
        QCOMPARE(host->lastClosings, 1);
        // One question for each click on Close.
        QCOMPARE(scripted->asked.size(), 2);
    }

    void compute_data()
    {
        QTest::addColumn<float>("qmin");
        QTest::addColumn<float>("qmax");
        QTest::addColumn<float>("qinc");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<float>("lastQ");
        QTest::addColumn<bool>("rangeMessage");

        // Row counts run from Qmin to Qmax in steps of Qinc: 1 to 10 by 0.1 gives 91, 1 to 9.9 by
        // 0.5 stops at 9.5 after 18, and 0.5 to 3 by 0.25 gives 11. The decimals follow the step:
        // 1 for 0.1 and 0.5, 2 for 0.25.
        QTest::newRow("new gage") << 1.0f << 10.0f << 0.1f << true << 91 << 1 << 10.0f << false;
        QTest::newRow("top below Qmax") << 1.0f << 9.9f << 0.5f << true << 18 << 1 << 9.5f << false;
        QTest::newRow("quarter steps") << 0.5f << 3.0f << 0.25f << true << 11 << 2 << 3.0f << false;
        // Refused: the gage keeps its table and everything that made it.
        QTest::newRow("range shorter than a step") << 2.0f << 2.05f << 0.1f << true << 2 << 7 << 4.0f << true;
        // Cancel leaves the two-row table, the decimals of 7 and the last discharge of 4
        // untouched.
        QTest::newRow("cancelled") << 1.0f << 10.0f << 0.1f << false << 2 << 7 << 4.0f << false;
    }

    // The compute button over a gage that already has a two-row table.
    void compute()
    {
        QFETCH(float, qmin);
        QFETCH(float, qmax);
        QFETCH(float, qinc);
        QFETCH(bool, ok);
        QFETCH(int, rowCount);
        QFETCH(int, decimals);
        QFETCH(float, lastQ);
        QFETCH(bool, rangeMessage);

        auto window = newWindow(1);
        GageDesign &gage = window->design();
        gage.LF = 3.28084f;
        gage.rating = rows({{0.3f, 1}, {0.5f, 4}});
        gage.Decimals = 7;
        gage.Qmin = qmin;
        gage.Qmax = qmax;
        gage.Qinc = qinc;
        window->FillForm();
        // Cleared after FillForm, so a set flag afterwards can only come from the compute.
        gage.UnSavedGage = false;
        // A full copy to compare the refused and cancelled cases against.
        const GageDesign before = gage;

        child<QPushButton>(*window, "ComputeRatingButton")->click();
        RatingEquationDialog *dialog = equationDialog(*window);
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        // The dialog opens on the gage's own Qmax, written as GeneralText writes it.
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("QTxt1"))->text(),
                 GeneralText(qmax));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("HUnitsTxt"))->text(), QStringLiteral("ft"));
        child<QPushButton>(*dialog, ok ? "CmdOK" : "CmdCancel")->click();
        if (rangeMessage) {
            // The refusal keeps the dialog open on the values, for correction.
            QCOMPARE(equationDialog(*window), dialog);
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("QTxt1"))->text(), GeneralText(qmax));
            // Focus returns to QTxt0, the range's first field, ready for a correction.
            QCOMPARE(dialog->focusWidget(), dialog->findChild<QLineEdit *>(QStringLiteral("QTxt0")));
            child<QPushButton>(*dialog, "CmdCancel")->click();
        }
        settleDeletes();
        QVERIFY(!equationDialog(*window));

        QCOMPARE(gage.rating.size(), qsizetype(rowCount));
        QCOMPARE(int(gage.Decimals), decimals);
        QCOMPARE(gage.rating.last().Q, lastQ);
        QCOMPARE(gage.Qmax, qmax);
        QCOMPARE(scripted->messages(),
                 rangeMessage ? QStringList{"Please specify valid discharge range and increments"}
                              : QStringList());
        if (!ok || rangeMessage) {
            // Nothing changed, so the gage still needs no saving.
            QVERIFY(!gage.UnSavedGage);
            QCOMPARE(gage.rating, before.rating);
            QCOMPARE(gage.K1, before.K1);
            QCOMPARE(gage.Hunits, before.Hunits);
            QCOMPARE(gage.LF, before.LF);
            return;
        }
        QVERIFY(gage.UnSavedGage);
        QCOMPARE(gage.LF, 3.28084f);
        QTableView *g = grid(*window);
        QVERIFY(!g->isHidden());
        QCOMPARE(g->model()->rowCount(), rowCount);
        // The last grid row shows the last discharge with two decimals.
        QCOMPARE(cell(g, rowCount - 1, 0).trimmed(), FormatPattern(lastQ, u"###0.00"));
    }

    // A refused range corrected in the open dialog: the gage takes the
    // corrected equation with its table, and a save writes them together.
    void computeCorrectedAfterRefusal()
    {
        auto window = newWindow(1);
        GageDesign &gage = window->design();
        gage.Filename = dir->filePath(QStringLiteral("corrected.gag"));
        window->FillForm();
        child<QPushButton>(*window, "ComputeRatingButton")->click();
        RatingEquationDialog *dialog = equationDialog(*window);
        QVERIFY(dialog);
        // Typing needs the dialog to be active.
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *k1 = child<QLineEdit>(*dialog, "TxtK1");
        k1->selectAll();
        // K1 becomes 3 only in the dialog; the gage keeps 1 while the step is refused.
        QTest::keyClicks(k1, QStringLiteral("3"));
        auto *qinc = child<QLineEdit>(*dialog, "QTxt2");
        qinc->setFocus();
        qinc->selectAll();
        // A step of 0.00001 over the new gage's range is refused with one message, and the dialog
        // stays open.
        QTest::keyClicks(qinc, Dec("0.00001"));
        child<QPushButton>(*dialog, "CmdOK")->click();
        QCOMPARE(equationDialog(*window), dialog);
        QCOMPARE(scripted->messages().size(), 1);
        // The refusal left the gage alone: no rows and the old K1.
        QVERIFY(gage.rating.isEmpty());
        QCOMPARE(gage.K1, 1.0f);

        qinc->setFocus();
        qinc->selectAll();
        // A step of 1 over 1 to 10 gives 10 rows, and the corrected K1 comes with them.
        QTest::keyClicks(qinc, QStringLiteral("1"));
        child<QPushButton>(*dialog, "CmdOK")->click();
        settleDeletes();
        QVERIFY(!equationDialog(*window));
        QCOMPARE(gage.K1, 3.0f);
        QCOMPARE(gage.Qinc, 1.0f);
        QCOMPARE(gage.rating.size(), 10);
        // The save writes the equation and the table together; reading the file back with the free
        // OpenGAGFile confirms both.
        QVERIFY(window->SaveGAGFile());
        GageDesign read;
        QVERIFY(::OpenGAGFile(read, gage.Filename));
        QCOMPARE(read.K1, 3.0f);
        QCOMPARE(read.rating.size(), 10);
    }

    // A gage made from a contracted weir shows the weir's formula, not the K1,
    // K2 and U it keeps; its compute button opens on the weir, and OK makes it
    // again over the range typed. A loaded table shows its file.
    void ratingSourceShownAndRecomputed()
    {
        StructureRating weir;
        // A rectangular contracted weir made with 0 as its head unit, discharge in cfs and a crest
        // of 3.
        QVERIFY(StructureRating::make(*Structures().find(QStringLiteral("rectangular-contracted")), 0,
                                      CfsFlowUnit, 3.0, weir));
        GageDesign source = NewGageDesign(1);
        // ApplyStructure fills the gage from the weir over the range that ProposeDischargeRange
        // offers.
        QVERIFY(ApplyStructure(source, weir, *ProposeDischargeRange(weir)));
        source.Filename = dir->filePath(QStringLiteral("weir.gag"));
        QVERIFY(::SaveGAGFile(source));
        auto window = std::make_unique<GageWindow>(*host);
        QVERIFY(window->OpenGAGFile(source.Filename));
        window->FillForm();
        QLabel *shown = child<QLabel>(*window, "RatingSourceLabel");
        QVERIFY2(shown->text().contains(Dec("Rating formula: Q = 3.33 h^1.5 (3 - 0.2 h), solved point by point")),
                 qPrintable(shown->text()));
        QVERIFY(!shown->text().contains(QLatin1String("(h + ")));

        child<QPushButton>(*window, "ComputeRatingButton")->click();
        RatingEquationDialog *dialog = equationDialog(*window);
        QVERIFY(dialog);
        // The dialog knows the weir and locks K1, since the formula comes from the structure.
        QVERIFY(dialog->structureRating());
        QVERIFY(!child<QLineEdit>(*dialog, "TxtK1")->isEnabled());
        QVERIFY(child<QLabel>(*dialog, "StructureInfo")->text().contains(QLatin1String("crest length 3 ft")));
        QCOMPARE(dialog->Qmax(), source.Qmax);  // the gage's own range, not a new proposal
        QCOMPARE(dialog->Qinc(), source.Qinc);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Range 1 to 5 in steps of 0.5, typed in the locale's notation: 9 rows ending at 5.
        const std::pair<const char *, const char *> typed[] = {{"QTxt0", "1"}, {"QTxt1", "5"}, {"QTxt2", "0.5"}};
        for (const auto &[name, text] : typed) {
            auto *edit = child<QLineEdit>(*dialog, name);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, Dec(text));
        }
        child<QPushButton>(*dialog, "CmdOK")->click();
        settleDeletes();
        QVERIFY(!equationDialog(*window));
        const GageDesign &gage = window->design();
        QCOMPARE(gage.rating.size(), 9);
        QCOMPARE(gage.rating.last().Q, 5.0f);
        QCOMPARE(gage.ratingSource.structureId, QStringLiteral("rectangular-contracted"));
        QCOMPARE(gage.ratingSource.crestLength, 3.0f);
        // The last head times the gage's LF, given to the weir's dischargeAt, returns 5 within a
        // relative 1e-5, so the heads were solved from the weir's formula.
        QVERIFY(std::fabs(weir.dischargeAt(double(gage.rating.last().h) * gage.LF) / 5 - 1) < 1e-5);
        // The source text now names the range that was typed.
        QVERIFY(shown->text().contains(Dec("Discharge range: 1 to 5 cfs, step 0.5")));

        const QString table = WriteTestFile(dir->filePath(QStringLiteral("t.txt")), "ft\tcfs\r\n0.1\t1\r\n0.2\t2\r\n");
        scripted->fileAnswers << table;
        // Importing a table replaces the formula in the source text with the table's resampling
        // note.
        child<QPushButton>(*window, "LoadTextFileButton")->click();
        QCOMPARE(window->design().rating.size(), 2);
        QVERIFY2(shown->text().contains(QLatin1String("Resampling: none; the 2 rows stand at the measured heads")), qPrintable(shown->text()));
        QVERIFY(!shown->text().contains(QLatin1String("Rating formula")));
    }

    // The dialog opened on a computed gage and left with OK, nothing typed:
    // the gage stays as it was to the last bit, label decimals included, and
    // needs no saving. A table the equation did not make is computed anew.
    void okWithoutAnEdit_data()
    {
        QTest::addColumn<float>("K1");
        QTest::addColumn<float>("u");
        QTest::addColumn<QString>("hunits");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QString>("structure");  // made from this catalogue entry instead
        QTest::addColumn<double>("crest");
        // Columns: the equation's K1 and U, the head unit, whether a foreign table replaces the
        // computed one, and a catalogue structure with its crest, where 0 means none.
        QTest::newRow("90 degree V-notch, cm and L/s") << 0.0136498f << 2.5f << "cm" << false << QString() << 0.0;
        QTest::newRow("90 degree V-notch, mm and L/s") << 4.316445e-05f << 2.5f << "mm" << false << QString() << 0.0;
        QTest::newRow("imported table") << 0.0136498f << 2.5f << "cm" << true << QString() << 0.0;
        QTest::newRow("structure: V-notch 90, cm and L/s")
            << 0.0f << 0.0f << "cm" << false << "vnotch-90" << 0.0;
        QTest::newRow("structure: contracted weir, ft and L/s")
            << 0.0f << 0.0f << "ft" << false << "rectangular-contracted" << 3.0;
    }

    void okWithoutAnEdit()
    {
        QFETCH(float, K1);
        QFETCH(float, u);
        QFETCH(QString, hunits);
        QFETCH(bool, imported);
        QFETCH(QString, structure);
        QFETCH(double, crest);

        auto window = newWindow(1);
        GageDesign &gage = window->design();
        if (!structure.isEmpty()) {
            StructureRating rating;
            // The structure's rating is made in the row's head unit with flow unit 1; a crest is
            // passed only when the row has one.
            QVERIFY(StructureRating::make(*Structures().find(structure), *RecogniseHeadUnit(hunits), 1,
                                          crest > 0 ? std::optional<double>(crest) : std::nullopt, rating));
            QVERIFY(ApplyStructure(gage, rating, *ProposeDischargeRange(rating)));
            // The dialog's K1 field is checked against the value the structure put in the gage.
            K1 = gage.K1;
        }
        RatingEquation equation;
        equation.K1 = K1;
        equation.U = u;
        equation.Qmin = 0.5f;
        equation.Qmax = 3;
        equation.Qinc = 0.1f;
        equation.Hunits = hunits;
        equation.headUnit = *RecogniseHeadUnit(hunits);
        equation.Qunits = QStringLiteral("L/s");
        equation.flowUnit = 1;
        // Structure rows keep what ApplyStructure made; the others are computed from the plain
        // equation.
        if (structure.isEmpty())
            QVERIFY(ApplyRatingEquation(gage, equation));
        // Three rows the equation did not make stand in for an imported table.
        if (imported)
            gage.rating = rows({{0.01f, 0.5f}, {0.02f, 1}, {0.05f, 3}});
        gage.Decimals = 3;  // the user's, on the plot tab
        gage.FirstLabelOffset = 1;
        window->FillForm();
        gage.UnSavedGage = false;
        // The flag is cleared and the whole gage copied after FillForm, so any change below comes
        // from OK.
        const GageDesign before = gage;

        child<QPushButton>(*window, "ComputeRatingButton")->click();
        RatingEquationDialog *dialog = equationDialog(*window);
        QVERIFY(dialog);
        if (structure.isEmpty() || structure == QLatin1String("vnotch-90"))
            QCOMPARE(child<QLineEdit>(*dialog, "TxtK1")->text(), FieldText(K1));
        child<QPushButton>(*dialog, "CmdOK")->click();
        settleDeletes();
        QVERIFY(!equationDialog(*window));
        // OK without edits asks nothing.
        QVERIFY(scripted->asked.isEmpty());

        if (imported) {
            QVERIFY(gage.UnSavedGage);
            QVERIFY(!SameRatingTable(gage.rating, before.rating));
            // The table is recomputed from 0.5 to 3 in steps of 0.1: 26 rows.
            QCOMPARE(gage.rating.size(), 26);
            return;
        }
        QVERIFY(!gage.UnSavedGage);
        QVERIFY(SameRatingTable(gage.rating, before.rating));
        // Compared bit for bit, so even a K1 passed through the dialog's text and back must not
        // change in its last bit.
        QCOMPARE(std::bit_cast<quint32>(gage.K1), std::bit_cast<quint32>(before.K1));
        QCOMPARE(gage.Decimals, before.Decimals);
        QCOMPARE(gage.FirstLabelOffset, before.FirstLabelOffset);
        QCOMPARE(gage.Hunits, before.Hunits);
        QCOMPARE(gage.LF, before.LF);
        QCOMPARE(gage.Qinc, before.Qinc);
        QCOMPARE(gage.ratingSource, before.ratingSource);
    }

    // Meters chosen in the dialog: the coefficients stay, the heads are metres.
    void computeInMeters()
    {
        auto window = newWindow(1);
        window->design().K1 = 2;
        window->design().U = 1;
        window->design().Qmin = 1;
        window->design().Qmax = 4;
        window->design().Qinc = 1;
        child<QPushButton>(*window, "ComputeRatingButton")->click();
        RatingEquationDialog *dialog = equationDialog(*window);
        QVERIFY(dialog);
        scripted->messageAnswers << UserDialogs::Answer::No;  // keep the numbers
        // Index 2 of the head units is metres; the change asks one question.
        child<QComboBox>(*dialog, "HUnitsList")->setCurrentIndex(2);
        QCOMPARE(scripted->asked.size(), 1);
        scripted->asked.clear();
        child<QPushButton>(*dialog, "CmdOK")->click();

        const GageDesign &gage = window->design();
        QCOMPARE(gage.Hunits, QStringLiteral("m"));
        QCOMPARE(CurrentHeadUnit, qint16(2));
        QCOMPARE(gage.LF, 1.0f);
        QCOMPARE(gage.rating.size(), 4);
        // With K1 2 and U 1 the head is Q / 2, so discharges 1 to 4 by 1 give four rows ending at
        // a head of 2.000 m.
        QCOMPARE(gage.rating.last().h, 2.0f);
        QCOMPARE(cell(grid(*window), 3, 1).trimmed(), Dec("2.000"));
        QVERIFY(heading(grid(*window), 1).endsWith(QLatin1String("meters")));
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file
        QTest::addColumn<QString>("answer");      // "file", "cancel" or "missing"
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QString>("message");     // what the one message says after the file name
        QTest::addColumn<QString>("hunits");

        // A row expecting 5 rows and head units of "old" is a refusal: the gage's own five rows
        // and units stay.
        QTest::newRow("TAB between the units")
            << QByteArray("ft\tcfs\r\n0.1\t2.5\r\n0.2\t3\r\n0.3\t4\r\n") << "file" << 3 << "" << "ft";
        QTest::newRow("commas between numbers")
            << QByteArray("m l/s\r\n0.1,2.5\r\n0.2,3\r\n") << "file" << 2 << "" << "m";
        QTest::newRow("decimal commas")
            << QByteArray("m l/s\r\n0,1\t2,5\r\n0,2\t3\r\n") << "file" << 2 << "" << "m";
        // Each refusal's text is what follows the file name in the one message shown.
        QTest::newRow("comma in the units line")
            << QByteArray("ft,cfs\r\n0.1\t2.5\r\n") << "file" << 5 << UnitsUnclearMessageA() << "old";
        QTest::newRow("head unit unknown")
            << QByteArray("furlong cfs\r\n0.1\t2.5\r\n") << "file" << 5 << UnitsUnclearMessageB() << "old";
        QTest::newRow("a value that is not a number")
            << QByteArray("ft cfs\r\n0.1 2.5\r\n0.2 abc\r\n0.3 4\r\n") << "file" << 5
            << "The value \"abc\" on line 3 is not a number.  No data were loaded." << "old";
        QTest::newRow("listed from high to low")
            << QByteArray("ft cfs\r\n0.3 4\r\n0.2 3\r\n") << "file" << 5
            << "The heads must rise from row to row, from the lowest to the highest, but the head 0.2 "
               "on line 3 is not above the head 0.3 before it.  No data were loaded."
            << "old";
        QTest::newRow("discharge falls")
            << QByteArray("ft cfs\r\n0.1 4\r\n0.2 3\r\n") << "file" << 5
            << "The discharge 3 on line 3 is below the discharge 4 before it, though the head rises.  "
               "No data were loaded."
            << "old";
        // One pair is a point, not a rating: the gage keeps its table.
        QTest::newRow("one row") << fixture("one-row.txt") << "file" << 5
            << "The rating table in table.txt has only one row.  A rating table needs at least two "
               "rows.  No data were loaded."
            << "old";
        QTest::newRow("a discharge below the sill") << fixture("negative-head.txt") << "file" << 5
            << "The head -0.5 on line 3 is not above the sill, yet its discharge 0.05 is above zero.  "
               "Only a discharge of zero can stand at or below the sill.  No data were loaded."
            << "old";
        // Zero discharges at the sill are accepted: the fixture's 7 rows load in cm.
        QTest::newRow("zero discharges kept") << fixture("zero-discharge.txt") << "file" << 7 << "" << "cm";
        QTest::newRow("dialog cancelled") << QByteArray() << "cancel" << 5 << "" << "old";
        // The missing row answers with a path where nothing was written.
        QTest::newRow("no such file") << QByteArray() << "missing" << 5 << "The file cannot be found." << "old";
    }

    // The shipped measured table, loaded through the button: its labels get
    // the decimals its values need (0.442 L/s never reads "0") and the grid
    // shows each value as the file wrote it.
    void loadedTableReadsAsMeasured()
    {
        auto window = newWindow(1);
        // Decimals are set to 0 first, so the 3 below comes from the loaded values.
        window->design().Decimals = 0;
        scripted->fileAnswers << QStringLiteral(RHEOMARK_EXAMPLES "/vnotch-90-table.txt");
        scripted->inputAnswers << std::nullopt;  // the resampling offer: keep the measured ticks
        child<QPushButton>(*window, "LoadTextFileButton")->click();
        QCOMPARE(window->design().rating.size(), 27);
        // Three decimals keep 0.442 from reading as 0, and the field shows the new count.
        QCOMPARE(window->design().Decimals, qint16(3));
        QCOMPARE(child<NumericField>(*window, "DecimalsTxt")->text(), QStringLiteral("3"));
        QCOMPARE(cell(grid(*window), 0, 0).trimmed(), Dec("0.442"));
        QCOMPARE(cell(grid(*window), 10, 0).trimmed(), Dec("10.120"));
    }

    // A table that loads replaces the gage's; one that is refused is named
    // with its fault, and the gage, its data file and its saved state stay.
    void load()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, answer);
        QFETCH(int, rowCount);
        QFETCH(QString, message);
        QFETCH(QString, hunits);

        auto window = newWindow(1);
        GageDesign &gage = window->design();
        // Gives the gage a folder of its own for the dialog to start in.
        gage.Filename = dir->filePath(QStringLiteral("weir.gag"));
        gage.Hunits = QStringLiteral("old");
        // The previous data file's name is offered as the dialog's default text.
        gage.hQDataFile = QStringLiteral("previous.txt");
        gage.LF = 1;
        // Five rows with heads 0.1 to 0.5 and discharges 1 to 5; rows expecting 5 keep these.
        for (int i = 1; i <= 5; ++i)
            gage.rating.append({0.1f * i, float(i)});
        window->FillForm();
        gage.UnSavedGage = false;
        const RatingTable before = gage.rating;

        const QString path = dir->filePath(QStringLiteral("table.txt"));
        // Nothing is written for the cancel and missing rows.
        if (!content.isEmpty())
            WriteTestFile(path, content);
        // The cancel row queues no file answer, so the file dialog gets no path.
        if (answer != QLatin1String("cancel"))
            scripted->fileAnswers << path;
        child<QPushButton>(*window, "LoadTextFileButton")->click();

        QCOMPARE(scripted->asked.first().kind, QStringLiteral("open"));
        QCOMPARE(scripted->asked.first().text, QStringLiteral("previous.txt"));
        // The dialog starts in the gage's own folder.
        QCOMPARE(QDir(scripted->asked.first().folder), QDir(dir->path()));
        QCOMPARE(gage.rating.size(), qsizetype(rowCount));
        QCOMPARE(gage.Hunits, hunits);
        // A load counts only when a file was chosen and no message is expected; only then is the
        // gage unsaved and its data file the new path.
        const bool loaded = answer == QLatin1String("file") && message.isEmpty();
        QCOMPARE(gage.UnSavedGage, loaded);
        QCOMPARE(gage.hQDataFile, loaded ? path : QStringLiteral("previous.txt"));
        if (!loaded)
            QCOMPARE(gage.rating, before);
        QStringList expected;
        if (!message.isEmpty()) {
            // Every refusal is one message: the file's native path, a blank line, then the reason.
            expected << QStringLiteral("The rating table cannot be loaded from %1:\n\n%2")
                            .arg(QDir::toNativeSeparators(path), message);
        }
        QCOMPARE(scripted->messages(), expected);
        // The grid always shows the gage's table, old or new.
        QCOMPARE(grid(*window)->model()->rowCount(), rowCount);
        QVERIFY(!grid(*window)->isHidden());
    }

    // A new gage has no folder of its own: the dialog starts where the host's
    // file dialogs do.
    void loadStartsInHostFolder()
    {
        auto window = newWindow(1);
        // An empty answer chooses no file, so nothing is loaded.
        scripted->fileAnswers << QString();
        child<QPushButton>(*window, "LoadTextFileButton")->click();
        QCOMPARE(scripted->asked.size(), 1);
        // A gage with no file of its own starts the dialog in the host's folder.
        QCOMPARE(scripted->asked.first().folder, host->folder);
        QVERIFY(window->design().hQDataFile.isEmpty());
    }

    // Two gages in different units, each opened in its own window: whichever
    // was opened or active last, each shows, reports, prints and offers to
    // recompute in its own units.
    void unitsStayWithTheirGage()
    {
        const QString examples = QStringLiteral(RHEOMARK_TEST_DATA "/../../examples/");
        // A local printer for this test, used in place of the shared one.
        ProgramPrinter pdfPrinter;
        GageWindow parshall(*host);
        parshall.setPrinter(&pdfPrinter);
        QVERIFY(parshall.OpenGAGFile(examples + QStringLiteral("parshall-1ft.gag")));
        parshall.FillForm();
        parshall.activated();
        GageWindow vnotch(*host);
        vnotch.setPrinter(&pdfPrinter);
        QVERIFY(vnotch.OpenGAGFile(examples + QStringLiteral("vnotch-90-metric.gag")));
        vnotch.FillForm();
        vnotch.activated();
        // Activated in the order parshall, vnotch, parshall, so vnotch is checked while it is not
        // the last active window.
        parshall.activated();

        struct Expected
        {
            GageWindow *window;
            QString flowAbbreviation;
            QString flowName;
            QString headName;
            QString otherFlowName;
            QString otherHeadName;
            qint16 headUnit;
            qint16 flowUnit;
        };
        // Head unit 0 is feet and 4 is centimetres; each gage must show only its own names, never
        // the other gage's.
        const Expected cases[] = {
            {&parshall, "cfs", "cu. ft/s (cfs)", "feet", "liters/s", "centimeters", 0, CfsFlowUnit},
            {&vnotch, "L/s", "liters/s", "centimeters", "cu. ft/s", "feet", 4, 1},
        };
        for (const Expected &e : cases) {
            const QString gage = GageName(e.window->design().Filename);
            // Back on the rating table tab, the grid is filled anew.
            auto *tabs = child<QTabWidget>(*e.window, "SSTab1");
            // Leaving the rating tab and coming back fills the grid again from the window's own
            // gage.
            tabs->setCurrentIndex(1);
            tabs->setCurrentIndex(0);
            QTableView *g = grid(*e.window);
            QVERIFY2(heading(g, 0).endsWith(e.flowAbbreviation), qPrintable(gage));
            QVERIFY2(heading(g, 1).endsWith(e.headName), qPrintable(gage));

            const QString report = RatingReportText(e.window->design(), QDateTime::currentDateTime());
            QVERIFY2(report.contains(e.flowName) && report.contains(e.headName), qPrintable(report));
            QVERIFY2(!report.contains(e.otherFlowName) && !report.contains(e.otherHeadName), qPrintable(report));

            // EquationOf gives the equation the compute dialog would open on.
            const RatingEquation equation = EquationOf(e.window->design());
            QCOMPARE(equation.headUnit, e.headUnit);
            QCOMPARE(equation.flowUnit, e.flowUnit);

            // The PDF text can only be read with Poppler; without it the printing check is
            // skipped.
            if (!HasPoppler())
                continue;
            const QString pdf = dir->filePath(gage + QStringLiteral(".pdf"));
            // The print goes to the PDF file named by the queued answer.
            scripted->fileAnswers << pdf;
            tabs->setCurrentIndex(1);
            child<QPushButton>(*e.window, "CmdPrint")->click();
            const QString text = PdfPageText(pdf, 1);
            QVERIFY2(text.contains(QStringLiteral("Gage shows discharge in ") + e.flowName), qPrintable(text));
            QVERIFY2(!text.contains(e.otherFlowName), qPrintable(text));
        }
    }

    // Copy on the grid puts the chosen rows, or all of them, on the
    // clipboard as TAB-separated text with a heading line.
    void gridCopiesRows_data()
    {
        QTest::addColumn<float>("z");
        QTest::addColumn<QList<int>>("selected");  // grid rows, from 0
        QTest::addColumn<QStringList>("lines");
        const QString vertical = QStringLiteral("Discharge (cfs)\tHead, vertical (feet)");
        // Heads of 0.1, 0.2 and 0.3 shown in feet: 0.328, 0.656 and 0.984.
        QTest::newRow("nothing chosen: every row") << 0.0f << QList<int>{}
            << QStringList{vertical, Dec("1.00\t0.328"), Dec("2.50\t0.656"), Dec("4.00\t0.984")};
        // Rows chosen as 2 then 0 still come out in table order.
        QTest::newRow("two rows chosen") << 0.0f << QList<int>{2, 0}
            << QStringList{vertical, Dec("1.00\t0.328"), Dec("4.00\t0.984")};
        // On a 2:1 slope the distance is the head times √5: 0.656 × 2.236 ≈ 1.467.
        QTest::newRow("on a slope") << 2.0f << QList<int>{1}
            << QStringList{"Discharge (cfs)\tHead, vertical (feet)\tDistance along the 2:1 slope (feet)",
                           Dec("2.50\t0.656\t1.467")};
    }
    void gridCopiesRows()
    {
        QFETCH(float, z);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, lines);
        auto window = newWindow(1);
        window->design().LF = 3.28084f;
        window->design().Z = z;
        window->design().rating = rows({{0.1f, 1}, {0.2f, 2.5f}, {0.3f, 4}});
        window->FillForm();
        QTableView *g = grid(*window);
        // Whole rows are selected through their first cell.
        for (int row : selected)
            g->selectionModel()->select(g->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Cleared so that stale clipboard text cannot pass the check.
        QGuiApplication::clipboard()->clear();
        child<QAction>(*g, "CopyRatingRows")->trigger();
        // Every line, the last included, ends with a newline.
        QCOMPARE(QGuiApplication::clipboard()->text(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));

        // Ctrl+C on the grid does the same.
        QGuiApplication::clipboard()->clear();
        // Ctrl+C reaches the grid's shortcut only when the window is active and the grid has the
        // focus.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        g->setFocus();
        QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    // A gage saved from a window in one locale opens in a window in any other
    // with every number as it was; the fields show it in the reader's locale.
    void saveAndOpenInEveryLocale_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("reader");
        // Five locales each way make 25 rows; C and en_US write a decimal point, the others a
        // decimal comma.
        const QStringList locales{"C", "en_US", "de_DE", "fr_FR", "ru_RU"};
        for (const QString &writer : locales) {
            for (const QString &reader : locales)
                QTest::addRow("%s to %s", qPrintable(writer), qPrintable(reader)) << writer << reader;
        }
    }
    void saveAndOpenInEveryLocale()
    {
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        const auto useLocale = [](const QString &name) {
            QLocale::setDefault(QLocale(name));
            // The unit tables are rebuilt for the new locale.
            InitUnitTables();
        };
        // Compares floats bit for bit, so a round trip through text must reproduce every bit.
        const auto bits = [](float value) {
            quint32 b = 0;
            std::memcpy(&b, &value, sizeof b);
            return b;
        };

        useLocale(writer);
        std::unique_ptr<GageWindow> saving = newWindow(1);
        RatingEquation flume;
        flume.K1 = 4;
        flume.K2 = -0.0136498f;
        flume.U = 1.522f;
        flume.Qmin = 0.2f;
        flume.Qmax = 16;
        QVERIFY(ApplyRatingEquation(saving->design(), flume));
        saving->design().Z = 2.25f;
        saving->design().TextSize = 1.15f;
        saving->design().Filename = dir->filePath(QStringLiteral("flume.gag"));
        QVERIFY(saving->SaveGAGFile());
        // Copied after the save, so the comparison below is with what was written.
        const GageDesign saved = saving->design();

        useLocale(reader);
        GageWindow opened(*host);
        const Status status = opened.OpenGAGFile(saved.Filename);
        // The pinned locale returns right after reading, so only the open itself ran in the
        // reader's locale.
        PinTestLocale();
        QVERIFY2(status.ok, qPrintable(status.message));
        const GageDesign &read = opened.design();
        for (auto field : {&GageDesign::K1, &GageDesign::K2, &GageDesign::U, &GageDesign::Qmin,
                           &GageDesign::Qmax, &GageDesign::Qinc, &GageDesign::Z, &GageDesign::TextSize})
            QCOMPARE(bits(read.*field), bits(saved.*field));
        QCOMPARE(read.Decimals, saved.Decimals);
        QCOMPARE(read.FirstLabelOffset, saved.FirstLabelOffset);
        QCOMPARE(read.rating.size(), saved.rating.size());
        for (qsizetype i = 0; i < saved.rating.size(); ++i)
            QCOMPARE(bits(read.rating[i].Q), bits(saved.rating[i].Q));

        // What people read keeps their locale.
        useLocale(reader);
        // The form is filled in the reader's locale, read, and then the pinned locale is restored.
        opened.FillForm();
        const QString shown = child<NumericField>(opened, "GageZTxt")->text();
        PinTestLocale();
        // The expected text is 2.25 with the reader's decimal point, e.g. 2,25 in de_DE, fr_FR and
        // ru_RU.
        QCOMPARE(shown, QString(QStringLiteral("2.25")).replace(QLatin1Char('.'), QLocale(reader).decimalPoint()));
    }

    // The window opens a file an older version wrote under a comma locale,
    // and refuses one with a key value that is not a number, naming its line.
    void opensAnOlderCommaFile()
    {
        GageWindow window(*host);
        QVERIFY(window.OpenGAGFile(QStringLiteral(RHEOMARK_TEST_DATA "/comma-de.gag")));
        // Numbers written with decimal commas read back exactly: K1 0.0138, Qinc 0.5 and five
        // rows.
        QCOMPARE(window.design().K1, 0.0138f);
        QCOMPARE(window.design().Qinc, 0.5f);
        QCOMPARE(window.design().rating.size(), 5);
        QVERIFY(scripted->messages().isEmpty());

        const QString path = QStringLiteral(RHEOMARK_TEST_DATA "/not-a-number.gag");
        GageWindow refused(*host);
        QVERIFY(!refused.OpenGAGFile(path));
        // The refusal names the key, its line and the word that is not a number.
        QCOMPARE(scripted->messages(),
                 QStringList{OpenFailureMessage(path, QStringLiteral("The value \"ten\" of Q maximum on line 24 is "
                                                                     "not a number.  No data were loaded."))});
    }

    void openFailure()
    {
        // A file whose only line gives head units that are not recognised.
        const QString path = WriteTestFile(dir->filePath(QStringLiteral("bad.gag")),
                                           "           Head units\tfurlongs\r\n");
        GageWindow window(*host);
        QVERIFY(!window.OpenGAGFile(path));
        // Refused with one message that wraps the head-units text.
        QCOMPARE(scripted->messages(), QStringList{OpenFailureMessage(path, HeadUnitsNotRecognizedMessage())});
    }
};

QTEST_MAIN(TestGageWindow)
#include "tst_gagewindow.moc"
