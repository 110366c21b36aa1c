#include "core/gagfile.h"
#include "core/ratingsource.h"
#include "core/structures.h"
#include "core/units.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr qint16 Ft = 0, M = 2, Cm = 4;
constexpr qint16 M3s = 0, Ls = 1, Cfs = 3, Gpm = 4, Mgd = 10;

const Structure &entry(const QString &id)
{
    const Structure *structure = Structures().find(id);
    if (!structure)
        qFatal("no catalogue entry %s", qPrintable(id));
    return *structure;
}

StructureRating rating(const QString &id, qint16 headUnit, qint16 flowUnit,
                       std::optional<double> crestLength = std::nullopt)
{
    StructureRating made;
    const Status status = StructureRating::make(entry(id), headUnit, flowUnit, crestLength, made);
    if (!status)
        qFatal("%s", qPrintable(status.message));
    return made;
}

bool closeTo(double actual, double expected, double relative)
{
    return std::fabs(actual - expected) <= relative * std::fabs(expected);
}

// Millimetres between the two highest ticks of a vertical gage at true scale.
double topSpacingMm(const StructureRating &r, double qmax, double qinc)
{
    const double metres = HeadUnitTable()[r.headUnit()].metres;
    return 1000 * metres * (r.headAt(qmax) - r.headAt(qmax - qinc));
}

// 1, 2 or 5 times a power of ten.
bool roundStep(double step)
{
    const double mantissa = step / std::pow(10, std::floor(std::log10(step)));
    return closeTo(mantissa, 1, 1e-6) || closeTo(mantissa, 2, 1e-6) || closeTo(mantissa, 5, 1e-6)
           || closeTo(mantissa, 10, 1e-6);
}

} // namespace

Q_DECLARE_METATYPE(std::optional<double>)

class TestStructures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    // The data file reads whole, every entry names sources that the file lists,
    // and every family asked for is there with its sizes.
    void catalogueIsComplete()
    {
        const StructureCatalogue &catalogue = Structures();
        QCOMPARE(catalogue.families(),
                 QStringList({"Parshall flume", "Montana flume", "Cutthroat flume", "V-notch weir",
                              "Cipolletti weir", "Rectangular weir, suppressed",
                              "Rectangular weir, contracted"}));
        QHash<QString, int> sizes;
        for (const Structure &structure : catalogue.structures) {
            ++sizes[structure.family];
            for (const QString &line : catalogue.sourceText(structure.source).split(QLatin1Char('\n')))
                QVERIFY2(line.contains(QLatin1String(": ")), qPrintable(structure.id + " cites " + line));
            QVERIFY2(!structure.tag.isEmpty(), qPrintable(structure.id));
        }
        QCOMPARE(sizes.value("Parshall flume"), 22);
        QCOMPARE(sizes.value("Montana flume"), 22);
        QCOMPARE(sizes.value("Cutthroat flume"), 16);
        QCOMPARE(sizes.value("V-notch weir"), 13);
        QVERIFY(entry("vnotch-22.5").extrapolated);
        QVERIFY(entry("vnotch-120").extrapolated);
        QVERIFY(!entry("vnotch-90").extrapolated);
        QVERIFY(entry("vnotch-120").note.contains(QLatin1String("extrapolated")));
        // The 90-degree notch, not the first (extrapolated) angle, opens the family.
        QCOMPARE(catalogue.familyDefault(QStringLiteral("V-notch weir"))->id, QStringLiteral("vnotch-90"));
        QCOMPARE(catalogue.familyDefault(QStringLiteral("Parshall flume"))->id, QStringLiteral("parshall-1in"));
    }

    // The valid head ranges after the check against published sources: the
    // Parshall and Montana flumes from the metric table of ISO 9826, the
    // Cutthroat flumes 0.1 L to L/3, the weirs 0.2 ft to L/3 or to 2 ft.
    void headRanges_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("crestFeet");
        QTest::addColumn<double>("minMetres");
        QTest::addColumn<double>("maxMetres");
        const struct { const char *size; double low, high; } parshall[] = {
            {"1in", 0.015, 0.21}, {"2in", 0.015, 0.24}, {"3in", 0.03, 0.33}, {"6in", 0.03, 0.45},
            {"9in", 0.03, 0.60}, {"1ft", 0.03, 0.75}, {"1.5ft", 0.03, 0.75}, {"2ft", 0.05, 0.75},
            {"3ft", 0.06, 0.75}, {"4ft", 0.06, 0.80}, {"5ft", 0.06, 0.80}, {"6ft", 0.08, 0.80},
            {"7ft", 0.08, 0.80}, {"8ft", 0.08, 0.80}, {"10ft", 0.09, 1.07}, {"12ft", 0.09, 1.37},
            {"15ft", 0.09, 1.67}, {"20ft", 0.09, 1.83}, {"25ft", 0.09, 1.83}, {"30ft", 0.09, 1.83},
            {"40ft", 0.09, 1.83}, {"50ft", 0.09, 1.83}};
        for (const auto &[size, low, high] : parshall) {
            for (const char *family : {"parshall-", "montana-"}) {
                const QString id = QLatin1String(family) + QLatin1String(size);
                QTest::newRow(qPrintable(id)) << id << 0.0 << low << high;
            }
        }
        constexpr double Ft = 0.3048;
        const struct { const char *id; double lengthFeet; } cutthroat[] = {
            {"cutthroat-1x18in", 1.5}, {"cutthroat-16x36in", 3.0}, {"cutthroat-3x54in", 4.5},
            {"cutthroat-72x108in", 9.0}};
        for (const auto &[id, length] : cutthroat)
            QTest::newRow(id) << QString::fromLatin1(id) << 0.0 << 0.1 * length * Ft << length / 3 * Ft;
        QTest::newRow("Cipolletti, 3 ft") << "cipolletti" << 3.0 << 0.2 * Ft << 1.0 * Ft;
        QTest::newRow("contracted weir, 6 ft") << "rectangular-contracted" << 6.0 << 0.2 * Ft << 2.0 * Ft;
        QTest::newRow("suppressed weir, 6 ft") << "rectangular-suppressed" << 6.0 << 0.2 * Ft << 2.0 * Ft;
        for (const char *id : {"vnotch-22.5-fixed", "vnotch-30-fixed", "vnotch-45-fixed", "vnotch-60-fixed",
                               "vnotch-90-fixed", "vnotch-120-fixed", "vnotch-90-cone"})
            QTest::newRow(id) << QString::fromLatin1(id) << 0.0 << 0.2 * Ft << 2.0 * Ft;
        QTest::newRow("vnotch-90") << "vnotch-90" << 0.0 << 0.2 * Ft << 1.25 * Ft;
    }
    void headRanges()
    {
        QFETCH(QString, id);
        QFETCH(double, crestFeet);
        QFETCH(double, minMetres);
        QFETCH(double, maxMetres);
        const StructureRating r = rating(id, M, M3s, crestFeet > 0 ? std::optional<double>(crestFeet * 0.3048) : std::nullopt);
        QVERIFY(r.hMin() && r.hMax());
        QVERIFY2(closeTo(*r.hMin(), minMetres, 1e-5), qPrintable(QString::number(*r.hMin())));
        QVERIFY2(closeTo(*r.hMax(), maxMetres, 1e-5), qPrintable(QString::number(*r.hMax())));
    }

    // The fixed-coefficient notches added after the check, and the traditional
    // 90-degree notch, as published in cfs with h in ft; K2 is 0.
    void addedNotches_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("K1");
        QTest::addColumn<double>("u");
        QTest::newRow("22.5 deg") << "vnotch-22.5-fixed" << 0.497 << 2.5;
        QTest::newRow("30 deg") << "vnotch-30-fixed" << 0.676 << 2.5;
        QTest::newRow("90 deg") << "vnotch-90-fixed" << 2.50 << 2.5;
        QTest::newRow("120 deg") << "vnotch-120-fixed" << 4.33 << 2.5;
        QTest::newRow("90 deg, traditional") << "vnotch-90-cone" << 2.49 << 2.48;
    }
    void addedNotches()
    {
        QFETCH(QString, id);
        QFETCH(double, K1);
        QFETCH(double, u);
        const Structure &notch = entry(id);
        QCOMPARE(notch.K1, K1);
        QCOMPARE(notch.u, u);
        QCOMPARE(notch.K2, 0.0);
        QCOMPARE(notch.headUnit, Ft);
        QCOMPARE(notch.flowUnit, Cfs);
        QVERIFY(!notch.extrapolated);
        QCOMPARE(rating(id, Ft, Cfs).dischargeAt(1.0), K1);
    }

    // The traditional 90-degree notch stays within 0.75 % of Kindsvater-Shen
    // over 0.2 to 1.25 ft, and the fixed 90-degree notch's metric figure 1380 L/s.
    void addedNotchesAgainstOthers()
    {
        const StructureRating cone = rating("vnotch-90-cone", Ft, Cfs);
        const StructureRating shen = rating("vnotch-90", Ft, Cfs);
        for (double h = 0.2; h <= 1.25; h += 0.05)
            QVERIFY2(closeTo(cone.dischargeAt(h), shen.dischargeAt(h), 0.0075), qPrintable(QString::number(h)));
        QVERIFY(closeTo(rating("vnotch-90-fixed", M, Ls).K1(), 1380, 5e-4));
    }

    // Every entry proposes a discharge range in every unit pair, inside its
    // valid head range: its top never passes the top of the range.
    void everyStructureProposesARange_data()
    {
        QTest::addColumn<int>("headUnit");
        QTest::addColumn<int>("flowUnit");
        QTest::newRow("ft, cfs") << int(Ft) << int(Cfs);
        QTest::newRow("m, m^3/s") << int(M) << int(M3s);
        QTest::newRow("cm, L/s") << int(Cm) << int(Ls);
        QTest::newRow("in, gpm") << 1 << int(Gpm);
        QTest::newRow("mm, mgd") << 3 << int(Mgd);
    }
    // Every entry, in these units and in its own: a range within its rating,
    // at a round step whose top ticks stand at least 1.5 mm apart on paper.
    void everyStructureProposesARange()
    {
        QFETCH(int, headUnit);
        QFETCH(int, flowUnit);
        for (const Structure &structure : Structures().structures) {
          for (const bool own : {false, true}) {
            const qint16 head = own ? structure.headUnit : qint16(headUnit);
            const qint16 flow = own ? structure.flowUnit : qint16(flowUnit);
            const double unitsPerFoot = 0.3048 / HeadUnitTable()[head].metres;
            const std::optional<double> crest =
                structure.needsCrestLength ? std::optional<double>(3 * unitsPerFoot) : std::nullopt;
            const StructureRating r = rating(structure.id, head, flow, crest);
            const std::optional<DischargeRange> range = ProposeDischargeRange(r);
            QVERIFY2(range, qPrintable(structure.id));
            const double spacing = topSpacingMm(r, range->Qmax, range->Qinc);
            QVERIFY2(spacing >= ProposedTopTickSpacingMm,
                     qPrintable(QStringLiteral("%1: top ticks %2 mm apart at a step of %3")
                                    .arg(structure.id).arg(spacing).arg(range->Qinc)));
            QVERIFY2(roundStep(range->Qinc), qPrintable(structure.id));
            const float top = RatingTableTop(range->Qmin, range->Qmax, range->Qinc);
            QVERIFY2(double(top) <= r.capacity() * (1 + 1e-6) && double(range->Qmax) <= r.capacity() * (1 + 1e-6),
                     qPrintable(structure.id));
            QVERIFY2(double(range->Qmin) >= r.dischargeAt(*r.hMin()) * (1 - 1e-6), qPrintable(structure.id));
            QVERIFY2(r.headAt(top) <= *r.hMax() * (1 + 1e-6), qPrintable(structure.id));
          }
        }
    }

    // What users read of an entry: the published reference in plain words,
    // never the source ids, tags, remarks or addresses kept for maintainers.
    void readerTextsHoldNoMaintainerNotes()
    {
        static const QRegularExpression sourceId(QStringLiteral("\\bS\\d+[a-f]?\\b"));
        for (const Structure &structure : Structures().structures) {
            QVERIFY2(!structure.reference.isEmpty(), qPrintable(structure.id));
            const QString text = StructureReaderLines(structure).join(QLatin1Char('\n'));
            for (const char *word : {"unverified", "secondary,", "http", "www.", "firmware", "repository",
                                     "mirror", "GitHub", "Wikipedia", "(quoted)", "(derived)", "(secondary)"})
                QVERIFY2(!text.contains(QLatin1String(word), Qt::CaseInsensitive), qPrintable(structure.id + ": " + text));
            QVERIFY2(!sourceId.match(text).hasMatch(), qPrintable(structure.id + ": " + text));
        }
    }

    // The lengths of the conditions of use follow the head unit chosen; the
    // entry's own unit shows them as the catalogue gives them.
    void conditionsOfUseInTheUnitAsked_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QStringList>("lengths");  // the channel's width, the crest's height, the tailwater's drop
        QTest::newRow("ft") << 0 << QStringList{"wider than 3 ft", "more than 1.5 ft above", "at least 0.2 ft below"};
        QTest::newRow("cm") << 4 << QStringList{"wider than 91.4 cm", "more than 45.7 cm above", "at least 6.1 cm below"};
        QTest::newRow("m") << 2 << QStringList{"wider than 0.914 m", "more than 0.457 m above", "at least 0.061 m below"};
        QTest::newRow("in.") << 1 << QStringList{"wider than 36 in", "more than 18 in", "at least 2.4 in"};
    }
    void conditionsOfUseInTheUnitAsked()
    {
        QFETCH(int, unit);
        QFETCH(QStringList, lengths);
        const Structure &notch = *Structures().find(QStringLiteral("vnotch-90"));
        const QString text = StructureReaderLines(notch, qint16(unit)).join(QLatin1Char('\n'));
        for (const QString &length : lengths)
            QVERIFY2(text.contains(Dec(qPrintable(length))), qPrintable(text));
    }

    // No entry shows the catalogue's marks around a length, in any unit.
    void conditionsOfUseReadPlainly()
    {
        for (const Structure &structure : Structures().structures) {
            for (qint16 unit = 0; unit < HeadUnitCount; ++unit) {
                const QString text = StructureReaderLines(structure, unit).join(QLatin1Char('\n'));
                QVERIFY2(!text.contains(QLatin1Char('{')) && !text.contains(QLatin1Char('}')),
                         qPrintable(structure.id + ": " + text));
            }
        }
    }

    // Choosing a structure: an empty or default description takes its name, one
    // naming another structure is offered for it, the user's own stays.
    void descriptionChange_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("expected");
        const int keep = int(DescriptionChange::Keep);
        const int replace = int(DescriptionChange::Replace);
        const int ask = int(DescriptionChange::Ask);
        QTest::newRow("empty") << "" << replace;
        QTest::newRow("blanks") << "   " << replace;
        QTest::newRow("new-gage default") << NewGageDesign(1).Description << replace;
        QTest::newRow("another structure's name") << "Parshall flume 1 ft" << ask;
        QTest::newRow("a description naming one") << "1-ft Parshall flume, free flow: Q = 4.00 h^1.522" << ask;
        QTest::newRow("the same family, another crest") << "Rectangular weir, contracted, crest length 3 ft" << ask;
        QTest::newRow("the chosen one's name") << "Rectangular weir, contracted, crest length 2 ft" << keep;
        QTest::newRow("the user's own") << "North canal, turnout 3" << keep;
    }
    void descriptionChange()
    {
        QFETCH(QString, description);
        QFETCH(int, expected);
        GageDesign gage = NewGageDesign(1);
        gage.Description = description;
        const StructureRating weir = rating(QStringLiteral("rectangular-contracted"), Ft, Cfs, 2.0);
        QCOMPARE(int(StructureDescriptionChange(gage, weir.name())), expected);
    }

    // A weir rated point by point leaves no K1, K2 and u of the equation the
    // gage had; its layout file reads back with the same rows and source.
    void pointByPointKeepsNoEquation()
    {
        GageDesign gage = NewGageDesign(1);
        gage.K1 = 4;
        gage.K2 = 0.1f;
        gage.U = 1.522f;
        const StructureRating weir = rating(QStringLiteral("rectangular-contracted"), Ft, Cfs, 2.0);
        QVERIFY(ApplyStructure(gage, weir, *ProposeDischargeRange(weir)));
        QCOMPARE(gage.K1, 0.0f);
        QCOMPARE(gage.K2, 0.0f);
        QCOMPARE(gage.U, 0.0f);

        QTemporaryDir folder;
        gage.Filename = folder.filePath(QStringLiteral("weir.gag"));
        QVERIFY(SaveGAGFile(gage));
        GageDesign read;
        QVERIFY(OpenGAGFile(read, gage.Filename));
        QCOMPARE(read.K1, 0.0f);
        QCOMPARE(read.rating.size(), gage.rating.size());
        QCOMPARE(read.rating.last().Q, gage.rating.last().Q);
        QCOMPARE(read.ratingSource.structureId, QStringLiteral("rectangular-contracted"));
        StructureRating again;
        QVERIFY(GageStructureRating(read, again));
        QVERIFY(!again.isPowerLaw());
    }

    // Heads rounded to what a gage shows in the unit asked; discharges with the
    // decimals of their step, in plain notation.
    void readableRanges_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("headUnit");
        QTest::addColumn<QString>("heads");
        QTest::newRow("1-in Parshall, ft") << "parshall-1in" << int(Ft) << Dec("0.05 ft to 0.69 ft");
        QTest::newRow("1-in Parshall, m") << "parshall-1in" << int(M) << Dec("0.015 m to 0.21 m");
        QTest::newRow("1-in Parshall, cm") << "parshall-1in" << int(Cm) << Dec("1.5 cm to 21 cm");
        QTest::newRow("1-in Parshall, in") << "parshall-1in" << 1 << Dec("0.6") + " in. to " + Dec("8.3") + " in.";
        QTest::newRow("50-ft Parshall, ft") << "parshall-50ft" << int(Ft) << Dec("0.3 ft to 6 ft");
        QTest::newRow("90-deg notch, mm") << "vnotch-90" << 3 << "61 mm to 381 mm";
    }
    void readableRanges()
    {
        QFETCH(QString, id);
        QFETCH(int, headUnit);
        QFETCH(QString, heads);
        QCOMPARE(HeadRangeText(rating(id, qint16(headUnit), M3s)), heads);
    }

    void readableDischargeRange()
    {
        QCOMPARE(DischargeRangeText({0.00018f, 0.00534f, 0.00002f}, M3s),
                 Dec("0.00018 to 0.00534") + QStringLiteral(" m\u00b3/s in steps of ") + Dec("0.00002") + QStringLiteral(" m\u00b3/s"));
        QCOMPARE(DischargeRangeText({20, 3000, 20}, Cfs), QStringLiteral("20 to 3000 cfs in steps of 20 cfs"));
        QCOMPARE(DischargeRangeText({0.5f, 10, 0.5f}, Ls), Dec("0.5 to 10 L/s in steps of 0.5 L/s"));
        // The 1-in Parshall in m^3/s: a step that reads exactly.
        const std::optional<DischargeRange> range = ProposeDischargeRange(rating("parshall-1in", M, M3s));
        QVERIFY(range);
        const QString text = DischargeRangeText(*range, M3s);
        QVERIFY2(!text.contains(QLatin1Char('E')) && text.contains(Dec("in steps of 0.0001") + QStringLiteral(" m\u00b3/s")), qPrintable(text));
    }

    // A weir too short for its range: the range says so.
    void crestTooShortForItsRange()
    {
        const StructureRating weir = rating("cipolletti", Ft, Cfs, 0.5);
        QVERIFY(!ProposeDischargeRange(weir));
        QVERIFY2(HeadRangeText(weir).startsWith(QLatin1String("none at this crest length")), qPrintable(HeadRangeText(weir)));
    }

    // K1 and u in cfs and ft as published (C = 4 W, n = 1.522 W^0.026 for 1 to
    // 8 ft, C = 3.6875 W + 2.5 for 10 to 50 ft), and the exact conversion to
    // m^3/s and m against the printed metric table, to within half a unit of its
    // last digit.
    void parshallSizes_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<double>("K1");
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("printedMetric");
        QTest::addColumn<double>("lastDigit");
        QTest::newRow("1 in") << "1in" << 0.338 << 1.55 << 0.0604 << 1e-4;
        QTest::newRow("2 in") << "2in" << 0.676 << 1.55 << 0.1207 << 1e-4;
        QTest::newRow("3 in") << "3in" << 0.992 << 1.55 << 0.1771 << 1e-4;
        QTest::newRow("6 in") << "6in" << 2.06 << 1.58 << 0.3812 << 1e-4;
        QTest::newRow("9 in") << "9in" << 3.07 << 1.53 << 0.5354 << 1e-4;
        QTest::newRow("1 ft") << "1ft" << 4.0 << 1.522 << 0.6909 << 1e-4;
        QTest::newRow("1.5 ft") << "1.5ft" << 6.0 << 1.5381 << 1.056 << 1e-3;
        QTest::newRow("2 ft") << "2ft" << 8.0 << 1.5497 << 1.428 << 1e-3;
        QTest::newRow("3 ft") << "3ft" << 12.0 << 1.5661 << 2.184 << 1e-3;
        QTest::newRow("4 ft") << "4ft" << 16.0 << 1.5779 << 2.953 << 1e-3;
        QTest::newRow("5 ft") << "5ft" << 20.0 << 1.5870 << 3.732 << 1e-3;
        QTest::newRow("6 ft") << "6ft" << 24.0 << 1.5946 << 4.519 << 1e-3;
        QTest::newRow("7 ft") << "7ft" << 28.0 << 1.6010 << 5.312 << 1e-3;
        QTest::newRow("8 ft") << "8ft" << 32.0 << 1.6066 << 6.112 << 1e-3;
        // The two printed metric tables give 7.463 where the conversion gives
        // 7.4618: their own rounding, 1.2 units of the last digit.
        QTest::newRow("10 ft") << "10ft" << 39.375 << 1.6 << 7.463 << 2.6e-3;
        QTest::newRow("12 ft") << "12ft" << 46.75 << 1.6 << 8.859 << 1e-3;
        QTest::newRow("15 ft") << "15ft" << 57.8125 << 1.6 << 10.96 << 1e-2;
        QTest::newRow("20 ft") << "20ft" << 76.25 << 1.6 << 14.45 << 1e-2;
        QTest::newRow("25 ft") << "25ft" << 94.6875 << 1.6 << 17.94 << 1e-2;
        QTest::newRow("30 ft") << "30ft" << 113.125 << 1.6 << 21.44 << 1e-2;
        QTest::newRow("40 ft") << "40ft" << 150.0 << 1.6 << 28.43 << 1e-2;
        QTest::newRow("50 ft") << "50ft" << 186.875 << 1.6 << 35.41 << 1e-2;
    }
    void parshallSizes()
    {
        QFETCH(QString, size);
        QFETCH(double, K1);
        QFETCH(double, u);
        QFETCH(double, printedMetric);
        QFETCH(double, lastDigit);

        for (const QString &family : {QStringLiteral("parshall-"), QStringLiteral("montana-")}) {
            const Structure &structure = entry(family + size);
            QCOMPARE(structure.K1, K1);
            QCOMPARE(structure.u, u);
            QCOMPARE(structure.K2, 0.0);
            QCOMPARE(structure.headUnit, Ft);
            QCOMPARE(structure.flowUnit, Cfs);

            const StructureRating metric = rating(family + size, M, M3s);
            QVERIFY2(std::fabs(metric.K1() - printedMetric) <= 0.51 * lastDigit,
                     qPrintable(QString::number(metric.K1(), 'g', 8)));
            QCOMPARE(metric.u(), u);
            // The same in L/s: a thousand times the m^3/s figure.
            QVERIFY(closeTo(rating(family + size, M, Ls).K1(), 1000 * metric.K1(), 1e-12));
        }
    }

    // 90 degrees: Q = 4.2783 Ce tan(45 deg) (h + kh)^2.5 with Ce = 0.578 and
    // kh = 0.0029 ft, each to its last printed digit.
    void vnotchNinetyDegrees()
    {
        const Structure &notch = entry("vnotch-90");
        QCOMPARE(notch.u, 2.5);
        QVERIFY(std::fabs(notch.K1 / 4.2783 - 0.578) <= 0.0005);
        QVERIFY(std::fabs(notch.K2 - 0.0029) <= 0.00005);
        // kh is a length: 0.0029 ft is 0.0884 cm.
        QVERIFY(closeTo(rating("vnotch-90", Cm, Ls).K2(), notch.K2 * 30.48, 1e-12));
    }

    // Coefficients that carry the crest length, in ft and in metres.
    void crestLengthCoefficients_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("perFoot");
        QTest::addColumn<double>("printedPerMetre");
        QTest::addColumn<double>("lastDigit");
        QTest::newRow("Cipolletti, 3.367 L") << "cipolletti" << 3.367 << 1.859 << 1e-3;
        QTest::newRow("suppressed, 3.33 L") << "rectangular-suppressed" << 3.33 << 1.84 << 1e-2;
    }
    void crestLengthCoefficients()
    {
        QFETCH(QString, id);
        QFETCH(double, perFoot);
        QFETCH(double, printedPerMetre);
        QFETCH(double, lastDigit);
        QVERIFY(entry(id).needsCrestLength);
        QVERIFY(closeTo(rating(id, Ft, Cfs, 2.0).K1(), 2 * perFoot, 1e-12));
        QCOMPARE(rating(id, Ft, Cfs, 2.0).u(), 1.5);
        QVERIFY(std::fabs(rating(id, M, M3s, 1.0).K1() - printedPerMetre) <= 0.51 * lastDigit);
    }

    void crestLengthIsRequired_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<double>>("crestLength");
        QTest::newRow("none") << "cipolletti" << std::optional<double>();
        QTest::newRow("zero") << "rectangular-suppressed" << std::optional<double>(0.0);
        QTest::newRow("negative") << "rectangular-contracted" << std::optional<double>(-1.0);
        QTest::newRow("not a number") << "cipolletti" << std::optional<double>(std::nan(""));
    }
    void crestLengthIsRequired()
    {
        QFETCH(QString, id);
        QFETCH(std::optional<double>, crestLength);
        StructureRating made;
        const Status status = StructureRating::make(entry(id), Ft, Cfs, crestLength, made);
        QVERIFY(!status);
        QVERIFY(status.message.contains(QLatin1String("crest length")));
    }

    // Discharges at given heads against published statements and tables, and
    // the fixed-coefficient V-notches' own equations in other units.
    void dischargesAtHeads_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("headUnit");
        QTest::addColumn<int>("flowUnit");
        QTest::addColumn<double>("head");
        QTest::addColumn<double>("discharge");
        QTest::addColumn<double>("relative");
        QTest::newRow("1-ft Parshall, Ha 1 ft: 4.00 cfs") << "parshall-1ft" << 0 << 3 << 1.0 << 4.00 << 1e-9;
        QTest::newRow("1-in Parshall, 0.2 ft: 0.028 cfs") << "parshall-1in" << 0 << 3 << 0.2 << 0.028 << 0.02;
        QTest::newRow("50-ft Parshall, 5.7 ft: 3027 cfs") << "parshall-50ft" << 0 << 3 << 5.7 << 3027.0 << 2e-4;
        // The largest flows of the small flumes' printed table, at their top heads.
        QTest::newRow("1-in Parshall, 0.21 m: 5.4 L/s") << "parshall-1in" << 2 << 1 << 0.21 << 5.4 << 0.01;
        QTest::newRow("2-in Parshall, 0.24 m: 13.2 L/s") << "parshall-2in" << 2 << 1 << 0.24 << 13.2 << 0.004;
        QTest::newRow("60-deg fixed, 0.5 ft: 1.443 H^2.5 cfs") << "vnotch-60-fixed" << 0 << 3 << 0.5 << 1.443 * std::pow(0.5, 2.5) << 1e-9;
        QTest::newRow("60-deg fixed, 647.5 H^2.5 gpm") << "vnotch-60-fixed" << 0 << 4 << 0.5 << 647.5 * std::pow(0.5, 2.5) << 5e-4;
        QTest::newRow("60-deg fixed, 0.9326 H^2.5 mgd") << "vnotch-60-fixed" << 0 << 10 << 0.5 << 0.9326 * std::pow(0.5, 2.5) << 5e-4;
        QTest::newRow("60-deg fixed, 796.7 H^2.5 L/s, H in m") << "vnotch-60-fixed" << 2 << 1 << 0.2 << 796.7 * std::pow(0.2, 2.5) << 5e-4;
        QTest::newRow("45-deg fixed, 464.5 H^2.5 gpm") << "vnotch-45-fixed" << 0 << 4 << 0.5 << 464.5 * std::pow(0.5, 2.5) << 5e-4;
        QTest::newRow("45-deg fixed, 0.6689 H^2.5 mgd") << "vnotch-45-fixed" << 0 << 10 << 0.5 << 0.6689 * std::pow(0.5, 2.5) << 5e-4;
        QTest::newRow("45-deg fixed, 571.4 H^2.5 L/s, H in m") << "vnotch-45-fixed" << 2 << 1 << 0.2 << 571.4 * std::pow(0.2, 2.5) << 5e-4;
        QTest::newRow("90-deg, 1 ft: 2.4724 (1.0029)^2.5 cfs") << "vnotch-90" << 0 << 3 << 1.0 << 2.4724 * std::pow(1.0029, 2.5) << 1e-9;
    }
    void dischargesAtHeads()
    {
        QFETCH(QString, id);
        QFETCH(int, headUnit);
        QFETCH(int, flowUnit);
        QFETCH(double, head);
        QFETCH(double, discharge);
        QFETCH(double, relative);
        const StructureRating r = rating(id, qint16(headUnit), qint16(flowUnit));
        QVERIFY2(closeTo(r.dischargeAt(head), discharge, relative),
                 qPrintable(QString::number(r.dischargeAt(head), 'g', 9)));
        QVERIFY(closeTo(r.headAt(r.dischargeAt(head)), head, 1e-12));
    }

    // One structure made in ft and cfs and in cm and L/s: every discharge gets
    // the same head in metres, to single precision.
    void sameGageInEveryUnit_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("crestFeet");
        QTest::addColumn<double>("qminCfs");
        QTest::newRow("9-in Parshall") << "parshall-9in" << 0.0 << 0.1;
        QTest::newRow("90-deg V-notch") << "vnotch-90" << 0.0 << 0.05;
        QTest::newRow("Cutthroat 6 x 54 in") << "cutthroat-6x54in" << 0.0 << 0.2;
        QTest::newRow("Cipolletti, 2 ft") << "cipolletti" << 2.0 << 0.2;
        QTest::newRow("contracted weir, 3 ft") << "rectangular-contracted" << 3.0 << 0.2;
    }
    void sameGageInEveryUnit()
    {
        QFETCH(QString, id);
        QFETCH(double, crestFeet);
        QFETCH(double, qminCfs);
        const auto crest = [crestFeet](double feetPerUnit) {
            return crestFeet > 0 ? std::optional<double>(crestFeet / feetPerUnit) : std::nullopt;
        };
        constexpr double LitresPerCubicFoot = 28.316846592;

        GageDesign feet = NewGageDesign(1);
        QVERIFY(ApplyStructure(feet, rating(id, Ft, Cfs, crest(1)), {float(qminCfs), float(4 * qminCfs), float(qminCfs)}));
        GageDesign centimetres = NewGageDesign(1);
        const float q = float(qminCfs * LitresPerCubicFoot);
        QVERIFY(ApplyStructure(centimetres, rating(id, Cm, Ls, crest(1 / 30.48)), {q, 4 * q, q}));
        QCOMPARE(centimetres.Hunits, QStringLiteral("cm"));
        QCOMPARE(centimetres.Qunits, QStringLiteral("L/s"));

        QCOMPARE(feet.rating.size(), 4);
        QCOMPARE(centimetres.rating.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(closeTo(centimetres.rating[i].h, feet.rating[i].h, 1e-6),
                     qPrintable(QStringLiteral("row %1: %2 m against %3 m").arg(i).arg(centimetres.rating[i].h, 0, 'g', 9)
                                    .arg(feet.rating[i].h, 0, 'g', 9)));
        }
    }

    // The contracted weir is solved point by point; each head gives its row's
    // discharge back, in its own units and in others.
    void contractedWeirHeads_data()
    {
        QTest::addColumn<int>("headUnit");
        QTest::addColumn<int>("flowUnit");
        QTest::addColumn<double>("crestLength");
        QTest::newRow("ft, cfs") << 0 << 3 << 2.0;
        QTest::newRow("cm, L/s") << 4 << 1 << 60.96;
        QTest::newRow("mm, gpm") << 3 << 4 << 1000.0;
    }
    void contractedWeirHeads()
    {
        QFETCH(int, headUnit);
        QFETCH(int, flowUnit);
        QFETCH(double, crestLength);
        const StructureRating weir = rating("rectangular-contracted", qint16(headUnit), qint16(flowUnit), crestLength);
        const std::optional<DischargeRange> range = ProposeDischargeRange(weir);
        QVERIFY(range);
        GageDesign gage = NewGageDesign(1);
        QVERIFY(ApplyStructure(gage, weir, *range));
        QCOMPARE(gage.rating.size(), qRound((range->Qmax - range->Qmin) / range->Qinc) + 1);
        float previous = 0;
        for (const RatingRow &row : gage.rating) {
            const double back = weir.dischargeAt(double(row.h) * gage.LF);
            QVERIFY2(closeTo(back, row.Q, 1e-5), qPrintable(QString::number(row.Q)));
            QVERIFY(row.h > previous);
            previous = row.h;
        }
        QCOMPARE(gage.Description, weir.name());
        // Q = 3.33 h^1.5 (L - 0.2 h): at h = L/4 = 0.5 ft, 3.33 x 0.5^1.5 x 1.9 cfs.
        if (headUnit == Ft)
            QVERIFY(closeTo(weir.dischargeAt(0.5), 3.33 * std::pow(0.5, 1.5) * 1.9, 1e-12));
    }

    // Past the discharge at which the contracted weir's formula stops rising
    // there is no head: the gage is refused and stays as it was.
    void contractedWeirBeyondItsPeak()
    {
        const StructureRating weir = rating("rectangular-contracted", Ft, Cfs, 1.0);
        const double peak = weir.dischargeAt(3.0);  // h = 3 L
        QVERIFY(closeTo(weir.capacity(), weir.dischargeAt(*weir.hMax()), 1e-12));
        QVERIFY(std::isnan(weir.headAt(peak * 1.01)));
        GageDesign gage = NewGageDesign(1);
        const GageDesign before = gage;
        CurrentHeadUnit = M;
        QVERIFY(!ApplyStructure(gage, weir, {1, float(peak * 1.5), 1}));
        QCOMPARE(gage.rating, before.rating);
        QCOMPARE(gage.Description, before.Description);
        QCOMPARE(CurrentHeadUnit, M);
    }

    // Round numbers over the published head range, about 100 to 300 ticks,
    // fewer where the top ticks would otherwise stand closer than 1.5 mm.
    void proposedRange_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("headUnit");
        QTest::addColumn<int>("flowUnit");
        QTest::addColumn<double>("crestLength");
        QTest::newRow("1-in Parshall, ft, cfs") << "parshall-1in" << 0 << 3 << 0.0;
        QTest::newRow("9-in Parshall, cm, L/s") << "parshall-9in" << 4 << 1 << 0.0;
        QTest::newRow("90-deg V-notch, ft, gpm") << "vnotch-90" << 0 << 4 << 0.0;
        QTest::newRow("Cutthroat 72 x 108 in, m, m^3/s") << "cutthroat-72x108in" << 2 << 0 << 0.0;
        QTest::newRow("contracted weir 4 ft, in, mgd") << "rectangular-contracted" << 1 << 10 << 48.0;
    }
    void proposedRange()
    {
        QFETCH(QString, id);
        QFETCH(int, headUnit);
        QFETCH(int, flowUnit);
        QFETCH(double, crestLength);
        const StructureRating r = rating(id, qint16(headUnit), qint16(flowUnit),
                                         crestLength > 0 ? std::optional<double>(crestLength) : std::nullopt);
        const std::optional<DischargeRange> range = ProposeDischargeRange(r);
        QVERIFY(range);
        const double ticks = double(range->Qmax - range->Qmin) / range->Qinc + 1;
        QVERIFY2(ticks <= 301, qPrintable(QString::number(ticks)));
        QVERIFY(roundStep(range->Qinc));
        QVERIFY(topSpacingMm(r, range->Qmax, range->Qinc) >= ProposedTopTickSpacingMm);
        // The finest such step: fewer than 100 ticks only where the next finer
        // round step would set the top ticks too close.
        if (ticks < 100) {
            const double mantissa = std::round(range->Qinc / std::pow(10, std::floor(std::log10(range->Qinc))));
            const double finer = range->Qinc * (mantissa == 2 ? 0.5 : mantissa == 5 ? 0.4 : 0.5);
            QVERIFY2(topSpacingMm(r, range->Qmax, finer) < ProposedTopTickSpacingMm,
                     qPrintable(QStringLiteral("%1 ticks at %2").arg(ticks).arg(range->Qinc)));
        }
        QVERIFY(range->Qmin >= r.dischargeAt(*r.hMin()) * (1 - 1e-6));
        QVERIFY(range->Qmax <= r.dischargeAt(*r.hMax()) * (1 + 1e-6));
        QVERIFY(StructureWarnings(r, range->Qmin, range->Qmax).isEmpty());
    }

    // The 90° V-notch in cm and L/s: 1.5 to 123 L/s at 0.5 L/s set its top
    // ticks 0.6 mm apart; the step of 2 L/s sets them 2.5 mm apart.
    void vnotchTopTicksApart()
    {
        const StructureRating notch = rating("vnotch-90", Cm, Ls);
        const std::optional<DischargeRange> range = ProposeDischargeRange(notch);
        QVERIFY(range);
        QCOMPARE(range->Qinc, 2.0f);
        QCOMPARE(range->Qmin, 2.0f);
        QCOMPARE(range->Qmax, 122.0f);
        QVERIFY(topSpacingMm(notch, 123, 0.5) < 1);
        // Without heads the step is judged by the count of ticks alone.
        const std::optional<DischargeRange> blind = ProposeDischargeRange(notch.dischargeAt(*notch.hMin()),
                                                                          notch.dischargeAt(*notch.hMax()));
        QVERIFY(blind);
        QCOMPARE(blind->Qinc, 0.5f);
    }

    // A range too narrow for a coarser step keeps the finest that still
    // makes a table of two ticks or more.
    void coarserStepKeepsTwoTicks()
    {
        const auto steep = [](double q) { return 1e-5 * q; };  // 0.01 mm of head per unit
        const std::optional<DischargeRange> range = ProposeDischargeRange(10, 13, steep);
        QVERIFY(range);
        QVERIFY(range->Qmax > range->Qmin);
        QCOMPARE(range->Qinc, 2.0f);  // 5 would leave one tick, at 10
        QCOMPARE(range->Qmin, 10.0f);
        QCOMPARE(range->Qmax, 12.0f);
    }

    void noProposalForAnEmptyRange()
    {
        QVERIFY(!ProposeDischargeRange(1, 1));
        QVERIFY(!ProposeDischargeRange(2, 1));
    }

    void warnings_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<float>("qmin");
        QTest::addColumn<float>("qmax");
        QTest::addColumn<QStringList>("expected");
        // 90 degrees: 0.2 to 1.25 ft is 0.0453 to 4.38 cfs.
        QTest::newRow("inside the range") << "vnotch-90" << 0.05f << 4.3f << QStringList();
        QTest::newRow("above the range") << "vnotch-90" << 0.05f << 5.0f << QStringList{"Discharges above"};
        QTest::newRow("below the range") << "vnotch-90" << 0.01f << 4.0f << QStringList{"Discharges below"};
        QTest::newRow("extrapolated") << "vnotch-120" << 0.1f << 5.0f << QStringList{"extrapolated"};
        QTest::newRow("1-ft Parshall within its range") << "parshall-1ft" << 0.2f << 10.0f << QStringList();
        QTest::newRow("1-ft Parshall above its range") << "parshall-1ft" << 0.2f << 20.0f << QStringList{"Discharges above"};
    }
    void warnings()
    {
        QFETCH(QString, id);
        QFETCH(float, qmin);
        QFETCH(float, qmax);
        QFETCH(QStringList, expected);
        const QStringList found = StructureWarnings(rating(id, Ft, Cfs), qmin, qmax);
        QCOMPARE(found.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(found[i].contains(expected[i]), qPrintable(found[i]));
    }

    // A broken data file is refused with a message that names the entry.
    void malformedCatalogue_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        const QByteArray figure = R"({"value": 1, "tag": "quoted", "source": "S1"})";
        const auto structure = [&figure](const QByteArray &fields) {
            return R"({"sources": {"S1": "a book"}, "structures": [{"id": "x", "family": "F", "size": "1",
                   "form": "power", "head_units": "ft", "flow_units": "cfs", "K2": )" + figure
                   + R"(, "source": "S1", "tag": "quoted", )" + fields + "}]}";
        };
        QTest::newRow("not JSON") << QByteArray("{") << "not valid JSON";
        QTest::newRow("no entries") << QByteArray(R"({"structures": []})") << "no entry";
        QTest::newRow("figure without a tag")
            << structure(R"("K1": {"value": 1, "source": "S1"}, "u": )" + figure) << "x: \"K1\"";
        QTest::newRow("unknown tag")
            << structure(R"("K1": {"value": 1, "tag": "guessed", "source": "S1"}, "u": )" + figure) << "x: \"K1\"";
        QTest::newRow("zero exponent")
            << structure(R"("K1": )" + figure + R"(, "u": {"value": 0, "tag": "quoted", "source": "S1"})") << "x: \"K1\" must be positive";
        QTest::newRow("range upside down")
            << structure(R"("K1": )" + figure + R"(, "u": )" + figure
                         + R"(, "h_min": {"value": 2, "tag": "quoted", "source": "S1"}, "h_max": )" + figure)
            << "x: \"h_min\"";
    }
    void malformedCatalogue()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        StructureCatalogue catalogue;
        catalogue.structures.append(Structure{});
        const Status status = ReadStructureCatalogue(json, catalogue);
        QVERIFY(!status);
        QVERIFY2(status.message.contains(message), qPrintable(status.message));
        QCOMPARE(catalogue.structures.size(), 1);  // untouched
    }
};

QTEST_GUILESS_MAIN(TestStructures)
#include "tst_structures.moc"
