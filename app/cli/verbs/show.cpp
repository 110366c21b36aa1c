#include "cli/verbs/run.h"

#include "cli/clicontext.h"
#include "cli/gagejson.h"
#include "cli/gagetext.h"
#include "cli/verbline.h"

#include "core/gagedesign.h"
#include "core/layoutdamage.h"

int RunShow(CliContext &cli, const VerbLine &line)
{
    if (line.positional().size() != 1)
        return cli.usageError(QStringLiteral("show needs one gage layout file"), "show");

    const QString path = line.positional().first();
    GageDesign gage;
    LayoutDamage damage;
    if (Status status = OpenGage(path, gage, &damage); !status)
        return cli.inputError(path, status);

    // A damaged file shows what it holds, and says what it lacks.
    if (line.isSet(QStringLiteral("json"))) {
        WriteGageJson(gage, cli.out());
    } else {
        cli.print(GageText(gage));
    }
    if (damage) {
        cli.sayDamaged(path, damage);
        return BadInput;
    }
    return Success;
}
