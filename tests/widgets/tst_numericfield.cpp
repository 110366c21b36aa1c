#include "testsupport.h"

#include "support/scripteddialogs.h"

#include "core/numberformat.h"
#include "widgets/parts/numericfield.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// A window with two numeric fields whose owner keeps positive values only and
// writes each value back with FormatTrim, as the program's dialogs do.
class Owner : public QWidget
{
public:
    Owner()
    {
        first = new NumericField(this);
        second = new NumericField(this);
        first->setGeometry(10, 10, 120, 24);
        second->setGeometry(10, 50, 120, 24);
        first->setText(QStringLiteral("1"));
        second->setText(QStringLiteral("2"));
        hook(first, firstValue);
        hook(second, secondValue);
        resize(200, 100);
    }

    NumericField *first;
    NumericField *second;
    float firstValue = 1;
    float secondValue = 2;
    QStringList log;  // "first 2.5" for each commit, in order

private:
    void hook(NumericField *field, float &stored)
    {
        QObject::connect(field, &NumericField::committed, this, [this, field, &stored](float v) {
            log << (field == first ? QStringLiteral("first ") : QStringLiteral("second "))
                       + QString::number(v);
            if (v > 0)
                stored = v;
            field->setText(FormatTrim(stored, u"###0.###"));
        });
    }
};

class TestNumericField : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void typedCharactersAreFiltered_data();
    void typedCharactersAreFiltered();
    void clipboardKeysWork();
    void editingKeysStillWork();
    void ctrlAReachesTheWindowShortcut();
    void enterCommitsAndPressesTheDefaultButton();
    void refuseKeepsTheFocus();
    void commitParsesByTheLocale();
    void leavingTheFieldCommits();
    void switchingWindowsDoesNotCommit();
    void openingTheWindowEntersTheField();
    void textPastedByMouseIsFiltered();
    void enteringTheField_data();
    void enteringTheField();
    void clickingIntoTheFieldSelectsAll();
    void commitIsNotReentered();
    void characterTypedForEveryCharacterKey();

private:
    static void showActive(QWidget &window)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

void TestNumericField::typedCharactersAreFiltered_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("minusAllowed");
    QTest::addColumn<QString>("expected");

    const bool comma = CommaLocale();
    QTest::newRow("digits and point") << "12.5" << true << "12.5";
    QTest::newRow("letters dropped") << "1a2bE3" << true << "123";
    QTest::newRow("signs") << "-3+4" << true << "-3+4";
    QTest::newRow("minus refused") << "-3+4" << false << "3+4";
    QTest::newRow("blank dropped") << "1 000" << true << "1000";
    QTest::newRow("per cent to parenthesis") << "%&'()" << true << "%&'(";
    // The full stop passes in every locale, the comma only where it separates.
    QTest::newRow("comma") << "2,5" << true << (comma ? "2,5" : "25");
    QTest::newRow("full stop in any locale") << "2.5" << true << "2.5";
    QTest::newRow("other symbols") << "1/2*3=$" << true << "123";
}

void TestNumericField::typedCharactersAreFiltered()
{
    QFETCH(QString, typed);
    QFETCH(bool, minusAllowed);
    QFETCH(QString, expected);

    NumericField field;
    field.setMinusAllowed(minusAllowed);
    QTest::keyClicks(&field, typed);
    QCOMPARE(field.text(), expected);
}

// Copy, cut and paste work from the keyboard; pasted text keeps only what
// the key filter lets through, and the window's shortcuts do not take the keys.
void TestNumericField::clipboardKeysWork()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    Owner window;
    auto *stolen = new QAction(&window);
    stolen->setShortcuts({QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut});
    window.addAction(stolen);
    QSignalSpy triggered(stolen, &QAction::triggered);
    showActive(window);
    NumericField *field = window.first;
    field->setFocus(Qt::TabFocusReason);

    field->setText(QStringLiteral("42"));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("42"));

    clipboard->setText(Dec("1.5 m"));
    field->setCursorPosition(2);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), Dec("421.5"));

    field->selectAll();
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(field->text(), QString());
    QCOMPARE(clipboard->text(), Dec("421.5"));
    QCOMPARE(triggered.count(), 0);
}

void TestNumericField::editingKeysStillWork()
{
    NumericField field;
    QTest::keyClicks(&field, QStringLiteral("123"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.text(), QStringLiteral("12"));
    QTest::keyClick(&field, Qt::Key_Home);
    QTest::keyClick(&field, Qt::Key_Delete);
    QCOMPARE(field.text(), QStringLiteral("2"));
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClick(&field, Qt::Key_Left);
    QTest::keyClicks(&field, QStringLiteral("7"));
    QCOMPARE(field.text(), QStringLiteral("72"));
}

// Ctrl+A is Save As: the field must not keep the key for its own select-all.
void TestNumericField::ctrlAReachesTheWindowShortcut()
{
    Owner window;
    auto *saveAs = new QAction(&window);
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    window.addAction(saveAs);
    QSignalSpy triggered(saveAs, &QAction::triggered);
    showActive(window);
    window.first->setFocus(Qt::TabFocusReason);

    QTest::keyClick(window.first, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(window.first->text(), QStringLiteral("1"));
}

// Enter commits, then confirms the dialog through its default button; a
// commit that refuses the value keeps the dialog open.
void TestNumericField::enterCommitsAndPressesTheDefaultButton()
{
    ScriptedDialogs scripted;
    QDialog dialog;
    auto *field = new NumericField(&dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    ok->move(0, 40);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QSignalSpy committed(field, &NumericField::committed);
    QObject::connect(field, &NumericField::committed, field, [field](float v) {
        if (v < 0)
            field->refuse(QStringLiteral("No negative numbers here."), QStringLiteral("1"));
    });
    showActive(dialog);
    field->setFocus(Qt::TabFocusReason);
    committed.clear();

    QTest::keyClicks(field, QStringLiteral("-3"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(committed.count(), 1);
    QVERIFY(dialog.isVisible());
    QCOMPARE(scripted.messages(), QStringList{"No negative numbers here."});
    QCOMPARE(field->text(), QStringLiteral("1"));

    field->selectAll();
    QTest::keyClicks(field, Dec("2.5"));
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(committed.count(), 2);
    QCOMPARE(committed.at(1).at(0).toFloat(), 2.5f);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(field->text(), Dec("2.5"));  // Enter itself is never typed
}

// A refused value: the reason is told, the text goes back, and the focus
// comes back to the field with its text selected.
void TestNumericField::refuseKeepsTheFocus()
{
    ScriptedDialogs scripted;
    Owner window;
    showActive(window);
    window.first->setFocus(Qt::TabFocusReason);
    QObject::connect(window.first, &NumericField::committed, window.first, [&window](float v) {
        if (!window.first->holdsNumber() || v == 0)
            window.first->refuse(QStringLiteral("Not 0."), QStringLiteral("7"));
    });
    window.first->setText(Dec("1.5.5"));
    QVERIFY(!window.first->holdsNumber());
    window.second->setFocus(Qt::TabFocusReason);  // leaving commits
    QTRY_VERIFY(window.first->hasFocus());
    QCOMPARE(window.first->text(), QStringLiteral("7"));
    QCOMPARE(window.first->selectedText(), QStringLiteral("7"));
    QCOMPARE(scripted.messages(), QStringList{"Not 0."});
}

void TestNumericField::commitParsesByTheLocale()
{
    NumericField field;
    QSignalSpy committed(&field, &NumericField::committed);
    field.setText(Dec(" 1234.5 "));
    field.commit();
    QCOMPARE(committed.at(0).at(0).toFloat(), 1234.5f);
    QCOMPARE(field.value(), 1234.5f);

    field.setText(QStringLiteral("-"));
    QCOMPARE(field.value(), 0.0f);
    field.setText(QStringLiteral("12(%"));
    QCOMPARE(field.value(), 0.0f);
}

void TestNumericField::leavingTheFieldCommits()
{
    Owner window;
    showActive(window);
    window.second->setFocus(Qt::TabFocusReason);
    window.first->setFocus(Qt::TabFocusReason);
    window.log.clear();

    QTest::keyClicks(window.first, Dec("2.50"));  // replaces the selected "1"
    QTest::keyClick(window.first, Qt::Key_Tab);
    QCOMPARE(window.log, QStringList{QStringLiteral("first 2.5")});
    QCOMPARE(window.first->text(), Dec("2.5"));
    QVERIFY(window.second->hasFocus());

    // A refused value shows the one kept before.
    window.second->selectAll();
    QTest::keyClicks(window.second, QStringLiteral("-4"));
    QTest::mouseClick(window.first, Qt::LeftButton);
    QCOMPARE(window.log.last(), QStringLiteral("second -4"));
    QCOMPARE(window.second->text(), QStringLiteral("2"));
}

// Another application, a menu or a message box taking the focus is not
// leaving the field, and coming back is not entering it.
void TestNumericField::switchingWindowsDoesNotCommit()
{
    Owner window;
    window.first->setOnFocus(NumericField::OnFocus::CommitThenSelectAll);
    showActive(window);
    window.first->setFocus(Qt::TabFocusReason);
    window.log.clear();

    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(window.first, &out);
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(window.first, &in);
    }
    QCOMPARE(window.log, QStringList());
}

void TestNumericField::openingTheWindowEntersTheField()
{
    Owner window;
    window.first->setOnFocus(NumericField::OnFocus::SelectAllThenCommit);
    window.first->setText(Dec("1.50"));
    showActive(window);
    QVERIFY(window.first->hasFocus());
    QCOMPARE(window.log, QStringList{QStringLiteral("first 1.5")});
    QCOMPARE(window.first->selectedText(), Dec("1.5"));
}

// The context menu's Paste and a middle-button paste do not go through the
// keys; what they bring in is filtered all the same.
void TestNumericField::textPastedByMouseIsFiltered()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("x1y2.5z"));
    NumericField field;
    field.setText(QStringLiteral("9"));
    field.setCursorPosition(0);
    field.paste();
    QCOMPARE(field.text(), QStringLiteral("12.59"));
    QCOMPARE(field.cursorPosition(), 4);
}

void TestNumericField::enteringTheField_data()
{
    QTest::addColumn<NumericField::OnFocus>("mode");
    QTest::addColumn<int>("commits");

    QTest::newRow("select all") << NumericField::OnFocus::SelectAll << 0;
    QTest::newRow("select all, then commit") << NumericField::OnFocus::SelectAllThenCommit << 1;
    QTest::newRow("commit, then select all") << NumericField::OnFocus::CommitThenSelectAll << 1;
}

// Whatever the order, the whole text is selected once the commit has
// rewritten it.
void TestNumericField::enteringTheField()
{
    QFETCH(NumericField::OnFocus, mode);
    QFETCH(int, commits);

    Owner window;
    window.second->setOnFocus(mode);
    window.second->setText(Dec("3.500"));
    showActive(window);
    window.first->setFocus(Qt::TabFocusReason);
    window.log.clear();

    QTest::keyClick(window.first, Qt::Key_Tab);
    QVERIFY(window.second->hasFocus());
    QCOMPARE(window.log.count(QStringLiteral("second 3.5")), commits);
    const QString shown = commits ? Dec("3.5") : Dec("3.500");
    QCOMPARE(window.second->text(), shown);
    QCOMPARE(window.second->selectedText(), shown);
}

void TestNumericField::clickingIntoTheFieldSelectsAll()
{
    Owner window;
    window.second->setText(QStringLiteral("12345"));
    showActive(window);
    window.first->setFocus(Qt::TabFocusReason);

    QTest::mouseClick(window.second, Qt::LeftButton, {}, QPoint(20, 12));
    QVERIFY(window.second->hasFocus());
    QCOMPARE(window.second->selectedText(), QStringLiteral("12345"));

    // A second click, in a field that already has the focus, places the cursor.
    QTest::mouseClick(window.second, Qt::LeftButton, {}, QPoint(20, 12));
    QVERIFY(!window.second->hasSelectedText());
}

// An owner that moves the focus or commits again from its slot (a message box
// does the first) gets one commit, not a loop.
void TestNumericField::commitIsNotReentered()
{
    Owner window;
    showActive(window);
    window.first->setFocus(Qt::TabFocusReason);
    int calls = 0;
    QObject::connect(window.first, &NumericField::committed, &window, [&] {
        ++calls;
        window.second->setFocus(Qt::OtherFocusReason);
        window.first->commit();
    });

    QTest::keyClick(window.first, Qt::Key_Return);
    QCOMPARE(calls, 1);
    window.first->commit();
    QCOMPARE(calls, 2);
}

void TestNumericField::characterTypedForEveryCharacterKey()
{
    NumericField field;
    QSignalSpy typed(&field, &NumericField::characterTyped);
    QTest::keyClicks(&field, QStringLiteral("1x"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(typed.count(), 3);
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClick(&field, Qt::Key_Left);
    QCOMPARE(typed.count(), 3);
}

QTEST_MAIN(TestNumericField)
#include "tst_numericfield.moc"
