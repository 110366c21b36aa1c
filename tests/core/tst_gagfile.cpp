/*
 * Tests for the gage layout file: OpenGAGFile and SaveGAGFile, the LayoutFileBytes writer, the
 * ReadLayoutLine line splitter and FileExists. Each test builds a GageDesign, either in code or as
 * hand-made bytes from layoutWith, and writes it to a fresh path in one temporary directory. It
 * then opens the file again and compares the result field by field, bit for bit where exactness
 * matters. The process-wide QLocale default is state that the tests share, so useLocale changes it
 * and cleanup pins it back after every test function. A refused file is checked through Status.ok,
 * Status.line and Status.message, and the tests expect it to leave the rating table empty.
 */
#include "core/gagfile.h"
#include "core/ratingcomputation.h"
#include "core/units.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

// Registers GageDesign as a metatype so it can be a QTest data column and be fetched with QFETCH
// in roundTrips.
Q_DECLARE_METATYPE(GageDesign)

namespace {

// The small metric gage that tests/data/small-metric.gag holds.
GageDesign smallMetricGage()
{
    GageDesign gage;
    // With LF at 1, a head written to the file and divided by LF on reading keeps its exact bits,
    // so readsTheFixture can compare the rating table with plain equality.
    gage.LF = 1;
    gage.Qunits = QStringLiteral("m^3/s");
    gage.Hunits = QStringLiteral("m");
    gage.Description = QStringLiteral("Sill weir, left wall");
    gage.K1 = 1.38f;
    gage.K2 = -0.002f;
    gage.U = 2.5f;
    gage.Qmin = 0.25f;
    gage.Qmax = 2.5f;
    gage.Qinc = 0.25f;
    gage.Z = 1.5f;
    gage.TextSize = 1;
    gage.Decimals = 2;
    gage.SlopeChoice = 1;
    gage.FirstLabelOffset = 3;
    gage.LabeledTickInterval = 5;
    // Each pair is {h, Q}.
    gage.rating = {{0.5f, 1.25f}, {1, 2.5f}, {1.5f, 0.125f}};
    return gage;
}

// Returns an empty array when the file cannot be opened, so callers check for emptiness to tell a
// missing fixture from a real mismatch.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The comment and key lines of a layout file, then the given rows section.
QByteArray layoutWith(const QByteArray &keyLines, const QByteArray &rows)
{
    return "Rheomark - Version 1.0 \r\n\r\n" + keyLines + "\r\nRATING TABLE DATA\r\nN values = \t2\r\nh1\tQ\r\n" + rows;
}

bool closeEnough(float a, float b)
{
    return std::fabs(a - b) <= 1e-6f * std::fabs(b);
}

quint32 bitsOf(float value)
{
    quint32 bits = 0;
    // Copies the float's object representation into a 32-bit integer, because QCOMPARE on floats
    // is fuzzy and would accept a last-bit difference (and treats 0 and -0 alike), while equal
    // bits prove the value survived exactly.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The program's locale, as start-up sets it from the user's.
void useLocale(const QString &name)
{
    // InitUnitTables runs after the default changes, as it does at start-up, so whatever it
    // derives from the locale matches the new default.
    QLocale::setDefault(QLocale(name));
    InitUnitTables();
}

// C and en_US write a decimal full stop; de_DE, fr_FR and ru_RU write a decimal comma. Every
// locale is paired with every locale (5 × 5 = 25 rows) in numbersSurviveEveryLocale.
const QStringList Locales{"C", "en_US", "de_DE", "fr_FR", "ru_RU"};

// A 1-ft Parshall flume on a slope: reals with many digits in every field.
GageDesign parshallGage()
{
    GageDesign gage = NewGageDesign(2);
    RatingEquation flume;
    flume.K1 = 4;
    flume.U = 1.522f;
    flume.Qmin = 0.2f;
    flume.Qmax = 16;
    ApplyRatingEquation(gage, flume);
    // K2 and TextSize carry more digits than a short format keeps, so a writer that rounds or a
    // reader that parses with the locale's comma would change their bits.
    gage.K2 = -0.0136498f;
    gage.SlopeChoice = 1;
    gage.Z = 2.25f;
    gage.TextSize = 1.15f;
    gage.Description = QStringLiteral("Parshall 1 ft, 1.522");
    return gage;
}

} // namespace

class TestGagFile : public QObject
{
    Q_OBJECT

private:
    // Every file the tests write lives here and is removed with the directory when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;

    // The counter makes each path unique within the run (gage1.gag, gage2.gag, …), so no test
    // opens a file another test left behind.
    QString freshPath() { return m_dir.filePath(QStringLiteral("gage%1.gag").arg(++m_files)); }

    QString writeFile(const QByteArray &bytes)
    {
        // Writes the raw bytes to a fresh path and returns that path, which the caller passes
        // straight to OpenGAGFile.
        return WriteTestFile(freshPath(), bytes);
    }

    // Every number as it was, bit for bit, and the texts.
    static void compareExactly(const GageDesign &read, const GageDesign &written)
    {
        QCOMPARE(read.Qunits, written.Qunits);
        QCOMPARE(read.Hunits, written.Hunits);
        QCOMPARE(read.Description, written.Description);
        // Each float member is visited through a pointer to member and compared by bits; LF is
        // among them, so a changed scale factor fails here too.
        for (auto field : {&GageDesign::K1, &GageDesign::K2, &GageDesign::U, &GageDesign::Qmin,
                           &GageDesign::Qmax, &GageDesign::Qinc, &GageDesign::Z, &GageDesign::TextSize,
                           &GageDesign::LF})
            QCOMPARE(bitsOf(read.*field), bitsOf(written.*field));
        QCOMPARE(read.Decimals, written.Decimals);
        QCOMPARE(read.SlopeChoice, written.SlopeChoice);
        QCOMPARE(read.FirstLabelOffset, written.FirstLabelOffset);
        QCOMPARE(read.LabeledTickInterval, written.LabeledTickInterval);
        // The file holds each head in the gage's unit; the reader divides it by LF.
        QCOMPARE(read.rating.size(), written.rating.size());
        for (qsizetype i = 0; i < written.rating.size(); ++i) {
            // The file holds h × LF and the reader divides by LF again. That float product and
            // quotient need not give back h exactly (for example with LF 3.28084), so the expected
            // head is computed the same way rather than taken as h.
            const float headInFile = written.rating[i].h * written.LF;
            QVERIFY2(bitsOf(read.rating[i].h) == bitsOf(headInFile / written.LF), qPrintable(QString::number(i)));
            QVERIFY2(bitsOf(read.rating[i].Q) == bitsOf(written.rating[i].Q), qPrintable(QString::number(i)));
        }
    }

    // Compares with QCOMPARE's fuzzy float rule and includes hQDataFile, unlike compareExactly. It
    // leaves out the rating table, which each caller compares itself.
    static void compareDesigns(const GageDesign &read, const GageDesign &written)
    {
        QCOMPARE(read.Qunits, written.Qunits);
        QCOMPARE(read.Hunits, written.Hunits);
        QCOMPARE(read.Description, written.Description);
        QCOMPARE(read.hQDataFile, written.hQDataFile);
        QCOMPARE(read.K1, written.K1);
        QCOMPARE(read.K2, written.K2);
        QCOMPARE(read.U, written.U);
        QCOMPARE(read.Qmin, written.Qmin);
        QCOMPARE(read.Qmax, written.Qmax);
        QCOMPARE(read.Qinc, written.Qinc);
        QCOMPARE(read.Z, written.Z);
        QCOMPARE(read.TextSize, written.TextSize);
        QCOMPARE(read.Decimals, written.Decimals);
        QCOMPARE(read.SlopeChoice, written.SlopeChoice);
        QCOMPARE(read.FirstLabelOffset, written.FirstLabelOffset);
        QCOMPARE(read.LabeledTickInterval, written.LabeledTickInterval);
        QCOMPARE(read.LF, written.LF);
    }

private slots:
    void initTestCase()
    {
        // Pins the locale before any test runs; cleanup pins it again after each test function
        // because useLocale changes the process-wide default.
        PinTestLocale();
        QVERIFY(m_dir.isValid());
    }

    void cleanup() { PinTestLocale(); }

    // The file layout, byte for byte, the same in every locale: every number
    // is written with a full stop and no grouping.
    void writesTheLayoutExactly()
    {
        // The test-data macro is a string literal joined to the file name at compile time;
        // checking that the result is non-empty makes a missing fixture fail here instead of
        // comparing against nothing.
        const QByteArray expected = readAll(QStringLiteral(RHEOMARK_TEST_DATA "/small-metric.gag"));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(LayoutFileBytes(smallMetricGage()), expected);
    }

    void readsTheFixture()
    {
        GageDesign gage;
        const QString path = QStringLiteral(RHEOMARK_TEST_DATA "/small-metric.gag");
        // Opening sets Filename to the path it read, and also sets the process-wide
        // CurrentHeadUnit and CurrentFlowUnit from the file's units; for "m" and "m^3/s" the test
        // expects 2 and 0.
        QVERIFY(OpenGAGFile(gage, path).ok);
        compareDesigns(gage, smallMetricGage());
        QCOMPARE(gage.rating, smallMetricGage().rating);
        QCOMPARE(gage.Filename, path);
        QCOMPARE(CurrentHeadUnit, qint16(2));
        QCOMPARE(CurrentFlowUnit, qint16(0));
    }

    void roundTrips_data()
    {
        QTest::addColumn<GageDesign>("gage");
        GageDesign computed = NewGageDesign(1);
        // A default RatingEquation gives the computed table of a new gage.
        ApplyRatingEquation(computed, RatingEquation());
        QTest::newRow("new gage, computed table") << computed;

        GageDesign parshall = NewGageDesign(2);
        RatingEquation flume;
        flume.K1 = 4;
        flume.U = 1.522f;
        flume.Qmin = 0.2f;
        flume.Qmax = 16;
        ApplyRatingEquation(parshall, flume);
        // The en dash and accented letter check that text beyond ASCII survives the write and
        // read.
        parshall.Description = QString::fromUtf8("Parshall 1 ft \u2013 caf\u00e9 canal");
        parshall.hQDataFile = QStringLiteral("/data/ratings/flume 1.txt");
        parshall.SlopeChoice = 1;
        parshall.Z = 2;
        parshall.TextSize = 1.25f;
        // A negative offset checks that integer keys keep their sign.
        parshall.FirstLabelOffset = -3;
        QTest::newRow("Parshall flume on a slope") << parshall;

        GageDesign weir = NewGageDesign(3);
        RatingEquation vnotch;
        vnotch.K1 = 0.0138f;
        vnotch.K2 = -0.05f;
        vnotch.U = 2.5f;
        vnotch.Qmin = 0.5f;
        vnotch.Qmax = 50;
        vnotch.Qinc = 0.5f;
        vnotch.headUnit = 4;
        vnotch.Hunits = QStringLiteral("cm");
        vnotch.flowUnit = 1;
        vnotch.Qunits = QStringLiteral("L/s");
        ApplyRatingEquation(weir, vnotch);
        QTest::newRow("V-notch weir in cm and L/s") << weir;

        GageDesign empty = NewGageDesign(4);
        // An LF other than 1 with no rows checks that LF itself is written and read bit for bit.
        empty.LF = 3.28084f;
        QTest::newRow("no rating table yet") << empty;

        GageDesign unknownFlow = smallMetricGage();
        // A discharge unit that matches no alias must be kept as its text, not replaced or
        // refused.
        unknownFlow.Qunits = QStringLiteral("MI(AZ)");
        QTest::newRow("discharge unit that is not an alias") << unknownFlow;
    }
    void roundTrips()
    {
        QFETCH(GageDesign, gage);
        gage.Filename = freshPath();
        // Set to true first so that the save can be seen clearing it; after a good save,
        // UntitledGage and UnSavedGage must both be false.
        gage.UntitledGage = true;
        QVERIFY(SaveGAGFile(gage).ok);
        QVERIFY(!gage.UntitledGage);
        QVERIFY(!gage.UnSavedGage);

        GageDesign read;
        const Status status = OpenGAGFile(read, gage.Filename);
        QVERIFY2(status.ok, qPrintable(status.message));
        compareExactly(read, gage);
        // compareExactly leaves out hQDataFile, so it is checked here.
        QCOMPARE(read.hQDataFile, gage.hQDataFile);
    }

    // A gage saved in one locale opens in any other with every number as it
    // was; the file is the same whichever locale wrote it.
    void numbersSurviveEveryLocale_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("reader");
        for (const QString &writer : Locales) {
            for (const QString &reader : Locales)
                QTest::addRow("%s to %s", qPrintable(writer), qPrintable(reader)) << writer << reader;
        }
    }
    void numbersSurviveEveryLocale()
    {
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        // The reference bytes are made under C. The file saved under the writer's locale must
        // equal them byte for byte, and reading under the reader's locale must give back every
        // bit.
        useLocale(QStringLiteral("C"));
        GageDesign gage = parshallGage();
        const QByteArray plain = LayoutFileBytes(gage);

        useLocale(writer);
        gage.Filename = freshPath();
        QVERIFY(SaveGAGFile(gage).ok);
        QCOMPARE(readAll(gage.Filename), plain);

        useLocale(reader);
        GageDesign read;
        const Status status = OpenGAGFile(read, gage.Filename);
        QVERIFY2(status.ok, qPrintable(status.message));
        compareExactly(read, gage);
    }

    // A file an older version wrote under a comma locale: key values and
    // rows with a decimal comma, in Windows-1252.
    void readsAnOlderCommaFile_data()
    {
        QTest::addColumn<QString>("locale");
        for (const QString &locale : Locales)
            QTest::newRow(qPrintable(locale)) << locale;
    }
    void readsAnOlderCommaFile()
    {
        QFETCH(QString, locale);
        // The fixture is read under every locale, C included, so its commas must be parsed without
        // help from the locale.
        useLocale(locale);
        GageDesign gage;
        const Status status = OpenGAGFile(gage, QStringLiteral(RHEOMARK_TEST_DATA "/comma-de.gag"));
        QVERIFY2(status.ok, qPrintable(status.message));
        QCOMPARE(gage.Description, QString::fromUtf8("V-Messwehr 90\u00b0, Zulauf"));
        QCOMPARE(gage.Hunits, QStringLiteral("cm"));
        QCOMPARE(gage.Qunits, QStringLiteral("L/s"));
        const std::pair<float, float> reals[] = {
            {gage.K1, 0.0138f}, {gage.K2, -0.05f}, {gage.U, 2.5f}, {gage.Qmin, 0.5f},
            {gage.Qmax, 2.5f}, {gage.Qinc, 0.5f}, {gage.Z, 1.5f}, {gage.TextSize, 1.25f},
        };
        for (const auto &[read, expected] : reals)
            QCOMPARE(bitsOf(read), bitsOf(expected));
        QCOMPARE(gage.Decimals, qint16(1));
        QCOMPARE(gage.SlopeChoice, qint16(1));
        QCOMPARE(gage.LabeledTickInterval, qint16(2));
        // The file gives heads in cm; the reader converts them to metres, so each expected head is
        // the written value divided by 100 in float, for example 4.253745f / 100.0f.
        const float heads[] = {4.253745f, 5.596875f, 6.573563f, 7.369146f, 8.052476f};
        QCOMPARE(gage.rating.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(bitsOf(gage.rating[i].h), bitsOf(heads[i] / 100.0f));
            // The discharges are 0.5, 1, 1.5, 2 and 2.5 for rows 0 to 4.
            QCOMPARE(bitsOf(gage.rating[i].Q), bitsOf(0.5f * float(i + 1)));
        }

        // Saved again, it has a full stop wherever it had a comma.
        gage.Filename = freshPath();
        QVERIFY(SaveGAGFile(gage).ok);
        const QByteArray saved = readAll(gage.Filename);
        QVERIFY(saved.contains("K1\t0.0138\r\n"));
        // The head is written back in cm and regains its written digits, with a full stop.
        QVERIFY(saved.contains("\r\n4.253745\t0.5\r\n"));
        // Exactly two commas remain: one in the description "V-Messwehr 90°, Zulauf" and one in
        // the key name "Gage slope factor, Z".
        QCOMPARE(saved.count(','), 2);  // the description and "Gage slope factor, Z"
        GageDesign again;
        QVERIFY(OpenGAGFile(again, gage.Filename).ok);
        compareExactly(again, gage);
    }

    // The shipped examples open the same in every locale.
    void examplesOpenAlikeInEveryLocale_data()
    {
        QTest::addColumn<QString>("example");
        QTest::addColumn<QString>("locale");
        for (const char *example : {"parshall-1ft.gag", "vnotch-90-metric.gag"}) {
            for (const QString &locale : Locales)
                QTest::addRow("%s, %s", example, qPrintable(locale)) << QString::fromLatin1(example) << locale;
        }
    }
    void examplesOpenAlikeInEveryLocale()
    {
        QFETCH(QString, example);
        QFETCH(QString, locale);
        const QString path = QStringLiteral(RHEOMARK_EXAMPLES "/") + example;
        // The C reading is the reference, and the sanity checks on it keep two failed or empty
        // reads from matching each other.
        useLocale(QStringLiteral("C"));
        GageDesign plain;
        QVERIFY(OpenGAGFile(plain, path).ok);
        QVERIFY(plain.K1 > 0 && plain.U > 1 && plain.U < 3 && plain.Qinc > 0 && plain.Z > 0);
        useLocale(locale);
        GageDesign read;
        QVERIFY(OpenGAGFile(read, path).ok);
        compareDesigns(read, plain);
        QCOMPARE(read.rating, plain.rating);
    }

    // A key value that is not a number refuses the file and names its line;
    // it never reads as 0.
    void keyValueNotANumberRefusesTheFile_data()
    {
        QTest::addColumn<QByteArray>("keyLines");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("shown");
        const QByteArray units = "Head units\tm\r\n";
        QTest::newRow("word") << units + "U\tabc\r\n" << 4 << "\"abc\" of U on line 4";
        QTest::newRow("empty value") << units + "K1\t2\r\nQ minimum\t\r\n" << 5 << "\"\" of Q minimum on line 5";
        QTest::newRow("blanks only") << units + "K2\t   \r\n" << 4 << "of K2 on line 4";
        QTest::newRow("two commas") << units + "Q maximum\t1,234,5\r\n" << 4 << "\"1,234,5\" of Q maximum";
        QTest::newRow("comma and full stop") << units + "K1\t1.234,5\r\n" << 4 << "\"1.234,5\" of K1";
        // 1E+39 is larger than the greatest float, about 3.4E+38, so it must be refused rather
        // than read as infinity.
        QTest::newRow("beyond single precision") << units + "Text size\t1E+39\r\n" << 4 << "\"1E+39\" of Text size";
        QTest::newRow("not a number") << units + "Gage slope factor, Z\tNaN\r\n" << 4 << "of Gage slope factor, Z";
        QTest::newRow("integer key") << units + "Decimals precision\ttwo\r\n" << 4 << "\"two\" of Decimals precision";
        QTest::newRow("empty integer") << units + "Labeled tick interval\t\r\n" << 4 << "of Labeled tick interval on line 4";
        // A 100-character value must appear in the message as its first 40 characters followed by
        // "...".
        QTest::newRow("long value shortened")
            << units + "K1\t" + QByteArray(100, 'x') + "\r\n" << 4 << "\"" + QString(40, 'x') + "...\"";
    }
    void keyValueNotANumberRefusesTheFile()
    {
        QFETCH(QByteArray, keyLines);
        QFETCH(int, line);
        QFETCH(QString, shown);
        GageDesign gage;
        // Valid rows are given so that the refusal can come only from the key line.
        const Status status = OpenGAGFile(gage, writeFile(layoutWith(keyLines, "1\t2\r\n")));
        QVERIFY(!status.ok);
        QCOMPARE(status.line, line);
        QVERIFY2(status.message.contains(shown), qPrintable(status.message));
        QVERIFY2(status.message.endsWith(QStringLiteral("is not a number.  No data were loaded.")),
                 qPrintable(status.message));
        // A refused file leaves both the rating table and Filename empty.
        QVERIFY(gage.rating.isEmpty());
        QVERIFY(gage.Filename.isEmpty());
    }

    void refusesTheNotANumberFixture()
    {
        GageDesign gage;
        const Status status = OpenGAGFile(gage, QStringLiteral(RHEOMARK_TEST_DATA "/not-a-number.gag"));
        QVERIFY(!status.ok);
        QCOMPARE(status.line, 24);
        QCOMPARE(status.message, QStringLiteral("The value \"ten\" of Q maximum on line 24 is not a number.  "
                                                "No data were loaded."));
    }

    void readsKeyLines_data()
    {
        QTest::addColumn<QByteArray>("keyLines");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        const QByteArray units = "Head units\tft\r\n";
        // Keys are matched without regard to case or surrounding blanks, and anything after a
        // second TAB is dropped.
        QTest::newRow("lower case key with blanks around") << units + "  k1  \t2\r\n" << "K1" << "2";
        QTest::newRow("note after a second TAB") << units + "K1\t3\tset on site\r\n" << "K1" << "3";
        // A text value keeps its leading blanks, while a number accepts blanks around it (row
        // "blanks around a number").
        QTest::newRow("value keeps its leading blanks") << units + "Gage description\t  two blanks\r\n" << "Description" << "  two blanks";
        QTest::newRow("later key wins") << units + "K2\t1\r\nK2\t2\r\n" << "K2" << "2";
        QTest::newRow("missing key stays zero") << units << "TextSize" << "0";
        QTest::newRow("blanks around a number") << units + "U\t 2.5 \r\n" << "U" << "2.5";
        QTest::newRow("comma of an older version") << units + "K1\t1,38\r\n" << "K1" << "1.38";
        QTest::newRow("comma and exponent") << units + "K2\t-1,5E-03\r\n" << "K2" << "-0.0015";
        QTest::newRow("more digits than seven") << units + "K1\t0.0136498\r\n" << "K1" << "0.0136498";
        QTest::newRow("key without a TAB is ignored") << units + "K1 5\r\n" << "K1" << "0";
        QTest::newRow("unknown key is ignored") << units + "K3\t5\r\nK1\t7\r\n" << "K1" << "7";
        // Integer keys are read as reals, rounded half to even (2.5 to 2, 3.5 to 4), then clamped
        // to the 16-bit range, so 40000, 1e10 and 2147483648 give 32767, and -99999 and -3E+38
        // give -32768.
        QTest::newRow("integer halves go to the even neighbour") << units + "Decimals precision\t2.5\r\n" << "Decimals" << "2";
        QTest::newRow("integer three and a half") << units + "Decimals precision\t3,5\r\n" << "Decimals" << "4";
        QTest::newRow("integer far above the 16-bit range") << units + "Tick Label Offset\t1e10\r\n" << "FirstLabelOffset" << "32767";
        QTest::newRow("integer just beyond an int") << units + "Decimals precision\t2147483648\r\n" << "Decimals" << "32767";
        QTest::newRow("integer far below an int") << units + "Decimals precision\t-3E+38\r\n" << "Decimals" << "-32768";
        QTest::newRow("integer above the 16-bit range") << units + "Tick Label Offset\t40000\r\n" << "FirstLabelOffset" << "32767";
        QTest::newRow("integer below the 16-bit range") << units + "Tick Label Offset\t-99999\r\n" << "FirstLabelOffset" << "-32768";
        // Any key containing "rating table data", in any case, ends the header, so the later K1 of
        // 9 is ignored and K1 stays 2.
        QTest::newRow("header ends at rating table data in any case")
            << units + "K1\t2\r\nrating table data\r\nK1\t9\r\n" << "K1" << "2";
        QTest::newRow("any key containing the marker ends the header")
            << units + "K1\t2\r\n-- Rating Table Data --\tx\r\nK1\t9\r\n" << "K1" << "2";
        // Discharge units come before head units here, so the order of key lines does not matter.
        QTest::newRow("unknown discharge unit is kept") << "Discharge units\tcubic feet per second\r\n" + units << "Qunits" << "cubic feet per second";
    }
    void readsKeyLines()
    {
        QFETCH(QByteArray, keyLines);
        QFETCH(QString, field);
        QFETCH(QString, value);
        GageDesign gage;
        const QString path = writeFile(layoutWith(keyLines, "1\t2\r\n"));
        const Status status = OpenGAGFile(gage, path);
        QVERIFY2(status.ok, qPrintable(status.message));
        // A field name missing from this map gives an empty string, which fails the comparison.
        const QHash<QString, QString> fields{
            {"K1", QString::number(gage.K1)},
            {"K2", QString::number(gage.K2)},
            {"U", QString::number(gage.U)},
            {"TextSize", QString::number(gage.TextSize)},
            {"Description", gage.Description},
            {"Decimals", QString::number(gage.Decimals)},
            {"FirstLabelOffset", QString::number(gage.FirstLabelOffset)},
            {"Qunits", gage.Qunits},
        };
        QCOMPARE(fields.value(field), value);
    }

    void unrecognisedHeadUnitFails_data()
    {
        QTest::addColumn<QByteArray>("keyLines");
        QTest::addColumn<int>("line");
        QTest::newRow("trailing blank") << QByteArray("Head units\tft \r\n") << 3;
        QTest::newRow("unknown unit") << QByteArray("K1\t2\r\nHead units\tfurlong\r\n") << 4;
    }
    void unrecognisedHeadUnitFails()
    {
        QFETCH(QByteArray, keyLines);
        QFETCH(int, line);
        GageDesign gage;
        const Status status = OpenGAGFile(gage, writeFile(layoutWith(keyLines, "1\t2\r\n")));
        QVERIFY(!status.ok);
        QCOMPARE(status.message, QStringLiteral("Head units are not recognized.  No data were loaded."));
        QCOMPARE(status.line, line);
        QVERIFY(gage.rating.isEmpty());
    }

    void rowsWithoutHeadUnitsFail()
    {
        GageDesign gage;
        const Status status = OpenGAGFile(gage, writeFile(layoutWith("K1\t2\r\n", "1\t2\r\n")));
        QVERIFY(!status.ok);
        // Rows present with no Head units key at all fail with the same message as an unknown
        // unit.
        QCOMPARE(status.message, HeadUnitsNotRecognizedMessage());
    }

    void readsRows_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QList<float>>("expected");  // h, Q, h, Q, ... in metres
        using L = QList<float>;
        QTest::newRow("TAB-separated") << QByteArray("0.5\t1\r\n1\t2\r\n") << L{0.5f, 1, 1, 2};
        // A row is dropped when its head is zero, or its discharge is zero after flow has begun.
        // Zero discharges before the first flow are kept (rows at -0.01 and 0), while a negative
        // head with a flow is dropped.
        QTest::newRow("zero head dropped") << QByteArray("0.5\t1\r\n0\t3\r\n1\t2\r\n") << L{0.5f, 1, 1, 2};
        QTest::newRow("zero discharge dropped, last row") << QByteArray("0.5\t1\r\n1\t2\r\n2\t0\r\n") << L{0.5f, 1, 1, 2};
        // Water standing below and at the sill, as a rating table file gives it.
        QTest::newRow("zero discharges before the first flow kept")
            << QByteArray("-0.01\t0\r\n0\t0\r\n0.5\t1\r\n1\t2\r\n") << L{-0.01f, 0, 0, 0, 0.5f, 1, 1, 2};
        QTest::newRow("a discharge below the sill dropped") << QByteArray("-0.2\t3\r\n0.5\t1\r\n1\t2\r\n") << L{0.5f, 1, 1, 2};
        // An incomplete last pair is ignored, and the first text or half-number ends the table, so
        // later rows are not read.
        QTest::newRow("pair cut off by the end") << QByteArray("0.5\t1\r\n1\t") << L{0.5f, 1};
        QTest::newRow("text ends the rows") << QByteArray("0.5\t1\r\nend\r\n1\t2\r\n") << L{0.5f, 1};
        QTest::newRow("half a number ends the rows") << QByteArray("0.5\t1\r\n1\t2x\r\n3\t4\r\n") << L{0.5f, 1};
        QTest::newRow("blank lines between rows") << QByteArray("0.5\t1\r\n\r\n\r\n1\t2\r\n\r\n") << L{0.5f, 1, 1, 2};
        // Numbers may be separated by TAB, a comma or a blank.
        QTest::newRow("comma or blank between numbers") << QByteArray("0.5,1\r\n1 2\r\n") << L{0.5f, 1, 1, 2};
        QTest::newRow("exponent form") << QByteArray("5E-01\t1E+07\r\n") << L{0.5f, 1e7f};
        // A line with no full stop and two numbers is read as an older row with decimal commas, so
        // "0,5\t1,393" gives 0.5 and 1.393.
        QTest::newRow("rows written with a comma by older versions")
            << QByteArray("0,5\t1,393\r\n2\t11,3\r\n1,5E-05\t7\r\n") << L{0.5f, 1.393f, 2, 11.3f, 1.5e-5f, 7};
        // A full stop anywhere in the line means commas only separate, so "0.5,1" gives 0.5 and 1.
        QTest::newRow("a full stop in the line means commas separate")
            << QByteArray("0.5,1\r\n") << L{0.5f, 1};
        // Three fields on a comma line rule out the older form, so "1,2\t3\t4" gives 1, 2, 3 and
        // 4.
        QTest::newRow("three numbers on a comma line are not a legacy row")
            << QByteArray("1,2\t3\t4\r\n") << L{1, 2, 3, 4};
    }
    void readsRows()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QList<float>, expected);
        GageDesign gage;
        // Heads are given in metres, so the values read are the values written.
        QVERIFY(OpenGAGFile(gage, writeFile(layoutWith("Head units\tm\r\n", rows))).ok);
        QList<float> read;
        for (const RatingRow &row : gage.rating)
            read << row.h << row.Q;
        QCOMPARE(read, expected);
    }

    // A head that is not zero as written but vanishes in metres (1E-45 cm
    // underflows) is dropped like a zero head, so that saving and reading
    // the gage again gives the same table.
    void headVanishingInMetresIsDropped()
    {
        GageDesign gage;
        QVERIFY(OpenGAGFile(gage, writeFile(layoutWith("Head units\tcm\r\n", "1E-45\t62\r\n5\t1\r\n"))).ok);
        // The 1E-45 row with Q 62 is gone, and only the 5 cm row with Q 1 is left.
        QCOMPARE(gage.rating.size(), 1);
        QCOMPARE(gage.rating[0].Q, 1.0f);
        gage.Filename = freshPath();
        QVERIFY(SaveGAGFile(gage).ok);
        GageDesign again;
        QVERIFY(OpenGAGFile(again, gage.Filename).ok);
        QCOMPARE(again.rating.size(), gage.rating.size());
    }

    void readsEveryLineEnd_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void readsEveryLineEnd()
    {
        QFETCH(QByteArray, lineEnd);
        QByteArray bytes = LayoutFileBytes(smallMetricGage());
        // Every CR LF is replaced, so in the CR case the reader must accept a lone CR as a line
        // end.
        bytes.replace("\r\n", lineEnd);
        GageDesign gage;
        QVERIFY(OpenGAGFile(gage, writeFile(bytes)).ok);
        compareDesigns(gage, smallMetricGage());
        QCOMPARE(gage.rating, smallMetricGage().rating);
    }

    // A layout file an editor saved again with a byte order mark, as UTF-8 or
    // UTF-16 of either byte order, opens as the gage it holds.
    void readsUnicodeWithAByteOrderMark_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("UTF-8") << int(QStringConverter::Utf8);
        QTest::newRow("UTF-16LE") << int(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16BE") << int(QStringConverter::Utf16BE);
    }
    void readsUnicodeWithAByteOrderMark()
    {
        QFETCH(int, encoding);
        GageDesign written = smallMetricGage();
        written.Description = QString::fromUtf8("Caf\u00e9 \u2013 weir");
        // WriteBom puts the byte order mark first; the layout bytes are decoded as UTF-8 and then
        // re-encoded in the chosen form.
        QStringEncoder encoder(QStringConverter::Encoding(encoding), QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder(QString::fromUtf8(LayoutFileBytes(written)));
        GageDesign gage;
        QVERIFY(OpenGAGFile(gage, writeFile(bytes)).ok);
        compareDesigns(gage, written);
        QCOMPARE(gage.rating, written.rating);
    }

    void decodesWindows1252WhenNotUtf8_data()
    {
        QTest::addColumn<QByteArray>("description");
        // The two rows hold the same text in Windows-1252 and in UTF-8; bytes that are not valid
        // UTF-8 must be read as Windows-1252, and both must give the same description.
        QTest::newRow("Windows-1252") << QByteArray("Caf\xe9 \x96 weir");
        QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9 \xe2\x80\x93 weir");
    }
    void decodesWindows1252WhenNotUtf8()
    {
        QFETCH(QByteArray, description);
        GageDesign gage;
        QVERIFY(OpenGAGFile(gage, writeFile(layoutWith("Head units\tm\r\nGage description\t" + description + "\r\n", ""))).ok);
        QCOMPARE(gage.Description, QString::fromUtf8("Caf\u00e9 \u2013 weir"));
    }

    void shortFilesOpenWithAnEmptyTable_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("ends before the rating table data") << QByteArray("Head units\tft\r\nK1\t2\r\n");
        QTest::newRow("ends before h1 and Q") << QByteArray("Head units\tft\r\nRATING TABLE DATA\r\nN values = \t4\r\n");
        QTest::newRow("ends right after h1 and Q") << QByteArray("Head units\tft\r\nRATING TABLE DATA\r\nh1\tQ");
    }
    void shortFilesOpenWithAnEmptyTable()
    {
        QFETCH(QByteArray, content);
        GageDesign gage;
        // A row is set beforehand so the test shows that opening clears the table.
        gage.rating = {{1, 1}};
        const Status status = OpenGAGFile(gage, writeFile(content));
        QVERIFY2(status.ok, qPrintable(status.message));
        QVERIFY(gage.rating.isEmpty());
    }

    // A file without a single setting of a gage is no layout file: it is
    // refused rather than opened as an empty gage.
    void filesWithoutSettingsFail_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("text") << QByteArray("Dear diary,\r\ntoday the weir overflowed.\r\n");
        // The length is given because the embedded NUL bytes would end a plain C string early.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\t\x01\x02", 20);
        QTest::newRow("a spreadsheet row") << QByteArray("name\tvalue\r\nK0\t2\r\n");
        QTest::newRow("a rating table heading only") << QByteArray("RATING TABLE DATA\r\nh1\tQ\r\n");
    }
    void filesWithoutSettingsFail()
    {
        QFETCH(QByteArray, content);
        GageDesign gage;
        const Status status = OpenGAGFile(gage, writeFile(content));
        QVERIFY(!status.ok);
        QCOMPARE(status.message, NotALayoutFileMessage());
        QVERIFY(gage.rating.isEmpty());
    }

    void tooManyRowsLoadNothing()
    {
        QByteArray rows;
        // One row more than MaxRatingRows, each with a nonzero head and discharge so that none is
        // dropped, must refuse the whole table.
        for (int i = 1; i <= MaxRatingRows + 1; ++i)
            rows += "0.5\t" + QByteArray::number(i) + "\r\n";
        GageDesign gage;
        const Status status = OpenGAGFile(gage, writeFile(layoutWith("Head units\tm\r\n", rows)));
        QVERIFY(!status.ok);
        QVERIFY(status.message.contains(QStringLiteral("No data were loaded")));
        QVERIFY(gage.rating.isEmpty());
    }

    // A TAB or line break in a text field would end the value or start a key
    // line of its own when the file is read back.
    void textValuesStayOnTheirLine()
    {
        GageDesign gage = smallMetricGage();
        // The CR, LF and TABs must come back as blanks on one line, so the embedded "K1\t99" never
        // becomes a key line and K1 stays 1.38.
        gage.Description = QStringLiteral("left wall\r\n                   K1\t99\tnote");
        gage.Filename = freshPath();
        QVERIFY(SaveGAGFile(gage).ok);
        GageDesign read;
        QVERIFY(OpenGAGFile(read, gage.Filename).ok);
        QCOMPARE(read.K1, 1.38f);
        QCOMPARE(read.Description, QStringLiteral("left wall                     K1 99 note"));
    }

    void failedSaveKeepsFlagsAndFiles()
    {
        // A directory named like a gage file cannot be written; the save must fail, keep both
        // flags set, and leave the directory in place.
        const QString folder = m_dir.filePath(QStringLiteral("a-folder.gag"));
        QVERIFY(QDir().mkpath(folder));
        GageDesign gage = smallMetricGage();
        gage.UntitledGage = true;
        gage.UnSavedGage = true;
        gage.Filename = folder;
        QVERIFY(!SaveGAGFile(gage).ok);
        QVERIFY(gage.UntitledGage);
        QVERIFY(gage.UnSavedGage);
        QVERIFY(QFileInfo(folder).isDir());

        // A path inside a folder that does not exist must fail as well.
        gage.Filename = m_dir.filePath(QStringLiteral("no-such-folder/gage.gag"));
        QVERIFY(!SaveGAGFile(gage).ok);
        QVERIFY(gage.UnSavedGage);
    }

    void saveReplacesAnOldFileWhole()
    {
        // The old file is far longer than a layout, so an exact match after saving shows that none
        // of its tail is left.
        const QString path = writeFile(QByteArray(100000, 'x'));
        GageDesign gage = smallMetricGage();
        gage.Filename = path;
        QVERIFY(SaveGAGFile(gage).ok);
        QCOMPARE(readAll(path), LayoutFileBytes(gage));
        // No temporary file is left beside it.
        const QString name = QFileInfo(path).fileName();
        // The pattern matches any file whose name is the saved name followed by at least one more
        // character, such as a leftover temporary copy; hidden files are included in the search.
        QCOMPARE(QDir(m_dir.path()).entryList({name + QStringLiteral("?*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void readLayoutLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hasTab");
        QTest::addColumn<int>("next");
        // Key and value are returned untrimmed, and pos moves past the line end: "  K1" is 4
        // characters, TAB makes 5, " 2 " makes 8 and CR LF makes 10, so pos points at "x".
        QTest::newRow("key and value") << "  K1\t 2 \r\nx" << "  K1" << " 2 " << true << 10;
        // Text after a second TAB is skipped up to the line end, so pos is 8, the whole line
        // including LF.
        QTest::newRow("second TAB ends the value") << "a\tb\tc\td\n" << "a" << "b" << true << 8;
        // Without a TAB the whole line is the key; a lone CR ends it, giving 17 characters plus
        // CR, or 18.
        QTest::newRow("no TAB") << "RATING TABLE DATA\rx" << "RATING TABLE DATA" << "" << false << 18;
        QTest::newRow("empty value") << "a\t\r\n" << "a" << "" << true << 4;
        QTest::newRow("end of text ends the line") << "a\tb" << "a" << "b" << true << 3;
        QTest::newRow("empty line") << "\r\nK1" << "" << "" << false << 2;
    }
    void readLayoutLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, hasTab);
        QFETCH(int, next);
        qsizetype pos = 0;
        const LayoutLine line = ReadLayoutLine(text, pos);
        QCOMPARE(line.key.toString(), key);
        QCOMPARE(line.value.toString(), value);
        QCOMPARE(line.hasTab, hasTab);
        QCOMPARE(int(pos), next);
    }

    void fileExists()
    {
        // FileExists is false for an empty path, a directory, an absent file, a file in a missing
        // folder and a hidden dot-file.
        const QString file = writeFile("x");
        QVERIFY(FileExists(file));
        QVERIFY(!FileExists(QString()));
        QVERIFY(!FileExists(m_dir.path()));
        QVERIFY(!FileExists(m_dir.filePath(QStringLiteral("absent.gag"))));
        QVERIFY(!FileExists(m_dir.filePath(QStringLiteral("no-folder/absent.gag"))));

        QFile hidden(m_dir.filePath(QStringLiteral(".hidden.gag")));
        QVERIFY(hidden.open(QIODevice::WriteOnly));
        hidden.close();
        QVERIFY(!FileExists(hidden.fileName()));

        // Wildcards are matched. "gage*.gag" matches the file just written. "gage?.gag" needs a
        // name with one digit, and files written earlier in this run by freshPath have such names.
        QVERIFY(FileExists(m_dir.filePath(QStringLiteral("gage*.gag"))));
        QVERIFY(FileExists(m_dir.filePath(QStringLiteral("gage?.gag"))));
        QVERIFY(!FileExists(m_dir.filePath(QStringLiteral("*.none"))));
    }
};

// Runs the tests with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestGagFile)
#include "tst_gagfile.moc"
