#pragma once

#include <QtGlobal>

// The square markers a machine-readable gage carries belong to the common
// 1000-identity dictionary of 4 × 4-cell markers that camera libraries
// detect, so any of them can find the printed gage in a photo.

// Identities 0 to 999.
constexpr int MarkerDictionarySize = 1000;
// Data cells across and down, inside the one-cell black border.
constexpr int MarkerDataCells = 4;

// The data cells of a marker, row by row from its top-left, the first cell in
// bit 15; a 1 is a white cell. 0 for an identity outside the dictionary.
quint16 MarkerBits(int id);

// Whether the data cell at (row, column), from the top-left, is white.
bool MarkerCellWhite(int id, int row, int column);
