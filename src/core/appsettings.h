#pragma once

#include "core/status.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

class SettingsStore;

constexpr int RecentFileCount = 10;
constexpr int PrinterCalCount = 20;

// "Printer" followed by slot + 1: the name of an unnamed calibration slot.
QString DefaultPrinterCalName(int slot);

// The user's preferences, shared by the whole program. The defaults are those
// in force when the store holds nothing.
struct ApplicationSettings
{
    bool SaveSettingsOnExit = true;           // check mark of "Save Settings On Exit"
    QStringList RecentFiles = QStringList(RecentFileCount);  // index 0 the most recent
    QStringList PrinterCalNames = defaultCalNames();
    std::array<float, PrinterCalCount> PrinterCalRatios = defaultCalRatios();
    qint16 PrinterChoice = 0;                 // 0 to 19
    QString UserName = QStringLiteral("unknown");
    qint16 TextSizeFactor = 86;               // label size of the preview
    QString GageLabelsFont = QStringLiteral("Arial");
    QString GageNotesFont = QStringLiteral("Arial");
    QString ReportsFont = QStringLiteral("Courier New");
    float PrinterScaleRatio = 1;              // PrinterCalRatios[PrinterChoice]
    QString PaperSize;                        // chosen in Printer Setup; empty: the locale's
    QString PaperOrientation;                 // "Portrait" or "Landscape"
    // The calibration last used with each printer: "NAME#SLOT" pairs split by
    // spaces, the name percent-encoded: "Office-A4#3 PDF%20file#0".
    QString PrinterCalLinks;

    static QStringList defaultCalNames();
    static std::array<float, PrinterCalCount> defaultCalRatios();
};

inline ApplicationSettings AppSettings;

// Resets settings to the defaults and fills them from the store. Keys written
// by older versions are read under their current names. Values that do not
// convert leave their setting at its default.
void LoadAppSettings(ApplicationSettings &settings, const SettingsStore &store);

// Writes the check mark, the recent files (removing the keys of empty entries),
// the printer calibrations and the printer choice, and with saveAll also the
// user name, the text-size factor and the fonts; empty font names are first
// reset to their defaults. The store is written once.
Status SaveAppSettings(ApplicationSettings &settings, SettingsStore &store, bool saveAll);

// The calibration slot linked to a printer, or nothing.
std::optional<int> LinkedPrinterCal(const QString &links, const QString &printer);
// The links with printer linked to slot (any link it had before replaced).
QString LinkPrinterCal(const QString &links, const QString &printer, int slot);

// Puts newFile at the head of the recent list: an entry equal to it in any
// letter case leaves its place, otherwise the tenth entry drops out. Returns
// true when the list changed and its menu must be rebuilt; nothing changes for
// an empty path or one equal to the first entry.
bool UpdateRecentFiles(const QString &newFile, QStringList &files);

// The File menu caption of recent entry 1 to 10: "&1 path" to "&9 path" and
// "1&0 path". The path is shown whole; an "&" in it is doubled so that it shows
// as itself.
QString RecentFileCaption(int entry, const QString &path);
