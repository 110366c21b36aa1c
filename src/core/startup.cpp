#include "core/startup.h"

#include "core/gagfile.h"

#include <algorithm>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

bool IsBlankOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QString MakeVersionTitle(const QString &version, const QString &suffix)
{
    return QStringLiteral("Rheomark - Version ") + version + QLatin1Char(' ') + suffix;
}

namespace {
const QString ReleaseVersion = QStringLiteral("1.0");
}

QString VersionTitle()
{
    return MakeVersionTitle(ReleaseVersion, QString());
}

QString VersionCaption()
{
    return QStringLiteral("Version ") + ReleaseVersion;
}

QString VersionDate()
{
    // The date of this release, as its package metadata gives it.
    return QStringLiteral("December 13, 2026");
}

QString ParseCommandLine(const QString &commandLine, int maximum)
{
    // The whole command line is taken as one path: a path with blanks arrives
    // whole whether or not the user quoted it.
    return SplitCommandLine(commandLine, maximum).join(QLatin1Char(' '));
}

QStringList SplitCommandLine(const QString &commandLine, int maximum)
{
    QStringList arguments;
    bool inArgument = false;
    bool inQuotes = false;

    for (const QChar c : commandLine) {
        const bool quote = c == QLatin1Char('"');
        bool delimiter;
        if (inQuotes) {
            delimiter = quote;
            if (quote)
                inQuotes = false;
        } else {
            delimiter = quote || IsBlankOrTab(c);
            // A quote opens a quoted run only between arguments; inside an
            // argument it ends the argument like a blank.
            if (quote && !inArgument)
                inQuotes = true;
        }

        if (delimiter) {
            inArgument = false;
            continue;
        }
        if (!inArgument) {
            if (arguments.size() >= maximum)
                break;
            arguments.append(QString());
            inArgument = true;
        }
        arguments.last().append(c);
    }
    return arguments;
}

bool IsGagePath(const QString &path)
{
    return path.right(4).toLower() == QLatin1String(".gag");
}

QString FindStartupFile(const QString &commandLine)
{
    const QString path = ParseCommandLine(commandLine, 30);
    if (IsGagePath(path))
        return path;
    return QString();
}

QStringList StartupFiles(const QString &commandLine)
{
    const QString joined = FindStartupFile(commandLine);
    const QStringList arguments = SplitCommandLine(commandLine, 30);
    // "weir 1.gag" typed without quotes still arrives whole; only a command
    // line whose every word is a layout file of its own names several.
    const bool several = arguments.size() > 1 && std::all_of(arguments.cbegin(), arguments.cend(), IsGagePath);
    if (several && !FileExists(joined))
        return arguments;
    if (joined.isEmpty())
        return {};
    return {joined};
}

QString FileVersionDisplay(const FileVersion &version)
{
    // The third and fourth parts are written side by side and read back as
    // one number, so 0 and 5 show as 5, not 05.
    const QString lastText = QString::number(version[2]) + QString::number(version[3]);
    return QString::number(version[0]) + QLatin1Char('.')
        + QStringLiteral("%1").arg(version[1], 2, 10, QLatin1Char('0')) + QLatin1Char('.')
        + QString::number(lastText.toULongLong());
}

bool CompareFileVersion(const QString &path, const FileVersion &file,
                        const FileVersion &minimum, QString *message)
{
    // Part by part, the major part first; equal parts pass.
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] > minimum[i])
            return true;
        if (file[i] < minimum[i])
            break;
        if (i == file.size() - 1)
            return true;
    }
    if (message)
        *message = OutOfDateMessage(path, file, minimum);
    return false;
}

QString MissingLibraryMessage(const QString &name, const QString &programFolder,
                              const QString &systemDirectory,
                              const QString &windowsDirectory)
{
    return QStringList{
        QStringLiteral("Rheomark could not find ") + name
            + QStringLiteral(".  This file should be located in one of the following places:"),
        QString(),
        QStringLiteral("The program directory: ") + programFolder,
        QStringLiteral("The Windows\\System directory: ") + systemDirectory,
        QString(),
        QStringLiteral("The Windows directory: ") + windowsDirectory,
        QStringLiteral("Rheomark cannot operate without this file.  You may need to reinstall the application."),
    }.join(LineBreak);
}

QString NoVersionInformationMessage(const QString &path, const FileVersion &minimum)
{
    return QStringList{
        QStringLiteral("The library file ") + path + QStringLiteral(" appears to be out of date."),
        QStringLiteral("The file on this computer does not contain version information."),
        QStringLiteral("Rheomark requires version ") + FileVersionDisplay(minimum) + QLatin1Char('.'),
        QString(),
        QStringLiteral("You may need to reinstall Rheomark."),
    }.join(LineBreak);
}

QString OutOfDateMessage(const QString &path, const FileVersion &file,
                         const FileVersion &minimum)
{
    return QStringList{
        QStringLiteral("The library file ") + path + QStringLiteral(" appears to be out of date."),
        QStringLiteral("The file on this computer is version ") + FileVersionDisplay(file)
            + QLatin1Char('.'),
        QStringLiteral("Rheomark requires version ") + FileVersionDisplay(minimum) + QLatin1Char('.'),
        QString(),
        QStringLiteral("You may need to reinstall Rheomark."),
    }.join(LineBreak);
}
