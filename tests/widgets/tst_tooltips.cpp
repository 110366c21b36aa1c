#include "testsupport.h"

#include "widgets/parts/formscaling.h"
#include "widgets/parts/tooltips.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

const QStringList Tags = {QStringLiteral("Create a new flume  "),
                          QStringLiteral("Open an existing flume  "),
                          QStringLiteral("Save the current flume  ")};

// A window with a 600-pixel toolbar at its top holding three 30-pixel buttons;
// the rest of the window is outside the toolbar.
struct Toolbar
{
    QWidget window;
    QWidget *bar = new QWidget(&window);
    QList<QToolButton *> buttons;
    ToolbarTooltips *tips = nullptr;

    explicit Toolbar(int width = 600)
    {
        window.resize(700, 200);
        bar->setGeometry(0, 0, width, 30);
        QList<QWidget *> widgets;
        for (int i = 0; i < 3; ++i) {
            auto *button = new QToolButton(bar);
            button->setGeometry(i * 30, 1, 30, 28);
            buttons << button;
            widgets << button;
        }
        tips = new ToolbarTooltips(bar, widgets, Tags, &window);
        tips->setArmed(true);
    }

    QLabel *tip() const { return tips->tipLabel(); }
    bool waiting() const { return tips->delayTimer().isActive() && !tip()->isVisibleTo(bar); }
    bool shown() const { return tip()->isVisibleTo(bar) && tips->showTimer().isActive(); }
    bool hidden() const
    {
        return !tip()->isVisibleTo(bar) && !tips->delayTimer().isActive()
               && !tips->showTimer().isActive();
    }

    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

class TestTooltips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void stateTable();
    void waitingIsNotRestartedByMoreMoves();
    void aShownTipIsKeptWhileTheMouseMoves();
    void hideToolTipFromEveryState_data();
    void hideToolTipFromEveryState();
    void placement_data();
    void placement();
    void mouseEventsDriveTheTips();
    void leavingTheToolbarFromAButtonChangesNothing();
    void realTimers();
};

// The rows of the state table, in the order a user meets them.
void TestTooltips::stateTable()
{
    Toolbar t;
    QVERIFY(t.hidden());

    t.tips->buttonMouseMove(0);  // armed, hidden -> waiting
    QVERIFY(t.waiting());
    QCOMPARE(t.tip()->text(), Tags.at(0));

    t.tips->delayTimerFired();  // waiting -> shown
    QVERIFY(t.shown());
    QVERIFY(!t.tips->delayTimer().isActive());

    t.tips->showTimerFired();  // shown -> disarmed, hidden
    QVERIFY(t.hidden());
    QVERIFY(!t.tips->isArmed());

    t.tips->buttonMouseMove(0);  // the same button: stays disarmed
    QVERIFY(t.hidden());
    QVERIFY(!t.tips->isArmed());

    t.tips->buttonMouseMove(1);  // another button -> waiting
    QVERIFY(t.waiting());
    QCOMPARE(t.tip()->text(), Tags.at(1));
    QCOMPARE(t.tips->lastToolButton(), 1);
}

// The delay counts from the first move over the buttons.
void TestTooltips::waitingIsNotRestartedByMoreMoves()
{
    Toolbar t;
    QCOMPARE(t.tips->delayTimer().interval(), 500);
    t.tips->buttonMouseMove(0);
    QTest::qWait(250);
    t.tips->buttonMouseMove(2);
    QVERIFY(t.waiting());
    // Restarted, about 500 ms would be left.
    QVERIFY2(t.tips->delayTimer().remainingTime() <= 350,
             qPrintable(QString::number(t.tips->delayTimer().remainingTime())));
    QCOMPARE(t.tip()->text(), Tags.at(2));
}

void TestTooltips::aShownTipIsKeptWhileTheMouseMoves()
{
    Toolbar t;
    QCOMPARE(t.tips->showTimer().interval(), 2000);
    t.tips->buttonMouseMove(0);
    t.tips->delayTimerFired();
    const QPoint firstPlace = t.tip()->pos();
    QTest::qWait(600);

    t.tips->buttonMouseMove(2);  // shown: text and place change, the 2 s start again
    QVERIFY(t.shown());
    QCOMPARE(t.tip()->text(), Tags.at(2));
    QVERIFY(t.tip()->pos() != firstPlace);
    // Not restarted, about 1400 ms would be left.
    QVERIFY2(t.tips->showTimer().remainingTime() > 1700,
             qPrintable(QString::number(t.tips->showTimer().remainingTime())));
}

void TestTooltips::hideToolTipFromEveryState_data()
{
    QTest::addColumn<int>("state");  // 0 armed, 1 waiting, 2 shown, 3 disarmed
    QTest::newRow("armed") << 0;
    QTest::newRow("waiting") << 1;
    QTest::newRow("shown") << 2;
    QTest::newRow("disarmed") << 3;
}

void TestTooltips::hideToolTipFromEveryState()
{
    QFETCH(int, state);

    Toolbar t;
    if (state >= 1)
        t.tips->buttonMouseMove(0);
    if (state >= 2)
        t.tips->delayTimerFired();
    if (state >= 3)
        t.tips->showTimerFired();

    t.tips->hideToolTip();
    QVERIFY(t.hidden());
    QVERIFY(t.tips->isArmed());

    // Armed again: the same button shows its tip once more.
    t.tips->buttonMouseMove(0);
    QVERIFY(t.waiting());
}

void TestTooltips::placement_data()
{
    QTest::addColumn<int>("toolbarWidth");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("toTheRight");

    // The offset is the button's width and three quarters of button 0's: 52.5.
    QTest::newRow("first button") << 600 << 0 << true;
    QTest::newRow("last button, room on the right") << 600 << 2 << true;
    QTest::newRow("offset just fits") << 113 << 2 << true;
    QTest::newRow("last button near the right end") << 112 << 2 << false;
}

void TestTooltips::placement()
{
    QFETCH(int, toolbarWidth);
    QFETCH(int, button);
    QFETCH(bool, toTheRight);

    Toolbar t(toolbarWidth);
    t.tips->buttonMouseMove(button);
    QLabel *tip = t.tip();
    const int buttonLeft = button * 30;
    const int width = tip->width();
    QVERIFY(width > tip->fontMetrics().horizontalAdvance(Tags.at(button).trimmed()));
    QCOMPARE(tip->height(), TwipsToPixelsY(285, t.bar));
    QCOMPARE(tip->y(), t.buttons.at(0)->y());
    if (toTheRight)
        QCOMPARE(tip->x(), qRound(buttonLeft + 52.5));
    else
        QCOMPARE(tip->x(), qRound(buttonLeft - 52.5 - width));
}

// Real mouse moves and presses: over a button, over the background, on a button.
void TestTooltips::mouseEventsDriveTheTips()
{
    Toolbar t;
    t.show();

    QTest::mouseMove(t.buttons.at(1), QPoint(15, 14));
    QTRY_VERIFY(t.waiting());
    QCOMPARE(t.tips->lastToolButton(), 1);

    QTest::mouseMove(t.bar, QPoint(400, 15));  // the background
    QTRY_VERIFY(t.hidden());

    t.tips->buttonMouseMove(1);
    t.tips->delayTimerFired();
    t.tips->showTimerFired();
    QVERIFY(!t.tips->isArmed());
    QTest::mouseClick(t.bar, Qt::LeftButton, {}, QPoint(400, 15));  // a click there arms
    QVERIFY(t.tips->isArmed());

    t.tips->buttonMouseMove(1);
    t.tips->delayTimerFired();
    QVERIFY(t.shown());
    QTest::mousePress(t.buttons.at(1), Qt::LeftButton, {}, QPoint(15, 14));  // before the click
    QVERIFY(t.hidden());
    QVERIFY(t.tips->isArmed());
    QTest::mouseRelease(t.buttons.at(1), Qt::LeftButton, {}, QPoint(15, 14));
}

void TestTooltips::leavingTheToolbarFromAButtonChangesNothing()
{
    Toolbar t;
    t.show();
    QTest::mouseMove(t.buttons.at(0), QPoint(15, 14));
    QTRY_VERIFY(t.waiting());
    QTest::mouseMove(&t.window, QPoint(15, 150));  // below the toolbar
    QTest::qWait(20);
    QVERIFY(t.waiting());

    t.tips->delayTimerFired();
    QTest::mouseMove(t.buttons.at(0), QPoint(15, 14));
    QTest::mouseMove(&t.window, QPoint(15, 150));
    QTest::qWait(20);
    QVERIFY(t.shown());
}

// The timers themselves: half a second before, about two seconds shown.
void TestTooltips::realTimers()
{
    Toolbar t;
    t.show();
    QElapsedTimer clock;
    clock.start();
    t.tips->buttonMouseMove(0);
    QTRY_VERIFY_WITH_TIMEOUT(t.tip()->isVisible(), 2000);
    const qint64 shownAt = clock.elapsed();
    QVERIFY2(shownAt >= 450, qPrintable(QString::number(shownAt)));
    QTRY_VERIFY_WITH_TIMEOUT(!t.tip()->isVisible(), 4000);
    QVERIFY2(clock.elapsed() - shownAt >= 1800, qPrintable(QString::number(clock.elapsed() - shownAt)));
    QVERIFY(!t.tips->isArmed());
}

QTEST_MAIN(TestTooltips)
#include "tst_tooltips.moc"
