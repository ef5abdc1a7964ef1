/*
 * Builds a ViewTransform whose two lambdas rotate a point by the store's view matrix and map (u,
 * v) to window coordinates using zoom, a negated v and the offsets.
 */
#include "prepost/hiddenline/StandInProjection.h"

namespace kv::prepost {

ViewTransform standInViewTransform(const ModelStore& store)
{
    const ModelStore* s = &store;
    ViewTransform t;
    t.project = [s](double x, double y, double z) {
        const auto& m = s->view.matrix;
        return ViewPoint{m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
                         m[2][0] * x + m[2][1] * y + m[2][2] * z};
    };
    t.toWindow = [s](double u, double v) {
        // For example, zoom 2, offsets (100, 200) and (u, v) = (3, 4) give (106, 192); v is
        // negated because window Y runs downwards.
        return draw::PointF{s->view.zoom * u + s->view.offsetX, -s->view.zoom * v + s->view.offsetY};
    };
    return t;
}

} // namespace kv::prepost
