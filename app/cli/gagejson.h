#pragma once

#include "core/gagedesign.h"

#include <QByteArray>
#include <QJsonValue>

// A float as JSON: the double that its shortest decimal text reads as, so the
// number is written in that text (0.1f as 0.1, not 0.10000000149011612) and
// reads back as the same float. Infinity and NaN, which JSON cannot hold, are null.
QJsonValue FloatJson(float value);

// One gage as a JSON object: every field a layout file holds, under its own
// name, plus LF and rows, the [h, Q] pairs with h in metres as stored.
QByteArray GageJson(const GageDesign &gage);
