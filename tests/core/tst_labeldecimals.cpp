#include "testsupport.h"

#include "core/gagedesign.h"
#include "core/labeldecimals.h"
#include "core/numberformat.h"
#include "core/ratingcomputation.h"
#include "core/ratingimport.h"
#include "core/ratingreport.h"
#include "core/tabledecimals.h"
#include "core/ticklayout.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// A gage with the table text loaded as the window and rheomark-cli load it.
GageDesign imported(const QString &path)
{
    GageDesign gage = NewGageDesign(1);
    gage.hQDataFile = path;
    const Status status = LoadRatingTextFile(gage);
    if (!status)
        qFatal("%s cannot be loaded: %s", qPrintable(path), qPrintable(status.message));
    return gage;
}

GageTicks ticksOf(const GageDesign &gage)
{
    GageTicks ticks;
    if (!BuildGageTicks(gage, 0, 1, ticks))
        qFatal("the test gage has no ticks");
    return ticks;
}

const QString ShippedTable = QStringLiteral(RHEOMARK_EXAMPLES "/vnotch-90-table.txt");

} // namespace

class TestLabelDecimals : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString tableFile(const QByteArray &text)
    {
        static int n = 0;
        return WriteTestFile(m_dir.filePath(QStringLiteral("table%1.txt").arg(++n)), text);
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
    }

    // An imported table's labels get the fewest decimals at which every
    // tick reads back its measured value, each at most to four significant
    // digits; the grid and the report keep the decimals the file wrote.
    void importedTables_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("labelDecimals");
        QTest::addColumn<int>("gridDischarge");
        QTest::addColumn<int>("gridHead");

        QTest::newRow("0.442, 10.12, 38.94") << QByteArray("cm\tL/s\n4\t0.442\n14\t10.12\n24\t38.94\n") << 3 << 3 << 0;
        QTest::newRow("whole numbers") << QByteArray("ft cfs\n0.5 1\n1 3\n1.5 6\n") << 0 << 0 << 1;
        QTest::newRow("one decimal") << QByteArray("m m3/s\n0.10 0.5\n0.20 1.5\n0.30 2.5\n") << 1 << 1 << 2;
        // 10.120 and 20.500 read back at two decimals, though written with three.
        QTest::newRow("written zeros") << QByteArray("cm L/s\n10 10.120\n20 20.500\n") << 2 << 3 << 0;
        QTest::newRow("whole numbers written with zeros") << QByteArray("cm L/s\n10 5.00\n20 12.00\n") << 0 << 2 << 0;
        // Four significant digits are enough on a wall: 123.456 reads 123.5.
        QTest::newRow("large values") << QByteArray("cm L/s\n10 123.456\n20 456.789\n") << 1 << 3 << 0;
        // A small flow in m3/s is never "0".
        QTest::newRow("small flows in m3/s") << QByteArray("m m3/s\n0.05 0.000442\n0.10 0.0025\n") << 6 << 6 << 2;
        QTest::newRow("an exponent") << QByteArray("m m3/s\n0.05 1.5E-3\n0.10 2.5e-3\n") << 4 << 4 << 2;
        QTest::newRow("comma-separated form") << QByteArray("head (cm),discharge (L/s)\n4,0.442\n5,0.771\n") << 3 << 3 << 0;
    }
    void importedTables()
    {
        QFETCH(QByteArray, table);
        QFETCH(int, labelDecimals);
        QFETCH(int, gridDischarge);
        QFETCH(int, gridHead);
        GageDesign gage = imported(tableFile(table));
        QCOMPARE(int(gage.Decimals), labelDecimals);
        const TableDecimals grid = RatingTableDecimals(gage);
        QCOMPARE(grid.discharge, gridDischarge);
        QCOMPARE(grid.head, gridHead);
        // Whatever ticks are labelled, none misleads.
        gage.LabeledTickInterval = 1;
        QVERIFY(MisleadingLabels(ticksOf(gage), gage).isEmpty());
    }

    // The shipped table: 0.442 L/s never reads "0", on the gage, in the grid
    // or in the report, and a saved and reopened gage (its file's decimals
    // no longer known) still shows what the stored values give back.
    void shippedTable()
    {
        GageDesign gage = imported(ShippedTable);
        QCOMPARE(int(gage.Decimals), 3);
        const GageTicks ticks = ticksOf(gage);
        QCOMPARE(ticks.first().Label, Dec("0.442"));
        QCOMPARE(ticks.at(10).Label, Dec("10.120"));
        QCOMPARE(RatingTableRow(gage, 0, 1).split(QLatin1Char('\t')).first().trimmed(), Dec("0.442"));
        QVERIFY(RatingReportText(gage, QDateTime()).contains(Dec("0.442")));

        gage.written = WrittenDecimals();
        QCOMPARE(RatingTableDecimals(gage).discharge, 3);
        QCOMPARE(RatingTableDecimals(gage).head, 0);
        QCOMPARE(int(MeasuredLabelDecimals(gage)), 3);
    }

    // A computed table keeps its Decimals-driven format.
    void computedTablesKeepTheirFormat()
    {
        GageDesign gage = NewGageDesign(1);
        RatingEquation equation;
        equation.K1 = 4;
        equation.U = 1.522f;
        equation.Qmin = 0.2f;
        equation.Qmax = 16;
        equation.Qinc = 0.1f;
        equation.headUnit = 0;
        equation.flowUnit = 3;
        equation.Hunits = QStringLiteral("ft");
        equation.Qunits = QStringLiteral("cfs");
        QVERIFY(ApplyRatingEquation(gage, equation));
        QCOMPARE(RatingTableDecimals(gage).discharge, 2);
        QCOMPARE(RatingTableDecimals(gage).head, 3);
    }

    // Which labels mislead: a tick with water that reads "0", a label half a
    // step or more off, a whole number on a tick that is not one. The worst
    // is named first.
    void misleadingLabels_data()
    {
        QTest::addColumn<QList<float>>("discharges");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("misleading");  // tick value = label, worst first

        const QList<float> vnotch{0.442f, 0.771f, 1.217f, 1.789f, 2.498f, 3.353f, 4.364f, 5.538f, 6.884f,
                                  8.409f, 10.12f, 12.026f, 14.131f, 16.444f, 18.97f, 21.715f, 24.686f,
                                  27.889f, 31.328f, 35.011f, 38.941f};
        QTest::newRow("no decimals on the shipped table")
            << vnotch << 0 << 10 << 0 << QStringList{"0.442=0", "10.12=10", "38.941=39"};
        QTest::newRow("two decimals on the shipped table") << vnotch << 2 << 10 << 0 << QStringList{};
        QList<float> tenths;
        for (int i = 0; i < 40; ++i)
            tenths.append(0.2f + 0.1f * float(i));
        QTest::newRow("whole labels on whole ticks") << tenths << 0 << 10 << 8 << QStringList{};
        QTest::newRow("whole labels on tenths") << tenths << 0 << 10 << 0 << QStringList{"0.2=0", "1.2=1", "2.2=2", "3.2=3"};
        QList<float> sixteenths;
        for (int i = 1; i <= 8; ++i)
            sixteenths.append(0.0625f * float(i));
        // 0.0625 reads 0.1, half a step or more off: nearer its neighbour's value.
        QTest::newRow("one decimal on steps of 0.0625")
            << sixteenths << 1 << 1 << 0 << QStringList{"0.0625=0.1", "0.25=0.3", "0.4375=0.4"};
    }
    void misleadingLabels()
    {
        QFETCH(QList<float>, discharges);
        QFETCH(int, decimals);
        QFETCH(int, interval);
        QFETCH(int, offset);
        QFETCH(QStringList, misleading);
        GageDesign gage = NewGageDesign(1);
        gage.Qunits = QStringLiteral("L/s");
        gage.Decimals = qint16(decimals);
        gage.LabeledTickInterval = qint16(interval);
        gage.FirstLabelOffset = qint16(offset);
        for (qsizetype i = 0; i < discharges.size(); ++i)
            gage.rating.append({0.01f * float(i + 1), discharges.at(i)});
        const GageTicks ticks = ticksOf(gage);
        QStringList found;
        for (const MisleadingLabel &label : MisleadingLabels(ticks, gage))
            found << GeneralText(label.q) + QLatin1Char('=') + label.label;
        QStringList expected;
        for (const QString &each : misleading)
            expected << Dec(qPrintable(each));
        // A tick with water that reads "0" comes first.
        if (!expected.isEmpty() && expected.first().endsWith(QLatin1String("=0")))
            QCOMPARE(found.first(), expected.first());
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(found, expected);
        QCOMPARE(LabelRoundingWarning(ticks, gage).isEmpty(), misleading.isEmpty());
    }

    // The warning says plainly what will print, and what mends it, without
    // blaming anyone.
    void roundingWarningText()
    {
        GageDesign gage = imported(ShippedTable);
        gage.Decimals = 0;
        gage.LabeledTickInterval = 10;
        const QString warning = LabelRoundingWarning(ticksOf(gage), gage);
        const QString expected =
            QStringLiteral("Some labels read as values their ticks do not have: the tick at %1 L/s will "
                           "read \"0\", the tick at %2 L/s \"10\" and 1 more.  With 1 label decimal no "
                           "label misleads.")
                .arg(Dec("0.442"), Dec("10.12"));
        QCOMPARE(warning, expected);
        QVERIFY(!warning.contains(QLatin1String("your")));
    }
};

QTEST_GUILESS_MAIN(TestLabelDecimals)
#include "tst_labeldecimals.moc"
