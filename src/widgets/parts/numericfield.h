#pragma once

#include <QLineEdit>

// A one-line box for a number the user types. Every numeric field of the
// program behaves the same way:
//   - typed characters go through FilterNumericKey (digits, sign, exponent,
//     the separators of any locale, Backspace, "%&'(" pass; the rest, other
//     control characters included, are dropped); the clipboard keys (copy,
//     cut, paste) and select all (Ctrl+A) work, and pasted or dropped text
//     keeps only the characters that pass;
//   - Escape puts back the last value taken (the text the program last wrote,
//     or the last one committed) and stays in the field; with nothing to put
//     back it goes on to the window, where a dialog takes it as Cancel;
//   - Enter commits at once and then goes on to the window, so that a
//     dialog's default button takes it; a commit that refused the value keeps
//     it (the user is to correct the field first);
//   - entering the field selects its whole text, and some fields also commit
//     on entry (see OnFocus);
//   - leaving the field for another control commits. Switching to another
//     application or opening a menu or message box does not, nor does coming
//     back from it count as entering the field; a window that opens with the
//     focus in the field does enter it.
//
// Committing reads the text with ReadTypedNumber. A text that is not a number
// here ("0,0138" where "." is the decimal point, "1,500" that could be read
// two ways) is refused by the field itself: the user is told why through
// Dialogs() and the last value taken comes back, and committed is not
// emitted. Otherwise committed(value) is emitted (0 for an empty field). What
// the number means belongs to the owner: the owner's slot applies its range
// rules and writes the value back with setText(FieldText(value)), which shows
// it in full, so that taking the shown text again changes nothing. The signal
// is emitted synchronously and never re-entered, so the slot may show a
// message box through Dialogs() or close the window; to destroy the field
// itself it uses deleteLater().
//
// Typical owner code (a dialog field that accepts positive values):
//
//     auto *k1 = new NumericField(this);
//     k1->setOnFocus(NumericField::OnFocus::SelectAllThenCommit);
//     connect(k1, &NumericField::committed, this, [this, k1](float v) {
//         if (v > 0) m_k1 = v;                   // refused: keep the old one
//         k1->setText(FieldText(m_k1));
//     });
//
// A field where "-" makes no sense calls setMinusAllowed(false). A field that
// reacts to any typing (the printer calibration value enables its Save button)
// connects to characterTyped().
class NumericField : public QLineEdit
{
    Q_OBJECT

public:
    // What entering the field does. Where a commit is part of it, the text is
    // selected after the commit has rewritten it, so the selection survives.
    enum class OnFocus {
        SelectAll,           // select all only
        SelectAllThenCommit, // select all, commit (selection kept)
        CommitThenSelectAll  // commit, then select all
    };

    explicit NumericField(QWidget *parent = nullptr);

    OnFocus onFocus() const { return m_onFocus; }
    void setOnFocus(OnFocus mode) { m_onFocus = mode; }

    // False drops "-" as well as everything FilterNumericKey drops.
    bool minusAllowed() const { return m_minusAllowed; }
    void setMinusAllowed(bool allowed) { m_minusAllowed = allowed; }

    // The value of the current text; 0 when it is empty or not a number here.
    float value() const;

    // True when the text is a number in the user's locale, or empty.
    bool holdsNumber() const;

    // The text of the last value taken: what the program last wrote into the
    // field, or the text of the last commit that was not refused, as long as
    // it was a number (or empty).
    QString acceptedText() const { return m_acceptedText; }

    // What an owner does with a value it cannot take: the text goes back to
    // restored, the user is told why (a warning through Dialogs()), and the
    // focus comes back to the field with the whole text selected, for another
    // try. Safe from within the committed slot.
    void refuse(const QString &why, const QString &restored);

    // True when the character would pass this field's key filter.
    bool acceptsCharacter(QChar c) const;

public slots:
    // Runs the commit now: emits committed(value()). Does nothing while a
    // commit of this field is already running.
    void commit();

signals:
    // The owner applies its rules and writes the text back.
    void committed(float value);

    // A character key other than Enter was typed, whether or not the filter
    // let it through.
    void characterTyped();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString filtered(const QString &text) const;
    void noteAccepted(const QString &text);
    void restoreAccepted();

    OnFocus m_onFocus = OnFocus::SelectAll;
    bool m_minusAllowed = true;
    bool m_committing = false;
    bool m_selectOnPress = false;
    bool m_away = false;  // the focus left for another window, a menu or a box
    bool m_refused = false;  // refuse() ran during the last commit
    bool m_filtering = false; // the key filter is rewriting typed or pasted text
    QString m_acceptedText;
};
