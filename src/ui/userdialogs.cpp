/*
 * Dialogs gives the UserDialogs set by SetDialogs, or a shared QtUserDialogs while none is set.
 */
#include "ui/userdialogs.h"

#include "ui/qtuserdialogs.h"

namespace {

UserDialogs *g_installed = nullptr;

} // namespace

UserDialogs &Dialogs()
{
    static QtUserDialogs qtDialogs;
    return g_installed ? *g_installed : qtDialogs;
}

void SetDialogs(UserDialogs *dialogs)
{
    g_installed = dialogs;
}
