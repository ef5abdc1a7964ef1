// frmMain's commands on its drawing area: redraw and fit, cancelling the selection, the arrow
// and contour layer toggles, the scale box and the scroll bars.
#include "prepost/mainwin/FrmMain.h"

#include "platform/text/Numbers.h"
#include "platform/ui/Host.h"
#include "prepost/mainwin/Redraw.h"

namespace kv::mainwin {

void FrmMain::redraw()
{
    // The redraw always ends by resetting the pointer, which clears the hourglass that fit and the
    // scale commands leave set.
    prepost::fullRedraw(store_, services_, surface());
    mousePointer = ui::MousePointer::Default;
}

void FrmMain::finishCommand()
{
    // Only the window's flag decides whether the command's result is redrawn; the controls are
    // synced either way.
    if (store_.window.redrawAfterCommand)
        redraw();
    syncFromModel();
}

void FrmMain::fit()
{
    mousePointer = ui::MousePointer::Hourglass;
    // When the fit fails, the view is left as it was, with no redraw.
    if (!prepost::fitView(store_, services_, geometry())) {
        mousePointer = ui::MousePointer::Default;
        syncFromModel();
        return;
    }
    syncFromModel();
    redraw();
    // After a fit, both scroll bars are hidden before placeCorner runs.
    HScroll1.visible = VScroll1.visible = false;
    placeCorner();
}

void FrmMain::cancelSelection()
{
    ruleA();
    services_.cancelSelection(store_, surface());
}

void FrmMain::toggleArrowLayer(const std::string& item)
{
    ruleA();
    auto& w = store_.window;
    // Unchecking only clears the mark: the layer entry stays 1 and nothing is erased here.
    if (w.checked(item)) {
        w.setChecked(item, false);
        return;
    }
    w.setChecked(item, true);
    // An item with no arrow layer is checked but draws nothing.
    if (const prepost::LayerSwitch* l = prepost::arrowLayerOf(item)) {
        store_.displayLayers[static_cast<std::size_t>(l->entry)] = 1;
        (services_.*(l->service))(store_, surface(), prepost::DrawTarget::Window);
    }
}

void FrmMain::toggleContour(const std::string& item)
{
    // "mnuBabs" selects the moment magnitude; any other item selects permeability.
    const bool babs = item == "mnuBabs";
    store_.selection.mouseMode = 0;
    mousePointer = babs ? ui::MousePointer::Hourglass : ui::MousePointer::Default;
    auto& w = store_.window;
    if (w.checked(item)) {
        w.setChecked(item, false);
        mousePointer = ui::MousePointer::Default;
        return;
    }
    w.setChecked(item, true);
    store_.displayLayers[static_cast<std::size_t>(babs ? prepost::layer::MomentMagnitude
                                                        : prepost::layer::Permeability)] = 1;
    // A draw method of 7 or above paints filled polygons, so the polygon list is built once and
    // marked valid. Below 7, only outlines are drawn.
    if (store_.draw.drawMethod >= 7) {
        if (store_.caches.polygonListValid == 0) {
            services_.buildPolygonList(store_);
            store_.caches.polygonListValid = 1;
        }
        (babs ? services_.paintMomentMagnitude : services_.paintPermeability)(store_, surface(),
                                                                              prepost::DrawTarget::Window);
    } else {
        (babs ? services_.drawMomentMagnitudeOutlines : services_.drawPermeabilityOutlines)(
            store_, surface(), prepost::DrawTarget::Window);
    }
    mousePointer = ui::MousePointer::Default;
}

void FrmMain::scaleBoxEnter()
{
    const double v = text::leadingNumber(txtScale.text());
    // The new zoom must be above 0 and at most 1000 times the current one. With a zoom of 2,
    // values in (0, 2000] are taken; anything else only beeps.
    const bool accepted = v > 0 && v <= 1000.0 * store_.view.zoom;
    if (accepted)
        store_.view.zoom = v;
    else
        ui::host().beep();
    // The box shows the zoom in force: what the next sync puts back and a second Enter reads.
    store_.window.txtScale = prepost::singleText(store_.view.zoom);
    txtScale.setText(store_.window.txtScale);
    // While the scroll bars are being updated (scrollUpdating 1), the zoom is stored but not
    // drawn.
    if (accepted && store_.view.scrollUpdating != 1) {
        redraw();
        updateExtentAndScrollBars();
    }
}

void FrmMain::scaleStep(double factor)
{
    // The factor is applied unchecked; 2 doubles the zoom and 0.5 halves it.
    store_.view.zoom *= factor;
    store_.window.txtScale = prepost::singleText(store_.view.zoom);
    syncFromModel();
    redraw();
    updateExtentAndScrollBars();
}

void FrmMain::scrolled(bool horizontal)
{
    // Scroll events raised while the bars are being set, or while the solver runs, move nothing.
    if (store_.view.scrollUpdating == 1 || solving_)
        return;
    if (horizontal)
        store_.view.offsetX += (store_.view.hScrollPosition - HScroll1.value()) / store_.view.hScrollFactor;
    else
        store_.view.offsetY += (store_.view.vScrollPosition - VScroll1.value()) / store_.view.vScrollFactor;
    redraw();
    updateExtentAndScrollBars();
}

} // namespace kv::mainwin
