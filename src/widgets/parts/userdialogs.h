#pragma once

#include "core/flumedimensions.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>

class QWidget;

// A standard structure picked from the catalogue, and the units to rate it in.
struct StructureChoice
{
    QString id;                         // empty: none chosen yet
    std::optional<double> crestLength;  // in headUnit, where the structure needs one
    qint16 headUnit = 0;
    qint16 flowUnit = 3;
};

// A flume or weir rated from its dimensions, shown in a gage's units.
struct FlumeChoice
{
    std::optional<FlumeDimensions> dimensions;  // none: a new one
    qint16 headUnit = 0;
    qint16 flowUnit = 3;
};

// The title of the program's own message boxes.
inline const QString AppTitle = QStringLiteral("Rheomark");

// Every message box, input box and file dialog of the program goes through
// this one interface: the program installs the Qt dialogs, tests a scripted
// stand-in that records each question and gives the answer the test chose.
class UserDialogs
{
public:
    // PrintAnywayCancel: "Print anyway" answers Ok, "Cancel" Cancel.
    // RebuildOpenCancel: "Rebuild" answers Yes, "Open As It Is" No, "Cancel"
    // Cancel; OpenCancel: "Open As It Is" answers Ok, "Cancel" Cancel.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, PrintAnywayCancel, RebuildOpenCancel, OpenCancel };
    enum class Icon { None, Information, Question, Warning, Critical };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~UserDialogs() = default;

    // A modal message box; defaultAnswer is the button that Enter presses.
    virtual Answer message(QWidget *parent, const QString &title, const QString &text,
                           Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                           Answer defaultAnswer = Answer::Ok) = 0;

    // A one-line input box; nothing when it is cancelled.
    virtual std::optional<QString> input(QWidget *parent, const QString &title,
                                         const QString &prompt, const QString &defaultText) = 0;

    // A font dialog that chooses a family among allowed (fixed-pitch ones only
    // when asked), current preselected; nothing when it is cancelled.
    virtual std::optional<QString> fontFamily(QWidget *parent, const QString &title,
                                              const QString &current, bool fixedPitchOnly,
                                              const QStringList &allowed) = 0;

    // File dialogs. filter is in Qt's form ("Gage Files (*.gag);;All Files (*)").
    // An empty path means the dialog was cancelled.
    virtual QString openFile(QWidget *parent, const QString &title, const QString &folder,
                             const QString &fileName, const QString &filter) = 0;
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &folder,
                             const QString &fileName, const QString &filter,
                             bool confirmOverwrite) = 0;
    // An open dialog that picks several files at once; empty when cancelled.
    virtual QStringList openFiles(QWidget *parent, const QString &title, const QString &folder,
                                  const QString &filter) = 0;

    // A choice of one printer among printers, current preselected; nothing
    // when it is cancelled.
    virtual std::optional<QString> choosePrinter(QWidget *parent, const QStringList &printers,
                                                 const QString &current) = 0;

    // A progress box for long work, shown only once the work takes a while:
    // step tells it how far the work has come and answers false once the
    // user has cancelled. The box goes when the object does.
    class Progress
    {
    public:
        virtual ~Progress() = default;
        // total 0: work of unknown length (a wait on the print service).
        virtual bool step(int done, int total) = 0;
        // What the box says the work is doing now.
        virtual void setLabel(const QString &) {}
    };
    virtual std::unique_ptr<Progress> progress(QWidget *parent, const QString &title, const QString &label) = 0;
    // The standard structure chooser, opened on current; nothing when it is
    // cancelled.
    virtual std::optional<StructureChoice> standardStructure(QWidget *parent,
                                                             const StructureChoice &current) = 0;
    // The flume dialog, opened on current; the dimensions chosen, nothing when
    // it is cancelled.
    virtual std::optional<FlumeDimensions> flumeDimensions(QWidget *parent, const FlumeChoice &current) = 0;
};

// The extension of the first pattern of a filter, with its dot: ".gag" for
// "Gage Files (*.gag);;All Files (*)"; empty when it offers none.
QString FirstFilterExtension(const QString &filter);

// A save dialog through Dialogs() whose answer gets the filter's first
// extension when the user typed a name without one ("weir" becomes
// "weir.gag"), so that the file shows under the filter it was saved with.
// When the completed name is taken and confirmOverwrite is set, the user is
// asked before it is replaced; No counts as a cancelled dialog (empty path).
QString AskSaveFileName(QWidget *parent, const QString &title, const QString &folder,
                        const QString &fileName, const QString &filter, bool confirmOverwrite);

// The dialogs in use: the Qt ones unless a test has installed its own.
UserDialogs &Dialogs();

// Installs dialogs (not owned) for the rest of the run, or the Qt ones again
// with nullptr.
void SetDialogs(UserDialogs *dialogs);
