#include "prepost/hiddenline/Pictures.h"

#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/hiddenline/EdgeClasses.h"
#include "prepost/windowapi/FrmInf.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

namespace kv::prepost {

namespace {

constexpr const char* drawCaption = "要素の描画";
constexpr const char* drawFailed = "描画に失敗しました";
constexpr const char* printCaption = "印刷";
constexpr const char* printFailed = "印刷に失敗しました";

void reportFailure(DrawTarget target, const char* windowCode, const char* pageCode)
{
    if (target == DrawTarget::Window)
        showMessage(drawCaption, windowCode, drawFailed);
    else
        showMessage(printCaption, pageCode, printFailed);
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

// The stretch [s0, s1] of the line from (x, y) along the unit vector (ex, ey), of length l,
// that lies on the page (its device area in page units); nothing when it misses the page.
std::optional<std::pair<double, double>> partOnPage(const draw::Surface& page, double x, double y, double ex,
                                                    double ey, double l)
{
    const double left = std::min(page.toUserX(0), page.toUserX(page.widthPx()));
    const double right = std::max(page.toUserX(0), page.toUserX(page.widthPx()));
    const double top = std::min(page.toUserY(0), page.toUserY(page.heightPx()));
    const double bottom = std::max(page.toUserY(0), page.toUserY(page.heightPx()));
    double s0 = 0, s1 = l;
    // Each side of the page cuts the line where it crosses that side's line.
    const auto cut = [&](double start, double step, double lo, double hi) {
        if (step == 0)
            return lo <= start && start <= hi;
        double a = (lo - start) / step, b = (hi - start) / step;
        if (a > b)
            std::swap(a, b);
        s0 = std::max(s0, a);
        s1 = std::min(s1, b);
        return s0 <= s1;
    };
    if (!cut(x, ex, left, right) || !cut(y, ey, top, bottom))
        return std::nullopt;
    return std::pair{s0, s1};
}

void drawPieces(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target,
                bool withHidden)
{
    const HiddenLinePieces& pieces = store.drawing.pieces;
    // The dotted hidden pieces first: where one lies along a visible edge in the view, the
    // visible edge's colour is the one that shows.
    if (withHidden) {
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
    for (const VisiblePiece& p : pieces.visible) {
        if (p.skip != 0)
            continue;
        const draw::Color c = colourOf(p.colour);
        surface.foreColor = c;
        const draw::PointF a = view.toWindow(p.su, p.sv), b = view.toWindow(p.eu, p.ev);
        surface.line(a.x, a.y, b.x, b.y, c);
    }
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
        const std::vector<draw::PointF> image = edges.imageCount > 0 || edges.imageSeamCount > 0
                                                    ? windowPoints(store.image.nodes, view)
                                                    : std::vector<draw::PointF>{};
        const auto drawEdge = [&](const EdgeEntry& e, const std::vector<draw::PointF>& points) {
            const draw::Color c = colourOf(e.colour);
            surface.foreColor = c;
            const draw::PointF a = points.at(std::size_t(e.node1)), b = points.at(std::size_t(e.node2));
            surface.pset(a.x, a.y, c);
            surface.lineTo(b.x, b.y, c);
        };
        for (std::int32_t i = 0; i < edges.ownCount + edges.imageCount; ++i)
            drawEdge(edges.entries.at(std::size_t(i)), i < edges.ownCount ? own : image);
        // The seams that lie on the outline of this view close the outline of a curved body.
        const DepthOfView depth(view);
        for (std::int32_t i = 0; i < edges.ownSeamCount + edges.imageSeamCount; ++i) {
            const SeamEntry& seam = edges.seams.at(std::size_t(i));
            if (seamOnOutline(seam, depth) != 0)
                drawEdge(seam.edge, i < edges.ownSeamCount ? own : image);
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
    const auto at = [&](double s) { return draw::PointF{x1 + s * ex, y1 + s * ey}; };
    const auto segment = [&](double from, double to) {
        const draw::PointF a = at(from), b = at(to);
        page.line(a.x, a.y, b.x, b.y, c);
    };
    // Only the part on the page is drawn: a zoomed-in picture's lines may run far beyond it.
    const std::optional<std::pair<double, double>> onPage = partOnPage(page, x1, y1, ex, ey, l);
    if (!onPage)
        return;
    const double period = dash + gap;
    // A period of 0 or less cannot divide the line: draw it whole rather than loop forever.
    if (!(period > 0)) {
        segment(onPage->first, onPage->second);
        return;
    }
    const double whole = std::floor(l / period);
    const double r = l - whole * period;
    if (whole >= 1) {
        // The dashes of the whole line that reach the page, so the pattern stays in place.
        const double first = std::ceil((onPage->first - dash) / period); // the first dash ending on it
        const double last = std::min(whole, std::floor(onPage->second / period));
        for (double k = std::max(0.0, first); k <= last; ++k) {
            const double s = k * period;
            segment(s, k < whole || r >= dash ? s + dash : l);
        }
        return;
    }
    if (r >= gap) {
        const double h = (l - gap) / 2;
        segment(0, h);
        segment(h + gap, l);
    } else {
        page.line(x1, y1, (x1 + x2) / 2, (y1 + y2) / 2, c);
        page.pset(x2, y2, c);
    }
}

} // namespace kv::prepost
