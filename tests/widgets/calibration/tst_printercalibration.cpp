/*
 * Drives the printer calibration dialog, PrnCalForm, through hooks given to its constructor: the
 * printer name is read from a member, a printer change renames it, and each test page is printed
 * to a numbered PDF in a temporary folder on a PaperSpec a test can shrink. ScriptedDialogs
 * answers input and message boxes from queued answers and records each question, so a test checks
 * both what was asked and the ratio field's text. init and cleanup reset the global AppSettings
 * around every test, with two stored calibrations, 0.98 and 1.0123, and 0.98 in force. The tests
 * cover the test line's length, the unit per locale, the ratio from a measured length, refusals,
 * and that only OK writes back to the settings.
 */
#include "testsupport.h"

#include "support/scripteddialogs.h"

#include "core/appsettings.h"
#include "core/numberformat.h"
#include "render/printtarget.h"
#include "render/testpage.h"
#include "widgets/calibration/printercalibration.h"
#include "widgets/parts/numericfield.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTest>

#include <bit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

// Lets TestLineUnit serve as a data column and a QFETCH type.
Q_DECLARE_METATYPE(TestLineUnit)

class TestPrinterCalibration : public QObject
{
    Q_OBJECT

private slots:
    // Runs before any _data function, so each Dec call in the data rows already sees the pinned
    // locale's decimal separator.
    void initTestCase() { PinTestLocale(); }
    void init();
    void cleanup();

    void testLineLength_data();
    void testLineLength();
    void unitFollowsTheLocale_data();
    void unitFollowsTheLocale();
    void inchesAreMeasuredInInches_data();
    void inchesAreMeasuredInInches();
    void measuredLengthGivesTheRatio_data();
    void measuredLengthGivesTheRatio();
    void shortPageGetsAShorterLine();
    void instructionRulesFitTheirLine();
    void typedRatioOutOfRangeIsRefused_data();
    void typedRatioOutOfRangeIsRefused();
    void renameIsKeptOnlyAfterOk_data();
    void renameIsKeptOnlyAfterOk();
    void cancelAsksNothingAndChangesNothing();
    void closeBoxAsksOnlyAfterAChange();
    void choosingAnotherCalibrationSetsTheScaleRatio();
    void printerSetupShowsTheNewPrinter();
    void okChangesNothing_data();
    void okChangesNothing();

private:
    PrinterCalibrationHooks hooks();
    NumericField *ratioField(PrnCalForm &form);
    void chooseUnit(PrnCalForm &form, TestLineUnit unit);
    QPushButton *button(PrnCalForm &form, const char *name);

    // A fresh folder per test, so page1.pdf always belongs to the current test.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedDialogs> scripted;
    // Reset in init, so the short page of shortPageGetsAShorterLine does not reach later tests.
    PaperSpec paper;
    QString printerName = QStringLiteral("Test Printer");
    int printerChanges = 0;
    int pagesPrinted = 0;
};

void TestPrinterCalibration::init()
{
    AppSettings = ApplicationSettings();
    // Two calibrations with different ratios, slot 0 in force: a form that shows 1.0123 has
    // switched to slot 1.
    AppSettings.PrinterCalRatios[0] = 0.98f;
    AppSettings.PrinterCalRatios[1] = 1.0123f;
    AppSettings.PrinterScaleRatio = 0.98f;
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    scripted = std::make_unique<ScriptedDialogs>();
    // Each test starts on default paper, the first printer name and no counted changes or pages.
    paper = PaperSpec();
    printerName = QStringLiteral("Test Printer");
    printerChanges = 0;
    pagesPrinted = 0;
}

void TestPrinterCalibration::cleanup()
{
    scripted.reset();
    dir.reset();
    AppSettings = ApplicationSettings();
}

PrinterCalibrationHooks TestPrinterCalibration::hooks()
{
    PrinterCalibrationHooks h;
    // Read on each call, so after changePrinter the form's label shows the new name.
    h.printerName = [this] { return printerName; };
    h.changePrinter = [this] {
        ++printerChanges;
        printerName = QStringLiteral("Other Printer");
    };
    h.printTestPage = [this](QWidget *, TestLineUnit unit) -> std::optional<TestPageOutcome> {
        // The counter is raised before use, so the first page is page1.pdf, as
        // measuredLengthGivesTheRatio checks.
        PdfFileTarget target(dir->filePath(QStringLiteral("page%1.pdf").arg(++pagesPrinted)), paper);
        return PrintCalibrationTestPage(target, QStringLiteral("Arial"), unit);
    };
    return h;
}

void TestPrinterCalibration::chooseUnit(PrnCalForm &form, TestLineUnit unit)
{
    // Chooses by item data, not by position, so the list's order does not matter.
    auto *box = form.findChild<QComboBox *>(QStringLiteral("PrnCalUnit"));
    QVERIFY(box);
    box->setCurrentIndex(box->findData(int(unit)));
    QCOMPARE(form.measuringUnit(), unit);
}

NumericField *TestPrinterCalibration::ratioField(PrnCalForm &form)
{
    return form.findChild<NumericField *>(QStringLiteral("PrnCfgValTxt"));
}

QPushButton *TestPrinterCalibration::button(PrnCalForm &form, const char *name)
{
    return form.findChild<QPushButton *>(QLatin1String(name));
}

void TestPrinterCalibration::testLineLength_data()
{
    // The rows fit a line of whole units in the printable height less 24 mm, at most 25 cm: 274 mm
    // gives 25 cm and 273.9 mm gives 24; 203 mm leaves 179 mm, 17 cm; 49.4 mm leaves 25.4 mm, one
    // inch; A4's 284.3 mm would hold 26 cm but gets 25.
    QTest::addColumn<double>("printableHeight");
    QTest::addColumn<TestLineUnit>("unit");
    QTest::addColumn<int>("length");
    const auto cm = TestLineUnit::Centimetres;
    const auto in = TestLineUnit::Inches;
    QTest::newRow("A4") << 284.3 << cm << 25;
    QTest::newRow("exactly 25 cm working height") << 274.0 << cm << 25;
    QTest::newRow("just under 25 cm") << 273.9 << cm << 24;
    QTest::newRow("203 mm") << 203.0 << cm << 17;
    QTest::newRow("one centimetre") << 34.0 << cm << 1;
    QTest::newRow("no room") << 33.0 << cm << 0;
    QTest::newRow("negative") << -5.0 << cm << 0;
    QTest::newRow("A4 in inches") << 284.3 << in << 10;
    QTest::newRow("exactly 10 in working height") << 278.0 << in << 10;
    QTest::newRow("Letter in inches") << 266.7 << in << 9;
    QTest::newRow("one inch") << 49.4 << in << 1;
    QTest::newRow("under an inch") << 49.3 << in << 0;
}

void TestPrinterCalibration::testLineLength()
{
    QFETCH(double, printableHeight);
    QFETCH(TestLineUnit, unit);
    QFETCH(int, length);
    QCOMPARE(TestLineLength(printableHeight, unit), length);
}

void TestPrinterCalibration::unitFollowsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<TestLineUnit>("unit");
    QTest::newRow("en_US") << "en_US" << TestLineUnit::Inches;
    QTest::newRow("de_DE") << "de_DE" << TestLineUnit::Centimetres;
    QTest::newRow("fr_FR") << "fr_FR" << TestLineUnit::Centimetres;
}

void TestPrinterCalibration::unitFollowsTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(TestLineUnit, unit);
    // The pinned locale is kept and restored right after construction, so only the form's
    // construction sees the row's locale and the later check shows the unit was fixed then.
    const QLocale pinned;
    QLocale::setDefault(QLocale(locale));
    PrnCalForm form(hooks());
    QLocale::setDefault(pinned);
    QCOMPARE(form.measuringUnit(), unit);
}

// Measured in inches, the line is whole inches, the question names them and
// the ratio comes from inches; a length typed with its unit is converted.
void TestPrinterCalibration::inchesAreMeasuredInInches_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    // Ratio is nominal over measured, to four decimals: 10 / 9.8 = 1.0204 and 10 / 10.2 = 0.9804;
    // 24.892 cm is 9.8 in, so it gives the same 1.0204.
    QTest::newRow("10 in") << QStringLiteral("10") << Dec("1.0000");
    QTest::newRow("9.8 in") << Dec("9.8") << Dec("1.0204");
    QTest::newRow("with its unit") << Dec("9.8 in") << Dec("1.0204");
    QTest::newRow("typed in centimetres") << Dec("24.892 cm") << Dec("1.0204");
    QTest::newRow("inch sign") << Dec("10.2\"") << Dec("0.9804");
}

void TestPrinterCalibration::inchesAreMeasuredInInches()
{
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    PrnCalForm form(hooks());
    form.show();
    chooseUnit(form, TestLineUnit::Inches);
    scripted->inputAnswers << answer;
    button(form, "CmdTestPrinter")->click();

    QCOMPARE(scripted->messages(), QStringList());
    QCOMPARE(scripted->asked.size(), 1);
    QVERIFY2(scripted->asked[0].text.startsWith(QStringLiteral(
                 "A test line with a nominal length of 10 inches has just been printed.  Please measure "
                 "the actual length of the printed line (in inches)")),
             qPrintable(scripted->asked[0].text));
    QCOMPARE(ratioField(form)->text(), shown);
}

void TestPrinterCalibration::measuredLengthGivesTheRatio_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("refusal");  // the message that says why, if any
    // With the 25 cm line, 25 / 24.5 = 1.0204 and 25 / 26 = 0.9615; a refused answer leaves slot
    // 0's 0.9800 showing.
    QTest::newRow("24.5 cm") << Dec("24.5") << Dec("1.0204") << "";
    QTest::newRow("25 cm") << QStringLiteral("25") << Dec("1.0000") << "";
    QTest::newRow("26 cm") << QStringLiteral("26") << Dec("0.9615") << "";
    // Refused, with the reason: the ratio stays.
    const QString noLength = QStringLiteral("\"%1\" is no length: please enter the measured length of the "
                                            "line in centimeters, a number greater than 0.");
    QTest::newRow("zero") << QStringLiteral("0") << Dec("0.9800") << noLength.arg("0");
    const QString pleaseEnter = QStringLiteral("  Please enter the measured length of the line in centimeters, "
                                               "a number greater than 0.");
    QTest::newRow("not a number") << QStringLiteral("abc") << Dec("0.9800")
                                  << "\"abc\" is not a number." + pleaseEnter;
    // "." is taken in every locale, as the answer suggested shows it, but not
    // where it reads two ways.
    QTest::newRow("full stop") << QStringLiteral("24.5") << Dec("1.0204") << "";
    // Written with the separator the locale does not use for decimals, so the text reads both as
    // 24500 and as 24.5; mid(2, 1) is that separator.
    const QString twoWays = CommaLocale() ? QStringLiteral("24.500") : QStringLiteral("24,500");
    QTest::newRow("reads two ways") << twoWays << Dec("0.9800")
        << QStringLiteral("\"%1\" is ambiguous: it reads as 24500 with \"%2\" between groups of digits, or as "
                          "%3 with \"%2\" as the decimal point. Type \"24500\" or \"%3\".")
                   .arg(twoWays, twoWays.mid(2, 1), Dec("24.5"))
               + pleaseEnter;
    // 25 / 60 = 0.4167 and 25 / 16 = 1.5625, both outside 0.5 to 1.5.
    QTest::newRow("far too long") << QStringLiteral("60") << Dec("0.9800")
        << "A line of 25 centimeters measured as 60 gives a scale ratio of " + Dec("0.4167")
               + ", outside 0.5 to 1.5.  Please measure the line again.";
    QTest::newRow("far too short") << QStringLiteral("16") << Dec("0.9800")
        << "A line of 25 centimeters measured as 16 gives a scale ratio of " + Dec("1.5625")
               + ", outside 0.5 to 1.5.  Please measure the line again.";
}

void TestPrinterCalibration::measuredLengthGivesTheRatio()
{
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);
    PrnCalForm form(hooks());
    form.show();
    chooseUnit(form, TestLineUnit::Centimetres);
    QCOMPARE(ratioField(form)->text(), Dec("0.9800"));
    scripted->inputAnswers << answer;
    button(form, "CmdTestPrinter")->click();

    QCOMPARE(pagesPrinted, 1);
    QVERIFY(QFileInfo(dir->filePath(QStringLiteral("page1.pdf"))).size() > 0);
    QCOMPARE(scripted->messages(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    // A refusal adds its message box to the asked list behind the input box, giving two entries.
    QCOMPARE(scripted->asked.size(), refusal.isEmpty() ? 1 : 2);
    QCOMPARE(scripted->asked[0].kind, QStringLiteral("input"));
    QCOMPARE(scripted->asked[0].title, QStringLiteral("Printer Calibration"));
    QVERIFY(scripted->asked[0].text.startsWith(
        QStringLiteral("A test line with a nominal length of 25 centimeters has just been printed.")));
    QCOMPARE(ratioField(form)->text(), shown);
    // The form's edited value for slot 0 matches the text shown, not only the field.
    QCOMPARE(form.editRatio(0), ParseNumber(shown));
    // Only OK hands the ratio back.
    QCOMPARE(AppSettings.PrinterCalRatios[0], 0.98f);
}

// The rules between the steps of the instructions each stay on one line of
// the box, in whatever font and size the desktop gives.
void TestPrinterCalibration::instructionRulesFitTheirLine()
{
    PrnCalForm form(hooks());
    form.show();
    // Waits until the window is exposed, so the blocks are laid out at the box's real width before
    // lines are counted.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *box = form.findChild<QPlainTextEdit *>(QStringLiteral("Text1_1"));
    QVERIFY(box);
    int rules = 0;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith(QLatin1String("---")) && !block.text().startsWith(QLatin1String("===")))
            continue;
        ++rules;
        // A rule that wraps would lay out as two or more lines.
        QCOMPARE(block.layout()->lineCount(), 1);
    }
    QCOMPARE(rules, 4);
}

void TestPrinterCalibration::shortPageGetsAShorterLine()
{
    // 203 mm with no margin, the "203 mm" row of testLineLength_data: 17 cm.
    paper.sizeMm = QSizeF(210, 203);
    paper.marginMm = 0;
    PrnCalForm form(hooks());
    form.show();
    chooseUnit(form, TestLineUnit::Centimetres);
    // An empty answer cancels the input box, so no ratio is computed and 0.9800 stays.
    scripted->inputAnswers << std::optional<QString>();  // cancelled
    button(form, "CmdTestPrinter")->click();
    QCOMPARE(scripted->asked.size(), 1);
    QVERIFY(scripted->asked[0].text.contains(QStringLiteral("nominal length of 17 centimeters")));
    QCOMPARE(ratioField(form)->text(), Dec("0.9800"));
}

void TestPrinterCalibration::typedRatioOutOfRangeIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("2") << QStringLiteral("2") << Dec("0.9800");
    // Both bounds are refused; only values strictly between them are taken.
    QTest::newRow("0.5 is outside") << Dec("0.5") << Dec("0.9800");
    QTest::newRow("1.5 is outside") << Dec("1.5") << Dec("0.9800");
    QTest::newRow("in range, every digit kept") << Dec("1.23456") << Dec("1.23456");
    QTest::newRow("in range, padded") << Dec("1.1") << Dec("1.1000");
}

void TestPrinterCalibration::typedRatioOutOfRangeIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    PrnCalForm form(hooks());
    form.show();
    NumericField *field = ratioField(form);
    QPushButton *save = button(form, "CmdSavePrnCfg");
    QVERIFY(!save->isEnabled());
    field->selectAll();
    QTest::keyClicks(field, typed);
    // Save is enabled while an edit is pending and disabled again once Return commits or refuses
    // it.
    QVERIFY(save->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), shown);
    QVERIFY(!save->isEnabled());
    QCOMPARE(form.editRatio(0), ParseNumber(shown));
    // Every refused row shows the previous 0.9800, so that text marks a refusal.
    const bool refused = shown == Dec("0.9800");
    QCOMPARE(scripted->messages(),
             refused ? QStringList{"The scale ratio must be a number between 0.5 and 1.5."} : QStringList());
}

void TestPrinterCalibration::renameIsKeptOnlyAfterOk_data()
{
    QTest::addColumn<QString>("closer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("OK") << QStringLiteral("CmdOK") << true;
    QTest::newRow("Cancel") << QStringLiteral("CmdCancel") << false;
}

void TestPrinterCalibration::renameIsKeptOnlyAfterOk()
{
    QFETCH(QString, closer);
    QFETCH(bool, kept);
    const QString before = AppSettings.PrinterCalNames.at(0);
    PrnCalForm form(hooks());
    form.show();
    auto *names = form.findChild<QComboBox *>(QStringLiteral("PrnCfgList"));
    names->lineEdit()->selectAll();
    QTest::keyClicks(names->lineEdit(), QStringLiteral("Glossy paper"));
    QVERIFY(button(form, "CmdSavePrnCfg")->isEnabled());
    // Return commits the name into item 0 without adding an item, and the settings stay as they
    // were until the dialog closes.
    QTest::keyClick(names->lineEdit(), Qt::Key_Return);
    QVERIFY(!button(form, "CmdSavePrnCfg")->isEnabled());
    QCOMPARE(names->itemText(0), QStringLiteral("Glossy paper"));
    QCOMPARE(names->count(), PrinterCalCount);
    QCOMPARE(AppSettings.PrinterCalNames.at(0), before);

    form.findChild<QPushButton *>(closer)->click();
    QVERIFY(form.isHidden());
    QCOMPARE(AppSettings.PrinterCalNames.at(0), kept ? QStringLiteral("Glossy paper") : before);
    QVERIFY(scripted->asked.isEmpty());
}

void TestPrinterCalibration::cancelAsksNothingAndChangesNothing()
{
    const ApplicationSettings before = AppSettings;
    PrnCalForm form(hooks());
    form.show();
    auto *names = form.findChild<QComboBox *>(QStringLiteral("PrnCfgList"));
    names->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is sent by hand as a user's choice
    // would send it.
    emit names->activated(1);
    NumericField *field = ratioField(form);
    field->selectAll();
    QTest::keyClicks(field, Dec("1.1"));
    QTest::keyClick(field, Qt::Key_Return);
    button(form, "CmdCancel")->click();
    QVERIFY(scripted->asked.isEmpty());
    QCOMPARE(AppSettings.PrinterChoice, before.PrinterChoice);
    QVERIFY(AppSettings.PrinterCalRatios == before.PrinterCalRatios);
    QCOMPARE(AppSettings.PrinterCalNames, before.PrinterCalNames);
    QCOMPARE(AppSettings.PrinterScaleRatio, before.PrinterScaleRatio);

    // The next showing starts again from the settings.
    form.show();
    // Choice and ratio come back from AppSettings, not from the cancelled edits.
    QCOMPARE(form.editChoice(), 0);
    QCOMPARE(field->text(), Dec("0.9800"));
}

void TestPrinterCalibration::closeBoxAsksOnlyAfterAChange()
{
    {
        PrnCalForm form(hooks());
        form.show();
        // An untouched form closes at once, without asking.
        QVERIFY(form.userCloseRequested());
        QVERIFY(scripted->asked.isEmpty());
    }
    PrnCalForm form(hooks());
    form.show();
    NumericField *field = ratioField(form);
    field->selectAll();
    QTest::keyClicks(field, Dec("1.1"));
    // The first close gets No and stays open; the second gets Yes and closes.
    scripted->messageAnswers << UserDialogs::Answer::No << UserDialogs::Answer::Yes;
    // The typed ratio is committed by the close itself.
    QVERIFY(!form.userCloseRequested());
    QCOMPARE(scripted->asked.size(), 1);
    QCOMPARE(scripted->asked[0].text, QStringLiteral("Do you want to discard your changes?"));
    QCOMPARE(scripted->asked[0].buttons, UserDialogs::Buttons::YesNo);
    QVERIFY(form.userCloseRequested());
    // Discarding leaves the stored ratio as it was.
    QCOMPARE(AppSettings.PrinterCalRatios[0], 0.98f);
}

void TestPrinterCalibration::choosingAnotherCalibrationSetsTheScaleRatio()
{
    PrnCalForm form(hooks());
    form.show();
    auto *names = form.findChild<QComboBox *>(QStringLiteral("PrnCfgList"));
    names->setCurrentIndex(1);
    emit names->activated(1);
    QCOMPARE(ratioField(form)->text(), Dec("1.0123"));
    button(form, "CmdOK")->click();
    // OK stores the choice and copies its ratio into the ratio in force.
    QCOMPARE(AppSettings.PrinterChoice, qint16(1));
    QCOMPARE(AppSettings.PrinterScaleRatio, 1.0123f);
}

void TestPrinterCalibration::printerSetupShowsTheNewPrinter()
{
    PrnCalForm form(hooks());
    form.show();
    auto *label = form.findChild<QLabel *>(QStringLiteral("PrnLabel"));
    QCOMPARE(label->text(), QStringLiteral("Test Printer"));
    // The form calls changePrinter and then reads printerName again for the label.
    button(form, "CmdPrnSetup")->click();
    QCOMPARE(printerChanges, 1);
    QCOMPARE(label->text(), QStringLiteral("Other Printer"));
}

void TestPrinterCalibration::okChangesNothing_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<float>("ratio");
    QTest::addColumn<QString>("shown");  // with "." for the separator
    for (const char *locale : {"C", "de_DE"}) {
        // Shown texts keep the digits the float needs, padded to four decimals, and are turned
        // into the row's separator only after its locale is set.
        QTest::addRow("%s 0.98", locale) << QString::fromLatin1(locale) << 0.98f << "0.9800";
        QTest::addRow("%s 1.0123", locale) << QString::fromLatin1(locale) << 1.0123f << "1.0123";
        QTest::addRow("%s 0.9876543", locale) << QString::fromLatin1(locale) << 0.9876543f << "0.9876543";
        QTest::addRow("%s 0.96153843", locale) << QString::fromLatin1(locale) << 0.96153843f << "0.96153843";
    }
}

// The stored ratio shows in full; through the field and OK it stays, to the last bit.
void TestPrinterCalibration::okChangesNothing()
{
    QFETCH(QString, locale);
    QFETCH(float, ratio);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    InitUnitTables();
    // Dec uses the separator set by InitUnitTables, so the expected text follows the row's locale.
    const QString expected = Dec(shown.toLatin1().constData());
    AppSettings.PrinterCalRatios[0] = ratio;
    AppSettings.PrinterScaleRatio = ratio;

    PrnCalForm form(hooks());
    form.show();
    NumericField *field = ratioField(form);
    const QString text = field->text();
    field->setFocus();
    // Committing the unchanged text must mark no change, or the close would ask.
    field->commit();
    QVERIFY(form.userCloseRequested());  // nothing to discard
    button(form, "CmdOK")->click();
    // Restored before the checks, so a failing QCOMPARE returns with the pinned locale back in
    // place.
    PinTestLocale();

    QCOMPARE(text, expected);
    // Compares bit patterns, since a float QCOMPARE is fuzzy and would pass a ratio that came back
    // from text as a neighbouring float.
    QCOMPARE(std::bit_cast<quint32>(AppSettings.PrinterCalRatios[0]), std::bit_cast<quint32>(ratio));
    QCOMPARE(std::bit_cast<quint32>(AppSettings.PrinterScaleRatio), std::bit_cast<quint32>(ratio));
    QVERIFY(scripted->asked.isEmpty());
}

// Runs the private slots in declaration order, each test wrapped by init and cleanup for every
// data row.
QTEST_MAIN(TestPrinterCalibration)
#include "tst_printercalibration.moc"
