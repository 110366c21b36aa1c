#include "support/cupsserver.h"

#include "support/cupsserveripp.h"

using CupsServerIpp::ListedQueues;

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

// The queues and how each is set up. The PPDs are in tests/data/cups.
struct Queue
{
    const char *name;
    const char *ppd;
    const char *info;
    // False writes "Accepting No", so the queue refuses new jobs.
    bool accepting;
    // True writes "State Stopped" and "Reason paused" into printers.conf.
    bool stopped;
    const char *message; // printer-state-message, or nullptr
    bool unwritable;     // the device cannot be written: jobs fail
};

// The first entry becomes the DefaultPrinter, so the order of this table matters.
const Queue Queues[] = {
    {"Office-A4", "office-a4.ppd", "Office printer, A4", true, false, nullptr, false},
    {"Office-Letter", "office-letter.ppd", "Office printer, Letter", true, false, nullptr, false},
    {"Wide-Margins", "wide-margins.ppd", "Printer with a wide bottom margin", true, false, nullptr,
     false},
    {"Label-4x6", "label-4x6.ppd", "Label printer, 4 x 6 in", true, false, nullptr, false},
    {"Rejecting", "a4-only.ppd", "Printer not accepting jobs", false, false,
     "Out of paper in tray 2 (test)", false},
    {"Paused", "a4-only.ppd", "Printer paused", true, true, "Paused (test)", false},
    {"Broken", "a4-only.ppd", "Printer that cannot be written to", true, false, nullptr, true},
};

// Where the scheduler's helper that starts filters and backends lives on
// Debian; the server's own program folder links to it.
const char SystemDaemonFolder[] = "/usr/lib/cups/daemon";

// Time allowed for one attempt in waitUntilServing.
const int StartTimeoutMs = 30000;

QString FixturePath(const QString &name)
{
    // The macro must expand to a string literal, because it is joined to the suffix at compile
    // time.
    return QStringLiteral(RHEOMARK_TEST_DATA "/cups/") + name;
}

// A TCP port on 127.0.0.1 that nothing listens on at the moment, or 0.
int FreeLoopbackPort()
{
    // Binding to port 0 lets the kernel choose a free port, and getsockname reads it back. The
    // socket is then closed, so the port is free for cupsd, though not reserved for it. This is
    // tried up to 10 times, and 0 is returned when no socket can be made or no port is found.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        int port = 0;
        if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        close(fd);
        // Never the port of the machine's own print service.
        if (port > 0 && port != 631)
            return port;
    }
    return 0;
}

// why must not be null. start swaps a null why for a local string, so every caller here passes a
// real one. A short write counts as a failure.
bool WriteFile(const QString &path, const QByteArray &text, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        *why = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Copies a fixture and gives it the permissions given (copies keep the
// source's, which a checkout need not have set).
bool CopyFixture(const QString &name, const QString &to, QFile::Permissions permissions,
                 QString *why)
{
    // QFile::copy does not overwrite an existing file, but each target here is in a fresh folder.
    const QString from = FixturePath(name);
    if (!QFile::copy(from, to)) {
        *why = QStringLiteral("cannot copy %1 to %2").arg(from, to);
        return false;
    }
    if (!QFile::setPermissions(to, permissions)) {
        *why = QStringLiteral("cannot set the permissions of %1").arg(to);
        return false;
    }
    return true;
}

// True when every folder from the root down to path may be passed through by
// any user, as the scheduler's filters must (they run as an unprivileged user
// when the scheduler runs as root).
bool EveryoneCanPassThrough(const QString &path)
{
    // Walks up from the absolute path to "/", checking the others-execute bit of each folder. A
    // folder that cannot be stat'ed also gives false. Example: /home/u/tmp under a 0700 /home/u
    // gives false.
    QString folder = QFileInfo(path).absoluteFilePath();
    for (;;) {
        struct stat info;
        if (stat(QFile::encodeName(folder).constData(), &info) != 0 || !(info.st_mode & S_IXOTH))
            return false;
        if (folder == QLatin1String("/"))
            return true;
        folder = QFileInfo(folder).absolutePath();
    }
}

QString UserName(uid_t uid)
{
    // An unknown uid gives an empty name.
    const passwd *entry = getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString GroupName(gid_t gid)
{
    const group *entry = getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString();
}

} // namespace

PrivateCupsServer::PrivateCupsServer() = default;

PrivateCupsServer::~PrivateCupsServer()
{
    // Ends cupsd and restores the environment, even when start was never called.
    stop();
}

QStringList PrivateCupsServer::queueNames()
{
    QStringList names;
    for (const Queue &queue : Queues)
        names << QString::fromLatin1(queue.name);
    return names;
}

QString PrivateCupsServer::configPath(const QString &name) const
{
    // Needs m_dir, which exists only after writeConfiguration has run.
    return m_dir->filePath(name);
}

QString PrivateCupsServer::address() const
{
    // Empty until start has chosen a port.
    return m_port > 0 ? QStringLiteral("localhost:%1").arg(m_port) : QString();
}

// The unwritable queue points into no-such-folder. writeConfiguration never creates that folder,
// so the tofile backend has nowhere to write and its jobs fail. Every other queue writes to
// out/<queue>.
QString PrivateCupsServer::outputPath(const QString &queue) const
{
    if (!m_dir)
        return QString();
    for (const Queue &q : Queues)
        if (queue == QLatin1String(q.name) && q.unwritable)
            return configPath(QStringLiteral("no-such-folder/") + queue);
    return configPath(QStringLiteral("out/") + queue);
}

bool PrivateCupsServer::isRunning() const
{
    // A process that is still starting also counts as running.
    return m_process.state() != QProcess::NotRunning;
}

qint64 PrivateCupsServer::processId() const
{
    // Gives 0 once the process has ended, so no stale pid is reported.
    return isRunning() ? m_pid : 0;
}

bool PrivateCupsServer::start(QString *why)
{
    QString ignored;
    // A null why is allowed. Messages then go to a local string that nobody reads.
    if (!why)
        why = &ignored;
    if (isRunning()) {
        *why = QStringLiteral("the print server is already running on %1").arg(address());
        return false;
    }
    const QFileInfo cupsd(m_cupsd);
    if (!cupsd.exists() || !cupsd.isExecutable()) {
        *why = QStringLiteral(
                   "cupsd is not installed (package cups-daemon): no %1; run scripts/ensure-deps")
                   .arg(m_cupsd);
        return false;
    }

    // Another program may take the port between our look and cupsd's bind;
    // then cupsd ends and we try again on another.
    for (int attempt = 1;; ++attempt) {
        m_port = FreeLoopbackPort();
        if (m_port == 0) {
            *why = QStringLiteral("no free TCP port on 127.0.0.1");
            return false;
        }
        if (!writeConfiguration(why))
            return false;
        setEnvironment();
        if (launch(why) && waitUntilServing(StartTimeoutMs, why))
            return true;
        // The log is read before stop, and the clash is recognised by cupsd's bind error text. Any
        // other failure ends start at once, keeping the message from launch or waitUntilServing.
        const bool portTaken = logTail(200).contains(QLatin1String("Address already in use"));
        stop();
        if (!portTaken || attempt == 3)
            return false;
    }
}

bool PrivateCupsServer::writeConfiguration(QString *why)
{
    // As root, cupsd runs its filters as an unprivileged user, who must be
    // able to reach them and the spool through the folder and its parents.
    const bool root = geteuid() == 0;
    QString base = QDir::tempPath();
    // When the temporary path has a folder others cannot pass through, /tmp is used instead.
    if (root && !EveryoneCanPassThrough(base))
        base = QStringLiteral("/tmp");
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/rheomark-cups-XXXXXX"));
    if (!m_dir->isValid()) {
        *why = QStringLiteral("cannot make a temporary folder in %1: %2")
                   .arg(base, m_dir->errorString());
        return false;
    }
    // mkdtemp-style folders are created owner-only, so as root the folder is opened to 0755 for
    // the filter user.
    if (root && chmod(QFile::encodeName(m_dir->path()).constData(), 0755) != 0) {
        *why = QStringLiteral("cannot open %1 to the print filters").arg(m_dir->path());
        return false;
    }
    for (const char *folder : {"ppd", "spool/tmp", "cache", "state", "log", "out", "ssl",
                               "bin/filter", "bin/backend", "client", "home"}) {
        if (!QDir().mkpath(configPath(QString::fromLatin1(folder)))) {
            *why = QStringLiteral("cannot make %1").arg(configPath(QString::fromLatin1(folder)));
            return false;
        }
    }
    if (!QFileInfo::exists(QString::fromLatin1(SystemDaemonFolder)
                           + QStringLiteral("/cups-exec"))) {
        *why =
            QStringLiteral("%1/cups-exec is missing (package cups-daemon)").arg(SystemDaemonFolder);
        return false;
    }
    // ServerBin is this folder's bin, so bin/daemon must lead to the system cups-exec.
    if (!QFile::link(QString::fromLatin1(SystemDaemonFolder),
                     configPath(QStringLiteral("bin/daemon")))) {
        *why = QStringLiteral("cannot link %1 into %2").arg(SystemDaemonFolder, m_dir->path());
        return false;
    }
    // Programs get 0755 and PPDs 0644, whatever permissions the checkout gave the fixtures.
    const QFile::Permissions program = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QFile::Permissions text =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (!CopyFixture(QStringLiteral("passthrough"),
                     configPath(QStringLiteral("bin/filter/passthrough")), program, why)
        || !CopyFixture(QStringLiteral("tofile"), configPath(QStringLiteral("bin/backend/tofile")),
                        program, why))
        return false;

    QByteArray printers = "# The queues of the test print server.\n";
    for (const Queue &queue : Queues) {
        const QString name = QString::fromLatin1(queue.name);
        if (!CopyFixture(QString::fromLatin1(queue.ppd),
                         configPath(QStringLiteral("ppd/%1.ppd").arg(name)), text, why))
            return false;
        // Compares addresses, so only the first table entry is the default.
        const bool isDefault = &queue == &Queues[0];
        const QString device = queue.unwritable ? QStringLiteral("tofile:") + outputPath(name)
                                                : QStringLiteral("file://") + outputPath(name);
        QString entry = QStringLiteral("<%1 %2>\n")
                            .arg(QLatin1String(isDefault ? "DefaultPrinter" : "Printer"), name);
        entry += QStringLiteral("Info %1\n").arg(QString::fromLatin1(queue.info));
        entry += QStringLiteral("Location Test bench\n");
        entry += QStringLiteral("DeviceURI %1\n").arg(device);
        entry +=
            QStringLiteral("State %1\n").arg(QLatin1String(queue.stopped ? "Stopped" : "Idle"));
        if (queue.message)
            entry += QStringLiteral("StateMessage %1\n").arg(QString::fromLatin1(queue.message));
        if (queue.stopped)
            entry += QStringLiteral("Reason paused\n");
        entry +=
            QStringLiteral("Accepting %1\n").arg(QLatin1String(queue.accepting ? "Yes" : "No"));
        entry += QStringLiteral("Shared No\nJobSheets none none\nOpPolicy default\n");
        // With abort-job a failed write ends only that job. With stop-printer a failure stops the
        // queue.
        entry += QStringLiteral("ErrorPolicy %1\n")
                     .arg(QLatin1String(queue.unwritable ? "abort-job" : "stop-printer"));
        entry +=
            QStringLiteral("</%1>\n").arg(QLatin1String(isDefault ? "DefaultPrinter" : "Printer"));
        printers += entry.toUtf8();
    }

    // Only the loopback port: no domain socket (through one the server names
    // its queues ipp://localhost/... on port 631, the machine's own server),
    // no browsing, no web pages, and anyone may do anything.
    const QByteArray cupsdConf =
        QStringLiteral("# The test print server, on a loopback port of its own.\n"
                       "LogLevel debug\n"
                       "MaxLogSize 0\n"
                       "Listen 127.0.0.1:%1\n"
                       "Browsing No\n"
                       "BrowseLocalProtocols none\n"
                       "WebInterface No\n"
                       "DefaultAuthType None\n"
                       "DefaultEncryption Never\n"
                       "DefaultPolicy default\n"
                       "PreserveJobHistory Yes\n"
                       "<Location />\n"
                       "  Order allow,deny\n"
                       "  Allow all\n"
                       "</Location>\n"
                       "<Policy default>\n"
                       "  JobPrivateAccess all\n"
                       "  JobPrivateValues none\n"
                       "  SubscriptionPrivateAccess all\n"
                       "  SubscriptionPrivateValues none\n"
                       "  <Limit All>\n"
                       "    Order deny,allow\n"
                       "  </Limit>\n"
                       "</Policy>\n")
            .arg(m_port)
            .toUtf8();

    // As root cupsd refuses to run its filters as root and wants a user of
    // its own (lp on Debian); as another user it stays that user, and the
    // groups named must exist.
    QString user, groupName, systemGroup;
    if (root) {
        // Falls back to nobody/nogroup where no lp user or group exists.
        user = getpwnam("lp") ? QStringLiteral("lp") : QStringLiteral("nobody");
        groupName = getgrnam("lp") ? QStringLiteral("lp") : QStringLiteral("nogroup");
        systemGroup = QStringLiteral("root");
    } else {
        // An unknown uid or gid leaves these names empty.
        user = UserName(geteuid());
        groupName = GroupName(getegid());
        systemGroup = groupName;
    }
    const QString d = m_dir->path();
    // Every path cupsd writes to points inside the temporary folder, and CreateSelfSignedCerts No
    // keeps it from making keys in ssl.
    const QByteArray filesConf = QStringLiteral("# Every file of the test print server is in %1.\n"
                                                "ServerRoot %1\n"
                                                "ServerBin %1/bin\n"
                                                "RequestRoot %1/spool\n"
                                                "TempDir %1/spool/tmp\n"
                                                "CacheDir %1/cache\n"
                                                "StateDir %1/state\n"
                                                "ServerKeychain %1/ssl\n"
                                                "CreateSelfSignedCerts No\n"
                                                "ErrorLog %1/log/error_log\n"
                                                "AccessLog %1/log/access_log\n"
                                                "PageLog %1/log/page_log\n"
                                                "Printcap %1/printcap\n"
                                                "FileDevice Yes\n"
                                                "User %2\n"
                                                "Group %3\n"
                                                "SystemGroup %4\n")
                                     .arg(d, user, groupName, systemGroup)
                                     .toUtf8();

    // Files are written in this order, and the first failure stops the rest and leaves its message
    // in why.
    return WriteFile(configPath(QStringLiteral("cupsd.conf")), cupsdConf, why)
        && WriteFile(configPath(QStringLiteral("cups-files.conf")), filesConf, why)
        && WriteFile(configPath(QStringLiteral("printers.conf")), printers, why);
}

bool PrivateCupsServer::launch(QString *why)
{
    // The scheduler's own environment, without what would point it or its
    // libcups elsewhere.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // setEnvironment has already pointed this process at the private server. These names are
    // removed again so that cupsd does not inherit them. keys() returns a separate list, so
    // removing inside the loop does not disturb it.
    for (const QString &name : environment.keys())
        if (name.startsWith(QLatin1String("CUPS_")) || name == QLatin1String("LPDEST")
            || name == QLatin1String("PRINTER") || name == QLatin1String("IPP_PORT"))
            environment.remove(name);
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(m_cupsd);
    // -f keeps cupsd in the foreground as the child of m_process. -c and -s name the two
    // configuration files.
    m_process.setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                            configPath(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
                            configPath(QStringLiteral("cups-files.conf"))});
    // stdout and stderr go together to log/cupsd.out, which logTail reads.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardOutputFile(configPath(QStringLiteral("log/cupsd.out")));
    // cupsd ends with this process, even when it crashes or is killed.
    const pid_t parent = getpid();
    // Runs in the child between fork and exec. PR_SET_PDEATHSIG sends SIGTERM when the parent
    // dies. The getppid check catches a parent that died before prctl took effect; the child then
    // exits with 127 instead of running orphaned.
    m_process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
    });
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        *why = QStringLiteral("cannot start %1: %2").arg(m_cupsd, m_process.errorString());
        return false;
    }
    m_pid = m_process.processId();
    return true;
}

bool PrivateCupsServer::waitUntilServing(int timeoutMs, QString *why)
{
    // Example: 30000 ms gives a deadline 30 s from now, reported as "within 30 s".
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const QStringList wanted = queueNames();
    QString lastProblem;
    for (;;) {
        // An ended cupsd is reported at once with its exit code and log, rather than being waited
        // out.
        if (m_process.state() == QProcess::NotRunning) {
            *why = QStringLiteral("cupsd ended (exit status %1) before it answered; its log:\n%2")
                       .arg(m_process.exitCode())
                       .arg(logTail());
            return false;
        }
        QString problem;
        const QStringList listed = ListedQueues(m_port, &problem);
        QStringList missing;
        for (const QString &name : wanted)
            if (!listed.contains(name))
                missing << name;
        if (problem.isEmpty() && missing.isEmpty())
            return true;
        // Keeps the latest reason, either the listing error or the queues not yet listed, for the
        // timeout message.
        lastProblem = problem.isEmpty()
            ? QStringLiteral("queues not listed: %1").arg(missing.join(QLatin1String(", ")))
            : problem;
        if (std::chrono::steady_clock::now() > deadline) {
            *why = QStringLiteral("cupsd did not answer on %1 within %2 s (%3); its log:\n%4")
                       .arg(address())
                       .arg(timeoutMs / 1000)
                       .arg(lastProblem, logTail());
            return false;
        }
        // Acts as a 50 ms pause that returns early if cupsd exits, so the check above sees it on
        // the next pass.
        m_process.waitForFinished(50);
    }
}

void PrivateCupsServer::setEnvironment()
{
    // Restoring first means a retry saves the original values, not those set by the previous
    // attempt.
    restoreEnvironment();
    // A null value means the variable is removed. CUPS_ENCRYPTION IfRequested matches the server's
    // DefaultEncryption Never.
    const QList<std::pair<QByteArray, QByteArray>> values = {
        {"CUPS_SERVER", address().toUtf8()},
        {"CUPS_SERVERROOT", QFile::encodeName(configPath(QStringLiteral("client")))},
        {"HOME", QFile::encodeName(configPath(QStringLiteral("home")))},
        {"CUPS_ENCRYPTION", "IfRequested"},
        {"LPDEST", QByteArray()},
        {"PRINTER", QByteArray()},
        {"IPP_PORT", QByteArray()},
    };
    for (const auto &[name, value] : values) {
        // An unset variable is saved as a null array, so restoring unsets it again.
        m_savedEnvironment.append({name,
                                   qEnvironmentVariableIsSet(name.constData())
                                       ? qgetenv(name.constData())
                                       : QByteArray()});
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
    // libcups keeps the server it has read in each thread; this one reads
    // CUPS_SERVER again.
    cupsSetServer(nullptr);
}

void PrivateCupsServer::restoreEnvironment()
{
    // Does nothing when nothing is saved, so a second stop (e.g. from the destructor) changes
    // nothing.
    if (m_savedEnvironment.isEmpty())
        return;
    for (const auto &[name, value] : std::as_const(m_savedEnvironment)) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
    m_savedEnvironment.clear();
    // Makes libcups read CUPS_SERVER again, now with the restored value.
    cupsSetServer(nullptr);
}

bool PrivateCupsServer::stopService()
{
    // Returns false when nothing was running, and otherwise whether cupsd has ended.
    if (!isRunning())
        return false;
    // SIGTERM first, with 5 s to exit. Then SIGKILL, with another 5 s.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    return !isRunning();
}

void PrivateCupsServer::stop()
{
    stopService();
    // m_dir is kept, so logTail and outputPath still work after stop.
    restoreEnvironment();
}

QString PrivateCupsServer::logTail(int lines) const
{
    // Before any folder exists there is no log to read.
    if (!m_dir)
        return QString();
    QString tail;
    for (const char *name : {"log/error_log", "log/cupsd.out"}) {
        QFile file(configPath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringList all =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (all.size() > lines)
            all = all.mid(all.size() - lines);
        if (!all.isEmpty())
            tail += QStringLiteral("--- %1:\n%2\n")
                        .arg(QString::fromLatin1(name), all.join(QLatin1Char('\n')));
    }
    return tail;
}
