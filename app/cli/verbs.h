#pragma once

#include "cli/verbline.h"

#include <QCommandLineOption>
#include <QList>

// The verbs of rheomark-cli: what the help says of each, and the options each
// reads. The verb table in commands.cpp lists them for the overall help.
extern const VerbHelp ComputeHelp;
extern const VerbHelp RateHelp;
extern const VerbHelp ImportHelp;
extern const VerbHelp SetHelp;
extern const VerbHelp StructuresHelp;
extern const VerbHelp ShowHelp;
extern const VerbHelp ReportHelp;
extern const VerbHelp PrintHelp;
extern const VerbHelp PrintersHelp;
extern const VerbHelp ReadHelp;

// The design options' usage, shown after the verbs' usage lines.
extern const char DesignOptionsUsage[];
// The flume dimensions' usage, shown after the design options'.
extern const char FlumeDimensionsUsage[];

QList<QCommandLineOption> ComputeOptions();
QList<QCommandLineOption> RateOptions();
QList<QCommandLineOption> ImportOptions();
QList<QCommandLineOption> SetOptions();
QList<QCommandLineOption> StructuresOptions();
QList<QCommandLineOption> ShowOptions();
QList<QCommandLineOption> ReportOptions();
QList<QCommandLineOption> PrintOptions();
QList<QCommandLineOption> PrintersOptions();
QList<QCommandLineOption> ReadOptions();
