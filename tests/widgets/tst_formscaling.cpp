/*
 * Checks how a form designed for one screen is resized, moved and given new font sizes on another,
 * how forms are centred, and how a control is fitted to a reference widget. Each test builds a
 * fresh Form or plain widgets, calls ScaleFormToScreen, SetFormSizeTwips, CenterForm or
 * FitControlToReference with a ScreenMetrics from Screen, and compares pixel geometry and point
 * sizes with values worked out by hand. The design screen given to ScaleFormToScreen is 9600 x
 * 7200 twips in every test, so the target screen alone sets the ratios. The window's starting
 * place (30, 60) sets the expected positions.
 */
#include "testsupport.h"

#include "widgets/parts/formscaling.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// A screen of the given size in twips, at 15 twips a pixel (96 DPI).
ScreenMetrics Screen(double width, double height, QPoint origin = {})
{
    ScreenMetrics screen;
    screen.width = width;
    screen.height = height;
    // Both axes use the same factor, so the twip figures in the data rows divide evenly: 9600 x
    // 7200 twips is 640 x 480 pixels.
    screen.twipsPerPixelX = 15;
    screen.twipsPerPixelY = 15;
    screen.origin = origin;
    return screen;
}

// Design size 9000 x 6000 twips: 600 x 400 pixels at 15 twips a pixel.
constexpr double DesignWidth = 9000;
constexpr double DesignHeight = 6000;

// One control of each kind, all in pixels; the window's font is 9 points.
struct Form
{
    // Every control is parented to this window, so destroying a Form deletes them all.
    QWidget window;

    Form()
    {
        QFont font = window.font();
        font.setPointSizeF(9);
        window.setFont(font);
        // The expected window positions are this point scaled; for example, 30 x 7/6 = 35 and 60 x
        // 7/6 = 70 on the larger screen.
        window.move(30, 60);
        add(new QPushButton(QStringLiteral("OK"), &window), "button", {100, 100, 80, 40});
        add(new QLineEdit(&window), "edit", {100, 200, 80, 20});
        add(new QLabel(QStringLiteral("Label"), &window), "label", {240, 200, 80, 20});
        add(new QComboBox(&window), "combo", {100, 300, 80, 22});
        auto *line = new QFrame(&window);
        line->setFrameShape(QFrame::HLine);
        add(line, "line", {0, 250, 400, 3});
        auto *image = new QLabel(&window);
        image->setPixmap(QPixmap(16, 16));
        add(image, "image", {300, 100, 64, 64});

        auto *group = new QGroupBox(QStringLiteral("Group"), &window);
        add(group, "group", {400, 20, 160, 150});
        add(new QLabel(QStringLiteral("Inner"), group), "inner", {10, 30, 100, 20});

        auto *tabs = new QTabWidget(&window);
        add(tabs, "tabs", {20, 330, 300, 60});
        // The first tab stays current, so page Two and its button stay hidden; the hidden button
        // checks that controls which are not showing still scale.
        tabs->addTab(new QWidget, QStringLiteral("One"));
        auto *hiddenPage = new QWidget;
        tabs->addTab(hiddenPage, QStringLiteral("Two"));
        add(new QPushButton(QStringLiteral("Hidden"), hiddenPage), "onHiddenTab", {30, 10, 60, 20});
        tabs->setCurrentIndex(0);

        // Parked far to the left, as controls of a tab that is not showing:
        // 600 twips (40 pixels) from the parking place.
        add(new QPushButton(QStringLiteral("Parked"), &window), "parked", {-5000 + 40, 10, 60, 20});

        auto *panel = new QWidget(&window);
        add(panel, "panel", {400, 200, 160, 40});
        // The button in this layout gets no geometry from add; the layout places it, and it is
        // checked only for its font.
        auto *layout = new QHBoxLayout(panel);
        auto *managed = new QPushButton(QStringLiteral("Managed"));
        managed->setObjectName(QStringLiteral("managed"));
        layout->addWidget(managed);
    }

    void add(QWidget *control, const char *name, const QRect &rect)
    {
        // Object names are the keys for control() and snapshot(); snapshot skips any widget whose
        // name is empty.
        control->setObjectName(QLatin1String(name));
        control->setGeometry(rect);
    }

    // findChild searches recursively, so controls inside the group box and on tab pages are found
    // too; it returns null for an unknown name.
    QWidget *control(const QString &name) { return window.findChild<QWidget *>(name); }

    // Every control's geometry and font size, to compare before and after.
    QStringList snapshot()
    {
        QStringList state;
        for (QWidget *w : window.findChildren<QWidget *>()) {
            // Comparing the states as strings puts the name of a control that differs into the
            // failure message.
            if (!w->objectName().isEmpty())
                state << QStringLiteral("%1 %2,%3 %4x%5 %6pt")
                             .arg(w->objectName())
                             .arg(w->x())
                             .arg(w->y())
                             .arg(w->width())
                             .arg(w->height())
                             .arg(w->font().pointSizeF());
        }
        return state;
    }
};

} // namespace

class TestFormScaling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void designScreenMovesNothing();
    void windowSizeFollowsTheScreen_data();
    void windowSizeFollowsTheScreen();
    void controlsByKind_data();
    void controlsByKind();
    void fontsByKind_data();
    void fontsByKind();
    void controlsFollowTheInsideOfAnMdiChild();
    void centerForm_data();
    void centerForm();
    void centerFormInAnMdiArea();
    void fitControlToReference();
};

void TestFormScaling::designScreenMovesNothing()
{
    Form form;
    // Sets the window to the design size on the design screen first, so the baseline is 600 x 400
    // before any scaling.
    SetFormSizeTwips(&form.window, DesignWidth, DesignHeight, Screen(9600, 7200));
    const QStringList before = form.snapshot();
    const QPoint place = form.window.pos();

    // Design screen and target screen are the same, so every ratio is 1 and nothing may move,
    // resize or change font.
    ScaleFormToScreen(&form.window, 9600, 7200, DesignWidth, DesignHeight, true, Screen(9600, 7200));
    QCOMPARE(form.snapshot(), before);
    QCOMPARE(form.window.pos(), place);
    QCOMPARE(form.window.size(), QSize(600, 400));
}

void TestFormScaling::windowSizeFollowsTheScreen_data()
{
    QTest::addColumn<double>("screenWidth");
    QTest::addColumn<double>("screenHeight");
    QTest::addColumn<bool>("allowEnlarge");
    QTest::addColumn<QRect>("expected");  // position and size in pixels
    QTest::addColumn<double>("buttonFont");

    // A larger screen: half the extra ratio, 4/3 gives 7/6.
    QTest::newRow("larger") << 12800.0 << 9600.0 << true << QRect(35, 70, 700, 467) << 10.5;
    // With enlarging off, a larger screen leaves the size, the place and the 9-point font
    // unchanged.
    QTest::newRow("larger, no enlarging") << 12800.0 << 9600.0 << false << QRect(30, 60, 600, 400)
                                          << 9.0;
    // A smaller one: the full ratio, whether or not enlarging is allowed.
    QTest::newRow("smaller") << 7200.0 << 5400.0 << true << QRect(23, 45, 450, 300) << 6.75;
    // Shrinking ignores the flag: 30 x 0.75 = 22.5 rounds to 23, and 9 x 0.75 = 6.75 points.
    QTest::newRow("smaller, no enlarging") << 7200.0 << 5400.0 << false << QRect(23, 45, 450, 300)
                                           << 6.75;
    // Wider only: no halving, since the height does not grow.
    QTest::newRow("wider only") << 12000.0 << 7200.0 << false << QRect(38, 60, 750, 400) << 11.25;
}

void TestFormScaling::windowSizeFollowsTheScreen()
{
    QFETCH(double, screenWidth);
    QFETCH(double, screenHeight);
    QFETCH(bool, allowEnlarge);
    QFETCH(QRect, expected);
    QFETCH(double, buttonFont);

    Form form;
    // The design screen is 9600 x 7200 against the row's screen; 7200 x 5400 gives 0.75, so 600 x
    // 0.75 = 450 wide.
    ScaleFormToScreen(&form.window, 9600, 7200, DesignWidth, DesignHeight, allowEnlarge,
                      Screen(screenWidth, screenHeight));
    QCOMPARE(QRect(form.window.pos(), form.window.size()), expected);
    QCOMPARE(form.control(QStringLiteral("button"))->font().pointSizeF(), buttonFont);
}

void TestFormScaling::controlsByKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("expected");

    // Screen 12000 x 7200: sx = 1.25, sy = 1, font factor 1.25.
    QTest::newRow("button: left, top, width, height") << "button" << QRect(125, 100, 100, 40);
    // Text boxes and labels keep their centre and grow by the font factor.
    QTest::newRow("text box around its centre") << "edit" << QRect(125, 198, 100, 25);
    QTest::newRow("label around its centre") << "label" << QRect(300, 198, 100, 25);
    // The width still follows sx: 80 x 1.25 = 100.
    QTest::newRow("combo box keeps its height") << "combo" << QRect(125, 300, 100, 22);
    QTest::newRow("line: ends move, thickness stays") << "line" << QRect(0, 250, 500, 3);
    // The image's width follows sx (64 to 80) and its height follows sy (unchanged).
    QTest::newRow("image") << "image" << QRect(375, 100, 80, 64);
    // A control in a group box moves within the group box.
    QTest::newRow("inside a group box") << "inner" << QRect(13, 28, 125, 25);
    QTest::newRow("on a hidden tab page") << "onHiddenTab" << QRect(38, 10, 75, 20);
    // Only the 40-pixel distance from the parking place scales, to 40 x 1.25 = 50, so the parked
    // control is not thrown farther off.
    QTest::newRow("parked, back to its place") << "parked" << QRect(-5000 + 50, 10, 75, 20);
    QTest::newRow("container with a layout") << "panel" << QRect(500, 200, 200, 40);
}

void TestFormScaling::controlsByKind()
{
    QFETCH(QString, name);
    QFETCH(QRect, expected);

    Form form;
    // Enlarging is off, yet the rows expect sx = 1.25: a screen that is only wider still scales
    // across, as the wider-only row also shows.
    ScaleFormToScreen(&form.window, 9600, 7200, DesignWidth, DesignHeight, false,
                      Screen(12000, 7200));
    QCOMPARE(form.control(name)->geometry(), expected);
}

void TestFormScaling::fontsByKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("expected");

    // 9 points x 1.25; each control once, even inside a scaled container.
    QTest::newRow("button") << "button" << 11.25;
    QTest::newRow("text box") << "edit" << 11.25;
    QTest::newRow("combo box") << "combo" << 11.25;
    QTest::newRow("in a group box, not compounded") << "inner" << 11.25;
    QTest::newRow("on a hidden tab page") << "onHiddenTab" << 11.25;
    // This button is placed by a layout and has no geometry of its own, yet its font still scales
    // once.
    QTest::newRow("placed by a layout") << "managed" << 11.25;
    // 9 x 1.25 = 11.25 comes out as 11 for the tab widget.
    QTest::newRow("tab control: whole points") << "tabs" << 11.0;
    QTest::newRow("line keeps its font") << "line" << 9.0;
    QTest::newRow("image keeps its font") << "image" << 9.0;
}

void TestFormScaling::fontsByKind()
{
    QFETCH(QString, name);
    QFETCH(double, expected);

    Form form;
    ScaleFormToScreen(&form.window, 9600, 7200, DesignWidth, DesignHeight, false,
                      Screen(12000, 7200));
    QCOMPARE(form.control(name)->font().pointSizeF(), expected);
}

// The title bar does not grow: a control at the bottom of the inside stays at
// the bottom of the larger inside.
void TestFormScaling::controlsFollowTheInsideOfAnMdiChild()
{
    QMdiArea area;
    area.resize(1000, 800);
    auto *content = new QWidget;
    QMdiSubWindow *sub = area.addSubWindow(content);
    // The sub-window's contents margins are its frame and title bar; their vertical sum is the
    // part of the window height that does not scale.
    const QMargins frame = sub->contentsMargins();
    const int decoration = frame.top() + frame.bottom();
    QVERIFY(decoration > 0);

    // At design size the sub-window is 400 high, so the inside is 400 less the decoration, and the
    // button's bottom edge sits exactly on it.
    const int designInside = 400 - decoration;
    auto *bottom = new QPushButton(content);
    bottom->setGeometry(0, designInside - 20, 100, 20);

    // The content widget is passed, yet the sub-window around it is what gets sized: 600 x 7/6 =
    // 700, and 400 x 7/6 = 466.67 rounds to 467.
    ScaleFormToScreen(content, 9600, 7200, DesignWidth, DesignHeight, true, Screen(12800, 9600));
    QCOMPARE(sub->size(), QSize(700, 467));
    const int inside = 467 - decoration;
    // One pixel of slack allows for rounding between the window height and the inside.
    QVERIFY2(qAbs(bottom->geometry().bottom() + 1 - inside) <= 1,
             qPrintable(QStringLiteral("bottom %1, inside %2").arg(bottom->geometry().bottom()).arg(inside)));
    QCOMPARE(bottom->width(), 117);  // widths follow 7/6
}

void TestFormScaling::centerForm_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QPoint>("expected");

    // Screen 9600 x 7200 twips: 640 x 480 pixels; 90 % of its height is 432.
    QTest::newRow("short: 40 % of the free height") << QSize(300, 200) << QPoint() << QPoint(170, 112);
    // 0.4 x (480 - 431) = 19.6, rounded to 20.
    QTest::newRow("just under 90 %") << QSize(300, 431) << QPoint() << QPoint(170, 20);
    // From 432 pixels the form is centred instead: (480 - 432) / 2 = 24.
    QTest::newRow("90 %: in the middle") << QSize(300, 432) << QPoint() << QPoint(170, 24);
    // Also centred, so it overhangs the screen evenly: (640 - 700) / 2 = -30 and (480 - 500) / 2 =
    // -10.
    QTest::newRow("taller than the screen") << QSize(700, 500) << QPoint() << QPoint(-30, -10);
    // The screen's origin is added: 640 + 170 = 810.
    QTest::newRow("second screen") << QSize(300, 200) << QPoint(640, 0) << QPoint(810, 112);
}

void TestFormScaling::centerForm()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, origin);
    QFETCH(QPoint, expected);

    QWidget window;
    window.resize(size);
    // Starting at (5, 5) makes the test fail if CenterForm leaves the window where it is.
    window.move(5, 5);
    CenterForm(&window, Screen(9600, 7200, origin));
    QCOMPARE(window.pos(), expected);
    QCOMPARE(window.size(), size);
}

void TestFormScaling::centerFormInAnMdiArea()
{
    QMdiArea area;
    area.resize(1000, 800);
    auto *content = new QWidget;
    QMdiSubWindow *sub = area.addSubWindow(content);
    sub->resize(400, 300);
    const QSize view = area.viewport()->size();

    // Given the content widget, CenterForm places its sub-window within the area's viewport by the
    // same rule, centred across and 40 % down the free height; the screen size plays no part in
    // the expected point.
    CenterForm(content, Screen(9600, 7200));
    QCOMPARE(sub->pos(), QPoint((view.width() - 400) / 2, qRound(0.4 * (view.height() - 300))));
    QCOMPARE(sub->size(), QSize(400, 300));
}

void TestFormScaling::fitControlToReference()
{
    const ScreenMetrics screen = Screen(9600, 7200);
    QWidget reference;
    QWidget control;
    // Designs: reference 6000 x 3000 twips (400 x 200), control 3000 x 1500.
    reference.resize(400, 200);
    control.setGeometry(5, 6, 200, 100);
    // The reference is at its design size, so the control keeps its design size of 200 x 100.
    FitControlToReference(&control, 3000, 1500, &reference, 6000, 3000, screen);
    QCOMPARE(control.geometry(), QRect(5, 6, 200, 100));

    reference.resize(480, 260);  // 1.2 x wider, 1.3 x taller than designed
    FitControlToReference(&control, 3000, 1500, &reference, 6000, 3000, screen);
    // The control's design size times the reference's growth: 200 x 1.2 = 240 and 100 x 1.3 = 130,
    // with the position kept.
    QCOMPARE(control.geometry(), QRect(5, 6, 240, 130));

    // The control's own size does not matter, only its design size.
    control.resize(10, 10);
    FitControlToReference(&control, 3000, 1500, &reference, 6000, 3000, screen);
    QCOMPARE(control.geometry(), QRect(5, 6, 240, 130));
}

QTEST_MAIN(TestFormScaling)
#include "tst_formscaling.moc"
