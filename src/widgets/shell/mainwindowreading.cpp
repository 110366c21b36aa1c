/*
 * Opens a photo-reading window for the gage in the active window. Three checks come first, in this
 * order: a gage window is active, its design is marked machine-readable, and its markers can be
 * laid out at its slope. The first check that fails shows its reason and stops.
 */
#include "widgets/shell/mainwindow.h"

#include "widgets/gagewindow/gagewindow.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/reading/photoreadingwindow.h"

#include "core/gagemarkers.h"
#include "reading/photoreading.h"

// File > Read Gage Photos reads photos against the gage of the active window,
// as that gage stands now: only a machine-readable one carries the markers.
void MainWindow::readGagePhotos()
{
    GageWindow *gage = activeGageWindow();
    if (!gage) {
        Dialogs().message(this, AppTitle,
                          QStringLiteral("Open a machine-readable gage first: the photos are read against "
                                         "the gage they show."),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Information);
        return;
    }
    if (!gage->design().MachineReadable) {
        Dialogs().message(this, AppTitle,
                          QStringLiteral("%1 is not machine-readable: turn on Machine-readable, print it and "
                                         "photograph that print.").arg(gage->caption()),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Information);
        return;
    }
    // The layout is built here just to learn whether it fails. On failure its own status message
    // is shown, so the user reads the cause the layout found rather than a fixed text.
    if (const GageMarkerLayout layout = LayOutGageMarkers(gage->design(), GageSlopeOf(gage->design()));
        !layout.status) {
        Dialogs().message(this, AppTitle, layout.status.message, UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        return;
    }
    PhotoReadingWindow *window = new PhotoReadingWindow(gage->design(), gage->caption(), this);
    // The pointer is local and the window deletes itself on closing, so nothing here tracks or
    // frees it later.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // Photos are asked for once the window is on screen, so the file dialog has the new window to
    // sit over.
    window->addPhotos();
}
