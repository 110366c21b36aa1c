#pragma once

#include "core/gagedesign.h"
#include "core/ticklayout.h"

#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// A printed gage measured on its sheets: the sheet's size and the margins its
// page was laid out with give where each tick of the rating table must be,
// and where nothing may be drawn. Millimetres from the sheet's top-left
// corner, y downward.
struct PrintedSheet
{
    QSizeF sizeMm;
    QMarginsF marginsMm;
    // The printable area the pages were planned for (the page layout's paint
    // rectangle): the sheet less its margins, but for the rounding of the
    // page to whole points.
    QSizeF printableMm;

    double printableTop() const { return marginsMm.top(); }
    double printableBottom() const { return sizeMm.height() - marginsMm.bottom(); }
    // The frame's lower and upper lines, and the rule's left side.
    double bottomEdge() const { return printableBottom() - 12; }
    double topEdge() const { return printableTop() + 12; }
    double spine() const { return sizeMm.width() - marginsMm.right() - 8 - 10; }
    // How far each framed page starts above the one before.
    double pageStep() const { return printableMm.height() - 24 - 46; }
};

// The ticks of the gage (ratio 1) that do not stand within toleranceMm of
// their places on the pages of pdf, or that no page shows where it can be
// measured: one line for each, empty when all are in place. Places are
// measured from the sill on a single page and from the alignment marks on
// framed ones, as the pages are joined; a page whose sill or marks are not
// where this sheet's printable area puts them is reported too. The pages are
// rendered through scratchPrefix.
QStringList MisplacedTicks(const QString &pdf, int pages, const PrintedSheet &sheet, const GageDesign &gage,
                           const TickSizes &sizes, const QString &scratchPrefix, double toleranceMm = 0.05);

// Ink outside the printable area of one page: where the first is, or empty
// when the margins are blank.
QString InkOutsidePrintable(const QString &pdf, int page, const PrintedSheet &sheet, const QString &scratchPrefix);
