// Where the labels of printed gages stand: each beside its own tick, the
// middle of its digits' ink on the tick's centre, as rheomark-cli prints them
// to PDF and as the pages are read back by poppler. Also the warnings
// rheomark-cli gives on stderr, worst first, in the preview's words.

#include "support/pdfmeasure.h"

#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int Dpi = 400;
constexpr double DotsPerMm = Dpi / 25.4;
// A4 with the default 6.35 mm margins: the frame lines of a framed page.
constexpr double FrameTopMm = 6.35 + 12;
constexpr double FrameBottomMm = 297 - 6.35 - 12;

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// A label measured on its page: the middle and height of its ink, and the
// centre of the labelled tick nearest it, millimetres down the sheet.
struct MeasuredLabel
{
    QString text;
    int page = 0;
    double inkMiddle = 0;
    double inkHeight = 0;
    double tickCentre = std::nan("");
};

bool isDark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

bool darkRow(const QImage &image, int y, int left, int right)
{
    for (int x = left; x <= right; ++x) {
        if (isDark(image, x, y))
            return true;
    }
    return false;
}

// The ink of a label within its word box (mm): the unbroken run of inked
// rows through the box's middle, digits being unbroken from top to foot, so
// that nothing else the box reaches (the unit label above) counts. First and
// last row, in mm.
std::optional<std::pair<double, double>> inkRows(const QImage &image, const QRectF &boxMm)
{
    const int left = std::max(0, int(boxMm.left() * DotsPerMm));
    const int right = std::min(image.width() - 1, int(boxMm.right() * DotsPerMm));
    const int middle = int(boxMm.center().y() * DotsPerMm);
    if (middle < 0 || middle >= image.height() || !darkRow(image, middle, left, right))
        return std::nullopt;
    int first = middle;
    while (first > 0 && darkRow(image, first - 1, left, right))
        --first;
    int last = middle;
    while (last + 1 < image.height() && darkRow(image, last + 1, left, right))
        ++last;
    return std::pair{first / DotsPerMm, (last + 1) / DotsPerMm};
}

// The centres of the dark runs down a column (mm), a few pixels wide.
QList<double> runCentres(const QImage &image, double xMm)
{
    QList<double> centres;
    const int x = int(xMm * DotsPerMm);
    if (x < 1 || x + 1 >= image.width())
        return centres;
    int start = -1;
    for (int y = 0; y <= image.height(); ++y) {
        const bool dark = y < image.height() && isDark(image, x - 1, y) && isDark(image, x, y) && isDark(image, x + 1, y);
        if (dark && start < 0)
            start = y;
        if (!dark && start >= 0) {
            centres.append((start + y) / 2.0 / DotsPerMm);
            start = -1;
        }
    }
    return centres;
}

bool isLabelText(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\d+([.,]\\d+)?$"));
    return number.match(text).hasMatch();
}

// The labels of every page: the number words that share the right end of
// the most of them (labels stand right-aligned 5 mm left of their ticks).
QList<MeasuredLabel> measureLabels(const QString &pdf, const QString &scratch)
{
    QList<MeasuredLabel> labels;
    const int pages = PdfPageCount(pdf);
    for (int page = 1; page <= pages; ++page) {
        QList<PdfWord> words = PdfPageWords(pdf, page);
        // Labels are larger than the notes' 8 points (a line of 3.3 mm).
        words.removeIf([](const PdfWord &word) { return !isLabelText(word.text) || word.boxMm.height() < 4; });
        QHash<int, int> rightEnds;
        for (const PdfWord &word : words)
            ++rightEnds[int(std::round(word.boxMm.right() * 2))];
        int commonEnd = 0;
        for (auto it = rightEnds.cbegin(); it != rightEnds.cend(); ++it) {
            if (it.value() > rightEnds.value(commonEnd))
                commonEnd = it.key();
        }
        const QImage image = RenderPdfPage(pdf, page, Dpi, scratch);
        if (image.isNull())
            return {};
        for (const PdfWord &word : words) {
            if (std::abs(int(std::round(word.boxMm.right() * 2)) - commonEnd) > 1)
                continue;
            // A copy clipped at a framed page's frame is measured on the other page.
            if (word.boxMm.top() < FrameTopMm + 1 || word.boxMm.bottom() > FrameBottomMm - 1)
                continue;
            const std::optional<std::pair<double, double>> ink = inkRows(image, word.boxMm);
            if (!ink)
                continue;
            MeasuredLabel label{word.text, page, (ink->first + ink->second) / 2, ink->second - ink->first};
            // Half a millimetre into the labelled tick, whose left end stands
            // 5 mm right of the label: no shorter tick reaches there.
            for (const double centre : runCentres(image, word.boxMm.right() + 5.5)) {
                if (std::isnan(label.tickCentre)
                    || std::fabs(centre - label.inkMiddle) < std::fabs(label.tickCentre - label.inkMiddle))
                    label.tickCentre = centre;
            }
            labels.append(label);
        }
    }
    return labels;
}

} // namespace

class TestLabelPlacement : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    Run cli(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(RHEOMARK_CLI), arguments);
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // A gage file made from a shipped example or table (or a test gage given
    // by its path), set on the slope, machine-readable or not.
    QString gageOf(const QString &name, double slope, bool markers = false)
    {
        const QString source = QFileInfo(name).isAbsolute() ? name : QStringLiteral(RHEOMARK_EXAMPLES "/") + name;
        const QString gage = m_dir.filePath(
            QStringLiteral("%1-z%2%3.gag").arg(QFileInfo(name).fileName()).arg(slope).arg(markers ? "-marked" : ""));
        QStringList design{QStringLiteral("--slope"), QString::number(slope)};
        if (markers)
            design << QStringLiteral("--markers");
        Run made;
        if (source.endsWith(QLatin1String(".txt"))) {
            made = cli(QStringList{"import", source, "-o", gage} + design);
        } else {
            QFile::remove(gage);
            if (!QFile::copy(source, gage))
                return {};
            made = cli(QStringList{"set", gage} + design);
        }
        return made.exitCode == 0 ? gage : QString();
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
        QVERIFY2(HasPoppler(), "poppler-utils (pdftoppm, pdftotext) are needed to measure printed pages");
    }

    void labelsStandOnTheirTicks_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<double>("slope");
        QTest::addColumn<bool>("markers");
        QTest::newRow("1-ft Parshall at Z = 3") << QStringLiteral("parshall-1ft.gag") << 3.0 << false;
        QTest::newRow("90° V-notch at Z = 3") << QStringLiteral("vnotch-90-metric.gag") << 3.0 << false;
        QTest::newRow("imported table, vertical") << QStringLiteral("vnotch-90-table.txt") << 0.0 << false;
        QTest::newRow("imported table at Z = 3") << QStringLiteral("vnotch-90-table.txt") << 3.0 << false;
        // A flume rated from its dimensions: heads solved point by point, and
        // the taller notes of where to mount it above the top tick.
        QTest::newRow("ramp flume, vertical") << QStringLiteral(RHEOMARK_TEST_DATA "/ramp-flume.gag") << 0.0 << false;
        QTest::newRow("ramp flume at Z = 3") << QStringLiteral(RHEOMARK_TEST_DATA "/ramp-flume.gag") << 3.0 << false;
        // Machine-readable: the scale between the markers' reading bands.
        QTest::newRow("1-ft Parshall with markers") << QStringLiteral("parshall-1ft.gag") << 0.0 << true;
        QTest::newRow("90° V-notch at Z = 3 with markers") << QStringLiteral("vnotch-90-metric.gag") << 3.0 << true;
        QTest::newRow("imported table with markers") << QStringLiteral("vnotch-90-table.txt") << 0.0 << true;
    }

    // The middle of each label's digits stands at its tick's centre within
    // 5 % of the digits' height, on every page.
    void labelsStandOnTheirTicks()
    {
        QFETCH(QString, source);
        QFETCH(double, slope);
        QFETCH(bool, markers);
        const QString gage = gageOf(source, slope, markers);
        QVERIFY(!gage.isEmpty());
        const QString pdf = m_dir.filePath(QFileInfo(gage).completeBaseName() + QStringLiteral(".pdf"));
        const Run printed = cli({"print", gage, "-o", pdf});
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));

        const QList<MeasuredLabel> labels = measureLabels(pdf, m_dir.filePath(QStringLiteral("scratch")));
        QVERIFY2(labels.size() >= 2, qPrintable(QString::number(labels.size())));
        for (const MeasuredLabel &label : labels) {
            const QString where = QStringLiteral("label %1 on page %2: ink middle %3 mm, tick %4 mm, height %5 mm")
                                      .arg(label.text)
                                      .arg(label.page)
                                      .arg(label.inkMiddle)
                                      .arg(label.tickCentre)
                                      .arg(label.inkHeight);
            QVERIFY2(!std::isnan(label.tickCentre), qPrintable(where));
            QVERIFY2(std::fabs(label.inkMiddle - label.tickCentre) <= 0.05 * label.inkHeight, qPrintable(where));
        }
    }

    // The imported table's lowest tick reads 0.442, never "0".
    void importedTableReadsItsValues()
    {
        const QString gage = gageOf(QStringLiteral("vnotch-90-table.txt"), 0);
        QVERIFY(!gage.isEmpty());
        const QString pdf = m_dir.filePath(QStringLiteral("table-values.pdf"));
        const Run printed = cli({"print", gage, "-o", pdf});
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
        QStringList texts;
        for (const MeasuredLabel &label : measureLabels(pdf, m_dir.filePath(QStringLiteral("scratch"))))
            texts << label.text;
        QVERIFY2(texts.contains(QStringLiteral("0.442")), qPrintable(texts.join(QLatin1Char(' '))));
        QVERIFY2(!texts.contains(QStringLiteral("0")), qPrintable(texts.join(QLatin1Char(' '))));
        QVERIFY2(!printed.err.contains(QLatin1String("read as values")), qPrintable(printed.err));
    }
};

QTEST_GUILESS_MAIN(TestLabelPlacement)
#include "tst_labelplacement.moc"
