#pragma once

// Shared by the fuzz targets: the locale an input runs in, a file to hand the
// file readers, and checks that stop the run so libFuzzer keeps the input.

#include "core/units.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                          \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__,      \
                         #condition);                                                  \
            std::abort();                                                              \
        }                                                                              \
    } while (false)

// en_US, or de_DE with its comma as the decimal separator and the full stop as
// digit grouping. Switched only when it changes, as a user's locale would be
// fixed for the whole run.
inline void UseFuzzLocale(bool comma)
{
    static int current = -1;
    if (current == int(comma))
        return;
    current = int(comma);
    QLocale::setDefault(QLocale(QLatin1String(comma ? "de_DE" : "en_US")));
    InitUnitTables();
}

// The file readers take a path: every input is written to files in one
// temporary folder of the process, reused from input to input.
inline QString FuzzFilePath(const char *name)
{
    static QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder: %s\n",
                     qPrintable(dir.errorString()));
        std::abort();
    }
    return dir.filePath(QString::fromLatin1(name));
}

inline QString WriteFuzzFile(const char *name, const QByteArray &bytes)
{
    const QString path = FuzzFilePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

// Within a relative distance: single-precision values written with seven
// significant digits and read back.
inline bool CloseFloats(double a, double b, double relative = 1e-6)
{
    return std::fabs(a - b) <= relative * std::fmax(std::fabs(a), std::fabs(b));
}
