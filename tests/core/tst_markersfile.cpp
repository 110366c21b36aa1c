// The machine-readable setting in a gage's layout file: one key line, written
// only when on, so that a plain gage's file is byte for byte what it was;
// read back in every locale, and passed over by a reader that does not know it.
#include "core/gagfile.h"
#include "support/testgages.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray MarkedLine = "     Machine-readable\t1\r\n";

} // namespace

class TestMarkersFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        QVERIFY(m_dir.isValid());
    }

    void examples_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parshall") << QStringLiteral("parshall-1ft.gag");
        QTest::newRow("v-notch") << QStringLiteral("vnotch-90-metric.gag");
    }

    // Off, the file is as it was (tst_gagfile pins its bytes); on, one key
    // line more among the settings, and the gage reads back machine-readable
    // with everything else alike.
    void examples()
    {
        QFETCH(QString, name);
        GageDesign gage = ExampleGage(name);
        QVERIFY(!gage.MachineReadable);
        const QByteArray original = LayoutFileBytes(gage);
        QVERIFY(!original.contains("Machine-readable"));

        gage.MachineReadable = true;
        const QByteArray marked = LayoutFileBytes(gage);
        QCOMPARE(marked.count("Machine-readable"), 1);
        QVERIFY(marked.indexOf(MarkedLine) >= 0);
        QVERIFY(marked.indexOf(MarkedLine) < marked.indexOf("RATING TABLE DATA"));
        QByteArray withoutLine = marked;
        withoutLine.replace(MarkedLine, "");
        QCOMPARE(withoutLine, original);

        for (const QString &locale : {QStringLiteral("en_US"), QStringLiteral("de_DE")}) {
            QLocale::setDefault(QLocale(locale));
            GageDesign read = NewGageDesign(1);
            QVERIFY(OpenGAGFile(read, write(QStringLiteral("marked.gag"), marked)));
            QVERIFY(read.MachineReadable);
            QCOMPARE(LayoutFileBytes(read), marked);
        }
        PinTestLocale();
    }

    // A reader that does not know the key (as older versions do not) passes
    // the line over: the gage it reads is the plain one, rows and all.
    void passedOverByAReaderThatDoesNotKnowIt()
    {
        GageDesign gage = ExampleGage(QStringLiteral("vnotch-90-metric.gag"));
        const QByteArray plain = LayoutFileBytes(gage);
        gage.MachineReadable = true;
        QByteArray later = LayoutFileBytes(gage);
        later.replace("Machine-readable\t", "Machine-readable, a later kind\t");
        GageDesign read = NewGageDesign(1);
        QVERIFY(OpenGAGFile(read, write(QStringLiteral("later.gag"), later)));
        QVERIFY(!read.MachineReadable);
        QCOMPARE(LayoutFileBytes(read), plain);
    }

    // The value as a layout file may hold it.
    void values_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("machineReadable");
        QTest::newRow("1") << QByteArray("1") << true << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("blanks around") << QByteArray(" 1 ") << true << true;
        QTest::newRow("a word") << QByteArray("yes") << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
    }

    void values()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, opens);
        QFETCH(bool, machineReadable);
        GageDesign gage = ExampleGage(QStringLiteral("parshall-1ft.gag"));
        gage.MachineReadable = true;
        QByteArray bytes = LayoutFileBytes(gage);
        bytes.replace("Machine-readable\t1", "Machine-readable\t" + value);
        GageDesign read = NewGageDesign(1);
        const Status opened = OpenGAGFile(read, write(QStringLiteral("value.gag"), bytes));
        QCOMPARE(opened.ok, opens);
        if (opens)
            QCOMPARE(read.MachineReadable, machineReadable);
        else
            QVERIFY2(opened.message.contains(QLatin1String("Machine-readable")), qPrintable(opened.message));
    }
};

QTEST_GUILESS_MAIN(TestMarkersFile)
#include "tst_markersfile.moc"
