/*
 * Exercises ResampleRatingTable, which replaces a gage's measured head–discharge rows with rows at
 * evenly stepped discharges between a requested minimum and maximum, and reports through a Status
 * whether it did so. Each test builds or loads a measured table into a GageDesign, keeps a copy,
 * resamples, then checks the new rows against that copy. The checks cover exact heads where
 * discharges coincide, rising heads, power-law interpolation in between, discharges computed
 * without drift, and a table left untouched with an explaining message whenever the request is
 * refused.
 */
#include "core/ratingimport.h"
#include "core/resampling.h"
#include "testsupport.h"

#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// True when actual lies within the fraction relative of expected's magnitude; with expected at
// zero the allowed gap is zero, so only an exact match passes.
bool closeTo(double actual, double expected, double relative)
{
    return std::fabs(actual - expected) <= relative * std::fabs(expected);
}

} // namespace

class TestResampling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    // A measured table resampled at round discharges: rows it passes through
    // come back exactly, heads rise, and between rows the table's own power law
    // (a straight line in ln h against ln Q) holds.
    void resampledTable()
    {
        GageDesign gage = NewGageDesign(1);
        gage.LF = 1;
        gage.hQDataFile = QStringLiteral("/data/weir.txt");
        // Q = 2 h^1.5 between 1 and 8 L/s, with a straight start from zero.
        for (const float q : {0.0f, 1.0f, 2.0f, 4.0f, 8.0f})
            gage.rating.append({float(std::pow(q / 2.0, 1 / 1.5)), q});
        // Heads follow h = (Q/2)^(1/1.5): Q = 8 gives 4^(2/3), about 2.52, and Q = 0 gives a head
        // of 0. The copy is kept because resampling overwrites gage.rating.
        const RatingTable measured = gage.rating;

        // From 1 to 8 in steps of 0.25 there are (8 − 1) / 0.25 + 1 = 29 rows, the size checked
        // next.
        QVERIFY(ResampleRatingTable(gage, {1, 8, 0.25f}));
        QCOMPARE(gage.rating.size(), 29);
        // The data file name must survive resampling; only the rows and the discharge settings
        // change.
        QCOMPARE(gage.hQDataFile, QStringLiteral("/data/weir.txt"));
        QCOMPARE(gage.Qmin, 1.0f);
        QCOMPARE(gage.Qinc, 0.25f);
        // With this request Decimals is expected to be 2, matching the two decimal places of the
        // 0.25 step.
        QCOMPARE(gage.Decimals, qint16(2));
        // Starting at 0 means the first resampled head must itself be above zero, and each later
        // head must exceed the one before.
        float previous = 0;
        for (const RatingRow &row : gage.rating) {
            QVERIFY(row.h > previous);
            previous = row.h;
            // The resampled rows at Q = 1, 2, 4 and 8 coincide with measured rows and must give
            // back the measured head bit for bit.
            for (const RatingRow &m : measured) {
                if (m.Q == row.Q)
                    QCOMPARE(row.h, m.h);  // exactly
            }
            // Between measured rows the head must match the power law to one part in a million,
            // which holds only if interpolation is done on ln h against ln Q.
            QVERIFY(closeTo(row.h, std::pow(row.Q / 2.0, 1 / 1.5), 1e-6));
        }
    }

    // Rows of zero discharge stay in the measured table, but nothing is
    // resampled between them and the first flowing row.
    void zeroDischargesAreNotResampledOver_data()
    {
        QTest::addColumn<float>("qmin");
        QTest::addColumn<bool>("resampled");
        // 0.78 is the discharge of the first flowing row, measured.at(2); a minimum below it would
        // reach into the zero-discharge rows and is refused.
        QTest::newRow("from the first flowing row") << 0.78f << true;
        QTest::newRow("below the first flowing row") << 0.5f << false;
    }
    void zeroDischargesAreNotResampledOver()
    {
        QFETCH(float, qmin);
        QFETCH(bool, resampled);
        GageDesign gage = NewGageDesign(1);
        gage.hQDataFile = QStringLiteral(RHEOMARK_TEST_DATA "/zero-discharge.txt");
        QVERIFY(LoadRatingTextFile(gage));
        const RatingTable measured = gage.rating;
        QCOMPARE(measured.first().Q, 0.0f);
        const Status status = ResampleRatingTable(gage, {qmin, 12, 0.5f});
        QCOMPARE(status.ok, resampled);
        if (!resampled) {
            // The refusal message gives the usable range, from the first flowing discharge up to
            // the table's highest discharge, and the loaded table is left as it was.
            QVERIFY2(status.message.contains(Dec("0.78 to 12.1")), qPrintable(status.message));
            QCOMPARE(gage.rating, measured);
            return;
        }
        // No row of the resampled table lies before the first flowing row, so every row has a
        // discharge and a head above zero.
        QCOMPARE(gage.rating.first(), measured.at(2));  // the first flowing row, exactly
        for (const RatingRow &row : gage.rating)
            QVERIFY(row.Q > 0 && row.h > 0);
    }

    // Resampled discharges step like a computed table's: each the float
    // nearest Qmin + k × Qinc, never a float sum that drifts.
    void resampledDischargesDoNotDrift_data()
    {
        QTest::addColumn<double>("qmin");
        QTest::addColumn<double>("qinc");
        QTest::addColumn<float>("top");  // the highest measured discharge
        QTest::addColumn<int>("rows");
        // Row counts follow (top − qmin) / qinc + 1: (8 − 0.2) / 0.1 + 1 = 79, (8 − 0.01) / 0.005
        // + 1 = 1599, and (0.0532 − 0.0002) / 0.0002 + 1 = 266.
        QTest::newRow("tenths") << 0.2 << 0.1 << 8.0f << 79;
        QTest::newRow("0.005 L/s") << 0.01 << 0.005 << 8.0f << 1599;
        QTest::newRow("0.0002 m3/s") << 0.0002 << 0.0002 << 0.0532f << 266;
    }
    void resampledDischargesDoNotDrift()
    {
        QFETCH(double, qmin);
        QFETCH(double, qinc);
        QFETCH(float, top);
        QFETCH(int, rows);
        GageDesign gage = NewGageDesign(1);
        gage.LF = 1;
        // Three rows on the same power law, from 0.0001 up to top, so every requested range lies
        // inside the measured one; even with top at 0.0532 the lowest row stays below a qmin of
        // 0.0002.
        for (const float q : {0.0001f, top / 8, top})
            gage.rating.append({float(std::pow(q / 2.0, 1 / 1.5)), q});
        QVERIFY(ResampleRatingTable(gage, {float(qmin), top, float(qinc)}));
        QCOMPARE(gage.rating.size(), rows);
        // Each expected discharge is one double product rounded once to float, so a table built by
        // adding Qinc again and again would fail this equality.
        for (qsizetype k = 0; k < gage.rating.size(); ++k)
            QVERIFY2(gage.rating[k].Q == float(qmin + double(k) * qinc), qPrintable(QString::number(k)));
    }

    void resamplingRefused_data()
    {
        QTest::addColumn<QList<float>>("pairs");
        QTest::addColumn<float>("qmin");
        QTest::addColumn<float>("qmax");
        QTest::addColumn<float>("qinc");
        QTest::addColumn<QString>("message");
        // Flattened pairs of head then discharge: heads 0.1, 0.2 and 0.3 with discharges 1, 3 and
        // 6, so the measured range is 1 to 6.
        const QList<float> table{0.1f, 1, 0.2f, 3, 0.3f, 6};
        QTest::newRow("below the measured discharges") << table << 0.5f << 6.0f << 0.5f << "outside the measured";
        QTest::newRow("above the measured discharges") << table << 1.0f << 7.0f << 0.5f << "outside the measured";
        QTest::newRow("step of zero") << table << 1.0f << 6.0f << 0.0f << "valid discharge range";
        // Row numbers in messages count from 1: the discharge drops from 3 in row 2 to 2 in row 3.
        QTest::newRow("discharge falls") << QList<float>{0.1f, 1, 0.2f, 3, 0.3f, 2} << 1.0f << 2.0f << 0.5f << "rows 2 and 3";
        QTest::newRow("head repeats") << QList<float>{0.1f, 1, 0.1f, 3} << 1.0f << 2.0f << 0.5f << "rows 1 and 2";
        QTest::newRow("one row") << QList<float>{0.1f, 1} << 1.0f << 1.0f << 0.5f << "at least two rows";
        QTest::newRow("one flowing row") << QList<float>{0, 0, 0.1f, 0, 0.2f, 1} << 1.0f << 1.0f << 0.5f << "at least two rows with a discharge above zero";
        // The leading zero-discharge row still counts, so the repeated head of 0.1 sits in rows 2
        // and 3.
        QTest::newRow("rows numbered as in the table") << QList<float>{0, 0, 0.1f, 1, 0.1f, 3} << 1.0f << 2.0f << 0.5f << "rows 2 and 3";
    }
    void resamplingRefused()
    {
        QFETCH(QList<float>, pairs);
        QFETCH(float, qmin);
        QFETCH(float, qmax);
        QFETCH(float, qinc);
        QFETCH(QString, message);
        GageDesign gage = NewGageDesign(1);
        gage.LF = 1;
        // Stopping at i + 1 < size ignores a trailing odd value instead of reading past the list.
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            gage.rating.append({pairs[i], pairs[i + 1]});
        // The whole GageDesign is copied so the test can show that a refusal leaves both the rows
        // and Qmin untouched.
        const GageDesign before = gage;
        const Status status = ResampleRatingTable(gage, {qmin, qmax, qinc});
        QVERIFY(!status);
        QVERIFY2(status.message.contains(message), qPrintable(status.message));
        QCOMPARE(gage.rating, before.rating);
        QCOMPARE(gage.Qmin, before.Qmin);
    }

    // The fixture table of a V-notch in cm and L/s, read and resampled at
    // whole litres per second.
    void resampledFixture()
    {
        GageDesign gage = NewGageDesign(1);
        gage.hQDataFile = QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt");
        QVERIFY(LoadRatingTextFile(gage));
        const RatingTable measured = gage.rating;
        // One litre per second from 1 to 24 gives 24 rows.
        QVERIFY(ResampleRatingTable(gage, {1, 24, 1}));
        QCOMPARE(gage.rating.size(), 24);
        QCOMPARE(gage.rating.first().Q, 1.0f);
        QCOMPARE(gage.rating.last().Q, 24.0f);
        for (const RatingRow &row : gage.rating) {
            // above is the first measured row whose discharge reaches the resampled one. It must
            // exist and must not be the first row, so each resampled discharge lies inside the
            // measured ones. Its head must then lie above the previous measured head and at most
            // at above's head.
            const auto above = std::find_if(measured.cbegin(), measured.cend(),
                                            [&row](const RatingRow &m) { return m.Q >= row.Q; });
            QVERIFY(above != measured.cend() && above != measured.cbegin());
            QVERIFY(row.h > (above - 1)->h && row.h <= above->h);
        }
    }
};

QTEST_GUILESS_MAIN(TestResampling)
#include "tst_resampling.moc"
