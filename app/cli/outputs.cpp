#include "cli/outputs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Makes folder and the folders above it that are missing, noting each made,
// the deepest first.
Status makeFolders(const QString &folder, QStringList &made)
{
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    QString existing = target;
    while (!QFileInfo::exists(existing)) {
        missing.prepend(existing);
        const QString up = QFileInfo(existing).path();
        if (up == existing)
            break;
        existing = up;
    }
    if (!QFileInfo(existing).isDir())
        return Status::failure(QStringLiteral("%1 is a file, not a folder").arg(native(existing)));
    for (const QString &dir : std::as_const(missing)) {
        if (!QDir().mkdir(dir))
            return Status::failure(QStringLiteral("the folder %1 cannot be made in %2")
                                       .arg(native(dir), native(QFileInfo(dir).path())));
        made.prepend(dir);
    }
    return Status::success();
}

// Whether a file can be made in folder: tried, with a file that goes at once.
// Permissions alone do not tell (a read-only mount, /proc, root's rights).
Status takesFiles(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".rheomark-cli-XXXXXX")));
    if (probe.open())
        return Status::success();
    return Status::failure(QStringLiteral("no file can be made in the folder %1 (the system says: %2)")
                               .arg(native(QDir::cleanPath(QDir(folder).absolutePath())), probe.errorString()));
}

} // namespace

OutputFolders::~OutputFolders()
{
    // rmdir leaves a folder that holds anything: only those made for nothing go.
    for (const QString &dir : std::as_const(m_made))
        QDir().rmdir(dir);
}

Status OutputFolders::prepareFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return Status::failure(QStringLiteral("it is a folder, not a file"));
    if (Status made = makeFolders(info.absolutePath(), m_made); !made)
        return made;
    return takesFiles(info.absolutePath());
}

Status OutputFolders::prepareFolder(const QString &folder)
{
    if (Status made = makeFolders(folder, m_made); !made)
        return made;
    return takesFiles(folder);
}

std::optional<QString> NotAFileToRead(const QString &path, const QString &what)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("this is a folder, not a %1.").arg(what);
    if (!info.exists())
        return QStringLiteral("no such file.");
    return std::nullopt;
}

std::optional<QString> NotText(const QByteArray &bytes, bool whole)
{
    // UTF-16 text, with its byte order mark, is text for all its zero bytes.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return std::nullopt;
    // A byte order mark alone is no text either.
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    bool blank = true;
    for (const char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab, line ends, form feed and the old end-of-file mark are text.
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != 0x1A)
            return QStringLiteral("this is not a text file");
        blank = blank && (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r');
    }
    if (blank && whole)
        return body.isEmpty() ? QStringLiteral("the file is empty") : QStringLiteral("the file holds only blanks");
    return std::nullopt;
}
