#pragma once

#include "core/status.h"

#include <QString>

class PrintTarget;

// The printer calibration test page: a solid bar of a known nominal length
// near the right side of the page, and a note saying how long it should be.

// The unit of the ruler the user measures the line with: the line is a whole
// number of them.
enum class TestLineUnit { Centimetres, Inches };

// Millimetres in one unit.
double TestLineUnitMm(TestLineUnit unit);
// "centimeters" or "inches".
QString TestLineUnitName(TestLineUnit unit);

// The bar's length in whole units for a printable height in millimetres:
// 25 cm (10 in) when the working height (12 mm off top and bottom) reaches
// it, else the working height cut down to whole units; 0 when not even one
// unit fits.
int TestLineLength(double printableHeightMm, TestLineUnit unit);
inline int TestLineCentimetres(double printableHeightMm)
{
    return TestLineLength(printableHeightMm, TestLineUnit::Centimetres);
}

struct TestPageOutcome
{
    Status status;  // why the page was not printed
    int length = 0; // the nominal length printed, in unit
    TestLineUnit unit = TestLineUnit::Centimetres;
};

// Prints the page as one document on target, the note in notesFont.
TestPageOutcome PrintCalibrationTestPage(PrintTarget &target, const QString &notesFont,
                                         TestLineUnit unit = TestLineUnit::Centimetres);
