// Faults that must lose nothing: saves that fail on a read-only folder, a full
// disk or a read-only file leave the old file byte for byte and the gage as it
// was; oversized and malformed input opens or fails with a message, in bounded
// time and memory.
//
// The read-only folder and the full disk are small tmpfs mounts made in a mount
// namespace of this process's own, which needs root; without it those cases
// are skipped.

#include "core/gagfile.h"
#include "core/ratingcomputation.h"
#include "core/ratingimport.h"
#include "core/ratingreport.h"
#include "core/settingsstore.h"
#include "core/textfiles.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>

namespace {

bool g_privateMounts = false;

// A mount namespace of our own, so the mounts below vanish with the process.
void enterPrivateMountNamespace()
{
    g_privateMounts = ::unshare(CLONE_NEWNS) == 0
                      && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool mountTmpfs(const QString &folder, const char *options)
{
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) == 0;
}

bool remountReadOnly(const QString &folder)
{
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                   MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills the file system holding folder until it reports no space.
void fillUp(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    QByteArray byte(1, 'x');
    while (filler.write(byte) == 1) {
    }
}

GageDesign computedGage(const QString &path)
{
    GageDesign gage = NewGageDesign(1);
    RatingEquation equation;
    equation.Qmax = 200;
    ApplyRatingEquation(gage, equation);  // 1,991 rows: far larger than the old file
    gage.Filename = path;
    return gage;
}

enum class Fault { ReadOnlyFolder, FullDisk, ReadOnlyFile };
enum class Target { Layout, Report, Settings };

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Target)

class TestFaults : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_folders = 0;
    QStringList m_mounts;

    // A folder holding `name` with the old content, made faulty as asked.
    // Returns the file's path, or an empty text when the fault cannot be made here.
    QString faultyFile(Fault fault, const QString &name, const QByteArray &old)
    {
        const QString folder = m_dir.filePath(QStringLiteral("f%1").arg(++m_folders));
        QDir().mkpath(folder);
        if (fault != Fault::ReadOnlyFile) {
            if (!(g_privateMounts && mountTmpfs(folder, "size=256k,mode=0755")))
                return {};
            m_mounts << folder;
        }
        const QString path = folder + QLatin1Char('/') + name;
        WriteTestFile(path, old);
        switch (fault) {
        case Fault::ReadOnlyFolder:
            if (!remountReadOnly(folder))
                return {};
            break;
        case Fault::FullDisk:
            fillUp(folder);
            break;
        case Fault::ReadOnlyFile:
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            break;
        }
        return path;
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
    }

    // The temporary folder can go only when its mounts and read-only files have.
    void cleanupTestCase()
    {
        for (const QString &folder : std::as_const(m_mounts))
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
        QDirIterator files(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            QFile::setPermissions(files.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void failedSaveLosesNothing_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Target>("target");
        const std::pair<const char *, Fault> faults[] = {
            {"read-only folder", Fault::ReadOnlyFolder},
            {"full disk", Fault::FullDisk},
            {"read-only file", Fault::ReadOnlyFile},
        };
        const std::pair<const char *, Target> targets[] = {
            {"layout file", Target::Layout},
            {"report", Target::Report},
            {"settings", Target::Settings},
        };
        for (const auto &[faultName, fault] : faults) {
            for (const auto &[targetName, target] : targets)
                QTest::addRow("%s, %s", targetName, faultName) << fault << target;
        }
    }
    void failedSaveLosesNothing()
    {
        QFETCH(Fault, fault);
        QFETCH(Target, target);
        const QByteArray old = target == Target::Settings ? QByteArray("[Startup]\r\nUsername=ann\r\n")
                                                          : QByteArray("the old file\r\n");
        const QString path = faultyFile(fault, QStringLiteral("target.txt"), old);
        if (path.isEmpty())
            QSKIP("this fault needs a private tmpfs mount, which needs root");

        GageDesign gage = computedGage(path);
        gage.UntitledGage = true;
        gage.UnSavedGage = true;
        const GageDesign before = gage;

        Status status;
        switch (target) {
        case Target::Layout:
            status = SaveGAGFile(gage);
            break;
        case Target::Report:
            status = WriteRatingReport(gage, path, false, QDateTime::currentDateTime());
            break;
        case Target::Settings: {
            SettingsStore store(path);
            status = store.save(QStringLiteral("Notes"), QString(100000, QLatin1Char('n')));
            break;
        }
        }
        QVERIFY(!status.ok);
        QVERIFY2(!status.message.trimmed().isEmpty(), "the reason is shown");
        QCOMPARE(readAll(path), old);
        QVERIFY(gage.UntitledGage);
        QVERIFY(gage.UnSavedGage);
        QCOMPARE(gage.rating, before.rating);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList({"target.txt?*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void readOnlyFileGivesItsReason()
    {
        const QString path = faultyFile(Fault::ReadOnlyFile, QStringLiteral("weir.gag"), "old");
        GageDesign gage = computedGage(path);
        const Status status = SaveGAGFile(gage);
        QVERIFY(status.message.contains(QStringLiteral("read-only")));
    }

    void fullDiskGivesItsReason()
    {
        const QString path = faultyFile(Fault::FullDisk, QStringLiteral("weir.gag"), "old");
        if (path.isEmpty())
            QSKIP("needs a private tmpfs mount, which needs root");
        GageDesign gage = computedGage(path);
        const Status status = SaveGAGFile(gage);
        QVERIFY(!status.ok);
        QVERIFY2(status.message.contains(QStringLiteral("space"), Qt::CaseInsensitive), qPrintable(status.message));
    }

    // Input far outside what the program writes: it opens, or fails with a
    // message, and nothing hangs.
    void oversizedInput_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opens");
        QByteArray garbage(10 * 1024 * 1024, '\0');
        quint32 seed = 12345;
        for (char &c : garbage) {
            seed = seed * 1664525u + 1013904223u;
            c = char(seed >> 24);
        }
        // Somewhere in it a line reads as the key U with a value that is no number.
        QTest::newRow("10 MB of garbage") << garbage << false;
        QTest::newRow("a 1 MB line without a line end")
            << "Head units\tm\r\nGage description\t" + QByteArray(1024 * 1024, 'd') << true;
        QTest::newRow("a 1 MB key line of tabs") << QByteArray(1024 * 1024, '\t') << false;  // no setting of a gage in it
        QTest::newRow("NUL bytes in a description")
            << QByteArray("Head units\tm\r\nGage description\tleft\0wall\r\nRATING TABLE DATA\r\nh1\tQ\r\n1\t2\r\n", 71)
            << true;
        QByteArray manyRows("Head units\tm\r\nRATING TABLE DATA\r\nh1\tQ\r\n");
        for (int i = 1; i <= 100000; ++i)
            manyRows += QByteArray::number(i) + "\t1\r\n";
        QTest::newRow("100,000 rows") << manyRows << false;
        QTest::newRow("larger than the reader takes")
            << QByteArray(MaxTextFileBytes + 1, ' ') << false;
    }
    void oversizedInput()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        const QString path = WriteTestFile(m_dir.filePath(QStringLiteral("input.gag")), content);
        GageDesign gage;
        const Status status = OpenGAGFile(gage, path);
        QCOMPARE(status.ok, opens);
        if (!status.ok)
            QVERIFY(!status.message.isEmpty());
        QVERIFY(gage.rating.size() <= MaxRatingRows);
    }

    void nulBytesSurviveARoundTrip()
    {
        GageDesign gage = computedGage(m_dir.filePath(QStringLiteral("nul.gag")));
        gage.Description = QString::fromLatin1("left\0wall", 9);
        QVERIFY(SaveGAGFile(gage).ok);
        GageDesign read;
        QVERIFY(OpenGAGFile(read, gage.Filename).ok);
        QCOMPARE(read.Description, gage.Description);
    }

    void rowsBeyondTheLimitInATextTable()
    {
        QByteArray table("m\tm3/s\r\n");
        for (int i = 1; i <= 100000; ++i)
            table += "0." + QByteArray::number(i) + "\t1\r\n";
        GageDesign gage = NewGageDesign(1);
        gage.hQDataFile = WriteTestFile(m_dir.filePath(QStringLiteral("many.txt")), table);
        const Status status = LoadRatingTextFile(gage);
        QVERIFY(!status.ok);
        QVERIFY(status.message.contains(QStringLiteral("No data were loaded")));
        QVERIFY(gage.rating.isEmpty());
    }
};

int main(int argc, char *argv[])
{
    enterPrivateMountNamespace();  // before any thread starts
    QCoreApplication app(argc, argv);
    TestFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults.moc"
