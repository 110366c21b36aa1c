#pragma once

#include "core/status.h"

#include <QList>
#include <QString>

#include <utility>

// One key of the store and its value.
using SettingsEntry = std::pair<QString, QString>;
using SettingsEntries = QList<SettingsEntry>;

// One change of SettingsStore::apply: the key set to value, or removed.
struct SettingsChange
{
    QString key;
    QString value;
    bool remove = false;

    static SettingsChange save(const QString &key, const QString &value) { return {key, value, false}; }
    static SettingsChange erase(const QString &key) { return {key, QString(), true}; }
};

// The per-user key/value store of the program: the section [Startup] of a text
// file, one "key=value" line per key, in the order in which the keys were first
// created. Values may hold any text; backslash, CR and LF are written as \\, \r
// and \n so that a key stays on one line. Keys are compared exactly.
//
// Every operation reads the file afresh, so the GUI and rheomark-cli can share
// it. Lines the store does not understand (other sections, comments, garbage)
// are kept as they are, in their place, when the file is written again. Files
// are written in UTF-8 with CR LF line ends, through a temporary file and a
// rename; they are read with CR LF, LF or CR and, when not valid UTF-8, as
// Windows-1252.
class SettingsStore
{
public:
    explicit SettingsStore(const QString &path) : m_path(path) {}

    // The user's store, shared by every front end of the program.
    static QString DefaultPath();

    // The name the store had in earlier releases, in the same folder.
    static QString OlderFileName();

    // When no store exists at path but one of an earlier release stands beside
    // it, its bytes become the store (through a temporary file and a rename);
    // the earlier file stays for the release that wrote it. Once a store
    // exists, nothing is taken over again. A failure leaves both as they were
    // and is returned.
    static Status TakeOverOlderFile(const QString &path);

    const QString &path() const { return m_path; }

    // The keys and values of [Startup] in store order; empty when the file or
    // the section does not exist or the file cannot be read.
    SettingsEntries readAll() const;

    // Creates the key at the end of the section, or replaces its value in
    // place. Creates the file and its folder when needed.
    Status save(const QString &key, const QString &value);

    // Fails with a message when the key does not exist; callers that only want
    // it gone ignore that.
    Status remove(const QString &key);

    // Applies the changes in order and writes the file once. A removal of a
    // key that does not exist is no error here. Nothing is written when the
    // file would not change; on failure the file is left as it was.
    Status apply(const QList<SettingsChange> &changes);

private:
    QString m_path;
};
