#pragma once

#include <QStringList>

#include <cstdio>

// Runs one rheomark-cli command line (without the program name). Returns the
// exit status: 0 success, 1 bad input, 2 usage error.
int RunCli(const QStringList &arguments, std::FILE *out, std::FILE *err);
