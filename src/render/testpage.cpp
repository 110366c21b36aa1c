/*
 * Draws the calibration test page on a PrintTarget as a single document. TestLineLength picks the
 * bar's length from the printable height. PrintCalibrationTestPage then opens the document, draws
 * a 2 mm bar of that many units beside a two-line note giving the nominal length, and closes it. A
 * failure at any step comes back in the outcome's status with the length left at 0.
 */
#include "render/testpage.h"

#include "render/drawingsurface.h"
#include "render/printtarget.h"

#include <QtMath>

#include <cmath>

namespace {
constexpr double EdgeMargin = 12;     // mm kept free above and below
constexpr int FullLineCentimetres = 25;
constexpr int FullLineInches = 10;
constexpr double NotesPointSize = 12;
}

double TestLineUnitMm(TestLineUnit unit)
{
    return unit == TestLineUnit::Inches ? 25.4 : 10.0;
}

QString TestLineUnitName(TestLineUnit unit)
{
    return unit == TestLineUnit::Inches ? QStringLiteral("inches") : QStringLiteral("centimeters");
}

int TestLineLength(double printableHeightMm, TestLineUnit unit)
{
    // Example: a printable height of 270 mm leaves 246 mm, which is 24.6 cm and so 24 cm, or 9.68
    // in and so 9 in. A height of 290 mm leaves 266 mm, 26 whole cm, capped at 25.
    const double working = printableHeightMm - 2 * EdgeMargin;
    if (!(working > 0))
        return 0;
    // A tiny allowance so that a height of exactly n units is not cut to
    // n - 1 by rounding.
    const double units = std::floor(working / TestLineUnitMm(unit) + 1e-9);
    const int full = unit == TestLineUnit::Inches ? FullLineInches : FullLineCentimetres;
    return int(qMin(units, double(full)));
}

TestPageOutcome PrintCalibrationTestPage(PrintTarget &target, const QString &notesFont, TestLineUnit unit)
{
    TestPageOutcome outcome;
    // The size is checked before beginDocument, so a page too small for one unit opens no
    // document.
    const int length = TestLineLength(target.printableSizeMm().height(), unit);
    if (length < 1) {
        outcome.status = Status::failure(
            QStringLiteral("The printable area of the page is too small for a test line."));
        return outcome;
    }
    if (Status begun = target.beginDocument(QStringLiteral("Printer Calibration")); !begun) {
        outcome.status = begun;
        return outcome;
    }

    DrawingSurface surface(target.painter(), target.printableAreaDevice(), target.dotsPerMm(),
                           target.dotsPerMm());
    surface.setMillimetresUp();
    const double top = surface.scaleTop();
    const double left = surface.scaleLeft() + 3;
    const double right = surface.scaleLeft() + surface.scaleWidth() - 8;
    const double topEdge = top - EdgeMargin;
    const double bottomEdge = top + surface.scaleHeight() + EdgeMargin;

    // The bar: 2 mm wide, its foot 12 mm above the bottom, going upwards.
    surface.fillBoxRelative(right - 12, bottomEdge, 2, length * TestLineUnitMm(unit));

    const double middle = (left + right) / 2;
    surface.setFont(notesFont, NotesPointSize);
    surface.currentX = middle;
    surface.currentY = (bottomEdge + topEdge) / 2;
    surface.printLine(QStringLiteral("The test line shown to the right"));
    surface.currentX = middle;
    surface.printLine(QStringLiteral("should be %1 %2 long.").arg(length).arg(TestLineUnitName(unit)));

    if (Status ended = target.endDocument(); !ended) {
        outcome.status = ended;
        return outcome;
    }
    // Length and unit are filled in only once the document has ended well.
    outcome.length = length;
    outcome.unit = unit;
    return outcome;
}
