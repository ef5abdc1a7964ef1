#include "prepost/results/AutoScales.h"

#include "prepost/results/TableAccess.h"

#include <algorithm>
#include <cmath>

namespace kv::prepost {

using results_detail::entryOr;
using results_detail::flagSet;

namespace {

double squaredMagnitude(const VectorSet& v, std::int32_t i)
{
    const double x = entryOr(v.x, i), y = entryOr(v.y, i), z = entryOr(v.z, i);
    return x * x + y * y + z * z;
}

bool elementCounts(const ElementTable& t, std::int32_t i)
{
    return i <= t.count && flagSet(t.live, i) && flagSet(t.displayed, i);
}

/// 0.1·W / (zoom·r); 0 whenever a divisor is zero or anything is not finite.
double factorFor(double maxSquared, const ModelStore& store, double windowWidth)
{
    const double r = std::sqrt(maxSquared);
    const double zoom = store.view.zoom;
    if (!(r > 0) || !std::isfinite(r) || !(zoom > 0) || !std::isfinite(zoom) || !(windowWidth > 0) ||
        !std::isfinite(windowWidth))
        return 0.0;
    const double f = 0.1 * windowWidth / (zoom * r);
    return std::isfinite(f) && f > 0 ? f : 0.0;
}

} // namespace

double AutoArrowScale(const ModelStore& store, const VectorSet& v, double windowWidth)
{
    if (v.count < 1)
        return 0.0;
    double m = 0.0;
    for (std::int32_t i = 1; i <= v.count; ++i) {
        if (!elementCounts(store.elements, i) || !flagSet(v.present, i))
            continue;
        const double s = squaredMagnitude(v, i);
        if (s > m && std::isfinite(s))
            m = s;
    }
    return factorFor(m, store, windowWidth);
}

double AutoGroupArrowScale(const ModelStore& store, const VectorSet& v, double windowWidth)
{
    if (v.count < 1)
        return 0.0;
    double m = 0.0;
    for (std::int32_t i = 1; i <= v.count; ++i) {
        if (!flagSet(v.present, i))
            continue;
        const double s = squaredMagnitude(v, i);
        if (s > m && std::isfinite(s))
            m = s;
    }
    return factorFor(m, store, windowWidth);
}

ValueRange AutoMomentContourScale(const ModelStore& store, const VectorSet& moments)
{
    const std::int32_t n = std::min(moments.count, store.elements.count);
    bool first = true;
    ValueRange r;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!flagSet(moments.present, i) || !elementCounts(store.elements, i))
            continue;
        const double s = squaredMagnitude(moments, i);
        if (!std::isfinite(s))
            continue;
        if (first) {
            r.maximum = r.minimum = s;
            first = false;
        } else {
            r.maximum = std::max(r.maximum, s);
            r.minimum = std::min(r.minimum, s);
        }
    }
    return {std::sqrt(r.maximum), std::sqrt(r.minimum)};
}

ValueRange AutoPermeabilityContourScale(const ModelStore& store, const ScalarSet& p)
{
    const std::int32_t n = std::min(p.count, store.elements.count);
    bool first = true;
    ValueRange r;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!flagSet(p.present, i) || !elementCounts(store.elements, i))
            continue;
        const double v = entryOr(p.value, i);
        if (!std::isfinite(v))
            continue;
        if (first) {
            r.maximum = r.minimum = v;
            first = false;
        } else {
            r.maximum = std::max(r.maximum, v);
            r.minimum = std::min(r.minimum, v);
        }
    }
    return r;
}

std::optional<ContourScale> contourScaleFor(const ValueRange& range)
{
    if (!(range.minimum >= 0) || !(range.maximum > range.minimum) || !std::isfinite(range.maximum))
        return std::nullopt;
    const double step = (range.maximum - range.minimum) / 16.0;
    if (!(step > 0) || !std::isfinite(step))
        return std::nullopt;
    return ContourScale{range.minimum, step};
}

} // namespace kv::prepost
