#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the help says of one verb of rheomark-cli.
struct VerbHelp
{
    const char *name;        // "print"
    const char *synopsis;    // the usage lines after "rheomark-cli ", "\n" between them
    const char *summary;     // one line for the list of verbs
    const char *description; // what the verb does, a paragraph or more
};

// The command line of one verb: its options and positional arguments, read by
// a QCommandLineParser. Every verb has -h, --help.
class VerbLine
{
public:
    VerbLine(const VerbHelp &help, const QList<QCommandLineOption> &options);

    // Reads the arguments that follow the verb. False on a usage error, with
    // error() saying what is wrong in words of our own.
    bool parse(const QStringList &arguments);
    QString error() const { return m_error; }

    bool helpAsked() const { return m_parser.isSet(QStringLiteral("help")); }
    QString helpText() const;

    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    // Whether the verb has the option at all.
    bool offers(const QString &name) const;
    QString value(const QString &name) const { return m_parser.value(name); }
    QStringList positional() const { return m_parser.positionalArguments(); }

    const VerbHelp &help() const { return m_help; }

private:
    VerbHelp m_help;
    QList<QCommandLineOption> m_options;
    QCommandLineParser m_parser;
    QString m_error;
};

// The list of verbs, for `rheomark-cli --help`; afterUsage follows their
// usage lines.
QString OverallHelpText(const QList<VerbHelp> &verbs, const QString &afterUsage);

// Numbers on the command line, read as the window reads typed numbers
// (ReadTypedNumber: the user's decimal separator, correct grouping only, a
// text that reads two ways refused), with "." as a decimal point besides in
// every locale, for scripts: "1.5" is one and a half under a comma locale too,
// while "1.500" where "." groups digits is refused as ambiguous. Nothing for
// a text that is no number a float can hold; why then goes to refusal.
std::optional<float> ParseOptionNumber(const QString &text, QString *refusal = nullptr);

// Units by their abbreviations, long names or usual aliases, in any letter case.
std::optional<qint16> HeadUnitOption(const QString &text);
std::optional<qint16> FlowUnitOption(const QString &text);
