#include "widgets/gagewindow/gagewindow.h"

#include "support/mainwindowshell.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

// The gage window at its smallest, tiled in a small main window, at the usual
// text size and at one and a half times it: no control of either tab runs over
// another, out of the window, or cuts its own text short.

namespace {

// Where the widget shows inside root: its rectangle cut by every widget it
// lies in (a control scrolled out of its scroll area shows nowhere).
QRect shownRect(const QWidget *widget, const QWidget *root)
{
    QRect shown(widget->mapTo(root, QPoint(0, 0)), widget->size());
    for (const QWidget *parent = widget->parentWidget(); parent && parent != root; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(root, QPoint(0, 0)), parent->size());
    return shown & root->rect();
}

bool inScrollArea(const QWidget *widget, const QWidget *root)
{
    for (const QWidget *parent = widget->parentWidget(); parent && parent != root; parent = parent->parentWidget()) {
        if (qobject_cast<const QScrollArea *>(parent))
            return true;
    }
    return false;
}

// The program's own controls (named) that show; Qt's parts inside them are
// their widget's to lay out.
QList<QWidget *> shownControls(QWidget *root)
{
    QList<QWidget *> controls;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_"))
            && widget->isVisibleTo(root) && !inScrollArea(widget, root))
            controls << widget;
    }
    return controls;
}

// What runs over what, what leaves its window, which wrapped text is cut.
QStringList layoutFaults(QWidget *root)
{
    QStringList faults;
    const QList<QWidget *> controls = shownControls(root);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QWidget *a = controls[i];
        const QRect aRect(a->mapTo(root, QPoint(0, 0)), a->size());
        if (!root->rect().contains(aRect))
            faults << QStringLiteral("%1 leaves the window").arg(a->objectName());
        if (const auto *label = qobject_cast<const QLabel *>(a); label && label->wordWrap() && !label->text().isEmpty()
            && label->height() < label->heightForWidth(label->width()))
            faults << QStringLiteral("%1 cuts its text short").arg(a->objectName());
        // A caption squeezed below what it needs is cut short too.
        if ((qobject_cast<const QAbstractButton *>(a) || (qobject_cast<const QLabel *>(a) && !static_cast<const QLabel *>(a)->wordWrap()))
            && (a->width() < a->minimumSizeHint().width() || a->height() < a->minimumSizeHint().height()))
            faults << QStringLiteral("%1 is squeezed").arg(a->objectName());
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget *b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (shownRect(a, root).intersects(shownRect(b, root)))
                faults << QStringLiteral("%1 runs over %2").arg(a->objectName(), b->objectName());
        }
    }
    return faults;
}

} // namespace

class TestGageWindowSize : public QObject
{
    Q_OBJECT

private:
    QFont usualFont;

private slots:
    void initTestCase()
    {
        PinTestLocale();
        usualFont = QApplication::font();
    }

    void cleanup() { QApplication::setFont(usualFont); }

    void nothingOverlapsAtTheMinimum_data()
    {
        QTest::addColumn<double>("textScale");
        QTest::newRow("usual text") << 1.0;
        QTest::newRow("text 1.5 times") << 1.5;
    }
    void nothingOverlapsAtTheMinimum()
    {
        QFETCH(double, textScale);
        QFont font = usualFont;
        font.setPointSizeF(usualFont.pointSizeF() * textScale);
        QApplication::setFont(font);

        MainWindowShell shell;
        shell.window->resize(640, 480);
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
        QVERIFY(shell.window->openGageFile(QStringLiteral(RHEOMARK_TEST_DATA "/small-metric.gag")));
        GageWindow *gage = shell.window->activeGageWindow();
        QVERIFY(gage);
        auto *sub = qobject_cast<QMdiSubWindow *>(gage->parentWidget());
        QVERIFY(sub);
        auto *tabs = gage->findChild<QTabWidget *>(QStringLiteral("SSTab1"));

        // Tiled in a small main window: never below the window's least size.
        for (QAction *action : shell.window->findChildren<QAction *>()) {
            if (action->objectName() == QLatin1String("mnuArrange1"))
                action->trigger();
        }
        QVERIFY(sub->width() >= sub->minimumWidth() && sub->height() >= sub->minimumHeight());

        const QString folder = qEnvironmentVariable("RHEOMARK_SCREENSHOTS");
        for (int tab : {1, 0}) {
            tabs->setCurrentIndex(tab);
            sub->resize(sub->minimumSize());
            QTest::qWait(50);
            QCOMPARE(sub->size(), sub->minimumSize());
            if (!folder.isEmpty())
                gage->grab().save(QStringLiteral("%1/minimum-%2-tab%3.png").arg(folder).arg(textScale).arg(tab));
            const QStringList faults = layoutFaults(gage);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
        }
    }
};

QTEST_MAIN(TestGageWindowSize)
#include "tst_gagewindowsize.moc"
