#pragma once

#include "core/gagedesign.h"
#include "core/status.h"
#include "reading/photoreading.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The readings of a batch of photos as comma-separated values: a heading line,
// then one line per photo with its file name, when it was taken (ISO 8601 with
// the offset from UTC) and where that time came from ("photo" when the camera
// recorded it, "file" for the file's modification time), the head and the
// discharge in the gage's own units, how far the line may be off in mm,
// whether it was read, refused or placed by hand, and the reason or notes.
// Numbers use "." in every locale; lines end in CR LF, UTF-8, as the
// program's other tables.

// What a reading's state is called: "read", "refused" or "placed by hand".
QString ReadingStateText(const PhotoReading &reading);

// The refusal and the notes of a reading, joined into one sentence list; a
// head outside the gage's rating says so.
QString ReadingNotesText(const PhotoReading &reading);

// A time as ISO 8601 with its offset from UTC ("2026-06-01T09:30:00+02:00");
// empty for a time not known.
QString ReadingTimeText(const QDateTime &taken);

// The decimals a head read off a photo is written with: a tenth of a
// millimetre in the gage's head unit (4 for feet or metres, 1 for mm).
int ReadingHeadDecimals(const GageDesign &gage);
// The decimals of a discharge: five significant digits, none beyond the point
// for large ones.
int ReadingDischargeDecimals(double discharge);

// A head, discharge or uncertainty as the CSV and JSON write them, "." as
// the decimal point; empty for a value that is not finite.
QString ReadingNumberText(double value, int decimals);

// The whole file for these readings of the gage.
QByteArray ReadingsCsv(const GageDesign &gage, const QList<PhotoReading> &readings);

// ReadingsCsv written to path through a temporary file and a rename, so a
// failed save leaves any old file whole.
Status WriteReadingsCsv(const GageDesign &gage, const QList<PhotoReading> &readings, const QString &path);
