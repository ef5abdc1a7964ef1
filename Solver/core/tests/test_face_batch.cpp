// The batched rectangle and triangle kernels against the single-face kernels: ordinary points
// and the points where the single-face kernels take their special forms (in the plane, on an
// edge, at a corner, on an edge's line beyond the corner), for faces of any orientation, every
// triangle case and batch length.
#include "Solver/core/FaceBatch.h"
#include "Solver/core/FaceKernels.h"
#include "TriangleFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
    TriangleBatch triangles;
    triangles.fieldsAt({1, 2, 3}, &h, &h, &h);
    EXPECT_EQ(h, 42.0);
}

using testing::frameOf;

TEST(TriangleBatch, EveryTriangleGivesTheSingleFaceKernelsFieldInItsSlot)
{
    // Triangles of the three cases (apex over neither end, over V1, over V2; obtuse ones; one
    // within the case tolerance of a right angle) and one without area, turned in space.
    const Vec3 apexes[] = {{0.3, 0.8, 0}, {0, 0.8, 0}, {1, 0.8, 0}, {-0.5, 0.6, 0},
                           {1.6, 0.5, 0}, {2e-5, 0.7, 0}, {0.5, 0, 0}};
    // Field points relative to the triangle (0,0), (1,0), apex: off it, in its plane, at its
    // corners, on its edges, on an edge's line beyond a corner, just off an edge.
    auto points = [](const Vec3& c) {
        return std::vector<Vec3>{{0.2, 0.3, 0.5},   {0.7, -0.3, -0.4}, {0.3, 0.2, 0.0}, {0, 0, 0},
                                 {1, 0, 0},         c,                 {0.5, 0, 0},     (c + Vec3{1, 0, 0}) * 0.5,
                                 c * 0.5,           {2, 0, 0},         {-1, 0, 0},      c * 1.7,
                                 {0.4, 1e-9, 1e-8}, {0.4, 0.1, 1e-7},  {3, -2, 5}};
    };
    const Vec3 o{0.1, -0.2, 0.3};
    const Vec3 ex = Vec3{2, 1, -2} * (1.0 / 3.0), ez = Vec3{1, 2, 2} * (1.0 / 3.0), ey = cross(ez, ex);
    auto place = [&](const Vec3& q) { return o + ex * q.x + ey * q.y + ez * q.z; };

    TriangleBatch batch;
    struct Entry { Vec3 a, b, c; Frame3 frame; double sigma; };
    std::vector<Entry> entries;
    double sigma = 1.3;
    for (const Vec3& apex : apexes) {
        const Vec3 a = place({0, 0, 0}), b = place({1, 0, 0}), c = place(apex);
        // Every vertex order: the same triangle seen through each of its corners.
        const std::array<std::array<Vec3, 3>, 3> orders = {{{a, b, c}, {b, c, a}, {a, c, b}}};
        for (const auto& v : orders) {
            const Frame3 frame = apex.y == 0.0 ? Frame3{ex, ey, ez} : frameOf(v[0], v[1], v[2]);
            batch.add(frame, v[0], v[1], v[2], sigma);
            entries.push_back({v[0], v[1], v[2], frame, sigma});
            sigma = -0.8 * sigma;
        }
    }
    ASSERT_EQ(batch.size(), entries.size());
    std::vector<double> hx(batch.size()), hy(batch.size()), hz(batch.size());
    for (const Vec3& apex : apexes)
        for (const Vec3& q : points(apex)) {
            const Vec3 p = place(q);
            batch.fieldsAt(p, hx.data(), hy.data(), hz.data());
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const Entry& e = entries[i];
                const Vec3 want = TriangleKernel(e.frame, e.a, e.b, e.c, p, e.sigma);
                const std::size_t k = batch.slotOf(i);
                const Vec3 got{hx[k], hy[k], hz[k]};
                EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z)) << i;
                // 1e-8 from an edge the field goes as the logarithm of the distance, and one
                // rounding of the point's coordinates in the frame moves it by 1e-9 of itself.
                const double tol = q.z == 1e-8 ? 1e-9 : 1e-12;
                EXPECT_LE(norm(got - want), tol * std::max(norm(want), 1e-3))
                    << "triangle " << i << " at " << q.x << "," << q.y << "," << q.z;
            }
        }
}

} // namespace
} // namespace kv::solver
