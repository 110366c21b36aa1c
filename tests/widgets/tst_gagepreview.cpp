/*
 * Drives a GagePreviewWidget on screen to check how it shows a drawn gage: it opens fitted to the
 * whole strip, zooms about the pointer in quarter steps between the whole gage and a closest
 * limit, scrolls and drags, and keeps its view across redraws. It also checks that the summary is
 * worded in the reader's units, that labels are sized by the screen factor, and that the widget
 * clears itself when a gage cannot be drawn. Shown resizes, shows and waits for the widget before
 * drawing, so every fit is worked out against a real viewport. Strip points from view().toStrip
 * are mapped back with view().toPixels to measure drift.
 */
#include "core/gagedesign.h"
#include "widgets/parts/gagepreviewwidget.h"

#include "testsupport.h"

#include <QCursor>
#include <QImage>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {

// The printable area of an A4 sheet, 210 × 297 mm, less 6.35 mm at every edge: 197.3 × 284.3 mm.
const QSizeF A4Printable(210 - 2 * 6.35, 297 - 2 * 6.35);

// A gage of n rows, heads from 0 in steps of step metres.
GageDesign gageOf(int rows, float step)
{
    GageDesign gage;
    gage.LF = 1;
    gage.TextSize = 1;
    // Labels every tenth tick and names discharges in cfs; every other field keeps its GageDesign
    // default.
    gage.LabeledTickInterval = 10;
    gage.Qunits = QStringLiteral("cfs");
    // Row i pairs the head step × i with the discharge 0.5 × i, so both rise strictly from a first
    // row of 0, 0. For example, gageOf(201, 0.01f) ends at a head of 2.00 and a discharge of 100,
    // which is the 2 m gage the tests expect.
    for (int i = 0; i < rows; ++i)
        gage.rating.append({step * i, 0.5f * i});
    return gage;
}

GagePreviewWidget::Settings a4()
{
    // Only the printable size is set; the ratio, the text-size factor and the rest keep their
    // Settings defaults.
    GagePreviewWidget::Settings settings;
    settings.printable = A4Printable;
    return settings;
}

bool dark(QRgb pixel)
{
    // Counts a pixel as label ink when it is darker than mid grey and not strongly blue. With
    // qGray = (11r + 16g + 5b) / 32, black passes (grey 0, blue − red 0). Pure blue has a grey of
    // 39 but blue − red of 255, so it is left out.
    return qGray(pixel) < 128 && qBlue(pixel) - qRed(pixel) < 40;
}

// A picture shown at 320 × 300 with a gage drawn in it.
struct Shown
{
    // Held by value, so each Shown makes and destroys its own widget within one test.
    GagePreviewWidget picture;
    explicit Shown(const GageDesign &gage, const GagePreviewWidget::Settings &settings = a4())
    {
        picture.resize(320, 300);
        picture.show();
        // The fit scale depends on the viewport's size, so the window must be exposed before
        // drawGage. A failure here only warns, so that the test's own checks report what went
        // wrong.
        if (!QTest::qWaitForWindowExposed(&picture))
            qWarning("the picture was not shown");
        if (!picture.drawGage(gage, 0, settings))
            qWarning("the gage was not drawn");
    }
    QWidget *viewport() const { return picture.viewport(); }
};

void ctrlWheel(QWidget *viewport, const QPointF &at, int notches, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    // One wheel notch is an angle delta of 120, so notches of 1 and −1 turn the wheel forward and
    // back once. The modifiers default to Ctrl; passing Qt::NoModifier gives a plain scrolling
    // wheel.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // Sent straight to the viewport, where the scroll area takes its wheel events, and handled
    // before sendEvent returns.
    QCoreApplication::sendEvent(viewport, &wheel);
}

double distance(const QPointF &a, const QPointF &b)
{
    // Straight-line distance in pixels; the tests allow a drift of 1 pixel.
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

class TestGagePreview : public QObject
{
    Q_OBJECT

private slots:
    // Pins one locale for the whole run, so numbers in the expected texts read the same on any
    // machine.
    void initTestCase() { PinTestLocale(); }

    // The picture opens on the whole gage: the strip fits the picture and
    // fills it one way.
    void opensOnTheWholeGage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("framed");
        // 201 rows 0.01 apart make a 2 m gage, split over framed pages; 11 rows make 0.1 m, which
        // fits on one page without frames.
        QTest::newRow("2 m gage on framed pages") << 201 << true;
        QTest::newRow("10 cm gage on one page") << 11 << false;
    }

    void opensOnTheWholeGage()
    {
        QFETCH(int, rows);
        QFETCH(bool, framed);
        Shown shown(gageOf(rows, 0.01f));
        const GagePreviewWidget &picture = shown.picture;
        QCOMPARE(picture.plan().framed, framed);
        QVERIFY(picture.showsWholeGage());
        // At opening, the current scale is exactly the fit scale, not merely close to it.
        QCOMPARE(picture.scale(), picture.fitScale());
        const QImage image = picture.image();
        // The image has the viewport's size in device-independent pixels, whatever the screen's
        // pixel ratio.
        QCOMPARE(image.deviceIndependentSize().toSize(), shown.viewport()->size());

        // StripExtent gives the strip's corners in plan units; mapping both corners through the
        // view gives its rectangle in viewport pixels.
        const PlanRect extent = StripExtent(picture.plan());
        const QRectF strip(picture.view().toPixels(extent.left, extent.top),
                           picture.view().toPixels(extent.right, extent.bottom));
        // A margin of just under 8 pixels stays free on every side of the viewport.
        const QRectF room = QRectF(shown.viewport()->rect()).adjusted(7.9, 7.9, -7.9, -7.9);
        QVERIFY2(room.contains(strip), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                      .arg(strip.left()).arg(strip.top())
                                                      .arg(strip.right()).arg(strip.bottom())));
        // Fitting fills one direction: whichever of the strip's width or height limits the scale
        // matches the room within a pixel.
        QVERIFY(std::fabs(strip.width() - room.width()) < 1 || std::fabs(strip.height() - room.height()) < 1);
        QCOMPARE(shown.picture.verticalScrollBar()->maximum(), 0);

        // Whatever its size, the whole gage needs no scroll bar.
        for (int step = 0; step < 40; ++step) {
            // Forty sizes from 331 × 253 up to 994 × 760, growing 17 and 13 pixels a step, so both
            // wide and tall shapes are tried.
            const QSize size(331 + 17 * step, 253 + 13 * step);
            shown.picture.resize(size);
            // Lets the resize events reach the widget, so it refits before the checks.
            QCoreApplication::processEvents();
            QVERIFY(picture.showsWholeGage());
            QVERIFY2(shown.picture.verticalScrollBar()->maximum() == 0
                         && shown.picture.horizontalScrollBar()->maximum() == 0,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        }
    }

    // Every way of zooming keeps the place of the gage under the pointer
    // where it was, and steps by a quarter.
    void zoomAboutThePointer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<double>("factor");
        QTest::newRow("Ctrl+wheel forward") << "wheel+" << 1.25;
        QTest::newRow("Ctrl+wheel back") << "wheel-" << 0.8;
        QTest::newRow("+ key") << "+" << 1.25;
        QTest::newRow("= key") << "=" << 1.25;
        QTest::newRow("- key") << "-" << 0.8;
    }

    void zoomAboutThePointer()
    {
        QFETCH(QString, action);
        QFETCH(double, factor);
        Shown shown(gageOf(201, 0.01f));
        // zoomAt multiplies the current scale by its first argument about the given viewport
        // point; labelsFollowTheScreenFactor relies on the same.
        GagePreviewWidget &picture = shown.picture;
        // Close enough first that zooming out is not stopped by the whole gage.
        picture.zoomAt(40, QPointF(160, 150));
        QVERIFY(!picture.showsWholeGage());

        const QPointF pointer(110, 90);
        // The pointer is placed both by a mouse move and by the global cursor, so that key zooms,
        // whose events carry no position, can still find it.
        QTest::mouseMove(shown.viewport(), pointer.toPoint());
        QCursor::setPos(shown.viewport()->mapToGlobal(pointer.toPoint()));
        QCoreApplication::processEvents();
        // The strip point under the pointer before zooming; after the zoom it must map back to
        // within a pixel of the pointer.
        const QPointF under = picture.view().toStrip(pointer);
        const double before = picture.scale();
        if (action == QLatin1String("wheel+"))
            ctrlWheel(shown.viewport(), pointer, 1);
        else if (action == QLatin1String("wheel-"))
            ctrlWheel(shown.viewport(), pointer, -1);
        else
            QTest::keyClick(&picture, action.at(0).toLatin1());
        // The scale changes by exactly the row's factor. Since 0.8 is 1 / 1.25, a step out undoes
        // a step in.
        QVERIFY(std::fabs(picture.scale() / before - factor) < 1e-9);
        const QPointF now = picture.view().toPixels(under.x(), under.y());
        QVERIFY2(distance(now, pointer) <= 1, qPrintable(QStringLiteral("%1, %2").arg(now.x()).arg(now.y())));
    }

    // Zooming in shows the gage larger than the whole gage; Fit and the 0 key
    // show all of it again; zooming out stops at the whole gage and in at
    // twelve times the gage's true size.
    void fitAndLimits()
    {
        Shown shown(gageOf(201, 0.01f));
        GagePreviewWidget &picture = shown.picture;
        // The scale that shows the whole gage in this viewport; it is both the opening scale and
        // the floor for zooming out.
        const double whole = picture.fitScale();
        picture.zoomIn();
        QVERIFY(picture.scale() > whole);
        QVERIFY(!picture.showsWholeGage());
        // Past the fit, the strip overflows the viewport vertically, so the vertical scroll bar
        // gets a range.
        QVERIFY(picture.verticalScrollBar()->maximum() > 0);
        QTest::keyClick(&picture, Qt::Key_0);
        QVERIFY(picture.showsWholeGage());
        QCOMPARE(picture.scale(), whole);

        picture.zoomIn();
        picture.fit();
        QVERIFY(picture.showsWholeGage());
        for (int i = 0; i < 3; ++i)
            picture.zoomOut();
        // Three steps out from the fit would pass below it, but the scale stops exactly at whole.
        QCOMPARE(picture.scale(), whole);

        for (int i = 0; i < 60; ++i)
            picture.zoomIn();
        // 1.25 raised to the 60th is far past any limit, so the cap is reached: 12 times true
        // size, where logicalDpiY / 25.4 pixels make one millimetre. At 96 dpi that is 12 × 96 /
        // 25.4 ≈ 45.35 pixels per millimetre.
        QVERIFY(std::fabs(picture.scale() - 12 * picture.logicalDpiY() / 25.4) < 1e-9);
    }

    // A wheel without Ctrl scrolls along the gage; dragging moves it.
    void wheelScrollsAndDragMoves()
    {
        Shown shown(gageOf(201, 0.01f));
        GagePreviewWidget &picture = shown.picture;
        // Zoomed ten times about the middle, so the strip can scroll both ways.
        picture.zoomAt(10, QPointF(160, 150));
        const double scale = picture.scale();
        const int scrolled = picture.verticalScrollBar()->value();
        // A plain wheel turned back once: the scale must stay the same while the view moves down
        // the gage.
        ctrlWheel(shown.viewport(), QPointF(160, 150), -1, Qt::NoModifier);
        QCOMPARE(picture.scale(), scale);
        QVERIFY(picture.verticalScrollBar()->value() > scrolled);

        // The strip point under the press; a drag 40 pixels down must carry it to the release
        // point.
        const QPointF grabbed = picture.view().toStrip(QPointF(160, 150));
        QTest::mousePress(shown.viewport(), Qt::LeftButton, {}, QPoint(160, 150));
        QTest::mouseMove(shown.viewport(), QPoint(160, 190));
        QTest::mouseRelease(shown.viewport(), Qt::LeftButton, {}, QPoint(160, 190));
        QVERIFY(distance(picture.view().toPixels(grabbed.x(), grabbed.y()), QPointF(160, 190)) <= 1);
    }

    // A change of the design keeps a closer look where it was; the whole
    // gage stays whole, however long the gage has become.
    void redrawKeepsTheView()
    {
        GageDesign gage = gageOf(201, 0.01f);
        Shown shown(gage);
        GagePreviewWidget &picture = shown.picture;
        // Zoomed eight times about a point off centre, so the kept view differs from a fresh fit.
        picture.zoomAt(8, QPointF(100, 200));
        const double scale = picture.scale();
        const QPointF middle(shown.viewport()->width() / 2.0, shown.viewport()->height() / 2.0);
        const QPointF shownBefore = picture.view().toStrip(middle);
        // Only the label decimals change, and drawGage is called again with the same settings, as
        // a redraw would be.
        gage.Decimals = 2;
        QVERIFY(picture.drawGage(gage, 0, a4()));
        QCOMPARE(picture.scale(), scale);
        QVERIFY(distance(picture.view().toPixels(shownBefore.x(), shownBefore.y()), middle) <= 1);

        // Back at the whole gage; this vertical scale is kept to compare with the sloped drawing.
        picture.fit();
        const double vertical = picture.scale();
        // With 2 as the middle argument the plan comes out longer than with 0, so the view stays
        // whole only by refitting at a smaller scale.
        QVERIFY(picture.drawGage(gage, 2, a4()));
        QVERIFY(picture.showsWholeGage());
        QVERIFY(picture.scale() < vertical);  // longer on the slope
    }

    // Under the picture: the gage's length on the wall and its pages, in the
    // reader's units.
    void summary_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("rows");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<QString>("expected");
        QTest::newRow("metric, one page") << "de_DE" << 11 << 1.0f << "Gage 100 mm long; prints on 1 page.";
        // 100 mm / 25.4 = 3.94 in, shown to one decimal as 3.9; the metric length follows in
        // brackets.
        QTest::newRow("inches, one page") << "en_US" << 11 << 1.0f << "Gage 3.9 in (100 mm) long; prints on 1 page.";
        QTest::newRow("the printer's ratio left out") << "de_DE" << 11 << 0.98f << "Gage 100 mm long; prints on 1 page.";
        QTest::newRow("metric, pages") << "de_DE" << 201 << 1.0f
                                       << "Gage 2,00 m long; prints on %1 pages, joined at the dashed lines.";
        // 2 m / 25.4 mm = 78.74 in, shown as 78.7.
        QTest::newRow("inches, pages") << "en_US" << 201 << 1.0f
                                       << "Gage 78.7 in (2.00 m) long; prints on %1 pages, joined at the dashed lines.";
        // 401 rows make 4 m, which is written in feet: 4 / 0.3048 = 13.12 ft.
        QTest::newRow("feet, pages") << "en_US" << 401 << 1.0f
                                     << "Gage 13.12 ft (4.00 m) long; prints on %1 pages, joined at the dashed lines.";
        // The header of markers stands 280 mm and more above the top tick.
        QTest::newRow("machine-readable") << "de_DE" << 201 << 1.0f
                                          << "Gage 2,00 m long, 2,53 m with its header of markers; prints on %1 "
                                             "pages, joined at the dashed lines.";
    }

    void summary()
    {
        QFETCH(QString, locale);
        QFETCH(int, rows);
        QFETCH(float, ratio);
        QFETCH(QString, expected);
        // A default-constructed QLocale takes the current default, the pinned test locale, so it
        // can be restored below.
        const QLocale pinned;
        QLocale::setDefault(QLocale(locale));
        GagePreviewWidget::Settings settings = a4();
        settings.ratio = ratio;
        GageDesign gage = gageOf(rows, 0.01f);
        // MachineReadable is switched on only for the row whose tag asks for it.
        gage.MachineReadable = QByteArray(QTest::currentDataTag()) == "machine-readable";
        Shown shown(gage, settings);
        // The pinned locale is back before summary() is read, so the summary in the row's locale
        // must have been composed during the draw inside Shown.
        QLocale::setDefault(pinned);
        // Page counts depend on the plan, so they are read from it and put into the expected text.
        if (expected.contains(QLatin1String("%1")))
            expected = expected.arg(shown.picture.plan().pageCount());
        QVERIFY(shown.picture.plan().pageCount() > 0);
        QCOMPARE(shown.picture.summary(), expected);
    }

    // The screen's text-size factor sizes the labels against the ticks: at
    // its usual 86 as on paper.
    void labelsFollowTheScreenFactor()
    {
        const GageDesign gage = gageOf(21, 0.01f);
        QList<int> heights;
        // 129 is 1.5 × 86, which is the ratio the two counted heights must show at the end.
        for (const int factor : {86, 129}) {
            GagePreviewWidget::Settings settings = a4();
            settings.textSizeFactor = factor;
            Shown shown(gage, settings);
            GagePreviewWidget &picture = shown.picture;
            // The label of the middle labelled tick, some 60 pixels tall.
            const GagePlanPage &page = picture.plan().pages.first();
            PlanText label;
            for (const PlanText &text : page.texts) {
                // Only the label of tick 11 is taken; if none is found, the default PlanText fails
                // the check below.
                if (text.role == PlanTextRole::Label && text.tick == 11)
                    label = text;
            }
            QCOMPARE(label.tick, 11);
            // The vertical middle of the label's ink on the page, passed through the page's
            // stripOf to give the strip y that the view maps.
            const double middle = page.stripOf((label.ink.bottom + label.ink.top) / 2);
            // A zoom of 60 / (ink height × scale) makes the ink 60 pixels tall on screen. For
            // example, ink 3 units tall at 2 pixels a unit gives a factor of 10. The anchor at the
            // ink's right edge keeps the label in view.
            picture.zoomAt(60 / (label.ink.height() * picture.scale()),
                           picture.view().toPixels(label.ink.right, middle));
            const QImage image = picture.image();
            // Setting RHEOMARK_PREVIEW_DUMP to a path prefix saves each rendering as a PNG named
            // after its factor, to inspect by eye.
            if (!qEnvironmentVariableIsEmpty("RHEOMARK_PREVIEW_DUMP"))
                image.save(qEnvironmentVariable("RHEOMARK_PREVIEW_DUMP") + QString::number(factor) + ".png");
            // The image is in device pixels, so logical positions and lengths are multiplied by
            // its pixel ratio.
            const double ratio = image.devicePixelRatio();
            const int left = 0;  // the label grows to the left
            // Columns from the left edge to the ink's right edge are scanned, clamped to the image
            // width, so the whole label falls inside the band.
            const int right = int(picture.view().toPixels(label.ink.right, 0).x() * ratio);
            int rows = 0;
            // Counts the image rows that hold at least one dark pixel in the band; the inner loop
            // stops at the first dark pixel it finds.
            for (int y = 0; y < image.height(); ++y) {
                bool ink = false;
                for (int x = left; x <= std::min(right, image.width() - 1) && !ink; ++x)
                    ink = dark(image.pixel(x, y));
                rows += ink;
            }
            heights.append(rows);
            if (factor == 86) {
                // The label's ink height in device pixels at the current scale; at factor 86 the
                // counted rows must match it within 10 %.
                const double paper = label.ink.height() * picture.scale() * ratio;
                QVERIFY2(std::fabs(rows / paper - 1) < 0.1, qPrintable(QStringLiteral("%1 / %2").arg(rows).arg(paper)));
            }
        }
        // The label at 129 must stand 1.5 times as tall as at 86, within 0.1.
        QVERIFY2(std::fabs(double(heights.at(1)) / heights.at(0) - 1.5) < 0.1,
                 qPrintable(QStringLiteral("%1 / %2").arg(heights.at(1)).arg(heights.at(0))));
    }

    // A gage that cannot be drawn leaves a blank picture and says why.
    void failureClears_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::newRow("falling heads") << "falling";
        QTest::newRow("no text size") << "text";
        QTest::newRow("no printable width") << "page";
    }

    void failureClears()
    {
        QFETCH(QString, problem);
        Shown shown(gageOf(11, 0.01f));
        // A good gage is drawn first, so the failed draw has an image to clear.
        QVERIFY(!shown.picture.image().isNull());
        GageDesign gage = gageOf(11, 0.01f);
        GagePreviewWidget::Settings settings = a4();
        // Row 5 gets a head of 0, below the 0.04 of row 4, so the heads no longer rise.
        if (problem == QLatin1String("falling"))
            gage.rating[5].h = 0;
        else if (problem == QLatin1String("text"))
            gage.TextSize = 0;
        else
            settings.printable = QSizeF(-3, 200);
        // The Status tests false on failure and carries a message saying why.
        const Status drawn = shown.picture.drawGage(gage, 0, settings);
        QVERIFY(!drawn);
        QVERIFY(!drawn.message.isEmpty());
        // A failed draw leaves nothing of the earlier gage: no image, pages, summary or warnings.
        QVERIFY(shown.picture.image().isNull());
        QVERIFY(shown.picture.plan().pages.isEmpty());
        QVERIFY(shown.picture.summary().isEmpty());
        QVERIFY(shown.picture.warnings().isEmpty());
    }
};

QTEST_MAIN(TestGagePreview)
#include "tst_gagepreview.moc"
