#include "testsupport.h"

#include "support/scripteddialogs.h"

#include "core/appsettings.h"
#include "core/settingsstore.h"
#include "widgets/calibration/paperchoice.h"
#include "widgets/calibration/printersetup.h"
#include "widgets/qtuserdialogs.h"

#include <QFontDatabase>
#include <QPrinter>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestPrinterSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }
    void init();
    void cleanup();

    void showsTheSettingsAndThePrinter();
    void fontDialogOffersThePrintersFonts_data();
    void fontDialogOffersThePrintersFonts();
    void fontChoicesSelectTheCurrentFont_data();
    void fontChoicesSelectTheCurrentFont();
    void okWritesTheFontKeys();
    void cancelChangesNothingButKeepsThePrinter();
    void closeBoxAsksOnlyAfterAChange();
    void paperOfTheLocale_data();
    void paperOfTheLocale();
    void okPutsThePaperOnThePrinter_data();
    void okPutsThePaperOnThePrinter();
    void cancelLeavesThePaper();

private:
    PrinterSetupHooks hooks();
    QPushButton *button(PrnSetupForm &form, const QString &name);
    QString stored(const QString &key, bool *present = nullptr) const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<ScriptedDialogs> scripted;
    QString printerName;
    int printerChanges = 0;
    QPageLayout printerPage{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()};
    const QStringList families{QStringLiteral("Arial"), QStringLiteral("Courier New"),
                               QStringLiteral("Times New Roman")};
};

void TestPrinterSetup::init()
{
    AppSettings = ApplicationSettings();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    store = std::make_unique<SettingsStore>(dir->filePath(QStringLiteral("settings.ini")));
    scripted = std::make_unique<ScriptedDialogs>();
    printerName = QStringLiteral("Test Printer");
    printerChanges = 0;
    printerPage = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

void TestPrinterSetup::cleanup()
{
    scripted.reset();
    store.reset();
    dir.reset();
    AppSettings = ApplicationSettings();
}

PrinterSetupHooks TestPrinterSetup::hooks()
{
    PrinterSetupHooks h;
    h.printerName = [this] { return printerName; };
    h.changePrinter = [this] {
        ++printerChanges;
        printerName = QStringLiteral("Other Printer");
    };
    h.fontFamilies = [this] { return families; };
    h.pageLayout = [this] { return printerPage; };
    h.setPaper = [this](QPageSize::PageSizeId size, QPageLayout::Orientation orientation) {
        printerPage.setPageSize(QPageSize(size));
        printerPage.setOrientation(orientation);
    };
    return h;
}

QPushButton *TestPrinterSetup::button(PrnSetupForm &form, const QString &name)
{
    auto *b = form.findChild<QPushButton *>(name);
    return b;
}

QString TestPrinterSetup::stored(const QString &key, bool *present) const
{
    if (present)
        *present = false;
    for (const auto &entry : store->readAll()) {
        if (entry.first == key) {
            if (present)
                *present = true;
            return entry.second;
        }
    }
    return {};
}

void TestPrinterSetup::showsTheSettingsAndThePrinter()
{
    AppSettings.GageNotesFont = QStringLiteral("Times New Roman");
    PrnSetupForm form(hooks(), *store);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Printer Setup"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("PrinterLabel"))->text(),
             QStringLiteral("Test Printer"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("FontLabel0"))->text(), QStringLiteral("Arial"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("FontLabel1"))->text(),
             QStringLiteral("Times New Roman"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("FontLabel2"))->text(),
             QStringLiteral("Courier New"));
}

void TestPrinterSetup::fontDialogOffersThePrintersFonts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("fixedPitchOnly");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("shown");

    const std::optional<QString> cancelled;
    QTest::newRow("labels") << 0 << "Arial" << false << std::optional<QString>("Times New Roman")
                            << "Times New Roman";
    QTest::newRow("annotations") << 1 << "Arial" << false << std::optional<QString>("Courier New")
                                 << "Courier New";
    QTest::newRow("reports, fixed pitch") << 2 << "Courier New" << true
                                          << std::optional<QString>("Courier New") << "Courier New";
    QTest::newRow("cancelled") << 0 << "Arial" << false << cancelled << "Arial";
    QTest::newRow("empty choice") << 1 << "Arial" << false << std::optional<QString>("") << "Arial";
}

void TestPrinterSetup::fontDialogOffersThePrintersFonts()
{
    QFETCH(int, row);
    QFETCH(QString, current);
    QFETCH(bool, fixedPitchOnly);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, shown);

    PrnSetupForm form(hooks(), *store);
    form.show();
    scripted->fontAnswers << answer;
    button(form, QStringLiteral("CmdFontChange%1").arg(row))->click();
    QCOMPARE(scripted->asked.size(), 1);
    QCOMPARE(scripted->asked[0].kind, QStringLiteral("font"));
    QCOMPARE(scripted->asked[0].text, current);
    QCOMPARE(scripted->asked[0].fixedPitchOnly, fixedPitchOnly);
    QCOMPARE(scripted->asked[0].choices, families);
    QCOMPARE(form.fontName(row), shown);
}

void TestPrinterSetup::fontChoicesSelectTheCurrentFont_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("fixedPitchOnly");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<int>("selected");

    const QStringList liberation{QStringLiteral("Liberation Mono"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("Liberation Serif")};
    QTest::newRow("a listed family") << "Liberation Serif" << false << liberation << 2;
    // The names the program starts with stand for the metric-compatible
    // families: offered as they are, so OK keeps them.
    QTest::newRow("an alias") << "Arial" << false << QStringList{"Arial"} + liberation << 0;
    QTest::newRow("a fixed-pitch alias") << "Courier New" << true
                                         << QStringList{"Courier New", "Liberation Mono"} << 0;
    QTest::newRow("an unknown name") << "No Such Font At All" << false << liberation << 0;
    QTest::newRow("fixed pitch only") << "Liberation Sans" << true << QStringList{"Liberation Mono"} << 0;
}

// The font chooser starts on the font in use rather than on the first
// family, so that OK alone never changes it.
void TestPrinterSetup::fontChoicesSelectTheCurrentFont()
{
    QFETCH(QString, current);
    QFETCH(bool, fixedPitchOnly);
    QFETCH(QStringList, families);
    QFETCH(int, selected);
    const QStringList installed = QFontDatabase::families();
    for (const char *needed : {"Liberation Mono", "Liberation Sans", "Liberation Serif"}) {
        if (!installed.contains(QLatin1String(needed)))
            QFAIL("the Liberation fonts (fonts-liberation) are needed: run scripts/ensure-deps");
    }
    const QStringList allowed{QStringLiteral("Liberation Serif"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("Liberation Mono"), QStringLiteral("Liberation Sans")};
    const FontChoices choices = FontChoicesFor(current, fixedPitchOnly, allowed);
    QCOMPARE(choices.families, families);
    QCOMPARE(choices.selected, selected);
}

void TestPrinterSetup::okWritesTheFontKeys()
{
    QVERIFY(store->save(QStringLiteral("GaugeLabelsFont"), QStringLiteral("Arial")).ok);
    QVERIFY(store->save(QStringLiteral("GaugeNotesFont"), QStringLiteral("Arial")).ok);
    PrnSetupForm form(hooks(), *store);
    form.show();
    scripted->fontAnswers << QStringLiteral("Times New Roman");
    button(form, QStringLiteral("CmdFontChange0"))->click();
    button(form, QStringLiteral("CmdOK"))->click();

    QVERIFY(form.isHidden());
    QCOMPARE(AppSettings.GageLabelsFont, QStringLiteral("Times New Roman"));
    QCOMPARE(stored(QStringLiteral("GageLabelsFont")), QStringLiteral("Times New Roman"));
    QCOMPARE(stored(QStringLiteral("GageNotesFont")), QStringLiteral("Arial"));
    QCOMPARE(stored(QStringLiteral("ReportsFont")), QStringLiteral("Courier New"));
    bool present = true;
    stored(QStringLiteral("GaugeLabelsFont"), &present);
    QVERIFY(!present);
    stored(QStringLiteral("GaugeNotesFont"), &present);
    QVERIFY(!present);
    QCOMPARE(scripted->asked.size(), 1);
}

void TestPrinterSetup::cancelChangesNothingButKeepsThePrinter()
{
    PrnSetupForm form(hooks(), *store);
    form.show();
    button(form, QStringLiteral("CmdChangePrinter"))->click();
    QCOMPARE(printerChanges, 1);
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("PrinterLabel"))->text(),
             QStringLiteral("Other Printer"));
    scripted->fontAnswers << QStringLiteral("Times New Roman");
    button(form, QStringLiteral("CmdFontChange2"))->click();
    button(form, QStringLiteral("CmdCancel"))->click();

    QVERIFY(form.isHidden());
    QCOMPARE(AppSettings.ReportsFont, QStringLiteral("Courier New"));
    QVERIFY(store->readAll().isEmpty());
    QCOMPARE(scripted->asked.size(), 1);  // the font dialog only

    // The next showing starts again from the settings, on the new printer.
    form.show();
    QCOMPARE(form.fontName(2), QStringLiteral("Courier New"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("PrinterLabel"))->text(),
             QStringLiteral("Other Printer"));
}

void TestPrinterSetup::closeBoxAsksOnlyAfterAChange()
{
    PrnSetupForm form(hooks(), *store);
    form.show();
    QVERIFY(form.userCloseRequested());
    QVERIFY(scripted->asked.isEmpty());

    scripted->fontAnswers << QStringLiteral("Times New Roman");
    button(form, QStringLiteral("CmdFontChange1"))->click();
    scripted->messageAnswers << UserDialogs::Answer::No << UserDialogs::Answer::Yes;
    QVERIFY(!form.userCloseRequested());
    QCOMPARE(scripted->asked.size(), 2);
    QCOMPARE(scripted->asked[1].text, QStringLiteral("Do you want to discard your changes?"));
    QCOMPARE(scripted->asked[1].buttons, UserDialogs::Buttons::YesNo);
    QVERIFY(form.userCloseRequested());
    QCOMPARE(AppSettings.GageNotesFont, QStringLiteral("Arial"));
    QVERIFY(store->readAll().isEmpty());
}

// A fresh installation prints on the paper of the user's country; a stored
// choice, in any letter case, wins; one the program does not know counts as
// none.
void TestPrinterSetup::paperOfTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("paper");
    QTest::newRow("United States") << "en_US" << "" << int(QPageSize::Letter);
    QTest::newRow("Canada, English") << "en_CA" << "" << int(QPageSize::Letter);
    QTest::newRow("Canada, French") << "fr_CA" << "" << int(QPageSize::Letter);
    QTest::newRow("Germany") << "de_DE" << "" << int(QPageSize::A4);
    QTest::newRow("United Kingdom") << "en_GB" << "" << int(QPageSize::A4);
    QTest::newRow("France") << "fr_FR" << "" << int(QPageSize::A4);
    QTest::newRow("stored Letter in Germany") << "de_DE" << "letter" << int(QPageSize::Letter);
    QTest::newRow("stored A4 in the US") << "en_US" << " A4 " << int(QPageSize::A4);
    QTest::newRow("stored nonsense") << "en_US" << "Napkin" << int(QPageSize::Letter);
}

void TestPrinterSetup::paperOfTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, stored);
    QFETCH(int, paper);
    QCOMPARE(int(PaperSizeOfSetting(stored, QLocale(locale))), paper);
}

void TestPrinterSetup::okPutsThePaperOnThePrinter_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("sizeKey");
    QTest::newRow("Letter") << int(QPageSize::Letter) << false << "Letter";
    QTest::newRow("Legal, landscape") << int(QPageSize::Legal) << true << "Legal";
    QTest::newRow("A3") << int(QPageSize::A3) << false << "A3";
}

void TestPrinterSetup::okPutsThePaperOnThePrinter()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QFETCH(QString, sizeKey);
    PrnSetupForm form(hooks(), *store);
    form.show();
    auto *list = form.findChild<QComboBox *>(QStringLiteral("PaperSizeList"));
    QVERIFY(list);
    QCOMPARE(list->currentData().toInt(), int(QPageSize::A4));  // the printer's paper
    list->setCurrentIndex(list->findData(paper));
    form.findChild<QRadioButton *>(landscape ? QStringLiteral("LandscapeOption")
                                             : QStringLiteral("PortraitOption"))
        ->setChecked(true);
    button(form, QStringLiteral("CmdOK"))->click();

    QCOMPARE(int(printerPage.pageSize().id()), paper);
    QCOMPARE(printerPage.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QCOMPARE(stored(QStringLiteral("PaperSize")), sizeKey);
    QCOMPARE(stored(QStringLiteral("PaperOrientation")),
             landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
    QCOMPARE(AppSettings.PaperSize, sizeKey);

    // The next printer the program makes starts on that paper.
    QPrinter fresh(QPrinter::HighResolution);
    fresh.setOutputFormat(QPrinter::PdfFormat);
    ApplyPaperSettings(fresh);
    QCOMPARE(int(fresh.pageLayout().pageSize().id()), paper);
    QCOMPARE(fresh.pageLayout().orientation(), printerPage.orientation());
}

void TestPrinterSetup::cancelLeavesThePaper()
{
    PrnSetupForm form(hooks(), *store);
    form.show();
    auto *list = form.findChild<QComboBox *>(QStringLiteral("PaperSizeList"));
    list->setCurrentIndex(list->findData(int(QPageSize::Letter)));
    QVERIFY(!form.userCloseRequested());  // a change: the scripted answer is No
    button(form, QStringLiteral("CmdCancel"))->click();
    QCOMPARE(int(printerPage.pageSize().id()), int(QPageSize::A4));
    bool present = true;
    stored(QStringLiteral("PaperSize"), &present);
    QVERIFY(!present);
}

QTEST_MAIN(TestPrinterSetup)
#include "tst_printersetup.moc"
