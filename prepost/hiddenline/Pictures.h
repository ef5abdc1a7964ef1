#pragma once
// The pictures of DrawMethod 2 to 6: the mesh with hidden lines removed (2) or dotted (3),
// the boundary wire-frame (4), and the boundary with hidden lines removed (5) or dotted (6).
// Each builds the stages of its cache set that are not current, then draws from them over
// what the surface shows. A failure is reported with the picture's message and the routine
// returns; what was drawn stays.
#include "prepost/model/WindowTypes.h"
#include "prepost/hiddenline/ViewTransform.h"

namespace kv::prepost {

/// DrawMethod 4: every boundary edge as a line in its group colour, own edges then image
/// edges, then the seams that lie on the outline of the view (own, then image), each starting
/// with a point at its first end. Messages "UK169" (window), "UK170" (page).
void drawBoundaryWireframe(ModelStore& store, draw::Surface& surface, const ViewTransform& view,
                           DrawTarget target = DrawTarget::Window);

/// DrawMethod 2 and 3: the visible pieces of the mesh edges solid; with method 3 the hidden
/// pieces dotted (on the page cut into dashes by printDashedLine), drawn before the visible
/// ones so that where a hidden piece lies along a visible edge in the view the visible
/// edge's colour shows. Sets the tolerance to 0.1 twip first. Messages "UK173" (window),
/// "UK174" (page).
void drawMeshHiddenLines(ModelStore& store, draw::Surface& surface, const ViewTransform& view,
                         DrawTarget target = DrawTarget::Window);

/// DrawMethod 5 and 6: as drawMeshHiddenLines on the boundary set; hidden pieces with
/// method 6. Messages "UK171" (window), "UK172" (page).
void drawBoundaryHiddenLines(ModelStore& store, draw::Surface& surface, const ViewTransform& view,
                             DrawTarget target = DrawTarget::Window);

/// One dashed line on the page from (x1, y1) to (x2, y2) in `colour`, dashes and gaps of
/// the PrintLayout lengths in page scale units; a line of length 0 draws nothing. Only the
/// dashes that reach the page's device area are drawn (where the whole line's pattern puts
/// them), so a line far longer than the page costs as many calls as the page holds dashes.
void printDashedLine(const ModelStore& store, draw::Surface& page, double x1, double y1, double x2, double y2,
                     std::int32_t colour);

} // namespace kv::prepost
