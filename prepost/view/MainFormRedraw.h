#pragma once
// The full redraw of the main window after a view change (and the Draw command's picture):
// clear, build the symmetry image when it is shown and stale, then the layers of the
// DrawMethod in their fixed order, each recorded in DisplayLayers (entries 1..14) so that
// printing can replay them, and the selection marks last. The layers of other subsystems
// (hidden lines, fills, colour-coded displays, arrows) come in as callbacks.
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"
#include "platform/draw/Surface.h"

#include <functional>

namespace kv::prepost {

/// The layers drawn by other subsystems, each bound to the main window by the caller. A
/// layer left empty is not drawn; its DisplayLayers entry is still set when its condition
/// holds, as the picture asked for it.
struct RedrawLayers {
    std::function<void()> buildSymmetryImages;
    std::function<void()> drawMeshHiddenLines;      ///< DrawMethod 2, 3
    std::function<void()> drawBoundaryWireframe;    ///< 4
    std::function<void()> drawBoundaryHiddenLines;  ///< 5, 6
    std::function<void()> drawFilledModel;          ///< 7
    std::function<void()> buildPolygonList;
    std::function<void()> paintMomentMagnitude, paintPermeability;                  ///< fills of method 7
    std::function<void()> drawMomentMagnitudeOutlines, drawPermeabilityOutlines;    ///< marks of methods 0..6
    std::function<void()> drawMomentArrows, drawCurrentArrows, drawForceArrows, drawFluxArrows, drawMagnetArrows,
        drawEMForceArrows, drawMMForceArrows;
};

/// DisplayLayers entries (1-based) of the layers.
namespace layer {
inline constexpr int model = 1, mesh = 2, moment = 3, current = 4, force = 5, momentMagnitude = 6, permeability = 7,
                     flux = 9, magnet = 10, axes = 12, emForce = 13, mmForce = 14;
}

/// The full redraw on the main window's surface: selection mode, default pointer, clear,
/// symmetry image on demand, the layers of the DrawMethod with their DisplayLayers entries
/// (a layer whose menu item is ticked in store.window, or the axes when shown), then the
/// selection marks (not in method 7). The wire frame and axes report failures to `messages`.
void mainFormRedraw(ModelStore& store, draw::Surface& window, MessageSink& messages, const RedrawLayers& layers);

} // namespace kv::prepost
