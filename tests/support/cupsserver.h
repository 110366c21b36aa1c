#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

// A print service of the test program's own: the system's cupsd started as a
// child on a free loopback port, with its configuration, spool and logs in a
// temporary folder. The machine's own print service and its configuration in
// /etc/cups are never used or touched.
//
// Its queues, each a PPD from tests/data/cups whose one filter hands the job's
// PDF to the device byte for byte (never rasterised or scaled):
//
//   Office-A4      the default destination; A4 (default), Letter, A5, Legal;
//                  margins 12 pt (4.23 mm) on every side
//   Office-Letter  Letter (default), Legal, A4; margins 18 pt (6.35 mm)
//   Wide-Margins   A4 (default), Letter; margins 18 pt, 36 pt (12.7 mm) at the
//                  bottom
//   Label-4x6      one paper, 4 x 6 in (288 x 432 pt); margins 4.25 pt (1.5 mm)
//   Rejecting      A4; not accepting jobs, "Out of paper in tray 2 (test)"
//   Paused         A4; accepting, but stopped: its jobs stay pending
//   Broken         A4; its device cannot be written: its jobs end aborted
//
// The jobs of the first six go to outputPath(queue), a file the server writes
// itself (a file: device) and truncates for each job.
//
// start() points this process and the programs it starts at the server:
// CUPS_SERVER is its address, and CUPS_SERVERROOT and HOME are empty folders
// of its own, so that no client.conf or lpoptions of the machine or the user
// chooses another server, another default destination or other options;
// LPDEST and PRINTER are unset. stop() puts them back. libcups reads HOME and
// CUPS_SERVERROOT once in each thread, the first time the thread calls it: so
// start the server before anything in the test calls libcups.
//
// A test that needs the server fails when it cannot start, with start()'s
// reason; it never skips.
class PrivateCupsServer
{
public:
    PrivateCupsServer();
    // Stops the server whatever happened.
    ~PrivateCupsServer();

    PrivateCupsServer(const PrivateCupsServer &) = delete;
    PrivateCupsServer &operator=(const PrivateCupsServer &) = delete;

    // The queues, in the order above; the first is the default destination.
    static QStringList queueNames();

    // The scheduler to start; /usr/sbin/cupsd unless changed before start().
    void setCupsdPath(const QString &path) { m_cupsd = path; }

    // Writes the configuration, starts cupsd and waits until it lists all the
    // queues over IPP (up to 30 s). On failure returns false with the reason
    // in *why: cupsd is not installed, it ended, or it did not answer in
    // time, with the end of its error log.
    bool start(QString *why);

    // Stops cupsd (SIGTERM, then SIGKILL after 5 s) and restores the
    // environment; the files stay until the object goes.
    void stop();

    // Stops cupsd but keeps the address: a print service that has gone away.
    // True when cupsd was running and has ended.
    bool stopService();

    bool isRunning() const;
    // The process id of cupsd while it runs, else 0.
    qint64 processId() const;

    // "localhost:PORT", as CUPS_SERVER has it; empty before start().
    QString address() const;
    int port() const { return m_port; }

    // The file a queue's device writes each job to.
    QString outputPath(const QString &queue) const;

    // The last lines of cupsd's error log, with what it wrote to its standard
    // output and error.
    QString logTail(int lines = 40) const;

    // Waits until no job of the queue (of any queue when empty) is pending,
    // held, processing or stopped. False when some still are after timeoutMs:
    // a job on Paused stays pending.
    bool waitForJobsDone(int timeoutMs, const QString &queue = QString()) const;

    // The IPP job-state of a job (3 pending ... 9 completed, as ipp_jstate_t),
    // 0 when the server does not know it; *message gets its
    // job-printer-state-message.
    int jobState(int jobId, QString *message = nullptr) const;

    // The jobs of a queue (of all queues when empty) that are not finished,
    // with their IPP job-state.
    QList<std::pair<int, int>> activeJobs(const QString &queue = QString(),
                                          QString *why = nullptr) const;

    // CUPS-Delete-Printer: the queue is gone, and with it its jobs.
    bool deleteQueue(const QString &queue, QString *why);

    // CUPS-Accept-Jobs, or CUPS-Reject-Jobs with reason as the queue's
    // printer-state-message.
    bool setAccepting(const QString &queue, bool accepting, const QString &reason, QString *why);

    // While held, every new job of the queue waits, held (indefinitely),
    // without the printer being stopped, so that a client following it waits
    // until it gives up or cancels.
    bool holdNewJobs(const QString &queue, bool hold, QString *why);

private:
    bool writeConfiguration(QString *why);
    bool launch(QString *why);
    bool waitUntilServing(int timeoutMs, QString *why);
    void setEnvironment();
    void restoreEnvironment();
    QString configPath(const QString &name) const;

    QString m_cupsd = QStringLiteral("/usr/sbin/cupsd");
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    qint64 m_pid = 0;
    int m_port = 0;
    // The variables start() changed, with their values before (a null array
    // for one that was not set).
    QList<std::pair<QByteArray, QByteArray>> m_savedEnvironment;
};
