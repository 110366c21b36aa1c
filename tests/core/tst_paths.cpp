/*
 * Checks that FolderOfPath and FileNameOfPath split a path after the last slash, backslash or
 * colon, whichever comes last. The folder part keeps that mark, so in every row folder plus file
 * name gives back the path. Both kinds of slash are split on in the same way, and a path with no
 * mark at all is only a file name.
 */
#include "core/paths.h"
#include "testsupport.h"

#include <QTest>

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void split_data();
    void split();
};

void TestPaths::split_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("backslashes") << "C:\\gages\\weir.gag" << "C:\\gages\\" << "weir.gag";
    QTest::newRow("slashes") << "/home/ann/gages/weir.gag" << "/home/ann/gages/" << "weir.gag";
    QTest::newRow("mixed, slash last") << "C:\\gages/weir.gag" << "C:\\gages/" << "weir.gag";
    QTest::newRow("mixed, backslash last") << "/home/ann\\weir.gag" << "/home/ann\\" << "weir.gag";
    QTest::newRow("drive only") << "C:weir.gag" << "C:" << "weir.gag";
    // The colon in a:b.gag lies past the last slash, so it is where the path splits, just as a
    // drive colon would be.
    QTest::newRow("colon after the last slash") << "/srv/a:b.gag" << "/srv/a:" << "b.gag";
    QTest::newRow("bare name") << "weir.gag" << "" << "weir.gag";
    QTest::newRow("blanks and dots") << "/My Gages/v1.2/weir 1.gag" << "/My Gages/v1.2/" << "weir 1.gag";
    QTest::newRow("folder only") << "/home/ann/" << "/home/ann/" << "";
    QTest::newRow("root") << "/" << "/" << "";
    QTest::newRow("drive root") << "C:\\" << "C:\\" << "";
    // An empty path gives two empty parts rather than failing.
    QTest::newRow("empty") << "" << "" << "";
}

void TestPaths::split()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, fileName);

    QCOMPARE(FolderOfPath(path), folder);
    QCOMPARE(FileNameOfPath(path), fileName);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
