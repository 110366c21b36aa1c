#pragma once

#include "widgets/gagewindow/gagewindowhost.h"

// The main window as a gage window sees it, doing nothing.
class QuietHost : public GageWindowHost
{
public:
    void gageWindowActivated(GageWindow *) override {}
    bool saveGageWindow(GageWindow *) override { return true; }
    void lastGageWindowClosing() override {}
    int gageWindowCount() const override { return 1; }
    QString lastDirectory() const override { return {}; }
    void setLastDirectory(const QString &) override {}
};
