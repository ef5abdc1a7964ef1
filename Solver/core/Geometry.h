#pragma once
// Element geometry and small vector routines shared by the model reader, the orientation and
// frame set-up, the field kernels and the field library. All of them are plain functions of
// their arguments: they keep no state, allocate nothing and check nothing, because they run
// inside the tightest loops of the field, matrix and force calculations.
//
// The constants are the solver's own decimal ones (0.16666666667 rather than 1/6, the
// single-precision 0.2 for face points), and sums run in the order given, so that results
// agree to the last bit with the field library.
#include "Solver/core/ComModul.h"

#include <array>

namespace kv::solver {

/// The solver's "one sixth": the double nearest to 0.16666666667, not 1/6.
inline constexpr double kSixth = 0.16666666667;
/// The single-precision value of 0.2 widened to double: the face-point factor.
inline constexpr double kFifthSingle = 0.20000000298023224;

/// Node indices of an element's eight corner slots; [0] unused, 0 for an empty slot.
using CornerIndices = std::array<int, 9>;
/// Positions of an element's eight corner slots (metres); [0] unused, the origin for an
/// empty slot.
using CornerPoints = std::array<Vec3, 9>;

/// The node indices of the eight corner slots of `el`, each node number taken through the
/// node-number map; an empty slot (node number 0) yields index 0.
/// Precondition: every node number of `el` is 0 or borne by a node (the reader checks this).
inline CornerIndices ElementNodes(const NodeArrays& nodes, const Element& el)
{
    CornerIndices n{};
    for (int s = 1; s <= 8; ++s)
        n[s] = nodes.nodeIndexOf[static_cast<std::size_t>(el.nodes[s])];
    return n;
}
/// ElementNodes of element index e (1..elementCount) of `model`.
inline CornerIndices ElementNodes(const ComModul& model, int e)
{
    return ElementNodes(model.nodes, model.elements.element[static_cast<std::size_t>(e)]);
}

/// The positions of the eight corner slots of `el` (through ElementNodes).
inline CornerPoints ElementCorners(const NodeArrays& nodes, const Element& el)
{
    const CornerIndices n = ElementNodes(nodes, el);
    CornerPoints p{};
    for (int s = 1; s <= 8; ++s)
        p[s] = nodes.nodeXyz[static_cast<std::size_t>(n[s])];
    return p;
}
inline CornerPoints ElementCorners(const ComModul& model, int e)
{
    return ElementCorners(model.nodes, model.elements.element[static_cast<std::size_t>(e)]);
}

/// c = a × b: (ay·bz − az·by, az·bx − ax·bz, ax·by − ay·bx).
inline Vec3 CrossProduct(const Vec3& a, const Vec3& b) { return cross(a, b); }

/// |p2 − p1|.
inline double PointDistance(const Vec3& p1, const Vec3& p2)
{
    const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

/// The determinant of the matrix with rows (a1, a2, a3), (a4, a5, a6), (a7, a8, a9):
/// a1(a5·a9 − a6·a8) + a2(a6·a7 − a4·a9) + a3(a4·a8 − a5·a7).
inline double TripleProduct(double a1, double a2, double a3, double a4, double a5, double a6,
                            double a7, double a8, double a9)
{
    return a1 * (a5 * a9 - a6 * a8) + a2 * (a6 * a7 - a4 * a9) + a3 * (a4 * a8 - a5 * a7);
}
/// A · (B × C), evaluated as the determinant with rows A, B, C.
inline double TripleProduct(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return TripleProduct(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
}

/// Volume of the tetrahedron p1..p4 in m³, never negative:
/// |(p2 − p1) · ((p3 − p1) × (p4 − p1))| × 0.16666666667.
double TetraVolume(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4);
/// TetraVolume of the nodes at indices n1..n4.
inline double TetraVolume(const NodeArrays& nodes, int n1, int n2, int n3, int n4)
{
    const auto& xyz = nodes.nodeXyz;
    return TetraVolume(xyz[static_cast<std::size_t>(n1)], xyz[static_cast<std::size_t>(n2)],
                       xyz[static_cast<std::size_t>(n3)], xyz[static_cast<std::size_t>(n4)]);
}

/// The centroid of an element of type `type` with corner positions `p`: the sum of the used
/// corners (8, 6 or 4) times 0.125, 0.16666666667 or 0.25. For a type outside 1..8 `c` is
/// left as the caller passed it.
void ElementCentroid(int type, const CornerPoints& p, Vec3& c);

/// (centroid + p1 + p2 + p3) × 0.25: the collocation point of a triangular face.
Vec3 FaceTetraPoint(const Vec3& centroid, const Vec3& p1, const Vec3& p2, const Vec3& p3);
/// (centroid + p1 + p2 + p3 + p4) × 0.20000000298023224: the collocation point of a
/// quadrilateral face.
Vec3 FacePyramidPoint(const Vec3& centroid, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                      const Vec3& p4);

/// Unit normal of the triangle p1, p2, p3 by the right-hand rule: (p2 − p1) × (p3 − p1)
/// normalised. A degenerate triangle (zero cross product) gives the zero vector.
Vec3 TriNormal(const Vec3& p1, const Vec3& p2, const Vec3& p3);
/// Unit normal of the quadrilateral p1..p4: the normalised sum of the cross products of
/// consecutive edges (an area-weighted mean for a warped face). A degenerate face gives the
/// zero vector.
Vec3 QuadNormal(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4);

/// t · r, formed completely before it is returned (so a caller may assign it to t).
Mat3 MatMul3(const Mat3& t, const Mat3& r);

/// Makes every symmetry-plane normal a unit vector (no tolerance: any non-zero length is
/// normalised) and removes the planes whose normal is exactly zero, moving the later planes
/// down with all their fields and lowering planeCount.
void NormalisePlaneNormals(SymmetryData& symmetry);

/// Centroid, volume, face normals and face collocation points of one element, for types
/// 1..8 (other types are left untouched). The corners must already be right-handed
/// (OrientElements) for the normals to point outwards.
void ComputeElementGeometry(const NodeArrays& nodes, Element& el);
/// ComputeElementGeometry for every element of the model.
void ComputeDerivedGeometry(ComModul& model);

} // namespace kv::solver
