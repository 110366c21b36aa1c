#include "core/gagedesign.h"
#include "core/gagfile.h"
#include "render/previewdrawing.h"
#include "render/printedgage.h"
#include "render/printtarget.h"
#include "widgets/gagepreviewwidget.h"

#include "testsupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// A gage of n rows, heads from 0 in steps of step metres.
GageDesign gageOf(int rows, float step)
{
    GageDesign gage;
    gage.LF = 1;
    gage.TextSize = 1;
    gage.LabeledTickInterval = 10;
    gage.Qunits = QStringLiteral("cfs");
    for (int i = 0; i < rows; ++i)
        gage.rating.append({step * i, 0.5f * i});
    return gage;
}

bool dark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

} // namespace

class TestGagePreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    // A long gage keeps the extent's height and narrows, centred; a short one
    // keeps the width and takes its own height, centred on the extent.
    void fitting_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<float>("step");
        QTest::addColumn<bool>("narrowed");
        QTest::newRow("2 m gage") << 201 << 0.01f << true;
        QTest::newRow("10 cm gage") << 11 << 0.01f << false;
    }

    void fitting()
    {
        QFETCH(int, rows);
        QFETCH(float, step);
        QFETCH(bool, narrowed);
        const QRectF extent(100, 50, 320, 270);
        const double pageWidth = 190;
        PreviewPlan plan;
        QVERIFY(PlanGagePreview(gageOf(rows, step), 0, pageWidth, extent, plan));
        QCOMPARE(plan.picture.center().x(), extent.center().x());
        const double e = plan.span;
        if (narrowed) {
            QCOMPARE(plan.picture.height(), extent.height());
            QCOMPARE(plan.picture.top(), extent.top());
            QCOMPARE(plan.picture.width(), extent.height() * pageWidth / (1000 * e));
        } else {
            QCOMPARE(plan.picture.width(), extent.width());
            QVERIFY(std::fabs(plan.picture.center().y() - extent.center().y()) < 1e-9);
            QVERIFY(plan.picture.height() <= 1.2 * extent.height() + 1);
        }
        // The user scale spans 1.2 gage lengths, the last tick below the top.
        QCOMPARE(plan.scaleHeight, -1.2 * e);
        QVERIFY(plan.scaleTop > plan.ticks.last().Distance);
        QVERIFY(plan.scaleTop + plan.scaleHeight < plan.ticks.first().Distance);
    }

    void refusedPlans_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::newRow("falling heads") << "falling";
        QTest::newRow("no page width") << "page";
        QTest::newRow("no text size") << "text";
    }

    void refusedPlans()
    {
        QFETCH(QString, problem);
        GageDesign gage = gageOf(5, 0.01f);
        double pageWidth = 190;
        if (problem == QLatin1String("falling"))
            gage.rating[3].h = 0.001f;
        else if (problem == QLatin1String("page"))
            pageWidth = -3;
        else
            gage.TextSize = 0;
        PreviewPlan plan;
        const Status planned = PlanGagePreview(gage, 0, pageWidth, QRectF(0, 0, 300, 300), plan);
        QVERIFY(!planned);
        QVERIFY(!planned.message.isEmpty());
    }

    // Every tick is drawn at its distance: along a line crossing all tick
    // boxes, the dark runs are the ticks, one per row, in place.
    void ticksAtTheirDistances_data()
    {
        QTest::addColumn<float>("slope");
        QTest::newRow("vertical") << 0.0f;
        QTest::newRow("on a 2:1 slope") << 2.0f;
    }

    void ticksAtTheirDistances()
    {
        QFETCH(float, slope);
        const GageDesign gage = gageOf(21, 0.01f);
        GagePreviewWidget picture;
        picture.setGeometry(0, 0, 320, 300);
        GagePreviewWidget::Settings settings;
        settings.pageWidth = 190;
        QVERIFY(picture.drawGage(gage, slope, settings));
        const QImage image = picture.image();
        QCOMPARE(image.size(), picture.size() * image.devicePixelRatio());
        QVERIFY(picture.labelPointSize() > 0);

        PreviewPlan plan;
        QVERIFY(PlanGagePreview(gage, slope, 190, QRectF(picture.initialExtent()), plan));
        const double pxPerMm = image.width() / plan.pageWidth;
        const int x = qRound((plan.pageWidth - 5 - 0.3 * plan.sizes.MajorTickLength) * pxPerMm);
        QList<double> centres;
        int runStart = -1;
        for (int y = 0; y <= image.height(); ++y) {
            const bool isDark = y < image.height() && dark(image.pixel(x, y));
            if (isDark && runStart < 0)
                runStart = y;
            if (!isDark && runStart >= 0) {
                centres.prepend((runStart + y - 1) / 2.0);
                runStart = -1;
            }
        }
        if (!qEnvironmentVariableIsEmpty("RHEOMARK_PREVIEW_DUMP"))
            image.save(qEnvironmentVariable("RHEOMARK_PREVIEW_DUMP") + QString::number(slope) + ".png");
        // The unit label stands above the last tick, across the same line.
        const double lastTick = (plan.scaleTop - plan.ticks.last().Distance) / -plan.scaleHeight
                                * image.height();
        while (!centres.isEmpty() && centres.last() < lastTick - 3)
            centres.removeLast();
        QCOMPARE(centres.size(), gage.rating.size());
        for (int i = 0; i < centres.size(); ++i) {
            const double expected = (plan.scaleTop - plan.ticks.at(i).Distance) / -plan.scaleHeight
                                    * image.height();
            QVERIFY2(std::fabs(centres.at(i) - expected) <= 1.5,
                     qPrintable(QStringLiteral("tick %1 at %2, expected %3")
                                    .arg(i + 1).arg(centres.at(i)).arg(expected)));
        }
        // Labels stand left of the labelled ticks, nothing right of the spine.
        const int spine = qRound((plan.pageWidth - 5) * pxPerMm);
        bool labelInk = false;
        bool rightInk = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int xx = 0; xx < image.width(); ++xx) {
                if (!dark(image.pixel(xx, y)))
                    continue;
                if (xx < (plan.pageWidth - 5 - plan.sizes.MajorTickLength - 4) * pxPerMm)
                    labelInk = true;
                if (xx > spine + 1)
                    rightInk = true;
            }
        }
        QVERIFY(labelInk);
        QVERIFY(!rightInk);
    }

    void previewMatchesPaper_data()
    {
        QTest::addColumn<QString>("example");
        QTest::addColumn<float>("step");  // for a made gage: head step, metres
        QTest::addColumn<int>("interval");
        QTest::newRow("Parshall example") << "parshall-1ft.gag" << 0.0f << 0;
        QTest::newRow("V-notch example") << "vnotch-90-metric.gag" << 0.0f << 0;
        QTest::newRow("labels 8 mm apart") << "" << 0.008f << 1;
        QTest::newRow("every 5th tick 2 mm apart") << "" << 0.002f << 5;
    }

    // The picture shows the labels in the proportion to the ticks that the
    // printed gage gives them: label height over tick spacing within 10 %.
    void previewMatchesPaper()
    {
        QFETCH(QString, example);
        QFETCH(float, step);
        QFETCH(int, interval);
        GageDesign gage = gageOf(40, step);
        if (!example.isEmpty()) {
            QVERIFY(OpenGAGFile(gage, QStringLiteral(RHEOMARK_EXAMPLES "/") + example).ok);
        } else {
            gage.rating.removeFirst();  // no tick at the sill
            gage.LabeledTickInterval = qint16(interval);
            gage.FirstLabelOffset = 0;
        }
        const QSizeF a4Printable(210 - 2 * 6.35, 297 - 2 * 6.35);

        QTemporaryDir dir;
        PdfFileTarget target(dir.filePath(QStringLiteral("paper.pdf")), PaperSpec());
        const GagePrintOutcome printed = PrintGage(target, gage, 0, GagePrintSettings());
        QVERIFY(printed.status.ok);

        GagePreviewWidget picture;
        picture.setGeometry(0, 0, 700, 2400);  // large, for labels many pixels tall
        GagePreviewWidget::Settings settings;
        settings.pageWidth = a4Printable.width() - 11;
        settings.printableHeight = a4Printable.height();
        QVERIFY(picture.drawGage(gage, 0, settings));
        QVERIFY(std::fabs(picture.paperLabels().digitHeight / printed.labels.digitHeight - 1) < 0.01);

        // The labels' ink on the picture: runs of dark rows left of the ticks.
        PreviewPlan plan;
        QVERIFY(PlanGagePreview(gage, 0, settings.pageWidth, QRectF(picture.initialExtent()), plan));
        const QImage image = picture.image();
        const double pxPerMm = image.width() / plan.pageWidth;
        const int right = int((plan.pageWidth - 5 - printed.labels.sizes.MajorTickLength - 2) * pxPerMm);
        int tallest = 0;
        int run = 0;
        for (int y = 0; y <= image.height(); ++y) {
            bool ink = false;
            for (int x = 0; y < image.height() && x < right && !ink; ++x)
                ink = dark(image.pixel(x, y));
            run = ink ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
        const double pixelsPerMetre = image.height() / -plan.scaleHeight;
        const double previewHeight = tallest / pixelsPerMetre;            // metres along the gage
        const double paperHeight = printed.labels.digitHeight / 1000;      // the same on paper
        QVERIFY2(tallest > 10, qPrintable(QString::number(tallest)));
        QVERIFY2(std::fabs(previewHeight / paperHeight - 1) <= 0.10,
                 qPrintable(QStringLiteral("labels %1 m on the picture, %2 m on paper")
                                .arg(previewHeight).arg(paperHeight)));
    }

    // The extent of the first drawing holds for the picture's life.
    void extentRecordedOnce()
    {
        GagePreviewWidget picture;
        picture.setGeometry(10, 20, 320, 300);
        GagePreviewWidget::Settings settings;
        settings.pageWidth = 190;
        QVERIFY(!picture.hasInitialExtent());
        QVERIFY(picture.drawGage(gageOf(201, 0.01f), 0, settings));
        QCOMPARE(picture.initialExtent(), QRect(10, 20, 320, 300));
        QVERIFY(picture.width() < 320);
        QVERIFY(picture.drawGage(gageOf(11, 0.01f), 0, settings));
        QCOMPARE(picture.initialExtent(), QRect(10, 20, 320, 300));
        QCOMPARE(picture.width(), 320);
    }

    // A failed drawing leaves a blank picture, never the previous gage.
    void failureClears()
    {
        GagePreviewWidget picture;
        picture.setGeometry(0, 0, 320, 300);
        GagePreviewWidget::Settings settings;
        settings.pageWidth = 190;
        QVERIFY(picture.drawGage(gageOf(11, 0.01f), 0, settings));
        QVERIFY(!picture.image().isNull());
        GageDesign falling = gageOf(11, 0.01f);
        falling.rating[5].h = 0;
        QVERIFY(!picture.drawGage(falling, 0, settings));
        QVERIFY(picture.image().isNull());
    }
};

QTEST_MAIN(TestGagePreview)
#include "tst_gagepreview.moc"
