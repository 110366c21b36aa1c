#pragma once

#include "core/appsettings.h"
#include "support/scripteddialogs.h"
#include "widgets/shell/mainwindow.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The main window of one test, with its own settings store in a temporary
// folder and the scripted answers, and start-up already complete.
struct MainWindowShell
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;

    MainWindowShell()
    {
        AppSettings = ApplicationSettings();
        window = std::make_unique<MainWindow>(settingsPath());
        window->setLastDirectory(dir.path() + QLatin1Char('/'));
        window->loadSettings();
        window->show();
        window->setStartupComplete(true);
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("DaduDizo.conf")); }

    QString path(const QString &name) const { return dir.filePath(name); }
};
