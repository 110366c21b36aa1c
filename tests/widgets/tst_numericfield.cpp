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
    void ctrlASelectsAllAndOtherControlKeysReachTheWindow();
    void fieldRefusesWhatIsNoNumberHere_data();
    void fieldRefusesWhatIsNoNumberHere();
    void escapePutsBackTheLastValue();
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

    QTest::newRow("digits and point") << "12.5" << true << "12.5";
    QTest::newRow("letters dropped, exponent kept") << "1a2bE3" << true << "12E3";
    QTest::newRow("signs") << "-3+4" << true << "-3+4";
    QTest::newRow("minus refused") << "-3+4" << false << "3+4";
    QTest::newRow("blank kept") << "1 000" << true << "1 000";
    QTest::newRow("per cent to parenthesis") << "%&'()" << true << "%&'(";
    // Both points pass in every locale: a comma dropped would make "0,0138"
    // 138 where "." is the decimal point; the reader refuses it instead.
    QTest::newRow("comma") << "0,0138" << true << "0,0138";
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

    clipboard->setText(Dec("1.5m"));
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

// Ctrl+A selects the whole number, even where the window has a Ctrl+A of its
// own; another control key the field drops (Ctrl+W) goes on to the window.
void TestNumericField::ctrlASelectsAllAndOtherControlKeysReachTheWindow()
{
    Owner window;
    auto *selectAllElsewhere = new QAction(&window);
    selectAllElsewhere->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    auto *close = new QAction(&window);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    window.addActions({selectAllElsewhere, close});
    QSignalSpy windowsCtrlA(selectAllElsewhere, &QAction::triggered);
    QSignalSpy closed(close, &QAction::triggered);
    QSignalSpy typed(window.first, &NumericField::characterTyped);
    showActive(window);
    window.first->setFocus(Qt::TabFocusReason);
    window.first->setText(QStringLiteral("12.5"));
    window.first->setCursorPosition(1);

    QTest::keyClick(window.first, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window.first->selectedText(), QStringLiteral("12.5"));
    QCOMPARE(windowsCtrlA.count(), 0);
    QCOMPARE(typed.count(), 0);

    QTest::keyClick(window.first, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(window.first->text(), QStringLiteral("12.5"));
}

// A text that is not a number here is refused by the field itself, whatever
// its owner: the user is told the reader's reason, the last value taken comes
// back and the owner hears nothing of it.
void TestNumericField::fieldRefusesWhatIsNoNumberHere_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    const QString here = QString(DecimalSeparator);
    const QString other = CommaLocale() ? QStringLiteral(".") : QStringLiteral(",");
    QTest::newRow("the other decimal point")
        << "1" + other + "75"
        << QStringLiteral("\"1%2%3\" is not a number here: this system writes decimals with \"%1\" (as in 0%1%4) "
                          "and \"%2\" only between groups of three digits.")
               .arg(here, other, QStringLiteral("75"), QStringLiteral("5"));
    QTest::newRow("reads two ways") << "2" + other + "000"
                                    << QStringLiteral("\"2%1%2\" is ambiguous: it reads as 2000 with \"%1\" "
                                                      "between groups of digits, or as 2 with \"%1\" as the "
                                                      "decimal point. Type \"2000\" or \"2\".")
                                           .arg(other, QStringLiteral("000"));
    QTest::newRow("exponent without digits") << "2E" << "\"2E\" is not a number here: this system writes "
                                                        "decimals with \"" + here + "\" (as in 0" + here + "5) and \""
                                                        + other + "\" only between groups of three digits.";
}

void TestNumericField::fieldRefusesWhatIsNoNumberHere()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    ScriptedDialogs scripted;
    Owner window;
    showActive(window);
    window.first->setFocus(Qt::TabFocusReason);
    window.log.clear();

    QTest::keyClicks(window.first, typed);  // over the selected "1"
    QCOMPARE(window.first->text(), typed);
    QTest::keyClick(window.first, Qt::Key_Return);
    QCOMPARE(scripted.messages(), QStringList{refusal});
    QCOMPARE(window.first->text(), QStringLiteral("1"));
    QVERIFY(window.log.isEmpty());
    QCOMPARE(window.firstValue, 1.0f);
    QTRY_COMPARE(window.first->selectedText(), QStringLiteral("1"));

    // Leaving the field refuses it alike.
    scripted.asked.clear();
    QTest::keyClicks(window.first, typed);
    window.second->setFocus(Qt::TabFocusReason);
    QCOMPARE(scripted.messages(), QStringList{refusal});
    QCOMPARE(window.first->text(), QStringLiteral("1"));
    QVERIFY(window.log.isEmpty());
}

// Escape puts back the last value taken: the one the program wrote, or the
// last commit's; in a dialog it does not close it while there is something to
// put back.
void TestNumericField::escapePutsBackTheLastValue()
{
    QDialog dialog;
    auto *field = new NumericField(&dialog);
    field->setText(QStringLiteral("3"));
    QSignalSpy committed(field, &NumericField::committed);
    showActive(dialog);
    field->setFocus(Qt::TabFocusReason);

    QTest::keyClicks(field, QStringLiteral("42"));
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->text(), QStringLiteral("3"));
    QCOMPARE(field->selectedText(), QStringLiteral("3"));
    QVERIFY(dialog.isVisible());

    // A value committed is the one Escape comes back to.
    QTest::keyClicks(field, QStringLiteral("7"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(committed.count(), 1);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("8"));
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->text(), QStringLiteral("7"));
    QVERIFY(dialog.isVisible());

    // With nothing to put back, Escape is the dialog's.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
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
        if (v == 0)
            window.first->refuse(QStringLiteral("Not 0."), QStringLiteral("7"));
    });
    QTest::keyClicks(window.first, QStringLiteral("0"));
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
