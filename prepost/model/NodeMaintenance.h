#pragma once
// Keeping the node table usable: finding a node at a point, joining coincident nodes and
// closing the gaps of deleted nodes. Element node slots follow every renumbering. Counters
// are 32-bit, so the routines serve any table the store can hold.
#include "prepost/model/ModelStore.h"

namespace kv::prepost {

/// Two points coincide when the sum of the squared coordinate differences is not above
/// NodeTolerance (itself a squared distance, m²).
bool nodesCoincide(double dx, double dy, double dz, double tolerance);

/// The lowest-numbered live node within the tolerance of the point, 0 when none.
std::int32_t findNodeAt(const ModelStore& store, double x, double y, double z);

/// Joins coinciding live nodes, renumbers without gaps, rewrites the element slots,
/// recomputes NodeUsed, empties the picked nodes and shows the new count.
void mergeCoincidentNodes(ModelStore& store);

/// Removes the deleted nodes, renumbers the live ones 1..n in their order and rewrites the
/// element slots (a slot naming a deleted node becomes 0); empties the picked nodes.
void compactNodes(ModelStore& store);

} // namespace kv::prepost
