/*
 * A modal dialog that picks a catalogue structure and its units, and shows the structure's rating.
 * Changing the family refills the size list. Any change of size, unit or committed crest length
 * rebuilds the details text through showDetails. The crest length is kept as a double in
 * m_crestLengthValue, and m_crestLengthShown holds the exact text the field was given, so an
 * untouched field never rounds the value. setChoice loads a StructureChoice and choice reads one
 * back. CmdOK_Click accepts only when a length-rated structure has a positive length.
 */
#include "widgets/dialogs/structuredialog.h"

#include "core/numberformat.h"
#include "core/ratingsource.h"
#include "core/structures.h"
#include "core/units.h"
#include "widgets/parts/formscaling.h"
#include "widgets/parts/numericfield.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QString number(double value)
{
    // Narrows to float before formatting. This is also the formatter handed to PowerLawText.
    return GeneralText(float(value));
}

} // namespace

StructureDialog::StructureDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("StructureForm"));
    setWindowTitle(QStringLiteral("Standard Structure"));
    setModal(true);

    m_familyList = new QComboBox(this);
    m_familyList->setObjectName(QStringLiteral("FamilyList"));
    // Filled once. Only the size list depends on the current family.
    m_familyList->addItems(Structures().families());
    m_sizeList = new QComboBox(this);
    m_sizeList->setObjectName(QStringLiteral("SizeList"));

    m_crestLength = new NumericField(this);
    m_crestLength->setObjectName(QStringLiteral("CrestLengthTxt"));
    m_crestLength->setMinusAllowed(false);
    m_crestLengthUnits = new QLabel(this);
    m_crestLengthUnits->setObjectName(QStringLiteral("CrestLengthUnits"));
    auto *crestRow = new QHBoxLayout;
    crestRow->addWidget(m_crestLength, 1);
    crestRow->addWidget(m_crestLengthUnits);

    m_headUnitsList = new QComboBox(this);
    m_headUnitsList->setObjectName(QStringLiteral("HUnitsList"));
    // The list order follows HeadUnitTable, because choice() and showDetails use the current index
    // as the unit number. The flow units below follow FlowUnitTable in the same way.
    for (const HeadUnit &unit : HeadUnitTable())
        m_headUnitsList->addItem(unit.longName);
    m_flowUnitsList = new QComboBox(this);
    m_flowUnitsList->setObjectName(QStringLiteral("QUnitsList"));
    for (const FlowUnit &unit : FlowUnitTable())
        m_flowUnitsList->addItem(unit.longName);

    auto *form = new QFormLayout;
    // Each caption is the buddy label of its control, so its & shortcut moves focus to that
    // control.
    const auto caption = [this](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    form->addRow(caption(QStringLiteral("&Family:"), m_familyList), m_familyList);
    form->addRow(caption(QStringLiteral("&Size:"), m_sizeList), m_sizeList);
    // Kept in a member so showDetails can disable the caption together with the field.
    m_crestLengthCaption = caption(QStringLiteral("Crest &length L:"), m_crestLength);
    form->addRow(m_crestLengthCaption, crestRow);
    form->addRow(caption(QStringLiteral("&Head units:"), m_headUnitsList), m_headUnitsList);
    form->addRow(caption(QStringLiteral("&Discharge units:"), m_flowUnitsList), m_flowUnitsList);

    m_details = new QTextBrowser(this);
    m_details->setObjectName(QStringLiteral("StructureDetails"));
    // The details box only shows plain text and never follows links.
    m_details->setOpenLinks(false);
    m_details->setMinimumHeight(TwipsToPixelsX(3600, this));

    auto *cancel = new QPushButton(QStringLiteral("Canc&el"), this);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    // Cancel never takes Enter; Enter goes to the OK default.
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("CmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &StructureDialog::CmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto *page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addWidget(m_details, 1);
    page->addLayout(buttons);

    // fillSizes blocks the size list's signals, so the details must be rebuilt explicitly after
    // the sizes change.
    connect(m_familyList, &QComboBox::currentIndexChanged, this, [this] {
        fillSizes();
        showDetails();
    });
    connect(m_sizeList, &QComboBox::currentIndexChanged, this, &StructureDialog::showDetails);
    connect(m_headUnitsList, &QComboBox::currentIndexChanged, this, &StructureDialog::showDetails);
    connect(m_flowUnitsList, &QComboBox::currentIndexChanged, this, &StructureDialog::showDetails);
    connect(m_crestLength, &NumericField::committed, this, [this](float value) {
        // The length as shown stays exact; one that is not positive is
        // refused: the last one comes back.
        if (m_crestLength->text() == m_crestLengthShown)
            return;
        if (value > 0)
            m_crestLengthValue = value;
        // Rewriting the field puts the stored length back in its standard text. A refused 0 brings
        // back the last good length.
        showCrestLength();
        showDetails();
    });

    setTabOrder(m_familyList, m_sizeList);
    setTabOrder(m_sizeList, m_crestLength);
    setTabOrder(m_crestLength, m_headUnitsList);
    setTabOrder(m_headUnitsList, m_flowUnitsList);
    setTabOrder(m_flowUnitsList, m_details);
    setTabOrder(m_details, ok);
    setTabOrder(ok, cancel);

    // The first family became current before the connections above, so no signal filled the sizes.
    // This call fills them.
    fillSizes();
    m_headUnitsList->setCurrentIndex(0);
    m_flowUnitsList->setCurrentIndex(CfsFlowUnit);
    showDetails();
    resize(TwipsToPixelsX(7200, this), sizeHint().height());
    CenterForm(this);
}

void StructureDialog::setChoice(const StructureChoice &choice)
{
    // When the id is not found, the family and size lists keep their current selection, and only
    // the units and the length are applied.
    const Structure *structure = Structures().find(choice.id);
    if (structure) {
        m_familyList->setCurrentText(structure->family);
        // Called directly because setCurrentText emits nothing when the family is already current.
        fillSizes();
        m_sizeList->setCurrentIndex(m_sizeList->findData(structure->id));
    }
    // Out-of-range unit numbers are clamped into the lists: a head unit of 99 becomes
    // HeadUnitCount - 1, and -3 becomes 0.
    m_headUnitsList->setCurrentIndex(qBound(0, int(choice.headUnit), HeadUnitCount - 1));
    m_flowUnitsList->setCurrentIndex(qBound(0, int(choice.flowUnit), FlowUnitCount - 1));
    // A missing or non-positive length is stored as 0, which means none; the field is then shown
    // blank.
    m_crestLengthValue = choice.crestLength && *choice.crestLength > 0 ? *choice.crestLength : 0;
    showCrestLength();
    showDetails();
}

void StructureDialog::showCrestLength()
{
    // Records the shown text so the committed handler can tell an unchanged field from an edit.
    m_crestLengthShown = m_crestLengthValue > 0 ? FieldText(float(m_crestLengthValue)) : QString();
    m_crestLength->setText(m_crestLengthShown);
}

StructureChoice StructureDialog::choice() const
{
    StructureChoice choice;
    choice.id = currentId();
    const Structure *structure = Structures().find(choice.id);
    // A length goes back only for a structure that needs one, even if one was typed for an earlier
    // pick.
    if (structure && structure->needsCrestLength && m_crestLengthValue > 0)
        choice.crestLength = m_crestLengthValue;
    choice.headUnit = qint16(m_headUnitsList->currentIndex());
    choice.flowUnit = qint16(m_flowUnitsList->currentIndex());
    return choice;
}

QString StructureDialog::currentId() const
{
    return m_sizeList->currentData().toString();
}

QString StructureDialog::detailsText() const
{
    return m_details->toPlainText();
}

void StructureDialog::fillSizes()
{
    // Blocks signals so clearing and refilling the list don't run showDetails for each item.
    // Callers run it once afterwards.
    const QSignalBlocker blocker(m_sizeList);
    m_sizeList->clear();
    const QString family = m_familyList->currentText();
    for (const Structure &structure : Structures().structures) {
        if (structure.family == family)
            m_sizeList->addItem(structure.size, structure.id);
    }
    // The family's usual size, e.g. the 90-degree notch rather than the first angle.
    const Structure *usual = Structures().familyDefault(family);
    // When the usual size is missing from the list, findData gives -1 and qMax turns it into the
    // first entry. A family with no usual size also opens on its first entry.
    m_sizeList->setCurrentIndex(usual ? qMax(0, m_sizeList->findData(usual->id)) : 0);
}

void StructureDialog::showDetails()
{
    const Structure *structure = Structures().find(currentId());
    // qMax guards against index -1 from an empty list, so the lookups into the unit tables stay in
    // range.
    const qint16 headUnit = qint16(qMax(0, m_headUnitsList->currentIndex()));
    const qint16 flowUnit = qint16(qMax(0, m_flowUnitsList->currentIndex()));
    const bool needsLength = structure && structure->needsCrestLength;
    m_crestLength->setEnabled(needsLength);
    m_crestLengthCaption->setEnabled(needsLength);
    // The unit label follows the head units even while the field is disabled.
    m_crestLengthUnits->setText(HeadUnitTable()[headUnit].abbreviation);
    if (!structure) {
        m_details->setPlainText(QString());
        return;
    }

    QStringList lines{structure->name()};
    StructureRating rating;
    const std::optional<double> length =
        m_crestLengthValue > 0 ? std::optional<double>(m_crestLengthValue) : std::nullopt;
    // When make fails, the details only ask for a crest length, followed by the reader lines.
    if (StructureRating::make(*structure, headUnit, flowUnit, length, rating)) {
        const QString units = QStringLiteral("h in %1, Q in %2")
                                  .arg(HeadUnitTable()[headUnit].abbreviation,
                                       FlowUnitTable()[flowUnit].label);
        // A power law is written as one equation. Otherwise the equation is written with its crest
        // length and contraction terms.
        if (rating.isPowerLaw())
            lines << QStringLiteral("%1   (%2)").arg(PowerLawText(number(rating.K1()), rating.K2(), rating.u(), number), units);
        else
            lines << QStringLiteral("Q = %1 h^%2 (%3 - %4 h)   (%5); not a single power law: the "
                                    "rating table is made point by point")
                         .arg(number(rating.K1()), number(rating.u()), number(*rating.crestLength()),
                              number(structure->contraction), units);
        lines << QStringLiteral("Valid head range: %1").arg(HeadRangeText(rating));
        // The proposed discharges line appears only when a range can be proposed.
        if (const std::optional<DischargeRange> range = ProposeDischargeRange(rating))
            lines << QStringLiteral("Proposed discharges: %1").arg(DischargeRangeText(*range, flowUnit));
    } else {
        lines << QStringLiteral("Enter the crest length L, in %1.").arg(HeadUnitTable()[headUnit].longName);
    }
    lines << StructureReaderLines(*structure, headUnit);
    m_details->setPlainText(lines.join(QLatin1Char('\n')));
}

void StructureDialog::CmdOK_Click()
{
    // A length still being typed is committed first, so the check below sees it.
    if (m_crestLength->hasFocus())
        m_crestLength->commit();
    const Structure *structure = Structures().find(currentId());
    // With no size selected, OK does nothing and the dialog stays open.
    if (!structure)
        return;
    // The dialog stays open and focus goes back to the field so the length can be entered.
    if (structure->needsCrestLength && !(m_crestLengthValue > 0)) {
        Dialogs().message(this, AppTitle, QStringLiteral("Please enter a crest length greater than 0."),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        m_crestLength->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}
