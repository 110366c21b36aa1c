#include "support/syntheticphoto.h"
#include "testsupport.h"

#include "core/gagfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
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

// rheomark-cli read, run as a user runs it: its usage errors, what it refuses
// before any photo is read, and its outputs for photos made up of the test
// gage.
class TestCliRead : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    Run cli(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("LC_ALL"), QLocale().name() + QStringLiteral(".UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(RHEOMARK_CLI), arguments);
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // A gage as compute makes it: not machine-readable.
    QString plainGage()
    {
        const QString file = path(QStringLiteral("plain.gag"));
        if (!QFile::exists(file)) {
            const Run run = cli({"compute", "-o", file, "--qmin", "0.1", "--qmax", "5", "--qinc", "0.1"});
            if (run.exitCode != 0)
                qFatal("cannot make %s: %s", qPrintable(file), qPrintable(run.err));
        }
        return file;
    }

    // The same gage printed with its markers.
    QString markedGage()
    {
        const QString file = path(QStringLiteral("marked.gag"));
        if (!QFile::exists(file)) {
            const Run run = cli({"compute", "-o", file, "--qmin", "0.1", "--qmax", "5", "--qinc", "0.1", "--markers"});
            if (run.exitCode != 0)
                qFatal("cannot make %s: %s", qPrintable(file), qPrintable(run.err));
        }
        return file;
    }

    // A sharp photo of the test gage, water 200 mm up the strip, stamped
    // with its time, a copy of it in another folder, and one of the bare
    // wall; the gage saved machine-readable.
    void makePhotos()
    {
        GageDesign gage = SyntheticTestGage();
        gage.MachineReadable = true;
        gage.Filename = path(QStringLiteral("test.gag"));
        if (!SaveGAGFile(gage))
            qFatal("cannot save the test gage");
        PhotoScene scene;
        scene.waterY = 200;
        scene.blurPx = 0.3;
        scene.noise = 1.5;
        scene.glints = 0;
        const bool made = WriteSyntheticPhoto(gage, scene, path(QStringLiteral("water.jpg")))
                          && StampExifTime(path(QStringLiteral("water.jpg")), QStringLiteral("2026:06:01 09:30:05"),
                                           QStringLiteral("+02:00"))
                          && QDir().mkpath(path(QStringLiteral("other")))
                          && QFile::copy(path(QStringLiteral("water.jpg")), path(QStringLiteral("other/water.jpg")));
        scene.strip = false;
        if (!made || !WriteSyntheticPhoto(gage, scene, path(QStringLiteral("wall.jpg"))))
            qFatal("cannot make the test photos");
    }


private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
        makePhotos();
    }

    // In the arguments "@" stands for the test's folder and "G" for a gage
    // that is not machine-readable.
    void refusalsBeforeAnyPhotoIsRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");  // the first line on stderr, after "rheomark-cli: "
        QTest::newRow("no photo") << QStringList{"read", "--gage", "G"} << 2 << "read needs at least one photo";
        QTest::newRow("no gage") << QStringList{"read", "a.jpg"} << 2
                                 << "read needs the gage the photos show: --gage G.gag";
        QTest::newRow("empty csv name") << QStringList{"read", "a.jpg", "--gage", "G", "--csv", ""} << 2
                                        << "--csv needs a file name";
        QTest::newRow("empty overlay folder") << QStringList{"read", "a.jpg", "--gage", "G", "--overlay", ""} << 2
                                              << "--overlay needs a folder";
        QTest::newRow("not machine-readable")
            << QStringList{"read", "a.jpg", "--gage", "G"} << 2
            << "G is not machine-readable: turn on Machine-readable, print it and photograph that print.";
        QTest::newRow("gage missing") << QStringList{"read", "a.jpg", "--gage", "@/absent.gag"} << 1
                                      << "@/absent.gag: no such file.";
        QTest::newRow("gage is a folder") << QStringList{"read", "a.jpg", "--gage", "@"} << 1
                                          << "@: this is a folder, not a gage layout file.";
    }
    void refusalsBeforeAnyPhotoIsRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString gage = plainGage();
        for (QString &argument : arguments) {
            if (argument == QLatin1String("G"))
                argument = gage;
            argument.replace(QLatin1Char('@'), m_dir.path());
        }
        message.replace(QStringLiteral("G is"), gage + QStringLiteral(" is")).replace(QLatin1Char('@'), m_dir.path());
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.err.section(QLatin1Char('\n'), 0, 0), QStringLiteral("rheomark-cli: ") + message);
        QVERIFY(run.out.isEmpty());
    }

    // A photo that cannot be opened is refused with the reason, on its line,
    // in the JSON and in the CSV, and the exit status says so.
    void unopenedPhotoIsRefused()
    {
        const QString gage = markedGage();
        const QString csv = path(QStringLiteral("out/unopened.csv"));
        Run run = cli({"read", path("absent.jpg"), "--gage", gage, "--csv", csv, "--overlay", path("overlays")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.startsWith(QStringLiteral("absent.jpg  refused: ")), qPrintable(run.out));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[1].startsWith(QStringLiteral("absent.jpg,,,,,,refused,")));
        // Nothing to draw an overlay on.
        QVERIFY(QDir(path("overlays")).isEmpty());

        run = cli({"read", path("absent.jpg"), "--gage", gage, "--json"});
        QCOMPARE(run.exitCode, 1);
        const QJsonArray array = QJsonDocument::fromJson(run.out.toUtf8()).array();
        QCOMPARE(array.size(), 1);
        const QJsonObject object = array.first().toObject();
        QCOMPARE(object.value("status").toString(), QStringLiteral("refused"));
        QVERIFY(object.value("head").isNull() && object.value("taken").isNull());
        QVERIFY(!object.value("refusal").toString().isEmpty());
    }

    // An output that cannot be made stops the command before any photo is read.
    void unwritableOutputStopsFirst_data()
    {
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<QString>("named");
        QTest::newRow("csv into /proc") << QStringList{"--csv", "/proc/x.csv"} << "/proc/x.csv";
        QTest::newRow("overlays under a file") << QStringList{"--overlay", "G/overlays"} << "G/overlays";
    }
    void unwritableOutputStopsFirst()
    {
        QFETCH(QStringList, output);
        QFETCH(QString, named);
        const QString gage = markedGage();
        for (QString &argument : output)
            argument.replace(QStringLiteral("G/"), gage + QLatin1Char('/'));
        named.replace(QStringLiteral("G/"), gage + QLatin1Char('/'));
        const Run run = cli(QStringList{"read", path("absent.jpg"), "--gage", gage} + output);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.startsWith(QStringLiteral("rheomark-cli: %1 cannot be written: ").arg(named)), qPrintable(run.err));
    }

    // Each photo gets its line, the refused one its reason; the CSV and the
    // overlays are written for all, and the exit status says one was refused.
    void photosReadWithTheirOutputs()
    {
        const Run run = cli({"read", path("water.jpg"), path("wall.jpg"), path("other/water.jpg"), "--gage",
                             path("test.gag"), "--csv", path("out/readings.csv"), "--overlay", path("overlays")});
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(QStringLiteral("water.jpg  2026-06-01T09:30:05+02:00  ")), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(QStringLiteral(" cm  ")) && lines[0].contains(QStringLiteral(" L/s  ±")),
                 qPrintable(lines[0]));
        // The head in the user's own decimal separator, about 20 cm.
        const QString head = lines[0].section(QStringLiteral("  "), 2, 2).section(QLatin1Char(' '), 0, 0);
        bool number = false;
        QVERIFY2(std::abs(QLocale().toDouble(head, &number) - 20.0) < 0.3 && number, qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("wall.jpg  ")) && lines[1].contains(QStringLiteral("refused: ")),
                 qPrintable(lines[1]));

        QFile csv(path("out/readings.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList rows = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 4);
        QVERIFY(rows[0].contains(QStringLiteral("Head (cm),Discharge (L/s)")));
        QVERIFY2(rows[1].startsWith(QStringLiteral("water.jpg,2026-06-01T09:30:05+02:00,photo,")), qPrintable(rows[1]));
        QVERIFY2(std::abs(rows[1].section(QLatin1Char(','), 3, 3).toDouble() - 20.0) < 0.3, qPrintable(rows[1]));
        QVERIFY(rows[2].contains(QStringLiteral(",refused,")));

        // Two photos of one name keep an overlay each.
        QVERIFY(QFile::exists(path("overlays/water-overlay.jpg")));
        QVERIFY(QFile::exists(path("overlays/water-2-overlay.jpg")));
        QVERIFY(QFile::exists(path("overlays/wall-overlay.jpg")));
    }

    // --json gives an object per photo, "." as the decimal point in every
    // locale; every photo read exits 0.
    void jsonOfPhotosRead()
    {
        const Run run = cli({"read", path("water.jpg"), "--gage", path("test.gag"), "--json"});
        QCOMPARE(run.exitCode, 0);
        const QJsonArray array = QJsonDocument::fromJson(run.out.toUtf8()).array();
        QCOMPARE(array.size(), 1);
        const QJsonObject object = array.first().toObject();
        QCOMPARE(object.value("status").toString(), QStringLiteral("read"));
        QCOMPARE(object.value("taken").toString(), QStringLiteral("2026-06-01T09:30:05+02:00"));
        QCOMPARE(object.value("timeFrom").toString(), QStringLiteral("photo"));
        QCOMPARE(object.value("Hunits").toString(), QStringLiteral("cm"));
        QVERIFY(std::abs(object.value("head").toDouble() - 20.0) < 0.3);
        QVERIFY(object.value("discharge").isDouble());
        QVERIFY(object.value("refusal").isNull());
    }

    // A photo that is not there is refused; the others are still read.
    void missingPhotoIsRefusedOthersRead()
    {
        const Run run = cli({"read", path("absent.jpg"), path("water.jpg"), "--gage", path("test.gag")});
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("absent.jpg  refused: ")));
        QVERIFY(lines[1].contains(QStringLiteral(" cm  ")));
    }

    // The verb is listed, and its help names its options.
    void helpNamesTheOptions()
    {
        const Run overall = cli({"--help"});
        QVERIFY(overall.out.contains(QStringLiteral("read PHOTO... --gage G.gag")));
        const Run help = cli({"read", "--help"});
        QCOMPARE(help.exitCode, 0);
        for (const char *option : {"--gage", "--json", "--csv", "--overlay"})
            QVERIFY2(help.out.contains(QLatin1String(option)), option);
    }
};

QTEST_GUILESS_MAIN(TestCliRead)
#include "tst_cliread.moc"
