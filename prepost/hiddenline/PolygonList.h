#pragma once
// The outer surface of the displayed elements: every element face as a triangle or a
// quadrilateral with its outward normal, minus the faces that two elements share.
#include "prepost/hiddenline/ElementSets.h"

namespace kv::prepost {

/// Rebuilds both sets of store.drawing.polygons (the image set only when the whole symmetric
/// model is shown) and tags the list with `builtFor`. A face is dropped when a face of
/// another element of its set has the same corner nodes in any order (found by hashing the
/// sorted corners: linear in the number of faces). Polygons keep candidate order; corners
/// are stored in face-table order and the normal (not normalised) is the sum of the corner
/// cross products: 6·area·n̂ for a triangle, 4·area·n̂ for a plane quadrilateral, 0 for a
/// face whose corners coincide. Throws std::out_of_range for a node number outside its table.
void buildPolygonList(ModelStore& store, CacheSet builtFor = CacheSet::Mesh);

/// The polygons of one element set (owners negative for the image set).
PolygonSet buildPolygonSet(ModelStore& store, const ElementSet& set);

/// 1 when {a1, a2, a3} and {b1, b2, b3} are the same numbers in some order.
int sameTriangle(std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t b1, std::int32_t b2, std::int32_t b3);
/// 1 when a1..a4 equal b1..b4 in some order.
int sameQuad(std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4, std::int32_t b1, std::int32_t b2,
             std::int32_t b3, std::int32_t b4);

} // namespace kv::prepost
