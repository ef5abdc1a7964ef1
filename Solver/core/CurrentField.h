#pragma once
// Flux density of a uniformly current-carrying element:
//   B(P) = (μ0/4π) ∫ J × (P − Q)/|P − Q|³ dV(Q),  μ0/4π = 1e-7.
// Hexahedra, prisms and tetrahedra use one sample point per corner (halfway between the
// corner and the centroid); the rectangular box uses the exact closed form, defined at every
// point, its surface included. J in A/m², lengths in metres, B in tesla. Pure functions, no
// allocation, safe from many threads.
#include "Solver/core/FaceTriangles.h"

namespace kv::solver {

/// Hexahedron weight per unit volume: single-precision 1.25e-8, widened.
inline constexpr double kCurrentWeightHexa = 1.2500000146076218e-08;
/// Prism weight per unit volume: single-precision 1.66667e-8 (not 1e-7/6).
inline constexpr double kCurrentWeightPrism = 1.666670002009596e-08;
/// Tetrahedron weight per unit volume: single-precision 2.5e-8.
inline constexpr double kCurrentWeightTetra = 2.5000000292152436e-08;
/// μ0/4π of the box rule: single-precision 1e-7.
inline constexpr double kCurrentWeightBox = 1.0000000116860974e-07;

/// (J × R)/|R|³; zero when R is the zero vector (a sample point at the field point).
Vec3 BiotSavartTerm(const Vec3& r, const Vec3& j);

/// Closed-form corner term of the box integral; 0 at the corner itself.
double BoxCornerTerm(double x, double y, double z);
/// The eight signed corner terms of one component of the box integral.
double BoxCornerSum(double s1, double s2, double s3, double t1, double t2, double t3);
/// Box field in the box's own axes: p the point relative to the centre, h the half edges,
/// j the current density in those axes.
Vec3 BoxCurrentLocal(const Vec3& p, const Vec3& h, const Vec3& j);

/// Sampling rule over the first `cornerCount` corners with weight `weight`·V per corner sum.
Vec3 CurrentFieldSampled(const Corners& corners, int cornerCount, const Vec3& centroid,
                         double volume, double weight, const Vec3& p, const Vec3& j);
Vec3 CurrentFieldHexa(const Corners& corners, const Vec3& centroid, double volume, const Vec3& p,
                      const Vec3& j);
Vec3 CurrentFieldPrism(const Corners& corners, const Vec3& centroid, double volume, const Vec3& p,
                       const Vec3& j);
Vec3 CurrentFieldTetra(const Corners& corners, const Vec3& centroid, double volume, const Vec3& p,
                       const Vec3& j);
/// Exact field of a box given by its eight corners (edges 1-2, 1-3, 1-5 along its axes).
/// A box without three independent edge directions gives zero.
Vec3 CurrentFieldBox(const Corners& corners, const Vec3& centroid, const Vec3& p, const Vec3& j);

/// The rule of the element's shape (hexahedron for types 1 and 5, prism 2 and 6, tetrahedron
/// 3 and 7, box 4 and 8); zero for any other type.
Vec3 CurrentFieldOfShape(int type, const Corners& corners, const Vec3& centroid, double volume,
                         const Vec3& p, const Vec3& j);
/// The same for element `element` of a model.
Vec3 CurrentFieldOfElement(const ComModul& model, int element, const Vec3& p, const Vec3& j);

} // namespace kv::solver
