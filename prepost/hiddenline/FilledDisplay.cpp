#include "prepost/hiddenline/FilledDisplay.h"

#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/hiddenline/ElementSets.h"
#include "prepost/hiddenline/PaintOrder.h"
#include "prepost/hiddenline/ShapeTables.h"
#include "prepost/model/Defaults.h"
#include "prepost/model/ElementGeometry.h"
#include "prepost/windowapi/FrmInf.h"

#include <cmath>
#include <exception>
#include <span>
#include <vector>

namespace kv::prepost {

namespace {

draw::PointPx toDevice(const draw::Surface& s, const draw::PointF& p)
{
    // Nearest pixel, a half to the even one.
    return {static_cast<int>(std::nearbyint(s.toDeviceX(p.x))), static_cast<int>(std::nearbyint(s.toDeviceY(p.y)))};
}

} // namespace

void paintPolygonList(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target)
{
    try {
        if (target == DrawTarget::Page)
            surface.print("");
        surface.fillStyle = draw::FillStyle::Solid;
        if (target == DrawTarget::Page)
            surface.drawMode = draw::DrawMode::CopyPen;
        const PaintList& list = store.drawing.paint;
        const ProjectedNodes own = projectNodes(store.nodes, view);
        const ProjectedNodes image = projectNodes(store.image.nodes, view);
        for (std::size_t k = list.entries.size(); k-- > 0;) {
            const PaintEntry& e = list.entries.at(std::size_t(list.order.at(k)));
            surface.fillColor = static_cast<draw::Color>(e.fill) & 0xFFFFFF;
            surface.foreColor = draw::white - surface.fillColor;
            if (e.vertexCount != 3 && e.vertexCount != 4)
                continue;
            const ProjectedNodes& nodes = e.imageFlag == 0 ? own : image;
            draw::PointPx pts[4];
            for (int i = 0; i < e.vertexCount; ++i) {
                const auto n = std::size_t(e.nodes[std::size_t(i)]);
                pts[i] = toDevice(surface, view.toWindow(nodes.u.at(n), nodes.v.at(n)));
            }
            surface.polygonPx(std::span<const draw::PointPx>(pts, std::size_t(e.vertexCount)));
        }
    } catch (const std::exception&) {
        showMessage("描画", "UK922", "描画に失敗しました。");
    }
    surface.fillStyle = draw::FillStyle::Transparent;
}

void paintElementColours(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target,
                         const ElementColour& ownColour, const ElementColour& imageColour)
{
    store.drawing.hiddenLineTolerance = fillToleranceFor(store.view.zoom);
    ensureStages(store, view, CacheSet::Mesh, Stage::EdgeClasses);
    store.window.busyPointer = true;
    const SurfacePolygonList& polys = store.drawing.polygons;
    const ElementTable& el = store.elements;
    std::vector<std::int32_t> own(polys.own.polygons.size(), 0);
    for (std::size_t i = 0; i < own.size(); ++i) {
        const std::int32_t e = polys.own.polygons[i].owner;
        const auto k = std::size_t(e);
        if (e >= 1 && e <= el.count && k < el.live.size() && el.live[k] == 1 && el.displayed[k] == 1)
            own[i] = ownColour(e);
    }
    std::vector<std::int32_t> image;
    if (store.draw.wholeSymmetricModel == 1) {
        image.assign(polys.image.polygons.size(), 0);
        for (std::size_t j = 0; j < image.size(); ++j) {
            const std::int32_t e = -polys.image.polygons[j].owner;
            if (e > 0)
                image[j] = imageColour(e);
        }
    }
    buildPaintList(store, view, own, image);
    if (store.caches.paintOrderValid != 1) {
        sortPaintList(store, view);
        store.caches.paintOrderValid = 1;
    }
    paintPolygonList(store, surface, view, target);
    store.window.busyPointer = false;
}

void drawFilledModel(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target)
{
    const auto group = [&store](const ElementTable& elements, std::int32_t count, std::int32_t e) {
        return e <= count && std::size_t(e) < elements.group.size()
                   ? groupColour(store.colours, elements.group[std::size_t(e)])
                   : 0;
    };
    paintElementColours(
        store, surface, view, target, [&](std::int32_t e) { return group(store.elements, store.elements.count, e); },
        [&](std::int32_t e) { return group(store.image.elements, store.image.elementCount, e); });
}

void paintElementFaces(ModelStore& store, draw::Surface& surface, const ViewTransform& view, std::int32_t e)
{
    const auto k = std::size_t(e);
    if (e < 1 || k >= store.elements.nodes.size())
        return;
    const auto fill = static_cast<draw::Color>(groupColour(store.colours, store.elements.group[k])) & 0xFFFFFF;
    const ElementSlots& slots = store.elements.nodes[k];
    for (const shape::Face& f : shape::paintFaces(store.elements.type[k])) {
        std::int32_t n[4] = {0, 0, 0, 0};
        for (int i = 0; i < f.count; ++i)
            n[i] = slots[std::size_t(f.slots[std::size_t(i)])];
        const Point3 normal = f.count == 3 ? triangleFaceNormal(store.nodes, n[0], n[1], n[2])
                                           : quadFaceNormal(store.nodes, n[0], n[1], n[2], n[3]);
        if (!(projectDepth(view, normal.x, normal.y, normal.z) > 0.0))
            continue;
        // One face on its own; a failure here is the face painter's.
        try {
            surface.fillStyle = draw::FillStyle::Solid;
            surface.fillColor = fill;
            draw::PointPx pts[4];
            for (int i = 0; i < f.count; ++i) {
                const auto m = std::size_t(n[i]);
                const ViewPoint p = view.project(store.nodes.x.at(m), store.nodes.y.at(m), store.nodes.z.at(m));
                pts[i] = toDevice(surface, view.toWindow(p.u, p.v));
            }
            surface.polygonPx(std::span<const draw::PointPx>(pts, std::size_t(f.count)));
        } catch (const std::exception&) {
            showMessage("描画", f.count == 4 ? "UK927" : "UK928", "描画に失敗しました。");
        }
        surface.fillStyle = draw::FillStyle::Transparent;
    }
}

} // namespace kv::prepost
