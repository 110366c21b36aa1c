#include "core/gageplanstrip.h"

#include <algorithm>

PlanRect ShiftedAlong(PlanRect rect, double dy)
{
    rect.bottom += dy;
    rect.top += dy;
    return rect;
}

GagePlanPage WholeStripPage(const PlanStrip &strip, double stripStart)
{
    GagePlanPage page;
    page.stripStart = stripStart;
    for (PlanBox box : strip.boxes) {
        box.rect = ShiftedAlong(box.rect, -stripStart);
        box.whole = box.rect;
        page.boxes.append(box);
    }
    for (PlanText text : strip.texts) {
        text.top -= stripStart;
        text.ink = ShiftedAlong(text.ink, -stripStart);
        text.clip = ShiftedAlong(text.clip, -stripStart);
        page.texts.append(text);
    }
    return page;
}

void CutStrip(GagePlanPage &page, const PlanStrip &strip)
{
    const double low = page.stripOf(page.frame.bottom);
    const double high = page.stripOf(page.frame.top);
    for (PlanBox box : strip.boxes) {
        if (!(box.rect.top > low && box.rect.bottom < high))
            continue;
        box.whole = ShiftedAlong(box.rect, -page.stripStart);
        box.rect.bottom = std::max(box.rect.bottom, low);
        box.rect.top = std::min(box.rect.top, high);
        box.rect = ShiftedAlong(box.rect, -page.stripStart);
        page.boxes.append(box);
    }
    for (PlanText text : strip.texts) {
        if (!(text.ink.top > low && text.ink.bottom < high))
            continue;
        text.top -= page.stripStart;
        text.ink = ShiftedAlong(text.ink, -page.stripStart);
        text.clip = ShiftedAlong(text.clip, -page.stripStart);
        if (text.ink.bottom < page.frame.bottom || text.ink.top > page.frame.top) {
            // A note clipped across already keeps its own sides.
            const PlanRect across = text.clipped ? text.clip : page.frame;
            text.clipped = true;
            text.clip = {across.left, page.frame.bottom, across.right, page.frame.top};
        }
        page.texts.append(text);
    }
}
