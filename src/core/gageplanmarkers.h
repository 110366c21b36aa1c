#pragma once

#include "core/gagemarkers.h"
#include "core/gageplan.h"

#include <functional>

// How a machine-readable gage's markers and code go onto the plan: in strip
// millimetres, whole on one page each, none where a page join is trimmed.

// A page join's overlap in gage millimetres, widened by the frame line and a
// little white, which no marker or code with its quiet zone may meet.
struct JoinBand
{
    double from = 0;
    double to = 0;
};
QList<JoinBand> JoinBands(int pages, double stepMm, double ratio);

// Whether a marker's or the code's quiet zone meets any join.
bool MarkerMeetsJoin(const GageMarker &marker, const QList<JoinBand> &joins);
bool CodeMeetsJoin(const MarkRect &code, const QList<JoinBand> &joins);

// The plan rectangle, in strip millimetres, of a gage-millimetre rectangle.
PlanRect PlanRectOfMark(const MarkRect &rect, double markedLeft, double ratio);

// The black of a marker printed upright in rect: its border and its black
// data cells, a row's neighbouring black cells merged into one box.
QList<PlanBox> MarkerBoxes(int id, const PlanRect &rect);

// The layout with the lowest header no join cuts: pagesFor tells how many
// framed pages a strip up to a header top (plan mm) takes. Refused when every
// header shift meets a join.
GageMarkerLayout ChooseHeaderShift(const GageDesign &gage, float slope, double ratio, double stepMm,
                                   const std::function<int(double)> &pagesFor, int &pages);

// The markers a plan prints: the header's and every side marker no join meets.
QList<GageMarker> KeptMarkers(const GageMarkerLayout &layout, const QList<JoinBand> &joins);

// Puts the markers and code on the plan's pages (plan x = markedLeft +
// gage x): each on the page whose frame, or whole page unframed, holds it;
// none where a page join is.
void MarkPlanPages(GagePlan &plan, double ratio, double markedLeft, double pageHeight,
                   const GageMarkerLayout &layout);

// Refused where a header would be cut by a page join wherever it stands.
QString MarkedHeaderCutText();
