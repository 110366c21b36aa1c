/*
 * Runs the built command-line program as a child process and checks its exit status (0 done, 1
 * work failed, 2 usage error), its standard output and error, and the files it leaves. cli()
 * clears the locale variables and sets one, so number reading and file writing can be tried under
 * C, en_US, de_DE, fr_FR and ru_RU. showJson() reads a gage back through "show --json", so tests
 * compare fields rather than bytes. Inputs are built under a temporary folder, from copied
 * fixtures or designedGage(); tests that compare a whole folder before and after make their own.
 * Other tests check the manual page and the bash completion against the help text.
 */
#include "testsupport.h"

#include "core/gagedesign.h"
#include "core/gagfile.h"
#include "core/paper.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// When the process does not finish in time cli() returns a default Run. Its exitCode of -1 then
// fails any comparison with 0, 1 or 2.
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
    // One folder shared by the test case and removed with the object. Rows that write the same
    // names rely on QFile::remove or on overwriting.
    QTemporaryDir m_dir;
    QString m_workingDirectory; // where cli() runs the program; empty: the test's own

    // Only builds the name; nothing is created.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the command-line program under the test's own locale, or under
    // the locale named, set the way variable (LC_ALL or LANG) sets it.
    Run cli(const QStringList &arguments, const QString &locale = QString(),
            const QString &variable = QStringLiteral("LC_ALL"))
    {
        // A fresh process per call, so no state carries from one run to the next except the files
        // it wrote.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All four are removed so the parent's settings cannot outrank the one variable set below.
        // LC_ALL, for instance, would override a LANG set here.
        for (const char *name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"})
            environment.remove(QLatin1String(name));
        // An empty locale falls back to the test process's own QLocale name. For example, "de_DE"
        // is passed as de_DE.UTF-8 in the variable chosen.
        const QString name = locale.isEmpty() ? QLocale().name() : locale;
        environment.insert(variable, name + QStringLiteral(".UTF-8"));
        process.setProcessEnvironment(environment);
        // Empty means the child inherits the test's working directory, so relative paths in
        // arguments, such as "x.gag" in usageErrors, resolve there.
        if (!m_workingDirectory.isEmpty())
            process.setWorkingDirectory(m_workingDirectory);
        process.start(QStringLiteral(RHEOMARK_CLI), arguments);
        // Thirty seconds per run. A hang becomes a failed comparison instead of a stalled test.
        if (!process.waitForFinished(30000))
            return {};
        // The program's output is decoded as UTF-8, matching the .UTF-8 locale it was given.
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Shows a file in JSON under the locale given. A failed show logs its error and yields an
    // empty object, since text that does not parse gives an empty document.
    QJsonObject showJson(const QString &file, const QString &locale = QString())
    {
        const Run run = cli({"show", file, "--json"}, locale);
        if (run.exitCode != 0)
            qWarning("show failed: %s", qPrintable(run.err));
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }

    // Returns what WriteTestFile gives for the path under m_dir, which callers use as the file's
    // name.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        return WriteTestFile(path(name), bytes);
    }

    // A missing or unreadable file reads as an empty array, so comparing before and after also
    // holds for a file that was never there.
    static QByteArray readAll(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // A fresh copy of a fixture file under the test's folder.
    QString copyOfFixture(const QString &name, const QString &as)
    {
        // The fixture is read from RHEOMARK_TEST_DATA and written afresh under m_dir, so tests
        // that change it leave the fixture itself untouched.
        return writeFile(as, readAll(QStringLiteral(RHEOMARK_TEST_DATA "/") + name));
    }

    // A gage of 10 rows on a 1.5:1 slope, labelled on every 5th tick from the
    // 4th with 2 decimals, saved in the test's own locale.
    QString designedGage(const QString &name)
    {
        const QString file = path(name);
        // 0.25 to 2.5 by 0.25 gives 10 discharges. With a first label of 3 and every 5th tick, the
        // labels fall on 1.0, 2.25 and so on.
        const Run run = cli({"compute", "-o", file, "--qmin", "0.25", "--qmax", "2.5", "--qinc", "0.25",
                             "--description", "Sill weir, left wall", "--slope", "1.5", "--label-every", "5",
                             "--first-label", "3", "--decimals", "2"});
        // qFatal ends the whole run, because the tests built on this gage cannot mean anything
        // without it.
        if (run.exitCode != 0)
            qFatal("cannot make %s: %s", qPrintable(file), qPrintable(run.err));
        return file;
    }

    // A report without its "Printed:" line, which changes from run to run.
    static QByteArray withoutPrinted(const QByteArray &report)
    {
        // Cuts from the CRLF before "Printed: " up to the CRLF that ends that line, so one line
        // break is kept. For example, "A\r\nPrinted: x\r\nB" becomes "A\r\nB".
        const qsizetype start = report.indexOf("\r\nPrinted: ");
        if (start < 0)
            return report;
        return report.left(start) + report.mid(report.indexOf("\r\n", start + 2));
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        // path() is only meaningful once the shared folder exists.
        QVERIFY(m_dir.isValid());
    }

    void computeMakesANewGage()
    {
        const QString out = path("new.gag");
        // Defaults only. The result reads back with 91 rows: discharges 1 to 10 by 0.1, the last
        // row at 10.
        const Run run = cli({"compute", "-o", out});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject gage = showJson(out);
        // Each row is an [h, Q] pair, so index 1 is the discharge.
        QCOMPARE(gage.value("rows").toArray().size(), 91);
        QCOMPARE(gage.value("rows").toArray().last().toArray().at(1).toDouble(), 10.0);
        QCOMPARE(gage.value("Qinc").toDouble(), 0.1);  // shortest form of the single 0.1
        QCOMPARE(gage.value("Decimals").toInt(), 1);
        QCOMPARE(gage.value("Hunits").toString(), QStringLiteral("ft"));
        QCOMPARE(gage.value("Qunits").toString(), QStringLiteral("cfs"));
        // As the window's New: no description until one is given.
        QCOMPARE(gage.value("Description").toString(), QString());
        QCOMPARE(gage.value("LabeledTickInterval").toInt(), 10);
        QCOMPARE(gage.value("Z").toDouble(), 1.5);
    }

    void computeTakesTheEquationAndUnits()
    {
        const QString out = path("weir.gag");
        // Long unit names ("centimeters", "l/s") and the "--u=2.5" form are taken. The file keeps
        // the short unit names checked below.
        const Run run = cli({"compute", "-o", out, "--k1", "0.0138", "--u=2.5", "--qmin", "0.5",
                             "--qmax", "9.9", "--qinc", "0.5", "--head-units", "centimeters",
                             "--flow-units", "l/s", "--description", "V-notch 90"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject gage = showJson(out);
        QCOMPARE(gage.value("Hunits").toString(), QStringLiteral("cm"));
        QCOMPARE(gage.value("Qunits").toString(), QStringLiteral("L/s"));
        QCOMPARE(gage.value("LF").toDouble(), 100.0);
        QCOMPARE(gage.value("Qmax").toDouble(), 9.9);
        // 0.5 to 9.9 by 0.5 stops at 9.5, while Qmax keeps the 9.9 that was asked for.
        QCOMPARE(gage.value("rows").toArray().last().toArray().at(1).toDouble(), 9.5);
        QCOMPARE(gage.value("Decimals").toInt(), 1);
        QCOMPARE(gage.value("Description").toString(), QStringLiteral("V-notch 90"));
    }

    // Numbers typed on the command line: the user's own separator, and "."
    // in every locale; another locale's number, or one that reads two ways,
    // is a usage error that says why, and no gage is written.
    void optionNumbersInTheUsersLocale_data()
    {
        // Each row gives the test's locale, the text typed after --qmax, and either the value read
        // or the first line of the refusal.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("qmax");  // 0: refused
        QTest::addColumn<QString>("refusal");
        QTest::newRow("en_US full stop") << "en_US" << "2.5" << 2.5 << "";
        QTest::newRow("en_US full stop and three digits") << "en_US" << "1.500" << 1.5 << "";
        QTest::newRow("en_US exponent") << "en_US" << "2.5e0" << 2.5 << "";
        // In en_US "," groups digits, so "1,500" could be 1500 or 1.5 and is refused.
        QTest::newRow("en_US comma and three digits") << "en_US" << "1,500" << 0.0
            << "--qmax: \"1,500\" is ambiguous: it reads as 1500 with \",\" between groups of digits, or as 1.5 "
               "with \",\" as the decimal point. Type \"1500\" or \"1.5\".";
        QTest::newRow("C comma decimal") << "C" << "1,75" << 0.0
            << "--qmax: \"1,75\" is not a number here: this system writes decimals with \".\" (as in 0.5) and "
               "\",\" only between groups of three digits.";
        QTest::newRow("de_DE comma") << "de_DE" << "2,5" << 2.5 << "";
        QTest::newRow("de_DE full stop") << "de_DE" << "2.5" << 2.5 << "";
        // In de_DE "," is the decimal point, so "1,500" is 1.5. The full-stop row below is the
        // ambiguous one there.
        QTest::newRow("de_DE comma and three digits") << "de_DE" << "1,500" << 1.5 << "";
        QTest::newRow("de_DE full stop and three digits") << "de_DE" << "1.500" << 0.0
            << "--qmax: \"1.500\" is ambiguous: it reads as 1500 with \".\" between groups of digits, or as 1,5 "
               "with \".\" as the decimal point. Type \"1500\" or \"1,5\".";
        QTest::newRow("de_DE two full stops") << "de_DE" << "2.5.1" << 0.0
            << "--qmax: \"2.5.1\" is not a number here: this system writes decimals with \",\" (as in 0,5) and "
               "\".\" only between groups of three digits. \".\" serves as a decimal point here too (as in 0.5).";
        // fr_FR reads "1.500" as 1.5, where de_DE found the same text ambiguous.
        QTest::newRow("fr_FR full stop and three digits") << "fr_FR" << "1.500" << 1.5 << "";
    }
    void optionNumbersInTheUsersLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, qmax);
        QFETCH(QString, refusal);
        const QString out = path("typed.gag");
        // Removed first, so a file left by another row cannot satisfy the checks below.
        QFile::remove(out);
        const Run run = cli({"compute", "-o", out, "--qmin", "1", "--qmax", typed, "--qinc", "0.5"}, locale);
        if (refusal.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            QCOMPARE(showJson(out).value("Qmax").toDouble(), qmax);
            return;
        }
        // Only the first line of standard error is compared; what follows the reason is not
        // checked here.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err.split(QLatin1Char('\n')).first(), QStringLiteral("rheomark-cli: ") + refusal);
        QVERIFY(!QFile::exists(out));
    }

    // K1 typed with a decimal comma where "." is the decimal point was taken
    // as 138 by the window once: the command line refuses it with the reason.
    void coefficientTypedAnotherLocalesWay()
    {
        const QString out = path("k1.gag");
        // The locale is pinned to en_US, so "," here can only be a digit separator.
        const Run refused = cli({"compute", "-o", out, "--k1", "0,0138"}, QStringLiteral("en_US"));
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.startsWith(QStringLiteral(
                     "rheomark-cli: --k1: \"0,0138\" is not a number here: this system writes decimals with "
                     "\".\" (as in 0.5) and \",\" only between groups of three digits.\n")),
                 qPrintable(refused.err));
        QVERIFY(!QFile::exists(out));
        const Run taken = cli({"compute", "-o", out, "--k1", "0.0138"}, QStringLiteral("en_US"));
        QVERIFY2(taken.exitCode == 0, qPrintable(taken.err));
        // Compared as float because the gage keeps K1 as a float; 0.0138 as a double would not
        // match the stored value.
        QCOMPARE(float(showJson(out).value("K1").toDouble()), 0.0138f);
    }

    // A gage written in one locale reads the same in any other: the file is
    // the same whichever locale wrote it, and show, set and report read it
    // alike, by LC_ALL or by LANG.
    void filesReadAlikeInEveryLocale_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("variable");
        // One row per writer locale set by LC_ALL, plus de_DE set through LANG.
        for (const char *locale : {"C", "en_US", "de_DE", "fr_FR", "ru_RU"})
            QTest::addRow("%s by LC_ALL", locale) << QString::fromLatin1(locale) << QStringLiteral("LC_ALL");
        QTest::newRow("de_DE by LANG") << QStringLiteral("de_DE") << QStringLiteral("LANG");
    }
    void filesReadAlikeInEveryLocale()
    {
        QFETCH(QString, writer);
        QFETCH(QString, variable);
        const QStringList design{"--k1", "0.0136498", "--u", "2.48", "--k2", "-0.05", "--qmin", "0.2",
                                 "--qmax", "16", "--qinc", "0.1", "--head-units", "cm", "--flow-units", "L/s",
                                 "--slope", "1.5", "--text-size", "1.15", "--description", "Kanal, rechts"};
        const QString plain = path("plain.gag");
        // The reference file, written in the C locale.
        QCOMPARE(cli(QStringList{"compute", "-o", plain} + design, "C").exitCode, 0);
        const QString file = path("written.gag");
        const Run written = cli(QStringList{"compute", "-o", file} + design, writer, variable);
        QVERIFY2(written.exitCode == 0, qPrintable(written.err));
        // Byte for byte: the writer's locale leaves no trace in the file.
        QCOMPARE(readAll(file), readAll(plain));
        const QByteArray bytes = readAll(file);
        // Fields are tab-separated with CRLF line ends and a full stop as the decimal point.
        QVERIFY(bytes.contains("K1\t0.0136498\r\n"));
        QVERIFY(bytes.contains("Text size\t1.15\r\n"));
        QVERIFY2(!bytes.contains("0.8000001") && !bytes.contains("15.00002"), "drifting discharges");

        const QJsonObject expected = showJson(plain, "C");
        QCOMPARE(expected.value("K1").toDouble(), 0.0136498);
        QCOMPARE(expected.value("Description").toString(), QStringLiteral("Kanal, rechts"));
        QCOMPARE(expected.value("Hunits").toString(), QStringLiteral("cm"));
        QCOMPARE(expected.value("Qunits").toString(), QStringLiteral("L/s"));
        // Show gives the same JSON object in every locale tried.
        for (const char *reader : {"C", "en_US", "de_DE", "fr_FR", "ru_RU"})
            QCOMPARE(showJson(file, QString::fromLatin1(reader)), expected);

        // set in another locale changes its field and nothing else.
        const QString other = writer == QLatin1String("de_DE") ? QStringLiteral("en_US") : QStringLiteral("de_DE");
        QCOMPARE(cli({"set", file, "--decimals", "3"}, other).exitCode, 0);
        QJsonObject changed = expected;
        changed.insert("Decimals", 3);
        QCOMPARE(showJson(file, writer), changed);
        // No tab followed by "0,", i.e. no field written with a decimal comma.
        QVERIFY(!readAll(file).contains("\t0,"));
    }

    // A file an older version wrote under a comma locale, and the examples,
    // read the same in a full-stop and in a comma locale.
    void olderFilesReadAlike_data()
    {
        QTest::addColumn<QString>("file");
        // Fixtures and shipped examples, read from their own folders and not copied, since show
        // leaves them unchanged.
        QTest::newRow("comma file") << QStringLiteral(RHEOMARK_TEST_DATA "/comma-de.gag");
        QTest::newRow("Parshall example") << QStringLiteral(RHEOMARK_EXAMPLES "/parshall-1ft.gag");
        QTest::newRow("V-notch example") << QStringLiteral(RHEOMARK_EXAMPLES "/vnotch-90-metric.gag");
    }
    void olderFilesReadAlike()
    {
        QFETCH(QString, file);
        const QJsonObject plain = showJson(file, "en_US");
        // The bounds only show that the numbers were read as plausible values, not as zero or as a
        // misplaced separator.
        QVERIFY(plain.value("K1").toDouble() > 0);
        QVERIFY(plain.value("U").toDouble() > 1 && plain.value("U").toDouble() < 3);
        QVERIFY(plain.value("Qinc").toDouble() > 0 && plain.value("Qinc").toDouble() < 1);
        // The whole JSON object is the same in a comma locale.
        QCOMPARE(showJson(file, "de_DE"), plain);
        const Run text = cli({"show", file}, "de_DE");
        QCOMPARE(text.exitCode, 0);
        // What people read keeps their locale.
        QVERIFY2(text.out.contains(QStringLiteral(", step 0,")), qPrintable(text.out));
    }

    void keyValueNotANumberIsRefused()
    {
        const QString file = copyOfFixture("not-a-number.gag", "bad.gag");
        const QByteArray before = readAll(file);
        // show, set and report all give the same message and exit status for the same file.
        for (const QStringList &arguments : {QStringList{"show", file}, QStringList{"set", file, "--decimals", "1"},
                                             QStringList{"report", file}}) {
            const Run run = cli(arguments);
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.err, QStringLiteral("rheomark-cli: %1:24: The value \"ten\" of Q maximum on line 24 "
                                             "is not a number.  No data were loaded.\n").arg(file));
        }
        // set failed, so the file keeps its bytes.
        QCOMPARE(readAll(file), before);
    }

    // A range the options make wrong names the value and why, as a usage
    // error; one the computation cannot make is a failure of the work.
    // Either way the file -o names keeps every byte.
    void refusedComputationWritesNothing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // The reason common to the rows where the range falls.
        const QString falls = QStringLiteral(": the lowest discharge must be below the highest.\n");
        QTest::newRow("range falls") << QStringList{"--qmin", "10", "--qmax", "1"} << 2 << "--qmin 10 is not below --qmax 1" + falls;
        // With no --qmax given, the default top of 10 is named in the message.
        QTest::newRow("range falls to the default top") << QStringList{"--qmin", "20"} << 2
                                                        << "--qmin 20 is not below the default --qmax 10" + falls;
        QTest::newRow("range of one point") << QStringList{"--qmin", "3", "--qmax", "3"} << 2 << "--qmin 3 is not below --qmax 3" + falls;
        // From 2 to 2.05 a step of 0.1 reaches no second discharge, so there would be fewer than
        // two rows.
        QTest::newRow("range shorter than a step") << QStringList{"--qmin", "2", "--qmax", "2.05"} << 2
                                                   << "the default --qinc " + Dec("0.1") + " is more than the range from --qmin 2 to "
                                                      "--qmax " + Dec("2.05") + ": a rating table needs at least two discharges.\n";
        QTest::newRow("step of zero") << QStringList{"--qinc", "0"} << 2 << "--qinc 0: the discharge step must be above 0.\n";
        QTest::newRow("negative step") << QStringList{"--qinc", "-0.1"} << 2 << "--qinc " + Dec("-0.1") + ": the discharge step must be above 0.\n";
        QTest::newRow("negative discharge") << QStringList{"--qmin", "-1"} << 2 << "--qmin -1: a discharge cannot be below 0.\n";
        QTest::newRow("K1 of zero") << QStringList{"--k1", "0"} << 2 << "--k1 0: K1 must not be 0";
        QTest::newRow("u of zero") << QStringList{"--u", "0"} << 2 << "--u 0: the exponent u must not be 0";
        QTest::newRow("structure range falls") << QStringList{"--structure", "parshall-1ft", "--qmin", "20", "--qmax", "16"} << 2
                                               << "--qmin 20 is not below --qmax 16" + falls;
        QTest::newRow("structure step of zero") << QStringList{"--structure", "parshall-1ft", "--qinc", "0"} << 2
                                                << "--qinc 0: the discharge step must be above 0.\n";
        // Valid options whose work fails: 0 to 100000 by 1 is far beyond the row limit, so the
        // exit status is 1 and only the start of the message is matched.
        QTest::newRow("too many rows") << QStringList{"--qmax", "100000", "--qinc", "1"} << 1 << QStringLiteral("would need more than 32");
    }
    void refusedComputationWritesNothing()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // A file already at the -o path, to show that a refused compute leaves it as it was.
        const QString out = writeFile("kept.gag", "an older file\r\n");
        const Run run = cli(QStringList{"compute", "-o", out} + options);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("an older file\r\n"));
    }

    void usageErrors_data()
    {
        // Every row should exit with 2 and point at --help.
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
        QTest::newRow("report --csv --append") << QStringList{"report", "a.gag", "--csv", "-o", "x.csv", "--append"};
        QTest::newRow("a flag given a value") << QStringList{"show", "a.gag", "--json=yes"};
        QTest::newRow("set without a gage") << QStringList{"set", "--decimals", "2"};
        // print without a gage also writes nothing.
        QTest::newRow("print without a gage") << QStringList{"print", "-o", "x.pdf"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("--help")));
        // Relative, so checked in the test's working directory, where cli() runs these commands.
        QVERIFY(!QFile::exists(QStringLiteral("x.gag")));
    }

    // Each refusal gives its real reason, with the exit status of its kind:
    // 2 for a command line that cannot be carried out as written, 1 for work
    // that failed on what the files hold or where they go. In the arguments,
    // "@" stands for the test's folder and "G" for a gage in it.
    void refusalsGiveTheRealReason_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Rows may use "@" and "G"; refusalsGiveTheRealReason replaces them before running.
        QTest::addColumn<QString>("message");  // the first line on stderr, after "rheomark-cli: "
        const QString notATable = QStringLiteral("; a rating table is a text file: a first line with the head and "
                                                 "discharge units (e.g. 'cm L/s'), then head and discharge pairs.");
        // The message is matched only up to "the system says: ", because the system's own wording
        // of the reason varies.
        const QString noFile = QStringLiteral(" cannot be written: no file can be made in the folder /proc (the system says: ");
        // No file can be created in /proc, so each of these outputs fails with the system's
        // reason.
        QTest::newRow("print into /proc") << QStringList{"print", "G", "-o", "/proc/x.pdf"} << 1 << "/proc/x.pdf" + noFile;
        QTest::newRow("gage into /proc") << QStringList{"compute", "-o", "/proc/x.gag"} << 1 << "/proc/x.gag" + noFile;
        QTest::newRow("report into /proc") << QStringList{"report", "G", "-o", "/proc/x.txt"} << 1 << "/proc/x.txt" + noFile;
        QTest::newRow("show a folder") << QStringList{"show", "@"} << 1 << "@: this is a folder, not a gage layout file.";
        QTest::newRow("set a folder") << QStringList{"set", "@", "--decimals", "1"} << 1
                                      << "@: this is a folder, not a gage layout file.";
        QTest::newRow("print a folder") << QStringList{"print", "@", "-o", "@/x.pdf"} << 1
                                        << "@: this is a folder, not a gage layout file.";
        QTest::newRow("import a folder") << QStringList{"import", "@", "-o", "@/x.gag"} << 1
                                         << "@: this is a folder, not a rating table file.";
        QTest::newRow("show a missing file") << QStringList{"show", "@/absent.gag"} << 1 << "@/absent.gag: no such file.";
        QTest::newRow("gage into a folder") << QStringList{"compute", "-o", "@"} << 1
                                            << "@ cannot be written: it is a folder, not a file.";
        QTest::newRow("report into a folder") << QStringList{"report", "G", "-o", "@"} << 1
                                              << "@ cannot be written: it is a folder, not a file.";
        // A path under the gage file itself: its parent is a file, not a folder.
        QTest::newRow("gage under a file") << QStringList{"compute", "-o", "G/x.gag"} << 1
                                           << "G/x.gag cannot be written: G is a file, not a folder.";
        QTest::newRow("print under a file") << QStringList{"print", "G", "-o", "G/x.svg"} << 1
                                            << "G/x.svg cannot be written: G is a file, not a folder.";
        // A file holding only a UTF-8 byte order mark counts as empty, as does one with no bytes.
        QTest::newRow("import an empty file") << QStringList{"import", "@/empty.txt", "-o", "@/x.gag"} << 1
                                              << "@/empty.txt: the file is empty" + notATable;
        QTest::newRow("import a byte order mark alone") << QStringList{"import", "@/mark.txt", "-o", "@/x.gag"} << 1
                                                        << "@/mark.txt: the file is empty" + notATable;
        QTest::newRow("import blank lines") << QStringList{"import", "@/blank.txt", "-o", "@/x.gag"} << 1
                                            << "@/blank.txt: the file holds only blanks" + notATable;
        QTest::newRow("import a binary file") << QStringList{"import", "@/binary.txt", "-o", "@/x.gag"} << 1
                                              << "@/binary.txt: this is not a text file" + notATable;
        // The gage's own Qmax of 2.5 (from designedGage) is what --qmin 5 is checked against.
        QTest::newRow("set a range that falls") << QStringList{"set", "G", "--qmin", "5"} << 2
                                                << "--qmin 5 is not below the gage's --qmax " + Dec("2.5")
                                                       + ": the lowest discharge must be below the highest.";
        QTest::newRow("resample with a step of zero")
            << QStringList{"import", RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt", "-o", "@/x.gag", "--resample", "--qinc", "0"} << 2
            << "--qinc 0: the discharge step must be above 0.";
        // The intervals taken are 1, 2, 4, 5 and 10, so 3 is out.
        QTest::newRow("label interval out of its range") << QStringList{"compute", "-o", "@/x.gag", "--label-every", "3"} << 2
                                                         << "--label-every: The labeled tick interval must be 1, 2, 4, 5 or 10";
        QTest::newRow("unknown structure") << QStringList{"compute", "-o", "@/x.gag", "--structure", "weir-x"} << 2
                                           << "--structure: no structure 'weir-x' in the catalogue; 'rheomark-cli structures' lists them.";
        QTest::newRow("paper not in the list") << QStringList{"print", "G", "-o", "@/x.pdf", "--paper", "A2"} << 2
                                               << "--paper: paper 'A2' is not A4, Letter, Legal, A3, Tabloid, A5, B5 or "
                                                  "Executive, nor WIDTHxHEIGHTmm (e.g. 150x1000mm)";
        QTest::newRow("custom paper too small") << QStringList{"print", "G", "-o", "@/x.pdf", "--paper", "5x1000mm"} << 2
                                                << "--paper: a paper of 5 × 1000 mm is outside 10 to 5000 mm across";
        QTest::newRow("ratio out of its range") << QStringList{"print", "G", "-o", "@/x.pdf", "--ratio", "2"} << 2
                                                << "--ratio: '2' is not a ratio strictly between 0.5 and 1.5";
    }
    void refusalsGiveTheRealReason()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // A folder of its own per row, so the listing compared at the end holds nothing from other
        // rows.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Absolute, because the messages name absolute paths.
        const QString folder = QDir(dir.path()).absolutePath();
        const QString gage = folder + QStringLiteral("/weir.gag");
        QVERIFY(QFile::copy(designedGage("weir.gag"), gage));
        WriteTestFile(folder + QStringLiteral("/empty.txt"), "");
        // The UTF-8 byte order mark alone.
        WriteTestFile(folder + QStringLiteral("/mark.txt"), "\xEF\xBB\xBF");
        WriteTestFile(folder + QStringLiteral("/blank.txt"), " \r\n\t\r\n\r\n");
        // The length is given because the bytes include zeros, which would end the array early if
        // it were built from a plain literal.
        WriteTestFile(folder + QStringLiteral("/binary.txt"), QByteArray("\x7F" "ELF\x02\x01\x01\x00\x00\x00", 10));
        // Listed after the fixtures are written, so any new entry must have come from the program.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QByteArray gageBefore = readAll(gage);
        // "G" or "G/…" becomes the gage path, and "@…" the folder. For example, "G/x.gag" becomes
        // "<folder>/weir.gag/x.gag".
        for (QString &argument : arguments) {
            if (argument == QLatin1String("G") || argument.startsWith(QLatin1String("G/")))
                argument.replace(0, 1, gage);
            else if (argument.startsWith(QLatin1Char('@')))
                argument.replace(0, 1, folder);
        }
        message.replace(QLatin1Char('@'), folder);
        // A message naming G under itself needs both spellings replaced. "G/x.gag cannot be
        // written: G is a file" becomes "<gage>/x.gag cannot be written: <gage> is a file".
        if (message.startsWith(QLatin1Char('G')))
            message.replace(QStringLiteral("G/x"), gage + QStringLiteral("/x")).replace(QStringLiteral(": G "), ": " + gage + ' ');

        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // Compared as a prefix, since the reason may run on past the part that is fixed.
        QVERIFY2(run.err.startsWith(QStringLiteral("rheomark-cli: ") + message), qPrintable(run.err));
        // A refusal prints nothing on standard output.
        QVERIFY(run.out.isEmpty());
        // Nothing written, nothing left behind.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(readAll(gage), gageBefore);
    }

    // What was written counts its rows in words that agree with the number.
    void rowCountsInWords_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("rows");
        // One row in the singular, two in the plural.
        QTest::newRow("one row") << "one-row.gag" << "1 rating table row";
        QTest::newRow("two rows") << "two-rows.gag" << "2 rating table rows";
    }
    void rowCountsInWords()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, rows);
        const QString gage = copyOfFixture(fixture, fixture);
        const Run set = cli({"set", gage, "--decimals", "1"});
        QCOMPARE(set.exitCode, 0);
        // set reports the gage it wrote and how many rows it holds.
        QCOMPARE(set.out, gage + ": " + rows + '\n');
        const QString report = path("rows.txt");
        const Run written = cli({"report", gage, "-o", report});
        QCOMPARE(written.exitCode, 0);
        // report to a file says what it wrote to standard output.
        QCOMPARE(written.out, report + ": report of " + rows + '\n');
    }

    // Every output gets the folders it needs made, file or folder alike, and
    // a folder made for an output that failed goes again.
    void outputFoldersMadeForEveryOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");  // "@" the test's folder, "G" a gage in it
        QTest::addColumn<int>("exitCode");
        // The file expected under the test's folder. Empty means the run fails and no "new" folder
        // may remain.
        QTest::addColumn<QString>("written");        // under @, or empty when nothing
        QTest::newRow("compute") << QStringList{"compute", "-o", "@/new/deeper/x.gag"} << 0 << "new/deeper/x.gag";
        QTest::newRow("import") << QStringList{"import", RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt", "-o", "@/new/x.gag"} << 0
                                << "new/x.gag";
        QTest::newRow("report") << QStringList{"report", "G", "-o", "@/new/r.txt"} << 0 << "new/r.txt";
        QTest::newRow("print to PDF") << QStringList{"print", "G", "-o", "@/new/p.pdf"} << 0 << "new/p.pdf";
        // SVG output is one file per page with "-1", "-2"… added to the name, so the first page is
        // checked.
        QTest::newRow("print to SVG") << QStringList{"print", "G", "-o", "@/new/p.svg"} << 0 << "new/p-1.svg";
        // A trailing slash names a folder; the PDF inside it takes the gage's name.
        QTest::newRow("print into a folder") << QStringList{"print", "G", "-o", "@/new/"} << 0 << "new/weir.pdf";
        // A failing run leaves no "new" or "new/deeper" folder behind, even one it created.
        QTest::newRow("a bad gage to PDF") << QStringList{"print", "@/bad.gag", "-o", "@/new/deeper/p.pdf"} << 1 << "";
        QTest::newRow("a bad gage to SVG") << QStringList{"print", "@/bad.gag", "-o", "@/new/p.svg"} << 1 << "";
        QTest::newRow("a bad table") << QStringList{"import", "@/bad.gag", "-o", "@/new/x.gag"} << 1 << "";
        QTest::newRow("a report of a bad gage") << QStringList{"report", "@/bad.gag", "-o", "@/new/r.txt"} << 1 << "";
    }
    void outputFoldersMadeForEveryOutput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, written);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString gage = dir.filePath("weir.gag");
        QVERIFY(QFile::copy(designedGage("weir.gag"), gage));
        // Not a gage, for the rows that must fail after their folder would have been made.
        WriteTestFile(dir.filePath("bad.gag"), "not a gage\r\n");
        for (QString &argument : arguments) {
            // Unlike refusalsGiveTheRealReason, "G" is only replaced when it stands alone.
            if (argument == QLatin1String("G"))
                argument = gage;
            else if (argument.startsWith(QLatin1Char('@')))
                argument.replace(0, 1, dir.path());
        }
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        if (written.isEmpty()) {
            QVERIFY(!run.err.isEmpty());
            // The folder made for the failed output is gone again.
            QVERIFY(!QFileInfo::exists(dir.filePath("new")));
        } else {
            QVERIFY2(QFileInfo(dir.filePath(written)).isFile(), qPrintable(run.err));
        }
    }

    // The notes of a printed gage name its file by the whole path, as the
    // window's do, however the command line reached it.
    void printedNotesNameTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The canonical path, so the expected text matches even when the temporary folder is
        // reached through a symbolic link.
        const QString root = QDir(dir.path()).canonicalPath();
        QVERIFY(QDir(root).mkpath("gages") && QDir(root).mkpath("work"));
        QVERIFY(QFile::copy(designedGage("weir.gag"), root + "/gages/weir.gag"));
        // Set for this one run and cleared before any check, so a failing check cannot leave later
        // tests running from this folder.
        m_workingDirectory = root + QStringLiteral("/work");
        // The gage is named by a path relative to the working directory.
        const Run run = cli({"print", "../gages/weir.gag", "-o", "weir.svg"});
        m_workingDirectory.clear();
        QCOMPARE(run.exitCode, 0);
        // The first of its three pages bears the notes by the baseline.
        const QByteArray svg = readAll(root + QStringLiteral("/work/weir-1.svg"));
        QVERIFY(svg.contains((root + QStringLiteral("/gages/weir.gag")).toUtf8()));
        // The relative spelling given on the command line does not appear.
        QVERIFY(!svg.contains("../gages"));
    }

    // --paper reads the window's list, names in any letter case and custom
    // sizes; --landscape turns the sheet.
    void printPaper_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSizeF>("sheetMm");
        // One row for each named paper in the window's list, under its own name and upright.
        for (const NamedPaper &named : NamedPapers())
            QTest::addRow("%s", qPrintable(named.name)) << named.name << false << named.sizeMm;
        // B5 is 176 × 250 mm, so turned it is 250 wide and 176 high.
        QTest::newRow("b5 turned") << "b5" << true << QSizeF(250, 176);
        QTest::newRow("TABLOID turned") << "TABLOID" << true << QSizeF(431.8, 279.4);
        QTest::newRow("custom") << "150x1000mm" << false << QSizeF(150, 1000);
        // Spaces around "x" and before "mm" are taken; turned, 150 × 1000 becomes 1000 × 150.
        QTest::newRow("custom, spaced, turned") << "150 x 1000 mm" << true << QSizeF(1000, 150);
    }
    void printPaper()
    {
        QFETCH(QString, paper);
        QFETCH(bool, landscape);
        QFETCH(QSizeF, sheetMm);
        const QString out = path("paper.pdf");
        QStringList arguments{"print", designedGage("weir.gag"), "-o", out, "--paper", paper};
        if (landscape)
            arguments << "--landscape";
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 0);
        const QByteArray pdf = readAll(out);
        // The first MediaBox in the PDF. The 15 bytes of "/MediaBox [0 0 " are skipped, leaving
        // width and height in points up to "]".
        const qsizetype box = pdf.indexOf("/MediaBox [0 0 ");
        QVERIFY(box >= 0);
        const QList<QByteArray> numbers = pdf.mid(box + 15, 40).split(']').first().split(' ');
        QVERIFY(numbers.size() >= 2);
        // Whole points, as the PDF writer rounds them.
        QVERIFY2(qAbs(numbers[0].toDouble() - sheetMm.width() / 25.4 * 72) <= 1
                     && qAbs(numbers[1].toDouble() - sheetMm.height() / 25.4 * 72) <= 1,
                 pdf.mid(box, 50).constData());
    }

    void helpAndVersion()
    {
        const Run help = cli({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QStringLiteral("rheomark-cli compute -o OUT.gag")));
        const Run version = cli({"--version"});
        QCOMPARE(version.exitCode, 0);
        // The version line's text begins as the report's first line does.
        QVERIFY(version.out.startsWith(QStringLiteral("Rheomark - Version 1.0")));
    }

    void importReadsATable()
    {
        const QString out = path("imported.gag");
        // Imported from a table whose first line names cm and L/s.
        const Run run = cli({"import", RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt", "-o", out});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject gage = showJson(out);
        QCOMPARE(gage.value("Hunits").toString(), QStringLiteral("cm"));
        // The fixture's pairs become 8 rows, with the table file's name kept in hQDataFile.
        QCOMPARE(gage.value("rows").toArray().size(), 8);
        QVERIFY(gage.value("hQDataFile").toString().endsWith(QStringLiteral("vnotch-cm-ls.txt")));
        QCOMPARE(gage.value("Description").toString(), QString());
    }

    // A table of one row, or with a discharge below the sill, is refused with
    // the file (and line) named; nothing is written, not even over an older gage.
    void importRefusesTablesThatAreNoRating_data()
    {
        QTest::addColumn<QString>("fixture");
        // The expected text follows the table's path directly, with a ":3" line number where one
        // is given.
        QTest::addColumn<QString>("message");  // after "FILE"
        QTest::newRow("one row") << "one-row.txt"
            << ": The rating table in one-row.txt has only one row.  A rating table needs at least two rows.";
        QTest::newRow("a discharge below the sill") << "negative-head.txt"
            << ":3: The head -0.5 on line 3 is not above the sill, yet its discharge 0.05 is above zero.";
    }
    void importRefusesTablesThatAreNoRating()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, message);
        const QString table = copyOfFixture(fixture, fixture);
        const QString out = path("refused.gag");
        QFile::remove(out);
        // First with no file at the output, then with an older one there, which must keep its
        // bytes after the refusal.
        for (const bool older : {false, true}) {
            if (older)
                writeFile("refused.gag", "an older gage\r\n");
            const Run run = cli({"import", table, "-o", out});
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(table + message), qPrintable(run.err));
            QVERIFY(run.out.isEmpty());
            // The output exists only when the older file was written before the run.
            QCOMPARE(QFile::exists(out), older);
            if (older)
                QCOMPARE(readAll(out), QByteArray("an older gage\r\n"));
        }
    }

    // Rows of zero discharge stay in the gage; a resampling proposes its range
    // within the flowing rows only, and the gage prints.
    void importKeepsZeroDischarges()
    {
        const QString table = QStringLiteral(RHEOMARK_TEST_DATA "/zero-discharge.txt");
        const QString kept = path("zero-kept.gag");
        QCOMPARE(cli({"import", table, "-o", kept}).exitCode, 0);
        const QJsonArray rows = showJson(kept).value("rows").toArray();
        // All 7 rows are kept, the first two at zero discharge.
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows.at(0).toArray().at(1).toDouble(), 0.0);
        QCOMPARE(rows.at(1).toArray().at(1).toDouble(), 0.0);
        // A gage whose first rows have zero discharge still prints.
        const Run printed = cli({"print", kept, "-o", path("zero-kept.pdf")});
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));

        const QString resampled = path("zero-resampled.gag");
        const Run run = cli({"import", table, "-o", resampled, "--resample"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QJsonArray pairs = showJson(resampled).value("rows").toArray();
        // The bounds on the resampled range come from the flowing rows of the fixture.
        QVERIFY(pairs.first().toArray().at(1).toDouble() >= 0.78);
        QVERIFY(pairs.last().toArray().at(1).toDouble() <= 12.1);
    }

    // show and report give a table on a step of 0.0002 m³/s with the step's
    // four decimals, every row its own.
    void showAndReportTheStep()
    {
        const QString gage = path("small-flume.gag");
        // 0.001 to 0.054 by 0.0002 in m and m³/s. The step's four decimals set how discharges are
        // written.
        const Run computed = cli({"compute", "-o", gage, "--k1", "0.4", "--u", "1.6", "--qmin", "0.001",
                                  "--qmax", "0.054", "--qinc", "0.0002", "--head-units", "m",
                                  "--flow-units", "m3/s"});
        QVERIFY2(computed.exitCode == 0, qPrintable(computed.err));
        const Run shown = cli({"show", gage});
        QCOMPARE(shown.exitCode, 0);
        // A row's discharge with four decimals followed by a space. No "0.00 " appears, so no
        // discharge was cut to two decimals.
        QVERIFY2(shown.out.contains(Dec("0.0012") + QLatin1Char(' ')), qPrintable(shown.out));
        QVERIFY(shown.out.contains(Dec("0.0265") + QLatin1Char(' ')));
        QVERIFY(!shown.out.contains(Dec("0.00 ")));
        const Run report = cli({"report", gage});
        QCOMPARE(report.exitCode, 0);
        // In the report a discharge of 0.0012 sits 12 spaces before its head, 0.0265 m, since h =
        // (Q / K1)^(1/u) = (0.0012 / 0.4)^(1/1.6) ≈ 0.0265.
        QVERIFY(report.out.contains(Dec("0.0012 ") + QString(12, QLatin1Char(' ')) + Dec("0.0265")));
        QVERIFY(!report.out.contains(Dec(" 0.00 ")));
    }

    void importPrintsTheUnitsMessages_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Only one unit on the first line: the head unit alone.
        QTest::newRow("A") << QByteArray("ft\r\n0.1 2\r\n")
                           << QStringLiteral("  No data were loaded.\n\nRecognized head units are m, cm, mm, ft, in.  Head units should");
        // A head unit that is not recognized.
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
        // The files are written while the data is gathered, since the rows need their paths.
        const QString bad = writeFile("furlong.gag", "Head units\tfurlong\r\n");
        QTest::newRow("unrecognised head unit") << QStringList{"show", bad}
                                                << bad + QStringLiteral(":1: Head units are not recognized.  No data were loaded.");
        const QString absent = path("absent.gag");
        // For missing files only the path and colon are checked, not the reason after them.
        QTest::newRow("missing layout file") << QStringList{"show", absent} << absent + QStringLiteral(": ");
        QTest::newRow("missing table") << QStringList{"import", absent, "-o", path("x.gag")} << absent + QStringLiteral(": ");
        QTest::newRow("missing gage to report") << QStringList{"report", absent} << absent + QStringLiteral(": ");
        const QString garbled = writeFile("garbled.txt", "ft cfs\r\n0.1 2\r\n0.2 abc\r\n");
        // The third line has text where its discharge should be.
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
        // Each message names the file, with a line number where it has one.
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }

    void showPrintsTheTableReadably()
    {
        const QString out = path("readable.gag");
        // 1 to 2 by 0.1 with the defaults gives the 11 rows checked below.
        QCOMPARE(cli({"compute", "-o", out, "--qmax", "2"}).exitCode, 0);
        const Run run = cli({"show", out});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("Rating table rows       11")));
        QVERIFY(run.out.contains(Dec("2.00")));
        QVERIFY(run.out.contains(Dec("1.587")));  // 2^(2/3) ft
    }

    // The equation's numbers in full, as the window's fields show them.
    void showPrintsTheEquationInFull()
    {
        // A K1 with many digits and a step of 0.0002.
        const QString out = path("vnotch-mm.gag");
        QCOMPARE(cli({"compute", "-o", out, "--k1", "0.00004316445", "--u", "2.5", "--head-units", "mm",
                      "--flow-units", "L/s", "--qmin", "0.5", "--qmax", "3", "--qinc", "0.0002"})
                     .exitCode,
                 0);
        const Run run = cli({"show", out});
        QCOMPARE(run.exitCode, 0);
        // K1 is shown with all its digits in fixed notation.
        QVERIFY2(run.out.contains(Dec("0.00004316445")), qPrintable(run.out.left(600)));
        QVERIFY(run.out.contains(Dec("0.0002")));
        // No exponent notation such as "E-05".
        QVERIFY(!run.out.contains(QLatin1String("E-05")));
    }

    void reportToStandardOutput()
    {
        const QString gage = path("reported.gag");
        QCOMPARE(cli({"compute", "-o", gage, "--qmax", "2"}).exitCode, 0);
        const Run run = cli({"report", gage});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        // The report begins with the version line, then a "Printed:" line that changes from run to
        // run.
        QVERIFY(run.out.startsWith(QStringLiteral("Rheomark - Version 1.0 \r\nPrinted: ")));
        // A gage without a description leaves its line empty.
        QVERIFY(run.out.contains(QStringLiteral("\r\n\r\nWALL GAGE DATA REPORT\r\n\r\n====")));
        // The units come from the layout file: ft and cfs, and the slope column for Z 1.5.
        QVERIFY(run.out.contains(QStringLiteral("   cu. ft/s (cfs)           feet                feet        \r\n")));
        QVERIFY(run.out.contains(Dec("    (1.5:1 slope)   \r\n")));
        // The third column is the distance along a 1.5:1 slope: h × √(1 + Z²) = 1.5874 × 1.8028 ≈
        // 2.862 for the top row at 2 cfs.
        QVERIFY(run.out.contains(Dec("             2.00               1.587               2.862   \r\n\r\n")));
        // After the rows, what they come from.
        QVERIFY2(run.out.endsWith(Dec("\r\n\r\nRating equation: Q = 1 h^1.5   (h in ft, Q in cfs)\r\n"
                                      "Discharge range: 1 to 2 cfs, step 0.1\r\n\r\n")), qPrintable(run.out.right(200)));
        // 26 CRLFs in all. The 11 stands for the rows from 1 to 2 by 0.1.
        QCOMPARE(run.out.count(QStringLiteral("\r\n")), 5 + 6 + 11 + 1 + 3);
    }

    // What the report writes to a file: the stdout text, apart from the time it was made.
    void reportToAFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("append");
        // What the file must start with before the new report. In the append row this is the older
        // content plus the separating blank lines.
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
        // 1 to 1.5 by 0.1 gives the 6 rows named below; the Ü shows text beyond ASCII surviving
        // the file.
        QCOMPARE(cli({"compute", "-o", gage, "--qmax", "1.5", "--description", "Kanal \u00DC"}).exitCode, 0);
        const QString out = path("report.txt");
        // Removed first, so "new file" and "append to a missing file" really start without one.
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
        // After the older content, the file matches standard output once both "Printed:" lines are
        // cut.
        QCOMPARE(withoutPrinted(written.mid(before.size())), withoutPrinted(cli({"report", gage}).out.toUtf8()));
    }

    // report --csv writes the table that import reads back: the same units
    // and rows, bit for bit, in centimetres and in feet; standard output
    // has the same text as the file.
    void reportCsvImportsBack_data()
    {
        QTest::addColumn<QStringList>("design");
        QTest::newRow("cm, L/s") << QStringList{"--k1", "0.0138", "--u", "2.5", "--head-units", "cm",
                                                "--flow-units", "L/s", "--qmin", "0.5", "--qmax", "30", "--qinc", "0.5"};
        // "1.522" would read two ways where "." groups digits.
        QTest::newRow("ft, cfs") << QStringList{"--k1", "4", "--u", Dec("1.522"), "--qmin", "0.1", "--qmax", "8", "--qinc", "0.1"};
    }
    void reportCsvImportsBack()
    {
        QFETCH(QStringList, design);
        const QString gage = path("csv-source.gag");
        QCOMPARE(cli(QStringList{"compute", "-o", gage} + design).exitCode, 0);
        const QString csv = path("table.csv");
        const Run run = cli({"report", gage, "--csv", "-o", csv});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY(run.out.startsWith(csv + QStringLiteral(": CSV of ")));
        // Standard output under de_DE equals the file written in the test's locale, so the CSV
        // does not depend on locale.
        QCOMPARE(cli({"report", gage, "--csv"}, "de_DE.UTF-8").out.toUtf8(), readAll(csv));

        const QString back = path("csv-back.gag");
        QCOMPARE(cli({"import", csv, "-o", back}).exitCode, 0);
        const QJsonObject before = showJson(gage);
        const QJsonObject after = showJson(back);
        QCOMPARE(after.value("Hunits"), before.value("Hunits"));
        QCOMPARE(after.value("Qunits"), before.value("Qunits"));
        QCOMPARE(after.value("LF"), before.value("LF"));
        QVERIFY(before.value("rows").toArray().size() > 10);
        // The rows come back identical: the CSV holds each value exactly.
        QCOMPARE(after.value("rows"), before.value("rows"));
    }

    void reportRefusesAnEmptyTable_data()
    {
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<bool>("exists");
        // Reporting to standard output, to a new file, over a file and appending to it.
        QTest::newRow("standard output") << QStringList{} << false;
        QTest::newRow("new file") << QStringList{"-o", path("none.txt")} << false;
        QTest::newRow("overwrite") << QStringList{"-o", path("none.txt")} << true;
        QTest::newRow("append") << QStringList{"-o", path("none.txt"), "--append"} << true;
    }
    void reportRefusesAnEmptyTable()
    {
        QFETCH(QStringList, output);
        QFETCH(bool, exists);
        // A valid layout with no rating rows ("N values = 0").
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
        // An existing file keeps its bytes, and no new file appears.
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
            // Every entry must carry every one of these keys, even when a value is null or an
            // empty list.
            for (const char *key : {"id", "family", "size", "K1", "K2", "u", "head_units", "flow_units",
                                    "h_min", "h_max", "needs", "source", "tag", "note"})
                QVERIFY2(entry.contains(QLatin1String(key)), key);
            families.insert(entry.value("family").toString());
            byId.insert(entry.value("id").toString(), entry);
        }
        // The seven families, as a set, so their order in the output does not matter.
        QCOMPARE(families, (QSet<QString>{"Parshall flume", "Montana flume", "Cutthroat flume",
                                          "V-notch weir", "Cipolletti weir", "Rectangular weir, suppressed",
                                          "Rectangular weir, contracted"}));
        const QJsonObject cipolletti = byId.value("cipolletti");
        QCOMPARE(cipolletti.value("K1").toDouble(), 3.367);
        // A Cipolletti weir needs its crest length and has no upper head bound (null).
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
        // An extra argument after "structures" is a usage error.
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
        // Expected row count, or 0 when the range is proposed by the program.
        QTest::addColumn<int>("rows");  // 0: proposed, at most 300
        QTest::addColumn<QString>("warning");
        QTest::newRow("9-in Parshall, its own units")
            << QStringList{"--structure", "parshall-9in"} << "ft" << "cfs" << 3.07 << "Parshall flume 9 in" << 0 << "";
        QTest::newRow("90-deg V-notch in cm and L/s")
            << QStringList{"--structure", "vnotch-90", "--head-units", "cm", "--flow-units", "L/s"}
            << "cm" << "L/s" << 2.4724 * 28.316846592 / std::pow(30.48, 2.5) << "V-notch weir 90° (Kindsvater-Shen)" << 0 << "";
        QTest::newRow("Cipolletti, range given")
            << QStringList{"--structure", "cipolletti", "--crest-length", "2", "--qmin", "0.5", "--qmax", "3.5", "--qinc", "0.5", "--description", "Ditch 4"}
            << "ft" << "cfs" << 6.734 << "Ditch 4" << 7 << "Discharges below";
        // Every entry has a head range now: no --qmax is needed.
        QTest::newRow("1-ft Parshall, range proposed")
            << QStringList{"--structure", "parshall-1ft"} << "ft" << "cfs" << 4.0 << "Parshall flume 1 ft" << 0 << "";
        QTest::newRow("Cipolletti, range proposed")
            << QStringList{"--structure", "cipolletti", "--crest-length", "3", "--head-units", "m", "--flow-units", "L/s"}
            << "m" << "L/s" << 3.367 * (3 / 0.3048) * 28.316846592 * std::pow(1 / 0.3048, 1.5) << "Cipolletti weir, crest length 3 m" << 0 << "";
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
        // A warning appears exactly when the row expects one, and then contains the row's phrase.
        QCOMPARE(run.err.contains(QStringLiteral("warning")), !warning.isEmpty());
        QVERIFY2(run.err.contains(warning), qPrintable(run.err));
        const QJsonObject gage = showJson(out);
        QCOMPARE(gage.value("Hunits").toString(), hunits);
        QCOMPARE(gage.value("Qunits").toString(), qunits);
        QCOMPARE(gage.value("Description").toString(), description);
        // The layout file keeps seven significant digits of K1; its rows are exact.
        if (!arguments.contains(QStringLiteral("rectangular-contracted")))
            QVERIFY(std::fabs(gage.value("K1").toDouble() / K1 - 1) < 1e-6);
        const QJsonArray table = gage.value("rows").toArray();
        const qsizetype count = table.size();
        if (rows) {
            QCOMPARE(count, qsizetype(rows));
        } else {
            // A proposed range yields between 2 and 301 rows.
            QVERIFY2(count >= 2 && count <= 301, qPrintable(QString::number(count)));
            // A proposed step sets the top ticks at least 1.5 mm apart (heads in metres).
            const double top = table.at(count - 1).toArray().at(0).toDouble();
            const double below = table.at(count - 2).toArray().at(0).toDouble();
            QVERIFY2(1000 * (top - below) >= 1.5 - 1e-4, qPrintable(QString::number(1000 * (top - below))));
        }
    }

    // What would mislead or be hard to read on the printed gage goes to
    // standard error before the file is written, and the print goes on;
    // nothing is said of a gage that reads well.
    void printWarnsFirst_data()
    {
        // The gage to print is either made with these arguments or, when they are empty, the file
        // in the next column.
        QTest::addColumn<QStringList>("make");  // arguments of compute; empty: the gage given
        QTest::addColumn<QString>("gage");
        QTest::addColumn<QStringList>("warnings");  // a phrase of each, in order
        QTest::newRow("Parshall example") << QStringList{} << QStringLiteral(RHEOMARK_EXAMPLES "/parshall-1ft.gag")
                                          << QStringList{};
        QTest::newRow("V-notch example") << QStringList{} << QStringLiteral(RHEOMARK_EXAMPLES "/vnotch-90-metric.gag")
                                         << QStringList{};
        // The proposed range prints without warnings; the next row narrows the step and gets two.
        QTest::newRow("V-notch in cm and L/s as proposed")
            << QStringList{"--structure", "vnotch-90", "--head-units", "cm", "--flow-units", "L/s"} << QString()
            << QStringList{};
        QTest::newRow("V-notch in cm and L/s at 0.5 L/s")
            << QStringList{"--structure", "vnotch-90", "--head-units", "cm", "--flow-units", "L/s", "--qmin", "1.5",
                           "--qmax", "123", "--qinc", "0.5"}
            << QString() << QStringList{"one column of digits", "hard to tell apart"};
        QTest::newRow("labels rounded to whole numbers")
            << QStringList{"--qmin", "1", "--qmax", "3", "--qinc", "0.1", "--label-every", "2", "--decimals", "0"}
            << QString() << QStringList{"read as values their ticks do not have: the tick at"};
    }
    void printWarnsFirst()
    {
        QFETCH(QStringList, make);
        QFETCH(QString, gage);
        QFETCH(QStringList, warnings);
        if (gage.isEmpty()) {
            gage = path("warned.gag");
            const Run made = cli(QStringList{"compute", "-o", gage} + make);
            QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        }
        const QString pdf = path("warned.pdf");
        QFile::remove(pdf);
        const Run run = cli({"print", gage, "-o", pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(QFileInfo::exists(pdf));
        // Standard error is cut at each "rheomark-cli: " prefix, so there is one piece per
        // warning, in order.
        const QStringList lines = run.err.split(QStringLiteral("rheomark-cli: "), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), warnings.size());
        for (qsizetype i = 0; i < warnings.size(); ++i) {
            QVERIFY2(lines[i].startsWith(QLatin1String("warning: ")), qPrintable(lines[i]));
            QVERIFY2(lines[i].contains(warnings[i]), qPrintable(lines[i]));
        }
        // None of the warnings speaks of what was "just printed".
        QVERIFY(!run.err.contains(QLatin1String("just printed")));

        // An output that cannot be written is found before the gage is
        // looked at: its reason alone, and nothing written.
        if (!warnings.isEmpty()) {
            const QString notAFolder = WriteTestFile(path("not-a-folder"), "a file");
            const Run blocked = cli({"print", gage, "-o", notAFolder + QStringLiteral("/warned.pdf")});
            QCOMPARE(blocked.exitCode, 1);
            QVERIFY2(blocked.err.startsWith(QLatin1String("rheomark-cli: ")), qPrintable(blocked.err));
            QVERIFY2(blocked.err.contains(QLatin1String("is a file, not a folder")), qPrintable(blocked.err));
        }
    }

    // A gage says what its rows come from: a contracted weir its formula with
    // the crest length, never the K1, K2 and U it keeps; a table its file.
    void ratingShownHonestly()
    {
        const QString weir = path("weir.gag");
        QCOMPARE(cli({"compute", "-o", weir, "--structure", "rectangular-contracted", "--crest-length", "3"}).exitCode, 0);
        const Run shown = cli({"show", weir});
        QCOMPARE(shown.exitCode, 0);
        // The formula with its crest length stands in place of K1, K2 and U.
        QVERIFY2(shown.out.contains(Dec("Rating formula          Q = 3.33 h^1.5 (3 - 0.2 h), solved point by point")), qPrintable(shown.out));
        QVERIFY(shown.out.contains(QLatin1String("Standard structure      Rectangular weir, contracted, crest length 3 ft")));
        // No expression with "(h + " appears in what is shown.
        QVERIFY2(!shown.out.contains(QLatin1String("(h + ")), qPrintable(shown.out));
        const QJsonObject json = showJson(weir);
        const QJsonObject source = json.value("RatingSource").toObject();
        // The JSON names the structure and its crest length.
        QCOMPARE(source.value("kind").toString(), QStringLiteral("structure"));
        QCOMPARE(source.value("structure").toString(), QStringLiteral("rectangular-contracted"));
        QCOMPARE(source.value("crestLength").toDouble(), 3.0);
        QVERIFY(json.contains("K1"));  // the older fields stay
        const Run report = cli({"report", weir});
        // The report's closing line gives the same formula with its units.
        QVERIFY2(report.out.contains(QLatin1String("\r\n") + Dec("Rating formula: Q = 3.33 h^1.5 (3 - 0.2 h), solved point by point   (h in ft, Q in cfs)\r\n")), qPrintable(report.out));

        const QString table = path("table.gag");
        QCOMPARE(cli({"import", QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt"), "-o", table}).exitCode, 0);
        const Run tableShown = cli({"show", table});
        // A table gage shows neither a discharge range nor an equation.
        QVERIFY2(tableShown.out.contains(QLatin1String("rows stand at the measured heads")), qPrintable(tableShown.out));
        QVERIFY(!tableShown.out.contains(QLatin1String("Discharge range")));
        QVERIFY(!tableShown.out.contains(QLatin1String("Rating equation")));
        QCOMPARE(showJson(table).value("RatingSource").toObject().value("kind").toString(), QStringLiteral("table"));
    }

    // A flume gage states its dimensions: in words and one to a line in the
    // text, as an object of numbers in the JSON; its print says where the
    // gauging station goes, and set makes its rows again from them.
    void flumeShownWithItsDimensions()
    {
        // A fixture of a flume built from its dimensions, copied so that set can change it.
        const QString flume = copyOfFixture(QStringLiteral("ramp-flume.gag"), QStringLiteral("flume.gag"));
        const Run shown = cli({"show", flume});
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.out.contains(QLatin1String("\nFlume from dimensions   ")), qPrintable(shown.out));
        QVERIFY2(shown.out.contains(QLatin1String("\nFlume throat            trapezoid\n")), qPrintable(shown.out));
        QVERIFY2(shown.out.contains(Dec("\nThroat width            2.5 ft\n")), qPrintable(shown.out));
        QVERIFY2(shown.out.contains(Dec("\nThroat side slope       1.5:1\n")), qPrintable(shown.out));
        // Only the dimensions its throat shape uses are shown.
        QVERIFY2(!shown.out.contains(QLatin1String("Throat diameter")), qPrintable(shown.out));

        const QJsonObject source = showJson(flume).value("RatingSource").toObject();
        QCOMPARE(source.value("kind").toString(), QStringLiteral("flume"));
        QCOMPARE(source.value("recorded").toString(), QStringLiteral("flume"));
        const QJsonObject dimensions = source.value("Flume").toObject();
        QCOMPARE(dimensions.value("LengthUnits").toString(), QStringLiteral("ft"));
        QCOMPARE(dimensions.value("Throat").toString(), QStringLiteral("trapezoid"));
        QCOMPARE(dimensions.value("ThroatWidth").toDouble(), 2.5);
        QCOMPARE(dimensions.value("ThroatSideSlope").toDouble(), 1.5);
        QCOMPARE(dimensions.value("SillHeight").toDouble(), 0.5);
        QCOMPARE(dimensions.value("Approach").toString(), QStringLiteral("trapezoid"));
        QCOMPARE(dimensions.value("ApproachWidth").toDouble(), 1.0);
        QVERIFY(!dimensions.contains("ThroatDiameter"));
        // The first of the source's text lines opens with the same words as the shown text.
        QVERIFY(source.value("lines").toArray().first().toString().startsWith(QLatin1String("Flume from dimensions: ")));

        // Above the top of the gage, on whichever page that is.
        QVERIFY(QDir(m_dir.path()).mkpath("flume-print"));
        const Run printed = cli({"print", flume, "-o", path("flume-print/flume.svg")});
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
        QByteArray drawn;
        // The notes are looked for across every page, since the station's place may fall on any of
        // them.
        for (const QString &page : QDir(path("flume-print")).entryList({"*.svg"}, QDir::Files))
            drawn += readAll(path("flume-print/") + page);
        QVERIFY(drawn.contains("Gauging station: "));
        QVERIFY(drawn.contains("upstream of the start of the ramp."));
        QVERIFY(drawn.contains("Gage zero is at the sill crest."));

        const QJsonObject before = showJson(flume);
        const double top = before.value("Qmax").toDouble();
        // Halving Qmax makes fewer rows from the same dimensions.
        const Run set = cli({"set", flume, "--qmax", QString::number(top / 2)});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        const QJsonObject after = showJson(flume);
        QCOMPARE(after.value("Qmax").toDouble(), top / 2);
        QCOMPARE(after.value("RatingSource").toObject().value("Flume").toObject(), dimensions);
        QVERIFY(after.value("rows").toArray().size() < before.value("rows").toArray().size());
        // A hundred times the top is beyond what the flume can pass, so set fails and exits with
        // 1.
        const Run refused = cli({"set", flume, "--qmax", QString::number(top * 100)});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QLatin1String("cannot pass")), qPrintable(refused.err));
    }

    // set with a discharge range makes the rows again from what made them;
    // a table read from a file is refused and left as it was.
    void setRecomputesOverANewRange_data()
    {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("top");
        QTest::newRow("contracted weir") << QStringList{"compute", "--structure", "rectangular-contracted", "--crest-length", "3"}
                                         << QStringList{"--qmin", "1", "--qmax", "5", "--qinc", "0.5"} << 0 << 9 << 5.0;
        QTest::newRow("Parshall flume, top only") << QStringList{"compute", "--structure", "parshall-1ft", "--qmin", "1", "--qinc", "1", "--qmax", "4"}
                                                  << QStringList{"--qmax", "10"} << 0 << 10 << 10.0;
        QTest::newRow("equation") << QStringList{"compute", "--k1", "2", "--qmin", "1", "--qmax", "4", "--qinc", "1"}
                                  << QStringList{"--qmax", "8"} << 0 << 8 << 8.0;
        QTest::newRow("weir beyond its peak") << QStringList{"compute", "--structure", "rectangular-contracted", "--crest-length", "1"}
                                              << QStringList{"--qmax", "50"} << 1 << 0 << 0.0;
        // A table read from a file has no rule to make new rows, so set refuses it.
        QTest::newRow("table from a file") << QStringList{"import", QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt")}
                                           << QStringList{"--qmax", "10"} << 1 << 0 << 0.0;
    }
    void setRecomputesOverANewRange()
    {
        QFETCH(QStringList, made);
        QFETCH(QStringList, range);
        QFETCH(int, exitCode);
        QFETCH(int, rows);
        QFETCH(double, top);
        const QString gage = path("again.gag");
        QFile::remove(gage);
        // The -o follows the arguments that made the gage.
        QCOMPARE(cli(made + QStringList{"-o", gage}).exitCode, 0);
        QFile before(gage);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();

        const Run run = cli(QStringList{"set", gage} + range);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode != 0) {
            QVERIFY(!run.err.isEmpty());
            QFile after(gage);
            QVERIFY(after.open(QIODevice::ReadOnly));
            // A refused set leaves every byte of the file.
            QCOMPARE(after.readAll(), bytes);
            return;
        }
        const QJsonObject json = showJson(gage);
        const QJsonArray table = json.value("rows").toArray();
        QCOMPARE(table.size(), qsizetype(rows));
        // The last row lands exactly on the new top.
        QCOMPARE(table.last().toArray().at(1).toDouble(), top);
        QCOMPARE(json.value("Qmax").toDouble(), top);
    }

    // Refused: nothing is written, the message says why.
    void structureRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Wrong or missing options exit with 2; ranges the structure cannot carry exit with 1.
        QTest::newRow("unknown id") << QStringList{"--structure", "parshall-7in"} << 2 << "no structure 'parshall-7in'";
        QTest::newRow("no crest length") << QStringList{"--structure", "cipolletti", "--qmax", "5"} << 2 << "crest length";
        QTest::newRow("crest length 0") << QStringList{"--structure", "rectangular-suppressed", "--crest-length", "0", "--qmax", "5"} << 2 << "crest length greater than 0";
        QTest::newRow("negative crest length") << QStringList{"--structure", "cipolletti", "--crest-length", "-2", "--qmax", "5"} << 2 << "crest length greater than 0";
        QTest::newRow("crest length of a flume") << QStringList{"--structure", "parshall-1ft", "--crest-length", "2"} << 2 << "no crest length";
        QTest::newRow("beyond the valid range") << QStringList{"--structure", "vnotch-90", "--qmin", "1", "--qmax", "100", "--qinc", "1"} << 1 << "cannot pass";
        QTest::newRow("beyond the weir's peak") << QStringList{"--structure", "rectangular-contracted", "--crest-length", "1", "--qmax", "50"} << 1 << "cannot pass";
        QTest::newRow("crest too short for its range") << QStringList{"--structure", "cipolletti", "--crest-length", "0.5"} << 1 << "no valid head range";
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
        // 1 to 33 by 1 gives 33 rows within the measured discharges.
        QTest::newRow("range given") << QStringList{"--resample", "--qmin", "1", "--qmax", "33", "--qinc", "1"} << 0 << 33 << "";
        QTest::newRow("range proposed") << QStringList{"--resample"} << 0 << 0 << "";
        // A qmin of 0.5 is below the lowest measured discharge, so it is refused with 1.
        QTest::newRow("below the measured") << QStringList{"--resample", "--qmin", "0.5", "--qmax", "30", "--qinc", "0.5"} << 1 << 0 << "outside the measured";
        // Range options without --resample are a usage error.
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
        if (rows) {
            QCOMPARE(pairs.size(), qsizetype(rows));
        } else {
            // A proposed step sets the top ticks at least 1.5 mm apart (heads in metres).
            QVERIFY(pairs.size() >= 2 && pairs.size() <= 301);
            const double top = pairs.at(pairs.size() - 1).toArray().at(0).toDouble();
            const double below = pairs.at(pairs.size() - 2).toArray().at(0).toDouble();
            QVERIFY2(1000 * (top - below) >= 1.5 - 1e-4, qPrintable(QString::number(1000 * (top - below))));
        }
        // Resampled rows stay between the lowest and the highest measured discharge.
        QVERIFY(pairs.first().toArray().at(1).toDouble() >= 0.78);
        QVERIFY(pairs.last().toArray().at(1).toDouble() <= 33.2);
        QVERIFY(gage.value("hQDataFile").toString().endsWith("vnotch-cm-ls.txt"));
    }

    // The design options shape a new gage; what the user gives wins over what
    // the computation proposes (decimals from the range, a round first label).
    void designOptionsOnANewGage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariantMap>("expected");
        const QString table = QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt");
        const QStringList compute{"compute"};
        const QStringList import{"import", table};
        QTest::newRow("description") << compute + QStringList{"--description", "Ditch 4, left wall"}
                                     << QVariantMap{{"Description", "Ditch 4, left wall"}};
        // 4 is the top of the allowed text sizes and is taken.
        QTest::newRow("text size at its top") << compute + QStringList{"--text-size", "4"} << QVariantMap{{"TextSize", 4.0}};
        QTest::newRow("decimals win over the range's") << compute + QStringList{"--decimals", "3"} << QVariantMap{{"Decimals", 3}};
        QTest::newRow("no decimals") << compute + QStringList{"--decimals", "0"} << QVariantMap{{"Decimals", 0}};
        QTest::newRow("label interval, round first label")
            << compute + QStringList{"--qmin", "0.2", "--qmax", "16", "--label-every", "5"}
            << QVariantMap{{"LabeledTickInterval", 5}, {"FirstLabelOffset", 3}};  // 0.5 is the fourth tick
        QTest::newRow("first label given wins")
            << compute + QStringList{"--qmin", "0.2", "--qmax", "16", "--label-every", "5", "--first-label", "1"}
            << QVariantMap{{"LabeledTickInterval", 5}, {"FirstLabelOffset", 1}};
        // A non-zero slope sets SlopeChoice to 1 and Z to the value given.
        QTest::newRow("on a slope") << compute + QStringList{"--slope", "2.5"} << QVariantMap{{"SlopeChoice", 1}, {"Z", 2.5}};
        QTest::newRow("slope 0 is vertical") << compute + QStringList{"--slope", "0"} << QVariantMap{{"SlopeChoice", 0}, {"Z", 0.0}};
        // --vertical turns off the slope but leaves the default Z of 1.5, while --slope 0 sets Z
        // to 0 as well.
        QTest::newRow("vertical keeps Z") << compute + QStringList{"--vertical"} << QVariantMap{{"SlopeChoice", 0}, {"Z", 1.5}};
        QTest::newRow("value after =") << compute + QStringList{"--text-size=0.25"} << QVariantMap{{"TextSize", 0.25}};
        QTest::newRow("plain by default") << compute << QVariantMap{{"MachineReadable", false}};
        QTest::newRow("markers") << compute + QStringList{"--markers"} << QVariantMap{{"MachineReadable", true}};
        // Markers are taken on import as on compute.
        QTest::newRow("import with markers") << import + QStringList{"--markers"} << QVariantMap{{"MachineReadable", true}};
        QTest::newRow("from a structure")
            << compute + QStringList{"--structure", "vnotch-90", "--label-every", "4", "--description", "Notch 2"}
            << QVariantMap{{"LabeledTickInterval", 4}, {"Description", "Notch 2"}};
        QTest::newRow("import") << import + QStringList{"--label-every", "2", "--decimals", "1", "--slope", "1.5", "--text-size", "1.25"}
                                << QVariantMap{{"LabeledTickInterval", 2}, {"Decimals", 1}, {"SlopeChoice", 1},
                                               {"Z", 1.5}, {"TextSize", 1.25}};
        QTest::newRow("import resampled, decimals given")
            << import + QStringList{"--resample", "--qmin", "1", "--qmax", "33", "--qinc", "0.5", "--decimals", "0"}
            << QVariantMap{{"Decimals", 0}, {"Qinc", 0.5}};
    }
    void designOptionsOnANewGage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariantMap, expected);
        const QString out = path("designed.gag");
        QFile::remove(out);
        const Run run = cli(arguments + QStringList{"-o", out});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject gage = showJson(out);
        // Only the listed fields are compared, through toVariant, so other fields may take any
        // value.
        for (auto field = expected.cbegin(); field != expected.cend(); ++field)
            QCOMPARE(gage.value(field.key()).toVariant(), field.value());
    }

    // A value the window's design fields would refuse is refused with the
    // same message, as a usage error, and the file that -o or set names keeps
    // every byte.
    void designOptionsRefused_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Shared messages: the same refusal for several values.
        const QString textSize = QStringLiteral("--text-size: The label text-size factor must be a number from 0.25 to 4.");
        const QString decimals = QStringLiteral("--decimals: The decimal precision for labels must be a whole number of 0 or more.");
        const QString interval = QStringLiteral("--label-every: The labeled tick interval must be 1, 2, 4, 5 or 10");
        const QString slope = QStringLiteral("--slope: The slope Z must be a number of 0 or more: 0 for a vertical "
                                             "gage, or Z horizontal to 1 vertical for a gage on a slope.");
        // Each case becomes three rows, one for each of compute, import and set.
        const struct
        {
            const char *name;
            QStringList options;
            int exitCode;
            QString message;
        } cases[] = {
            {"text size below 0.25", {"--text-size", "0.2"}, 2, textSize},
            {"text size above 4", {"--text-size", "4.01"}, 2, textSize},
            {"text size not a number", {"--text-size", "big"}, 2, "--text-size: \"big\" is not a number."},
            {"negative decimals", {"--decimals", "-1"}, 2, decimals},
            {"decimals not whole", {"--decimals", "1.5"}, 2, decimals},
            {"decimals beyond 16 bits", {"--decimals", "40000"}, 2, decimals},
            {"label interval 3", {"--label-every", "3"}, 2, interval},
            {"label interval 2.5", {"--label-every", "2.5"}, 2, interval},
            // Beyond what an int holds: refused as any other wrong value,
            // never converted.
            {"label interval 1e10", {"--label-every", "1e10"}, 2, interval},
            {"label interval 2147483648", {"--label-every", "2147483648"}, 2, interval},
            {"label interval -2147483649", {"--label-every", "-2147483649"}, 2, interval},
            {"label interval 65546", {"--label-every", "65546"}, 2, interval},
            {"label interval 3e38", {"--label-every", "3e38"}, 2, interval},
            {"decimals 1e10", {"--decimals", "1e10"}, 2, decimals},
            {"decimals 2147483648", {"--decimals", "2147483648"}, 2, decimals},
            {"decimals -1e10", {"--decimals", "-1e10"}, 2, decimals},
            {"first label 1e10", {"--label-every", "10", "--first-label", "1e10"}, 2,
             "--first-label: The first labeled tick position must be a whole number from 0 to 9"},
            {"first label 2147483648", {"--first-label", "2147483648"}, 2,
             "--first-label: The first labeled tick position"},
            {"first label -1e10", {"--first-label", "-1e10"}, 2, "--first-label: The first labeled tick position"},
            {"text size 1e10", {"--text-size", "1e10"}, 2, textSize},
            {"number beyond a float", {"--label-every", "1e39"}, 2, "--label-every: \"1e39\" is too large a number"},
            {"first label at the interval", {"--label-every", "4", "--first-label", "4"}, 2,
             "--first-label: The first labeled tick position must be a whole number from 0 to 3"},
            {"negative first label", {"--first-label", "-1"}, 2, "--first-label: The first labeled tick position"},
            {"first label with every tick labelled", {"--label-every", "1", "--first-label", "1"}, 2,
             "can only be 0"},
            {"negative slope", {"--slope", "-0.5"}, 2, slope},
            {"slope and vertical", {"--slope", "2", "--vertical"}, 2, "--slope and --vertical do not go together"},
            {"option without its value", {"--decimals"}, 2, "option --decimals needs a value"},
            {"markers with a value", {"--markers=1"}, 2, "--markers"},
        };
        for (const char *verb : {"compute", "import", "set"}) {
            for (const auto &c : cases) {
                QTest::addRow("%s: %s", verb, c.name) << QString::fromLatin1(verb) << c.options << c.exitCode << c.message;
            }
        }
        // These rows exist for set or compute alone, unlike the cases above.
        QTest::newRow("set: markers and no markers")
            << "set" << QStringList{"--markers", "--no-markers"} << 2 << "--markers and --no-markers do not go together";
        QTest::newRow("compute: no markers is set's") << "compute" << QStringList{"--no-markers"} << 2 << "--no-markers";
        // The gage's own interval bounds the first label when none is given.
        QTest::newRow("set: first label beyond the gage's interval")
            << "set" << QStringList{"--first-label", "5"} << 2 << "from 0 to 4";
    }
    void designOptionsRefused()
    {
        QFETCH(QString, verb);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // The target is made anew for each row; with compute and import it is the -o output, and
        // its bytes must survive the refusal.
        const QString target = designedGage("target.gag");
        const QByteArray before = readAll(target);
        QStringList arguments{verb};
        if (verb == QLatin1String("import"))
            arguments << QStringLiteral(RHEOMARK_TEST_DATA "/vnotch-cm-ls.txt");
        if (verb == QLatin1String("set"))
            arguments << target;
        else
            arguments << "-o" << target;
        const Run run = cli(arguments + options);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(readAll(target), before);
    }

    // set changes the fields its options name and nothing else, rating table included.
    void setChangesOnlyItsFields_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QVariantMap>("changed");
        // The gage is on a 1.5:1 slope, labelled on every 5th tick from the 4th.
        QTest::newRow("description") << QStringList{"--description", "Kanal \u00DC, rechts"}
                                     << QVariantMap{{"Description", "Kanal \u00DC, rechts"}};
        QTest::newRow("text size") << QStringList{"--text-size", "1.75"} << QVariantMap{{"TextSize", 1.75}};
        QTest::newRow("decimals") << QStringList{"--decimals", "0"} << QVariantMap{{"Decimals", 0}};
        // Discharges 0.25 to 2.5 by 0.25: a new interval labels them round.
        QTest::newRow("wider interval, round label") << QStringList{"--label-every", "10"}
                                                     << QVariantMap{{"LabeledTickInterval", 10}, {"FirstLabelOffset", 9}};
        QTest::newRow("narrower interval, round labels")
            << QStringList{"--label-every", "2"} << QVariantMap{{"LabeledTickInterval", 2}, {"FirstLabelOffset", 1}};
        // With an unchanged interval, FirstLabelOffset keeps its 3.
        QTest::newRow("the same interval keeps the first label")
            << QStringList{"--label-every", "5"} << QVariantMap{{"LabeledTickInterval", 5}};
        QTest::newRow("narrower interval, first label given")
            << QStringList{"--label-every", "2", "--first-label", "1"}
            << QVariantMap{{"LabeledTickInterval", 2}, {"FirstLabelOffset", 1}};
        QTest::newRow("first label") << QStringList{"--first-label", "4"} << QVariantMap{{"FirstLabelOffset", 4}};
        QTest::newRow("steeper slope") << QStringList{"--slope", "2.5"} << QVariantMap{{"Z", 2.5}};
        QTest::newRow("vertical keeps Z") << QStringList{"--vertical"} << QVariantMap{{"SlopeChoice", 0}};
        QTest::newRow("slope 0") << QStringList{"--slope", "0"} << QVariantMap{{"SlopeChoice", 0}, {"Z", 0.0}};
        QTest::newRow("markers") << QStringList{"--markers"} << QVariantMap{{"MachineReadable", true}};
        // --no-markers on a plain gage changes nothing.
        QTest::newRow("no markers on a plain gage") << QStringList{"--no-markers"} << QVariantMap{};
    }
    void setChangesOnlyItsFields()
    {
        QFETCH(QStringList, options);
        QFETCH(QVariantMap, changed);
        const QString gage = designedGage("set.gag");
        QJsonObject expected = showJson(gage);
        // The starting offset from designedGage, checked so the rows above start from known
        // values.
        QCOMPARE(expected.value("FirstLabelOffset").toInt(), 3);
        QVERIFY(!expected.isEmpty());
        // Only the fields a row names change; the rest, rows included, must stay as shown before.
        for (auto field = changed.cbegin(); field != changed.cend(); ++field)
            expected.insert(field.key(), QJsonValue::fromVariant(field.value()));

        const Run run = cli(QStringList{"set", gage} + options);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QCOMPARE(run.out, gage + QStringLiteral(": 10 rating table rows\n"));
        QCOMPARE(showJson(gage), expected);
    }

    // A gage labelled every 10th tick at 1, 2, 3 and set to every 5th keeps its
    // labels round (0.5, 1, 1.5 ...) unless the same command names the first label.
    void setNewIntervalKeepsRoundLabels_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("offset");
        // Every 5th from offset 3 starts at 0.5.
        QTest::newRow("every 5th: 0.5, 1.0, 1.5") << QStringList{"--label-every", "5"} << 3;
        QTest::newRow("every other: 0.2, 0.4") << QStringList{"--label-every", "2"} << 0;
        QTest::newRow("first label given") << QStringList{"--label-every", "5", "--first-label", "0"} << 0;
        // --first-label given before --label-every still wins.
        QTest::newRow("first label given, after") << QStringList{"--first-label", "1", "--label-every", "5"} << 1;
    }
    void setNewIntervalKeepsRoundLabels()
    {
        QFETCH(QStringList, options);
        QFETCH(int, offset);
        const QString gage = path("round.gag");
        QFile::remove(gage);
        // 0.2 to 16 by 0.1 labelled every 10th tick.
        QCOMPARE(cli({"compute", "-o", gage, "--qmin", "0.2", "--qmax", "16", "--qinc", "0.1", "--label-every", "10"})
                     .exitCode,
                 0);
        // Offset 8 puts the first label on 0.2 + 8 × 0.1 = 1.0.
        QCOMPARE(showJson(gage).value("FirstLabelOffset").toInt(), 8);
        const Run run = cli(QStringList{"set", gage} + options);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(showJson(gage).value("FirstLabelOffset").toInt(), offset);
    }

    void setLeavesTheFileAlone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no options") << "small-metric.gag" << QStringList{} << 2 << "set needs at least one design option";
        QTest::newRow("two gages") << "small-metric.gag" << QStringList{"other.gag", "--decimals", "1"} << 2
                                   << "set needs one gage layout file";
        // An empty file column means no gage at the target at all.
        QTest::newRow("missing gage") << "" << QStringList{"--decimals", "1"} << 1 << ": no such file";
        QTest::newRow("not a layout file") << "vnotch-cm-ls.txt" << QStringList{"--decimals", "1"} << 1
                                           << "This is not a gage layout file";
    }
    void setLeavesTheFileAlone()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString target = path("alone.gag");
        QFile::remove(target);
        if (!file.isEmpty())
            copyOfFixture(file, "alone.gag");
        const QByteArray before = readAll(target);
        const Run run = cli(QStringList{"set", target} + options);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(QFile::exists(target), !file.isEmpty());
        QCOMPARE(readAll(target), before);
        // Exactly one entry starting "alone.gag" (hidden ones included), or none: no temporary or
        // backup copy is left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList({"alone.gag*"}, QDir::Files | QDir::Hidden).size(), file.isEmpty() ? 0 : 1);
    }

    // Each verb explains itself: its usage, and every option it takes.
    void verbHelp_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QStringList>("options");
        // The design options shared by compute, import and set.
        const QStringList design{"--description TEXT", "--text-size N", "--decimals N", "--label-every N",
                                 "--first-label N", "--slope Z", "--vertical"};
        QTest::newRow("compute") << "compute"
                                 << QStringList{"-o OUT.gag", "--k1 N", "--k2 N", "--u N", "--qmin N", "--qmax N", "--qinc N",
                                                "--head-units UNIT", "--flow-units UNIT", "--structure ID", "--crest-length L"}
                                        + design;
        QTest::newRow("import") << "import" << QStringList{"-o OUT.gag", "--resample", "--qmin N", "--qmax N", "--qinc N"} + design;
        QTest::newRow("set") << "set" << design;
        QTest::newRow("structures") << "structures" << QStringList{"--json"};
        QTest::newRow("show") << "show" << QStringList{"--json"};
        QTest::newRow("report") << "report" << QStringList{"-o OUT.txt", "--append"};
        QTest::newRow("print") << "print" << QStringList{"-o OUT", "--ratio R", "--paper SIZE", "--landscape", "--margin MM",
                                                         "--labels-font NAME", "--notes-font NAME"};
    }
    void verbHelp()
    {
        QFETCH(QString, verb);
        QFETCH(QStringList, options);
        // --help and -h give the same checks.
        for (const char *help : {"--help", "-h"}) {
            const Run run = cli({verb, help});
            QCOMPARE(run.exitCode, 0);
            QVERIFY(run.err.isEmpty());
            QVERIFY2(run.out.startsWith(QStringLiteral("Usage: rheomark-cli %1 ").arg(verb)), qPrintable(run.out));
            for (const QString &option : options)
                QVERIFY2(run.out.contains(QStringLiteral("\n  ") + option + QLatin1Char(' ')), qPrintable(option));
            // No line runs past a terminal's width.
            for (const QString &line : run.out.split(QLatin1Char('\n')))
                QVERIFY2(line.size() <= 80, qPrintable(line));
        }
        const Run unknown = cli({verb, "--no-such-option"});
        QCOMPARE(unknown.exitCode, 2);
        QVERIFY2(unknown.err.contains(QStringLiteral("unknown option --no-such-option")), qPrintable(unknown.err));
        QVERIFY(unknown.err.contains(QStringLiteral("Try 'rheomark-cli %1 --help'").arg(verb)));
        QVERIFY(unknown.out.isEmpty());

        // The overall help names the verb with its usage.
        QVERIFY(cli({"--help"}).out.contains(QStringLiteral("\n  rheomark-cli %1 ").arg(verb)));
    }

    // Several gages into a folder, one PDF each named after its gage; one that
    // fails is named and the others still print.
    void printIntoAFolder_data()
    {
        QTest::addColumn<QStringList>("gages");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("pdfs");
        QTest::addColumn<QString>("message");
        // Each gage prints to its own PDF named after it, in the folder given.
        QTest::newRow("several into a new folder") << QStringList{"a.gag", "b.gag"} << "new/" << 0
                                                   << QStringList{"a.pdf", "b.pdf"} << "";
        QTest::newRow("one into a folder that exists") << QStringList{"a.gag"} << "." << 0 << QStringList{"a.pdf"} << "";
        // The bad gage is named and exits with 1, while the good ones still print.
        QTest::newRow("a bad gage among good ones") << QStringList{"a.gag", "bad.gag", "b.gag"} << "new/" << 1
                                                    << QStringList{"a.pdf", "b.pdf"} << "bad.gag: This is not a gage layout file";
        QTest::newRow("a missing gage") << QStringList{"a.gag", "absent.gag"} << "new/" << 1 << QStringList{"a.pdf"}
                                        << "absent.gag: no such file";
        // A folder made for the output goes again when nothing was printed into it.
        QTest::newRow("only a bad gage into a new folder") << QStringList{"bad.gag"} << "new/" << 1 << QStringList{}
                                                           << "bad.gag: This is not a gage layout file";
        // Both missing gages fail and neither new folder stays; only the last name is checked.
        QTest::newRow("only missing gages into new folders") << QStringList{"absent.gag", "gone.gag"} << "new/deeper/" << 1
                                                             << QStringList{} << "gone.gag: no such file";
        // Several gages with a file as output is a usage error.
        QTest::newRow("several into one file") << QStringList{"a.gag", "b.gag"} << "one.pdf" << 2 << QStringList{}
                                               << "print several gages into a folder";
        // a.gag and sub/a.gag would both become a.pdf, so nothing is printed.
        QTest::newRow("two of the same name") << QStringList{"a.gag", "sub/a.gag"} << "new/" << 2 << QStringList{}
                                              << "would both print to a.pdf";
    }
    void printIntoAFolder()
    {
        QFETCH(QStringList, gages);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QStringList, pdfs);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The "sub" folder for the second a.gag in the same-name row.
        QDir(dir.path()).mkdir("sub");
        for (const char *name : {"a.gag", "b.gag", "sub/a.gag"})
            QCOMPARE(cli({"compute", "-o", dir.filePath(name), "--qmax", "2"}).exitCode, 0);
        WriteTestFile(dir.filePath("bad.gag"), "not a gage\r\n");
        // Files present before printing, to check that nothing else appears beside them.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);

        QStringList arguments{"print"};
        for (const QString &gage : gages)
            arguments << dir.filePath(gage);
        const QString out = dir.filePath(output);
        // A trailing slash on the -o value marks the output as a folder.
        const Run run = cli(arguments << "-o" << (output.endsWith('/') ? out + '/' : out));
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        const QDir folder(out);
        QStringList written = folder.entryList({"*.pdf"}, QDir::Files);
        QCOMPARE(written, pdfs);
        for (const QString &pdf : pdfs) {
            QVERIFY(readAll(folder.filePath(pdf)).startsWith("%PDF-"));
            // Each PDF is reported by its cleaned path with its 3 pages.
            QVERIFY2(run.out.contains(QDir::cleanPath(folder.filePath(pdf)) + QStringLiteral(": 3 pages\n")),
                     qPrintable(run.out));
        }
        // Nothing else appears beside the gages: no partial or temporary file.
        if (output != QLatin1String("."))
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        // A made "new" folder stays only when something was printed into it.
        if (output.startsWith(QLatin1String("new/")))
            QCOMPARE(QFileInfo::exists(dir.filePath("new")), !pdfs.isEmpty());
    }

    // A print option out of its range is refused before anything is written.
    // The ratio takes what the printer calibration takes: its ends are out.
    void printOptionsRefused_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        const QString ratio = QStringLiteral("' is not a ratio strictly between 0.5 and 1.5");
        // The ends 0.5 and 1.5 are out, as are values just past them and huge ones.
        for (const char *value : {"0.5", "1.5", "0.4999", "1.5001", "0", "-1", "1e10", "2147483648"})
            QTest::addRow("ratio %s", value) << QStringList{"--ratio", value} << "--ratio: '" + QString::fromLatin1(value) + ratio;
        QTest::newRow("ratio not a number") << QStringList{"--ratio", "ratio"} << "--ratio: \"ratio\" is not a number.";
        // Where CommaLocale() holds, "6.350" is the text that reads two ways; otherwise "6,350".
        const QString twoWays = CommaLocale() ? QStringLiteral("6.350") : QStringLiteral("6,350");
        QTest::newRow("margin that reads two ways") << QStringList{"--margin", twoWays}
                                                    << "--margin: \"" + twoWays + "\" is ambiguous";
        QTest::newRow("negative margin") << QStringList{"--margin", "-1"} << "--margin: '-1' is not a number of millimetres";
        // A margin of 1e10 mm leaves no printable area on the paper.
        QTest::newRow("margin beyond the paper") << QStringList{"--margin", "1e10"} << "leaves a printable area";
    }
    void printOptionsRefused()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        const QString gage = designedGage("weir.gag");
        const QString out = path("weir.pdf");
        const Run run = cli(QStringList{"print", gage, "-o", out} + options);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(out));
    }

    void printRatioJustInsideItsRange_data()
    {
        QTest::addColumn<QString>("ratio");
        // Just inside both ends of the range, a PDF is written.
        QTest::newRow("0.5001") << "0.5001";
        QTest::newRow("1.4999") << "1.4999";
    }
    void printRatioJustInsideItsRange()
    {
        QFETCH(QString, ratio);
        const QString out = path("weir.pdf");
        const Run run = cli({"print", designedGage("weir.gag"), "-o", out, "--ratio", ratio});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(readAll(out).startsWith("%PDF-"));
    }

    // show --json gives every real in the shortest text that reads back as
    // the very float the gage holds.
    void showJsonRoundTrip()
    {
        const QString file = path("roundtrip.gag");
        // Values chosen so that floats and their shortest texts can be checked.
        QCOMPARE(cli({"compute", "-o", file, "--k1", "0.0138", "--k2", "-0.003", "--u", "2.48", "--qmin", "0.3",
                      "--qmax", "7.7", "--qinc", "0.1", "--head-units", "cm", "--flow-units", "L/s",
                      "--text-size", "1.15", "--slope", "1.7",
                      // What JSON must escape, and text beyond ASCII.
                      "--description", "Weir \"A\\B\" \u2013 Z\u00fcrich \x01 end"}).exitCode, 0);
        const Run run = cli({"show", file, "--json"});
        QCOMPARE(run.exitCode, 0);
        // The text itself shows the shortest form: 0.1, not the float's longer expansion.
        QVERIFY2(run.out.contains(QStringLiteral("\"Qinc\": 0.1,")), qPrintable(run.out.left(600)));
        QVERIFY(run.out.contains(QStringLiteral("\"TextSize\": 1.15,")));
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);

        GageDesign gage;
        // The file is also read directly, to compare the JSON with the floats it holds.
        QVERIFY(OpenGAGFile(gage, file));
        // The double each float's shortest text reads as, compared bit for bit.
        const auto same = [](const QJsonValue &value, float stored) {
            char text[32];
            const auto end = std::to_chars(text, text + sizeof text, stored).ptr;
            double shortest = 0;
            std::from_chars(text, end, shortest);
            const double written = value.toDouble();
            const float back = float(written);
            return std::memcmp(&written, &shortest, sizeof written) == 0
                   && std::memcmp(&back, &stored, sizeof back) == 0;
        };
        const std::pair<const char *, float> fields[] = {
            {"K1", gage.K1}, {"K2", gage.K2}, {"U", gage.U}, {"Qmin", gage.Qmin}, {"Qmax", gage.Qmax},
            {"Qinc", gage.Qinc}, {"Z", gage.Z}, {"TextSize", gage.TextSize}, {"LF", gage.LF},
        };
        for (const auto &[name, stored] : fields)
            QVERIFY2(same(json.value(QLatin1String(name)), stored), name);
        const QJsonArray rows = json.value("rows").toArray();
        // Each row's head and discharge pass the same check.
        QCOMPARE(rows.size(), gage.rating.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonArray pair = rows.at(i).toArray();
            QVERIFY2(same(pair.at(0), gage.rating.at(i).h) && same(pair.at(1), gage.rating.at(i).Q),
                     qPrintable(QString::number(i)));
        }
        QCOMPARE(json.value("Decimals").toInt(), gage.Decimals);
        // A slope of 1.7 sets SlopeChoice to 1.
        QCOMPARE(json.value("SlopeChoice").toInt(), 1);
        QCOMPARE(json.value("Hunits").toString(), gage.Hunits);
        QCOMPARE(json.value("Description").toString(), gage.Description);
        // The description read from the file keeps its quotes and backslash.
        QVERIFY(gage.Description.contains(QStringLiteral("Weir \"A\\B\"")));
    }

    // set turns the markers on and off again; show says which, readably and
    // in JSON, and a plain gage's file is the same bytes after the round.
    void markersOnAndOff()
    {
        const QString gage = designedGage("markers.gag");
        const QByteArray plain = readAll(gage);
        QVERIFY(cli({"show", gage}).out.contains(QStringLiteral("Machine-readable        no\n")));
        QCOMPARE(cli({"set", gage, "--markers"}).exitCode, 0);
        QVERIFY(cli({"show", gage}).out.contains(QStringLiteral("Machine-readable        yes\n")));
        QCOMPARE(showJson(gage).value("MachineReadable"), QJsonValue(true));
        QCOMPARE(cli({"set", gage, "--no-markers"}).exitCode, 0);
        QCOMPARE(showJson(gage).value("MachineReadable"), QJsonValue(false));
        // A gage turned on and off again is the same bytes as before.
        QCOMPARE(readAll(gage), plain);
    }

    // The manual page and the bash completion know every option the verbs take.
    void documentationNamesEveryOption()
    {
        const QByteArray manual = readAll(QStringLiteral(RHEOMARK_SOURCE_DIR "/dist/man/rheomark-cli.1"));
        const QByteArray completion = readAll(QStringLiteral(RHEOMARK_SOURCE_DIR "/dist/completion/rheomark-cli"));
        QVERIFY(!manual.isEmpty() && !completion.isEmpty());
        // Includes rate, printers and read, which other tests here do not run.
        for (const char *verb : {"compute", "rate", "import", "set", "structures", "show", "report", "print", "printers",
                                 "read"}) {
            QVERIFY2(manual.contains(QByteArray("\n.B ") + verb + '\n'), verb);
            QVERIFY2(completion.contains(verb), verb);
            for (const QString &line : cli({verb, "--help"}).out.split('\n')) {
                if (!line.startsWith(QLatin1String("  --")))
                    continue;
                // The option is the first word after the two-space indent of a help line.
                const QByteArray option = line.mid(2).section(QLatin1Char(' '), 0, 0).toLatin1();
                if (option == "--help")
                    continue;
                // The manual writes hyphens as "\-", so the option is escaped before the search.
                QVERIFY2(manual.contains(QByteArray(option).replace("-", "\\-")), option.constData());
                QVERIFY2(completion.contains(option), option.constData());
            }
        }
    }

    void manualPageHasNoWarnings()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("groff")).isEmpty())
            QSKIP("groff is not installed");
        QProcess groff;
        // -ww turns on all warnings and -z drops the output, so anything on standard error is a
        // warning.
        groff.start(QStringLiteral("groff"), {"-man", "-ww", "-z", "-Tutf8", RHEOMARK_SOURCE_DIR "/dist/man/rheomark-cli.1"});
        QVERIFY(groff.waitForFinished(30000));
        QCOMPARE(groff.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(groff.readAllStandardError()), QString());
    }

    // The completion loads in bash and offers verbs, options and values.
    void bashCompletion_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("offered");
        // An empty word offers every verb.
        QTest::newRow("verbs") << QStringList{""} << QStringList{"compute", "rate", "import", "set", "structures", "show", "report", "print", "printers", "read"};
        QTest::newRow("verb begun") << QStringList{"st"} << QStringList{"structures"};
        QTest::newRow("options of print") << QStringList{"print", "--r"} << QStringList{"--ratio"};
        QTest::newRow("printer options of print") << QStringList{"print", "x.gag", "--no"} << QStringList{"--no-wait"};
        QTest::newRow("design options of set") << QStringList{"set", "x.gag", "--la"} << QStringList{"--label-every"};
        QTest::newRow("markers on set") << QStringList{"set", "x.gag", "--m"} << QStringList{"--markers"};
        QTest::newRow("no markers on set") << QStringList{"set", "x.gag", "--no"} << QStringList{"--no-markers"};
        QTest::newRow("head units") << QStringList{"compute", "--head-units", "c"} << QStringList{"cm"};
        QTest::newRow("label intervals") << QStringList{"set", "x.gag", "--label-every", ""} << QStringList{"1", "2", "4", "5", "10"};
        // Parentheses come escaped, so the shell takes them as part of the word.
        QTest::newRow("miner's inches quoted") << QStringList{"compute", "--flow-units", "MI"}
                                               << QStringList{"MI\\(AZ\\)", "MI\\(ID\\)", "MI\\(CO\\)"};
        QTest::newRow("flume shapes") << QStringList{"rate", "--flume", "t"} << QStringList{"trapezoid"};
        QTest::newRow("flume options of compute") << QStringList{"compute", "--throat-l"} << QStringList{"--throat-length"};
        QTest::newRow("structure ids") << QStringList{"compute", "--structure", "vnotch-9"} << QStringList{"vnotch-90"};
        // "=" arrives as its own word, because bash splits words at "=".
        QTest::newRow("value after =") << QStringList{"print", "x.gag", "--paper", "=", "Le"} << QStringList{"Letter", "Legal"};
        QTest::newRow("gages to show") << QStringList{"show", ""} << QStringList{"complete-me.gag"};
        QTest::newRow("options of read") << QStringList{"read", "x.jpg", "--ov"} << QStringList{"--overlay"};
        QTest::newRow("gage of read") << QStringList{"read", "x.jpg", "--gage", ""} << QStringList{"complete-me.gag"};
        QTest::newRow("photos to read") << QStringList{"read", ""} << QStringList{"photo.jpg"};
    }
    void bashCompletion()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, offered);
        if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
            QSKIP("bash is not installed");
        QTemporaryDir dir;
        // Empty files in the working directory, for the rows that complete file names.
        WriteTestFile(dir.filePath("complete-me.gag"), "");
        WriteTestFile(dir.filePath("table.txt"), "");
        WriteTestFile(dir.filePath("photo.jpg"), "");
        QStringList quoted{QStringLiteral(RHEOMARK_CLI)};
        // Each word is single-quoted; none of them holds a quote.
        for (const QString &word : words)
            quoted << QLatin1Char('\'') + word + QLatin1Char('\'');
        // Loads the completion, sets COMP_WORDS to the program followed by the words, and sets
        // COMP_CWORD to the index of the last one. It then calls _rheomark_cli and prints
        // COMPREPLY one entry per line. For example, {"print", "--r"} gives COMP_WORDS=(cli
        // 'print' '--r') with COMP_CWORD=2.
        const QString script = QStringLiteral("source '%1' && COMP_WORDS=(%2) && COMP_CWORD=%3 && _rheomark_cli"
                                              " && printf '%s\\n' \"${COMPREPLY[@]}\"")
                                   .arg(QStringLiteral(RHEOMARK_SOURCE_DIR "/dist/completion/rheomark-cli"),
                                        quoted.join(QLatin1Char(' ')))
                                   .arg(words.size());
        QProcess bash;
        bash.setWorkingDirectory(dir.path());
        bash.start(QStringLiteral("bash"), {"--norc", "--noprofile", "-c", script});
        QVERIFY(bash.waitForFinished(30000));
        // Any output on standard error, such as a syntax error in the completion script, fails the
        // row.
        QCOMPARE(QString::fromUtf8(bash.readAllStandardError()), QString());
        QCOMPARE(bash.exitCode(), 0);
        const QStringList got = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Each word in the row must be offered; others may be offered too.
        for (const QString &word : offered)
            QVERIFY2(got.contains(word), qPrintable(got.join(' ')));
    }
};

// The tests need no GUI, so the program runs without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
