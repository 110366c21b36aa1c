/*
 * Checks the guide window as the main window offers it: its Help menu entry, the single non-modal
 * window that F1 and the menu share, and how Escape and Close hide it. The remaining tests read
 * the guide's HTML from the resources through GuideSource, pull attribute values out of it with
 * Attributes, and check that every picture loads from the resources and every link is either an
 * anchor in the page or one GuideWindow accepts. Links from outside must leave the browser's page
 * unchanged.
 */
#include "core/appsettings.h"
#include "support/mainwindowshell.h"
#include "testsupport.h"
#include "widgets/dialogs/guidewindow.h"
#include "widgets/shell/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

namespace {

using Shell = MainWindowShell;

// Returns an empty string when the resource cannot be opened, which everyPictureIsInTheResources
// catches before looking for pictures.
QString GuideSource()
{
    GuideWindow window;  // registers the guide's resources
    QFile file(QStringLiteral(":/guide/guide.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Collects every double-quoted value of the attribute, in document order and with repeats; the
// word boundary keeps, for example, "name" from matching inside "filename".
QStringList Attributes(const QString &html, const QString &name)
{
    QStringList values;
    const QRegularExpression attribute(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    for (const QRegularExpressionMatch &match : attribute.globalMatch(html))
        values << match.captured(1);
    return values;
}

} // namespace

class TestGuide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void helpMenuOffersTheGuideBeforeAbout();
    void f1AndTheMenuOpenTheOneGuideWindow();
    void escapeAndCloseHideTheGuide();
    void everyPictureIsInTheResources();
    void everyLinkStaysInsideTheGuide();
    void outsideLinksAreNotFollowed_data();
    void outsideLinksAreNotFollowed();
};

void TestGuide::helpMenuOffersTheGuideBeforeAbout()
{
    Shell shell;
    auto *help = shell.window->findChild<QMenu *>(QStringLiteral("mnuHelp"));
    QVERIFY(help);
    const QList<QAction *> entries = help->actions();
    // Exactly two entries, so any entry added to the Help menu fails here too.
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0]->objectName(), QStringLiteral("mnuHelpGuide"));
    QCOMPARE(entries[0]->text(), QStringLiteral("Rheomark &Guide"));
    QCOMPARE(entries[0]->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(entries[1]->objectName(), QStringLiteral("mnuHelpAbout"));
}

void TestGuide::f1AndTheMenuOpenTheOneGuideWindow()
{
    Shell shell;
    // No guide window exists until one is first asked for.
    QVERIFY(!shell.window->guideWindow());
    // The F1 key click is sent to the main window, so it must be active before the shortcut can
    // fire.
    shell.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shell.window.get()));
    QTest::keyClick(shell.window.get(), Qt::Key_F1);

    GuideWindow *guide = shell.window->guideWindow();
    QVERIFY(guide);
    QVERIFY(guide->isVisible());
    QVERIFY(!guide->isModal());
    QCOMPARE(guide->browser()->source().path(), QStringLiteral("/guide/guide.html"));
    const QString text = guide->browser()->document()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("Rheomark Guide")));
    QVERIFY(text.contains(QStringLiteral("Five steps to a printed gage")));
    // A window to read in, not a sliver.
    QVERIFY(guide->width() > 400 && guide->height() > 300);

    // The menu entry brings the same window back; F1 again makes no second.
    guide->hide();
    // The guide was only hidden, so the menu must show that same window again rather than build
    // another.
    shell.window->findChild<QAction *>(QStringLiteral("mnuHelpGuide"))->trigger();
    QCOMPARE(shell.window->guideWindow(), guide);
    QVERIFY(guide->isVisible());
    QCOMPARE(shell.window->findChildren<GuideWindow *>().size(), 1);
}

void TestGuide::escapeAndCloseHideTheGuide()
{
    Shell shell;
    shell.window->showGuide();
    GuideWindow *guide = shell.window->guideWindow();
    QVERIFY(QTest::qWaitForWindowExposed(guide));
    // Escape goes to the browser, the widget inside the guide that holds focus.
    QTest::keyClick(guide->browser(), Qt::Key_Escape);
    QVERIFY(!guide->isVisible());

    shell.window->showGuide();
    QVERIFY(guide->isVisible());
    auto *close = guide->findChild<QAbstractButton *>(QStringLiteral("GuideClose"));
    QVERIFY(close);
    close->click();
    QVERIFY(!guide->isVisible());
}

void TestGuide::everyPictureIsInTheResources()
{
    const QString html = GuideSource();
    QVERIFY(!html.isEmpty());
    const QStringList pictures = Attributes(html, QStringLiteral("src"));
    QVERIFY(!pictures.isEmpty());
    for (const QString &picture : pictures) {
        const QImage image(QStringLiteral(":/guide/") + picture);
        QVERIFY2(!image.isNull(), qPrintable(picture));
        // Kept modest: the guide is part of the program.
        QVERIFY2(QFile(QStringLiteral(":/guide/") + picture).size() < 200 * 1024, qPrintable(picture));
    }
}

void TestGuide::everyLinkStaysInsideTheGuide()
{
    const QString html = GuideSource();
    const QStringList anchors = Attributes(html, QStringLiteral("name"));
    GuideWindow guide;
    for (const QString &link : Attributes(html, QStringLiteral("href"))) {
        if (link.startsWith(QLatin1Char('#'))) {
            // mid(1) drops the '#', so "#steps" must match some name="steps" in the page.
            QVERIFY2(anchors.contains(link.mid(1)), qPrintable(link));
            // Following it keeps the page and scrolls to the section.
            emit guide.browser()->anchorClicked(QUrl(link));
            QCOMPARE(guide.browser()->source().fragment(), link.mid(1));
        } else {
            // Relative links are resolved against the home page first, so "other.html" is judged
            // as a page beside guide.html.
            QVERIFY2(GuideWindow::isGuideLink(GuideWindow::homePage().resolved(QUrl(link))), qPrintable(link));
        }
    }
}

void TestGuide::outsideLinksAreNotFollowed_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("web page") << "https://example.org/gages.html";
    QTest::newRow("local file") << "file:///etc/passwd";
    // A relative page that is not part of the guide counts as outside too.
    QTest::newRow("missing page of the guide") << "nowhere.html";
}

void TestGuide::outsideLinksAreNotFollowed()
{
    QFETCH(QString, link);
    GuideWindow guide;
    const QUrl before = guide.browser()->source();
    emit guide.browser()->anchorClicked(QUrl(link));
    // An unchanged source shows the link was not followed.
    QCOMPARE(guide.browser()->source(), before);
}

QTEST_MAIN(TestGuide)
#include "tst_guide.moc"
