#pragma once

#include "core/flumedimensions.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

// One row of a gage's rating: head above the sill in metres, discharge in the
// gage's own discharge unit.
struct RatingRow
{
    float h = 0;
    float Q = 0;

    friend bool operator==(const RatingRow &, const RatingRow &) = default;
};

using RatingTable = QList<RatingRow>;

// Where a gage's rating rows come from, so that they are shown for what they
// are and can be made again over another range.
struct RatingSource
{
    enum class Kind {
        Unknown,         // a file from a version that did not record it
        Equation,        // Q = K1 (h + K2)^U over Qmin..Qmax by Qinc
        Structure,       // a catalogue entry over Qmin..Qmax by Qinc
        Table,           // the rows of the data file, at their measured heads
        ResampledTable,  // the data file read at Qmin..Qmax by Qinc
        Flume,           // a flume's dimensions over Qmin..Qmax by Qinc
    };
    Kind kind = Kind::Unknown;
    QString structureId;    // Structure: the catalogue entry's id
    float crestLength = 0;  // Structure: in the gage's head unit; 0 where it has none
    FlumeDimensions flume;  // Flume: what it is built of

    friend bool operator==(const RatingSource &, const RatingSource &) = default;
};

// The most decimals a rating-table file wrote in each column, so that its
// values are shown as they were measured (0.442 stays 0.442, 10.120 keeps its
// last zero); -1 for a column not read from a file here.
struct WrittenDecimals
{
    int head = -1;
    int discharge = -1;

    friend bool operator==(const WrittenDecimals &, const WrittenDecimals &) = default;
};

// The same rows to the last bit (0 and -0 differ, a NaN equals itself).
bool SameRatingTable(const RatingTable &a, const RatingTable &b);

// Every table the program builds or reads is bounded by a signed 16-bit row count.
constexpr int MaxRatingRows = 32767;

// The data of one gage design. The defaults are those of a freshly created
// gage window, before New or a layout reader fills it; NewGageDesign() gives
// the defaults of a new gage.
struct GageDesign
{
    float LF = 0;               // units of Hunits per metre
    float MajorTickWidth = 0;   // set by the tick layout before drawing
    float RightEdge = 0;        // drawable area of the surface being drawn
    float LeftEdge = 0;
    float BottomEdge = 0;
    float TopEdge = 0;
    QString Filename;
    QString Description;
    QString hQDataFile;         // rating-table text file last loaded
    float K1 = 0;               // Q = K1 (h + K2)^U, h in Hunits, Q in Qunits
    float K2 = 0;
    float U = 0;
    float Qmin = 0;
    float Qmax = 0;
    float Qinc = 0;
    QString Hunits;
    QString Qunits;
    float Z = 0;                // slope, Z horizontal to 1 vertical
    float TextSize = 0;         // label text-size factor
    qint16 Decimals = 0;        // decimal places of the tick labels
    qint16 SlopeChoice = 0;     // 0 vertical, 1 on a slope
    qint16 FirstLabelOffset = 0;
    qint16 LabeledTickInterval = 1;
    bool MachineReadable = false;  // prints markers and a QR code a camera reads it by
    bool UntitledGage = false;
    bool UnSavedGage = true;

    RatingTable rating;
    RatingSource ratingSource;
    WrittenDecimals written;  // of the table file the rows were read from
};

// The design that New gives gage number n ("Gage" + n), and sets the program's
// unit pair to feet and cfs as New does.
GageDesign NewGageDesign(int n);

// The name shown in the caption: the part of the path after its last "\", "/"
// or ":", without a final ".gag" in any letter case.
QString GageName(const QString &filename);

// The design fields a user sets on the plot tab or the command line, and what
// a value out of their bounds is told. The window and rheomark-cli share them.

// The label intervals behind the entries of the tick interval list.
constexpr std::array<qint16, 5> TickIntervalValues{1, 2, 4, 5, 10};
bool IsTickInterval(int interval);
QString TickIntervalMessage();

// Z horizontal to 1 vertical: 0 or more.
bool IsSlopeZ(float z);
QString SlopeZMessage();

// The label text-size factor: 0.25 to 4.
constexpr float MinTextSize = 0.25f;
constexpr float MaxTextSize = 4.0f;
bool IsTextSize(float factor);
QString TextSizeMessage();

// Decimal places of the labels: a whole number from 0 up to what a 16-bit
// field holds.
bool IsDecimals(double decimals);
QString DecimalsMessage();

// The first labelled tick is tick FirstLabelOffset + 1, an offset from 0 to
// one less than the labeled tick interval.
bool IsFirstLabelOffset(double offset, int interval);
QString FirstLabelOffsetMessage(int interval);
