#pragma once
// The full redraw of the main window's drawing area and the fit of the view. Pure logic over
// the store and the drawing services: the layers are painted in one fixed order and
// DisplayLayers records which were painted, so printing can repeat exactly those.
#include "prepost/model/ModelStore.h"
#include "prepost/windowapi/DrawServices.h"

namespace kv::prepost {

/// Entries of DisplayLayers (1..14); 8 and 11 are never set.
namespace layer {
inline constexpr int Model = 1, MeshWireframe = 2, Moment = 3, Current = 4, TotalForce = 5, MomentMagnitude = 6,
                     Permeability = 7, Flux = 9, Magnet = 10, Axes = 12, EMForce = 13, MMForce = 14;
}

/// The arrow and contour layers of the analysis menu, with the item that switches each,
/// its DisplayLayers entry and its drawing service.
struct LayerSwitch {
    const char* menu;
    int entry;
    DrawService DrawServices::*service;
};
/// The seven arrow layers in drawing order before the axes (moment to initial magnetisation),
/// and the two drawn after them.
extern const LayerSwitch kArrowLayersBeforeAxes[5];
extern const LayerSwitch kArrowLayersAfterAxes[2];
/// The arrow layer of a menu item, nullptr for other items.
const LayerSwitch* arrowLayerOf(const std::string& menu);

/// Clears the area and paints every wanted layer again: the model picture of DrawMethod, the
/// switched-on result layers, the axes and the selection marks. Leaves MouseMode 0.
void fullRedraw(ModelStore& store, const DrawServices& services, draw::Surface& surface);

/// The redraw's marks of the picked nodes and then the picked elements that are live, in list
/// order, at the window points the services give, in kSelectionMarkColour; a point that is
/// not finite is left out (the picture has reported the view that cannot be drawn).
void drawSelectionMarks(ModelStore& store, const DrawServices& services, draw::Surface& surface);

/// Chooses Zoom, OffsetX and OffsetY so that the projected model fills the drawing band of
/// `geometry` to 90 %. False when the zoom cannot be shown (not a finite single-precision
/// number); the fields already set keep their values and the caller redraws nothing.
bool fitView(ModelStore& store, const DrawServices& services, const WindowGeometry& geometry);

/// Below this share of the drawing band, each way, a model's picture is too small to see.
inline constexpr double kLostModelShare = 0.05;

/// True when the view shows the model (its stored projected extent, computeModelExtent)
/// nowhere useful: smaller than kLostModelShare of the drawing band both ways, or wholly
/// outside the band. A model of fewer than two live nodes, or an extent of zero size, is
/// never lost (there is nothing to fit).
bool modelLostFromView(const ModelStore& store, const WindowGeometry& geometry);

/// True when the view shows the whole model (its stored projected extent) inside the drawing
/// band, edges included; also for a model of fewer than two live nodes or an extent of zero
/// size (nothing to fit). A model the band cuts would open with only a part of it in sight.
bool modelWhollyInView(const ModelStore& store, const WindowGeometry& geometry);

/// Colour of the selection marks the redraw puts back (radii in WindowTypes.h).
inline constexpr draw::Color kSelectionMarkColour = draw::rgb(128, 0, 0);

} // namespace kv::prepost
