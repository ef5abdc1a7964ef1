#include "prepost/hiddenline/ColourCoded.h"

#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/hiddenline/FilledDisplay.h"

#include <cmath>
#include <optional>

namespace kv::prepost {

int contourLevel(double v, double start, double step)
{
    int k = 0;
    double t = start;
    while (v >= t && k < 16) {
        t += step;
        ++k;
    }
    return k;
}

namespace {

// One quantity: its value for own element e or image element e, when it has one.
struct Quantity {
    double start, step;
    std::function<std::optional<double>(const ModelStore&, std::int32_t e, bool image)> value;
};

std::optional<double> scalarValue(const ScalarSet& s, std::int32_t e)
{
    const auto k = std::size_t(e);
    if (e < 1 || e > s.count || k >= s.present.size() || k >= s.value.size() || s.present[k] != 1)
        return std::nullopt;
    return s.value[k];
}

std::optional<double> magnitudeValue(const VectorSet& s, std::int32_t e)
{
    const auto k = std::size_t(e);
    if (e < 1 || e > s.count || k >= s.present.size() || k >= s.x.size() || s.present[k] != 1)
        return std::nullopt;
    return std::sqrt(s.x[k] * s.x[k] + s.y[k] * s.y[k] + s.z[k] * s.z[k]);
}

Quantity permeability(const ModelStore& s)
{
    return {s.scales.permeabilityContourStart, s.scales.permeabilityContourStep,
            [](const ModelStore& st, std::int32_t e, bool image) {
                if (image && e > st.image.elementCount)
                    return std::optional<double>{};
                return scalarValue(image ? st.image.results.permeability : st.results.permeability, e);
            }};
}

Quantity momentMagnitude(const ModelStore& s)
{
    return {s.scales.momentContourStart, s.scales.momentContourStep,
            [](const ModelStore& st, std::int32_t e, bool image) {
                if (image && e > st.image.elementCount)
                    return std::optional<double>{};
                return magnitudeValue(image ? st.image.results.moment : st.results.moment, e);
            }};
}

draw::Color contourColour(const ModelStore& s, const Quantity& q, double v)
{
    return static_cast<draw::Color>(s.colours.contour[std::size_t(contourLevel(v, q.start, q.step))]) & 0xFFFFFF;
}

void drawOutlines(ModelStore& store, draw::Surface& surface, const ElementMarkDrawer& mark, DrawTarget target,
                  const Quantity& q)
{
    if (target == DrawTarget::Page)
        surface.drawMode = draw::DrawMode::CopyPen;
    const ElementTable& el = store.elements;
    for (std::int32_t e = 1; e <= el.count && std::size_t(e) < el.live.size(); ++e) {
        const auto v = q.value(store, e, false);
        if (!v || el.live[std::size_t(e)] != 1 || el.displayed[std::size_t(e)] != 1)
            continue;
        surface.foreColor = contourColour(store, q, *v);
        mark(surface, e, false);
    }
    if (store.draw.wholeSymmetricModel != 1)
        return;
    const ElementTable& im = store.image.elements;
    for (std::int32_t e = 1; e <= store.image.elementCount && std::size_t(e) < im.displayed.size(); ++e) {
        const auto v = q.value(store, e, true);
        if (!v || im.displayed[std::size_t(e)] != 1)
            continue;
        surface.foreColor = contourColour(store, q, *v);
        mark(surface, e, true);
    }
}

void paintQuantity(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target,
                   const Quantity& q)
{
    const auto colour = [&](std::int32_t e, bool image) {
        const auto v = q.value(store, e, image);
        return v ? static_cast<std::int32_t>(contourColour(store, q, *v)) : 0;
    };
    paintElementColours(
        store, surface, view, target, [&](std::int32_t e) { return colour(e, false); },
        [&](std::int32_t e) { return colour(e, true); });
}

} // namespace

void drawPermeabilityOutlines(ModelStore& store, draw::Surface& surface, const ElementMarkDrawer& mark,
                              DrawTarget target)
{
    drawOutlines(store, surface, mark, target, permeability(store));
}

void drawMomentMagnitudeOutlines(ModelStore& store, draw::Surface& surface, const ElementMarkDrawer& mark,
                                 DrawTarget target)
{
    drawOutlines(store, surface, mark, target, momentMagnitude(store));
}

void paintPermeability(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target)
{
    paintQuantity(store, surface, view, target, permeability(store));
}

void paintMomentMagnitude(ModelStore& store, draw::Surface& surface, const ViewTransform& view, DrawTarget target)
{
    paintQuantity(store, surface, view, target, momentMagnitude(store));
}

} // namespace kv::prepost
