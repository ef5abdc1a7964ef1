#include "prepost/mainwin/Redraw.h"

#include "prepost/model/Defaults.h"

#include <cfloat>
#include <cmath>
#include <optional>

namespace kv::prepost {

const LayerSwitch kArrowLayersBeforeAxes[5] = {
    {"mnuMomdisp", layer::Moment, &DrawServices::drawMomentArrows},
    {"mnuCurrdisp", layer::Current, &DrawServices::drawCurrentArrows},
    {"mnuForcedisp", layer::TotalForce, &DrawServices::drawForceArrows},
    {"mnuFlux", layer::Flux, &DrawServices::drawFluxArrows},
    {"mnuMagdisp", layer::Magnet, &DrawServices::drawMagnetArrows},
};
const LayerSwitch kArrowLayersAfterAxes[2] = {
    {"mnuEMForceDisp", layer::EMForce, &DrawServices::drawEMForceArrows},
    {"mnuMMForceDisp", layer::MMForce, &DrawServices::drawMMForceArrows},
};

const LayerSwitch* arrowLayerOf(const std::string& menu)
{
    for (const auto& l : kArrowLayersBeforeAxes)
        if (menu == l.menu)
            return &l;
    for (const auto& l : kArrowLayersAfterAxes)
        if (menu == l.menu)
            return &l;
    return nullptr;
}

namespace {

void paintLayer(ModelStore& store, const DrawServices& services, draw::Surface& surface, const LayerSwitch& l)
{
    if (!store.window.checked(l.menu))
        return;
    store.displayLayers[static_cast<std::size_t>(l.entry)] = 1;
    (services.*l.service)(store, surface, DrawTarget::Window);
}

void ensurePolygonList(ModelStore& store, const DrawServices& services)
{
    if (store.caches.polygonListValid == 0) {
        services.buildPolygonList(store);
        store.caches.polygonListValid = 1;
    }
}

} // namespace

void drawSelectionMarks(ModelStore& store, const DrawServices& services, draw::Surface& surface)
{
    const auto& sel = store.selection;
    for (std::int32_t i = 1; i <= sel.pickedNodeCount && static_cast<std::size_t>(i) < sel.pickedNodes.size(); ++i) {
        const std::int32_t n = sel.pickedNodes[static_cast<std::size_t>(i)];
        if (n < 1 || n > store.nodes.count || store.nodes.live[static_cast<std::size_t>(n)] != 1)
            continue;
        const WindowPoint p = services.nodeToWindow(store, n);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;  // a view that cannot be drawn has been reported by the picture
        surface.circle(p.x, p.y, kNodeMarkRadius, kSelectionMarkColour);
    }
    for (std::int32_t i = 1; i <= sel.pickedElementCount && static_cast<std::size_t>(i) < sel.pickedElements.size();
         ++i) {
        const std::int32_t e = sel.pickedElements[static_cast<std::size_t>(i)];
        if (e < 1 || e > store.elements.count || store.elements.live[static_cast<std::size_t>(e)] != 1)
            continue;
        const WindowPoint p = services.elementCentreToWindow(store, e);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        surface.circle(p.x, p.y, kElementMarkRadius, kSelectionMarkColour);
    }
}

void fullRedraw(ModelStore& store, const DrawServices& services, draw::Surface& surface)
{
    store.selection.mouseMode = 0;
    store.selection.rectanglePick = 0;  // the clear below takes a rubber band left on the window
    store.window.busyPointer = false;
    store.window.redrawAfterCommand = false;
    surface.backColor = static_cast<draw::Color>(store.colours.background);
    surface.cls();

    if (store.draw.wholeSymmetricModel == 1 && store.image.valid == 0) {
        store.window.busyPointer = true;
        services.buildSymmetryImages(store);
        store.image.valid = 1;
        store.window.busyPointer = false;
    }
    store.displayLayers = {};
    auto& layers = store.displayLayers;
    const bool babs = store.window.checked("mnuBabs");
    const bool perm = store.window.checked("mnuPerm");

    if (store.draw.drawMethod >= 7) {
        if (!perm && !babs) {
            layers[layer::Model] = 1;
            services.drawFilledModel(store, surface, DrawTarget::Window);
        } else if (babs && !perm) {
            layers[layer::MomentMagnitude] = 1;
            ensurePolygonList(store, services);
            services.paintMomentMagnitude(store, surface, DrawTarget::Window);
        } else {
            layers[layer::Permeability] = 1;
            ensurePolygonList(store, services);
            services.paintPermeability(store, surface, DrawTarget::Window);
        }
        if (store.draw.showAxes == 1) {
            layers[layer::Axes] = 1;
            services.drawAxes(store, surface, DrawTarget::Window);
        }
        store.window.busyPointer = false;
        return;  // filled faces: no arrows, no selection marks
    }

    layers[layer::Model] = 1;
    switch (store.draw.drawMethod) {
    case 2:
    case 3:
        layers[layer::MeshWireframe] = 1;
        services.drawMeshHiddenLines(store, surface, DrawTarget::Window);
        break;
    case 4: services.drawBoundaryWireframe(store, surface, DrawTarget::Window); break;
    case 5:
    case 6: services.drawBoundaryHiddenLines(store, surface, DrawTarget::Window); break;
    default:  // 0, 1 (and anything below 0, which no dialog sets)
        layers[layer::MeshWireframe] = 1;
        services.drawMeshWireframe(store, surface, DrawTarget::Window);
        break;
    }

    for (const auto& l : kArrowLayersBeforeAxes)
        paintLayer(store, services, surface, l);
    if (babs) {
        layers[layer::MomentMagnitude] = 1;
        services.drawMomentMagnitudeOutlines(store, surface, DrawTarget::Window);
    }
    if (perm) {
        layers[layer::Permeability] = 1;
        services.drawPermeabilityOutlines(store, surface, DrawTarget::Window);
    }
    if (store.draw.showAxes == 1) {
        layers[layer::Axes] = 1;
        services.drawAxes(store, surface, DrawTarget::Window);
    }
    for (const auto& l : kArrowLayersAfterAxes)
        paintLayer(store, services, surface, l);

    drawSelectionMarks(store, services, surface);
    store.window.busyPointer = false;
}

namespace {

/// The model's extent in window twips, nothing when there is nothing to fit (fewer than two
/// live nodes, or an extent of zero size).
struct ShownExtent {
    double left, right, top, bottom;
    bool finite;
};
std::optional<ShownExtent> shownExtent(const ModelStore& store)
{
    std::int32_t live = 0;
    for (std::int32_t n = 1; n <= store.nodes.count && live < 2; ++n)
        live += store.nodes.live[static_cast<std::size_t>(n)] == 1;
    const auto& e = store.view.projectedExtent;
    const auto& v = store.view;
    if (live < 2 || (e[1] <= e[0] && e[3] <= e[2]))
        return std::nullopt;
    // Window twips of the extent's corners: X = zoom·u + offsetX, Y = −zoom·v + offsetY.
    const double x1 = v.zoom * e[0] + v.offsetX, x2 = v.zoom * e[1] + v.offsetX;
    const double y1 = -v.zoom * e[3] + v.offsetY, y2 = -v.zoom * e[2] + v.offsetY;
    return ShownExtent{std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2),
                       std::isfinite(x1 + x2 + y1 + y2)};
}

} // namespace

bool modelLostFromView(const ModelStore& store, const WindowGeometry& g)
{
    const auto s = shownExtent(store);
    if (!s)
        return false;
    const double bandTop = g.toolbar, bandBottom = g.toolbar + g.band();
    const bool tiny = s->right - s->left < kLostModelShare * g.width && s->bottom - s->top < kLostModelShare * g.band();
    const bool outside = s->right < 0 || s->left > g.width || s->bottom < bandTop || s->top > bandBottom;
    return tiny || outside || !s->finite;
}

bool modelWhollyInView(const ModelStore& store, const WindowGeometry& g)
{
    const auto s = shownExtent(store);
    if (!s)
        return true;
    return s->finite && s->left >= 0 && s->right <= g.width && s->top >= g.toolbar && s->bottom <= g.toolbar + g.band();
}

bool fitView(ModelStore& store, const DrawServices& services, const WindowGeometry& g)
{
    store.selection.mouseMode = 0;
    auto& v = store.view;
    const double W = g.width, H = g.height, T = g.toolbar, S = g.status, A = g.band();

    std::int32_t live = 0, first = 0;
    for (std::int32_t n = 1; n <= store.nodes.count && live < 2; ++n)
        if (store.nodes.live[static_cast<std::size_t>(n)] == 1) {
            if (live == 0)
                first = n;
            ++live;
        }

    auto setZoom = [&](double z) {
        v.zoom = z;
        if (!std::isfinite(z) || std::fabs(z) > FLT_MAX)
            return false;
        store.window.txtScale = singleText(z);
        return true;
    };

    if (live == 0) {
        if (!setZoom(A / 110.0))
            return false;
        v.offsetX = 10.0 * v.zoom;
        v.offsetY = H - S - 10.0 * v.zoom;
        return true;
    }
    if (live == 1) {
        const auto k = static_cast<std::size_t>(first);
        const Point3 p{store.nodes.x[k], store.nodes.y[k], store.nodes.z[k]};
        const double u = services.projectX(store, p), w = services.projectY(store, p);
        if (!setZoom(A / 110.0))
            return false;
        v.offsetX = W / 2.0 - v.zoom * u;
        v.offsetY = T + A / 2.0 + v.zoom * w;
        return true;
    }

    services.computeModelExtent(store);
    const double uMin = v.projectedExtent[0], uMax = v.projectedExtent[1];
    const double vMin = v.projectedExtent[2], vMax = v.projectedExtent[3];
    if (uMax != uMin && vMax != vMin) {
        const double zx = 0.9 * W / (uMax - uMin), zy = 0.9 * A / (vMax - vMin);
        if (zx <= zy) {
            if (!setZoom(zx))
                return false;
            v.offsetX = 0.05 * W - v.zoom * uMin;
            v.offsetY = T + A / 2.0 + v.zoom * (vMax + vMin) / 2.0;
        } else {
            if (!setZoom(zy))
                return false;
            v.offsetX = W / 2.0 - v.zoom * (uMax + uMin) / 2.0;
            v.offsetY = T + 0.05 * A + v.zoom * vMax;
        }
    } else if (uMax == uMin && vMax != vMin) {
        if (!setZoom(0.9 * A / (vMax - vMin)))
            return false;
        v.offsetX = W / 2.0 - v.zoom * uMax;
        v.offsetY = T + A / 2.0 + v.zoom * (vMax + vMin) / 2.0;
    } else if (uMax != uMin) {
        if (!setZoom(0.9 * W / (uMax - uMin)))
            return false;
        v.offsetX = W / 2.0 - v.zoom * (uMax + uMin) / 2.0;
        v.offsetY = (H - S) / 2.0 + v.zoom * vMax;
    } else {
        if (!setZoom(A / 110.0))
            return false;
        v.offsetX = W / 2.0 - v.zoom * uMax;
        v.offsetY = T + A / 2.0 + v.zoom * vMax;
    }
    return true;
}

} // namespace kv::prepost
