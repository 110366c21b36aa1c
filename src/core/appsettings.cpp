#include "core/appsettings.h"

#include "core/gagfile.h"
#include "core/numberformat.h"
#include "core/settingsstore.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString DefaultLabelsFont = QStringLiteral("Arial");
const QString DefaultNotesFont = QStringLiteral("Arial");
const QString DefaultReportsFont = QStringLiteral("Courier New");

// Older versions spelled "Gage" as "Gauge", and wrote the text-size factor
// under the program's former name; the first of these in a key, in any letter
// case, is read as its current spelling.
struct KeyRename
{
    QString old;
    QString current;
};

QString CurrentKeyName(const QString &key)
{
    static const KeyRename renames[] = {
        {QStringLiteral("Gauge"), QStringLiteral("Gage")},
        {QStringLiteral("ZazoRirud"), QStringLiteral("DaduDizo")},
    };
    qsizetype first = -1;
    const KeyRename *rename = nullptr;
    for (const KeyRename &r : renames) {
        const qsizetype at = key.indexOf(r.old, 0, Qt::CaseInsensitive);
        if (at >= 0 && (first < 0 || at < first)) {
            first = at;
            rename = &r;
        }
    }
    if (!rename)
        return key;
    QString current = key;
    return current.replace(first, rename->old.size(), rename->current);
}

// The number n when key is prefix followed by n written plainly, from..to.
std::optional<int> NumberedKey(const QString &key, QLatin1String prefix, int from, int to)
{
    if (!key.startsWith(prefix))
        return std::nullopt;
    const QString digits = key.mid(prefix.size());
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || n < from || n > to || QString::number(n) != digits)
        return std::nullopt;
    return n;
}

// A 16-bit setting: rounded, and brought to the nearest end of the range. Like
// every number of the file, it reads the same in every locale (ParseFileNumber).
std::optional<qint16> ReadInt16(const QString &value)
{
    const std::optional<float> number = ParseFileNumber(value);
    if (!number)
        return std::nullopt;
    const double rounded = std::round(double(*number));
    constexpr double low = std::numeric_limits<qint16>::min();
    constexpr double high = std::numeric_limits<qint16>::max();
    return qint16(rounded < low ? low : rounded > high ? high : rounded);
}

std::optional<float> ReadRatio(const QString &value)
{
    return ParseFileNumber(value);
}

std::optional<bool> ReadBoolean(const QString &value)
{
    const QString text = value.trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// A calibration ratio scales every printed distance; one of 0 or below would
// print nothing or a mirror image, so it counts as 1.
float UsableRatio(float ratio)
{
    return ratio > 0 && std::isfinite(ratio) ? ratio : 1.0f;
}

} // namespace

QString DefaultPrinterCalName(int slot)
{
    return QStringLiteral("Printer") + QString::number(slot + 1);
}

QStringList ApplicationSettings::defaultCalNames()
{
    QStringList names;
    for (int slot = 0; slot < PrinterCalCount; ++slot)
        names.append(DefaultPrinterCalName(slot));
    return names;
}

std::array<float, PrinterCalCount> ApplicationSettings::defaultCalRatios()
{
    std::array<float, PrinterCalCount> ratios;
    ratios.fill(1.0f);
    return ratios;
}

void LoadAppSettings(ApplicationSettings &settings, const SettingsStore &store)
{
    settings = ApplicationSettings();

    int recent = 0;   // next free recent entry
    int slot = 0;     // next calibration slot
    for (const SettingsEntry &entry : store.readAll()) {
        const QString key = CurrentKeyName(entry.first);
        const QString &value = entry.second;

        if (key == QLatin1String("SaveSettingsOnExit")) {
            if (const auto on = ReadBoolean(value))
                settings.SaveSettingsOnExit = *on;
        } else if (key == QLatin1String("Username")) {
            settings.UserName = value;
        } else if (NumberedKey(key, QLatin1String("RecentFile"), 1, RecentFileCount)) {
            // The list closes up over files that are gone.
            if (recent < RecentFileCount && FileExists(value))
                settings.RecentFiles[recent++] = value;
        } else if (key == QLatin1String("DaduDizoTextSizeFactor")) {
            if (const auto factor = ReadInt16(value))
                settings.TextSizeFactor = *factor;
        } else if (key == QLatin1String("GageLabelsFont")) {
            settings.GageLabelsFont = value;
        } else if (key == QLatin1String("GageNotesFont")) {
            settings.GageNotesFont = value;
        } else if (key == QLatin1String("ReportsFont")) {
            settings.ReportsFont = value;
        } else if (NumberedKey(key, QLatin1String("PrnCfgName"), 0, PrinterCalCount - 1)) {
            // The digits only select the key: a name fills the current slot,
            // and the ratio after it completes the slot.
            if (slot < PrinterCalCount)
                settings.PrinterCalNames[slot] = value.isEmpty() ? DefaultPrinterCalName(slot) : value;
        } else if (NumberedKey(key, QLatin1String("PrnCfgVal"), 0, PrinterCalCount - 1)) {
            if (slot < PrinterCalCount) {
                if (const auto ratio = ReadRatio(value))
                    settings.PrinterCalRatios[slot] = UsableRatio(*ratio);
                ++slot;
            }
        } else if (key == QLatin1String("PaperSize")) {
            settings.PaperSize = value;
        } else if (key == QLatin1String("PaperOrientation")) {
            settings.PaperOrientation = value;
        } else if (key == QLatin1String("PrinterCalibrationLinks")) {
            settings.PrinterCalLinks = value;
        } else if (key == QLatin1String("PrinterChoice")) {
            if (const auto choice = ReadInt16(value))
                settings.PrinterChoice = *choice >= 0 && *choice < PrinterCalCount ? *choice : 0;
        }
    }

    for (; slot < PrinterCalCount; ++slot) {
        settings.PrinterCalNames[slot] = DefaultPrinterCalName(slot);
        settings.PrinterCalRatios[slot] = 1;
    }

    float &chosen = settings.PrinterCalRatios[settings.PrinterChoice];
    chosen = UsableRatio(chosen);
    settings.PrinterScaleRatio = chosen;
}

Status SaveAppSettings(ApplicationSettings &settings, SettingsStore &store, bool saveAll)
{
    QList<SettingsChange> changes;
    changes.append(SettingsChange::save(QStringLiteral("SaveSettingsOnExit"),
                                        settings.SaveSettingsOnExit ? QStringLiteral("True")
                                                                    : QStringLiteral("False")));
    for (int i = 0; i < RecentFileCount; ++i) {
        const QString key = QStringLiteral("RecentFile") + QString::number(i + 1);
        const QString file = settings.RecentFiles.value(i);
        changes.append(file.isEmpty() ? SettingsChange::erase(key) : SettingsChange::save(key, file));
    }
    for (int i = 0; i < PrinterCalCount; ++i) {
        changes.append(SettingsChange::save(QStringLiteral("PrnCfgName") + QString::number(i),
                                            settings.PrinterCalNames.value(i)));
        changes.append(SettingsChange::save(QStringLiteral("PrnCfgVal") + QString::number(i),
                                            FileNumberText(settings.PrinterCalRatios[i])));
    }
    changes.append(SettingsChange::save(QStringLiteral("PrinterChoice"),
                                        QString::number(settings.PrinterChoice)));
    changes.append(settings.PrinterCalLinks.isEmpty()
                       ? SettingsChange::erase(QStringLiteral("PrinterCalibrationLinks"))
                       : SettingsChange::save(QStringLiteral("PrinterCalibrationLinks"), settings.PrinterCalLinks));

    if (settings.GageLabelsFont.isEmpty())
        settings.GageLabelsFont = DefaultLabelsFont;
    if (settings.GageNotesFont.isEmpty())
        settings.GageNotesFont = DefaultNotesFont;
    if (settings.ReportsFont.isEmpty())
        settings.ReportsFont = DefaultReportsFont;

    if (saveAll) {
        changes.append(SettingsChange::save(QStringLiteral("Username"), settings.UserName));
        changes.append(SettingsChange::save(QStringLiteral("DaduDizoTextSizeFactor"),
                                            QString::number(settings.TextSizeFactor)));
        changes.append(SettingsChange::save(QStringLiteral("GageLabelsFont"), settings.GageLabelsFont));
        changes.append(SettingsChange::save(QStringLiteral("GageNotesFont"), settings.GageNotesFont));
        changes.append(SettingsChange::save(QStringLiteral("ReportsFont"), settings.ReportsFont));
    }
    return store.apply(changes);
}

bool UpdateRecentFiles(const QString &newFile, QStringList &files)
{
    files.resize(RecentFileCount);
    if (newFile.isEmpty() || newFile.compare(files.first(), Qt::CaseInsensitive) == 0)
        return false;
    qsizetype n = RecentFileCount - 1;
    for (qsizetype i = 0; i < RecentFileCount; ++i) {
        if (newFile.compare(files.at(i), Qt::CaseInsensitive) == 0) {
            n = i;
            break;
        }
    }
    for (qsizetype k = n; k >= 1; --k)
        files[k] = files[k - 1];
    files[0] = newFile;
    return true;
}

QString RecentFileCaption(int entry, const QString &path)
{
    QString shown = path;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    const QString accessKey = entry == 10 ? QStringLiteral("1&0") : QLatin1Char('&') + QString::number(entry);
    return accessKey + QLatin1Char(' ') + shown;
}

namespace {

// The printer and slot of one "QUEUE#SLOT" link; nothing for a damaged one.
std::optional<std::pair<QString, int>> printerCalLink(const QString &link)
{
    const qsizetype hash = link.lastIndexOf(QLatin1Char('#'));
    if (hash <= 0)
        return std::nullopt;
    bool ok = false;
    const int slot = link.mid(hash + 1).toInt(&ok);
    if (!ok || slot < 0 || slot >= PrinterCalCount)
        return std::nullopt;
    return std::pair{QString::fromUtf8(QByteArray::fromPercentEncoding(link.left(hash).toUtf8())), slot};
}

} // namespace

std::optional<int> LinkedPrinterCal(const QString &links, const QString &printer)
{
    const QStringList parts = links.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (const auto link = printerCalLink(part); link && link->first == printer)
            return link->second;
    }
    return std::nullopt;
}

QString LinkPrinterCal(const QString &links, const QString &printer, int slot)
{
    QStringList kept;
    const QStringList parts = links.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const auto link = printerCalLink(part);
        if (link && link->first != printer)
            kept.append(part);
    }
    // Spaces and "#" in a name ("PDF file") are stored percent-encoded.
    if (!printer.isEmpty() && slot >= 0 && slot < PrinterCalCount)
        kept.append(QStringLiteral("%1#%2").arg(QString::fromLatin1(printer.toUtf8().toPercentEncoding())).arg(slot));
    return kept.join(QLatin1Char(' '));
}
