#include "cli/commands.h"

#include "cli/clicontext.h"
#include "cli/verbline.h"
#include "cli/verbs.h"
#include "cli/verbs/run.h"

#include "core/startup.h"
#include "render/printservice.h"

namespace {

// A verb: what its help says, the options it takes and what carries it out.
struct Verb
{
    const VerbHelp &help;
    QList<QCommandLineOption> (*options)();
    VerbRun run;
};

// Every verb, in the order the overall help lists them: a new verb is one line here.
const Verb VerbTable[] = {
    {ComputeHelp, ComputeOptions, RunCompute},
    {RateHelp, RateOptions, RunRate},
    {ImportHelp, ImportOptions, RunImport},
    {SetHelp, SetOptions, RunSet},
    {StructuresHelp, StructuresOptions, RunStructures},
    {ShowHelp, ShowOptions, RunShow},
    {ReportHelp, ReportOptions, RunReport},
    {PrintHelp, PrintOptions, RunPrint},
    {PrintersHelp, PrintersOptions, RunPrinters},
    {ReadHelp, ReadOptions, RunRead},
};

QString overallHelp()
{
    QList<VerbHelp> helps;
    for (const Verb &verb : VerbTable)
        helps << verb.help;
    return OverallHelpText(helps, QString::fromLatin1(DesignOptionsUsage) + QLatin1Char('\n')
                                      + QString::fromLatin1(FlumeDimensionsUsage));
}

// Reads the verb's arguments alike for every verb: a usage error or its help
// ends it before it runs.
int runVerb(CliContext &cli, const Verb &verb, const QStringList &arguments)
{
    VerbLine line(verb.help, verb.options());
    if (!line.parse(arguments))
        return cli.usageError(line.error(), verb.help.name);
    if (line.helpAsked()) {
        cli.print(line.helpText());
        return Success;
    }
    return verb.run(cli, line);
}

} // namespace

int RunCli(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    CliContext cli(out, err);
    // The print service's sentences advise what the command line can do.
    PrintService::SetAdvice(ServiceAdvice::CommandLine);
    if (arguments.isEmpty())
        return cli.usageError(QStringLiteral("no command given"));
    const QString command = arguments.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        cli.print(overallHelp());
        return Success;
    }
    if (command == QLatin1String("--version")) {
        cli.print(QStringLiteral("%1\n%2\n").arg(VersionTitle().trimmed(), VersionDate()));
        return Success;
    }
    for (const Verb &verb : VerbTable) {
        if (command == QLatin1String(verb.help.name))
            return runVerb(cli, verb, arguments.mid(1));
    }
    return cli.usageError(QStringLiteral("unknown command %1").arg(command));
}
