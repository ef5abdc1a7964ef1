#pragma once
// Sorting of the edge list for the current view into front candidates, which may show and
// are tested piece by piece, and back edges, which are hidden whole.
#include "prepost/hiddenline/ElementSets.h"
#include "prepost/hiddenline/ViewTransform.h"

namespace kv::prepost {

/// 1 when polygon p (1-based) of `set` faces the viewer: the depth component of its normal
/// is 0 or more (edge-on and zero normals count as facing).
int polygonFacesViewer(const PolygonSet& set, std::int32_t p, const ViewTransform& view);

/// 1 when face f of element e of the set (e positive, image elements by their image number)
/// is an outer face facing the viewer.
int elementFaceIsFront(const PolygonSet& set, std::int32_t e, int f, const ViewTransform& view);

/// 1 when neither face of element e (of type `type`) at local edge k is a front outer face;
/// 0 for a type without faces or a k outside its table.
int isBackEdge(const PolygonSet& set, std::int32_t e, int type, int k, const ViewTransform& view);

/// The depth part of a direction in the view: the third row of the view's rotation, read once
/// (the transform is linear), so that many directions are turned without calling it.
struct DepthOfView {
    explicit DepthOfView(const ViewTransform& view);
    /// As projectDepth(view, n[0], n[1], n[2]), to the last bit.
    double of(const std::array<double, 3>& n) const { return x * n[0] + y * n[1] + z * n[2]; }
    double x, y, z;
};

/// Whether a seam of the boundary list lies on the outline of the view: 1 when its first face
/// turns towards the viewer (the depth part of its normal 0 or more, as for polygons) and the
/// second away, 2 the other way round, 0 when both turn the same way.
inline int seamOnOutline(const SeamEntry& seam, const DepthOfView& depth)
{
    const bool first = depth.of(seam.normals[0]) >= 0.0, second = depth.of(seam.normals[1]) >= 0.0;
    return first == second ? 0 : first ? 1 : 2;
}

/// Classifies the mesh edge list (image edges when the whole symmetric model is shown) into
/// store.drawing.classes, tagged CacheSet::Mesh. An edge is a front candidate when some
/// element of its set that has it as an edge has a front outer face there, the listed owner
/// first, and a back edge otherwise. A quadrilateral folded in the view (a warped face seen
/// nearly edge-on) whose mean normal turns away still counts as front at a side where the
/// triangle of either of its triangulations on that side faces the viewer. A
/// front candidate takes as its owner the element whose front face it lies on, which need not
/// be the listed one (an edge where the outer surface folds inwards is listed under an
/// element whose faces there are inner). The hidden-line computation no longer goes by the
/// owner (any face not holding the edge may hide it), but the pieces keep it.
/// Back edges and the colour keep the edge list's values. Needs a current edge list and
/// polygon list.
void classifyEdges(ModelStore& store, const ViewTransform& view);

/// The same for the boundary list (tagged CacheSet::Boundary); image edges whenever the list
/// holds them. Each part of the front candidates ends with the part's seams that lie on the
/// outline (seamOnOutline), owned by the element whose face there turns towards the viewer;
/// the other seams are no part of the picture.
void classifyBoundaryEdges(ModelStore& store, const ViewTransform& view);

} // namespace kv::prepost
