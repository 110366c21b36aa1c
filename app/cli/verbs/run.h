#pragma once

class CliContext;
class VerbLine;

// The verbs of rheomark-cli, one file each in this folder. Each is given its
// command line read (its help and usage errors are seen to before) and
// returns the exit status. commands.cpp lists them; cli/verbs.h holds what
// their help says and the options they take.
using VerbRun = int (*)(CliContext &cli, const VerbLine &line);

int RunCompute(CliContext &cli, const VerbLine &line);
int RunRate(CliContext &cli, const VerbLine &line);
int RunImport(CliContext &cli, const VerbLine &line);
int RunSet(CliContext &cli, const VerbLine &line);
int RunStructures(CliContext &cli, const VerbLine &line);
int RunShow(CliContext &cli, const VerbLine &line);
int RunReport(CliContext &cli, const VerbLine &line);
int RunPrint(CliContext &cli, const VerbLine &line);
int RunPrinters(CliContext &cli, const VerbLine &line);
int RunRead(CliContext &cli, const VerbLine &line);
