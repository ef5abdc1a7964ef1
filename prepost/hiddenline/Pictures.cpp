#include "prepost/hiddenline/Pictures.h"

#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/mainwin/FrmInf.h"

#include <cmath>
#include <exception>

namespace kv::prepost {

namespace {

constexpr const char* drawCaption = "要素の描画";
constexpr const char* drawFailed = "描画に失敗しました";
constexpr const char* printCaption = "印刷";
constexpr const char* printFailed = "印刷に失敗しました";

void reportFailure(DrawTarget target, const char* windowCode, const char* pageCode)
{
    if (target == DrawTarget::Window)
        mainwin::showMessage(drawCaption, windowCode, drawFailed);
    else
        mainwin::showMessage(printCaption, pageCode, printFailed);
}

draw::Color colourOf(std::int32_t c) { return static_cast<draw::Color>(c) & 0xFFFFFF; }

// Window points of the nodes of one table (entry 0 unused).
std::vector<draw::PointF> windowPoints(const NodeTable& nodes, const ViewTransform& view)
{
    std::vector<draw::PointF> out(nodes.x.size());
    for (std::size_t k = 1; k < out.size(); ++k) {
        const ViewPoint p = view.project(nodes.x[k], nodes.y[k], nodes.z[k]);
        out[k] = view.toWindow(p.u, p.v);
    }
    return out;
}

void drawPieces(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target,
                bool withHidden)
{
    const HiddenLinePieces& pieces = store.drawing.pieces;
    for (const VisiblePiece& p : pieces.visible) {
        if (p.skip != 0)
            continue;
        const draw::Color c = colourOf(p.colour);
        surface.foreColor = c;
        const draw::PointF a = view.toWindow(p.su, p.sv), b = view.toWindow(p.eu, p.ev);
        surface.line(a.x, a.y, b.x, b.y, c);
    }
    if (!withHidden)
        return;
    surface.drawStyle = draw::DrawStyle::Dot;
    for (const HiddenPiece& p : pieces.hidden) {
        const draw::Color c = colourOf(p.colour);
        surface.foreColor = c;
        const draw::PointF a = view.toWindow(p.su, p.sv), b = view.toWindow(p.eu, p.ev);
        if (target == DrawTarget::Window)
            surface.line(a.x, a.y, b.x, b.y, c);
        else
            printDashedLine(store, surface, a.x, a.y, b.x, b.y, p.colour);
    }
    surface.drawStyle = draw::DrawStyle::Solid;
}

void drawHiddenLinePicture(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target,
                           CacheSet set, int dottedMethod, const char* windowCode, const char* pageCode)
{
    store.drawing.hiddenLineTolerance = hiddenLineToleranceFor(store.view.zoom);
    store.window.busyPointer = true;
    try {
        ensureStages(store, view, set, Stage::HiddenPieces);
        drawPieces(store, surface, view, target, store.draw.drawMethod == dottedMethod);
    } catch (const std::exception&) {
        surface.drawStyle = draw::DrawStyle::Solid; // later pictures must not come out dotted
        reportFailure(target, windowCode, pageCode);
    }
    store.window.busyPointer = false;
}

} // namespace

void drawBoundaryWireframe(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target)
{
    store.window.busyPointer = true;
    try {
        ensureStages(store, view, CacheSet::Boundary, Stage::EdgeList);
        if (target == DrawTarget::Page)
            surface.drawMode = draw::DrawMode::CopyPen;
        const EdgeList& edges = store.drawing.edges;
        const std::vector<draw::PointF> own = windowPoints(store.nodes, view);
        const std::vector<draw::PointF> image =
            edges.imageCount > 0 ? windowPoints(store.image.nodes, view) : std::vector<draw::PointF>{};
        for (std::int32_t i = 0; i < edges.ownCount + edges.imageCount; ++i) {
            const EdgeEntry& e = edges.entries.at(std::size_t(i));
            const auto& points = i < edges.ownCount ? own : image;
            const draw::Color c = colourOf(e.colour);
            surface.foreColor = c;
            const draw::PointF a = points.at(std::size_t(e.node1)), b = points.at(std::size_t(e.node2));
            surface.pset(a.x, a.y, c);
            surface.lineTo(b.x, b.y, c);
        }
    } catch (const std::exception&) {
        if (target == DrawTarget::Window)
            store.window.busyPointer = false;
        reportFailure(target, "UK169", "UK170");
    }
    store.window.busyPointer = false;
}

void drawMeshHiddenLines(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target)
{
    drawHiddenLinePicture(store, surface, view, target, CacheSet::Mesh, 3, "UK173", "UK174");
}

void drawBoundaryHiddenLines(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target)
{
    drawHiddenLinePicture(store, surface, view, target, CacheSet::Boundary, 6, "UK171", "UK172");
}

void printDashedLine(const ModelStore& store, draw::Surface& page, double x1, double y1, double x2, double y2,
                     std::int32_t colour)
{
    const double dash = store.print.dashLength, gap = store.print.gapLength;
    const double dx = x2 - x1, dy = y2 - y1;
    const double l2 = dx * dx + dy * dy;
    if (!(l2 > 0))
        return;
    const double l = std::sqrt(l2);
    const double ex = dx / l, ey = dy / l;
    const draw::Color c = colourOf(colour);
    const double period = dash + gap;
    // A period of 0 or less cannot divide the line: draw it whole rather than loop forever.
    if (!(period > 0)) {
        page.line(x1, y1, x2, y2, c);
        return;
    }
    const double whole = std::floor(l / period);
    const double r = l - whole * period;
    if (whole >= 1) {
        const auto n = static_cast<long long>(whole);
        for (long long k = 0; k < n; ++k) {
            const double s = double(k) * period;
            page.line(x1 + s * ex, y1 + s * ey, x1 + (s + dash) * ex, y1 + (s + dash) * ey, c);
        }
        const double s = whole * period;
        if (r >= dash)
            page.line(x1 + s * ex, y1 + s * ey, x1 + (s + dash) * ex, y1 + (s + dash) * ey, c);
        else
            page.line(x1 + s * ex, y1 + s * ey, x2, y2, c);
        return;
    }
    if (r >= gap) {
        const double h = (l - gap) / 2;
        page.line(x1, y1, x1 + h * ex, y1 + h * ey, c);
        page.line(x1 + (h + gap) * ex, y1 + (h + gap) * ey, x2, y2, c);
    } else {
        page.line(x1, y1, (x1 + x2) / 2, (y1 + y2) / 2, c);
        page.pset(x2, y2, c);
    }
}

} // namespace kv::prepost
