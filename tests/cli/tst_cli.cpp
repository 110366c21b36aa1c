#include "testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
