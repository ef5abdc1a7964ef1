#pragma once
// The front-facing polygons with their fill colours, and the order to paint them in so that
// nearer faces cover farther ones.
#include "prepost/hiddenline/ViewTransform.h"

#include <span>

namespace kv::prepost {

/// Fills store.drawing.paint.entries with the front-facing own polygons in polygon order,
/// then (whole symmetric model shown) the front-facing image polygons, each with its colour
/// from `ownColours` / `imageColours` (indexed by polygon index, 0-based). The order keeps
/// its old values, resized to the count; it is valid only after sortPaintList.
void buildPaintList(ModelStore& store, const ViewTransform& view, std::span<const std::int32_t> ownColours,
                    std::span<const std::int32_t> imageColours);

/// Ranks the entries: repeatedly the lowest-numbered entry that no unranked entry lies in
/// front of takes the next rank (rank 1 front-most); when every unranked entry is blocked
/// (a cycle), the lowest-numbered takes it. Only entries whose projected boxes overlap or
/// touch can block each other, so the pairs are found with a grid and the work grows with the
/// number of overlapping pairs, not with the square of the count. An entry narrower than the
/// tolerance in the view (a face seen edge-on) paints only a line with no area to order it
/// by: such entries take the last ranks, in entry order, and are painted first, so that no
/// face they lie behind shows their line.
void sortPaintList(ModelStore& store, const ViewTransform& view);

/// 1 when entry j (0-based) lies in front of entry i where their projections overlap. Where
/// sides cross, the crossing with the largest depth difference decides; where none does (one
/// face inside the other, or sides on common lines, as translated copies of a face have at
/// some views), the two depths at a point inside the overlap do, a warped quadrilateral's
/// depth being the mean of its two triangulations' (a face folded or concave in the view
/// takes part by its convex pieces). Faces that meet in the view without overlapping (an
/// overlap narrower than the tolerance) but have sides on one line, within a pixel of the
/// screen, over a stretch, at different depths there, are ordered by the depths of those
/// sides, so that the nearer outline is painted over the farther; faces that only touch, or
/// meet at a shared edge, give 0 both ways.
int polygonInFront(const ModelStore& store, const ViewTransform& view, std::int32_t i, std::int32_t j);

} // namespace kv::prepost
