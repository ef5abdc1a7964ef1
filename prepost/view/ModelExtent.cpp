#include "prepost/view/ModelExtent.h"

#include "prepost/view/ViewTransform.h"

#include <algorithm>
#include <cmath>

namespace kv::prepost {

namespace {

struct Extent {
    bool any = false;
    double uMin = 0, uMax = 0, vMin = 0, vMax = 0;

    void add(double u, double v)
    {
        if (!std::isfinite(u) || !std::isfinite(v))
            return;
        if (!any) {
            any = true;
            uMin = uMax = u;
            vMin = vMax = v;
            return;
        }
        if (u < uMin)
            uMin = u;
        if (u > uMax)
            uMax = u;
        if (v < vMin)
            vMin = v;
        if (v > vMax)
            vMax = v;
    }
};

bool isLive(const NodeTable& t, std::size_t k) { return k < t.live.size() && t.live[k] == 1; }

} // namespace

void computeModelExtent(ModelStore& store)
{
    const ViewState& view = store.view;
    const NodeTable& t = store.nodes;
    const std::size_t last = std::min<std::size_t>(static_cast<std::size_t>(std::max(t.count, 0)),
                                                   t.x.empty() ? 0 : std::min({t.x.size(), t.y.size(), t.z.size()}) - 1);
    Extent e;
    int liveSeen = 0;
    for (std::size_t k = 1; k <= last; ++k) {
        if (!isLive(t, k))
            continue;
        ++liveSeen;
        e.add(projectX(view, t.x[k], t.y[k], t.z[k]), projectY(view, t.x[k], t.y[k], t.z[k]));
    }
    // A lone live node stands for the whole model: its images are not looked at.
    if (liveSeen > 1 && store.draw.wholeSymmetricModel == 1) {
        const ProjectedNodes p = projectImageNodes(view, store.image);
        for (std::int32_t k = 1; k <= p.count; ++k)
            e.add(p.u[static_cast<std::size_t>(k)], p.v[static_cast<std::size_t>(k)]);
    }
    store.view.projectedExtent = e.any ? std::array<double, 4>{e.uMin, e.uMax, e.vMin, e.vMax}
                                       : std::array<double, 4>{0, 0, 0, 0};
}

void widenModelExtent(ModelStore& store, const Point3& p)
{
    const double u = projectX(store.view, p.x, p.y, p.z);
    const double v = projectY(store.view, p.x, p.y, p.z);
    if (!std::isfinite(u) || !std::isfinite(v))
        return;
    auto& x = store.view.projectedExtent;
    if (u > x[1])
        x[1] = u;
    if (u < x[0])
        x[0] = u;
    if (v > x[3])
        x[3] = v;
    if (v < x[2])
        x[2] = v;
}

} // namespace kv::prepost
