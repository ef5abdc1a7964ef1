#pragma once
// Build-on-demand of the derived drawing data, guarded by DrawCacheFlags. The mesh and the
// boundary sets share one storage, so a flag counts only when the list it guards was built
// by its own set (the polygon list, the same for both, counts for either).
#include "prepost/hiddenline/ViewTransform.h"

namespace kv::prepost {

/// The stages in build order.
enum class Stage { EdgeList = 1, PolygonList = 2, EdgeClasses = 3, HiddenPieces = 4 };

/// Whether the store holds `stage` valid for `set` (flag 1 and a matching tag).
bool stageValid(const ModelStore& store, CacheSet set, Stage stage);

/// Builds every stage from the edge list up to `last` whose flag is 0 or whose list another
/// set built, and sets its flag after the build returns. A builder that throws leaves its
/// flag 0 (the stages before it keep theirs) and the exception goes on to the caller.
void ensureStages(ModelStore& store, const ViewTransform& view, CacheSet set, Stage last);

/// The tolerance of the hidden-line pictures, 0.1 twip in metres (0 when zoom is 0).
double hiddenLineToleranceFor(double zoom);
/// The tolerance of the filled pictures, 0.01 twip in metres.
double fillToleranceFor(double zoom);

} // namespace kv::prepost
