#include "cli/verbs.h"

#include "cli/designoptions.h"
#include "cli/flumeoptions.h"

#include "core/paper.h"

#include <array>

namespace {

QCommandLineOption valueOption(const char *name, const char *description, const char *valueName)
{
    return {QString::fromLatin1(name), QString::fromUtf8(description), QString::fromLatin1(valueName)};
}

QCommandLineOption flagOption(const char *name, const char *description)
{
    return {QString::fromLatin1(name), QString::fromUtf8(description)};
}

// The discharge range; defaults[] says what stands for each when it is not given.
QList<QCommandLineOption> rangeOptions(const std::array<const char *, 3> &defaults)
{
    const char *what[] = {"The lowest discharge.", "The highest discharge.", "The discharge step between ticks."};
    const char *names[] = {"qmin", "qmax", "qinc"};
    QList<QCommandLineOption> options;
    for (int i = 0; i < 3; ++i)
        options << valueOption(names[i], qPrintable(QStringLiteral("%1 Default: %2.")
                                                         .arg(QLatin1String(what[i]), QString::fromUtf8(defaults[i]))),
                               "N");
    return options;
}

} // namespace

// The verbs, in the order the overall help lists them. A synopsis line that
// starts with blanks goes on from the line before it.
const VerbHelp ComputeHelp{
    "compute",
    "compute -o OUT.gag [--k1 N] [--k2 N] [--u N]\n"
    "        [--qmin N] [--qmax N] [--qinc N]\n"
    "        [--head-units UNIT] [--flow-units UNIT]\n"
    "        [design options]\n"
    "compute -o OUT.gag --structure ID [--crest-length L]\n"
    "        [--qmin N] [--qmax N] [--qinc N]\n"
    "        [--head-units UNIT] [--flow-units UNIT]\n"
    "        [design options]\n"
    "compute -o OUT.gag --flume SHAPE [flume dimensions]\n"
    "        [--qmin N] [--qmax N] [--qinc N]\n"
    "        [--head-units UNIT] [--flow-units UNIT]\n"
    "        [design options]",
    "makes a new gage from a rating equation, a standard structure or a flume's dimensions",
    "Makes a new gage, computes its rating table from Q = K1 (h + K2)^u, h in the head unit and Q in "
    "the discharge unit, over the discharges Qmin, Qmin + Qinc, ... up to Qmax, and saves it to OUT.gag. "
    "The labels get as many decimals as the range and step show, and fall on round discharges where "
    "the steps allow.\n\n"
    "With --structure, the rating is that of a standard flume or weir of the catalogue ('rheomark-cli "
    "structures' lists them), in the units asked (its own by default); weirs rated per crest length "
    "need --crest-length, in the head unit. A discharge range not given is proposed from the published "
    "head range.\n\n"
    "With --flume, the rating is that of a long-throated flume or broad-crested weir worked out from its "
    "dimensions (critical flow in the throat, the approach velocity head and friction losses): SHAPE is "
    "the throat's, rectangle (--throat-width), trapezoid (--throat-width, --side-slope), v (--side-slope), "
    "u (--diameter) or pipe (a flat sill in a circular pipe, --diameter); every flume needs --sill-height "
    "and --throat-length. The approach channel is the throat's shape unless --approach says otherwise; a "
    "sill across a rectangular channel or raised in a trapezoidal canal of the same side slopes needs no "
    "approach width. Lengths are in --length-units (default: the head unit). A discharge range not given "
    "is proposed over the heads the flume measures well, and warnings on standard error (exit status "
    "still 0) name the discharges it rates less well. Dimensions the method cannot rate are refused with "
    "the reason (exit status 1). 'rheomark-cli rate' shows the rating head by head.\n\n"
    "Head units: m, cm, mm, ft, in (or their long names). Discharge units: m^3/s, L/s, L/min, cfs, "
    "gpm, ac-ft/hr, MI(AZ), MI(ID), MI(CO), ML/hr, mgd, ML/day (or their usual aliases).",
};

const VerbHelp RateHelp{
    "rate",
    "rate --flume SHAPE [flume dimensions] --heads FROM:TO:STEP\n"
    "     [--head-units UNIT] [--flow-units UNIT] [--json]",
    "prints the rating of a flume or weir from its dimensions, head by head",
    "Rates the flume or broad-crested weir that the flume options describe (as compute --flume takes "
    "them) at the heads FROM, FROM + STEP, ... up to TO, in the head unit above the sill's crest at the "
    "gauging station, and prints one line per head: the discharge, the energy head over the throat "
    "length H1/L, the approach channel's Froude number and the conditions the rating is less good under "
    "(H1/L outside its limits, a fast approach, a head below the lower measuring limit). Where the method "
    "rates nothing, the line says why. At most 32767 heads.\n\n"
    "With --json, one JSON object: Flume, the dimensions under the names show --json gives them; Hunits "
    "and Qunits; and rows, one object per head with h1, Q, H1/L, Froude and conditions (or refused, the "
    "reason), \".\" as the decimal point.",
};

const VerbHelp ImportHelp{
    "import",
    "import TABLE.txt -o OUT.gag\n"
    "       [--resample [--qmin N] [--qmax N] [--qinc N]]\n"
    "       [design options]",
    "makes a new gage from a measured rating table in a text file",
    "Makes a new gage whose rating table is read from a text file and saves it to OUT.gag. The file "
    "has a first line with the head unit and the discharge unit (e.g. 'cm L/s'), then head and "
    "discharge pairs separated by TABs, blanks, commas or line ends. The heads must rise and the "
    "discharges must not fall. The ticks stand at the measured heads.\n\n"
    "--resample puts them at round discharges instead, Qmin, Qmin + Qinc, ... up to Qmax, within the "
    "measured ones (the table is never extrapolated); what is not given is proposed.",
};

const VerbHelp SetHelp{
    "set",
    "set FILE.gag [--description TEXT] [--text-size N]\n"
    "    [--decimals N] [--label-every N] [--first-label N]\n"
    "    [--slope Z | --vertical] [--markers | --no-markers]\n"
    "    [--qmin N] [--qmax N] [--qinc N]",
    "changes the design of a saved gage",
    "Opens the gage FILE.gag, changes what the options give (at least one) and saves it in place. The "
    "file is replaced whole only once the new one is written; on any error it is left as it was. "
    "The rating table is not changed, unless --qmin, --qmax or --qinc is given: the table is then made "
    "again over that discharge range from what made it, the gage's rating equation, standard "
    "structure or flume dimensions (a table read from a file is resampled from it with import --resample).\n\n"
    "A new --label-every that leaves the first labelled tick beyond it starts the labels at the "
    "lowest tick again, unless --first-label says otherwise. --markers makes the gage machine-readable "
    "and --no-markers plain again.",
};

const VerbHelp StructuresHelp{
    "structures",
    "structures [--json]",
    "lists the catalogue of standard flumes and weirs",
    "Lists the catalogue of standard flumes and weirs with their published free-flow ratings, valid "
    "head ranges and sources; with --json as a JSON array of objects.",
};

const VerbHelp ShowHelp{
    "show",
    "show FILE.gag [--json]",
    "prints a gage readably, or as JSON",
    "Prints the gage in FILE.gag readably: its design and its rating table in its own units. With "
    "--json, one JSON object with every field the layout file holds (MachineReadable true or false), "
    "plus LF (head units per metre) and rows, the [h, Q] pairs with h in metres.",
};

const VerbHelp ReportHelp{
    "report",
    "report FILE.gag [-o OUT.txt [--append]]\n"
    "report FILE.gag --csv [-o OUT.csv]",
    "writes the rating table report of a gage",
    "Writes the rating table report of the gage in FILE.gag (title, headings, one line per row; UTF-8 "
    "with CR LF line ends) to standard output, or to OUT.txt. With --csv, the rating table as "
    "comma-separated values instead: comment lines (\"# \") with the description and what the rows "
    "come from, a heading line naming the units, then one head,discharge line per row in full "
    "precision, \".\" as the decimal point; import reads it back to the same table.",
};

const VerbHelp PrintHelp{
    "print",
    "print FILE.gag -o OUT.pdf|OUT.svg [--ratio R] [--paper SIZE]\n"
    "      [--landscape] [--margin MM] [--labels-font NAME]\n"
    "      [--notes-font NAME]\n"
    "print FILE.gag... -o DIR/ [same options]\n"
    "print FILE.gag -o OUT.pdf|OUT.svg --one-piece [--width MM]\n"
    "      [same options]\n"
    "print FILE.gag... --printer QUEUE [--paper SIZE]\n"
    "      [--landscape] [--no-wait] [--ratio R]\n"
    "      [--labels-font NAME] [--notes-font NAME]",
    "prints wall gages at true scale to PDF or SVG, or on a printer",
    "Prints the wall gage at true scale: one page, or for a gage longer than the page the overlapping "
    "framed pages, to a PDF file (all pages in one) or to SVG files (NAME-1.svg, NAME-2.svg ... when "
    "the gage needs several pages).\n\n"
    "Several gages print into a folder, one PDF each named after its gage (A.gag to DIR/A.pdf); -o "
    "names a folder when it ends in '/' or is one. A gage that cannot be printed is named with the "
    "reason and the others are still printed.\n\n"
    "With --one-piece the whole gage goes on a single page as long as the gage (plus the margins), "
    "--width MM wide, at true scale times the ratio and without frames or marks: for a plotter, a "
    "roll printer, a sign maker or a laser engraver making a durable plate.\n\n"
    "With --printer the gage is sent to a queue of the print service ('rheomark-cli printers' lists "
    "them), laid out on one of the queue's own papers within its printable area and printed at actual "
    "size, never scaled to fit; each gage is one job. --paper must be one of the queue's papers "
    "(default: its default paper); the queue gives the margins, so --margin does not go with --printer, "
    "nor do -o and --one-piece. The command waits until the job has printed, or with --no-wait until "
    "the queue has taken it; a job waiting on a paused printer is said so and counts as sent. A job "
    "refused, stopped or cancelled, or a print service that is not running or does not answer in 10 "
    "seconds, fails with the service's reason (exit status 1); a printer or paper the queue does not "
    "have is a usage error (exit status 2).\n\n"
    "Warnings on standard error, before anything is written (exit status still 0), say when labels round their discharges so "
    "coarsely that they mislead, or when the gage would be hard to read.",
};

const VerbHelp PrintersHelp{
    "printers",
    "printers [--json]",
    "lists the printers of the print service and their papers",
    "Lists the queues of the print service, the default one marked, whether each accepts jobs or is "
    "paused, and each one's papers: the name print --paper takes, the size, the printable area and the "
    "margins in millimetres, and the media name the service knows it by; the queue's default paper is "
    "marked. With --json, a JSON array of objects, one per queue, millimetres with \".\" as the decimal "
    "point. Fails (exit status 1) when the print service is not running or does not answer.",
};

const VerbHelp ReadHelp{
    "read",
    "read PHOTO... --gage G.gag [--json] [--csv OUT.csv]\n"
    "     [--overlay DIR]",
    "reads the water level off photos of an installed machine-readable gage",
    "Reads the water level off each photo (JPEG, PNG or TIFF) of the printed gage G.gag, which must be "
    "machine-readable (Machine-readable turned on before it was printed): the markers on the print give "
    "the strip's place in the photo, the water line is found along the plain bands beside the scale, and "
    "the head there gives the discharge from the gage's rating. One line per photo: its name, when it was "
    "taken (from the photo, else the file's time), the head and the discharge in the gage's units and how "
    "far the line may be off in millimetres; or 'refused:' and why, where the photo cannot be read with "
    "confidence (too few markers, glare, no clear water line, another gage's code).\n\n"
    "With --json, a JSON array of objects, one per photo: photo, taken, timeFrom, status, head, discharge, "
    "uncertaintyMm, Hunits, Qunits, refusal and notes, \".\" as the decimal point. --csv writes the "
    "readings as comma-separated values; --overlay writes NAME-overlay.jpg for each photo into DIR (made "
    "if needed), showing the markers found, the strip's outline and the water line.\n\n"
    "Exit status 0 when every photo was read, 1 when any was refused or could not be opened (the others "
    "are still reported and written), 2 on a usage error, such as a gage that is not machine-readable.",
};

const char DesignOptionsUsage[] =
    "Design options of compute, import and set:\n"
    "  [--description TEXT] [--text-size N] [--decimals N] [--label-every N]\n"
    "  [--first-label N] [--slope Z | --vertical] [--markers]\n";

const char FlumeDimensionsUsage[] =
    "Flume dimensions of compute --flume and rate:\n"
    "  [--throat-width L] [--side-slope Z] [--diameter D] --sill-height L\n"
    "  --throat-length L [--approach SHAPE] [--approach-width L]\n"
    "  [--approach-side-slope Z] [--approach-diameter D] [--roughness K]\n"
    "  [--length-units UNIT]\n";

QList<QCommandLineOption> ComputeOptions()
{
    QList<QCommandLineOption> options{
        valueOption("o", "The gage layout file to write (required).", "OUT.gag"),
        valueOption("k1", "K1 of the rating equation. Default: 1.", "N"),
        valueOption("k2", "K2 of the rating equation, in the head unit. Default: 0.", "N"),
        valueOption("u", "The exponent u of the rating equation. Default: 1.5.", "N"),
    };
    // With --structure or --flume the range not given is proposed, so the defaults of
    // an equation do not apply there: each says which applies when.
    options << rangeOptions({"1 for an equation. With --structure or --flume, proposed: a round discharge near the "
                             "bottom of its published head range (a flume's: of the heads it measures well), "
                             "whether or not --qmax or --qinc is given",
                             "10 for an equation. With --structure or --flume, proposed: a round discharge near "
                             "the top of that head range",
                             "0.1 for an equation. With --structure or --flume, proposed: a step of 1, 2 or 5 "
                             "times a power of ten giving about 100 to 300 ticks from the lowest discharge to "
                             "the highest"});
    options << valueOption("head-units", "The head unit. Default: ft, or the structure's own.", "UNIT")
            << valueOption("flow-units", "The discharge unit. Default: cfs, or the structure's own.", "UNIT")
            << valueOption("structure", "The id of a standard structure of the catalogue, whose rating "
                                        "the gage takes instead of --k1, --k2, --u.", "ID")
            << valueOption("crest-length", "The crest length of a weir rated per length, in the head unit.", "L");
    return options << FlumeOptions() << DesignOptions(true);
}

QList<QCommandLineOption> RateOptions()
{
    QList<QCommandLineOption> options{
        valueOption("heads", "The heads to rate, from FROM up to TO by STEP, in the head unit (required).",
                    "FROM:TO:STEP"),
        valueOption("head-units", "The head unit. Default: ft.", "UNIT"),
        valueOption("flow-units", "The discharge unit. Default: cfs.", "UNIT"),
        flagOption("json", "Prints the rating as one JSON object."),
    };
    return options << FlumeOptions();
}

QList<QCommandLineOption> ImportOptions()
{
    QList<QCommandLineOption> options{
        valueOption("o", "The gage layout file to write (required).", "OUT.gag"),
        flagOption("resample", "Puts the ticks at round discharges, read off the measured table."),
    };
    options << rangeOptions({"the lowest measured discharge, rounded up; only with --resample",
                             "the highest measured discharge, rounded down; only with --resample",
                             "a round step giving about 100 to 300 ticks, fewer where the top ticks would stand closer than 1.5 mm; only with --resample"});
    return options << DesignOptions(true);
}

QList<QCommandLineOption> SetOptions()
{
    QList<QCommandLineOption> options = rangeOptions({"the gage's own", "the gage's own", "the gage's own"});
    return options << DesignOptions(false);
}

QList<QCommandLineOption> PrintOptions()
{
    return {
        valueOption("o", "The output: a PDF or SVG file, or a folder (ending in '/', or one that "
                         "exists) to print one PDF per gage into (required, unless --printer).", "OUT"),
        valueOption("printer", "The print service's queue to print on instead of a file; 'rheomark-cli "
                               "printers' lists them.", "QUEUE"),
        flagOption("no-wait", "With --printer: returns once the queue has taken the job, instead of "
                              "waiting until it has printed."),
        valueOption("ratio", "The printer calibration ratio every distance is multiplied by, strictly "
                             "between 0.5 and 1.5. Default: 1.", "R"),
        {QStringLiteral("paper"),
         QStringLiteral("The paper: %1 (any letter case), or WIDTHxHEIGHTmm for a custom size (e.g. "
                        "150x1000mm); the sizes of the window's Printer Setup. Default: A4. With --printer, one of "
                        "the queue's papers, by its size; default: the queue's default paper.")
             .arg(NamedPaperList()),
         QStringLiteral("SIZE")},
        flagOption("landscape", "Prints on the paper turned: its long side across. Default: portrait."),
        valueOption("margin", "The unprinted margin on each side of the paper, in millimetres. "
                              "Default: 6.35. Not with --printer, whose own margins apply.", "MM"),
        valueOption("labels-font", "The font of the labels and the unit label. Default: Arial.", "NAME"),
        valueOption("notes-font", "The font of the notes. Default: Arial.", "NAME"),
        flagOption("one-piece", "Prints the whole gage on a single page of its own length plus the margins, "
                                "without frames or marks: for a plotter, a roll printer, a sign maker or a "
                                "laser engraver."),
        valueOption("width", "The sheet width of a one-piece print, in millimetres. Default: the --paper "
                             "width.", "MM"),
    };
}

QList<QCommandLineOption> PrintersOptions()
{
    return {flagOption("json", "Prints the printers as a JSON array of objects.")};
}

QList<QCommandLineOption> ReadOptions()
{
    return {
        valueOption("gage", "The gage layout file the photos show (required); it must be machine-readable.",
                    "G.gag"),
        flagOption("json", "Prints the readings as a JSON array of objects."),
        valueOption("csv", "Also writes the readings to this CSV file.", "OUT.csv"),
        valueOption("overlay", "Writes NAME-overlay.jpg for each photo into this folder, made if needed.", "DIR"),
    };
}

QList<QCommandLineOption> StructuresOptions()
{
    return {flagOption("json", "Prints the catalogue as a JSON array of objects.")};
}

QList<QCommandLineOption> ShowOptions()
{
    return {flagOption("json", "Prints the gage as one JSON object.")};
}

QList<QCommandLineOption> ReportOptions()
{
    return {
        valueOption("o", "The text file to write the report to. Default: standard output.", "OUT.txt"),
        flagOption("append", "Adds the report after what OUT.txt holds, following three empty lines."),
        flagOption("csv", "Writes the rating table as comma-separated values, which import reads back."),
    };
}
