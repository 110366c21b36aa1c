#include "core/units.h"
#include "widgets/numericfield.h"
#include "widgets/ratingequationdialog.h"

#include "support/scripteddialogs.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

// The equation a new gage hands to the dialog.
static RatingEquation newGageEquation()
{
    return RatingEquation{};
}

class TestRatingEquationDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RatingEquationDialog> dialog;
    std::unique_ptr<ScriptedDialogs> scripted;

    NumericField *field(const char *name) const
    {
        return dialog->findChild<NumericField *>(QLatin1String(name));
    }
    QString labelText(const char *name) const
    {
        return dialog->findChild<QLabel *>(QLatin1String(name))->text();
    }

    // Shows the dialog and makes it the active window, so that fields take the focus.
    void showDialog()
    {
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }

    // Enters the field (from elsewhere, as the first field has the focus when the
    // dialog opens), types text over its selection and leaves for another field.
    void enter(NumericField *target)
    {
        dialog->findChild<QComboBox *>(QStringLiteral("QUnitsList"))->setFocus(Qt::TabFocusReason);
        target->setFocus(Qt::TabFocusReason);
    }

    void typeInto(const char *name, const QString &text)
    {
        NumericField *target = field(name);
        enter(target);
        QVERIFY(target->hasFocus());
        QTest::keyClicks(target, text);
        NumericField *other = field(qstrcmp(name, "QTxt2") == 0 ? "QTxt1" : "QTxt2");
        other->setFocus(Qt::TabFocusReason);
        QVERIFY(!target->hasFocus());
    }

private slots:
    void initTestCase() { PinTestLocale(); }

    void init()
    {
        scripted = std::make_unique<ScriptedDialogs>();
        dialog = std::make_unique<RatingEquationDialog>();
        dialog->setEquation(newGageEquation());
    }

    void cleanup()
    {
        // Nothing is asked that a test did not expect and take off the list.
        QCOMPARE(scripted->asked.size(), 0);
        dialog.reset();
        scripted.reset();
    }

    void showsTheGageValues()
    {
        showDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Rating Equation"));
        QCOMPARE(field("TxtK1")->text(), QStringLiteral("1"));
        QCOMPARE(field("TxtK2")->text(), QStringLiteral("0"));
        QCOMPARE(field("TxtU")->text(), Dec("1.5"));
        QCOMPARE(field("QTxt0")->text(), QStringLiteral("1"));
        QCOMPARE(field("QTxt1")->text(), QStringLiteral("10"));
        QCOMPARE(field("QTxt2")->text(), Dec("0.1"));
        auto *heads = dialog->findChild<QComboBox *>(QStringLiteral("HUnitsList"));
        auto *flows = dialog->findChild<QComboBox *>(QStringLiteral("QUnitsList"));
        QCOMPARE(heads->count(), HeadUnitCount);
        QCOMPARE(flows->count(), FlowUnitCount);
        QCOMPARE(heads->currentText(), QStringLiteral("feet"));
        QCOMPARE(flows->currentText(), QStringLiteral("cu. ft/s (cfs)"));
        QCOMPARE(labelText("HUnitsTxt"), QStringLiteral("ft"));
        for (const char *name : {"QUnitsTxt0", "QUnitsTxt1", "QUnitsTxt2"})
            QCOMPARE(labelText(name), QStringLiteral("cfs"));
    }

    // The lists show the units the caller names, and their texts come back from
    // the table, whatever spelling the gage had.
    void unitsFollowTheLists()
    {
        RatingEquation equation;
        equation.headUnit = 4;
        equation.flowUnit = 1;
        equation.Hunits = QStringLiteral("CENTIMETERS");
        equation.Qunits = QStringLiteral("liters/sec");
        dialog->setEquation(equation);
        showDialog();
        QCOMPARE(labelText("HUnitsTxt"), QStringLiteral("cm"));
        QCOMPARE(dialog->Hunits(), QStringLiteral("cm"));
        QCOMPARE(dialog->Qunits(), QStringLiteral("L/s"));
        QCOMPARE(labelText("QUnitsTxt1"), QStringLiteral("L/s"));
    }

    void choosingMetersChangesOnlyTheUnit()
    {
        RatingEquation equation;
        equation.K1 = 3.07f;
        equation.K2 = 0.25f;
        equation.U = 1.53f;
        dialog->setEquation(equation);
        showDialog();
        auto *heads = dialog->findChild<QComboBox *>(QStringLiteral("HUnitsList"));
        heads->setCurrentIndex(2);
        QCOMPARE(heads->currentText(), QStringLiteral("meters"));
        QCOMPARE(labelText("HUnitsTxt"), QStringLiteral("m"));

        dialog->findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
        QVERIFY(!dialog->Cancelled());
        QCOMPARE(dialog->Hunits(), QStringLiteral("m"));
        QCOMPARE(dialog->NewLengthUnits(), qint16(2));
        QCOMPARE(dialog->K1(), 3.07f);
        QCOMPARE(dialog->K2(), 0.25f);
        QCOMPARE(dialog->U(), 1.53f);
        QCOMPARE(field("TxtK1")->text(), Dec("3.07"));
    }

    void fieldRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("message");  // why a value was refused

        // Refused values bring the previous one back, and say why.
        const QString positive = QStringLiteral(" must be greater than 0.");
        QTest::newRow("K1 zero") << "TxtK1" << "0" << "1" << 1.0f << "K1" + positive;
        QTest::newRow("K1 negative") << "TxtK1" << "-2" << "1" << 1.0f << "K1" + positive;
        QTest::newRow("u zero") << "TxtU" << "0" << "1.5" << 1.5f << "The exponent u" + positive;
        QTest::newRow("Q minimum zero") << "QTxt0" << "0" << "1" << 1.0f << "Q Minimum" + positive;
        QTest::newRow("Q maximum negative") << "QTxt1" << "-5" << "10" << 10.0f << "Q Maximum" + positive;
        QTest::newRow("Q increment zero") << "QTxt2" << "0" << "0.1" << 0.1f << "Q Increment" + positive;
        QTest::newRow("Q increment not a number") << "QTxt2" << "-" << "0.1" << 0.1f << "\"-\" is not a number.";
        QTest::newRow("K1 with two points") << "TxtK1" << "1.5.5" << "1" << 1.0f << "\"" + Dec("1.5.5") + "\" is not a number.";
        // K2 takes zero and negatives, but not what is no number.
        QTest::newRow("K2 negative") << "TxtK2" << "-0.05" << "-0.05" << -0.05f << "";
        QTest::newRow("K2 zero") << "TxtK2" << "0" << "0" << 0.0f << "";
        QTest::newRow("K2 not a number") << "TxtK2" << "-" << "0" << 0.0f << "\"-\" is not a number.";
        // Accepted values are shown in the field's pattern.
        QTest::newRow("Q increment") << "QTxt2" << "0.25" << "0.25" << 0.25f << "";
        QTest::newRow("u with four decimals") << "TxtU" << "1.5226" << "1.523" << 1.5226f << "";
        QTest::newRow("K1 with six decimals") << "TxtK1" << "1.234567" << "1.2346" << 1.234567f << "";
    }

    void fieldRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(float, value);
        QFETCH(QString, message);

        showDialog();
        typeInto(name.toLatin1().constData(), Dec(typed.toLatin1().constData()));
        QCOMPARE(field(name.toLatin1().constData())->text(), Dec(shown.toLatin1().constData()));
        QCOMPARE(scripted->messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            // The field has the focus back, its text selected for another try.
            QTRY_VERIFY(field(name.toLatin1().constData())->hasFocus());
            QCOMPARE(field(name.toLatin1().constData())->selectedText(), Dec(shown.toLatin1().constData()));
        }
        scripted->asked.clear();
        dialog->findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
        const RatingEquation result = dialog->equation();
        const float values[] = {result.K1, result.K2, result.U, result.Qmin, result.Qmax, result.Qinc};
        const QStringList names{"TxtK1", "TxtK2", "TxtU", "QTxt0", "QTxt1", "QTxt2"};
        QCOMPARE(values[names.indexOf(name)], value);
    }

    // The dialog opens in K1 with its number selected: what is typed at once
    // replaces it, and a refused number brings the given one back.
    void typingAtOnceIntoTheFirstField()
    {
        showDialog();
        NumericField *k1 = field("TxtK1");
        QVERIFY(k1->hasFocus());
        QTest::keyClicks(k1, QStringLiteral("0"));
        QCOMPARE(k1->text(), QStringLiteral("0"));
        field("TxtK2")->setFocus(Qt::TabFocusReason);
        QCOMPARE(k1->text(), QStringLiteral("1"));
        QCOMPARE(dialog->K1(), 1.0f);
        QCOMPARE(scripted->messages(), QStringList{"K1 must be greater than 0."});
        scripted->asked.clear();
    }

    // Entering and leaving again takes the value as the field shows it.
    void roundedOnceEnteredAndLeft()
    {
        showDialog();
        typeInto("TxtK1", Dec("1.234567"));
        QCOMPARE(dialog->K1(), 1.234567f);
        enter(field("TxtK1"));
        field("TxtK2")->setFocus(Qt::TabFocusReason);
        QCOMPARE(field("TxtK1")->text(), Dec("1.2346"));
        QCOMPARE(dialog->K1(), 1.2346f);
    }

    // Enter commits the field and presses OK; a refused number keeps the
    // dialog open with the reason told.
    void enterConfirmsTheDialog()
    {
        showDialog();
        NumericField *k1 = field("TxtK1");
        enter(k1);
        QTest::keyClicks(k1, QStringLiteral("-2"));
        QTest::keyClick(k1, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(scripted->messages(), QStringList{"K1 must be greater than 0."});
        scripted->asked.clear();
        QTRY_COMPARE(k1->selectedText(), QStringLiteral("1"));
        QVERIFY(k1->hasFocus());

        QTest::keyClicks(k1, QStringLiteral("2"));
        QTest::keyClick(k1, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->Cancelled());
        QCOMPARE(dialog->K1(), 2.0f);
    }

    // OK pressed while a field still holds what was typed takes that number.
    void okCommitsTheField()
    {
        showDialog();
        NumericField *k1 = field("TxtK1");
        enter(k1);
        QTest::keyClicks(k1, QStringLiteral("25"));
        dialog->findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->Cancelled());
        QCOMPARE(dialog->K1(), 25.0f);
    }

    void leaving_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("OK") << "ok" << false;
        QTest::newRow("Cancel") << "cancel" << true;
        QTest::newRow("Escape") << "escape" << true;
        QTest::newRow("close box") << "close" << true;
    }

    void leaving()
    {
        QFETCH(QString, how);
        QFETCH(bool, cancelled);
        showDialog();
        if (how == QLatin1String("ok"))
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("CmdOK")), Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("CmdCancel")),
                              Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            dialog->close();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->Cancelled(), cancelled);
        QCOMPARE(dialog->result(), int(cancelled ? QDialog::Rejected : QDialog::Accepted));
    }
};

QTEST_MAIN(TestRatingEquationDialog)
#include "tst_ratingequationdialog.moc"
