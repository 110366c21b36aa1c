#include "testsupport.h"

#include "support/scripteddialogs.h"

#include "core/startup.h"
#include "widgets/shell/errorreport.h"

#include <QTest>

namespace {

// Records what the trapped-error flow asks of the main window, in order.
class FakeHost : public ShutdownHost
{
public:
    QStringList calls;
    void saveActiveGageAs() override { calls << QStringLiteral("save as"); }
    void exitProgram() override { calls << QStringLiteral("exit"); }
};

using Answer = UserDialogs::Answer;

} // namespace

class TestErrorReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void messageText();
    void flow_data();
    void flow();
    void questionsAsked();
};

void TestErrorReport::messageText()
{
    QCOMPARE(TrappedErrorMessage(QStringLiteral("GageTabsErrorTrap"), 91,
                                 QStringLiteral("Object variable not set")),
             QStringLiteral("The following error was trapped by the GageTabsErrorTrap error handler:\n\n"
                            "Object variable not set -- Error Code 91\n\n"
                            "If you cannot resolve this problem, please contact support@rheomark.org\n\n"
                            "Click 'OK' to attempt to continue, or 'Cancel' to save your work and "
                            "exit Rheomark."));
}

void TestErrorReport::flow_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("continues");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("questions");

    QTest::newRow("OK carries on") << QList<Answer>{Answer::Ok} << true << QStringList() << 1;
    QTest::newRow("Cancel, then No: exit")
        << QList<Answer>{Answer::Cancel, Answer::No} << false << QStringList{"exit"} << 2;
    // Whatever Save As does (saved, cancelled, failed), the exit follows.
    QTest::newRow("Cancel, then Yes: save as, then exit")
        << QList<Answer>{Answer::Cancel, Answer::Yes} << false << QStringList{"save as", "exit"} << 2;
}

void TestErrorReport::flow()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, continues);
    QFETCH(QStringList, calls);
    QFETCH(int, questions);

    ScriptedDialogs dialogs;
    dialogs.messageAnswers = answers;
    FakeHost host;
    QCOMPARE(ReportTrappedError(nullptr, host, QStringLiteral("mnuHelpAbout_Click"), 5,
                                QStringLiteral("Invalid procedure call")),
             continues);
    QCOMPARE(host.calls, calls);
    QCOMPARE(dialogs.asked.size(), questions);
    QCOMPARE(dialogs.unanswered, 0);
}

void TestErrorReport::questionsAsked()
{
    ScriptedDialogs dialogs;
    dialogs.messageAnswers = {Answer::Cancel, Answer::No};
    FakeHost host;
    ReportTrappedError(nullptr, host, QStringLiteral("mnuHelpAbout_Click"), 5,
                       QStringLiteral("Invalid procedure call"));
    QCOMPARE(dialogs.asked.size(), 2);

    const ScriptedDialogs::Question &trapped = dialogs.asked.at(0);
    QCOMPARE(trapped.title, VersionTitle());
    QCOMPARE(trapped.buttons, UserDialogs::Buttons::OkCancel);
    QCOMPARE(trapped.icon, UserDialogs::Icon::Information);
    QCOMPARE(trapped.text, TrappedErrorMessage(QStringLiteral("mnuHelpAbout_Click"), 5,
                                               QStringLiteral("Invalid procedure call")));

    const ScriptedDialogs::Question &save = dialogs.asked.at(1);
    QCOMPARE(save.title, QStringLiteral("Rheomark"));
    QCOMPARE(save.buttons, UserDialogs::Buttons::YesNo);
    QCOMPARE(save.icon, UserDialogs::Icon::None);
    QCOMPARE(save.text,
             QStringLiteral("If you wish, you can save your work before Rheomark shuts down.  If you "
                            "choose to save this file, you will be given an opportunity to use a "
                            "different filename.\n\nDo you want to save your work?"));
}

QTEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
