/*
 * Tests SettingsStore, which keeps key–value pairs in the [Startup] section of a text file at a
 * given path and writes that file as UTF-8 with CR LF line ends. Each test makes a temporary
 * folder, often seeds the file with raw bytes through WriteTestFile, drives the store through
 * readAll, save, remove and apply, and then checks both the entries read back and the exact bytes
 * on disk. Together the tests fix key order, how values round-trip, lines the store leaves alone,
 * older encodings and line ends, taking over a file under an older name, and refusal of bad
 * changes as a whole.
 */
#include "core/settingsstore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives an empty array when the file cannot be opened, so a file that does not exist compares
// equal to an expected empty QByteArray.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void keysKeepOrderOfFirstCreation();
    void olderFileTakenOverOnlyWhereNoStoreIs_data();
    void olderFileTakenOverOnlyWhereNoStoreIs();
    void removeKey();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void unknownLinesKeptAcrossSaves_data();
    void unknownLinesKeptAcrossSaves();
    void readsLineEndsAndEncodings_data();
    void readsLineEndsAndEncodings();
    void unreadableFileLeftAlone();
    void invalidKeyRefused_data();
    void invalidKeyRefused();
    void applyWritesChangesInOrder();
};

void TestSettingsStore::keysKeepOrderOfFirstCreation()
{
    QTemporaryDir dir;
    // The folder does not exist yet: the first save creates it.
    const QString path = dir.filePath(QStringLiteral("Rheomark/DaduDizo.conf"));
    // Creating the store and reading a file that does not exist creates nothing and yields no
    // entries.
    SettingsStore store(path);
    QVERIFY(store.readAll().isEmpty());

    QVERIFY(store.save(QStringLiteral("Alpha"), QStringLiteral("1")));
    QVERIFY(store.save(QStringLiteral("Beta"), QStringLiteral("2")));
    QVERIFY(store.save(QStringLiteral("Gamma"), QStringLiteral("3")));
    // Saving an existing key replaces its value where it stands: Beta stays second and does not
    // move behind Gamma.
    QVERIFY(store.save(QStringLiteral("Beta"), QStringLiteral("22")));

    const SettingsEntries expected = {{"Alpha", "1"}, {"Beta", "22"}, {"Gamma", "3"}};
    QCOMPARE(store.readAll(), expected);
    // A second store on the same path reads the file again, showing that the order is kept in the
    // file and not only in memory.
    QCOMPARE(SettingsStore(path).readAll(), expected);
    // The file holds the section header and then one line per key, each ended by CR LF.
    QCOMPARE(ReadBytes(path), QByteArray("[Startup]\r\nAlpha=1\r\nBeta=22\r\nGamma=3\r\n"));
}

void TestSettingsStore::removeKey()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DaduDizo.conf"));
    SettingsStore store(path);

    // A missing key on a missing file: an error, and no file appears.
    Status status = store.remove(QStringLiteral("Alpha"));
    QVERIFY(!status.ok);
    QVERIFY(status.message.contains(QStringLiteral("does not exist")));
    QVERIFY(!QFileInfo::exists(path));

    QVERIFY(store.save(QStringLiteral("Alpha"), QStringLiteral("1")));
    QVERIFY(store.save(QStringLiteral("Beta"), QStringLiteral("2")));
    QVERIFY(store.remove(QStringLiteral("Alpha")));
    QCOMPARE(store.readAll(), SettingsEntries({{"Beta", "2"}}));

    // A snapshot of the bytes, to show that the failed removals below write nothing.
    const QByteArray before = ReadBytes(path);
    // A key that was already removed cannot be removed again, and the message names it.
    status = store.remove(QStringLiteral("Alpha"));
    QVERIFY(!status.ok);
    QVERIFY(status.message.contains(QStringLiteral("Alpha")));
    // Keys are compared exactly.
    QVERIFY(!store.remove(QStringLiteral("beta")).ok);
    QCOMPARE(ReadBytes(path), before);

    // Created again, the key goes to the end.
    QVERIFY(store.save(QStringLiteral("Alpha"), QStringLiteral("3")));
    QCOMPARE(store.readAll(), SettingsEntries({{"Beta", "2"}, {"Alpha", "3"}}));
}

void TestSettingsStore::valuesRoundTrip_data()
{
    // Values that a plain key=value line could not hold as they are: line ends, backslashes that
    // look like escapes, blanks at either end, extra equals signs, text that looks like a section
    // or a comment, non-ASCII text and tabs. Each must come back unchanged.
    QTest::addColumn<QString>("value");

    QTest::newRow("empty") << "";
    QTest::newRow("LF") << "first\nsecond";
    QTest::newRow("CR LF and CR") << "a\r\nb\rc";
    QTest::newRow("only line ends") << "\n\n\r";
    QTest::newRow("Windows path with \\n in it") << "C:\\new\\rates.gag";
    QTest::newRow("escaped text") << "\\n is not a line break, \\\\ two";
    QTest::newRow("trailing backslash") << "folder\\";
    QTest::newRow("blanks around") << "  two blanks  ";
    QTest::newRow("equals signs") << "=a=b=";
    QTest::newRow("looks like a section") << "[Startup]";
    QTest::newRow("looks like a comment") << "; not a comment";
    QTest::newRow("non-ASCII") << QStringLiteral("M\u00fcller \u20ac \u6c34");
    QTest::newRow("tab") << "a\tb";
}

void TestSettingsStore::valuesRoundTrip()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DaduDizo.conf"));
    SettingsStore store(path);
    QVERIFY(store.save(QStringLiteral("Value"), value));
    // A second key saved after Value shows that the value did not spill into the line that follows
    // it.
    QVERIFY(store.save(QStringLiteral("After"), QStringLiteral("x")));

    const SettingsEntries expected = {{"Value", value}, {"After", "x"}};
    QCOMPARE(SettingsStore(path).readAll(), expected);
    // One key, one line.
    QCOMPARE(ReadBytes(path).count("\r\n"), 3);
    // The header and the two keys account for the three CR LF pairs; since the file also holds
    // exactly three LF and three CR bytes, none of the value's own line ends reaches the file as a
    // raw byte.
    QCOMPARE(ReadBytes(path).count('\n'), 3);
    QCOMPARE(ReadBytes(path).count('\r'), 3);

    // Replacing the value in place keeps it whole as well.
    QVERIFY(store.save(QStringLiteral("Value"), value + value));
    // The value is doubled so that the replaced line changes length, and After must still come
    // through whole.
    QCOMPARE(store.readAll(), SettingsEntries({{"Value", value + value}, {"After", "x"}}));
}

void TestSettingsStore::unknownLinesKeptAcrossSaves_data()
{
    // Each row gives the raw file before, the entries readAll must find in it, and the exact bytes
    // after the saves and the removal.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<SettingsEntries>("entries");
    QTest::addColumn<QByteArray>("after");

    // Every case then saves Beta=3 and Gamma=4 and removes Alpha.
    QTest::newRow("other sections, comments and garbage")
        << QByteArray("; written by hand\r\n"
                      "[Other]\r\n"
                      "Foo=bar\r\n"
                      "Alpha=not this one\r\n"
                      "[Startup]\r\n"
                      "Alpha=1\r\n"
                      "garbage without an equals sign\r\n"
                      "=no key\r\n"
                      "# Beta=commented\r\n"
                      "Beta=2\r\n"
                      "\r\n"
                      "[Third]\r\n"
                      "Gamma=other section\r\n")
        << SettingsEntries{{"Alpha", "1"}, {"Beta", "2"}}
        << QByteArray("; written by hand\r\n"
                      "[Other]\r\n"
                      "Foo=bar\r\n"
                      "Alpha=not this one\r\n"
                      "[Startup]\r\n"
                      "garbage without an equals sign\r\n"
                      "=no key\r\n"
                      "# Beta=commented\r\n"
                      "Beta=3\r\n"
                      "Gamma=4\r\n"
                      "\r\n"
                      "[Third]\r\n"
                      "Gamma=other section\r\n");
    // With no [Startup] section, a blank line and a new section holding the keys are added at the
    // end, and the rest stays as it was.
    QTest::newRow("no section yet")
        << QByteArray("[Other]\r\nFoo=bar\r\n")
        << SettingsEntries{}
        << QByteArray("[Other]\r\nFoo=bar\r\n\r\n[Startup]\r\nBeta=3\r\nGamma=4\r\n");
    // Lines above any section header, unreadable bytes included, are not settings and are copied
    // back unchanged.
    QTest::newRow("only garbage")
        << QByteArray("\x01\x02 binary junk\r\nAlpha=outside any section\r\n")
        << SettingsEntries{}
        << QByteArray("\x01\x02 binary junk\r\nAlpha=outside any section\r\n\r\n"
                      "[Startup]\r\nBeta=3\r\nGamma=4\r\n");
    // In an empty section, new keys go right under its header, ahead of the next section.
    QTest::newRow("empty section")
        << QByteArray("[Startup]\r\n[Other]\r\nX=1\r\n")
        << SettingsEntries{}
        << QByteArray("[Startup]\r\nBeta=3\r\nGamma=4\r\n[Other]\r\nX=1\r\n");
    // Both parts count as one section: Alpha is removed from the first part, Beta is replaced in
    // the second, and Gamma follows the last key of the last part.
    QTest::newRow("section in two parts")
        << QByteArray("[Startup]\r\nAlpha=1\r\n[Other]\r\nX=1\r\n[Startup]\r\nBeta=2\r\n")
        << SettingsEntries{{"Alpha", "1"}, {"Beta", "2"}}
        << QByteArray("[Startup]\r\n[Other]\r\nX=1\r\n[Startup]\r\nBeta=3\r\nGamma=4\r\n");
    // Only the first Beta is read; saving Beta rewrites that line and drops the later Beta line.
    QTest::newRow("repeated key counts once, at its first place")
        << QByteArray("[Startup]\r\nBeta=first\r\nAlpha=1\r\nBeta=second\r\n")
        << SettingsEntries{{"Beta", "first"}, {"Alpha", "1"}}
        << QByteArray("[Startup]\r\nBeta=3\r\nGamma=4\r\n");
    // The section name matches with its blanks trimmed and regardless of case, and keys are
    // trimmed, while a value keeps its leading blank. Rewritten lines lose the blanks, but the
    // header line is kept as written.
    QTest::newRow("blanks around keys and section name")
        << QByteArray(" [ startup ] \r\n  Alpha =1\r\nBeta= 2\r\n")
        << SettingsEntries{{"Alpha", "1"}, {"Beta", " 2"}}
        << QByteArray(" [ startup ] \r\nBeta=3\r\nGamma=4\r\n");
}

void TestSettingsStore::unknownLinesKeptAcrossSaves()
{
    QFETCH(QByteArray, before);
    QFETCH(SettingsEntries, entries);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = WriteTestFile(dir.filePath(QStringLiteral("DaduDizo.conf")), before);
    SettingsStore store(path);
    QCOMPARE(store.readAll(), entries);

    QVERIFY(store.save(QStringLiteral("Beta"), QStringLiteral("3")));
    QVERIFY(store.save(QStringLiteral("Gamma"), QStringLiteral("4")));
    const Status removed = store.remove(QStringLiteral("Alpha"));
    // remove succeeds only where Alpha=1 was read from the section; in the other rows it fails,
    // yet the two saves before it are still written.
    QCOMPARE(removed.ok, entries.contains(SettingsEntry{"Alpha", "1"}));
    // The whole file is compared, so any change to a line the store does not own would show.
    QCOMPARE(ReadBytes(path), after);
}

void TestSettingsStore::readsLineEndsAndEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("user");

    // In every row the bytes encode this same name; the rows differ only in line ends, byte order
    // marks and encoding.
    const QString jose = QStringLiteral("Jos\u00e9 \u20ac");
    QTest::newRow("CR LF") << QByteArray("[Startup]\r\nUsername=Jos\xc3\xa9 \xe2\x82\xac\r\nX=1\r\n") << jose;
    QTest::newRow("LF") << QByteArray("[Startup]\nUsername=Jos\xc3\xa9 \xe2\x82\xac\nX=1\n") << jose;
    QTest::newRow("CR") << QByteArray("[Startup]\rUsername=Jos\xc3\xa9 \xe2\x82\xac\rX=1\r") << jose;
    // The last line has no line end, and the line before it ends with a bare CR.
    QTest::newRow("mixed, no final line end")
        << QByteArray("[Startup]\r\nUsername=Jos\xc3\xa9 \xe2\x82\xac\rX=1") << jose;
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xef\xbb\xbf[Startup]\r\nUsername=Jos\xc3\xa9 \xe2\x82\xac\r\nX=1\r\n") << jose;
    // A second mark once hid the section; written back without the marks,
    // the same lines became settings.
    QTest::newRow("UTF-8 with two BOMs")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf[Startup]\r\nUsername=Jos\xc3\xa9 \xe2\x82\xac\r\nX=1\r\n") << jose;
    // These bytes are not valid UTF-8, yet they must read as the same name, so reading falls back
    // to the Windows-1252 code page.
    QTest::newRow("Windows-1252") << QByteArray("[Startup]\r\nUsername=Jos\xe9 \x80\r\nX=1\r\n") << jose;
}

void TestSettingsStore::readsLineEndsAndEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, user);

    QTemporaryDir dir;
    const QString path = WriteTestFile(dir.filePath(QStringLiteral("DaduDizo.conf")), bytes);
    SettingsStore store(path);
    const SettingsEntries expected = {{"Username", user}, {"X", "1"}};
    // Every row must be read as the same two entries, whatever its line ends or encoding.
    QCOMPARE(store.readAll(), expected);

    // Written again, the file is UTF-8 with CR LF and says the same.
    QVERIFY(store.save(QStringLiteral("X"), QStringLiteral("2")));
    // The rewritten file starts straight with the section header, so any byte order marks are
    // dropped.
    QCOMPARE(ReadBytes(path), QByteArray("[Startup]\r\nUsername=Jos\xc3\xa9 \xe2\x82\xac\r\nX=2\r\n"));
}

void TestSettingsStore::olderFileTakenOverOnlyWhereNoStoreIs_data()
{
    QTest::addColumn<QByteArray>("older");    // "dir" for a folder of that name, empty for none
    QTest::addColumn<QByteArray>("store");    // the store's bytes before, empty for none
    QTest::addColumn<QByteArray>("after");    // the store's bytes after, empty for none

    // Bytes of an older settings file. The rows cover copying it, leaving an existing store alone,
    // having nothing to take over, and an older name that is a folder.
    const QByteArray old = "[Startup]\r\nUsername=Jos\xc3\xa9\r\n";
    QTest::newRow("taken over") << old << QByteArray() << old;
    QTest::newRow("store already there") << old << QByteArray("[Startup]\r\nX=1\r\n")
                                         << QByteArray("[Startup]\r\nX=1\r\n");
    QTest::newRow("no older file") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("older name is a folder") << QByteArray("dir") << QByteArray() << QByteArray();
}

void TestSettingsStore::olderFileTakenOverOnlyWhereNoStoreIs()
{
    QFETCH(QByteArray, older);
    QFETCH(QByteArray, store);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString olderPath = dir.filePath(SettingsStore::OlderFileName());
    const QString path = dir.filePath(QStringLiteral("Rheomark.conf"));
    // The older name is set up as a folder, a file or nothing, and a store file is then written if
    // the row has one.
    if (older == "dir")
        QVERIFY(QDir(dir.path()).mkdir(SettingsStore::OlderFileName()));
    else if (!older.isEmpty())
        WriteTestFile(olderPath, older);
    if (!store.isEmpty())
        WriteTestFile(path, store);

    // TakeOverOlderFile reports success in every row, including those where nothing is copied.
    QVERIFY(SettingsStore::TakeOverOlderFile(path).ok);
    // A store file exists afterwards only when bytes are expected, so a skipped takeover leaves no
    // empty file behind.
    QCOMPARE(QFileInfo::exists(path), !after.isEmpty());
    QCOMPARE(ReadBytes(path), after);
    // The older file keeps its bytes: it is copied, not moved.
    if (!older.isEmpty() && older != "dir")
        QCOMPARE(ReadBytes(olderPath), older);
    // The store itself under the older name is left alone.
    QVERIFY(SettingsStore::TakeOverOlderFile(olderPath).ok);
}

void TestSettingsStore::unreadableFileLeftAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DaduDizo.conf"));
    // The store's path is made a folder with a file inside, so it can be neither read nor replaced
    // as a file.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("DaduDizo.conf")));
    WriteTestFile(path + QStringLiteral("/inside.txt"), "keep me");

    SettingsStore store(path);
    // A path that is a folder reads as no entries rather than as an error.
    QVERIFY(store.readAll().isEmpty());

    Status status = store.save(QStringLiteral("Alpha"), QStringLiteral("1"));
    QVERIFY(!status.ok);
    // The failure message gives the path with the platform's own separators.
    QVERIFY(status.message.contains(QDir::toNativeSeparators(path)));
    // apply fails on the same path, and remove fails because the store reads as empty.
    status = store.apply({SettingsChange::save(QStringLiteral("Alpha"), QStringLiteral("1")),
                          SettingsChange::erase(QStringLiteral("Beta"))});
    QVERIFY(!status.ok);
    QVERIFY(!store.remove(QStringLiteral("Alpha")).ok);

    // Afterwards only the folder and its file remain; no other entry, hidden ones included, is
    // left in the temporary folder.
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(ReadBytes(path + QStringLiteral("/inside.txt")), QByteArray("keep me"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("DaduDizo.conf")});
}

void TestSettingsStore::invalidKeyRefused_data()
{
    QTest::addColumn<QString>("key");

    // Keys that could not be read back as the same key: empty, holding '=' or a line break,
    // looking like a section header or a comment, or starting with a blank that reading would
    // trim.
    QTest::newRow("empty") << "";
    QTest::newRow("equals sign") << "a=b";
    QTest::newRow("line break") << "a\nb";
    QTest::newRow("section header") << "[Other]";
    QTest::newRow("comment") << ";note";
    QTest::newRow("blank in front") << " Alpha";
}

void TestSettingsStore::invalidKeyRefused()
{
    QFETCH(QString, key);
    QTemporaryDir dir;
    const QByteArray bytes("[Startup]\r\nAlpha=1\r\n");
    const QString path = WriteTestFile(dir.filePath(QStringLiteral("DaduDizo.conf")), bytes);
    SettingsStore store(path);

    // Refused as a whole: the valid change before it is not written either.
    const Status status = store.apply({SettingsChange::save(QStringLiteral("Beta"), QStringLiteral("2")),
                                       SettingsChange::save(key, QStringLiteral("x"))});
    QVERIFY(!status.ok);
    QVERIFY(!status.message.isEmpty());
    // The file is byte for byte as it was seeded, so neither Beta nor the bad key reached it.
    QCOMPARE(ReadBytes(path), bytes);
}

void TestSettingsStore::applyWritesChangesInOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DaduDizo.conf"));
    SettingsStore store(path);

    // Removing missing keys only: nothing to write, no file, no error.
    QVERIFY(store.apply({SettingsChange::erase(QStringLiteral("Alpha"))}));
    QVERIFY(!QFileInfo::exists(path));

    // Changes take effect in order. Alpha is saved and then replaced in place, and erasing Missing
    // inside apply is no error, unlike remove. Beta, erased and then saved again, comes back as a
    // new key after Alpha.
    QVERIFY(store.apply({SettingsChange::save(QStringLiteral("Alpha"), QStringLiteral("1")),
                         SettingsChange::save(QStringLiteral("Beta"), QStringLiteral("2")),
                         SettingsChange::erase(QStringLiteral("Missing")),
                         SettingsChange::save(QStringLiteral("Alpha"), QStringLiteral("3")),
                         SettingsChange::erase(QStringLiteral("Beta")),
                         SettingsChange::save(QStringLiteral("Beta"), QStringLiteral("4"))}));
    QCOMPARE(store.readAll(), SettingsEntries({{"Alpha", "3"}, {"Beta", "4"}}));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
