#include "render/printservice.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

// The papers of a queue, matched against the one the program's printer has.

std::optional<QueuePaper> MatchingPaper(const PrintQueue &queue, const QSizeF &sizeMm)
{
    const double w = std::min(sizeMm.width(), sizeMm.height());
    const double h = std::max(sizeMm.width(), sizeMm.height());
    for (const QueuePaper &paper : queue.papers) {
        const double pw = std::min(paper.sizeMm.width(), paper.sizeMm.height());
        const double ph = std::max(paper.sizeMm.width(), paper.sizeMm.height());
        if (std::abs(pw - w) <= 1 && std::abs(ph - h) <= 1)
            return paper;
    }
    return std::nullopt;
}

std::optional<QueuePaper> ClosestPaper(const PrintQueue &queue, const QSizeF &sizeMm)
{
    const double w = std::min(sizeMm.width(), sizeMm.height());
    const double h = std::max(sizeMm.width(), sizeMm.height());
    std::optional<QueuePaper> best;
    double bestDistance = 0;
    for (const QueuePaper &paper : queue.papers) {
        const double pw = std::min(paper.sizeMm.width(), paper.sizeMm.height());
        const double ph = std::max(paper.sizeMm.width(), paper.sizeMm.height());
        const double distance = std::hypot(pw - w, ph - h);
        if (!best || distance < bestDistance) {
            best = paper;
            bestDistance = distance;
        }
    }
    return best;
}

QString PaperCaptions(const PrintQueue &queue)
{
    QStringList captions;
    for (const QueuePaper &paper : queue.papers) {
        if (!captions.contains(paper.caption))
            captions.append(paper.caption);
    }
    return captions.join(QStringLiteral(", "));
}

QMarginsF PageMarginsMm(const QueuePaper &paper, bool landscape)
{
    const QMarginsF m = paper.marginsMm;
    if (!landscape)
        return m;
    const double across = std::max(m.top(), m.bottom());
    const double along = std::max(m.left(), m.right());
    return QMarginsF(across, along, across, along);
}
