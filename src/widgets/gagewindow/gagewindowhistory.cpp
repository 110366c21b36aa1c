#include "widgets/gagewindow/gagewindow_p.h"

#include "widgets/parts/numericfield.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QUndoStack>

#include <cstring>
#include <functional>

// Undo and redo of the gage window: each step holds the whole gage before and
// after the change. A gage is small (a rating table of at most 32,767 rows),
// so whole copies keep every kind of change — a design control, a computed or
// loaded table, the description — undoable by one simple rule.

namespace {

// The same float to the last bit, so that a step is recorded for any change a
// saved file would show.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// What the user changed, leaving aside the file the gage is saved in and the
// sizes the tick layout works out while drawing.
bool sameContent(const GageDesign &a, const GageDesign &b)
{
    return sameBits(a.LF, b.LF) && a.Description == b.Description && a.hQDataFile == b.hQDataFile
        && sameBits(a.K1, b.K1) && sameBits(a.K2, b.K2) && sameBits(a.U, b.U)
        && sameBits(a.Qmin, b.Qmin) && sameBits(a.Qmax, b.Qmax) && sameBits(a.Qinc, b.Qinc)
        && a.Hunits == b.Hunits && a.Qunits == b.Qunits && sameBits(a.Z, b.Z)
        && sameBits(a.TextSize, b.TextSize) && a.Decimals == b.Decimals
        && a.SlopeChoice == b.SlopeChoice && a.FirstLabelOffset == b.FirstLabelOffset
        && a.LabeledTickInterval == b.LabeledTickInterval && SameRatingTable(a.rating, b.rating)
        && a.ratingSource == b.ratingSource && a.written == b.written && a.MachineReadable == b.MachineReadable;
}

class GageChange : public QUndoCommand
{
public:
    using Restore = std::function<void(const GageDesign &)>;

    GageChange(Restore restore, GageDesign before, GageDesign after, const QString &what, int mergeId)
        : QUndoCommand(what)
        , m_restore(std::move(restore))
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_mergeId(mergeId)
    {
    }

    // The change is already on the gage when it is pushed.
    void redo() override
    {
        if (m_pushed)
            m_restore(m_after);
        m_pushed = true;
    }
    void undo() override { m_restore(m_before); }
    int id() const override { return m_mergeId; }
    bool mergeWith(const QUndoCommand *other) override
    {
        if (other->id() != m_mergeId)
            return false;
        m_after = static_cast<const GageChange *>(other)->m_after;
        return true;
    }

private:
    Restore m_restore;
    GageDesign m_before;
    GageDesign m_after;
    int m_mergeId;
    bool m_pushed = false;
};

} // namespace

void GageWindow::Private::setupHistory()
{
    history = new QUndoStack(q);
    history->setObjectName(QStringLiteral("GageHistory"));
    // The saved state is where the stack is clean: undoing back to it makes
    // the gage saved again, any other step unsaved.
    connect(history, &QUndoStack::cleanChanged, this, [this](bool clean) {
        design.UnSavedGage = !clean;
        q->setWindowModified(!clean);
    });
}

void GageWindow::Private::recordChange(const QString &what, int mergeId)
{
    // Controls brought up to date by an undo or redo change nothing of their own.
    if (restoring || sameContent(recorded, design))
        return;
    GageDesign before = recorded;
    recorded = design;
    const auto restore = [this](const GageDesign &kept) { restoreDesign(kept); };
    history->push(new GageChange(restore, std::move(before), design, what, mergeId));
    design.UnSavedGage = !history->isClean();
    q->setWindowModified(design.UnSavedGage);
}

void GageWindow::Private::restoreDesign(const GageDesign &kept)
{
    const QString filename = design.Filename;
    const bool untitled = design.UntitledGage;
    const bool unsaved = design.UnSavedGage;
    design = kept;
    design.Filename = filename;
    design.UntitledGage = untitled;
    design.UnSavedGage = unsaved;
    recorded = design;

    // The controls show the gage again; their handlers find nothing to apply.
    const QString title = q->windowTitle();
    labelSizeApplied = design.TextSize;
    labelSizeSeen = true;
    decimalsApplied = design.Decimals;
    restoring = true;
    FillForm();
    restoring = false;
    q->setWindowTitle(title);
    recorded = design;
    previewCurrent = false;
    if (tabs->currentIndex() == 1)
        refreshAndReport();
}

void GageWindow::Private::startHistory(bool saved)
{
    recorded = design;
    history->clear();
    if (saved)
        history->setClean();
    else
        history->resetClean();
    design.UnSavedGage = !saved;
    q->setWindowModified(!saved);
}
