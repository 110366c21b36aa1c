/*
 * Tests the start-up helpers, which split a command line into arguments delimited by blanks, tabs
 * or quotes, choose the layout file or files to open from it, format and compare four-part file
 * versions, and build the title, date and message texts. FindStartupFile and StartupFiles are
 * expected to split and rejoin words as ParseCommandLine does, as their rows show. The version
 * tests check FileVersionDisplay first, and its output then appears inside the messages from
 * CompareFileVersion. Most tests are table-driven through _data slots, comparing one returned
 * string or list with the row's expectation, and the last one reads the packaged release metadata.
 */
#include "core/startup.h"
#include "testsupport.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "4.0.29.24" as a FileVersion.
FileVersion Version(const char *text)
{
    // The text must have at least as many dotted parts as a FileVersion holds, since parts.at is
    // indexed for each one; a part that is not a number becomes 0.
    const QStringList parts = QString::fromLatin1(text).split(QLatin1Char('.'));
    FileVersion version{};
    for (std::size_t i = 0; i < version.size(); ++i)
        version[i] = parts.at(qsizetype(i)).toUShort();
    return version;
}

// Words(1, 3) gives "w1 w2 w3": numbered words joined by single blanks, with both ends included.
QString Words(int from, int to)
{
    QStringList words;
    for (int i = from; i <= to; ++i)
        words.append(QStringLiteral("w%1").arg(i));
    return words.join(QLatin1Char(' '));
}

// The lowest acceptable version in the comparison tests, shown as 4.00.2924.
const char *const Minimum = "4.0.29.24";

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void parseCommandLine_data();
    void parseCommandLine();
    void findStartupFile_data();
    void findStartupFile();
    void startupFiles_data();
    void startupFiles();
    void fileVersionDisplay_data();
    void fileVersionDisplay();
    void compareFileVersion_data();
    void compareFileVersion();
    void outOfDateMessageNamesFileVersion();
    void texts_data();
    void texts();
    void versionDateIsThePackagedRelease();
};

void TestStartup::parseCommandLine_data()
{
    // Each row gives a raw command line, the most arguments to keep, and the kept arguments joined
    // by single blanks.
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << 30 << "";
    QTest::newRow("only blanks and tabs") << " \t  \t" << 30 << "";
    // Empty quoted parts give an empty result, unlike quoted blanks, which count as an argument.
    QTest::newRow("only quotes") << "\"\" \"\"" << 30 << "";
    QTest::newRow("one word") << "weir.gag" << 30 << "weir.gag";
    QTest::newRow("path with blanks, bare")
        << "/home/ann/My Gages/weir 1.gag" << 30 << "/home/ann/My Gages/weir 1.gag";
    QTest::newRow("path with blanks, quoted")
        << "\"/home/ann/My Gages/weir 1.gag\"" << 30 << "/home/ann/My Gages/weir 1.gag";
    QTest::newRow("backslash path, quoted")
        << "\"C:\\My Gages\\weir 1.gag\"" << 30 << "C:\\My Gages\\weir 1.gag";
    QTest::newRow("two blanks inside quotes kept")
        << "\"/g/My  Gages/w.gag\"" << 30 << "/g/My  Gages/w.gag";
    QTest::newRow("two blanks outside quotes become one")
        << "/g/My  Gages/w.gag" << 30 << "/g/My Gages/w.gag";
    QTest::newRow("blanks around the line dropped") << "   weir.gag  " << 30 << "weir.gag";
    QTest::newRow("tab is a delimiter") << "a\tb" << 30 << "a b";
    QTest::newRow("run of blanks and tabs becomes one blank") << "a \t \tb" << 30 << "a b";
    QTest::newRow("tab inside quotes kept") << "\"a\tb\"" << 30 << "a\tb";
    // The quoted two blanks form one argument, joined to its neighbours by one blank on each side,
    // so four blanks end up between a and b.
    QTest::newRow("blanks inside quotes make an argument") << "a \"  \" b" << 30 << "a    b";
    QTest::newRow("quoted parts are separate arguments") << "\"a\" \"b\"" << 30 << "a b";
    // The closing quote ends the first argument, so cd right after it becomes a second one.
    QTest::newRow("quote after a quoted part starts a new argument") << "\"ab\"cd" << 30 << "ab cd";
    // Inside an argument a quote only ends it; it does not open a quoted run,
    // so the two blanks after the second quote are outside quotes.
    QTest::newRow("quote in the middle ends the argument") << "abc\"d  e\"" << 30 << "abc d e";
    // Without a closing quote the argument runs to the end of the line and keeps its two blanks.
    QTest::newRow("unclosed quote runs to the end") << "\"My  Gages" << 30 << "My  Gages";
    QTest::newRow("non-ASCII kept") << "/home/jörg/Pegel Ä.gag" << 30 << "/home/jörg/Pegel Ä.gag";
    QTest::newRow("30 words kept") << Words(1, 30) << 30 << Words(1, 30);
    // Arguments past the maximum are dropped, not joined onto the last kept one.
    QTest::newRow("31 words keep the first 30") << Words(1, 31) << 30 << Words(1, 30);
    QTest::newRow("40 words keep the first 30") << Words(1, 40) << 30 << Words(1, 30);
    // Each word is in its own quotes, so quoted arguments count toward the limit in the same way.
    QTest::newRow("31 quoted words keep the first 30")
        << "\"" + Words(1, 31).replace(QLatin1Char(' '), QStringLiteral("\" \"")) + "\"" << 30
        << Words(1, 30);
    // With a maximum of 2, only a and b are kept.
    QTest::newRow("smaller maximum") << "a b  c d" << 2 << "a b";
}

void TestStartup::parseCommandLine()
{
    QFETCH(QString, commandLine);
    QFETCH(int, maximum);
    QFETCH(QString, expected);
    QCOMPARE(ParseCommandLine(commandLine, maximum), expected);
}

void TestStartup::findStartupFile_data()
{
    // FindStartupFile returns the parsed line when it ends in ".gag" in any letter case, and an
    // empty string otherwise.
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("lower case") << "/g/weir.gag" << "/g/weir.gag";
    QTest::newRow("capitals") << "/g/WEIR 1.GAG" << "/g/WEIR 1.GAG";
    QTest::newRow("mixed case, quoted") << "\"C:\\My Gages\\weir 1.Gag\"" << "C:\\My Gages\\weir 1.Gag";
    QTest::newRow("blank before the extension is reduced")
        << "/g/My  Gages/w.gag" << "/g/My Gages/w.gag";
    // The trailing blank is dropped in parsing, before the extension is tested.
    QTest::newRow("trailing blank dropped") << "/g/weir.gag " << "/g/weir.gag";
    QTest::newRow("other extension") << "/g/weir.txt" << "";
    // The extension must stand at the very end of the line.
    QTest::newRow("gag not at the end") << "/g/weir.gag.bak" << "";
    QTest::newRow("no dot") << "/g/weirgag" << "";
    // "gag" alone has no dot in front of it and does not count as the extension.
    QTest::newRow("shorter than the extension") << "gag" << "";
    QTest::newRow("option only") << "--verbose" << "";
    // Two layout files are not split here; the whole parsed line comes back as one path.
    QTest::newRow("two files are one path") << "a.gag b.gag" << "a.gag b.gag";
    // The limit applies before the extension test: the 31st word is lost.
    QTest::newRow("file as the 31st word") << Words(1, 30) + " x.gag" << "";
}

void TestStartup::findStartupFile()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, expected);
    QCOMPARE(FindStartupFile(commandLine), expected);
}

void TestStartup::startupFiles_data()
{
    // {dir} stands for a folder holding "a.gag", "b.gag", "weir 1.gag" and
    // "x.gag y.gag".
    QTest::addColumn<QString>("commandLine");
    // Each row gives a command line and the list of files to open, with {dir} replaced by the test
    // folder.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("nothing") << "" << QStringList();
    QTest::newRow("one file") << "{dir}/a.gag" << QStringList{"{dir}/a.gag"};
    // When every word ends in .gag, each becomes its own file.
    QTest::newRow("two files, two windows") << "{dir}/a.gag {dir}/b.gag"
                                            << QStringList{"{dir}/a.gag", "{dir}/b.gag"};
    QTest::newRow("quoted files with blanks") << "\"{dir}/weir 1.gag\" {dir}/A.GAG"
                                              << QStringList{"{dir}/weir 1.gag", "{dir}/A.GAG"};
    QTest::newRow("a path with a blank, unquoted, is one file")
        << "{dir}/weir 1.gag" << QStringList{"{dir}/weir 1.gag"};
    // One word that is not a layout file keeps the whole line as one path, even though two of its
    // words are layout files.
    QTest::newRow("words that are not all layout files are one path")
        << "{dir}/a.gag notes {dir}/b.gag" << QStringList{"{dir}/a.gag notes {dir}/b.gag"};
    // A single path with another extension gives an empty list.
    QTest::newRow("another extension opens nothing") << "{dir}/a.txt" << QStringList();
    // Whether a word is split off does not depend on its file existing.
    QTest::newRow("missing files still named, to be reported")
        << "{dir}/gone.gag {dir}/b.gag" << QStringList{"{dir}/gone.gag", "{dir}/b.gag"};
    // A file whose name is both words joined is what the user meant.
    QTest::newRow("the joined name exists") << "{dir}/x.gag y.gag" << QStringList{"{dir}/x.gag y.gag"};
}

void TestStartup::startupFiles()
{
    QFETCH(QString, commandLine);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    // Creates the files named in the data comment, including one whose name holds a blank between
    // two .gag parts.
    for (const char *name : {"a.gag", "b.gag", "weir 1.gag", "x.gag y.gag"})
        WriteTestFile(dir.filePath(QString::fromUtf8(name)), "x");
    const QString folder = dir.path();
    // {dir} is replaced in both the expectations and the command line, so the rows do not depend
    // on where the temporary folder is.
    for (QString &path : expected)
        path.replace(QStringLiteral("{dir}"), folder);
    QCOMPARE(StartupFiles(commandLine.replace(QStringLiteral("{dir}"), folder)), expected);
}

void TestStartup::fileVersionDisplay_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");

    QTest::newRow("minimum") << "4.0.29.24" << "4.00.2924";
    QTest::newRow("older build") << "4.0.24.22" << "4.00.2422";
    QTest::newRow("one below") << "4.0.29.23" << "4.00.2923";
    QTest::newRow("third part zero") << "4.0.0.5" << "4.00.5";
    QTest::newRow("all zero") << "0.0.0.0" << "0.00.0";
    // A zero fourth part is still printed, unlike a zero third part.
    QTest::newRow("fourth part zero") << "6.5.3.0" << "6.05.30";
    QTest::newRow("two-digit minor") << "6.12.1.2" << "6.12.12";
    QTest::newRow("three-digit minor") << "1.123.4.5" << "1.123.45";
    // At the largest values the last two parts run together into ten digits.
    QTest::newRow("largest parts") << "65535.65535.65535.65535" << "65535.65535.6553565535";
}

void TestStartup::fileVersionDisplay()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(FileVersionDisplay(Version(version.toLatin1().constData())), expected);
}

void TestStartup::compareFileVersion_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("passes");

    QTest::newRow("equal") << "4.0.29.24" << true;
    QTest::newRow("fourth part one below") << "4.0.29.23" << false;
    QTest::newRow("fourth part above") << "4.0.29.25" << true;
    QTest::newRow("third part above, fourth zero") << "4.0.30.0" << true;
    QTest::newRow("third part below, fourth large") << "4.0.28.65535" << false;
    QTest::newRow("minor above") << "4.1.0.0" << true;
    QTest::newRow("major above") << "5.0.0.0" << true;
    QTest::newRow("major below, rest large") << "3.99.65535.65535" << false;
    QTest::newRow("major equal, rest zero") << "4.0.0.0" << false;
    QTest::newRow("all zero") << "0.0.0.0" << false;
}

void TestStartup::compareFileVersion()
{
    QFETCH(QString, file);
    QFETCH(bool, passes);

    const FileVersion version = Version(file.toLatin1().constData());
    QString message;
    // message is filled only when the check fails, and it then names the file's version in display
    // form.
    QCOMPARE(CompareFileVersion(QStringLiteral("/lib/libQt6Core.so.6"), version,
                                Version(Minimum), &message),
             passes);
    QCOMPARE(message.isEmpty(), passes);
    if (!passes)
        QVERIFY(message.contains(QStringLiteral("is version ") + FileVersionDisplay(version) + "."));

    // Without a place for the message the result is the same.
    QCOMPARE(CompareFileVersion(QStringLiteral("/lib/libQt6Core.so.6"), version,
                                Version(Minimum), nullptr),
             passes);
}

void TestStartup::outOfDateMessageNamesFileVersion()
{
    QString message;
    QVERIFY(!CompareFileVersion(QStringLiteral("/usr/lib/libQt6Core.so.6"), Version("4.0.29.23"),
                                Version(Minimum), &message));
    // Lines are joined with CR LF, and a blank line sets off the closing advice from the version
    // lines.
    QCOMPARE(message,
             QStringLiteral("The library file /usr/lib/libQt6Core.so.6 appears to be out of date.\r\n"
                            "The file on this computer is version 4.00.2923.\r\n"
                            "Rheomark requires version 4.00.2924.\r\n"
                            "\r\n"
                            "You may need to reinstall Rheomark."));
}

void TestStartup::texts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    // With no suffix the title still ends in the blank where a suffix would go, as the row with a
    // suffix shows.
    QTest::newRow("version title") << VersionTitle() << "Rheomark - Version 1.0 ";
    QTest::newRow("version date") << VersionDate() << "December 13, 2026";
    QTest::newRow("title with suffix")
        << MakeVersionTitle(QStringLiteral("2.1"), QStringLiteral("Beta")) << "Rheomark - Version 2.1 Beta";

    // The arguments appear in the message in the order given: the program folder first, then the
    // two system folders.
    QTest::newRow("missing library")
        << MissingLibraryMessage(QStringLiteral("libQt6Core.so.6"), QStringLiteral("/opt/rheomark/bin"),
                                 QStringLiteral("/usr/lib/x86_64-linux-gnu/"), QStringLiteral("/lib/"))
        << "Rheomark could not find libQt6Core.so.6.  This file should be located in one of the following places:\r\n"
           "\r\n"
           "The program directory: /opt/rheomark/bin\r\n"
           "The Windows\\System directory: /usr/lib/x86_64-linux-gnu/\r\n"
           "\r\n"
           "The Windows directory: /lib/\r\n"
           "Rheomark cannot operate without this file.  You may need to reinstall the application.";

    // Built like the out-of-date message, except that the middle line says the file holds no
    // version information.
    QTest::newRow("no version information")
        << NoVersionInformationMessage(QStringLiteral("/usr/lib/libQt6Core.so.6"), Version(Minimum))
        << "The library file /usr/lib/libQt6Core.so.6 appears to be out of date.\r\n"
           "The file on this computer does not contain version information.\r\n"
           "Rheomark requires version 4.00.2924.\r\n"
           "\r\n"
           "You may need to reinstall Rheomark.";

    QTest::newRow("out of date")
        << OutOfDateMessage(QStringLiteral("/usr/lib/libQt6Core.so.6"), Version("4.0.24.22"),
                            Version(Minimum))
        << "The library file /usr/lib/libQt6Core.so.6 appears to be out of date.\r\n"
           "The file on this computer is version 4.00.2422.\r\n"
           "Rheomark requires version 4.00.2924.\r\n"
           "\r\n"
           "You may need to reinstall Rheomark.";
}

void TestStartup::texts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(TestStartup)
// The about box and --version give the date of the release that the package
// metadata announces, not another one.
void TestStartup::versionDateIsThePackagedRelease()
{
    // The path runs from the examples folder up one level into the Linux packaging files.
    QFile metainfo(QStringLiteral(RHEOMARK_EXAMPLES "/../dist/linux/org.rheomark.Rheomark.metainfo.xml"));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    // Group 1 captures the release version and group 2 its ISO date; only the first release
    // element in the file is matched.
    const QRegularExpressionMatch release = QRegularExpression(QStringLiteral(
        "<release version=\"([^\"]+)\" date=\"(\\d{4}-\\d{2}-\\d{2})\"")).match(QString::fromUtf8(metainfo.readAll()));
    QVERIFY(release.hasMatch());
    // The blank after the version means the whole version must match, not only its start.
    QVERIFY(VersionTitle().contains(QStringLiteral("Version ") + release.captured(1) + QLatin1Char(' ')));
    const QDate date = QDate::fromString(release.captured(2), Qt::ISODate);
    // The date is formatted with English month names, whatever locale the test has pinned.
    QCOMPARE(VersionDate(), QLocale(QLocale::English).toString(date, QStringLiteral("MMMM d, yyyy")));
}

#include "tst_startup.moc"
