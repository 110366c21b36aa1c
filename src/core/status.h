#pragma once

#include <QString>

// The outcome of an operation that can fail in an expected way: the message
// is the text the user is shown, and line, where known, the line of the file
// that caused it (1-based, 0 when it does not apply).
struct Status
{
    bool ok = true;
    QString message;
    int line = 0;

    static Status success() { return {}; }
    static Status failure(const QString &message, int line = 0) { return {false, message, line}; }
    explicit operator bool() const { return ok; }
};
