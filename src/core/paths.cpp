#include "core/paths.h"

namespace {

// Layout files travel between systems, so a path may use either slash, and a
// bare drive such as "C:" ends a folder too.
qsizetype LastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            return i;
    }
    return -1;
}

} // namespace

QString FolderOfPath(const QString &path)
{
    return path.left(LastSeparator(path) + 1);
}

QString FileNameOfPath(const QString &path)
{
    return path.mid(LastSeparator(path) + 1);
}
