#pragma once
// The filled picture's paint order built from nothing and checked against the brute-force
// reference: for the reference tests and for bench/hiddenline_sweep, which runs the same
// check over many more piles and views.
#include "VisibilityReference.h"
#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/hiddenline/PaintOrder.h"

#include <cstdint>
#include <vector>

namespace kv::prepost::test {

/// Builds and sorts the paint list of the store's view from scratch (every cache cleared, the
/// filled picture's tolerance, every face with fill 0) and checks its order.
inline PaintCheck checkPaintFromScratch(ModelStore& s)
{
    const ViewTransform v = viewTransformOf(s);
    s.drawing.hiddenLineTolerance = fillToleranceFor(s.view.zoom);
    s.caches = DrawCacheFlags{};
    ensureStages(s, v, CacheSet::Mesh, Stage::PolygonList);
    const std::vector<std::int32_t> own(s.drawing.polygons.own.polygons.size(), 0),
        image(s.drawing.polygons.image.polygons.size(), 0);
    buildPaintList(s, v, own, image);
    sortPaintList(s, v);
    return checkPaintOrder(s);
}

} // namespace kv::prepost::test
