#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

// "Rheomark - Version " + version + " " + suffix
QString MakeVersionTitle(const QString &version, const QString &suffix);

// "Rheomark - Version 1.0 ": the first line of every layout file and report.
QString VersionTitle();
// The version alone, "Version 1.0", where the program's name stands beside it.
QString VersionCaption();
QString VersionDate();

// Splits a command line as start-up reads it and joins the first `maximum`
// arguments with single blanks into the one path the program opens; quotes are
// removed and blanks inside quotes kept.
QString ParseCommandLine(const QString &commandLine, int maximum = 30);

// The arguments of a command line as start-up reads it: quotes removed,
// blanks inside quotes kept, at most `maximum` of them.
QStringList SplitCommandLine(const QString &commandLine, int maximum = 30);

// The layout file named on the command line, or empty when it names none.
QString FindStartupFile(const QString &commandLine);

// True for a path ending in ".gag" in any letter case.
bool IsGagePath(const QString &path);

// The layout files a command line opens: the one path of FindStartupFile, or,
// when the command line holds several arguments that each end in ".gag" and
// their joined text names no file, each argument as a file of its own.
QStringList StartupFiles(const QString &commandLine);

// A four-part file version: major, minor, third, fourth.
using FileVersion = std::array<quint16, 4>;

// How a version is shown in messages: 4, 0, 29, 24 as "4.00.2924".
QString FileVersionDisplay(const FileVersion &version);

// True when the file's version is at least the minimum; otherwise message is set
// to the out-of-date text for path.
bool CompareFileVersion(const QString &path, const FileVersion &file,
                        const FileVersion &minimum, QString *message);

QString MissingLibraryMessage(const QString &name, const QString &programFolder,
                              const QString &systemDirectory,
                              const QString &windowsDirectory);
QString NoVersionInformationMessage(const QString &path, const FileVersion &minimum);
QString OutOfDateMessage(const QString &path, const FileVersion &file,
                         const FileVersion &minimum);
