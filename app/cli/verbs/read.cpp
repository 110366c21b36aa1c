#include "cli/verbs/run.h"

#include "cli/clicontext.h"
#include "cli/outputs.h"
#include "cli/verbline.h"

#include "core/gagedesign.h"
#include "core/units.h"
#include "reading/photoreading.h"
#include "reading/readingcsv.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace {

struct ReadRequest
{
    QStringList photos;
    QString gagePath;
    bool json = false;
    QString csvPath;      // empty: no CSV
    QString overlayDir;   // empty: no overlays
};

// What the command line asks, or the exit status of a usage error.
std::optional<int> readRequest(CliContext &cli, const VerbLine &line, ReadRequest &request)
{
    request.photos = line.positional();
    if (request.photos.isEmpty())
        return cli.usageError(QStringLiteral("read needs at least one photo"), "read");
    request.gagePath = line.value(QStringLiteral("gage"));
    if (request.gagePath.isEmpty())
        return cli.usageError(QStringLiteral("read needs the gage the photos show: --gage G.gag"), "read");
    request.json = line.isSet(QStringLiteral("json"));
    if (line.isSet(QStringLiteral("csv"))) {
        request.csvPath = line.value(QStringLiteral("csv"));
        if (request.csvPath.isEmpty())
            return cli.usageError(QStringLiteral("--csv needs a file name"), "read");
    }
    if (line.isSet(QStringLiteral("overlay"))) {
        request.overlayDir = line.value(QStringLiteral("overlay"));
        if (request.overlayDir.isEmpty())
            return cli.usageError(QStringLiteral("--overlay needs a folder"), "read");
    }
    return std::nullopt;
}

// A number as people read it: the locale's decimal separator.
QString shownNumber(double value, int decimals)
{
    return ReadingNumberText(value, decimals).replace(QLatin1Char('.'), DecimalSeparator);
}

// One line per photo: name, time, head, discharge and how far off it may
// be; or why it was refused.
QString readingLine(const GageDesign &gage, const PhotoReading &reading)
{
    QStringList parts{QFileInfo(reading.photo).fileName()};
    if (reading.taken.isValid())
        parts << ReadingTimeText(reading.taken);
    if (!reading.read) {
        parts << QStringLiteral("refused: %1").arg(reading.refusal);
    } else {
        parts << QStringLiteral("%1 %2").arg(shownNumber(reading.head, ReadingHeadDecimals(gage)), gage.Hunits);
        if (std::isfinite(reading.discharge))
            parts << QStringLiteral("%1 %2").arg(shownNumber(reading.discharge, ReadingDischargeDecimals(reading.discharge)),
                                                 gage.Qunits);
        parts << QStringLiteral("±%1 mm").arg(shownNumber(reading.uncertaintyMm, 1));
        const QString notes = ReadingNotesText(reading);
        if (!notes.isEmpty())
            parts << notes;
    }
    return parts.join(QStringLiteral("  ")) + QLatin1Char('\n');
}

// A number of the JSON, as the CSV rounds it; null where there is none.
QJsonValue jsonNumber(bool given, double value, int decimals)
{
    if (!given || !std::isfinite(value))
        return QJsonValue::Null;
    return ReadingNumberText(value, decimals).toDouble();
}

QJsonObject readingJson(const GageDesign &gage, const PhotoReading &reading)
{
    return QJsonObject{
        {"photo", reading.photo},
        {"taken", reading.taken.isValid() ? QJsonValue(ReadingTimeText(reading.taken)) : QJsonValue::Null},
        {"timeFrom", reading.taken.isValid() ? QJsonValue(reading.takenFromExif ? "photo" : "file") : QJsonValue::Null},
        {"status", ReadingStateText(reading)},
        {"head", jsonNumber(reading.read, reading.head, ReadingHeadDecimals(gage))},
        {"discharge", jsonNumber(reading.read, reading.discharge, ReadingDischargeDecimals(reading.discharge))},
        {"uncertaintyMm", jsonNumber(reading.read, reading.uncertaintyMm, 1)},
        {"Hunits", gage.Hunits},
        {"Qunits", gage.Qunits},
        {"refusal", reading.read ? QJsonValue::Null : QJsonValue(reading.refusal)},
        {"notes", QJsonArray::fromStringList(reading.notes)},
    };
}

// NAME-overlay.jpg for a photo NAME.jpg; photos of the same name from
// different folders get NAME-2-overlay.jpg and on, so none overwrites another.
QString overlayName(const QString &photo, QSet<QString> &taken)
{
    const QString base = QFileInfo(photo).completeBaseName();
    QString name = base;
    for (int n = 2; taken.contains(name); ++n)
        name = QStringLiteral("%1-%2").arg(base).arg(n);
    taken.insert(name);
    return name + QStringLiteral("-overlay.jpg");
}

// The overlay of a photo that was opened, into the folder; false when it
// could not be written (said on standard error).
bool writeOverlay(CliContext &cli, const GageDesign &gage, const PhotoReading &reading, const QString &folder,
                  QSet<QString> &taken)
{
    if (reading.photoSize.isEmpty())
        return true;  // nothing to draw on: its refusal says why
    const QString out = QDir(folder).filePath(overlayName(reading.photo, taken));
    if (Status written = WriteOverlay(reading, gage, out); !written) {
        cli.outputError(out, written);
        return false;
    }
    return true;
}

// The gage, refused when it carries no markers to read it by.
std::optional<int> openMarkedGage(CliContext &cli, const QString &path, GageDesign &gage)
{
    if (const std::optional<int> exit = cli.openWholeGage(path, gage, QStringLiteral("No photo is read.")))
        return exit;
    if (!gage.MachineReadable)
        return cli.usageError(QStringLiteral("%1 is not machine-readable: turn on Machine-readable, print it "
                                             "and photograph that print.").arg(path), "read");
    const GageMarkerLayout layout = LayOutGageMarkers(gage, GageSlopeOf(gage));
    if (!layout.status)
        return cli.inputError(path, layout.status);
    return std::nullopt;
}

} // namespace

int RunRead(CliContext &cli, const VerbLine &line)
{
    ReadRequest request;
    if (const std::optional<int> exit = readRequest(cli, line, request))
        return *exit;
    GageDesign gage;
    if (const std::optional<int> exit = openMarkedGage(cli, request.gagePath, gage))
        return *exit;

    // The outputs' folders are checked before any photo is read.
    OutputFolders folders;
    if (!request.csvPath.isEmpty()) {
        if (Status status = folders.prepareFile(request.csvPath); !status)
            return cli.outputError(request.csvPath, status);
    }
    if (!request.overlayDir.isEmpty()) {
        if (Status status = folders.prepareFolder(request.overlayDir); !status)
            return cli.outputError(request.overlayDir, status);
    }

    int exit = Success;
    QList<PhotoReading> readings;
    QJsonArray json;
    QSet<QString> overlayNames;
    for (const QString &photo : request.photos) {
        const PhotoReading reading = ReadGagePhoto(photo, gage);
        readings << reading;
        if (!reading.read)
            exit = BadInput;
        if (request.json)
            json << readingJson(gage, reading);
        else
            cli.print(readingLine(gage, reading));
        if (!request.overlayDir.isEmpty() && !writeOverlay(cli, gage, reading, request.overlayDir, overlayNames))
            exit = BadInput;
    }
    if (request.json) {
        const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Indented);
        std::fwrite(text.constData(), 1, std::size_t(text.size()), cli.out());
    }
    if (!request.csvPath.isEmpty()) {
        if (Status status = WriteReadingsCsv(gage, readings, request.csvPath); !status)
            return cli.outputError(request.csvPath, status);
    }
    return exit;
}
