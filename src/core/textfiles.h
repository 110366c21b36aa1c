#pragma once

#include "core/status.h"

#include <QByteArray>
#include <QString>

// The largest text file the readers accept; a rating table at its row limit is
// far smaller.
constexpr qint64 MaxTextFileBytes = 16 * 1024 * 1024;

// Reads a whole text file: UTF-16 when it starts with a UTF-16 byte order mark
// (either byte order), UTF-8 when it is valid UTF-8, otherwise Windows-1252.
// Byte order marks at the start are dropped.
Status ReadTextFile(const QString &path, QString &text);

QString DecodeText(const QByteArray &bytes);

// Writes bytes to path through a temporary file in the same folder and a rename,
// so a failure leaves any old file whole. A read-only file is not replaced.
Status WriteFileAtomically(const QString &path, const QByteArray &bytes);

// A stream of numbers separated by TABs, blanks, commas or line ends, "." as the
// decimal point, as the rating pairs of both file kinds are written.
// A number written with "." as the decimal point, a leading "+" allowed, that
// fits a float; false for anything else.
bool ParsePlainNumber(QStringView token, float &value);
// The same texts read at double precision (a value below the float's range
// keeps its double).
bool ParsePlainNumber(QStringView token, double &value);

class NumberStream
{
public:
    explicit NumberStream(QStringView text) : m_text(text) {}

    enum Result { Number, End, NotANumber };
    Result next(float &value);

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};
