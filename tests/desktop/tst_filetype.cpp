#include "testsupport.h"

#include "core/gagedesign.h"
#include "core/gagfile.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The installed MIME package, read the way the desktop reads it: compiled by
// update-mime-database into a data folder of its own, which is the only one
// QMimeDatabase sees. A gage is known by its name, and a renamed gage by its
// first line, which must be what the program writes.
class TestFileType : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typeOfFile_data();
    void typeOfFile();
    void typeIsDescribed();

private:
    QTemporaryDir m_data;
    QTemporaryDir m_files;
};

static const QString GageType = QStringLiteral("application/x-rheomark-gage");

void TestFileType::initTestCase()
{
    PinTestLocale();
    QVERIFY(m_data.isValid() && m_files.isValid());
    const QString packages = m_data.filePath(QStringLiteral("mime/packages"));
    QVERIFY(QDir().mkpath(packages));
    QVERIFY(QFile::copy(QStringLiteral(RHEOMARK_DIST "/linux/org.rheomark.Rheomark.xml"),
                        packages + QStringLiteral("/org.rheomark.Rheomark.xml")));

    QProcess update;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), m_data.path());
    update.setProcessEnvironment(environment);
    update.start(QStringLiteral("update-mime-database"), {m_data.filePath(QStringLiteral("mime"))});
    QVERIFY2(update.waitForFinished(60000), "update-mime-database did not run (package shared-mime-info)");
    QCOMPARE(update.exitStatus(), QProcess::NormalExit);
    // It reports a package it cannot read on stderr, yet exits 0.
    QVERIFY2(update.exitCode() == 0 && update.readAllStandardError().trimmed().isEmpty(),
             "update-mime-database does not accept the package");
    QVERIFY(QFile::exists(m_data.filePath(QStringLiteral("mime/mime.cache"))));

    // Read before QMimeDatabase first looks for its folders.
    qputenv("XDG_DATA_HOME", m_data.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", m_data.path().toLocal8Bit());
}

void TestFileType::typeOfFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isGage");

    GageDesign gage;
    const QByteArray written = LayoutFileBytes(gage);
    QByteArray example;
    {
        QFile file(QStringLiteral(RHEOMARK_EXAMPLES "/parshall-1ft.gag"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        example = file.readAll();
    }
    const QByteArray text = "Some notes\r\nabout a weir\r\n";

    QTest::newRow("saved gage") << "weir.gag" << written << true;
    QTest::newRow("saved gage, renamed") << "weir" << written << true;
    QTest::newRow("example gage, renamed") << "parshall-copy" << example << true;
    QTest::newRow("name in capitals") << "WEIR.GAG" << text << true;
    // The first line alone names the type only at the start of the file.
    QTest::newRow("plain text, no extension") << "notes" << text << false;
    QTest::newRow("the line further down") << "notes2" << "Notes\r\n" + written << false;
}

void TestFileType::typeOfFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isGage);

    const QString path = WriteTestFile(m_files.filePath(name), bytes);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (isGage)
        QCOMPARE(type.name(), GageType);
    else
        QVERIFY2(type.name() != GageType, qPrintable(type.name()));
}

void TestFileType::typeIsDescribed()
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(GageType);
    QVERIFY(type.isValid());
    QCOMPARE(type.comment(), QStringLiteral("Rheomark gage layout"));
    QCOMPARE(type.globPatterns(), QStringList{QStringLiteral("*.gag")});
    QCOMPARE(type.iconName(), QStringLiteral("org.rheomark.Rheomark"));
    QVERIFY(type.inherits(QStringLiteral("text/plain")));
}

QTEST_GUILESS_MAIN(TestFileType)
#include "tst_filetype.moc"
