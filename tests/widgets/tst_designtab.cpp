/*
 * Drives the plot tab of a GageWindow through its named child controls and checks what the gage's
 * design, the picture and the dialogs make of each action. DesignHost stands in for the main
 * window and counts requests to end the program. ScriptedDialogs supplies queued answers and
 * records every question and message. A temporary folder and a ProgramPrinter receive printed
 * files. init builds fresh copies of all of these for every test, and cleanup releases them in
 * reverse order after running pending deferred deletes. plotWindow makes a gage with a simple
 * rating table and switches to tab index 1. The picture's image cache key then shows whether an
 * action caused a redraw.
 */
#include "core/numberformat.h"
#include "core/units.h"
#include "render/printedgage.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/gagewindow/gagewindowhost.h"
#include "widgets/parts/gagepreviewwidget.h"
#include "widgets/parts/numericfield.h"
#include "widgets/shell/errorreport.h"

#include "support/fakegagewindowhost.h"
#include "support/scripteddialogs.h"
#include "testsupport.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include "widgets/printing/programprinter.h"
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <bit>
#include <limits>
#include <memory>

// The main window as the plot tab sees it, which can also be asked to end
// the program.
class DesignHost : public FakeGageWindowHost, public ShutdownHost
{
public:
    // Each call to exitProgram adds one; fallingHeadsAreReported checks that errors in drawing
    // never ask to end the program.
    int exits = 0;

    // Saving under a new name does nothing on this host.
    void saveActiveGageAs() override {}
    void exitProgram() override { ++exits; }
};

class TestDesignTab : public QObject
{
    Q_OBJECT

private:
    // Per-test state: init creates all four and cleanup resets them, so no test sees another's
    // dialogs, folder or printer.
    std::unique_ptr<ScriptedDialogs> scripted;
    std::unique_ptr<DesignHost> host;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ProgramPrinter> pdfPrinter;

    // Looks up a control by its object name and stops the whole run with qFatal when none is
    // found. A renamed control therefore fails at once rather than leading to a null pointer
    // later.
    template <typename T>
    static T *child(const QWidget &window, const char *name)
    {
        T *found = window.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // A new gage with a rating table of 21 rows (0 to 0.2 m), activated and
    // showing its plot tab, every first redraw done.
    std::unique_ptr<GageWindow> plotWindow(int rows = 21)
    {
        // The printer is set before the new gage is started. Rows are appended afterwards, each
        // with head 0.01·i and discharge 0.5·i. With the default 21 rows, heads run from 0 to 0.2
        // and discharges from 0 to 10.
        auto window = std::make_unique<GageWindow>(*host);
        window->setPrinter(pdfPrinter.get());
        window->startNewGage(1);
        window->design().LF = 1;
        for (int i = 0; i < rows; ++i)
            window->design().rating.append({0.01f * i, 0.5f * i});
        // The window is activated first and only then switched to tab index 1, which is the plot
        // tab, so the picture is drawn on that switch.
        window->activated();
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
        return window;
    }

    static GagePreviewWidget *picture(const GageWindow &window)
    {
        return child<GagePreviewWidget>(window, "QGagePic");
    }

    // Changes with every drawing of the picture.
    static qint64 drawing(const GageWindow &window) { return picture(window)->image().cacheKey(); }

    // Sets the text and commits it directly, as the field would on Enter or on leaving it; the key
    // filter is bypassed.
    static void commit(const GageWindow &window, const char *field, const QString &text)
    {
        auto *f = child<NumericField>(window, field);
        f->setText(text);
        f->commit();
    }

    static void click(const GageWindow &window, const char *name)
    {
        child<QToolButton>(window, name)->click();
    }

private slots:
    void initTestCase() { PinTestLocale(); }

    // Each test gets a new dialog script, host, folder and printer. The host's folder points at
    // the temporary directory, so files written by the print dialog land there.
    void init()
    {
        scripted = std::make_unique<ScriptedDialogs>();
        host = std::make_unique<DesignHost>();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        host->folder = dir->path();
        pdfPrinter = std::make_unique<ProgramPrinter>();
        // The unit indexes are globals that InitUnitTables and earlier tests may change; setting
        // both back to 0 gives every test the same units.
        CurrentHeadUnit = 0;
        CurrentFlowUnit = 0;
    }

    void cleanup()
    {
        // Objects whose deleteLater is still pending are deleted here, while the printer, folder,
        // host and dialogs still exist; after that these are released in reverse order of
        // creation.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pdfPrinter.reset();
        dir.reset();
        host.reset();
        scripted.reset();
        // Some tests set a default locale, so the test locale is pinned again after each one.
        PinTestLocale();
    }

    void plotTabDraws()
    {
        auto window = plotWindow();
        QVERIFY(!picture(*window)->isHidden());
        QVERIFY(child<QLabel>(*window, "Label_NoData")->isHidden());
        QVERIFY(!picture(*window)->image().isNull());
        QVERIFY(scripted->asked.isEmpty());
        // Coming back to the tab without a change draws nothing new.
        const qint64 before = drawing(*window);
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(0);
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
        QCOMPARE(drawing(*window), before);
    }

    // What the slope field does to the mounting and to the picture.
    void slopeField_data()
    {
        QTest::addColumn<int>("startSlope");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("z");
        QTest::addColumn<int>("slope");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("redrawn");
        // Each row gives the slope choice before and after, the design's Z, the text shown, and
        // whether the picture was redrawn. Refused input keeps the default Z of 1.5 and slope
        // choice 0. A typed 0 leaves option 1 selected.
        QTest::newRow("2 selects the slope") << 0 << "2" << 2.0f << 1 << "2" << true;
        QTest::newRow("a fraction, tidied") << 0 << "1.50" << 1.5f << 1 << "1.5" << true;
        QTest::newRow("0 keeps the slope option") << 1 << "0" << 0.0f << 1 << "0" << true;
        QTest::newRow("negative is refused") << 0 << "-3" << 1.5f << 0 << "1.5" << false;
        QTest::newRow("two points are refused") << 0 << "1.5.5" << 1.5f << 0 << "1.5" << false;
    }

    void slopeField()
    {
        QFETCH(int, startSlope);
        QFETCH(QString, typed);
        QFETCH(float, z);
        QFETCH(int, slope);
        QFETCH(QString, shown);
        QFETCH(bool, redrawn);
        auto window = plotWindow();
        // Clicking option 1 sets up the case where the gage starts with the slope mounting
        // selected.
        if (startSlope == 1)
            child<QRadioButton>(*window, "SlopeOption1")->click();
        QCOMPARE(int(window->design().SlopeChoice), startSlope);
        const qint64 before = drawing(*window);
        // Typed text is written with "." and passed through Dec before it is committed, as the
        // other fields' values are.
        commit(*window, "GageZTxt", Dec(typed.toLatin1().constData()));
        QCOMPARE(window->design().Z, z);
        QCOMPARE(int(window->design().SlopeChoice), slope);
        QCOMPARE(child<QRadioButton>(*window, "SlopeOption1")->isChecked(), slope == 1);
        QCOMPARE(child<NumericField>(*window, "GageZTxt")->text(), Dec(shown.toLatin1().constData()));
        QCOMPARE(drawing(*window) != before, redrawn);
        // The reason for a refusal is worked out from the typed text: a leading minus or more than
        // one point must produce exactly one message, and any other input none.
        const bool refused = typed.startsWith(QLatin1Char('-')) || typed.count(QLatin1Char('.')) > 1;
        QCOMPARE(scripted->messages().size(), refused ? 1 : 0);
    }

    // A number typed another locale's way, or one that reads two ways, is
    // refused with the reason and the gage keeps its value: under C, "1,75"
    // is not a slope of 175. Typed as the user types, key filter included.
    void fieldsRefuseOtherLocalesNumbers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");  // how the message starts; empty: taken
        QTest::addColumn<float>("value");   // the design's value after
        const QString notHereDot = QStringLiteral(" is not a number here: this system writes decimals with \".\"");
        const QString notHereComma = QStringLiteral(" is not a number here: this system writes decimals with \",\"");
        QTest::newRow("C: slope 1,75") << "C" << "GageZTxt" << "1,75" << "\"1,75\"" + notHereDot << 2.0f;
        QTest::newRow("C: slope 1.75") << "C" << "GageZTxt" << "1.75" << "" << 1.75f;
        // In en_US, "1,500" could be a group separator, so it is called ambiguous rather than read
        // as 1.5.
        QTest::newRow("en_US: slope 1,500") << "en_US" << "GageZTxt" << "1,500"
                                            << "\"1,500\" is ambiguous: it reads as 1500" << 2.0f;
        QTest::newRow("en_US: text size 1,5") << "en_US" << "LabelSizeTxt" << "1,5" << "\"1,5\"" + notHereDot << 1.0f;
        QTest::newRow("de_DE: slope 1.500") << "de_DE" << "GageZTxt" << "1.500"
                                            << "\"1.500\" is ambiguous: it reads as 1500" << 2.0f;
        QTest::newRow("de_DE: slope 1,5") << "de_DE" << "GageZTxt" << "1,5" << "" << 1.5f;
        QTest::newRow("de_DE: decimals 0.5") << "de_DE" << "DecimalsTxt" << "0.5" << "\"0.5\"" + notHereComma << 2.0f;
    }

    void fieldsRefuseOtherLocalesNumbers()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        QFETCH(float, value);
        QLocale::setDefault(QLocale(locale));
        InitUnitTables();
        auto window = plotWindow();
        // Z and Decimals are first set to 2, so the value kept after a refusal can be told apart
        // from the defaults; the text size stays at 1.
        commit(*window, "GageZTxt", QStringLiteral("2"));
        commit(*window, "DecimalsTxt", QStringLiteral("2"));
        auto *field = child<NumericField>(*window, name.toLatin1().constData());
        const QString shown = field->text();
        scripted->asked.clear();

        // Selecting all and typing replaces the field's text through the real key handling, and
        // Return commits it as a user would.
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        const GageDesign &design = window->design();
        // The design member to check is chosen from the field's name: Z for GageZTxt, TextSize for
        // LabelSizeTxt, and otherwise Decimals turned into a float.
        const float now = name == QLatin1String("GageZTxt")       ? design.Z
                          : name == QLatin1String("LabelSizeTxt") ? design.TextSize
                                                                  : float(design.Decimals);
        QCOMPARE(now, value);
        if (told.isEmpty()) {
            QCOMPARE(scripted->messages(), QStringList());
            return;
        }
        QCOMPARE(scripted->messages().size(), 1);
        QVERIFY2(scripted->messages().first().startsWith(told), qPrintable(scripted->messages().first()));
        // A refused number is cleared from the field, which shows again the text it had before the
        // typing.
        QCOMPARE(field->text(), shown);
    }

    // Escape puts back the slope the gage has; Enter then takes that one.
    void escapePutsBackTheSlope()
    {
        auto window = plotWindow();
        commit(*window, "GageZTxt", QStringLiteral("2"));
        auto *z = child<NumericField>(*window, "GageZTxt");
        z->selectAll();
        QTest::keyClicks(z, QStringLiteral("35"));
        // After typing 35, Escape restores "2" and selects it, so the Return that follows commits
        // 2 again without any message.
        QTest::keyClick(z, Qt::Key_Escape);
        QCOMPARE(z->text(), QStringLiteral("2"));
        QCOMPARE(z->selectedText(), QStringLiteral("2"));
        QTest::keyClick(z, Qt::Key_Return);
        QCOMPARE(window->design().Z, 2.0f);
        QVERIFY(scripted->messages().isEmpty());
    }

    // A sloped gage is drawn along the slope: longer, so smaller when the
    // picture shows the whole of it; the line under it says so.
    void slopeLengthensPicture()
    {
        // With 201 rows the heads reach 2.0, so a slope of 2 lengthens the gage enough to shrink
        // the scale needed to show all of it.
        auto window = plotWindow(201);
        const double vertical = picture(*window)->scale();
        const QString verticalSummary = child<QLabel>(*window, "PreviewSummary")->text();
        QVERIFY(verticalSummary.startsWith(QLatin1String("Gage ")));
        commit(*window, "GageZTxt", QStringLiteral("2"));
        QVERIFY(picture(*window)->showsWholeGage());
        QVERIFY(picture(*window)->scale() < vertical);
        QVERIFY(child<QLabel>(*window, "PreviewSummary")->text() != verticalSummary);
        // Going back to the vertical option restores exactly the first scale and summary, so the
        // slope changes nothing else in the picture.
        child<QRadioButton>(*window, "SlopeOption0")->click();
        QCOMPARE(picture(*window)->scale(), vertical);
        QCOMPARE(child<QLabel>(*window, "PreviewSummary")->text(), verticalSummary);
    }

    // A gage too long for any wall is said in place of its picture, with no
    // box to dismiss at every change; a usable slope brings the picture back.
    void tooLongIsSaidInPlace()
    {
        auto window = plotWindow();
        // A slope of 12345.67 makes the gage longer than 100 m. The notice then replaces both the
        // picture and the zoom bar.
        commit(*window, "GageZTxt", Dec("12345.67"));
        auto *notice = child<QLabel>(*window, "Label_NoData");
        QVERIFY(!notice->isHidden());
        QVERIFY2(notice->text().contains(QLatin1String("more than the 100 m")), qPrintable(notice->text()));
        QVERIFY(picture(*window)->isHidden());
        QVERIFY(child<QWidget>(*window, "PreviewZoomBar")->isHidden());
        // Changing decimals while the notice shows must not raise a dialog; the message stays in
        // place.
        click(*window, "DecSpinUp");
        QVERIFY(scripted->asked.isEmpty());
        commit(*window, "GageZTxt", QStringLiteral("2"));
        QVERIFY(notice->isHidden());
        QVERIFY(!picture(*window)->isHidden());
        QVERIFY(!picture(*window)->image().isNull());
    }

    // The buttons under the picture zoom it and show the whole gage again;
    // each is there only when it would do something.
    void zoomButtons()
    {
        // The window is shown and exposed so that the zoom bar and the enabled state of its
        // buttons follow the real view. At the whole-gage view only zoom in is enabled.
        auto window = plotWindow(201);
        window->resize(700, 460);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *fit = child<QToolButton>(*window, "PreviewFit");
        auto *in = child<QToolButton>(*window, "PreviewZoomIn");
        auto *out = child<QToolButton>(*window, "PreviewZoomOut");
        QVERIFY(!child<QWidget>(*window, "PreviewZoomBar")->isHidden());
        QVERIFY(!fit->isEnabled() && !out->isEnabled() && in->isEnabled());
        const bool unsaved = window->design().UnSavedGage;
        const QString title = window->windowTitle();
        const double whole = picture(*window)->scale();
        // Zooming in raises the scale and enables both Fit and Zoom out.
        in->click();
        QVERIFY(picture(*window)->scale() > whole);
        QVERIFY(fit->isEnabled() && out->isEnabled());
        const qint64 zoomed = drawing(*window);
        // Zooming out returns exactly to the whole-gage scale, with a drawing different from the
        // zoomed one.
        out->click();
        QCOMPARE(picture(*window)->scale(), whole);
        QVERIFY(drawing(*window) != zoomed);
        // Fit after a zoom in shows the whole gage again and disables itself.
        in->click();
        fit->click();
        QVERIFY(picture(*window)->showsWholeGage());
        QVERIFY(!fit->isEnabled());
        // Zooming is no change to the gage.
        QCOMPARE(window->design().UnSavedGage, unsaved);
        QCOMPARE(window->windowTitle(), title);
        QVERIFY(scripted->asked.isEmpty());
    }

    void plotTabWithZeroSlopeIsVertical()
    {
        // Typing 0 after 2 leaves slope option 1 selected. Only when the tab is left and shown
        // again does the choice turn to 0, the vertical option.
        auto window = plotWindow();
        commit(*window, "GageZTxt", QStringLiteral("2"));
        commit(*window, "GageZTxt", QStringLiteral("0"));
        QCOMPARE(int(window->design().SlopeChoice), 1);
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(0);
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
        QCOMPARE(int(window->design().SlopeChoice), 0);
        QVERIFY(child<QRadioButton>(*window, "SlopeOption0")->isChecked());
    }

    void tickIntervalList_data()
    {
        QTest::addColumn<int>("startOffset");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("firstLabelEnabled");
        // The rows show the list entries used here (entry 0, 1 and 2 give an interval of 1, 2 and
        // 4) and how an offset is kept or reset. An offset of 5 or 2 does not fit below an
        // interval of 4 or 2 and goes back to 0, while 3 fits below 4 and is kept. An interval of
        // 1 disables the first-label controls.
        QTest::newRow("every 4th resets offset 5") << 5 << 2 << 4 << 0 << true;
        QTest::newRow("every 4th keeps offset 3") << 3 << 2 << 4 << 3 << true;
        QTest::newRow("every other resets offset 2") << 2 << 1 << 2 << 0 << true;
        QTest::newRow("every tick disables the first label") << 0 << 0 << 1 << 0 << false;
    }

    void tickIntervalList()
    {
        QFETCH(int, startOffset);
        QFETCH(int, entry);
        QFETCH(int, interval);
        QFETCH(int, offset);
        QFETCH(bool, firstLabelEnabled);
        auto window = plotWindow();
        // Discharges that no label interval makes round (0.25, 0.35 ...): the
        // first label stays where it can.
        for (qsizetype i = 0; i < window->design().rating.size(); ++i)
            window->design().rating[i].Q = 0.25f + 0.1f * float(i);
        // A new gage labels every 10th tick, so the FirstLabelSpinUp clicks below can reach offset
        // 5 without wrapping.
        QCOMPARE(int(window->design().LabeledTickInterval), 10);
        for (int i = 0; i < startOffset; ++i)
            click(*window, "FirstLabelSpinUp");
        QCOMPARE(int(window->design().FirstLabelOffset), startOffset);
        auto *list = child<QComboBox>(*window, "TickIntervalList");
        list->setCurrentIndex(entry);
        // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only on user
        // choice, so the signal is emitted here by hand.
        emit list->activated(entry);
        QCOMPARE(int(window->design().LabeledTickInterval), interval);
        QCOMPARE(int(window->design().FirstLabelOffset), offset);
        QCOMPARE(child<QWidget>(*window, "FirstLabelSpin")->isEnabled(), firstLabelEnabled);
        QCOMPARE(child<QLabel>(*window, "FirstLabeledLbl")->isEnabled(), firstLabelEnabled);
        // The tick number shown follows the offset, 1 for the lowest tick.
        QCOMPARE(child<QLabel>(*window, "FirstLabelNumber")->text(), QString::number(offset + 1));
    }

    // Labels on round discharges stay round when the interval changes: every
    // 10th tick from 1.0 becomes every 5th from 0.5 (0.5, 1.0, 1.5 ...), not
    // every 5th from the lowest tick (0.2, 0.7, 1.2 ...).
    void newIntervalKeepsRoundLabels_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("firstLabel");
        QTest::newRow("every 5th") << 3 << 3 << "0.5";
        QTest::newRow("every other") << 1 << 0 << "0.2";
        QTest::newRow("every 4th") << 2 << 2 << "0.4";
    }
    void newIntervalKeepsRoundLabels()
    {
        QFETCH(int, entry);
        QFETCH(int, offset);
        QFETCH(QString, firstLabel);
        // The table starts empty and is filled here: 60 rows with heads from 0.10 to 0.69 and
        // discharges from 0.2 to 6.1 in steps of 0.1.
        auto window = plotWindow(0);
        GageDesign &design = window->design();
        design.Qmin = 0.2f;
        design.Qinc = 0.1f;
        design.Decimals = 1;
        // From 10 cm up, where even the lowest label has room beside its tick.
        for (int i = 0; i < 60; ++i)
            design.rating.append({0.1f + 0.01f * float(i), 0.2f + 0.1f * float(i)});
        auto *list = child<QComboBox>(*window, "TickIntervalList");
        // Entry 4 is chosen, and Round Labels then moves the first label to offset 8, the ninth
        // tick, where the discharge is 0.2 + 8 × 0.1 = 1.0.
        list->setCurrentIndex(4);
        emit list->activated(4);
        child<QPushButton>(*window, "CmdRoundLabels")->click();
        QCOMPARE(int(design.FirstLabelOffset), 8);

        list->setCurrentIndex(entry);
        emit list->activated(entry);
        // The new offset comes from the data rows: every 5th gives offset 3 (first label at 0.5),
        // every other gives offset 0 (0.2), and every 4th gives offset 2 (0.4).
        QCOMPARE(int(design.FirstLabelOffset), offset);
        QCOMPARE(child<QLabel>(*window, "FirstLabelNumber")->text(), QString::number(offset + 1));
        QVERIFY(scripted->messages().isEmpty());
        // The picture's lowest label reads so.
        QString lowest;
        int lowestTick = std::numeric_limits<int>::max();
        // Searches every page of the picture's plan for the label text on the lowest tick. Ticks
        // are counted from 1, so that tick must be offset + 1.
        for (const GagePlanPage &page : picture(*window)->plan().pages) {
            for (const PlanText &text : page.texts) {
                if (text.role == PlanTextRole::Label && text.tick < lowestTick) {
                    lowestTick = text.tick;
                    lowest = text.text;
                }
            }
        }
        QCOMPARE(lowestTick, offset + 1);
        QCOMPARE(lowest, Dec(qPrintable(firstLabel)));
    }

    // Choosing the same list entry again must neither redraw nor mark the gage changed. The
    // unsaved flag is cleared first so that a wrong change would show.
    void sameListEntryDrawsOnce()
    {
        auto window = plotWindow();
        auto *list = child<QComboBox>(*window, "TickIntervalList");
        list->setCurrentIndex(3);
        emit list->activated(3);
        const qint64 once = drawing(*window);
        window->design().UnSavedGage = false;
        emit list->activated(3);
        QCOMPARE(drawing(*window), once);
        QVERIFY(!window->design().UnSavedGage);
    }

    void firstLabelSpinWraps_data()
    {
        QTest::addColumn<QString>("arrow");
        QTest::addColumn<QList<int>>("offsets");
        // With an interval of 10, the up arrow runs the offset through 1 to 9 and wraps to 0, and
        // the down arrow wraps from 0 to 9. The number shown is always offset + 1.
        QTest::newRow("up") << "FirstLabelSpinUp" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1};
        QTest::newRow("down") << "FirstLabelSpinDown" << QList<int>{9, 8, 7};
    }

    void firstLabelSpinWraps()
    {
        QFETCH(QString, arrow);
        QFETCH(QList<int>, offsets);
        auto window = plotWindow();
        QCOMPARE(int(window->design().LabeledTickInterval), 10);
        for (int expected : offsets) {
            const qint64 before = drawing(*window);
            click(*window, arrow.toLatin1().constData());
            QCOMPARE(int(window->design().FirstLabelOffset), expected);
            QCOMPARE(child<QLabel>(*window, "FirstLabelNumber")->text(), QString::number(expected + 1));
            // Every step, including a wrap, draws the picture again.
            QVERIFY(drawing(*window) != before);
        }
    }

    void labelSize_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");  // a typed value, "up" or "down"
        QTest::addColumn<float>("textSize");
        QTest::addColumn<QString>("shown");  // trimmed of fraction zeros
        QTest::addColumn<bool>("redrawn");
        QTest::addColumn<QString>("told");  // why a value was refused, as the user is told
        // The label text-size factor must lie between 0.25 and 4. Values outside that range keep
        // the size of 1, with this message and no redraw.
        const QString range = QStringLiteral("The label text-size factor must be a number from 0.25 to 4.");
        QTest::newRow("5 falls back") << "1" << "5" << 1.0f << "1" << false << range;
        QTest::newRow("0.1 falls back") << "1" << "0.1" << 1.0f << "1" << false << range;
        QTest::newRow("0 falls back") << "1" << "0" << 1.0f << "1" << false << range;
        QTest::newRow("10 falls back") << "1" << "10" << 1.0f << "1" << false << range;
        // The expected message is built from the pinned locale's decimal separator, and from
        // whether that locale uses a comma, so the row holds in either kind of locale.
        QTest::newRow("two points fall back") << "1" << "1.5.5" << 1.0f << "1" << false << "\"" + Dec("1.5.5") + "\" is not a number here: this system writes decimals with \""
                   + QString(DecimalSeparator) + "\" (as in 0" + QString(DecimalSeparator) + "5) and \""
                   + (CommaLocale() ? "." : ",") + "\" only between groups of three digits.";
        QTest::newRow("2 accepted") << "1" << "2" << 2.0f << "2" << true << QString();
        QTest::newRow("4 accepted") << "1" << "4" << 4.0f << "4" << true << QString();
        // The arrows step by 0.05, so one step from 1 gives 1.05 or 0.95.
        QTest::newRow("up by 0.05") << "1" << "up" << 1.05f << "1.05" << true << QString();
        QTest::newRow("down by 0.05") << "1" << "down" << 0.95f << "0.95" << true << QString();
        // At either end of the range an arrow does nothing: no value change, no redraw and no
        // message.
        QTest::newRow("up beyond 4 stops") << "4" << "up" << 4.0f << "4" << false << QString();
        QTest::newRow("down beyond 0.25 stops") << "0.25" << "down" << 0.25f << "0.25" << false << QString();
    }

    void labelSize()
    {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(float, textSize);
        QFETCH(QString, shown);
        QFETCH(bool, redrawn);
        QFETCH(QString, told);
        auto window = plotWindow();
        // The size starts at 1, so it is committed only when a row starts elsewhere.
        if (start != QLatin1String("1"))
            commit(*window, "LabelSizeTxt", Dec(start.toLatin1().constData()));
        // Messages from setting the start are cleared, so only the action's own message is
        // compared.
        scripted->asked.clear();
        const qint64 before = drawing(*window);
        if (action == QLatin1String("up"))
            click(*window, "LblSizeSpinUp");
        else if (action == QLatin1String("down"))
            click(*window, "LblSizeSpinDown");
        else
            commit(*window, "LabelSizeTxt", Dec(action.toLatin1().constData()));
        QCOMPARE(window->design().TextSize, textSize);
        QCOMPARE(child<NumericField>(*window, "LabelSizeTxt")->text(), Dec(shown.toLatin1().constData()));
        QCOMPARE(drawing(*window) != before, redrawn);
        QCOMPARE(scripted->messages(), told.isEmpty() ? QStringList() : QStringList{told});
    }

    // A number field shows the gage's number in full, in the user's locale,
    // and taking it as shown (entering and leaving) changes nothing.
    void fieldsKeepTheirNumbers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("shown");  // with "." for the separator
        // The cases include values that a short or exponent format would change, such as
        // 4.316445e-05, which must be shown as 0.00004316445. Each case runs under C and under
        // de_DE.
        const struct
        {
            const char *name;
            float value;
            const char *shown;
        } cases[] = {{"GageZTxt", 0.0136498f, "0.0136498"}, {"GageZTxt", 4.316445e-05f, "0.00004316445"},
                     {"GageZTxt", 1.522f, "1.522"},         {"GageZTxt", 0.0002f, "0.0002"},
                     {"GageZTxt", 12345.67f, "12345.67"},   {"LabelSizeTxt", 1.522f, "1.522"},
                     {"LabelSizeTxt", 0.33333334f, "0.33333334"}, {"LabelSizeTxt", 1.2345f, "1.2345"}};
        for (const char *locale : {"C", "de_DE"}) {
            for (const auto &c : cases)
                QTest::addRow("%s %s %s", locale, c.name, c.shown)
                    << QString::fromLatin1(locale) << QString::fromLatin1(c.name) << c.value
                    << QString::fromLatin1(c.shown);
        }
    }

    void fieldsKeepTheirNumbers()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        QFETCH(float, value);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(locale));
        InitUnitTables();

        auto window = plotWindow();
        const bool z = name == QLatin1String("GageZTxt");
        (z ? window->design().Z : window->design().TextSize) = value;
        // A slope other than 0 selects the slope mounting: have it selected.
        window->design().SlopeChoice = 1;
        // FillForm writes the design's values into the fields. The unsaved flag is cleared after
        // that, so a commit that altered the value would show in it.
        window->FillForm();
        window->design().UnSavedGage = false;
        auto *field = child<NumericField>(*window, name.toLatin1().constData());
        const QString expected = Dec(shown.toLatin1().constData());
        QCOMPARE(field->text(), expected);
        field->commit();  // entering the field
        field->commit();  // and leaving it
        const QString after = field->text();
        PinTestLocale();

        QCOMPARE(after, expected);
        const float now = z ? window->design().Z : window->design().TextSize;
        // Comparing the raw bits catches a change in the last bit of the float, which the fuzzy
        // float comparison of QCOMPARE would let through.
        QCOMPARE(std::bit_cast<quint32>(now), std::bit_cast<quint32>(value));
        QVERIFY(!window->design().UnSavedGage);
        QVERIFY(scripted->asked.isEmpty());
    }

    // The arrows step in decimal: four steps up from 1 are 1.2, not 1.1999999.
    void labelSizeStepsInDecimal()
    {
        auto window = plotWindow();
        for (int i = 0; i < 4; ++i)
            click(*window, "LblSizeSpinUp");
        // Four steps of 0.05 from 1 must read 1.2, and three steps back down read 1.05, both as
        // text and as the stored float.
        QCOMPARE(child<NumericField>(*window, "LabelSizeTxt")->text(), Dec("1.2"));
        QCOMPARE(window->design().TextSize, 1.2f);
        for (int i = 0; i < 3; ++i)
            click(*window, "LblSizeSpinDown");
        QCOMPARE(child<NumericField>(*window, "LabelSizeTxt")->text(), Dec("1.05"));
        QCOMPARE(window->design().TextSize, 1.05f);
    }

    void decimals_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");  // a typed value, "up" or "down"
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("redrawn");
        // Decimals cannot go below 0, and a fraction such as 2.7 is cut to 2. Counts too large for
        // a label, or outside the int range, are refused and keep 2 with no redraw.
        QTest::newRow("down at 0 does nothing") << "0" << "down" << 0 << "0" << false;
        QTest::newRow("up from 0") << "0" << "up" << 1 << "1" << true;
        QTest::newRow("down from 2") << "2" << "down" << 1 << "1" << true;
        QTest::newRow("a fraction is cut") << "0" << "2.7" << 2 << "2" << true;
        QTest::newRow("the same count again") << "2" << "2" << 2 << "2" << false;
        QTest::newRow("too many for a label") << "2" << "40000" << 2 << "2" << false;
        QTest::newRow("beyond an int") << "2" << "2147483648" << 2 << "2" << false;
        QTest::newRow("far beyond an int") << "2" << "1e10" << 2 << "2" << false;
        QTest::newRow("far below an int") << "2" << "-1e10" << 2 << "2" << false;
    }

    void decimals()
    {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        QFETCH(bool, redrawn);
        auto window = plotWindow();
        commit(*window, "DecimalsTxt", start);  // the first commit applies what is shown
        QCOMPARE(int(window->design().Decimals), start.toInt());
        // The drawing's key is taken after the start value is set, so only the action's redraw is
        // compared.
        const qint64 before = drawing(*window);
        if (action == QLatin1String("up"))
            click(*window, "DecSpinUp");
        else if (action == QLatin1String("down"))
            click(*window, "DecSpinDown");
        else
            commit(*window, "DecimalsTxt", Dec(action.toLatin1().constData()));
        QCOMPARE(int(window->design().Decimals), decimals);
        QCOMPARE(child<NumericField>(*window, "DecimalsTxt")->text(), shown);
        QCOMPARE(drawing(*window) != before, redrawn);
    }

    void noticeForShortTables_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("notice");
        // Fewer than 3 rows shows the no-data notice in place of the picture, without any dialog.
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("two rows") << 2 << true;
        QTest::newRow("three rows") << 3 << false;
    }

    void noticeForShortTables()
    {
        QFETCH(int, rows);
        QFETCH(bool, notice);
        auto window = plotWindow(rows);
        QCOMPARE(!child<QLabel>(*window, "Label_NoData")->isHidden(), notice);
        QCOMPARE(!picture(*window)->isHidden(), !notice);
        QVERIFY(scripted->asked.isEmpty());
    }

    // Heads that do not rise cannot be drawn: the tab and every control say
    // why, and nothing is drawn.
    void fallingHeadsAreReported()
    {
        auto window = std::make_unique<GageWindow>(*host);
        window->setPrinter(pdfPrinter.get());
        window->startNewGage(1);
        window->design().LF = 1;
        // Heads 0.1, 0.3 and 0.2 fall at the third row. Showing the tab gives one message saying
        // heads must rise, and nothing is drawn.
        window->design().rating = {{0.1f, 1}, {0.3f, 2}, {0.2f, 3}};
        window->activated();
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
        QCOMPARE(scripted->messages().size(), 1);
        QVERIFY(scripted->messages().at(0).contains(QLatin1String("rise")));
        QVERIFY(picture(*window)->image().isNull());
        // A control change repeats the message, a second one, and still never asks the host to
        // exit.
        click(*window, "DecSpinUp");
        QCOMPARE(scripted->messages().size(), 2);
        QCOMPARE(host->exits, 0);
    }

    // Print on the plot tab writes the gage (here to the PDF file the dialog
    // names). Labels that misstate their discharge are said first, in one
    // question: Print anyway prints, Cancel prints nothing and asks for no
    // file. A gage that reads well is printed without a word.
    void print_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("warningAnswer");  // to the question before printing; -1: none asked
        QTest::addColumn<QString>("answer");     // the file chosen, empty for Cancel
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("message");    // the message after the print, if any
        // Answers are kept as ints so that -1 can mean no question is expected before printing.
        const int anyway = int(UserDialogs::Answer::Ok);
        const int cancel = int(UserDialogs::Answer::Cancel);
        // With 0 decimals, labels 0.1 apart cannot each show their own discharge, so the warning
        // is asked. Print anyway writes the PDF, and Cancel writes nothing.
        QTest::newRow("misleading labels, Print anyway") << 21 << 0 << anyway << "gage.pdf" << true << "";
        QTest::newRow("misleading labels, Cancel") << 21 << 0 << cancel << "gage.pdf" << false << "";
        QTest::newRow("one decimal, no warning") << 21 << 1 << -1 << "gage.pdf" << true << "";
        QTest::newRow("file dialog cancelled") << 21 << 1 << -1 << "" << false << "";
        // A single row cannot be printed: no file is written, and the message after the attempt is
        // the one CannotPrintGageText gives.
        QTest::newRow("one row") << 1 << 1 << -1 << "gage.pdf" << false << CannotPrintGageText();
    }

    void print()
    {
        QFETCH(int, rows);
        QFETCH(int, decimals);
        QFETCH(int, warningAnswer);
        QFETCH(QString, answer);
        QFETCH(bool, written);
        QFETCH(QString, message);
        auto window = std::make_unique<GageWindow>(*host);
        window->setPrinter(pdfPrinter.get());
        window->startNewGage(1);
        window->design().LF = 1;
        // Every tick labelled, 0.1 apart in discharge and 15 mm apart on
        // paper: room for labels that read well.
        for (int i = 0; i < rows; ++i)
            window->design().rating.append({0.015f * i, 0.1f * i});
        window->activated();
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
        auto *list = child<QComboBox>(*window, "TickIntervalList");
        // Entry 0 labels every tick, so every label is tested for readability.
        list->setCurrentIndex(0);
        emit list->activated(0);
        commit(*window, "DecimalsTxt", QString::number(decimals));
        // Anything asked during setup is cleared, so the checks below cover only what the print
        // asks.
        scripted->asked.clear();

        const QString pdf = answer.isEmpty() ? QString() : dir->filePath(answer);
        // Answers are used in order: the warning answer, if any, comes first, then the file path,
        // where an empty path stands for a cancelled save dialog.
        if (warningAnswer >= 0)
            scripted->messageAnswers << UserDialogs::Answer(warningAnswer);
        scripted->fileAnswers << pdf;
        auto *print = child<QPushButton>(*window, "CmdPrint");
        QVERIFY(print->isEnabled());
        print->click();
        QCOMPARE(QFileInfo::exists(dir->filePath(QStringLiteral("gage.pdf"))), written);

        // Works on a copy of the log, taking the warning question off its front before looking at
        // what follows.
        QList<ScriptedDialogs::Question> asked = scripted->asked;
        if (warningAnswer >= 0) {
            QVERIFY(!asked.isEmpty());
            const ScriptedDialogs::Question question = asked.takeFirst();
            QCOMPARE(question.kind, QStringLiteral("message"));
            QCOMPARE(question.buttons, UserDialogs::Buttons::PrintAnywayCancel);
            QVERIFY2(question.text.contains(QLatin1String("Some labels read as values their ticks do not have")),
                     qPrintable(question.text));
            QVERIFY(!question.text.contains(QLatin1String("your")));
            // The preview lists the same warnings, in the same order.
            const QString listed = child<QLabel>(*window, "ReadabilityNotice")->text();
            // The question is the notice's lines as separate paragraphs, followed by "Print it
            // anyway?", joined with blank lines.
            QCOMPARE(listed.split(QLatin1Char('\n')) << QStringLiteral("Print it anyway?"),
                     question.text.split(QStringLiteral("\n\n")));
            QVERIFY(!question.text.contains(QLatin1String("just printed")));
            QVERIFY(question.text.endsWith(QLatin1String("Print it anyway?")));
        }
        // Cancel asks for no file; otherwise the file dialog comes next.
        if (warningAnswer == int(UserDialogs::Answer::Cancel))
            QVERIFY(asked.isEmpty());
        else if (rows > 1)
            QCOMPARE(asked.value(0).kind, QStringLiteral("save"));
        // Messages left after the warning and the save dialog are the ones shown once the print is
        // done.
        QStringList after;
        for (const ScriptedDialogs::Question &q : asked) {
            if (q.kind == QLatin1String("message"))
                after << q.text;
        }
        QCOMPARE(after, message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty() && message == CannotPrintGageText())
            QCOMPARE(scripted->asked.last().icon, UserDialogs::Icon::None);
    }

    void roundLabels_data()
    {
        QTest::addColumn<float>("qmin");
        QTest::addColumn<int>("expected");  // the offset afterwards; -1 for the message
        // With a lowest discharge of 0.2 and steps of 0.1, offset 8 puts the first label on 1.0.
        // From 0.25 no tick is a whole multiple, so a message is given and the offset stays 0.
        QTest::newRow("0.2 by 0.1: labels at 1, 2, 3") << 0.2f << 8;
        QTest::newRow("0.25 by 0.1: never round") << 0.25f << -1;
    }

    // Round Labels moves the first label so that the labels read 1, 2, 3
    // rather than 0.2, 1.2, 2.2, or says why it cannot.
    void roundLabels()
    {
        QFETCH(float, qmin);
        QFETCH(int, expected);
        auto window = plotWindow(0);
        GageDesign &design = window->design();
        design.Qmin = qmin;
        design.Qinc = 0.1f;
        for (int i = 0; i < 60; ++i)
            design.rating.append({0.01f * (i + 1), qmin + 0.1f * float(i)});
        auto *list = child<QComboBox>(*window, "TickIntervalList");
        list->setCurrentIndex(4);
        emit list->activated(4);
        // Unsaved is cleared after setup so that the click's effect, or the lack of one, can be
        // seen.
        design.UnSavedGage = false;
        const qint64 before = drawing(*window);
        scripted->asked.clear();

        child<QPushButton>(*window, "CmdRoundLabels")->click();
        if (expected < 0) {
            QCOMPARE(scripted->messages().size(), 1);
            QVERIFY(scripted->messages().first().contains(QLatin1String("whole multiples")));
            // A refusal leaves the offset at 0, the gage unchanged and the picture as it was.
            QCOMPARE(design.FirstLabelOffset, qint16(0));
            QVERIFY(!design.UnSavedGage);
        } else {
            QVERIFY(scripted->messages().isEmpty());
            QCOMPARE(design.FirstLabelOffset, qint16(expected));
            QVERIFY(design.UnSavedGage);
            QVERIFY(drawing(*window) != before);
        }
        // With a label on every tick there is nothing to round.
        list->setCurrentIndex(0);
        emit list->activated(0);
        // With an interval of 1 the button is disabled.
        QVERIFY(!child<QPushButton>(*window, "CmdRoundLabels")->isEnabled());
    }

    // The window grows and is maximised by its user; the picture takes the
    // room it gets and is drawn again for it.
    void previewGrowsWithTheWindow()
    {
        auto window = plotWindow();
        window->resize(700, 460);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // QTRY_VERIFY keeps processing events until the condition holds or its timeout ends, since
        // the image may be drawn only after the window is shown.
        QTRY_VERIFY(!picture(*window)->image().isNull());
        // The picture fills its area exactly, and its size and scale are recorded so they can be
        // compared after the resize.
        QCOMPARE(picture(*window)->size(), child<QWidget>(*window, "PreviewArea")->size());
        const QSize small = picture(*window)->size();
        const double smallScale = picture(*window)->scale();
        const QRect area = child<QWidget>(*window, "PreviewArea")->geometry();

        window->resize(1100, 900);
        QTRY_VERIFY(picture(*window)->height() > small.height());
        QVERIFY(child<QWidget>(*window, "PreviewArea")->height() > area.height());
        // The image's device-independent size must match the viewport, which shows it was drawn
        // again at the new size and not stretched.
        QTRY_COMPARE(picture(*window)->image().deviceIndependentSize().toSize(), picture(*window)->viewport()->size());
        QVERIFY(picture(*window)->showsWholeGage());
        QVERIFY(picture(*window)->scale() > smallScale);
        // The controls beside it stay whole: nothing is squeezed below its hint.
        for (const char *name : {"TickIntervalList", "LabelSizeTxt", "DecimalsTxt", "FirstLabelNumber"}) {
            auto *control = child<QWidget>(*window, name);
            QVERIFY2(control->width() >= control->minimumSizeHint().width(), name);
        }
        // The maximum width is not limited to the starting size, so maximising the window can
        // widen it.
        QVERIFY(window->maximumSize().width() > 2000);
    }

    // A new gage's description starts empty, with a hint of what it is for;
    // the line under it says how much of it will print.
    void descriptionSaysWhatPrints_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("says");
        QTest::newRow("empty") << "" << "0 of 60 characters print";
        QTest::newRow("short") << "V-notch at the gate" << "19 of 60 characters print";
        // The 62-character text prints only its first 58 characters. The label names the last word
        // that still prints, here "km".
        QTest::newRow("too long")
            << "Parshall flume on the east canal at the headworks gate, km 12a"
            << "Only the first 58 of 62 characters print, up to \u201ckm\u201d.";
    }

    void descriptionSaysWhatPrints()
    {
        QFETCH(QString, typed);
        QFETCH(QString, says);
        auto window = plotWindow();
        auto *field = child<QLineEdit>(*window, "GageDescriptionText");
        QCOMPARE(window->design().Description, QString());
        QVERIFY(field->text().isEmpty());
        // A new gage's field is empty but shows a placeholder hint.
        QVERIFY(!field->placeholderText().isEmpty());
        field->setFocus();
        QTest::keyClicks(field, typed);
        QCOMPARE(window->design().Description, typed);
        QVERIFY2(child<QLabel>(*window, "DescriptionFitLabel")->text().contains(says),
                 qPrintable(child<QLabel>(*window, "DescriptionFitLabel")->text()));
    }

    // Under the picture, every warning the print would give, worst first, one
    // paragraph each; before a print, the same in a question.
    void readabilityNotice_data()
    {
        QTest::addColumn<float>("step");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("labels 15 mm apart") << 0.015f << QStringList{};
        // Labels 2 mm apart give two warnings, in this order.
        QTest::newRow("labels 2 mm apart") << 0.002f << QStringList{"read as one column of digits", "hard to read"};
    }

    void readabilityNotice()
    {
        QFETCH(float, step);
        QFETCH(QStringList, notices);
        auto window = plotWindow(0);
        for (int i = 1; i <= 21; ++i)
            window->design().rating.append({step * float(i), 0.1f * float(i)});
        window->design().Decimals = 1;
        auto *list = child<QComboBox>(*window, "TickIntervalList");
        list->setCurrentIndex(0);
        emit list->activated(0);
        // The window is shown because isVisible is true only for a label in a shown window.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *label = child<QLabel>(*window, "ReadabilityNotice");
        QCOMPARE(label->isVisible(), !notices.isEmpty());
        const QStringList shown = label->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(shown.size(), notices.size());
        for (qsizetype i = 0; i < notices.size(); ++i)
            QVERIFY2(shown[i].contains(notices[i]), qPrintable(shown[i]));
        // Every warning is whole, wrapped under the picture, never cut.
        if (!notices.isEmpty()) {
            QVERIFY(label->wordWrap());
            // The label is at least as tall as its wrapped text needs and ends inside its parent,
            // so no warning is cut off.
            QVERIFY(label->height() >= label->heightForWidth(label->width()));
            QVERIFY(label->geometry().bottom() < label->parentWidget()->height());
        }

        // The same before printing, as a question Print anyway answers.
        scripted->asked.clear();
        // An Ok is queued only when a warning question is expected; the file path is always
        // queued.
        if (!notices.isEmpty())
            scripted->messageAnswers << UserDialogs::Answer::Ok;
        scripted->fileAnswers << dir->filePath(QStringLiteral("notice.pdf"));
        child<QPushButton>(*window, "CmdPrint")->click();
        QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("notice.pdf"))));
        const QStringList messages = scripted->messages();
        QCOMPARE(messages.size(), notices.isEmpty() ? 0 : 1);
        if (!notices.isEmpty()) {
            // The question's text has to equal the notice's lines plus "Print it anyway?", joined
            // with blank lines.
            QCOMPARE(messages.first(), (shown + QStringList{QStringLiteral("Print it anyway?")}).join(QStringLiteral("\n\n")));
            QCOMPARE(scripted->asked.first().kind, QStringLiteral("message"));
            QCOMPARE(scripted->asked.first().buttons, UserDialogs::Buttons::PrintAnywayCancel);
        }
        QCOMPARE(scripted->unanswered, 0);
    }

    // Print works on both tabs (the report on the rating tab); the
    // calibrations need the main window, which this host is not.
    void printOnBothTabs()
    {
        auto window = plotWindow();
        auto *tabs = child<QTabWidget>(*window, "SSTab1");
        QVERIFY(child<QPushButton>(*window, "CmdPrint")->isEnabled());
        tabs->setCurrentIndex(0);
        QVERIFY(child<QPushButton>(*window, "CmdPrint")->isEnabled());
        QVERIFY(child<QPushButton>(*window, "CmdPrintToDisk")->isEnabled());
        QVERIFY(!child<QPushButton>(*window, "CmdCalibratePrinter")->isEnabled());
    }

    // With RHEOMARK_SCREENSHOTS naming a folder, the plot tab of a vertical
    // and of a sloped gage is saved there to be looked at.
    void screenshots()
    {
        // Runs only when RHEOMARK_SCREENSHOTS names a folder; otherwise the test is skipped.
        const QString folder = qEnvironmentVariable("RHEOMARK_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("RHEOMARK_SCREENSHOTS not set");
        auto window = plotWindow(101);
        window->design().Description = QStringLiteral("1-ft flume, station 3");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->grab().save(folder + QStringLiteral("/preview-vertical.png")));
        commit(*window, "GageZTxt", QStringLiteral("2"));
        // A short wait lets the sloped picture be drawn before the window is grabbed.
        QTest::qWait(50);
        QVERIFY(window->grab().save(folder + QStringLiteral("/preview-sloped.png")));

        // Labels too close to be read: the notice under the picture.
        auto dense = plotWindow(0);
        // 41 rows 2 mm apart put the labels too close together to read, so the readability notice
        // shows under the picture.
        for (int i = 1; i <= 41; ++i)
            dense->design().rating.append({0.002f * float(i), 0.1f * float(i)});
        auto *list = child<QComboBox>(*dense, "TickIntervalList");
        list->setCurrentIndex(0);
        emit list->activated(0);
        dense->show();
        QVERIFY(QTest::qWaitForWindowExposed(dense.get()));
        QVERIFY(dense->grab().save(folder + QStringLiteral("/preview-dense.png")));
    }

    void descriptionDoesNotRedraw()
    {
        // Typing in the description updates the design's text but must leave the picture's drawing
        // untouched.
        auto window = plotWindow();
        const qint64 before = drawing(*window);
        QTest::keyClicks(child<QLineEdit>(*window, "GageDescriptionText"), QStringLiteral("x"));
        QVERIFY(window->design().Description.endsWith(QLatin1Char('x')));
        QCOMPARE(drawing(*window), before);
    }
};

QTEST_MAIN(TestDesignTab)
#include "tst_designtab.moc"
