// The private print server of the printing tests (support/cupsserver.h) and
// the services that hang or have gone (support/silentserver.h): what they
// promise the printing tests, checked through libcups as the program uses it.

#include "support/cupsserver.h"
#include "support/silentserver.h"

#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

#include <cerrno>
#include <optional>
#include <signal.h>

namespace {

const QString Fixtures = QStringLiteral(RHEOMARK_TEST_DATA "/cups/");

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True when no process has the id (cupsd has ended and been reaped).
bool ProcessGone(qint64 pid)
{
    return pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int GiveUp(http_t *, void *)
{
    return 0;
}

// A paper as libcups reports it: PWG name, size and margins in hundredths of
// a millimetre.
QString Describe(const cups_size_t &size)
{
    return QStringLiteral("%1 %2 x %3, margins left %4 right %5 top %6 bottom %7")
        .arg(QString::fromUtf8(size.media))
        .arg(size.width)
        .arg(size.length)
        .arg(size.left)
        .arg(size.right)
        .arg(size.top)
        .arg(size.bottom);
}

// A destination of the server CUPS_SERVER names, found as the program finds
// it, with a connection to it and its details.
struct Destination
{
    cups_dest_t *dest = nullptr;
    http_t *http = nullptr;
    cups_dinfo_t *info = nullptr;

    explicit Destination(const QString &queue)
    {
        dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr);
        if (dest)
            http = cupsConnectDest(dest, CUPS_DEST_FLAGS_NONE, 5000, nullptr, nullptr, 0, nullptr,
                                   nullptr);
        if (http)
            info = cupsCopyDestInfo(http, dest);
    }
    ~Destination()
    {
        cupsFreeDestInfo(info);
        httpClose(http);
        cupsFreeDests(dest ? 1 : 0, dest);
    }
    Destination(const Destination &) = delete;
    Destination &operator=(const Destination &) = delete;

    bool isValid() const { return info != nullptr; }

    QString option(const char *name) const
    {
        return QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options));
    }

    // Sends a PDF as one job with print-scaling=none; the job id, or 0 with
    // the server's answer in *status.
    int print(const QByteArray &pdf, ipp_status_t *status)
    {
        cups_option_t *options = nullptr;
        const int count = cupsAddOption("print-scaling", "none", 0, &options);
        int job = 0;
        *status = cupsCreateDestJob(http, dest, info, &job, "tst_cupsserver", count, options);
        cupsFreeOptions(count, options);
        if (*status != IPP_STATUS_OK)
            return 0;
        if (cupsStartDestDocument(http, dest, info, job, "frame-a4.pdf", CUPS_FORMAT_PDF, 0,
                                  nullptr, 1)
                != HTTP_STATUS_CONTINUE
            || cupsWriteRequestData(http, pdf.constData(), size_t(pdf.size()))
                != HTTP_STATUS_CONTINUE) {
            *status = cupsLastError();
            return 0;
        }
        *status = cupsFinishDestDocument(http, dest, info);
        return *status == IPP_STATUS_OK ? job : 0;
    }
};

// The attributes of a queue over IPP (Get-Printer-Attributes), from the
// server CUPS_SERVER names; the caller frees them.
ipp_t *PrinterAttributes(const QString &queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.toUtf8().constData());
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    return cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
}

QString StringAttribute(ipp_t *attributes, const char *name)
{
    return QString::fromUtf8(
        ippGetString(ippFindAttribute(attributes, name, IPP_TAG_ZERO), 0, nullptr));
}

// The names of the destinations libcups finds, and the default one.
QStringList DestinationNames(QString *defaultName)
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << QString::fromUtf8(dests[i].name);
        if (dests[i].is_default)
            *defaultName = QString::fromUtf8(dests[i].name);
    }
    cupsFreeDests(count, dests);
    return names;
}

} // namespace

class TestCupsServer : public QObject
{
    Q_OBJECT

private:
    // A user whose own print settings would send libcups elsewhere: another
    // server and encryption in ~/.cups/client.conf, another default
    // destination in ~/.cups/lpoptions, LPDEST and PRINTER. The private
    // server must win over all of them.
    QTemporaryDir m_home;
    QByteArray m_realHome;
    std::optional<QByteArray> m_serverBefore; // CUPS_SERVER, when it was set
    PrivateCupsServer m_server;
    QByteArray m_pdf;

private slots:
    void initTestCase()
    {
        PinTestLocale();
        m_pdf = ReadAll(Fixtures + QStringLiteral("frame-a4.pdf"));
        QVERIFY(!m_pdf.isEmpty());

        QVERIFY(m_home.isValid());
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral(".cups")));
        WriteTestFile(m_home.filePath(QStringLiteral(".cups/client.conf")),
                      "ServerName 127.0.0.1:9\nEncryption Required\n");
        WriteTestFile(m_home.filePath(QStringLiteral(".cups/lpoptions")),
                      "Default Paused\nDest Broken\n");
        m_realHome = qgetenv("HOME");
        if (qEnvironmentVariableIsSet("CUPS_SERVER"))
            m_serverBefore = qgetenv("CUPS_SERVER");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("LPDEST", "Paused");
        qputenv("PRINTER", "Broken");

        QString why;
        QVERIFY2(m_server.start(&why), qPrintable(why));
    }

    void cleanupTestCase()
    {
        const qint64 pid = m_server.processId();
        QVERIFY(pid > 0);
        m_server.stop();
        QVERIFY2(ProcessGone(pid), "cupsd is still running after stop()");
        // The environment is as it was before start().
        QCOMPARE(qgetenv("HOME"), QFile::encodeName(m_home.path()));
        QCOMPARE(qgetenv("LPDEST"), QByteArray("Paused"));
        QCOMPARE(qgetenv("PRINTER"), QByteArray("Broken"));
        QCOMPARE(qEnvironmentVariableIsSet("CUPS_SERVER"), m_serverBefore.has_value());
        QCOMPARE(qgetenv("CUPS_SERVER"), m_serverBefore.value_or(QByteArray()));
        qputenv("HOME", m_realHome);
    }

    // --- The server and its queues ------------------------------------------

    void isPrivateAndNamedInTheEnvironment()
    {
        const QString address = m_server.address();
        QVERIFY(address.startsWith(QLatin1String("localhost:")));
        QVERIFY(m_server.port() > 0);
        QVERIFY(m_server.port() != 631);
        QCOMPARE(qEnvironmentVariable("CUPS_SERVER"), address);
        // libcups in this process goes to it.
        QCOMPARE(QString::fromUtf8(cupsServer()) + QLatin1Char(':') + QString::number(ippPort()),
                 address);
        QVERIFY(!qEnvironmentVariableIsSet("LPDEST"));
        QVERIFY(!qEnvironmentVariableIsSet("PRINTER"));
    }

    void listsTheQueuesWithOfficeA4AsDefault()
    {
        QString defaultName;
        QStringList names = DestinationNames(&defaultName);
        names.sort();
        QStringList expected = PrivateCupsServer::queueNames();
        expected.sort();
        QCOMPARE(names, expected);
        QCOMPARE(defaultName, QStringLiteral("Office-A4"));
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        QVERIFY(dest);
        QCOMPARE(QString::fromUtf8(dest->name), QStringLiteral("Office-A4"));
        cupsFreeDests(1, dest);
    }

    // The papers each queue reports over IPP with CUPS_MEDIA_FLAGS_DEFAULT, in
    // the order libcups lists them (by width, then length; not the PPD's
    // order), and its default paper (media-default, with its margins in
    // media-col-default). The sizes are the PPDs' PaperDimension in points
    // turned into hundredths of a millimetre and rounded: A4 (595 x 842 pt) is
    // 209.90 x 297.04 mm, not 210 x 297.
    //
    // The default is media-default: cupsGetDestMediaDefault() does not read
    // it; with CUPS_MEDIA_FLAGS_DEFAULT it answers Letter for Office-A4.
    void reportsPapersAndMargins_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("defaultMedia");
        QTest::addColumn<QStringList>("papers");

        const auto m12 = QStringLiteral(", margins left 423 right 423 top 423 bottom 423");
        const auto m18 = QStringLiteral(", margins left 635 right 635 top 635 bottom 635");
        const auto m18b36 = QStringLiteral(", margins left 635 right 635 top 635 bottom 1270");
        const auto a4 = QStringLiteral("iso_a4_210x297mm 20990 x 29704");
        const auto letter = QStringLiteral("na_letter_8.5x11in 21590 x 27940");
        const auto legal = QStringLiteral("na_legal_8.5x14in 21590 x 35560");
        const auto a5 = QStringLiteral("iso_a5_148x210mm 14817 x 20990");

        QTest::newRow("Office-A4")
            << "Office-A4"
            << "iso_a4_210x297mm" << QStringList{a5 + m12, a4 + m12, letter + m12, legal + m12};
        QTest::newRow("Office-Letter")
            << "Office-Letter"
            << "na_letter_8.5x11in" << QStringList{a4 + m18, letter + m18, legal + m18};
        QTest::newRow("Wide-Margins")
            << "Wide-Margins"
            << "iso_a4_210x297mm" << QStringList{a4 + m18b36, letter + m18b36};
        QTest::newRow("Label-4x6")
            << "Label-4x6"
            << "na_index-4x6_4x6in"
            << QStringList{QStringLiteral(
                   "na_index-4x6_4x6in 10160 x 15240, margins left 150 right 150 top 150 "
                   "bottom 150")};
        for (const char *queue : {"Rejecting", "Paused", "Broken"})
            QTest::newRow(queue) << queue << "iso_a4_210x297mm" << QStringList{a4 + m12};
    }

    void reportsPapersAndMargins()
    {
        QFETCH(QString, queue);
        QFETCH(QString, defaultMedia);
        QFETCH(QStringList, papers);

        Destination destination(queue);
        QVERIFY2(destination.isValid(), cupsLastErrorString());
        QStringList reported;
        const int count = cupsGetDestMediaCount(destination.http, destination.dest,
                                                destination.info, CUPS_MEDIA_FLAGS_DEFAULT);
        for (int i = 0; i < count; ++i) {
            cups_size_t size;
            QVERIFY(cupsGetDestMediaByIndex(destination.http, destination.dest, destination.info, i,
                                            CUPS_MEDIA_FLAGS_DEFAULT, &size));
            reported << Describe(size);
        }
        QCOMPARE(reported, papers);

        ipp_attribute_t *media =
            cupsFindDestDefault(destination.http, destination.dest, destination.info, "media");
        QCOMPARE(QString::fromUtf8(ippGetString(media, 0, nullptr)), defaultMedia);
        // media-col-default is the same paper with the same margins.
        ipp_t *collection = ippGetCollection(
            cupsFindDestDefault(destination.http, destination.dest, destination.info, "media-col"),
            0);
        QVERIFY(collection);
        ipp_t *sizeCollection = ippGetCollection(
            ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION), 0);
        QVERIFY(sizeCollection);
        cups_size_t size{};
        qstrncpy(size.media, defaultMedia.toUtf8().constData(), sizeof size.media);
        size.width =
            ippGetInteger(ippFindAttribute(sizeCollection, "x-dimension", IPP_TAG_INTEGER), 0);
        size.length =
            ippGetInteger(ippFindAttribute(sizeCollection, "y-dimension", IPP_TAG_INTEGER), 0);
        size.left =
            ippGetInteger(ippFindAttribute(collection, "media-left-margin", IPP_TAG_INTEGER), 0);
        size.right =
            ippGetInteger(ippFindAttribute(collection, "media-right-margin", IPP_TAG_INTEGER), 0);
        size.top =
            ippGetInteger(ippFindAttribute(collection, "media-top-margin", IPP_TAG_INTEGER), 0);
        size.bottom =
            ippGetInteger(ippFindAttribute(collection, "media-bottom-margin", IPP_TAG_INTEGER), 0);
        QVERIFY2(papers.contains(Describe(size)), qPrintable(Describe(size)));
    }

    // What a queue says about itself before any job.
    void reportsQueueStates_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<bool>("accepting");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");

        QTest::newRow("Office-A4") << "Office-A4" << true << int(IPP_PSTATE_IDLE) << QString();
        QTest::newRow("Rejecting")
            << "Rejecting" << false << int(IPP_PSTATE_IDLE) << "Out of paper in tray 2 (test)";
        QTest::newRow("Paused") << "Paused" << true << int(IPP_PSTATE_STOPPED) << "Paused (test)";
        QTest::newRow("Broken") << "Broken" << true << int(IPP_PSTATE_IDLE) << QString();
    }

    void reportsQueueStates()
    {
        QFETCH(QString, queue);
        QFETCH(bool, accepting);
        QFETCH(int, state);
        QFETCH(QString, message);

        ipp_t *attributes = PrinterAttributes(queue);
        QVERIFY2(attributes, cupsLastErrorString());
        const bool isAccepting = ippGetBoolean(
            ippFindAttribute(attributes, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN), 0);
        const int printerState =
            ippGetInteger(ippFindAttribute(attributes, "printer-state", IPP_TAG_ENUM), 0);
        const QString stateMessage = StringAttribute(attributes, "printer-state-message");
        ippDelete(attributes);
        QCOMPARE(isAccepting, accepting);
        QCOMPARE(printerState, state);
        QCOMPARE(stateMessage, message);
    }

    // --- Jobs ---------------------------------------------------------------

    // A PDF sent to a queue ends as the queue's device makes it end: on the
    // working queues it arrives in the output file byte for byte (the fixture
    // holds every byte value), never rasterised or scaled; on Broken the job
    // is aborted with the device's complaint as its message.
    void jobOutcome_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<int>("finalState");
        QTest::addColumn<bool>("arrives");
        QTest::addColumn<QString>("message");

        for (const char *queue : {"Office-A4", "Office-Letter", "Wide-Margins", "Label-4x6"})
            QTest::newRow(queue) << queue << int(IPP_JSTATE_COMPLETED) << true << QString();
        QTest::newRow("Broken: aborted")
            << "Broken" << int(IPP_JSTATE_ABORTED) << false
            << "Cannot write the print data to " + m_server.outputPath("Broken");
        QTest::newRow("Paused: stays pending")
            << "Paused" << int(IPP_JSTATE_PENDING) << false << QString();
    }

    void jobOutcome()
    {
        QFETCH(QString, queue);
        QFETCH(int, finalState);
        QFETCH(bool, arrives);
        QFETCH(QString, message);

        const QString output = m_server.outputPath(queue);
        QFile::remove(output);
        Destination destination(queue);
        QVERIFY2(destination.isValid(), cupsLastErrorString());
        ipp_status_t status;
        const int job = destination.print(m_pdf, &status);
        QVERIFY2(job > 0, cupsLastErrorString());

        const bool pending = finalState == IPP_JSTATE_PENDING;
        // A job on a stopped queue never finishes: waiting for it times out.
        QCOMPARE(m_server.waitForJobsDone(pending ? 1500 : 20000, queue), !pending);
        QString jobMessage;
        QCOMPARE(m_server.jobState(job, &jobMessage), finalState);
        QCOMPARE(jobMessage, message);
        if (arrives)
            QVERIFY(ReadAll(output) == m_pdf);
        else
            QVERIFY(!QFile::exists(output));
        if (pending) {
            QVERIFY(cupsCancelDestJob(destination.http, destination.dest, job) == IPP_STATUS_OK);
            QVERIFY(m_server.waitForJobsDone(5000));
            QCOMPARE(m_server.jobState(job), int(IPP_JSTATE_CANCELED));
        }
    }

    // Rejecting refuses a job at once, and says why among its attributes;
    // setAccepting() turns a working queue away the same way and back.
    void refusedJobs_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("reason");

        QTest::newRow("Rejecting") << "Rejecting"
                                   << "Out of paper in tray 2 (test)";
        QTest::newRow("Office-Letter turned away") << "Office-Letter"
                                                   << "Cover open (test)";
    }

    void refusedJobs()
    {
        QFETCH(QString, queue);
        QFETCH(QString, reason);

        const bool turnedAway = queue != QLatin1String("Rejecting");
        QString why;
        if (turnedAway)
            QVERIFY2(m_server.setAccepting(queue, false, reason, &why), qPrintable(why));
        {
            Destination destination(queue);
            QVERIFY2(destination.isValid(), cupsLastErrorString());
            QCOMPARE(destination.option("printer-is-accepting-jobs"), QStringLiteral("false"));
            ipp_status_t status;
            QCOMPARE(destination.print(m_pdf, &status), 0);
            QCOMPARE(status, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
            ipp_t *attributes = PrinterAttributes(queue);
            QCOMPARE(StringAttribute(attributes, "printer-state-message"), reason);
            ippDelete(attributes);
        }
        if (turnedAway) {
            QVERIFY2(m_server.setAccepting(queue, true, QString(), &why), qPrintable(why));
            Destination destination(queue);
            QCOMPARE(destination.option("printer-is-accepting-jobs"), QStringLiteral("true"));
            ipp_status_t status;
            const int job = destination.print(m_pdf, &status);
            QVERIFY2(job > 0, cupsLastErrorString());
            QVERIFY(m_server.waitForJobsDone(20000, queue));
            QCOMPARE(m_server.jobState(job), int(IPP_JSTATE_COMPLETED));
        }
    }

    // --- A second server: queues deleted, the service stopped -----------------

    void secondServerDeletesQueuesAndStops()
    {
        const QString first = m_server.address();
        qint64 pid = 0;
        QString gone;
        {
            PrivateCupsServer second;
            QString why;
            QVERIFY2(second.start(&why), qPrintable(why));
            QVERIFY(second.address() != first);
            QCOMPARE(qEnvironmentVariable("CUPS_SERVER"), second.address());
            pid = second.processId();

            // The queue is gone from the list, and deleting it again fails.
            QVERIFY2(second.deleteQueue(QStringLiteral("Label-4x6"), &why), qPrintable(why));
            QString defaultName;
            const QStringList names = DestinationNames(&defaultName);
            QVERIFY(!names.contains(QStringLiteral("Label-4x6")));
            QCOMPARE(names.size(), PrivateCupsServer::queueNames().size() - 1);
            QVERIFY(!cupsGetNamedDest(CUPS_HTTP_DEFAULT, "Label-4x6", nullptr));
            why.clear();
            QVERIFY(!second.deleteQueue(QStringLiteral("Label-4x6"), &why));
            QVERIFY(!why.isEmpty());

            // A stopped service refuses connections at once; the address stays.
            QVERIFY(second.stopService());
            QVERIFY(!second.isRunning());
            QCOMPARE(second.processId(), qint64(0));
            QVERIFY2(ProcessGone(pid), "cupsd is still running after stopService()");
            QCOMPARE(qEnvironmentVariable("CUPS_SERVER"), second.address());
            gone = second.address();
        }
        // Its end gives the environment back to the first.
        QCOMPARE(qEnvironmentVariable("CUPS_SERVER"), first);
        QVERIFY(ProcessGone(pid));
        QString defaultName;
        QCOMPARE(DestinationNames(&defaultName).size(), PrivateCupsServer::queueNames().size());

        const int port = gone.section(QLatin1Char(':'), 1).toInt();
        QElapsedTimer timer;
        timer.start();
        http_t *http = httpConnect2("localhost", port, nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
        QVERIFY(!http);
        QVERIFY(timer.elapsed() < 2000);
    }

    void missingSchedulerIsReported()
    {
        const QString before = qEnvironmentVariable("CUPS_SERVER");
        PrivateCupsServer server;
        server.setCupsdPath(QStringLiteral("/nonexistent/cupsd"));
        QString why;
        QVERIFY(!server.start(&why));
        QVERIFY2(why.startsWith(QLatin1String("cupsd is not installed (package cups-daemon)")),
                 qPrintable(why));
        QCOMPARE(qEnvironmentVariable("CUPS_SERVER"), before);
    }

    // --- Services that do not answer ------------------------------------------

    // With a connection timeout and a timeout callback that gives up, a libcups
    // request to a service that hangs fails in about the time given, and one
    // to a service that has gone fails at once, instead of waiting.
    void unansweredRequestsFailInTime_data()
    {
        QTest::addColumn<bool>("hangs");
        QTest::newRow("hung service") << true;
        QTest::newRow("stopped service") << false;
    }

    void unansweredRequestsFailInTime()
    {
        QFETCH(bool, hangs);

        SilentServer silent;
        QVERIFY(silent.isListening());
        const QString address = hangs ? silent.address() : UnusedAddress();
        QVERIFY(address.startsWith(QLatin1String("localhost:")));
        const int port = address.section(QLatin1Char(':'), 1).toInt();

        QElapsedTimer timer;
        timer.start();
        http_t *http = httpConnect2("localhost", port, nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_IF_REQUESTED, 1, 2000, nullptr);
        // The system accepts the connection for the silent service.
        QCOMPARE(http != nullptr, hangs);
        if (http) {
            httpSetTimeout(http, 1.0, GiveUp, nullptr);
            ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
            ipp_t *response = cupsDoRequest(http, request, "/");
            QVERIFY(!response);
            QVERIFY(cupsLastError() > IPP_STATUS_OK_CONFLICTING);
            httpClose(http);
        }
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestCupsServer)
#include "tst_cupsserver.moc"
