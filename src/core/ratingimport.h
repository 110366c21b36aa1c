#pragma once

#include "core/gagedesign.h"
#include "core/status.h"

#include <QString>

QString UnitsUnclearMessageA();
QString UnitsUnclearMessageB();

// Reads the rating-table text file named by the gage's hQDataFile into its
// rating table: a units line, then head and discharge pairs. On failure the
// gage's units and table stay as they were and the status says why; a file
// of fewer than two rows is refused so, naming the file. The gage keeps the
// decimals the file wrote and takes the label decimals its values need
// (MeasuredLabelDecimals).
Status LoadRatingTextFile(GageDesign &gage);
