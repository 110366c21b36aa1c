/*
 * Tests the standard-structure chooser, the rating equation dialog's structure button, the gage
 * window taking a structure, and the offer to resample a loaded table. Each test queues its
 * answers in a fresh ScriptedDialogs before the click that asks for them. Afterwards it reads back
 * the questions recorded in that object's asked list and the messages it holds. Helpers build the
 * expected StructureRating and StructureChoice independently, so that coefficients, units,
 * proposed ranges and row counts can be compared exactly. Focus helpers move between NumericFields
 * the way Tab does, because leaving a field is what commits what was typed into it.
 */
#include "core/numberformat.h"
#include "core/structures.h"
#include "core/units.h"
#include "widgets/dialogs/ratingequationdialog.h"
#include "widgets/dialogs/resampleoffer.h"
#include "widgets/dialogs/structuredialog.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/parts/numericfield.h"

#include "support/fakegagewindowhost.h"
#include "support/scripteddialogs.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <memory>

// Lets StructureChoice travel through QTest data columns, so QTest::addColumn and QFETCH in
// gageWindowTakesTheStructure can carry a whole choice per row.
Q_DECLARE_METATYPE(StructureChoice)

namespace {

// Finds a descendant control of type T by object name and aborts the whole run with qFatal if none
// exists, so a renamed control stops the tests at once instead of being dereferenced as null
// later.
template <typename T>
T *child(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Builds the rating the tests expect through StructureRating::make, independently of any dialog.
// It aborts the run if the structure cannot be rated in the units given, so every comparison
// starts from a real rating.
StructureRating ratingOf(const QString &id, qint16 headUnit, qint16 flowUnit,
                         std::optional<double> crestLength = std::nullopt)
{
    StructureRating rating;
    if (!StructureRating::make(*Structures().find(id), headUnit, flowUnit, crestLength, rating))
        qFatal("cannot rate %s", qPrintable(id));
    return rating;
}

// The aggregate's field order is id, crest length, head unit, flow unit, unlike this helper's
// parameters; the crest length stays empty for structures not rated per length.
StructureChoice choice(const QString &id, qint16 headUnit, qint16 flowUnit,
                       std::optional<double> crestLength = std::nullopt)
{
    return StructureChoice{id, crestLength, headUnit, flowUnit};
}

// Enters a field from another control, as Tab does.
void enter(NumericField *field, QWidget *from)
{
    // Focus first goes to the other control, so the field gets a real focus-in with the Tab
    // reason; calling setFocus on a field that already has focus would deliver no event.
    from->setFocus(Qt::TabFocusReason);
    field->setFocus(Qt::TabFocusReason);
}

// Enters a field and leaves it for the next one.
void enterAndLeave(NumericField *field, QWidget *next)
{
    // Focus leaves for next only after the field has been entered. Tests rely on that focus-out to
    // commit typed text, as userChangesEndTheStructure does: K1 reads 4 only after focus moves to
    // TxtK2.
    enter(field, next);
    next->setFocus(Qt::TabFocusReason);
}

} // namespace

class TestStandardStructure : public QObject
{
    Q_OBJECT

private:
    // Declared before dialog and reset after it in cleanup, so the equation dialog is always
    // destroyed while its scripted answers still exist.
    std::unique_ptr<ScriptedDialogs> scripted;
    std::unique_ptr<RatingEquationDialog> dialog;

    // The equation dialog as the compute button opens it on a new gage.
    void showEquationDialog()
    {
        // Shows the dialog as it opens on a new gage's equation and waits until it is exposed, so
        // the focus changes and clicks that follow act on a shown window.
        dialog = std::make_unique<RatingEquationDialog>();
        GageDesign gage = NewGageDesign(1);
        dialog->setEquation(EquationOf(gage));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }

    void chooseStructure(const StructureChoice &answer)
    {
        // The answer is queued before the click, and the chooser opened by CmdStructure takes it.
        scripted->structureAnswers << answer;
        child<QPushButton>(*dialog, "CmdStructure")->click();
    }

    NumericField *field(const char *name) const { return child<NumericField>(*dialog, name); }

private slots:
    // Pins the locale once for the run; crestLengthKeptThroughOk switches it per row and pins it
    // again before comparing.
    void initTestCase() { PinTestLocale(); }

    void init()
    {
        // Each test starts with no queued answers and the global units reset, because several
        // tests change head and flow units.
        scripted = std::make_unique<ScriptedDialogs>();
        CurrentHeadUnit = 0;
        CurrentFlowUnit = CfsFlowUnit;
    }

    void cleanup()
    {
        // The dialog goes first, while the scripted answers it may still consult are alive.
        dialog.reset();
        scripted.reset();
    }

    // The chooser: family, then size; the details follow the units chosen.
    void chooserShowsTheRatingInTheUnitsChosen()
    {
        // Head unit 2 with flow unit 0 must show as "h in m, Q in m³/s"; K1 is compared through
        // GeneralText of its float value, the form the details use.
        StructureDialog chooser;
        chooser.setChoice(choice(QStringLiteral("parshall-9in"), 2, 0));
        QCOMPARE(child<QComboBox>(chooser, "FamilyList")->currentText(), QStringLiteral("Parshall flume"));
        QCOMPARE(child<QComboBox>(chooser, "SizeList")->currentText(), QStringLiteral("9 in"));
        // The Parshall family lists 22 sizes.
        QCOMPARE(child<QComboBox>(chooser, "SizeList")->count(), 22);
        // Parshall flumes are not rated per crest length, so the length field stays disabled.
        QVERIFY(!child<NumericField>(chooser, "CrestLengthTxt")->isEnabled());
        const QString details = chooser.detailsText();
        QVERIFY2(details.contains(GeneralText(float(ratingOf("parshall-9in", 2, 0).K1()))), qPrintable(details));
        QVERIFY(details.contains(QStringLiteral("h in m, Q in m\u00b3/s")));
        QVERIFY(details.contains(QLatin1String("Valid head range: ") + GeneralText(0.03f) + QLatin1String(" m")));
        QVERIFY2(details.contains(QLatin1String("Reference: Parshall flume rating")), qPrintable(details));
        QVERIFY(details.contains(QLatin1String("Proposed discharges: ")));

        // Family, then size, then head unit 4; the 120-degree entry is extrapolated, which the
        // details must say.
        child<QComboBox>(chooser, "FamilyList")->setCurrentText(QStringLiteral("V-notch weir"));
        child<QComboBox>(chooser, "SizeList")->setCurrentText(QStringLiteral("120° (Kindsvater-Shen)"));
        child<QComboBox>(chooser, "HUnitsList")->setCurrentIndex(4);
        QVERIFY(chooser.detailsText().contains(QLatin1String("extrapolated")));
        const StructureChoice chosen = chooser.choice();
        QCOMPARE(chosen.id, QStringLiteral("vnotch-120"));
        QCOMPARE(chosen.headUnit, qint16(4));
        QCOMPARE(chosen.flowUnit, qint16(0));
        // A V-notch carries no crest length in the choice it hands back.
        QVERIFY(!chosen.crestLength);
    }

    // Choosing the V-notch family opens it on the 90-degree notch, not on the
    // first angle of the list (22.5 degrees, extrapolated).
    void chooserOpensVNotchesAtNinetyDegrees()
    {
        StructureDialog chooser;
        child<QComboBox>(chooser, "FamilyList")->setCurrentText(QStringLiteral("V-notch weir"));
        // Choosing the family alone selects the 90-degree notch, so its choice id and details
        // change without a size being picked.
        QCOMPARE(chooser.choice().id, QStringLiteral("vnotch-90"));
        QCOMPARE(child<QComboBox>(chooser, "SizeList")->currentText(), QStringLiteral("90° (Kindsvater-Shen)"));
        QVERIFY(!chooser.detailsText().contains(QLatin1String("extrapolated")));
        // Another family opens on its first size.
        child<QComboBox>(chooser, "FamilyList")->setCurrentText(QStringLiteral("Cutthroat flume"));
        QCOMPARE(chooser.choice().id, QStringLiteral("cutthroat-1x18in"));
    }

    // What the chooser shows of every entry: the reference in plain words, the
    // head range rounded in the units chosen, a proposed range; never the
    // maintainers' source ids, tags, remarks or addresses.
    void chooserTextsAreForUsers()
    {
        StructureDialog chooser;
        // Matches a source id shaped as S, digits and an optional letter a to f, as a whole word;
        // "S20" would match.
        static const QRegularExpression sourceId(QStringLiteral("\\bS\\d+[a-f]?\\b"));
        for (const Structure &structure : Structures().structures) {
            // A crest length of 1.0 is supplied only to structures that need one, so their details
            // are complete instead of asking for the length.
            chooser.setChoice(choice(structure.id, 2, 1, structure.needsCrestLength ? std::optional<double>(1.0) : std::nullopt));
            const QString details = chooser.detailsText();
            QVERIFY2(details.contains(QLatin1String("Reference: ") + structure.reference), qPrintable(details));
            QVERIFY2(details.contains(QLatin1String("Proposed discharges: ")), qPrintable(details));
            for (const char *word : {"unverified", "http", "www.", "firmware", "repository", "mirror",
                                     "Wikipedia", "GitHub", "Rating figures", "Sources:"})
                QVERIFY2(!details.contains(QLatin1String(word), Qt::CaseInsensitive), qPrintable(details));
            QVERIFY2(!sourceId.match(details).hasMatch(), qPrintable(details));
            // A structure's own note, when it has one, must not reach the user's text.
            if (!structure.note.isEmpty())
                QVERIFY2(!details.contains(structure.note), qPrintable(details));
        }
        // Head unit 0 and flow unit 0 give a head range in ft and a discharge step in m³/s.
        chooser.setChoice(choice(QStringLiteral("parshall-1in"), 0, 0));
        QVERIFY2(chooser.detailsText().contains(Dec("Valid head range: 0.05 ft to 0.69 ft")), qPrintable(chooser.detailsText()));
        QVERIFY2(chooser.detailsText().contains(Dec("in steps of 0.0001") + QStringLiteral(" m\u00b3/s")), qPrintable(chooser.detailsText()));
    }

    // A weir rated per crest length cannot be chosen without a positive one.
    void chooserNeedsACrestLength()
    {
        StructureDialog chooser;
        chooser.setChoice(choice(QStringLiteral("cipolletti"), 0, 3));
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        NumericField *length = child<NumericField>(chooser, "CrestLengthTxt");
        QVERIFY(length->isEnabled());
        QVERIFY(chooser.detailsText().contains(QLatin1String("Enter the crest length")));

        // OK is refused without a crest length: the chooser stays open and one message asks for
        // it.
        child<QPushButton>(chooser, "CmdOK")->click();
        QVERIFY(chooser.isVisible());
        QCOMPARE(scripted->messages(), QStringList{"Please enter a crest length greater than 0."});

        // A typed 0 is not a positive length; moving focus away leaves the field empty.
        length->setFocus();
        QTest::keyClicks(length, QStringLiteral("0"));
        child<QComboBox>(chooser, "HUnitsList")->setFocus();
        QVERIFY(length->text().isEmpty());  // refused

        length->setFocus();
        // The text is passed through Dec so it matches the pinned locale's way of writing "2.5".
        QTest::keyClicks(length, Dec("2.5"));
        child<QPushButton>(chooser, "CmdOK")->click();  // commits the field it leaves
        QVERIFY(!chooser.isVisible());
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.choice().crestLength, std::optional<double>(2.5));
        // The shown equation is Q = 3.367 × 2.5 = 8.4175, formatted through GeneralText.
        QVERIFY(chooser.detailsText().contains(QLatin1String("Q = ") + GeneralText(float(3.367 * 2.5))));
    }

    // The crest length shows in full, and opening the chooser and leaving it
    // with OK, through the field, hands the same length back.
    void crestLengthKeptThroughOk_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("shown");  // with "." for the separator
        // Each length runs under the C locale and under de_DE. The 1.522 row uses double(1.522f)
        // so the length is exactly a float's value; 12345.67 checks that large values are not cut
        // to fewer digits.
        for (const char *locale : {"C", "de_DE"}) {
            QTest::addRow("%s 0.762 (2.5 ft in m)", locale) << QString::fromLatin1(locale) << 0.762 << "0.762";
            QTest::addRow("%s 76.2", locale) << QString::fromLatin1(locale) << 76.2 << "76.2";
            QTest::addRow("%s 1.522", locale) << QString::fromLatin1(locale) << double(1.522f) << "1.522";
            QTest::addRow("%s 12345.67", locale) << QString::fromLatin1(locale) << 12345.67 << "12345.67";
        }
    }

    void crestLengthKeptThroughOk()
    {
        QFETCH(QString, locale);
        QFETCH(double, length);
        QFETCH(QString, shown);
        // The unit tables are rebuilt after the default locale changes, so the dialog formats
        // numbers the new way.
        QLocale::setDefault(QLocale(locale));
        InitUnitTables();
        // The expected text is made under the row's locale, before PinTestLocale restores the
        // usual one.
        const QString expected = Dec(shown.toLatin1().constData());

        StructureDialog chooser;
        chooser.setChoice(choice(QStringLiteral("cipolletti"), 2, 0, length));
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        NumericField *field = child<NumericField>(chooser, "CrestLengthTxt");
        // The text is read before the two commits; neither entering nor leaving may round the
        // length, so 12345.67 must come back exactly.
        const QString text = field->text();
        field->commit();  // entered
        field->commit();  // and left
        child<QPushButton>(chooser, "CmdOK")->click();
        PinTestLocale();

        QCOMPARE(text, expected);
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.choice().crestLength, std::optional<double>(length));
        // No question or message was shown on the way through OK.
        QVERIFY(scripted->asked.isEmpty());
    }

    // "Standard structure..." fills K1, K2, u, the units and a proposed range,
    // and tells where the rating comes from.
    void fillsTheEquationDialog()
    {
        showEquationDialog();
        chooseStructure(choice(QStringLiteral("vnotch-90"), 4, 1));
        // The last question recorded is the structure chooser opened by the button.
        QCOMPARE(scripted->asked.last().kind, QStringLiteral("structure"));

        const StructureRating expected = ratingOf(QStringLiteral("vnotch-90"), 4, 1);
        QCOMPARE(dialog->K1(), float(expected.K1()));
        QCOMPARE(dialog->K2(), float(expected.K2()));
        // The dialog's u for this notch is expected to read exactly 2.5.
        QCOMPARE(dialog->U(), 2.5f);
        QCOMPARE(field("TxtK1")->text(), FieldText(float(expected.K1())));
        QCOMPARE(dialog->Hunits(), QStringLiteral("cm"));
        QCOMPARE(dialog->Qunits(), QStringLiteral("L/s"));
        QCOMPARE(child<QComboBox>(*dialog, "HUnitsList")->currentIndex(), 4);
        QCOMPARE(child<QLabel>(*dialog, "HUnitsTxt")->text(), QStringLiteral("cm"));
        QCOMPARE(child<QLabel>(*dialog, "QUnitsTxt1")->text(), QStringLiteral("L/s"));
        // The expected range comes from the same proposal function applied to the independently
        // built rating.
        const DischargeRange range = *ProposeDischargeRange(expected);
        QCOMPARE(dialog->Qmin(), range.Qmin);
        QCOMPARE(dialog->Qmax(), range.Qmax);
        QCOMPARE(dialog->Qinc(), range.Qinc);

        QLabel *info = child<QLabel>(*dialog, "StructureInfo");
        QVERIFY(info->isVisible());
        QVERIFY(info->text().contains(QStringLiteral("V-notch weir 90°")));
        // The head range appears in cm, the head unit chosen, written for the current locale.
        QVERIFY2(info->text().contains(Dec("Valid head range: 6.1 cm to 38.1 cm")), qPrintable(info->text()));
        QVERIFY(info->text().contains(QLatin1String("Reference: USBR Water Measurement Manual")));
        QVERIFY(!info->text().contains(QLatin1String("S20")));

        // Entering and leaving the fields keeps the structure's exact numbers.
        enterAndLeave(field("TxtK1"), field("TxtK2"));
        enterAndLeave(field("TxtK2"), field("TxtU"));
        enterAndLeave(field("QTxt2"), field("QTxt0"));
        QCOMPARE(dialog->K1(), float(expected.K1()));
        QCOMPARE(dialog->K2(), float(expected.K2()));
        QCOMPARE(dialog->Qinc(), range.Qinc);

        // The proposed range is valid, so OK closes the dialog with no message and keeps the
        // rating.
        child<QPushButton>(*dialog, "CmdOK")->click();
        QVERIFY(!dialog->Cancelled());
        QVERIFY(dialog->structureRating());
        QCOMPARE(scripted->messages(), QStringList());
    }

    // Cancelling the chooser changes nothing.
    void cancelledChooser()
    {
        showEquationDialog();
        // No structure answer is queued, so the chooser ends unanswered; the dialog keeps the new
        // gage's K1 of 1 and its ft head unit.
        child<QPushButton>(*dialog, "CmdStructure")->click();
        QCOMPARE(dialog->K1(), 1.0f);
        QCOMPARE(dialog->Hunits(), QStringLiteral("ft"));
        QVERIFY(!dialog->structureRating());
        QVERIFY(!child<QLabel>(*dialog, "StructureInfo")->isVisible());
    }

    // Outside the valid head range, or an extrapolated rating: OK asks first,
    // and Cancel keeps the dialog open to change the range.
    void warningBeforeCompute_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("qmax");  // typed over the proposal; empty keeps it
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("goOn");
        // Qmax 9 is typed into QTxt1 over the proposal; the extrapolated row keeps the proposed
        // range and is warned for the entry itself.
        QTest::newRow("above the valid range, cancelled") << "vnotch-90" << "9" << "Discharges above" << false;
        QTest::newRow("above the valid range, computed anyway") << "vnotch-90" << "9" << "Discharges above" << true;
        QTest::newRow("extrapolated entry") << "vnotch-120" << "" << "extrapolated" << true;
    }
    void warningBeforeCompute()
    {
        QFETCH(QString, id);
        QFETCH(QString, qmax);
        QFETCH(QString, warning);
        QFETCH(bool, goOn);
        showEquationDialog();
        chooseStructure(choice(id, 0, 3));
        if (!qmax.isEmpty()) {
            enter(field("QTxt1"), field("QTxt2"));
            QTest::keyClicks(field("QTxt1"), qmax);
        }
        // One answer is queued for the warning that OK raises.
        scripted->messageAnswers << (goOn ? UserDialogs::Answer::Ok : UserDialogs::Answer::Cancel);
        child<QPushButton>(*dialog, "CmdOK")->click();

        QCOMPARE(scripted->messages().size(), 1);
        const ScriptedDialogs::Question &asked = scripted->asked.last();
        QVERIFY2(asked.text.contains(warning), qPrintable(asked.text));
        QVERIFY(asked.text.endsWith(QLatin1String("Compute the rating table anyway?")));
        QCOMPARE(asked.buttons, UserDialogs::Buttons::OkCancel);
        QCOMPARE(asked.icon, UserDialogs::Icon::Warning);
        // Cancel leaves the dialog open and flagged cancelled; OK closes it with the flag clear.
        QCOMPARE(dialog->isVisible(), !goOn);
        QCOMPARE(dialog->Cancelled(), !goOn);
    }

    // The contracted weir is no power law: K1, K2 and u stand aside, and a range
    // the weir cannot pass at all is refused.
    void contractedWeir()
    {
        showEquationDialog();
        // A contracted weir with a 2 ft crest is rated point by point, so the power-law fields are
        // disabled.
        chooseStructure(choice(QStringLiteral("rectangular-contracted"), 0, 3, 2.0));
        QVERIFY(!field("TxtK1")->isEnabled());
        QVERIFY(!field("TxtU")->isEnabled());
        QVERIFY(child<QLabel>(*dialog, "StructureInfo")->text().contains(QLatin1String("point by point")));
        QVERIFY(dialog->structureRating());
        QVERIFY(!dialog->structureRating()->isPowerLaw());

        enter(field("QTxt1"), field("QTxt2"));
        // A Qmax of 500 is beyond what this weir can pass; OK is refused, the dialog stays, and
        // one message says why.
        QTest::keyClicks(field("QTxt1"), QStringLiteral("500"));
        child<QPushButton>(*dialog, "CmdOK")->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(scripted->messages().size(), 1);
        QVERIFY(scripted->messages().first().contains(QLatin1String("cannot pass")));
    }

    // A structure rated point by point has no K1, K2 and u: the fields show a
    // dash, nothing of the equation before; a power-law structure chosen after
    // it fills them again, and so does ending the structure.
    void pointByPointShowsNoCoefficients_data()
    {
        QTest::addColumn<QString>("after");
        QTest::newRow("a power-law structure") << "structure";
        QTest::newRow("the structure ended, numbers kept") << "unit";
        QTest::newRow("cancelled") << "cancel";
    }
    void pointByPointShowsNoCoefficients()
    {
        QFETCH(QString, after);
        dialog = std::make_unique<RatingEquationDialog>();
        RatingEquation equation = EquationOf(NewGageDesign(1));
        // Numbers unlike any structure's, so the checks show that the dash replaces them instead
        // of them staying behind.
        equation.K1 = 4;
        equation.K2 = 0.125f;
        equation.U = 1.522f;
        dialog->setEquation(equation);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(field("TxtK1")->text(), QStringLiteral("4"));

        chooseStructure(choice(QStringLiteral("rectangular-contracted"), 0, 3, 2.0));
        const QString dash = QStringLiteral("\u2014");
        for (const char *name : {"TxtK1", "TxtK2", "TxtU"}) {
            QCOMPARE(field(name)->text(), dash);
            QVERIFY(!field(name)->isEnabled());
        }
        // While the structure is point by point, K1 reads 0.
        QCOMPARE(dialog->K1(), 0.0f);

        if (after == QLatin1String("structure")) {
            chooseStructure(choice(QStringLiteral("parshall-9in"), 0, 3));
            const StructureRating parshall = ratingOf(QStringLiteral("parshall-9in"), 0, 3);
            QCOMPARE(field("TxtK1")->text(), FieldText(float(parshall.K1())));
            QCOMPARE(field("TxtU")->text(), FieldText(float(parshall.u())));
            QVERIFY(field("TxtK1")->isEnabled());
            QCOMPARE(dialog->K1(), float(parshall.K1()));
            child<QPushButton>(*dialog, "CmdOK")->click();
            QVERIFY(!dialog->Cancelled());
        } else if (after == QLatin1String("unit")) {
            // Answering No to the unit question ends the structure; the fields come back enabled
            // and holding numbers, not dashes.
            scripted->messageAnswers << UserDialogs::Answer::No;
            child<QComboBox>(*dialog, "HUnitsList")->setCurrentIndex(2);
            QVERIFY(!dialog->structureRating());
            for (const char *name : {"TxtK1", "TxtK2", "TxtU"}) {
                QVERIFY(field(name)->isEnabled());
                QVERIFY2(field(name)->text() != dash, name);
                QVERIFY(field(name)->holdsNumber());
            }
        } else {
            // Cancelling the dialog with a point-by-point structure chosen only sets the cancelled
            // flag.
            child<QPushButton>(*dialog, "CmdCancel")->click();
            QVERIFY(dialog->Cancelled());
        }
    }

    // A weir rated point by point, converted to metres: rated again in them,
    // its crest length with it.
    void contractedWeirConverted()
    {
        showEquationDialog();
        chooseStructure(choice(QStringLiteral("rectangular-contracted"), 0, 3, 2.0));
        scripted->asked.clear();
        // Yes rates the weir again in metres: the 2 ft crest becomes 2 × 0.3048 = 0.6096 m,
        // checked to 1e-12.
        scripted->messageAnswers << UserDialogs::Answer::Yes;
        child<QComboBox>(*dialog, "HUnitsList")->setCurrentIndex(2);
        QCOMPARE(scripted->messages().size(), 1);
        scripted->asked.clear();
        QVERIFY(dialog->structureRating());
        QVERIFY(!dialog->structureRating()->isPowerLaw());
        QCOMPARE(dialog->structureRating()->headUnit(), qint16(2));
        QVERIFY(std::fabs(*dialog->structureRating()->crestLength() - 0.6096) < 1e-12);
        QVERIFY(!field("TxtK1")->isEnabled());
        QCOMPARE(dialog->Hunits(), QStringLiteral("m"));
    }

    // A coefficient of the user's own, or a unit whose numbers are kept,
    // ends the structure: no warning.
    void userChangesEndTheStructure_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("K1 typed") << "K1";
        QTest::newRow("head unit chosen, numbers kept") << "unit";
    }
    void userChangesEndTheStructure()
    {
        QFETCH(QString, change);
        showEquationDialog();
        // The chosen structure is ended by the change, so OK then raises no warning even though
        // vnotch-120 is extrapolated.
        chooseStructure(choice(QStringLiteral("vnotch-120"), 0, 3));
        if (change == QLatin1String("K1")) {
            enter(field("TxtK1"), field("TxtK2"));
            QTest::keyClicks(field("TxtK1"), QStringLiteral("4"));
            field("TxtK2")->setFocus(Qt::TabFocusReason);
            QCOMPARE(dialog->K1(), 4.0f);
        } else {
            scripted->messageAnswers << UserDialogs::Answer::No;
            child<QComboBox>(*dialog, "HUnitsList")->setCurrentIndex(2);
            // Answering No to the unit question keeps the numbers; that question is the only
            // message before it is cleared.
            QCOMPARE(scripted->messages().size(), 1);
            scripted->asked.clear();
        }
        QVERIFY(!dialog->structureRating());
        QVERIFY(child<QLabel>(*dialog, "StructureInfo")->text().contains(QLatin1String("No standard structure")));
        child<QPushButton>(*dialog, "CmdOK")->click();
        QCOMPARE(scripted->messages(), QStringList());
        QVERIFY(!dialog->Cancelled());
    }

    // In the gage window: the gage takes the structure's rating and its name.
    void gageWindowTakesTheStructure_data()
    {
        QTest::addColumn<StructureChoice>("chosen");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("answer");  // to the question offering the name; "" for none asked
        QTest::addColumn<QString>("expected");
        const StructureChoice parshall = choice(QStringLiteral("parshall-9in"), 4, 1);
        const StructureChoice weir = choice(QStringLiteral("rectangular-contracted"), 0, 3, 2.0);
        const QString weirName = QStringLiteral("Rectangular weir, contracted, crest length 2 ft");
        QTest::newRow("power law, empty description") << parshall << "" << "" << "Parshall flume 9 in";
        QTest::newRow("new-gage default") << parshall << NewGageDesign(1).Description << "" << "Parshall flume 9 in";
        QTest::newRow("own description kept") << parshall << "Canal 3" << "" << "Canal 3";
        QTest::newRow("contracted weir") << weir << "" << "" << weirName;
        QTest::newRow("another structure's name, replaced")
            << weir << "1-ft Parshall flume" << "yes" << weirName;
        QTest::newRow("another structure's name, kept")
            << weir << "1-ft Parshall flume" << "no" << "1-ft Parshall flume";
        QTest::newRow("the chosen one's name") << weir << weirName << "" << weirName;
    }
    void gageWindowTakesTheStructure()
    {
        QFETCH(StructureChoice, chosen);
        QFETCH(QString, description);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        FakeGageWindowHost host;
        GageWindow window(host);
        window.startNewGage(1);
        // The description is set before FillForm so the form shows it when the structure arrives.
        window.design().Description = description;
        window.FillForm();

        child<QPushButton>(window, "ComputeRatingButton")->click();
        RatingEquationDialog *equation = nullptr;
        // Several equation dialogs may exist as children; the loop keeps the last one that is
        // visible.
        for (RatingEquationDialog *d : window.findChildren<RatingEquationDialog *>())
            equation = d->isVisible() ? d : equation;
        QVERIFY(equation);
        scripted->structureAnswers << chosen;
        child<QPushButton>(*equation, "CmdStructure")->click();
        // An answer is queued only for rows that expect the question offering the structure's
        // name.
        if (!answer.isEmpty())
            scripted->messageAnswers << (answer == QLatin1String("yes") ? UserDialogs::Answer::Yes : UserDialogs::Answer::No);
        scripted->asked.clear();
        child<QPushButton>(*equation, "CmdOK")->click();
        // Deletes objects queued with deleteLater before the window's state is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The expected question names the old description and the structure's own name.
        const QStringList question{QStringLiteral("Replace the description \"%1\" with \"%2\"?")
                                       .arg(description, ratingOf(chosen.id, chosen.headUnit, chosen.flowUnit,
                                                                  chosen.crestLength).name())};
        QCOMPARE(scripted->messages(), answer.isEmpty() ? QStringList() : question);
        const GageDesign &gage = window.design();
        QCOMPARE(gage.Description, expected);
        QCOMPARE(child<QLineEdit>(window, "GageDescriptionText")->text(), expected);
        const StructureRating rating = ratingOf(chosen.id, chosen.headUnit, chosen.flowUnit, chosen.crestLength);
        const DischargeRange range = *ProposeDischargeRange(rating);
        QCOMPARE(gage.Qmin, range.Qmin);
        // The row count follows the range: Qmin 1, Qmax 33 and Qinc 1 give (33 − 1) / 1 + 1 = 33
        // rows.
        QCOMPARE(gage.rating.size(), qRound((range.Qmax - range.Qmin) / range.Qinc) + 1);
        for (const RatingRow &row : gage.rating)
            QVERIFY(std::fabs(rating.dischargeAt(double(row.h) * gage.LF) / row.Q - 1) < 1e-5);
        QCOMPARE(child<QTableView>(window, "QGageGrid")->model()->rowCount(), gage.rating.size());
        // A weir solved point by point keeps no K1, K2 and u of the new gage's equation.
        if (!rating.isPowerLaw())
            QVERIFY(gage.K1 == 0 && gage.K2 == 0 && gage.U == 0);
    }

    // After a table is loaded, the window offers to resample it at round
    // discharges; the answer is checked, and Cancel keeps the measured ticks.
    void resampleOfferAfterLoading_data()
    {
        QTest::addColumn<QStringList>("answers");  // input box answers; none: Cancel
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("messages");
        // With no answer the offer is cancelled and the 8 measured rows stay.
        QTest::newRow("cancelled") << QStringList() << 8 << QStringList();
        // "1 33 1" gives (33 − 1) / 1 + 1 = 33 rows.
        QTest::newRow("whole litres") << QStringList{"1 33 1"} << 33 << QStringList();
        // 0.5 lies below the measured 0.78, so the first answer is refused with a message; "1 30
        // 0.5" then gives (30 − 1) / 0.5 + 1 = 59 rows.
        QTest::newRow("outside, then inside")
            << QStringList{"0.5 33 0.5", "1 30 0.5"} << 59 << QStringList{"outside the measured"};
        // "1 to 33" is not three numbers; after that message nothing more is queued, so the offer
        // ends cancelled with 8 rows.
        QTest::newRow("not three numbers, then cancelled")
            << QStringList{"1 to 33"} << 8 << QStringList{"three numbers"};
    }
    void resampleOfferAfterLoading()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, rows);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        FakeGageWindowHost host;
        host.folder = dir.path();
        GageWindow window(host);
        window.startNewGage(1);
        scripted->fileAnswers << QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt");
        for (const QString &answer : answers)
            scripted->inputAnswers << Dec(answer.toLatin1().constData());
        child<QPushButton>(window, "LoadTextFileButton")->click();

        // asked[0] is the file dialog; asked[1] is the resample offer that follows loading.
        const ScriptedDialogs::Question &offer = scripted->asked.at(1);
        QCOMPARE(offer.kind, QStringLiteral("input"));
        QCOMPARE(offer.title, QStringLiteral("Resample Rating Table"));
        QVERIFY2(offer.text.contains(QStringLiteral("within the measured %1 to %2")
                                         .arg(GeneralText(0.78f), GeneralText(33.2f))),
                 qPrintable(offer.text));
        const GageDesign &gage = window.design();
        QCOMPARE(gage.rating.size(), qsizetype(rows));
        QCOMPARE(gage.hQDataFile, QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt"));
        const QStringList shown = scripted->messages();
        QCOMPARE(shown.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(shown[i].contains(messages[i]), qPrintable(shown[i]));
        // A resampled table starts at the first round discharge, 1, and the decimals field shows
        // the gage's Decimals.
        if (rows != 8) {
            QCOMPARE(gage.rating.first().Q, 1.0f);
            QCOMPARE(child<QLineEdit>(window, "DecimalsTxt")->text(), QString::number(gage.Decimals));
        }
        QCOMPARE(child<QTableView>(window, "QGageGrid")->model()->rowCount(), rows);
    }

    // Rows of zero discharge are kept, but the offer stays within the
    // flowing rows: nothing is resampled down to zero.
    void resampleOfferSkipsZeroDischarges()
    {
        QTemporaryDir dir;
        FakeGageWindowHost host;
        host.folder = dir.path();
        GageWindow window(host);
        window.startNewGage(1);
        scripted->fileAnswers << QStringLiteral(RHEOMARK_TEST_DATA "/zero-discharge.txt");
        // 0.5 lies below the lowest flowing 0.78 and is refused; "1 12 0.5" then gives (12 − 1) /
        // 0.5 + 1 = 23 rows.
        scripted->inputAnswers << Dec("0.5 12 0.5") << Dec("1 12 0.5");
        child<QPushButton>(window, "LoadTextFileButton")->click();

        const ScriptedDialogs::Question &offer = scripted->asked.at(1);
        QCOMPARE(offer.kind, QStringLiteral("input"));
        QVERIFY2(offer.text.contains(QStringLiteral("discharges such as %1 and %2")
                                         .arg(GeneralText(0.78f), GeneralText(2.14f))),
                 qPrintable(offer.text));
        // The offer's range starts at 0.78, the lowest flowing discharge, not at the zero rows,
        // which stay in the file.
        QVERIFY2(offer.text.contains(QStringLiteral("within the measured %1 to %2")
                                         .arg(GeneralText(0.78f), GeneralText(12.1f))),
                 qPrintable(offer.text));
        QCOMPARE(scripted->messages().size(), 1);
        QVERIFY(scripted->messages().first().contains(QStringLiteral("outside the measured")));
        const GageDesign &gage = window.design();
        QCOMPARE(gage.rating.size(), 23);
        QCOMPARE(gage.rating.first().Q, 1.0f);
    }

    void parsesTheResampleAnswer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<float>("qinc");
        QTest::newRow("blanks") << "1 33 0.5" << true << 0.5f;
        QTest::newRow("semicolons") << "1;33; 0.5" << true << 0.5f;
        QTest::newRow("two numbers") << "1 33" << false << 0.0f;
        QTest::newRow("a word") << "1 33 half" << false << 0.0f;
    }
    void parsesTheResampleAnswer()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(float, qinc);
        // Blanks or semicolons separate the three numbers; two numbers or a word fail. The step is
        // compared only when parsing succeeds.
        float qmin = 0, qmax = 0, step = 0;
        QCOMPARE(ParseResampleRange(text, qmin, qmax, step), ok);
        if (ok)
            QCOMPARE(step, qinc);
    }
};

QTEST_MAIN(TestStandardStructure)
#include "tst_standardstructure.moc"
