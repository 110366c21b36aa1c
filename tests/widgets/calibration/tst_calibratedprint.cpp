// What the calibration does on paper: the test line is printed at its nominal
// length, and a calibration chosen in the dialog scales the next printed gage.
// Both are printed through the program's own printer (as a PDF file) and
// measured on the page rendered at 1200 dpi.

#include "core/appsettings.h"
#include "core/gagfile.h"
#include "widgets/calibration/paperchoice.h"
#include "widgets/calibration/printercalibration.h"
#include "widgets/calibration/printersetup.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/shell/mainwindow.h"

#include "support/pdfmeasure.h"
#include "support/scripteddialogs.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPageLayout>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int Dpi = 1200;
constexpr double DotsPerMm = Dpi / 25.4;
constexpr float TickStep = 0.005f;  // metres of head between ticks
constexpr int TickCount = 30;

// Runs answer on the printer calibration dialog as soon as it shows modally,
// while trigger (which opens it) waits. A dialog that never appears is
// closed after a few seconds so that the test fails instead of hanging.
template <typename Form>
bool AnswerModalDialog(const std::function<void()> &trigger, const std::function<void(Form &)> &answer)
{
    bool answered = false;
    int polls = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *form = qobject_cast<Form *>(QApplication::activeModalWidget())) {
            poll.stop();
            answered = true;
            answer(*form);
        } else if (++polls > 500) {
            poll.stop();
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    poll.start();
    trigger();
    return answered;
}

template <typename T>
T *Child(const QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

} // namespace

class TestCalibratedPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void testLineIsPrintedAtItsNominalLength_data();
    void testLineIsPrintedAtItsNominalLength();
    void chosenCalibrationScalesTheNextGage();
    void paperChosenInSetupReachesThePdf_data();
    void paperChosenInSetupReachesThePdf();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QRectF printableMm() const;
    QImage render(const QString &pdf, double xMm, double widthMm, double rowMm = -1);
    GageWindow *openTestGage();
    QList<double> printAndMeasureTicks(GageWindow &gage, const QString &pdfName, double ratio);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_main;
};

void TestCalibratedPrint::initTestCase()
{
    PinTestLocale();
    if (!HasPoppler())
        QFAIL("pdftoppm and pdftotext (poppler-utils) are needed: run scripts/ensure-deps");
}

void TestCalibratedPrint::init()
{
    AppSettings = ApplicationSettings();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_main = std::make_unique<MainWindow>(path(QStringLiteral("DaduDizo.conf")));
    m_main->setLastDirectory(m_dir->path() + QLatin1Char('/'));
    m_main->loadSettings();
    m_main->show();
    m_main->setStartupComplete(true);

    // The program's printer writes PDF files; A4 with quarter-inch margins
    // has room for the full 25 cm test line.
    ProgramPrinter &printer = m_main->printer();
    printer.choose(ProgramPrinter::PdfFileName());
    printer.setPaper(PaperOfSettings(QStringLiteral("A4"), QStringLiteral("Portrait")));
}

void TestCalibratedPrint::cleanup()
{
    m_main.reset();
    m_dialogs.reset();
    m_dir.reset();
    AppSettings = ApplicationSettings();
}

// The printable area in millimetres from the top-left corner of the sheet.
QRectF TestCalibratedPrint::printableMm() const
{
    return m_main->printer().pageLayout().paintRect(QPageLayout::Millimeter);
}

QImage TestCalibratedPrint::render(const QString &pdf, double xMm, double widthMm, double rowMm)
{
    return RenderPdfStrip(pdf, 1, Dpi, path(QStringLiteral("render")), xMm, widthMm, rowMm);
}

void TestCalibratedPrint::testLineIsPrintedAtItsNominalLength_data()
{
    QTest::addColumn<float>("ratioInForce");
    QTest::addColumn<int>("unit");  // the unit's index in the dialog's list
    QTest::addColumn<QString>("nominal");
    QTest::addColumn<double>("lengthMm");
    QTest::newRow("ratio 1") << 1.0f << 0 << "25 centimeters" << 250.0;
    // The test line measures the printer itself: the calibration in force
    // must not stretch it, or each new measurement would chase the last.
    QTest::newRow("ratio 1.02 in force") << 1.02f << 0 << "25 centimeters" << 250.0;
    QTest::newRow("in inches") << 1.02f << 1 << "10 inches" << 254.0;
}

// Printed from the Options menu's dialog: a 2 mm bar 250 mm long, its foot
// 12 mm above the bottom of the printable area and its middle 19 mm from the
// right side; 254 mm when measured in inches.
void TestCalibratedPrint::testLineIsPrintedAtItsNominalLength()
{
    QFETCH(float, ratioInForce);
    QFETCH(int, unit);
    QFETCH(QString, nominal);
    QFETCH(double, lengthMm);
    AppSettings.PrinterCalRatios[0] = ratioInForce;
    AppSettings.PrinterScaleRatio = ratioInForce;
    const QString pdf = path(QStringLiteral("testline.pdf"));
    m_dialogs->fileAnswers << pdf;
    m_dialogs->inputAnswers << nominal.section(QLatin1Char(' '), 0, 0);

    QAction *menuEntry = Child<QAction>(*m_main, "mnuCalibratePrinter");
    const bool answered = AnswerModalDialog<PrnCalForm>([&] { menuEntry->trigger(); }, [unit](PrnCalForm &form) {
        Child<QComboBox>(form, "PrnCalUnit")->setCurrentIndex(unit);
        Child<QPushButton>(form, "CmdTestPrinter")->click();
        Child<QPushButton>(form, "CmdCancel")->click();
    });
    QVERIFY(answered);
    QCOMPARE(m_dialogs->asked.size(), 2);
    QCOMPARE(m_dialogs->asked[0].kind, QStringLiteral("save"));
    QCOMPARE(m_dialogs->asked[1].kind, QStringLiteral("input"));
    QVERIFY(m_dialogs->asked[1].text.contains(QStringLiteral("nominal length of ") + nominal));

    const QRectF printable = printableMm();
    // Across the middle of the page the bar is the rightmost dark stretch.
    const QList<Stripe> across = StripesAcross(render(pdf, 0, 0, printable.center().y()), DotsPerMm);
    QVERIFY(!across.isEmpty());
    const Stripe bar = across.last();
    QVERIFY2(std::fabs(bar.thicknessMm - 2) <= 0.05, qPrintable(QString::number(bar.thicknessMm)));
    QVERIFY2(std::fabs(bar.centreMm - (printable.right() - 19)) <= 0.1, qPrintable(QString::number(bar.centreMm)));

    const QList<Stripe> down = StripesDown(render(pdf, bar.centreMm - 0.1, 0.2), DotsPerMm);
    QCOMPARE(down.size(), 1);
    QVERIFY2(std::fabs(down[0].thicknessMm - lengthMm) <= 0.05,
             qPrintable(QStringLiteral("the test line is %1 mm long").arg(down[0].thicknessMm)));
    const double foot = down[0].centreMm + down[0].thicknessMm / 2;
    QVERIFY2(std::fabs(foot - (printable.bottom() - 12)) <= 0.1, qPrintable(QString::number(foot)));
}

// A gage in centimetres and litres per second with a tick every 5 mm of head,
// saved and opened in the main window on its plot tab.
GageWindow *TestCalibratedPrint::openTestGage()
{
    GageDesign gage = NewGageDesign(1);
    gage.Filename = path(QStringLiteral("g.gag"));
    gage.Hunits = QStringLiteral("cm");
    gage.LF = 100;
    gage.Qunits = QStringLiteral("L/s");
    gage.TextSize = 0.5f;
    // Labels from the 5th tick up: each has room beside its tick, clear of
    // the baseline, so that printing asks nothing.
    gage.LabeledTickInterval = 10;
    gage.FirstLabelOffset = 4;
    for (int i = 1; i <= TickCount; ++i)
        gage.rating.append({float(i) * TickStep, float(i) * 10});
    if (const Status saved = SaveGAGFile(gage); !saved)
        qFatal("cannot save the test gage: %s", qPrintable(saved.message));
    if (!m_main->openGageFile(gage.Filename))
        return nullptr;
    GageWindow *window = m_main->activeGageWindow();
    if (window)
        Child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
    return window;
}

// Prints the gage with the window's Print button and gives its ticks' heights
// above the bottom edge of the baseline, in mm, from the lowest, for a gage
// expected at about ratio.
QList<double> TestCalibratedPrint::printAndMeasureTicks(GageWindow &gage, const QString &pdfName, double ratio)
{
    const QString pdf = path(pdfName);
    m_dialogs->fileAnswers << pdf;
    Child<QPushButton>(gage, "CmdPrint")->click();

    // A column left of the rule and inside the shortest tick (which scales
    // with the calibration), crossing the baseline too.
    const QRectF printable = printableMm();
    const double spine = printable.right() - 8 - 10;
    const double column = spine - 0.3 * 1000 * TickStep - 1.0;
    QList<Stripe> stripes = StripesDown(render(pdf, column, 0.2), DotsPerMm);
    std::reverse(stripes.begin(), stripes.end());
    if (stripes.isEmpty() || std::fabs(stripes.first().thicknessMm - 2) > 0.05) {
        qWarning("%s: no 2 mm baseline at the bottom of the column", qPrintable(pdfName));
        return {};
    }
    // Above the ticks stand the unit label and the notes, the label's foot a
    // few millimetres over the top tick; a window just over the gage's
    // expected length leaves them out.
    const double baselineBottom = stripes.first().centreMm + stripes.first().thicknessMm / 2;
    const double highest = ratio * 1000 * TickCount * TickStep + 1;
    QList<double> heights;
    for (qsizetype i = 1; i < stripes.size(); ++i) {
        const double height = baselineBottom - stripes[i].centreMm;
        if (height <= highest)
            heights << height;
    }
    return heights;
}

// Choosing a calibration of 1.02 in the dialog (from the gage window's
// button) makes the next print of the same gage 2 % longer between ticks.
void TestCalibratedPrint::chosenCalibrationScalesTheNextGage()
{
    AppSettings.PrinterCalNames[0] = QStringLiteral("Plain paper");
    AppSettings.PrinterCalRatios[0] = 1;
    AppSettings.PrinterCalNames[1] = QStringLiteral("Drafting film");
    AppSettings.PrinterCalRatios[1] = 1.02f;
    AppSettings.PrinterChoice = 0;
    AppSettings.PrinterScaleRatio = 1;

    GageWindow *gage = openTestGage();
    QVERIFY(gage);
    const QList<double> plain = printAndMeasureTicks(*gage, QStringLiteral("plain.pdf"), 1);
    QCOMPARE(plain.size(), TickCount);

    QPushButton *calibrate = Child<QPushButton>(*gage, "CmdCalibratePrinter");
    QVERIFY(calibrate->isEnabled());
    const bool answered = AnswerModalDialog<PrnCalForm>([&] { calibrate->click(); }, [](PrnCalForm &form) {
        auto *names = Child<QComboBox>(form, "PrnCfgList");
        names->setCurrentIndex(1);
        emit names->activated(1);
        Child<QPushButton>(form, "CmdOK")->click();
    });
    QVERIFY(answered);
    QCOMPARE(AppSettings.PrinterScaleRatio, 1.02f);

    const QList<double> film = printAndMeasureTicks(*gage, QStringLiteral("film.pdf"), 1.02);
    QCOMPARE(film.size(), TickCount);
    for (int i = 0; i < TickCount; ++i) {
        const double head = 1000.0 * double(float(i + 1) * TickStep);
        QVERIFY2(std::fabs(plain[i] - head) <= 0.05,
                 qPrintable(QStringLiteral("plain tick %1 at %2 mm, expected %3").arg(i + 1).arg(plain[i]).arg(head)));
        QVERIFY2(std::fabs(film[i] - 1.02 * head) <= 0.05,
                 qPrintable(QStringLiteral("film tick %1 at %2 mm, expected %3").arg(i + 1).arg(film[i]).arg(1.02 * head)));
    }
    // From the first tick to the last: 145 mm on plain paper, 2 % more on film.
    const double plainSpan = plain.last() - plain.first();
    const double filmSpan = film.last() - film.first();
    QVERIFY2(std::fabs(filmSpan / plainSpan - 1.02) <= 0.001,
             qPrintable(QStringLiteral("spans %1 and %2 mm").arg(plainSpan).arg(filmSpan)));
}

void TestCalibratedPrint::paperChosenInSetupReachesThePdf_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QSizeF>("points");  // the PDF page as it lies
    QTest::newRow("Letter") << int(QPageSize::Letter) << false << QSizeF(612, 792);
    QTest::newRow("Legal") << int(QPageSize::Legal) << false << QSizeF(612, 1008);
    QTest::newRow("Letter, landscape") << int(QPageSize::Letter) << true << QSizeF(792, 612);
    QTest::newRow("A4") << int(QPageSize::A4) << false << QSizeF(595, 842);
}

// The paper chosen in Printer Setup (from the gage window's button) is the
// paper of the printed PDF, and the gage keeps its true scale on it.
void TestCalibratedPrint::paperChosenInSetupReachesThePdf()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QFETCH(QSizeF, points);

    GageWindow *gage = openTestGage();
    QVERIFY(gage);
    QPushButton *setup = Child<QPushButton>(*gage, "CmdPrintSetup");
    QVERIFY(setup->isEnabled());
    const bool answered = AnswerModalDialog<PrnSetupForm>([&] { setup->click(); }, [&](PrnSetupForm &form) {
        auto *list = Child<QComboBox>(form, "PaperSizeList");
        list->setCurrentIndex(list->findData(QPageSize::key(QPageSize::PageSizeId(paper))));
        Child<QRadioButton>(form, landscape ? "LandscapeOption" : "PortraitOption")->setChecked(true);
        Child<QPushButton>(form, "CmdOK")->click();
    });
    QVERIFY(answered);
    QCOMPARE(int(m_main->printer().pageLayout().pageSize().id()), paper);

    const QList<double> ticks = printAndMeasureTicks(*gage, QStringLiteral("paper.pdf"), 1);
    QCOMPARE(ticks.size(), TickCount);
    for (int i = 0; i < TickCount; ++i) {
        const double head = 1000.0 * double(float(i + 1) * TickStep);
        QVERIFY2(std::fabs(ticks[i] - head) <= 0.05,
                 qPrintable(QStringLiteral("tick %1 at %2 mm, expected %3").arg(i + 1).arg(ticks[i]).arg(head)));
    }

    QFile pdf(path(QStringLiteral("paper.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch box = mediaBox.match(QString::fromLatin1(pdf.readAll()));
    QVERIFY(box.hasMatch());
    QVERIFY2(std::fabs(box.captured(1).toDouble() - points.width()) < 1
                 && std::fabs(box.captured(2).toDouble() - points.height()) < 1,
             qPrintable(box.captured(0)));
}

QTEST_MAIN(TestCalibratedPrint)
#include "tst_calibratedprint.moc"
