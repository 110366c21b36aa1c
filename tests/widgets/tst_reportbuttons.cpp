/*
 * Qt Test cases that drive a GageWindow's Print, Print To Disk, Export Rating Table and Load
 * buttons against scripted dialogs, a fake host whose folder is a fresh temporary directory, and a
 * hook for the File Exists question. Most tests follow the same sequence: build a window with
 * window(), move SSTab1 to index 0, clear the dialog record, click a button, then check which
 * dialogs were asked and which files are in the directory. init() rebuilds the dialogs, host and
 * directory before every test and installs the hook, which cleanup() removes again. The PDF
 * printer is built once in initTestCase and shared by every window.
 */
#include "core/ratingreport.h"
#include "render/reportprinter.h"
#include "widgets/dialogs/overwriteform.h"
#include "widgets/gagewindow/gagewindow.h"

#include "support/fakegagewindowhost.h"
#include "support/scripteddialogs.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include "widgets/printing/programprinter.h"
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Scripted dialogs that also keep the default button of each message.
class DefaultKeepingDialogs : public ScriptedDialogs
{
public:
    // One default answer per message call, in call order, so it lines up with the message entries
    // in asked; window() and the tests clear both lists together.
    QList<Answer> defaults;
    Answer message(QWidget *parent, const QString &title, const QString &text, Buttons buttons, Icon icon,
                   Answer defaultAnswer) override
    {
        // Recorded before delegating, so the default is kept whatever answer the script gives.
        defaults << defaultAnswer;
        return ScriptedDialogs::message(parent, title, text, buttons, icon, defaultAnswer);
    }
};

class TestReportButtons : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init() before each test and reset in cleanup().
    std::unique_ptr<DefaultKeepingDialogs> scripted;
    // init() points its folder at the temporary directory; the tests read it back to see where the
    // window left the save folder after a dialog.
    std::unique_ptr<FakeGageWindowHost> host;
    std::unique_ptr<QTemporaryDir> dir;
    // Created once per run and handed to each window through setPrinter, so it must outlive every
    // window.
    std::unique_ptr<ProgramPrinter> pdfPrinter;
    // Paths the File Exists hook was called with, in order; init() empties it.
    QStringList fileQuestions;
    // What the hook answers; existingFile sets it for each row.
    OverwriteChoice nextChoice = OverwriteChoice::Cancel;

    // Builds a window on the fake host with gage 1, LF 1 and rows rating rows of (0.001·(i+1),
    // 0.5·(i+1)); for example, rows 3 gives (0.001, 0.5), (0.002, 1.0) and (0.003, 1.5). Filename
    // is only overwritten when one is passed.
    std::unique_ptr<GageWindow> window(int rows, const QString &filename = QString())
    {
        auto w = std::make_unique<GageWindow>(*host);
        w->startNewGage(1);
        if (!filename.isEmpty())
            w->design().Filename = filename;
        w->design().LF = 1;
        for (int i = 0; i < rows; ++i)
            w->design().rating.append({0.001f * float(i + 1), 0.5f * float(i + 1)});
        w->setPrinter(pdfPrinter.get());
        w->SSTab1_Click(1);
        // Cleared after setup so dialogs raised while building the window are not counted by the
        // test.
        scripted->asked.clear();
        scripted->defaults.clear();
        return w;
    }

    // QVERIFY only returns from this helper, so a missing or disabled button records a failure but
    // the calling test keeps running its later checks.
    static void click(GageWindow &w, const char *name)
    {
        auto *b = w.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY(b && b->isEnabled());
        b->click();
    }

    static QString readAll(const QString &path)
    {
        QFile f(path);
        // An unopenable file reads as "<missing>", so it never compares equal to an empty or
        // expected report.
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        return QString::fromUtf8(f.readAll());
    }

    static QString withoutDate(QString text)
    {
        // Everything from "Printed: " up to the next carriage return is cut. For example,
        // "Printed: x\r\n" becomes "Printed:\r\n", so reports made at different times compare
        // equal.
        return text.replace(QRegularExpression(QStringLiteral("Printed: [^\r]*")), QStringLiteral("Printed:"));
    }

private slots:
    void initTestCase()
    {
        PinTestLocale();
        pdfPrinter = std::make_unique<ProgramPrinter>();
    }
    void init()
    {
        scripted = std::make_unique<DefaultKeepingDialogs>();
        host = std::make_unique<FakeGageWindowHost>();
        dir = std::make_unique<QTemporaryDir>();
        host->folder = dir->path();
        fileQuestions.clear();
        // The hook captures this and reports nextChoice for every path it is asked about.
        SetAskFileExists([this](QWidget *, const QString &path) {
            fileQuestions << path;
            return nextChoice;
        });
    }
    void cleanup()
    {
        // Removed so the hook, which captures this, is not called after the test ends.
        SetAskFileExists({});
        scripted.reset();
    }

    // Without a rating table both buttons say so and nothing is chosen or written.
    void noRatingTable_data()
    {
        QTest::addColumn<QByteArray>("button");
        // Each row clicks one of the two report buttons by object name.
        QTest::newRow("print") << QByteArray("CmdPrint");
        QTest::newRow("print to disk") << QByteArray("CmdPrintToDisk");
    }
    void noRatingTable()
    {
        QFETCH(QByteArray, button);
        auto w = window(0);
        w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        scripted->asked.clear();
        click(*w, button.constData());
        // Exactly one message box and nothing else: no save dialog and no file.
        QCOMPARE(scripted->asked.size(), 1);
        QCOMPARE(scripted->asked.first().kind, QStringLiteral("message"));
        QCOMPARE(scripted->asked.first().title, QStringLiteral("Rheomark"));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList());
    }

    // Over 300 rows the print asks first, No being the default; No ends it.
    void longTableQuestion_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("asked");
        // The boundary: 300 rows prints without asking, 301 rows asks first.
        QTest::newRow("300 rows") << 300 << false;
        QTest::newRow("301 rows") << 301 << true;
    }
    void longTableQuestion()
    {
        QFETCH(int, rows);
        QFETCH(bool, asked);
        auto w = window(rows);
        w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        scripted->asked.clear();
        scripted->defaults.clear();
        click(*w, "CmdPrint");
        if (asked) {
            QCOMPARE(scripted->asked.size(), 1);
            const auto &q = scripted->asked.first();
            QCOMPARE(q.text, LongReportQuestion());
            QCOMPARE(q.buttons, UserDialogs::Buttons::YesNo);
            QCOMPARE(q.icon, UserDialogs::Icon::Question);
            // The Yes/No question must default to No.
            QCOMPARE(scripted->defaults.first(), UserDialogs::Answer::No);
        } else {
            // Straight to the printer, which asks for its PDF file (cancelled here).
            QCOMPARE(scripted->messages(), QStringList());
            // value(0) yields an empty entry when nothing was asked, so this check fails instead
            // of crashing.
            QCOMPARE(scripted->asked.value(0).kind, QStringLiteral("save"));
        }
    }

    // The report printed through the program's printer, as a PDF file.
    void printToPdf()
    {
        auto w = window(40);
        w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        scripted->asked.clear();
        const QString pdf = dir->filePath(QStringLiteral("report.pdf"));
        // Queued answer for the PDF save dialog that the printer opens.
        scripted->fileAnswers << pdf;
        click(*w, "CmdPrint");
        QCOMPARE(scripted->messages(), QStringList());
        QVERIFY(QFile::exists(pdf));
    }

    // The suggested name is the gage's Filename cut at its first full stop.
    void suggestedName_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("plain") << QStringLiteral("/gages/weir.gag") << QStringLiteral("/gages/weir.Txt");
        // Cut at the first full stop even inside a folder: "/data/v1.2/weir.gag" keeps "/data/v1"
        // and gets ".Txt".
        QTest::newRow("full stop in folder") << QStringLiteral("/data/v1.2/weir.gag")
                                             << QStringLiteral("/data/v1.Txt");
        QTest::newRow("untitled") << QStringLiteral("Gage1") << QStringLiteral("Gage1.Txt");
    }
    void suggestedName()
    {
        QFETCH(QString, filename);
        QFETCH(QString, suggested);
        auto w = window(3, filename);
        w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        scripted->asked.clear();
        click(*w, "CmdPrintToDisk");
        QCOMPARE(scripted->asked.size(), 1);
        const auto &q = scripted->asked.first();
        QCOMPARE(q.kind, QStringLiteral("save"));
        QCOMPARE(q.title, QStringLiteral("Save Rating Table"));
        QCOMPARE(q.text, suggested);
        // The dialog starts in the host's folder.
        QCOMPARE(q.folder, dir->path());
        // Cancelled: the folder stays and nothing is written.
        QCOMPARE(host->folder, dir->path());
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList());
    }

    // An existing file: append after three empty lines, overwrite, or leave it.
    void existingFile_data()
    {
        QTest::addColumn<int>("choice");
        // The ints are cast to OverwriteChoice below: 0 append, 1 overwrite, 2 cancel, as the
        // expected file contents show.
        QTest::newRow("append") << 0;
        QTest::newRow("overwrite") << 1;
        QTest::newRow("cancel") << 2;
    }
    void existingFile()
    {
        QFETCH(int, choice);
        const QString sub = dir->filePath(QStringLiteral("reports"));
        QVERIFY(QDir().mkpath(sub));
        const QString path = sub + QStringLiteral("/weir.Txt");
        const QByteArray old = "old report\r\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        auto w = window(5);
        w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        scripted->asked.clear();
        scripted->fileAnswers << path;
        nextChoice = OverwriteChoice(choice);
        click(*w, "CmdPrintToDisk");
        // The question is asked once, only for the existing file.
        QCOMPARE(fileQuestions, QStringList{path});
        // In every row, including cancel, the host folder moves to the chosen file's folder.
        QCOMPARE(QDir(host->folder).absolutePath(), sub);
        QCOMPARE(scripted->messages(), QStringList());

        // The expected report is rebuilt from the same design, with the date removed on both
        // sides.
        const QString report = withoutDate(RatingReportText(w->design(), QDateTime::currentDateTime()));
        const QString written = withoutDate(readAll(path));
        if (choice == 0)
            QCOMPARE(written, QString::fromLatin1(old) + QStringLiteral("\r\n\r\n\r\n") + report);
        else if (choice == 1)
            QCOMPARE(written, report);
        else
            QCOMPARE(written, QString::fromLatin1(old));
    }

    // A new file is written without the File Exists question.
    void newFile()
    {
        auto w = window(5);
        w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        const QString path = dir->filePath(QStringLiteral("new.Txt"));
        scripted->fileAnswers << path;
        click(*w, "CmdPrintToDisk");
        QCOMPARE(fileQuestions, QStringList());
        // A report written to a new file ends with two CRLF pairs.
        QVERIFY(readAll(path).endsWith(QStringLiteral("\r\n\r\n")));
    }

    // A name typed without an extension gets the one of the dialog's filter,
    // for the report file as for the printed PDF; one typed stays.
    void bareNamesGetTheExtension_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // A bare "weir" gets .Txt, "weir.csv" stays as typed, and a bare name from Print gets
        // .pdf.
        QTest::newRow("report file") << QByteArray("CmdPrintToDisk") << "weir" << "weir.Txt";
        QTest::newRow("report file, own extension") << QByteArray("CmdPrintToDisk") << "weir.csv" << "weir.csv";
        QTest::newRow("printed PDF") << QByteArray("CmdPrint") << "weir" << "weir.pdf";
    }
    void bareNamesGetTheExtension()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        auto w = window(5);
        w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        scripted->asked.clear();
        scripted->fileAnswers << dir->filePath(typed);
        click(*w, button.constData());
        QCOMPARE(scripted->messages(), QStringList());
        // Exactly one file is written, under the expected name.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{written});
    }

    // A file that cannot be written is reported; nothing is left behind.
    void unwritableFile()
    {
        auto w = window(5);
        w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        // The parent folders do not exist, so the file cannot be created.
        const QString path = dir->filePath(QStringLiteral("missing/folder/r.Txt"));
        scripted->fileAnswers << path;
        click(*w, "CmdPrintToDisk");
        QCOMPARE(scripted->messages().size(), 1);
        QVERIFY(scripted->messages().first().contains(path));
        // The last dialog is the warning that names the path.
        QCOMPARE(scripted->asked.last().icon, UserDialogs::Icon::Warning);
        QVERIFY(!QFile::exists(path));
    }
    // Export Rating Table writes a file that Load reads back to the same rows
    // and units; the export leaves the gage's unsaved flag alone, the load
    // sets it as any load does.
    void exportedTableLoadsBack_data()
    {
        QTest::addColumn<QString>("hunits");
        QTest::addColumn<QString>("qunits");
        QTest::addColumn<float>("lf");
        // The LF value that goes with each unit pair is checked after the load.
        QTest::newRow("ft, cfs") << "ft" << "cfs" << 3.28084f;
        QTest::newRow("cm, L/s") << "cm" << "L/s" << 100.0f;
        QTest::newRow("m, m^3/s") << "m" << "m^3/s" << 1.0f;
    }
    void exportedTableLoadsBack()
    {
        QFETCH(QString, hunits);
        QFETCH(QString, qunits);
        QFETCH(float, lf);
        auto w = window(0, dir->filePath(QStringLiteral("weir.gag")));
        GageDesign &gage = w->design();
        gage.Hunits = hunits;
        gage.Qunits = qunits;
        gage.LF = lf;
        for (int i = 1; i <= 40; ++i)
            gage.rating.append({0.0137f * float(i) + 0.00031f * float(i * i), 0.7f * float(i * i)});
        // Kept for the comparison after the table is replaced below.
        const RatingTable exported = gage.rating;
        // Cleared here, so the flag shows that export leaves it alone and that the load sets it.
        gage.UnSavedGage = false;
        w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        scripted->asked.clear();

        const QString csv = dir->filePath(QStringLiteral("weir.csv"));
        scripted->fileAnswers << csv;
        click(*w, "CmdExportTable");
        QCOMPARE(scripted->asked.size(), 1);
        QCOMPARE(scripted->asked.first().kind, QStringLiteral("save"));
        QCOMPARE(scripted->asked.first().title, QStringLiteral("Export Rating Table"));
        // The suggested name comes from the gage's weir.gag.
        QCOMPARE(scripted->asked.first().text, QStringLiteral("weir.csv"));
        QVERIFY(QFile::exists(csv));
        QVERIFY(!gage.UnSavedGage);

        // Another table in other units, then the exported one loaded over it.
        gage.Hunits = QStringLiteral("mm");
        gage.Qunits = QStringLiteral("gpm");
        gage.LF = 1000;
        // A different two-row table in other units, so the load has to restore every field checked
        // below.
        gage.rating = {{0.1f, 1}, {0.2f, 2}};
        scripted->asked.clear();
        scripted->fileAnswers << csv;
        // A null answer to the input question keeps the loaded rows as they are.
        scripted->inputAnswers << std::nullopt;  // the measured ticks kept, not resampled
        w->findChild<QPushButton *>(QStringLiteral("LoadTextFileButton"))->click();
        QCOMPARE(scripted->messages(), QStringList());
        QCOMPARE(scripted->asked.size(), 2);  // the file, then the resampling offer
        QVERIFY(SameRatingTable(gage.rating, exported));
        QCOMPARE(gage.Hunits, hunits);
        QCOMPARE(gage.Qunits, qunits);
        QCOMPARE(gage.LF, lf);
        // The load records the path it read in hQDataFile.
        QCOMPARE(gage.hQDataFile, csv);
        QVERIFY(gage.UnSavedGage);
    }

    // A cancelled save dialog writes nothing; no table, no dialog.
    void exportWritesNothingWhenCancelled()
    {
        // No file answer is queued, so the save dialog is cancelled.
        auto w = window(5, dir->filePath(QStringLiteral("weir.gag")));
        w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        scripted->asked.clear();
        click(*w, "CmdExportTable");
        QCOMPARE(scripted->asked.size(), 1);
        QCOMPARE(scripted->asked.first().kind, QStringLiteral("save"));

        // A second, empty window on the same host.
        auto empty = window(0);
        empty->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        scripted->asked.clear();
        click(*empty, "CmdExportTable");
        // With no rating table the export shows only this message and no save dialog.
        QCOMPARE(scripted->messages(), QStringList{QStringLiteral("This gage has no rating table yet.  Compute or load one first.")});
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList());
    }
};

// Creates the application object and runs the private slots in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReportButtons)
#include "tst_reportbuttons.moc"
