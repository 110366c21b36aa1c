#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Measuring printed pages: a page of a PDF file is rendered by poppler's
// pdftoppm into a thin grey strip, and the dark stretches along it are found
// with their centres and lengths taken from the grey levels, so that
// anti-aliased edges count by their coverage.

// A dark stretch of a strip, in millimetres from the strip's start (the top
// of the sheet for a column, its left side for a row).
struct Stripe
{
    double centreMm;
    double thicknessMm;
};

// True when pdftoppm and pdftotext are on the path.
bool HasPoppler();

// One page of pdf (from 1) rendered in grey at dpi and cropped: a column
// [xMm, xMm + widthMm) over the whole height, or, when rowMm is given, a row
// three pixels high at rowMm over the whole width. The picture goes through
// scratchPrefix + ".pgm"; a null image when poppler fails.
QImage RenderPdfStrip(const QString &pdf, int page, int dpi, const QString &scratchPrefix, double xMm,
                      double widthMm, double rowMm = -1);

// The dark stretches down the middle column of a column strip.
QList<Stripe> StripesDown(const QImage &image, double dotsPerMm);

// The dark stretches along the middle row of a row strip, from the left.
QList<Stripe> StripesAcross(const QImage &image, double dotsPerMm);

// The text of one page, laid out as pdftotext reads it.
QString PdfPageText(const QString &pdf, int page);

// One whole page of pdf (from 1) rendered in grey at dpi, one byte a pixel;
// a null image when poppler fails.
QImage RenderPdfPage(const QString &pdf, int page, int dpi, const QString &scratchPrefix);

// A word of a page as pdftotext finds it, with its line box in millimetres
// from the top-left corner of the sheet.
struct PdfWord
{
    QString text;
    QRectF boxMm;
};

QList<PdfWord> PdfPageWords(const QString &pdf, int page);

// The number of pages of pdf, or 0 when poppler cannot tell.
int PdfPageCount(const QString &pdf);

// The size of each page of pdf, millimetres, as pdfinfo reads its boxes;
// empty when poppler cannot tell.
QList<QSizeF> PdfPageSizesMm(const QString &pdf);
