#include "widgets/gagewindow/gagewindow_p.h"

#include "core/appsettings.h"
#include "core/gagedescription.h"
#include "core/numberformat.h"
#include "core/typednumber.h"
#include "render/printedgage.h"
#include "widgets/parts/formscaling.h"
#include "widgets/parts/gagepreviewwidget.h"
#include "widgets/parts/numericfield.h"
#include "widgets/parts/userdialogs.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <cmath>

// The wall gage plot tab of the gage window: the design controls (mounting,
// slope, labels) and the preview of the gage they give.

using namespace GageWindowParts;

namespace {

const QString NoDataText = QStringLiteral("No head-discharge data provided");

// The steps of the label-size spin arrows.
constexpr float LabelSizeStep = 0.05f;

// Typing in the description is one undo step until another change comes between.
constexpr int DescriptionMergeId = 1;

// A spin button without a text box: an up arrow above a down arrow, named
// name + "Up" and name + "Down" inside a container called name, as tall as
// the field it stands beside.
struct SpinButton
{
    QWidget *box = nullptr;
    QToolButton *up = nullptr;
    QToolButton *down = nullptr;
};

SpinButton spinButton(const char *name, const QWidget *beside, QWidget *parent)
{
    SpinButton spin;
    spin.box = new QWidget(parent);
    spin.box->setObjectName(QLatin1String(name));
    const int height = beside->sizeHint().height();
    spin.box->setFixedSize(qMax(16, height * 2 / 3), height);
    auto *arrows = new QVBoxLayout(spin.box);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    const auto arrow = [&](Qt::ArrowType type, const char *suffix) {
        auto *b = new QToolButton(spin.box);
        b->setObjectName(QLatin1String(name) + QLatin1String(suffix));
        b->setArrowType(type);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setMinimumSize(1, 1);
        arrows->addWidget(b);
        return b;
    };
    spin.up = arrow(Qt::UpArrow, "Up");
    spin.down = arrow(Qt::DownArrow, "Down");
    return spin;
}

// A field and the arrows that step it, side by side.
QHBoxLayout *withArrows(QWidget *field, QWidget *arrows)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(field);
    row->addWidget(arrows);
    row->addStretch(1);
    return row;
}

} // namespace

void GageWindow::Private::setupPlotTab()
{
    descriptionLabel = new QLabel(QStringLiteral("G&age Description"), pages[1]);
    descriptionLabel->setObjectName(QStringLiteral("Label6"));
    descriptionText = new QLineEdit(pages[1]);
    descriptionText->setObjectName(QStringLiteral("GageDescriptionText"));
    descriptionText->setPlaceholderText(
        QStringLiteral("Printed on the gage under its file name, e.g. the structure and its site"));
    descriptionLabel->setBuddy(descriptionText);
    descriptionFitLabel = label(QString(), "DescriptionFitLabel", pages[1]);
    descriptionFitLabel->setWordWrap(true);
    // Only the user's editing changes the gage; FillForm showing it does not.
    connect(descriptionText, &QLineEdit::textEdited, this, [this](const QString &text) {
        design.Description = text;
        recordChange(QStringLiteral("Description"), DescriptionMergeId);
    });
    connect(descriptionText, &QLineEdit::textChanged, this, [this] { showDescriptionFit(); });

    // The picture of the gage on the left, in the room the layout gives its
    // area; the notice stands in its place when there is nothing to draw.
    previewArea = new QWidget(pages[1]);
    previewArea->setObjectName(QStringLiteral("PreviewArea"));
    previewArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    previewArea->setMinimumSize(TwipsToRect(0, 0, 2400, 2400, q).size());
    picture = new GagePreviewWidget(previewArea);
    picture->setObjectName(QStringLiteral("QGagePic"));
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    picture->hide();

    noDataLabel = new QLabel(NoDataText, previewArea);
    noDataLabel->setObjectName(QStringLiteral("Label_NoData"));
    noDataLabel->setAlignment(Qt::AlignCenter);
    noDataLabel->setWordWrap(true);
    QFont noDataFont(QStringLiteral("Arial"));
    noDataFont.setPointSizeF(14.25);
    noDataLabel->setFont(noDataFont);
    auto *areaLayout = new QVBoxLayout(previewArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(noDataLabel);
    areaLayout->addWidget(picture, 1);

    // Under the picture: its zoom, and how long the printed gage is.
    zoomBar = new QWidget(pages[1]);
    zoomBar->setObjectName(QStringLiteral("PreviewZoomBar"));
    const auto zoomButton = [this](const QString &text, const char *name, const QString &tip) {
        auto *button = new QToolButton(zoomBar);
        button->setText(text);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(tip);
        return button;
    };
    QToolButton *fitButton = zoomButton(QStringLiteral("Fit"), "PreviewFit",
                                        QStringLiteral("Show the whole gage (0)"));
    QToolButton *zoomOutButton = zoomButton(QStringLiteral("\u2212"), "PreviewZoomOut",
                                            QStringLiteral("Zoom out (\u2212, or Ctrl+wheel)"));
    QToolButton *zoomInButton = zoomButton(QStringLiteral("+"), "PreviewZoomIn",
                                           QStringLiteral("Zoom in (+, or Ctrl+wheel)"));
    connect(fitButton, &QToolButton::clicked, picture, &GagePreviewWidget::fit);
    connect(zoomOutButton, &QToolButton::clicked, picture, &GagePreviewWidget::zoomOut);
    connect(zoomInButton, &QToolButton::clicked, picture, &GagePreviewWidget::zoomIn);
    // The length and pages under the buttons, a line each: not wrapped, so
    // that the least size of the window holds them whole.
    previewSummary = new QLabel(zoomBar);
    previewSummary->setObjectName(QStringLiteral("PreviewSummary"));
    auto *buttonsRow = new QHBoxLayout;
    buttonsRow->addWidget(fitButton);
    buttonsRow->addWidget(zoomOutButton);
    buttonsRow->addWidget(zoomInButton);
    buttonsRow->addStretch(1);
    auto *zoomLayout = new QVBoxLayout(zoomBar);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomLayout->addLayout(buttonsRow);
    zoomLayout->addWidget(previewSummary);
    connect(picture, &GagePreviewWidget::viewChanged, this, [this, fitButton, zoomOutButton, zoomInButton] {
        previewSummary->setText(picture->summary().replace(QStringLiteral("; "), QStringLiteral(";\n")));
        fitButton->setEnabled(!picture->showsWholeGage());
        zoomOutButton->setEnabled(!picture->showsWholeGage());
        zoomInButton->setEnabled(!picture->plan().pages.isEmpty());
    });
    // Its room is kept while there is no picture, so that the window's least
    // size already holds it.
    QSizePolicy zoomPolicy = zoomBar->sizePolicy();
    zoomPolicy.setRetainSizeWhenHidden(true);
    zoomBar->setSizePolicy(zoomPolicy);
    zoomBar->hide();

    // Under the picture, what would make the printed gage hard to read, over
    // as many lines as it takes.
    readabilityLabel = new QLabel(pages[1]);
    readabilityLabel->setObjectName(QStringLiteral("ReadabilityNotice"));
    readabilityLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    readabilityLabel->setWordWrap(true);
    readabilityLabel->hide();

    // The design controls on the right.
    auto *slopeGroup = new QButtonGroup(q);
    slopeOptions[0] = new QRadioButton(QStringLiteral("&Vertical Gage"), pages[1]);
    slopeOptions[1] = new QRadioButton(QStringLiteral("Gage o&n Slope"), pages[1]);
    for (int i = 0; i < 2; ++i) {
        slopeOptions[i]->setObjectName(QStringLiteral("SlopeOption%1").arg(i));
        slopeGroup->addButton(slopeOptions[i], i);
        // Runs whenever the choice changes, by a click or by the program.
        connect(slopeOptions[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                SlopeOption_Click(i);
            }
        });
    }

    auto *zLabel = label(QStringLiteral("&Z ="), "Label_Z", pages[1]);
    zLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gageZTxt = new NumericField(pages[1]);
    gageZTxt->setObjectName(QStringLiteral("GageZTxt"));
    zLabel->setBuddy(gageZTxt);
    auto *zHint = label(QStringLiteral("(Z horizontal : 1 vertical)"), "Label_ZHint", pages[1]);
    connect(gageZTxt, &NumericField::committed, this, [this] { GageZTxt_Commit(); });

    auto *intervalLabel = label(QStringLiteral("Lab&eled Tick Interval"), "Label_Interval", pages[1]);
    tickIntervalList = new QComboBox(pages[1]);
    tickIntervalList->setObjectName(QStringLiteral("TickIntervalList"));
    tickIntervalList->addItems({QStringLiteral("Label every tick mark"),
                                QStringLiteral("Label every other tick"),
                                QStringLiteral("Label every 4th tick"),
                                QStringLiteral("Label every 5th tick"),
                                QStringLiteral("Label every 10th tick")});
    tickIntervalList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    intervalLabel->setBuddy(tickIntervalList);
    // A choice by the user, even of the entry already shown.
    connect(tickIntervalList, &QComboBox::activated, this,
            [this](int index) { TickIntervalList_Click(index); });

    // The number of the first labelled tick, counted from 1 at the lowest
    // tick, with the arrows that move it.
    firstLabeledLbl = label(QStringLiteral("First Labeled Tick Position"), "FirstLabeledLbl", pages[1]);
    firstLabelNumber = label(QStringLiteral("1"), "FirstLabelNumber", pages[1]);
    firstLabelNumber->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    firstLabelNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    firstLabelNumber->setFixedSize(gageZTxt->sizeHint().width() / 2, gageZTxt->sizeHint().height());
    firstLabelNumber->setToolTip(QStringLiteral("The lowest labeled tick, counting the lowest tick as 1"));
    firstLabeledLbl->setBuddy(firstLabelNumber);
    const SpinButton first = spinButton("FirstLabelSpin", gageZTxt, pages[1]);
    firstLabelSpin = first.box;
    connect(first.up, &QToolButton::clicked, this, [this] { FirstLabelSpin(true); });
    connect(first.down, &QToolButton::clicked, this, [this] { FirstLabelSpin(false); });

    const auto numberRow = [&](const QString &caption, const char *labelName, const char *fieldName,
                               const char *spinName) {
        auto *l = label(caption, labelName, pages[1]);
        auto *field = new NumericField(pages[1]);
        field->setObjectName(QLatin1String(fieldName));
        l->setBuddy(field);
        const SpinButton spin = spinButton(spinName, field, pages[1]);
        return std::make_tuple(l, field, spin);
    };
    const auto [sizeLabel, sizeField, sizeSpin] = numberRow(QStringLiteral("&Label Text-Size Factor"),
                                                            "Label_TextSize", "LabelSizeTxt", "LblSizeSpin");
    labelSizeTxt = sizeField;
    labelSizeTxt->setMinusAllowed(false);
    labelSizeTxt->setOnFocus(NumericField::OnFocus::CommitThenSelectAll);
    connect(labelSizeTxt, &NumericField::committed, this, [this] { LabelSizeTxt_Commit(); });
    connect(sizeSpin.up, &QToolButton::clicked, this, [this] { LblSizeSpin(true); });
    connect(sizeSpin.down, &QToolButton::clicked, this, [this] { LblSizeSpin(false); });

    const auto [decimalsLabel, decimalsField, decimalsSpin] = numberRow(
        QStringLiteral("Deci&mal Precision for Labels"), "Label_Decimals", "DecimalsTxt", "DecSpin");
    decimalsTxt = decimalsField;
    decimalsTxt->setMinusAllowed(false);
    decimalsTxt->setOnFocus(NumericField::OnFocus::SelectAllThenCommit);
    connect(decimalsTxt, &NumericField::committed, this, [this] { DecimalsTxt_Commit(); });
    connect(decimalsSpin.up, &QToolButton::clicked, this, [this] { DecSpin(true); });
    connect(decimalsSpin.down, &QToolButton::clicked, this, [this] { DecSpin(false); });

    cmdRoundLabels = button(QStringLiteral("R&ound Labels"), "CmdRoundLabels", pages[1]);
    cmdRoundLabels->setToolTip(QStringLiteral("Put the labels on whole multiples of the labeled step"));
    connect(cmdRoundLabels, &QPushButton::clicked, this, [this] { CmdRoundLabels_Click(); });

    // The numbers hold a few digits; their captions take the room they need.
    for (NumericField *field : {gageZTxt, labelSizeTxt, decimalsTxt})
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00000.000")));

    auto *controls = new QGridLayout;
    int row = 0;
    controls->addWidget(slopeOptions[0], row++, 0, 1, 2);
    controls->addWidget(slopeOptions[1], row++, 0, 1, 2);
    controls->addWidget(zLabel, row, 0);
    controls->addWidget(gageZTxt, row++, 1, Qt::AlignLeft);
    controls->addWidget(zHint, row++, 0, 1, 2, Qt::AlignRight);
    controls->setRowMinimumHeight(row++, zHint->sizeHint().height() / 2);
    controls->addWidget(intervalLabel, row++, 0, 1, 2);
    controls->addWidget(tickIntervalList, row++, 0, 1, 2);
    controls->addWidget(firstLabeledLbl, row, 0);
    controls->addLayout(withArrows(firstLabelNumber, firstLabelSpin), row++, 1);
    controls->addWidget(sizeLabel, row, 0);
    controls->addLayout(withArrows(labelSizeTxt, sizeSpin.box), row++, 1);
    controls->addWidget(decimalsLabel, row, 0);
    controls->addLayout(withArrows(decimalsTxt, decimalsSpin.box), row++, 1);
    controls->addWidget(cmdRoundLabels, row++, 0, Qt::AlignLeft);
    controls->setRowMinimumHeight(row++, zHint->sizeHint().height() / 2);
    controls->addWidget(setupMarkersOption(pages[1]), row++, 0, 1, 2);
    controls->setRowStretch(row, 1);

    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(previewArea, 1);
    previewColumn->addWidget(zoomBar);
    previewColumn->addWidget(readabilityLabel);

    // The controls scroll when the window is made smaller than they are
    // tall (tiled windows), rather than be squeezed over each other.
    auto *controlsPanel = new QWidget;
    controlsPanel->setObjectName(QStringLiteral("DesignControls"));
    controls->setContentsMargins(0, 0, 0, 0);
    controlsPanel->setLayout(controls);
    auto *controlsScroll = new QScrollArea(pages[1]);
    controlsScroll->setObjectName(QStringLiteral("DesignControlsScroll"));
    controlsScroll->setFrameShape(QFrame::NoFrame);
    controlsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    controlsScroll->setWidgetResizable(true);
    controlsScroll->setWidget(controlsPanel);
    controlsScroll->viewport()->setAutoFillBackground(false);
    controlsPanel->setAutoFillBackground(false);
    controlsScroll->setMinimumWidth(controlsPanel->sizeHint().width()
                                    + controlsScroll->verticalScrollBar()->sizeHint().width());
    controlsScroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *body = new QHBoxLayout;
    body->addLayout(previewColumn, 1);
    body->addWidget(controlsScroll);

    auto *layout = new QVBoxLayout(pages[1]);
    layout->addWidget(descriptionLabel);
    layout->addWidget(descriptionText);
    layout->addWidget(descriptionFitLabel);
    layout->addLayout(body, 1);

    // The vertical gage is chosen from the start; its handler runs now that
    // every control is there.
    slopeOptions[0]->setChecked(true);
}

// How much of the description the printed gage shows.
void GageWindow::Private::showDescriptionFit()
{
    const QString text = descriptionText->text();
    const QString printed = PrintedDescription(text);
    if (printed.size() == text.trimmed().size()) {
        descriptionFitLabel->setText(
            QStringLiteral("%1 of %2 characters print on the gage.").arg(text.size()).arg(PrintedDescriptionLength));
        descriptionFitLabel->setForegroundRole(QPalette::PlaceholderText);
        return;
    }
    const qsizetype lastWord = printed.lastIndexOf(QLatin1Char(' '));
    descriptionFitLabel->setText(
        QStringLiteral("Only the first %1 of %2 characters print, up to \u201c%3\u201d.")
            .arg(printed.size())
            .arg(text.size())
            .arg(lastWord < 0 ? printed : printed.mid(lastWord + 1)));
    descriptionFitLabel->setForegroundRole(QPalette::WindowText);
}

// Redraws the picture when it is out of date; the notice and the picture show
// whether there is enough of a rating table to draw.
GageWindow::Private::Redraw GageWindow::Private::RefreshPreview()
{
    showFirstLabel();
    const qsizetype n = qMax<qsizetype>(design.rating.size() - 1, 0);
    showPreviewNotice(n < 2 ? NoDataText : QString());
    readabilityLabel->setVisible(n > 1 && !readabilityLabel->text().isEmpty());
    // The picture is planned when its tab is shown: a long table opens on the
    // rating tab without laying out thousands of ticks nobody sees yet.
    if (previewCurrent || tabs->currentIndex() != 1)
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
    // A gage too long for any wall is said in place of its picture, without
    // a box to dismiss at every change: printing it is refused all the same.
    if (redraw.outcome == Redraw::Outcome::TooLong)
        showPreviewNotice(redraw.message);
    return redraw;
}

// The notice in place of the picture, or the picture when there is none.
void GageWindow::Private::showPreviewNotice(const QString &notice)
{
    noDataLabel->setText(notice);
    noDataLabel->setVisible(!notice.isEmpty());
    picture->setVisible(notice.isEmpty());
    zoomBar->setVisible(notice.isEmpty());
}

GageWindow::Private::Redraw GageWindow::Private::DrawGagePreview(float slope)
{
    // The preview is drawn for the printer's page, with the queue's margins.
    const QSizeF printable = printer().printableSizeMm();

    // The picture shows the gage as it will print: a window not yet shown is
    // laid out first, so that the whole gage fits the room it will have.
    if (!previewArea->isVisible() && q->layout())
        q->layout()->activate();

    GagePreviewWidget::Settings settings;
    settings.printable = printable;
    settings.ratio = AppSettings.PrinterScaleRatio;
    settings.labelsFont = AppSettings.GageLabelsFont;
    settings.notesFont = AppSettings.GageNotesFont;
    settings.name = q->caption();
    settings.textSizeFactor = AppSettings.TextSizeFactor;
    const Status drawn = picture->drawGage(design, slope, settings);
    showReadability();
    if (!drawn && picture->refusedAsTooLong())
        return {Redraw::Outcome::TooLong, drawn.message};
    if (!drawn)
        return {Redraw::Outcome::Failed, drawn.message};
    return {};
}

void GageWindow::Private::reportRedraw(const Redraw &redraw)
{
    switch (redraw.outcome) {
    case Redraw::Outcome::Done:
    case Redraw::Outcome::TooLong:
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
    SetLabeledTickInterval(design, qint16(TickIntervalValues[index]));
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
    const double shown = ReadTypedNumber(labelSizeTxt->text()).decimal;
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

// Every warning the print would give, worst first, under the picture: one
// paragraph each, wrapped over as many lines as it needs.
void GageWindow::Private::showReadability()
{
    const QStringList &warnings = picture->warnings();
    readabilityLabel->setText(warnings.join(QLatin1Char('\n')));
    readabilityLabel->setVisible(!warnings.isEmpty() && !picture->isHidden());
}

// The first labelled tick by its number, 1 for the lowest tick.
void GageWindow::Private::showFirstLabel()
{
    firstLabelNumber->setText(QString::number(design.FirstLabelOffset + 1));
    firstLabelNumber->setEnabled(tickIntervalIndex != 0);
}
