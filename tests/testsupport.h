#pragma once

#include "core/units.h"

#include <QFile>
#include <QLocale>
#include <QString>
#include <QtGlobal>

// Every test program pins its locale: en_US by default, or the one that CTest
// names in RHEOMARK_TEST_LOCALE (de_DE for the comma runs).
inline void PinTestLocale()
{
    const QString name = qEnvironmentVariable("RHEOMARK_TEST_LOCALE", QStringLiteral("en_US"));
    QLocale::setDefault(QLocale(name));
    InitUnitTables();
}

// A number text written with "." turned into the locale's decimal separator.
inline QString Dec(const char *text)
{
    return QString::fromLatin1(text).replace(QLatin1Char('.'), DecimalSeparator);
}

inline bool CommaLocale() { return DecimalSeparator == QLatin1Char(','); }

// Writes a small test file whole, or stops the test program.
inline QString WriteTestFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
