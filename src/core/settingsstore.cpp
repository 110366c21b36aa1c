#include "core/settingsstore.h"

#include "core/textfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {

const QString SectionName = QStringLiteral("Startup");
const QString LineBreak = QStringLiteral("\r\n");

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, pos - start));
            if (c == QLatin1Char('\r') && pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('\n'))
                ++pos;
            start = pos + 1;
        }
        ++pos;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString joinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + LineBreak;
    return text;
}

QString escapeValue(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            text += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r'))
            text += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            text += QLatin1String("\\n");
        else
            text += c;
    }
    return text;
}

// A backslash before anything but "\", "r" or "n" stands for itself.
QString unescapeValue(QStringView text)
{
    QString value;
    value.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('\\') || next == QLatin1Char('r') || next == QLatin1Char('n')) {
                value += next == QLatin1Char('\\') ? QChar(QLatin1Char('\\'))
                         : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                                    : QChar(QLatin1Char('\n'));
                ++i;
                continue;
            }
        }
        value += c;
    }
    return value;
}

// A key the file can hold: one line, no "=", nothing that would read as a
// section header or a comment, no blanks around it.
bool isValidKey(const QString &key)
{
    if (key.isEmpty() || key != key.trimmed())
        return false;
    const QChar first = key.front();
    if (first == QLatin1Char('[') || first == QLatin1Char(';') || first == QLatin1Char('#'))
        return false;
    return !key.contains(QLatin1Char('=')) && !key.contains(QLatin1Char('\r'))
           && !key.contains(QLatin1Char('\n'));
}

struct KeyLine
{
    qsizetype index;
    QString key;
    QStringView rawValue;
};

// Where the keys of [Startup] stand in the file, every line of a key included,
// and the line before which a new key goes: after the last line that is not
// blank in the last [Startup] section, or -1 when the file has no such section.
struct FileLayout
{
    QList<KeyLine> keys;
    qsizetype insertAt = -1;
};

FileLayout scanLines(const QStringList &lines)
{
    FileLayout layout;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QStringView trimmed = QStringView(line).trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            inSection = trimmed.mid(1, trimmed.size() - 2).trimmed().compare(SectionName, Qt::CaseInsensitive) == 0;
            if (inSection)
                layout.insertAt = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!trimmed.isEmpty())
            layout.insertAt = i + 1;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (isValidKey(key))
            layout.keys.append({i, key, QStringView(line).mid(equals + 1)});
    }
    return layout;
}

QList<qsizetype> linesOfKey(const FileLayout &layout, const QString &key)
{
    QList<qsizetype> indexes;
    for (const KeyLine &line : layout.keys) {
        if (line.key == key)
            indexes.append(line.index);
    }
    return indexes;
}

// Applies one change to the lines; returns false when a key to remove is not there.
bool applyChange(QStringList &lines, const SettingsChange &change)
{
    const FileLayout layout = scanLines(lines);
    const QList<qsizetype> found = linesOfKey(layout, change.key);
    // Lines that repeat a key are dropped once the key is written again.
    for (qsizetype n = found.size() - 1; n >= (change.remove ? 0 : 1); --n)
        lines.removeAt(found.at(n));
    if (change.remove)
        return !found.isEmpty();

    const QString line = change.key + QLatin1Char('=') + escapeValue(change.value);
    if (!found.isEmpty()) {
        lines[found.first()] = line;
    } else if (layout.insertAt >= 0) {
        lines.insert(layout.insertAt, line);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + SectionName + QLatin1Char(']'));
        lines.append(line);
    }
    return true;
}

QString keyMissingMessage(const QString &key)
{
    return QStringLiteral("The key \"%1\" does not exist in the settings.").arg(key);
}

// Applies the changes to the file at path and writes it once; with
// missingIsError, removing a key that is not there fails and writes nothing.
Status applyToFile(const QString &path, const QList<SettingsChange> &changes, bool missingIsError)
{
    for (const SettingsChange &change : changes) {
        if (!change.remove && !isValidKey(change.key))
            return Status::failure(QStringLiteral("\"%1\" cannot be used as a key of the settings.")
                                       .arg(change.key));
    }

    // Whatever stands in the file's place must be read before it is replaced;
    // a file that cannot be read is left alone rather than overwritten.
    const QFileInfo info(path);
    const bool exists = info.exists() || info.isSymLink();
    QString oldText;
    if (exists) {
        const Status read = ReadTextFile(path, oldText);
        if (!read) {
            return Status::failure(QStringLiteral("The settings file %1 cannot be read, so it "
                                                  "was not changed. %2")
                                       .arg(QDir::toNativeSeparators(path), read.message));
        }
    }

    QStringList lines = splitLines(oldText);
    for (const SettingsChange &change : changes) {
        if (!applyChange(lines, change) && missingIsError)
            return Status::failure(keyMissingMessage(change.key));
    }

    // Nothing changed: the file is neither rewritten nor created.
    const QString newText = joinLines(lines);
    if (newText == oldText)
        return Status::success();

    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        return Status::failure(QStringLiteral("The settings folder %1 cannot be created.")
                                   .arg(QDir::toNativeSeparators(folder)));
    }
    const Status written = WriteFileAtomically(path, newText.toUtf8());
    if (!written) {
        return Status::failure(QStringLiteral("The settings cannot be written to %1: %2")
                                   .arg(QDir::toNativeSeparators(path), written.message));
    }
    return Status::success();
}

} // namespace

QString SettingsStore::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Rheomark/Rheomark.conf");
}

QString SettingsStore::OlderFileName()
{
    return QStringLiteral("DaduDizo.conf");
}

Status SettingsStore::TakeOverOlderFile(const QString &path)
{
    const QFileInfo store(path);
    const QString older = store.absoluteDir().filePath(OlderFileName());
    if (store.exists() || store.fileName() == OlderFileName() || !QFileInfo(older).isFile())
        return Status::success();
    QFile file(older);
    if (!file.open(QIODevice::ReadOnly)) {
        return Status::failure(QStringLiteral("The settings of %1 cannot be read: %2")
                                   .arg(QDir::toNativeSeparators(older), file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    const Status written = WriteFileAtomically(path, bytes);
    if (!written) {
        return Status::failure(QStringLiteral("The settings cannot be written to %1: %2")
                                   .arg(QDir::toNativeSeparators(path), written.message));
    }
    return Status::success();
}

SettingsEntries SettingsStore::readAll() const
{
    SettingsEntries entries;
    QString text;
    if (!QFileInfo::exists(m_path) || !ReadTextFile(m_path, text))
        return entries;
    const QStringList lines = splitLines(text);
    QSet<QString> seen;
    for (const KeyLine &line : scanLines(lines).keys) {
        // A key that the file repeats counts once, where it first appears.
        if (seen.contains(line.key))
            continue;
        seen.insert(line.key);
        entries.append({line.key, unescapeValue(line.rawValue)});
    }
    return entries;
}

Status SettingsStore::save(const QString &key, const QString &value)
{
    return apply({SettingsChange::save(key, value)});
}

Status SettingsStore::remove(const QString &key)
{
    return applyToFile(m_path, {SettingsChange::erase(key)}, true);
}

Status SettingsStore::apply(const QList<SettingsChange> &changes)
{
    return applyToFile(m_path, changes, false);
}
