#pragma once

#include <QString>

class QWidget;

// What the trapped-error flow needs of the main window.
class ShutdownHost
{
public:
    virtual ~ShutdownHost() = default;

    // File > Save As on the active gage window; it reports its own cancel and
    // errors. Does nothing when no gage window is open.
    virtual void saveActiveGageAs() = 0;

    // Closes the main window: the Exit path, in which the settings are written
    // and every gage window may ask about its changes or stop the exit.
    virtual void exitProgram() = 0;
};

// The text of the trapped-error box, lines ended by a bare LF.
QString TrappedErrorMessage(const QString &procName, int errorNumber, const QString &errorText);

// For errors nobody expected. A handler that catches one passes its own name
// and the error:
//
//     try { ... } catch (const std::exception &e) {
//         ReportTrappedError(this, *this, "mnuHelpAbout_Click", 0, QString::fromLocal8Bit(e.what()));
//     }
//
// The box (OK / Cancel, titled VersionTitle) lets the user carry on (OK: returns
// true and nothing else happens) or leave: OfferSaveBeforeExit, then
// host.exitProgram(), and false is returned. Every box goes through Dialogs().
bool ReportTrappedError(QWidget *parent, ShutdownHost &host, const QString &procName,
                        int errorNumber, const QString &errorText);

// Asks whether to save the work before the program shuts down; Yes runs
// host.saveActiveGageAs(). The shutdown goes on whatever that does.
void OfferSaveBeforeExit(QWidget *parent, ShutdownHost &host);
