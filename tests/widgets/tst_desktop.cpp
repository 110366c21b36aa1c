#include "core/appsettings.h"
#include "core/gagfile.h"
#include "core/openrequest.h"
#include "core/startup.h"
#include "support/mainwindowshell.h"
#include "testsupport.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/shell/application.h"
#include "widgets/shell/mainwindow.h"
#include "widgets/shell/runningprogram.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <future>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Opening files from the desktop: dropped on the window, named on the command
// line, or handed over by a second start of the program.

namespace {

QByteArray ExampleGage()
{
    QFile file(QStringLiteral(RHEOMARK_TEST_DATA "/small-metric.gag"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture");
    return file.readAll();
}

struct Shell : MainWindowShell
{

    // "{dir}/name" as a path in the test's folder; a name ending in .gag gets
    // a layout file, any other an empty file, unless it starts with "gone".
    QString file(const QString &name) const
    {
        const QString path = dir.filePath(name);
        if (!name.startsWith(QLatin1String("gone")))
            WriteTestFile(path, IsGagePath(name) ? ExampleGage() : QByteArray("text"));
        return path;
    }

    QStringList openCaptions() const
    {
        QStringList captions;
        for (GageWindow *gage : window->gageWindows())
            captions << QFileInfo(gage->design().Filename).fileName();
        return captions;
    }
};

// Drag then drop, as the window system delivers them; whether the window took
// the drag.
bool DragAndDrop(QWidget *window, QMimeData *mime)
{
    const QPoint where = window->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(where), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    if (enter.isAccepted())
        QApplication::sendEvent(window, &drop);
    // What the drop does comes after the drag has ended.
    QTest::qWait(20);
    return enter.isAccepted();
}

// A socket file left behind by a program that has gone: bound, never
// listened on, closed.
bool LeaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// The second start's side runs on a thread of its own, as it runs in a
// process of its own: the first program's events go on meanwhile.
bool HandOverWhileWaiting(const QString &channel, const QStringList &paths, int timeoutMs = 1500)
{
    auto result = std::async(std::launch::async,
                             [=] { return HandFilesToRunningProgram(channel, paths, timeoutMs); });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

// Raw bytes sent as a peer would; whether the server hung up on them.
bool ServerHangsUpOn(const QString &channel, const QByteArray &bytes)
{
    auto result = std::async(std::launch::async, [=] {
        QLocalSocket socket;
        socket.connectToServer(channel);
        if (!socket.waitForConnected(1000))
            return false;
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
        // Hung up: the socket closes with nothing read.
        QByteArray answer;
        while (socket.waitForReadyRead(3000))
            answer += socket.readAll();
        return answer.isEmpty() && socket.state() != QLocalSocket::ConnectedState;
    });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void droppedFiles_data();
    void droppedFiles();
    void dropOpensAsOpenDoes();

    void severalFilesOnTheCommandLine();
    void absoluteStartupFiles();

    void channelPerUserAndSettingsFile();
    void handedFilesReachTheServer();
    void nothingListeningIsNotHandedOver();
    void silentProgramIsNotHandedOver();
    void tooLargeARequestIsNotSent();
    void peerSendingGarbageIsDropped_data();
    void peerSendingGarbageIsDropped();
    void staleSocketIsTakenOver();
    void answeringProgramKeepsItsChannel();
    void handedFilesOpenOnceNoDialogWaits();
    void manyHandedFilesNotOpenedGiveOneMessage();
    void everyOpenPutsTheGageFirstInTheRecentList_data();
    void everyOpenPutsTheGageFirstInTheRecentList();
};

void TestDesktop::droppedFiles_data()
{
    QTest::addColumn<QStringList>("dropped");   // names in the test's folder, or URLs with ":"
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QString>("message");       // part of the one message shown, or empty

    QTest::newRow("one gage") << QStringList{"weir.gag"} << true << QStringList{"weir.gag"} << "";
    QTest::newRow("two gages, two windows")
        << QStringList{"a.gag", "b.gag"} << true << QStringList{"a.gag", "b.gag"} << "";
    QTest::newRow("extension in capitals") << QStringList{"WEIR.GAG"} << true << QStringList{"WEIR.GAG"} << "";
    QTest::newRow("a gage and a text file")
        << QStringList{"notes.txt", "weir.gag"} << true << QStringList{"weir.gag"}
        << "Only gage layout files (.gag) can be opened here. Not opened:\r\n\r\n{dir}/notes.txt";
    QTest::newRow("a gage that has gone") << QStringList{"gone.gag"} << true << QStringList()
                                          << "{dir}/gone.gag cannot be found.";
    // Several not opened are listed in one message, each with its reason.
    QTest::newRow("two gages that have gone")
        << QStringList{"gone.gag", "weir.gag", "gone2.gag"} << true << QStringList{"weir.gag"}
        << "2 files were not opened:\r\n\r\n{dir}/gone.gag: cannot be found\r\n{dir}/gone2.gag: cannot be found";
    QTest::newRow("only a text file") << QStringList{"notes.txt"} << false << QStringList() << "";
    QTest::newRow("a web address") << QStringList{"https://example.org/weir.gag"} << false << QStringList()
                                   << "";
    QTest::newRow("nothing but text") << QStringList() << false << QStringList() << "";
}

void TestDesktop::droppedFiles()
{
    QFETCH(QStringList, dropped);
    QFETCH(bool, taken);
    QFETCH(QStringList, opened);
    QFETCH(QString, message);

    Shell shell;
    QList<QUrl> urls;
    for (const QString &name : dropped)
        urls << (name.contains(QLatin1Char(':')) ? QUrl(name) : QUrl::fromLocalFile(shell.file(name)));
    QMimeData mime;
    if (urls.isEmpty())
        mime.setText(QStringLiteral("weir.gag"));
    else
        mime.setUrls(urls);

    QCOMPARE(DragAndDrop(shell.window.get(), &mime), taken);
    QCOMPARE(shell.openCaptions(), opened);
    const QStringList messages = shell.dialogs.messages();
    if (message.isEmpty()) {
        QCOMPARE(messages, QStringList());
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0], message.replace(QStringLiteral("{dir}"), QDir::toNativeSeparators(shell.dir.path())));
    }
}

void TestDesktop::dropOpensAsOpenDoes()
{
    Shell shell;
    const QString path = shell.file(QStringLiteral("weir.gag"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QVERIFY(DragAndDrop(shell.window.get(), &mime));
    GageWindow *gage = shell.window->activeGageWindow();
    QVERIFY(gage);
    QCOMPARE(gage->design().Filename, path);
    QVERIFY(!gage->design().UnSavedGage);
    QVERIFY(shell.window->anyDocumentOpen());
    // A drop makes the file recent, as Open does.
    QCOMPARE(AppSettings.RecentFiles.value(0), path);

    // The same file dropped again opens a second window, as Open would.
    QVERIFY(DragAndDrop(shell.window.get(), &mime));
    QCOMPARE(shell.window->gageWindows().size(), 2);
}

void TestDesktop::severalFilesOnTheCommandLine()
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    AppSettings = ApplicationSettings();
    const QString a = WriteTestFile(dir.filePath(QStringLiteral("a.gag")), ExampleGage());
    const QString b = WriteTestFile(dir.filePath(QStringLiteral("b 2.gag")), ExampleGage());

    StartupOptions options;
    options.commandLine = CommandLineFromArguments({a, b, dir.filePath(QStringLiteral("gone.gag"))});
    options.settingsPath = dir.filePath(QStringLiteral("DaduDizo.conf"));
    options.currentFolder = dir.path() + QLatin1Char('/');
    options.showMaximized = false;
    // A run-time library that passes the check.
    options.libraries.name = QStringLiteral("libok.so");
    options.libraries.programFolder = dir.path();
    WriteTestFile(dir.filePath(options.libraries.name), "library");
    options.libraries.readVersion = [](const QString &) { return std::optional<FileVersion>(FileVersion{9, 0, 0, 0}); };

    const std::unique_ptr<MainWindow> window = StartRheomark(options);
    QVERIFY(window);
    QStringList opened;
    for (GageWindow *gage : window->gageWindows())
        opened << gage->design().Filename;
    QCOMPARE(opened, (QStringList{a, b}));
    // The missing third is named; the about box stays away.
    QCOMPARE(dialogs.messages(), QStringList{QDir::toNativeSeparators(dir.filePath(QStringLiteral("gone.gag")))
                                             + QStringLiteral(" cannot be found.")});
    QVERIFY(!window->aboutBoxShown());
    QVERIFY(window->anyDocumentOpen());
}

void TestDesktop::absoluteStartupFiles()
{
    // The running program works in another folder: the second start sends
    // paths that do not depend on its own.
    const QString here = QDir::currentPath();
    QCOMPARE(AbsoluteStartupFiles(QStringLiteral("a.gag sub/b.gag")),
             (QStringList{here + QStringLiteral("/a.gag"), here + QStringLiteral("/sub/b.gag")}));
    QCOMPARE(AbsoluteStartupFiles(QStringLiteral("/g/weir.gag")), QStringList{QStringLiteral("/g/weir.gag")});
    QCOMPARE(AbsoluteStartupFiles(QStringLiteral("notes.txt")), QStringList());
}

void TestDesktop::channelPerUserAndSettingsFile()
{
    QTemporaryDir dir;
    const QString mine = RunningProgramChannel(dir.filePath(QStringLiteral("DaduDizo.conf")));
    QVERIFY(!mine.isEmpty());
    QCOMPARE(RunningProgramChannel(dir.filePath(QStringLiteral("DaduDizo.conf"))), mine);
    QVERIFY(RunningProgramChannel(dir.filePath(QStringLiteral("other/DaduDizo.conf"))) != mine);
    // The folder is the user's own: nobody else can reach in.
    const QFileInfo folder(QFileInfo(mine).absolutePath());
    QCOMPARE(folder.ownerId(), uint(getuid()));
    QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                     | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
             QFileDevice::Permissions());
}

void TestDesktop::handedFilesReachTheServer()
{
    QTemporaryDir dir;
    const QString channel = dir.filePath(QStringLiteral("channel"));
    RunningProgramServer server;
    QVERIFY(server.listen(channel));
    QSignalSpy handed(&server, &RunningProgramServer::filesHanded);

    const QStringList paths{QStringLiteral("/g/weir 1.gag"), QString::fromUtf8("/g/J\xc3\xb6rg.GAG")};
    QVERIFY(HandOverWhileWaiting(channel, paths));
    QTRY_COMPARE(handed.size(), 1);
    QCOMPARE(handed[0][0].toStringList(), paths);

    // A second start with nothing to open only brings the program forward.
    QVERIFY(HandOverWhileWaiting(channel, {}));
    QTRY_COMPARE(handed.size(), 2);
    QCOMPARE(handed[1][0].toStringList(), QStringList());
}

void TestDesktop::nothingListeningIsNotHandedOver()
{
    QTemporaryDir dir;
    QVERIFY(!HandFilesToRunningProgram(dir.filePath(QStringLiteral("channel")), {QStringLiteral("/g/a.gag")}));
    QVERIFY(!HandFilesToRunningProgram(QString(), {QStringLiteral("/g/a.gag")}));
}

void TestDesktop::silentProgramIsNotHandedOver()
{
    // A program that takes the connection but never answers: the second
    // start gives up after its time and opens its own window.
    QTemporaryDir dir;
    const QString channel = dir.filePath(QStringLiteral("channel"));
    QLocalServer silent;
    QVERIFY(silent.listen(channel));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!HandOverWhileWaiting(channel, {QStringLiteral("/g/a.gag")}, 300));
    QVERIFY(clock.elapsed() < 3000);
}

void TestDesktop::tooLargeARequestIsNotSent()
{
    QTemporaryDir dir;
    const QString channel = dir.filePath(QStringLiteral("channel"));
    RunningProgramServer server;
    QVERIFY(server.listen(channel));
    QSignalSpy handed(&server, &RunningProgramServer::filesHanded);
    QStringList paths;
    for (int i = 0; i < 2000; ++i)
        paths << QStringLiteral("/a/long/folder/name/for/gages/weir-%1.gag").arg(i);
    QVERIFY(!HandOverWhileWaiting(channel, paths));
    QCOMPARE(handed.size(), 0);
}

void TestDesktop::peerSendingGarbageIsDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("another program's request") << QByteArray("GET / HTTP/1.0\r\n\r\n");
    QTest::newRow("a request for a file that is no gage")
        << QByteArray("RHEOMARK-OPEN 12\n/etc/passwd\0", 29);
    QTest::newRow("more than allowed")
        << "RHEOMARK-OPEN 999999\n" + QByteArray(MaxOpenRequestBytes + 100, 'x');
    QTest::newRow("a flood without a line end") << QByteArray(MaxOpenRequestBytes * 2, 'R');
}

void TestDesktop::peerSendingGarbageIsDropped()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString channel = dir.filePath(QStringLiteral("channel"));
    RunningProgramServer server;
    QVERIFY(server.listen(channel));
    QSignalSpy handed(&server, &RunningProgramServer::filesHanded);
    QVERIFY(ServerHangsUpOn(channel, bytes));
    QCOMPARE(handed.size(), 0);
    // The server goes on serving.
    QVERIFY(HandOverWhileWaiting(channel, {QStringLiteral("/g/a.gag")}));
    QTRY_COMPARE(handed.size(), 1);
}

void TestDesktop::staleSocketIsTakenOver()
{
    QTemporaryDir dir;
    const QString channel = dir.filePath(QStringLiteral("channel"));
    QVERIFY(LeaveStaleSocket(channel));
    QVERIFY(!HandFilesToRunningProgram(channel, {QStringLiteral("/g/a.gag")}));

    RunningProgramServer server;
    QVERIFY(server.listen(channel));
    QSignalSpy handed(&server, &RunningProgramServer::filesHanded);
    QVERIFY(HandOverWhileWaiting(channel, {QStringLiteral("/g/a.gag")}));
    QTRY_COMPARE(handed.size(), 1);
}

void TestDesktop::answeringProgramKeepsItsChannel()
{
    QTemporaryDir dir;
    const QString channel = dir.filePath(QStringLiteral("channel"));
    RunningProgramServer first;
    QVERIFY(first.listen(channel));
    RunningProgramServer second;
    QVERIFY(!second.listen(channel));
    QSignalSpy handed(&first, &RunningProgramServer::filesHanded);
    QVERIFY(HandOverWhileWaiting(channel, {QStringLiteral("/g/a.gag")}));
    QTRY_COMPARE(handed.size(), 1);
}

void TestDesktop::handedFilesOpenOnceNoDialogWaits()
{
    Shell shell;
    const QString a = shell.file(QStringLiteral("a.gag"));
    const QString b = shell.file(QStringLiteral("b.gag"));

    QDialog question(shell.window.get());
    question.setModal(true);
    question.show();
    QTRY_VERIFY(QApplication::activeModalWidget() == &question);
    shell.window->openHandedFiles({a, b});
    QTest::qWait(400);
    QCOMPARE(shell.openCaptions(), QStringList());

    question.hide();
    QTRY_COMPARE(shell.openCaptions(), (QStringList{QStringLiteral("a.gag"), QStringLiteral("b.gag")}));
    QCOMPARE(shell.dialogs.messages(), QStringList());
}

// Thousands of files handed over that cannot be opened: one message names
// the first of them and counts the rest; the good one still opens.
void TestDesktop::manyHandedFilesNotOpenedGiveOneMessage()
{
    Shell shell;
    QStringList paths;
    for (int i = 1; i <= 3000; ++i)
        paths << shell.file(QStringLiteral("gone%1.gag").arg(i));
    paths.insert(5, shell.file(QStringLiteral("weir.gag")));
    const QString garbage = WriteTestFile(shell.path(QStringLiteral("garbage.gag")), "not a gage at all\r\n");
    paths << garbage;
    shell.window->openHandedFiles(paths);
    QTRY_COMPARE(shell.openCaptions(), QStringList{QStringLiteral("weir.gag")});

    const QStringList messages = shell.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QStringList lines = messages[0].split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 2 + 10 + 1);
    QCOMPARE(lines[0], QStringLiteral("3001 files were not opened:"));
    QCOMPARE(lines[2], QDir::toNativeSeparators(shell.path(QStringLiteral("gone1.gag"))) + QStringLiteral(": cannot be found"));
    QCOMPARE(lines[11], QDir::toNativeSeparators(shell.path(QStringLiteral("gone10.gag"))) + QStringLiteral(": cannot be found"));
    QCOMPARE(lines[12], QStringLiteral("and 2991 more"));

    // A layout file the reader refuses is listed with the reader's reason.
    shell.dialogs.asked.clear();
    shell.window->openGageFiles({shell.path(QStringLiteral("gone1.gag")), garbage});
    QCOMPARE(shell.dialogs.messages(),
             QStringList{QStringLiteral("2 files were not opened:\r\n\r\n")
                         + QDir::toNativeSeparators(shell.path(QStringLiteral("gone1.gag")))
                         + QStringLiteral(": cannot be found\r\n") + QDir::toNativeSeparators(garbage)
                         + QStringLiteral(": ") + NotALayoutFileMessage().simplified()});
    QCOMPARE(shell.window->gageWindowCount(), 1);

    // Only one of several not opened: its own message, as Open shows it.
    shell.dialogs.asked.clear();
    shell.window->openGageFiles({shell.path(QStringLiteral("weir.gag")), garbage});
    QCOMPARE(shell.dialogs.messages(), QStringList{OpenFailureMessage(garbage, NotALayoutFileMessage())});
    QCOMPARE(shell.dialogs.asked.constFirst().icon, UserDialogs::Icon::Warning);
    QCOMPARE(shell.window->gageWindowCount(), 2);
}

void TestDesktop::everyOpenPutsTheGageFirstInTheRecentList_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how : {"dialog", "recent entry", "command line", "drop", "hand-over"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

// However a gage is opened, it goes to the head of the recent list (moving
// up from where it stood) and into the File menu.
void TestDesktop::everyOpenPutsTheGageFirstInTheRecentList()
{
    QFETCH(QString, how);
    Shell shell;
    const QString older = shell.file(QStringLiteral("older.gag"));
    const QString weir = shell.file(QStringLiteral("weir.gag"));
    AppSettings.RecentFiles[0] = older;
    AppSettings.RecentFiles[1] = weir;
    shell.window->ListRecentFiles();

    if (how == QLatin1String("dialog")) {
        shell.dialogs.fileAnswers = {weir};
        shell.window->openGage();
    } else if (how == QLatin1String("recent entry")) {
        shell.window->openRecentFile(2);
    } else if (how == QLatin1String("command line")) {
        QVERIFY(shell.window->openStartupFile(weir));
    } else if (how == QLatin1String("drop")) {
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(weir)});
        QVERIFY(DragAndDrop(shell.window.get(), mime));
        delete mime;
    } else {
        shell.window->openHandedFiles({weir});
    }
    QTRY_COMPARE(shell.openCaptions(), QStringList{QStringLiteral("weir.gag")});
    QCOMPARE(shell.dialogs.messages(), QStringList());
    QCOMPARE(AppSettings.RecentFiles.mid(0, 3), (QStringList{weir, older, QString()}));
    auto *first = shell.window->findChild<QAction *>(QStringLiteral("mnuRecent1"));
    QVERIFY(first->isVisible());
    QVERIFY(first->text().endsWith(weir));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
