/*
 * Tests the photo reading window through the main window's File menu and on its own. Static
 * helpers build a machine-readable gage, write blank photos into a temporary folder, find the
 * window the menu opened among the top-level widgets, and read a photo list to the end. Reading
 * finishes asynchronously, so tests wait on `readingFinished` through a spy set up before reading
 * starts. File questions are answered from a `ScriptedDialogs` queue (`filesAnswers` for photos,
 * `fileAnswers` for the CSV path), and its `messages()` list is where refusals and errors are
 * checked.
 */
#include "core/gagemarkers.h"
#include "reading/photoreading.h"
#include "reading/readingcsv.h"
#include "support/mainwindowshell.h"
#include "support/syntheticphoto.h"
#include "support/testgages.h"
#include "testsupport.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/reading/photoreadingwindow.h"
#include "widgets/reading/photoview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <cmath>

// The photo reading window: opened from File for the active gage, photos read
// off the window's thread, the line put by hand, the CSV saved; every
// question answered through the scripted dialogs.
class TestPhotoReadingWindow : public QObject
{
    Q_OBJECT

private:
    // The menu test shows that File > Read Gage Photos refuses a gage until `MachineReadable` is
    // on, so this gage is built from the shared equation gage with that flag set.
    static GageDesign markedGage()
    {
        GageDesign gage = EquationGage(3.0f, 1.5f, 0.1f, 5.0f, 0.1f, QStringLiteral("ft"), QStringLiteral("cfs"));
        gage.MachineReadable = true;
        return gage;
    }

    // A plain photo file of the test's own.
    static QString writePhoto(const QTemporaryDir &dir, const QString &name)
    {
        // A blank white image; it only has to be a file the reader can open, not one it reads
        // well.
        QImage image(200, 2000, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = dir.filePath(name);
        // `qFatal` ends the whole run, since every caller relies on the file existing.
        if (!image.save(path))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The menu opens the window as its own top-level widget, and the test holds no pointer to it,
    // so it is looked up here. The first match is returned, or null when none is open; the menu
    // test relies on null to prove nothing opened.
    static PhotoReadingWindow *openReadingWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<PhotoReadingWindow *>(widget))
                return window;
        }
        return nullptr;
    }

    static QString cell(const PhotoReadingWindow &window, int row, int column)
    {
        // `item()` is null for a cell never filled, so an empty string is returned and the
        // comparison fails instead of crashing.
        const QTableWidgetItem *item = window.list()->item(row, column);
        return item ? item->text() : QString();
    }

    static bool readAll(PhotoReadingWindow &window, const QStringList &photos)
    {
        // The spy is made before `readPhotos` so that a signal sent at once is still caught;
        // `wait` returns false after 20 s without it.
        QSignalSpy finished(&window, &PhotoReadingWindow::readingFinished);
        window.readPhotos(photos);
        return finished.wait(20000);
    }

private slots:
    void initTestCase() { PinTestLocale(); }

    // File > Read Gage Photos needs an open gage that carries markers; it
    // says what to do otherwise and opens nothing.
    void menuNeedsAMachineReadableGage()
    {
        MainWindowShell shell;
        QAction *read = shell.window->findChild<QAction *>(QStringLiteral("mnuReadPhotos"));
        QVERIFY(read);

        read->trigger();
        // Each refusal adds exactly one message, so the count goes from 1 to 2 across the two
        // refusals.
        QCOMPARE(shell.dialogs.messages().size(), 1);
        QVERIFY(shell.dialogs.messages().last().startsWith(QStringLiteral("Open a machine-readable gage first")));
        QVERIFY(!openReadingWindow());

        // A new gage opens an active gage window but is not machine-readable, which gives the
        // second, different refusal.
        shell.window->newGage();
        read->trigger();
        QCOMPARE(shell.dialogs.messages().size(), 2);
        QVERIFY2(shell.dialogs.messages().last().contains(QStringLiteral("is not machine-readable: turn on Machine-readable")),
                 qPrintable(shell.dialogs.messages().last()));
        QVERIFY(!openReadingWindow());

        // Replacing the active window's design in place is what lets the third trigger open the
        // reading window.
        shell.window->activeGageWindow()->design() = markedGage();
        read->trigger();
        PhotoReadingWindow *window = openReadingWindow();
        QVERIFY(window);
        // It asks for photos at once; cancelled, the window stays, empty.
        QCOMPARE(shell.dialogs.asked.last().kind, QStringLiteral("open files"));
        QCOMPARE(window->list()->rowCount(), 0);
        // With this attribute, `close()` below also deletes the window, so a later test finds no
        // stray window among the top-level widgets.
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        window->close();
    }

    // Each photo gets a row at once; the rows fill in as the thread reads
    // them, and a photo that cannot be opened is refused with its reason.
    void photosAreReadOffTheWindowThread()
    {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        // `missing.jpg` is never written, so reading that row ends as refused.
        const QStringList photos{writePhoto(dir, QStringLiteral("a.png")), writePhoto(dir, QStringLiteral("b.png")),
                                 dir.filePath(QStringLiteral("missing.jpg"))};
        dialogs.filesAnswers << photos;
        PhotoReadingWindow window(markedGage(), QStringLiteral("test"));
        window.show();
        QSignalSpy finished(&window, &PhotoReadingWindow::readingFinished);
        window.addPhotos();
        // The rows exist right after `addPhotos` returns, before any photo is read.
        QCOMPARE(window.list()->rowCount(), 3);
        QVERIFY(window.isReading());
        QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("cmdAddPhotos"))->isEnabled());
        QVERIFY(finished.wait(20000));
        QVERIFY(!window.isReading());

        const QList<PhotoReading> readings = window.readings();
        QCOMPARE(readings.size(), 3);
        QCOMPARE(cell(window, 0, 0), QStringLiteral("a.png"));
        QCOMPARE(cell(window, 2, 0), QStringLiteral("missing.jpg"));
        QCOMPARE(cell(window, 2, 4), QStringLiteral("refused"));
        QVERIFY(!readings.at(2).refusal.isEmpty());
        QVERIFY(window.list()->item(2, 4)->toolTip().contains(readings.at(2).refusal));
        // The state column shows the same text `ReadingStateText` gives for each reading.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(cell(window, row, 4), ReadingStateText(readings.at(row)));
        QVERIFY(window.findChild<QPushButton *>(QStringLiteral("cmdSaveCsv"))->isEnabled());
        // The first photo read is shown.
        QCOMPARE(window.list()->currentRow(), 0);
        QVERIFY(window.photoView()->hasPhoto());
    }

    // Cancel stops after the photo being read: what was read stays, the
    // rest leave the list, and the window takes photos again.
    void cancelKeepsWhatWasRead()
    {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        const QString photo = writePhoto(dir, QStringLiteral("a.png"));
        QStringList photos;
        // 200 copies of one photo keep the reading running when Cancel is clicked right after
        // `readPhotos`, so the cancel takes effect part way through.
        for (int i = 0; i < 200; ++i)
            photos << photo;
        PhotoReadingWindow window(markedGage(), QStringLiteral("test"));
        QSignalSpy finished(&window, &PhotoReadingWindow::readingFinished);
        window.readPhotos(photos);
        window.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        QVERIFY(finished.wait(20000));
        // Unread photos leave the list, so rows and readings match one to one, however far the
        // reading got.
        QCOMPARE(window.list()->rowCount(), window.readings().size());
        QVERIFY(window.readings().size() <= photos.size());
        for (int row = 0; row < window.list()->rowCount(); ++row)
            QVERIFY(cell(window, row, 4) != QStringLiteral("waiting…"));
        QVERIFY(window.findChild<QPushButton *>(QStringLiteral("cmdAddPhotos"))->isEnabled());
    }

    // A click or drag on the photo puts the line through the pointer; Up
    // and Down move it along the strip; the row follows, placed by hand.
    void lineIsPlacedByHand()
    {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        const GageDesign gage = SyntheticTestGage();
        const GageMarkerLayout layout = LayOutGageMarkers(gage, GageSlopeOf(gage));
        PhotoScene scene;
        // The water line is drawn into the synthetic photo at y = 200, in the gage's marker
        // coordinates.
        scene.waterY = 200;
        const QString photo = dir.filePath(QStringLiteral("water.jpg"));
        QVERIFY(WriteSyntheticPhoto(gage, scene, photo));
        PhotoReadingWindow window(gage, QStringLiteral("test"));
        // The window is made large enough that the click point lies inside the view, as checked
        // below.
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(readAll(window, {photo}));
        const PhotoReading before = window.readings().first();
        QVERIFY(before.geometry.valid);
        QVERIFY(window.photoView()->hasPhoto());

        PhotoView *view = window.photoView();
        // The point half across the marker strip at 260 is mapped through the photo geometry into
        // widget pixels, then rounded by `toPoint()`.
        const QPoint click = view->widgetPointOf(before.geometry.map(layout.width / 2, 260)).toPoint();
        QVERIFY(view->rect().contains(click));
        QTest::mouseClick(view, Qt::LeftButton, {}, click);
        // The expected line is computed from the photo point under the rounded click, not from 260
        // itself, so that rounding cannot make the comparison miss.
        const PhotoReading expected = WithWaterLineThrough(before, gage, view->photoPointAt(QPointF(click)));
        PhotoReading placed = window.readings().first();
        QVERIFY(placed.read && placed.movedByHand);
        QCOMPARE(placed.waterY, expected.waterY);
        QCOMPARE(placed.head, HeadAtMarkedY(gage, GageSlopeOf(gage), placed.waterY));
        QCOMPARE(cell(window, 0, 4), QStringLiteral("placed by hand"));
        // The cell shows the head with the locale's decimal separator, so the point in the number
        // text is swapped before comparing.
        QCOMPARE(cell(window, 0, 2), ReadingNumberText(placed.head, ReadingHeadDecimals(gage))
                                         .replace(QLatin1Char('.'), DecimalSeparator));
        QCOMPARE(view->reading().waterY, placed.waterY);

        // A drag follows the pointer.
        const QPoint lower = view->widgetPointOf(before.geometry.map(layout.width / 2, 180)).toPoint();
        QVERIFY(lower != click);
        // The press and move are sent directly; the move carries `LeftButton` in its held buttons,
        // which makes it a drag.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(click), view->mapToGlobal(QPointF(click)),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(lower), view->mapToGlobal(QPointF(lower)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(view, &move);
        placed = window.readings().first();
        QCOMPARE(placed.waterY, WithWaterLineThrough(before, gage, view->photoPointAt(QPointF(lower))).waterY);

        const double dragged = placed.waterY;
        // Up moves the line by +1 and Shift+Down by −10, so after both the line sits at `dragged`
        // − 9.
        QTest::keyClick(view, Qt::Key_Up);
        QVERIFY(std::abs(window.readings().first().waterY - (dragged + 1)) < 1e-9);
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(std::abs(window.readings().first().waterY - (dragged - 9)) < 1e-9);
    }

    // The view fits the photo in the middle, and a photo loaded smaller for
    // the screen still speaks the reader's pixels.
    void viewMapsWidgetToPhotoPixels_data()
    {
        QTest::addColumn<QSize>("loaded");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QPointF>("widgetPoint");
        QTest::addColumn<QPointF>("photoPoint");
        // With the photo 100 wide centred in a view 300 wide, the margin is (300 − 100) / 2 = 100,
        // so widget x 150 is photo x 50.
        QTest::newRow("tall photo, full size") << QSize(100, 400) << QSize(100, 400) << QSize(300, 400)
                                               << QPointF(150, 200) << QPointF(50, 200);
        // The same layout with the image loaded at a tenth of the photo's size scales the result
        // by 10: (50, 200) becomes (500, 2000).
        QTest::newRow("tall photo, loaded at a tenth") << QSize(100, 400) << QSize(1000, 4000) << QSize(300, 400)
                                                       << QPointF(150, 200) << QPointF(500, 2000);
        // An image 100 tall in a view 300 tall gets a bar of 100 above it, so widget (100, 100) is
        // loaded pixel (100, 0), which is photo pixel (1000, 0) after scaling by 10.
        QTest::newRow("wide photo, bars above and below") << QSize(400, 100) << QSize(4000, 1000) << QSize(400, 300)
                                                          << QPointF(100, 100) << QPointF(1000, 0);
    }
    void viewMapsWidgetToPhotoPixels()
    {
        QFETCH(QSize, loaded);
        QFETCH(QSize, photo);
        QFETCH(QSize, view);
        QFETCH(QPointF, widgetPoint);
        QFETCH(QPointF, photoPoint);
        PhotoView widget;
        widget.resize(view);
        QImage image(loaded, QImage::Format_RGB32);
        image.fill(Qt::gray);
        PhotoReading reading;
        // `photoSize` gives the reader's pixel size, while the image passed in is the smaller
        // loaded one.
        reading.photoSize = photo;
        widget.showPhoto(image, reading, GageMarkerLayout());
        // Both directions are checked, so the mapping must round-trip exactly.
        QCOMPARE(widget.photoPointAt(widgetPoint), photoPoint);
        QCOMPARE(widget.widgetPointOf(photoPoint), widgetPoint);
    }

    // Save CSV writes the readings as the list shows them; a file that cannot
    // be written is said and leaves nothing behind.
    void csvIsSavedThroughTheDialogs()
    {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        const GageDesign gage = markedGage();
        PhotoReadingWindow window(gage, QStringLiteral("test"));
        // `gone.jpg` is never written, so the CSV also holds a refused reading.
        QVERIFY(readAll(window, {writePhoto(dir, QStringLiteral("a.png")), dir.filePath(QStringLiteral("gone.jpg"))}));

        const QString out = dir.filePath(QStringLiteral("readings.csv"));
        dialogs.fileAnswers << out;
        window.findChild<QPushButton *>(QStringLiteral("cmdSaveCsv"))->click();
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must equal, byte for byte, what `ReadingsCsv` makes of the same gage and
        // readings.
        QCOMPARE(file.readAll(), ReadingsCsv(gage, window.readings()));
        QVERIFY(dialogs.messages().isEmpty());

        const QString nowhere = dir.filePath(QStringLiteral("no-such-folder/readings.csv"));
        dialogs.fileAnswers << nowhere;
        // `saveCsv` takes the next queued file answer, a path in a folder that does not exist, so
        // writing fails.
        window.saveCsv();
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().startsWith(QStringLiteral("The readings cannot be saved")));
        // The failed save leaves no file at the refused path.
        QVERIFY(!QFile::exists(nowhere));
    }
};

// `QTEST_MAIN` builds the application object the widgets need, then runs every private slot in
// order.
QTEST_MAIN(TestPhotoReadingWindow)
#include "tst_photoreadingwindow.moc"
