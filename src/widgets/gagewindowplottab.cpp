#include "widgets/gagewindow_p.h"

#include "core/appsettings.h"
#include "core/numberformat.h"
#include "render/printedgage.h"
#include "widgets/formscaling.h"
#include "widgets/gagepreviewwidget.h"
#include "widgets/numericfield.h"
#include "widgets/userdialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <cmath>

// The wall gage plot tab of the gage window: the design controls (mounting,
// slope, labels) and the preview of the gage they give.

using namespace GageWindowParts;

namespace {

const QString NoPrinterMessage = QStringLiteral(
    "Rheomark is unable to produce wall gage previews.  Please verify that you have installed "
    "at least one Windows printer driver.");

// A printed gage page gives up this much of the printable width (millimetres).
constexpr double PageWidthReserve = 11;

// The steps of the label-size spin arrows.
constexpr float LabelSizeStep = 0.05f;

// Typing in the description is one undo step until another change comes between.
constexpr int DescriptionMergeId = 1;

// A spin button without a text box: an up arrow above a down arrow, named
// name + "Up" and name + "Down" inside a container called name.
struct SpinButton
{
    QWidget *box = nullptr;
    QToolButton *up = nullptr;
    QToolButton *down = nullptr;
};

SpinButton spinButton(const char *name, const QRect &rect, QWidget *parent)
{
    SpinButton spin;
    spin.box = new QWidget(parent);
    spin.box->setObjectName(QLatin1String(name));
    spin.box->setGeometry(rect);
    const int half = rect.height() / 2;
    const auto arrow = [&](Qt::ArrowType type, const char *suffix, int top, int height) {
        auto *b = new QToolButton(spin.box);
        b->setObjectName(QLatin1String(name) + QLatin1String(suffix));
        b->setArrowType(type);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(0, top, rect.width(), height);
        return b;
    };
    spin.up = arrow(Qt::UpArrow, "Up", 0, half);
    spin.down = arrow(Qt::DownArrow, "Down", half, rect.height() - half);
    return spin;
}

} // namespace

void GageWindow::Private::setupPlotTab()
{
    descriptionLabel = new QLabel(QStringLiteral("G&age Description"), pages[1]);
    descriptionLabel->setObjectName(QStringLiteral("Label6"));
    descriptionLabel->setGeometry(TwipsToRect(180, 120, 2400, 255, q));
    descriptionText = new QLineEdit(pages[1]);
    descriptionText->setObjectName(QStringLiteral("GageDescriptionText"));
    descriptionText->setGeometry(TwipsToRect(180, 390, 8580, 315, q));
    descriptionLabel->setBuddy(descriptionText);
    // Only the user's editing changes the gage; FillForm showing it does not.
    connect(descriptionText, &QLineEdit::textEdited, this, [this](const QString &text) {
        design.Description = text;
        recordChange(QStringLiteral("Description"), DescriptionMergeId);
    });

    // The picture of the gage on the left; the notice stands in its place when
    // there is nothing to draw.
    picture = new GagePreviewWidget(pages[1]);
    picture->setObjectName(QStringLiteral("QGagePic"));
    picture->setGeometry(TwipsToRect(180, 840, 4860, 4020, q));
    picture->hide();

    noDataLabel = new QLabel(QStringLiteral("No head-discharge data provided"), pages[1]);
    noDataLabel->setObjectName(QStringLiteral("Label_NoData"));
    noDataLabel->setAlignment(Qt::AlignCenter);
    noDataLabel->setWordWrap(true);
    QFont noDataFont(QStringLiteral("Arial"));
    noDataFont.setPointSizeF(14.25);
    noDataLabel->setFont(noDataFont);
    noDataLabel->setGeometry(TwipsToRect(180, 2460, 4860, 780, q));

    // Under the picture, what would make the printed gage hard to read.
    readabilityLabel = new QLabel(pages[1]);
    readabilityLabel->setObjectName(QStringLiteral("ReadabilityNotice"));
    readabilityLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    readabilityLabel->setGeometry(TwipsToRect(180, 4868, 4860, 255, q));
    readabilityLabel->hide();

    // The design controls on the right.
    constexpr double column = 5340;
    auto *slopeGroup = new QButtonGroup(q);
    slopeOptions[0] = new QRadioButton(QStringLiteral("&Vertical Gage"), pages[1]);
    slopeOptions[1] = new QRadioButton(QStringLiteral("Gage o&n Slope"), pages[1]);
    for (int i = 0; i < 2; ++i) {
        slopeOptions[i]->setObjectName(QStringLiteral("SlopeOption%1").arg(i));
        slopeOptions[i]->setGeometry(TwipsToRect(column, 870 + 330 * i, 3000, 300, q));
        slopeGroup->addButton(slopeOptions[i], i);
        // Runs whenever the choice changes, by a click or by the program.
        connect(slopeOptions[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                SlopeOption_Click(i);
            }
        });
    }
    slopeOptions[0]->setChecked(true);

    auto *zLabel = label(QStringLiteral("&Z ="), "Label_Z", pages[1]);
    zLabel->setGeometry(TwipsToRect(column + 300, 1560, 420, 300, q));
    zLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gageZTxt = new NumericField(pages[1]);
    gageZTxt->setObjectName(QStringLiteral("GageZTxt"));
    gageZTxt->setGeometry(TwipsToRect(column + 780, 1545, 780, 315, q));
    zLabel->setBuddy(gageZTxt);
    auto *zHint = label(QStringLiteral("(Z horizontal : 1 vertical)"), "Label_ZHint", pages[1]);
    // Below the field: beside it the words would not fit the page's width.
    zHint->setGeometry(TwipsToRect(column + 780, 1890, 2700, 270, q));
    connect(gageZTxt, &NumericField::committed, this, [this] { GageZTxt_Commit(); });

    auto *intervalLabel = label(QStringLiteral("Lab&eled Tick Interval"), "Label_Interval", pages[1]);
    intervalLabel->setGeometry(TwipsToRect(column, 2250, 3420, 255, q));
    tickIntervalList = new QComboBox(pages[1]);
    tickIntervalList->setObjectName(QStringLiteral("TickIntervalList"));
    tickIntervalList->setGeometry(TwipsToRect(column, 2520, 3420, 315, q));
    tickIntervalList->addItems({QStringLiteral("Label every tick mark"),
                                QStringLiteral("Label every other tick"),
                                QStringLiteral("Label every 4th tick"),
                                QStringLiteral("Label every 5th tick"),
                                QStringLiteral("Label every 10th tick")});
    intervalLabel->setBuddy(tickIntervalList);
    // A choice by the user, even of the entry already shown.
    connect(tickIntervalList, &QComboBox::activated, this,
            [this](int index) { TickIntervalList_Click(index); });

    firstLabeledLbl = label(QStringLiteral("First Labeled Tick Position  "), "FirstLabeledLbl", pages[1]);
    firstLabeledLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    firstLabeledLbl->setGeometry(TwipsToRect(column, 2970, 2940, 420, q));
    const SpinButton first = spinButton("FirstLabelSpin", TwipsToRect(column + 3000, 2970, 255, 420, q),
                                        pages[1]);
    firstLabelSpin = first.box;
    connect(first.up, &QToolButton::clicked, this, [this] { FirstLabelSpin(true); });
    connect(first.down, &QToolButton::clicked, this, [this] { FirstLabelSpin(false); });

    const auto numberRow = [&](const QString &caption, const char *labelName, const char *fieldName,
                               const char *spinName, double top) {
        // The caption gets the room of the widest ("Decimal Precision for
        // Labels") in the usual interface fonts; the field holds a few digits.
        auto *l = label(caption, labelName, pages[1]);
        l->setGeometry(TwipsToRect(column, top + 30, 2700, 255, q));
        auto *field = new NumericField(pages[1]);
        field->setObjectName(QLatin1String(fieldName));
        field->setGeometry(TwipsToRect(column + 2760, top, 600, 315, q));
        l->setBuddy(field);
        const SpinButton spin = spinButton(spinName, TwipsToRect(column + 3375, top - 45, 255, 405, q),
                                           pages[1]);
        return std::make_pair(field, spin);
    };
    const auto [sizeField, sizeSpin] = numberRow(QStringLiteral("&Label Text-Size Factor"),
                                                 "Label_TextSize", "LabelSizeTxt", "LblSizeSpin", 3570);
    labelSizeTxt = sizeField;
    labelSizeTxt->setMinusAllowed(false);
    labelSizeTxt->setOnFocus(NumericField::OnFocus::CommitThenSelectAll);
    connect(labelSizeTxt, &NumericField::committed, this, [this] { LabelSizeTxt_Commit(); });
    connect(sizeSpin.up, &QToolButton::clicked, this, [this] { LblSizeSpin(true); });
    connect(sizeSpin.down, &QToolButton::clicked, this, [this] { LblSizeSpin(false); });

    const auto [decimalsField, decimalsSpin] = numberRow(QStringLiteral("Deci&mal Precision for Labels"),
                                                         "Label_Decimals", "DecimalsTxt", "DecSpin", 4080);
    decimalsTxt = decimalsField;
    decimalsTxt->setMinusAllowed(false);
    decimalsTxt->setOnFocus(NumericField::OnFocus::SelectAllThenCommit);
    connect(decimalsTxt, &NumericField::committed, this, [this] { DecimalsTxt_Commit(); });
    connect(decimalsSpin.up, &QToolButton::clicked, this, [this] { DecSpin(true); });
    connect(decimalsSpin.down, &QToolButton::clicked, this, [this] { DecSpin(false); });

    cmdRoundLabels = button(QStringLiteral("R&ound Labels"), "CmdRoundLabels", pages[1]);
    cmdRoundLabels->setGeometry(TwipsToRect(column, 4590, 1800, 360, q));
    cmdRoundLabels->setToolTip(QStringLiteral("Put the labels on whole multiples of the labeled step"));
    connect(cmdRoundLabels, &QPushButton::clicked, this, [this] { CmdRoundLabels_Click(); });
}

// Redraws the picture when it is out of date; the notice and the picture show
// whether there is enough of a rating table to draw.
GageWindow::Private::Redraw GageWindow::Private::RefreshPreview()
{
    const qsizetype n = qMax<qsizetype>(design.rating.size() - 1, 0);
    noDataLabel->setVisible(n < 2);
    picture->setVisible(n > 1);
    readabilityLabel->setVisible(n > 1 && !readabilityLabel->text().isEmpty());
    if (previewCurrent)
        return {};

    // Drawing the picture changes nothing of the gage.
    Redraw redraw;
    {
        WaitCursor wait;
        const float slope = design.SlopeChoice == 1 ? design.Z : 0.0f;
        if (n > 1)
            redraw = DrawGagePreview(slope);
    }
    if (redraw.outcome == Redraw::Outcome::Done)
        previewCurrent = true;
    return redraw;
}

GageWindow::Private::Redraw GageWindow::Private::DrawGagePreview(float slope)
{
    QPrinter &device = printer();
    // The preview is drawn for the printer's page; a printer that has gone
    // away has no page to give.
    if (!device.isValid()) {
        picture->clear();
        return {Redraw::Outcome::NoPrinter, NoPrinterMessage};
    }
    const QRectF printable = device.pageLayout().paintRect(QPageLayout::Millimeter);

    GagePreviewWidget::Settings settings;
    settings.pageWidth = printable.width() - PageWidthReserve;
    settings.labelsFont = AppSettings.GageLabelsFont;
    settings.textSizeFactor = AppSettings.TextSizeFactor;
    settings.printableHeight = printable.height();
    settings.notesFont = AppSettings.GageNotesFont;
    const Status drawn = picture->drawGage(design, slope, settings);
    showReadability();
    if (!drawn)
        return {Redraw::Outcome::Failed, drawn.message};
    return {};
}

void GageWindow::Private::reportRedraw(const Redraw &redraw)
{
    switch (redraw.outcome) {
    case Redraw::Outcome::Done:
        break;
    case Redraw::Outcome::NoPrinter:
        Dialogs().message(q, AppTitle, redraw.message);
        break;
    case Redraw::Outcome::Failed:
        Dialogs().message(q, AppTitle, redraw.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
        break;
    }
}

void GageWindow::Private::refreshAndReport()
{
    reportRedraw(RefreshPreview());
}

void GageWindow::Private::TickIntervalList_Click(int index)
{
    if (index < 0 || index >= int(TickIntervalValues.size()) || index == tickIntervalApplied)
        return;
    tickIntervalIndex = index;
    design.LabeledTickInterval = TickIntervalValues[index];
    if (design.FirstLabelOffset >= design.LabeledTickInterval)
        design.FirstLabelOffset = 0;
    recordChange(QStringLiteral("Labeled Tick Interval"));
    firstLabeledLbl->setEnabled(index != 0);
    firstLabelSpin->setEnabled(index != 0);
    cmdRoundLabels->setEnabled(index != 0);
    previewCurrent = false;
    refreshAndReport();
    tickIntervalApplied = index;
}

// Selects a mounting option as the program does: its handler runs only when
// the choice changes.
void GageWindow::Private::selectSlopeOption(int index)
{
    slopeOptions[index]->setChecked(true);
}

void GageWindow::Private::SlopeOption_Click(int index)
{
    if (index == slopeApplied)
        return;
    design.SlopeChoice = qint16(index);
    recordChange(QStringLiteral("Mounting"));
    previewCurrent = false;
    refreshAndReport();
    slopeApplied = index;
}

void GageWindow::Private::GageZTxt_Commit()
{
    const float v = ParseNumber(gageZTxt->text());
    if (!gageZTxt->holdsNumber() || !IsSlopeZ(v)) {
        gageZTxt->refuse(SlopeZMessage(), FieldText(design.Z));
        return;
    }
    previewCurrent = false;
    design.Z = v;
    gageZTxt->setText(FieldText(design.Z));
    // A slope factor puts the gage on the slope: one step with Z.
    if (design.Z != 0)
        selectSlopeOption(1);
    recordChange(QStringLiteral("Slope Factor Z"));
    refreshAndReport();
}

void GageWindow::Private::LabelSizeTxt_Commit()
{
    float v = ParseNumber(labelSizeTxt->text());
    if (!labelSizeSeen) {
        labelSizeSeen = true;
        labelSizeApplied = v;
        return;
    }
    // Outside 0.25 to 4 the last valid factor comes back.
    if (!labelSizeTxt->holdsNumber() || !IsTextSize(v)) {
        if (v != labelSizeApplied || !labelSizeTxt->holdsNumber()) {
            labelSizeTxt->refuse(TextSizeMessage(), FieldText(labelSizeApplied));
            return;
        }
        v = labelSizeApplied;
    }
    labelSizeTxt->setText(FieldText(v));
    if (v == labelSizeApplied)
        return;
    design.TextSize = v;
    recordChange(QStringLiteral("Text Size"));
    previewCurrent = false;
    refreshAndReport();
    labelSizeApplied = v;
}

void GageWindow::Private::LblSizeSpin(bool up)
{
    // A step from the number as shown, in decimal: 1.15 goes up to 1.2, where
    // single precision would give 1.1999999.
    bool number = false;
    double shown = QLocale().toDouble(labelSizeTxt->text().trimmed(), &number);
    if (!number || !std::isfinite(shown))
        shown = 0;
    const float next = float(up ? shown + double(LabelSizeStep) : shown - double(LabelSizeStep));
    // The arrows stop at the ends of the range rather than be refused there.
    if (labelSizeTxt->holdsNumber() && !IsTextSize(next))
        return;
    labelSizeTxt->setText(FieldText(next));
    labelSizeTxt->commit();
}

void GageWindow::Private::DecimalsTxt_Commit()
{
    const double whole = std::floor(double(ParseNumber(decimalsTxt->text())));
    // A negative count, or one beyond what a label could ever show, brings
    // back the last one applied.
    const bool usable = decimalsTxt->holdsNumber() && IsDecimals(whole);
    if (!usable && decimalsApplied != NoneApplied) {
        decimalsTxt->refuse(DecimalsMessage(), QString::number(decimalsApplied));
        return;
    }
    const int d = usable ? int(whole) : decimalsApplied;
    if (d == decimalsApplied) {
        if (d != NoneApplied)
            decimalsTxt->setText(QString::number(d));
        return;
    }
    design.Decimals = qint16(d);
    recordChange(QStringLiteral("Decimals"));
    decimalsTxt->setText(QString::number(d));
    previewCurrent = false;
    refreshAndReport();
    decimalsApplied = d;
}

void GageWindow::Private::DecSpin(bool up)
{
    const double v = ParseNumber(decimalsTxt->text());
    if (up) {
        decimalsTxt->setText(QString::number(std::floor(v + 1), 'f', 0));
    } else {
        // Below none there is nothing to take away.
        if (!(v > 0))
            return;
        decimalsTxt->setText(QString::number(std::floor(v - 1), 'f', 0));
    }
    decimalsTxt->commit();
}

void GageWindow::Private::FirstLabelSpin(bool up)
{
    const int interval = design.LabeledTickInterval;
    int offset = design.FirstLabelOffset;
    if (up) {
        ++offset;
        if (offset >= interval)
            offset = 0;
    } else {
        --offset;
        if (offset < 0)
            offset = interval - 1;
    }
    design.FirstLabelOffset = qint16(qMax(offset, 0));
    recordChange(QStringLiteral("First Labeled Tick"));
    previewCurrent = false;
    refreshAndReport();
}

// Labels on round discharges: 1, 2, 3 rather than 0.2, 1.2, 2.2.
void GageWindow::Private::CmdRoundLabels_Click()
{
    const std::optional<qint16> round = RoundLabelOffset(design);
    if (!round) {
        Dialogs().message(q, AppTitle,
                          QStringLiteral("The discharges of this rating table do not fall on whole "
                                         "multiples of the labeled step, so the labels stay where they are."));
        return;
    }
    if (*round == design.FirstLabelOffset)
        return;
    design.FirstLabelOffset = *round;
    recordChange(QStringLiteral("Round Labels"));
    previewCurrent = false;
    refreshAndReport();
}

// The first of the readability warnings on one line under the picture, all
// of them whole in its tooltip.
void GageWindow::Private::showReadability()
{
    const QStringList &warnings = picture->readabilityWarnings();
    const QString first = warnings.isEmpty() ? QString() : warnings.first();
    readabilityLabel->setText(
        readabilityLabel->fontMetrics().elidedText(first, Qt::ElideRight, readabilityLabel->width()));
    readabilityLabel->setToolTip(warnings.join(QLatin1Char('\n')));
    readabilityLabel->setVisible(!warnings.isEmpty() && !picture->isHidden());
}
