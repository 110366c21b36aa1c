/*
 * Drives a GageWindow through each change a user can make to a gage and checks its QUndoStack.
 * Each change must be one named step, undo and redo must restore both the saved bytes and the
 * controls, and the unsaved flag and window-modified mark must follow the stack's clean state.
 * init gives every test fresh scripted dialogs, a fake host pointed at a temporary folder, and a
 * printer. openedGage writes a gage into that folder and opens it, so the history starts clean;
 * other tests start a new gage or a whole main window instead. content drops the file name so
 * states compare by what a save would write.
 */
#include "core/gagfile.h"
#include "core/numberformat.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/parts/gagepreviewwidget.h"
#include "widgets/parts/numericfield.h"

#include "support/fakegagewindowhost.h"
#include "support/mainwindowshell.h"
#include "support/scripteddialogs.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "widgets/printing/programprinter.h"
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <memory>

// Undo and redo of every change to a gage, and the unsaved flag following the
// history: undone back to the saved state, the gage needs no saving.
class TestGageHistory : public QObject
{
    Q_OBJECT

private:
    // Answers the file dialogs; the load case queues the rating-table file in its fileAnswers.
    std::unique_ptr<ScriptedDialogs> scripted;
    // The host each GageWindow is built on; its folder is the temporary directory.
    std::unique_ptr<FakeGageWindowHost> host;
    std::unique_ptr<QTemporaryDir> dir;
    // Given to each window through setPrinter before the window is used.
    std::unique_ptr<ProgramPrinter> pdfPrinter;

    // Looks a control up by object name; qFatal stops the run if it is missing, so a renamed
    // control fails at once rather than on a null pointer.
    template <typename T>
    static T *child(const QWidget &window, const char *name)
    {
        T *found = window.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // A saved gage of 21 rows opened from its file, its plot tab showing.
    std::unique_ptr<GageWindow> openedGage()
    {
        // The fixture has 21 rating rows (0.00 to 0.20 by 0.01, against 0 to 10 by 0.5), Decimals
        // 1 and the description "Head ditch", which later tests expect to see restored.
        GageDesign source = NewGageDesign(1);
        source.Filename = dir->filePath(QStringLiteral("flume.gag"));
        source.Description = QStringLiteral("Head ditch");
        source.LF = 1;
        source.Hunits = QStringLiteral("m");
        source.TextSize = 1;
        source.Decimals = 1;
        source.LabeledTickInterval = 10;
        for (int i = 0; i < 21; ++i)
            source.rating.append({0.01f * i, 0.5f * i});
        // Saving and then opening the file gives a window whose history is clean and whose gage is
        // not flagged unsaved.
        if (!::SaveGAGFile(source))
            qFatal("cannot save the fixture");
        auto window = std::make_unique<GageWindow>(*host);
        window->setPrinter(pdfPrinter.get());
        if (!window->OpenGAGFile(source.Filename))
            qFatal("cannot open the fixture");
        window->FillForm();
        window->activated();
        // Index 1 is the plot tab; the load case switches back to index 0 to reach the load
        // button.
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
        return window;
    }

    static void commit(const GageWindow &window, const char *field, const QString &text)
    {
        // Sets the text and then commits it, the two steps a user's edit goes through.
        auto *f = child<NumericField>(window, field);
        f->setText(text);
        f->commit();
    }

    // What a saved file would hold, the file's own name aside.
    static QByteArray content(const GageWindow &window)
    {
        GageDesign gage = window.design();
        // Clearing Filename keeps the path out of the bytes, so only the gage's own content is
        // compared.
        gage.Filename.clear();
        return LayoutFileBytes(gage);
    }

private slots:
    void initTestCase() { PinTestLocale(); }

    void init()
    {
        scripted = std::make_unique<ScriptedDialogs>();
        host = std::make_unique<FakeGageWindowHost>();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        host->folder = dir->path();
        pdfPrinter = std::make_unique<ProgramPrinter>();
    }

    void cleanup()
    {
        // Runs the deleteLater deletions still queued, then releases the printer, folder, host and
        // dialogs in the reverse of their creation order.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pdfPrinter.reset();
        dir.reset();
        host.reset();
        scripted.reset();
    }

    void everyChangeUndoes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("step");  // the undo step's name
        QTest::newRow("decimals") << "decimals" << "Decimals";
        QTest::newRow("text size") << "text size" << "Text Size";
        QTest::newRow("label interval") << "interval" << "Labeled Tick Interval";
        QTest::newRow("first labelled tick") << "first label" << "First Labeled Tick";
        // A slope factor puts the gage on the slope: one step for both.
        QTest::newRow("slope factor") << "slope" << "Mounting";
        // Moves from the slope back to vertical; this case first saves on the slope.
        QTest::newRow("vertical") << "vertical" << "Mounting";
        QTest::newRow("description") << "description" << "Description";
        QTest::newRow("rating table loaded") << "load" << "Load Rating Table";
        QTest::newRow("machine-readable") << "markers" << "Machine-Readable";
    }

    // Each kind of change is one step: undone, the gage is as saved to the
    // last byte and needs no saving; redone, it is changed and unsaved again.
    void everyChangeUndoes()
    {
        QFETCH(QString, change);
        QFETCH(QString, step);
        auto window = openedGage();
        QUndoStack *history = window->undoStack();
        QByteArray saved = content(*window);
        QVERIFY(history->isClean());
        QVERIFY(!history->canUndo());
        QVERIFY(!window->design().UnSavedGage);

        if (change == QLatin1String("decimals")) {
            commit(*window, "DecimalsTxt", QStringLiteral("3"));
        } else if (change == QLatin1String("text size")) {
            commit(*window, "LabelSizeTxt", Dec("1.5"));
        } else if (change == QLatin1String("interval")) {
            auto *list = child<QComboBox>(*window, "TickIntervalList");
            // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so
            // the signal is emitted by hand.
            list->setCurrentIndex(1);
            emit list->activated(1);
        } else if (change == QLatin1String("first label")) {
            child<QToolButton>(*window, "FirstLabelSpinUp")->click();
        } else if (change == QLatin1String("slope")) {
            commit(*window, "GageZTxt", QStringLiteral("2"));
        } else if (change == QLatin1String("vertical")) {
            commit(*window, "GageZTxt", QStringLiteral("2"));
            // Saving here makes the slope state the clean one, so undoing the move to vertical
            // returns to a saved gage while the slope step can still be undone.
            QVERIFY(window->SaveGAGFile());  // saved on the slope
            saved = content(*window);
            child<QRadioButton>(*window, "SlopeOption0")->click();
        } else if (change == QLatin1String("description")) {
            QTest::keyClicks(child<QLineEdit>(*window, "GageDescriptionText"), QStringLiteral(" north"));
        } else if (change == QLatin1String("load")) {
            child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(0);
            // The scripted dialog returns this file's path; a header row naming the units precedes
            // three data rows, so the table holds 3 rows.
            scripted->fileAnswers << WriteTestFile(dir->filePath(QStringLiteral("t.txt")),
                                                   "ft\tcfs\r\n0.1\t1\r\n0.2\t2\r\n0.3\t4\r\n");
            child<QPushButton>(*window, "LoadTextFileButton")->click();
            QCOMPARE(window->design().rating.size(), 3);
        } else if (change == QLatin1String("markers")) {
            child<QCheckBox>(*window, "MachineReadableCheck")->click();
            QVERIFY(window->design().MachineReadable);
            // The preview shows the markers at once.
            QVERIFY(window->findChild<GagePreviewWidget *>()->plan().marked);
        }
        const QByteArray changed = content(*window);
        QVERIFY(changed != saved);
        QVERIFY(window->design().UnSavedGage);
        QVERIFY(window->isWindowModified());  // the title shows the mark
        QVERIFY(history->canUndo());
        QCOMPARE(history->undoText(), step);

        history->undo();
        QCOMPARE(content(*window), saved);
        // Only the vertical case has a step before the one undone: the slope change made before
        // its save.
        QCOMPARE(history->canUndo(), change == QLatin1String("vertical"));
        QVERIFY(history->isClean());
        QVERIFY(!window->design().UnSavedGage);
        QVERIFY(!window->isWindowModified());
        // The controls show the gage as it is again.
        QCOMPARE(child<NumericField>(*window, "DecimalsTxt")->text(), QString::number(window->design().Decimals));
        QCOMPARE(child<NumericField>(*window, "LabelSizeTxt")->text(), FieldText(window->design().TextSize));
        QCOMPARE(child<NumericField>(*window, "GageZTxt")->text(), FieldText(window->design().Z));
        QCOMPARE(child<QLineEdit>(*window, "GageDescriptionText")->text(), window->design().Description);
        QCOMPARE(child<QCheckBox>(*window, "MachineReadableCheck")->isChecked(), window->design().MachineReadable);

        // Redo must bring back the changed bytes exactly, and the controls must show them.
        history->redo();
        QCOMPARE(content(*window), changed);
        QVERIFY(window->design().UnSavedGage);
        QCOMPARE(child<NumericField>(*window, "DecimalsTxt")->text(), QString::number(window->design().Decimals));
        QCOMPARE(child<QLineEdit>(*window, "GageDescriptionText")->text(), window->design().Description);
        QCOMPARE(child<QCheckBox>(*window, "MachineReadableCheck")->isChecked(), window->design().MachineReadable);
    }

    // Typing a description is one step, not one per letter; a change between
    // two bouts of typing keeps them apart.
    void typingIsOneStep()
    {
        auto window = openedGage();
        QUndoStack *history = window->undoStack();
        auto *description = child<QLineEdit>(*window, "GageDescriptionText");
        QTest::keyClicks(description, QStringLiteral(" north"));
        // Six keystrokes make one step.
        QCOMPARE(history->count(), 1);
        // The decimals commit is the second step, so the next bout of typing cannot merge with the
        // first and becomes a third.
        commit(*window, "DecimalsTxt", QStringLiteral("2"));
        QTest::keyClicks(description, QStringLiteral(" gate"));
        QCOMPARE(history->count(), 3);
        // One undo removes only " gate"; the next two take back the decimals and then " north".
        history->undo();
        QCOMPARE(window->design().Description, QStringLiteral("Head ditch north"));
        QCOMPARE(window->design().Decimals, qint16(2));
        history->undo();
        history->undo();
        QCOMPARE(window->design().Description, QStringLiteral("Head ditch"));
        QCOMPARE(window->design().Decimals, qint16(1));
    }

    // A save makes the state reached the clean one: undoing past it leaves a
    // gage that needs saving, redoing back to it one that does not.
    void saveMovesTheCleanState()
    {
        auto window = openedGage();
        QUndoStack *history = window->undoStack();
        commit(*window, "DecimalsTxt", QStringLiteral("3"));
        // The save makes the state after the decimals step the clean one.
        QVERIFY(window->SaveGAGFile());
        QVERIFY(!window->design().UnSavedGage);
        history->undo();
        QVERIFY(window->design().UnSavedGage);
        QCOMPARE(window->design().Decimals, qint16(1));
        history->redo();
        QVERIFY(!window->design().UnSavedGage);
        QCOMPARE(window->design().Decimals, qint16(3));
    }

    // A new gage needs saving whatever is undone; a change nobody made (a
    // redraw, a tab change, a commit of the value shown) is no step.
    void newGageAndNonChanges()
    {
        auto window = std::make_unique<GageWindow>(*host);
        window->setPrinter(pdfPrinter.get());
        // A new gage has no file, so there is no clean state for undo to return to.
        window->startNewGage(1);
        QUndoStack *history = window->undoStack();
        QVERIFY(window->design().UnSavedGage);
        QVERIFY(!history->isClean());
        QVERIFY(!history->canUndo());

        // Edits made directly on the design bypass the history; FillForm then shows them in the
        // controls.
        window->design().LF = 1;
        for (int i = 0; i < 21; ++i)
            window->design().rating.append({0.01f * i, 0.5f * i});
        window->FillForm();
        window->activated();
        // Switching tabs and committing the value already shown must add no step, as the count of
        // 0 confirms.
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(0);
        commit(*window, "DecimalsTxt", QString::number(window->design().Decimals));
        QCOMPARE(history->count(), 0);

        commit(*window, "DecimalsTxt", QStringLiteral("4"));
        // Undone back to an empty history, a gage never saved still needs saving.
        history->undo();
        QVERIFY(window->design().UnSavedGage);
    }

    // The Edit menu's Undo and Redo act on the active gage window.
    void editMenuFollowsTheActiveWindow()
    {
        MainWindowShell shell;
        auto *undo = shell.window->findChild<QAction *>(QStringLiteral("mnuUndo"));
        auto *redo = shell.window->findChild<QAction *>(QStringLiteral("mnuRedo"));
        QVERIFY(undo && redo);
        QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
        // Redo's first shortcut must be Ctrl+Shift+Z.
        QCOMPARE(redo->shortcuts().value(0), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        // With no gage window open, Undo is off.
        QVERIFY(!undo->isEnabled());

        auto *newGage = shell.window->findChild<QAction *>(QStringLiteral("mnuNew"));
        newGage->trigger();
        newGage->trigger();
        // Two New commands give two sub-windows in the work area, listed in creation order.
        const QList<QMdiSubWindow *> subs = shell.window->workArea()->subWindowList();
        QCOMPARE(subs.size(), 2);
        auto *first = qobject_cast<GageWindow *>(subs[0]->widget());
        auto *second = qobject_cast<GageWindow *>(subs[1]->widget());
        // Both new gages start with the same description, so this one value serves for both
        // windows.
        const QString untouched = first->design().Description;
        shell.window->workArea()->setActiveSubWindow(subs[0]);
        QTest::keyClicks(child<QLineEdit>(*first, "GageDescriptionText"), QStringLiteral("first"));
        QVERIFY(undo->isEnabled());
        shell.window->workArea()->setActiveSubWindow(subs[1]);
        // The second window's history is empty, so activating it turns Undo off: the actions
        // follow the active sub-window.
        QVERIFY(!undo->isEnabled());
        shell.window->workArea()->setActiveSubWindow(subs[0]);
        // With the first window active again, Undo acts on its stack only, as the unchanged second
        // description shows.
        undo->trigger();
        QCOMPARE(first->design().Description, untouched);
        QVERIFY(redo->isEnabled());
        redo->trigger();
        QCOMPARE(first->design().Description, untouched + QStringLiteral("first"));
        QCOMPARE(second->design().Description, untouched);
        // Both windows are marked as saved before the shell is destroyed.
        for (QMdiSubWindow *sub : subs)
            qobject_cast<GageWindow *>(sub->widget())->design().UnSavedGage = false;
    }
};

QTEST_MAIN(TestGageHistory)
#include "tst_gagehistory.moc"
