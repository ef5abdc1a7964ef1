#pragma once
// Edges, faces and the faces meeting at each edge, by element shape. Slots are the element's
// node slots 1..8: a hexahedron's 1, 2, 4, 3 trace one end face and 5, 6, 8, 7 the other
// (slot k + 4 opposite k), a prism's 1, 2, 3 and 4, 5, 6 are its triangles, a tetrahedron
// joins all pairs of 1..4. Surface types (101..104) and unknown types have no entries.
#include <array>
#include <cstdint>
#include <span>

namespace kv::prepost::shape {

enum class Family { None, Hexahedron, Prism, Tetrahedron };

constexpr Family familyOf(int elementType)
{
    switch (elementType) {
    case 1: case 4: case 5: case 8: return Family::Hexahedron;
    case 2: case 6: return Family::Prism;
    case 3: case 7: return Family::Tetrahedron;
    default: return Family::None;
    }
}

using SlotPair = std::array<std::int8_t, 2>;
/// A face: its corner slots in stored order and how many there are (3 or 4).
struct Face {
    std::array<std::int8_t, 4> slots;
    std::int8_t count;
};

inline constexpr SlotPair hexEdges[12] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {1, 5}, {2, 6},
                                          {3, 7}, {4, 8}, {1, 3}, {2, 4}, {5, 7}, {6, 8}};
inline constexpr SlotPair prismEdges[9] = {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}};
inline constexpr SlotPair tetEdges[6] = {{1, 2}, {2, 3}, {3, 1}, {2, 4}, {1, 4}, {3, 4}};

/// Faces with outward right-hand normals over the stored order (local faces 1..n).
inline constexpr Face hexFaces[6] = {{{1, 3, 4, 2}, 4}, {{5, 6, 8, 7}, 4}, {{7, 8, 4, 3}, 4},
                                     {{1, 2, 6, 5}, 4}, {{3, 1, 5, 7}, 4}, {{2, 4, 8, 6}, 4}};
inline constexpr Face prismFaces[5] = {{{1, 3, 2, 0}, 3}, {{4, 5, 6, 0}, 3}, {{1, 2, 5, 4}, 4},
                                       {{2, 3, 6, 5}, 4}, {{3, 1, 4, 6}, 4}};
inline constexpr Face tetFaces[4] = {{{1, 3, 2, 0}, 3}, {{2, 3, 4, 0}, 3}, {{1, 2, 4, 0}, 3}, {{1, 4, 3, 0}, 3}};

/// The two local faces that meet at each local edge.
inline constexpr SlotPair hexEdgeFaces[12] = {{1, 4}, {1, 3}, {2, 4}, {2, 3}, {4, 5}, {4, 6},
                                              {3, 5}, {3, 6}, {1, 5}, {1, 6}, {2, 5}, {2, 6}};
inline constexpr SlotPair prismEdgeFaces[9] = {{1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}, {3, 5}, {3, 4}, {4, 5}};
inline constexpr SlotPair tetEdgeFaces[6] = {{1, 3}, {1, 2}, {1, 4}, {2, 3}, {3, 4}, {2, 4}};

/// The faces the single-element painter tries, in its order (same faces and orientation,
/// other starting corners).
inline constexpr Face hexPaintFaces[6] = {{{1, 3, 4, 2}, 4}, {{7, 5, 6, 8}, 4}, {{3, 7, 8, 4}, 4},
                                          {{5, 1, 2, 6}, 4}, {{7, 3, 1, 5}, 4}, {{6, 2, 4, 8}, 4}};
inline constexpr Face prismPaintFaces[5] = {{{1, 3, 2, 0}, 3}, {{4, 5, 6, 0}, 3}, {{4, 1, 2, 5}, 4},
                                            {{5, 2, 3, 6}, 4}, {{6, 3, 1, 4}, 4}};
inline constexpr Face tetPaintFaces[4] = {{{1, 3, 2, 0}, 3}, {{3, 1, 4, 0}, 3}, {{4, 1, 2, 0}, 3}, {{4, 2, 3, 0}, 3}};

inline std::span<const SlotPair> edges(int elementType)
{
    switch (familyOf(elementType)) {
    case Family::Hexahedron: return hexEdges;
    case Family::Prism: return prismEdges;
    case Family::Tetrahedron: return tetEdges;
    default: return {};
    }
}
inline std::span<const Face> faces(int elementType)
{
    switch (familyOf(elementType)) {
    case Family::Hexahedron: return hexFaces;
    case Family::Prism: return prismFaces;
    case Family::Tetrahedron: return tetFaces;
    default: return {};
    }
}
inline std::span<const SlotPair> edgeFaces(int elementType)
{
    switch (familyOf(elementType)) {
    case Family::Hexahedron: return hexEdgeFaces;
    case Family::Prism: return prismEdgeFaces;
    case Family::Tetrahedron: return tetEdgeFaces;
    default: return {};
    }
}
inline std::span<const Face> paintFaces(int elementType)
{
    switch (familyOf(elementType)) {
    case Family::Hexahedron: return hexPaintFaces;
    case Family::Prism: return prismPaintFaces;
    case Family::Tetrahedron: return tetPaintFaces;
    default: return {};
    }
}

} // namespace kv::prepost::shape
