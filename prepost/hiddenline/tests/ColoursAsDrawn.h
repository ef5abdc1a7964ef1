#pragma once
// The pictures drawn on a recording surface and checked against the brute-force reference as
// drawn, colours included: for the reference tests and for bench/hiddenline_sweep, which runs
// the same checks over many more piles and views.
#include "VisibilityReference.h"
#include "platform/draw/RecordingSurface.h"
#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/hiddenline/FilledDisplay.h"
#include "prepost/hiddenline/Pictures.h"

#include <cstdint>

namespace kv::prepost::test {

/// The hidden-line pictures' colours: each element's group colour (the models keep their
/// groups within the palette's ten).
inline std::uint32_t groupColourOf(const ModelStore& s, bool image, std::int32_t e)
{
    const ElementTable& t = image ? s.image.elements : s.elements;
    return s.colours.groupPalette.at(std::size_t(t.group.at(std::size_t(e))));
}

/// A colour of its own for every element, own and image, none of them white minus another
/// (the outline colours all have the top bit of red set, the fills none).
inline std::uint32_t ownColourOf(bool image, std::int32_t e)
{
    return (std::uint32_t(2 * e + (image ? 1 : 0)) * 0x9E3Bu) & 0x7FFFFFu;
}

struct LinesAsDrawn {
    VisibilityCheck visibility;
    ColourCheck colours;
};

/// Draws the store's view in hidden-line method 2, 3, 5 or 6 from scratch (every cache
/// cleared) on a window-sized recording surface and checks the pieces and the lines drawn.
inline LinesAsDrawn checkLinesAsDrawn(ModelStore& s, int method)
{
    draw::RecordingSurface surface(1600, 1000);
    const ViewTransform v = viewTransformOf(s);
    s.caches = DrawCacheFlags{};
    s.draw.drawMethod = std::int16_t(method);
    const bool mesh = method <= 3;
    (mesh ? drawMeshHiddenLines : drawBoundaryHiddenLines)(s, surface, v, DrawTarget::Window);
    const PictureEdges edges = mesh ? PictureEdges::Mesh : PictureEdges::Boundary;
    return {checkVisibility(s, edges),
            checkLineColours(s, edges, surface.primitives(),
                             [&s](bool image, std::int32_t e) { return groupColourOf(s, image, e); })};
}

/// Paints the store's view in the filled picture from scratch, every element in a colour of
/// its own, and checks the colours on top.
inline ColourCheck checkPaintedAsDrawn(ModelStore& s)
{
    draw::RecordingSurface surface(1600, 1000);
    s.caches = DrawCacheFlags{};
    paintElementColours(
        s, surface, viewTransformOf(s), DrawTarget::Window,
        [](std::int32_t e) { return std::int32_t(ownColourOf(false, e)); },
        [](std::int32_t e) { return std::int32_t(ownColourOf(true, e)); });
    return checkPaintedColours(s, surface.primitives(), ownColourOf);
}

} // namespace kv::prepost::test
