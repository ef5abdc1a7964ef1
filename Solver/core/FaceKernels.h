#pragma once
// Closed-form field of a plane triangle and of a plane rectangle carrying a uniform surface
// charge density σ:  H(P) = σ/(4π) ∫ (P − Q)/|P − Q|³ dA(Q).
// σ is passed as μ0 times the density (tesla), so the result is μ0·H in tesla. Lengths in
// metres. The routines are pure, allocate nothing and are safe to call from many threads.
// Points on the face, on its edges and at its corners are allowed: the logarithm of an edge
// end is taken in a cancellation-free form with the distance to the edge's line held at a
// small floor (a vertex's own logarithm contributes 0), and the normal component is 0 within
// the in-plane limit.
#include "Solver/core/ComModul.h"

namespace kv::solver {

/// 1/(4π) of the triangle kernel (double precision).
inline constexpr double kInvFourPi = 0.07957747154594767;
/// 1/(4π) of the rectangle kernel: the single-precision value, widened.
inline constexpr double kInvFourPiSingle = 0.07957746833562851;
/// Factor of the triangle case tolerance (single-precision 1e-4, widened).
inline constexpr double kTriangleCaseFactor = 9.999999747378752e-05;
/// |z| at or below which the triangle's normal component is 0 (metres).
inline constexpr double kTriangleInPlane = 1e-06;
/// |z| at or below which the rectangle's normal component is 0 (single-precision 1e-6).
inline constexpr double kRectangleInPlane = 9.999999974752427e-07;

/// Fraction of an edge's length within which a field point counts as lying on the edge's line.
/// Rounding puts such a point a little off the line, differently in the frames of the two
/// triangles that share the edge; above the floor the two distances agree to many digits.
inline constexpr double kEdgeLineFloor = 1e-9;

/// −1, 0 or +1 by the sign of m; 0 for either signed zero.
int SignOf(double m);

/// ln|β + ρ·(√(a² + b² + h²) + ρ·a)|, and 0 when the expression is exactly zero.
double LogTerm(double a, double b, double h, double beta, double rho);

/// The same logarithm for one end of an edge, free of the cancellation in √(a² + b² + h²) + s
/// (s the signed distance along the edge, (β + ρ²·a)/ρ) when s is negative: there it takes
/// ln(ρ·d²/(R − s)), d² = `lineDist2` being the squared distance from the field point to the
/// edge's line, computed once per edge. Equals `LogTerm` where that is well conditioned. On
/// the line beyond the edge the two ends' d² cancel exactly, which gives the true field; on
/// the edge itself d² is held at its floor, so the edge shared by two coplanar triangles of one
/// charge cancels between them.
double EdgeLogTerm(double a, double b, double h, double beta, double rho, double lineDist2);

/// The three triangle cases, in the triangle frame with V1 at the origin: V2 = (X2, Y2, 0)
/// with Y2 ≈ 0, V3 = (X3, Y3, 0) with Y3 > 0, field point (x, y, z). Result in frame axes.
/// General: V3 over neither V1 nor V2 (obtuse triangles included).
Vec3 TriangleKernelGeneral(double X2, double Y2, double X3, double Y3, double x, double y, double z,
                           double sigma);
/// Right angle at V1: the apex is taken as lying exactly over V1.
Vec3 TriangleKernelRightAtV1(double X2, double Y2, double X3, double Y3, double x, double y,
                             double z, double sigma);
/// Right angle at V2: the apex is taken as lying exactly over V2.
Vec3 TriangleKernelRightAtV2(double X2, double Y2, double X3, double Y3, double x, double y,
                             double z, double sigma);

/// Field of the charged triangle V1 V2 V3 at P, in model axes. `frame` is the triangle's
/// stored frame (rows u, v, n) built from the vertices in this same order. The case is chosen
/// by the triangle's shape. A degenerate triangle (no extent along u or v) gives zero.
Vec3 TriangleKernel(const Frame3& frame, const Vec3& v1, const Vec3& v2, const Vec3& v3,
                    const Vec3& p, double sigma);

/// Field of a charged rectangle [−a, a] × [−b, b] in its own axes at (x, y, z) relative to its
/// centre (z along its normal); the result is in the same axes.
Vec3 RectangleKernel(double x, double y, double z, double a, double b, double sigma);

} // namespace kv::solver
