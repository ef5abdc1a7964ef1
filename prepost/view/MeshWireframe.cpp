#include "prepost/view/MeshWireframe.h"

#include "prepost/model/Defaults.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace kv::prepost {

namespace {

constexpr RoutineMessage kElementsMessage{"要素の描画", "UK161", "UK162"};
constexpr RoutineMessage kImageElementsMessage{"要素の描画", "UK163", "UK164"};
constexpr RoutineMessage kNodesMessage{"節点の描画", "UK179", "UK180"};
constexpr RoutineMessage kImageNodesMessage{"節点の描画", "UK181", "UK182"};

constexpr int kHexPath[] = {1, 2, 4, 3, 1, 5, 6, 8, 7, 5};
constexpr std::array<int, 2> kHexPairs[] = {{6, 2}, {8, 4}, {7, 3}};
constexpr int kPrismPath[] = {1, 2, 3, 1, 4, 5, 6, 4};
constexpr std::array<int, 2> kPrismPairs[] = {{5, 2}, {6, 3}};
constexpr int kTetraPath[] = {1, 2, 3, 1, 4, 2};
constexpr std::array<int, 2> kTetraPairs[] = {{4, 3}};

constexpr double kCentreDotRadius = 30; // twips

void checkView(const ModelStore& store)
{
    if (const auto problem = viewProblem(store.view))
        throw DrawFailure(*problem);
}

std::size_t checkedNumber(std::int32_t n, std::int32_t count, std::size_t stored, const char* what)
{
    if (n < 1 || n > count || static_cast<std::size_t>(n) >= stored)
        throw std::out_of_range(std::string(what) + " " + std::to_string(n) + " is outside its table (count " +
                                std::to_string(count) + ")");
    return static_cast<std::size_t>(n);
}

/// One set of elements: the model's own (live test, own nodes) or the image's.
struct ElementSource {
    const ElementTable& table;
    std::int32_t count;
    bool isImage;
};

void drawOneElement(const ModelStore& store, const Canvas& canvas, const ElementSource& src, std::size_t k, bool draw)
{
    draw::Surface& s = canvas.surface;
    const ElementTable& t = src.table;
    const draw::Color c = (draw || canvas.isPage())
                              ? static_cast<draw::Color>(groupColour(store.colours, t.group[k]))
                              : s.backColor;
    s.foreColor = c;
    s.fillColor = c;

    const auto e = static_cast<std::int32_t>(k);
    const ElementEdges edges = elementEdges(t.type[k]);
    if (!edges.path.empty()) {
        std::array<WindowPoint, 9> corner{};
        for (int slot = 1; slot <= edges.cornerCount; ++slot) {
            const std::int32_t n = t.nodes[k][static_cast<std::size_t>(slot)];
            corner[static_cast<std::size_t>(slot)] = src.isImage ? imageNodeToWindow(store, n) : nodeToWindow(store, n);
        }
        if (store.draw.drawMethod == 1) {
            const WindowPoint centre = src.isImage ? imageElementCentreToWindow(store, e) : elementCentreToWindow(store, e);
            const double ratio = store.draw.shrinkRatio;
            for (int slot = 1; slot <= edges.cornerCount; ++slot) {
                WindowPoint& p = corner[static_cast<std::size_t>(slot)];
                p = {centre.x + (p.x - centre.x) * ratio, centre.y + (p.y - centre.y) * ratio};
            }
        }
        for (int slot = 1; slot <= edges.cornerCount; ++slot)
            corner[static_cast<std::size_t>(slot)] = toSingle(corner[static_cast<std::size_t>(slot)]);
        const auto at = [&](int slot) { return corner[static_cast<std::size_t>(slot)]; };
        // Paths go to the surface as continued lines, pairs as separate ones.
        s.line(at(edges.path[0]).x, at(edges.path[0]).y, at(edges.path[1]).x, at(edges.path[1]).y, c);
        for (std::size_t i = 2; i < edges.path.size(); ++i)
            s.lineTo(at(edges.path[i]).x, at(edges.path[i]).y, c);
        for (const auto& pair : edges.pairs)
            s.line(at(pair[0]).x, at(pair[0]).y, at(pair[1]).x, at(pair[1]).y, c);
    }
    if (store.draw.showCentres == 1) {
        const WindowPoint centre =
            toSingle(src.isImage ? imageElementCentreToWindow(store, e) : elementCentreToWindow(store, e));
        s.circle(centre.x, centre.y, kCentreDotRadius, c);
    }
}

void drawElementRange(const ModelStore& store, const Canvas& canvas, const ElementSource& src, std::int32_t first,
                      std::int32_t last, bool draw)
{
    checkView(store);
    draw::Surface& s = canvas.surface;
    draw::SurfaceBatch batch(s);
    s.fillStyle = draw::FillStyle::Solid;
    if (canvas.isPage())
        s.drawMode = draw::DrawMode::CopyPen;
    const ElementTable& t = src.table;
    const std::size_t stored = std::min({t.live.size(), t.displayed.size(), t.group.size(), t.type.size(),
                                         t.nodes.size(), t.centre.size()});
    for (std::int32_t e = first; e <= last; ++e) {
        const std::size_t k = checkedNumber(e, src.count, stored, src.isImage ? "image element" : "element");
        if (t.displayed[k] != 1 || (!src.isImage && t.live[k] != 1))
            continue;
        drawOneElement(store, canvas, src, k, draw);
    }
    s.fillStyle = draw::FillStyle::Transparent;
}

bool strictlyInside(const draw::Surface& s, WindowPoint p)
{
    const double left = s.scaleLeft(), top = s.scaleTop();
    return left < p.x && p.x < left + s.scaleWidth() && top < p.y && p.y < top + s.scaleHeight();
}

void beginNodePoints(const ModelStore& store, const Canvas& canvas, bool setColour)
{
    draw::Surface& s = canvas.surface;
    if (canvas.isPage()) {
        s.drawWidth = 10;
        s.drawMode = draw::DrawMode::CopyPen;
    } else {
        if (setColour) {
            s.foreColor = static_cast<draw::Color>(store.colours.node);
            s.fillColor = static_cast<draw::Color>(store.colours.node);
        }
        s.drawWidth = 2;
    }
}

void endNodePoints(const Canvas& canvas) { canvas.surface.drawWidth = canvas.isPage() ? 3 : 1; }

void nodePoint(const ModelStore& store, const Canvas& canvas, WindowPoint p)
{
    p = toSingle(p);
    if (!strictlyInside(canvas.surface, p))
        return;
    // The window sets points in its pen colour, the page in the node colour.
    if (canvas.isPage())
        canvas.surface.pset(p.x, p.y, static_cast<draw::Color>(store.colours.node));
    else
        canvas.surface.pset(p.x, p.y);
}

} // namespace

ElementEdges elementEdges(std::int16_t type)
{
    switch (type) {
    case 1:
    case 4:
    case 5:
    case 8:
        return {kHexPath, kHexPairs, 8};
    case 2:
    case 6:
        return {kPrismPath, kPrismPairs, 6};
    case 3:
    case 7:
        return {kTetraPath, kTetraPairs, 4};
    default:
        return {};
    }
}

void drawMeshWireframe(const ModelStore& store, const Canvas& canvas)
{
    // A view that cannot be drawn would fail in every part below: say it once.
    if (const auto problem = viewProblem(store.view)) {
        reportFailure(canvas, kElementsMessage, *problem);
        return;
    }
    // One painter for the whole picture rather than one per line.
    draw::SurfaceBatch batch(canvas.surface);
    if (store.draw.showNodes == 1) {
        drawNodes(store, canvas, 1, store.nodes.count);
        if (store.draw.wholeSymmetricModel == 1)
            drawImageNodes(store, canvas);
    }
    drawElements(store, canvas, 1, store.elements.count, true);
    if (store.draw.wholeSymmetricModel == 1)
        drawImageElements(store, canvas, true);
}

void drawElements(const ModelStore& store, const Canvas& canvas, std::int32_t first, std::int32_t last, bool draw)
{
    runTrapped(canvas, kElementsMessage, [&] {
        drawElementRange(store, canvas, {store.elements, store.elements.count, false}, first, last, draw);
    });
}

void drawImageElements(const ModelStore& store, const Canvas& canvas, bool draw)
{
    runTrapped(canvas, kImageElementsMessage, [&] {
        drawElementRange(store, canvas, {store.image.elements, store.image.elementCount, true}, 1,
                         store.image.elementCount, draw);
    });
}

void drawNodes(const ModelStore& store, const Canvas& canvas, std::int32_t first, std::int32_t last)
{
    runTrapped(canvas, kNodesMessage, [&] {
        checkView(store);
        draw::SurfaceBatch batch(canvas.surface);
        beginNodePoints(store, canvas, true);
        const NodeTable& t = store.nodes;
        for (std::int32_t n = first; n <= last; ++n) {
            const std::size_t k = checkedNumber(n, t.count, t.live.size(), "node");
            if (t.live[k] == 1)
                nodePoint(store, canvas, nodeToWindow(store, n));
        }
        endNodePoints(canvas);
    });
}

void drawImageNodes(const ModelStore& store, const Canvas& canvas)
{
    if (store.draw.wholeSymmetricModel != 1)
        return;
    runTrapped(canvas, kImageNodesMessage, [&] {
        checkView(store);
        draw::SurfaceBatch batch(canvas.surface);
        // The window's image points take the pen colour drawNodes left (the node colour).
        beginNodePoints(store, canvas, false);
        for (std::int32_t n = 1; n <= store.image.nodeCount; ++n)
            nodePoint(store, canvas, imageNodeToWindow(store, n));
        endNodePoints(canvas);
    });
}

} // namespace kv::prepost
