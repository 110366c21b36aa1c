/*
 * Runs a modal dialog that edits the coefficients K1, K2 and u of the rating equation Q = K1 (h1 +
 * K2)^u, the discharge range with its tick increment, and the head and discharge units. The caller
 * hands in values through setEquation. Each non-spontaneous show runs activate, which fills the
 * unit lists and the number fields from the stored state. Each number field reports its commits to
 * commitField, which checks the number against its row in Rules and keeps the last accepted number
 * per field. OK runs the optional check m_check on equation() before accepting. Every way of
 * cancelling goes through reject, which sets m_cancelled.
 */
#include "model/ratingequationdialog.h"

#include "model/units.h"
#include "ui/formscaling.h"
#include "ui/numberformat.h"
#include "ui/numericfield.h"
#include "ui/userdialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// How each number field takes and shows its value.
struct FieldRule
{
    // Object name given to the field; the rows use it to name each field in the dialog.
    const char *name;
    // When false, commitField refuses any number at or below 0; of the six rows, only K2 may be
    // zero or negative.
    bool acceptsZeroAndNegative;
    // Display pattern passed to FormatTrim, both for an accepted number and for the number
    // restored after a refusal.
    const char16_t *pattern;
    const char *caption;  // in the messages that refuse a value
};

// Row i describes m_fields[i]: the constructor and commitField both index this table by field
// number, so moving a row changes which field it rules.
constexpr FieldRule Rules[] = {
    {"TxtK1", false, u"###0.####", "K1"},
    {"TxtK2", true, u"###0.####", "K2"},
    {"TxtU", false, u"###0.###", "The exponent u"},
    {"QTxt0", false, u"###0.###", "Q Minimum"},
    {"QTxt1", false, u"###0.###", "Q Maximum"},
    {"QTxt2", false, u"###0.###", "Q Increment"},
};

// The dialog was laid out at 8070 x 4725 twips.
constexpr double DesignWidth = 8070;
// Both sizes go to SetFormSizeTwips at the end of the constructor.
constexpr double DesignHeight = 4725;

// Converts a horizontal twip measure to pixels for the given widget; used for the spacings and the
// minimum widths of the unit columns.
int twipsToPixels(double twips, const QWidget *widget)
{
    return TwipsToPixelsX(twips, widget);
}

// The label is parented to the given widget, and its object name is set only when one is passed.
QLabel *label(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

RatingEquationDialog::RatingEquationDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QEqnForm"));
    setWindowTitle(QStringLiteral("Rating Equation"));
    setModal(true);

    // The fields are made before the layouts so each layout can place them by index; every commit
    // is routed to commitField together with the field's own index.
    for (int i = 0; i < FieldCount; ++i) {
        auto *field = new NumericField(this);
        field->setObjectName(QLatin1String(Rules[i].name));
        field->setOnFocus(NumericField::OnFocus::SelectAllThenCommit);
        connect(field, &NumericField::committed, this,
                [this, i](float value) { commitField(i, value); });
        m_fields[i] = field;
    }

    auto *frame = new QGroupBox(QStringLiteral("Rating Equation"), this);
    frame->setObjectName(QStringLiteral("EqnFrame"));

    // Left half: the coefficients, the form of the equation and the head unit.
    auto *coefficients = new QGridLayout;
    coefficients->addWidget(label(QStringLiteral("Coefficients:"), frame), 0, 0, 1, 3);
    coefficients->addWidget(label(QStringLiteral("K<sub>1</sub>"), frame, "K1Label"), 1, 0);
    coefficients->addWidget(m_fields[K1Field], 1, 1);
    coefficients->addWidget(label(QStringLiteral("K<sub>2</sub>"), frame, "K2Label"), 2, 0);
    coefficients->addWidget(m_fields[K2Field], 2, 1);
    m_headUnitsLabel = label(QStringLiteral("units"), frame, "HUnitsTxt");
    coefficients->addWidget(m_headUnitsLabel, 2, 2);
    coefficients->addWidget(label(QStringLiteral("u"), frame, "ULabel"), 3, 0);
    coefficients->addWidget(m_fields[UField], 3, 1);
    coefficients->setColumnStretch(1, 1);
    // Column 2 shows the head unit abbreviation, which changes with the list; the minimum width
    // keeps the column from resizing when it does.
    coefficients->setColumnMinimumWidth(2, twipsToPixels(700, this));

    auto *equationForm = new QHBoxLayout;
    equationForm->addWidget(label(QStringLiteral("Equation Form:"), frame, "Label7"));
    auto *equationImage = label(
        QStringLiteral("<span style=\"font-size:large\"><i>Q</i> = K<sub>1</sub> "
                       "(<i>h</i><sub>1</sub> + K<sub>2</sub>)<sup><i>u</i></sup></span>"),
        frame, "EquationImage");
    equationImage->setTextFormat(Qt::RichText);
    equationForm->addWidget(equationImage, 1);

    m_headUnitsList = new QComboBox(frame);
    m_headUnitsList->setObjectName(QStringLiteral("HUnitsList"));
    // List index i is entry i of HeadUnitTable; HUnitsList_Click relies on this when it looks up
    // the abbreviation.
    for (const HeadUnit &unit : HeadUnitTable())
        m_headUnitsList->addItem(unit.longName);
    auto *headUnits = new QHBoxLayout;
    headUnits->addWidget(label(QStringLiteral("Head Units (h<sub>1</sub>):"), frame, "Label4"));
    headUnits->addWidget(m_headUnitsList, 1);

    auto *left = new QVBoxLayout;
    left->addLayout(coefficients);
    left->addSpacing(twipsToPixels(120, this));
    left->addLayout(equationForm);
    left->addStretch(1);
    left->addLayout(headUnits);

    // Right half: the discharge range, the tick interval and the discharge unit.
    auto *range = new QGridLayout;
    range->addWidget(label(QStringLiteral("Discharge Range and Tick Mark Interval:"), frame), 0, 0,
                     1, 3);
    // The ampersands mark keyboard mnemonics; setBuddy moves the focus to the number field when
    // the mnemonic of its caption is pressed.
    const char *rangeCaptions[] = {"Q Mi&nimum", "Q Ma&ximum", "Q &Increment"};
    for (int i = 0; i < 3; ++i) {
        auto *caption = label(QLatin1String(rangeCaptions[i]), frame);
        caption->setBuddy(m_fields[QminField + i]);
        range->addWidget(caption, i + 1, 0);
        range->addWidget(m_fields[QminField + i], i + 1, 1);
        // These labels stay empty until QUnitsList_Click writes the discharge abbreviation into
        // all three.
        m_flowUnitsLabels[i] = label(QString(), frame);
        m_flowUnitsLabels[i]->setObjectName(QStringLiteral("QUnitsTxt%1").arg(i));
        range->addWidget(m_flowUnitsLabels[i], i + 1, 2);
    }
    range->setColumnStretch(1, 1);
    range->setColumnMinimumWidth(2, twipsToPixels(900, this));

    m_flowUnitsList = new QComboBox(frame);
    m_flowUnitsList->setObjectName(QStringLiteral("QUnitsList"));
    for (const FlowUnit &unit : FlowUnitTable())
        m_flowUnitsList->addItem(unit.longName);
    auto *flowUnits = new QHBoxLayout;
    flowUnits->addWidget(label(QStringLiteral("Discharge Units (Q):"), frame, "Label5"));
    flowUnits->addWidget(m_flowUnitsList, 1);

    auto *right = new QVBoxLayout;
    right->addLayout(range);
    right->addStretch(1);
    right->addLayout(flowUnits);

    auto *columns = new QHBoxLayout(frame);
    columns->addLayout(left, 1);
    columns->addSpacing(twipsToPixels(240, this));
    columns->addLayout(right, 1);

    auto *cancel = new QPushButton(QStringLiteral("Canc&el"), this);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    // With auto-default off, Enter triggers OK even when Cancel has the focus.
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("CmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &RatingEquationDialog::CmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &RatingEquationDialog::CmdCancel_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto *page = new QVBoxLayout(this);
    page->addWidget(frame, 1);
    page->addLayout(buttons);

    // These connections are made after the lists are filled, so the index change caused by the
    // first addItem does not run the handlers.
    connect(m_headUnitsList, &QComboBox::currentIndexChanged, this,
            &RatingEquationDialog::HUnitsList_Click);
    connect(m_flowUnitsList, &QComboBox::currentIndexChanged, this,
            &RatingEquationDialog::QUnitsList_Click);

    // Top to bottom, left half first.
    setTabOrder(m_fields[K1Field], m_fields[K2Field]);
    setTabOrder(m_fields[K2Field], m_fields[UField]);
    setTabOrder(m_fields[UField], m_headUnitsList);
    setTabOrder(m_headUnitsList, m_fields[QminField]);
    setTabOrder(m_fields[QminField], m_fields[QmaxField]);
    setTabOrder(m_fields[QmaxField], m_fields[QincField]);
    setTabOrder(m_fields[QincField], m_flowUnitsList);
    setTabOrder(m_flowUnitsList, ok);
    setTabOrder(ok, cancel);

    // The design size, unless the fonts in use need more room; not scaled.
    SetFormSizeTwips(this, DesignWidth, DesignHeight);
    // The fixed size grows only where the minimum size hint is larger than the design size, so the
    // dialog can never be resized by the user.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    CenterForm(this);
}

RatingEquationDialog::~RatingEquationDialog() = default;

// Out-of-range indexes are clamped rather than refused: -1 gives 0, and HeadUnitCount gives
// HeadUnitCount - 1.
void RatingEquationDialog::setNewLengthUnits(int index)
{
    m_newLengthUnits = qint16(qBound(0, index, HeadUnitCount - 1));
}

void RatingEquationDialog::setNewFlowUnits(int index)
{
    m_newFlowUnits = qint16(qBound(0, index, FlowUnitCount - 1));
}

// The unit indexes are only stored here. activate puts them into the lists when the dialog is next
// shown.
void RatingEquationDialog::setEquation(const RatingEquation &equation)
{
    setK1(equation.K1);
    setK2(equation.K2);
    setU(equation.U);
    setQmin(equation.Qmin);
    setQmax(equation.Qmax);
    setQinc(equation.Qinc);
    setHunits(equation.Hunits);
    setQunits(equation.Qunits);
    setNewLengthUnits(equation.headUnit);
    setNewFlowUnits(equation.flowUnit);
}

// Built from the accessors; CmdOK_Click passes this to m_check, so a check sees the numbers as
// last accepted.
RatingEquation RatingEquationDialog::equation() const
{
    RatingEquation equation;
    equation.K1 = K1();
    equation.K2 = K2();
    equation.U = U();
    equation.Qmin = Qmin();
    equation.Qmax = Qmax();
    equation.Qinc = Qinc();
    equation.headUnit = NewLengthUnits();
    equation.flowUnit = NewFlowUnits();
    equation.Hunits = Hunits();
    equation.Qunits = Qunits();
    return equation;
}

void RatingEquationDialog::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, so only a show made by the program reloads the dialog and discards edits.
    if (!event->spontaneous())
        activate();
    QDialog::showEvent(event);
}

void RatingEquationDialog::activate()
{
    // Selecting an entry runs its handler only when the selection changes.
    const qint16 lengthUnits = m_newLengthUnits;
    const qint16 flowUnits = m_newFlowUnits;
    m_headUnitsList->setCurrentIndex(lengthUnits);
    HUnitsList_Click(lengthUnits);
    m_flowUnitsList->setCurrentIndex(flowUnits);
    QUnitsList_Click(flowUnits);

    // The fields are filled with the general format here; commitField switches a field to its
    // pattern when it commits.
    for (int i = 0; i < FieldCount; ++i)
        m_fields[i]->setText(GeneralText(m_values[i]));

    // The dialog opens in K1, and opening it enters that field: its number is
    // taken as accepted and selected, so that a refused entry typed at once
    // brings back the number the dialog was given.
    NumericField *first = m_fields[K1Field];
    first->setFocus(Qt::OtherFocusReason);
    first->commit();
    first->selectAll();
}

void RatingEquationDialog::HUnitsList_Click(int index)
{
    // An index outside the table, including the -1 a combo box reports when it has no selection,
    // is ignored.
    if (index < 0 || index >= HeadUnitCount)
        return;
    const QString abbreviation = HeadUnitTable()[index].abbreviation;
    m_headUnitsLabel->setText(abbreviation);
    m_newLengthUnits = qint16(index);
    m_hunits = abbreviation;
}

void RatingEquationDialog::QUnitsList_Click(int index)
{
    if (index < 0 || index >= FlowUnitCount)
        return;
    const QString abbreviation = FlowUnitTable()[index].abbreviation;
    for (QLabel *unitsLabel : m_flowUnitsLabels)
        unitsLabel->setText(abbreviation);
    m_newFlowUnits = qint16(index);
    m_qunits = abbreviation;
}

void RatingEquationDialog::commitField(int field, float value)
{
    // A refused number brings back the field's last accepted one, and says why
    // unless that is what the field shows already.
    NumericField *box = m_fields[field];
    // Whether the text parses at all decides which of the two refusal messages is shown.
    const bool number = box->holdsNumber();
    // For example, a Q Minimum of 0 is refused with "Q Minimum must be greater than 0.", while K2
    // = -1.5 passes, because its row accepts zero and negatives.
    if (!number || (!Rules[field].acceptsZeroAndNegative && value <= 0)) {
        const QString typed = box->text().trimmed();
        const QString restored = FormatTrim(m_lastAccepted[field], Rules[field].pattern);
        // When the text already equals the restored number, there is nothing to bring back, so no
        // message is shown and the last accepted number is used silently; this keeps a refusal
        // from repeating.
        if (typed != restored) {
            box->refuse(number ? QLatin1String(Rules[field].caption) + QStringLiteral(" must be greater than 0.")
                               : QStringLiteral("\"%1\" is not a number.").arg(typed),
                        restored);
            return;
        }
        value = m_lastAccepted[field];
    }
    // m_values changes only together with m_lastAccepted, so a committed but unchanged number
    // leaves both as they were.
    if (value != m_lastAccepted[field]) {
        m_lastAccepted[field] = value;
        m_values[field] = value;
    }
    // The committed text is always rewritten through the field's pattern, whether the number was
    // accepted or restored.
    m_fields[field]->setText(FormatTrim(value, Rules[field].pattern));
}

void RatingEquationDialog::CmdOK_Click()
{
    // A number typed into the field that still has the focus counts too, however
    // OK was pressed.
    for (NumericField *field : m_fields) {
        if (field->hasFocus())
            field->commit();
    }
    // Without a check, OK accepts at once. A Status that tests false refuses the values and
    // carries the message shown to the user.
    if (m_check) {
        if (const Status checked = m_check(equation()); !checked) {
            Dialogs().message(this, AppTitle, checked.message, UserDialogs::Buttons::Ok,
                              UserDialogs::Icon::Warning);
            // Back to the range, where such a refusal is mostly mended.
            NumericField *field = m_fields[QminField];
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
            return;
        }
    }
    // This is the only place m_cancelled is cleared.
    m_cancelled = false;
    accept();
}

void RatingEquationDialog::CmdCancel_Click()
{
    reject();
}

// Cancel, Escape and the close box all end here.
void RatingEquationDialog::reject()
{
    // Set before QDialog::reject, so it already holds when exec returns or the rejected signal
    // reaches its receivers.
    m_cancelled = true;
    QDialog::reject();
}
