#include "render/drawingsurface.h"
#include "testsupport.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

constexpr double DotsPerMm = 10;

// A white 100 × 50 mm image at 10 dots per millimetre.
QImage blankImage()
{
    QImage image(1000, 500, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    return image;
}

bool dark(const QImage &image, double xMm, double yMmFromTop)
{
    return qGray(image.pixel(int(xMm * DotsPerMm), int(yMmFromTop * DotsPerMm))) < 128;
}

// Rows of the image that hold any dark pixel, as [first, last] in millimetres.
std::pair<double, double> inkRows(const QImage &image)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first / DotsPerMm, (last + 1) / DotsPerMm};
}

} // namespace

class TestDrawingSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void boxes_data()
    {
        QTest::addColumn<int>("scale");  // 0 mm down, 1 mm up, 2 mm across and metres up
        QTest::addColumn<bool>("relative");
        QTest::newRow("millimetres, y down") << 0 << false;
        QTest::newRow("millimetres, y up") << 1 << false;
        QTest::newRow("millimetres, y up, relative") << 1 << true;
        QTest::newRow("metres along, y up") << 2 << false;
        QTest::newRow("metres along, y up, relative") << 2 << true;
    }

    // A box from (20, 10) to (40, 30) mm measured from the bottom-left corner
    // lands there whatever the scale says, and is filled black.
    void boxes()
    {
        QFETCH(int, scale);
        QFETCH(bool, relative);
        QImage image = blankImage();
        QPainter painter(&image);
        DrawingSurface surface(painter);
        QCOMPARE(surface.widthMm(), 100.0);
        QCOMPARE(surface.heightMm(), 50.0);

        double x1 = 20, y1 = 10, x2 = 40, y2 = 30;
        if (scale == 0) {
            surface.setMillimetres();
            y1 = 50 - 10;
            y2 = 50 - 30;
        } else if (scale == 1) {
            surface.setMillimetresUp();
        } else {
            // 0.5 m of gage over the 50 mm height, bottom at 0.
            surface.setScale(0, 0.5, 100, -0.5);
            y1 = 0.1;
            y2 = 0.3;
        }
        if (relative)
            surface.fillBoxRelative(x2, y2, x1 - x2, y1 - y2);  // negative extents
        else
            surface.fillBox(x1, y1, x2, y2);
        painter.end();

        QVERIFY(dark(image, 30, 30));       // centre: 20 mm from the bottom
        QVERIFY(dark(image, 20.05, 20.05)); // corners inside
        QVERIFY(dark(image, 39.95, 39.95));
        QVERIFY(!dark(image, 19.95, 30));   // edges outside
        QVERIFY(!dark(image, 40.05, 30));
        QVERIFY(!dark(image, 30, 19.95));
        QVERIFY(!dark(image, 30, 40.05));
    }

    // Nothing is drawn from positions that are not numbers.
    void nonFiniteBoxDrawsNothing()
    {
        QImage image = blankImage();
        QPainter painter(&image);
        DrawingSurface surface(painter);
        surface.fillBox(10, 10, std::nan(""), 20);
        surface.fillBox(10, 10, 20, INFINITY);
        painter.end();
        QCOMPARE(inkRows(image).first, -0.1);
    }

    void clearMakesWhite()
    {
        QImage image = blankImage();
        image.fill(Qt::black);
        QPainter painter(&image);
        DrawingSurface surface(painter);
        surface.clear();
        painter.end();
        QCOMPARE(inkRows(image).first, -0.1);
    }

    // Text metrics in user units: a line height carries the sign of the scale
    // height, widths follow the point size, and the user scale converts them.
    void textMetrics()
    {
        QImage image = blankImage();
        QPainter painter(&image);
        DrawingSurface surface(painter);
        surface.setFont(QStringLiteral("Arial"), 20);
        const double width = surface.textWidth(QStringLiteral("12.5"));
        const double line = surface.lineHeight();
        // A 20-point line is somewhat over 7 mm.
        QVERIFY2(line > 7 && line < 9.5, qPrintable(QString::number(line)));
        QVERIFY(width > 0);
        QCOMPARE(surface.textHeight(), line);

        surface.setFont(QStringLiteral("Arial"), 40);
        QVERIFY(std::fabs(surface.textWidth(QStringLiteral("12.5")) - 2 * width) < 0.05 * width);

        surface.setMillimetresUp();
        surface.setFont(QStringLiteral("Arial"), 20);
        QCOMPARE(surface.textHeight(), -line);
        QCOMPARE(surface.lineHeight(), line);

        // Metres along: the same line is a thousandth of its millimetres.
        surface.setScale(0, 0.05, 100, -0.05);
        QVERIFY(std::fabs(surface.lineHeight() - line / 1000) < 1e-9);
        QVERIFY(std::fabs(surface.textWidth(QStringLiteral("12.5")) - width) < 1e-9);
        // Another font leaves the current one alone.
        QVERIFY(surface.textWidth(QStringLiteral("12.5"), QStringLiteral("Arial"), 40) > width * 1.5);
        QCOMPARE(surface.fontSize(), 20.0);

        surface.setFont(QStringLiteral("Arial"), 0);
        QCOMPARE(surface.textWidth(QStringLiteral("12.5")), 0.0);
        QCOMPARE(surface.lineHeight(), 0.0);
    }

    // Text hangs from the top-left corner of its line box, y up or down.
    void textHangsFromItsTop_data()
    {
        QTest::addColumn<bool>("yUp");
        QTest::newRow("y down") << false;
        QTest::newRow("y up") << true;
    }

    void textHangsFromItsTop()
    {
        QFETCH(bool, yUp);
        QImage image = blankImage();
        QPainter painter(&image);
        DrawingSurface surface(painter);
        if (yUp)
            surface.setMillimetresUp();
        surface.setFont(QStringLiteral("Arial"), 30);
        const double line = surface.lineHeight();
        surface.drawText(10, yUp ? 40 : 10, QStringLiteral("Hg"));
        painter.end();

        const auto [first, last] = inkRows(image);
        QVERIFY2(first > 10 && first < 10 + 0.35 * line, qPrintable(QString::number(first)));
        QVERIFY2(last > 10 + 0.6 * line && last <= 10 + line, qPrintable(QString::number(last)));
    }

    // A line print goes back to the left and one line down the page, also
    // when y grows upward; a print without a line end stays after its text.
    void printMovesThePosition()
    {
        QImage image = blankImage();
        QPainter painter(&image);
        DrawingSurface surface(painter);
        surface.setMillimetresUp();
        surface.setFont(QStringLiteral("Arial"), 12);
        surface.currentX = 30;
        surface.currentY = 40;
        surface.print(QStringLiteral("ab"));
        QCOMPARE(surface.currentX, 30 + surface.textWidth(QStringLiteral("ab")));
        QCOMPARE(surface.currentY, 40.0);
        surface.printLine(QStringLiteral("cd"));
        QCOMPARE(surface.currentX, 0.0);
        QCOMPARE(surface.currentY, 40 - surface.lineHeight());
        surface.printLine();
        QCOMPARE(surface.currentY, 40 - 2 * surface.lineHeight());
        painter.end();
    }

    // The metrics LayoutGage asks for are the surface's own.
    void layoutMetrics()
    {
        QImage image = blankImage();
        QPainter painter(&image);
        DrawingSurface surface(painter);
        surface.setMillimetresUp();
        const SurfaceTextMetrics metrics(surface, QStringLiteral("Arial"));
        QCOMPARE(metrics.width(QStringLiteral("10"), 14),
                 surface.textWidth(QStringLiteral("10"), QStringLiteral("Arial"), 14));
        QCOMPARE(metrics.lineHeight(14), surface.lineHeight(QStringLiteral("Arial"), 14));
        painter.end();
    }
};

QTEST_MAIN(TestDrawingSurface)
#include "tst_drawingsurface.moc"
