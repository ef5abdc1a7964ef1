#pragma once
// The mesh as a wire frame (DrawMethod 0, all edges; 1, every element shrunk about its own
// centre): element edges in their group's colour, element centres as filled dots, nodes as
// points. One routine per picture part, for the window and the printer page alike (the
// Canvas says which); on failure each shows its own coded message and returns normally.
#include "prepost/model/ModelStore.h"
#include "prepost/view/DrawCanvas.h"

#include <array>
#include <cstdint>
#include <span>

namespace kv::prepost {

/// The element types' edges in drawing order: one path (each point joined to the next),
/// then separate pairs. Corner numbers are node slots 1..8; an empty path means no lines.
struct ElementEdges {
    std::span<const int> path;
    std::span<const std::array<int, 2>> pairs;
    int cornerCount = 0;
};
/// Edges of an ElementType: 1, 4, 5, 8 hexahedra (12 edges), 2, 6 prisms (9), 3, 7
/// tetrahedra (6); any other type none.
ElementEdges elementEdges(std::int16_t type);

/// The whole picture of DrawMethod 0 and 1: nodes (and image nodes) when nodes are shown,
/// then the elements, then the image elements when the whole symmetric model is shown. A
/// view that cannot be drawn (zoom, offsets or matrix not finite) draws nothing and is
/// reported once, with the element drawing's message.
void drawMeshWireframe(const ModelStore& store, const Canvas& canvas);

/// Elements first..last that are live and displayed, in their group colour; on the window
/// `draw` false erases them in the window's background colour (the page always draws).
/// Shrunk about the centre in DrawMethod 1; centre dots of radius 30 when centres are shown.
/// Fill style solid while it draws, transparent after. Messages UK161 / UK162.
void drawElements(const ModelStore& store, const Canvas& canvas, std::int32_t first, std::int32_t last,
                  bool draw = true);
/// Every displayed element of the SymmetryImage, as drawElements. Messages UK163 / UK164.
void drawImageElements(const ModelStore& store, const Canvas& canvas, bool draw = true);
/// Live nodes first..last as points, those strictly inside the surface's scale rectangle.
/// Window: node colour, pen width 2, then 1. Page: pen width 10 and copy pen, then width 3.
/// Messages UK179 / UK180.
void drawNodes(const ModelStore& store, const Canvas& canvas, std::int32_t first, std::int32_t last);
/// Every image node as a point, only when the whole symmetric model is shown.
/// Messages UK181 / UK182.
void drawImageNodes(const ModelStore& store, const Canvas& canvas);

} // namespace kv::prepost
