/*
 * Checks what happens when the window opens a gage file that was cut short. Each case copies a
 * fixture into the shell's folder and scripts the single answer the dialog will give. It then
 * opens the copy and checks the question's text and buttons, and that the file on disk is byte for
 * byte unchanged. It also checks the window that results: its rating rows, its three unsaved
 * markers, its caption and its status line. Two further tests check that a rebuilt gage, once
 * saved, reopens without a question, and that opening several files at once questions only the
 * damaged one.
 */
#include "core/appsettings.h"
#include "support/mainwindowshell.h"
#include "testsupport.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/shell/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUndoStack>

// Opening a layout file cut short in the window: the user is told what is
// missing and chooses to rebuild its table, open it as it is, or leave it.

namespace {

using Answer = UserDialogs::Answer;
using Buttons = UserDialogs::Buttons;

// Gives an empty array when the file cannot be opened, so a missing copy still yields a value to
// compare rather than stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Shell : MainWindowShell
{
    // Writes a copy of the source, under the same file name, into the shell's folder and returns
    // the copy's path, so opening, rebuilding or saving never touches the fixture itself.
    QString copyOf(const QString &source)
    {
        const QString target = path(QFileInfo(source).fileName());
        WriteTestFile(target, readAll(source));
        return target;
    }
};

// Joins the RHEOMARK_TEST_DATA folder, fixed at build time, with a fixture's file name.
QString fixture(const char *name)
{
    return QStringLiteral(RHEOMARK_TEST_DATA "/") + QLatin1String(name);
}

} // namespace

// The two enums have to be registered as metatypes before QTest::addColumn and QFETCH can carry
// them in the data table.
Q_DECLARE_METATYPE(UserDialogs::Answer)
Q_DECLARE_METATYPE(UserDialogs::Buttons)

class TestDamagedFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    // One row per file and answer. The "said" column is the start of the question text. A rows
    // value of -1 means no window should open, and "note" is what the status line must end with.
    void openingADamagedFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("said");
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("rows");      // -1: nothing opens
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QString>("note");  // in the status line

        // The cut file keeps 23 of its 159 rows, reaching 2.4 cfs of a 16 cfs range. Dec is
        // applied to the number so the expected text follows the pinned locale.
        const QString cut = QStringLiteral("cut-in-rows.gag is damaged: it holds 23 of its 159 rows "
                                           "(to %1 cfs; its range goes to 16 cfs).").arg(Dec("2.4"));
        // Yes rebuilds the full 159-row table, which marks the gage unsaved and leaves no damage
        // note in the status line.
        QTest::newRow("cut in the rows, rebuilt") << fixture("cut-in-rows.gag") << cut << Buttons::RebuildOpenCancel
                                                  << Answer::Yes << 159 << true << QString();
        // No opens the file as it is: 23 rows, not marked unsaved, with the damage named in the
        // status line.
        QTest::newRow("cut in the rows, as it is") << fixture("cut-in-rows.gag") << cut << Buttons::RebuildOpenCancel
                                                   << Answer::No << 23 << false << "damaged: 23 of its 159 rows";
        QTest::newRow("cut in the rows, cancelled") << fixture("cut-in-rows.gag") << cut << Buttons::RebuildOpenCancel
                                                    << Answer::Cancel << -1 << false << QString();
        QTest::newRow("cut before the rows, rebuilt")
            << fixture("cut-before-rows.gag")
            << "cut-before-rows.gag is damaged: it ends before its rating table (its range goes to 16 cfs)."
            << Buttons::RebuildOpenCancel << Answer::Yes << 159 << true << QString();
        // When the file ends before its table, opening it as it is gives 0 rows and the note "no
        // rating table".
        QTest::newRow("cut before the rows, as it is")
            << fixture("cut-before-rows.gag")
            << "cut-before-rows.gag is damaged: it ends before its rating table (its range goes to 16 cfs)."
            << Buttons::RebuildOpenCancel << Answer::No << 0 << false << "damaged: no rating table";
        QTest::newRow("short of its range, rebuilt")
            << fixture("short-of-range.gag")
            << QStringLiteral("short-of-range.gag is damaged: its rating table ends at %1 cfs (its range goes to 16 cfs).").arg(Dec("2.4"))
            << Buttons::RebuildOpenCancel << Answer::Yes << 159 << true << QString();
        // A table read from a file has no equation to make it again.
        const QString table = QStringLiteral("cut-table.gag is damaged: it holds 2 of its 6 rows (to %1 L/s).").arg(Dec("1.2"));
        // For an imported table the question offers only Open and Cancel, so the answer is Ok and
        // the gage keeps the 2 rows it holds.
        QTest::newRow("imported table, as it is") << fixture("cut-table.gag") << table << Buttons::OpenCancel
                                                  << Answer::Ok << 2 << false << "damaged: 2 of its 6 rows";
        QTest::newRow("imported table, cancelled") << fixture("cut-table.gag") << table << Buttons::OpenCancel
                                                   << Answer::Cancel << -1 << false << QString();
    }
    void openingADamagedFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, said);
        QFETCH(Buttons, buttons);
        QFETCH(Answer, answer);
        QFETCH(int, rows);
        QFETCH(bool, unsaved);
        QFETCH(QString, note);

        Shell shell;
        const QString path = shell.copyOf(source);
        const QByteArray before = readAll(path);
        // Exactly one answer is queued, for the one question the open is expected to ask.
        shell.dialogs.messageAnswers = {answer};
        const bool opened = shell.window->openGageFile(path);

        // One question, and nothing more: a Cancel is the user's own.
        QCOMPARE(shell.dialogs.asked.size(), 1);
        const ScriptedDialogs::Question &question = shell.dialogs.asked.first();
        // The stated reason must be followed by a blank line; any further text after it is not
        // checked.
        QVERIFY2(question.text.startsWith(said + QStringLiteral("\n\n")), qPrintable(question.text));
        QCOMPARE(question.buttons, buttons);
        QCOMPARE(readAll(path), before);
        // A cancelled open leaves no window and does not add the file to the recent files list.
        if (rows < 0) {
            QVERIFY(!opened);
            QCOMPARE(shell.window->gageWindowCount(), 0);
            QVERIFY(!AppSettings.RecentFiles.contains(QFileInfo(path).absoluteFilePath()));
            return;
        }
        QVERIFY(opened);
        GageWindow *gage = shell.window->activeGageWindow();
        QVERIFY(gage);
        QCOMPARE(gage->design().rating.size(), rows);
        // An unsaved gage has to show it three ways at once: the design's flag, the window's
        // modified marker, and an undo stack that is not clean.
        QCOMPARE(gage->design().UnSavedGage, unsaved);
        QCOMPARE(gage->isWindowModified(), unsaved);
        QCOMPARE(gage->undoStack()->isClean(), !unsaved);
        // The caption is the file name without its extension, for example "cut-in-rows" for
        // cut-in-rows.gag.
        QCOMPARE(gage->caption(), QFileInfo(path).completeBaseName());
        const QString shown = shell.window->gageFileShown();
        // The status line starts with the path in native separators and ends with the note. " —
        // damaged" appears in it exactly when a note is expected.
        QVERIFY2(shown.startsWith(QDir::toNativeSeparators(path)), qPrintable(shown));
        QCOMPARE(shown.endsWith(note), true);
        QCOMPARE(shown.contains(QStringLiteral(" \u2014 damaged")), !note.isEmpty());
    }

    // A rebuilt gage is saved as a whole file, which opens without a question.
    void aRebuiltGageSavesWhole()
    {
        Shell shell;
        const QString path = shell.copyOf(fixture("cut-in-rows.gag"));
        // Yes rebuilds the table; after the save, a No is queued for any question that closing the
        // gage asks.
        shell.dialogs.messageAnswers = {Answer::Yes};
        QVERIFY(shell.window->openGageFile(path));
        QVERIFY(shell.window->DoMenuSave());
        shell.dialogs.messageAnswers = {Answer::No};
        shell.window->closeActiveGage();
        QCOMPARE(shell.window->gageWindowCount(), 0);

        // The question log is emptied so that the count below covers only the reopening.
        shell.dialogs.asked.clear();
        QVERIFY(shell.window->openGageFile(path));
        QCOMPARE(shell.dialogs.asked.size(), 0);
        // Reopening finds all 159 rows, so the saved file holds the rebuilt table.
        QCOMPARE(shell.window->activeGageWindow()->design().rating.size(), 159);
    }

    // Whole files open without a question; among several files, a damaged
    // one cancelled is not reported as a file that failed.
    void wholeFilesAreNotQuestioned()
    {
        Shell shell;
        const QString parshall = shell.copyOf(QStringLiteral(RHEOMARK_EXAMPLES "/parshall-1ft.gag"));
        const QString vnotch = shell.copyOf(QStringLiteral(RHEOMARK_EXAMPLES "/vnotch-90-metric.gag"));
        const QString cut = shell.copyOf(fixture("cut-in-rows.gag"));
        // The single Cancel answers the question about the damaged middle file.
        shell.dialogs.messageAnswers = {Answer::Cancel};
        // The damaged file sits between two whole example files; only those two open, and only one
        // question is asked.
        shell.window->openGageFiles({parshall, cut, vnotch});
        QCOMPARE(shell.window->gageWindowCount(), 2);
        QCOMPARE(shell.dialogs.asked.size(), 1);
        QVERIFY(shell.dialogs.asked.first().text.startsWith(QLatin1String("cut-in-rows.gag is damaged")));
        // Whole files open unchanged, so neither window is marked unsaved.
        for (GageWindow *gage : shell.window->gageWindows())
            QVERIFY(!gage->design().UnSavedGage);
    }
};

QTEST_MAIN(TestDamagedFile)
#include "tst_damagedfile.moc"
