#pragma once
// The projected extent of the model: the smallest and largest u and v (metres, before the
// zoom) over the live nodes, and over the image nodes when the whole symmetric model is
// shown. The fit command and the scroll bars read it.
#include "prepost/model/ModelStore.h"

namespace kv::prepost {

/// Recomputes ViewState::projectedExtent {uMin, uMax, vMin, vMax}.
/// - No live node: all four 0.
/// - Exactly one live node: that node's projection; the image is not looked at.
/// - Otherwise the live nodes and, with the whole-symmetric-model switch on, every image node.
/// A node whose projection is not finite (a NaN or infinite coordinate) is left out, so the
/// extent stays finite; when no node projects finitely the extent is 0.
void computeModelExtent(ModelStore& store);

/// Widens the stored extent in place with one model point (editing commands use it for a
/// new node instead of a full recomputation). A point that does not project finitely is ignored.
void widenModelExtent(ModelStore& store, const Point3& p);

} // namespace kv::prepost
