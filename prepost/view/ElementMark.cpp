#include "prepost/view/ElementMark.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kv::prepost {

namespace {

constexpr RoutineMessage kMarkMessage{"描画", "UK175", "UK176"};
constexpr RoutineMessage kImageMarkMessage{"描画", "UK177", "UK178"};

void drawMark(const ModelStore& store, const Canvas& canvas, std::int32_t e, bool image)
{
    if (const auto problem = viewProblem(store.view))
        throw DrawFailure(*problem);
    const ElementTable& t = image ? store.image.elements : store.elements;
    const std::int32_t count = image ? store.image.elementCount : store.elements.count;
    if (e < 1 || e > count || static_cast<std::size_t>(e) >= std::min(t.type.size(), t.nodes.size()))
        throw std::out_of_range((image ? "image element " : "element ") + std::to_string(e) +
                                " is outside its table (count " + std::to_string(count) + ")");
    const auto k = static_cast<std::size_t>(e);
    draw::Surface& s = canvas.surface;
    const draw::Color c = s.foreColor;
    const auto node = [&](int slot) {
        const std::int32_t n = t.nodes[k][static_cast<std::size_t>(slot)];
        return toSingle(image ? imageNodeToWindow(store, n) : nodeToWindow(store, n));
    };
    const auto centre = [&] { return toSingle(image ? imageElementCentreToWindow(store, e) : elementCentreToWindow(store, e)); };
    switch (t.type[k]) {
    case 1:
    case 4:
    case 5:
    case 8: {
        WindowPoint n[9];
        for (int slot = 1; slot <= 8; ++slot)
            n[slot] = node(slot);
        for (int slot = 1; slot <= 4; ++slot)
            s.line(n[slot].x, n[slot].y, n[9 - slot].x, n[9 - slot].y, c);
        return;
    }
    case 2:
    case 6:
    case 3:
    case 7: {
        const int corners = (t.type[k] == 2 || t.type[k] == 6) ? 6 : 4;
        WindowPoint n[7];
        for (int slot = 1; slot <= corners; ++slot)
            n[slot] = node(slot);
        const WindowPoint m = centre();
        // Paths N1 → C → N2, N3 → C → N4 (, N5 → C → N6).
        for (int slot = 1; slot < corners; slot += 2) {
            s.line(n[slot].x, n[slot].y, m.x, m.y, c);
            s.lineTo(n[slot + 1].x, n[slot + 1].y, c);
        }
        return;
    }
    default:
        return;
    }
}

} // namespace

void drawElementMark(const ModelStore& store, const Canvas& canvas, std::int32_t e)
{
    runTrapped(canvas, kMarkMessage, [&] { drawMark(store, canvas, e, false); });
}

void drawImageElementMark(const ModelStore& store, const Canvas& canvas, std::int32_t e)
{
    runTrapped(canvas, kImageMarkMessage, [&] { drawMark(store, canvas, e, true); });
}

} // namespace kv::prepost
