#pragma once

#include "core/gageplan.h"

#include <QList>
#include <QString>

// The module matrix of a QR code, for painting it as vector squares.
struct QrMatrix
{
    int size = 0;          // modules across and down; 0 when the text cannot be encoded
    QList<bool> dark;      // row by row from the top-left, size × size

    bool isDark(int row, int column) const { return dark.at(row * size + column); }
};

// The code for a text at error correction level M: version 1 where it holds
// the text, else the smallest version that does. Upper-case letters, digits and
// " $%*+-./:" are encoded alphanumerically, as a gage's identity is.
QrMatrix EncodeQrMatrix(const QString &text);

// The dark modules of a plan's code filling its rect (y up, the code's top row
// at rect.top), a row's neighbouring dark modules merged into one box so that
// no seam shows between them. Empty when the text cannot be encoded.
QList<PlanRect> QrDarkRuns(const PlanCode &code);
