#include "prepost/view/ViewTransform.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kv::prepost {

namespace {

// A number outside its table is the caller's fault; the drawing routines turn it into their
// coded message, as they do any other failure.
std::size_t checkedIndex(std::int32_t n, std::int32_t count, std::size_t stored, const char* what)
{
    if (n < 1 || n > count || static_cast<std::size_t>(n) >= stored)
        throw std::out_of_range(std::string(what) + " " + std::to_string(n) + " is outside 1.." +
                                std::to_string(count));
    return static_cast<std::size_t>(n);
}

WindowPoint pointOf(const ViewState& view, const NodeTable& t, std::int32_t n, std::int32_t count, const char* what)
{
    const std::size_t stored = std::min({t.x.size(), t.y.size(), t.z.size()});
    const std::size_t k = checkedIndex(n, count, stored, what);
    return modelToWindow(view, t.x[k], t.y[k], t.z[k]);
}

WindowPoint centreOf(const ViewState& view, const ElementTable& t, std::int32_t e, std::int32_t count, const char* what)
{
    const std::size_t k = checkedIndex(e, count, t.centre.size(), what);
    const Point3& c = t.centre[k];
    return modelToWindow(view, c.x, c.y, c.z);
}

ProjectedNodes project(const ViewState& view, const NodeTable& t, std::int32_t count)
{
    ProjectedNodes p;
    const std::size_t stored = std::min({t.x.size(), t.y.size(), t.z.size()});
    p.count = count < 0 ? 0 : std::min<std::int32_t>(count, stored == 0 ? 0 : std::int32_t(stored - 1));
    const std::size_t size = static_cast<std::size_t>(p.count) + 1;
    p.u.assign(size, 0.0);
    p.v.assign(size, 0.0);
    p.w.assign(size, 0.0);
    for (std::size_t k = 1; k < size; ++k) {
        const ViewCoordinates c = toViewCoordinates(view, t.x[k], t.y[k], t.z[k]);
        p.u[k] = c.u;
        p.v[k] = c.v;
        p.w[k] = c.w;
    }
    return p;
}

} // namespace

WindowPoint nodeToWindow(const ModelStore& store, std::int32_t n)
{
    return pointOf(store.view, store.nodes, n, store.nodes.count, "node");
}

WindowPoint imageNodeToWindow(const ModelStore& store, std::int32_t n)
{
    return pointOf(store.view, store.image.nodes, n, store.image.nodeCount, "image node");
}

WindowPoint elementCentreToWindow(const ModelStore& store, std::int32_t e)
{
    return centreOf(store.view, store.elements, e, store.elements.count, "element");
}

WindowPoint imageElementCentreToWindow(const ModelStore& store, std::int32_t e)
{
    return centreOf(store.view, store.image.elements, e, store.image.elementCount, "image element");
}

ProjectedNodes projectNodes(const ViewState& view, const NodeTable& nodes) { return project(view, nodes, nodes.count); }

ProjectedNodes projectImageNodes(const ViewState& view, const SymmetryImage& image)
{
    return project(view, image.nodes, image.nodeCount);
}

} // namespace kv::prepost
