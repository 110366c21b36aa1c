#include "cli/verbs/run.h"

#include "cli/clicontext.h"
#include "cli/designoptions.h"
#include "cli/verbline.h"

#include "core/gagedesign.h"
#include "core/layoutdamage.h"
#include "core/ratingsource.h"
#include "core/structures.h"

int RunSet(CliContext &cli, const VerbLine &line)
{
    if (line.positional().size() != 1)
        return cli.usageError(QStringLiteral("set needs one gage layout file"), "set");
    DesignChoices design;
    if (const std::optional<int> exit = cli.readDesign(line, design))
        return *exit;
    RangeValues range;
    if (const std::optional<int> exit = cli.readRange(line, range))
        return *exit;
    const bool newRange = range[0] || range[1] || range[2];
    if (!design.any() && !newRange)
        return cli.usageError(
            QStringLiteral("set needs at least one design option or discharge range to change"),
            "set");

    const QString path = line.positional().first();
    GageDesign gage;
    LayoutDamage damage;
    if (Status status = OpenGage(path, gage, &damage); !status)
        return cli.inputError(path, status);
    if (damage) {
        // A new range makes the table again from its equation, which mends a
        // file cut short; design options alone would save the cut table as
        // if it were whole.
        if (!newRange || !damage.rebuildable)
            return cli.refuseDamaged(path, damage, QStringLiteral("It is left as it is."));
        if (Status status = RebuildRatingTable(gage); !status)
            return cli.inputError(path, status);
    }
    if (const std::optional<DesignOptionError> error = CheckFirstLabel(design, gage))
        return cli.designError(line, *error);
    if (newRange) {
        // Made again from what made it; what is not given stays the gage's own.
        const DischargeRange chosen = GivenOr(range, {gage.Qmin, gage.Qmax, gage.Qinc});
        if (const std::optional<QString> why =
                RangeProblem(chosen, GivenIn(range), QStringLiteral("the gage's")))
            return cli.usageError(*why, "set");
        if (Status status = RecomputeRating(gage, chosen); !status)
            return cli.inputError(path, status);
    }
    ApplyLayoutChoices(gage, design);
    ApplyLabelChoices(gage, design);
    const int saved = cli.saveGage(gage, path);
    if (saved == Success && damage)
        cli.sayDamaged(path, damage, QStringLiteral("Its rating table has been made again from its equation "
                                                    "over the range given."));
    return saved;
}
