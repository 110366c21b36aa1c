#include "core/gagedesign.h"
#include "core/numberformat.h"
#include "core/ratingcomputation.h"
#include "core/structures.h"
#include "core/units.h"
#include "widgets/dialogs/ratingequationdialog.h"
#include "widgets/parts/numericfield.h"

#include "support/scripteddialogs.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <bit>
#include <cmath>
#include <memory>

// The equation a new gage hands to the dialog.
static RatingEquation newGageEquation()
{
    return RatingEquation{};
}

// A 1-ft Parshall flume: Q = 4 h^1.522, h in ft, Q in cfs.
static RatingEquation parshallOneFoot()
{
    RatingEquation equation;
    equation.K1 = 4;
    equation.K2 = 0;
    equation.U = 1.522f;
    equation.Qmin = 0.2f;
    equation.Qmax = 2;
    equation.Qinc = 0.1f;
    equation.headUnit = 0;
    equation.flowUnit = CfsFlowUnit;
    return equation;
}

// The head, in the equation's head unit, of the first row of the table OK
// makes of it: the head at Q minimum.
static double headAtQmin(const RatingEquation &equation)
{
    GageDesign gage = NewGageDesign(1);
    if (!ApplyRatingEquation(gage, equation))
        return -1;
    for (const RatingRow &row : gage.rating) {
        if (row.Q == equation.Qmin)
            return double(row.h) * double(gage.LF);
    }
    return -1;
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

    // "No" to the conversion: the numbers were meant in the new unit.
    void choosingMetersKeepingTheNumbers()
    {
        RatingEquation equation;
        equation.K1 = 3.07f;
        equation.K2 = 0.25f;
        equation.U = 1.53f;
        dialog->setEquation(equation);
        showDialog();
        auto *heads = dialog->findChild<QComboBox *>(QStringLiteral("HUnitsList"));
        scripted->messageAnswers << UserDialogs::Answer::No;
        heads->setCurrentIndex(2);
        QCOMPARE(scripted->asked.size(), 1);
        QCOMPARE(scripted->asked.first().buttons, UserDialogs::Buttons::YesNoCancel);
        QVERIFY(scripted->asked.first().text.startsWith(
            QLatin1String("The head unit changes from feet to meters.")));
        scripted->asked.clear();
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
        // "~" stands for the decimal point of the other usual convention: ","
        // in the full-stop run, "." in the comma run.
        const QString here = QString(DecimalSeparator);
        const QString notHere = QStringLiteral(" is not a number here: this system writes decimals with \"%1\" "
                                               "(as in 0%1%2) and \"~\" only between groups of three digits.")
                                    .arg(here, QStringLiteral("5"));
        QTest::newRow("K1 with two points") << "TxtK1" << "1.5.5" << "1" << 1.0f << "\"" + Dec("1.5.5") + "\"" + notHere;
        QTest::newRow("K1 with the other decimal point")
            << "TxtK1" << "0~0138" << "1" << 1.0f << "\"0~0138\"" + notHere;
        QTest::newRow("Q maximum that reads two ways")
            << "QTxt1" << "1~500" << "10" << 10.0f
            << QStringLiteral("\"1~500\" is ambiguous: it reads as 1500 with \"~\" between groups of digits, "
                              "or as 1%1%2 with \"~\" as the decimal point. Type \"1500\" or \"1%1%2\".")
                   .arg(here, QStringLiteral("5"));
        QTest::newRow("Q maximum with grouping") << "QTxt1" << "1~234~567" << "1234567" << 1234567.0f << "";
        // K2 takes zero and negatives, but not what is no number.
        QTest::newRow("K2 negative") << "TxtK2" << "-0.05" << "-0.05" << -0.05f << "";
        QTest::newRow("K2 zero") << "TxtK2" << "0" << "0" << 0.0f << "";
        QTest::newRow("K2 not a number") << "TxtK2" << "-" << "0" << 0.0f << "\"-\" is not a number.";
        // Accepted values are shown in the field's pattern.
        QTest::newRow("Q increment") << "QTxt2" << "0.25" << "0.25" << 0.25f << "";
        // Every digit stays; trailing zeros go.
        QTest::newRow("u with four decimals") << "TxtU" << "1.5226" << "1.5226" << 1.5226f << "";
        QTest::newRow("K1 with six decimals") << "TxtK1" << "1.234567" << "1.234567" << 1.234567f << "";
        QTest::newRow("K1 of a V-notch in mm") << "TxtK1" << "0.00004316445" << "0.00004316445"
                                               << 4.316445e-05f << "";
        QTest::newRow("trailing zeros") << "QTxt0" << "1.50" << "1.5" << 1.5f << "";
        QTest::newRow("small step") << "QTxt2" << "0.0002" << "0.0002" << 0.0002f << "";
    }

    void fieldRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(float, value);
        QFETCH(QString, message);

        const QString otherPoint = CommaLocale() ? QStringLiteral(".") : QStringLiteral(",");
        message.replace(QLatin1Char('~'), otherPoint);
        showDialog();
        typeInto(name.toLatin1().constData(), Dec(typed.toLatin1().constData()).replace(QLatin1Char('~'), otherPoint));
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

    // Entering and leaving again changes nothing.
    void keptOnceEnteredAndLeft()
    {
        showDialog();
        typeInto("TxtK1", Dec("1.234567"));
        QCOMPARE(dialog->K1(), 1.234567f);
        enter(field("TxtK1"));
        field("TxtK2")->setFocus(Qt::TabFocusReason);
        QCOMPARE(field("TxtK1")->text(), Dec("1.234567"));
        QCOMPARE(dialog->K1(), 1.234567f);
    }

    // Each field shows the number it is given in full, in the user's locale;
    // entering and leaving every field and pressing OK gives back every
    // number to the last bit, and the dialog counts as not edited.
    void openAndOkChangesNothing_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("index");  // K1, K2, u, Q minimum, Q maximum, Q increment
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("shown");  // with "." for the separator

        const char *names[] = {"K1", "K2", "u", "Qmin", "Qmax", "Qinc"};
        const struct
        {
            float value;
            const char *shown;
        } values[] = {{0.0136498f, "0.0136498"}, {4.316445e-05f, "0.00004316445"}, {1.522f, "1.522"},
                      {0.0002f, "0.0002"}, {12345.67f, "12345.67"}, {0.099999994f, "0.099999994"}};
        for (const char *locale : {"C", "de_DE"}) {
            for (int index = 0; index < 6; ++index) {
                for (const auto &v : values) {
                    QTest::addRow("%s %s %s", locale, names[index], v.shown)
                        << QString::fromLatin1(locale) << index << v.value << QString::fromLatin1(v.shown);
                }
            }
        }
        // Discharges never take an exponent; K1 does where plain text is unreadable.
        QTest::addRow("C K1 tiny") << "C" << 0 << 2.5e-20f << "2.5E-20";
        QTest::addRow("C Qinc tiny") << "C" << 5 << 1e-13f << "0.0000000000001";
    }

    void openAndOkChangesNothing()
    {
        QFETCH(QString, locale);
        QFETCH(int, index);
        QFETCH(float, value);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(locale));
        InitUnitTables();

        RatingEquation given;
        given.headUnit = 4;
        given.flowUnit = 1;
        given.Qmin = 0.5f;
        given.Qmax = 20000;
        float *fields_[] = {&given.K1, &given.K2, &given.U, &given.Qmin, &given.Qmax, &given.Qinc};
        *fields_[index] = value;
        dialog->setEquation(given);
        showDialog();
        const char *names[] = {"TxtK1", "TxtK2", "TxtU", "QTxt0", "QTxt1", "QTxt2"};
        QCOMPARE(field(names[index])->text(), Dec(shown.toLatin1().constData()));
        // Through every field and out again, as with Tab.
        for (const char *name : names) {
            field(name)->setFocus(Qt::TabFocusReason);
            QVERIFY(field(name)->hasFocus());
        }
        dialog->findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
        PinTestLocale();

        QVERIFY(!dialog->Cancelled());
        QVERIFY(!dialog->edited());
        const RatingEquation result = dialog->equation();
        const float got[] = {result.K1, result.K2, result.U, result.Qmin, result.Qmax, result.Qinc};
        const float expected[] = {given.K1, given.K2, given.U, given.Qmin, given.Qmax, given.Qinc};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(std::bit_cast<quint32>(got[i]), std::bit_cast<quint32>(expected[i]));
        QCOMPARE(result.headUnit, given.headUnit);
        QCOMPARE(result.flowUnit, given.flowUnit);
    }

    void editedOnlyByAChange()
    {
        showDialog();
        QVERIFY(!dialog->edited());
        typeInto("TxtK2", Dec("0.5"));
        QVERIFY(dialog->edited());
        typeInto("TxtK2", QStringLiteral("0"));
        QVERIFY(!dialog->edited());
        // A new gage's placeholder equation: no question, just the unit.
        dialog->findChild<QComboBox *>(QStringLiteral("QUnitsList"))->setCurrentIndex(1);
        QVERIFY(dialog->edited());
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

    // Another unit with an equation filled in: convert it (the same rating),
    // keep the numbers (the unit was wrong), or stay with the old unit.
    void unitChange_data()
    {
        QTest::addColumn<int>("headUnit");  // -1: the list is left alone
        QTest::addColumn<int>("flowUnit");
        QTest::addColumn<int>("answer");    // UserDialogs::Answer for each question
        QTest::addColumn<QString>("hunits");
        QTest::addColumn<QString>("qunits");
        QTest::addColumn<float>("qmin");
        QTest::addColumn<double>("head");   // at Q minimum, in the head unit chosen

        const int yes = int(UserDialogs::Answer::Yes);
        const int no = int(UserDialogs::Answer::No);
        const int cancel = int(UserDialogs::Answer::Cancel);
        // 0.2 cfs through a 1-ft Parshall flume: 0.13970 ft = 4.2579 cm.
        QTest::newRow("cm, converted") << 4 << -1 << yes << "cm" << "cfs" << 0.2f << 4.2579;
        QTest::newRow("cm, numbers kept") << 4 << -1 << no << "cm" << "cfs" << 0.2f << 0.13970;
        QTest::newRow("cm, cancelled") << 4 << -1 << cancel << "ft" << "cfs" << 0.2f << 0.13970;
        // 0.2 cfs = 5.663369 L/s.
        QTest::newRow("L/s, converted") << -1 << 1 << yes << "ft" << "L/s" << 5.663369f << 0.13970;
        QTest::newRow("L/s, numbers kept") << -1 << 1 << no << "ft" << "L/s" << 0.2f << 0.13970;
        QTest::newRow("L/s, cancelled") << -1 << 1 << cancel << "ft" << "cfs" << 0.2f << 0.13970;
        QTest::newRow("m and L/s, converted") << 2 << 1 << yes << "m" << "L/s" << 5.663369f << 0.042579;
    }

    void unitChange()
    {
        QFETCH(int, headUnit);
        QFETCH(int, flowUnit);
        QFETCH(int, answer);
        QFETCH(QString, hunits);
        QFETCH(QString, qunits);
        QFETCH(float, qmin);
        QFETCH(double, head);

        dialog->setEquation(parshallOneFoot());
        showDialog();
        auto *heads = dialog->findChild<QComboBox *>(QStringLiteral("HUnitsList"));
        auto *flows = dialog->findChild<QComboBox *>(QStringLiteral("QUnitsList"));
        int questions = 0;
        if (headUnit >= 0) {
            scripted->messageAnswers << UserDialogs::Answer(answer);
            heads->setCurrentIndex(headUnit);
            ++questions;
        }
        if (flowUnit >= 0) {
            scripted->messageAnswers << UserDialogs::Answer(answer);
            flows->setCurrentIndex(flowUnit);
            ++questions;
        }
        QCOMPARE(scripted->asked.size(), questions);
        const QString question = scripted->asked.last().text;
        QVERIFY(question.contains(flowUnit >= 0 ? QLatin1String("the discharge range") : QLatin1String("K1 and K2")));
        scripted->asked.clear();

        // The lists and labels show the unit in effect.
        QCOMPARE(labelText("HUnitsTxt"), hunits);
        QCOMPARE(labelText("QUnitsTxt0"), qunits);
        QCOMPARE(HeadUnitTable()[size_t(heads->currentIndex())].abbreviation, hunits);
        QCOMPARE(FlowUnitTable()[size_t(flows->currentIndex())].abbreviation, qunits);
        QCOMPARE(field("QTxt0")->text(), FieldText(qmin, FieldNotation::Plain));

        dialog->findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
        QVERIFY(!dialog->Cancelled());
        const RatingEquation result = dialog->equation();
        QCOMPARE(result.Hunits, hunits);
        QCOMPARE(result.Qunits, qunits);
        QCOMPARE(result.Qmin, qmin);
        QCOMPARE(result.U, 1.522f);
        if (answer != int(UserDialogs::Answer::Yes))
            QCOMPARE(result.K1, 4.0f);
        QCOMPARE(field("TxtK1")->text(), FieldText(result.K1));
        const double h = headAtQmin(result);
        QVERIFY2(std::fabs(h / head - 1) < 2e-4, qPrintable(QString::number(h, 'g', 9)));
    }

    // No question where there is nothing to convert: a new gage's placeholder
    // equation, one without K1, or the unit already in effect chosen again.
    void unitChangeWithoutAnEquation_data()
    {
        QTest::addColumn<float>("K1");
        QTest::addColumn<int>("headUnit");
        QTest::newRow("placeholder") << 1.0f << 4;
        QTest::newRow("no K1") << 0.0f << 4;
        QTest::newRow("same unit") << 4.0f << 0;
    }

    void unitChangeWithoutAnEquation()
    {
        QFETCH(float, K1);
        QFETCH(int, headUnit);
        RatingEquation equation = K1 == 1.0f ? newGageEquation() : parshallOneFoot();
        equation.K1 = K1;
        dialog->setEquation(equation);
        showDialog();
        dialog->findChild<QComboBox *>(QStringLiteral("HUnitsList"))->setCurrentIndex(headUnit);
        QCOMPARE(scripted->asked.size(), 0);
        QCOMPARE(dialog->Hunits(), HeadUnitTable()[size_t(headUnit)].abbreviation);
        QCOMPARE(dialog->K1(), K1);
    }

    // A standard structure is rated again in the new unit, and stays in effect.
    void structureConvertedToOtherUnits()
    {
        StructureChoice parshall;
        parshall.id = QStringLiteral("parshall-1ft");
        parshall.headUnit = 0;
        parshall.flowUnit = CfsFlowUnit;
        scripted->structureAnswers << parshall;
        showDialog();
        dialog->findChild<QPushButton *>(QStringLiteral("CmdStructure"))->click();
        scripted->asked.clear();
        const float qmin = dialog->Qmin();

        scripted->messageAnswers << UserDialogs::Answer::Yes;
        dialog->findChild<QComboBox *>(QStringLiteral("HUnitsList"))->setCurrentIndex(4);
        QCOMPARE(scripted->asked.size(), 1);
        scripted->asked.clear();

        QVERIFY(dialog->structureRating());
        QCOMPARE(dialog->structureRating()->headUnit(), qint16(4));
        StructureRating inCentimetres;
        QVERIFY(StructureRating::make(*Structures().find(parshall.id), 4, CfsFlowUnit, std::nullopt,
                                      inCentimetres));
        QCOMPARE(dialog->K1(), float(inCentimetres.K1()));
        QCOMPARE(field("TxtK1")->text(), FieldText(float(inCentimetres.K1())));
        // The discharge range stays the user's, not a new proposal.
        QCOMPARE(dialog->Qmin(), qmin);
    }

    // Escape first takes back what was typed into a field, and the dialog
    // stays; the next Escape cancels it.
    void escapeTakesBackTheTypingFirst()
    {
        showDialog();
        NumericField *k1 = field("TxtK1");
        QVERIFY(k1->hasFocus());
        QTest::keyClicks(k1, QStringLiteral("25"));
        QTest::keyClick(k1, Qt::Key_Escape);
        QCOMPARE(k1->text(), QStringLiteral("1"));
        QCOMPARE(k1->selectedText(), QStringLiteral("1"));
        QVERIFY(dialog->isVisible());
        QTest::keyClick(k1, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QVERIFY(dialog->Cancelled());
        QCOMPARE(dialog->K1(), 1.0f);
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
