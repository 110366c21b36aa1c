/*
 * Exercises the program's main window by driving its menus, tool buttons and keys, then checking
 * captions, gage numbers, the recent-file list, files on disk and the settings store. Each test
 * builds its own Shell, which owns the window, a temporary folder and a scripted set of dialogs.
 * The queued answers in dialogs.messageAnswers, fileAnswers and printerAnswers are used in order
 * as the window asks, and every question is recorded in dialogs.asked. With no answer queued, a
 * file or printer dialog comes back cancelled. AppSettings is global state that the tests write
 * before acting and read afterwards, mostly RecentFiles, so each test sets only the entries it
 * checks.
 */
#include "core/appsettings.h"
#include "core/gagfile.h"
#include "core/settingsstore.h"
#include "support/mainwindowshell.h"
#include "testsupport.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/parts/formscaling.h"
#include "widgets/parts/tooltips.h"
#include "widgets/shell/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QDoubleSpinBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <unistd.h>

namespace {

// Every open failure message starts with this prefix, and the reason text from the system follows
// it. Tests check the prefix and that something comes after it, never the reason itself.
const QString OpenError = QStringLiteral("File cannot be opened due to the following error:\r\n\r\n");
// The matching prefix for save failures, checked the same way, with startsWith only.
const QString SaveError = QStringLiteral("File cannot be saved due to the following error:\r\n\r\n");

// A layout file the reader refuses: its head unit is not one it knows.
const QByteArray UnknownHeadUnits = "Rheomark - Version 1.0 \r\n"
                                    "      Discharge units\tcfs\r\n"
                                    "           Head units\tfurlongs\r\n";

// Adds lookups over the shell's window that the tests share. Widgets are found by object name,
// settings are read back from the store file, and the two document-command checks each test the
// full enabled or disabled state.
struct Shell : MainWindowShell
{
    // A copy of a fixture in the test's folder.
    QString copyOf(const QString &fixture, const QString &name) const
    {
        // path() places the copy inside the test's temporary folder.
        const QString target = path(name);
        // The copy comes from the fixture folder given by RHEOMARK_TEST_DATA. Its result is not
        // checked here; a missing copy shows up later when the test opens the file.
        QFile::copy(QStringLiteral(RHEOMARK_TEST_DATA "/") + fixture, target);
        // Gives the copy owner read and write permission whatever the fixture had, so saves to it
        // can succeed. Tests that need an unreadable file clear these bits afterwards.
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }

    // Finds a menu action by object name anywhere under the window.
    QAction *action(const QString &name) const
    {
        // The local variable shadows the method name. findChild searches all descendants and
        // returns the first match or null.
        auto *action = window->findChild<QAction *>(name);
        // qFatal aborts the whole run, so a renamed action fails at once instead of crashing on a
        // null pointer later.
        if (!action)
            qFatal("no action %s", qPrintable(name));
        return action;
    }

    // Tool buttons are named SSCommand1_0 and up. The tooltip texts show 0 is New, 1 is Open and 2
    // is Save. An index with no button gives null.
    QToolButton *toolButton(int i) const
    {
        return window->findChild<QToolButton *>(QStringLiteral("SSCommand1_%1").arg(i));
    }

    // Reads the whole settings file on each call and returns the value of the first entry whose
    // key matches.
    QString storeValue(const QString &key) const
    {
        for (const SettingsEntry &entry : SettingsStore(settingsPath()).readAll()) {
            if (entry.first == key)
                return entry.second;
        }
        return QStringLiteral("<none>");
    }

    // Gage windows that exist at all, shown or not.
    static int liveGageWindows()
    {
        // Counts every GageWindow the application still holds, including hidden ones and those
        // waiting for deferred deletion. Tests that close a gage flush DeferredDelete events
        // before counting.
        int count = 0;
        for (QWidget *widget : QApplication::allWidgets()) {
            if (qobject_cast<GageWindow *>(widget))
                ++count;
        }
        return count;
    }

    // Where a gage window's frame stands in the work area.
    static QPoint placeOf(GageWindow *gage) { return gage->parentWidget()->pos(); }

    // Converts a place given in twips to pixels with the window's own scaling, so placement checks
    // follow the same conversion as the window. For example, the second new gage is expected at
    // twips(250, 250).
    QPoint twips(double x, double y) const
    {
        return {TwipsToPixelsX(x, window.get()), TwipsToPixelsY(y, window.get())};
    }

    // True only when Save, Save As and Close are all enabled, the Save tool button is shown, and
    // the window reports a document open.
    bool documentCommandsEnabled() const
    {
        return action(QStringLiteral("mnuSave"))->isEnabled() && action(QStringLiteral("mnuSaveAs"))->isEnabled()
               && action(QStringLiteral("mnuClose"))->isEnabled() && !toolButton(2)->isHidden()
               && window->anyDocumentOpen();
    }

    // The mirror check requires every one of those to be off. A half-enabled state therefore fails
    // both checks, not just one.
    bool documentCommandsDisabled() const
    {
        return !action(QStringLiteral("mnuSave"))->isEnabled() && !action(QStringLiteral("mnuSaveAs"))->isEnabled()
               && !action(QStringLiteral("mnuClose"))->isEnabled() && toolButton(2)->isHidden()
               && !window->anyDocumentOpen();
    }
};

// Gives an empty array when the file cannot be opened, so a missing file and an empty file compare
// alike.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// QtTest runs these private slots in the order declared. A slot with a _data partner runs once per
// row of that table, with a fresh Shell built inside each run.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test function.
    void initTestCase();

    void menusAndToolbar();
    void newGagesAreNumberedAndPlaced();
    void newGageNumbersHaveNoGaps();
    void closingTheLastGageRestoresTheEmptyFrame();
    void cancelInTheCloseQuestionKeepsTheWindow();

    void cancelledOpenChangesNothing();
    void openRefusesFoldersAndUnreadableFiles_data();
    void openRefusesFoldersAndUnreadableFiles();
    void failedOpenReleasesItsWindow();
    void openShowsTheGageSaved();

    void saveOfAnOpenedGageWritesWithoutDialog();
    void saveOfANewGageGoesThroughSaveAs();
    void cancelledOrFailedSaveAsKeepsTheGage_data();
    void cancelledOrFailedSaveAsKeepsTheGage();
    void ctrlAIsSaveAs();
    void ctrlASelectsAllInEveryField_data();
    void ctrlASelectsAllInEveryField();
    void closeKeysCloseTheGage_data();
    void closeKeysCloseTheGage();
    void escapeNeverClosesAGage();
    void printFollowsTheTabShown();
    void changePrinterOffersThePrinters();
    void captionsAfterOpenAndSaveAsReadAlike();
    void exitBringsTheGageItAsksAboutToTheFront();
    void tilingGivesEachGageItsOwnBand_data();
    void tilingGivesEachGageItsOwnBand();
    void closeQuestionSavesTheWindowThatAsks();

    void recentEntries();
    void openFailuresNameTheFile_data();
    void openFailuresNameTheFile();
    void saveAsAddsTheExtension_data();
    void saveAsAddsTheExtension();
    void freshGagesShowTheirButtonsAndStaySaved_data();
    void freshGagesShowTheirButtonsAndStaySaved();

    void exitWritesSettingsBeforeAskingTheGages_data();
    void exitWritesSettingsBeforeAskingTheGages();
    void cancelDuringExitStopsItWithSettingsWritten();
    void unsavedYesKeepsTheGageWhenNothingIsWritten_data();
    void unsavedYesKeepsTheGageWhenNothingIsWritten();
    void unsavedYesKeepsAGageWhoseFolderHasGone();
    void closeBeforeStartupCompleteIsRefused();
    void saveSettingsNowWritesEverything();
};

void TestMainWindow::initTestCase()
{
    PinTestLocale();
}

void TestMainWindow::menusAndToolbar()
{
    Shell shell;
    // Each row gives an action's object name, its menu caption with & mnemonic, and its first
    // shortcut. An empty key means the action must have no shortcut, since QKeySequence of an
    // empty string is empty.
    const struct
    {
        const char *name;
        const char *caption;
        const char *key;
    } commands[] = {
        {"mnuNew", "&New Gage", "Ctrl+N"},
        {"mnuOpen", "&Open Gage Layout…", "Ctrl+O"},
        {"mnuSave", "&Save Gage Layout", "Ctrl+S"},
        {"mnuSaveAs", "Save &As…", "Ctrl+Shift+S"},
        {"mnuPrint", "&Print…", "Ctrl+P"},
        {"mnuPrintReport", "Print &Rating Table…", ""},
        {"mnuReadPhotos", "Read &Gage Photos…", ""},
        {"mnuClose", "&Close", "Ctrl+W"},
        {"mnuPrinterSetup", "&Printer Setup", ""},
        {"mnuCalibrateScreen", "Calibrate Screen for Gage &Preview…", ""},
        {"mnuCalibratePrinter", "Calibrate Printer for Gage &Output…", ""},
        {"mnuExit", "E&xit", ""},
        {"mnuSaveSettingsNow", "&Save Current Settings as Defaults", ""},
        {"mnuSaveSettingsOnExit", "Save Settings On E&xit", ""},
        {"mnuArrange0", "&Cascade", ""},
        {"mnuArrange1", "Tile &Horizontal", ""},
        {"mnuArrange2", "Tile &Vertical", ""},
        {"mnuArrange3", "&Arrange", ""},
        {"mnuHelpAbout", "&About Rheomark", ""},
    };
    // Every action is looked up through Shell::action, so a missing name aborts the run rather
    // than failing one comparison.
    for (const auto &command : commands) {
        QAction *action = shell.action(QString::fromLatin1(command.name));
        QCOMPARE(action->text(), QString::fromUtf8(command.caption));
        // shortcut() is the first key of each action only; second keys are checked separately
        // below.
        QCOMPARE(action->shortcut(), QKeySequence(QString::fromLatin1(command.key)));
    }
    // Close also answers Ctrl+F4, as its second shortcut. value(1) yields an empty sequence if
    // there is none, which fails the comparison.
    QCOMPARE(shell.action(QStringLiteral("mnuClose"))->shortcuts().value(1), QKeySequence(QStringLiteral("Ctrl+F4")));
    // Save As keeps Ctrl+A as its second key; the placeholder name is gone.
    QCOMPARE(shell.action(QStringLiteral("mnuSaveAs"))->shortcuts().value(1), QKeySequence(QStringLiteral("Ctrl+A")));
    // Scans every action under the window, menus and recent entries alike, and names the offending
    // caption if one fails.
    for (const QAction *action : shell.window->findChildren<QAction *>())
        QVERIFY2(!action->text().contains(QStringLiteral("Dadu")), qPrintable(action->text()));
    // With no document open the title is the program name alone.
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("Rheomark"));
    // Save Settings On Exit starts checked.
    QVERIFY(shell.action(QStringLiteral("mnuSaveSettingsOnExit"))->isChecked());

    // "&Cascade" keeps its check mark whatever is chosen.
    QAction *cascade = shell.action(QStringLiteral("mnuArrange0"));
    // Triggering the checked Cascade entry must not clear its mark, even though the action is
    // checkable.
    QVERIFY(cascade->isChecked());
    cascade->trigger();
    QVERIFY(cascade->isChecked());

    // Tool buttons: 25 x 24 pixels, neighbours overlapping by one pixel; the
    // Save button only while a document is open.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(shell.toolButton(i)->size(), QSize(25, 24));
    // Each button is 25 pixels wide and starts 24 pixels after the previous one. If button 0
    // starts at x, button 1 covers x+24 to x+48, so pixel x+24 belongs to both.
    QCOMPARE(shell.toolButton(1)->x(), shell.toolButton(0)->x() + 24);
    QCOMPARE(shell.toolButton(2)->x(), shell.toolButton(1)->x() + 24);
    // At start-up nothing is open: the document commands are off and the Save button is hidden.
    QVERIFY(shell.documentCommandsDisabled());

    // Each button has its own tip, and a click takes a shown tip away.
    ToolbarTooltips *tips = shell.window->toolTips();
    // The tooltip helper must be active before any hover is simulated.
    QVERIFY(tips->isArmed());
    const QString texts[] = {QStringLiteral("Create a new flume  "), QStringLiteral("Open an existing flume  "),
                             QStringLiteral("Save the current flume  ")};
    // buttonMouseMove and delayTimerFired stand for a hover and the end of its delay, so the tip
    // shows without real waiting. Each text ends in two spaces, and hideToolTip resets the state
    // before the next button.
    for (int i = 0; i < 3; ++i) {
        tips->buttonMouseMove(i);
        tips->delayTimerFired();
        QVERIFY(tips->tipLabel()->isVisible());
        QCOMPARE(tips->tipLabel()->text(), texts[i]);
        tips->hideToolTip();
    }
    tips->buttonMouseMove(1);
    tips->delayTimerFired();
    // A click on Open shows the open dialog. No file answer is queued, so it comes back cancelled,
    // and the tip must be gone afterwards.
    shell.toolButton(1)->click();  // the open dialog is cancelled
    QVERIFY(!tips->tipLabel()->isVisible());
}

void TestMainWindow::newGagesAreNumberedAndPlaced()
{
    Shell shell;
    // The New tool button and File > New both create a gage, so the counter reaches 2.
    shell.toolButton(0)->click();
    shell.action(QStringLiteral("mnuNew"))->trigger();
    QCOMPARE(shell.window->gageCounter(), 2);

    const QList<GageWindow *> gages = shell.window->gageWindows();
    QCOMPARE(gages.size(), 2);
    QCOMPARE(gages[0]->caption(), QStringLiteral("Gage1"));
    // A new gage's file name is its caption plus .gag, with no folder, until it is saved.
    QCOMPARE(gages[0]->design().Filename, QStringLiteral("Gage1.gag"));
    QCOMPARE(gages[1]->caption(), QStringLiteral("Gage2"));
    // The first gage sits at the work area's origin. Each later new gage is offset a further 250
    // twips right and down.
    QCOMPARE(Shell::placeOf(gages[0]), shell.twips(0, 0));
    QCOMPARE(Shell::placeOf(gages[1]), shell.twips(250, 250));
    QVERIFY(gages[1]->design().UntitledGage);
    QVERIFY(gages[1]->design().UnSavedGage);
    // The newest gage is active, and the frame title becomes "caption - Rheomark".
    QCOMPARE(shell.window->activeGageWindow(), gages[1]);
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("Gage2 - Rheomark"));
    QVERIFY(shell.documentCommandsEnabled());
    // The about box stays hidden while any gage is open.
    QVERIFY(!shell.window->aboutBoxShown());

    // Both closed without saving: the places go on, the numbers start again
    // at the lowest one free.
    shell.dialogs.messageAnswers = {UserDialogs::Answer::No, UserDialogs::Answer::No};
    shell.action(QStringLiteral("mnuClose"))->trigger();
    shell.action(QStringLiteral("mnuClose"))->trigger();
    QCOMPARE(shell.window->gageWindowCount(), 0);
    QCOMPARE(shell.dialogs.messages(),
             (QStringList{QStringLiteral("Save Gage2.gag?"), QStringLiteral("Save Gage1.gag?")}));

    // The placing offset is not reset when all gages close: this third gage goes to 500, 500
    // twips, while its number starts again at 1.
    shell.action(QStringLiteral("mnuNew"))->trigger();
    QCOMPARE(shell.window->gageWindowCount(), 1);
    GageWindow *third = shell.window->gageWindows().constFirst();
    QCOMPARE(third->caption(), QStringLiteral("Gage1"));
    QCOMPARE(Shell::placeOf(third), shell.twips(500, 500));
}

// Gage1, Gage2, ... without gaps: a gage opened from a file takes no number,
// and a number that a closed window gave back is the next one used.
void TestMainWindow::newGageNumbersHaveNoGaps()
{
    Shell shell;
    // A gage opened from a file is captioned by the file's base name, "weir" here, and takes no
    // Gage number.
    QVERIFY(shell.window->openGageFile(shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("weir.gag"))));
    shell.action(QStringLiteral("mnuNew"))->trigger();
    shell.action(QStringLiteral("mnuNew"))->trigger();
    shell.action(QStringLiteral("mnuNew"))->trigger();
    QStringList captions;
    for (const GageWindow *gage : shell.window->gageWindows())
        captions << gage->caption();
    QCOMPARE(captions, (QStringList{"weir", "Gage1", "Gage2", "Gage3"}));

    // Gage2 closed: the next new gage is Gage2 again, then Gage4.
    shell.window->workArea()->setActiveSubWindow(shell.window->workArea()->subWindowList().at(2));
    QCOMPARE(shell.window->activeGageWindow()->caption(), QStringLiteral("Gage2"));
    shell.dialogs.messageAnswers = {UserDialogs::Answer::No};
    shell.action(QStringLiteral("mnuClose"))->trigger();
    // The lowest free number is reused first. Gage2 comes back, and then 4 is the next free
    // because 1, 2 and 3 are taken.
    shell.action(QStringLiteral("mnuNew"))->trigger();
    QCOMPARE(shell.window->activeGageWindow()->caption(), QStringLiteral("Gage2"));
    shell.action(QStringLiteral("mnuNew"))->trigger();
    QCOMPARE(shell.window->activeGageWindow()->caption(), QStringLiteral("Gage4"));
}

void TestMainWindow::closingTheLastGageRestoresTheEmptyFrame()
{
    Shell shell;
    // Close with no document does nothing.
    shell.action(QStringLiteral("mnuClose"))->trigger();
    // With no document, Close asks nothing at all.
    QVERIFY(shell.dialogs.asked.isEmpty());

    shell.action(QStringLiteral("mnuNew"))->trigger();
    shell.dialogs.messageAnswers = {UserDialogs::Answer::No};
    shell.action(QStringLiteral("mnuClose"))->trigger();
    // Closed gage windows are deleted later. Flushing DeferredDelete here makes liveGageWindows
    // count only the windows that truly remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Shell::liveGageWindows(), 0);
    QCOMPARE(shell.window->activeGageWindow(), nullptr);
    QVERIFY(shell.documentCommandsDisabled());
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("Rheomark"));
    // Closing the last gage brings the about box back.
    QVERIFY(shell.window->aboutBoxShown());

    // New takes the about box away again.
    shell.action(QStringLiteral("mnuNew"))->trigger();
    QVERIFY(!shell.window->aboutBoxShown());
}

void TestMainWindow::cancelInTheCloseQuestionKeepsTheWindow()
{
    Shell shell;
    shell.action(QStringLiteral("mnuNew"))->trigger();
    // Cancel in the save question stops the close, and the window keeps its enabled commands and
    // its title.
    shell.dialogs.messageAnswers = {UserDialogs::Answer::Cancel};
    shell.action(QStringLiteral("mnuClose"))->trigger();
    QCOMPARE(shell.window->gageWindowCount(), 1);
    QVERIFY(shell.documentCommandsEnabled());
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("Gage1 - Rheomark"));
    QVERIFY(!shell.window->aboutBoxShown());
}

void TestMainWindow::cancelledOpenChangesNothing()
{
    Shell shell;
    shell.toolButton(1)->click();  // no answer queued: the dialog is cancelled
    // Exactly one question is asked: the open dialog, with its title and starting folder.
    QCOMPARE(shell.dialogs.asked.size(), 1);
    QCOMPARE(shell.dialogs.asked[0].kind, QStringLiteral("open"));
    QCOMPARE(shell.dialogs.asked[0].title, QStringLiteral("Open Gage Layout"));
    // The starting folder is the test folder with a trailing slash, the same form lastDirectory()
    // reports.
    QCOMPARE(shell.dialogs.asked[0].folder, shell.dir.path() + QLatin1Char('/'));
    // A cancelled Open uses no gage number and creates no window.
    QCOMPARE(shell.window->gageCounter(), 0);
    QCOMPARE(Shell::liveGageWindows(), 0);
    QVERIFY(shell.documentCommandsDisabled());
}

void TestMainWindow::openRefusesFoldersAndUnreadableFiles_data()
{
    // There are four rows: a folder or an unreadable file, each reached through the Open dialog or
    // through a recent-file entry.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("how");
    for (const char *how : {"dialog", "recent"}) {
        QTest::addRow("folder, %s", how) << "folder" << how;
        QTest::addRow("unreadable file, %s", how) << "unreadable" << how;
    }
}

void TestMainWindow::openRefusesFoldersAndUnreadableFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, how);
    Shell shell;
    // A gage is opened first so the test can check that the failure leaves it the active one.
    shell.action(QStringLiteral("mnuNew"))->trigger();
    GageWindow *before = shell.window->activeGageWindow();

    QString path;
    if (kind == QLatin1String("folder")) {
        // A folder given a .gag name, so only its kind can make the open fail.
        path = shell.path(QStringLiteral("weir.gag"));
        QVERIFY(QDir().mkpath(path));
    } else {
        // Root can read a file whatever its permission bits, so the unreadable case cannot be
        // produced and is skipped.
        if (::geteuid() == 0)
            QSKIP("every file is readable for root");
        path = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("locked.gag"));
        // Clearing every permission bit makes the copy unreadable to its owner.
        QVERIFY(QFile(path).setPermissions(QFileDevice::Permissions()));
    }

    if (how == QLatin1String("dialog")) {
        shell.dialogs.fileAnswers = {path};
        shell.action(QStringLiteral("mnuOpen"))->trigger();
    } else {
        // The test writes the global recent list directly. ListRecentFiles then rebuilds the menu
        // entries, and mnuRecent1 is the first of them.
        AppSettings.RecentFiles[0] = path;
        shell.window->ListRecentFiles();
        shell.action(QStringLiteral("mnuRecent1"))->trigger();
    }

    const QStringList messages = shell.dialogs.messages();
    // Exactly one message: the failure, with text after the fixed prefix, in a box titled with the
    // program name.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(OpenError), qPrintable(messages[0]));
    QVERIFY(messages[0].size() > OpenError.size());
    QCOMPARE(shell.dialogs.asked.constLast().title, QStringLiteral("Rheomark"));
    // The counter stays at 1 from the earlier New, and no extra window is left behind.
    QCOMPARE(shell.window->gageCounter(), 1);
    QCOMPARE(Shell::liveGageWindows(), 1);
    QCOMPARE(shell.window->activeGageWindow(), before);
}

void TestMainWindow::failedOpenReleasesItsWindow()
{
    Shell shell;
    // The file's head unit is one the reader does not know, so the open fails after reading
    // starts.
    const QString bad = WriteTestFile(shell.path(QStringLiteral("bad.gag")), UnknownHeadUnits);
    shell.dialogs.fileAnswers = {bad};
    shell.action(QStringLiteral("mnuOpen"))->trigger();

    // The reader said why; the counter has moved on, but no window is left
    // over, shown or hidden, and nothing counts as open.
    QCOMPARE(shell.dialogs.messages(),
             QStringList{bad + QStringLiteral(" cannot be opened.\n\nHead units are not recognized.  No data were loaded.")});
    QCOMPARE(shell.window->gageCounter(), 1);
    QCOMPARE(Shell::liveGageWindows(), 0);
    QCOMPARE(shell.window->gageWindowCount(), 0);
    QCOMPARE(shell.window->activeGageWindow(), nullptr);
    QVERIFY(shell.documentCommandsDisabled());
    QCOMPARE(shell.window->lastDirectory(), shell.dir.path() + QLatin1Char('/'));

    // With a gage open, the failure leaves it the active one; the failed
    // Open took no gage number.
    shell.action(QStringLiteral("mnuNew"))->trigger();
    GageWindow *gage = shell.window->activeGageWindow();
    shell.dialogs.fileAnswers = {bad};
    shell.action(QStringLiteral("mnuOpen"))->trigger();
    QCOMPARE(shell.window->activeGageWindow(), gage);
    QCOMPARE(gage->caption(), QStringLiteral("Gage1"));
    // A failed open adds nothing to the recent list.
    QVERIFY(AppSettings.RecentFiles[0].isEmpty());
    QCOMPARE(Shell::liveGageWindows(), 1);

    // Closing the one real window brings back the empty frame.
    shell.dialogs.messageAnswers = {UserDialogs::Answer::No};
    shell.action(QStringLiteral("mnuClose"))->trigger();
    QVERIFY(shell.documentCommandsDisabled());
}

void TestMainWindow::openShowsTheGageSaved()
{
    Shell shell;
    // The name has a space and an upper-case extension. The caption below still drops the
    // extension.
    const QString path = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("Weir 1.GAG"));
    shell.dialogs.fileAnswers = {path};
    shell.action(QStringLiteral("mnuOpen"))->trigger();

    QCOMPARE(shell.window->gageWindowCount(), 1);
    GageWindow *gage = shell.window->activeGageWindow();
    QVERIFY(gage);
    QVERIFY(gage->isVisible());
    QCOMPARE(gage->caption(), QStringLiteral("Weir 1"));
    QCOMPARE(gage->design().Filename, path);
    QVERIFY(!gage->design().UntitledGage);
    QVERIFY(!gage->design().UnSavedGage);
    // The fixture holds three rating rows, and the design must hold them after loading.
    QCOMPARE(gage->design().rating.size(), 3);
    // An opened gage, when it is the first, also sits at the origin.
    QCOMPARE(Shell::placeOf(gage), shell.twips(0, 0));
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("Weir 1 - Rheomark"));
    QVERIFY(shell.documentCommandsEnabled());
    // Opening puts the file at the head of the recent list.
    QCOMPARE(AppSettings.RecentFiles.mid(0, 2), (QStringList{path, QString()}));
    // The separator before the recent entries shows once any entry exists.
    QVERIFY(shell.action(QStringLiteral("mnuRecentSeparator"))->isVisible());

    // An unchanged opened gage closes without a question.
    shell.action(QStringLiteral("mnuClose"))->trigger();
    // An opened gage with no changes closes without a question.
    QCOMPARE(shell.dialogs.messages(), QStringList());
    QCOMPARE(shell.window->gageWindowCount(), 0);
}

void TestMainWindow::saveOfAnOpenedGageWritesWithoutDialog()
{
    Shell shell;
    const QString path = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("weir.gag"));
    // A second file is already in the recent list, so the order after Open and Save can be seen.
    const QString elsewhere = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("recent.gag"));
    AppSettings.RecentFiles[0] = elsewhere;
    shell.window->ListRecentFiles();
    // lastDirectory is set to a folder that no file here uses, so any change to it would show.
    shell.window->setLastDirectory(QStringLiteral("/start/"));
    QVERIFY(shell.window->openGageFile(path));

    GageWindow *gage = shell.window->activeGageWindow();
    // The design is changed and marked unsaved by hand, without using the form.
    gage->design().Description = QStringLiteral("changed description");
    gage->design().UnSavedGage = true;
    shell.toolButton(2)->click();

    // The gage already has a file, so Save writes it without any dialog.
    QVERIFY(shell.dialogs.asked.isEmpty());
    QVERIFY(ReadAll(path).contains("changed description"));
    QVERIFY(!gage->design().UnSavedGage);
    // The Open made it recent; the Save leaves the list as it was.
    QCOMPARE(AppSettings.RecentFiles.mid(0, 3), (QStringList{path, elsewhere, QString()}));
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("weir - Rheomark"));
    // Neither openGageFile nor Save moved the last directory.
    QCOMPARE(shell.window->lastDirectory(), QStringLiteral("/start/"));
}

void TestMainWindow::saveOfANewGageGoesThroughSaveAs()
{
    Shell shell;
    const QString older = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("older.gag"));
    AppSettings.RecentFiles[0] = older;
    shell.window->ListRecentFiles();
    shell.action(QStringLiteral("mnuNew"))->trigger();

    // A subfolder is used so the move of the last directory to it can be seen.
    QVERIFY(QDir().mkpath(shell.path(QStringLiteral("gages"))));
    const QString target = shell.path(QStringLiteral("gages/first.gag"));
    shell.dialogs.fileAnswers = {target};
    // Save on an untitled gage goes through the save dialog, and the queued answer names the file.
    shell.action(QStringLiteral("mnuSave"))->trigger();

    QCOMPARE(shell.dialogs.asked.size(), 1);
    const ScriptedDialogs::Question &asked = shell.dialogs.asked[0];
    QCOMPARE(asked.kind, QStringLiteral("save"));
    QCOMPARE(asked.title, QStringLiteral("Save Gage Layout"));
    // The dialog suggests the gage's own file name, Gage1.gag, in the test folder.
    QCOMPARE(asked.text, QStringLiteral("Gage1.gag"));
    QCOMPARE(asked.folder, shell.dir.path() + QLatin1Char('/'));

    GageWindow *gage = shell.window->activeGageWindow();
    // The written file starts with the layout header line.
    QVERIFY(ReadAll(target).startsWith("Rheomark - Version 1.0 \r\n"));
    QCOMPARE(gage->design().Filename, target);
    QVERIFY(!gage->design().UntitledGage);
    QVERIFY(!gage->design().UnSavedGage);
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("first - Rheomark"));
    // The gage's window takes the name it was saved under.
    QCOMPARE(gage->caption(), QStringLiteral("first"));
    // The last directory becomes the saved file's folder, with a trailing slash.
    QCOMPARE(shell.window->lastDirectory(), shell.path(QStringLiteral("gages/")));
    // The saved file heads the recent list and the earlier entry moves down one place.
    QCOMPARE(AppSettings.RecentFiles.mid(0, 3), (QStringList{target, older, QString()}));
    // Each recent entry is captioned "&N " plus the full path, with its number as the mnemonic.
    QCOMPARE(shell.action(QStringLiteral("mnuRecent1"))->text(), QStringLiteral("&1 ") + target);
    QCOMPARE(shell.action(QStringLiteral("mnuRecent2"))->text(), QStringLiteral("&2 ") + older);
    QVERIFY(shell.action(QStringLiteral("mnuRecent2"))->isVisible());
    // Entries with no file stay hidden.
    QVERIFY(!shell.action(QStringLiteral("mnuRecent3"))->isVisible());
    QVERIFY(shell.action(QStringLiteral("mnuRecentSeparator"))->isVisible());

    // Now titled: the next Save asks nothing.
    shell.action(QStringLiteral("mnuSave"))->trigger();
    // Still one question in total: the second Save asked nothing.
    QCOMPARE(shell.dialogs.asked.size(), 1);
}

void TestMainWindow::cancelledOrFailedSaveAsKeepsTheGage_data()
{
    // The dialog is either cancelled, or answered with a path in a folder that does not exist.
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("folder missing") << false;
}

void TestMainWindow::cancelledOrFailedSaveAsKeepsTheGage()
{
    QFETCH(bool, cancel);
    Shell shell;
    const QString path = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("weir.gag"));
    const QByteArray before = ReadAll(path);
    QVERIFY(shell.window->openGageFile(path));
    GageWindow *gage = shell.window->activeGageWindow();

    const QString target = shell.path(QStringLiteral("no such folder/copy.gag"));
    // In the cancelled row no file answer is queued, so the dialog comes back cancelled.
    if (!cancel)
        shell.dialogs.fileAnswers = {target};
    // DoMenuSaveAs reports false both when nothing was chosen and when the write failed.
    QVERIFY(!shell.window->DoMenuSaveAs());

    const QStringList messages = shell.dialogs.messages();
    if (cancel) {
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(SaveError), qPrintable(messages[0]));
        QCOMPARE(shell.dialogs.asked.constLast().title, QStringLiteral("Rheomark"));
    }
    // The gage keeps its file name, the original file's bytes are unchanged, and nothing appears
    // at the target.
    QCOMPARE(gage->design().Filename, path);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(ReadAll(path), before);
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("weir - Rheomark"));
    // Only the Open put it in the recent list.
    QCOMPARE(AppSettings.RecentFiles[0], path);
    QVERIFY(AppSettings.RecentFiles[1].isEmpty());
    // The gage window stays open either way.
    QCOMPARE(shell.window->gageWindowCount(), 1);
}

void TestMainWindow::ctrlAIsSaveAs()
{
    Shell shell;
    shell.action(QStringLiteral("mnuNew"))->trigger();
    // Shortcuts reach an action only while its window is active, so the test waits for activation
    // before sending keys.
    shell.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shell.window.get()));

    // Ctrl+A at the window asks the save dialog. No file answer is queued, so it is cancelled.
    QTest::keyClick(shell.window.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(shell.dialogs.asked.size(), 1);
    QCOMPARE(shell.dialogs.asked[0].kind, QStringLiteral("save"));

    // In a text field Ctrl+A selects its text; Ctrl+Shift+S is Save As there
    // as everywhere.
    GageWindow *gage = shell.window->activeGageWindow();
    auto *tabs = gage->findChild<QTabWidget *>();
    // Tab index 1 holds the description field, which must be visible to take focus.
    tabs->setCurrentIndex(1);
    auto *field = gage->findChild<QLineEdit *>(QStringLiteral("GageDescriptionText"));
    QVERIFY(field && field->isVisible());
    field->setText(QStringLiteral("a weir"));
    field->setFocus();
    // The selection is cleared first, so any selection afterwards comes from the key press.
    field->deselect();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // The count is still 1: in the field, Ctrl+A asked nothing new.
    QCOMPARE(shell.dialogs.asked.size(), 1);
    QCOMPARE(field->selectedText(), QStringLiteral("a weir"));
    // Ctrl+Shift+S asks the save dialog even from inside the text field.
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shell.dialogs.asked.size(), 2);
    QCOMPARE(shell.dialogs.asked[1].kind, QStringLiteral("save"));

    // Outside a text field, on the drop-down list, Ctrl+A is Save As again.
    auto *list = gage->findChild<QComboBox *>(QStringLiteral("TickIntervalList"));
    list->setFocus();
    // Ctrl+A on the drop-down list is not taken by the list, so it reaches Save As again.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(shell.dialogs.asked.size(), 3);
    QCOMPARE(shell.dialogs.asked[2].kind, QStringLiteral("save"));
}

namespace {

// A field of a kind the gage window may not have, with some text in it, in a
// window of its own in the work area; for a table, its cell's editor open.
QWidget *fieldOfKind(const QString &kind, QMdiArea *workArea)
{
    // The host has no parent at first. addSubWindow then places it in a frame inside the work
    // area, which holds it from then on.
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    QWidget *field = nullptr;
    // Any kind not named in these branches falls to the last branch and gets a one-cell table.
    if (kind == QLatin1String("plain text box")) {
        auto *box = new QPlainTextEdit(QStringLiteral("a weir"), host);
        field = box;
    } else if (kind == QLatin1String("rich text box")) {
        field = new QTextEdit(QStringLiteral("a weir"), host);
    } else if (kind == QLatin1String("editable list")) {
        auto *list = new QComboBox(host);
        list->setEditable(true);
        list->addItem(QStringLiteral("a weir"));
        field = list;
    } else if (kind == QLatin1String("spin box")) {
        auto *spin = new QSpinBox(host);
        spin->setValue(42);
        field = spin;
    } else if (kind == QLatin1String("decimal spin box")) {
        auto *spin = new QDoubleSpinBox(host);
        spin->setValue(4.25);
        field = spin;
    } else {
        auto *grid = new QTableWidget(1, 1, host);
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("a weir")));
        field = grid;
    }
    layout->addWidget(field);
    QMdiSubWindow *sub = workArea->addSubWindow(host);
    sub->show();
    // The frame is made active so focus and key presses go to its field.
    workArea->setActiveSubWindow(sub);
    // A table edits through a separate editor widget opened by editItem. That editor, which has
    // the focus, is returned instead of the grid.
    if (auto *grid = qobject_cast<QTableWidget *>(field)) {
        grid->setCurrentCell(0, 0);
        grid->editItem(grid->item(0, 0));
        return QApplication::focusWidget();
    }
    field->setFocus();
    return field;
}

// What the field holds, and what of it is selected.
std::pair<QString, QString> textAndSelection(QWidget *field)
{
    // An editable combo box keeps its text in its own line edit.
    if (auto *combo = qobject_cast<QComboBox *>(field))
        field = combo->lineEdit();
    // A spin box keeps its text in an inner QLineEdit, found as a child widget.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        field = spin->findChild<QLineEdit *>();
    // After those two steps, line edits, combos, spin boxes and the table's cell editor all end
    // here.
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return {line->text(), line->selectedText()};
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        return {plain->toPlainText(), plain->textCursor().selectedText()};
    // Anything that is neither a line edit nor a plain text box is read as a QTextEdit.
    auto *rich = qobject_cast<QTextEdit *>(field);
    return {rich->toPlainText(), rich->textCursor().selectedText()};
}

// Clears the selection by the same routes textAndSelection reads it.
void deselect(QWidget *field)
{
    if (auto *combo = qobject_cast<QComboBox *>(field))
        field = combo->lineEdit();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        field = spin->findChild<QLineEdit *>();
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        line->deselect();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        // Moving a text box's cursor to the end leaves nothing selected.
        plain->moveCursor(QTextCursor::End);
    } else if (auto *rich = qobject_cast<QTextEdit *>(field)) {
        rich->moveCursor(QTextCursor::End);
    }
}

} // namespace

// In every kind of field the user types into, Ctrl+A selects all and never
// opens Save As: the number fields, which drop control keys, included.
void TestMainWindow::ctrlASelectsAllInEveryField_data()
{
    QTest::addColumn<QString>("kind");  // a control of the plot tab, or a kind of field
    // The first four names are controls on the gage window's plot tab. The rest are kinds that
    // fieldOfKind builds in a window of their own.
    for (const char *kind : {"GageZTxt", "LabelSizeTxt", "DecimalsTxt", "GageDescriptionText",
                             "plain text box", "rich text box", "editable list", "spin box",
                             "decimal spin box", "table cell editor"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestMainWindow::ctrlASelectsAllInEveryField()
{
    QFETCH(QString, kind);
    Shell shell;
    shell.action(QStringLiteral("mnuNew"))->trigger();
    shell.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shell.window.get()));
    GageWindow *gage = shell.window->activeGageWindow();
    // The plot tab is brought to the front so its controls are visible and can take focus.
    gage->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);

    // A kind that names no child of the gage window falls through to fieldOfKind.
    QWidget *field = gage->findChild<QWidget *>(kind);
    if (field) {
        // A line edit gets text here, so it holds something to select whatever it started with.
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->setText(QStringLiteral("1.5"));
        field->setFocus();
    } else {
        field = fieldOfKind(kind, shell.window->workArea());
    }
    // The field must hold the focus, or the key press would test some other widget.
    QVERIFY(field && field->hasFocus());
    deselect(field);
    // Nothing may be selected before the key press.
    QVERIFY(textAndSelection(field).second.isEmpty());

    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // No question may be asked: Ctrl+A must not have reached Save As.
    QCOMPARE(shell.dialogs.asked.size(), 0);
    const auto [text, selected] = textAndSelection(field);
    QVERIFY(!text.isEmpty());
    // The whole text is selected. The text must also be non-empty, or an empty selection would
    // match it trivially.
    QCOMPARE(selected, text);
}

// Ctrl+W and Ctrl+F4 close the gage window as File > Close does, asking
// first about an unsaved gage, from a number field as from anywhere else.
void TestMainWindow::closeKeysCloseTheGage_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("focus");  // a control of the plot tab
    QTest::addColumn<UserDialogs::Answer>("answer");
    QTest::addColumn<bool>("closed");
    // The same key sequences Close registers as its first and second shortcuts.
    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    QTest::newRow("Ctrl+W from the slope field") << ctrlW << "GageZTxt" << UserDialogs::Answer::No << true;
    QTest::newRow("Ctrl+F4 from the slope field") << ctrlF4 << "GageZTxt" << UserDialogs::Answer::No << true;
    QTest::newRow("Ctrl+W from the description") << ctrlW << "GageDescriptionText" << UserDialogs::Answer::No << true;
    QTest::newRow("Ctrl+F4 from the list") << ctrlF4 << "TickIntervalList" << UserDialogs::Answer::No << true;
    // With Cancel the question is still asked, but the window stays.
    QTest::newRow("Ctrl+W, then Cancel") << ctrlW << "GageZTxt" << UserDialogs::Answer::Cancel << false;
}

void TestMainWindow::closeKeysCloseTheGage()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, focus);
    QFETCH(UserDialogs::Answer, answer);
    QFETCH(bool, closed);
    Shell shell;
    shell.action(QStringLiteral("mnuNew"))->trigger();
    shell.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shell.window.get()));
    GageWindow *gage = shell.window->activeGageWindow();
    gage->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
    auto *control = gage->findChild<QWidget *>(focus);
    control->setFocus();
    QVERIFY(control->hasFocus());

    shell.dialogs.messageAnswers = {answer};
    // keySequence sends the sequence to the focused control, which the window must not swallow.
    QTest::keySequence(control, keys);
    // The new gage is unsaved, so exactly one question is asked either way.
    QCOMPARE(shell.dialogs.messages(), QStringList{QStringLiteral("Save Gage1.gag?")});
    QCOMPARE(shell.window->gageWindowCount(), closed ? 0 : 1);
    // Close is disabled once no gage remains, and stays enabled after Cancel.
    QCOMPARE(shell.action(QStringLiteral("mnuClose"))->isEnabled(), !closed);
}

// Escape belongs to the control that has the focus (a drop-down list closes
// its list); it never closes the gage window, saved or not.
void TestMainWindow::escapeNeverClosesAGage()
{
    Shell shell;
    const QString path = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("weir.gag"));
    // One gage loaded from a file and one new unsaved gage, so both kinds are covered.
    QVERIFY(shell.window->openGageFile(path));
    shell.action(QStringLiteral("mnuNew"))->trigger();
    shell.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shell.window.get()));
    for (GageWindow *gage : shell.window->gageWindows()) {
        // Each gage's frame is made active in turn before Escape is sent to its controls.
        shell.window->workArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(gage->parentWidget()));
        gage->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        // Escape is sent to the list, the description field and the tab widget itself.
        for (const char *name : {"TickIntervalList", "GageDescriptionText", "SSTab1"}) {
            auto *control = gage->findChild<QWidget *>(QLatin1String(name));
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Escape);
        }
    }
    // No question was asked, and both gages remain.
    QCOMPARE(shell.dialogs.asked.size(), 0);
    QCOMPARE(shell.window->gageWindowCount(), 2);
}

// File > Print prints what the tab in front shows; Print Rating Table the
// report from either tab.
void TestMainWindow::printFollowsTheTabShown()
{
    Shell shell;
    shell.action(QStringLiteral("mnuNew"))->trigger();
    GageWindow *gage = shell.window->activeGageWindow();
    // The exact message shown for a gage that has no rating table.
    const QString noTable = QStringLiteral("This gage has no rating table yet.  Compute or load one first.");

    // On tab 0, Print reports the missing table.
    shell.action(QStringLiteral("mnuPrint"))->trigger();
    QCOMPARE(shell.dialogs.messages(), QStringList{noTable});

    gage->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
    shell.dialogs.asked.clear();
    shell.action(QStringLiteral("mnuPrint"))->trigger();
    // On tab 1, Print prints what that tab shows and does not ask for a table.
    QVERIFY(!shell.dialogs.messages().contains(noTable));

    shell.dialogs.asked.clear();
    // Print Rating Table needs the table whichever tab is in front.
    shell.action(QStringLiteral("mnuPrintReport"))->trigger();
    QCOMPARE(shell.dialogs.messages(), QStringList{noTable});

    // Without a gage there is nothing to print.
    shell.dialogs.messageAnswers = {UserDialogs::Answer::No};
    shell.action(QStringLiteral("mnuClose"))->trigger();
    // With no gage open, both print commands are disabled.
    QVERIFY(!shell.action(QStringLiteral("mnuPrint"))->isEnabled());
    QVERIFY(!shell.action(QStringLiteral("mnuPrintReport"))->isEnabled());
}

// Without a print service Change Printer offers a PDF file alone, says why,
// and a cancelled choice keeps the printer.
void TestMainWindow::changePrinterOffersThePrinters()
{
    Shell shell;
    ProgramPrinter &printer = shell.window->printer();
    // No printer answer is queued, so the choice is cancelled. The dialog offers the PDF printer
    // name as both its current text and its only choice.
    shell.window->ChangePrinter();
    const auto &asked = shell.dialogs.asked.constLast();
    QCOMPARE(asked.kind, QStringLiteral("printer"));
    QCOMPARE(asked.text, MainWindow::PdfPrinterName());
    QCOMPARE(asked.choices, QStringList{MainWindow::PdfPrinterName()});
    // The cancelled choice leaves the printer printing to file.
    QVERIFY(printer.printsToFile());

    // Choosing the PDF entry keeps printing to file, under that name.
    shell.dialogs.printerAnswers = {MainWindow::PdfPrinterName()};
    shell.window->ChangePrinter();
    QVERIFY(printer.printsToFile());
    QCOMPARE(printer.printerName(), MainWindow::PdfPrinterName());
}

// After Open and after Save As the captions name the gage alike; the status
// line names its file with the folder.
void TestMainWindow::captionsAfterOpenAndSaveAsReadAlike()
{
    Shell shell;
    const QString path = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("weir.gag"));
    QVERIFY(shell.window->openGageFile(path));
    GageWindow *gage = shell.window->activeGageWindow();
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("weir - Rheomark"));
    QCOMPARE(gage->caption(), QStringLiteral("weir"));
    // The status line shows the full path with native separators.
    QCOMPARE(shell.window->gageFileShown(), QDir::toNativeSeparators(path));

    const QString copy = shell.path(QStringLiteral("copy.gag"));
    shell.dialogs.fileAnswers = {copy};
    QVERIFY(shell.window->DoMenuSaveAs());
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("copy - Rheomark"));
    QCOMPARE(gage->caption(), QStringLiteral("copy"));
    // After Save As, the title, the caption and the status line all follow the new file.
    QCOMPARE(shell.window->gageFileShown(), QDir::toNativeSeparators(copy));

    // A new gage is named so, with no file yet.
    shell.action(QStringLiteral("mnuNew"))->trigger();
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("Gage1 - Rheomark"));
    // A new gage's status text says it has not been saved, rather than naming a file.
    QVERIFY(shell.window->gageFileShown().contains(QStringLiteral("not been saved")));
}

// Each "Save changes?" of an exit is asked with its gage in front, even one
// that was minimised behind another.
void TestMainWindow::exitBringsTheGageItAsksAboutToTheFront()
{
    Shell shell;
    shell.action(QStringLiteral("mnuNew"))->trigger();
    shell.action(QStringLiteral("mnuNew"))->trigger();
    const QList<GageWindow *> gages = shell.window->gageWindows();
    // The second gage is minimised behind the first.
    gages[1]->parentWidget()->showMinimized();
    // The first gage is made active, so the test sees whether the window brings each gage forward
    // itself.
    shell.window->workArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(gages[0]->parentWidget()));

    QStringList inFront;
    // Runs at each question and records the active gage's caption, or an empty string when its
    // frame is not in front or is minimised.
    shell.dialogs.whenAsked = [&](const QString &) {
        GageWindow *active = shell.window->activeGageWindow();
        const auto *sub = shell.window->workArea()->activeSubWindow();
        inFront << (active && sub && sub->widget() == active && !sub->isMinimized() ? active->caption() : QString());
    };
    shell.dialogs.messageAnswers = {UserDialogs::Answer::No, UserDialogs::Answer::No};
    // close() succeeds once every gage is answered No.
    QVERIFY(shell.window->close());
    QCOMPARE(shell.dialogs.messages(),
             (QStringList{QStringLiteral("Save Gage2.gag?"), QStringLiteral("Save Gage1.gag?")}));
    // Gage2 was raised from its minimised state before its question, and Gage1 before its own.
    QCOMPARE(inFront, (QStringList{QStringLiteral("Gage2"), QStringLiteral("Gage1")}));
}

void TestMainWindow::tilingGivesEachGageItsOwnBand_data()
{
    // how is the mnuArrange index: 1 tiles horizontally, 2 vertically.
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("gages");
    QTest::newRow("tile horizontal, 2") << 1 << 2;
    QTest::newRow("tile vertical, 2") << 2 << 2;
    // The single-gage row checks that a maximised window still gets a band.
    QTest::newRow("tile horizontal, one maximised") << 1 << 1;
}

// Tiling places every gage window inside the work area, one band each, none
// over another; a maximised window comes back to its band.
void TestMainWindow::tilingGivesEachGageItsOwnBand()
{
    QFETCH(int, how);
    QFETCH(int, gages);
    Shell shell;
    // A large frame leaves room for the bands to be measured.
    shell.window->resize(1600, 1200);
    for (int i = 0; i < gages; ++i)
        shell.action(QStringLiteral("mnuNew"))->trigger();
    QMdiArea *area = shell.window->workArea();
    // The last gage is maximised before tiling, so the test sees tiling bring it back.
    area->subWindowList().constLast()->showMaximized();
    shell.action(QStringLiteral("mnuArrange%1").arg(how))->trigger();

    // Creation order makes index 0 the first gage, whose band size is checked at the end.
    const QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(windows.size(), gages);
    for (int i = 0; i < windows.size(); ++i) {
        QVERIFY(!windows[i]->isMaximized());
        // Each frame lies wholly inside the viewport, and the failing index is named.
        QVERIFY2(area->viewport()->rect().contains(windows[i]->geometry()), qPrintable(QString::number(i)));
        for (int j = i + 1; j < windows.size(); ++j)
            QVERIFY(!windows[i]->geometry().intersects(windows[j]->geometry()));
    }
    // The bands fill the area across (horizontal tiling) or down (vertical).
    const QRect first = windows.constFirst()->geometry();
    if (how == 1)
        QCOMPARE(first.width(), area->viewport()->width());
    else
        QCOMPARE(first.height(), area->viewport()->height());
}

void TestMainWindow::closeQuestionSavesTheWindowThatAsks()
{
    Shell shell;
    const QString path = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("weir.gag"));
    QVERIFY(shell.window->openGageFile(path));
    GageWindow *opened = shell.window->activeGageWindow();
    // The loaded gage is edited and marked unsaved by hand.
    opened->design().Description = QStringLiteral("edited");
    opened->design().UnSavedGage = true;
    // A new gage is created, so the active window is not the one whose frame is closed next.
    shell.action(QStringLiteral("mnuNew"))->trigger();
    QVERIFY(shell.window->activeGageWindow() != opened);

    // Closing the opened gage's frame directly: Yes saves that gage, not the
    // active new one (which would ask for a file name).
    shell.dialogs.messageAnswers = {UserDialogs::Answer::Yes};
    // The frame is closed directly, not through File > Close, so the question must come from that
    // frame's own gage.
    opened->parentWidget()->close();
    // A gage loaded from a file is named by its full path in the question.
    QCOMPARE(shell.dialogs.messages(), QStringList{QStringLiteral("Save ") + path + QLatin1Char('?')});
    // Yes wrote the edit into that gage's file, and only the new gage remains.
    QVERIFY(ReadAll(path).contains("edited"));
    QCOMPARE(shell.window->gageWindowCount(), 1);
}

void TestMainWindow::recentEntries()
{
    Shell shell;
    const QString present = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("present.gag"));
    const QString gone = shell.path(QStringLiteral("gone.gag"));
    // The first entry points to a file that was never created, and the second to a real copy.
    AppSettings.RecentFiles[0] = gone;
    AppSettings.RecentFiles[1] = present;
    shell.window->ListRecentFiles();

    // A file that has gone is named and offered for removal; No keeps it.
    shell.dialogs.messageAnswers = {UserDialogs::Answer::No};
    shell.action(QStringLiteral("mnuRecent1"))->trigger();
    QCOMPARE(shell.dialogs.messages(),
             QStringList{gone + QStringLiteral(" cannot be found.\r\n\r\nRemove it from the list of recent files?")});
    // This question is Yes/No only, with no Cancel.
    QCOMPARE(shell.dialogs.asked.constLast().buttons, UserDialogs::Buttons::YesNo);
    // A missing file opens nothing and uses no gage number.
    QCOMPARE(shell.window->gageCounter(), 0);
    // No keeps the entry in the menu.
    QVERIFY(shell.action(QStringLiteral("mnuRecent1"))->isVisible());
    // Clearing the record makes later message counts cover only what follows.
    shell.dialogs.asked.clear();

    shell.action(QStringLiteral("mnuRecent2"))->trigger();
    QCOMPARE(shell.window->gageWindowCount(), 1);
    // The opened file is loaded unchanged, with the gage marked saved.
    QCOMPARE(shell.window->activeGageWindow()->design().Filename, present);
    QVERIFY(!shell.window->activeGageWindow()->design().UnSavedGage);
    // The entry opened moves to the head of the list.
    QCOMPARE(AppSettings.RecentFiles.mid(0, 2), (QStringList{present, gone}));
    // The missing file has moved to second place.
    QCOMPARE(shell.action(QStringLiteral("mnuRecent2"))->text(), QStringLiteral("&2 ") + gone);

    // Yes removes the dead entry; the others move up.
    shell.dialogs.messageAnswers = {UserDialogs::Answer::Yes};
    // The missing file is now entry 2, and this time the answer is Yes.
    shell.action(QStringLiteral("mnuRecent2"))->trigger();
    QCOMPARE(AppSettings.RecentFiles.mid(0, 2), (QStringList{present, QString()}));
    QCOMPARE(shell.action(QStringLiteral("mnuRecent1"))->text(), QStringLiteral("&1 ") + present);
    // The emptied second entry is hidden, and the opened gage stays open.
    QVERIFY(!shell.action(QStringLiteral("mnuRecent2"))->isVisible());
    QCOMPARE(shell.window->gageWindowCount(), 1);
}

// A file that is no layout file, and one that is not there, are refused
// with a message that names them; no window is left behind.
void TestMainWindow::openFailuresNameTheFile_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");     // after the file's name
    for (const char *how : {"dialog", "command"}) {
        // These bytes do not form a layout file.
        QTest::addRow("garbage, %s", how)
            << QByteArray("\x7f\x45\x4c\x46 not a gage at all\r\n") << how
            << " cannot be opened.\n\n" + NotALayoutFileMessage();
        // Empty content means no file is written, so the path does not exist.
        QTest::addRow("missing, %s", how) << QByteArray() << how << " cannot be found.";
    }
}

void TestMainWindow::openFailuresNameTheFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, how);
    QFETCH(QString, message);
    Shell shell;
    const QString path = shell.path(QStringLiteral("weir.gag"));
    if (!content.isEmpty())
        WriteTestFile(path, content);
    if (how == QLatin1String("dialog")) {
        shell.dialogs.fileAnswers = {path};
        shell.action(QStringLiteral("mnuOpen"))->trigger();
    } else {
        // The direct call reports the failure by returning false.
        QVERIFY(!shell.window->openGageFile(path));
    }
    // Either way, the one message is the path followed by the row's text.
    QCOMPARE(shell.dialogs.messages(), QStringList{path + message});
    QCOMPARE(Shell::liveGageWindows(), 0);
    QVERIFY(shell.documentCommandsDisabled());
}

// A name typed without an extension is saved with the filter's ".gag", so
// that the Open dialog's filter shows it; a file of that name already there
// is replaced only when the user agrees.
void TestMainWindow::saveAsAddsTheExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QList<UserDialogs::Answer>>("answers");
    // A name with no extension gets .gag added, while a name with any extension of its own is kept
    // as typed.
    QTest::newRow("no extension") << "vnotch-ft" << "vnotch-ft.gag" << false << QList<UserDialogs::Answer>{};
    QTest::newRow("an extension of its own") << "vnotch.v2" << "vnotch.v2" << false << QList<UserDialogs::Answer>{};
    // The completed name already exists, so an overwrite question is asked, and its answer decides
    // the outcome.
    QTest::newRow("completed name taken, replaced")
        << "weir" << "weir.gag" << true << QList<UserDialogs::Answer>{UserDialogs::Answer::Yes};
    // An empty saved name marks the row where nothing is written.
    QTest::newRow("completed name taken, kept")
        << "weir" << "" << true << QList<UserDialogs::Answer>{UserDialogs::Answer::No};
}

void TestMainWindow::saveAsAddsTheExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(bool, exists);
    QFETCH(QList<UserDialogs::Answer>, answers);
    Shell shell;
    // The existing file holds "old", so a replacement or a kept file can be told apart.
    if (exists)
        WriteTestFile(shell.path(QStringLiteral("weir.gag")), "old");
    shell.action(QStringLiteral("mnuNew"))->trigger();
    shell.dialogs.fileAnswers = {shell.path(typed)};
    // The answers are for the overwrite question only.
    shell.dialogs.messageAnswers = answers;
    shell.action(QStringLiteral("mnuSaveAs"))->trigger();

    GageWindow *gage = shell.window->activeGageWindow();
    // One message when the completed name is taken, none otherwise.
    QCOMPARE(shell.dialogs.messages().size(), int(answers.size()));
    // Answered No: the old file is untouched and the gage is still untitled.
    if (saved.isEmpty()) {
        QCOMPARE(ReadAll(shell.path(QStringLiteral("weir.gag"))), QByteArray("old"));
        QVERIFY(gage->design().UntitledGage);
        return;
    }
    QVERIFY(ReadAll(shell.path(saved)).startsWith("Rheomark - Version 1.0 \r\n"));
    QCOMPARE(gage->design().Filename, shell.path(saved));
    // The file was written under the completed name only, and not also under the typed one.
    QVERIFY(!QFile::exists(shell.path(typed)) || typed == saved);
}

// The buttons of the tab on show are there from the start, and only a
// change of the design or the table asks to be saved: not opening, nor
// looking at either tab.
void TestMainWindow::freshGagesShowTheirButtonsAndStaySaved_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("open") << "open";
    QTest::newRow("start-up") << "startup";
    QTest::newRow("new") << "new";
}

void TestMainWindow::freshGagesShowTheirButtonsAndStaySaved()
{
    QFETCH(QString, how);
    Shell shell;
    // A shipped example layout, reached from the fixture folder.
    const QString path = QStringLiteral(RHEOMARK_TEST_DATA "/../../examples/parshall-1ft.gag");
    if (how == QLatin1String("open"))
        QVERIFY(shell.window->openGageFile(path));
    else if (how == QLatin1String("startup"))
        QVERIFY(shell.window->openStartupFile(path));
    else
        shell.action(QStringLiteral("mnuNew"))->trigger();
    GageWindow *gage = shell.window->activeGageWindow();
    QVERIFY(gage);
    // A control counts as shown when it is not hidden, whether or not its tab is on screen.
    const auto shown = [gage](const char *name) {
        return !gage->findChild<QWidget *>(QLatin1String(name))->isHidden();
    };
    // Every fresh gage starts on tab 0.
    QCOMPARE(gage->currentTab(), 0);
    QVERIFY(shown("CmdPrint") && shown("CmdPrintToDisk") && shown("CmdPrintSetup"));
    // The calibrate buttons belong to tab 1 and stay hidden on tab 0.
    QVERIFY(!shown("CmdCalibratePrinter") && !shown("CmdCalibrateScreen"));
    const bool fromFile = how != QLatin1String("new");
    // A new gage starts unsaved, and a gage loaded from a file starts saved.
    QCOMPARE(gage->design().UnSavedGage, !fromFile);

    auto *tabs = gage->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    tabs->setCurrentIndex(1);
    QVERIFY(shown("CmdPrint") && shown("CmdCalibratePrinter") && shown("CmdCalibrateScreen"));
    // Print To Disk belongs to tab 0 only, and comes back when tab 0 returns.
    QVERIFY(!shown("CmdPrintToDisk"));
    tabs->setCurrentIndex(0);
    QVERIFY(shown("CmdPrintToDisk"));
    // Switching tabs did not mark the gage unsaved.
    QCOMPARE(gage->design().UnSavedGage, !fromFile);
    // A new gage would ask on close, so the close check applies only to gages loaded from a file.
    if (!fromFile)
        return;

    // Closing the gage asks nothing; a real change then asks.
    shell.action(QStringLiteral("mnuClose"))->trigger();
    QCOMPARE(shell.dialogs.messages(), QStringList());
    QVERIFY(shell.window->openGageFile(path));
    gage = shell.window->activeGageWindow();
    gage->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
    // Typing one character into the description counts as a real change.
    QTest::keyClicks(gage->findChild<QLineEdit *>(QStringLiteral("GageDescriptionText")), QStringLiteral("!"));
    QVERIFY(gage->design().UnSavedGage);
    shell.dialogs.messageAnswers = {UserDialogs::Answer::No};
    shell.action(QStringLiteral("mnuClose"))->trigger();
    QCOMPARE(shell.dialogs.messages().size(), 1);
}

void TestMainWindow::exitWritesSettingsBeforeAskingTheGages_data()
{
    QTest::addColumn<bool>("saveOnExit");
    QTest::newRow("save settings on exit") << true;
    QTest::newRow("unchecked") << false;
}

void TestMainWindow::exitWritesSettingsBeforeAskingTheGages()
{
    QFETCH(bool, saveOnExit);
    Shell shell;
    const QString recent = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("recent.gag"));
    // Values are set in the global settings, so the test sees which of them the exit writes.
    AppSettings.RecentFiles[0] = recent;
    AppSettings.UserName = QStringLiteral("someone");
    AppSettings.TextSizeFactor = 99;
    AppSettings.PrinterCalNames[3] = QStringLiteral("Office laser");
    AppSettings.PrinterChoice = 3;
    // Triggering the checked action clears its mark.
    if (!saveOnExit)
        shell.action(QStringLiteral("mnuSaveSettingsOnExit"))->trigger();
    QCOMPARE(shell.action(QStringLiteral("mnuSaveSettingsOnExit"))->isChecked(), saveOnExit);
    // Nothing is written when the check mark changes.
    QVERIFY(!QFile::exists(shell.settingsPath()));

    // With no gage open, close() succeeds and hides the window.
    QVERIFY(shell.window->close());
    QVERIFY(!shell.window->isVisible());

    // The flag is written as the text True or False.
    QCOMPARE(shell.storeValue(QStringLiteral("SaveSettingsOnExit")),
             saveOnExit ? QStringLiteral("True") : QStringLiteral("False"));
    // The recent files, the printer names and the printer choice are written whether or not the
    // box is checked.
    QCOMPARE(shell.storeValue(QStringLiteral("RecentFile1")), recent);
    QCOMPARE(shell.storeValue(QStringLiteral("PrnCfgName3")), QStringLiteral("Office laser"));
    QCOMPARE(shell.storeValue(QStringLiteral("PrinterChoice")), QStringLiteral("3"));
    const QString none = QStringLiteral("<none>");
    QCOMPARE(shell.storeValue(QStringLiteral("Username")), saveOnExit ? QStringLiteral("someone") : none);
    QCOMPARE(shell.storeValue(QStringLiteral("DaduDizoTextSizeFactor")), saveOnExit ? QStringLiteral("99") : none);
    QCOMPARE(shell.storeValue(QStringLiteral("GageLabelsFont")), saveOnExit ? QStringLiteral("Arial") : none);
}

void TestMainWindow::cancelDuringExitStopsItWithSettingsWritten()
{
    Shell shell;
    shell.action(QStringLiteral("mnuNew"))->trigger();
    shell.action(QStringLiteral("mnuNew"))->trigger();
    // Gage2 is asked first and says No; Gage1 then cancels.
    shell.dialogs.messageAnswers = {UserDialogs::Answer::No, UserDialogs::Answer::Cancel};
    // The Exit menu command starts the exit.
    shell.action(QStringLiteral("mnuExit"))->trigger();

    QCOMPARE(shell.dialogs.messages(),
             (QStringList{QStringLiteral("Save Gage2.gag?"), QStringLiteral("Save Gage1.gag?")}));
    // The gage answered No is gone; Gage1's Cancel keeps the frame shown with one gage.
    QVERIFY(shell.window->isVisible());
    QCOMPARE(shell.window->gageWindowCount(), 1);
    QCOMPARE(shell.window->gageWindows().constFirst()->caption(), QStringLiteral("Gage1"));
    QVERIFY(shell.documentCommandsEnabled());
    // The settings were already written before the first question.
    QCOMPARE(shell.storeValue(QStringLiteral("SaveSettingsOnExit")), QStringLiteral("True"));

    // The next Exit goes through.
    shell.dialogs.messageAnswers = {UserDialogs::Answer::No};
    // The one remaining gage takes the single No.
    QVERIFY(shell.window->close());
    QCOMPARE(shell.window->gageWindowCount(), 0);
    // When the program exits, closing the last gage does not bring the about box back.
    QVERIFY(!shell.window->aboutBoxShown());
}

// "Save changes?" answered Yes, and then nothing written: the save dialog
// cancelled, or a file that cannot be written (tests run as root, so the
// folder is missing or is a file rather than read-only). The window stays
// with its gage unsaved; an Exit stops at that window and asks no other.
void TestMainWindow::unsavedYesKeepsTheGageWhenNothingIsWritten_data()
{
    QTest::addColumn<QString>("how");     // "close": the window; "exit": the program
    QTest::addColumn<QString>("target");  // the save dialog's answer, in the test's folder
    QTest::addColumn<bool>("failureShown");
    for (const char *how : {"close", "exit"}) {
        QTest::addRow("%s, save dialog cancelled", how) << how << QString() << false;
        // A path whose folder does not exist.
        QTest::addRow("%s, folder missing", how) << how << "no such folder/weir.gag" << true;
        // A plain file stands where the path's folder should be.
        QTest::addRow("%s, folder is a file", how) << how << "a file/weir.gag" << true;
    }
}

void TestMainWindow::unsavedYesKeepsTheGageWhenNothingIsWritten()
{
    QFETCH(QString, how);
    QFETCH(QString, target);
    QFETCH(bool, failureShown);
    Shell shell;
    // The file named "a file" makes the last row's path impossible to create.
    WriteTestFile(shell.path(QStringLiteral("a file")), "not a folder");
    shell.action(QStringLiteral("mnuNew"))->trigger();
    shell.action(QStringLiteral("mnuNew"))->trigger();
    // The second new gage, Gage2, is active and is the one asked about.
    GageWindow *second = shell.window->activeGageWindow();
    // The changed description must still be there afterwards.
    second->design().Description = QStringLiteral("work to keep");

    shell.dialogs.messageAnswers = {UserDialogs::Answer::Yes};
    shell.dialogs.fileAnswers = {target.isEmpty() ? QString() : shell.path(target)};
    // The close row uses File > Close; the exit row closes the whole program.
    if (how == QLatin1String("close"))
        shell.action(QStringLiteral("mnuClose"))->trigger();
    else
        QVERIFY(!shell.window->close());

    // When the write fails, the second message is the save failure.
    if (failureShown)
        QVERIFY(shell.dialogs.messages().value(1).startsWith(
            QStringLiteral("File cannot be saved due to the following error:")));
    // Only one save question is asked: an exit stops at Gage2 and never asks about Gage1.
    QCOMPARE(shell.dialogs.messages().size(), failureShown ? 2 : 1);
    QCOMPARE(shell.dialogs.messages().constFirst(), QStringLiteral("Save Gage2.gag?"));
    // The failure box was shown with no answer queued for it.
    QCOMPARE(shell.dialogs.unanswered, failureShown ? 1 : 0);  // the failure's OK
    QVERIFY(shell.window->isVisible());
    // Both gages remain, with Gage2 still active, unsaved, untitled and holding its text.
    QCOMPARE(shell.window->gageWindowCount(), 2);
    QCOMPARE(shell.window->activeGageWindow(), second);
    QCOMPARE(second->design().Description, QStringLiteral("work to keep"));
    QVERIFY(second->design().UnSavedGage);
    QVERIFY(second->design().UntitledGage);
    QCOMPARE(second->design().Filename, QStringLiteral("Gage2.gag"));
    QVERIFY(shell.documentCommandsEnabled());
    // No file was written under the gage's default name.
    QVERIFY(!QFile::exists(shell.path(QStringLiteral("Gage2.gag"))));

    // Asked again, No lets both go.
    shell.dialogs.messageAnswers = {UserDialogs::Answer::No, UserDialogs::Answer::No};
    // Two No answers let both gages close, and the exit completes.
    QVERIFY(shell.window->close());
    QCOMPARE(shell.window->gageWindowCount(), 0);
}

// A gage with a name of its own is saved without a dialog; when its folder
// has gone since it was opened, the failure is shown and the window stays.
void TestMainWindow::unsavedYesKeepsAGageWhoseFolderHasGone()
{
    Shell shell;
    QVERIFY(QDir(shell.dir.path()).mkdir(QStringLiteral("site")));
    // The copy is placed in a subfolder, so removing that folder leaves the gage with nowhere to
    // write.
    const QString path = shell.copyOf(QStringLiteral("small-metric.gag"), QStringLiteral("site/weir.gag"));
    QVERIFY(shell.window->openGageFile(path));
    GageWindow *gage = shell.window->activeGageWindow();
    gage->design().Description = QStringLiteral("work to keep");
    gage->design().UnSavedGage = true;
    // The folder is removed after the gage was opened from it.
    QVERIFY(QDir(shell.path(QStringLiteral("site"))).removeRecursively());

    shell.dialogs.messageAnswers = {UserDialogs::Answer::Yes};
    // Yes tries to write to the old path with no dialog, fails, and the exit is stopped.
    QVERIFY(!shell.window->close());
    // Two messages: the save question, then the failure.
    QCOMPARE(shell.dialogs.messages().size(), 2);
    QVERIFY(shell.dialogs.messages()[1].startsWith(QStringLiteral("File cannot be saved due to the following error:")));
    QVERIFY(shell.window->isVisible());
    QCOMPARE(shell.window->activeGageWindow(), gage);
    QCOMPARE(gage->design().Description, QStringLiteral("work to keep"));
    QVERIFY(gage->design().UnSavedGage);
    // The gage keeps its text, its unsaved mark and its file path.
    QCOMPARE(gage->design().Filename, path);
}

void TestMainWindow::closeBeforeStartupCompleteIsRefused()
{
    Shell shell;
    // Until start-up is marked complete, closing the window is refused.
    shell.window->setStartupComplete(false);
    QVERIFY(!shell.window->close());
    QVERIFY(shell.window->isVisible());
    // The refused close wrote no settings.
    QVERIFY(!QFile::exists(shell.settingsPath()));

    shell.window->setStartupComplete(true);
    // Once start-up is complete, the same close goes through.
    QVERIFY(shell.window->close());
}

void TestMainWindow::saveSettingsNowWritesEverything()
{
    Shell shell;
    // Unchecks Save Settings On Exit before the explicit save.
    shell.action(QStringLiteral("mnuSaveSettingsOnExit"))->trigger();
    AppSettings.TextSizeFactor = 91;
    // Save Settings Now writes the unchecked flag and the other settings, and asks nothing.
    shell.action(QStringLiteral("mnuSaveSettingsNow"))->trigger();
    QCOMPARE(shell.storeValue(QStringLiteral("SaveSettingsOnExit")), QStringLiteral("False"));
    QCOMPARE(shell.storeValue(QStringLiteral("DaduDizoTextSizeFactor")), QStringLiteral("91"));
    QVERIFY(shell.dialogs.asked.isEmpty());

    // A store that cannot be written is reported, not passed over.
    const QString blocked = shell.path(QStringLiteral("blocked"));
    // A file is placed where the new window's settings folder should be, so its store cannot be
    // written.
    WriteTestFile(blocked, "a file where the folder should be");
    // A second window is given a settings path inside that file. Its failure message appears in
    // the shell's dialogs record.
    MainWindow other(blocked + QStringLiteral("/DaduDizo.conf"));
    // saveSettings reports false when the store cannot be written.
    QVERIFY(!other.saveSettings(true));
    QCOMPARE(shell.dialogs.messages().size(), 1);
    QVERIFY(shell.dialogs.messages()[0].startsWith(
        QStringLiteral("The settings cannot be saved due to the following error:\r\n\r\n")));
}

// QTEST_MAIN supplies main, which creates the application and runs the test slots.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
