#pragma once
// The one parallel projection of every picture: model point (x, y, z) in metres to the view
// coordinates u (right), v (up), w (towards the viewer), and on to window twips
//   X = zoom·u + offsetX,   Y = −zoom·v + offsetY   (Y grows downwards).
// The window and the printer page share these coordinates: the print command scales the
// page so that they land on the paper. Plain arithmetic on the stored arrays; nothing here
// allocates except projectNodes/projectImageNodes, and nothing keeps state.
#include "prepost/model/ModelStore.h"
#include "prepost/model/WindowTypes.h"

#include <cstdint>
#include <vector>

namespace kv::prepost {

/// Right-handed view frame of a model point, metres: u right, v up, w towards the viewer.
struct ViewCoordinates {
    double u = 0, v = 0, w = 0;
};

/// u = row 1 of the view matrix applied to (x, y, z).
inline double projectX(const ViewState& view, double x, double y, double z)
{
    const auto& r = view.matrix;
    return r[0][0] * x + r[0][1] * y + r[0][2] * z;
}
/// v = row 2 of the view matrix applied to (x, y, z).
inline double projectY(const ViewState& view, double x, double y, double z)
{
    const auto& r = view.matrix;
    return r[1][0] * x + r[1][1] * y + r[1][2] * z;
}
/// w = row 3 of the view matrix applied to (x, y, z); the larger w is the nearer point.
inline double projectDepth(const ViewState& view, double x, double y, double z)
{
    const auto& r = view.matrix;
    return r[2][0] * x + r[2][1] * y + r[2][2] * z;
}
/// All three view coordinates of a model point.
inline ViewCoordinates toViewCoordinates(const ViewState& view, double x, double y, double z)
{
    return {projectX(view, x, y, z), projectY(view, x, y, z), projectDepth(view, x, y, z)};
}
/// Window position of view coordinates (u, v): zoom and offsets applied.
inline WindowPoint viewToWindow(const ViewState& view, double u, double v)
{
    return {view.zoom * u + view.offsetX, -view.zoom * v + view.offsetY};
}
/// Window position of a model point.
inline WindowPoint modelToWindow(const ViewState& view, double x, double y, double z)
{
    return viewToWindow(view, projectX(view, x, y, z), projectY(view, x, y, z));
}

/// Window position of node n of the NodeTable, live or not.
/// Throws std::out_of_range when n is outside 1..count or beyond the stored arrays.
WindowPoint nodeToWindow(const ModelStore& store, std::int32_t n);
/// Window position of image node n of the SymmetryImage (1..image node count).
WindowPoint imageNodeToWindow(const ModelStore& store, std::int32_t n);
/// Window position of the centre of element e of the ElementTable, live or not.
WindowPoint elementCentreToWindow(const ModelStore& store, std::int32_t e);
/// Window position of the centre of image element e of the SymmetryImage.
WindowPoint imageElementCentreToWindow(const ModelStore& store, std::int32_t e);

/// View coordinates of every node of a table, 1-based like the table ([0] unused, zero).
/// This is the plain input the hidden-line code works on; window positions follow with
/// viewToWindow. Deleted nodes are projected too (their live flag stays with the table).
struct ProjectedNodes {
    std::vector<double> u, v, w; ///< [0..count]
    std::int32_t count = 0;
};
/// Projects nodes 1..count of the NodeTable.
ProjectedNodes projectNodes(const ViewState& view, const NodeTable& nodes);
/// Projects image nodes 1..image node count of the SymmetryImage.
ProjectedNodes projectImageNodes(const ViewState& view, const SymmetryImage& image);

} // namespace kv::prepost
