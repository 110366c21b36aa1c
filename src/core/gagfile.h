#pragma once

#include "core/gagedesign.h"
#include "core/layoutdamage.h"
#include "core/status.h"

#include <QString>
#include <QStringView>

QString HeadUnitsNotRecognizedMessage();
// What the reader says of a file without a single line of a gage setting.
QString NotALayoutFileMessage();

// Writes the gage to its Filename through a temporary file and a rename, then
// marks it titled and saved. On failure the old file and the flags are as before.
Status SaveGAGFile(GageDesign &gage);

// The whole text of a layout file as SaveGAGFile writes it.
QByteArray LayoutFileBytes(const GageDesign &gage);

// Fills a freshly created gage from the file at filespec. On success the gage's
// Filename is filespec, and damage, where asked for, says what the file lacks
// of its rating table: a file cut short still opens with the rows it holds.
Status OpenGAGFile(GageDesign &gage, const QString &filespec, LayoutDamage *damage = nullptr);

// One line of a layout file: the text before the first TAB, and the text between
// the first and a second TAB. A line without a TAB has an empty value.
struct LayoutLine
{
    QStringView key;
    QStringView value;
    bool hasTab = false;
};

// Reads the line starting at pos and moves pos past its line end (CR LF, LF or CR).
LayoutLine ReadLayoutLine(QStringView text, qsizetype &pos);

// True when path names an existing ordinary, visible file; a path with wildcard
// characters counts when any such file matches it.
bool FileExists(const QString &path);
