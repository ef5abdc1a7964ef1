#pragma once
// What the hidden-line and filled pictures need of the view: the rotation of a model point
// into view coordinates and the window mapping of view coordinates. The view subsystem
// supplies both; the pictures only call them.
#include "platform/draw/Surface.h"
#include "prepost/model/ModelStore.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kv::prepost {

/// View coordinates in metres: u to the right, v upwards, depth w towards the viewer.
struct ViewPoint {
    double u = 0, v = 0, w = 0;
};

/// The view as the pictures use it. `project` must be linear (a rotation): the pictures also
/// apply it to face normals to tell which way a face turns.
struct ViewTransform {
    /// (x, y, z) in metres -> (u, v, w) in metres.
    std::function<ViewPoint(double x, double y, double z)> project;
    /// (u, v) in metres -> window X, Y in twips (Y downwards).
    std::function<draw::PointF(double u, double v)> toWindow;
};

/// Projected u, v, w of every node of one node table, indexed by node number (entry 0 unused).
struct ProjectedNodes {
    std::vector<double> u, v, w;
    std::int32_t count() const { return static_cast<std::int32_t>(u.size()) - 1; }
};

/// Projects nodes 1..n of `nodes` (n = the table's size less one) once, so that the inner
/// loops read coordinates instead of calling the transform.
ProjectedNodes projectNodes(const NodeTable& nodes, const ViewTransform& view);

/// Depth component of a direction (the third row of the rotation applied to it).
inline double projectDepth(const ViewTransform& view, double x, double y, double z)
{
    return view.project(x, y, z).w;
}

} // namespace kv::prepost
