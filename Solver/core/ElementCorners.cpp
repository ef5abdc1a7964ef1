/*
 * Maps an element's corner slots to node coordinates and holds, per shape, the corner numbers of
 * each face and each surface triangle. The face and triangle counts bound the lookups, and
 * FaceCornersOf and TriangleCornersOf return empty entries outside them. TrianglesOfFace links a
 * face to its consecutive triangle numbers, matching the split of each quadrilateral into two
 * triangles in the tables.
 */
#include "Solver/core/ElementCorners.h"

namespace kv::solver {

namespace {

using Face = std::array<int, 4>;
using Tri = std::array<int, 3>;

// Index 0 of each table is unused so that face and triangle numbers index directly.
constexpr std::array<Face, 7> kHexFaces = {{{}, {1, 3, 4, 2}, {5, 6, 8, 7}, {3, 7, 8, 4},
                                            {1, 2, 6, 5}, {1, 5, 7, 3}, {2, 4, 8, 6}}};
// Triangular faces end in 0 as their unused fourth corner. Prism face 6 and tetrahedron faces 5
// and 6 stay empty.
constexpr std::array<Face, 7> kPrismFaces = {{{}, {1, 3, 2, 0}, {4, 5, 6, 0}, {1, 2, 5, 4},
                                              {2, 3, 6, 5}, {3, 1, 4, 6}, {}}};
constexpr std::array<Face, 7> kTetraFaces = {{{}, {1, 3, 2, 0}, {1, 4, 3, 0}, {1, 2, 4, 0},
                                              {4, 2, 3, 0}, {}, {}}};

// A quadrilateral face A, B, C, D is split into A, B, D and C, D, B.
constexpr std::array<Tri, 13> kHexTriangles = {{{}, {1, 3, 2}, {4, 2, 3}, {5, 6, 7}, {8, 7, 6},
                                                {3, 7, 4}, {8, 4, 7}, {1, 2, 5}, {6, 5, 2},
                                                {1, 5, 3}, {7, 3, 5}, {2, 4, 6}, {8, 6, 4}}};
constexpr std::array<Tri, 13> kPrismTriangles = {{{}, {1, 3, 2}, {4, 5, 6}, {1, 2, 4}, {5, 4, 2},
                                                  {2, 3, 5}, {6, 5, 3}, {3, 1, 6}, {4, 6, 1}}};
constexpr std::array<Tri, 13> kTetraTriangles = {{{}, {1, 3, 2}, {1, 4, 3}, {1, 2, 4}, {4, 2, 3}}};

// These are returned by reference for out-of-range numbers, so callers get zero corner numbers
// instead of a dangling reference.
constexpr Face kNoFace{};
constexpr Tri kNoTriangle{};

} // namespace

Corners ElementCorners(const ComModul& model, int element)
{
    const Element& el = model.elements.element[element];
    const auto& map = model.nodes.nodeIndexOf;
    const auto& xyz = model.nodes.nodeXyz;
    Corners c{};
    for (int k = 1; k <= 8; ++k) {
        const int number = el.nodes[k];
        // Node numbers map through nodeIndexOf. Numbers out of range, unmapped (−1) or mapped to
        // slot 0 leave the corner at the zero vector, as do the unused slots 7 and 8 of a prism.
        if (number > 0 && number < static_cast<int>(map.size())) {
            const int index = map[number];
            if (index > 0 && index < static_cast<int>(xyz.size()))
                c[k] = xyz[index];
        }
    }
    return c;
}

int FaceCountOf(int type)
{
    switch (type) {
    // Box types 4 and 8 share the hexahedron tables and counts.
    case 1: case 4: case 5: case 8: return 6;
    case 2: case 6: return 5;
    case 3: case 7: return 4;
    default: return 0;
    }
}

int TriangleCountOf(int type)
{
    switch (type) {
    case 1: case 4: case 5: case 8: return 12;
    case 2: case 6: return 8;
    case 3: case 7: return 4;
    default: return 0;
    }
}

const std::array<int, 4>& FaceCornersOf(int type, int face)
{
    if (face < 1 || face > FaceCountOf(type))
        return kNoFace;
    switch (shapeOf(type)) {
    case 2: return kPrismFaces[face];
    case 3: return kTetraFaces[face];
    default: return kHexFaces[face];
    }
}

const std::array<int, 3>& TriangleCornersOf(int type, int triangle)
{
    if (triangle < 1 || triangle > TriangleCountOf(type))
        return kNoTriangle;
    switch (shapeOf(type)) {
    case 2: return kPrismTriangles[triangle];
    case 3: return kTetraTriangles[triangle];
    default: return kHexTriangles[triangle];
    }
}

TriangleRange TrianglesOfFace(int type, int face)
{
    switch (shapeOf(type)) {
    // Prism triangles 1 and 2 are faces 1 and 2 themselves. Quadrilateral face f owns triangles 2f
    // − 3 and 2f − 2, so face 3 gets triangles 3 and 4, split from corners 1, 2, 5, 4.
    case 2: return face <= 2 ? TriangleRange{face, 1} : TriangleRange{2 * face - 3, 2};
    // Each tetrahedron face is a single triangle with the same number.
    case 3: return {face, 1};
    // Hexahedron and box face f owns triangles 2f − 1 and 2f, so face 6 gets triangles 11 and 12.
    default: return {2 * face - 1, 2};
    }
}

} // namespace kv::solver
