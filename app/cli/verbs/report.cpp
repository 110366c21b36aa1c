#include "cli/verbs/run.h"

#include "cli/clicontext.h"
#include "cli/outputs.h"
#include "cli/verbline.h"

#include "core/gagedesign.h"
#include "core/ratingcsv.h"
#include "core/ratingreport.h"
#include "core/textfiles.h"

#include <QDateTime>

namespace {

// The rating table as comma-separated values, to standard output or to outPath.
int reportCsv(CliContext &cli, const GageDesign &gage, const QString &path, const QString &outPath)
{
    QByteArray bytes;
    if (Status status = RatingTableCsv(gage, bytes); !status)
        return cli.inputError(path, status);
    if (outPath.isEmpty()) {
        cli.print(QString::fromUtf8(bytes));
        return Success;
    }
    OutputFolders folders;
    if (Status status = folders.prepareFile(outPath); !status)
        return cli.outputError(outPath, status);
    if (Status status = WriteFileAtomically(outPath, bytes); !status)
        return cli.outputError(outPath, status);
    cli.print(QStringLiteral("%1: CSV of %2\n").arg(outPath, RowsText(gage.rating.size())));
    return Success;
}

// The report, after what outPath holds when append is set.
int reportToFile(CliContext &cli, const GageDesign &gage, const QString &text,
                 const QString &outPath, bool append)
{
    OutputFolders folders;
    if (Status status = folders.prepareFile(outPath); !status)
        return cli.outputError(outPath, status);
    if (Status status = WriteReportFile(outPath, text, append); !status)
        return cli.outputError(outPath, status);
    cli.print(QStringLiteral("%1: report of %2\n").arg(outPath, RowsText(gage.rating.size())));
    return Success;
}

} // namespace

int RunReport(CliContext &cli, const VerbLine &line)
{
    if (line.positional().size() != 1)
        return cli.usageError(QStringLiteral("report needs one gage layout file"), "report");
    const bool toFile = line.isSet(QStringLiteral("o"));
    const QString outPath = line.value(QStringLiteral("o"));
    if (toFile && outPath.isEmpty())
        return cli.usageError(QStringLiteral("-o needs a file name"), "report");
    const bool append = line.isSet(QStringLiteral("append"));
    if (append && !toFile)
        return cli.usageError(QStringLiteral("--append needs an output file: -o OUT.txt"),
                              "report");
    const bool csv = line.isSet(QStringLiteral("csv"));
    if (csv && append)
        return cli.usageError(
            QStringLiteral("--append cannot add to a CSV file: leave out one of them"), "report");

    const QString path = line.positional().first();
    GageDesign gage;
    if (const std::optional<int> exit = cli.openWholeGage(path, gage, QStringLiteral("No report is written.")))
        return *exit;
    if (Status status = ReportAvailable(gage); !status)
        return cli.inputError(path, status);

    if (csv)
        return reportCsv(cli, gage, path, toFile ? outPath : QString());
    const QString text = RatingReportText(gage, QDateTime::currentDateTime());
    if (!toFile) {
        cli.print(text);
        return Success;
    }
    return reportToFile(cli, gage, text, outPath, append);
}
