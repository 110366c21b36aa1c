#include "testsupport.h"

#include "support/scripteddialogs.h"

#include "core/startup.h"
#include "widgets/dialogs/aboutbox.h"
#include "widgets/parts/formscaling.h"
#include "widgets/shell/appicon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QUrl>

class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { AboutBox::setUrlOpener(nullptr); }
    void init() { opened.clear(); }

    void loadFillsTheCaptionsAndCentres();
    void creditsStandClearOfThePicture();
    void showsTheProgramIconBesideTheTitle();
    void programIconHasEveryDrawnSize();
    void pressesThatClose_data();
    void pressesThatClose();
    void detailsShowsContactText();
    void escapeCloses();
    void clickingTheWebAddressOpensTheFixedPage();
    void webAddressHighlightsUnderTheMouse_data();
    void webAddressHighlightsUnderTheMouse();

private:
    QList<QUrl> opened;
};

void TestAboutBox::initTestCase()
{
    PinTestLocale();
    AboutBox::setUrlOpener([this](const QUrl &url) { opened << url; });
}

void TestAboutBox::loadFillsTheCaptionsAndCentres()
{
    AboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About Rheomark"));
    // The title names the program; the version line only its version.
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("VersionLabel"))->text(), QStringLiteral("Version 1.0"));
    QStringList naming;
    for (const QLabel *label : box.findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1String("Rheomark")))
            naming << label->objectName();
    }
    QCOMPARE(naming, QStringList{QStringLiteral("TitleLabel")});
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("DateLabel"))->text(), VersionDate());
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("TitleLabel"))->text(), QStringLiteral("Rheomark"));
    for (int i = 0; i < 4; ++i) {
        auto *author = box.findChild<QLabel *>(QStringLiteral("AuthorsLabel%1").arg(i));
        QVERIFY(author);
        QVERIFY(author->font().bold());
        QVERIFY(!author->text().isEmpty());
    }
    // The pictures come from the program's resources.
    QVERIFY(!box.findChild<QLabel *>(QStringLiteral("FlumeImage"))->pixmap().isNull());
    QVERIFY(!box.findChild<QLabel *>(QStringLiteral("MakerImage"))->pixmap().isNull());

    // Not scaled, but centred: a short window at 40 % of the free height.
    const ScreenMetrics screen = ScreenMetricsFor(&box);
    const QSize area(qRound(screen.width / screen.twipsPerPixelX),
                     qRound(screen.height / screen.twipsPerPixelY));
    QCOMPARE(box.x(), screen.origin.x() + (area.width() - box.width()) / 2);
    QCOMPARE(box.y(), screen.origin.y() + qRound(0.4 * (area.height() - box.height())));
    QCOMPARE(box.minimumSize(), box.maximumSize());
}

// The credits stand under the picture, each whole, not over its drawing.
void TestAboutBox::creditsStandClearOfThePicture()
{
    AboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *picture = box.findChild<QLabel *>(QStringLiteral("FlumeImage"));
    for (int i = 0; i < 4; ++i) {
        auto *credit = box.findChild<QLabel *>(QStringLiteral("AuthorsLabel%1").arg(i));
        const QRect placed(credit->mapTo(&box, QPoint(0, 0)), credit->size());
        QVERIFY2(!placed.intersects(picture->geometry()), qPrintable(credit->text()));
        QVERIFY(box.rect().contains(placed));
        QVERIFY(QFontMetrics(credit->font()).horizontalAdvance(credit->text()) <= credit->width());
    }
}

void TestAboutBox::showsTheProgramIconBesideTheTitle()
{
    AboutBox box;
    auto *icon = box.findChild<QLabel *>(QStringLiteral("AppIcon"));
    QVERIFY(icon);
    QVERIFY(!icon->pixmap().isNull());
    QCOMPARE(icon->pixmap().deviceIndependentSize().toSize(), icon->size());

    // On the left-hand half, level with the title and clear of its text.
    auto *title = box.findChild<QLabel *>(QStringLiteral("TitleLabel"));
    const QRect titleText = QStyle::alignedRect(
        Qt::LeftToRight, title->alignment(),
        QFontMetrics(title->font()).boundingRect(title->text()).size(), title->geometry());
    QVERIFY(!icon->geometry().intersects(titleText));
    QVERIFY(title->geometry().contains(icon->geometry().center()));
    QVERIFY(icon->geometry().right() < box.findChild<QLabel *>(QStringLiteral("FlumeImage"))->x());
}

// A size missing from the resources would be scaled from another one: the
// small sizes are drawn apart.
void TestAboutBox::programIconHasEveryDrawnSize()
{
    const QList<QSize> sizes = RheomarkIcon().availableSizes();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
}

void TestAboutBox::pressesThatClose_data()
{
    QTest::addColumn<QString>("target");  // object name, empty for the window itself
    QTest::addColumn<bool>("closes");

    QTest::newRow("background") << "" << true;
    QTest::newRow("flume picture") << "FlumeImage" << true;
    QTest::newRow("label on the picture") << "ExplanationLabel0" << true;
    QTest::newRow("author on the picture") << "AuthorsLabel2" << true;
    QTest::newRow("emblem") << "MakerImage" << true;
    QTest::newRow("program icon") << "AppIcon" << true;
    QTest::newRow("version") << "VersionLabel" << true;
    QTest::newRow("details button") << "DetailsButton" << false;
    QTest::newRow("web address") << "WebLbl" << false;
}

void TestAboutBox::pressesThatClose()
{
    QFETCH(QString, target);
    QFETCH(bool, closes);

    ScriptedDialogs dialogs;
    QPointer<AboutBox> box = new AboutBox;
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QWidget *widget = target.isEmpty() ? box.data() : box->findChild<QWidget *>(target);
    QVERIFY(widget);
    // The background: the left-hand half's bottom corner, where no control is.
    const QPoint where = target.isEmpty() ? QPoint(4, box->height() - 4) : widget->rect().center();

    QTest::mouseClick(widget, Qt::LeftButton, {}, where);
    if (closes) {
        QTRY_VERIFY(box.isNull());  // closing unloads it
    } else {
        QTest::qWait(0);
        QVERIFY(!box.isNull());
        QVERIFY(box->isVisible());
        delete box;
    }
}

void TestAboutBox::escapeCloses()
{
    ScriptedDialogs dialogs;
    QPointer<AboutBox> box = new AboutBox;
    box->show();
    box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box));
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY(box.isNull());  // closing unloads it
}

void TestAboutBox::detailsShowsContactText()
{
    ScriptedDialogs dialogs;
    AboutBox box;
    box.show();
    QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("DetailsButton")), Qt::LeftButton);

    QCOMPARE(dialogs.asked.size(), 1);
    const ScriptedDialogs::Question &q = dialogs.asked.first();
    QCOMPARE(q.title, QStringLiteral("About Rheomark"));
    QCOMPARE(q.icon, UserDialogs::Icon::Information);
    QCOMPARE(q.buttons, UserDialogs::Buttons::Ok);
    QCOMPARE(q.text, AboutBox::detailsText());

    // Real project text: the release, the licence, where to write and where
    // to get it; no placeholder postal address.
    const QStringList lines = q.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), VersionTitle().trimmed());
    QCOMPARE(lines.at(1), QStringLiteral("Released ") + VersionDate());
    QCOMPARE(lines.at(2), QString(72, QLatin1Char('-')));
    QVERIFY(q.text.contains(QStringLiteral("GNU General Public License")));
    QVERIFY(q.text.contains(QStringLiteral("support@rheomark.org")));
    QVERIFY(q.text.contains(QStringLiteral("\nhttps://rheomark.org/download/\n")));
    QVERIFY(q.text.contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())));
    QVERIFY(!q.text.contains(QStringLiteral("Worldwide")));
    QVERIFY(q.text.endsWith(QLatin1Char('\n')));
    QVERIFY(box.isVisible());
}

// The address opened is the fixed https page, whatever the box shows.
void TestAboutBox::clickingTheWebAddressOpensTheFixedPage()
{
    AboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *web = box.findChild<QLineEdit *>(QStringLiteral("WebLbl"));
    QCOMPARE(web->text(), QStringLiteral("rheomark.org"));
    web->setText(QStringLiteral("example.com; rm -rf ~"));

    QTest::mouseClick(web, Qt::LeftButton, {}, web->rect().center());
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://rheomark.org/"))});
    QCOMPARE(web->selectedText(), web->text());
}

void TestAboutBox::webAddressHighlightsUnderTheMouse_data()
{
    QTest::addColumn<QString>("leaveTo");  // where the mouse goes after the address

    QTest::newRow("background") << "";
    QTest::newRow("version") << "VersionLabel";
    QTest::newRow("emblem") << "MakerImage";
    QTest::newRow("flume picture") << "FlumeImage";
    QTest::newRow("explanation") << "ExplanationLabel0";
}

void TestAboutBox::webAddressHighlightsUnderTheMouse()
{
    QFETCH(QString, leaveTo);

    AboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *web = box.findChild<QLineEdit *>(QStringLiteral("WebLbl"));
    const QColor normal = box.palette().color(QPalette::WindowText);
    QCOMPARE(web->palette().color(QPalette::Text), normal);

    QTest::mouseMove(web, web->rect().center());
    QTRY_COMPARE(web->palette().color(QPalette::Text), QColor(Qt::blue));

    QWidget *target = leaveTo.isEmpty() ? &box : box.findChild<QWidget *>(leaveTo);
    const QPoint where = leaveTo.isEmpty() ? QPoint(4, box.height() - 4) : target->rect().center();
    QTest::mouseMove(target, where);
    QTRY_COMPARE(web->palette().color(QPalette::Text), normal);
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
