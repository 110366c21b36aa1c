// rheomark-cli on the print service: `printers` and `print --printer`, run as a
// user runs them against the test's private print server
// (support/cupsserver.h), whose queues hand each job's PDF to a file byte for
// byte, and against services that have stopped or never answer
// (support/silentserver.h).
//
// RHEOMARK_PRINT_ANSWER_SECONDS, read by rheomark-cli only, shortens the time
// the print service may take to answer (10 s otherwise), so that a silent
// service is given up on quickly here.

#include "support/cupsserver.h"
#include "support/pdfmeasure.h"
#include "support/silentserver.h"

#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
    qint64 elapsedMs = 0;
};

const QString Parshall = QStringLiteral(RHEOMARK_EXAMPLES "/parshall-1ft.gag");
const QString VNotch = QStringLiteral(RHEOMARK_EXAMPLES "/vnotch-90-metric.gag");

constexpr double PointsPerMm = 72 / 25.4;

// The size of each page of a PDF in points, as pdfinfo reads it.
QList<QSizeF> PageSizesPt(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "9999", pdf});
    if (!info.waitForFinished(30000))
        return {};
    static const QRegularExpression size(QStringLiteral(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)"));
    QList<QSizeF> sizes;
    for (auto match = size.globalMatch(QString::fromLatin1(info.readAllStandardOutput())); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return sizes;
}

// The first dark pixel of a page rendered in grey inside the bands along its
// edges (margins in mm: left, top, right, bottom), as "x,y"; empty when the
// bands are blank.
QString InkInMargins(const QImage &page, int dpi, const QMarginsF &marginsMm)
{
    const double pxPerMm = dpi / 25.4;
    // A pixel counts as in the margin only when all of it is.
    const int left = int(std::floor(marginsMm.left() * pxPerMm)) - 1;
    const int top = int(std::floor(marginsMm.top() * pxPerMm)) - 1;
    const int right = page.width() - int(std::floor(marginsMm.right() * pxPerMm)) + 1;
    const int bottom = page.height() - int(std::floor(marginsMm.bottom() * pxPerMm)) + 1;
    for (int y = 0; y < page.height(); ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            const bool inMargin = x < left || x >= right || y < top || y >= bottom;
            if (inMargin && line[x] < 250)
                return QStringLiteral("%1,%2").arg(x).arg(y);
        }
    }
    return QString();
}

// The first word of a page that the other has not at the same place, within
// toleranceMm: empty when the pages read alike. The labels stand beside their
// ticks, so they place the ticks too. The two pages differ by a tenth of a
// millimetre in height, which can move a label in the overlap of joined pages
// to the page below or above: a label found on one of them only must then be
// on a neighbouring page of the other print (sentNearby, writtenNearby).
QString WordsDiffer(const QList<PdfWord> &sent, const QList<PdfWord> &written, double toleranceMm,
                    const QStringList &sentNearby, const QStringList &writtenNearby)
{
    const auto isLabel = [](const PdfWord &word) {
        bool number = false;
        QString(word.text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
        return number;
    };
    const auto movedFromSent = [&](const PdfWord &word) { return isLabel(word) && writtenNearby.contains(word.text); };
    const auto movedFromWritten = [&](const PdfWord &word) { return isLabel(word) && sentNearby.contains(word.text); };
    if (sent.isEmpty() || written.isEmpty())
        return QStringLiteral("%1 words sent, %2 written").arg(sent.size()).arg(written.size());
    // Words are matched wherever they stand in the lists: a label's top and a
    // note's a hair apart may come in either order.
    QList<bool> used(written.size(), false);
    for (const PdfWord &word : sent) {
        qsizetype match = -1;
        for (qsizetype j = 0; j < written.size() && match < 0; ++j) {
            const QRectF a = word.boxMm;
            const QRectF b = written[j].boxMm;
            const double t = toleranceMm;
            const bool near = std::abs(a.left() - b.left()) < t && std::abs(a.top() - b.top()) < t
                && std::abs(a.right() - b.right()) < t && std::abs(a.bottom() - b.bottom()) < t;
            if (!used[j] && written[j].text == word.text && near)
                match = j;
        }
        if (match >= 0)
            used[match] = true;
        else if (!movedFromSent(word))
            return QStringLiteral("'%1' at %2, %3 mm sent, not written there")
                .arg(word.text).arg(word.boxMm.left()).arg(word.boxMm.top());
    }
    for (qsizetype j = 0; j < written.size(); ++j) {
        if (!used[j] && !movedFromWritten(written[j]))
            return QStringLiteral("'%1' at %2, %3 mm written, not sent there")
                .arg(written[j].text).arg(written[j].boxMm.left()).arg(written[j].boxMm.top());
    }
    return QString();
}

// The words of the pages next to page (below and above) of pdf.
QStringList NeighbourWords(const QString &pdf, int page, int pageCount)
{
    QStringList words;
    for (int other : {page - 1, page + 1}) {
        if (other >= 1 && other <= pageCount) {
            for (const PdfWord &word : PdfPageWords(pdf, other))
                words << word.text;
        }
    }
    return words;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCliPrint : public QObject
{
    Q_OBJECT

private:
    PrivateCupsServer m_server;
    QTemporaryDir m_dir;

    // Runs rheomark-cli with the test's environment (the private server's
    // address among it), changed by the variables given; an empty value
    // removes one.
    Run cli(const QStringList &arguments, const QList<std::pair<QString, QString>> &variables = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("LC_ALL"), QLocale().name() + QStringLiteral(".UTF-8"));
        for (const auto &[name, value] : variables) {
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(RHEOMARK_CLI), arguments);
        // One that hangs is stopped and shows what it said so far, exit code -1.
        const bool finished = process.waitForFinished(60000);
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        return {finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError()), clock.elapsed()};
    }

    QJsonArray printersJson()
    {
        const Run run = cli({"printers", "--json"});
        if (run.exitCode != 0)
            qWarning("printers --json: %s", qPrintable(run.err));
        return QJsonDocument::fromJson(run.out.toUtf8()).array();
    }

    static QJsonObject named(const QJsonArray &list, const QString &name)
    {
        for (const QJsonValue &value : list) {
            if (value.toObject().value("name").toString() == name)
                return value.toObject();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
        QString why;
        QVERIFY2(m_server.start(&why), qPrintable(why));
        QVERIFY2(HasPoppler(), "poppler's pdftoppm and pdftotext are needed");
    }

    // Every queue once, the default marked; each paper with its size,
    // printable area and margins as the service gives them (in hundredths of
    // a millimetre: A4 is the PPD's 595 x 842 pt).
    void printersListsQueuesAndPapers_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("media");
        QTest::addColumn<QList<double>>("sizeMm");      // width, height
        QTest::addColumn<QList<double>>("printableMm"); // width, height
        QTest::addColumn<QList<double>>("marginsMm");   // left, top, right, bottom
        QTest::addColumn<bool>("isDefaultPaper");

        QTest::newRow("Office-A4 A4") << "Office-A4" << "A4" << "iso_a4_210x297mm" << QList<double>{209.9, 297.04}
                                      << QList<double>{201.44, 288.58} << QList<double>{4.23, 4.23, 4.23, 4.23} << true;
        QTest::newRow("Office-A4 Letter") << "Office-A4" << "Letter" << "na_letter_8.5x11in" << QList<double>{215.9, 279.4}
                                          << QList<double>{207.44, 270.94} << QList<double>{4.23, 4.23, 4.23, 4.23} << false;
        QTest::newRow("Wide-Margins A4") << "Wide-Margins" << "A4" << "iso_a4_210x297mm" << QList<double>{209.9, 297.04}
                                         << QList<double>{197.2, 277.99} << QList<double>{6.35, 6.35, 6.35, 12.7} << true;
        QTest::newRow("Label-4x6") << "Label-4x6" << "4 × 6 in" << "na_index-4x6_4x6in" << QList<double>{101.6, 152.4}
                                   << QList<double>{98.6, 149.4} << QList<double>{1.5, 1.5, 1.5, 1.5} << true;
    }
    void printersListsQueuesAndPapers()
    {
        QFETCH(QString, queue);
        QFETCH(QString, paper);
        QFETCH(QString, media);
        QFETCH(QList<double>, sizeMm);
        QFETCH(QList<double>, printableMm);
        QFETCH(QList<double>, marginsMm);
        QFETCH(bool, isDefaultPaper);

        const QJsonArray list = printersJson();
        QStringList names;
        QStringList defaults;
        for (const QJsonValue &value : list) {
            names << value.toObject().value("name").toString();
            if (value.toObject().value("default").toBool())
                defaults << names.last();
        }
        names.sort();
        QStringList expected = PrivateCupsServer::queueNames();
        expected.sort();
        QCOMPARE(names, expected);
        QCOMPARE(defaults, QStringList{"Office-A4"});

        const QJsonObject object = named(list, queue);
        QJsonObject found;
        for (const QJsonValue &value : object.value("papers").toArray()) {
            if (value.toObject().value("media").toString() == media)
                found = value.toObject();
        }
        QVERIFY2(!found.isEmpty(), qPrintable(QJsonDocument(object).toJson()));
        QCOMPARE(found.value("name").toString(), paper);
        QCOMPARE(found.value("default").toBool(), isDefaultPaper);
        QCOMPARE(found.value("width_mm").toDouble(), sizeMm[0]);
        QCOMPARE(found.value("height_mm").toDouble(), sizeMm[1]);
        QCOMPARE(found.value("printable_width_mm").toDouble(), printableMm[0]);
        QCOMPARE(found.value("printable_height_mm").toDouble(), printableMm[1]);
        const QJsonObject margins = found.value("margins_mm").toObject();
        const QList<double> got{margins.value("left").toDouble(), margins.value("top").toDouble(),
                                margins.value("right").toDouble(), margins.value("bottom").toDouble()};
        QCOMPARE(got, marginsMm);
        if (isDefaultPaper)
            QCOMPARE(object.value("default_media").toString(), media);
    }

    // What people read follows the locale; the JSON does not. Rejecting and
    // Paused say so.
    void printersTextAndJsonAcrossLocales()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        const Run text = cli({"printers"});
        const Run json = cli({"printers", "--json"});
        PinTestLocale();
        QCOMPARE(text.exitCode, 0);
        QVERIFY2(text.out.contains(QLatin1String("Office-A4 (default printer): accepts jobs")), qPrintable(text.out));
        QVERIFY2(text.out.contains(QStringLiteral("201,44 × 288,58 mm")), qPrintable(text.out));
        QVERIFY2(text.out.contains(QLatin1String("left 6,35, top 6,35, right 6,35, bottom 12,7 mm")), qPrintable(text.out));
        QVERIFY2(text.out.contains(QLatin1String("Rejecting: does not accept jobs")), qPrintable(text.out));
        QVERIFY2(text.out.contains(QLatin1String("Paused: paused")), qPrintable(text.out));
        QVERIFY(!text.out.contains(QLatin1String("Label-4x6 (default printer)")));
        QCOMPARE(json.exitCode, 0);
        QVERIFY(json.out.contains(QLatin1String("\"printable_width_mm\": 201.44")));
        const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(named(list, "Rejecting").value("accepting").toBool(), false);
        QCOMPARE(named(list, "Paused").value("paused").toBool(), true);
        QCOMPARE(named(list, "Office-A4").value("paused").toBool(), false);
    }

    // `printers` needs no display: it starts no graphical application, which
    // would stop on a platform without one.
    void printersNeedsNoDisplay()
    {
        const Run run = cli({"printers"}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QLatin1String("Office-A4")), qPrintable(run.err));
    }

    // Both examples through the service: the printer receives pages of the
    // queue's own paper, nothing drawn in the margins it cannot print in, and
    // where the margins are alike on every side the very pages `print -o`
    // gives on that paper with those margins.
    void printOnTheQueue_data()
    {
        QTest::addColumn<QString>("gage");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSizeF>("pagePt");
        QTest::addColumn<QMarginsF>("marginsMm");  // on the page as printed
        QTest::addColumn<QStringList>("fileOptions"); // the same print by -o; none when it has no such margins

        const QMarginsF m12(4.23, 4.23, 4.23, 4.23);
        const QStringList a4File{"--paper", "209.9x297.04mm", "--margin", "4.23"};
        QTest::newRow("Parshall, Office-A4") << Parshall << "Office-A4" << QStringList{} << QSizeF(595, 842) << m12 << a4File;
        QTest::newRow("V-notch, Office-A4") << VNotch << "Office-A4" << QStringList{} << QSizeF(595, 842) << m12 << a4File;
        QTest::newRow("Parshall, Office-A4 landscape")
            << Parshall << "Office-A4" << QStringList{"--landscape"} << QSizeF(842, 595) << m12
            << QStringList{"--paper", "209.9x297.04mm", "--margin", "4.23", "--landscape"};
        QTest::newRow("V-notch, Office-A4 on Letter")
            << VNotch << "Office-A4" << QStringList{"--paper", "letter"} << QSizeF(612, 792) << m12
            << QStringList{"--paper", "Letter", "--margin", "4.23"};
        QTest::newRow("Parshall, Label-4x6") << Parshall << "Label-4x6" << QStringList{} << QSizeF(288, 432)
                                             << QMarginsF(1.5, 1.5, 1.5, 1.5)
                                             << QStringList{"--paper", "101.6x152.4mm", "--margin", "1.5"};
        QTest::newRow("V-notch, Wide-Margins") << VNotch << "Wide-Margins" << QStringList{} << QSizeF(595, 842)
                                               << QMarginsF(6.35, 6.35, 6.35, 12.7) << QStringList{};
    }
    void printOnTheQueue()
    {
        QFETCH(QString, gage);
        QFETCH(QString, queue);
        QFETCH(QStringList, options);
        QFETCH(QSizeF, pagePt);
        QFETCH(QMarginsF, marginsMm);
        QFETCH(QStringList, fileOptions);

        const QString received = m_server.outputPath(queue);
        QFile::remove(received);
        const Run run = cli(QStringList{"print", gage, "--printer", queue} + options);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("The printer %1 printed the wall gage %2").arg(queue, QFileInfo(gage).fileName())),
                 qPrintable(run.out));

        const QList<QSizeF> pages = PageSizesPt(received);
        QVERIFY2(!pages.isEmpty(), qPrintable(received));
        QVERIFY2(run.out.contains(QStringLiteral("%1 page").arg(pages.size())), qPrintable(run.out));
        for (const QSizeF &page : pages) {
            QVERIFY2(std::abs(page.width() - pagePt.width()) < 0.5 && std::abs(page.height() - pagePt.height()) < 0.5,
                     qPrintable(QStringLiteral("%1 x %2 pt").arg(page.width()).arg(page.height())));
        }
        const int dpi = 72;
        for (int page = 1; page <= pages.size(); ++page) {
            const QImage image = RenderPdfPage(received, page, dpi, m_dir.filePath("received"));
            QVERIFY(!image.isNull());
            const QString ink = InkInMargins(image, dpi, marginsMm);
            QVERIFY2(ink.isEmpty(), qPrintable(QStringLiteral("page %1: ink at %2 px").arg(page).arg(ink)));
        }
        if (fileOptions.isEmpty())
            return;

        const QString file = m_dir.filePath("same.pdf");
        const Run printed = cli(QStringList{"print", gage, "-o", file} + fileOptions);
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
        const QList<QSizeF> filePages = PageSizesPt(file);
        QCOMPARE(filePages.size(), pages.size());
        for (int page = 1; page <= pages.size(); ++page) {
            QVERIFY(std::abs(filePages[page - 1].width() - pages[page - 1].width()) < 0.01);
            QVERIFY(std::abs(filePages[page - 1].height() - pages[page - 1].height()) < 0.01);
            // The file's A4 is Qt's 210 x 297 mm, the service's 209.9 x 297.04
            // (both 595 x 842 pt): the printable areas differ by a tenth of a
            // millimetre across and 0.04 mm up, which each page further up
            // the gage adds to.
            const double tolerance = 0.15 + 0.05 * (page - 1);
            const QString difference =
                WordsDiffer(PdfPageWords(received, page), PdfPageWords(file, page), tolerance,
                            NeighbourWords(received, page, pages.size()), NeighbourWords(file, page, pages.size()));
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(page).arg(difference)));
        }
    }

    // How each job ends, and what the user is told: printed, taken, waiting
    // on a paused printer; refused, stopped; papers and printers the queue
    // does not have, and options that do not go with a printer.
    void printOutcomes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");  // in standard output
        QTest::addColumn<QString>("err");  // in standard error

        const auto on = [](const QString &queue, const QStringList &more = {}) {
            return QStringList{"print", Parshall, "--printer", queue} + more;
        };
        QTest::newRow("printed") << on("Office-Letter") << 0
                                 << "The printer Office-Letter printed the wall gage parshall-1ft.gag (job " << "";
        QTest::newRow("taken, not waited for") << on("Office-Letter", {"--no-wait"}) << 0
                                               << "The printer Office-Letter accepted the wall gage parshall-1ft.gag as job " << "";
        QTest::newRow("paused") << on("Paused") << 0 << "parshall-1ft.gag: "
                                << "The printer Paused is paused: the wall gage parshall-1ft.gag waits there as job ";
        QTest::newRow("not accepting") << on("Rejecting") << 1 << "" << "Out of paper in tray 2 (test)";
        QTest::newRow("aborted") << on("Broken") << 1 << "" << "The printer Broken stopped job ";
        QTest::newRow("paper the queue lacks") << on("Label-4x6", {"--paper", "A4"}) << 2 << ""
                                               << "the printer Label-4x6 has no A4 paper; its papers: 4 × 6 in. The closest is 4 × 6 in";
        QTest::newRow("custom paper the queue lacks") << on("Office-A4", {"--paper", "100x100mm"}) << 2 << ""
                                                      << "has no 100 × 100 mm paper; its papers: A5, A4, Letter, Legal";
        QTest::newRow("no paper at all") << on("Office-A4", {"--paper", "huge"}) << 2 << "" << "--paper: ";
        QTest::newRow("paper by its media name") << on("Label-4x6", {"--paper", "na_index-4x6_4x6in", "--no-wait"}) << 0
                                                 << " pages on 4 × 6 in" << "";
        QTest::newRow("no such printer") << on("Nowhere") << 2 << "" << "There is no printer Nowhere on this system";
        QTest::newRow("with -o") << on("Office-A4", {"-o", "x.pdf"}) << 2 << "" << "-o and --printer do not go together";
        QTest::newRow("with --margin") << on("Office-A4", {"--margin", "5"}) << 2 << "" << "the printer's own margins apply";
        QTest::newRow("with --one-piece") << on("Office-A4", {"--one-piece"}) << 2 << "" << "--one-piece does not go with --printer";
        QTest::newRow("--no-wait alone") << QStringList{"print", Parshall, "-o", "x.pdf", "--no-wait"} << 2 << ""
                                         << "--no-wait is for a print on a printer";
        QTest::newRow("bad ratio") << on("Office-A4", {"--ratio", "2"}) << 2 << "" << "--ratio: '2'";
    }
    void printOutcomes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);

        const QString queue = arguments.at(3);
        const QByteArray before = ReadAll(m_server.outputPath(queue));
        const Run run = cli(arguments);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
        QVERIFY2(run.out.contains(out), qPrintable(run.out));
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QLatin1String("Change Printer")), qPrintable(run.err));
        // A usage error sends nothing.
        if (exitCode == 2)
            QCOMPARE(ReadAll(m_server.outputPath(queue)), before);
        if (queue == QLatin1String("Paused"))
            QCOMPARE(m_server.activeJobs(queue).size(), 1);
        else if (exitCode == 0)
            QVERIFY(m_server.waitForJobsDone(30000, queue));
    }

    // A service that has stopped, or takes connections and never answers:
    // each verb gives up with the service's message within the answer time.
    void serviceGone_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");

        const QStringList print{"print", Parshall, "--printer", "Office-A4"};
        const QStringList printers{"printers"};
        QTest::newRow("stopped, printers") << false << printers << "The print service is not running";
        QTest::newRow("stopped, print") << false << print << "The print service is not running, so nothing can be printed on Office-A4";
        QTest::newRow("silent, printers") << true << printers << "The print service does not answer. It gave no answer in 2 seconds";
        QTest::newRow("silent, print") << true << print << "The print service does not answer.";
    }
    void serviceGone()
    {
        QFETCH(bool, silent);
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);

        SilentServer hanging;
        QVERIFY(hanging.isListening());
        const QString address = silent ? hanging.address() : UnusedAddress();
        const Run run = cli(arguments, {{"CUPS_SERVER", address}, {"RHEOMARK_PRINT_ANSWER_SECONDS", "2"}});
        QVERIFY2(run.exitCode == 1, qPrintable(run.err));
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QLatin1String("Change Printer")), qPrintable(run.err));
        // The answer time, and the start of a graphical application, at most.
        QVERIFY2(run.elapsedMs < 8000, qPrintable(QString::number(run.elapsedMs)));
        if (silent)
            QVERIFY2(run.elapsedMs >= 1900, qPrintable(QString::number(run.elapsedMs)));
    }

    // With every queue gone the list says there are none. Last: it takes the
    // queues away.
    void printersWithNoQueues()
    {
        for (const QString &queue : PrivateCupsServer::queueNames()) {
            QString why;
            QVERIFY2(m_server.deleteQueue(queue, &why), qPrintable(why));
        }
        const Run text = cli({"printers"});
        QCOMPARE(text.exitCode, 0);
        QCOMPARE(text.out, QStringLiteral("The print service has no printers.\n"));
        const Run json = cli({"printers", "--json"});
        QCOMPARE(json.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8()).array(), QJsonArray());
    }
};

QTEST_GUILESS_MAIN(TestCliPrint)
#include "tst_cliprint.moc"
