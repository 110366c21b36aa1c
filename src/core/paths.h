#pragma once

#include <QString>

// The part of path up to and including its last "\", "/" or ":"; empty when it
// has none.
QString FolderOfPath(const QString &path);

// The part of path after its last "\", "/" or ":"; the whole path when it has none.
QString FileNameOfPath(const QString &path);
