#pragma once

#include "core/status.h"

#include <QString>

#include <optional>

class CliContext;
class PrintTarget;
class VerbLine;
struct GageDesign;
struct GagePrintOutcome;
struct GagePrintSettings;

// What print shares between printing to files (print.cpp) and on a printer
// of the print service (printqueue.cpp), and what printers shares with the
// latter (printers.cpp).

// --ratio and the fonts, those not given as the window's defaults; an exit
// status for one refused.
std::optional<int> ReadPrintSettings(CliContext &cli, const VerbLine &line, GagePrintSettings &settings);

// A gage read to be printed, its notes naming the file by its whole path; an
// exit status for a file refused or damaged, which is said on standard error.
std::optional<int> OpenToPrint(CliContext &cli, const QString &path, GageDesign &gage);

// The warnings of a gage printed on target, and the announcement of a pile of
// paper, said before anything is painted.
void WarnBeforePrinting(CliContext &cli, const QString &path, const GageDesign &gage,
                        const GagePrintSettings &settings, const PrintTarget &target,
                        const QString &prefix);

// A print that failed: the output named when it could not be written, the
// gage otherwise.
int PrintFailed(CliContext &cli, const QString &path, const GagePrintOutcome &outcome,
                const QString &prefix);

// print --printer: the gages of the command line, one job each.
int PrintOnQueue(CliContext &cli, const VerbLine &line, const GagePrintSettings &settings);

// How long the print service may take to answer, from the environment
// (RHEOMARK_PRINT_ANSWER_SECONDS, for the tests of a silent service); the
// default otherwise.
void ReadAnswerTime();
