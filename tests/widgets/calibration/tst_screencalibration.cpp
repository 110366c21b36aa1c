#include "testsupport.h"

#include "support/scripteddialogs.h"

#include "core/appsettings.h"
#include "core/settingsstore.h"
#include "widgets/calibration/screencalibration.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

class TestScreenCalibration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }
    void init();
    void cleanup();

    void startsAtTheDefaultWithoutAStoredSetting();
    void okStoresTheSizeAndRemovesTheOldKey();
    void cancelKeepsTheFactor();
    void closeBoxAsksOnlyAfterAChange_data();
    void closeBoxAsksOnlyAfterAChange();
    void smallerStopsAtTheSmallestDrawableSize();
    void noteShowsWholeWithALargeFont_data();
    void noteShowsWholeWithALargeFont();

private:
    void click(CalibrateForm &form, const char *name, int times = 1);
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<ScriptedDialogs> scripted;
};

void TestScreenCalibration::init()
{
    AppSettings = ApplicationSettings();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    store = std::make_unique<SettingsStore>(dir->filePath(QStringLiteral("settings.ini")));
    scripted = std::make_unique<ScriptedDialogs>();
}

void TestScreenCalibration::cleanup()
{
    scripted.reset();
    store.reset();
    dir.reset();
    AppSettings = ApplicationSettings();
}

void TestScreenCalibration::click(CalibrateForm &form, const char *name, int times)
{
    auto *button = form.findChild<QPushButton *>(QLatin1String(name));
    QVERIFY(button);
    for (int i = 0; i < times; ++i)
        button->click();
}

void TestScreenCalibration::startsAtTheDefaultWithoutAStoredSetting()
{
    LoadAppSettings(AppSettings, *store);
    CalibrateForm form(*store);
    form.show();
    QCOMPARE(form.trialTextSize(), qint16(86));
    QCOMPARE(form.windowTitle(), QStringLiteral("Calibrate Gage Display"));
}

void TestScreenCalibration::okStoresTheSizeAndRemovesTheOldKey()
{
    QVERIFY(store->save(QStringLiteral("ZazoRirudTextSizeFactor"), QStringLiteral("70")).ok);
    QVERIFY(store->save(QStringLiteral("Other"), QStringLiteral("kept")).ok);
    LoadAppSettings(AppSettings, *store);
    CalibrateForm form(*store);
    form.show();
    const qint16 start = AppSettings.TextSizeFactor;
    click(form, "CmdSizeText0", 3);
    QCOMPARE(form.trialTextSize(), qint16(start + 3));
    click(form, "CmdOK");

    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(form.isHidden());
    QCOMPARE(AppSettings.TextSizeFactor, qint16(start + 3));
    QString stored;
    bool oldKeyLeft = false, otherKept = false;
    for (const auto &entry : store->readAll()) {
        if (entry.first == QLatin1String("DaduDizoTextSizeFactor"))
            stored = entry.second;
        oldKeyLeft |= entry.first == QLatin1String("ZazoRirudTextSizeFactor");
        otherKept |= entry.first == QLatin1String("Other");
    }
    QCOMPARE(stored, QString::number(start + 3));
    QVERIFY(!oldKeyLeft);
    QVERIFY(otherKept);
    QVERIFY(scripted->asked.isEmpty());
}

void TestScreenCalibration::cancelKeepsTheFactor()
{
    CalibrateForm form(*store);
    form.show();
    click(form, "CmdSizeText1", 2);
    click(form, "CmdCancel");
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(AppSettings.TextSizeFactor, qint16(86));
    QVERIFY(store->readAll().isEmpty());
    QVERIFY(scripted->asked.isEmpty());

    // The next showing starts again from the setting.
    form.show();
    QCOMPARE(form.trialTextSize(), qint16(86));
}

void TestScreenCalibration::closeBoxAsksOnlyAfterAChange_data()
{
    QTest::addColumn<int>("larger");
    QTest::addColumn<int>("smaller");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");

    QTest::newRow("unchanged") << 0 << 0 << false << 0 << true;
    QTest::newRow("one each way") << 1 << 1 << false << 0 << true;
    QTest::newRow("smaller, discard") << 0 << 1 << true << int(UserDialogs::Answer::Yes) << true;
    QTest::newRow("smaller, keep open") << 0 << 1 << true << int(UserDialogs::Answer::No) << false;
}

void TestScreenCalibration::closeBoxAsksOnlyAfterAChange()
{
    QFETCH(int, larger);
    QFETCH(int, smaller);
    QFETCH(bool, asks);
    QFETCH(int, answer);
    QFETCH(bool, closes);

    CalibrateForm form(*store);
    form.show();
    click(form, "CmdSizeText0", larger);
    click(form, "CmdSizeText1", smaller);
    if (asks)
        scripted->messageAnswers << UserDialogs::Answer(answer);
    QCOMPARE(form.userCloseRequested(), closes);
    QCOMPARE(scripted->asked.size(), asks ? 1 : 0);
    if (asks) {
        QCOMPARE(scripted->asked[0].text, QStringLiteral("Do you want to discard your changes?"));
        QCOMPARE(scripted->asked[0].title, QStringLiteral("Rheomark"));
        QCOMPARE(scripted->asked[0].buttons, UserDialogs::Buttons::YesNo);
    }
    // A close by code never asks and keeps the setting.
    form.close();
    QCOMPARE(scripted->asked.size(), asks ? 1 : 0);
    QCOMPARE(AppSettings.TextSizeFactor, qint16(86));
}

void TestScreenCalibration::smallerStopsAtTheSmallestDrawableSize()
{
    AppSettings.TextSizeFactor = 2;
    CalibrateForm form(*store);
    form.show();
    click(form, "CmdSizeText1", 5);
    QCOMPARE(form.trialTextSize(), CalibrateForm::SmallestTextSize);
    form.grab(); // draws the sample at that size
}

void TestScreenCalibration::noteShowsWholeWithALargeFont_data()
{
    QTest::addColumn<double>("pointSize");
    QTest::newRow("9 pt") << 9.0;
    QTest::newRow("14 pt") << 14.0;
}

// The note above the sample is cut to the box it was designed for; a larger
// font must not push its first or last line out of sight.
void TestScreenCalibration::noteShowsWholeWithALargeFont()
{
    QFETCH(double, pointSize);
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSizeF(pointSize);
    QApplication::setFont(large);
    {
        CalibrateForm form(*store);
        form.show();
        auto *note = form.findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(note);
        QVERIFY2(note->heightForWidth(note->width()) <= note->height(),
                 qPrintable(QStringLiteral("%1 px of text in %2 px").arg(note->heightForWidth(note->width())).arg(note->height())));
    }
    QApplication::setFont(before);
}

QTEST_MAIN(TestScreenCalibration)
#include "tst_screencalibration.moc"
