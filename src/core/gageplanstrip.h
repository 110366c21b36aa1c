#pragma once

#include "core/gageplan.h"

// Everything along the gage, in strip positions, and how it goes onto pages.
struct PlanStrip
{
    QList<PlanBox> boxes;
    QList<PlanText> texts;
};

// A rectangle moved along the gage.
PlanRect ShiftedAlong(PlanRect rect, double dy);

// The whole strip on one page, nothing clipped.
GagePlanPage WholeStripPage(const PlanStrip &strip, double stripStart);

// What of the strip lies within a framed page's frame: every box and every
// text that leaves ink inside it, a box cut and a text clipped at the frame
// where it reaches beyond, so that a trim anywhere in the overlap leaves
// each whole on the joined strip.
void CutStrip(GagePlanPage &page, const PlanStrip &strip);
