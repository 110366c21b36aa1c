#include "cli/verbline.h"

#include "core/textfiles.h"
#include "core/typednumber.h"
#include "core/units.h"


#include <algorithm>

namespace {

constexpr int HelpWidth = 79;
constexpr int MaxOptionColumn = 26;

// The options written with a single dash; the others, --u among them, take two.
bool isShortOption(const QString &name)
{
    return name == QLatin1String("o") || name == QLatin1String("h");
}

QString dashed(const QString &name)
{
    return (isShortOption(name) ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Words of text laid out in lines of at most width characters, the first
// starting after firstIndent characters already on the line, the others
// indented by indent blanks.
QString wrapped(const QString &text, int indent, int firstIndent, int width = HelpWidth)
{
    QString out;
    int column = firstIndent;
    bool lineStart = true;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!lineStart && column + 1 + word.size() > width) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += int(word.size());
        lineStart = false;
    }
    return out;
}

// The one rule of the exit status, in every help.
QString exitStatusText()
{
    return QStringLiteral("Exit status:\n") + QStringLiteral("  0  success, also when warnings were written\n")
           + QStringLiteral("  1  ")
           + wrapped(QStringLiteral("the work failed: an input missing, unreadable or refused (a folder, an "
                                    "empty file, not a gage or a table); an output that cannot be written; a "
                                    "rating that cannot be made from what the files or the catalogue hold"),
                     5, 5)
           + QStringLiteral("\n  2  ")
           + wrapped(QStringLiteral("a usage error: an unknown verb or option, a missing argument or value, "
                                    "options that do not go together, or a value outside what its option "
                                    "takes, alone or with the options beside it (--label-every 3, --ratio 2, "
                                    "--qmin above --qmax)"),
                     5, 5)
           + QLatin1Char('\n')
           + wrapped(QStringLiteral("The folders an output needs are made; those made for an output that "
                                    "failed go again."),
                     0, 0)
           + QLatin1Char('\n');
}

QString usageLines(const VerbHelp &help, const QString &firstPrefix, const QString &prefix)
{
    QString text;
    const QStringList lines = QString::fromUtf8(help.synopsis).split(QLatin1Char('\n'));
    const QString program = QStringLiteral("rheomark-cli ");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // A line that starts with blanks goes on from the one before.
        const QString start = line.startsWith(QLatin1Char(' '))
            ? QString(prefix.size() + program.size(), QLatin1Char(' '))
            : (i == 0 ? firstPrefix : prefix) + program;
        text += start + line + QLatin1Char('\n');
    }
    return text;
}

} // namespace

bool VerbLine::offers(const QString &name) const
{
    for (const QCommandLineOption &option : m_options) {
        if (option.names().contains(name))
            return true;
    }
    return false;
}

VerbLine::VerbLine(const VerbHelp &help, const QList<QCommandLineOption> &options)
    : m_help(help), m_options(options)
{
    m_options << QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Shows this help."));
    // -abc would otherwise be read as -a -b -c; long options always take "--".
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    m_parser.addOptions(m_options);
}

bool VerbLine::parse(const QStringList &arguments)
{
    // The parser takes the first argument for the program's name.
    if (m_parser.parse(QStringList{QStringLiteral("rheomark-cli")} + arguments))
        return true;
    if (const QStringList unknown = m_parser.unknownOptionNames(); !unknown.isEmpty()) {
        // Named as it was written: --name, or -n of a group of short ones.
        const QString name = unknown.first();
        const QString asLong = QStringLiteral("--") + name;
        const bool isLong =
            std::any_of(arguments.begin(), arguments.end(), [&](const QString &argument) {
                return argument == asLong || argument.startsWith(asLong + QLatin1Char('='));
            });
        m_error =
            QStringLiteral("unknown option %1").arg(isLong ? asLong : QStringLiteral("-") + name);
        return false;
    }
    // An option that takes a value and ends the line has none: the parser
    // takes whatever follows such an option as its value.
    if (!arguments.isEmpty() && !arguments.contains(QStringLiteral("--"))) {
        const QString last = arguments.last();
        for (const QCommandLineOption &option : std::as_const(m_options)) {
            if (option.valueName().isEmpty())
                continue;
            for (const QString &name : option.names()) {
                if (last == dashed(name)) {
                    m_error = QStringLiteral("option %1 needs a value").arg(last);
                    return false;
                }
            }
        }
    }
    // A flag given a value: --json=yes.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (!argument.startsWith(QLatin1String("--")) || equals < 0)
            continue;
        const QString name = argument.mid(2, equals - 2);
        for (const QCommandLineOption &option : std::as_const(m_options)) {
            if (option.valueName().isEmpty() && option.names().contains(name)) {
                m_error = QStringLiteral("option --%1 takes no value").arg(name);
                return false;
            }
        }
    }
    m_error = m_parser.errorText();
    return false;
}

QString VerbLine::helpText() const
{
    QString text = usageLines(m_help, QStringLiteral("Usage: "), QStringLiteral("       "));
    text += QLatin1Char('\n');
    for (const QString &paragraph :
         QString::fromUtf8(m_help.description).split(QStringLiteral("\n\n")))
        text += wrapped(QString(paragraph).replace(QLatin1Char('\n'), QLatin1Char(' ')), 0, 0)
            + QStringLiteral("\n\n");

    QStringList columns;
    int width = 0;
    for (const QCommandLineOption &option : m_options) {
        QStringList names;
        for (const QString &name : option.names())
            names << dashed(name);
        QString column = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            column += QLatin1Char(' ') + option.valueName();
        columns << column;
        if (column.size() + 4 <= MaxOptionColumn)
            width = qMax(width, int(column.size()) + 4);
    }
    text += QStringLiteral("Options:\n");
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        QString line = QStringLiteral("  ") + columns.at(i);
        if (line.size() + 2 > width)
            line += QLatin1Char('\n') + QString(width, QLatin1Char(' '));
        else
            line = line.leftJustified(width);
        text += line + wrapped(m_options.at(i).description(), width, width) + QLatin1Char('\n');
    }
    text += QLatin1Char('\n') + exitStatusText();
    return text;
}

QString OverallHelpText(const QList<VerbHelp> &verbs, const QString &afterUsage)
{
    QString text = QStringLiteral("Usage:\n");
    for (const VerbHelp &verb : verbs)
        text += usageLines(verb, QStringLiteral("  "), QStringLiteral("  "));
    text += QStringLiteral("  rheomark-cli --help | --version\n\n");
    if (!afterUsage.isEmpty())
        text += afterUsage + QLatin1Char('\n');
    text +=
        QStringLiteral("Rheomark designs and prints wall gages for flumes and weirs. The verbs:\n");
    for (const VerbHelp &verb : verbs) {
        const QString name =
            QStringLiteral("  ") + QString::fromLatin1(verb.name).leftJustified(12);
        text += name + wrapped(QString::fromUtf8(verb.summary), 14, 14) + QLatin1Char('\n');
    }
    text += QStringLiteral("\n'rheomark-cli VERB --help' explains a verb and each of its options.\n\n")
            + wrapped(QStringLiteral("Numbers take the decimal separator of the user's locale, and \".\" "
                                     "in every locale; digits may be grouped only as the locale groups "
                                     "them, in threes. A number that reads two ways is refused: \"1,500\" "
                                     "where \",\" groups digits (or \"1.500\" where \".\" does) is "
                                     "written 1500 or 1.5."),
                      0, 0)
            + QStringLiteral("\n\n") + exitStatusText();
    return text;
}

std::optional<float> ParseOptionNumber(const QString &text, QString *refusal)
{
    const TypedNumber number = ReadTypedNumber(text, NumberConvention::currentOrPoint());
    if (number.isNumber())
        return number.value;
    if (refusal)
        *refusal = number.refusal;
    return std::nullopt;
}

std::optional<qint16> HeadUnitOption(const QString &text)
{
    if (std::optional<qint16> unit = RecogniseHeadUnit(text))
        return unit;
    for (qint16 i = 0; i < HeadUnitCount; ++i) {
        const HeadUnit &unit = HeadUnitTable()[i];
        if (text.compare(unit.abbreviation, Qt::CaseInsensitive) == 0
            || text.compare(unit.longName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

std::optional<qint16> FlowUnitOption(const QString &text)
{
    if (IsKnownFlowUnit(text))
        return RecogniseFlowUnit(text);
    for (qint16 i = 0; i < FlowUnitCount; ++i) {
        const FlowUnit &unit = FlowUnitTable()[i];
        if (text.compare(unit.abbreviation, Qt::CaseInsensitive) == 0
            || text.compare(unit.longName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}
