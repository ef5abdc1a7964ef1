/*
 * Holds constant face and surface-triangle tables for the three corner layouts, chosen by type
 * through tablesOf, and uses them for orientation and triangle frames. OrientElements clears
 * unused corner slots and tests handedness with OrientationProduct. If the result is negative, it
 * swaps opposite faces in place. BuildTriangleFrames should run afterwards, since it reads the
 * corners in their final order and writes one frame per surface triangle. Out-of-range lookups
 * return shared empty entries.
 */
#include "Solver/core/Orientation.h"

#include "Solver/core/Geometry.h"

#include <cmath>
#include <utility>

namespace kv::solver {

namespace {

// Slot 0 of both arrays is an empty entry, so faces and triangles are addressed from 1.
struct ShapeTables {
    int faceCount;
    std::array<FaceCorners, 7> face; ///< [1..faceCount]
    int triangleCount;
    std::array<SurfaceTriangle, 13> triangle; ///< [1..triangleCount]
};

constexpr FaceCorners quad(int a, int b, int c, int d) { return {4, {a, b, c, d}}; }
constexpr FaceCorners tri(int a, int b, int c) { return {3, {a, b, c, 0}}; }
constexpr SurfaceTriangle st(int a, int b, int c, int face) { return {{a, b, c}, face}; }

// Each quadrilateral face f is split into triangles 2f − 1 and 2f, both tagged with f, so triangle
// order follows face order.
constexpr ShapeTables kEightCorner{
    6,
    {{{}, quad(1, 3, 4, 2), quad(5, 6, 8, 7), quad(3, 7, 8, 4), quad(1, 2, 6, 5), quad(1, 5, 7, 3),
      quad(2, 4, 8, 6)}},
    12,
    {{{}, st(1, 3, 2, 1), st(4, 2, 3, 1), st(5, 6, 7, 2), st(8, 7, 6, 2), st(3, 7, 4, 3),
      st(8, 4, 7, 3), st(1, 2, 5, 4), st(6, 5, 2, 4), st(1, 5, 3, 5), st(7, 3, 5, 5), st(2, 4, 6, 6),
      st(8, 6, 4, 6)}}};

// The two triangular faces keep one triangle each, and the three quadrilaterals split into two
// each: 2 + 6 = 8.
constexpr ShapeTables kPrism{
    5,
    {{{}, tri(1, 3, 2), tri(4, 5, 6), quad(1, 2, 5, 4), quad(2, 3, 6, 5), quad(3, 1, 4, 6)}},
    8,
    {{{}, st(1, 3, 2, 1), st(4, 5, 6, 2), st(1, 2, 4, 3), st(5, 4, 2, 3), st(2, 3, 5, 4),
      st(6, 5, 3, 4), st(3, 1, 6, 5), st(4, 6, 1, 5)}}};

constexpr ShapeTables kTetrahedron{
    4,
    {{{}, tri(1, 3, 2), tri(1, 4, 3), tri(1, 2, 4), tri(4, 2, 3)}},
    4,
    {{{}, st(1, 3, 2, 1), st(1, 4, 3, 2), st(1, 2, 4, 3), st(4, 2, 3, 4)}}};

const ShapeTables* tablesOf(int type)
{
    switch (type) {
    case 1: case 4: case 5: case 8: return &kEightCorner;
    case 2: case 6: return &kPrism;
    case 3: case 7: return &kTetrahedron;
    default: return nullptr;
    }
}

// Returned by reference for any out-of-range request. cornerCount 0 makes loops bounded by it do
// nothing.
const FaceCorners kNoFace{};
const SurfaceTriangle kNoTriangle{};

} // namespace

int faceCount(int type)
{
    const ShapeTables* t = tablesOf(type);
    return t ? t->faceCount : 0;
}

int triangleCount(int type)
{
    const ShapeTables* t = tablesOf(type);
    return t ? t->triangleCount : 0;
}

const FaceCorners& ElementFaceTable(int type, int face)
{
    const ShapeTables* t = tablesOf(type);
    if (!t || face < 1 || face > t->faceCount)
        return kNoFace;
    return t->face[static_cast<std::size_t>(face)];
}

const SurfaceTriangle& SurfaceTriangleTable(int type, int triangle)
{
    const ShapeTables* t = tablesOf(type);
    if (!t || triangle < 1 || triangle > t->triangleCount)
        return kNoTriangle;
    return t->triangle[static_cast<std::size_t>(triangle)];
}

double OrientationProduct(int type, const CornerPoints& p)
{
    if (!isVolumeType(type))
        return 0.0;
    // The fourth point must lie off the plane of corners 1, 2 and 3: slot 5 for eight-corner
    // shapes, slot 4 otherwise. Example: P1 at the origin, P2 (1,0,0), P3 (0,1,0) and Pt (0,0,1)
    // give +1, which is right-handed.
    const int t = (shapeOf(type) == 1 || shapeOf(type) == 4) ? 5 : 4;
    const Vec3 a = p[2] - p[1], b = p[3] - p[1], c = p[static_cast<std::size_t>(t)] - p[1];
    const Vec3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return n.z * c.z + n.y * c.y + n.x * c.x;
}

void OrientElements(const NodeArrays& nodes, ElementArrays& elements, int count)
{
    for (int i = 1; i <= count; ++i) {
        Element& el = elements.element[static_cast<std::size_t>(i)];
        if (!isVolumeType(el.type))
            continue;
        auto& s = el.nodes;
        const int shape = shapeOf(el.type);
        // The clearing comes before the early continue, so right-handed elements get their unused
        // slots zeroed too.
        if (shape == 3)
            s[5] = s[6] = s[7] = s[8] = 0;
        else if (shape == 2)
            s[7] = s[8] = 0;
        // A product of exactly 0, from a flat element, keeps the stored order.
        if (OrientationProduct(el.type, ElementCorners(nodes, el)) >= 0.0)
            continue;
        // Exchanging slots 3 and 4, or the two opposite faces, reverses the sign of the
        // orientation product.
        if (shape == 3) {
            std::swap(s[3], s[4]);
        } else if (shape == 2) {
            for (int k = 1; k <= 3; ++k)
                std::swap(s[static_cast<std::size_t>(k)], s[static_cast<std::size_t>(k + 3)]);
        } else {
            for (int k = 1; k <= 4; ++k)
                std::swap(s[static_cast<std::size_t>(k)], s[static_cast<std::size_t>(k + 4)]);
        }
    }
}

bool TriangleFrame(const Vec3& a, const Vec3& b, const Vec3& c, Frame3& frame)
{
    const Vec3 e1 = b - a, e2 = c - a;
    const double l1 = std::sqrt(e1.y * e1.y + e1.x * e1.x + e1.z * e1.z);
    // Coincident corners or collinear corners have no frame: dividing would give NaNs that
    // would spread through the whole coefficient matrix.
    if (l1 == 0.0 || !std::isfinite(l1)) {
        frame = {};
        return false;
    }
    const Vec3 u1{e1.x / l1, e1.y / l1, e1.z / l1};
    // Removes from e2 its part along u1, leaving w perpendicular to u1 and pointing toward c.
    // Example: a at the origin, b (2,0,0) and c (1,3,0) give u1 (1,0,0), d 1, w (0,3,0), u2
    // (0,1,0) and normal (0,0,1).
    const double d = u1.z * e2.z + u1.y * e2.y + u1.x * e2.x;
    const Vec3 w{e2.x - d * u1.x, e2.y - d * u1.y, e2.z - d * u1.z};
    const double l2 = std::sqrt(w.y * w.y + w.x * w.x + w.z * w.z);
    // Collinear corners leave only rounding noise in w; a frame built on it would be
    // arbitrary, so anything below a relative 1e-12 counts as no width at all.
    if (!(l2 > 1e-12 * norm(e2))) {
        frame = {};
        return false;
    }
    const Vec3 u2{w.x / l2, w.y / l2, w.z / l2};
    frame = {u1, u2, CrossProduct(u1, u2)};
    return true;
}

bool BuildTriangleFrames(ComModul& model, int e)
{
    Element& el = model.elements.element[static_cast<std::size_t>(e)];
    const ShapeTables* t = tablesOf(el.type);
    // A type without a table has no triangles, so it counts as sound.
    if (!t)
        return true;
    const CornerPoints p = ElementCorners(model.nodes, el);
    bool allSound = true;
    for (int k = 1; k <= t->triangleCount; ++k) {
        const auto& c = t->triangle[static_cast<std::size_t>(k)].corner;
        // &= keeps going after a degenerate triangle, so every frame is still written and only the
        // result records the failure.
        allSound &= TriangleFrame(p[static_cast<std::size_t>(c[0])], p[static_cast<std::size_t>(c[1])],
                                  p[static_cast<std::size_t>(c[2])],
                                  el.triangleFrame[static_cast<std::size_t>(k)]);
    }
    return allSound;
}

} // namespace kv::solver
