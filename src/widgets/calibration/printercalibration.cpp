/*
 * A modal dialog that edits the named printer calibrations, each a name and a scale ratio, in
 * working copies (m_editNames, m_editRatios, m_editChoice). fill loads these from AppSettings, and
 * only accept writes them back. select, commitRatio and commitName keep the ratio field, the name
 * box and the working copy in step; a ratio outside 0.5 to 1.5 gives way to m_lastGoodRatio.
 * calibrate prints a test line through the hooks and turns the length the user measured into a
 * ratio. Closing by the close box with changes asks before discarding them.
 */
#include "widgets/calibration/printercalibration.h"

#include "core/numberformat.h"
#include "core/typednumber.h"
#include "widgets/parts/formscaling.h"
#include "widgets/parts/numericfield.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/printing/printrun.h"
#include "widgets/printing/programprinter.h"
#include "widgets/shell/mainwindow.h"

#include <QCloseEvent>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>

#include <cmath>

namespace {

const QString DialogTitle = QStringLiteral("Printer Calibration");

// A ratio is accepted only strictly inside this range.
bool RatioInRange(float v)
{
    // Example: 0.98 and 1.02 pass; 0.5, 1.5 and 0 do not.
    return v > 0.5f && v < 1.5f;
}

// Every digit of the ratio, and at least four after the point ("0.9800").
QString RatioText(float v)
{
    return FieldText(v, FieldNotation::Plain, 4);
}

QString NotesText()
{
    return QStringLiteral(
        "This form is used to calibrate your printer to produce accurately scaled gages.  "
        "Scaling of your printed output may vary with each different type of paper, paper "
        "orientation, etc., and may also change following printer maintenance, such as "
        "replacing toner cartridges.  20 different printer configurations can be saved.  For "
        "output to an electronic file (e.g., PDF or TIFF file), no calibration is needed; the "
        "scale ratio should be 1.000.");
}

// The rules between the steps are as long as fits a line of the box, so that
// none of them breaks onto a second line.
QString InstructionsText(int hyphenCount = 82, int equalsCount = 45)
{
    // Lines end in CR LF. Each step starts with the »» mark, the steps are split by hyphen rules,
    // and a rule of equals signs comes before the last note. The default counts, 82 and 45, hold
    // until the event filter measures the box.
    const QString crlf = QStringLiteral("\r\n");
    const QString hyphens = QString(hyphenCount, QLatin1Char('-')) + crlf;
    const QString equals = QString(equalsCount, QLatin1Char('=')) + crlf;
    const QString mark = QStringLiteral("\u00BB\u00BB ");
    return mark + QStringLiteral("Confirm that you have selected and properly configured the correct "
                                 "printer driver.") + crlf
        + hyphens
        + mark + QStringLiteral("Choose a named calibration that you wish to update or change from "
                                "the 'Name' list box.") + crlf
        + hyphens
        + mark + QStringLiteral("Edit the name of the calibration, if you wish.") + crlf
        + hyphens
        + mark + QStringLiteral(
              "Click the 'Calibrate This Printer' button.  A test line of a specified length "
              "will be printed.  Carefully measure the length of the test line and enter that "
              "length when prompted.  A new calibration ratio will be computed and automatically "
              "saved.  This is the ratio by which your wall gage printouts will be distorted to "
              "produce an accurately scaled gage.  If the printed test line is too short, the "
              "ratio will be greater than 1; if the test line is too long, the ratio will be "
              "less than 1.") + crlf
        + equals
        + QStringLiteral("If you wish to manually enter a calibration ratio, you may do so.  In "
                         "this case, be sure to manually save your changes using the 'Save "
                         "Printer Calibration' button before exiting this form.") + crlf;
}

// Makes a read-only text box under parent, with the given object name.
QPlainTextEdit *LockedText(const QString &text, const char *name, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setPlainText(text);
    return box;
}

// A length the user measured, in the line's unit: a number in the user's
// locale (or with a point), greater than 0, which may name its unit ("24.6
// cm", "9.7 in", 9.7"); one in the other unit is converted. A text that is
// no number, or one that reads two ways, puts the reason in refusal.
std::optional<double> MeasuredLength(const QString &typed, TestLineUnit lineUnit, QString &refusal)
{
    static const QList<std::pair<QString, TestLineUnit>> suffixes = {
        {QStringLiteral("centimeters"), TestLineUnit::Centimetres},
        {QStringLiteral("centimetres"), TestLineUnit::Centimetres},
        {QStringLiteral("cm"), TestLineUnit::Centimetres},
        {QStringLiteral("inches"), TestLineUnit::Inches},
        {QStringLiteral("inch"), TestLineUnit::Inches},
        {QStringLiteral("in"), TestLineUnit::Inches},
        {QStringLiteral("\""), TestLineUnit::Inches},
    };
    // The first suffix the trimmed text ends with, in any letter case, is cut off and sets the
    // unit: "9.7 in" reads as 9.7 inches and "24.6cm" as 24.6 centimetres.
    QString text = typed.trimmed();
    TestLineUnit unit = lineUnit;
    for (const auto &[suffix, named] : suffixes) {
        if (text.endsWith(suffix, Qt::CaseInsensitive)) {
            text.chop(suffix.size());
            text = text.trimmed();
            unit = named;
            break;
        }
    }
    // A text that ReadTypedNumber rejects brings its refusal back to the caller.
    const TypedNumber number = ReadTypedNumber(text, NumberConvention::currentOrPoint());
    if (!number.isNumber()) {
        refusal = number.refusal;
        return std::nullopt;
    }
    // Zero, a negative number or a NaN fails here with refusal left empty, and calibrate answers
    // that with its own message.
    if (!(number.decimal > 0))
        return std::nullopt;
    // Example: 9.7 in measured on a centimetre line gives 9.7 × 25.4 / 10 = 24.638.
    return number.decimal * TestLineUnitMm(unit) / TestLineUnitMm(lineUnit);
}

} // namespace

PrinterCalibrationHooks MainWindowPrinterHooks(MainWindow &main)
{
    PrinterCalibrationHooks hooks;
    // The hooks hold main by reference, so they must not be called after the main window is gone.
    hooks.printerName = [&main] { return main.printerCaption(); };
    hooks.changePrinter = [&main] { main.ChangePrinter(); };
    // The test page goes the way a gage goes: the same queue, paper and
    // printable area.
    hooks.printTestPage = [&main](QWidget *parent, TestLineUnit unit) -> std::optional<TestPageOutcome> {
        PrintRequest request;
        request.title = QStringLiteral("Printer calibration test page");
        request.what = QStringLiteral("the calibration test page");
        TestPageOutcome outcome;
        // RunPrint calls this painter with the target; the page's outcome is kept in outcome, so
        // its length and unit outlive the run.
        const PrintRunOutcome run = RunPrint(parent, main.printer(), request, [&](PrintTarget &target) {
            outcome = PrintCalibrationTestPage(target, AppSettings.GageNotesFont, unit);
            return PrintPainting{outcome.status, false};
        });
        // A cancelled run gives nothing, so calibrate asks for no measurement.
        if (run.painted.cancelled)
            return std::nullopt;
        if (run.job && !run.job->ok())
            return std::nullopt;  // its ending has been told
        // The run's painting status replaces the page's own; length and unit stay as the page set
        // them.
        outcome.status = run.painted.status;
        return outcome;
    };
    return hooks;
}

PrnCalForm::PrnCalForm(PrinterCalibrationHooks hooks, QWidget *parent)
    : QDialog(parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("PrnCalForm"));
    setWindowTitle(DialogTitle);
    // A title bar with only a system menu and a close box, and a fixed-size frame on Windows.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);

    auto *notesLabel = new QLabel(QStringLiteral("Notes Regarding Printer Calibration"), this);
    notesLabel->setObjectName(QStringLiteral("Label1_3"));
    QPlainTextEdit *notes = LockedText(NotesText(), "Text1_0", this);
    auto *instructionsLabel = new QLabel(QStringLiteral("Instructions"), this);
    instructionsLabel->setObjectName(QStringLiteral("Label1_2"));
    m_instructions = LockedText(InstructionsText(), "Text1_1", this);
    m_instructions->installEventFilter(this);

    auto *driverFrame = new QGroupBox(QStringLiteral("Current Printer Driver"), this);
    m_printerLabel = new QLabel(driverFrame);
    m_printerLabel->setObjectName(QStringLiteral("PrnLabel"));
    m_printerLabel->setFrameShape(QFrame::Box);
    m_printerLabel->setAlignment(Qt::AlignCenter);
    m_printerLabel->setMinimumHeight(TwipsToRect(0, 0, 0, 400).height());
    auto *setup = new QPushButton(QStringLiteral("Select && Configure &Printer Driver"), driverFrame);
    setup->setObjectName(QStringLiteral("CmdPrnSetup"));
    auto *driverLayout = new QVBoxLayout(driverFrame);
    driverLayout->addWidget(m_printerLabel);
    driverLayout->addWidget(setup, 0, Qt::AlignHCenter);

    auto *calFrame = new QGroupBox(QStringLiteral("Named Printer Calibrations"), this);
    auto *nameLabel = new QLabel(QStringLiteral("&Name (type new name to edit...)"), calFrame);
    nameLabel->setObjectName(QStringLiteral("Label1_0"));
    m_names = new QComboBox(calFrame);
    m_names->setObjectName(QStringLiteral("PrnCfgList"));
    m_names->setEditable(true);
    // Typing in the box never adds an entry: commitName renames the current entry to the typed
    // text instead.
    m_names->setInsertPolicy(QComboBox::NoInsert);
    nameLabel->setBuddy(m_names);
    auto *ratioLabel = new QLabel(QStringLiteral("Scale &Ratio"), calFrame);
    ratioLabel->setObjectName(QStringLiteral("Label1_1"));
    m_ratio = new NumericField(calFrame);
    m_ratio->setObjectName(QStringLiteral("PrnCfgValTxt"));
    m_ratio->setOnFocus(NumericField::OnFocus::SelectAll);
    m_ratio->setMaximumWidth(TwipsToRect(0, 0, 1800, 0).width());
    ratioLabel->setBuddy(m_ratio);
    auto *unitLabel = new QLabel(QStringLiteral("&Measure in"), calFrame);
    unitLabel->setObjectName(QStringLiteral("LabelUnit"));
    m_unit = new QComboBox(calFrame);
    m_unit->setObjectName(QStringLiteral("PrnCalUnit"));
    m_unit->addItem(TestLineUnitName(TestLineUnit::Centimetres), int(TestLineUnit::Centimetres));
    m_unit->addItem(TestLineUnitName(TestLineUnit::Inches), int(TestLineUnit::Inches));
    // Centimetres in a metric locale, inches otherwise; the indices follow the order in which the
    // items were added.
    m_unit->setCurrentIndex(QLocale().measurementSystem() == QLocale::MetricSystem ? 0 : 1);
    m_unit->setToolTip(QStringLiteral("The unit of the ruler you measure the printed test line with"));
    unitLabel->setBuddy(m_unit);
    auto *test = new QPushButton(QStringLiteral("&Calibrate This Printer"), calFrame);
    test->setObjectName(QStringLiteral("CmdTestPrinter"));
    m_save = new QPushButton(QStringLiteral("&Save Printer Calibration"), calFrame);
    m_save->setObjectName(QStringLiteral("CmdSavePrnCfg"));
    // Save becomes live once the user types in the ratio or name field, and is disabled again
    // after each commit.
    m_save->setEnabled(false);
    auto *calLayout = new QVBoxLayout(calFrame);
    calLayout->addWidget(nameLabel);
    calLayout->addWidget(m_names);
    calLayout->addSpacing(nameLabel->sizeHint().height() / 2);
    // The ratio beside the unit the test line is measured in.
    auto *ratioRow = new QGridLayout;
    ratioRow->addWidget(ratioLabel, 0, 0);
    ratioRow->addWidget(m_ratio, 1, 0);
    ratioRow->addWidget(unitLabel, 0, 1);
    ratioRow->addWidget(m_unit, 1, 1);
    calLayout->addLayout(ratioRow);
    calLayout->addStretch(1);
    calLayout->addWidget(test);
    calLayout->addWidget(m_save);

    auto *cancel = new QPushButton(QStringLiteral("Canc&el"), this);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("CmdOK"));
    // None of the buttons is pressed by Return as the dialog's default.
    for (QPushButton *b : {setup, test, m_save, cancel, ok})
        b->setAutoDefault(false);

    // The notes across the top; the instructions on the left, the printer
    // and its calibrations on the right; Cancel and OK at the foot. Each
    // caption stands in its own row above what it names, at any text size.
    auto *columns = new QGridLayout;
    columns->addWidget(instructionsLabel, 0, 0);
    columns->addWidget(m_instructions, 1, 0, 2, 1);
    columns->addWidget(driverFrame, 1, 1);
    columns->addWidget(calFrame, 2, 1);
    columns->setColumnStretch(0, 1);
    columns->setColumnStretch(1, 1);
    columns->setRowStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(notesLabel);
    layout->addWidget(notes);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    // The notes box is fixed at five text lines, plus its frame and 8 pixels.
    notes->setFixedHeight(5 * notes->fontMetrics().lineSpacing() + 2 * notes->frameWidth() + 8);

    m_names->lineEdit()->installEventFilter(this);
    // activated fires only when the user picks an entry, so setting the index in code does not
    // reselect.
    connect(m_names, qOverload<int>(&QComboBox::activated), this, [this](int i) { select(i); });
    // The committed value is not used: commitTypedRatio reads the field's text again.
    connect(m_ratio, &NumericField::committed, this, [this](float) { commitTypedRatio(); });
    connect(m_ratio, &NumericField::characterTyped, this, [this] { m_save->setEnabled(true); });
    connect(setup, &QPushButton::clicked, this, [this] {
        if (m_hooks.changePrinter)
            m_hooks.changePrinter();
        if (m_hooks.printerName)
            m_printerLabel->setText(m_hooks.printerName());
    });
    connect(test, &QPushButton::clicked, this, [this] { calibrate(); });
    // Save changes only the working copy; the settings are written by OK. commitName runs
    // commitRatio first.
    connect(m_save, &QPushButton::clicked, this, [this] {
        commitName();
        commitRatio();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The design size, enlarged by half the extra on a larger screen, or
    // more where the texts need it.
    const ScreenMetrics screen = ScreenMetricsFor(this);
    // Example: a screen 1.6 times the 9600 by 7200 design in both directions gives a scale of 1.3;
    // a screen no larger keeps a scale of 1.
    const double larger = qMin(screen.width / 9600, screen.height / 7200);
    const double scale = larger > 1 ? 1 + (larger - 1) / 2 : 1;
    resize(TwipsToRect(0, 0, 8388 * scale, 6636 * scale).size().expandedTo(minimumSizeHint()));
    CenterForm(this);

    // The first accepted ratio of the run is the stored one when it is
    // sensible; a stored ratio outside the range falls back to true scale.
    const int choice = qBound(0, int(AppSettings.PrinterChoice), PrinterCalCount - 1);
    const float stored = AppSettings.PrinterCalRatios.at(size_t(choice));
    m_lastGoodRatio = RatioInRange(stored) ? stored : 1.0f;
    fill();
}

// Reloads the working copies from the settings and discards any edits. A name missing from the
// settings' list comes in empty.
void PrnCalForm::fill()
{
    if (m_hooks.printerName)
        m_printerLabel->setText(m_hooks.printerName());
    m_names->clear();
    m_editNames.clear();
    for (int i = 0; i < PrinterCalCount; ++i) {
        m_editNames << AppSettings.PrinterCalNames.value(i);
        m_editRatios[size_t(i)] = AppSettings.PrinterCalRatios.at(size_t(i));
        m_names->addItem(m_editNames.last());
    }
    m_editChoice = qBound(0, int(AppSettings.PrinterChoice), PrinterCalCount - 1);
    m_names->setCurrentIndex(m_editChoice);
    // select commits the entry's ratio, which may replace an out-of-range stored ratio with
    // m_lastGoodRatio in the working copy; the field then shows that copy.
    select(m_editChoice);
    m_ratio->setText(RatioText(m_editRatios.at(size_t(m_editChoice))));
    m_save->setEnabled(false);
}

void PrnCalForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show by code, such as exec, reloads, so each opening starts from the settings; a show
    // by the window system keeps the edits.
    if (!event->spontaneous())
        fill();
}

void PrnCalForm::select(int index)
{
    // An index outside the entries, such as -1, changes nothing.
    if (index < 0 || index >= PrinterCalCount)
        return;
    m_editChoice = index;
    // The entry's own ratio is shown and committed, so an out-of-range ratio gives way to the last
    // good one.
    m_ratio->setText(RatioText(m_editRatios.at(size_t(index))));
    commitRatio();
}

void PrnCalForm::commitRatio()
{
    // Example: with 1.0200 last good, a field of "2" becomes 1.0200 again, while "0.98" becomes
    // 0.9800 and the new last good ratio.
    float v = ParseNumber(m_ratio->text());
    if (!RatioInRange(v))
        v = m_lastGoodRatio;
    m_lastGoodRatio = v;
    const QString text = RatioText(v);
    m_ratio->setText(text);
    // The working copy holds the parse of the four-place text, so it matches the field exactly.
    m_editRatios[size_t(m_editChoice)] = ParseNumber(text);
    m_save->setEnabled(false);
}

// A ratio the user typed: one the dialog cannot take is refused with the
// reason, unless it is the ratio already shown.
void PrnCalForm::commitTypedRatio()
{
    const float v = ParseNumber(m_ratio->text());
    // A field equal to the last good ratio passes even when holdsNumber is false, so committing
    // the ratio already shown is never refused.
    if ((!m_ratio->holdsNumber() || !RatioInRange(v)) && v != m_lastGoodRatio) {
        // refuse is given the reason and the last good ratio's text. Save is disabled because
        // nothing was committed.
        m_ratio->refuse(QStringLiteral("The scale ratio must be a number between 0.5 and 1.5."),
                        RatioText(m_lastGoodRatio));
        m_save->setEnabled(false);
        return;
    }
    commitRatio();
}

void PrnCalForm::commitName()
{
    // Reselecting the entry refills the ratio field from the working copy:
    // a ratio typed but not yet committed (Save by its access key, the close
    // box) must reach the working copy first or it would be lost.
    commitRatio();
    // The text as typed renames the current entry, both in the list and in the working names.
    const QString name = m_names->currentText();
    m_names->setItemText(m_editChoice, name);
    m_editNames[m_editChoice] = name;
    m_names->setCurrentIndex(m_editChoice);
    // select reshows and commits the entry's ratio from the working copy, which now holds any
    // ratio just typed.
    select(m_editChoice);
    m_save->setEnabled(false);
}

bool PrnCalForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_instructions
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::FontChange)) {
        // The width of a line: the box less its frame, its scroll bar (there
        // whenever the text is longer than the box) and the text's margins.
        const QFontMetricsF metrics(m_instructions->font());
        // Example: a box 600 pixels wide, with a 2-pixel frame, a 17-pixel scroll bar and 4-pixel
        // margins, leaves 600 − 4 − 17 − 8 = 571.
        const int room = m_instructions->width() - 2 * m_instructions->frameWidth()
                         - m_instructions->verticalScrollBar()->sizeHint().width()
                         - 2 * int(std::ceil(m_instructions->document()->documentMargin()));
        const auto fitting = [&](QChar c, int most) {
            // Two characters to spare, for the rounding of the layout.
            return qBound(8, int(room / qMax(1.0, metrics.horizontalAdvance(c))) - 2, most);
        };
        // Example: 571 pixels with a 7-pixel hyphen fits 81, less 2 gives 79; the result is always
        // kept between 8 and the given most.
        const int hyphens = fitting(QLatin1Char('-'), 82);
        // The text is set again only when the hyphen count changes, so a resize that leaves the
        // count alone keeps the box's text and scroll position.
        if (hyphens != m_ruleLength) {
            m_ruleLength = hyphens;
            m_instructions->setPlainText(InstructionsText(hyphens, fitting(QLatin1Char('='), 45)));
        }
    }
    if (watched == m_names->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Return or Enter commits the name and is consumed, so it reaches neither the combo
            // box nor the dialog.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commitName();
                return true;
            }
            // Any other key, even one that edits nothing, makes Save live.
            m_save->setEnabled(true);
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Focus moving to a popup, such as the combo's list, or to another window does not
            // commit; any other loss of focus does.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                commitName();
        }
    }
    return QDialog::eventFilter(watched, event);
}

TestLineUnit PrnCalForm::measuringUnit() const
{
    // The unit is kept as each item's data when the items are added.
    return TestLineUnit(m_unit->currentData().toInt());
}

void PrnCalForm::calibrate()
{
    // Without a test page hook the button does nothing.
    if (!m_hooks.printTestPage)
        return;
    const std::optional<TestPageOutcome> printed = m_hooks.printTestPage(this, measuringUnit());
    // Nothing back means the print was cancelled or its failure was already reported.
    if (!printed)
        return;
    if (!printed->status) {
        Dialogs().message(this, AppTitle, printed->status.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
        return;
    }
    const QString n = QString::number(printed->length);
    const QString unit = TestLineUnitName(printed->unit);
    // The box starts with the nominal length, so accepting it unchanged gives a ratio of 1.
    const std::optional<QString> answer = Dialogs().input(
        this, DialogTitle,
        QStringLiteral("A test line with a nominal length of %1 %2 has just been printed.  Please "
                       "measure the actual length of the printed line (in %2) and enter it into "
                       "the box below.")
            .arg(n, unit),
        n);
    // Cancel or an empty answer ends the calibration without a message.
    if (!answer || answer->isEmpty())
        return;
    QString refusal;
    const std::optional<double> measured = MeasuredLength(*answer, printed->unit, refusal);
    if (!measured) {
        // An empty refusal means the text read as a number, but not one above 0.
        const QString text =
            refusal.isEmpty()
                ? QStringLiteral("\"%1\" is no length: please enter the measured length of the line in %2, "
                                 "a number greater than 0.")
                      .arg(answer->trimmed(), unit)
                : refusal + QStringLiteral("  Please enter the measured length of the line in %1, a number "
                                           "greater than 0.")
                                .arg(unit);
        Dialogs().message(this, AppTitle, text,
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        return;
    }
    // A length measured with a ruler gives the ratio to about four places: it
    // is kept (and shown) to four.
    const float ratio = float(std::round(printed->length / *measured * 1e4) / 1e4);
    // A line measured shorter than about two thirds of its nominal length, or longer than about
    // twice it, falls outside the range.
    if (!RatioInRange(ratio)) {
        Dialogs().message(this, AppTitle,
                          QStringLiteral("A line of %1 %2 measured as %3 gives a scale ratio "
                                         "of %4, outside 0.5 to 1.5.  Please measure the line again.")
                              .arg(n, unit, answer->trimmed(), RatioText(ratio)),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        return;
    }
    m_ratio->setText(RatioText(ratio));
    // commitRatio makes the new ratio the last good one and puts it in the working copy; the
    // settings change only on OK.
    commitRatio();
}

void PrnCalForm::accept()
{
    // commitName takes in any typed name and ratio before the working copy is written.
    commitName();
    commitRatio();
    AppSettings.PrinterChoice = qint16(m_editChoice);
    for (int i = 0; i < PrinterCalCount; ++i) {
        // The settings' name list grows to PrinterCalCount entries when it is shorter.
        if (i < AppSettings.PrinterCalNames.size())
            AppSettings.PrinterCalNames[i] = m_editNames.at(i);
        else
            AppSettings.PrinterCalNames << m_editNames.at(i);
        AppSettings.PrinterCalRatios[size_t(i)] = m_editRatios.at(size_t(i));
    }
    // PrinterScaleRatio becomes the chosen entry's ratio.
    AppSettings.PrinterScaleRatio = AppSettings.PrinterCalRatios.at(size_t(m_editChoice));
    // The printer keeps this calibration: choosing it again brings it back.
    if (m_hooks.printerName)
        AppSettings.PrinterCalLinks = LinkPrinterCal(AppSettings.PrinterCalLinks, m_hooks.printerName(), m_editChoice);
    QDialog::accept();
}

void PrnCalForm::reject()
{
    // Nothing reaches the settings here; the commits only settle the working copy.
    commitName();
    commitRatio();
    QDialog::reject();
}

bool PrnCalForm::changed() const
{
    // Any difference in choice, name or ratio counts as a change; a name beyond the end of the
    // settings' list is compared against an empty text.
    if (m_editChoice != AppSettings.PrinterChoice)
        return true;
    for (int i = 0; i < PrinterCalCount; ++i) {
        if (m_editNames.at(i) != AppSettings.PrinterCalNames.value(i)
            || m_editRatios.at(size_t(i)) != AppSettings.PrinterCalRatios.at(size_t(i)))
            return true;
    }
    return false;
}

bool PrnCalForm::userCloseRequested()
{
    // Commits first, so a name or ratio typed but not yet committed counts as a change.
    commitName();
    commitRatio();
    if (!changed())
        return true;
    // No is the default answer, so only a chosen Yes discards the changes and closes.
    return Dialogs().message(this, AppTitle, QStringLiteral("Do you want to discard your changes?"),
                             UserDialogs::Buttons::YesNo, UserDialogs::Icon::None,
                             UserDialogs::Answer::No)
        == UserDialogs::Answer::Yes;
}

void PrnCalForm::closeEvent(QCloseEvent *event)
{
    // Only a close the user asked for (the close box, the window menu) asks
    // first; the program ending or a close by code does not.
    if (event->spontaneous() && !userCloseRequested()) {
        // An ignored close keeps the dialog open with its edits.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
