#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// The program's windows are laid out in twips (1/1440 inch) for a screen of
// 9600 x 7200 twips. These routines convert twips to device-independent pixels
// at the screen's logical DPI and adapt a window to the screen it opens on.
//
// How windows use them, in their constructor (the load):
//
//     // a scaled window: the gage window, printer calibration, page setup...
//     ScaleFormToScreen(this, 9600, 7200, 9492, 6500, true);
//     CenterForm(this);
//     // a window that is not scaled: only its design size, then centred
//     SetFormSizeTwips(this, 8070, 4725);
//     CenterForm(this);
//
// Controls are placed with TwipsToRect (or the X/Y helpers) before scaling, in
// the window's own coordinates.
//
// "The window" is the widget a caller passes. When it is the content of a
// QMdiSubWindow, the sub-window is its frame: sizes and positions given here
// are the frame's (title bar and borders included), as they are for a top-level
// window. A widget without either is sized as it stands.

// The screen as the layout routines see it. Tests build one to stand for a
// screen of any size.
struct ScreenMetrics
{
    double width = 9600;         // twips
    double height = 7200;        // twips
    double twipsPerPixelX = 15;  // 1440 / logical DPI
    double twipsPerPixelY = 15;
    QPoint origin;               // the screen's top-left corner, in global pixels
};

// The screen the widget is on (the primary screen for nullptr or a widget not
// yet on one).
ScreenMetrics ScreenMetricsFor(const QWidget *widget = nullptr);

int TwipsToPixelsX(double twips, const QWidget *widget = nullptr);
int TwipsToPixelsY(double twips, const QWidget *widget = nullptr);
double PixelsToTwipsX(int pixels, const QWidget *widget = nullptr);
double PixelsToTwipsY(int pixels, const QWidget *widget = nullptr);
QRect TwipsToRect(double left, double top, double width, double height,
                  const QWidget *widget = nullptr);

// Gives the window its outer size in twips, keeping its place.
void SetFormSizeTwips(QWidget *window, double width, double height);
void SetFormSizeTwips(QWidget *window, double width, double height, const ScreenMetrics &screen);

// Gives the window its design size, then stretches or shrinks it, its controls
// and their fonts to the screen: a larger screen enlarges it by half the extra
// ratio, and only when allowEnlarge; a smaller one shrinks it by the full ratio.
// Run once, at load.
//
// Controls are the window's children and, through plain QWidget, QFrame and
// QGroupBox containers and the pages of tab widgets and stacked widgets, their
// children. The parts inside other widgets (a table's viewport, a combo box's
// list) are left to their widget, and so is the geometry of a control that a
// layout manages; its font is still scaled.
void ScaleFormToScreen(QWidget *window, double designScreenWidth, double designScreenHeight,
                       double designWidth, double designHeight, bool allowEnlarge);
void ScaleFormToScreen(QWidget *window, double designScreenWidth, double designScreenHeight,
                       double designWidth, double designHeight, bool allowEnlarge,
                       const ScreenMetrics &screen);

// Places the window in the middle of the screen, or, for an MDI child, of its
// MDI area: a window shorter than 90 % of that height stands at 40 % of the
// free height, a taller one in the middle. Only the position changes.
void CenterForm(QWidget *window);
void CenterForm(QWidget *window, const ScreenMetrics &screen);

// Gives control the same relative size as reference, each measured against
// its design size in twips, keeping its left and top.
void FitControlToReference(QWidget *control, double designWidth, double designHeight,
                           const QWidget *reference, double referenceDesignWidth,
                           double referenceDesignHeight);
void FitControlToReference(QWidget *control, double designWidth, double designHeight,
                           const QWidget *reference, double referenceDesignWidth,
                           double referenceDesignHeight, const ScreenMetrics &screen);
