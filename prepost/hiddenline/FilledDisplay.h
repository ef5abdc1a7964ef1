#pragma once
// DrawMethod 7: the outer faces that face the viewer, filled and painted back to front, and
// the painting of single elements' faces after an edit.
#include "prepost/model/WindowTypes.h"
#include "prepost/hiddenline/ViewTransform.h"

#include <span>

namespace kv::prepost {

/// The filled picture: tolerance 0.01 twip; builds the mesh edge list, polygon list and edge
/// classes when not current; fills each polygon in its element's group colour (0 for a
/// polygon whose element is deleted or hidden); sorts when the paint-order flag is clear;
/// paints. Build failures go on to the caller (it has no message of its own).
void drawFilledModel(ModelStore& store, draw::Surface& surface, const ViewTransform& view,
                     DrawTarget target = DrawTarget::Window);

/// The colour-coded and group fills share this: the colour lists in, build the paint list,
/// sort when needed, paint. Expects the polygon list current and the tolerance set.
void paintWithColours(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target,
                      std::span<const std::int32_t> ownColours, std::span<const std::int32_t> imageColours);

/// Paints the paint list from its last rank to its first: each polygon filled in its colour
/// and outlined in the complementary colour (white minus the fill), corners mapped to device
/// pixels through the surface's own mapping (window twips, or the page mapping the print
/// command set). Ends with a transparent fill style. Failure: "UK922".
void paintPolygonList(ModelStore& store, draw::Surface& surface, const ViewTransform& view,
                      DrawTarget target = DrawTarget::Window);

/// Paints the faces of element e that face the viewer (normal depth above 0) in its group
/// colour, with no depth order against the rest of the picture. Failures of a single face:
/// "UK927" (quadrilateral), "UK928" (triangle).
void paintElementFaces(ModelStore& store, draw::Surface& surface, const ViewTransform& view, std::int32_t e);

} // namespace kv::prepost
