#include "widgets/dialogs/overwriteform.h"

#include "support/scripteddialogs.h"
#include "testsupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestOverWriteForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    // Every caption fits its button, in whatever font the desktop gives, and
    // the buttons stay inside the window.
    void captionsFit()
    {
        OverWriteForm form;
        for (int i = 0; i < 3; ++i) {
            QPushButton *b = form.resultButton(i);
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
            QVERIFY(b->geometry().right() < form.width());
        }
    }

    // Each button ends the modal window with its own answer.
    void buttons_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::newRow("append") << 0 << QStringLiteral("&Append to Existing File");
        QTest::newRow("overwrite") << 1 << QStringLiteral("&Overwrite Existing File");
        QTest::newRow("cancel") << 2 << QStringLiteral("&Cancel");
    }
    void buttons()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        OverWriteForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("File Exists"));
        QCOMPARE(form.resultButton(index)->text(), caption);
        // Pressed once the modal loop runs, so the test never waits on it.
        QTimer::singleShot(0, &form, [&] {
            QVERIFY(form.isVisible());
            QVERIFY(!form.answered());
            form.resultButton(index)->click();
        });
        const OverwriteChoice choice = form.ask(QStringLiteral("/some/report.Txt"));
        QCOMPARE(int(choice), index);
        QVERIFY(form.answered());
        QVERIFY(!form.isVisible());
    }

    // Escape and the close request leave the question open; a button ends it.
    void closingWithoutAnswerRefused()
    {
        OverWriteForm form;
        form.setPath(QStringLiteral("/a/b.Txt"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        form.reject();
        QVERIFY(form.isVisible());
        form.resultButton(1)->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.choice(), OverwriteChoice::Overwrite);

        // Shown again, the question is open once more.
        form.show();
        QVERIFY(!form.answered());
        QVERIFY(!form.close());
        form.resultButton(2)->click();
        QVERIFY(!form.isVisible());
    }

    // A long path is shown whole, in red, on its own line.
    void longPathWholeInRed()
    {
        const QString path = QStringLiteral("/very/long/") + QString(200, QLatin1Char('x')) + QStringLiteral(".Txt");
        OverWriteForm form;
        form.setPath(path);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("PassToOverWrite"))->text(), path);
        QCOMPARE(form.messageText().split(QLatin1Char('\n')).value(1), QStringLiteral("  ") + path);
        const QString shown = form.findChild<QLabel *>(QStringLiteral("OverWriteMsgBox"))->text();
        QVERIFY(shown.contains(QStringLiteral("color:#ff0000\">  ") + path + QStringLiteral("</span>")));
    }

    // The program asks through a replaceable function, so flows can be tested.
    void askFunctionReplaceable()
    {
        QString seen;
        SetAskFileExists([&](QWidget *, const QString &path) {
            seen = path;
            return OverwriteChoice::Append;
        });
        QCOMPARE(AskFileExists(nullptr, QStringLiteral("/x.Txt")), OverwriteChoice::Append);
        QCOMPARE(seen, QStringLiteral("/x.Txt"));
        SetAskFileExists({});
    }
};

QTEST_MAIN(TestOverWriteForm)
#include "tst_overwriteform.moc"
