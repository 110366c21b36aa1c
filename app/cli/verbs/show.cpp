#include "cli/verbs/run.h"

#include "cli/clicontext.h"
#include "cli/gagejson.h"
#include "cli/gagetext.h"
#include "cli/verbline.h"

#include "core/gagedesign.h"

int RunShow(CliContext &cli, const VerbLine &line)
{
    if (line.positional().size() != 1)
        return cli.usageError(QStringLiteral("show needs one gage layout file"), "show");

    const QString path = line.positional().first();
    GageDesign gage;
    if (Status status = OpenGage(path, gage); !status)
        return cli.inputError(path, status);

    if (line.isSet(QStringLiteral("json"))) {
        WriteGageJson(gage, cli.out());
    } else {
        cli.print(GageText(gage));
    }
    return Success;
}
