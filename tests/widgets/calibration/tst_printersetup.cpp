/*
 * Tests the printer setup dialog (PrnSetupForm) and the paper and font helpers around it with Qt
 * Test. Each test builds the form on hooks whose lambdas read and write this object's printer
 * name, font family list and page layout, so a test sets those fields first and inspects them
 * after clicking. A settings store in a fresh temporary directory records what was saved.
 * ScriptedDialogs takes queued font and message answers and records each question in asked, which
 * shows what the user was asked. init gives every test default AppSettings and an empty store, and
 * cleanup drops both again.
 */
#include "testsupport.h"

#include "support/scripteddialogs.h"

#include "core/appsettings.h"
#include "core/settingsstore.h"
#include "widgets/calibration/paperchoice.h"
#include "widgets/calibration/printersetup.h"
#include "widgets/parts/numericfield.h"
#include "widgets/parts/qtuserdialogs.h"

#include <QFontDatabase>
#include "widgets/printing/programprinter.h"
#include <QComboBox>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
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
    void textIsInTheProgramsFont();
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
    void listIsTheProgramsPaperList();
    void customSizeRefused_data();
    void customSizeRefused();
    void printersOwnPaperShown_data();
    void printersOwnPaperShown();

private:
    PrinterSetupHooks hooks();
    QPushButton *button(PrnSetupForm &form, const QString &name);
    QString stored(const QString &key, bool *present = nullptr) const;

    // Recreated by init for each test, so every test starts with a settings file that does not yet
    // hold any key.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<ScriptedDialogs> scripted;
    QString printerName;
    // Counts calls of the changePrinter hook, letting a test tell whether the form changed the
    // printer.
    int printerChanges = 0;
    // The printer's page as the form sees it through the pageLayout hook, and where setPaper
    // writes; starts as portrait A4 without margins, which is why the paper list first shows A4.
    QPageLayout printerPage{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()};
    // Returned unchanged by the fontFamilies hook, in this order; the font dialog must be offered
    // exactly this list.
    const QStringList families{QStringLiteral("Arial"), QStringLiteral("Courier New"),
                               QStringLiteral("Times New Roman")};
};

void TestPrinterSetup::init()
{
    // AppSettings is global, so each test starts from default settings whatever the previous test
    // changed.
    AppSettings = ApplicationSettings();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    store = std::make_unique<SettingsStore>(dir->filePath(QStringLiteral("settings.ini")));
    // A new ScriptedDialogs per test means queued answers and recorded questions never carry over
    // between tests.
    scripted = std::make_unique<ScriptedDialogs>();
    printerName = QStringLiteral("Test Printer");
    printerChanges = 0;
    // Tests such as printersOwnPaperShown replace this layout, and setPaper changes it, so it is
    // put back to A4 portrait.
    printerPage = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

void TestPrinterSetup::cleanup()
{
    // Released in reverse order of creation: the store goes before the temporary directory that
    // holds its file.
    scripted.reset();
    store.reset();
    dir.reset();
    AppSettings = ApplicationSettings();
}

// Builds the callbacks the form uses instead of a real printer; every lambda captures this, so the
// form reads and changes this test's fields directly.
PrinterSetupHooks TestPrinterSetup::hooks()
{
    PrinterSetupHooks h;
    h.printerName = [this] { return printerName; };
    h.changePrinter = [this] {
        ++printerChanges;
        // The new name lets a test see that the form re-reads the printer name after a change.
        printerName = QStringLiteral("Other Printer");
    };
    h.fontFamilies = [this] { return families; };
    h.pageLayout = [this] { return printerPage; };
    // Only size and orientation are written; the margins of printerPage stay as they were.
    h.setPaper = [this](const QPageSize &size, QPageLayout::Orientation orientation) {
        printerPage.setPageSize(size);
        printerPage.setOrientation(orientation);
    };
    return h;
}

// findChild returns null when no push button has that object name.
QPushButton *TestPrinterSetup::button(PrnSetupForm &form, const QString &name)
{
    auto *b = form.findChild<QPushButton *>(name);
    return b;
}

// Scans every stored entry and returns the value of the first with that key, or an empty string.
// Because a stored value may itself be empty, present tells the two cases apart.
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
    // Only the notes font is set, so FontLabel1 shows it while the other two labels show the
    // defaults, Arial and Courier New.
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

// On a screen larger than the one the window was laid out for, its text stays
// the size of every other window's: the window is not enlarged, its fonts
// with it.
void TestPrinterSetup::textIsInTheProgramsFont()
{
    PrnSetupForm form(hooks(), *store);
    form.show();
    // The check only means something on a screen wider than the 640 pixels asked for here; a
    // narrower screen fails this line.
    QVERIFY(form.screen()->size().width() > 640);
    for (const QWidget *control : form.findChildren<QWidget *>()) {
        // Only labels and buttons are compared, against the application font Qt gives that kind of
        // widget; the failure message names the control.
        if (qobject_cast<const QLabel *>(control) || qobject_cast<const QAbstractButton *>(control))
            QVERIFY2(control->font().pointSizeF() == QApplication::font(control).pointSizeF(),
                     qPrintable(control->objectName()));
    }
}

void TestPrinterSetup::fontDialogOffersThePrintersFonts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("fixedPitchOnly");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("shown");

    // An empty optional stands for the user cancelling the font dialog.
    const std::optional<QString> cancelled;
    QTest::newRow("labels") << 0 << "Arial" << false << std::optional<QString>("Times New Roman")
                            << "Times New Roman";
    QTest::newRow("annotations") << 1 << "Arial" << false << std::optional<QString>("Courier New")
                                 << "Courier New";
    // Row 2 is the reports font, the only one whose dialog is restricted to fixed-pitch families.
    QTest::newRow("reports, fixed pitch") << 2 << "Courier New" << true
                                          << std::optional<QString>("Courier New") << "Courier New";
    QTest::newRow("cancelled") << 0 << "Arial" << false << cancelled << "Arial";
    // A dialog that returns an empty name leaves the font as it was, just like cancelling.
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
    // The queued answer is taken by the single font dialog that the click opens.
    scripted->fontAnswers << answer;
    button(form, QStringLiteral("CmdFontChange%1").arg(row))->click();
    QCOMPARE(scripted->asked.size(), 1);
    QCOMPARE(scripted->asked[0].kind, QStringLiteral("font"));
    QCOMPARE(scripted->asked[0].text, current);
    QCOMPARE(scripted->asked[0].fixedPitchOnly, fixedPitchOnly);
    // The dialog must be offered the printer's families, not the fonts installed on the machine.
    QCOMPARE(scripted->asked[0].choices, families);
    QCOMPARE(form.fontName(row), shown);
}

void TestPrinterSetup::fontChoicesSelectTheCurrentFont_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("fixedPitchOnly");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<int>("selected");

    // Listed here in alphabetical order, which is the order FontChoicesFor is expected to return.
    const QStringList liberation{QStringLiteral("Liberation Mono"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("Liberation Serif")};
    QTest::newRow("a listed family") << "Liberation Serif" << false << liberation << 2;
    // The names the program starts with stand for the metric-compatible
    // families: offered as they are, so OK keeps them.
    QTest::newRow("an alias") << "Arial" << false << QStringList{"Arial"} + liberation << 0;
    QTest::newRow("a fixed-pitch alias") << "Courier New" << true
                                         << QStringList{"Courier New", "Liberation Mono"} << 0;
    // An unknown current name is not added to the list, and the first family is selected.
    QTest::newRow("an unknown name") << "No Such Font At All" << false << liberation << 0;
    // With fixed pitch only, a proportional current font is dropped and the only choice,
    // Liberation Mono, is selected.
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
    // This test uses the fonts really installed, so it fails outright instead of skipping when the
    // Liberation families are missing.
    const QStringList installed = QFontDatabase::families();
    for (const char *needed : {"Liberation Mono", "Liberation Sans", "Liberation Serif"}) {
        if (!installed.contains(QLatin1String(needed)))
            QFAIL("the Liberation fonts (fonts-liberation) are needed: run scripts/ensure-deps");
    }
    // Deliberately unordered and with Liberation Sans twice. The expected lists show the result
    // sorted and with no repeats, e.g. "a listed family" gives Mono, Sans, Serif and selects index
    // 2.
    const QStringList allowed{QStringLiteral("Liberation Serif"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("Liberation Mono"), QStringLiteral("Liberation Sans")};
    const FontChoices choices = FontChoicesFor(current, fixedPitchOnly, allowed);
    QCOMPARE(choices.families, families);
    QCOMPARE(choices.selected, selected);
}

void TestPrinterSetup::okWritesTheFontKeys()
{
    // Keys spelled Gauge are written beforehand. After OK they must be gone while the Gage keys
    // hold the fonts.
    QVERIFY(store->save(QStringLiteral("GaugeLabelsFont"), QStringLiteral("Arial")).ok);
    QVERIFY(store->save(QStringLiteral("GaugeNotesFont"), QStringLiteral("Arial")).ok);
    PrnSetupForm form(hooks(), *store);
    form.show();
    scripted->fontAnswers << QStringLiteral("Times New Roman");
    button(form, QStringLiteral("CmdFontChange0"))->click();
    // OK saves all three font keys, including the two that were not edited, and hides the form.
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
    // Only the font dialog was shown; OK asks for no confirmation.
    QCOMPARE(scripted->asked.size(), 1);
}

void TestPrinterSetup::cancelChangesNothingButKeepsThePrinter()
{
    PrnSetupForm form(hooks(), *store);
    form.show();
    // The printer change goes through the hook at once and is not undone by Cancel.
    button(form, QStringLiteral("CmdChangePrinter"))->click();
    QCOMPARE(printerChanges, 1);
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("PrinterLabel"))->text(),
             QStringLiteral("Other Printer"));
    scripted->fontAnswers << QStringLiteral("Times New Roman");
    button(form, QStringLiteral("CmdFontChange2"))->click();
    button(form, QStringLiteral("CmdCancel"))->click();

    QVERIFY(form.isHidden());
    QCOMPARE(AppSettings.ReportsFont, QStringLiteral("Courier New"));
    // Cancel writes no key to the store, although the printer was changed.
    QVERIFY(store->readAll().isEmpty());
    QCOMPARE(scripted->asked.size(), 1);  // the font dialog only

    // The next showing starts again from the settings, on the new printer.
    form.show();
    QCOMPARE(form.fontName(2), QStringLiteral("Courier New"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("PrinterLabel"))->text(),
             QStringLiteral("Other Printer"));
}

// userCloseRequested returns whether the window may close. With nothing changed it returns true
// without asking.
void TestPrinterSetup::closeBoxAsksOnlyAfterAChange()
{
    PrnSetupForm form(hooks(), *store);
    form.show();
    QVERIFY(form.userCloseRequested());
    QVERIFY(scripted->asked.isEmpty());

    scripted->fontAnswers << QStringLiteral("Times New Roman");
    button(form, QStringLiteral("CmdFontChange1"))->click();
    // The first close attempt gets No and keeps the window open; the second gets Yes and lets it
    // close.
    scripted->messageAnswers << UserDialogs::Answer::No << UserDialogs::Answer::Yes;
    QVERIFY(!form.userCloseRequested());
    // Question 0 is the font dialog; question 1 is the discard question from the first close
    // attempt.
    QCOMPARE(scripted->asked.size(), 2);
    QCOMPARE(scripted->asked[1].text, QStringLiteral("Do you want to discard your changes?"));
    QCOMPARE(scripted->asked[1].buttons, UserDialogs::Buttons::YesNo);
    QVERIFY(form.userCloseRequested());
    // Closing after discarding leaves the notes font at its default and the store empty.
    QCOMPARE(AppSettings.GageNotesFont, QStringLiteral("Arial"));
    QVERIFY(store->readAll().isEmpty());
}

// A fresh installation prints on the paper of the user's country; a stored
// choice, in any letter case, wins; one the program does not know counts as
// none. What older versions stored reads as the same sheet.
void TestPrinterSetup::paperOfTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSizeF>("sheetMm");
    const QSizeF a4(210, 297);
    // 8.5 x 11 in: 8.5 x 25.4 = 215.9 and 11 x 25.4 = 279.4 mm.
    const QSizeF letter(215.9, 279.4);
    QTest::newRow("United States") << "en_US" << "" << "" << "Letter" << letter;
    QTest::newRow("Canada, English") << "en_CA" << "" << "" << "Letter" << letter;
    QTest::newRow("Canada, French") << "fr_CA" << "" << "" << "Letter" << letter;
    QTest::newRow("Germany") << "de_DE" << "" << "" << "A4" << a4;
    QTest::newRow("United Kingdom") << "en_GB" << "" << "" << "A4" << a4;
    QTest::newRow("France") << "fr_FR" << "" << "" << "A4" << a4;
    // A stored name wins over the locale: "letter" in lower case still gives Letter in Germany.
    QTest::newRow("stored Letter in Germany") << "de_DE" << "letter" << "" << "Letter" << letter;
    // Surrounding spaces are ignored, so " A4 " reads as A4.
    QTest::newRow("stored A4 in the US") << "en_US" << " A4 " << "" << "A4" << a4;
    // An unknown name falls back to the locale's paper, Letter for en_US.
    QTest::newRow("stored nonsense") << "en_US" << "Napkin" << "" << "Letter" << letter;
    QTest::newRow("stored landscape") << "en_US" << "A4" << "Landscape" << "A4" << a4.transposed();
    // ISOB5 is the setting key that B5 is saved under, see the B5 row of
    // okPutsThePaperOnThePrinter_data; it reads back with the list name B5.
    QTest::newRow("B5 as stored before") << "en_US" << "ISOB5" << "Portrait" << "B5" << QSizeF(176, 250);
    // A custom size has no list name and keeps its width and height in millimetres.
    QTest::newRow("a custom size") << "de_DE" << "150x1000mm" << "Portrait" << "" << QSizeF(150, 1000);
    // The orientation is read without regard to case, and landscape swaps the sides: 150 x 1000
    // becomes 1000 x 150.
    QTest::newRow("a custom size, landscape") << "de_DE" << "150x1000mm" << "landscape" << "" << QSizeF(1000, 150);
    // 5 mm is below the 10 mm minimum width that customSizeRefused_data quotes, so the size is
    // refused and the locale's A4 is used instead.
    QTest::newRow("a custom size out of bounds") << "de_DE" << "5x1000mm" << "" << "A4" << a4;
    // The 7.5 x 10 in sheet once offered as Executive keeps its size.
    QTest::newRow("older Executive") << "de_DE" << "Executive.7.5x10in" << "" << "" << QSizeF(190.5, 254);
    // The listed Executive is 7.25 x 10.5 in, that is 184.15 x 266.7 mm.
    QTest::newRow("Executive") << "de_DE" << "Executive" << "" << "Executive" << QSizeF(184.15, 266.7);
}

void TestPrinterSetup::paperOfTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, stored);
    QFETCH(QString, orientation);
    QFETCH(QString, name);
    QFETCH(QSizeF, sheetMm);
    const Paper paper = PaperOfSettings(stored, orientation, QLocale(locale));
    QCOMPARE(paper.name, name);
    // Compared to within 0.01 mm, since inch-based sizes are not whole millimetres; the failure
    // message gives the size actually read.
    QVERIFY2(qAbs(paper.sheetMm().width() - sheetMm.width()) < 0.01
                 && qAbs(paper.sheetMm().height() - sheetMm.height()) < 0.01,
             qPrintable(QStringLiteral("%1 x %2").arg(paper.sheetMm().width()).arg(paper.sheetMm().height())));
}

// OK puts the chosen paper, named or custom and either way up, on the
// printer and in the settings, where the next printer finds it.
void TestPrinterSetup::okPutsThePaperOnThePrinter_data()
{
    QTest::addColumn<QString>("paper");  // a name of the list; empty for a custom size
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("sizeKey");
    QTest::addColumn<QSizeF>("pageMm");
    QTest::newRow("Letter") << "Letter" << "" << "" << false << "Letter" << QSizeF(215.9, 279.4);
    QTest::newRow("Legal, landscape") << "Legal" << "" << "" << true << "Legal" << QSizeF(215.9, 355.6);
    QTest::newRow("A3") << "A3" << "" << "" << false << "A3" << QSizeF(297, 420);
    QTest::newRow("B5") << "B5" << "" << "" << false << "ISOB5" << QSizeF(176, 250);
    QTest::newRow("custom") << "" << "150" << "1000" << false << "150x1000mm" << QSizeF(150, 1000);
    // For a custom size the page keeps the typed width and height, and landscape only sets the
    // orientation.
    QTest::newRow("custom, landscape") << "" << "100" << "297.5" << true << "100x297.5mm" << QSizeF(100, 297.5);
    // Typed as the user's locale writes numbers.
    QTest::newRow("custom, decimal comma") << "" << "100" << "297,5" << false << "100x297.5mm" << QSizeF(100, 297.5);
}

void TestPrinterSetup::okPutsThePaperOnThePrinter()
{
    QFETCH(QString, paper);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, landscape);
    QFETCH(QString, sizeKey);
    QFETCH(QSizeF, pageMm);
    // The decimal-comma row switches the default locale to German and calls InitUnitTables. The
    // other rows write their numbers with the current decimal separator instead of the dot.
    if (height.contains(QLatin1Char(','))) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        InitUnitTables();
    } else if (DecimalSeparator != QLatin1Char('.')) {
        width.replace(QLatin1Char('.'), DecimalSeparator);
        height.replace(QLatin1Char('.'), DecimalSeparator);
    }
    PrnSetupForm form(hooks(), *store);
    form.show();
    auto *list = form.findChild<QComboBox *>(QStringLiteral("PaperSizeList"));
    QVERIFY(list);
    QCOMPARE(list->currentData().toString(), QStringLiteral("A4"));  // the printer's paper
    // The custom entry is the item whose data is an empty string, so an empty paper selects it.
    list->setCurrentIndex(list->findData(paper));
    auto *widthField = form.findChild<NumericField *>(QStringLiteral("PaperWidthField"));
    auto *heightField = form.findChild<NumericField *>(QStringLiteral("PaperHeightField"));
    // The size fields can be edited only while the custom entry is selected.
    QCOMPARE(widthField->isEnabled(), paper.isEmpty());
    QCOMPARE(heightField->isEnabled(), paper.isEmpty());
    if (paper.isEmpty()) {
        widthField->setText(width);
        // The width is committed but the height is not: OK must take the text still being typed.
        widthField->commit();
        heightField->setText(height);  // OK takes it uncommitted
    }
    form.findChild<QRadioButton *>(landscape ? QStringLiteral("LandscapeOption")
                                             : QStringLiteral("PortraitOption"))
        ->setChecked(true);
    button(form, QStringLiteral("CmdOK"))->click();
    // The pinned locale is restored right after OK, so a later row does not start in German.
    PinTestLocale();

    QVERIFY(form.isHidden());
    QVERIFY(scripted->asked.isEmpty());
    // setPaper stored the chosen size in printerPage, which is read back here in millimetres to
    // within 0.05 mm.
    const QSizeF set = printerPage.pageSize().size(QPageSize::Millimeter);
    QVERIFY2(qAbs(set.width() - pageMm.width()) < 0.05 && qAbs(set.height() - pageMm.height()) < 0.05,
             qPrintable(QStringLiteral("%1 x %2").arg(set.width()).arg(set.height())));
    QCOMPARE(printerPage.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The key differs from the list name only for B5, which is stored as ISOB5; custom sizes are
    // stored as width x height in mm, e.g. 100x297.5mm.
    QCOMPARE(stored(QStringLiteral("PaperSize")), sizeKey);
    QCOMPARE(stored(QStringLiteral("PaperOrientation")),
             landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
    QCOMPARE(AppSettings.PaperSize, sizeKey);

    // The next printer the program makes starts on that paper.
    ProgramPrinter fresh;
    // A printer made after OK takes its size and orientation from the saved settings, without the
    // dialog.
    ApplyPaperSettings(fresh);
    const QSizeF freshMm = fresh.pageLayout().pageSize().size(QPageSize::Millimeter);
    QVERIFY(qAbs(freshMm.width() - pageMm.width()) < 0.05 && qAbs(freshMm.height() - pageMm.height()) < 0.05);
    QCOMPARE(fresh.pageLayout().orientation(), printerPage.orientation());

    // And the dialog shows it again as chosen.
    form.show();
    // Showing the form again selects the saved paper, and this counts as no change, so the close
    // request below passes without asking.
    QCOMPARE(form.paper(), PaperOfSettings(sizeKey, landscape ? "Landscape" : "Portrait"));
    QVERIFY(form.userCloseRequested());
}

void TestPrinterSetup::cancelLeavesThePaper()
{
    PrnSetupForm form(hooks(), *store);
    form.show();
    auto *list = form.findChild<QComboBox *>(QStringLiteral("PaperSizeList"));
    list->setCurrentIndex(list->findData(QStringLiteral("Letter")));
    QVERIFY(!form.userCloseRequested());  // a change: the scripted answer is No
    button(form, QStringLiteral("CmdCancel"))->click();
    // Cancel leaves the printer on A4 even though the list was on Letter.
    QCOMPARE(int(printerPage.pageSize().id()), int(QPageSize::A4));
    bool present = true;
    stored(QStringLiteral("PaperSize"), &present);
    QVERIFY(!present);
}

// The list is the one rheomark-cli's --paper reads, each named size on the
// printer as Qt knows it (so that a printer recognises it) and as large as
// the command line prints it.
void TestPrinterSetup::listIsTheProgramsPaperList()
{
    // The form is never shown: the list is already filled when the form is constructed.
    PrnSetupForm form(hooks(), *store);
    auto *list = form.findChild<QComboBox *>(QStringLiteral("PaperSizeList"));
    QStringList offered;
    for (int i = 0; i < list->count(); ++i)
        offered << list->itemData(i).toString();
    QStringList names;
    for (const NamedPaper &named : NamedPapers())
        names << named.name;
    // The items follow NamedPapers in order, followed by one entry with empty data for a custom
    // size.
    QCOMPARE(offered, names << QString());
    for (const char *name : {"A3", "Tabloid", "A5", "B5", "Executive", "Letter", "Legal", "A4"})
        QVERIFY2(names.contains(QLatin1String(name)), name);

    // For every named paper, checks that it parses, maps to a standard QPageSize whose key equals
    // its setting key and whose size is within 0.1 mm, and that a landscape layout of that size
    // reads back as the same paper with landscape set.
    for (const NamedPaper &named : NamedPapers()) {
        Paper paper;
        QVERIFY(ParsePaperSize(named.name, paper));
        const QPageSize size = PageSizeOf(paper);
        QVERIFY2(size.id() != QPageSize::Custom, qPrintable(named.name));
        QCOMPARE(QPageSize::key(size.id()), named.settingKey);
        const QSizeF mm = size.size(QPageSize::Millimeter);
        QVERIFY2(qAbs(mm.width() - named.sizeMm.width()) < 0.1 && qAbs(mm.height() - named.sizeMm.height()) < 0.1,
                 qPrintable(named.name));
        paper.landscape = true;
        QCOMPARE(PaperOfPageLayout(QPageLayout(size, QPageLayout::Landscape, QMarginsF())), paper);
    }
}

// A custom side out of bounds is refused with the reason; the field keeps
// what it held and OK waits for a size it can take.
void TestPrinterSetup::customSizeRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // One message covers all out-of-range cases: 9.5 is under the 10 mm minimum, 5001 over the
    // 5000 mm width and 20001 over the 20000 mm height, and zero is under the minimum too.
    const QString bounds = QStringLiteral("is outside 10 to 5000 mm across and 10 to 20000 mm down.");
    QTest::newRow("narrower than 10 mm") << "PaperWidthField" << "9.5" << bounds;
    QTest::newRow("wider than 5 m") << "PaperWidthField" << "5001" << bounds;
    QTest::newRow("longer than 20 m") << "PaperHeightField" << "20001" << bounds;
    QTest::newRow("zero") << "PaperHeightField" << "0" << bounds;
    // An empty field is reported as not being a number, not as out of range.
    QTest::newRow("no number") << "PaperHeightField" << "" << "The height must be a number of millimetres.";
}

void TestPrinterSetup::customSizeRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    PrnSetupForm form(hooks(), *store);
    form.show();
    auto *list = form.findChild<QComboBox *>(QStringLiteral("PaperSizeList"));
    // The last item is the custom entry, which makes the size fields editable.
    list->setCurrentIndex(list->count() - 1);
    auto *edit = form.findChild<NumericField *>(field);
    const QString before = edit->text();
    // Not committed, so the value is checked only when OK is clicked.
    edit->setText(text);
    button(form, QStringLiteral("CmdOK"))->click();

    // A refused size keeps the dialog open with one message, puts the field back to its earlier
    // text and stores no paper.
    QVERIFY(form.isVisible());
    QCOMPARE(scripted->asked.size(), 1);
    QVERIFY2(scripted->asked[0].text.endsWith(message), qPrintable(scripted->asked[0].text));
    QCOMPARE(edit->text(), before);
    bool present = true;
    stored(QStringLiteral("PaperSize"), &present);
    QVERIFY(!present);
}

// The printer's own paper (chosen in its dialog) is shown as the list's
// size where it is one, else as a custom size.
void TestPrinterSetup::printersOwnPaperShown_data()
{
    QTest::addColumn<QPageSize>("size");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::newRow("Tabloid") << QPageSize(QPageSize::Tabloid) << "Tabloid" << "150" << "1000";
    // Ledger is not in the list, so it appears as a custom size with its own sides, 431.8 x 279.4
    // mm.
    QTest::newRow("Ledger, not listed") << QPageSize(QPageSize::Ledger) << "" << "431.8" << "279.4";
    // A 3 m roll is still within the 20000 mm height limit, so it is shown as it is.
    QTest::newRow("a roll") << QPageSize(QSizeF(210, 3000), QPageSize::Millimeter) << "" << "210" << "3000";
}

void TestPrinterSetup::printersOwnPaperShown()
{
    QFETCH(QPageSize, size);
    QFETCH(QString, name);
    QFETCH(QString, width);
    QFETCH(QString, height);
    // Set before the form is built, since the form reads the layout through the pageLayout hook.
    printerPage = QPageLayout(size, QPageLayout::Portrait, QMarginsF());
    PrnSetupForm form(hooks(), *store);
    form.show();
    QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("PaperSizeList"))->currentData().toString(), name);
    QCOMPARE(form.findChild<NumericField *>(QStringLiteral("PaperWidthField"))->text(), Dec(qPrintable(width)));
    QCOMPARE(form.findChild<NumericField *>(QStringLiteral("PaperHeightField"))->text(), Dec(qPrintable(height)));
    // Showing the printer's own paper is not a change by the user, so closing asks nothing.
    QVERIFY(form.userCloseRequested());  // nothing changed
}

QTEST_MAIN(TestPrinterSetup)
#include "tst_printersetup.moc"
