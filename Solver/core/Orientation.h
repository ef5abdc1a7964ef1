#pragma once
// The corner, face and surface-triangle numbering of the element shapes, the orientation
// step that makes every volume element right-handed, and the orthonormal frames of the
// surface triangles that the charged-triangle kernel works in.
//
// Corner layout (slots of Element::nodes):
//   types 1, 4, 5, 8 (hexahedron, box): corners 1, 2, 4, 3 in this cyclic order form one
//     face; corner k + 4 is joined by an edge to corner k.
//   types 2, 6 (prism): 1, 2, 3 one triangle, 4, 5, 6 the other; k + 3 joined to k.
//   types 3, 7 (tetrahedron): corners 1 to 4.
// For a right-handed element every face and surface triangle below has, by the right-hand
// rule over its corners in the order given, an outward normal.
#include "Solver/core/ComModul.h"
#include "Solver/core/Geometry.h"

#include <array>

namespace kv::solver {

/// One face of an element shape: 3 or 4 corner slots in cyclic order.
struct FaceCorners {
    int cornerCount = 0;
    std::array<int, 4> corner{}; ///< corner slots 1..8; corner[3] is 0 for a triangle
};

/// One surface triangle: its three corner slots in order and the face it belongs to.
struct SurfaceTriangle {
    std::array<int, 3> corner{};
    int face = 0;
};

/// Number of faces of an element of type `type`: 6, 5 or 4; 0 for a type outside 1..8.
int faceCount(int type);
/// Number of surface triangles: 12, 8 or 4; 0 for a type outside 1..8.
int triangleCount(int type);

/// Face `face` (1..faceCount(type)) of the face numbering used for face charges, face points
/// and face normals.
const FaceCorners& ElementFaceTable(int type, int face);
/// Surface triangle `triangle` (1..triangleCount(type)). A quadrilateral face A, B, C, D is
/// split into the triangles A, B, D and C, D, B, in this order; face f of an eight-corner
/// element is triangles 2f − 1 and 2f.
const SurfaceTriangle& SurfaceTriangleTable(int type, int triangle);

/// The signed orientation test of an element: ((P2 − P1) × (P3 − P1)) · (Pt − P1) with
/// t = 5 for eight-corner types and t = 4 for prisms and tetrahedra. Negative means
/// left-handed. 0 for a type outside 1..8.
double OrientationProduct(int type, const CornerPoints& p);

/// Makes elements 1..count right-handed by reordering their node-number slots: the two
/// opposite faces of an eight-corner element or a prism are exchanged, slots 3 and 4 of a
/// tetrahedron. Zeroes the slots a prism (7, 8) or a tetrahedron (5 to 8) does not use,
/// whatever its handedness. A product of exactly 0 leaves the order; types outside 1..8 are
/// not touched.
void OrientElements(const NodeArrays& nodes, ElementArrays& elements, int count);
inline void OrientElements(ComModul& model)
{
    OrientElements(model.nodes, model.elements, model.elements.elementCount);
}

/// The frame of the triangle a, b, c: row 1 the unit vector from a to b, row 2 the unit
/// vector in the plane perpendicular to it on the side of c, row 3 their cross product (the
/// outward normal for a right-handed element). F·v gives v in the triangle's coordinates.
/// Returns false, and a zero frame, when a and b coincide or a, b, c are collinear.
bool TriangleFrame(const Vec3& a, const Vec3& b, const Vec3& c, Frame3& frame);

/// Fills the frames of every surface triangle of element index e (1..elementCount); slots
/// beyond the element's triangle count are not written. Returns false when any triangle is
/// degenerate (its frame is then zero); every other frame is still written.
bool BuildTriangleFrames(ComModul& model, int e);

} // namespace kv::solver
