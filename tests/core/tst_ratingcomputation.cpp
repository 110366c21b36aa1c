/*
 * Tests how a gage's rating table is built from its rating equation. ApplyRatingEquation takes a
 * RatingEquation, with its discharge range, step, K1, K2 and U coefficients, and head and flow
 * units. It fills the GageDesign's rating rows from Qmin up to RatingTableTop and sets the
 * program-wide CurrentHeadUnit and CurrentFlowUnit. Each row's head comes from inverting the
 * equation for that discharge and is stored in metres, with LF turning it back into the chosen
 * head unit. A refused equation must leave the gage, its unsaved flag and the unit globals as they
 * were.
 */
#include "core/numberformat.h"
#include "core/ratingcomputation.h"
#include "testsupport.h"

#include <QTest>

#include <cmath>

// Registers RatingEquation with the meta-type system so it can serve as a QTest data column in
// refusedRangeKeepsTheTable_data.
Q_DECLARE_METATYPE(RatingEquation)

namespace {

// Sets only the discharge range and step, so the coefficients and units stay those of a default
// RatingEquation.
RatingEquation equation(float qmin, float qmax, float qinc)
{
    RatingEquation e;
    e.Qmin = qmin;
    e.Qmax = qmax;
    e.Qinc = qinc;
    return e;
}

// Builds an equation in metres with the given coefficients, leaving the discharge range at its
// default.
RatingEquation metric(float k1, float k2, float u)
{
    RatingEquation e;
    e.K1 = k1;
    e.K2 = k2;
    e.U = u;
    e.Qinc = 1;  // whole discharges, so that Q = 4 is a row
    e.headUnit = 2;
    e.Hunits = QStringLiteral("m");
    return e;
}

// Matches by exact float equality, which works because each discharge is the float nearest Qmin +
// k × Qinc; returns nullptr when no row has that discharge.
const RatingRow *rowWithDischarge(const GageDesign &gage, float q)
{
    for (const RatingRow &row : gage.rating) {
        if (row.Q == q)
            return &row;
    }
    return nullptr;
}

} // namespace

class TestRatingComputation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void newGageComputesNinetyOneRows()
    {
        GageDesign gage = NewGageDesign(1);
        // The default equation gives 1 to 10 by 0.1, which is (10 − 1) / 0.1 = 90 steps and so 91
        // rows; LF of 3.28084 means heads are shown in feet.
        QVERIFY(ApplyRatingEquation(gage, RatingEquation()).ok);
        QCOMPARE(gage.rating.size(), 91);
        QCOMPARE(gage.rating.first().Q, 1.0f);
        QCOMPARE(gage.rating.last().Q, 10.0f);
        QCOMPARE(gage.Decimals, qint16(1));
        QCOMPARE(gage.LF, 3.28084f);
        QVERIFY(gage.UnSavedGage);
        // Both columns must strictly rise, so neither a repeated discharge nor a falling head can
        // slip in.
        for (qsizetype i = 1; i < gage.rating.size(); ++i) {
            QVERIFY(gage.rating[i].Q > gage.rating[i - 1].Q);
            QVERIFY(gage.rating[i].h > gage.rating[i - 1].h);
        }
    }

    // Each discharge is the float nearest Qmin + k × Qinc, the range read as
    // the decimals it is written as, so the file shows 0.8 and 15, never
    // 0.8000001 or 15.00002; the last row is RatingTableTop.
    void dischargesStepWithoutDrift_data()
    {
        QTest::addColumn<QString>("qmin");
        QTest::addColumn<QString>("qmax");
        QTest::addColumn<QString>("qinc");
        QTest::addColumn<int>("rows");
        // (16 − 0.2) / 0.1 = 158 steps, so 159 rows.
        QTest::newRow("Parshall 0.2 to 16 by 0.1") << "0.2" << "16" << "0.1" << 159;
        QTest::newRow("new gage 1 to 10 by 0.1") << "1" << "10" << "0.1" << 91;
        QTest::newRow("m3/s in steps of 0.0002") << "0.0002" << "0.0532" << "0.0002" << 266;
        QTest::newRow("1.5 to 123 by 0.5") << "1.5" << "123" << "0.5" << 244;
        QTest::newRow("0.05 to 30 by 0.05") << "0.05" << "30" << "0.05" << 600;
        // (7.77 − 0.3) / 0.07 ≈ 106.7, so 106 whole steps and 107 rows, the last at 0.3 + 106 ×
        // 0.07 = 7.72, short of Qmax.
        QTest::newRow("ends short of Qmax") << "0.3" << "7.77" << "0.07" << 107;
        // (4000 − 1000.1) / 0.3 ≈ 9999.7, so 10000 rows: a long run, where any accumulated
        // rounding would show up.
        QTest::newRow("large discharges by 0.3") << "1000.1" << "4000" << "0.3" << 10000;
    }
    void dischargesStepWithoutDrift()
    {
        QFETCH(QString, qmin);
        QFETCH(QString, qmax);
        QFETCH(QString, qinc);
        QFETCH(int, rows);
        GageDesign gage = NewGageDesign(1);
        // The float range is what gets applied, while the expected values below are built in
        // double from the same decimal texts.
        const RatingEquation range = equation(qmin.toFloat(), qmax.toFloat(), qinc.toFloat());
        QVERIFY(ApplyRatingEquation(gage, range).ok);
        QCOMPARE(gage.rating.size(), rows);
        const double first = qmin.toDouble();
        const double step = qinc.toDouble();
        for (qsizetype k = 0; k < gage.rating.size(); ++k) {
            // Qmin + k × Qinc, worked out in double and rounded once to float, is the value each
            // row must hold exactly.
            const double exact = first + double(k) * step;
            QVERIFY2(gage.rating[k].Q == float(exact), qPrintable(QString::number(k)));
            // Its shortest text is the decimal itself: no drift in the file.
            QCOMPARE(FileNumberText(gage.rating[k].Q), QString::number(exact, 'g', 10));
        }
        QCOMPARE(gage.rating.last().Q, RatingTableTop(range.Qmin, range.Qmax, range.Qinc));
    }

    void tableEndsAtRatingTableTop_data()
    {
        QTest::addColumn<float>("qmin");
        QTest::addColumn<float>("qmax");
        QTest::addColumn<float>("qinc");
        QTest::addColumn<int>("rows");
        QTest::addColumn<float>("lastQ");
        QTest::newRow("ends short of Qmax") << 1.0f << 9.9f << 0.5f << 18 << 9.5f;
        // (9.9995 − 1) / 0.5 = 17.999, which is within a thousandth of a step of 18. So it counts
        // as 18 steps: 19 rows ending at 10, just above Qmax, while the stored Qmax stays 9.9995.
        QTest::newRow("reaches Qmax within a thousandth of a step") << 1.0f << 9.9995f << 0.5f << 19 << 10.0f;
        QTest::newRow("from zero in tenths") << 0.0f << 1.0f << 0.1f << 11 << 1.0f;
        QTest::newRow("quarter steps") << 0.5f << 2.0f << 0.25f << 7 << 2.0f;
        QTest::newRow("one step") << 2.0f << 2.1f << 0.1f << 2 << 2.1f;
        // 1 to 32767 by 1 gives 32767 rows and is accepted; 0 to 40000 is refused with "more
        // than".
        QTest::newRow("the row limit exactly") << 1.0f << 32767.0f << 1.0f << 32767 << 32767.0f;
    }
    void tableEndsAtRatingTableTop()
    {
        QFETCH(float, qmin);
        QFETCH(float, qmax);
        QFETCH(float, qinc);
        QFETCH(int, rows);
        QFETCH(float, lastQ);
        GageDesign gage = NewGageDesign(1);
        QVERIFY(ApplyRatingEquation(gage, equation(qmin, qmax, qinc)).ok);
        QCOMPARE(gage.rating.size(), rows);
        QCOMPARE(gage.rating.last().Q, lastQ);
        QCOMPARE(gage.Qmax, qmax);
        QCOMPARE(gage.rating.first().Q, qmin);
    }

    // Ranges the computation refuses: the old table stays, the new values are
    // kept and the gage is marked unsaved.
    void refusedRangeKeepsTheTable_data()
    {
        QTest::addColumn<RatingEquation>("equation");
        QTest::addColumn<QString>("message");
        const QString range = RangeMessage();
        // 2.05 − 2 is less than one step of 0.1, so only Qmin would be a row; the "one step" row
        // shows that two rows are accepted.
        QTest::newRow("shorter than a step") << equation(2, 2.05f, 0.1f) << range;
        QTest::newRow("Qmax below Qmin") << equation(5, 1, 0.1f) << range;
        QTest::newRow("Qmax equal to Qmin") << equation(5, 5, 0.1f) << range;
        QTest::newRow("zero step") << equation(1, 10, 0) << range;
        QTest::newRow("negative step") << equation(1, 10, -0.1f) << range;
        // A Qmax of 0 is refused even though Qmin lies below it.
        QTest::newRow("Qmax of zero") << equation(-5, 0, 1) << range;
        RatingEquation zeroK1 = equation(1, 10, 1);
        zeroK1.K1 = 0;
        QTest::newRow("K1 of zero") << zeroK1 << range;
        RatingEquation zeroU = equation(1, 10, 1);
        zeroU.U = 0;
        QTest::newRow("u of zero") << zeroU << range;
        QTest::newRow("more rows than the limit")
            << equation(0, 40000, 1) << QStringLiteral("more than");
        // A step of 1e-30 over a range of 9 would need about 9e30 rows, so it is refused by the
        // row limit.
        QTest::newRow("a step too small to count") << equation(1, 10, 1e-30f) << QStringLiteral("more than");
        QTest::newRow("step lost in single precision")
            << equation(16777216.0f, 16777300.0f, 0.5f) << QStringLiteral("too small");
        QTest::newRow("no head for a negative discharge")
            << equation(-5, 5, 1) << QStringLiteral("gives no head");
    }
    // A refused equation leaves the gage whole: its equation, range, units
    // and table still belong together, and the program's unit pair stays.
    void refusedRangeKeepsTheTable()
    {
        QFETCH(RatingEquation, equation);
        QFETCH(QString, message);
        GageDesign gage = NewGageDesign(1);
        // This successful apply also sets CurrentHeadUnit and CurrentFlowUnit from the default
        // equation. The final checks therefore compare against that known pair, not one left
        // behind by an earlier test.
        QVERIFY(ApplyRatingEquation(gage, RatingEquation()).ok);
        const GageDesign before = gage;
        // The flag is cleared by hand so the final check can show that a refusal does not mark the
        // gage unsaved.
        gage.UnSavedGage = false;
        // The refused equation asks for metres and m^3/s, so an unchanged Hunits, LF and unit pair
        // show that no part of it was taken.
        RatingEquation metric = equation;
        metric.headUnit = 2;
        metric.flowUnit = 0;
        metric.Hunits = QStringLiteral("m");
        metric.Qunits = QStringLiteral("m^3/s");

        const Status status = ApplyRatingEquation(gage, metric);
        QVERIFY(!status.ok);
        QVERIFY2(status.message.contains(message), qPrintable(status.message));
        QCOMPARE(gage.rating, before.rating);
        QCOMPARE(gage.Qmin, before.Qmin);
        QCOMPARE(gage.Qinc, before.Qinc);
        QCOMPARE(gage.K1, before.K1);
        QCOMPARE(gage.Hunits, before.Hunits);
        QCOMPARE(gage.LF, before.LF);
        QCOMPARE(gage.Decimals, before.Decimals);
        QVERIFY(!gage.UnSavedGage);
        QCOMPARE(CurrentHeadUnit, qint16(0));
        QCOMPARE(CurrentFlowUnit, CfsFlowUnit);
    }

    void decimalsFollowQminAndQinc_data()
    {
        QTest::addColumn<float>("qmin");
        QTest::addColumn<float>("qinc");
        QTest::addColumn<int>("decimals");
        QTest::newRow("tenths") << 1.0f << 0.1f << 1;
        QTest::newRow("quarters") << 0.5f << 0.25f << 2;
        QTest::newRow("whole numbers") << 5.0f << 1.0f << 0;
        // Decimals is the larger of Qmin's and Qinc's decimal places: 0.125 has 3 and the step 1
        // has 0, so 3.
        QTest::newRow("Qmin decides") << 0.125f << 1.0f << 3;
    }
    void decimalsFollowQminAndQinc()
    {
        QFETCH(float, qmin);
        QFETCH(float, qinc);
        QFETCH(int, decimals);
        GageDesign gage = NewGageDesign(1);
        QVERIFY(ApplyRatingEquation(gage, equation(qmin, qmin + 10, qinc)).ok);
        QCOMPARE(int(gage.Decimals), decimals);
    }

    void countDecimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("two places") << Dec("1.25") << 2;
        // A trailing separator gives 0 places, and text in exponent form also counts as 0, not the
        // 5 of its exponent.
        QTest::newRow("separator last") << Dec("12.") << 0;
        QTest::newRow("no separator") << QStringLiteral("12") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("exponent form") << QStringLiteral("1E-05") << 0;
    }
    void countDecimals()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(int(CountDecimals(text)), count);
    }

    void headsComeFromTheInverseEquation()
    {
        GageDesign metres = NewGageDesign(1);
        // With K2 = 0 and U = 1 the head is Q / K1, so Q = 4 gives 4 / 2 = 2 m; a head in metres
        // gives LF 1.
        QVERIFY(ApplyRatingEquation(metres, metric(2, 0, 1)).ok);
        QCOMPARE(metres.LF, 1.0f);
        QCOMPARE(CurrentHeadUnit, qint16(2));
        QVERIFY(rowWithDischarge(metres, 4));
        QCOMPARE(rowWithDischarge(metres, 4)->h, 2.0f);

        // The same coefficients in feet: the head is 2 ft, stored in metres.
        GageDesign feet = NewGageDesign(1);
        RatingEquation inFeet = metric(2, 0, 1);
        inFeet.headUnit = 0;
        inFeet.Hunits = QStringLiteral("ft");
        QVERIFY(ApplyRatingEquation(feet, inFeet).ok);
        QVERIFY(rowWithDischarge(feet, 4));
        // The 2 comes out in feet and is stored as 2 / 3.28084 m; multiplying by LF and formatting
        // to three places gives back 2.000.
        QCOMPARE(rowWithDischarge(feet, 4)->h, 2.0f / 3.28084f);
        QCOMPARE(FormatPattern(rowWithDischarge(feet, 4)->h * feet.LF, u"###0.000"), Dec("2.000"));
    }

    void headOffsetLowersEveryHead()
    {
        GageDesign plain = NewGageDesign(1);
        QVERIFY(ApplyRatingEquation(plain, metric(4, 0, 1.522f)).ok);
        GageDesign offset = NewGageDesign(1);
        QVERIFY(ApplyRatingEquation(offset, metric(4, 0.1f, 1.522f)).ok);
        QCOMPARE(offset.rating.size(), plain.rating.size());
        for (qsizetype i = 0; i < plain.rating.size(); ++i)
            QVERIFY(std::fabs(plain.rating[i].h - 0.1 - offset.rating[i].h) < 1e-6);
    }

    void largeOffsetGivesNegativeHeadsUnchanged()
    {
        GageDesign gage = NewGageDesign(1);
        // A large K2 pushes heads below zero, and the apply still succeeds, keeping them as they
        // are.
        QVERIFY(ApplyRatingEquation(gage, metric(1, 100, 1.5f)).ok);
        QVERIFY(gage.rating.first().h < 0);
    }

    void equationSetsTheProgramUnits()
    {
        GageDesign gage = NewGageDesign(1);
        RatingEquation e = metric(1, 0, 1.5f);
        e.flowUnit = 1;
        e.Qunits = QStringLiteral("L/s");
        QVERIFY(ApplyRatingEquation(gage, e).ok);
        QCOMPARE(CurrentHeadUnit, qint16(2));
        QCOMPARE(CurrentFlowUnit, qint16(1));
        QCOMPARE(gage.Hunits, QStringLiteral("m"));
        QCOMPARE(gage.Qunits, QStringLiteral("L/s"));
    }

    void computationNeedsAHeadUnitFactor()
    {
        GageDesign fresh;  // LF still 0, as in a window no table was given yet
        fresh.K1 = 1;
        fresh.U = 1.5f;
        // Called without ApplyRatingEquation, so nothing has set LF; the computation is refused
        // and no row is written.
        const Status status = ComputeRatingTable(fresh, 1, 10, 1);
        QVERIFY(!status.ok);
        QVERIFY(fresh.rating.isEmpty());
    }

    void ratingTableTop_data()
    {
        QTest::addColumn<float>("qmin");
        QTest::addColumn<float>("qmax");
        QTest::addColumn<float>("qinc");
        QTest::addColumn<float>("top");
        // (9.9 − 1) / 0.5 = 17.8 gives 17 whole steps, so the top is 1 + 17 × 0.5 = 9.5.
        QTest::newRow("ends short") << 1.0f << 9.9f << 0.5f << 9.5f;
        QTest::newRow("exact") << 1.0f << 10.0f << 0.1f << 10.0f;
        // When Qmax is less than one step above Qmin, the top is Qmin itself.
        QTest::newRow("range shorter than a step") << 2.0f << 2.05f << 0.1f << 2.0f;
    }
    void ratingTableTop()
    {
        QFETCH(float, qmin);
        QFETCH(float, qmax);
        QFETCH(float, qinc);
        QFETCH(float, top);
        QCOMPARE(RatingTableTop(qmin, qmax, qinc), top);
    }
};

QTEST_GUILESS_MAIN(TestRatingComputation)
#include "tst_ratingcomputation.moc"
