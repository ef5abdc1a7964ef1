#pragma once
// What the hidden-line and filled pictures need of the view: the rotation of a model point
// into view coordinates and the window mapping of view coordinates. The view subsystem
// owns both (prepost/view/ViewTransform.h); the pictures reach them through this small
// seam so that a test can also hand in a transform of its own.
#include "platform/draw/Surface.h"
#include "prepost/model/ModelStore.h"
#include "prepost/view/ViewTransform.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kv::prepost {

/// View coordinates in metres: u to the right, v upwards, depth w towards the viewer.
using ViewPoint = ViewCoordinates;

/// The view as the pictures use it. `project` must be linear (a rotation): the pictures also
/// apply it to face normals to tell which way a face turns.
struct ViewTransform {
    /// (x, y, z) in metres -> (u, v, w) in metres.
    std::function<ViewPoint(double x, double y, double z)> project;
    /// (u, v) in metres -> window X, Y in twips (Y downwards).
    std::function<draw::PointF(double u, double v)> toWindow;
};

/// The view's own transform over the store's ViewState (matrix, zoom, offsets), read at every
/// call, so a view change shows without building a new one. The store must outlive it.
/// `toWindow` throws DrawFailure for a point that is not a finite single-precision number,
/// so a picture's trap reports it and nothing of the kind reaches a surface.
ViewTransform viewTransformOf(const ModelStore& store);

/// Projects entries 1..n of `nodes` (n = the table's storage size less one) once, so that
/// the inner loops read coordinates instead of calling the transform.
ProjectedNodes projectNodes(const NodeTable& nodes, const ViewTransform& view);

/// Depth component of a direction (the third row of the rotation applied to it).
inline double projectDepth(const ViewTransform& view, double x, double y, double z)
{
    return view.project(x, y, z).w;
}

} // namespace kv::prepost
