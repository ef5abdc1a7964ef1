#include "prepost/view/MainFormRedraw.h"

#include "prepost/view/ArrowAndAxes.h"
#include "prepost/view/MeshWireframe.h"
#include "prepost/view/Picking.h"

namespace kv::prepost {

namespace {

void call(const std::function<void()>& f)
{
    if (f)
        f();
}

/// Sets the entry to 1 just before drawing when the condition holds, else leaves it 0.
void drawLayer(ModelStore& store, int entry, bool wanted, const std::function<void()>& draw)
{
    store.displayLayers[static_cast<std::size_t>(entry)] = wanted ? 1 : 0;
    if (wanted)
        call(draw);
}

} // namespace

void mainFormRedraw(ModelStore& store, draw::Surface& window, MessageSink& messages, const RedrawLayers& layers)
{
    store.selection.mouseMode = 0;
    store.selection.rectanglePick = 0;  // the clear below takes a rubber band left on the window
    store.window.busyPointer = false;
    window.cls();
    if (store.draw.wholeSymmetricModel == 1 && store.image.valid != 1) {
        store.window.busyPointer = true;
        call(layers.buildSymmetryImages);
        store.image.valid = 1;
        store.window.busyPointer = false;
    }
    store.displayLayers.fill(0);

    const MainWindowModel& w = store.window;
    const Canvas canvas{window, DrawTarget::Window, messages};
    const bool babs = w.checked("mnuBabs"), perm = w.checked("mnuPerm");
    const std::int16_t method = store.draw.drawMethod;
    if (method >= 7) {
        drawLayer(store, layer::model, !babs && !perm, layers.drawFilledModel);
        const auto fill = [&](const std::function<void()>& paint) {
            return [&, paint] {
                store.window.busyPointer = true;
                if (store.caches.polygonListValid == 0) {
                    call(layers.buildPolygonList);
                    store.caches.polygonListValid = 1;
                }
                call(paint);
            };
        };
        drawLayer(store, layer::momentMagnitude, babs && !perm, fill(layers.paintMomentMagnitude));
        drawLayer(store, layer::permeability, perm, fill(layers.paintPermeability));
        drawLayer(store, layer::axes, store.draw.showAxes == 1, [&] { drawAxes(store, canvas); });
        return;
    }

    store.displayLayers[layer::model] = 1;
    switch (method) {
    case 0:
    case 1:
        store.displayLayers[layer::mesh] = 1;
        drawMeshWireframe(store, canvas);
        break;
    case 2:
    case 3:
        store.displayLayers[layer::mesh] = 1;
        call(layers.drawMeshHiddenLines);
        break;
    case 4:
        call(layers.drawBoundaryWireframe);
        break;
    default:
        call(layers.drawBoundaryHiddenLines);
        break;
    }
    const auto busy = [&](const std::function<void()>& draw) {
        return [&, draw] {
            store.window.busyPointer = true;
            call(draw);
        };
    };
    drawLayer(store, layer::moment, w.checked("mnuMomdisp"), layers.drawMomentArrows);
    drawLayer(store, layer::current, w.checked("mnuCurrdisp"), layers.drawCurrentArrows);
    drawLayer(store, layer::force, w.checked("mnuForcedisp"), layers.drawForceArrows);
    drawLayer(store, layer::flux, w.checked("mnuFlux"), layers.drawFluxArrows);
    drawLayer(store, layer::magnet, w.checked("mnuMagdisp"), layers.drawMagnetArrows);
    drawLayer(store, layer::momentMagnitude, babs, busy(layers.drawMomentMagnitudeOutlines));
    drawLayer(store, layer::permeability, perm, busy(layers.drawPermeabilityOutlines));
    drawLayer(store, layer::axes, store.draw.showAxes == 1, [&] { drawAxes(store, canvas); });
    drawLayer(store, layer::emForce, w.checked("mnuEMForceDisp"), layers.drawEMForceArrows);
    drawLayer(store, layer::mmForce, w.checked("mnuMMForceDisp"), layers.drawMMForceArrows);
    drawSelectionMarks(store, window);
}

} // namespace kv::prepost
