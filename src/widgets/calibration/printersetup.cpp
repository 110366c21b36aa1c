/*
 * Lets the user pick the printer, the paper (a named size or a custom width and height in
 * millimetres, plus orientation) and three font families, and on OK writes them to AppSettings,
 * the printer and the settings store. fill() loads the stored fonts and the printer's page layout,
 * and showPaper() spreads that layout over the paper list, the custom fields and the orientation
 * buttons. commitCustomSide() checks each typed side and keeps only accepted millimetres in
 * m_customMm, which paper() uses whenever the list shows no parsable named size. accept() first
 * commits any side still being typed, then saves everything. All contact with the main window goes
 * through the PrinterSetupHooks, and each hook is tested for emptiness before it is called.
 */
#include "widgets/calibration/printersetup.h"

#include "core/appsettings.h"
#include "core/numberformat.h"
#include "core/settingsstore.h"
#include "render/printtarget.h"
#include "widgets/calibration/paperchoice.h"
#include "widgets/parts/formscaling.h"
#include "widgets/parts/numericfield.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/printing/programprinter.h"
#include "widgets/shell/mainwindow.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Boxed, centred label used for the printer name and for each of the three font names.
QLabel *BorderedLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The stored families in the order of m_fontLabels (gage labels, gage notes, reports); fill()
// shows them and userCloseRequested() compares the labels against them.
std::array<QString, 3> StoredFonts()
{
    return {AppSettings.GageLabelsFont, AppSettings.GageNotesFont, AppSettings.ReportsFont};
}

} // namespace

// The lambdas hold main by reference, so the window must outlive the hooks. setPaper goes through
// a zero-margin QPageLayout; when PaperOfPageLayout finds no Paper for it, the printer keeps its
// paper.
PrinterSetupHooks MainWindowPrinterSetupHooks(MainWindow &main)
{
    PrinterSetupHooks hooks;
    hooks.printerName = [&main] { return main.printerCaption(); };
    hooks.changePrinter = [&main] { main.ChangePrinter(); };
    hooks.fontFamilies = [] { return PrintableFontFamilies(); };
    hooks.pageLayout = [&main] { return main.printer().pageLayout(); };
    hooks.setPaper = [&main](const QPageSize &size, QPageLayout::Orientation orientation) {
        if (const std::optional<Paper> paper = PaperOfPageLayout(QPageLayout(size, orientation, QMarginsF())))
            main.printer().setPaper(*paper);
    };
    return hooks;
}

// Geometry is given in twips through TwipsToRect. The form is scaled and centred before fill(), so
// the first view already shows the current settings and printer.
PrnSetupForm::PrnSetupForm(PrinterSetupHooks hooks, SettingsStore &store, QWidget *parent)
    : QDialog(parent), m_hooks(std::move(hooks)), m_store(store)
{
    setObjectName(QStringLiteral("PrnSetupForm"));
    setWindowTitle(QStringLiteral("Printer Setup"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);

    auto *printerCaption = new QLabel(QStringLiteral("Printer"), this);
    printerCaption->setObjectName(QStringLiteral("Label1_3"));
    printerCaption->setGeometry(TwipsToRect(120, 180, 900, 300));
    m_printerLabel = BorderedLabel(QStringLiteral("PrinterLabel"), this);
    m_printerLabel->setGeometry(TwipsToRect(1080, 120, 3900, 400));
    auto *changePrinter = new QPushButton(QStringLiteral("Change &Printer"), this);
    changePrinter->setObjectName(QStringLiteral("CmdChangePrinter"));
    changePrinter->setGeometry(TwipsToRect(5160, 120, 1600, 400));

    // The paper, for the gage and the report alike.
    auto *paperCaption = new QLabel(QStringLiteral("P&aper"), this);
    paperCaption->setObjectName(QStringLiteral("PaperCaption"));
    paperCaption->setGeometry(TwipsToRect(120, 780, 900, 300));
    m_paperList = new QComboBox(this);
    m_paperList->setObjectName(QStringLiteral("PaperSizeList"));
    m_paperList->setGeometry(TwipsToRect(1080, 720, 2700, 400));
    // The papers of the program's list, then a size of the user's own.
    for (const NamedPaper &named : NamedPapers()) {
        Paper paper;
        ParsePaperSize(named.name, paper);
        m_paperList->addItem(PaperCaption(paper), named.name);
    }
    m_paperList->addItem(QStringLiteral("Custom size"), QString());
    paperCaption->setBuddy(m_paperList);
    m_portrait = new QRadioButton(QStringLiteral("Po&rtrait"), this);
    m_portrait->setObjectName(QStringLiteral("PortraitOption"));
    m_portrait->setGeometry(TwipsToRect(3960, 750, 1400, 340));
    m_landscape = new QRadioButton(QStringLiteral("&Landscape"), this);
    m_landscape->setObjectName(QStringLiteral("LandscapeOption"));
    m_landscape->setGeometry(TwipsToRect(5400, 750, 1500, 340));
    auto *orientation = new QButtonGroup(this);
    orientation->addButton(m_portrait);
    orientation->addButton(m_landscape);

    // A custom size: width × height in millimetres, typed as any number of
    // the program.
    auto *customCaption = new QLabel(QStringLiteral("&Width × height"), this);
    customCaption->setObjectName(QStringLiteral("CustomSizeCaption"));
    customCaption->setGeometry(TwipsToRect(1080, 1260, 1500, 300));
    // Side 0 is the width and side 1 the height; the same index is used in m_customFields,
    // m_customMm and commitCustomSide().
    const char *fieldNames[] = {"PaperWidthField", "PaperHeightField"};
    const double fieldLeft[] = {2640, 3780};
    for (int side = 0; side < 2; ++side) {
        auto *field = new NumericField(this);
        field->setObjectName(QLatin1String(fieldNames[side]));
        field->setGeometry(TwipsToRect(fieldLeft[side], 1200, 900, 400));
        field->setMinusAllowed(false);
        connect(field, &NumericField::committed, this, [this, side](float value) { commitCustomSide(side, value); });
        m_customFields[size_t(side)] = field;
    }
    customCaption->setBuddy(m_customFields[0]);
    auto *by = new QLabel(QStringLiteral("×"), this);
    by->setAlignment(Qt::AlignCenter);
    by->setGeometry(TwipsToRect(3540, 1260, 240, 300));
    auto *unit = new QLabel(QStringLiteral("mm"), this);
    unit->setGeometry(TwipsToRect(4740, 1260, 500, 300));
    // Disabled at first; the handler below enables these five widgets only while the selected
    // entry has empty data, that is, Custom size.
    for (QWidget *widget : std::initializer_list<QWidget *>{customCaption, by, unit, m_customFields[0], m_customFields[1]})
        widget->setEnabled(false);
    connect(m_paperList, &QComboBox::currentIndexChanged, this, [this, customCaption, by, unit] {
        const bool custom = m_paperList->currentData().toString().isEmpty();
        for (QWidget *widget : std::initializer_list<QWidget *>{customCaption, by, unit, m_customFields[0], m_customFields[1]})
            widget->setEnabled(custom);
    });

    auto *frame = new QGroupBox(QStringLiteral("Fonts"), this);
    frame->setGeometry(TwipsToRect(120, 1740, 6640, 1980));
    const QString captions[] = {QStringLiteral("Gage Labels"),
                                QStringLiteral("Gage Annotations"),
                                QStringLiteral("Reports, Rating Tables, etc.")};
    const QString buttons[] = {QStringLiteral("Change &Font"), QStringLiteral("Change Fo&nt"),
                               QStringLiteral("Change Fon&t")};
    for (int i = 0; i < 3; ++i) {
        // Rows sit 540 twips apart, so the tops are 330, 870 and 1410.
        const double top = 330 + i * 540;
        auto *caption = new QLabel(captions[i], frame);
        caption->setObjectName(QStringLiteral("Label1_%1").arg(i));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Wide enough for "Reports, Rating Tables, etc." in the usual UI fonts.
        caption->setGeometry(TwipsToRect(60, top, 2700, 400));
        m_fontLabels[size_t(i)] = BorderedLabel(QStringLiteral("FontLabel%1").arg(i), frame);
        m_fontLabels[size_t(i)]->setGeometry(TwipsToRect(2820, top, 2060, 400));
        auto *change = new QPushButton(buttons[i], frame);
        change->setObjectName(QStringLiteral("CmdFontChange%1").arg(i));
        change->setGeometry(TwipsToRect(4960, top, 1560, 400));
        // Not auto-default, so focus on a font button does not take Enter away from OK, the one
        // default button.
        change->setAutoDefault(false);
        connect(change, &QPushButton::clicked, this, [this, i] { changeFont(i); });
    }

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    cancel->setGeometry(TwipsToRect(1800, 3960, 1300, 420));
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("CmdOK"));
    ok->setGeometry(TwipsToRect(3900, 3960, 1300, 420));
    ok->setDefault(true);
    changePrinter->setAutoDefault(false);

    connect(changePrinter, &QPushButton::clicked, this, [this] {
        if (m_hooks.changePrinter)
            m_hooks.changePrinter();
        // Pending events are handled before the new printer name is read back.
        QCoreApplication::processEvents();
        // The paper picked here stays: another printer changes its margins only.
        if (m_hooks.printerName)
            m_printerLabel->setText(m_hooks.printerName());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Not enlarged on a larger screen: that would enlarge its fonts too, past
    // those of every other window.
    ScaleFormToScreen(this, 9600, 7200, 7000, 5000, false);
    CenterForm(this);
    fill();
}

QString PrnSetupForm::fontName(int i) const
{
    // An index outside 0..2 yields an empty name instead of reading past the array.
    return i >= 0 && i < 3 ? m_fontLabels[size_t(i)]->text() : QString();
}

// A named entry is parsed from its item data; Custom size, or a name that fails to parse, falls
// back to the last accepted millimetres. The orientation always comes from the Landscape button.
Paper PrnSetupForm::paper() const
{
    Paper paper;
    const QString name = m_paperList->currentData().toString();
    if (name.isEmpty() || !ParsePaperSize(name, paper))
        CustomPaper(m_customMm[0], m_customMm[1], paper);
    paper.landscape = m_landscape->isChecked();
    return paper;
}

void PrnSetupForm::showCustomSize()
{
    // Shows the accepted sizes, not whatever text the fields last held.
    for (int side = 0; side < 2; ++side)
        m_customFields[size_t(side)]->setText(FieldText(float(m_customMm[size_t(side)])));
}

// Builds a trial size with the new side and lets CustomPaper judge the pair: with a height of
// 279.4, typing 215.9 as the width tests {215.9, 279.4}. An empty or non-numeric field fails with
// "the width must be a number of millimetres". On a refusal the field shows its previous accepted
// value and m_customMm is left as it was; m_customRefused records the outcome for accept().
void PrnSetupForm::commitCustomSide(int side, float value)
{
    NumericField *field = m_customFields[size_t(side)];
    std::array<double, 2> trial = m_customMm;
    // The decimals typed, not the float's binary neighbour: 215.9, not 215.8999939.
    trial[size_t(side)] = ShortestDecimal(value);
    Paper paper;
    const Status custom = field->holdsNumber() && !field->text().trimmed().isEmpty()
                              ? CustomPaper(trial[0], trial[1], paper)
                              : Status::failure(QStringLiteral("the %1 must be a number of millimetres")
                                                    .arg(side == 0 ? QStringLiteral("width") : QStringLiteral("height")));
    m_customRefused = !custom;
    if (!custom) {
        QString why = custom.message;
        // Turns the message into a sentence: capital first letter here, full stop added below.
        why[0] = why[0].toUpper();
        field->refuse(why + QLatin1Char('.'), FieldText(float(m_customMm[size_t(side)])));
        return;
    }
    m_customMm = trial;
    field->setText(FieldText(value));
}

// The settings' paper with zero margins is only the starting layout; when the pageLayout hook
// exists, the printer's layout replaces it.
void PrnSetupForm::fill()
{
    const auto fonts = StoredFonts();
    for (int i = 0; i < 3; ++i)
        m_fontLabels[size_t(i)]->setText(fonts[size_t(i)]);
    if (m_hooks.printerName)
        m_printerLabel->setText(m_hooks.printerName());
    // The printer's paper, else the paper of the settings.
    const Paper stored = PaperOfSettings(AppSettings.PaperSize, AppSettings.PaperOrientation);
    QPageLayout layout(PageSizeOf(stored), OrientationOf(stored), QMarginsF());
    if (m_hooks.pageLayout)
        layout = m_hooks.pageLayout();
    showPaper(layout);
}

void PrnSetupForm::showPaper(const QPageLayout &layout)
{
    // A layout that maps to no Paper falls back to the settings' paper.
    const Paper paper = PaperOfPageLayout(layout).value_or(
        PaperOfSettings(AppSettings.PaperSize, AppSettings.PaperOrientation));
    // Only a custom paper overwrites m_customMm; a named paper leaves the last custom size in
    // place, so picking Custom size shows it again.
    if (paper.isCustom())
        m_customMm = {paper.sizeMm.width(), paper.sizeMm.height()};
    showCustomSize();
    // findData returns -1 when no entry carries this name, and qMax then selects the first entry
    // of the list.
    m_paperList->setCurrentIndex(qMax(m_paperList->findData(paper.name), 0));
    (paper.landscape ? m_landscape : m_portrait)->setChecked(true);
}

void PrnSetupForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A non-spontaneous show comes from the program (show or exec), so each opening starts again
    // from the current settings and printer; a spontaneous show, such as restoring the window,
    // keeps the edits.
    if (!event->spontaneous())
        fill();
}

void PrnSetupForm::changeFont(int i)
{
    // Without the fontFamilies hook an empty list is passed.
    const QStringList allowed = m_hooks.fontFamilies ? m_hooks.fontFamilies() : QStringList();
    QLabel *label = m_fontLabels[size_t(i)];
    // Only the family is chosen here; sizes belong to the printed output.
    const std::optional<QString> chosen =
        Dialogs().fontFamily(this, QStringLiteral("Font"), label->text(), i == 2, allowed);
    // Cancelled, or no name: the previous name stays.
    if (chosen && !chosen->trimmed().isEmpty())
        label->setText(chosen->trimmed());
}

// Enter in a custom field can reach OK before the field commits, so a side whose text differs from
// its accepted value is committed here. m_customRefused is cleared first so that only a refusal
// during this commit stops the dialog from closing.
void PrnSetupForm::accept()
{
    // A custom size typed but not yet committed (OK clicked from the field)
    // is taken now; one refused keeps the dialog open for another try.
    if (paper().isCustom()) {
        for (int side = 0; side < 2; ++side) {
            NumericField *field = m_customFields[size_t(side)];
            if (field->text() == FieldText(float(m_customMm[size_t(side)])))
                continue;
            m_customRefused = false;
            field->commit();
            if (m_customRefused)
                return;
        }
    }
    // Read again after the commits, so newly accepted sides are included.
    const Paper chosen = paper();
    AppSettings.GageLabelsFont = fontName(0);
    AppSettings.GageNotesFont = fontName(1);
    AppSettings.ReportsFont = fontName(2);
    AppSettings.PaperSize = PaperSizeSetting(chosen);
    AppSettings.PaperOrientation = PaperOrientationSetting(chosen);
    // AppSettings and the printer are updated before the store is written. A failed save only
    // shows a warning and still closes the dialog, so the in-memory settings and the printer keep
    // the new values.
    if (m_hooks.setPaper)
        m_hooks.setPaper(PageSizeOf(chosen), OrientationOf(chosen));
    // The keys GaugeLabelsFont and GaugeNotesFont are erased in the same apply call that saves the
    // new values.
    const Status saved = m_store.apply(
        {SettingsChange::save(QStringLiteral("GageLabelsFont"), AppSettings.GageLabelsFont),
         SettingsChange::save(QStringLiteral("GageNotesFont"), AppSettings.GageNotesFont),
         SettingsChange::erase(QStringLiteral("GaugeLabelsFont")),
         SettingsChange::erase(QStringLiteral("GaugeNotesFont")),
         SettingsChange::save(QStringLiteral("ReportsFont"), AppSettings.ReportsFont),
         SettingsChange::save(QStringLiteral("PaperSize"), AppSettings.PaperSize),
         SettingsChange::save(QStringLiteral("PaperOrientation"), AppSettings.PaperOrientation)});
    if (!saved.ok)
        Dialogs().message(this, AppTitle, saved.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
    QDialog::accept();
}

// Compares the font labels with the stored families and, only when the pageLayout hook exists, the
// current paper with the printer's. Without that hook a paper change alone does not trigger the
// question. No is the default answer.
bool PrnSetupForm::userCloseRequested()
{
    const auto fonts = StoredFonts();
    bool same = true;
    for (int i = 0; i < 3; ++i)
        same = same && fontName(i) == fonts[size_t(i)];
    if (m_hooks.pageLayout) {
        same = same && PaperOfPageLayout(m_hooks.pageLayout()) == paper();
    }
    if (same)
        return true;
    return Dialogs().message(this, AppTitle, QStringLiteral("Do you want to discard your changes?"),
                             UserDialogs::Buttons::YesNo, UserDialogs::Icon::None,
                             UserDialogs::Answer::No)
        == UserDialogs::Answer::Yes;
}

void PrnSetupForm::closeEvent(QCloseEvent *event)
{
    // Only a close the user asked for (the close box, the window menu) asks
    // first; the program ending or a close by code does not.
    if (event->spontaneous() && !userCloseRequested()) {
        // Ignoring the event keeps the dialog open with the edits intact.
        event->ignore();
        return;
    }
    // QDialog's close handling rejects the dialog, so nothing is written to the settings.
    QDialog::closeEvent(event);
}
