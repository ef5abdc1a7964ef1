#pragma once
// Two primitives of the 3-D view: the arrow glyph of one vector (a slender square pyramid
// in model space, projected and drawn as eight lines) and the three coordinate axes through
// the projected model origin, clipped to the surface. Window and page alike.
#include "prepost/model/ModelStore.h"
#include "prepost/view/DrawCanvas.h"

#include <optional>

namespace kv::prepost {

/// The glyph of V (metres, already multiplied by its length factor) about the model point P
/// (metres), in the surface's current foreground colour: L = |V| long, centred on P, base a
/// square of side 0.2·L perpendicular to V at P − V/2, tip at P + V/2. V = 0, or a V or P
/// that is not finite, draws nothing and says nothing. Messages UK165 / UK166.
void drawArrow(const ModelStore& store, const Canvas& canvas, const Point3& v, const Point3& p);

/// The projected x, y and z axes as whole lines through (offsetX, offsetY), each clipped to
/// 0 ≤ X ≤ ScaleWidth, 0 ≤ Y ≤ ScaleHeight, in the axis colour; an axis along the line of
/// sight, or whose line meets the rectangle only at a corner or edge end, draws nothing.
/// The page variant sets copy pen first and leaves it. Messages UK167 / UK168.
void drawAxes(const ModelStore& store, const Canvas& canvas);

/// The part of the line through `origin` with window direction (a, −b) that crosses the
/// rectangle [0, w] × [0, h], by the clip table of the axes; nothing when it does not cross.
struct AxisSegment {
    WindowPoint from, to;
};
std::optional<AxisSegment> clipAxis(double a, double b, WindowPoint origin, double w, double h);

} // namespace kv::prepost
