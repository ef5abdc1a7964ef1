#pragma once
// How the field routines walk an element's faces: corner positions and the surface
// triangles each face is split into (the numbering of ElementFaceTable and
// SurfaceTriangleTable).
#include "Solver/core/Geometry.h"
#include "Solver/core/Orientation.h"

namespace kv::solver {

/// Positions of corner slots 1..8 (metres); an empty slot is the origin.
using Corners = CornerPoints;

/// First surface triangle of a face and how many (1 or 2) it is split into.
struct TriangleRange {
    int first, count;
};
/// Face f of an eight-corner element is triangles 2f − 1 and 2f; of a prism, faces 1 and 2
/// are triangles 1 and 2 and face f = 3..5 is 2f − 3 and 2f − 2; of a tetrahedron, triangle f.
inline TriangleRange TrianglesOfFace(int type, int face)
{
    switch (shapeOf(type)) {
    case 2: return face <= 2 ? TriangleRange{face, 1} : TriangleRange{2 * face - 3, 2};
    case 3: return {face, 1};
    default: return {2 * face - 1, 2};
    }
}

} // namespace kv::solver
