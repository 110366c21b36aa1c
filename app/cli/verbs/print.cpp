/*
 * Prints gage layout files to a PDF or SVG file, to a folder with one PDF per gage, as one long
 * piece, or on a printer queue. RunPrint checks the options in order: the gages, the printer
 * branch, the output, the settings, the paper and the one-piece width. It then prepares the output
 * folders and hands over to printIntoFolder, printOnePiece or printOne. These open each gage with
 * OpenToPrint, warn through WarnBeforePrinting and report failures through PrintFailed. The
 * printer branch shares ReadPrintSettings with the file prints.
 */
#include "cli/verbs/run.h"

#include "cli/verbs/printing.h"

#include "cli/clicontext.h"
#include "cli/outputs.h"
#include "cli/verbline.h"

#include "core/appsettings.h"
#include "core/gagedesign.h"
#include "core/numberformat.h"
#include "core/paper.h"
#include "render/printedgage.h"
#include "render/printtarget.h"
#include "render/printwarnings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace {

// The PDF a gage prints to in a folder: named after the gage file, without its ".gag".
QString pdfNameOf(const QString &gagePath)
{
    QString name = QFileInfo(gagePath).fileName();
    // The size test keeps a file named only ".gag" whole, giving ".gag.pdf". "Weir.GAG" gives
    // "Weir.pdf".
    if (name.size() > 4 && name.endsWith(QLatin1String(".gag"), Qt::CaseInsensitive))
        name.chop(4);
    return name + QStringLiteral(".pdf");
}

// -o against the gages given: one PDF or SVG file for one gage, a folder for
// several, and no two gages printing to the same PDF there.
std::optional<int> checkOutput(CliContext &cli, const QStringList &gages, const QString &outPath,
                               bool intoFolder)
{
    // The suffix is lowercased, so "OUT.PDF" is accepted as well.
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    if (!intoFolder && gages.size() > 1)
        return cli.usageError(
            QStringLiteral("-o %1 names one file, but %2 gages are given: print several gages "
                           "into a folder, one PDF each, with -o DIR/")
                .arg(outPath)
                .arg(gages.size()),
            "print");
    if (!intoFolder && suffix != QLatin1String("pdf") && suffix != QLatin1String("svg"))
        return cli.usageError(
            QStringLiteral("-o %1: the output file must end in .pdf or .svg").arg(outPath),
            "print");
    // Two gages of the same name would print over each other.
    QHash<QString, QString> gageOfPdf;
    // Only file names count, so "a/x.gag" and "b/x.gag" both map to "x.pdf" and are refused. With
    // a single gage no clash can arise.
    for (const QString &gage : gages) {
        const QString pdf = pdfNameOf(gage);
        if (const auto other = gageOfPdf.constFind(pdf); other != gageOfPdf.cend())
            return cli.usageError(
                QStringLiteral("%1 and %2 would both print to %3: give gages of different names")
                    .arg(*other, gage, pdf),
                "print");
        gageOfPdf.insert(pdf, gage);
    }
    return std::nullopt;
}

// The sheet, its way round and its margins: A4 portrait unless the options say otherwise.
std::optional<int> readPaper(CliContext &cli, const VerbLine &line, PaperSpec &paper)
{
    Paper sheet;
    // A4 is parsed first as the default. When --paper fails, the function returns before the sheet
    // is used.
    ParsePaperSize(QStringLiteral("A4"), sheet);
    if (line.isSet(QStringLiteral("paper"))) {
        if (Status status = ParsePaperSize(line.value(QStringLiteral("paper")), sheet); !status)
            return cli.usageError(QStringLiteral("--paper: %1").arg(status.message), "print");
    }
    // --landscape is set after the size is parsed, so it turns whichever sheet was chosen.
    sheet.landscape = line.isSet(QStringLiteral("landscape"));
    paper.sizeMm = sheet.sheetMm();
    if (line.isSet(QStringLiteral("margin"))) {
        const QString text = line.value(QStringLiteral("margin"));
        QString refusal;
        const std::optional<float> margin = ParseOptionNumber(text, &refusal);
        if (!margin)
            return cli.usageError(QStringLiteral("--margin: %1").arg(refusal), "print");
        // Zero is an accepted margin; only negative values are refused here. CheckPaper then
        // judges the whole PaperSpec.
        if (*margin < 0)
            return cli.usageError(
                QStringLiteral("--margin: '%1' is not a number of millimetres").arg(text), "print");
        paper.marginMm = *margin;
    }
    if (Status status = CheckPaper(paper); !status)
        return cli.usageError(status.message, "print");
    return std::nullopt;
}

// The sheet width of a one-piece print: --width, or the paper's.
std::optional<int> readOnePieceWidth(CliContext &cli, const VerbLine &line, const PaperSpec &paper,
                                     bool intoFolder, double &width)
{
    // Called only for --one-piece, so a folder output is refused even when --width is absent.
    if (intoFolder)
        return cli.usageError(
            QStringLiteral("--one-piece prints one gage to one file: -o OUT.pdf or -o OUT.svg"),
            "print");
    // Without --width, width keeps the value the caller set, the paper's width.
    if (!line.isSet(QStringLiteral("width")))
        return std::nullopt;
    const QString text = line.value(QStringLiteral("width"));
    QString refusal;
    const std::optional<float> given = ParseOptionNumber(text, &refusal);
    if (!given)
        return cli.usageError(QStringLiteral("--width: %1").arg(refusal), "print");
    // The negated comparison also refuses NaN. With a 10 mm margin the width must exceed 40 mm: 40
    // is refused and 40.1 is accepted, up to MaxOnePieceWidthMm.
    if (!(*given > 2 * paper.marginMm + 20) || *given > MaxOnePieceWidthMm)
        return cli.usageError(
            QStringLiteral("--width: '%1' is not a sheet width in millimetres, more than "
                           "20 mm beyond the margins and at most %2")
                .arg(text)
                .arg(MaxOnePieceWidthMm),
            "print");
    width = *given;
    return std::nullopt;
}

int printOne(CliContext &cli, const QString &path, const QString &outPath, const PaperSpec &paper,
             const GagePrintSettings &settings, const QString &warningPrefix)
{
    GageDesign gage;
    if (const std::optional<int> exit = OpenToPrint(cli, path, gage))
        return *exit;

    std::unique_ptr<PrintTarget> target;
    // The raw pointer outlives the move into target, which owns the object. It lets the files an
    // SVG print wrote be listed afterwards.
    SvgFileTarget *svg = nullptr;
    if (QFileInfo(outPath).suffix().toLower() == QLatin1String("svg")) {
        auto svgTarget = std::make_unique<SvgFileTarget>(outPath, paper);
        svg = svgTarget.get();
        target = std::move(svgTarget);
    } else {
        target = std::make_unique<PdfFileTarget>(outPath, paper);
    }
    // The warnings use the target's printable size, so the target is built before anything is
    // printed.
    WarnBeforePrinting(cli, path, gage, settings, *target, warningPrefix);
    const GagePrintOutcome outcome = PrintGage(*target, gage, GageSlope(gage), settings);
    if (!outcome.status)
        return PrintFailed(cli, path, outcome, warningPrefix);

    // An SVG print may write several files, and their names are joined in the report. A PDF print
    // names outPath.
    const QString written = svg ? svg->writtenFiles().join(QStringLiteral(", ")) : outPath;
    cli.print(QStringLiteral("%1: %2 %3\n")
                  .arg(written)
                  .arg(outcome.pages)
                  .arg(outcome.pages == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
    return Success;
}

// The whole gage on one sheet of its own length, for a plotter, a roll
// printer or a plate maker.
int printOnePiece(CliContext &cli, const QString &path, const QString &outPath,
                  const PaperSpec &paper, const GagePrintSettings &settings, double widthMm)
{
    GageDesign gage;
    if (const std::optional<int> exit = OpenToPrint(cli, path, gage))
        return *exit;
    const GagePrintOutcome outcome =
        PrintGageOnePiece(outPath, gage, GageSlope(gage), settings, widthMm, paper.marginMm);
    if (!outcome.status)
        return PrintFailed(cli, path, outcome, QString());
    // The width is the requested widthMm; the length is the height of the sheet the print came to.
    const double length = outcome.sheetMm.height();
    cli.print(QStringLiteral("%1: 1 page, %2 x %3 mm\n")
                  .arg(outPath, FormatPattern(widthMm, u"0.0"), FormatPattern(length, u"0.0")));
    // Any suffix other than svg counts as PDF, matching the two suffixes checkOutput allows.
    const bool pdf =
        QFileInfo(outPath).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) != 0;
    if (pdf && length > LongestPdfPageMm) {
        cli.warn(QStringLiteral(
                     "the page is %1 mm long; some PDF readers show no more than %2 mm of a page: "
                     "print to SVG (-o NAME.svg) for such a reader.")
                     .arg(FormatPattern(length, u"0"), FormatPattern(LongestPdfPageMm, u"0")));
    }
    // Unlike printOne, which warns before printing, the one-piece print reports the outcome's
    // warnings afterwards.
    for (const QString &warning : outcome.warnings)
        cli.warn(warning);
    return Success;
}

// Each gage on its own into the folder: one that fails is named and the
// others still print.
int printIntoFolder(CliContext &cli, const QStringList &gages, const QString &outPath,
                    const PaperSpec &paper, const GagePrintSettings &settings)
{
    const QDir folder(outPath);
    int exit = Success;
    for (const QString &gage : gages) {
        // A single gage's messages carry no prefix; with several, each message starts with its
        // gage's path.
        const QString prefix = gages.size() > 1 ? gage + QStringLiteral(": ") : QString();
        const QString pdf = QDir::cleanPath(folder.filePath(pdfNameOf(gage)));
        // A failing gage turns the overall exit into BadInput, whatever code printOne returned,
        // and the loop goes on with the rest.
        if (printOne(cli, gage, pdf, paper, settings, prefix) != Success)
            exit = BadInput;
    }
    return exit;
}

// --printer: the options of a print to a file go with it only where they mean
// the same.
int printOnPrinter(CliContext &cli, const VerbLine &line)
{
    // The options refused with --printer, each with its message. The first one found set, in this
    // order, is reported.
    const std::pair<const char *, const char *> refused[] = {
        {"o", "-o and --printer do not go together: print to a file or on a printer"},
        {"margin", "--margin does not go with --printer: the printer's own margins apply"},
        {"one-piece", "--one-piece does not go with --printer: print one piece to a file with -o"},
        {"width", "--width does not go with --printer: the printer's paper gives the width"},
    };
    for (const auto &[option, why] : refused) {
        if (line.isSet(QString::fromLatin1(option)))
            return cli.usageError(QString::fromLatin1(why), "print");
    }
    GagePrintSettings settings;
    if (const std::optional<int> exit = ReadPrintSettings(cli, line, settings))
        return *exit;
    // Paper, margins and output are left to PrintOnQueue, which reads them from the same line.
    return PrintOnQueue(cli, line, settings);
}

} // namespace

// The calibration ratio and the fonts, those not given as the window's defaults.
std::optional<int> ReadPrintSettings(CliContext &cli, const VerbLine &line, GagePrintSettings &settings)
{
    // The fonts start at the application's defaults. The ratio keeps GagePrintSettings' own value
    // unless --ratio is given.
    const ApplicationSettings defaults;
    settings.labelsFont = defaults.GageLabelsFont;
    settings.notesFont = defaults.GageNotesFont;
    if (line.isSet(QStringLiteral("ratio"))) {
        const QString text = line.value(QStringLiteral("ratio"));
        QString refusal;
        const std::optional<float> ratio = ParseOptionNumber(text, &refusal);
        if (!ratio)
            return cli.usageError(QStringLiteral("--ratio: %1").arg(refusal), "print");
        // The same range the printer calibration accepts, its ends left out.
        if (!(*ratio > 0.5f && *ratio < 1.5f))
            return cli.usageError(
                QStringLiteral("--ratio: '%1' is not a ratio strictly between 0.5 and 1.5")
                    .arg(text),
                "print");
        settings.ratio = *ratio;
    }
    // Each option name is paired with a pointer to its field, so one loop reads and sets both
    // fonts.
    for (const auto &[option, font] : {std::pair{"labels-font", &settings.labelsFont},
                                       std::pair{"notes-font", &settings.notesFont}}) {
        const QString name = QString::fromLatin1(option);
        if (!line.isSet(name))
            continue;
        // The name is trimmed, so a font given as blanks alone is refused as empty.
        const QString family = line.value(name).trimmed();
        if (family.isEmpty())
            return cli.usageError(QStringLiteral("--%1 needs a font name").arg(name), "print");
        *font = family;
    }
    return std::nullopt;
}

// A gage read to be printed. The notes name its file as the window does, by
// its whole path, whichever way the command line reached it.
std::optional<int> OpenToPrint(CliContext &cli, const QString &path, GageDesign &gage)
{
    // When the gage cannot be opened, openWholeGage's exit code is passed on, with "It is not
    // printed." added to its message.
    if (const std::optional<int> exit = cli.openWholeGage(path, gage, QStringLiteral("It is not printed.")))
        return exit;
    // Filename is replaced by the cleaned absolute path, so "sub/../w.gag" becomes the current
    // folder's "w.gag" in the notes.
    gage.Filename = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return std::nullopt;
}

// A print that failed: the output named when it could not be written, the
// gage otherwise.
int PrintFailed(CliContext &cli, const QString &path, const GagePrintOutcome &outcome,
                const QString &prefix)
{
    // A write failure is reported by its message alone, behind the prefix. Any other failure is
    // reported against the gage's path, without the prefix.
    if (outcome.outputFailed)
        return cli.badInput(prefix + outcome.status.message);
    return cli.inputError(path, outcome.status);
}

// Said before anything is written; the print goes on.
void WarnBeforePrinting(CliContext &cli, const QString &path, const GageDesign &gage,
                        const GagePrintSettings &settings, const PrintTarget &target,
                        const QString &prefix)
{
    const PrintCheck check =
        CheckGagePrint(gage, GageSlope(gage), settings, target.printableSizeMm());
    for (const QString &warning : check.warnings.texts)
        cli.warn(warning, prefix);
    // A pile of paper is announced before it is written.
    const GagePrintSize &size = check.size;
    // A print of more than PagesToConfirm pages is reported through printError with its length in
    // metres: 12345 mm shows with one decimal as about 12.3.
    if (size.pages > PagesToConfirm) {
        cli.printError(QStringLiteral("rheomark-cli: %1: %2 pages (%3 m) to print\n")
                           .arg(path)
                           .arg(size.pages)
                           .arg(FormatPattern(size.lengthMm / 1000, u"0.0")));
    }
}

int RunPrint(CliContext &cli, const VerbLine &line)
{
    const QStringList gages = line.positional();
    if (gages.isEmpty())
        return cli.usageError(QStringLiteral("print needs a gage layout file"), "print");
    // --printer is checked before -o, so the printer branch reports its own conflicting options.
    if (line.isSet(QStringLiteral("printer")))
        return printOnPrinter(cli, line);
    if (line.isSet(QStringLiteral("no-wait")))
        return cli.usageError(QStringLiteral("--no-wait is for a print on a printer: give --printer QUEUE"),
                              "print");
    const QString outPath = line.value(QStringLiteral("o"));
    if (outPath.isEmpty())
        return cli.usageError(
            QStringLiteral(
                "print needs an output file: -o OUT.pdf or -o OUT.svg, or a folder: -o DIR/"),
            "print");
    // A trailing slash or an existing folder makes the output a folder, so "-o out" is a folder
    // when "out" already exists as one.
    const bool intoFolder = outPath.endsWith(QLatin1Char('/')) || QFileInfo(outPath).isDir();
    if (const std::optional<int> exit = checkOutput(cli, gages, outPath, intoFolder))
        return *exit;

    GagePrintSettings settings;
    if (const std::optional<int> exit = ReadPrintSettings(cli, line, settings))
        return *exit;
    PaperSpec paper;
    if (const std::optional<int> exit = readPaper(cli, line, paper))
        return *exit;
    const bool onePiece = line.isSet(QStringLiteral("one-piece"));
    // --width without --one-piece is refused before its value is parsed.
    if (line.isSet(QStringLiteral("width")) && !onePiece)
        return cli.usageError(
            QStringLiteral("--width sets the sheet of a one-piece print: give --one-piece too"),
            "print");
    // The default width is taken after readPaper, so it is the paper's width as turned by
    // --landscape.
    double width = paper.sizeMm.width();
    if (onePiece) {
        if (const std::optional<int> exit = readOnePieceWidth(cli, line, paper, intoFolder, width))
            return *exit;
    }

    // The folders the output needs are made, as for every output; those
    // made for a print that wrote nothing go again with `folders`.
    OutputFolders folders;
    if (intoFolder) {
        if (Status status = folders.prepareFolder(outPath); !status)
            return cli.outputError(outPath, status);
        return printIntoFolder(cli, gages, outPath, paper, settings);
    }
    if (Status status = folders.prepareFile(outPath); !status)
        return cli.outputError(outPath, status);
    // checkOutput allows only one gage when the output is not a folder, so the first gage is the
    // only one.
    if (onePiece)
        return printOnePiece(cli, gages.first(), outPath, paper, settings, width);
    return printOne(cli, gages.first(), outPath, paper, settings, QString());
}
