#include "prepost/hiddenline/ViewTransform.h"

#include "prepost/view/DrawCanvas.h"

#include <cfloat>
#include <cmath>

namespace kv::prepost {

ViewTransform viewTransformOf(const ModelStore& store)
{
    const ViewState* v = &store.view;
    ViewTransform t;
    t.project = [v](double x, double y, double z) { return toViewCoordinates(*v, x, y, z); };
    // A window point the surface cannot take (a view whose zoom, offsets or matrix is not a
    // finite number, or a point beyond single precision) ends the picture through its trap,
    // with its coded message, before anything that is not a number reaches the surface.
    t.toWindow = [v](double u, double w) {
        const WindowPoint p = viewToWindow(*v, u, w);
        for (double c : {p.x, p.y})
            if (!std::isfinite(c) || std::fabs(c) > FLT_MAX)
                throw DrawFailure("window point not drawable (view: " + viewProblem(*v).value_or("finite") + ")");
        return draw::PointF{p.x, p.y};
    };
    return t;
}

ProjectedNodes projectNodes(const NodeTable& nodes, const ViewTransform& view)
{
    ProjectedNodes p;
    const std::size_t n = nodes.x.size();
    p.u.assign(n > 0 ? n : 1, 0.0);
    p.v.assign(p.u.size(), 0.0);
    p.w.assign(p.u.size(), 0.0);
    p.count = static_cast<std::int32_t>(p.u.size()) - 1;
    for (std::size_t k = 1; k < n && k < nodes.y.size() && k < nodes.z.size(); ++k) {
        const ViewPoint q = view.project(nodes.x[k], nodes.y[k], nodes.z[k]);
        p.u[k] = q.u;
        p.v[k] = q.v;
        p.w[k] = q.w;
    }
    return p;
}

} // namespace kv::prepost
