#pragma once

#include "widgets/parts/userdialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Dialogs for widget tests: each question is recorded, and each answer comes
// from the queue the test filled beforehand, so no test ever blocks on a modal
// box. A question with no answer queued gets the safe one (Cancel, No, OK, an
// empty path) and is recorded as unanswered.
class ScriptedDialogs : public UserDialogs
{
public:
    struct Question
    {
        QString kind;   // "message", "input", "open", "save"
        QString title;
        QString text;   // the message or prompt; the suggested name for file dialogs
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QString folder; // where a file dialog starts
        bool fixedPitchOnly = false;  // font dialogs
        QStringList choices;          // the families a font dialog may offer
    };

    ScriptedDialogs() { SetDialogs(this); }
    ~ScriptedDialogs() override { SetDialogs(nullptr); }

    QList<Question> asked;
    int unanswered = 0;

    QList<Answer> messageAnswers;
    QList<std::optional<QString>> inputAnswers;
    QStringList fileAnswers;  // for open and save dialogs, in order
    QList<std::optional<QString>> fontAnswers;
    QList<std::optional<StructureChoice>> structureAnswers;
    QList<std::optional<FlumeDimensions>> flumeAnswers;
    // What each flume dialog was opened on.
    QList<FlumeChoice> flumeQuestions;
    QList<std::optional<QString>> printerAnswers;
    // Progress boxes: each step reported (work done, of total), and the step
    // at which the user cancels (never when negative).
    QList<std::pair<int, int>> progressSteps;
    int cancelProgressAt = -1;
    // Runs at each message box, before its answer: what the program shows
    // at that moment can be looked at.
    std::function<void(const QString &text)> whenAsked;

    Answer message(QWidget *, const QString &title, const QString &text, Buttons buttons, Icon icon,
                   Answer) override
    {
        asked.append({QStringLiteral("message"), title, text, buttons, icon, {}, false, {}});
        if (whenAsked)
            whenAsked(text);
        if (messageAnswers.isEmpty()) {
            ++unanswered;
            return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
        }
        return messageAnswers.takeFirst();
    }

    std::optional<QString> input(QWidget *, const QString &title, const QString &prompt,
                                 const QString &) override
    {
        asked.append({QStringLiteral("input"), title, prompt, Buttons::OkCancel, Icon::None, {}, false, {}});
        if (inputAnswers.isEmpty()) {
            ++unanswered;
            return std::nullopt;
        }
        return inputAnswers.takeFirst();
    }

    std::optional<QString> fontFamily(QWidget *, const QString &title, const QString &current,
                                      bool fixedPitchOnly, const QStringList &allowed) override
    {
        asked.append({QStringLiteral("font"), title, current, Buttons::OkCancel, Icon::None, {},
                      fixedPitchOnly, allowed});
        if (fontAnswers.isEmpty()) {
            ++unanswered;
            return std::nullopt;
        }
        return fontAnswers.takeFirst();
    }

    // The question's text is the id the chooser opens on.
    std::optional<StructureChoice> standardStructure(QWidget *, const StructureChoice &current) override
    {
        asked.append({QStringLiteral("structure"), QStringLiteral("Standard Structure"), current.id,
                      Buttons::OkCancel, Icon::None, {}, false, {}});
        if (structureAnswers.isEmpty()) {
            ++unanswered;
            return std::nullopt;
        }
        return structureAnswers.takeFirst();
    }

    std::optional<FlumeDimensions> flumeDimensions(QWidget *, const FlumeChoice &current) override
    {
        asked.append({QStringLiteral("flume"), QStringLiteral("Flume or Weir from Dimensions"), {},
                      Buttons::OkCancel, Icon::None, {}, false, {}});
        flumeQuestions.append(current);
        if (flumeAnswers.isEmpty()) {
            ++unanswered;
            return std::nullopt;
        }
        return flumeAnswers.takeFirst();
    }

    // The question's text is the printer shown first; its choices the list.
    std::optional<QString> choosePrinter(QWidget *, const QStringList &printers, const QString &current) override
    {
        asked.append({QStringLiteral("printer"), QStringLiteral("Change Printer"), current, Buttons::OkCancel,
                      Icon::None, {}, false, printers});
        if (printerAnswers.isEmpty()) {
            ++unanswered;
            return std::nullopt;
        }
        return printerAnswers.takeFirst();
    }

    // A progress box is no question: it is recorded, not asked.
    std::unique_ptr<Progress> progress(QWidget *, const QString &, const QString &) override
    {
        struct Scripted : Progress
        {
            ScriptedDialogs &dialogs;
            explicit Scripted(ScriptedDialogs &d) : dialogs(d) {}
            bool step(int done, int total) override
            {
                dialogs.progressSteps.append({done, total});
                return dialogs.cancelProgressAt < 0 || done < dialogs.cancelProgressAt;
            }
        };
        return std::make_unique<Scripted>(*this);
    }

    QString openFile(QWidget *, const QString &title, const QString &folder, const QString &fileName,
                     const QString &) override
    {
        return file(QStringLiteral("open"), title, folder, fileName);
    }

    QString saveFile(QWidget *, const QString &title, const QString &folder, const QString &fileName,
                     const QString &, bool) override
    {
        return file(QStringLiteral("save"), title, folder, fileName);
    }

    // Dialogs that pick several files take their answers from their own queue.
    QList<QStringList> filesAnswers;
    QStringList openFiles(QWidget *, const QString &title, const QString &folder, const QString &) override
    {
        asked.append({QStringLiteral("open files"), title, {}, Buttons::OkCancel, Icon::None, folder, false, {}});
        if (filesAnswers.isEmpty()) {
            ++unanswered;
            return {};
        }
        return filesAnswers.takeFirst();
    }

    // The texts of the message boxes asked so far.
    QStringList messages() const
    {
        QStringList texts;
        for (const Question &q : asked) {
            if (q.kind == QLatin1String("message"))
                texts << q.text;
        }
        return texts;
    }

private:
    QString file(const QString &kind, const QString &title, const QString &folder, const QString &fileName)
    {
        asked.append({kind, title, fileName, Buttons::OkCancel, Icon::None, folder, false, {}});
        if (fileAnswers.isEmpty()) {
            ++unanswered;
            return {};
        }
        return fileAnswers.takeFirst();
    }
};
