// The charged triangle and rectangle kernels against tabulated fields of unit-charge faces
// at chosen points (seven significant digits), and against a brute-force quadrature of
// σ/(4π)∫(P − Q)/|P − Q|³ dA.
#include "Solver/core/FaceKernels.h"
#include "TriangleFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace kv::solver {
namespace {

using testing::frameOf;

Vec3 triangleField(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p, double sigma = 1.0)
{
    return TriangleKernel(frameOf(a, b, c), a, b, c, p, sigma);
}

/// σ/(4π)∫(P − Q)/|P − Q|³ dA over one small triangle by the 7-point degree-5 rule.
Vec3 quadratureOnTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p)
{
    struct Pt { double l1, l2, l3, w; };
    const double a1 = 0.059715871789770, b1 = 0.470142064105115;
    const double a2 = 0.797426985353087, b2 = 0.101286507323456;
    const double w1 = 0.132394152788506, w2 = 0.125939180544827;
    const Pt rule[7] = {{1.0 / 3, 1.0 / 3, 1.0 / 3, 0.225}, {a1, b1, b1, w1}, {b1, a1, b1, w1},
                        {b1, b1, a1, w1}, {a2, b2, b2, w2}, {b2, a2, b2, w2}, {b2, b2, a2, w2}};
    const double area = 0.5 * norm(cross(b - a, c - a));
    Vec3 sum;
    for (const Pt& q : rule) {
        const Vec3 x = a * q.l1 + b * q.l2 + c * q.l3;
        const Vec3 d = p - x;
        const double r = norm(d);
        sum += d * (q.w / (r * r * r));
    }
    return sum * (area / (4.0 * M_PI));
}

/// The same integral over the whole triangle, split into n² congruent sub-triangles.
Vec3 triangleQuadrature(const Vec3& v1, const Vec3& v2, const Vec3& v3, const Vec3& p, int n = 60)
{
    auto at = [&](int i, int j) { return v1 + (v2 - v1) * (double(i) / n) + (v3 - v1) * (double(j) / n); };
    Vec3 sum;
    for (int i = 0; i < n; ++i)
        for (int j = 0; i + j < n; ++j) {
            sum += quadratureOnTriangle(at(i, j), at(i + 1, j), at(i, j + 1), p);
            if (i + j + 2 <= n)
                sum += quadratureOnTriangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), p);
        }
    return sum;
}

void expectNear(const Vec3& got, const Vec3& want, double tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST(TriangleKernel, reproducesReferenceValuesOfAllThreeCases)
{
    struct Case { const char* name; Vec3 v3, p, h; };
    const Case cases[] = {
        {"general", {0.3, 0.8, 0}, {0.2, 0.3, 0.5}, {-0.02594069, 0.003164189, 0.07758413}},
        {"right angle at V1", {0, 0.8, 0}, {0.2, 0.3, 0.5}, {-0.01330304, 0.002768871, 0.0843902}},
        {"right angle at V2", {1, 0.8, 0}, {0.2, 0.3, 0.5}, {-0.03382758, 0.007886505, 0.0496435}},
        {"in plane outside", {0.4, 0.7, 0}, {1.5, 0.2, 0}, {0.02874208, 0.0001530522, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The references carry seven significant digits.
        expectNear(triangleField({0, 0, 0}, {1, 0, 0}, c.v3, c.p), c.h, 1e-8);
    }
}

TEST(TriangleKernel, agreesWithQuadratureForEveryCaseAndVertexOrder)
{
    struct Case { const char* name; Vec3 a, b, c, p; };
    const Case cases[] = {
        {"acute", {0, 0, 0}, {1, 0, 0}, {0.3, 0.8, 0}, {0.2, 0.3, 0.5}},
        {"right at first", {0, 0, 0}, {1, 0, 0}, {0, 0.8, 0}, {0.7, -0.3, -0.4}},
        {"right at second", {0, 0, 0}, {1, 0, 0}, {1, 0.8, 0}, {1.2, 0.9, 0.3}},
        {"obtuse at first", {0, 0, 0}, {1, 0, 0}, {-0.5, 0.6, 0}, {0.1, 0.2, 0.3}},
        {"obtuse at second", {0, 0, 0}, {1, 0, 0}, {1.6, 0.5, 0}, {0.9, 0.1, -0.25}},
        {"tilted in space", {0.1, 0.2, 0.3}, {0.9, -0.1, 0.5}, {0.4, 0.7, -0.2}, {0.5, 0.4, 0.9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 want = triangleQuadrature(c.a, c.b, c.c, c.p);
        const double scale = norm(want);
        // The quadrature is good to about 1e-9 here; the kernel is exact.
        const std::array<std::array<Vec3, 3>, 3> orders = {{{c.a, c.b, c.c}, {c.b, c.c, c.a}, {c.c, c.a, c.b}}};
        for (const auto& o : orders)
            expectNear(triangleField(o[0], o[1], o[2], c.p), want, 1e-7 * scale);
        expectNear(triangleField(c.a, c.c, c.b, c.p), want, 1e-7 * scale);  // reversed winding: same charge
    }
}

TEST(TriangleKernel, pointsOnTheFaceItsEdgesAndCornersGiveFiniteValues)
{
    const Vec3 a{0, 0, 0}, b{1, 0, 0}, c{0.3, 0.8, 0};
    const Vec3 points[] = {a, b, c, (a + b) * 0.5, (b + c) * 0.5, (a + c) * 0.5, {0.4, 0.3, 0},
                           {2, 0, 0}, {-1, 0, 0}, {0.6, 1.6, 0}, {0.4, 0.3, 1e-7}};
    for (const Vec3& p : points) {
        const Vec3 h = triangleField(a, b, c, p);
        EXPECT_TRUE(std::isfinite(h.x) && std::isfinite(h.y) && std::isfinite(h.z))
            << p.x << " " << p.y << " " << p.z;
        EXPECT_EQ(h.z, 0.0);  // within the in-plane limit
    }
}

/// One edge's share of a face's in-plane field, σ/(4π)·ν·ln((R_B + s_B)/(R_A + s_A)): ν the
/// in-plane normal of the edge A→B pointing away from `inside`, s the distance along the edge
/// from the foot of p, R the distance from p to the end. For p in the plane, off the edge.
Vec3 edgeShare(const Vec3& a, const Vec3& b, const Vec3& inside, const Vec3& p)
{
    const Vec3 t = (b - a) * (1.0 / norm(b - a));
    Vec3 nu = cross(t, cross(inside - a, t));  // towards the inside, across the edge
    nu = nu * (-1.0 / norm(nu));
    const double ra = norm(a - p), rb = norm(b - p);
    const double sa = dot(a - p, t), sb = dot(b - p, t);
    return nu * (std::log((rb + sb) / (ra + sa)) / (4.0 * M_PI));
}

TEST(TriangleKernel, onAnEdgeOrACornerThatEdgesLogarithmsAreLeftOut)
{
    // Hand-worked: right angle at V1, P the middle of the base. The base is left out; the
    // hypotenuse (ν = (1, 1)/√2, ends at distances 0.5 and √1.25, foot offsets −0.5/√2 and
    // 1.5/√2) and the side V3V1 (ν = (−1, 0), ends at √1.25 and 0.5, offsets −1 and 0) remain.
    const double r = std::sqrt(1.25), k = 1.0 / std::sqrt(2.0);
    const double hyp = std::log((r + 1.5 * k) / (0.5 - 0.5 * k)), side = std::log(0.5 / (r - 1.0));
    const Vec3 want{(hyp * k - side) / (4 * M_PI), hyp * k / (4 * M_PI), 0.0};
    expectNear(triangleField({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0, 0}), want, 1e-14);

    // Every case and vertex order, points along each edge and at each corner (fraction 0),
    // exactly on the edge and within rounding of it: the edges through P give nothing, the
    // others their usual share, and the normal component is 0.
    struct Tri { const char* name; Vec3 v[3]; };
    const Tri tris[] = {
        {"acute", {{0, 0, 0}, {1, 0, 0}, {0.3, 0.8, 0}}},
        {"right angle", {{0, 0, 0}, {1, 0, 0}, {0, 0.8, 0}}},
        {"obtuse", {{0, 0, 0}, {1, 0, 0}, {1.6, 0.5, 0}}},
        {"tilted in space", {{0.1, 0.2, 0.3}, {0.9, -0.1, 0.5}, {0.4, 0.7, -0.2}}},
    };
    for (const Tri& tri : tris) {
        const Vec3 inside = (tri.v[0] + tri.v[1] + tri.v[2]) * (1.0 / 3);
        const Vec3 area = cross(tri.v[1] - tri.v[0], tri.v[2] - tri.v[0]);
        const Vec3 normal = area * (1.0 / norm(area));
        for (int e = 0; e < 3; ++e)
            for (double f : {0.0, 0.3, 0.5, 0.85}) {
                const Vec3 a = tri.v[e], b = tri.v[(e + 1) % 3];
                const Vec3 p = a + (b - a) * f;
                Vec3 want;
                for (int k = 0; k < 3; ++k) {
                    const bool throughP = k == e || (f == 0.0 && k == (e + 2) % 3);
                    if (!throughP)
                        want += edgeShare(tri.v[k], tri.v[(k + 1) % 3], inside, p);
                }
                const Vec3 (&v)[3] = tri.v;
                const std::array<std::array<Vec3, 3>, 4> orders = {
                    {{v[0], v[1], v[2]}, {v[1], v[2], v[0]}, {v[2], v[0], v[1]}, {v[0], v[2], v[1]}}};
                for (const Vec3& q : {p, p + normal * 1e-12, p + (b - a) * 1e-13})
                    for (const auto& o : orders) {
                        const Vec3 h = triangleField(o[0], o[1], o[2], q);
                        EXPECT_NEAR(norm(h - want), 0.0, 1e-12)
                            << tri.name << ", edge " << e << " at " << f;
                        EXPECT_NEAR(dot(h, normal), 0.0, 1e-15);  // in the frame: exactly 0
                    }
            }
    }
}

TEST(TriangleKernel, normalComponentJumpsByHalfTheDensityAcrossTheFace)
{
    const Vec3 h = triangleField({0, 0, 0}, {1, 0, 0}, {0.3, 0.8, 0}, {0.4, 0.3, 2e-6});
    EXPECT_NEAR(h.z, 0.5, 1e-4);
}

TEST(TriangleKernel, caseThresholdIsInclusiveAndContinuous)
{
    // V3 over V1 within the tolerance picks the right-angle formulas; just outside, the general
    // ones. The two fields differ only by the apex shift.
    const Vec3 a{0, 0, 0}, b{1, 0, 0}, p{0.2, 0.3, 0.5};
    const double tau = kTriangleCaseFactor * (1.0 + 0.64 + 1.64);
    const Vec3 inside = triangleField(a, b, {tau * 0.5, 0.8, 0}, p);
    const Vec3 outside = triangleField(a, b, {tau * 1.5, 0.8, 0}, p);
    // The apex moves by about 1.5τ ≈ 5e-4 between the two; the fields follow to that order.
    expectNear(inside, outside, 1e-3 * norm(inside));
    const Vec3 exact = triangleQuadrature(a, b, {tau * 0.5, 0.8, 0}, p);
    expectNear(inside, exact, 1e-3 * norm(exact));
}

TEST(TriangleKernel, degenerateTriangleGivesZero)
{
    expectNear(triangleField({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0.5, 0.5, 0.5}), {}, 0.0);
    expectNear(TriangleKernel(Frame3{}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 1}, 1.0), {}, 0.0);
}

TEST(TriangleKernel, agreesWithQuadratureOnAndNearEdgeLinesBeyondTheEdges)
{
    // On an edge's line beyond the edge, R + s vanishes at both ends of the edge; the field
    // there is finite and the edge contributes ln of the ratio of the two end distances.
    const Vec3 a{0, 0, 0}, b{1, 0, 0}, c{0.3, 0.8, 0};
    const Vec3 points[] = {
        {1.5, 0, 0}, {-0.6, 0, 0}, {1.5, 1e-13, 0}, {-0.6, 0, 1e-12}, {1.5, 0, 1e-8},  // base line
        {0.45, 1.2, 0}, {-0.15, -0.4, 0}, {-0.15, -0.4, -1e-10},                        // V1V3 line
        {1.35, -0.4, 0}, {-0.05, 1.2, 0}, {-0.05 + 1e-11, 1.2, 1e-11},                  // V2V3 line
    };
    for (const Vec3& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.y));
        const Vec3 want = triangleQuadrature(a, b, c, p);
        const Vec3 got = triangleField(a, b, c, p);
        EXPECT_NEAR(got.x, want.x, 1e-7 * norm(want));
        EXPECT_NEAR(got.y, want.y, 1e-7 * norm(want));
    }
}

/// The solid angle the triangle subtends at p, signed positive on the side its anticlockwise
/// winding faces, by the triple-product formula in extended precision.
long double solidAngle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p)
{
    using LD = long double;
    const LD r[3][3] = {{LD(a.x) - p.x, LD(a.y) - p.y, LD(a.z) - p.z},
                        {LD(b.x) - p.x, LD(b.y) - p.y, LD(b.z) - p.z},
                        {LD(c.x) - p.x, LD(c.y) - p.y, LD(c.z) - p.z}};
    auto dotL = [](const LD* u, const LD* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const LD l0 = std::sqrt(dotL(r[0], r[0])), l1 = std::sqrt(dotL(r[1], r[1])), l2 = std::sqrt(dotL(r[2], r[2]));
    const LD triple = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                      r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                      r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    const LD den = l0 * l1 * l2 + dotL(r[0], r[1]) * l2 + dotL(r[0], r[2]) * l1 + dotL(r[1], r[2]) * l0;
    return -2 * std::atan2(triple, den);
}

TEST(TriangleKernel, normalComponentIsTheSolidAngleAlsoBesideEdgesAndCorners)
{
    // Heights down to just over the in-plane limit, feet on, beside and beyond each edge and
    // near the corners: the normal component is σ/(4π) times the solid angle throughout.
    const Vec3 v[3] = {{0, 0, 0}, {1, 0, 0}, {0.3, 0.8, 0}};
    for (int e = 0; e < 3; ++e) {
        const Vec3 a = v[e], b = v[(e + 1) % 3];
        const Vec3 t = (b - a) * (1.0 / norm(b - a)), inward{-t.y, t.x, 0};
        for (double f : {-0.2, 1e-6, 0.3, 0.5, 0.999, 1.3})
            for (double off : {-1e-3, -1e-7, 0.0, 1e-7, 1e-5, 1e-3})
                for (double h : {2e-6, -2e-6, 1e-5, 1e-3, -0.1}) {
                    const Vec3 p = a + (b - a) * f + inward * off + Vec3{0, 0, h};
                    const double want = double(solidAngle(v[0], v[1], v[2], p) / (4 * M_PI));
                    EXPECT_NEAR(triangleField(v[0], v[1], v[2], p).z, want, 1e-10)
                        << "edge " << e << " at " << f << ", " << off << ", " << h;
                }
    }
}

TEST(TriangleKernel, faceSkewedWithinTheCaseToleranceKeepsItsNormalComponentAtTheDiagonal)
{
    // Both triangles of this parallelogram take the right-angle formulas, which place the apex
    // over the right-angle corner; the split diagonal must stay on its own line in both, or the
    // face's normal component breaks down along it. What is left is the apex shift of 1e-4.
    const double e = 1e-4;
    const Vec3 c1{0, 0, 0}, c2{1, 0, 0}, c3{e, 1, 0}, c4{1 + e, 1, 0};
    for (double f : {0.25, 0.5, 0.9})
        for (double h : {2e-6, 1e-4, 1e-2, -1e-3}) {
            const Vec3 p = c2 + (c3 - c2) * f + Vec3{0, 0, h};
            const double hz = triangleField(c1, c2, c3, p).z + triangleField(c4, c3, c2, p).z;
            const double want = double((solidAngle(c1, c2, c3, p) + solidAngle(c4, c3, c2, p)) / (4 * M_PI));
            EXPECT_NEAR(hz, want, 5e-5) << f << ", " << h;
        }
}

/// A box-shaped hexahedron of uniform magnetisation M: its six faces with their corners in
/// cyclic order (outward normals by the right-hand rule), and its twelve surface triangles
/// with the face each belongs to, numbered as the element set-up numbers them.
struct HexFaces {
    std::array<Vec3, 9> corner;  // 1-based
    static constexpr int face[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {3, 7, 8, 4},
                                       {1, 2, 6, 5}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    static constexpr int tri[12][4] = {{1, 3, 2, 0}, {4, 2, 3, 0}, {5, 6, 7, 1}, {8, 7, 6, 1},
                                       {3, 7, 4, 2}, {8, 4, 7, 2}, {1, 2, 5, 3}, {6, 5, 2, 3},
                                       {1, 5, 3, 4}, {7, 3, 5, 4}, {2, 4, 6, 5}, {8, 6, 4, 5}};

    HexFaces(const Vec3& origin, const Vec3& size)
    {
        for (int k = 0; k < 8; ++k)
            corner[k + 1] = origin + Vec3{(k & 1) ? size.x : 0, (k & 2) ? size.y : 0, (k & 4) ? size.z : 0};
    }
    Vec3 at(int f, int k) const { return corner[face[f][k]]; }
    Vec3 normal(int f) const
    {
        const Vec3 n = cross(at(f, 1) - at(f, 0), at(f, 3) - at(f, 0));
        return n * (1.0 / norm(n));
    }
    /// Field of the faces' charges M·n, each face split into its two triangles.
    Vec3 byTriangles(const Vec3& m, const Vec3& p) const
    {
        Vec3 h;
        for (const auto& t : tri)
            h += triangleField(corner[t[0]], corner[t[1]], corner[t[2]], p, dot(m, normal(t[3])));
        return h;
    }
    /// The same with each face taken whole as a rectangle; the rectangle's single-precision
    /// 1/(4π) is scaled to the triangle's so that the two compare to rounding.
    Vec3 byRectangles(const Vec3& m, const Vec3& p) const
    {
        Vec3 h;
        for (int f = 0; f < 6; ++f) {
            const Vec3 eu0 = at(f, 1) - at(f, 0), ev0 = at(f, 3) - at(f, 0);
            const Vec3 eu = eu0 * (1.0 / norm(eu0)), ev = ev0 * (1.0 / norm(ev0)), n = normal(f);
            const Vec3 r = p - (at(f, 0) + at(f, 2)) * 0.5;
            const Vec3 k = RectangleKernel(dot(r, eu), dot(r, ev), dot(r, n), 0.5 * norm(eu0),
                                           0.5 * norm(ev0), dot(m, n) * (kInvFourPi / kInvFourPiSingle));
            h += eu * k.x + ev * k.y + n * k.z;
        }
        return h;
    }
};

TEST(TriangleKernel, splitFacesOfABoxGiveTheBoxFieldOnAndBesideTheirDiagonals)
{
    // Points along the diagonal that splits each face (and on its line beyond the face), at
    // in-plane offsets across it from none to 1e-3, and at heights from the face's plane to
    // just inside and just outside the box.
    const HexFaces hex({0.2, -0.3, 0.1}, {0.7, 0.4, 0.5});
    const Vec3 m{0.3, -0.5, 1.2};
    double worst = 0.0;
    int count = 0;
    for (const auto& t : HexFaces::tri) {
        if (t[0] != HexFaces::face[t[3]][0] && t[0] != HexFaces::face[t[3]][1])
            continue;  // the second triangle of a face: same diagonal
        const Vec3 d0 = hex.corner[t[1]], d1 = hex.corner[t[2]];  // the diagonal's ends
        const Vec3 n = hex.normal(t[3]);
        const Vec3 across = cross(n, d1 - d0) * (1.0 / norm(d1 - d0));
        for (double f : {0.1, 0.25, 0.5, 0.75, 0.93, -0.3, 1.4})
            for (double off : {0.0, 1e-12, 1e-6, 1e-3, -1e-3})
                for (double h : {0.0, 1e-9, 2e-6, -2e-6, 1e-3, -1e-3}) {
                    const Vec3 p = d0 + (d1 - d0) * f + across * off + n * h;
                    const Vec3 tris = hex.byTriangles(m, p), rect = hex.byRectangles(m, p);
                    const double err = norm(tris - rect) / std::max(norm(rect), 1e-3);
                    worst = std::max(worst, err);
                    ++count;
                    EXPECT_LT(err, 1e-9) << "face " << t[3] + 1 << " at " << f << ", " << off << ", " << h;
                }
    }
    EXPECT_EQ(count, 6 * 7 * 5 * 6);
    RecordProperty("worst", std::to_string(worst));
}

TEST(RectangleKernel, reproducesReferenceValues)
{
    // Seven significant digits: half a unit in the last place of the largest component.
    expectNear(RectangleKernel(0.3, 0.2, 0.5, 1.0, 0.5, 1.0), {0.03088603, 0.04884089, 0.2004631}, 5e-8);
    expectNear(RectangleKernel(2, 1, 0, 1.0, 0.5, 1.0), {0.03169126, 0.01827529, 0}, 5e-9);
}

TEST(RectangleKernel, agreesWithTheTwoTrianglesOfTheSameFace)
{
    const double a = 0.7, b = 0.4;
    const Vec3 c1{-a, -b, 0}, c2{a, -b, 0}, c3{a, b, 0}, c4{-a, b, 0};
    // The last four lie on or just off the line of an edge beyond the edge, where the sums
    // y + R and x + R of a corner cancel. (On an edge itself the two forms part: see below.)
    const Vec3 points[] = {{0.3, 0.2, 0.5}, {-1.1, 0.6, -0.3}, {2, 1, 0}, {0.1, -0.05, 0.01},
                           {-0.7, -1.5, 0}, {-0.7, -1.5, 1e-7}, {-2.0, 0.4, 0}, {0.7, -0.9, -1e-9}};
    for (const Vec3& p : points) {
        SCOPED_TRACE(std::to_string(p.x));
        const Vec3 rect = RectangleKernel(p.x, p.y, p.z, a, b, 1.0);
        const Vec3 tris = triangleField(c1, c2, c4, p) + triangleField(c3, c4, c2, p);
        expectNear(rect, tris, 1e-7 * norm(tris));
    }
}

/// The rectangle's corner-sum formulas as written, with their guard: a component whose
/// product of corner sums is 0 is 0. Valid exactly on an edge, where a corner sum is exactly 0.
Vec3 rectangleAsWritten(double x, double y, double a, double b)
{
    const double xp = x + a, xm = x - a, yp = y + b, ym = y - b;
    const double r1 = std::hypot(xp, yp), r2 = std::hypot(xp, ym), r3 = std::hypot(xm, yp), r4 = std::hypot(xm, ym);
    const double p0 = (ym + r2) * (yp + r3), p1 = (ym + r4) * (yp + r1);
    const double q0 = (xm + r3) * (xp + r2), q1 = (xm + r4) * (xp + r1);
    return {p0 == 0.0 || p1 == 0.0 ? 0.0 : kInvFourPiSingle * std::log(p0 / p1),
            q0 == 0.0 || q1 == 0.0 ? 0.0 : kInvFourPiSingle * std::log(q0 / q1), 0.0};
}

TEST(RectangleKernel, onAnEdgeOrACornerTheComponentAcrossTheEdgeIsZero)
{
    const double a = 0.7, b = 0.4;
    // Hand-worked: on the edge x = −a at y = 0.1 the x sum y⁻ + R2 is 0, so hx = 0, and
    // hy = ln(((x⁻ + R3)·R2)/((x⁻ + R4)·R1)) with x⁻ = −1.4, R1 = 0.5, R2 = 0.3.
    const double hy = kInvFourPiSingle * std::log((-1.4 + std::hypot(1.4, 0.5)) * 0.3 / ((-1.4 + std::hypot(1.4, 0.3)) * 0.5));
    expectNear(RectangleKernel(-0.7, 0.1, 0.0, a, b, 1.0), {0.0, hy, 0.0}, 1e-15);

    // On each edge and at each corner, exactly and within rounding of it (off the line, along
    // the edge past a corner, above the plane), against the formulas as written.
    const Vec3 points[] = {{-0.7, 0.1, 0}, {0.7, -0.25, 0}, {0.2, 0.4, 0}, {-0.55, -0.4, 0},
                           {-0.7, -0.4, 0}, {0.7, 0.4, 0}, {0.7, -0.4, 0}, {-0.7, 0.4, 0}};
    for (const Vec3& p : points) {
        const Vec3 want = rectangleAsWritten(p.x, p.y, a, b);
        const bool corner = std::fabs(p.x) == a && std::fabs(p.y) == b;
        EXPECT_EQ(corner, want.x == 0.0 && want.y == 0.0);
        for (const Vec3& d : {Vec3{}, Vec3{1e-13, 0, 0}, Vec3{0, -1e-13, 0}, Vec3{0, 0, 1e-12}}) {
            const Vec3 q = p + d;
            SCOPED_TRACE(std::to_string(q.x) + " " + std::to_string(q.y) + " " + std::to_string(q.z));
            expectNear(RectangleKernel(q.x, q.y, q.z, a, b, 1.0), want, 1e-13);
            if (corner)
                continue;
            // Along the edge the field is that of the face's two triangles, which leave out
            // only the edge's own share (across the edge).
            const Vec3 c1{-a, -b, 0}, c2{a, -b, 0}, c3{a, b, 0}, c4{-a, b, 0};
            const Vec3 tris = (triangleField(c1, c2, c4, q) + triangleField(c3, c4, c2, q)) * (kInvFourPiSingle / kInvFourPi);
            if (std::fabs(p.x) == a)
                EXPECT_NEAR(tris.y, want.y, 1e-13);
            else
                EXPECT_NEAR(tris.x, want.x, 1e-13);
        }
    }
}

TEST(RectangleKernel, edgeCasesStayFiniteAndSymmetric)
{
    const Vec3 axis = RectangleKernel(0, 0, 0.3, 1.0, 0.5, 1.0);
    EXPECT_EQ(axis.x, 0.0);
    EXPECT_EQ(axis.y, 0.0);
    EXPECT_GT(axis.z, 0.0);
    EXPECT_LT(RectangleKernel(0, 0, -0.3, 1.0, 0.5, 1.0).z, 0.0);
    expectNear(RectangleKernel(0.3, 0.2, 0.5, 0.0, 0.5, 1.0), {}, 1e-15);
    expectNear(RectangleKernel(0.3, 0.2, 0.5, 1.0, 0.0, 1.0), {}, 1e-15);
    for (const Vec3& p : {Vec3{1, 0.5, 0}, Vec3{1, 0, 0}, Vec3{0.2, 0.1, 0}, Vec3{3, 0.5, 0}}) {
        const Vec3 h = RectangleKernel(p.x, p.y, p.z, 1.0, 0.5, 1.0);
        EXPECT_TRUE(std::isfinite(h.x) && std::isfinite(h.y) && h.z == 0.0);
    }
}

} // namespace
} // namespace kv::solver
