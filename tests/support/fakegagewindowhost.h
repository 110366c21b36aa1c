#pragma once

#include "widgets/gagewindow/gagewindowhost.h"

#include <QList>
#include <QString>

class GageWindow;

// The main window as a gage window sees it: records what it is asked, saves
// nothing (reporting success, or failure when told to) and keeps the folder the file dialogs start in.
class FakeGageWindowHost : public GageWindowHost
{
public:
    int windowCount = 1;
    QString folder;
    QList<GageWindow *> activations;
    QList<GageWindow *> saves;
    int lastClosings = 0;
    bool saveWorks = true;  // false: the save was cancelled or failed

    void gageWindowActivated(GageWindow *window) override { activations << window; }
    bool saveGageWindow(GageWindow *window) override
    {
        saves << window;
        return saveWorks;
    }
    void lastGageWindowClosing() override { ++lastClosings; }
    int gageWindowCount() const override { return windowCount; }
    QString lastDirectory() const override { return folder; }
    void setLastDirectory(const QString &f) override { folder = f; }
};
