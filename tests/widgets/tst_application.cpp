#include "core/appsettings.h"
#include "core/settingsstore.h"
#include "support/scripteddialogs.h"
#include "testsupport.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/parts/formscaling.h"
#include "widgets/shell/application.h"
#include "widgets/shell/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString LibraryName = QStringLiteral("libruntime.so.4");
constexpr FileVersion Minimum{4, 0, 29, 24};

// Three library folders, each with or without a copy of the library, and the
// version each copy reports.
struct LibraryFolders
{
    QTemporaryDir dir;
    QMap<QString, std::optional<FileVersion>> versions;

    QString folder(const QString &name) const { return dir.filePath(name); }

    void put(const QString &folderName, std::optional<FileVersion> version)
    {
        QDir().mkpath(folder(folderName));
        const QString path = folder(folderName) + QLatin1Char('/') + LibraryName;
        WriteTestFile(path, "library");
        versions[path] = version;
    }

    LibraryCheck check()
    {
        for (const char *name : {"program", "system", "windows"})
            QDir().mkpath(folder(QString::fromLatin1(name)));
        LibraryCheck c;
        c.name = LibraryName;
        c.minimum = Minimum;
        c.programFolder = folder(QStringLiteral("program"));  // without a trailing "/"
        c.systemDirectory = folder(QStringLiteral("system")) + QLatin1Char('/');
        c.windowsDirectory = folder(QStringLiteral("windows")) + QLatin1Char('/');
        c.readVersion = [this](const QString &path) { return versions.value(path); };
        return c;
    }
};

// A library check that passes: for starting the program in tests.
LibraryCheck PassingCheck(const QTemporaryDir &dir)
{
    LibraryCheck check;
    check.name = QStringLiteral("libok.so");
    check.minimum = Minimum;
    check.programFolder = dir.path();
    check.systemDirectory = dir.path() + QLatin1Char('/');
    check.windowsDirectory = dir.path() + QLatin1Char('/');
    WriteTestFile(dir.filePath(check.name), "library");
    check.readVersion = [](const QString &) { return std::optional<FileVersion>(Minimum); };
    return check;
}

QString Expand(QString text, const QString &dir)
{
    return text.replace(QStringLiteral("{dir}"), dir);
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void libraryCheck_data();
    void libraryCheck();
    void libraryInProgramFolderWinsOverOlderSystemCopy();
    void versionFromTheLibraryFileName();
    void thisProgramsOwnLibraryPasses();

    void commandLineFromArguments_data();
    void commandLineFromArguments();

    void startup_data();
    void startup();
    void startupFileThatCannotBeRead_data();
    void startupFileThatCannotBeRead();
    void startupEndsWhenTheLibraryCheckFails();
    void settingsOfTheEarlierNameAreTakenOverOnce();
};

void TestApplication::initTestCase()
{
    PinTestLocale();
}

void TestApplication::libraryCheck_data()
{
    QTest::addColumn<QString>("where");      // folder holding the library, or empty
    QTest::addColumn<bool>("hasVersion");
    QTest::addColumn<QList<int>>("version");
    QTest::addColumn<QString>("outcome");    // pass, missing, noversion, outofdate

    const QList<int> none;
    QTest::newRow("exactly the minimum") << "program" << true << QList<int>{4, 0, 29, 24} << "pass";
    QTest::newRow("fourth part one less") << "program" << true << QList<int>{4, 0, 29, 23} << "outofdate";
    QTest::newRow("newer minor") << "system" << true << QList<int>{4, 1, 0, 0} << "pass";
    QTest::newRow("newer major") << "windows" << true << QList<int>{5, 0, 0, 0} << "pass";
    QTest::newRow("older third part") << "windows" << true << QList<int>{4, 0, 24, 22} << "outofdate";
    QTest::newRow("nowhere") << "" << true << none << "missing";
    QTest::newRow("no version information") << "system" << false << none << "noversion";
}

void TestApplication::libraryCheck()
{
    QFETCH(QString, where);
    QFETCH(bool, hasVersion);
    QFETCH(QList<int>, version);
    QFETCH(QString, outcome);

    LibraryFolders folders;
    std::optional<FileVersion> fileVersion;
    if (hasVersion && version.size() == 4) {
        fileVersion = FileVersion{quint16(version[0]), quint16(version[1]), quint16(version[2]),
                                  quint16(version[3])};
    }
    if (!where.isEmpty())
        folders.put(where, fileVersion);
    const LibraryCheck check = folders.check();
    const QString found = folders.folder(where) + QLatin1Char('/') + LibraryName;

    ScriptedDialogs dialogs;
    const bool passed = CheckRequiredLibraries(check);
    QCOMPARE(passed, outcome == QLatin1String("pass"));
    if (passed) {
        QVERIFY(dialogs.asked.isEmpty());
        return;
    }

    QString expected;
    if (outcome == QLatin1String("missing")) {
        expected = MissingLibraryMessage(LibraryName, check.programFolder, check.systemDirectory,
                                         check.windowsDirectory);
        QVERIFY(expected.contains(QStringLiteral("The program directory: ") + check.programFolder + QStringLiteral("\r\n")));
    } else if (outcome == QLatin1String("noversion")) {
        expected = NoVersionInformationMessage(found, Minimum);
    } else {
        expected = OutOfDateMessage(found, *fileVersion, Minimum);
        QVERIFY(expected.contains(QStringLiteral("is version ") + FileVersionDisplay(*fileVersion) + QLatin1Char('.')));
    }
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked[0].title, QStringLiteral("Rheomark error"));
    QCOMPARE(dialogs.asked[0].icon, UserDialogs::Icon::Critical);
    QCOMPARE(dialogs.asked[0].buttons, UserDialogs::Buttons::Ok);
    QCOMPARE(dialogs.asked[0].text, expected);
    QVERIFY(dialogs.asked[0].text.contains(QStringLiteral("4.00.2924")) || outcome == QLatin1String("missing"));
}

void TestApplication::libraryInProgramFolderWinsOverOlderSystemCopy()
{
    LibraryFolders folders;
    folders.put(QStringLiteral("program"), FileVersion{4, 0, 29, 24});
    folders.put(QStringLiteral("system"), FileVersion{3, 0, 0, 0});
    ScriptedDialogs dialogs;
    QVERIFY(CheckRequiredLibraries(folders.check()));
    QVERIFY(dialogs.asked.isEmpty());

    // The other way round, the old copy beside the program is the one used.
    LibraryFolders swapped;
    swapped.put(QStringLiteral("program"), FileVersion{3, 0, 0, 0});
    swapped.put(QStringLiteral("system"), FileVersion{4, 0, 29, 24});
    QVERIFY(!CheckRequiredLibraries(swapped.check()));
    QCOMPARE(dialogs.asked.size(), 1);
    QVERIFY(dialogs.asked[0].text.startsWith(QStringLiteral("The library file ") + swapped.folder(QStringLiteral("program"))));
}

void TestApplication::versionFromTheLibraryFileName()
{
    QTemporaryDir dir;
    const QString real = WriteTestFile(dir.filePath(QStringLiteral("libQt6Core.so.6.4.2")), "x");
    QVERIFY(QFile::link(real, dir.filePath(QStringLiteral("libQt6Core.so.6"))));
    QCOMPARE(ReadLibraryVersion(dir.filePath(QStringLiteral("libQt6Core.so.6"))), (FileVersion{6, 4, 2, 0}));
    QCOMPARE(ReadLibraryVersion(real), (FileVersion{6, 4, 2, 0}));

    // A name that carries no version, and a missing file, have none.
    const QString plain = WriteTestFile(dir.filePath(QStringLiteral("libplain.so")), "x");
    QCOMPARE(ReadLibraryVersion(plain), std::nullopt);
    QCOMPARE(ReadLibraryVersion(dir.filePath(QStringLiteral("libgone.so.1.2"))), std::nullopt);
    const QString huge = WriteTestFile(dir.filePath(QStringLiteral("libhuge.so.70000.1")), "x");
    QCOMPARE(ReadLibraryVersion(huge), std::nullopt);
}

void TestApplication::thisProgramsOwnLibraryPasses()
{
    const LibraryCheck check = PlatformLibraryCheck();
    QVERIFY(check.systemDirectory.endsWith(QLatin1Char('/')));
    QVERIFY(check.windowsDirectory.endsWith(QLatin1Char('/')));
    ScriptedDialogs dialogs;
    QVERIFY2(CheckRequiredLibraries(check), qPrintable(dialogs.messages().join(QLatin1Char('\n'))));
    QCOMPARE(WithTrailingSlash(QStringLiteral("/")), QStringLiteral("/"));
    QCOMPARE(WithTrailingSlash(QStringLiteral("/usr/lib")), QStringLiteral("/usr/lib/"));
}

void TestApplication::commandLineFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("path");
    QTest::newRow("none") << QStringList() << "" << "";
    QTest::newRow("one word") << QStringList{"weir.gag"} << "weir.gag" << "weir.gag";
    QTest::newRow("split path") << QStringList{"/My", "Gages/weir", "1.gag"} << "/My Gages/weir 1.gag"
                                << "/My Gages/weir 1.gag";
    QTest::newRow("one argument with blanks") << QStringList{"/My  Gages/weir 1.gag"}
                                              << "\"/My  Gages/weir 1.gag\"" << "/My  Gages/weir 1.gag";
    QTest::newRow("TAB inside") << QStringList{"a\tb.gag"} << "\"a\tb.gag\"" << "a\tb.gag";
    QTest::newRow("empty argument") << QStringList{""} << "\"\"" << "";
}

void TestApplication::commandLineFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, commandLine);
    QFETCH(QString, path);
    QCOMPARE(CommandLineFromArguments(arguments), commandLine);
    QCOMPARE(ParseCommandLine(CommandLineFromArguments(arguments)), path);
}

void TestApplication::startup_data()
{
    QTest::addColumn<QStringList>("arguments");  // as the system splits them
    QTest::addColumn<QString>("opens");          // caption of the gage, or empty
    QTest::addColumn<bool>("aboutBox");

    QTest::newRow("no arguments") << QStringList() << "" << true;
    QTest::newRow("blanks, bare") << QStringList{"{dir}/My", "Gages/weir", "1.gag"} << "weir 1" << false;
    QTest::newRow("blanks, quoted") << QStringList{"{dir}/My Gages/weir 1.gag"} << "weir 1" << false;
    QTest::newRow("capitals") << QStringList{"{dir}/My Gages/WEIR2.GAG"} << "WEIR2" << false;
    QTest::newRow("two blanks, quoted") << QStringList{"{dir}/two  blanks/w.gag"} << "w" << false;
    QTest::newRow("another extension") << QStringList{"{dir}/notes.txt"} << "" << false;
    QTest::newRow("an option, no file") << QStringList{"--verbose"} << "" << false;
    QTest::newRow("empty argument") << QStringList{""} << "" << false;
}

void TestApplication::startup()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, opens);
    QFETCH(bool, aboutBox);

    QTemporaryDir dir;
    const QString fixture = QStringLiteral(RHEOMARK_TEST_DATA "/small-metric.gag");
    for (const char *name : {"My Gages/weir 1.gag", "My Gages/WEIR2.GAG", "two  blanks/w.gag", "notes.txt"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(QFile::copy(fixture, path));
    }
    for (QString &argument : arguments)
        argument = Expand(argument, dir.path());

    AppSettings = ApplicationSettings();
    ScriptedDialogs dialogs;
    StartupOptions options;
    options.commandLine = CommandLineFromArguments(arguments);
    options.settingsPath = dir.filePath(QStringLiteral("settings/DaduDizo.conf"));
    options.currentFolder = dir.path() + QLatin1Char('/');
    options.libraries = PassingCheck(dir);
    std::unique_ptr<MainWindow> window = StartRheomark(options);
    QVERIFY(window);

    QVERIFY(window->startupComplete());
    QVERIFY(window->isVisible());
    QCOMPARE(window->lastDirectory(), dir.path() + QLatin1Char('/'));
    QCOMPARE(window->aboutBoxShown(), aboutBox);
    QCOMPARE(dialogs.messages(), QStringList());
    if (opens.isEmpty()) {
        QCOMPARE(window->gageWindowCount(), 0);
        QCOMPARE(window->gageCounter(), 0);
        QVERIFY(!window->anyDocumentOpen());
        QVERIFY(!window->findChild<QAction *>(QStringLiteral("mnuSave"))->isEnabled());
        QCOMPARE(window->windowTitle(), QStringLiteral("Rheomark"));
    } else {
        QCOMPARE(window->gageWindowCount(), 1);
        GageWindow *gage = window->activeGageWindow();
        QVERIFY(gage && gage->isVisible());
        QCOMPARE(gage->caption(), opens);
        QCOMPARE(window->windowTitle(), opens + QStringLiteral(" - Rheomark"));
        QVERIFY(window->anyDocumentOpen());
        // The start-up file sits in the corner, as saved as its file.
        QCOMPARE(gage->parentWidget()->pos(), QPoint(0, 0));
        QVERIFY(!gage->design().UnSavedGage);
        QVERIFY(!gage->design().UntitledGage);

        // The about box stays away, but Help > About still shows it.
        window->findChild<QAction *>(QStringLiteral("mnuHelpAbout"))->trigger();
        QVERIFY(window->aboutBoxShown());

        // The next New is Gage1, the first number free, one step further.
        window->newGage();
        GageWindow *second = window->activeGageWindow();
        QCOMPARE(second->caption(), QStringLiteral("Gage1"));
        QCOMPARE(second->parentWidget()->pos(),
                 QPoint(TwipsToPixelsX(250, window.get()), TwipsToPixelsY(250, window.get())));
    }

    // Start-up is over: the window may close now.
    dialogs.messageAnswers = {UserDialogs::Answer::No, UserDialogs::Answer::No};
    QVERIFY(window->close());
}

void TestApplication::startupFileThatCannotBeRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("counter");
    QTest::newRow("a folder") << "folder" << "File cannot be opened due to the following error:\r\n\r\n" << 0;
    QTest::newRow("head units unknown") << "refused" << " cannot be opened.\n\nHead units are not recognized.  No data were loaded." << 1;
}

void TestApplication::startupFileThatCannotBeRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(int, counter);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("weir.gag"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else
        WriteTestFile(path, "Head units\tfurlongs\r\n");

    AppSettings = ApplicationSettings();
    ScriptedDialogs dialogs;
    StartupOptions options;
    options.commandLine = CommandLineFromArguments({path});
    options.settingsPath = dir.filePath(QStringLiteral("DaduDizo.conf"));
    options.currentFolder = dir.path() + QLatin1Char('/');
    options.libraries = PassingCheck(dir);
    std::unique_ptr<MainWindow> window = StartRheomark(options);
    QVERIFY(window);

    const QStringList messages = dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(kind == QLatin1String("folder") ? message : path + message),
             qPrintable(messages[0]));
    QCOMPARE(window->gageCounter(), counter);
    QCOMPARE(window->gageWindowCount(), 0);
    QCOMPARE(window->findChildren<GageWindow *>().size(), 0);
    QVERIFY(!window->anyDocumentOpen());
    QVERIFY(!window->aboutBoxShown());
    QVERIFY(window->startupComplete());
    QVERIFY(window->close());
}

void TestApplication::startupEndsWhenTheLibraryCheckFails()
{
    QTemporaryDir dir;
    LibraryFolders folders;
    folders.put(QStringLiteral("system"), FileVersion{4, 0, 29, 23});

    ScriptedDialogs dialogs;
    StartupOptions options;
    options.settingsPath = dir.filePath(QStringLiteral("DaduDizo.conf"));
    options.libraries = folders.check();
    const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
    QVERIFY(!StartRheomark(options));
    QCOMPARE(dialogs.asked.size(), 1);
    QVERIFY(dialogs.asked[0].text.contains(QStringLiteral("is version 4.00.2923.")));
    QCOMPARE(static_cast<int>(QApplication::topLevelWidgets().size()), windowsBefore);
    QVERIFY(!QFile::exists(options.settingsPath));
}

// The settings live in Rheomark.conf; one kept under the program's earlier
// name in the same folder becomes its first content, and only once.
void TestApplication::settingsOfTheEarlierNameAreTakenOverOnce()
{
    QCOMPARE(QFileInfo(SettingsStore::DefaultPath()).fileName(), QStringLiteral("Rheomark.conf"));
    QCOMPARE(QFileInfo(SettingsStore::DefaultPath()).dir().dirName(), QStringLiteral("Rheomark"));

    QTemporaryDir dir;
    const QString recent = dir.filePath(QStringLiteral("weir.gag"));
    QVERIFY(QFile::copy(QStringLiteral(RHEOMARK_TEST_DATA "/small-metric.gag"), recent));
    const QByteArray older = "[Startup]\r\nRecentFile1=" + recent.toUtf8()
                             + "\r\nDaduDizoTextSizeFactor=91\r\nGageLabelsFont=Courier New\r\n";
    const QString olderPath = WriteTestFile(dir.filePath(QStringLiteral("DaduDizo.conf")), older);

    const auto start = [&dir] {
        AppSettings = ApplicationSettings();
        StartupOptions options;
        options.settingsPath = dir.filePath(QStringLiteral("Rheomark.conf"));
        options.currentFolder = dir.path() + QLatin1Char('/');
        options.libraries = PassingCheck(dir);
        return StartRheomark(options);
    };
    {
        ScriptedDialogs dialogs;
        std::unique_ptr<MainWindow> window = start();
        QVERIFY(window);
        QCOMPARE(AppSettings.TextSizeFactor, qint16(91));
        QCOMPARE(AppSettings.GageLabelsFont, QStringLiteral("Courier New"));
        QCOMPARE(AppSettings.RecentFiles.value(0), recent);
        QVERIFY(window->close());
    }
    // The earlier file stays as it was; the new one goes its own way.
    QFile olderFile(olderPath);
    QVERIFY(olderFile.open(QIODevice::ReadOnly));
    QCOMPARE(olderFile.readAll(), older);
    SettingsStore(dir.filePath(QStringLiteral("Rheomark.conf"))).save(QStringLiteral("DaduDizoTextSizeFactor"), QStringLiteral("77"));
    {
        ScriptedDialogs dialogs;
        std::unique_ptr<MainWindow> window = start();
        QCOMPARE(AppSettings.TextSizeFactor, qint16(77));
        QVERIFY(window->close());
    }
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
