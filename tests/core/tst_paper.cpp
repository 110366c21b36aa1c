/*
 * Tests ParsePaperSize, which reads a paper text into a Paper and returns a Status. It also tests
 * PaperSizeSetting, which turns a Paper back into the text kept in the settings, and PaperCaption,
 * which makes the text shown for a paper. Named sizes match in any letter case and with blanks
 * around them. Custom sizes are WIDTHxHEIGHTmm within fixed bounds. Parsing sets the name and size
 * but leaves the orientation alone. Each accepted text must survive the trip through its setting
 * text, and each refused one must leave the Paper exactly as it was.
 */
#include "core/paper.h"
#include "testsupport.h"

#include <QTest>

// The paper list both Printer Setup and rheomark-cli read: the texts that name
// a paper, and what they name.
class TestPaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void readsPaperSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");    // empty for a custom size
        QTest::addColumn<QSizeF>("sizeMm");
        QTest::addColumn<QString>("setting"); // what the settings then hold
        QTest::newRow("A4") << "A4" << "A4" << QSizeF(210, 297) << "A4";
        QTest::newRow("any letter case, blanks around") << " tabloid " << "Tabloid" << QSizeF(279.4, 431.8) << "Tabloid";
        // B5 is stored as ISOB5, and both that key and the plain name read back as B5.
        QTest::newRow("B5 by its name") << "b5" << "B5" << QSizeF(176, 250) << "ISOB5";
        QTest::newRow("B5 by its setting key") << "ISOB5" << "B5" << QSizeF(176, 250) << "ISOB5";
        QTest::newRow("Executive") << "Executive" << "Executive" << QSizeF(184.15, 266.7) << "Executive";
        QTest::newRow("custom") << "150x1000mm" << "" << QSizeF(150, 1000) << "150x1000mm";
        // Blanks, a capital X and MM are all accepted, and the setting is always written in the
        // single spelling 150x1000mm.
        QTest::newRow("custom, spaced, in capitals") << "150 X 1000 MM" << "" << QSizeF(150, 1000) << "150x1000mm";
        QTest::newRow("custom with a times sign") << "215.9×279.4mm" << "" << QSizeF(215.9, 279.4) << "215.9x279.4mm";
        QTest::newRow("custom at the bounds") << "10x20000mm" << "" << QSizeF(10, 20000) << "10x20000mm";
        QTest::newRow("custom wider than long") << "5000x10mm" << "" << QSizeF(5000, 10) << "5000x10mm";
        // The older Executive text in inches becomes a custom size with no name: 7.5 × 25.4 =
        // 190.5 mm and 10 × 25.4 = 254 mm.
        QTest::newRow("older Executive") << "Executive.7.5x10in" << "" << QSizeF(190.5, 254) << "190.5x254mm";
    }
    void readsPaperSizes()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QSizeF, sizeMm);
        QFETCH(QString, setting);
        Paper paper;
        // Landscape is set beforehand so the test can show that parsing does not reset it.
        paper.landscape = true;
        QVERIFY(ParsePaperSize(text, paper));
        QCOMPARE(paper.name, name);
        // Sizes are compared within 1e-9 rather than with QCOMPARE, so a value such as 279.4 need
        // not match the literal down to its last bit.
        QVERIFY(qAbs(paper.sizeMm.width() - sizeMm.width()) < 1e-9 && qAbs(paper.sizeMm.height() - sizeMm.height()) < 1e-9);
        QVERIFY(paper.landscape);  // left as it was
        // With landscape on, the sheet is the paper size with width and height swapped.
        QCOMPARE(paper.sheetMm(), sizeMm.transposed());
        QCOMPARE(PaperSizeSetting(paper), setting);
        // What the settings hold reads back as the same paper.
        Paper again;
        QVERIFY(ParsePaperSize(setting, again));
        // The setting text is parsed into a default Paper, so landscape is set by hand before the
        // two papers are compared whole.
        again.landscape = true;
        QCOMPARE(again, paper);
    }

    void refusesOtherTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString list = QStringLiteral("is not A4, Letter, Legal, A3, Tabloid, A5, B5 or Executive, nor "
                                            "WIDTHxHEIGHTmm (e.g. 150x1000mm)");
        const QString bounds = QStringLiteral("is outside 10 to 5000 mm across and 10 to 20000 mm down");
        QTest::newRow("empty") << "" << list;
        QTest::newRow("a size not in the list") << "A2" << list;
        QTest::newRow("no unit") << "150x1000" << list;
        QTest::newRow("inches") << "8.5x11in" << list;
        // Only a dot is read as the decimal mark, and signs and exponents are not read, so these
        // texts get the list message rather than the bounds one.
        QTest::newRow("a decimal comma") << "150,5x1000mm" << list;
        QTest::newRow("an exponent") << "1e3x500mm" << list;
        QTest::newRow("negative") << "-150x1000mm" << list;
        QTest::newRow("too narrow") << "9.9x1000mm" << bounds;
        QTest::newRow("too wide") << "5000.1x1000mm" << bounds;
        QTest::newRow("too long") << "150x20001mm" << bounds;
        QTest::newRow("zero") << "0x0mm" << bounds;
    }
    void refusesOtherTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Paper paper;
        // Letter is parsed first so the paper holds a real size, and the check that a refused text
        // changed nothing has something to compare against.
        ParsePaperSize(QStringLiteral("Letter"), paper);
        const Paper before = paper;
        const Status status = ParsePaperSize(text, paper);
        QVERIFY(!status);
        QVERIFY2(status.message.contains(message), qPrintable(status.message));
        QCOMPARE(paper, before);
    }

    void captions()
    {
        Paper paper;
        QVERIFY(ParsePaperSize(QStringLiteral("Letter"), paper));
        // Papers named in inches get an inch caption and millimetre papers a millimetre one; a
        // custom size gets only its dimensions, with no name.
        QCOMPARE(PaperCaption(paper), QStringLiteral("Letter (8.5 × 11 in)"));
        QVERIFY(ParsePaperSize(QStringLiteral("A5"), paper));
        QCOMPARE(PaperCaption(paper), QStringLiteral("A5 (148 × 210 mm)"));
        QVERIFY(ParsePaperSize(QStringLiteral("150.5x1000mm"), paper));
        QCOMPARE(PaperCaption(paper), QStringLiteral("150.5 × 1000 mm"));
    }
};

QTEST_GUILESS_MAIN(TestPaper)
#include "tst_paper.moc"
