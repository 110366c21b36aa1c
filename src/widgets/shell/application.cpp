#include "widgets/shell/application.h"

#include "core/appsettings.h"
#include "core/gagfile.h"
#include "core/settingsstore.h"
#include "core/units.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/shell/appicon.h"
#include "widgets/shell/mainwindow.h"
#include "widgets/shell/runningprogram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QScreen>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace {

const QString ErrorTitle = QStringLiteral("Rheomark error");

void ShowLibraryMessage(const QString &text)
{
    Dialogs().message(nullptr, ErrorTitle, text, UserDialogs::Buttons::Ok, UserDialogs::Icon::Critical);
}

// The Qt Core library file this process was loaded with, as the dynamic
// linker found it; empty where the platform cannot say.
QString LoadedCoreLibrary()
{
#if defined(Q_OS_UNIX)
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&qVersion), &info) != 0 && info.dli_fname)
        return QFile::decodeName(info.dli_fname);
#endif
    return QString();
}

// "6.4.2" or "6.4.2.1" as a four-part version; nothing when it is not one.
std::optional<FileVersion> ParseVersion(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    FileVersion version{};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return std::nullopt;
        version[static_cast<std::size_t>(i)] = static_cast<quint16>(value);
    }
    return version;
}

// The three places, in the order they are tried.
QStringList Candidates(const LibraryCheck &check)
{
    return {WithTrailingSlash(check.programFolder) + check.name,
            check.systemDirectory + check.name,
            check.windowsDirectory + check.name};
}

} // namespace

QString WithTrailingSlash(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

std::optional<FileVersion> ReadLibraryVersion(const QString &path)
{
    const QFileInfo file(path);
    const QString target = file.canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;

    // libQt6Core.so.6 -> libQt6Core.so.6.4.2: the version is the end of the
    // real file's name.
    static const QRegularExpression versioned(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+){0,3})$"));
    const QRegularExpressionMatch match = versioned.match(QFileInfo(target).fileName());
    if (match.hasMatch() && match.captured(1).contains(QLatin1Char('.')))
        return ParseVersion(match.captured(1));

    const QString loaded = LoadedCoreLibrary();
    if (!loaded.isEmpty() && QFileInfo(loaded).canonicalFilePath() == target)
        return ParseVersion(QString::fromLatin1(qVersion()));
    if (match.hasMatch())
        return ParseVersion(match.captured(1));
    return std::nullopt;
}

LibraryCheck PlatformLibraryCheck()
{
    LibraryCheck check;
    check.name = QStringLiteral("libQt6Core.so.6");
    check.minimum = {6, 4, 0, 0};
    check.programFolder = QCoreApplication::applicationDirPath();

    // The folder the linker loaded the library from, then Qt's own library
    // folder: the two places a reinstall puts it.
    const QString qtLibraries = WithTrailingSlash(QLibraryInfo::path(QLibraryInfo::LibrariesPath));
    const QString loaded = LoadedCoreLibrary();
    check.systemDirectory =
        loaded.isEmpty() ? qtLibraries : WithTrailingSlash(QFileInfo(loaded).absolutePath());
    check.windowsDirectory = qtLibraries;
    check.readVersion = ReadLibraryVersion;
    return check;
}

bool CheckRequiredLibraries(const LibraryCheck &check)
{
    const QStringList candidates = Candidates(check);
    QString found;
    for (const QString &candidate : candidates) {
        if (FileExists(candidate)) {
            found = candidate;
            break;
        }
    }
    if (found.isEmpty()) {
        ShowLibraryMessage(MissingLibraryMessage(check.name, check.programFolder, check.systemDirectory,
                                                 check.windowsDirectory));
        return false;
    }

    const std::optional<FileVersion> version = check.readVersion ? check.readVersion(found) : std::nullopt;
    if (!version) {
        ShowLibraryMessage(NoVersionInformationMessage(found, check.minimum));
        return false;
    }
    QString message;
    if (!CompareFileVersion(found, *version, check.minimum, &message)) {
        ShowLibraryMessage(message);
        return false;
    }
    return true;
}

QString CommandLineFromArguments(const QStringList &arguments)
{
    QStringList parts;
    for (const QString &argument : arguments) {
        if (argument.isEmpty() || argument.contains(QLatin1Char(' ')) || argument.contains(QLatin1Char('\t')))
            parts.append(QLatin1Char('"') + argument + QLatin1Char('"'));
        else
            parts.append(argument);
    }
    return parts.join(QLatin1Char(' '));
}

QStringList AbsoluteStartupFiles(const QString &commandLine)
{
    QStringList paths;
    for (const QString &path : StartupFiles(commandLine))
        paths << QFileInfo(path).absoluteFilePath();
    return paths;
}

QString UnreadablePathReason(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not a gage layout file.").arg(QDir::toNativeSeparators(path));
    if (!info.exists())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return QString();
}

std::unique_ptr<MainWindow> StartRheomark(const StartupOptions &options)
{
    // The version title and date are fixed texts of the program.
    if (!CheckRequiredLibraries(options.libraries))
        return nullptr;

    InitUnitTables();
    AppSettings.PrinterScaleRatio = 1;

    // Settings kept under the program's earlier name are taken over once.
    const Status takenOver = SettingsStore::TakeOverOlderFile(options.settingsPath);
    auto window = std::make_unique<MainWindow>(options.settingsPath);
    window->setLastDirectory(options.currentFolder);
    if (options.showMaximized) {
        // Filling the screen first keeps the window large where no window
        // manager carries out the maximise (a bare X server, a kiosk).
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            window->setGeometry(screen->availableGeometry());
        window->showMaximized();
    }
    else
        window->show();

    if (!takenOver)
        Dialogs().message(window.get(), AppTitle, takenOver.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
    window->loadSettings();

    // Only a program started with nothing at all on its command line shows
    // the about box.
    if (options.commandLine.isEmpty()) {
        window->showAboutBox();
        QCoreApplication::processEvents();
    }

    // Several layout files open in several windows, in the order given.
    const bool opened = window->openStartupFiles(StartupFiles(options.commandLine)) > 0;
    if (!opened)
        window->EnableDocumentCommands(false);

    window->setStartupComplete(true);
    return window;
}

int RunRheomark()
{
    StartupOptions options;
    options.commandLine = CommandLineFromArguments(QCoreApplication::arguments().mid(1));
    options.settingsPath = SettingsStore::DefaultPath();
    options.currentFolder = WithTrailingSlash(QDir::currentPath());
    options.libraries = PlatformLibraryCheck();

    // A program already running for this user and settings file opens the
    // files itself and comes forward; this one then has nothing to do.
    const QString channel = RunningProgramChannel(options.settingsPath);
    if (HandFilesToRunningProgram(channel, AbsoluteStartupFiles(options.commandLine)))
        return 0;

    InitPictureResources();
    std::unique_ptr<MainWindow> window = StartRheomark(options);
    if (!window)
        return 1;
    RunningProgramServer server;
    QObject::connect(&server, &RunningProgramServer::filesHanded, window.get(), &MainWindow::openHandedFiles);
    server.listen(channel);
    return QApplication::exec();
}
