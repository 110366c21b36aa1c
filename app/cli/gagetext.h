#pragma once

#include "core/gagedesign.h"

#include <QString>

// A gage as `show` prints it: its design, one field a line, then its rating
// table in its own units.
QString GageText(const GageDesign &gage);
