#include "widgets/parts/numericfield.h"

#include "core/numberformat.h"
#include "core/typednumber.h"
#include "widgets/parts/userdialogs.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QLocale>
#include <QPointer>
#include <QTimer>

namespace {

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isEscape(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
}

bool isClipboardKey(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
           || event->matches(QKeySequence::Paste);
}

// Keys that type nothing (arrows, Home, Delete, Tab, Escape...) are not
// characters: they reach the line edit, or its window, untouched.
bool isCharacterKey(const QKeyEvent *event)
{
    return event->key() < Qt::Key_Escape || event->key() == Qt::Key_Backspace;
}

// The character a key event types: its text, or for Ctrl with a letter the
// control code that the text may leave out on some platforms. Null when the
// event types nothing.
QChar typedCharacter(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace)
        return QChar(8);
    if ((event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_A
        && event->key() <= Qt::Key_Z)
        return QChar(event->key() - Qt::Key_A + 1);
    const QString text = event->text();
    return text.isEmpty() ? QChar() : text.front();
}

} // namespace

NumericField::NumericField(QWidget *parent)
    : QLineEdit(parent)
{
    // Text can also come in from the context menu's Paste, a middle-button
    // paste or a drop; it gets the same filter as typing.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString kept = filtered(text);
        if (kept == text)
            return;
        const int cursor = cursorPosition() - (text.left(cursorPosition()).size()
                                               - filtered(text.left(cursorPosition())).size());
        m_filtering = true;
        setText(kept);
        m_filtering = false;
        setCursorPosition(cursor);
    });
    // What the program writes into the field is a value it holds: the one
    // that Escape and a refused text bring back. (setText leaves the field
    // unmodified; typing modifies it.)
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_filtering && !isModified())
            noteAccepted(text);
    });
}

float NumericField::value() const
{
    return ReadTypedNumber(text()).value;
}

bool NumericField::holdsNumber() const
{
    return ReadTypedNumber(text()).kind != TypedNumber::Kind::Refused;
}

// Only a number (or nothing) is a value to come back to.
void NumericField::noteAccepted(const QString &text)
{
    if (ReadTypedNumber(text).kind != TypedNumber::Kind::Refused)
        m_acceptedText = text;
}

void NumericField::restoreAccepted()
{
    setText(m_acceptedText);
    selectAll();
}

void NumericField::refuse(const QString &why, const QString &restored)
{
    m_refused = true;
    setText(restored);
    Dialogs().message(window(), AppTitle, why, UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
    // Once the box and the focus change that may have led here are over.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}

bool NumericField::acceptsCharacter(QChar c) const
{
    if (!m_minusAllowed && c == QLatin1Char('-'))
        return false;
    return FilterNumericKey(c.unicode()) != 0;
}

QString NumericField::filtered(const QString &text) const
{
    QString kept;
    for (QChar c : text) {
        if (acceptsCharacter(c))
            kept += c;
    }
    return kept;
}

void NumericField::commit()
{
    if (m_committing)
        return;
    m_committing = true;
    m_refused = false;
    QPointer<NumericField> self(this);
    // A text that is no number here never reaches the owner: the field says
    // why and brings back the last value taken.
    const TypedNumber typed = ReadTypedNumber(text());
    if (typed.kind == TypedNumber::Kind::Refused)
        refuse(typed.refusal, m_acceptedText);
    else
        emit committed(typed.value);
    if (!self)
        return;
    m_committing = false;
    if (!m_refused)
        noteAccepted(text());
}

bool NumericField::event(QEvent *event)
{
    // The line edit claims Ctrl+A, Ctrl+Z... before the window's shortcuts see
    // them. Select all and the clipboard keys stay the field's, and so does
    // Escape while it has a change to take back; the field drops the other
    // control keys anyway, so the window's shortcuts (Ctrl+W) have them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::SelectAll) || (isEscape(key) && text() != m_acceptedText)) {
            event->accept();
            return true;
        }
        if (isCharacterKey(key) && !isEnter(key) && !isClipboardKey(key)
            && (key->modifiers() & Qt::ControlModifier)) {
            const QChar c = typedCharacter(key);
            if (c.isNull() || !acceptsCharacter(c)) {
                event->ignore();
                return true;
            }
        }
    }
    return QLineEdit::event(event);
}

void NumericField::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        QPointer<NumericField> self(this);
        commit();
        // A value taken goes on to the window (a dialog's default button);
        // one refused stays here to be corrected.
        if (self && !m_refused)
            event->ignore();
        else
            event->accept();
        return;
    }
    // Escape takes back what was typed since the last value taken; with
    // nothing to take back it goes on to the window (a dialog's Cancel).
    if (isEscape(event)) {
        if (text() == m_acceptedText) {
            event->ignore();
            return;
        }
        restoreAccepted();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    // Pasted text goes through the filter (textEdited) like typed text.
    if (isClipboardKey(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!isCharacterKey(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    const QChar c = typedCharacter(event);
    if (c.isNull()) {
        // A dead key or the like: nothing typed yet.
        QLineEdit::keyPressEvent(event);
        return;
    }

    QPointer<NumericField> self(this);
    emit characterTyped();
    if (!self)
        return;

    if (c == QChar(8)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    if (c.unicode() < 32 || text.isEmpty()) {
        // Control characters never pass; the field swallows the key so that
        // the line edit's own copy, paste and undo do not run either.
        event->accept();
        return;
    }
    const QString kept = filtered(text);
    if (kept == text)
        QLineEdit::keyPressEvent(event);
    else {
        event->accept();
        if (!kept.isEmpty())
            insert(kept);
    }
}

void NumericField::inputMethodEvent(QInputMethodEvent *event)
{
    const QString kept = filtered(event->commitString());
    if (kept == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent trimmed(event->preeditString(), event->attributes());
    trimmed.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&trimmed);
    event->accept();
}

namespace {

// The focus goes to another window, a menu or a message box and comes back.
bool awayReason(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
           || reason == Qt::MenuBarFocusReason;
}

} // namespace

void NumericField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Coming back from another application, a menu or a message box is not
    // entering the field; a window opening with the focus here is.
    const Qt::FocusReason reason = event->reason();
    if (m_away && awayReason(reason)) {
        m_away = false;
        return;
    }
    m_away = false;

    QPointer<NumericField> self(this);
    if (m_onFocus != OnFocus::SelectAll)
        commit();
    if (!self)
        return;
    selectAll();
    // The click that gave the focus would put the cursor where it landed.
    m_selectOnPress = reason == Qt::MouseFocusReason;
}

void NumericField::focusOutEvent(QFocusEvent *event)
{
    m_selectOnPress = false;
    QLineEdit::focusOutEvent(event);
    m_away = awayReason(event->reason());
    if (!m_away)
        commit();
}

void NumericField::mousePressEvent(QMouseEvent *event)
{
    const bool select = m_selectOnPress && event->button() == Qt::LeftButton;
    m_selectOnPress = false;
    QLineEdit::mousePressEvent(event);
    if (select)
        selectAll();
}
