// The prepared constant elements of the matrix fill: rectangular faces taken whole give the
// fields of the face triangles, boxes keep their rule, and other faces stay triangles.
#include "Solver/core/PreparedSource.h"
#include "testsupport/FieldModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace kv::solver {
namespace {

using testing::BoxCorners;
using testing::MakeTriangleFrames;

double relativeError(const Vec3& got, const Vec3& want, double scale)
{
    return norm(got - want) / scale;
}

/// Field points around a unit-centimetre element: centre, neighbours' centres, far away,
/// off-axis, and next to a face, an edge and a corner.
const Vec3 kPoints[] = {{0.005, 0.005, 0.005}, {0.015, 0.005, 0.005}, {0.005, 0.025, 0.005},
                        {0.015, 0.015, 0.015}, {0.3, -0.2, 0.7},      {0.0123, -0.004, 0.0071},
                        {0.005, 0.005, 0.0101}, {0.0101, 0.0101, 0.005}, {0.0102, -0.0001, 0.0103}};

TEST(PreparedSource, RectangularFacesOfHexahedraGiveTheFieldOfTheirTriangles)
{
    struct Case {
        const char* what;
        Vec3 lo, hi;
        Vec3 tilt; // rotation of the corners about z by atan(tilt.x) (0: axis-aligned)
    };
    const Case cases[] = {{"cube", {0, 0, 0}, {0.01, 0.01, 0.01}, {}},
                          {"brick", {0, 0, 0}, {0.01, 0.004, 0.02}, {}},
                          {"rotated brick", {0, 0, 0}, {0.01, 0.006, 0.008}, {0.3, 0, 0}}};
    for (const Case& c : cases) {
        Corners k = BoxCorners(c.lo, c.hi);
        if (c.tilt.x != 0.0) {
            const double co = 1.0 / std::sqrt(1.0 + c.tilt.x * c.tilt.x), si = c.tilt.x * co;
            for (int i = 1; i <= 8; ++i)
                k[i] = {co * k[i].x - si * k[i].y, si * k[i].x + co * k[i].y, k[i].z};
        }
        for (int type : {1, 4}) {
            const TriangleFrames frames = MakeTriangleFrames(type, k);
            const PreparedSource s = PrepareSource(type, k, frames);
            if (type == 1) {
                for (int f = 1; f <= 6; ++f)
                    EXPECT_TRUE(s.face[f].rectangle) << c.what << " face " << f;
            }
            for (const Vec3& p : kPoints) {
                const std::array<Vec3, 3> unit = PreparedUnitFields(s, p);
                for (int d = 0; d < 3; ++d) {
                    Vec3 m;
                    (d == 0 ? m.x : d == 1 ? m.y : m.z) = 1.0;
                    // Hexahedra against their triangles, boxes against their own rule.
                    const Vec3 want = type == 1 ? MagnetFieldTriangulated(1, k, frames, p, m)
                                                : MagnetFieldBox(k, p, m);
                    const double scale = std::max(norm(want), 1e-3);
                    EXPECT_LT(relativeError(unit[d], want, scale), type == 1 ? 1e-10 : 1e-13)
                        << c.what << " type " << type << " m along " << d << " at " << p.x << ","
                        << p.y << "," << p.z;
                    EXPECT_LT(relativeError(PreparedMagnetField(s, p, m), unit[d], scale), 1e-15);
                }
            }
        }
    }
}

TEST(PreparedSource, FacesThatAreNotRectanglesStayTriangles)
{
    Corners k = BoxCorners({0, 0, 0}, {0.01, 0.01, 0.01});
    k[8] = k[8] + Vec3{0.002, 0.001, 0.003}; // three faces warp or lose their right angles
    const TriangleFrames frames = MakeTriangleFrames(1, k);
    const PreparedSource s = PrepareSource(1, k, frames);
    int rectangles = 0;
    for (int f = 1; f <= 6; ++f)
        rectangles += s.face[f].rectangle;
    EXPECT_EQ(rectangles, 3);
    for (const Vec3& p : kPoints) {
        const Vec3 m{0.3, -0.5, 1.1};
        const Vec3 want = MagnetFieldTriangulated(1, k, frames, p, m);
        EXPECT_LT(relativeError(PreparedMagnetField(s, p, m), want, std::max(norm(want), 1e-3)), 1e-10);
    }
}

TEST(PreparedSource, RectangleTestTakesRoundingButNotShape)
{
    const Vec3 a{0, 0, 0}, b{0.1, 0, 0}, c{0.1, 0.3, 0}, d{0, 0.3, 0};
    EXPECT_TRUE(IsPlanarRectangle(a, b, c, d));
    EXPECT_TRUE(IsPlanarRectangle(a, b, c + Vec3{1e-17, -2e-17, 0}, d));
    EXPECT_FALSE(IsPlanarRectangle(a, b, c + Vec3{0.01, 0, 0}, d + Vec3{0.01, 0, 0})); // parallelogram
    EXPECT_FALSE(IsPlanarRectangle(a, b, c + Vec3{0, 0, 1e-4}, d));                      // warped
    EXPECT_FALSE(IsPlanarRectangle(a, a, c, d));                                         // no extent
}

} // namespace
} // namespace kv::solver
