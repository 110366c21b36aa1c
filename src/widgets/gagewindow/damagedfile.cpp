/*
 * Builds a message from what the layout file lacks and turns the user's answer into a
 * DamagedFileChoice. The buttons offered depend on whether the table can be rebuilt: with
 * rebuilding, Rebuild is the default; without it, only Open and Cancel are offered, and Cancel is
 * the default.
 */
#include "widgets/gagewindow/damagedfile.h"

#include "core/layoutdamage.h"
#include "widgets/parts/userdialogs.h"

#include <QFileInfo>

DamagedFileChoice AskAboutDamagedFile(QWidget *parent, const QString &filespec, const LayoutDamage &damage)
{
    // The message names the file by its name alone, without its folder.
    const QString said = LayoutDamageMessage(QFileInfo(filespec).fileName(), damage);
    if (!damage.rebuildable) {
        const UserDialogs::Answer answer = Dialogs().message(
            parent, AppTitle,
            said + QStringLiteral("\n\nOpen As It Is shows the rows it holds; the gage is drawn and "
                                  "printed from those alone."),
            UserDialogs::Buttons::OpenCancel, UserDialogs::Icon::Warning, UserDialogs::Answer::Cancel);
        // Only Ok opens the file; any other answer cancels.
        return answer == UserDialogs::Answer::Ok ? DamagedFileChoice::OpenAsItIs : DamagedFileChoice::Cancel;
    }
    // Rebuild comes first: the equation in the header makes the whole table,
    // and nothing on disk changes until the gage is saved.
    const UserDialogs::Answer answer = Dialogs().message(
        parent, AppTitle,
        said + QStringLiteral("\n\nRebuild makes its rating table again from its equation; the file "
                              "changes only when you save the gage. Open As It Is shows the rows it "
                              "holds."),
        UserDialogs::Buttons::RebuildOpenCancel, UserDialogs::Icon::Warning, UserDialogs::Answer::Yes);
    switch (answer) {
    case UserDialogs::Answer::Yes: return DamagedFileChoice::Rebuild;
    case UserDialogs::Answer::No: return DamagedFileChoice::OpenAsItIs;
    // Every answer other than Yes or No cancels, so an unexpected answer never opens the file.
    default: return DamagedFileChoice::Cancel;
    }
}
