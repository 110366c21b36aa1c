/*
 * Builds the text of the unexpected-error box and runs its flow: OK carries on, and Cancel offers
 * a save and then asks the host to exit. The save and exit come through ShutdownHost, so these
 * functions hold no window state of their own.
 */
#include "widgets/shell/errorreport.h"

#include "core/makerinfo.h"
#include "core/startup.h"
#include "widgets/parts/userdialogs.h"

QString TrappedErrorMessage(const QString &procName, int errorNumber, const QString &errorText)
{
    const QChar lf = QLatin1Char('\n');
    return QStringLiteral("The following error was trapped by the ") + procName
           + QStringLiteral(" error handler:") + lf + lf + errorText
           + QStringLiteral(" -- Error Code ") + QString::number(errorNumber) + lf + lf
           + QStringLiteral("If you cannot resolve this problem, please contact ")
           + Maker::SupportEmail + lf + lf
           + QStringLiteral("Click 'OK' to attempt to continue, or 'Cancel' to save your work "
                            "and exit Rheomark.");
}

bool ReportTrappedError(QWidget *parent, ShutdownHost &host, const QString &procName,
                        int errorNumber, const QString &errorText)
{
    const UserDialogs::Answer answer
        = Dialogs().message(parent, VersionTitle(),
                            TrappedErrorMessage(procName, errorNumber, errorText),
                            UserDialogs::Buttons::OkCancel, UserDialogs::Icon::Information,
                            UserDialogs::Answer::Ok);
    // Any answer other than Cancel counts as carrying on. Ok is also the box's default answer.
    if (answer != UserDialogs::Answer::Cancel)
        return true;
    // The save is offered before the exit. False is returned even if a gage window then stops the
    // exit.
    OfferSaveBeforeExit(parent, host);
    host.exitProgram();
    return false;
}

void OfferSaveBeforeExit(QWidget *parent, ShutdownHost &host)
{
    const QString text
        = QStringLiteral("If you wish, you can save your work before Rheomark shuts down.  If you "
                         "choose to save this file, you will be given an opportunity to use a "
                         "different filename.\n\nDo you want to save your work?");
    const UserDialogs::Answer answer
        = Dialogs().message(parent, AppTitle, text, UserDialogs::Buttons::YesNo,
                            UserDialogs::Icon::None, UserDialogs::Answer::Yes);
    // No, or any answer other than Yes, goes on to the exit without saving.
    if (answer == UserDialogs::Answer::Yes)
        host.saveActiveGageAs();
}
