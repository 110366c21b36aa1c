#include "testsupport.h"

#include "core/numberformat.h"
#include "core/ratingcomputation.h"
#include "core/tabledecimals.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(GageDesign)

namespace {

constexpr int FeetUnit = 0;
constexpr int MetresUnit = 2;
constexpr int CentimetresUnit = 4;
constexpr int CubicMetresUnit = 0;
constexpr int LitresUnit = 1;
constexpr int CfsUnit = 3;

// A table computed from Q = K1 h^U over a range, as the equation dialog makes it.
GageDesign computed(float k1, float u, float qmin, float qmax, float qinc, int head, int flow)
{
    GageDesign gage = NewGageDesign(1);
    RatingEquation equation;
    equation.K1 = k1;
    equation.K2 = 0;
    equation.U = u;
    equation.Qmin = qmin;
    equation.Qmax = qmax;
    equation.Qinc = qinc;
    equation.headUnit = qint16(head);
    equation.flowUnit = qint16(flow);
    equation.Hunits = HeadUnitTable()[head].abbreviation;
    equation.Qunits = FlowUnitTable()[flow].abbreviation;
    if (!ApplyRatingEquation(gage, equation))
        qFatal("the test table cannot be computed");
    return gage;
}

// A table of the given discharges at heads 1 cm apart, read from a file (no step).
GageDesign measured(const QList<float> &discharges, float qinc = 0.1f)
{
    GageDesign gage = NewGageDesign(1);
    gage.Hunits = QStringLiteral("cm");
    gage.LF = 100;
    gage.Qunits = QStringLiteral("L/s");
    gage.Qmin = 1;
    gage.Qinc = qinc;  // left from an earlier computation
    for (qsizetype i = 0; i < discharges.size(); ++i)
        gage.rating.append({0.01f * float(i + 1), discharges.at(i)});
    return gage;
}

// Heads in the given unit, `spacing` metres apart from 0.1 m.
GageDesign headsApart(int head, double spacing, int rows = 40)
{
    GageDesign gage = NewGageDesign(1);
    gage.Hunits = HeadUnitTable()[head].abbreviation;
    gage.LF = HeadUnitTable()[head].unitsPerMetre;
    for (int i = 0; i < rows; ++i)
        gage.rating.append({float(0.1 + i * spacing), float(i + 1)});
    return gage;
}

} // namespace

class TestTableDecimals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void dischargeDecimals_data()
    {
        QTest::addColumn<GageDesign>("gage");
        QTest::addColumn<int>("decimals");

        // 1-ft Parshall, 0.2 to 16 cfs by 0.1: two decimals, as always.
        QTest::newRow("step 0.1 cfs") << computed(4, 1.522f, 0.2f, 16, 0.1f, FeetUnit, CfsUnit) << 2;
        QTest::newRow("step 0.25") << computed(4, 1.522f, 0.25f, 10, 0.25f, FeetUnit, CfsUnit) << 2;
        // A small flume in m and m³/s: every row differs in the fourth decimal.
        QTest::newRow("step 0.0002 m3/s") << computed(0.4f, 1.6f, 0.001f, 0.054f, 0.0002f, MetresUnit, CubicMetresUnit) << 4;
        // The step reads exactly even where two decimals tell the rows apart.
        QTest::newRow("step 0.125") << computed(4, 1.522f, 0.5f, 10, 0.125f, FeetUnit, CfsUnit) << 3;
        QTest::newRow("step 0.005 L/s") << computed(1.38f, 2.5f, 0.5f, 1.5f, 0.005f, CentimetresUnit, LitresUnit) << 3;
        // A step no decimal writes short: at most seven decimals.
        QTest::newRow("step of a third") << computed(4, 1.522f, 1, 3, 1.0f / 3, FeetUnit, CfsUnit) << 7;

        QTest::newRow("measured, apart at two decimals") << measured({0.44f, 0.78f, 2.14f}) << 2;
        QTest::newRow("measured, apart at three decimals") << measured({0.442f, 0.444f, 0.78f}) << 3;
        // A step left from an earlier computation does not count for a table
        // that is not on it.
        QTest::newRow("measured, an old step of 0.0002") << measured({1, 2, 3}, 0.0002f) << 2;
        QTest::newRow("equal discharges at rising heads") << measured({0, 0, 1, 1, 2}) << 2;
        // Neighbouring floats: the decimals stop at seven.
        QTest::newRow("a float's noise") << measured({1, std::nextafter(1.0f, 2.0f), 2}) << 7;
    }
    void dischargeDecimals()
    {
        QFETCH(GageDesign, gage);
        QFETCH(int, decimals);
        QCOMPARE(RatingTableDecimals(gage).discharge, decimals);
        // No two consecutive discharges that differ read alike, unless the cap stops it.
        if (decimals < MaxDischargeDecimals) {
            const QString pattern = DecimalsPattern(decimals);
            for (qsizetype i = 1; i < gage.rating.size(); ++i) {
                if (gage.rating.at(i).Q != gage.rating.at(i - 1).Q)
                    QVERIFY(FormatPattern(gage.rating.at(i).Q, pattern) != FormatPattern(gage.rating.at(i - 1).Q, pattern));
            }
        }
    }

    // Three decimals, more only for metres less than a millimetre apart.
    void headDecimals_data()
    {
        QTest::addColumn<GageDesign>("gage");
        QTest::addColumn<int>("decimals");
        QTest::newRow("metres, 2 mm apart") << headsApart(MetresUnit, 0.002) << 3;
        QTest::newRow("metres, 1 mm apart") << headsApart(MetresUnit, 0.001) << 3;
        QTest::newRow("metres, 0.6 mm apart") << headsApart(MetresUnit, 0.0006) << 4;
        QTest::newRow("metres, 0.2 mm apart") << headsApart(MetresUnit, 0.0002) << 4;
        QTest::newRow("metres, 0.06 mm apart") << headsApart(MetresUnit, 0.00006) << 5;
        QTest::newRow("metres, 1 micrometre apart") << headsApart(MetresUnit, 0.000001) << 5;
        QTest::newRow("centimetres, 0.06 mm apart") << headsApart(CentimetresUnit, 0.00006) << 3;
        QTest::newRow("feet, 0.2 mm apart") << headsApart(FeetUnit, 0.0002) << 3;
        QTest::newRow("metres, one row") << headsApart(MetresUnit, 0.0002, 1) << 3;
    }
    void headDecimals()
    {
        QFETCH(GageDesign, gage);
        QFETCH(int, decimals);
        QCOMPARE(RatingTableDecimals(gage).head, decimals);
    }
};

QTEST_GUILESS_MAIN(TestTableDecimals)
#include "tst_tabledecimals.moc"
