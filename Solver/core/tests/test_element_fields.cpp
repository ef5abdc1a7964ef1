// Fields of single current-carrying and magnetised elements: reference values, the closed
// forms against independent quadratures, and the shapes against one another.
#include "Solver/core/CurrentField.h"
#include "Solver/core/MagnetField.h"
#include "testsupport/FieldModels.h"
#include "testsupport/VecExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kv::solver {
namespace {

using testing::BoxCorners;
using testing::MakeTriangleFrames;
using testing::expectVecNear;

/// Reference values carry seven significant digits.
void expectSevenDigits(const Vec3& got, const Vec3& want)
{
    // The tolerance is half a unit in the seventh significant digit of each reference component,
    // for example 5e-7 × 0.006121727 ≈ 3.1e-9. A reference component of exactly 0 would get no
    // tolerance and would have to match exactly.
    EXPECT_NEAR(got.x, want.x, 5e-7 * std::fabs(want.x));
    EXPECT_NEAR(got.y, want.y, 5e-7 * std::fabs(want.y));
    EXPECT_NEAR(got.z, want.z, 5e-7 * std::fabs(want.z));
}

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Gauss-Legendre, 4 points on [−1, 1].
constexpr double kGaussX[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
// Each set of weights sums to 2, which is the length of [−1, 1]. A product of three weights
// therefore sums to 8 over the cube, and integrateBox divides by that 8.
constexpr double kGaussW[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};

/// ∫ over the box [lo, hi] of f(Q) dV by 4³ Gauss points on n³ sub-boxes.
template <class F>
Vec3 integrateBox(const Vec3& lo, const Vec3& hi, int n, F f)
{
    // The box is cut into n equal sub-boxes along each axis, and d is the edge vector of one
    // sub-box.
    const Vec3 d = (hi - lo) * (1.0 / n);
    Vec3 sum;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            for (int c = 0; c < n; ++c)
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j)
                        for (int k = 0; k < 4; ++k) {
                            // This maps a Gauss node from [−1, 1] into sub-box (a, b, c). Its
                            // centre is at index + 0.5 and its half-width is 0.5·d. For example,
                            // node −0.861 in sub-box 0 lands at lo + 0.069·d.
                            const Vec3 q{lo.x + d.x * (a + 0.5 + 0.5 * kGaussX[i]),
                                         lo.y + d.y * (b + 0.5 + 0.5 * kGaussX[j]),
                                         lo.z + d.z * (c + 0.5 + 0.5 * kGaussX[k])};
                            sum += f(q) * (kGaussW[i] * kGaussW[j] * kGaussW[k]);
                        }
    // Each sub-box contributes its volume d.x·d.y·d.z times the weighted sum divided by the 8 of
    // the weights. With n = 12 this takes 12³·64 = 110592 evaluations of f.
    return sum * (d.x * d.y * d.z / 8.0);
}

// This is the current density shared by all CurrentField tests. Its three components are unequal
// and of mixed sign.
const Vec3 kJ{1e6, 2e6, -5e5};

TEST(CurrentField, reproducesReferenceValuesOfEveryShape)
{
    // Corners are numbered from 1, so slot 0 stays unused. The extra scalar passed to the Hexa,
    // Prism and Tetra rules is the element volume: 0.2·0.3·0.4 = 0.024 here, 0.5 for the prism and
    // 1/6 for the tetrahedron below.
    const Corners box = BoxCorners({0, 0, 0}, {0.2, 0.3, 0.4});
    const Vec3 c{0.1, 0.15, 0.2}, p{0.5, 0.4, 0.9};
    expectSevenDigits(CurrentFieldBox(box, c, p, kJ), {0.006121727, -0.003640168, -0.002317217});
    // The Box and Hexa references already differ in the fourth digit, for example 0.006121727
    // against 0.006114796, so each rule is checked against its own values.
    expectSevenDigits(CurrentFieldHexa(box, c, 0.024, p, kJ), {0.006114796, -0.003628758, -0.002285441});

    Corners prism{};
    const Vec3 pr[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    for (int k = 0; k < 6; ++k)
        prism[k + 1] = pr[k];
    expectSevenDigits(CurrentFieldPrism(prism, {1.0 / 3, 1.0 / 3, 0.5}, 0.5, {2, 1, 0.5}, kJ),
                      {0.002969837, -0.006880497, -0.02158232});

    Corners tet{};
    tet[1] = {0, 0, 0}; tet[2] = {1, 0, 0}; tet[3] = {0, 1, 0}; tet[4] = {0, 0, 1};
    expectSevenDigits(CurrentFieldTetra(tet, {0.25, 0.25, 0.25}, 1.0 / 6, {1, 1, 1}, kJ),
                      {0.01285795, -0.007714767, -0.005143178});
}

TEST(CurrentField, boxRuleAgreesWithBiotSavartQuadrature)
{
    // Each field point has one coordinate beyond the box, for example x = 0.35 > 0.3. This keeps
    // the Biot–Savart integrand J×r/|r|³ smooth for the Gauss quadrature.
    const Vec3 lo{-0.1, -0.2, 0.05}, hi{0.3, 0.1, 0.25};
    const Corners box = BoxCorners(lo, hi);
    const Vec3 c = (lo + hi) * 0.5;
    const Vec3 points[] = {{0.5, 0.4, 0.9}, {-0.4, 0.0, 0.1}, {0.1, -0.5, -0.2}, {0.35, 0.15, 0.3}};
    for (const Vec3& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
        // The factor 1e-7 is μ0/(4π), which turns ∫ J×r/r³ dV into the flux density.
        const Vec3 want = integrateBox(lo, hi, 12, [&](const Vec3& q) {
            const Vec3 r = p - q;
            const double r3 = std::pow(norm(r), 3);
            return cross(kJ, r) * (1e-7 / r3);
        });
        // The single-precision 1e-7 of the rule differs from 1e-7 by 1.2e-8 relative.
        expectVecNear(CurrentFieldBox(box, c, p, kJ), want, 1e-6 * norm(want));
    }
}

TEST(CurrentField, boxRuleIsFiniteEverywhereAndZeroAtTheCentre)
{
    const Corners box = BoxCorners({0, 0, 0}, {0.2, 0.3, 0.4});
    const Vec3 c{0.1, 0.15, 0.2};
    // At the centre of a uniformly carrying box the contributions cancel by symmetry, so both
    // rules must give 0 there to 1e-12.
    expectVecNear(CurrentFieldBox(box, c, c, kJ), {}, 1e-12);
    expectVecNear(CurrentFieldHexa(box, c, 0.024, c, kJ), {}, 1e-12);
    // The points cover the corners, edge and face points, an interior point and an outside point.
    // Only finiteness is required at these points.
    const Vec3 points[] = {{0, 0, 0}, {0.2, 0.3, 0.4}, {0.1, 0, 0}, {0.2, 0.15, 0}, {0.1, 0.15, 0.4},
                           {0.05, 0.1, 0.3}, {0.2, 0.3, 0.2}, {-0.1, 0, 0}};
    for (const Vec3& p : points)
        EXPECT_TRUE(isFinite(CurrentFieldBox(box, c, p, kJ))) << p.x << " " << p.y << " " << p.z;
}

TEST(CurrentField, samplingRulesApproachTheFarField)
{
    const Corners box = BoxCorners({0, 0, 0}, {0.2, 0.3, 0.4});
    const Vec3 c{0.1, 0.15, 0.2};
    const Vec3 p = c + Vec3{2.5, -3.0, 4.0};  // ten longest edges away
    const Vec3 r = p - c;
    // This is the field of the whole element taken as one current element J·V at its centre, using
    // the rule's constant 1.0000000116860974e-07 and V = 0.024.
    const Vec3 far = cross(kJ, r) * (1.0000000116860974e-07 * 0.024 / std::pow(norm(r), 3));
    expectVecNear(CurrentFieldHexa(box, c, 0.024, p, kJ), far, 1e-3 * norm(far));
    expectVecNear(CurrentFieldBox(box, c, p, kJ), CurrentFieldHexa(box, c, 0.024, p, kJ), 1e-3 * norm(far));
    // The field is linear in J, so a zero current density must give exactly zero.
    EXPECT_EQ(norm(CurrentFieldBox(box, c, p, {})), 0.0);
}

TEST(CurrentField, samplePointAtTheFieldPointIsLeftOut)
{
    const Corners box = BoxCorners({0, 0, 0}, {2, 2, 2});
    const Vec3 c{1, 1, 1};
    // The field point (0.5, 0.5, 0.5) lies inside this element, and only finiteness is checked.
    EXPECT_TRUE(isFinite(CurrentFieldHexa(box, c, 8.0, {0.5, 0.5, 0.5}, kJ)));
}

/// μ0H of a uniformly magnetised cuboid (μ0M = m) outside it, as the volume integral of
/// point dipoles: (1/4π) ∫ (3(m·r̂)r̂ − m)/r³ dV.
Vec3 dipoleQuadrature(const Vec3& lo, const Vec3& hi, const Vec3& m, const Vec3& p)
{
    // With n = 10 this uses 64000 dipole samples. The integrand is singular at Q = p, so p must
    // lie outside the box.
    return integrateBox(lo, hi, 10, [&](const Vec3& q) {
        const Vec3 r = p - q;
        const double d = norm(r);
        return (r * (3.0 * dot(m, r) / (d * d)) - m) * (1.0 / (4.0 * M_PI * d * d * d));
    });
}

TEST(MagnetField, cuboidAgreesWithClosedFormOnItsAxisAndDipoleQuadratureOffIt)
{
    const double a = 0.1, b = 0.15, c = 0.2;  // half sides
    const Vec3 lo{-a, -b, -c}, hi{a, b, c};
    const Corners corners = BoxCorners(lo, hi);
    const auto frames = MakeTriangleFrames(1, corners);
    const Vec3 m{0, 0, 1.2};
    // On the axis: μ0Hz = (μ0M/π)[atan(ab/((z−c)R−)) − atan(ab/((z+c)R+))].
    for (double z : {0.25, 0.4, 1.0}) {
        SCOPED_TRACE(z);
        // rm and rp are the distances from the axis point to the corners of the near and far
        // faces. For z = 0.25: rm = √(0.01 + 0.0225 + 0.0025) ≈ 0.187.
        const double rm = std::sqrt(a * a + b * b + (z - c) * (z - c));
        const double rp = std::sqrt(a * a + b * b + (z + c) * (z + c));
        const double want = m.z / M_PI * (std::atan(a * b / ((z - c) * rm)) - std::atan(a * b / ((z + c) * rp)));
        expectVecNear(MagnetFieldBox(corners, {0, 0, z}, m), {0, 0, want}, 1e-7 * std::fabs(want));
        expectVecNear(MagnetFieldHexa(corners, frames, {0, 0, z}, m), {0, 0, want}, 1e-7 * std::fabs(want));
    }
    // Each of these points lies outside the box, for example z = 0.6 > c = 0.2, as
    // dipoleQuadrature requires.
    const Vec3 m2{0.3, -0.8, 0.5};
    const Vec3 points[] = {{0.3, 0.2, 0.1}, {-0.25, 0.4, -0.35}, {0.05, -0.1, 0.6}};
    for (const Vec3& p : points) {
        SCOPED_TRACE(std::to_string(p.x));
        const Vec3 want = dipoleQuadrature(lo, hi, m2, p);
        expectVecNear(MagnetFieldBox(corners, p, m2), want, 1e-6 * norm(want));
        expectVecNear(MagnetFieldHexa(corners, frames, p, m2), want, 1e-6 * norm(want));
    }
}

TEST(MagnetField, cubeCentreFieldIsMinusAThirdOfM)
{
    const Corners cube = BoxCorners({0, 0, 0}, {1, 1, 1});
    const Vec3 centre{0.5, 0.5, 0.5};
    for (const Vec3& m : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) {
        // A uniformly magnetised cube has the demagnetising factor 1/3 at its centre. The triangle
        // rule meets this to 1e-12, while the box rule gets the looser 1e-7.
        expectVecNear(MagnetFieldBox(cube, centre, m), m * (-1.0 / 3.0), 1e-7);
        expectVecNear(MagnetFieldHexa(cube, MakeTriangleFrames(1, cube), centre, m), m * (-1.0 / 3.0), 1e-12);
    }
    // A zero magnetisation must give exactly zero, since the tolerance is 0.
    expectVecNear(MagnetFieldBox(cube, centre, {}), {}, 0.0);
}

TEST(MagnetField, rotatedBoxMatchesItsTrianglesNearTheElement)
{
    // A rectangular box turned out of the model axes: the box rule works in the box's own
    // axes and turns the field back; the triangles work in model axes throughout.
    const Vec3 e1 = Vec3{2, 1, 2} * (1.0 / 3.0), e2 = Vec3{-2, 2, 1} * (1.0 / 3.0);
    // (2,1,2)/3 and (−2,2,1)/3 both have length 1 and have dot product 0, so e1, e2, e3 form an
    // orthonormal frame.
    const Vec3 e3 = cross(e1, e2), origin{0.3, -0.2, 0.1};
    Corners c{};
    // Corner 1 + i + 2j + 4k sits at i, j, k steps along e1, e2, e3, with edge lengths 0.4, 0.3
    // and 0.5.
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                c[1 + i + 2 * j + 4 * k] = origin + e1 * (0.4 * i) + e2 * (0.3 * j) + e3 * (0.5 * k);
    const Vec3 m{0.2, 0.7, -0.4};
    const auto frames = MakeTriangleFrames(1, c);
    for (const Vec3& p : {Vec3{0.5, 0.3, 0.6}, Vec3{0.1, -0.4, 0.2}, Vec3{0.6, 0.1, 0.4}}) {
        const Vec3 tri = MagnetFieldHexa(c, frames, p, m);
        expectVecNear(MagnetFieldBox(c, p, m), tri, 1e-7 * norm(tri));
    }
}

TEST(MagnetField, triangulatedShapeEqualsSumOfItsChargedTriangles)
{
    Corners prism{};
    // The prism's top is shifted by 0.1 in x, and the tetrahedron's apex is off the axis, so some
    // faces are slanted.
    const Vec3 pr[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.1, 0, 1}, {1.1, 0, 1}, {0.1, 1, 1}};
    for (int k = 0; k < 6; ++k)
        prism[k + 1] = pr[k];
    Corners tet{};
    tet[1] = {0, 0, 0}; tet[2] = {1, 0, 0}; tet[3] = {0, 1, 0}; tet[4] = {0.2, 0.3, 1};
    const Vec3 m{0.4, -0.3, 0.9}, p{0.7, 0.8, 1.3};
    for (auto [type, corners] : {std::pair{2, prism}, std::pair{3, tet}, std::pair{1, BoxCorners({0, 0, 0}, {1, 2, 3})}}) {
        SCOPED_TRACE(type);
        const auto frames = MakeTriangleFrames(type, corners);
        Vec3 sum;
        for (int f = 1; f <= faceCount(type); ++f) {
            const auto& q = ElementFaceTable(type, f).corner;
            // The unit normal comes from the table's first three corners of the face, and the face
            // charge is n·m. The sign of n therefore follows the table's corner order.
            const Vec3 n0 = cross(corners[q[1]] - corners[q[0]], corners[q[2]] - corners[q[0]]);
            const Vec3 n = n0 * (1.0 / norm(n0));
            sum += CompoundFaceField(type + 4, f, corners, frames, p, dot(n, m));
        }
        // The triangulated rule must equal the face-by-face sum to rounding, 1e-12 absolute.
        expectVecNear(MagnetFieldTriangulated(type, corners, frames, p, m), sum, 1e-12);
    }
}

TEST(MagnetField, compoundBoxFacesAddUpToTheMagnetisedBox)
{
    const Corners cube = BoxCorners({0, 0, 0}, {0.5, 1, 2});
    const Vec3 m{0.3, 0.2, -0.6}, p{0.9, 1.4, -0.3};
    Vec3 sum;
    for (int f = 1; f <= 6; ++f) {
        const auto& q = ElementFaceTable(8, f).corner;
        const Vec3 n0 = cross(cube[q[1]] - cube[q[0]], cube[q[2]] - cube[q[0]]);
        // Element code 8 takes the box's faces whole, so no triangle frames are passed.
        sum += CompoundFaceField(8, f, cube, {}, p, dot(n0 * (1.0 / norm(n0)), m));
    }
    // The six face charges n·m together must reproduce the box rule to 1e-7 relative.
    expectVecNear(MagnetFieldBox(cube, p, m), sum, 1e-7 * norm(sum));
}

TEST(MagnetField, pointsOnFacesEdgesAndCornersGiveFiniteValues)
{
    const Corners cube = BoxCorners({0, 0, 0}, {1, 1, 1});
    const auto frames = MakeTriangleFrames(1, cube);
    const Vec3 m{0.3, -0.5, 0.8};
    // Besides the corners, edge points, face points and the centre, this list holds two outside
    // points. (2, 0, 0) and (0, 2, 1) lie on the lines of the edges through (0,0,0)–(1,0,0) and
    // (0,0,1)–(0,1,1), beyond their corners.
    const Vec3 points[] = {{0, 0, 0}, {1, 1, 1}, {0.5, 0, 0}, {0.5, 0.5, 0}, {1, 0.3, 0.7},
                           {0.25, 0.75, 1}, {0.5, 0.5, 0.5}, {2, 0, 0}, {0, 2, 1}};
    for (const Vec3& p : points) {
        EXPECT_TRUE(isFinite(MagnetFieldBox(cube, p, m))) << p.x << " " << p.y << " " << p.z;
        EXPECT_TRUE(isFinite(MagnetFieldHexa(cube, frames, p, m))) << p.x << " " << p.y << " " << p.z;
    }
}

} // namespace
} // namespace kv::solver
