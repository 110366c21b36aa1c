#pragma once

#include "core/gagedesign.h"
#include "core/status.h"

#include <QWidget>

class GageWindowHost;
class ProgramPrinter;
class QUndoStack;

// What opening a layout file that is refused says: the file, then why.
QString OpenFailureMessage(const QString &filespec, const QString &reason);

// One open gage: the document window with its two tabs, "&Rating Table" and
// "Wall &Gage Plot". It owns the gage's design and rating table; the main
// window reaches it only through the members below.
class GageWindow : public QWidget
{
    Q_OBJECT

public:
    // Runs the window's load: the defaults of a freshly created window.
    explicit GageWindow(GageWindowHost &host, QWidget *parent = nullptr);
    ~GageWindow() override;

    GageDesign &design();
    const GageDesign &design() const;

    // What New does after creating the window: gage number n with the defaults
    // of a new gage, FillForm, untitled and unsaved. Showing the window is the
    // caller's part.
    void startNewGage(int n);

    // Reads a layout file into this freshly created, still hidden window; on
    // success the caption is filespec until FillForm. A file the reader refuses
    // (head units not recognised, a read error) has already been reported to
    // the user through Dialogs() when this returns: the caller shows nothing
    // more and does not show the window. With quiet set the refusal is only
    // returned, for a caller that names many files in one message. A damaged
    // file (cut short of its rows) is asked about: rebuilt from its equation,
    // the gage opens unsaved; opened as it is, damageNote() says so; cancelled,
    // the result is a failure without a message, and nothing is to be shown.
    Status OpenGAGFile(const QString &filespec, bool quiet = false);

    // "damaged: 23 of its 159 rows" while the gage holds the rows of a damaged
    // file opened as it is; empty otherwise.
    QString damageNote() const;

    // Writes the gage to its Filename; on success it is titled and saved. A
    // failure is not shown here: the caller reports it ("File cannot be saved
    // due to the following error:").
    Status SaveGAGFile();

    // Brings every control up to date with the design.
    void FillForm();

    // The gage's changes, for the Edit menu's Undo and Redo; clean when the
    // gage is as saved.
    QUndoStack *undoStack() const;

    // Brings the visible tab up to date.
    void SSTab1_Click(int previousTab);
    int currentTab() const;

    // What the window does each time it becomes the active child window: the
    // host's gageWindowActivated, then the window's own bookkeeping. The main
    // window calls it when the window's sub-window becomes active.
    void activated();

    QString caption() const;

    // File > Print: what the current tab shows, the rating table report or
    // the wall gage, as the Print button below the tabs prints it.
    void print();
    // File > Print Rating Table: the report, whichever tab shows.
    void printRatingTable();
    // The whole gage on a single PDF or SVG page of its own length, without
    // frames or marks, to a file the user names.
    void printOnePiece();

    // The printer the window prints on and fits its preview to: the main
    // window's, unless one is set here (nullptr goes back to it). A window
    // outside the main window has a PDF printer of its own.
    void setPrinter(ProgramPrinter *printer);
    ProgramPrinter &printer();
    // The printer or its page changed: the preview is laid out again.
    void printerChanged();

    // Shows the window in front of the other gage windows, active.
    void bringToFront();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool rebuildDamagedTable(const QString &filespec);

    class Private;
    Private *d;
};
