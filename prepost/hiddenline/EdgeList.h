#pragma once
// The straight edges of the displayed elements, each with its end nodes, group colour, owner
// and local edge number: the raw material of the hidden-line pictures.
#include "prepost/hiddenline/ElementSets.h"

namespace kv::prepost {

/// The mesh list: every edge of the displayed elements once (per material), the copy of the
/// element that comes first, in element and local-edge order; own edges, then the image
/// edges when the whole symmetric model is shown. Copies are found by hashing (material,
/// unordered node pair): linear in the number of edges. Tags the list CacheSet::Mesh.
void buildEdgeList(ModelStore& store);

/// Two outer faces meeting at an edge that several elements share make a feature of the
/// surface, which the boundary picture shows, when their normals differ by more than this
/// angle (degrees): a block's edges and an L's re-entrant edge (90) stay, the seams between
/// the facets of a round part (360 / n for a ring of n elements, 15 for 24) go, except where
/// they lie on the outline of the view.
inline constexpr double kFeatureAngleDegrees = 30.0;

/// The boundary list, tagged CacheSet::Boundary: the edges one element alone contributes
/// (per material), and also the edges several elements share where the outer faces meeting
/// there (of any of those elements) turn by more than kFeatureAngleDegrees (an angle equal to
/// it within rounding is not more): the re-entrant edge of an L-shaped block, which three
/// elements share. Such an edge is kept once, as the copy of the element that comes first.
/// Edges inside the model go. The other shared edges between two outer faces, which meet
/// flatly or nearly so, become the list's seams, kept with their faces' normals: the
/// boundary pictures draw a seam only where it lies on the outline of the view.
void buildBoundaryEdgeList(ModelStore& store);

} // namespace kv::prepost
