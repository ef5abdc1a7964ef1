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

/// The boundary list, tagged CacheSet::Boundary: the edges one element alone contributes
/// (per material), and also the edges several elements share where the outer surface folds:
/// the outer faces of those elements that meet at the edge are not all in one plane (the
/// re-entrant edge of an L-shaped block, which three elements share). Such an edge is kept
/// once, as the copy of the element that comes first. Edges inside flat outer faces and
/// edges inside the model go.
void buildBoundaryEdgeList(ModelStore& store);

} // namespace kv::prepost
