#pragma once

#include <QString>

class GageWindow;

// What a gage window needs of the main window that holds it.
class GageWindowHost
{
public:
    virtual ~GageWindowHost() = default;

    // The window became the active one: it is now ActiveGageWindow, the main
    // caption names it and the document commands are enabled.
    virtual void gageWindowActivated(GageWindow *window) = 0;

    // File > Save for this window (through Save As when it is untitled). False
    // when nothing was written (the file dialog cancelled, or the write failed
    // and the failure was shown): the close request then stays open.
    virtual bool saveGageWindow(GageWindow *window) = 0;

    // The last gage window is closing: document commands off, caption
    // "Rheomark", the about box shown.
    virtual void lastGageWindowClosing() = 0;

    // Gage windows loaded now, the asking one included.
    virtual int gageWindowCount() const = 0;

    // The folder where file dialogs start.
    virtual QString lastDirectory() const = 0;
    virtual void setLastDirectory(const QString &folder) = 0;
};
