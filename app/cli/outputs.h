#pragma once

#include "core/status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Where rheomark-cli writes and what it reads, checked before the work so that
// a message gives the real reason: a folder named where a file belongs, a
// folder that takes no files, an input that is empty or not text.

// The folders an output goes into. Every output alike, file or folder, gets
// the folders it needs made; those made for it go again, when it is done,
// unless something was written into them.
class OutputFolders
{
public:
    OutputFolders() = default;
    OutputFolders(const OutputFolders &) = delete;
    OutputFolders &operator=(const OutputFolders &) = delete;
    ~OutputFolders();

    // The folder a file output goes into: made when missing, and checked
    // that it takes files. The file itself must not be a folder.
    Status prepareFile(const QString &path);
    // A folder outputs go into (print -o DIR/): made when missing, and
    // checked that it takes files.
    Status prepareFolder(const QString &folder);

private:
    QStringList m_made; // the deepest first
};

// A file given to be read that is a folder, or missing: the reason, or nothing
// when it is a file. what names what was expected ("gage layout file").
std::optional<QString> NotAFileToRead(const QString &path, const QString &what);

// Why bytes given as a text file are none: holding control characters no
// text has, or (when they are the whole file) empty or blanks only. Nothing
// for text.
std::optional<QString> NotText(const QByteArray &bytes, bool whole);
