#pragma once
// The visible and hidden pieces of every classified edge for the current view.
#include "prepost/hiddenline/ViewTransform.h"

namespace kv::prepost {

/// Rebuilds store.drawing.pieces from the current edge classes and polygon list, with
/// store.drawing.hiddenLineTolerance as tol (metres), and tags it with the classes' set.
///
/// Back edges become hidden pieces whole, first and in order. Each front candidate starts as
/// one visible piece and is tested against the front-facing polygons, own set first, then the
/// image set, in increasing polygon number: a polygon in front of part of the piece hides
/// that part (a new hidden piece), marks the piece skipped and appends its uncovered
/// remainders to the visible list, which are tested in turn against the polygons after the
/// one that cut them. Only polygons whose projected box meets the piece's box are looked at
/// (a grid finds them), so the work grows with the number of pieces times the polygons near
/// each, not with the square of the model.
///
/// A polygon never hides an edge on its own outline (both ends among its corners); any other
/// polygon may, those of the piece's own element too, since a warped element is not convex.
/// A polygon narrower than tol in the view (seen edge-on, as a face on a symmetry plane and
/// its mirror image are from a view along that plane) hides nothing: its plane has no depth
/// there, and the faces beside it hide what lies behind. A warped quadrilateral (corners off
/// one plane) hides a point only where both of its triangulations lie in front of it; one
/// folded in the view (a warped face seen nearly edge-on, not convex) hides through those of
/// its four triangles that face the viewer, after all polygons of its set.
///
/// A piece seen end-on (shorter than tol in the view) is a point: hidden whole by a polygon
/// that holds it, its outline included, and lies in front of its nearer end, so that an edge
/// seen end-on under a corner of faces in front leaves no dot. The box of a piece meets a
/// polygon's box within tol, as a remainder cut on a side may end a rounding beyond it.
///
/// A piece that meets a polygon's outline once but has both ends outside it only touches a
/// corner, and is not cut. A piece that runs along a side of a polygon (within tol) is hidden
/// where it runs along that side when the polygon lies in front there, as an end on the
/// outline counts as covered: the edge exactly behind the seam of two faces. Needs
/// EdgeClasses and SurfacePolygonList current for the view.
void computeHiddenLines(ModelStore& store, const ViewTransform& view);

} // namespace kv::prepost
