// The print service as the program speaks to it (render/printservice.h),
// against a private server: the queues with their papers and printable
// areas, gages sent on each queue's own paper and received at true scale,
// and every way a job or a talk with the service can end.
#include "render/printedgage.h"
#include "render/printservice.h"
#include "render/queuetarget.h"
#include "support/cupsserver.h"
#include "support/pdfmeasure.h"
#include "support/printedsheet.h"
#include "support/silentserver.h"
#include "support/testgages.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

const QString Fixtures = QStringLiteral(RHEOMARK_TEST_DATA "/cups/");
const QString A4Media = QStringLiteral("iso_a4_210x297mm");

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A paper as the program keeps it, for comparing with what the server says.
QString Describe(const QueuePaper &paper)
{
    return QStringLiteral("%1 \"%2\" %3 x %4 mm, margins %5 %6 %7 %8")
        .arg(paper.media, paper.caption)
        .arg(paper.sizeMm.width(), 0, 'f', 2)
        .arg(paper.sizeMm.height(), 0, 'f', 2)
        .arg(paper.marginsMm.left(), 0, 'f', 2)
        .arg(paper.marginsMm.top(), 0, 'f', 2)
        .arg(paper.marginsMm.right(), 0, 'f', 2)
        .arg(paper.marginsMm.bottom(), 0, 'f', 2);
}

QStringList Describe(const QList<QueuePaper> &papers)
{
    QStringList described;
    for (const QueuePaper &paper : papers)
        described << Describe(paper);
    return described;
}

const PrintQueue *Find(const QueueListing &listing, const QString &name)
{
    for (const PrintQueue &queue : listing.queues) {
        if (queue.name == name)
            return &queue;
    }
    return nullptr;
}

// A job attribute as the server keeps it (its first value as text).
QString JobAttribute(int jobId, const char *name)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d",
                     jobId);
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ipp_attribute_t *attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
    char text[256] = "";
    if (attribute)
        ippAttributeString(attribute, text, sizeof text);
    ippDelete(response);
    return QString::fromUtf8(text);
}

// CUPS_SERVER names another address while it lives.
class ServerAddress
{
public:
    explicit ServerAddress(const QString &address) : m_before(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", address.toUtf8());
    }
    ~ServerAddress() { qputenv("CUPS_SERVER", m_before); }
    ServerAddress(const ServerAddress &) = delete;
    ServerAddress &operator=(const ServerAddress &) = delete;

private:
    QByteArray m_before;
};

double SecondsSince(const QElapsedTimer &timer)
{
    return timer.elapsed() / 1000.0;
}

} // namespace

class TestPrintService : public QObject
{
    Q_OBJECT

private:
    PrivateCupsServer m_server;
    QTemporaryDir m_dir;

    // A one-page A4 document sent to a queue.
    JobRequest frameJob(const QString &queue, bool wait = true) const
    {
        JobRequest job;
        job.queue = queue;
        job.title = QStringLiteral("tst_printservice");
        job.what = QStringLiteral("the test page");
        job.pdfPath = Fixtures + QStringLiteral("frame-a4.pdf");
        job.media = A4Media;
        job.wait = wait;
        return job;
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
        if (!HasPoppler())
            QFAIL("pdftoppm, pdftotext and pdfinfo (poppler-utils) are needed: run scripts/ensure-deps");
        QString why;
        QVERIFY2(m_server.start(&why), qPrintable(why));
    }

    void cleanup() { PrintService::SetAnswerSeconds(10); }

    // --- The queues ---------------------------------------------------------

    // Every queue once, the server's default marked and no other, with its
    // state: a queue that refuses jobs or is stopped is listed all the same.
    void listsTheQueues()
    {
        const QueueListing listing = PrintService().queues(false);
        QVERIFY2(listing.fault == ServiceFault::None, qPrintable(listing.message));
        QStringList names;
        QStringList defaults;
        for (const PrintQueue &queue : listing.queues) {
            names << queue.name;
            if (queue.isDefault)
                defaults << queue.name;
            QCOMPARE(queue.accepting, queue.name != QLatin1String("Rejecting"));
            QCOMPARE(queue.paused, queue.name == QLatin1String("Paused"));
        }
        names.sort();
        QStringList expected = PrivateCupsServer::queueNames();
        expected.sort();
        QCOMPARE(names, expected);
        QCOMPARE(defaults, QStringList{"Office-A4"});
    }

    // The papers as libcups reports them (sizes from the PPDs' points, in
    // the order libcups lists them), captioned for people, with their
    // margins and the queue's own default; the same from the listing and
    // from asking the one queue.
    void papersWithTheirMargins_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("defaultMedia");
        QTest::addColumn<QStringList>("papers");

        const auto a5 = QStringLiteral("iso_a5_148x210mm \"A5\" 148.17 x 209.90 mm");
        const auto a4 = QStringLiteral("iso_a4_210x297mm \"A4\" 209.90 x 297.04 mm");
        const auto letter = QStringLiteral("na_letter_8.5x11in \"Letter\" 215.90 x 279.40 mm");
        const auto legal = QStringLiteral("na_legal_8.5x14in \"Legal\" 215.90 x 355.60 mm");
        const auto m12 = QStringLiteral(", margins 4.23 4.23 4.23 4.23");
        const auto m18 = QStringLiteral(", margins 6.35 6.35 6.35 6.35");
        const auto m18b36 = QStringLiteral(", margins 6.35 6.35 6.35 12.70");
        QTest::newRow("Office-A4") << "Office-A4" << "iso_a4_210x297mm"
                                   << QStringList{a5 + m12, a4 + m12, letter + m12, legal + m12};
        QTest::newRow("Office-Letter") << "Office-Letter" << "na_letter_8.5x11in"
                                       << QStringList{a4 + m18, letter + m18, legal + m18};
        QTest::newRow("Wide-Margins") << "Wide-Margins" << "iso_a4_210x297mm" << QStringList{a4 + m18b36, letter + m18b36};
        QTest::newRow("Label-4x6")
            << "Label-4x6" << "na_index-4x6_4x6in"
            << QStringList{"na_index-4x6_4x6in \"4 \u00d7 6 in\" 101.60 x 152.40 mm, margins 1.50 1.50 1.50 1.50"};
        for (const char *queue : {"Rejecting", "Paused", "Broken"})
            QTest::newRow(queue) << queue << "iso_a4_210x297mm" << QStringList{a4 + m12};
    }

    void papersWithTheirMargins()
    {
        QFETCH(QString, queue);
        QFETCH(QString, defaultMedia);
        QFETCH(QStringList, papers);

        const QueueListing listing = PrintService().queues(true);
        QVERIFY2(listing.fault == ServiceFault::None, qPrintable(listing.message));
        const PrintQueue *listed = Find(listing, queue);
        QVERIFY(listed);
        QCOMPARE(Describe(listed->papers), papers);
        QCOMPARE(listed->defaultMedia, defaultMedia);

        const QueueDetails asked = PrintService().queue(queue);
        QVERIFY2(asked.fault == ServiceFault::None, qPrintable(asked.message));
        QCOMPARE(asked.queue.name, queue);
        QCOMPARE(Describe(asked.queue.papers), papers);
        QCOMPARE(asked.queue.defaultMedia, defaultMedia);
    }

    // --- True scale through the service ------------------------------------

    void trueScaleOnEveryQueue_data()
    {
        QTest::addColumn<GageDesign>("gage");
        QTest::addColumn<QString>("queue");
        const QList<std::pair<QString, GageDesign>> gages{
            {QStringLiteral("parshall-1ft"), ExampleGage(QStringLiteral("parshall-1ft.gag"))},
            {QStringLiteral("vnotch-90-metric"), ExampleGage(QStringLiteral("vnotch-90-metric.gag"))},
            {QStringLiteral("3 m gage"), EvenGage(0.01, 3)},
        };
        for (const auto &[name, gage] : gages) {
            for (const char *queue : {"Office-A4", "Office-Letter", "Wide-Margins", "Label-4x6"})
                QTest::addRow("%s on %s", qPrintable(name), queue) << gage << QString::fromLatin1(queue);
        }
    }

    // A gage laid out on the queue's default paper less its margins, painted
    // as the program paints it and sent: the device receives the document as
    // sent, on pages of the queue's paper (never another, never shrunk),
    // every tick within 0.05 mm of its head's place and nothing drawn where
    // the printer cannot print.
    void trueScaleOnEveryQueue()
    {
        QFETCH(GageDesign, gage);
        QFETCH(QString, queue);

        const QueueDetails details = PrintService().queue(queue);
        QVERIFY2(details.fault == ServiceFault::None, qPrintable(details.message));
        const auto paper = std::find_if(details.queue.papers.begin(), details.queue.papers.end(),
                                        [&](const QueuePaper &p) { return p.media == details.queue.defaultMedia; });
        QVERIFY(paper != details.queue.papers.end());

        gage.Filename = m_dir.filePath(QStringLiteral("sent.gag"));
        QueueTarget target(queue, *paper, false);
        const GagePrintOutcome printed = PrintGage(target, gage, GageSlope(gage), GagePrintSettings());
        QVERIFY2(printed.status.ok, qPrintable(printed.status.message));
        const QByteArray sent = ReadAll(target.documentPath());
        QVERIFY(!sent.isEmpty());

        JobRequest job;
        job.queue = queue;
        job.title = QStringLiteral("sent");
        job.what = QStringLiteral("the wall gage");
        job.pdfPath = target.documentPath();
        job.media = paper->media;
        const JobOutcome outcome = PrintService().submit(job);
        QVERIFY2(outcome.end == JobEnd::Printed, qPrintable(outcome.message));
        QVERIFY(outcome.message.contains(queue));
        // The paper asked for, and the service told not to fit the pages to it.
        QCOMPARE(JobAttribute(outcome.jobId, "media"), paper->media);
        QCOMPARE(JobAttribute(outcome.jobId, "print-scaling"), QStringLiteral("none"));

        const QString received = m_server.outputPath(queue);
        QVERIFY(ReadAll(received) == sent);
        const QList<QSizeF> sizes = PdfPageSizesMm(received);
        QCOMPARE(sizes.size(), printed.pages);
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            QVERIFY2(std::fabs(sizes[i].width() - paper->sizeMm.width()) < 0.1
                         && std::fabs(sizes[i].height() - paper->sizeMm.height()) < 0.1,
                     qPrintable(QStringLiteral("page %1 is %2 x %3 mm on %4")
                                    .arg(i + 1).arg(sizes[i].width()).arg(sizes[i].height()).arg(paper->caption)));
        }

        const PrintedSheet sheet{paper->sizeMm, paper->marginsMm, target.printableSizeMm()};
        const QString scratch = m_dir.filePath(QStringLiteral("received"));
        const QStringList misplaced =
            MisplacedTicks(received, printed.pages, sheet, gage, printed.labels.sizes, scratch);
        QVERIFY2(misplaced.isEmpty(), qPrintable(QStringList(misplaced.mid(0, 5)).join(QLatin1Char('\n'))));
        for (int page = 1; page <= printed.pages; ++page) {
            const QString ink = InkOutsidePrintable(received, page, sheet, scratch);
            QVERIFY2(ink.isEmpty(), qPrintable(ink));
        }
    }

    // --- How jobs end -------------------------------------------------------

    void jobEndings_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<bool>("wait");
        QTest::addColumn<int>("end");        // JobEnd
        QTest::addColumn<int>("serverState"); // ipp_jstate_t on the server, 0: no job
        QTest::addColumn<QString>("said");    // in the user's sentence

        QTest::newRow("printed") << "Office-A4" << true << int(JobEnd::Printed) << int(IPP_JSTATE_COMPLETED)
                                 << "printed the test page";
        QTest::newRow("not followed") << "Office-A4" << false << int(JobEnd::Accepted) << 0 << "accepted";
        QTest::newRow("refused") << "Rejecting" << true << int(JobEnd::Refused) << 0
                                 << "Out of paper in tray 2 (test)";
        QTest::newRow("held on a paused printer") << "Paused" << true << int(JobEnd::Held)
                                                  << int(IPP_JSTATE_PENDING) << "paused";
        QTest::newRow("aborted") << "Broken" << true << int(JobEnd::Aborted) << int(IPP_JSTATE_ABORTED)
                                 << "stopped job";
    }

    void jobEndings()
    {
        QFETCH(QString, queue);
        QFETCH(bool, wait);
        QFETCH(int, end);
        QFETCH(int, serverState);
        QFETCH(QString, said);

        // A job followed for ever is given up on, so that the test fails
        // instead of hanging.
        std::atomic<bool> giveUp{false};
        QElapsedTimer clock;
        clock.start();
        const JobOutcome outcome = PrintService(&giveUp).submit(frameJob(queue, wait), [&](const QString &) {
            if (clock.elapsed() > 20000)
                giveUp = true;
        });
        QVERIFY2(!giveUp, "the job was followed for 20 s without an end");
        QVERIFY2(int(outcome.end) == end, qPrintable(outcome.message));
        QVERIFY2(outcome.message.contains(said), qPrintable(outcome.message));
        QVERIFY2(outcome.message.contains(queue), qPrintable(outcome.message));
        QCOMPARE(outcome.ok(), end == int(JobEnd::Printed) || end == int(JobEnd::Accepted) || end == int(JobEnd::Held));
        if (end == int(JobEnd::Refused)) {
            QCOMPARE(outcome.jobId, 0);
            QVERIFY(m_server.activeJobs(queue).isEmpty());
            return;
        }
        QVERIFY(outcome.jobId > 0);
        if (serverState != 0)
            QCOMPARE(m_server.jobState(outcome.jobId), serverState);
        else
            QVERIFY(m_server.waitForJobsDone(10000, queue));
    }

    // --- A service that is not there, not answering, or has no such queue ---

    void serviceFaults_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("fault");  // ServiceFault
        QTest::newRow("queue deleted") << "deleted" << int(ServiceFault::NoSuchQueue);
        QTest::newRow("service stopped") << "stopped" << int(ServiceFault::NotRunning);
        QTest::newRow("nothing at the address") << "unused" << int(ServiceFault::NotRunning);
        QTest::newRow("service silent") << "silent" << int(ServiceFault::NoAnswer);
    }

    // Each is told for what it is, nothing is sent, and a silent service is
    // given up on after the answer time instead of hanging the caller.
    void serviceFaults()
    {
        QFETCH(QString, situation);
        QFETCH(int, fault);
        const QString queue = QStringLiteral("Label-4x6");

        // What goes away goes on a server of its own, so the one the other
        // tests use stays whole.
        std::unique_ptr<PrivateCupsServer> other;
        std::unique_ptr<SilentServer> silent;
        std::unique_ptr<ServerAddress> address;
        if (situation == QLatin1String("deleted") || situation == QLatin1String("stopped")) {
            other = std::make_unique<PrivateCupsServer>();
            QString why;
            QVERIFY2(other->start(&why), qPrintable(why));
            QVERIFY2(PrintService().queue(queue).fault == ServiceFault::None, "the queue is there before");
            if (situation == QLatin1String("deleted"))
                QVERIFY2(other->deleteQueue(queue, &why), qPrintable(why));
            else
                QVERIFY(other->stopService());
        } else if (situation == QLatin1String("unused")) {
            address = std::make_unique<ServerAddress>(UnusedAddress());
        } else {
            silent = std::make_unique<SilentServer>();
            QVERIFY(silent->isListening());
            address = std::make_unique<ServerAddress>(silent->address());
        }
        const double answer = 1.0;
        PrintService::SetAnswerSeconds(answer);
        // Generous: the machine may be busy, but a hang would take far longer.
        const double kept = answer + 4;

        QElapsedTimer timer;
        timer.start();
        const QueueListing listing = PrintService().queues(true);
        QVERIFY2(SecondsSince(timer) < kept, qPrintable(QString::number(SecondsSince(timer))));
        if (int(ServiceFault::NoSuchQueue) == fault) {
            QVERIFY2(listing.fault == ServiceFault::None, qPrintable(listing.message));
            QVERIFY(!Find(listing, queue));
        } else {
            QCOMPARE(int(listing.fault), fault);
            QVERIFY(listing.queues.isEmpty());
            QCOMPARE(listing.message, PrintService::FaultText(ServiceFault(fault), QString()));
        }

        timer.restart();
        const QueueDetails details = PrintService().queue(queue);
        QVERIFY2(SecondsSince(timer) < kept, qPrintable(QString::number(SecondsSince(timer))));
        QCOMPARE(int(details.fault), fault);
        QCOMPARE(details.message, PrintService::FaultText(ServiceFault(fault), queue));

        timer.restart();
        JobRequest job = frameJob(queue);
        job.media = QStringLiteral("na_index-4x6_4x6in");
        const JobOutcome outcome = PrintService().submit(job);
        QVERIFY2(SecondsSince(timer) < kept, qPrintable(QString::number(SecondsSince(timer))));
        QCOMPARE(outcome.end, JobEnd::NoService);
        QCOMPARE(int(outcome.fault), fault);
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.message, PrintService::FaultText(ServiceFault(fault), queue));
        QVERIFY(!outcome.message.isEmpty());
        if (other)
            QVERIFY(!QFile::exists(other->outputPath(queue)) || ReadAll(other->outputPath(queue)).isEmpty());
    }

    // --- Cancel ---------------------------------------------------------------

    void cancelStopsTheWait_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("following a held job") << false;
        QTest::newRow("waiting on a silent service") << true;
    }

    // The flag set while the call waits ends it well before the answer time,
    // and no job is left on the service: one already created is cancelled.
    void cancelStopsTheWait()
    {
        QFETCH(bool, silent);
        const QString queue = QStringLiteral("Office-Letter");
        std::atomic<bool> cancel{false};
        std::unique_ptr<SilentServer> service;
        std::unique_ptr<ServerAddress> address;
        std::function<void(const QString &)> progress;
        std::thread canceller;
        QStringList heard;
        QString why;
        if (silent) {
            service = std::make_unique<SilentServer>();
            address = std::make_unique<ServerAddress>(service->address());
            canceller = std::thread([&cancel] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                cancel = true;
            });
        } else {
            // Every new job of the queue waits, held, until it is cancelled.
            QVERIFY2(m_server.holdNewJobs(queue, true, &why), qPrintable(why));
            progress = [&](const QString &text) {
                heard << text;
                cancel = true;
            };
        }
        PrintService::SetAnswerSeconds(20);

        QElapsedTimer timer;
        timer.start();
        const JobOutcome outcome = PrintService(&cancel).submit(frameJob(queue), progress);
        const double took = SecondsSince(timer);
        if (canceller.joinable())
            canceller.join();
        if (!silent)
            QVERIFY2(m_server.holdNewJobs(queue, false, &why), qPrintable(why));

        QVERIFY(cancel);
        QVERIFY2(took < 10, qPrintable(QString::number(took)));
        QVERIFY2(outcome.end == JobEnd::Cancelled, qPrintable(outcome.message));
        QVERIFY(!outcome.ok());
        if (silent) {
            QCOMPARE(outcome.fault, ServiceFault::Cancelled);
            return;
        }
        QVERIFY(outcome.jobId > 0);
        QVERIFY2(!heard.isEmpty() && heard.first().startsWith(QLatin1String("held")), qPrintable(heard.join('\n')));
        QCOMPARE(m_server.jobState(outcome.jobId), int(IPP_JSTATE_CANCELED));
        QCOMPARE(m_server.activeJobs(queue), (QList<std::pair<int, int>>{}));
    }
};

QTEST_MAIN(TestPrintService)
#include "tst_printservice.moc"
