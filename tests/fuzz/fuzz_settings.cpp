// The settings store and the program's settings on any file. Loading never
// fails; saving the settings back keeps the file readable, leaves the keys it
// does not write as they were, and reads back to the same settings.

#include "fuzzsupport.h"

#include "core/appsettings.h"
#include "core/settingsstore.h"

#include <QHash>

#include <cstddef>
#include <cstdint>

namespace {

// The keys SaveAppSettings writes or removes.
bool WrittenKey(const QString &key)
{
    // Built once, on the first call, by a lambda run in place, so the key list is not rebuilt for
    // every input.
    static const QStringList keys = [] {
        QStringList list{QStringLiteral("SaveSettingsOnExit"), QStringLiteral("PrinterChoice"),
                         QStringLiteral("Username"), QStringLiteral("DaduDizoTextSizeFactor"),
                         QStringLiteral("GageLabelsFont"), QStringLiteral("GageNotesFont"),
                         QStringLiteral("ReportsFont")};
        // Recent-file keys are numbered from 1 and printer calibration keys from 0, so the two
        // loops have different bounds.
        for (int i = 1; i <= RecentFileCount; ++i)
            list.append(QStringLiteral("RecentFile") + QString::number(i));
        for (int i = 0; i < PrinterCalCount; ++i) {
            list.append(QStringLiteral("PrnCfgName") + QString::number(i));
            list.append(QStringLiteral("PrnCfgVal") + QString::number(i));
        }
        return list;
    }();
    return keys.contains(key);
}

// What loading must give from any file: lists of the fixed lengths, a printer choice that indexes
// them, and a finite positive scale ratio equal to the chosen calibration's ratio.
void CheckSettings(const ApplicationSettings &settings)
{
    FUZZ_CHECK(settings.RecentFiles.size() == RecentFileCount);
    FUZZ_CHECK(settings.PrinterCalNames.size() == PrinterCalCount);
    FUZZ_CHECK(settings.PrinterChoice >= 0 && settings.PrinterChoice < PrinterCalCount);
    FUZZ_CHECK(settings.PrinterScaleRatio > 0 && std::isfinite(settings.PrinterScaleRatio));
    FUZZ_CHECK(settings.PrinterScaleRatio == settings.PrinterCalRatios[settings.PrinterChoice]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    UseFuzzLocale(size > 0 && (data[0] & 1));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    SettingsStore store(WriteFuzzFile("DaduDizo.conf", bytes));

    // Every entry as the store parsed it before anything is saved; used below to check that saving
    // leaves alone the keys it does not own.
    const SettingsEntries before = store.readAll();
    ApplicationSettings settings;
    LoadAppSettings(settings, store);
    CheckSettings(settings);

    const Status saved = SaveAppSettings(settings, store, true);
    FUZZ_CHECK(saved.ok);

    // Indexed by key so each earlier key can be looked up; if a key appears twice, QHash::insert
    // keeps the last value.
    QHash<QString, QString> after;
    for (const SettingsEntry &entry : store.readAll())
        after.insert(entry.first, entry.second);
    // Only keys outside WrittenKey are compared, since SaveAppSettings may rewrite or remove the
    // others.
    for (const SettingsEntry &entry : before) {
        if (!WrittenKey(entry.first)) {
            FUZZ_CHECK(after.contains(entry.first));
            FUZZ_CHECK(after.value(entry.first) == entry.second);
        }
    }

    // A second load from the saved store must give back each scalar setting and font exactly; the
    // recent-file and printer lists are only checked for shape by CheckSettings.
    ApplicationSettings reread;
    LoadAppSettings(reread, store);
    CheckSettings(reread);
    FUZZ_CHECK(reread.SaveSettingsOnExit == settings.SaveSettingsOnExit);
    FUZZ_CHECK(reread.UserName == settings.UserName);
    FUZZ_CHECK(reread.TextSizeFactor == settings.TextSizeFactor);
    FUZZ_CHECK(reread.GageLabelsFont == settings.GageLabelsFont);
    FUZZ_CHECK(reread.GageNotesFont == settings.GageNotesFont);
    FUZZ_CHECK(reread.ReportsFont == settings.ReportsFont);
    return 0;
}
