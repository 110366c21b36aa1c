/*
 * Picks the dialogs in use, a static Qt set unless SetDialogs has installed another one, and
 * completes names from save dialogs with the filter's first extension, asking before a completed
 * name that already exists is replaced.
 */
#include "widgets/parts/userdialogs.h"

#include "widgets/parts/qtuserdialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

UserDialogs *g_installed = nullptr;

} // namespace

UserDialogs &Dialogs()
{
    // Built on the first call and kept until the program ends; an installed set is not owned here.
    static QtUserDialogs qtDialogs;
    return g_installed ? *g_installed : qtDialogs;
}

void SetDialogs(UserDialogs *dialogs)
{
    g_installed = dialogs;
}

QString FirstFilterExtension(const QString &filter)
{
    // Needs "(", optional blanks, "*" and a dot, and captures the dot and the characters up to a
    // blank, ";", ")", "*" or "?". Only the first match counts, and "All Files (*)" gives nothing
    // because it has no dot.
    static const QRegularExpression pattern(QStringLiteral("\\(\\s*\\*(\\.[^\\s;)*?]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString AskSaveFileName(QWidget *parent, const QString &title, const QString &folder,
                        const QString &fileName, const QString &filter, bool confirmOverwrite)
{
    const QString chosen = Dialogs().saveFile(parent, title, folder, fileName, filter, confirmOverwrite);
    const QString extension = FirstFilterExtension(filter);
    // A dot anywhere in the file name counts as an extension, so "weir.v2" is returned as typed.
    if (chosen.isEmpty() || extension.isEmpty() || QFileInfo(chosen).fileName().contains(QLatin1Char('.')))
        return chosen;
    const QString completed = chosen + extension;
    // The check is made on the completed name, which is not the name the dialog was given.
    if (confirmOverwrite && QFileInfo::exists(completed)) {
        const UserDialogs::Answer answer = Dialogs().message(
            parent, title,
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(completed)),
            UserDialogs::Buttons::YesNo, UserDialogs::Icon::Warning, UserDialogs::Answer::No);
        if (answer != UserDialogs::Answer::Yes)
            return QString();
    }
    return completed;
}
