#include "render/testpage.h"

#include "render/drawingsurface.h"
#include "render/printtarget.h"

#include <QtMath>

#include <cmath>

namespace {
constexpr double EdgeMargin = 12;     // mm kept free above and below
constexpr int FullLineCentimetres = 25;
constexpr double NotesPointSize = 12;
}

int TestLineCentimetres(double printableHeightMm)
{
    const double working = printableHeightMm - 2 * EdgeMargin;
    if (!(working > 0))
        return 0;
    // A tiny allowance so that a height of exactly n cm is not cut to n - 1
    // by rounding.
    const int cm = int(std::floor(working / 10 + 1e-9));
    return qMin(cm, FullLineCentimetres);
}

TestPageOutcome PrintCalibrationTestPage(PrintTarget &target, const QString &notesFont)
{
    TestPageOutcome outcome;
    const int cm = TestLineCentimetres(target.printableSizeMm().height());
    if (cm < 1) {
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
    surface.fillBoxRelative(right - 12, bottomEdge, 2, cm * 10.0);

    const double middle = (left + right) / 2;
    surface.setFont(notesFont, NotesPointSize);
    surface.currentX = middle;
    surface.currentY = (bottomEdge + topEdge) / 2;
    surface.printLine(QStringLiteral("The test line shown to the right"));
    surface.currentX = middle;
    surface.printLine(QStringLiteral("should be %1 centimeters long.").arg(cm));

    if (Status ended = target.endDocument(); !ended) {
        outcome.status = ended;
        return outcome;
    }
    outcome.centimetres = cm;
    return outcome;
}
