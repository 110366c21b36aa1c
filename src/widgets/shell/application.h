#pragma once

#include "core/startup.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MainWindow;

// The run-time library the program checks before anything else, where it is
// looked for and how its version is read. The platform's values come from
// PlatformLibraryCheck(); tests give their own folders and version reader.
struct LibraryCheck
{
    QString name;              // bare file name, e.g. libQt6Core.so.6
    FileVersion minimum{};
    QString programFolder;     // the executable's folder, as the platform gives it
    QString systemDirectory;   // ends in "/"
    QString windowsDirectory;  // ends in "/"
    // The version of the file at path; nothing when it carries none.
    std::function<std::optional<FileVersion>(const QString &path)> readVersion;
};

// The Qt Core library this program runs on: looked for beside the executable,
// then in the folder the dynamic linker loaded it from, then in Qt's library
// folder; its version taken from the versioned file name behind the link.
LibraryCheck PlatformLibraryCheck();

// The version in a library's file name ("libQt6Core.so.6.4.2" gives 6, 4, 2,
// 0), following symbolic links; for the copy this process runs on, the running
// version when the name carries none.
std::optional<FileVersion> ReadLibraryVersion(const QString &path);

// Ends in "/" (a root that already does gets no second one).
QString WithTrailingSlash(const QString &folder);

// Looks for the library in the three folders in turn and compares the first
// copy found with the minimum. A failure shows its message ("Rheomark error",
// critical icon) and gives false: the program must end.
bool CheckRequiredLibraries(const LibraryCheck &check);

// The process command line as one text, rebuilt from the arguments that the
// system has already split: an argument holding a blank or TAB, or an empty
// one, is put in double quotes. No arguments give an exactly empty text.
QString CommandLineFromArguments(const QStringList &arguments);

// The layout files the command line opens, made absolute against the current
// folder (as a running program that is handed them needs them).
QStringList AbsoluteStartupFiles(const QString &commandLine);

// A path that names a folder or a file that cannot be read, with the reason;
// empty when the file can be read.
QString UnreadablePathReason(const QString &path);

struct StartupOptions
{
    QString commandLine;     // the process command line, without the program
    QString settingsPath;    // the settings store
    QString currentFolder;   // where the file dialogs start
    LibraryCheck libraries;
    bool showMaximized = true;
};

// The program's start: library check, unit tables, main window, settings,
// recent files, the about box when the command line is empty, the layout file
// it names, and finally the main window allowed to close. Nothing when the
// library check failed and the program must end.
std::unique_ptr<MainWindow> StartRheomark(const StartupOptions &options);

// Start-up with the process's own values, then the event loop. Returns the
// program's exit status.
int RunRheomark();
