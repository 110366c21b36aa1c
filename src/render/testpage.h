#pragma once

#include "core/status.h"

#include <QString>

class PrintTarget;

// The printer calibration test page: a solid bar of a known nominal length
// near the right side of the page, and a note saying how long it should be.

// The bar's length in whole centimetres for a printable height in
// millimetres: 25 cm when the working height (12 mm off top and bottom)
// reaches it, else the working height cut down to whole centimetres; 0 when
// not even one centimetre fits.
int TestLineCentimetres(double printableHeightMm);

struct TestPageOutcome
{
    Status status;        // why the page was not printed
    int centimetres = 0;  // the nominal length printed
};

// Prints the page as one document on target, the note in notesFont.
TestPageOutcome PrintCalibrationTestPage(PrintTarget &target, const QString &notesFont);
