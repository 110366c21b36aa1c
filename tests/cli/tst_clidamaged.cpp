#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Layout files cut short, through the command line: show says what it can
// and what is missing; the verbs that need the whole table refuse the file
// and write nothing.

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

QByteArray readAll(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

struct Fixture
{
    const char *file;
    const char *what;  // what the file lacks, "." as the decimal point
    bool rebuildable;
};

const Fixture Damaged[] = {
    {"cut-in-rows.gag", "it holds 23 of its 159 rows (to 2.4 cfs; its range goes to 16 cfs).", true},
    {"cut-before-rows.gag", "it ends before its rating table (its range goes to 16 cfs).", true},
    {"short-of-range.gag", "its rating table ends at 2.4 cfs (its range goes to 16 cfs).", true},
    {"cut-table.gag", "it holds 2 of its 6 rows (to 1.2 L/s).", false},
};

} // namespace

class TestCliDamaged : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_copies = 0;

    Run cli(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("LC_ALL"), QLocale().name() + QStringLiteral(".UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(RHEOMARK_CLI), arguments);
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // A copy of a fixture in a folder of its own, so that what a verb writes
    // beside it shows.
    QString copyOf(const QString &source)
    {
        const QString folder = m_dir.filePath(QString::number(++m_copies));
        QDir().mkpath(folder);
        const QString copy = folder + QLatin1Char('/') + QFileInfo(source).fileName();
        return WriteTestFile(copy, readAll(source));
    }

    static QString fixture(const char *name) { return QStringLiteral(RHEOMARK_TEST_DATA "/") + QLatin1String(name); }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
    }

    // show prints the rows the file holds and exits 1 with what is missing;
    // print, report and set refuse it, and nothing is written. The whole
    // examples go through every verb.
    void verbsOnDamagedFiles_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("arguments");  // FILE and OUT stand for the gage and an output
        QTest::addColumn<QString>("what");           // empty: a whole file
        QTest::addColumn<bool>("rebuildable");

        const QList<std::pair<const char *, QStringList>> verbs{
            {"show", {"show", "FILE"}},
            {"show --json", {"show", "FILE", "--json"}},
            {"print", {"print", "FILE", "-o", "OUT.pdf"}},
            {"print svg", {"print", "FILE", "-o", "OUT.svg"}},
            {"report", {"report", "FILE"}},
            {"report to a file", {"report", "FILE", "-o", "OUT.txt"}},
            {"report csv", {"report", "FILE", "--csv", "-o", "OUT.csv"}},
            {"set a design option", {"set", "FILE", "--text-size", "2"}},
        };
        for (const Fixture &damaged : Damaged) {
            for (const auto &[verb, arguments] : verbs) {
                QTest::addRow("%s, %s", damaged.file, verb)
                    << fixture(damaged.file) << arguments << QString::fromUtf8(damaged.what) << damaged.rebuildable;
            }
        }
        for (const char *example : {"parshall-1ft.gag", "vnotch-90-metric.gag"}) {
            for (const auto &[verb, arguments] : verbs)
                QTest::addRow("%s, %s", example, verb)
                    << QStringLiteral(RHEOMARK_EXAMPLES "/") + example << arguments << QString() << false;
        }
    }
    void verbsOnDamagedFiles()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, arguments);
        QFETCH(QString, what);
        QFETCH(bool, rebuildable);

        const QString gage = copyOf(source);
        const QByteArray before = readAll(gage);
        const QString out = QFileInfo(gage).absolutePath() + QStringLiteral("/out");
        for (QString &argument : arguments)
            argument.replace(QLatin1String("FILE"), gage).replace(QLatin1String("OUT"), out);
        const Run run = cli(arguments);

        const bool show = arguments.first() == QLatin1String("show");
        if (what.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            QVERIFY2(!run.err.contains(QLatin1String("damaged")), qPrintable(run.err));
            return;
        }
        QCOMPARE(run.exitCode, 1);
        // The numbers as people read them: the full stop at the end stays.
        what = what.left(what.size() - 1).replace(QLatin1Char('.'), DecimalSeparator) + QLatin1Char('.');
        QVERIFY2(run.err.startsWith(QStringLiteral("rheomark-cli: %1 is damaged: %2").arg(gage, what)),
                 qPrintable(run.err));
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        // Where the equation can make the table again, the refusal says how.
        QCOMPARE(run.err.contains(QLatin1String("give set a discharge range")), rebuildable && !show);
        if (show)
            QVERIFY(!run.out.isEmpty());
        else
            QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        QCOMPARE(QDir(QFileInfo(gage).absolutePath()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(gage).fileName()});
        QCOMPARE(readAll(gage), before);
    }

    // What show prints of a damaged file is the rows it holds.
    void showPrintsTheRowsThereAre()
    {
        const Run run = cli({"show", fixture("cut-in-rows.gag"), "--json"});
        QCOMPARE(run.exitCode, 1);
        const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).object().value("rows").toArray();
        QCOMPARE(rows.size(), 23);
        QCOMPARE(rows.last().toArray().at(1).toDouble(), 2.4);
    }

    // A new range makes the table again from the equation, which mends the
    // file and says so; a table read from a file cannot be made again.
    void setWithARangeRebuilds_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<int>("rows");  // 0: refused
        QTest::newRow("cut in the rows, same range") << fixture("cut-in-rows.gag") << QStringList{"--qmax", "16"} << 159;
        QTest::newRow("cut before the rows, new step") << fixture("cut-before-rows.gag") << QStringList{"--qinc", "0.2"} << 80;
        QTest::newRow("short of its range, new top") << fixture("short-of-range.gag") << QStringList{"--qmax", "10"} << 99;
        QTest::newRow("imported table") << fixture("cut-table.gag") << QStringList{"--qmax", "10"} << 0;
    }
    void setWithARangeRebuilds()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, range);
        QFETCH(int, rows);

        const QString gage = copyOf(source);
        const QByteArray before = readAll(gage);
        const Run run = cli(QStringList{"set", gage} + range);
        QVERIFY2(run.err.startsWith(QStringLiteral("rheomark-cli: %1 is damaged: ").arg(gage)), qPrintable(run.err));
        if (rows == 0) {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(readAll(gage), before);
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QLatin1String("has been made again from its equation")), qPrintable(run.err));
        const Run shown = cli({"show", gage, "--json"});
        QVERIFY2(shown.exitCode == 0, qPrintable(shown.err));
        QVERIFY(shown.err.isEmpty());
        QCOMPARE(QJsonDocument::fromJson(shown.out.toUtf8()).object().value("rows").toArray().size(), rows);
    }
};

QTEST_GUILESS_MAIN(TestCliDamaged)
#include "tst_clidamaged.moc"
