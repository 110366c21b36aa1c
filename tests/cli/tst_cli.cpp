#include "testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>

#include <cmath>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the command-line program under the test's own locale.
    Run cli(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QLocale().name() + QStringLiteral(".UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(RHEOMARK_CLI), arguments);
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QJsonObject showJson(const QString &file)
    {
        const Run run = cli({"show", file, "--json"});
        if (run.exitCode != 0)
            qWarning("show failed: %s", qPrintable(run.err));
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        return WriteTestFile(path(name), bytes);
    }

    // A report without its "Printed:" line, which changes from run to run.
    static QByteArray withoutPrinted(const QByteArray &report)
    {
        const qsizetype start = report.indexOf("\r\nPrinted: ");
        if (start < 0)
            return report;
        return report.left(start) + report.mid(report.indexOf("\r\n", start + 2));
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
    }

    void computeMakesANewGage()
    {
        const QString out = path("new.gag");
        const Run run = cli({"compute", "-o", out});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject gage = showJson(out);
        QCOMPARE(gage.value("rows").toArray().size(), 91);
        QCOMPARE(gage.value("rows").toArray().last().toArray().at(1).toDouble(), 10.0);
        QCOMPARE(gage.value("Qinc").toDouble(), 0.1);  // shortest form of the single 0.1
        QCOMPARE(gage.value("Decimals").toInt(), 1);
        QCOMPARE(gage.value("Hunits").toString(), QStringLiteral("ft"));
        QCOMPARE(gage.value("Qunits").toString(), QStringLiteral("cfs"));
        QCOMPARE(gage.value("Description").toString(), QStringLiteral("default gage description"));
        QCOMPARE(gage.value("LabeledTickInterval").toInt(), 10);
        QCOMPARE(gage.value("Z").toDouble(), 1.5);
    }

    void computeTakesTheEquationAndUnits()
    {
        const QString out = path("weir.gag");
        const Run run = cli({"compute", "-o", out, "--k1", "0.0138", "--u=2.5", "--qmin", "0.5",
                             "--qmax", "9.9", "--qinc", "0.5", "--head-units", "centimeters",
                             "--flow-units", "l/s", "--description", "V-notch 90"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject gage = showJson(out);
        QCOMPARE(gage.value("Hunits").toString(), QStringLiteral("cm"));
        QCOMPARE(gage.value("Qunits").toString(), QStringLiteral("L/s"));
        QCOMPARE(gage.value("LF").toDouble(), 100.0);
        QCOMPARE(gage.value("Qmax").toDouble(), 9.9);
        QCOMPARE(gage.value("rows").toArray().last().toArray().at(1).toDouble(), 9.5);
        QCOMPARE(gage.value("Decimals").toInt(), 1);
        QCOMPARE(gage.value("Description").toString(), QStringLiteral("V-notch 90"));
    }

    void commaNumbersInACommaLocale()
    {
        if (!CommaLocale())
            QSKIP("only where the comma is the decimal separator");
        const QString out = path("comma.gag");
        QCOMPARE(cli({"compute", "-o", out, "--qinc", "0,5"}).exitCode, 0);
        QCOMPARE(showJson(out).value("Qinc").toDouble(), 0.5);
    }

    void refusedComputationWritesNothing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("Please specify valid discharge range and increments");
        QTest::newRow("range shorter than a step") << QStringList{"--qmin", "2", "--qmax", "2.05"} << range;
        QTest::newRow("negative step") << QStringList{"--qinc", "-0.1"} << range;
        QTest::newRow("K1 of zero") << QStringList{"--k1", "0"} << range;
        QTest::newRow("too many rows") << QStringList{"--qmax", "100000", "--qinc", "1"} << QStringLiteral("would need more than 32");
    }
    void refusedComputationWritesNothing()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        const QString out = writeFile("kept.gag", "an older file\r\n");
        const Run run = cli(QStringList{"compute", "-o", out} + options);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("an older file\r\n"));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"draw"};
        QTest::newRow("compute without -o") << QStringList{"compute"};
        QTest::newRow("unknown option") << QStringList{"compute", "-o", "x.gag", "--k3", "1"};
        QTest::newRow("option without its value") << QStringList{"compute", "-o", "x.gag", "--k1"};
        QTest::newRow("not a number") << QStringList{"compute", "-o", "x.gag", "--k1", "four"};
        QTest::newRow("unknown head unit") << QStringList{"compute", "-o", "x.gag", "--head-units", "furlong"};
        QTest::newRow("unknown discharge unit") << QStringList{"compute", "-o", "x.gag", "--flow-units", "gal/day"};
        QTest::newRow("import without a table") << QStringList{"import", "-o", "x.gag"};
        QTest::newRow("show two files") << QStringList{"show", "a.gag", "b.gag"};
        QTest::newRow("report without a gage") << QStringList{"report", "-o", "x.gag"};
        QTest::newRow("report --append without -o") << QStringList{"report", "a.gag", "--append"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("--help")));
        QVERIFY(!QFile::exists(QStringLiteral("x.gag")));
    }

    void helpAndVersion()
    {
        const Run help = cli({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QStringLiteral("rheomark-cli compute -o OUT.gag")));
        const Run version = cli({"--version"});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith(QStringLiteral("Rheomark - Version 1.0")));
    }

    void importReadsATable()
    {
        const QString out = path("imported.gag");
        const Run run = cli({"import", RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt", "-o", out});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject gage = showJson(out);
        QCOMPARE(gage.value("Hunits").toString(), QStringLiteral("cm"));
        QCOMPARE(gage.value("rows").toArray().size(), 8);
        QVERIFY(gage.value("hQDataFile").toString().endsWith(QStringLiteral("vnotch-cm-ls.txt")));
    }

    void importPrintsTheUnitsMessages_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("A") << QByteArray("ft\r\n0.1 2\r\n")
                           << QStringLiteral("  No data were loaded.\n\nRecognized head units are m, cm, mm, ft, in.  Head units should");
        QTest::newRow("B") << QByteArray("yards cfs\r\n0.1 2\r\n")
                           << QStringLiteral("  No data were loaded.\n\nRecognized head units are m, cm, mm, ft, in.  The first line");
    }
    void importPrintsTheUnitsMessages()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString table = writeFile("bad.txt", content);
        const QString out = path("not-written.gag");
        const Run run = cli({"import", table, "-o", out});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(table + QStringLiteral(":1: Head and discharge units")), qPrintable(run.err));
        QVERIFY(run.err.contains(message));
        QVERIFY(!QFile::exists(out));
    }

    void badInputNamesTheFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString bad = writeFile("furlong.gag", "Head units\tfurlong\r\n");
        QTest::newRow("unrecognised head unit") << QStringList{"show", bad}
                                                << bad + QStringLiteral(":1: Head units are not recognized.  No data were loaded.");
        const QString absent = path("absent.gag");
        QTest::newRow("missing layout file") << QStringList{"show", absent} << absent + QStringLiteral(": ");
        QTest::newRow("missing table") << QStringList{"import", absent, "-o", path("x.gag")} << absent + QStringLiteral(": ");
        QTest::newRow("missing gage to report") << QStringList{"report", absent} << absent + QStringLiteral(": ");
        const QString garbled = writeFile("garbled.txt", "ft cfs\r\n0.1 2\r\n0.2 abc\r\n");
        QTest::newRow("table with text for a number")
            << QStringList{"import", garbled, "-o", path("x.gag")}
            << garbled + QStringLiteral(":3: The value \"abc\" on line 3 is not a number.  No data were loaded.");
    }
    void badInputNamesTheFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }

    void showPrintsTheTableReadably()
    {
        const QString out = path("readable.gag");
        QCOMPARE(cli({"compute", "-o", out, "--qmax", "2"}).exitCode, 0);
        const Run run = cli({"show", out});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("Rating table rows       11")));
        QVERIFY(run.out.contains(Dec("2.00")));
        QVERIFY(run.out.contains(Dec("1.587")));  // 2^(2/3) ft
    }

    void reportToStandardOutput()
    {
        const QString gage = path("reported.gag");
        QCOMPARE(cli({"compute", "-o", gage, "--qmax", "2"}).exitCode, 0);
        const Run run = cli({"report", gage});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        QVERIFY(run.out.startsWith(QStringLiteral("Rheomark - Version 1.0 \r\nPrinted: ")));
        QVERIFY(run.out.contains(QStringLiteral("\r\n\r\nWALL GAGE DATA REPORT\r\ndefault gage description\r\n")));
        // The units come from the layout file: ft and cfs, and the slope column for Z 1.5.
        QVERIFY(run.out.contains(QStringLiteral("   cu. ft/s (cfs)           feet                feet        \r\n")));
        QVERIFY(run.out.contains(Dec("    (1.5:1 slope)   \r\n")));
        QVERIFY(run.out.endsWith(Dec("             2.00               1.587               2.862   \r\n\r\n")));
        QCOMPARE(run.out.count(QStringLiteral("\r\n")), 5 + 6 + 11 + 1);
    }

    // What the report writes to a file: the stdout text, apart from the time it was made.
    void reportToAFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("new file") << false << false << QByteArray();
        QTest::newRow("overwrite") << true << false << QByteArray();
        QTest::newRow("append") << true << true << QByteArray("older report\r\n\r\n\r\n\r\n");
        QTest::newRow("append to a missing file") << false << true << QByteArray();
    }
    void reportToAFile()
    {
        QFETCH(bool, exists);
        QFETCH(bool, append);
        QFETCH(QByteArray, before);
        const QString gage = path("to-file.gag");
        QCOMPARE(cli({"compute", "-o", gage, "--qmax", "1.5", "--description", "Kanal \u00DC"}).exitCode, 0);
        const QString out = path("report.txt");
        QFile::remove(out);
        if (exists)
            writeFile("report.txt", "older report\r\n");

        QStringList arguments{"report", gage, "-o", out};
        if (append)
            arguments << "--append";
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QCOMPARE(run.out, out + QStringLiteral(": report of 6 rating table rows\n"));

        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(written.startsWith(before + "Rheomark - Version 1.0 \r\n"));
        QCOMPARE(withoutPrinted(written.mid(before.size())), withoutPrinted(cli({"report", gage}).out.toUtf8()));
    }

    void reportRefusesAnEmptyTable_data()
    {
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<bool>("exists");
        QTest::newRow("standard output") << QStringList{} << false;
        QTest::newRow("new file") << QStringList{"-o", path("none.txt")} << false;
        QTest::newRow("overwrite") << QStringList{"-o", path("none.txt")} << true;
        QTest::newRow("append") << QStringList{"-o", path("none.txt"), "--append"} << true;
    }
    void reportRefusesAnEmptyTable()
    {
        QFETCH(QStringList, output);
        QFETCH(bool, exists);
        const QString gage = writeFile("empty.gag", "Rheomark - Version 1.0 \r\n"
                                                    "      Discharge units\tL/s\r\n"
                                                    "           Head units\tcm\r\n"
                                                    "RATING TABLE DATA\r\n"
                                                    "N values = \t0\r\n"
                                                    "h1\tQ\r\n");
        const QString out = path("none.txt");
        QFile::remove(out);
        if (exists)
            writeFile("none.txt", "keep me\r\n");

        const Run run = cli(QStringList{"report", gage} + output);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(gage + QStringLiteral(": This gage has no rating table yet.")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QFile::exists(out), exists);
        if (exists) {
            QFile file(out);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("keep me\r\n"));
        }
    }

    // The catalogue as JSON: one object per structure, every family there.
    void structuresAsJson()
    {
        const Run run = cli({"structures", "--json"});
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(document.isArray());
        QSet<QString> families;
        QHash<QString, QJsonObject> byId;
        for (const QJsonValue &value : document.array()) {
            const QJsonObject entry = value.toObject();
            for (const char *key : {"id", "family", "size", "K1", "K2", "u", "head_units", "flow_units",
                                    "h_min", "h_max", "needs", "source", "tag", "note"})
                QVERIFY2(entry.contains(QLatin1String(key)), key);
            families.insert(entry.value("family").toString());
            byId.insert(entry.value("id").toString(), entry);
        }
        QCOMPARE(families, (QSet<QString>{"Parshall flume", "Montana flume", "Cutthroat flume",
                                          "V-notch weir", "Cipolletti weir", "Rectangular weir, suppressed",
                                          "Rectangular weir, contracted"}));
        const QJsonObject cipolletti = byId.value("cipolletti");
        QCOMPARE(cipolletti.value("K1").toDouble(), 3.367);
        QCOMPARE(cipolletti.value("needs").toArray(), QJsonArray{"crest_length"});
        QVERIFY(cipolletti.value("h_max").isNull());
        QVERIFY(cipolletti.value("source").toString().contains("Water Measurement Manual"));
        const QJsonObject notch = byId.value("vnotch-90");
        QCOMPARE(notch.value("h_max").toDouble(), 1.25);
        QCOMPARE(notch.value("head_units").toString(), QStringLiteral("ft"));
        QCOMPARE(notch.value("flow_units").toString(), QStringLiteral("cfs"));
        QCOMPARE(notch.value("needs").toArray(), QJsonArray());
        QVERIFY(byId.value("vnotch-22.5").value("note").toString().contains("extrapolated"));
        QCOMPARE(byId.value("parshall-1in").value("tag").toString(), QStringLiteral("quoted"));

        const Run text = cli({"structures"});
        QCOMPARE(text.exitCode, 0);
        QVERIFY(text.out.contains("parshall-9in"));
        QCOMPARE(cli({"structures", "extra"}).exitCode, 2);
    }

    // A gage made from a catalogue entry, in the units asked, over the
    // proposed range unless one is given.
    void computeFromAStructure_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("hunits");
        QTest::addColumn<QString>("qunits");
        QTest::addColumn<double>("K1");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("rows");  // 0: about 100 to 300
        QTest::addColumn<QString>("warning");
        QTest::newRow("9-in Parshall, its own units")
            << QStringList{"--structure", "parshall-9in"} << "ft" << "cfs" << 3.07 << "Parshall flume 9 in" << 0 << "";
        QTest::newRow("90-deg V-notch in cm and L/s")
            << QStringList{"--structure", "vnotch-90", "--head-units", "cm", "--flow-units", "L/s"}
            << "cm" << "L/s" << 2.4724 * 28.316846592 / std::pow(30.48, 2.5) << "V-notch weir 90° (Kindsvater-Shen)" << 0 << "";
        QTest::newRow("Cipolletti, range given")
            << QStringList{"--structure", "cipolletti", "--crest-length", "2", "--qmin", "0.5", "--qmax", "10", "--qinc", "0.5", "--description", "Ditch 4"}
            << "ft" << "cfs" << 6.734 << "Ditch 4" << 20 << "No valid head range";
        QTest::newRow("contracted weir, solved")
            << QStringList{"--structure", "rectangular-contracted", "--crest-length", "3"}
            << "ft" << "cfs" << 1.0 << "Rectangular weir, contracted, crest length 3 ft" << 0 << "";
        QTest::newRow("extrapolated V-notch")
            << QStringList{"--structure", "vnotch-120"} << "ft" << "cfs" << 4.3729 << "V-notch weir 120° (Kindsvater-Shen)" << 0 << "extrapolated";
    }
    void computeFromAStructure()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, hunits);
        QFETCH(QString, qunits);
        QFETCH(double, K1);
        QFETCH(QString, description);
        QFETCH(int, rows);
        QFETCH(QString, warning);
        const QString out = path("structure.gag");
        QFile::remove(out);
        const Run run = cli(QStringList{"compute", "-o", out} + arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err.contains(QStringLiteral("warning")), !warning.isEmpty());
        QVERIFY2(run.err.contains(warning), qPrintable(run.err));
        const QJsonObject gage = showJson(out);
        QCOMPARE(gage.value("Hunits").toString(), hunits);
        QCOMPARE(gage.value("Qunits").toString(), qunits);
        QCOMPARE(gage.value("Description").toString(), description);
        // The layout file keeps seven significant digits of K1; its rows are exact.
        if (!arguments.contains(QStringLiteral("rectangular-contracted")))
            QVERIFY(std::fabs(gage.value("K1").toDouble() / K1 - 1) < 1e-6);
        const qsizetype count = gage.value("rows").toArray().size();
        if (rows)
            QCOMPARE(count, qsizetype(rows));
        else
            QVERIFY2(count >= 100 && count <= 301, qPrintable(QString::number(count)));
    }

    // Refused: nothing is written, the message says why.
    void structureRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown id") << QStringList{"--structure", "parshall-7in"} << 1 << "no structure 'parshall-7in'";
        QTest::newRow("no crest length") << QStringList{"--structure", "cipolletti", "--qmax", "5"} << 1 << "crest length";
        QTest::newRow("crest length 0") << QStringList{"--structure", "rectangular-suppressed", "--crest-length", "0", "--qmax", "5"} << 1 << "crest length greater than 0";
        QTest::newRow("negative crest length") << QStringList{"--structure", "cipolletti", "--crest-length", "-2", "--qmax", "5"} << 1 << "crest length greater than 0";
        QTest::newRow("crest length of a flume") << QStringList{"--structure", "parshall-1ft", "--crest-length", "2"} << 1 << "no crest length";
        QTest::newRow("beyond the valid range") << QStringList{"--structure", "vnotch-90", "--qmin", "1", "--qmax", "100", "--qinc", "1"} << 1 << "cannot pass";
        QTest::newRow("beyond the weir's peak") << QStringList{"--structure", "rectangular-contracted", "--crest-length", "1", "--qmax", "50"} << 1 << "cannot pass";
        QTest::newRow("no published range, none given") << QStringList{"--structure", "parshall-1ft"} << 1 << "--qmax";
        QTest::newRow("coefficients with a structure") << QStringList{"--structure", "parshall-1ft", "--k1", "4"} << 2 << "--k1 does not go with --structure";
        QTest::newRow("crest length alone") << QStringList{"--crest-length", "2"} << 2 << "goes with --structure";
        QTest::newRow("crest length not a number") << QStringList{"--structure", "cipolletti", "--crest-length", "two"} << 2 << "not a number";
    }
    void structureRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString out = path("refused.gag");
        QFile::remove(out);
        const Run run = cli(QStringList{"compute", "-o", out} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(out));
    }

    // A measured table resampled at round discharges, within the measured ones.
    void importResampled_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("range given") << QStringList{"--resample", "--qmin", "1", "--qmax", "33", "--qinc", "1"} << 0 << 33 << "";
        QTest::newRow("range proposed") << QStringList{"--resample"} << 0 << 0 << "";
        QTest::newRow("below the measured") << QStringList{"--resample", "--qmin", "0.5", "--qmax", "30", "--qinc", "0.5"} << 1 << 0 << "outside the measured";
        QTest::newRow("range without --resample") << QStringList{"--qmin", "1"} << 2 << 0 << "goes with --resample";
    }
    void importResampled()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(int, rows);
        QFETCH(QString, message);
        const QString out = path("resampled.gag");
        QFile::remove(out);
        const QString table = QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt");
        const Run run = cli(QStringList{"import", table, "-o", out} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(QFile::exists(out), exitCode == 0);
        if (exitCode != 0)
            return;
        const QJsonObject gage = showJson(out);
        const QJsonArray pairs = gage.value("rows").toArray();
        if (rows)
            QCOMPARE(pairs.size(), qsizetype(rows));
        else
            QVERIFY(pairs.size() >= 100 && pairs.size() <= 301);
        QVERIFY(pairs.first().toArray().at(1).toDouble() >= 0.78);
        QVERIFY(pairs.last().toArray().at(1).toDouble() <= 33.2);
        QVERIFY(gage.value("hQDataFile").toString().endsWith("vnotch-cm-ls.txt"));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
