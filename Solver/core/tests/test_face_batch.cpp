// The batched rectangle kernel against the single-face kernel: ordinary points and the points
// where the single-face kernel takes its special forms (in the plane, on an edge, at a corner,
// on an edge's line beyond the corner), for rectangles of any orientation and batch length.
#include "Solver/core/FaceBatch.h"
#include "Solver/core/FaceKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kv::solver {
namespace {

TEST(RectangleBatch, EveryRectangleGivesTheSingleFaceKernelsField)
{
    const double a = 0.02, b = 0.005;
    // Field points in the rectangle's own axes.
    const Vec3 local[] = {{0.003, -0.001, 0.004}, {0.5, 0.3, -0.7}, {0.0, 0.0, 1e-3},
                          {0.001, 0.002, 0.0},      {a, 0.001, 0.0},  {-0.003, b, 0.0},
                          {a, b, 0.0},              {a + 0.01, b, 0.0}, {-a - 0.02, 0.0, 0.0},
                          {a, 0.001, 1e-7},         {0.01, -b, 5e-7}, {a + 1e-12, -b - 1e-12, 0.0},
                          {0.001, 0.001, -1e-6},    {-0.04, 0.03, 0.02}};
    // Orientations: axis-aligned, turned about z, and a general frame.
    const double c = std::cos(0.4), s = std::sin(0.4);
    const Vec3 g = Vec3{1, 2, 2} * (1.0 / 3.0);
    const Vec3 gu = Vec3{2, 1, -2} * (1.0 / 3.0);
    const Vec3 frames[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{c, s, 0}, {-s, c, 0}}, {gu, cross(g, gu)}};

    const Vec3 p{0.1, -0.2, 0.05};
    RectangleBatch batch;
    std::vector<Vec3> want;
    double sigma = 0.7;
    for (const auto& fr : frames) {
        const Vec3 u = fr[0], v = fr[1], n = cross(u, v);
        for (const Vec3& q : local) {
            BatchRectangle r;
            // Place the rectangle so that p sits at q in its axes.
            r.centre = p - (u * q.x + v * q.y + n * q.z);
            r.u = u;
            r.v = v;
            r.n = n;
            r.a = a;
            r.b = b;
            r.sigma = sigma;
            r.toModel = {Vec3{u.x, v.x, n.x}, Vec3{u.y, v.y, n.y}, Vec3{u.z, v.z, n.z}};
            batch.add(r);
            const Vec3 rel = p - r.centre;
            const Vec3 k = RectangleKernel(dot(rel, u), dot(rel, v), dot(rel, n), a, b, sigma);
            want.push_back(u * k.x + v * k.y + n * k.z);
            sigma = -sigma * 1.1;
        }
    }
    ASSERT_EQ(batch.size(), want.size());
    std::vector<double> hx(batch.size()), hy(batch.size()), hz(batch.size());
    batch.fieldsAt(p, hx.data(), hy.data(), hz.data());
    for (std::size_t j = 0; j < want.size(); ++j) {
        const Vec3 got{hx[j], hy[j], hz[j]};
        EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z)) << j;
        EXPECT_LE(norm(got - want[j]), 1e-12 * std::max(norm(want[j]), 1e-3)) << "rectangle " << j;
    }
}

TEST(RectangleBatch, AnEmptyBatchWritesNothing)
{
    RectangleBatch batch;
    double h = 42.0;
    batch.fieldsAt({1, 2, 3}, &h, &h, &h);
    EXPECT_EQ(h, 42.0);
}

} // namespace
} // namespace kv::solver
