// A machine-readable gage as printed: rheomark-cli prints it to PDF, the
// pages are rendered as a photo would see them, flat, and OpenCV finds every
// marker the plan put on each page where the plan put it, upright, and
// zxing-cpp reads the QR code. The printer and the reader agree: a printed
// page under water, photographed at a slant, reads at the head it was put to.
#include "core/gagemarkers.h"
#include "core/gagfile.h"
#include "reading/photoreading.h"
#include "render/printedgage.h"
#include "support/pdfmeasure.h"
#include "support/testgages.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/aruco.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <ZXing/ReadBarcode.h>

#include <cmath>

namespace {

constexpr int Dpi = 150;
constexpr double DotsPerMm = Dpi / 25.4;
constexpr double Margin = 6.35;

struct Paper
{
    QString name;
    QSizeF sheetMm;
};

// Where a plan point (mm right of the printable area's left, up from its
// bottom) falls in the rendered page, in pixels.
cv::Point2f pixelOf(const QSizeF &sheetMm, double x, double y)
{
    return {float((Margin + x) * DotsPerMm), float((sheetMm.height() - Margin - y) * DotsPerMm)};
}

cv::Mat grey(const QImage &page)
{
    const QImage image = page.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat mat(image.height(), image.width(), CV_8UC1, const_cast<uchar *>(image.constBits()),
                size_t(image.bytesPerLine()));
    return mat.clone();
}

QString decodedQr(const cv::Mat &image)
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::ImageView view(image.data, image.cols, image.rows, ZXing::ImageFormat::Lum, int(image.step));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}

// The page as a phone would see it on a wall: grey paper rather than pure
// white, water tinting it below a row, a slanted view, JPEG.
cv::Mat photographed(const QImage &page, int waterRow)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    cv::Mat image(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()), size_t(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(image, bgr, cv::COLOR_RGB2BGR);
    bgr.convertTo(bgr, -1, 0.88, 8);
    const cv::Mat below = bgr.rowRange(waterRow, bgr.rows);
    cv::addWeighted(below, 0.55, cv::Mat(below.size(), CV_8UC3, cv::Scalar(120, 110, 30)), 0.45, 0, below);
    const float w = float(bgr.cols), h = float(bgr.rows);
    const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cv::Point2f to[4] = {{300, 160}, {w + 180, 60}, {w + 240, h + 230}, {260, h + 120}};
    cv::Mat photo;
    cv::warpPerspective(bgr, photo, cv::getPerspectiveTransform(from, to), cv::Size(int(w) + 500, int(h) + 400),
                        cv::INTER_AREA, cv::BORDER_CONSTANT, cv::Scalar(110, 115, 120));
    return photo;
}

} // namespace

Q_DECLARE_METATYPE(Paper)

class TestPrintedMarkers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
        QVERIFY2(HasPoppler(), "poppler-utils are needed to render printed pages");
    }

    void foundWherePlanned_data()
    {
        QTest::addColumn<QString>("example");
        QTest::addColumn<Paper>("paper");
        QTest::newRow("v-notch on A4") << QStringLiteral("vnotch-90-metric.gag") << Paper{"A4", {210, 297}};
        QTest::newRow("parshall on Letter") << QStringLiteral("parshall-1ft.gag") << Paper{"Letter", {215.9, 279.4}};
    }

    void foundWherePlanned()
    {
        QFETCH(QString, example);
        QFETCH(Paper, paper);
        GageDesign gage = ExampleGage(example);
        gage.MachineReadable = true;
        gage.Filename = m_dir.filePath(example);
        QVERIFY(SaveGAGFile(gage));
        const QString pdf = m_dir.filePath(example + QStringLiteral(".pdf"));
        QProcess cli;
        cli.start(QStringLiteral(RHEOMARK_CLI), {QStringLiteral("print"), gage.Filename, QStringLiteral("-o"), pdf,
                                                 QStringLiteral("--paper"), paper.name});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

        const QSizeF printable(paper.sheetMm.width() - 2 * Margin, paper.sheetMm.height() - 2 * Margin);
        PaperGagePlanner planner;
        const GagePlan plan = planner.plan(gage, GageSlope(gage), GagePrintSettings(), printable);
        QVERIFY(plan.status.ok);
        QCOMPARE(PdfPageCount(pdf), plan.pageCount());

        const cv::Ptr<cv::aruco::Dictionary> dictionary
            = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_1000);
        const cv::Ptr<cv::aruco::DetectorParameters> parameters = cv::aruco::DetectorParameters::create();
        parameters->cornerRefinementMethod = cv::aruco::CORNER_REFINE_SUBPIX;
        int codesRead = 0;
        for (const GagePlanPage &page : plan.pages) {
            const cv::Mat image = grey(RenderPdfPage(pdf, page.number, Dpi, m_dir.filePath(QStringLiteral("page"))));
            QVERIFY(!image.empty());
            std::vector<int> ids;
            std::vector<std::vector<cv::Point2f>> corners;
            cv::aruco::detectMarkers(image, dictionary, corners, ids, parameters);
            QCOMPARE(int(ids.size()), int(page.markers.size()));
            for (const PlanMarker &marker : page.markers) {
                const auto found = std::find(ids.begin(), ids.end(), marker.id);
                QVERIFY2(found != ids.end(), qPrintable(QStringLiteral("page %1: marker %2 not found").arg(page.number).arg(marker.id)));
                const std::vector<cv::Point2f> &at = corners.at(size_t(found - ids.begin()));
                // Clockwise from the top-left, the top toward higher heads.
                const cv::Point2f expected[4] = {
                    pixelOf(paper.sheetMm, marker.rect.left, marker.rect.top),
                    pixelOf(paper.sheetMm, marker.rect.right, marker.rect.top),
                    pixelOf(paper.sheetMm, marker.rect.right, marker.rect.bottom),
                    pixelOf(paper.sheetMm, marker.rect.left, marker.rect.bottom),
                };
                for (int c = 0; c < 4; ++c) {
                    const double off = cv::norm(at.at(size_t(c)) - expected[c]) / DotsPerMm;
                    QVERIFY2(off < 0.5, qPrintable(QStringLiteral("page %1: marker %2 corner %3 is %4 mm off")
                                                       .arg(page.number).arg(marker.id).arg(c).arg(off)));
                }
            }
            if (!page.codes.isEmpty()) {
                QCOMPARE(decodedQr(image), page.codes.first().text);
                ++codesRead;
            }
        }
        QCOMPARE(codesRead, 1);
    }

    // A one-piece print (at the printer's ratio) with the water at a head:
    // the reader finds that head, whatever the ratio stretched.
    void readOffThePrint_data()
    {
        QTest::addColumn<float>("ratio");
        QTest::addColumn<double>("head");
        QTest::newRow("ratio 1") << 1.0f << 12.0;
        QTest::newRow("ratio 1.03") << 1.03f << 21.5;
        QTest::newRow("ratio 0.97") << 0.97f << 25.6;
    }

    void readOffThePrint()
    {
        QFETCH(float, ratio);
        QFETCH(double, head);
        GageDesign gage = ExampleGage(QStringLiteral("vnotch-90-metric.gag"));  // cm and L/s
        gage.MachineReadable = true;
        gage.Filename = m_dir.filePath(QStringLiteral("wet.gag"));
        QVERIFY(SaveGAGFile(gage));
        const QString pdf = m_dir.filePath(QStringLiteral("wet.pdf"));
        QProcess cli;
        cli.start(QStringLiteral(RHEOMARK_CLI), {QStringLiteral("print"), gage.Filename, QStringLiteral("-o"), pdf,
                                                 QStringLiteral("--one-piece"), QStringLiteral("--ratio"),
                                                 QString::number(ratio)});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        const QImage rendered = RenderPdfPage(pdf, 1, Dpi, m_dir.filePath(QStringLiteral("wet")));
        QVERIFY(!rendered.isNull());

        // A one-piece page has its sill 12 mm above the printable area's
        // bottom, and the ratio stretches the strip.
        const double fromBottomMm = Margin + 12 + ratio * MarkedYOfHead(gage, 0, head);
        const int waterRow = int(std::lround(rendered.height() - fromBottomMm * DotsPerMm));
        const QString photo = m_dir.filePath(QStringLiteral("wet.jpg"));
        QVERIFY(cv::imwrite(photo.toStdString(), photographed(rendered, waterRow), {cv::IMWRITE_JPEG_QUALITY, 90}));

        const PhotoReading reading = ReadGagePhoto(photo, gage);
        QVERIFY2(reading.read, qPrintable(reading.refusal));
        // Within the half millimetre the reader is held to on photos.
        QVERIFY2(std::abs(reading.head - head) < 0.05, qPrintable(QStringLiteral("read %1 cm").arg(reading.head)));
        QVERIFY(std::abs(reading.discharge - DischargeAtHead(gage, head)) < 0.01 * DischargeAtHead(gage, head));
    }
};

QTEST_MAIN(TestPrintedMarkers)
#include "tst_printedmarkers.moc"
