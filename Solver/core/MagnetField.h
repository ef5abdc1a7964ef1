#pragma once
// Field of a uniformly magnetised element through its equivalent surface charge σ = M·n on
// each face, and the field of single charged faces (the unknowns of compound elements).
// Magnetisation and densities are μ0 times the value (tesla), so the field is μ0·H in tesla.
// Hexahedra, prisms and tetrahedra are split into their surface triangles (each with its
// stored frame); the faces of a box are taken as rectangles. Pure, allocation-free.
#include "Solver/core/FaceTriangles.h"

namespace kv::solver {

/// Frames of surface triangles 1..12 of one element, as stored with the element.
using TriangleFrames = std::array<Frame3, 13>;

/// Outward unit normal of face `fc` from its corner loop; zero for a face without area.
Vec3 FaceUnitNormal(const Corners& corners, const FaceCorners& fc);

/// Field of a magnetised hexahedron, prism or tetrahedron (`type` 1-3 or 5-7) with
/// magnetisation m: the sum over its surface triangles with the densities of their faces.
Vec3 MagnetFieldTriangulated(int type, const Corners& corners, const TriangleFrames& frames,
                             const Vec3& p, const Vec3& m);
Vec3 MagnetFieldHexa(const Corners& c, const TriangleFrames& f, const Vec3& p, const Vec3& m);
Vec3 MagnetFieldPrism(const Corners& c, const TriangleFrames& f, const Vec3& p, const Vec3& m);
Vec3 MagnetFieldTetra(const Corners& c, const TriangleFrames& f, const Vec3& p, const Vec3& m);
/// Field of a magnetised box (a parallelepiped: six rectangles in a local frame).
Vec3 MagnetFieldBox(const Corners& corners, const Vec3& p, const Vec3& m);

/// Field of one charged surface triangle t of an element of `type`.
Vec3 ChargedTriangleField(int type, int t, const Corners& corners, const TriangleFrames& frames,
                          const Vec3& p, double sigma);
/// The rectangle a quadrilateral A, B, C, D is taken as: axes along the mean of opposite
/// edges, the normal their product, half sides a quarter of the two opposite edges' sum.
struct QuadRectangle {
    Vec3 centre, u, v, n;
    double halfU = 0.0, halfV = 0.0;
};
QuadRectangle QuadAsRectangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
/// Field of the quadrilateral A, B, C, D taken as a rectangle with density sigma.
Vec3 ChargedQuadField(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& p,
                      double sigma);
/// Field of face f of a compound element with density sigma: its triangles (types 5-7) or
/// its quadrilateral (type 8). Zero for a face the type does not have.
Vec3 CompoundFaceField(int type, int f, const Corners& corners, const TriangleFrames& frames,
                       const Vec3& p, double sigma);

/// The magnetised-element rule of the element's shape (types 1-8 by shape); zero otherwise.
Vec3 MagnetFieldOfShape(int type, const Corners& corners, const TriangleFrames& frames,
                        const Vec3& p, const Vec3& m);
/// The same for element `element` of a model.
Vec3 MagnetFieldOfElement(const ComModul& model, int element, const Vec3& p, const Vec3& m);

} // namespace kv::solver
