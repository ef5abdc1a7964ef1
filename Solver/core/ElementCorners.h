#pragma once
// Corner positions of one element and the face and surface-triangle numbering the field
// routines walk. Slots are 1-based like the element's node slots; slot 0 is unused.
#include "Solver/core/ComModul.h"

#include <array>

namespace kv::solver {

/// Positions of corner slots 1..8 (metres); an empty slot is the origin.
using Corners = std::array<Vec3, 9>;

/// The element's corner positions, through the node-number map. A node number outside the
/// map yields the origin (the reader rejects such models; this only keeps the lookup safe).
Corners ElementCorners(const ComModul& model, int element);

/// Number of faces of a volume type: 6 for types 1, 4, 5, 8; 5 for 2, 6; 4 for 3, 7; else 0.
int FaceCountOf(int type);
/// Number of surface triangles of a volume type: 12, 8 or 4; 0 for other types.
int TriangleCountOf(int type);

/// Corners of face f (1..FaceCountOf) in cyclic order, outward by the right-hand rule;
/// the fourth entry is 0 for a triangular face.
const std::array<int, 4>& FaceCornersOf(int type, int face);
/// Corners of surface triangle t (1..TriangleCountOf) in the order its frame was built from.
const std::array<int, 3>& TriangleCornersOf(int type, int triangle);
/// First triangle of face f and the number of triangles (1 or 2) it is split into.
struct TriangleRange { int first, count; };
TriangleRange TrianglesOfFace(int type, int face);

} // namespace kv::solver
