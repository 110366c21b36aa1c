#include "reading/photoreading.h"

#include <cmath>

QPointF StripToPhoto::map(double x, double y) const
{
    const double w = h[6] * x + h[7] * y + h[8];
    return {(h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w};
}

std::optional<QPointF> StripToPhoto::unmap(QPointF photo) const
{
    // The inverse through the adjugate; its scale cancels.
    const double a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7], i = h[8];
    const double inv[9] = {e * i - f * k, c * k - b * i, b * f - c * e,
                           f * g - d * i, a * i - c * g, c * d - a * f,
                           d * k - e * g, b * g - a * k, a * e - b * d};
    const double u = photo.x(), v = photo.y();
    const double w = inv[6] * u + inv[7] * v + inv[8];
    if (!(std::abs(w) > 1e-12))
        return std::nullopt;
    return QPointF((inv[0] * u + inv[1] * v + inv[2]) / w, (inv[3] * u + inv[4] * v + inv[5]) / w);
}
