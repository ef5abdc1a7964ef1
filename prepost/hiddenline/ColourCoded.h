#pragma once
// Permeability and moment magnitude shown as colours of the 17-step contour scale: as
// element marks over any wire-frame picture, or as depth-ordered filled faces (DrawMethod 7).
#include "prepost/model/WindowTypes.h"
#include "prepost/hiddenline/ViewTransform.h"

#include <functional>

namespace kv::prepost {

/// Index 0..16 of the contour scale for value v: the number of thresholds start,
/// start + step, ... (each made by adding step to the last) that v has reached, at most 16.
/// NaN gives 0; a step of 0 or less gives 16 for every v at or above start.
int contourLevel(double v, double start, double step);

/// Draws the element mark of one element in the surface's fore colour: `image` false for an
/// element of the model, true for an element of the SymmetryImage. The view subsystem's mark
/// routine is installed here.
using ElementMarkDrawer = std::function<void(draw::Surface& surface, std::int32_t element, bool image)>;

/// The mark of every live displayed element that has a permeability, in its contour colour;
/// then the image elements with their image values when the whole symmetric model is shown.
/// The page form sets the copy draw mode first. The fore colour stays at the last colour set.
void drawPermeabilityOutlines(ModelStore& store, draw::Surface& surface, const ElementMarkDrawer& mark,
                              DrawTarget target = DrawTarget::Window);
/// The same with the magnitude of the moment.
void drawMomentMagnitudeOutlines(ModelStore& store, draw::Surface& surface, const ElementMarkDrawer& mark,
                                 DrawTarget target = DrawTarget::Window);

/// The filled picture coloured by permeability: every front-facing outer face in the contour
/// colour of its element (black when the element has no value), painted back to front.
/// Build failures go on to the caller.
void paintPermeability(ModelStore& store, draw::Surface& surface, const ViewTransform& view,
                       DrawTarget target = DrawTarget::Window);
/// The same with the magnitude of the moment.
void paintMomentMagnitude(ModelStore& store, draw::Surface& surface, const ViewTransform& view,
                          DrawTarget target = DrawTarget::Window);

} // namespace kv::prepost
