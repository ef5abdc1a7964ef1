/*
 * Computes the Biot–Savart flux density of a uniformly current-carrying volume element.
 * CurrentFieldOfElement fetches the corners and derived geometry, and CurrentFieldOfShape picks
 * the rule by type. Hexahedra, prisms and tetrahedra sum BiotSavartTerm over corner-based sample
 * points in CurrentFieldSampled. Boxes are projected onto their own axes, integrated exactly by
 * BoxCurrentLocal through BoxCornerSum and BoxCornerTerm, and mapped back with SolveRows.
 */
#include "Solver/core/CurrentField.h"

#include "Solver/core/Determinant.h"

#include <cmath>

namespace kv::solver {

Vec3 BiotSavartTerm(const Vec3& r, const Vec3& j)
{
    const double r2 = r.x * r.x + r.y * r.y + r.z * r.z;
    // The sampling rule is singular only when the field point is a sample point; leaving that
    // sample out keeps the sum finite.
    if (r2 == 0.0)
        return {};
    const double k = 1.0 / (std::sqrt(r2) * r2);
    // k is 1/|r|³, so the result is (j × r)/|r|³. With r = (1,0,0) and j = (0,0,1), the components
    // come out as (0, 1, 0).
    return {(j.y * r.z - r.y * j.z) * k, (r.x * j.z - j.x * r.z) * k, (j.x * r.y - j.y * r.x) * k};
}

double BoxCornerTerm(double x, double y, double z)
{
    const double r = std::sqrt(x * x + y * y + z * z);
    if (r == 0.0)
        return 0.0;
    const double yr = y / r, xr = x / r;
    // The log quotient halved is atanh(y/r). When |y/r| is 1, x and z are zero, so the term is
    // taken as 0 instead of multiplying 0 by an infinite log. tx applies the same rule with x.
    const double ty = std::fabs(yr) == 1.0 ? 0.0 : x * 0.5 * std::log((1.0 + yr) / (1.0 - yr));
    const double tx = std::fabs(xr) == 1.0 ? 0.0 : y * 0.5 * std::log((1.0 + xr) / (1.0 - xr));
    // With z = 0 the quotient would divide by zero, and the factor z makes the term zero anyway.
    const double tz = z == 0.0 ? 0.0 : z * std::atan((y / (z * r)) * x);
    return tz - tx - ty;
}

double BoxCornerSum(double s1, double s2, double s3, double t1, double t2, double t3)
{
    // With s the point offset and t the half edges, t + s and t − s are the distances to the two
    // bounding planes of each axis. Terms at t3 + s3 are added and those at t3 − s3 are
    // subtracted.
    const double ap = t1 + s1, am = t1 - s1;
    const double bp = t2 + s2, bm = t2 - s2;
    const double cp = t3 + s3, cm = t3 - s3;
    double g = 0.0;
    g += BoxCornerTerm(ap, bp, cp);
    g += BoxCornerTerm(ap, bm, cp);
    g += BoxCornerTerm(am, bp, cp);
    g += BoxCornerTerm(am, bm, cp);
    g -= BoxCornerTerm(ap, bp, cm);
    g -= BoxCornerTerm(ap, bm, cm);
    g -= BoxCornerTerm(am, bp, cm);
    g -= BoxCornerTerm(am, bm, cm);
    return g;
}

Vec3 BoxCurrentLocal(const Vec3& p, const Vec3& h, const Vec3& j)
{
    // The three calls permute the axes cyclically, giving g = (g1, g2, g3). The result is then j ×
    // g scaled by μ0/4π.
    const double g1 = BoxCornerSum(p.y, p.z, p.x, h.y, h.z, h.x);
    const double g2 = BoxCornerSum(p.z, p.x, p.y, h.z, h.x, h.y);
    const double g3 = BoxCornerSum(p.x, p.y, p.z, h.x, h.y, h.z);
    return {(j.y * g3 - j.z * g2) * kCurrentWeightBox, (j.z * g1 - j.x * g3) * kCurrentWeightBox,
            (j.x * g2 - j.y * g1) * kCurrentWeightBox};
}

Vec3 CurrentFieldSampled(const Corners& corners, int cornerCount, const Vec3& centroid,
                         double volume, double weight, const Vec3& p, const Vec3& j)
{
    Vec3 sum;
    for (int i = 1; i <= cornerCount; ++i) {
        const Vec3 s = corners[i] + centroid;
        // r is p minus the sample point (corner + centroid)/2. For a corner at (2,0,0) and the
        // centroid at the origin, the sample is (1,0,0).
        const Vec3 r{s.x * -0.5 + p.x, s.y * -0.5 + p.y, s.z * -0.5 + p.z};
        sum += BiotSavartTerm(r, j);
    }
    // The corner sum is scaled by volume·weight. The hexahedron weight 1.25e-8 is 1e-7 shared over
    // 8 samples, and the tetrahedron weight 2.5e-8 is 1e-7 over 4.
    return sum * (volume * weight);
}

Vec3 CurrentFieldHexa(const Corners& c, const Vec3& centroid, double volume, const Vec3& p,
                      const Vec3& j)
{
    return CurrentFieldSampled(c, 8, centroid, volume, kCurrentWeightHexa, p, j);
}

Vec3 CurrentFieldPrism(const Corners& c, const Vec3& centroid, double volume, const Vec3& p,
                       const Vec3& j)
{
    return CurrentFieldSampled(c, 6, centroid, volume, kCurrentWeightPrism, p, j);
}

Vec3 CurrentFieldTetra(const Corners& c, const Vec3& centroid, double volume, const Vec3& p,
                       const Vec3& j)
{
    return CurrentFieldSampled(c, 4, centroid, volume, kCurrentWeightTetra, p, j);
}

Vec3 CurrentFieldBox(const Corners& n, const Vec3& centroid, const Vec3& p, const Vec3& j)
{
    // Each axis vector is half the sum of the four parallel edges; only its direction is kept in
    // u1 to u3.
    const Vec3 a1 = ((n[2] - n[1]) + (n[4] - n[3]) + (n[6] - n[5]) + (n[8] - n[7])) * 0.5;
    const Vec3 a2 = ((n[3] - n[1]) + (n[4] - n[2]) + (n[7] - n[5]) + (n[8] - n[6])) * 0.5;
    const Vec3 a3 = ((n[5] - n[1]) + (n[6] - n[2]) + (n[7] - n[3]) + (n[8] - n[4])) * 0.5;
    const Vec3 u1 = a1 * (1.0 / norm(a1));
    const Vec3 u2 = a2 * (1.0 / norm(a2));
    const Vec3 u3 = a3 * (1.0 / norm(a3));
    auto dist = [&](int a, int b) { return norm(n[b] - n[a]); };
    // Each half edge is 0.125 times the sum of four edge lengths. A unit cube gives 0.125 · 4 =
    // 0.5.
    const Vec3 h{0.125 * (dist(1, 2) + dist(3, 4) + dist(5, 6) + dist(7, 8)),
                 0.125 * (dist(1, 3) + dist(2, 4) + dist(5, 7) + dist(6, 8)),
                 0.125 * (dist(1, 5) + dist(2, 6) + dist(3, 7) + dist(4, 8))};
    const Vec3 d = p - centroid;
    // The offset and the current are expressed along u1 to u3. SolveRows then finds the model-axis
    // field whose projections match b, which also works for skew axes.
    const Vec3 b = BoxCurrentLocal({dot(u1, d), dot(u2, d), dot(u3, d)}, h,
                                   {dot(u1, j), dot(u2, j), dot(u3, j)});
    return SolveRows(u1, u2, u3, b);
}

Vec3 CurrentFieldOfShape(int type, const Corners& corners, const Vec3& centroid, double volume,
                         const Vec3& p, const Vec3& j)
{
    switch (type) {
    case 1: case 5: return CurrentFieldHexa(corners, centroid, volume, p, j);
    case 2: case 6: return CurrentFieldPrism(corners, centroid, volume, p, j);
    case 3: case 7: return CurrentFieldTetra(corners, centroid, volume, p, j);
    case 4: case 8: return CurrentFieldBox(corners, centroid, p, j);
    // Surface types 101 to 104 and unknown codes produce no field.
    default: return {};
    }
}

Vec3 CurrentFieldOfElement(const ComModul& model, int element, const Vec3& p, const Vec3& j)
{
    const Element& el = model.elements.element[element];
    return CurrentFieldOfShape(el.type, ElementCorners(model, element), el.centroid, el.volume, p, j);
}

} // namespace kv::solver
