/*
 * Tests the loading and saving of application settings through a SettingsStore kept in a temporary
 * folder. TestStore fills a store by applying one save change per entry, in the order given, and
 * reads it back with readAll. Each load starts from a default-constructed ApplicationSettings
 * passed to LoadAppSettings. Together the tests cover the defaults, which key spellings are
 * accepted, the bounding and rejection of numbers, recent-file lists, printer calibration slots,
 * the order of saved keys, locale independence, menu captions and printer calibration links. Tests
 * that change the default locale rely on cleanup pinning it again after every test.
 */
#include "core/appsettings.h"
#include "core/settingsstore.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// A store in a temporary folder, filled with the entries in the order given.
struct TestStore
{
    // Declared before store on purpose: members are built in declaration order, and store's path
    // is taken from dir.
    QTemporaryDir dir;
    // Tests that need an unreadable or unwritable store create a folder with this same name in
    // place of the file.
    SettingsStore store{dir.filePath(QStringLiteral("DaduDizo.conf"))};

    // With no entries, apply is never called. A fill that fails is fatal and stops the whole run,
    // not just one test.
    explicit TestStore(const SettingsEntries &entries = {})
    {
        QList<SettingsChange> changes;
        for (const SettingsEntry &entry : entries)
            changes.append(SettingsChange::save(entry.first, entry.second));
        if (!changes.isEmpty() && !store.apply(changes))
            qFatal("cannot fill the test store");
    }

    // An existing file in the store's folder.
    QString file(const QString &name) const
    {
        // The file holds "x" only so that it exists. Recent-file entries are kept on load only
        // when their file exists.
        return WriteTestFile(dir.filePath(name), "x");
    }

    // Only a path in the store's folder; nothing is written there, so recent-file entries naming
    // it count as missing.
    QString missing(const QString &name) const { return dir.filePath(name); }

    // Each call starts from a fresh ApplicationSettings, so every field reflects the store alone.
    ApplicationSettings load() const
    {
        ApplicationSettings settings;
        LoadAppSettings(settings, store);
        return settings;
    }

    QString value(const QString &key) const
    {
        for (const SettingsEntry &entry : store.readAll()) {
            if (entry.first == key)
                return entry.second;
        }
        return QStringLiteral("<none>");
    }

    // Keys come back in the store's order, which saveWritesInOrder compares against
    // KeysInSaveOrder.
    QStringList keys() const
    {
        QStringList keys;
        for (const SettingsEntry &entry : store.readAll())
            keys.append(entry.first);
        return keys;
    }
};

// The setting named field as text, for tables of single settings.
QString Field(const ApplicationSettings &s, const QString &field)
{
    // Booleans read as True or False, the words the store uses; numbers use QString::number, so a
    // bounded value such as 32767 compares as plain digits.
    if (field == QLatin1String("SaveSettingsOnExit"))
        return s.SaveSettingsOnExit ? QStringLiteral("True") : QStringLiteral("False");
    if (field == QLatin1String("UserName"))
        return s.UserName;
    if (field == QLatin1String("TextSizeFactor"))
        return QString::number(s.TextSizeFactor);
    if (field == QLatin1String("PrinterChoice"))
        return QString::number(s.PrinterChoice);
    if (field == QLatin1String("GageLabelsFont"))
        return s.GageLabelsFont;
    if (field == QLatin1String("GageNotesFont"))
        return s.GageNotesFont;
    if (field == QLatin1String("ReportsFont"))
        return s.ReportsFont;
    // A field name missing from this list aborts the run, so a typo in a data table cannot pass
    // silently.
    qFatal("unknown field");
    return QString();
}

QStringList Recent(std::initializer_list<QString> entries)
{
    QStringList files(entries);
    // Pads the list with null strings up to RecentFileCount, the fixed length a loaded list always
    // has.
    files.resize(RecentFileCount);
    return files;
}

// The keys SaveAppSettings writes into an empty store, in order. Only two recent files appear
// because saveWritesInOrder sets two, and empty entries are not written. Each calibration slot
// writes its name then its ratio, from slot 0 upward.
QStringList KeysInSaveOrder(bool saveAll)
{
    QStringList keys{QStringLiteral("SaveSettingsOnExit"), QStringLiteral("RecentFile1"),
                     QStringLiteral("RecentFile2")};
    for (int i = 0; i < PrinterCalCount; ++i)
        keys << QStringLiteral("PrnCfgName%1").arg(i) << QStringLiteral("PrnCfgVal%1").arg(i);
    keys << QStringLiteral("PrinterChoice");
    if (saveAll) {
        // The stored key is "Username" and the text-size key carries the DaduDizo prefix, although
        // the fields are named UserName and TextSizeFactor.
        keys << QStringLiteral("Username") << QStringLiteral("DaduDizoTextSizeFactor")
             << QStringLiteral("GageLabelsFont") << QStringLiteral("GageNotesFont")
             << QStringLiteral("ReportsFont");
    }
    return keys;
}

} // namespace

class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }
    // numbersSurviveEveryLocale changes the default locale, so it is pinned again after every test
    // so that later tests are not affected.
    void cleanup() { PinTestLocale(); }

    void emptyStoreGivesDefaults_data();
    void emptyStoreGivesDefaults();
    void keyNames_data();
    void keyNames();
    void laterSpellingWins_data();
    void laterSpellingWins();
    void recentFilesCloseUpOverMissingOnes();
    void calibrationSlots_data();
    void calibrationSlots();
    void ratioConversion_data();
    void ratioConversion();
    void saveWritesInOrder_data();
    void saveWritesInOrder();
    void emptyFontNameStaysUntilNextSave();
    void saveFailureReported();
    void roundTrip();
    void numbersSurviveEveryLocale_data();
    void numbersSurviveEveryLocale();
    void updateRecentFiles_data();
    void updateRecentFiles();
    void recentFileCaption_data();
    void recentFileCaption();
    void printerCalibrationLinks_data();
    void printerCalibrationLinks();
};

void TestAppSettings::emptyStoreGivesDefaults_data()
{
    // A null array means no file is written; an empty but non-null array writes a zero-length
    // file.
    QTest::addColumn<QByteArray>("content");   // null: no file at all
    QTest::addColumn<bool>("directory");       // a folder where the file should be

    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    // Keys outside the store's own section do not count, even ones that are valid names.
    QTest::newRow("other section only") << QByteArray("[Other]\r\nUsername=x\r\nPrinterChoice=3\r\n") << false;
    // A folder in place of the file, which the store cannot read as settings.
    QTest::newRow("unreadable") << QByteArray() << true;
}

void TestAppSettings::emptyStoreGivesDefaults()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, directory);

    TestStore t;
    if (directory)
        QVERIFY(QDir(t.dir.path()).mkdir(QStringLiteral("DaduDizo.conf")));
    else if (!content.isNull())
        WriteTestFile(t.store.path(), content);

    // Loading replaces whatever was there before.
    ApplicationSettings s;
    // Every field is first set away from its default, so each comparison below shows that loading
    // overwrote it.
    s.SaveSettingsOnExit = false;
    s.RecentFiles[0] = QStringLiteral("/old.gag");
    s.PrinterCalNames[4] = QStringLiteral("Old");
    s.PrinterCalRatios[4] = 3;
    s.PrinterChoice = 4;
    s.PrinterScaleRatio = 3;
    s.UserName = QStringLiteral("someone");
    s.TextSizeFactor = 1;
    s.GageLabelsFont = s.GageNotesFont = s.ReportsFont = QString();
    LoadAppSettings(s, t.store);

    QCOMPARE(s.SaveSettingsOnExit, true);
    QCOMPARE(s.RecentFiles, QStringList(RecentFileCount));
    for (int i = 0; i < PrinterCalCount; ++i) {
        // Default calibration names are numbered from one (Printer1 for slot 0), and every default
        // ratio is 1.
        QCOMPARE(s.PrinterCalNames.at(i), QStringLiteral("Printer%1").arg(i + 1));
        QCOMPARE(s.PrinterCalRatios[i], 1.0f);
    }
    QCOMPARE(s.PrinterCalNames.size(), PrinterCalCount);
    QCOMPARE(s.PrinterChoice, qint16(0));
    QCOMPARE(s.PrinterScaleRatio, 1.0f);
    QCOMPARE(s.TextSizeFactor, qint16(86));
    QCOMPARE(s.GageLabelsFont, QStringLiteral("Arial"));
    QCOMPARE(s.GageNotesFont, QStringLiteral("Arial"));
    QCOMPARE(s.ReportsFont, QStringLiteral("Courier New"));
    QCOMPARE(s.UserName, QStringLiteral("unknown"));
}

void TestAppSettings::keyNames_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // The old text-size key is matched in any letter case, unlike the current keys.
    QTest::newRow("old text-size key") << "ZazoRirudTextSizeFactor" << "90" << "TextSizeFactor" << "90";
    QTest::newRow("old text-size key, other case")
        << "zAZOrirudTextSizeFactor" << "90" << "TextSizeFactor" << "90";
    QTest::newRow("text-size key") << "DaduDizoTextSizeFactor" << "120" << "TextSizeFactor" << "120";
    QTest::newRow("Gauge labels font") << "GaugeLabelsFont" << "Verdana" << "GageLabelsFont" << "Verdana";
    QTest::newRow("GAUGE notes font") << "GAUGENotesFont" << "Verdana" << "GageNotesFont" << "Verdana";
    // Only the first "Gauge" is renamed; after that the key must match exactly.
    QTest::newRow("Gauge twice") << "GaugeGaugeLabelsFont" << "Verdana" << "GageLabelsFont" << "Arial";
    QTest::newRow("Gauge, rest in other case")
        << "GaugeLABELSFont" << "Verdana" << "GageLabelsFont" << "Arial";
    QTest::newRow("current key in other case")
        << "gagelabelsfont" << "Verdana" << "GageLabelsFont" << "Arial";
    // The user name is kept as stored, blanks included. "UserName" with a capital N is not the
    // key, so "unknown" remains.
    QTest::newRow("user name") << "Username" << " J. Doe " << "UserName" << " J. Doe ";
    QTest::newRow("user name, other case") << "UserName" << "J. Doe" << "UserName" << "unknown";
    // An empty user name is kept empty and is not replaced with "unknown".
    QTest::newRow("empty user name") << "Username" << "" << "UserName" << "";
    QTest::newRow("reports font") << "ReportsFont" << "Liberation Mono" << "ReportsFont" << "Liberation Mono";

    // Values that do not convert leave the default; 16-bit values are bounded.
    QTest::newRow("text size not a number") << "DaduDizoTextSizeFactor" << "big" << "TextSizeFactor" << "86";
    QTest::newRow("text size empty") << "DaduDizoTextSizeFactor" << "" << "TextSizeFactor" << "86";
    // The whole trimmed text must convert: "90pt" is rejected, while " 75 " is read as 75.
    QTest::newRow("text size digits and junk") << "DaduDizoTextSizeFactor" << "90pt" << "TextSizeFactor" << "86";
    // Values that convert but fall outside qint16 are clamped to the range, even when given in
    // exponent form such as 1e10.
    QTest::newRow("text size above 16 bits")
        << "DaduDizoTextSizeFactor" << "40000" << "TextSizeFactor" << "32767";
    QTest::newRow("text size below 16 bits")
        << "DaduDizoTextSizeFactor" << "-99999" << "TextSizeFactor" << "-32768";
    QTest::newRow("text size beyond an int")
        << "DaduDizoTextSizeFactor" << "2147483648" << "TextSizeFactor" << "32767";
    QTest::newRow("text size far beyond an int")
        << "DaduDizoTextSizeFactor" << "1e10" << "TextSizeFactor" << "32767";
    QTest::newRow("text size far below an int")
        << "DaduDizoTextSizeFactor" << "-3E+38" << "TextSizeFactor" << "-32768";
    // PrinterChoice is not clamped: any value outside the calibration slots, such as 25, -1 or one
    // too large for an int, falls back to 0.
    QTest::newRow("printer choice beyond an int") << "PrinterChoice" << "2147483648" << "PrinterChoice" << "0";
    QTest::newRow("text size with blanks") << "DaduDizoTextSizeFactor" << " 75 " << "TextSizeFactor" << "75";
    QTest::newRow("printer choice") << "PrinterChoice" << "19" << "PrinterChoice" << "19";
    QTest::newRow("printer choice 25") << "PrinterChoice" << "25" << "PrinterChoice" << "0";
    QTest::newRow("printer choice -1") << "PrinterChoice" << "-1" << "PrinterChoice" << "0";
    QTest::newRow("printer choice huge") << "PrinterChoice" << "1e9" << "PrinterChoice" << "0";
    QTest::newRow("printer choice not a number") << "PrinterChoice" << "HP" << "PrinterChoice" << "0";
    // Only "False", in any case, or "0" gives false; every other text, including "no" and an empty
    // value, gives true.
    QTest::newRow("False") << "SaveSettingsOnExit" << "False" << "SaveSettingsOnExit" << "False";
    QTest::newRow("FALSE") << "SaveSettingsOnExit" << "FALSE" << "SaveSettingsOnExit" << "False";
    QTest::newRow("0") << "SaveSettingsOnExit" << "0" << "SaveSettingsOnExit" << "False";
    QTest::newRow("no") << "SaveSettingsOnExit" << "no" << "SaveSettingsOnExit" << "True";
    QTest::newRow("empty Boolean") << "SaveSettingsOnExit" << "" << "SaveSettingsOnExit" << "True";
}

void TestAppSettings::keyNames()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    // A store holding this one entry, loaded and read through Field.
    TestStore t({{key, value}});
    QCOMPARE(Field(t.load(), field), expected);
}

void TestAppSettings::laterSpellingWins_data()
{
    QTest::addColumn<QString>("firstKey");
    QTest::addColumn<QString>("secondKey");

    // Whichever spelling comes later in the store wins, whether that is the old Gauge spelling or
    // the current one.
    QTest::newRow("old spelling first") << "GaugeLabelsFont" << "GageLabelsFont";
    QTest::newRow("new spelling first") << "GageLabelsFont" << "GaugeLabelsFont";
}

void TestAppSettings::laterSpellingWins()
{
    QFETCH(QString, firstKey);
    QFETCH(QString, secondKey);

    TestStore t({{firstKey, QStringLiteral("First Font")}, {secondKey, QStringLiteral("Second Font")}});
    QCOMPARE(t.load().GageLabelsFont, QStringLiteral("Second Font"));
}

void TestAppSettings::recentFilesCloseUpOverMissingOnes()
{
    TestStore t;
    const QString a = t.file(QStringLiteral("a.gag"));
    const QString b = t.missing(QStringLiteral("b.gag"));
    const QString c = t.file(QStringLiteral("c & d.gag"));
    // b names no file and is dropped, so c moves up to the second place. A name with "&" and
    // spaces is kept as written.
    QVERIFY(t.store.apply({SettingsChange::save(QStringLiteral("RecentFile1"), a),
                           SettingsChange::save(QStringLiteral("RecentFile2"), b),
                           SettingsChange::save(QStringLiteral("RecentFile3"), c),
                           // neither an entry nor a file: dropped
                           SettingsChange::save(QStringLiteral("RecentFile4"), QString()),
                           // not recent-file keys
                           SettingsChange::save(QStringLiteral("RecentFile0"), a),
                           SettingsChange::save(QStringLiteral("RecentFile11"), a),
                           SettingsChange::save(QStringLiteral("RecentFile01"), a),
                           SettingsChange::save(QStringLiteral("recentfile5"), a)}));

    ApplicationSettings s = t.load();
    QCOMPARE(s.RecentFiles, Recent({a, c}));

    // Saving writes only the two files that remain, so nothing is stored under RecentFile3 or
    // RecentFile4.
    QVERIFY(SaveAppSettings(s, t.store, false));
    QCOMPARE(t.value(QStringLiteral("RecentFile1")), a);
    QCOMPARE(t.value(QStringLiteral("RecentFile2")), c);
    QCOMPARE(t.value(QStringLiteral("RecentFile3")), QStringLiteral("<none>"));
    QCOMPARE(t.value(QStringLiteral("RecentFile4")), QStringLiteral("<none>"));
    QCOMPARE(t.load().RecentFiles, Recent({a, c}));

    // The store's order fills the list, not the digits of the keys.
    TestStore reversed({{QStringLiteral("RecentFile2"), c}, {QStringLiteral("RecentFile1"), a}});
    QCOMPARE(reversed.load().RecentFiles, Recent({c, a}));
}

void TestAppSettings::calibrationSlots_data()
{
    QTest::addColumn<SettingsEntries>("entries");
    QTest::addColumn<QStringList>("names");     // slots 0, 1, 2
    QTest::addColumn<QList<float>>("ratios");   // slots 0, 1, 2

    // Pairs fill slots in the order they appear, ignoring their digits: PrnCfgName5 and its ratio
    // land in slot 0 and PrnCfgName0 in slot 1.
    QTest::newRow("name and ratio pairs fill slots in store order")
        << SettingsEntries{{"PrnCfgName5", "Laser"}, {"PrnCfgVal5", "2"},
                           {"PrnCfgName0", "Inkjet"}, {"PrnCfgVal0", "3"}}
        << QStringList{"Laser", "Inkjet", "Printer3"} << QList<float>{2, 3, 1};
    // An empty name still fills a slot but takes that slot's default name, Printer2.
    QTest::newRow("empty name takes the slot's default")
        << SettingsEntries{{"PrnCfgName0", "A"}, {"PrnCfgVal0", "2"},
                           {"PrnCfgName1", ""}, {"PrnCfgVal1", "3"}}
        << QStringList{"A", "Printer2", "Printer3"} << QList<float>{2, 3, 1};
    // A name that no ratio follows leaves its slot at the default name and ratio.
    QTest::newRow("name without a ratio is reset")
        << SettingsEntries{{"PrnCfgName0", "A"}, {"PrnCfgVal0", "2"}, {"PrnCfgName1", "Orphan"}}
        << QStringList{"A", "Printer2", "Printer3"} << QList<float>{2, 1, 1};
    // A ratio that fails to convert keeps the name but leaves the ratio at 1, and the next pair
    // still goes to slot 1.
    QTest::newRow("ratio that is not a number still completes its slot")
        << SettingsEntries{{"PrnCfgName0", "A"}, {"PrnCfgVal0", "wide"},
                           {"PrnCfgName1", "B"}, {"PrnCfgVal1", "4"}}
        << QStringList{"A", "B", "Printer3"} << QList<float>{1, 4, 1};
    // A ratio with no name before it fills slot 0 with the default name and the given ratio.
    QTest::newRow("ratio without a name")
        << SettingsEntries{{"PrnCfgVal0", "2"}, {"PrnCfgName1", "B"}, {"PrnCfgVal1", "4"}}
        << QStringList{"Printer1", "B", "Printer3"} << QList<float>{2, 4, 1};
    // Slot 20 and the zero-padded "00" are not accepted keys and change nothing.
    QTest::newRow("keys out of range ignored")
        << SettingsEntries{{"PrnCfgName20", "X"}, {"PrnCfgVal20", "5"}, {"PrnCfgName0", "A"},
                           {"PrnCfgVal00", "5"}, {"PrnCfgVal0", "2"}}
        << QStringList{"A", "Printer2", "Printer3"} << QList<float>{2, 1, 1};
}

void TestAppSettings::calibrationSlots()
{
    QFETCH(SettingsEntries, entries);
    QFETCH(QStringList, names);
    QFETCH(QList<float>, ratios);

    TestStore t(entries);
    const ApplicationSettings s = t.load();
    QCOMPARE(s.PrinterCalNames.mid(0, 3), names);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(s.PrinterCalRatios[i], ratios.at(i));
    // Slots that no entry reached keep their defaults.
    for (int i = 3; i < PrinterCalCount; ++i) {
        QCOMPARE(s.PrinterCalNames.at(i), QStringLiteral("Printer%1").arg(i + 1));
        QCOMPARE(s.PrinterCalRatios[i], 1.0f);
    }
}

void TestAppSettings::ratioConversion_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("choice");
    QTest::addColumn<float>("ratio");

    // The same in every locale: "." always, a lone "," from older versions.
    QTest::newRow("full stop") << "1.02" << 0 << 1.02f;
    QTest::newRow("comma of an older version") << "1,02" << 0 << 1.02f;
    QTest::newRow("seven digits") << "0.9876543" << 0 << 0.9876543f;
    QTest::newRow("exponent") << "1.5E-03" << 0 << 0.0015f;
    QTest::newRow("comma and exponent") << "1,5E-03" << 0 << 0.0015f;
    QTest::newRow("grouped") << "1.000,5" << 0 << 1.0f;
    QTest::newRow("zero, chosen") << "0" << 0 << 1.0f;
    // A zero ratio is replaced with 1 even in a slot that is not the chosen one.
    QTest::newRow("zero, not chosen") << "0" << 1 << 1.0f;
    QTest::newRow("negative") << "-0.5" << 0 << 1.0f;
    QTest::newRow("not a number") << "one" << 0 << 1.0f;
    QTest::newRow("empty") << "" << 0 << 1.0f;
    QTest::newRow("beyond single precision") << "1E+300" << 0 << 1.0f;
}

void TestAppSettings::ratioConversion()
{
    QFETCH(QString, value);
    QFETCH(int, choice);
    QFETCH(float, ratio);

    TestStore t({{"PrnCfgName0", "A"}, {"PrnCfgVal0", value}, {"PrnCfgName1", "B"},
                 {"PrnCfgVal1", "1.25"}, {"PrinterChoice", QString::number(choice)}});
    const ApplicationSettings s = t.load();
    QCOMPARE(s.PrinterCalRatios[0], ratio);
    QCOMPARE(s.PrinterCalNames.at(1), QStringLiteral("B"));
    QCOMPARE(s.PrinterCalRatios[1], 1.25f);
    QCOMPARE(s.PrinterChoice, qint16(choice));
    // PrinterScaleRatio is taken from the chosen slot's ratio after that ratio has been checked.
    QCOMPARE(s.PrinterScaleRatio, s.PrinterCalRatios[choice]);
}

void TestAppSettings::saveWritesInOrder_data()
{
    QTest::addColumn<bool>("saveAll");

    QTest::newRow("on exit, unchecked") << false;
    QTest::newRow("save as defaults") << true;
}

void TestAppSettings::saveWritesInOrder()
{
    QFETCH(bool, saveAll);

    // The user name already stored stays as it is unless everything is saved.
    TestStore t(SettingsEntries{{"Username", "stored"}});
    ApplicationSettings s;
    s.SaveSettingsOnExit = false;
    s.RecentFiles = Recent({QStringLiteral("/one.gag"), QStringLiteral("/two.gag")});
    s.PrinterCalNames[3] = QStringLiteral("Laser");
    // 1.015625 is an exact binary fraction, so its shortest text is exact and can be compared as a
    // string.
    s.PrinterCalRatios[3] = 1.015625f;
    s.PrinterChoice = 3;
    s.UserName = QStringLiteral("J. Doe");
    s.TextSizeFactor = 1200;
    s.GageLabelsFont = QStringLiteral("Verdana");
    QVERIFY(SaveAppSettings(s, t.store, saveAll));

    QStringList expectedKeys = KeysInSaveOrder(saveAll);
    if (!saveAll)
        expectedKeys.prepend(QStringLiteral("Username"));
    else
        expectedKeys.move(expectedKeys.indexOf(QStringLiteral("Username")), 0);
    QCOMPARE(t.keys(), expectedKeys);

    QCOMPARE(t.value(QStringLiteral("SaveSettingsOnExit")), QStringLiteral("False"));
    QCOMPARE(t.value(QStringLiteral("RecentFile2")), QStringLiteral("/two.gag"));
    QCOMPARE(t.value(QStringLiteral("PrnCfgName3")), QStringLiteral("Laser"));
    QCOMPARE(t.value(QStringLiteral("PrnCfgVal3")), QStringLiteral("1.015625"));  // in every locale
    // Slots that were never set are still written, with their default name and a ratio of "1".
    QCOMPARE(t.value(QStringLiteral("PrnCfgName4")), QStringLiteral("Printer5"));
    QCOMPARE(t.value(QStringLiteral("PrnCfgVal4")), QStringLiteral("1"));
    QCOMPARE(t.value(QStringLiteral("PrinterChoice")), QStringLiteral("3"));
    QCOMPARE(t.value(QStringLiteral("Username")), saveAll ? QStringLiteral("J. Doe") : QStringLiteral("stored"));
    if (saveAll) {
        // Plain digits, no grouping.
        QCOMPARE(t.value(QStringLiteral("DaduDizoTextSizeFactor")), QStringLiteral("1200"));
        QCOMPARE(t.value(QStringLiteral("GageLabelsFont")), QStringLiteral("Verdana"));
        QCOMPARE(t.value(QStringLiteral("GageNotesFont")), QStringLiteral("Arial"));
        QCOMPARE(t.value(QStringLiteral("ReportsFont")), QStringLiteral("Courier New"));
    }

    // Checked, the mark is written as True.
    s.SaveSettingsOnExit = true;
    QVERIFY(SaveAppSettings(s, t.store, saveAll));
    QCOMPARE(t.value(QStringLiteral("SaveSettingsOnExit")), QStringLiteral("True"));
    QCOMPARE(t.load().SaveSettingsOnExit, true);
}

void TestAppSettings::emptyFontNameStaysUntilNextSave()
{
    // Fonts stored with empty names load as empty and are not replaced by defaults.
    TestStore t(SettingsEntries{{"GageLabelsFont", ""}, {"GageNotesFont", ""}, {"ReportsFont", ""}});
    ApplicationSettings s = t.load();
    QCOMPARE(s.GageLabelsFont, QString());
    QCOMPARE(s.GageNotesFont, QString());
    QCOMPARE(s.ReportsFont, QString());

    // Saving without the preferences resets the names in memory only.
    QVERIFY(SaveAppSettings(s, t.store, false));
    QCOMPARE(s.GageLabelsFont, QStringLiteral("Arial"));
    QCOMPARE(s.GageNotesFont, QStringLiteral("Arial"));
    QCOMPARE(s.ReportsFont, QStringLiteral("Courier New"));
    // The store still holds the empty name, because fonts are written only when saveAll is set.
    QCOMPARE(t.value(QStringLiteral("GageLabelsFont")), QString());

    s = t.load();
    QVERIFY(SaveAppSettings(s, t.store, true));
    QCOMPARE(t.value(QStringLiteral("GageLabelsFont")), QStringLiteral("Arial"));
    QCOMPARE(t.value(QStringLiteral("GageNotesFont")), QStringLiteral("Arial"));
    QCOMPARE(t.value(QStringLiteral("ReportsFont")), QStringLiteral("Courier New"));
}

void TestAppSettings::saveFailureReported()
{
    TestStore t;
    QVERIFY(QDir(t.dir.path()).mkdir(QStringLiteral("DaduDizo.conf")));
    ApplicationSettings s;
    // A folder where the file should be makes the save fail. The returned Status carries ok set to
    // false and a message that is not empty.
    const Status status = SaveAppSettings(s, t.store, true);
    QVERIFY(!status.ok);
    QVERIFY(!status.message.isEmpty());
}

void TestAppSettings::roundTrip()
{
    TestStore t;
    ApplicationSettings s;
    s.SaveSettingsOnExit = false;
    for (int i = 0; i < RecentFileCount; ++i)
        s.RecentFiles[i] = t.file(QStringLiteral("gage %1.gag").arg(i + 1));
    for (int i = 0; i < PrinterCalCount; ++i) {
        // Names containing "=", a newline, a backslash, a space and "ü" must come back unchanged,
        // so the store has to escape them when writing.
        s.PrinterCalNames[i] = QStringLiteral("Cal=%1\n\\ \u00fc").arg(i);
        s.PrinterCalRatios[i] = 0.9876543f + float(i) * 0.0123457f;
    }
    // Slot 7 is the chosen slot, so PrinterScaleRatio after loading must equal this small ratio.
    s.PrinterCalRatios[7] = 1.234567e-3f;
    s.PrinterCalRatios[8] = 12345.67f;
    s.PrinterChoice = 7;
    s.UserName = QStringLiteral("J\u00f6rg \\ Doe");
    s.TextSizeFactor = -123;
    s.GageLabelsFont = QStringLiteral("Liberation Sans");
    s.GageNotesFont = QStringLiteral("DejaVu Serif");
    s.ReportsFont = QStringLiteral("Liberation Mono");
    // Two links, separated by a space, in the name#slot form that printerCalibrationLinks checks.
    s.PrinterCalLinks = QStringLiteral("Office-A4#7 Label-4x6#0");
    QVERIFY(SaveAppSettings(s, t.store, true));

    const ApplicationSettings r = t.load();
    QCOMPARE(r.SaveSettingsOnExit, s.SaveSettingsOnExit);
    QCOMPARE(r.RecentFiles, s.RecentFiles);
    QCOMPARE(r.PrinterCalNames, s.PrinterCalNames);
    for (int i = 0; i < PrinterCalCount; ++i)
        QCOMPARE(r.PrinterCalRatios[i], s.PrinterCalRatios[i]);
    QCOMPARE(r.PrinterChoice, s.PrinterChoice);
    QCOMPARE(r.PrinterScaleRatio, 1.234567e-3f);
    QCOMPARE(r.UserName, s.UserName);
    QCOMPARE(r.TextSizeFactor, s.TextSizeFactor);
    QCOMPARE(r.GageLabelsFont, s.GageLabelsFont);
    QCOMPARE(r.GageNotesFont, s.GageNotesFont);
    QCOMPARE(r.ReportsFont, s.ReportsFont);
    QCOMPARE(r.PrinterCalLinks, s.PrinterCalLinks);
}

void TestAppSettings::numbersSurviveEveryLocale_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("reader");
    // 25 writer and reader pairs. de_DE, fr_FR and ru_RU use a comma as their decimal separator.
    const QStringList locales{"C", "en_US", "de_DE", "fr_FR", "ru_RU"};
    for (const QString &writer : locales) {
        for (const QString &reader : locales)
            QTest::addRow("%s to %s", qPrintable(writer), qPrintable(reader)) << writer << reader;
    }
}

// Calibration ratios and the text-size factor saved in one locale read back in
// any other bit for bit, and the file is the same whichever locale wrote it.
void TestAppSettings::numbersSurviveEveryLocale()
{
    QFETCH(QString, writer);
    QFETCH(QString, reader);
    // 1/3 has no exact binary form, and nextafter(1, 2) is the smallest float above 1. Both come
    // back bit for bit only if enough digits are written and read without the locale.
    const float ratios[] = {1.015625f, 0.9876543f, 1.234567e-3f, 12345.67f, 1.0f / 3.0f,
                            std::nextafter(1.0f, 2.0f)};
    ApplicationSettings s;
    for (size_t i = 0; i < std::size(ratios); ++i)
        s.PrinterCalRatios[i] = ratios[i];
    s.PrinterChoice = 4;
    s.TextSizeFactor = 1234;

    TestStore plain;
    // The file written under the C locale is the reference. InitUnitTables runs after each
    // setDefault, before the save or load that follows.
    QLocale::setDefault(QLocale::c());
    InitUnitTables();
    QVERIFY(SaveAppSettings(s, plain.store, true));

    TestStore t;
    QLocale::setDefault(QLocale(writer));
    InitUnitTables();
    QVERIFY(SaveAppSettings(s, t.store, true));
    // Every writer locale must produce exactly the same entries as the C locale.
    QCOMPARE(t.store.readAll(), plain.store.readAll());

    QLocale::setDefault(QLocale(reader));
    InitUnitTables();
    const ApplicationSettings r = t.load();
    for (size_t i = 0; i < std::size(ratios); ++i)
        QVERIFY2(std::memcmp(&r.PrinterCalRatios[i], &ratios[i], sizeof(float)) == 0, qPrintable(QString::number(i)));
    // PrinterChoice 4 picks ratios[4], which is 1/3.
    QCOMPARE(r.PrinterScaleRatio, ratios[4]);
    QCOMPARE(r.TextSizeFactor, qint16(1234));
}

void TestAppSettings::updateRecentFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("newFile");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("expected");

    // Ten entries fill the list, so adding a new path pushes the last one out.
    const QStringList full = {"/1.gag", "/2.gag", "/3.gag", "/4.gag", "/5.gag",
                              "/6.gag", "/7.gag", "/8.gag", "/9.gag", "/10.gag"};

    QTest::newRow("empty path") << full << "" << false << full;
    QTest::newRow("entry 1 itself") << full << "/1.gag" << false << full;
    // A path equal to entry 1 in any letter case changes nothing, returns false and keeps the old
    // spelling.
    QTest::newRow("entry 1 in other case") << full << "/1.GAG" << false << full;
    // Any other entry matched in any case moves to the head with the new spelling, and the entries
    // after it close up.
    QTest::newRow("entry 3 in other case moves to the head")
        << full << "/3.GAG" << true
        << QStringList{"/3.GAG", "/1.gag", "/2.gag", "/4.gag", "/5.gag",
                       "/6.gag", "/7.gag", "/8.gag", "/9.gag", "/10.gag"};
    QTest::newRow("entry 10 moves to the head")
        << full << "/10.gag" << true
        << QStringList{"/10.gag", "/1.gag", "/2.gag", "/3.gag", "/4.gag",
                       "/5.gag", "/6.gag", "/7.gag", "/8.gag", "/9.gag"};
    QTest::newRow("new path pushes entry 10 out")
        << full << "/new.gag" << true
        << QStringList{"/new.gag", "/1.gag", "/2.gag", "/3.gag", "/4.gag",
                       "/5.gag", "/6.gag", "/7.gag", "/8.gag", "/9.gag"};
    QTest::newRow("new path, short list")
        << Recent({"/1.gag", "/2.gag"}) << "/new.gag" << true << Recent({"/new.gag", "/1.gag", "/2.gag"});
    QTest::newRow("empty list") << Recent({}) << "/new.gag" << true << Recent({"/new.gag"});
}

void TestAppSettings::updateRecentFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, newFile);
    QFETCH(bool, changed);
    QFETCH(QStringList, expected);

    QCOMPARE(UpdateRecentFiles(newFile, files), changed);
    QCOMPARE(files, expected);
}

void TestAppSettings::recentFileCaption_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");

    QTest::newRow("1") << 1 << "/home/ann/weir.gag" << "&1 /home/ann/weir.gag";
    QTest::newRow("9") << 9 << "/a b/c.gag" << "&9 /a b/c.gag";
    // Only one character can carry the mnemonic, so entry 10 puts "&" before its 0.
    QTest::newRow("10") << 10 << "/home/ann/weir.gag" << "1&0 /home/ann/weir.gag";
    // "&" in the path is doubled so that it shows as itself and not as a mnemonic.
    QTest::newRow("ampersand in the path") << 2 << "/R&D/weir.gag" << "&2 /R&&D/weir.gag";
}

void TestAppSettings::recentFileCaption()
{
    QFETCH(int, entry);
    QFETCH(QString, path);
    QFETCH(QString, caption);

    QCOMPARE(RecentFileCaption(entry, path), caption);
}

// Each printer remembers the calibration last saved with it: linking again
// replaces its link only, and a link that is damaged or cannot be stored is
// never taken for one.
void TestAppSettings::printerCalibrationLinks_data()
{
    QTest::addColumn<QString>("links");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("foundBefore");  // -1: none

    // Links are space-separated name#slot items. Relinking removes the printer's old item and
    // appends the new one at the end.
    QTest::newRow("first link") << "" << "Office-A4" << 3 << "Office-A4#3" << -1;
    QTest::newRow("another printer kept") << "Label#1" << "Office-A4" << 3 << "Label#1 Office-A4#3" << -1;
    QTest::newRow("relinked") << "Office-A4#3 Label#1" << "Office-A4" << 5 << "Label#1 Office-A4#5" << 3;
    // A name matches only in full, so "Office-A4x" is not taken for "Office-A4".
    QTest::newRow("a name that is a prefix") << "Office-A4x#2" << "Office-A4" << 0 << "Office-A4x#2 Office-A4#0" << -1;
    QTest::newRow("the PDF file's name has a space") << "Label#1" << "PDF file" << 2 << "Label#1 PDF%20file#2" << -1;
    // "#", "%" and spaces in a printer name are percent-encoded, so the "#" before the slot number
    // stays unambiguous.
    QTest::newRow("a name with # and %") << "" << "Lab#2 100%" << 1 << "Lab%232%20100%25#1" << -1;
    // A slot equal to PrinterCalCount lies outside the slots, so nothing is linked and the links
    // stay empty.
    QTest::newRow("slot out of range: not linked") << "" << "Office-A4" << PrinterCalCount << "" << -1;
    // A slot that is not a number, an empty name and a slot beyond range (99) are all dropped when
    // the links are rewritten.
    QTest::newRow("damaged links dropped") << "Office-A4#x #4 Label#99 Label#2" << "Office-A4" << 1
                                           << "Label#2 Office-A4#1" << -1;
}

void TestAppSettings::printerCalibrationLinks()
{
    QFETCH(QString, links);
    QFETCH(QString, printer);
    QFETCH(int, slot);
    QFETCH(QString, after);
    QFETCH(int, foundBefore);
    // LinkedPrinterCal returns an optional, mapped to -1 when no link is found.
    QCOMPARE(LinkedPrinterCal(links, printer).value_or(-1), foundBefore);
    const QString linked = LinkPrinterCal(links, printer, slot);
    QCOMPARE(linked, after);
    // When nothing changed and no link existed before, as with the out-of-range slot, there is no
    // link to find afterwards.
    if (linked != links || foundBefore >= 0)
        QCOMPARE(LinkedPrinterCal(linked, printer).value_or(-1), slot);
}

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
