/*
 * Checks how opening a layout file reports damage: the kind found, the rows kept, whether the
 * table can be rebuilt, and the message and note shown. It also checks that undamaged files report
 * nothing. Cut fixtures are on disk or are made in memory from the Parshall example. Whole files
 * are saved into a temporary directory by helpers that build gages from an equation, from a
 * structure, or the way older versions accumulated rows. The rebuild tests then check that
 * RebuildRatingTable restores a computed table from the design, marks the gage unsaved, and
 * refuses an imported table without touching it.
 */
#include "core/gagfile.h"
#include "core/layoutdamage.h"
#include "core/ratingcomputation.h"
#include "core/ratingimport.h"
#include "core/resampling.h"
#include "core/structures.h"
#include "core/units.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

// Registering the enum lets LayoutDamage::Kind be a QTest data column, fetched with QFETCH like
// the built-in types.
Q_DECLARE_METATYPE(LayoutDamage::Kind)

namespace {

// The build macros are string literals, so the compiler joins each one with the slash, and file
// names can be appended directly.
const QString Data = QStringLiteral(RHEOMARK_TEST_DATA "/");
const QString Examples = QStringLiteral(RHEOMARK_EXAMPLES "/");

// A file that cannot be opened yields an empty array, not an error, so a missing example shows up
// later as a failed comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A gage on an equation over a range, as the equation dialog's OK makes it.
GageDesign equationGage(qint16 headUnit, const char *hunits, qint16 flowUnit, const char *qunits,
                        float K1, float K2, float U, float qmin, float qmax, float qinc)
{
    // Any failure to apply the equation ends the whole run through qFatal, because a data row
    // built on a broken gage would test nothing.
    GageDesign gage = NewGageDesign(1);
    RatingEquation equation;
    equation.K1 = K1;
    equation.K2 = K2;
    equation.U = U;
    equation.Qmin = qmin;
    equation.Qmax = qmax;
    equation.Qinc = qinc;
    equation.headUnit = headUnit;
    equation.flowUnit = flowUnit;
    equation.Hunits = QString::fromLatin1(hunits);
    equation.Qunits = QString::fromLatin1(qunits);
    if (Status status = ApplyRatingEquation(gage, equation); !status)
        qFatal("%s", qPrintable(status.message));
    return gage;
}

GageDesign structureGage(const char *id, std::optional<double> crest, const DischargeRange &range)
{
    GageDesign gage = NewGageDesign(1);
    StructureRating rating;
    // An unknown id gives a null pointer and is caught before it is dereferenced, in the same
    // check as a failed StructureRating::make.
    const Structure *structure = Structures().find(QString::fromLatin1(id));
    if (!structure || !StructureRating::make(*structure, 0, CfsFlowUnit, crest, rating))
        qFatal("no structure %s", id);
    if (Status status = ApplyStructure(gage, rating, range); !status)
        qFatal("%s", qPrintable(status.message));
    return gage;
}

// How older versions made a table: each discharge the one before plus the
// step in single precision, clamped to the last, the count capped; and no
// rating source recorded.
GageDesign accumulatedGage(float K1, float U, float first, float maxQ, float step)
{
    // Starting from an equation gage gives every other field the value the dialog would set; only
    // the rows and the source are then replaced.
    GageDesign gage = equationGage(0, "ft", CfsFlowUnit, "cfs", K1, 0, U, first, maxQ, step);
    const float last = RatingTableTop(first, maxQ, step);
    int n = 0;
    // The first pass counts the rows the old loop made. Clamping sets q to exactly last once it
    // reaches or passes it, which ends the loop even when float steps never land on last.
    for (float q = first - step; q != last; ++n) {
        q = q + step;
        if (q >= last)
            q = last;
    }
    // The count is capped at the whole steps plus one, with 0.9 of slack for round-off. For 0.2 to
    // 16 by 0.1: floor(1.9 + 158) = 159 rows.
    n = std::min(n, int(std::floor(1.9 + (double(last) - double(first)) / double(step))));
    gage.rating.clear();
    float q = first - step;
    for (int j = 0; j < n; ++j) {
        q = q + step;
        if (q >= last)
            q = last;
        // Each head inverts Q = K1·h^U as h = (Q/K1)^(1/U), divided by the gage's LF; K2 is zero
        // for these gages.
        gage.rating.append({float(std::pow(double(q) / K1, 1.0 / U)) / gage.LF, q});
    }
    // Clearing the source leaves the saved file with no rating source, so the damage check cannot
    // rely on one.
    gage.ratingSource = {};
    return gage;
}

} // namespace

// Both helpers bump the shared m_files counter, so every file in the temporary directory gets a
// new name.
class TestLayoutDamage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    QString write(const QByteArray &bytes)
    {
        return WriteTestFile(m_dir.filePath(QStringLiteral("file%1.gag").arg(++m_files)), bytes);
    }

    // The gage is taken by value, so setting Filename changes only this copy. The path returned
    // lets data functions save files before any test reads them.
    QString saved(GageDesign gage)
    {
        gage.Filename = m_dir.filePath(QStringLiteral("saved%1.gag").arg(++m_files));
        if (Status status = SaveGAGFile(gage); !status)
            qFatal("%s", qPrintable(status.message));
        return gage.Filename;
    }

private slots:
    // Expected messages are built with Dec, so the locale is pinned before the first data function
    // runs.
    void initTestCase() { PinTestLocale(); }

    // Damaged files open with the rows they hold and say what they lack.
    void damagedFilesSayWhatIsMissing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<LayoutDamage::Kind>("kind");
        QTest::addColumn<int>("rowsRead");
        QTest::addColumn<bool>("rebuildable");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("note");

        // The example is read once; the "cut after the row count" and "last row cut" rows are made
        // from its bytes in memory.
        const QByteArray parshall = readAll(Examples + "parshall-1ft.gag");
        QTest::newRow("cut in the rows") << Data + "cut-in-rows.gag" << LayoutDamage::Kind::RowsMissing << 23 << true
                                         << QStringLiteral("NAME is damaged: it holds 23 of its 159 rows (to %1 cfs; its range goes to 16 cfs).").arg(Dec("2.4"))
                                         << "damaged: 23 of its 159 rows";
        QTest::newRow("cut before the rows") << Data + "cut-before-rows.gag" << LayoutDamage::Kind::NoRatingTable << 0 << true
                                             << "NAME is damaged: it ends before its rating table (its range goes to 16 cfs)."
                                             << "damaged: no rating table";
        // Keeping everything before the "h1\tQ" header line keeps the row count of 159 but no row,
        // so the message says none are held.
        QTest::newRow("cut after the row count")
            << write(parshall.left(parshall.indexOf("h1\tQ"))) << LayoutDamage::Kind::NoRatingTable << 0 << true
            << "NAME is damaged: it holds none of its 159 rows (its range goes to 16 cfs)." << "damaged: no rating table";
        QTest::newRow("computed table short of its range")
            << Data + "short-of-range.gag" << LayoutDamage::Kind::ShortOfRange << 23 << true
            << QStringLiteral("NAME is damaged: its rating table ends at %1 cfs (its range goes to 16 cfs).").arg(Dec("2.4"))
            << QStringLiteral("damaged: its table ends at %1 cfs").arg(Dec("2.4"));
        // Every row is there, but the last one lost the end of its discharge.
        QTest::newRow("last row cut inside its discharge")
            << write(parshall.left(parshall.lastIndexOf("16"))+ "1") << LayoutDamage::Kind::ShortOfRange << 159 << true
            << "NAME is damaged: its rating table ends at 1 cfs (its range goes to 16 cfs)."
            << "damaged: its table ends at 1 cfs";
        // An imported table cannot be rebuilt, and its message names no range, since the file
        // holds only rows.
        QTest::newRow("imported table cut in the rows")
            << Data + "cut-table.gag" << LayoutDamage::Kind::RowsMissing << 2 << false
            << QStringLiteral("NAME is damaged: it holds 2 of its 6 rows (to %1 L/s).").arg(Dec("1.2")) << "damaged: 2 of its 6 rows";
    }
    void damagedFilesSayWhatIsMissing()
    {
        QFETCH(QString, path);
        QFETCH(LayoutDamage::Kind, kind);
        QFETCH(int, rowsRead);
        QFETCH(bool, rebuildable);
        QFETCH(QString, message);
        QFETCH(QString, note);

        GageDesign gage;
        LayoutDamage damage;
        // Damaged files must still open with an ok status; the damage is reported only through the
        // out parameter.
        const Status status = OpenGAGFile(gage, path, &damage);
        QVERIFY2(status.ok, qPrintable(status.message));
        QCOMPARE(damage.kind, kind);
        QCOMPARE(gage.rating.size(), rowsRead);
        QCOMPARE(damage.rebuildable, rebuildable);
        // "NAME" stands where the caller's file name would go, so the expected text does not
        // depend on a path.
        QCOMPARE(LayoutDamageMessage(QStringLiteral("NAME"), damage), message);
        QCOMPARE(LayoutDamageNote(damage), note);
    }

    // No whole file is questioned: the shipped examples, the fixtures, and
    // what the program saves from every source of rows.
    void wholeFilesAreNotQuestioned_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *example : {"parshall-1ft.gag", "vnotch-90-metric.gag"})
            QTest::newRow(example) << Examples + example;
        for (const char *fixture : {"small-metric.gag", "two-rows.gag", "one-row.gag", "comma-de.gag"})
            QTest::newRow(fixture) << Data + fixture;

        // 0.2 to 16 by 0.1 lands exactly on the top after 158 steps. 1 to 9.9 by 0.5 has its last
        // step at 9.5, short of the top.
        QTest::newRow("equation, range ending on a step")
            << saved(equationGage(0, "ft", CfsFlowUnit, "cfs", 4, 0, 1.522f, 0.2f, 16, 0.1f));
        QTest::newRow("equation, range between two steps")
            << saved(equationGage(0, "ft", CfsFlowUnit, "cfs", 4, 0, 1.522f, 1, 9.9f, 0.5f));
        QTest::newRow("equation, negative heads dropped on reading")
            << saved(equationGage(2, "m", 0, "m^3/s", 1.38f, 3, 2.5f, 0.5f, 5, 0.5f));
        // 0.01 to 327.67 by 0.01 makes (327.67 − 0.01)/0.01 + 1 = 32767 rows.
        QTest::newRow("equation, at the row limit")
            << saved(equationGage(2, "m", 1, "L/s", 0.0138f, 0, 2.5f, 0.01f, 327.67f, 0.01f));
        QTest::newRow("structure rated point by point")
            << saved(structureGage("rectangular-contracted", 3, {0.5f, 30, 0.5f}));
        QTest::newRow("structure on a power law") << saved(structureGage("parshall-1ft", std::nullopt, {0.2f, 16, 0.1f}));
        QTest::newRow("older version, steps added in single precision")
            << saved(accumulatedGage(4, 1.522f, 0.2f, 16, 0.1f));
        // Summing 0.01 in single precision over about 30,000 steps drifts well away from exact
        // multiples, yet the file must still count as whole.
        QTest::newRow("older version, a long table drifting below its top")
            << saved(accumulatedGage(4, 1.5f, 0.01f, 300, 0.01f));

        GageDesign imported = NewGageDesign(1);
        imported.hQDataFile = Examples + "vnotch-90-table.txt";
        if (!LoadRatingTextFile(imported))
            qFatal("the example table does not load");
        QTest::newRow("imported table") << saved(imported);
        // The same gage is saved before and after resampling to 1 to 40 by 1, so both an imported
        // and a resampled table are covered.
        if (!ResampleRatingTable(imported, {1, 40, 1}))
            qFatal("the example table does not resample");
        QTest::newRow("resampled table") << saved(imported);

        // A range the program cannot make (past the row limit) cannot be
        // held against the rows the file has.
        GageDesign tooFine = equationGage(0, "ft", CfsFlowUnit, "cfs", 4, 0, 1.522f, 1, 3, 1);
        // From 1 to 3 by 1e-5 would need about 200,000 rows, so the stated range cannot be
        // compared with the rows actually saved.
        tooFine.Qinc = 1e-5f;
        QTest::newRow("range past the row limit") << saved(tooFine);
        // One row lying on the equation does not make a table computed.
        GageDesign oneRow = NewGageDesign(1);
        // The single row is h = 1/LF at Q = 1.
        oneRow.LF = HeadUnitTable()[0].unitsPerMetre;
        oneRow.rating = {{1 / oneRow.LF, 1}};
        QTest::newRow("older file, one row on its equation") << saved(oneRow);
        GageDesign empty = NewGageDesign(1);
        QTest::newRow("no rating table yet") << saved(empty);
    }
    void wholeFilesAreNotQuestioned()
    {
        QFETCH(QString, path);
        GageDesign gage;
        LayoutDamage damage;
        // Presetting a damage kind shows that OpenGAGFile clears it for a whole file rather than
        // leaving the field as it found it.
        damage.kind = LayoutDamage::Kind::RowsMissing;
        const Status status = OpenGAGFile(gage, path, &damage);
        QVERIFY2(status.ok, qPrintable(status.message));
        // On failure, the message the user would see is printed with the path as the name.
        QVERIFY2(!damage, qPrintable(LayoutDamageMessage(path, damage)));
    }

    // Rebuilt, the cut file's table is the whole example's again; the design
    // the user made stays, and the gage waits to be saved.
    void rebuildMakesTheWholeTableAgain_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("cut in the rows") << Data + "cut-in-rows.gag";
        QTest::newRow("cut before the rows") << Data + "cut-before-rows.gag";
        QTest::newRow("short of its range") << Data + "short-of-range.gag";
    }
    void rebuildMakesTheWholeTableAgain()
    {
        QFETCH(QString, path);
        GageDesign whole;
        QVERIFY(OpenGAGFile(whole, Examples + "parshall-1ft.gag").ok);
        GageDesign gage;
        QVERIFY(OpenGAGFile(gage, path).ok);
        // The flag is cleared before the copy is taken, so the later check proves that the rebuild
        // itself marks the gage unsaved.
        gage.UnSavedGage = false;
        const GageDesign before = gage;

        QVERIFY(RebuildRatingTable(gage).ok);
        QCOMPARE(gage.rating.size(), whole.rating.size());
        // The rebuilt table must end exactly on the top of its range, 16 cfs.
        QCOMPARE(gage.rating.last().Q, 16.0f);
        for (qsizetype i = 0; i < whole.rating.size(); ++i)
            QVERIFY2(std::fabs(gage.rating[i].h - whole.rating[i].h) <= 1e-6f * whole.rating[i].h, qPrintable(QString::number(i)));
        QVERIFY(gage.UnSavedGage);
        QCOMPARE(gage.Description, before.Description);
        QCOMPARE(gage.FirstLabelOffset, before.FirstLabelOffset);
        QCOMPARE(gage.Decimals, before.Decimals);
        QCOMPARE(gage.LabeledTickInterval, before.LabeledTickInterval);
        QCOMPARE(gage.Qmax, before.Qmax);
        QCOMPARE(gage.ratingSource, before.ratingSource);

        // Saved, the rebuilt gage is a whole file.
        LayoutDamage damage;
        // The rebuilt gage is saved under a new name and reopened into `whole`, which is no longer
        // needed as the reference.
        QVERIFY(OpenGAGFile(whole, saved(gage), &damage).ok);
        QVERIFY(!damage);
    }

    // The table is imported, so there is no design to rebuild from. The call must fail with a
    // reason, leave the rows as read, and not mark the gage unsaved.
    void rebuildOfAnImportedTableIsRefused()
    {
        GageDesign gage;
        QVERIFY(OpenGAGFile(gage, Data + "cut-table.gag").ok);
        const RatingTable rows = gage.rating;
        gage.UnSavedGage = false;
        const Status status = RebuildRatingTable(gage);
        QVERIFY(!status.ok);
        QVERIFY(!status.message.isEmpty());
        QVERIFY(SameRatingTable(gage.rating, rows));
        QVERIFY(!gage.UnSavedGage);
    }
};

// QTEST_GUILESS_MAIN runs the slots in declaration order, without a GUI application.
QTEST_GUILESS_MAIN(TestLayoutDamage)
#include "tst_layoutdamage.moc"
