#pragma once
// DrawMethod 7: the outer faces that face the viewer, filled and painted back to front, and
// the painting of single elements' faces after an edit.
#include "prepost/model/WindowTypes.h"
#include "prepost/hiddenline/ViewTransform.h"

#include <cstdint>
#include <functional>

namespace kv::prepost {

/// The filled picture: tolerance 0.01 twip; builds the mesh edge list, polygon list and edge
/// classes when not current; fills each polygon in its element's group colour (0 for a
/// polygon whose element is deleted or hidden); sorts when the paint-order flag is clear;
/// paints. Build failures go on to the caller (it has no message of its own).
void drawFilledModel(ModelStore& store, draw::Surface& surface, const ViewTransform& view,
                     DrawTarget target = DrawTarget::Window);

/// The colour of an element's faces (an element number of the model or of its image), 0 for
/// none.
using ElementColour = std::function<std::int32_t(std::int32_t element)>;

/// The filled pictures' one path, for the group and the colour-coded fills: tolerance 0.01
/// twip, the mesh lists built when not current, each polygon of a live displayed element in
/// `ownColour` (0 for a deleted or hidden one) and, with the whole symmetric model shown, each
/// image polygon in `imageColour`; the paint list built, sorted when the paint-order flag is
/// clear, and painted. The busy pointer shows meanwhile.
void paintElementColours(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target,
                         const ElementColour& ownColour, const ElementColour& imageColour);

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
