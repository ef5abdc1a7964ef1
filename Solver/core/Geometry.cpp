/*
 * Turns an element's corner positions into the geometry stored with it (centroid, volume, face
 * unit normals and face collocation points), and also supplies small vector helpers and the
 * clean-up of symmetry-plane normals. ComputeDerivedGeometry passes each element to
 * ComputeElementGeometry. That function picks a shape table by type, gathers the corners through
 * ElementCorners, sets the centroid first and then reuses it for every face point. The volume is
 * the sum of the absolute volumes of the shape's tetrahedra.
 */
#include "Solver/core/Geometry.h"

#include <cmath>

namespace kv::solver {

double TetraVolume(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4)
{
    // The triple product a·(b×c) is six times the signed volume, and fabs removes the sign, so
    // corner order does not matter. Example: unit edges along x, y and z give 1 × 0.16666666667.
    const Vec3 a = p2 - p1, b = p3 - p1, c = p4 - p1;
    return std::fabs(dot(a, cross(b, c))) * kSixth;
}

void ElementCentroid(int type, const CornerPoints& p, Vec3& c)
{
    int used = 0;
    double factor = 0.0;
    switch (type) {
    // Types are grouped by how many corner slots they use: 1, 4, 5 and 8 use eight, 2 and 6 use
    // six, 3 and 7 use four. Any other type returns before c is written.
    case 1: case 4: case 5: case 8: used = 8; factor = 0.125; break;
    case 2: case 6: used = 6; factor = kSixth; break;
    case 3: case 7: used = 4; factor = 0.25; break;
    default: return;
    }
    // The sum starts at slot 1 and adds the slots in order, so slot 0 is never read and the
    // rounding follows a fixed order.
    Vec3 sum = p[1];
    for (int s = 2; s <= used; ++s)
        sum += p[static_cast<std::size_t>(s)];
    c = sum * factor;
}

Vec3 FaceTetraPoint(const Vec3& centroid, const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    return (centroid + p1 + p2 + p3) * 0.25;
}

Vec3 FacePyramidPoint(const Vec3& centroid, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                      const Vec3& p4)
{
    return (centroid + p1 + p2 + p3 + p4) * kFifthSingle;
}

namespace {

// A zero-length normal would divide by zero; a degenerate face gets the zero vector so that
// nothing downstream sees a NaN.
Vec3 unitOrZero(const Vec3& n)
{
    const double len = norm(n);
    if (len == 0.0 || !std::isfinite(len))
        return {};
    return n * (1.0 / len);
}

} // namespace

Vec3 TriNormal(const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    return unitOrZero(cross(p2 - p1, p3 - p1));
}

Vec3 QuadNormal(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4)
{
    const Vec3 e1 = p2 - p1, e2 = p3 - p2, e3 = p4 - p3, e4 = p1 - p4;
    // Using all four corners keeps the normal meaningful for a warped face. Only the direction
    // survives normalisation, so the scale of the sum does not matter.
    return unitOrZero(cross(e1, e2) + cross(e2, e3) + cross(e3, e4) + cross(e4, e1));
}

Mat3 MatMul3(const Mat3& t, const Mat3& r)
{
    // w starts at zero and is separate from t and r, so t = MatMul3(t, r) reads only the original
    // inputs.
    Mat3 w{};
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
            for (int m = 0; m < 3; ++m)
                w[p][q] += t[p][m] * r[m][q];
    return w;
}

void NormalisePlaneNormals(SymmetryData& s)
{
    // kept is the write index and never passes p, so each surviving plane moves down into a slot
    // that has already been read; this lets the compaction work in place.
    int kept = 0;
    for (int p = 1; p <= s.planeCount; ++p) {
        const Vec3 n = s.planeNormal[static_cast<std::size_t>(p)];
        const double len2 = n.x * n.x + n.y * n.y + n.z * n.z;
        // Only an exactly zero normal is dropped; a tiny non-zero normal is still scaled to unit
        // length.
        if (len2 == 0.0)
            continue;
        const double inv = 1.0 / std::sqrt(len2);
        ++kept;
        const auto from = static_cast<std::size_t>(p), to = static_cast<std::size_t>(kept);
        s.planeOrdinal[to] = s.planeOrdinal[from];
        s.planeType[to] = s.planeType[from];
        s.planeNormal[to] = {n.x * inv, n.y * inv, n.z * inv};
        s.planePoint[to] = s.planePoint[from];
    }
    // When no plane was dropped, the sizes stay as they are. Otherwise they shrink to kept + 1,
    // because slot 0 stays unused. Example: planes 1..3 with plane 2 zero leave planes 1 and 3 in
    // slots 1 and 2, planeCount 2 and vector size 3.
    if (kept == s.planeCount)
        return;
    s.planeCount = kept;
    const auto size = static_cast<std::size_t>(kept) + 1;
    s.planeOrdinal.resize(size);
    s.planeType.resize(size);
    s.planeNormal.resize(size);
    s.planePoint.resize(size);
}

namespace {

// Corner quadruples whose tetrahedra fill each shape, and the faces as the derived geometry
// walks them (the faces of the face table, some started at another corner). 0 ends a list.
struct DerivedShape {
    int tetraCount;
    std::array<std::array<int, 4>, 6> tetra;
    int faceCount;
    std::array<std::array<int, 4>, 6> face; ///< a 0 in the last slot marks a triangle
};

constexpr DerivedShape kHexahedron{
    6, {{{4, 3, 2, 8}, {8, 6, 7, 3}, {6, 8, 2, 3}, {5, 7, 6, 1}, {1, 2, 3, 6}, {3, 1, 7, 6}}},
    6, {{{1, 3, 4, 2}, {5, 6, 8, 7}, {7, 8, 4, 3}, {1, 2, 6, 5}, {3, 1, 5, 7}, {2, 4, 8, 6}}}};
constexpr DerivedShape kPrism{
    3, {{{1, 2, 3, 6}, {4, 5, 6, 1}, {1, 2, 5, 6}}},
    5, {{{1, 3, 2, 0}, {4, 5, 6, 0}, {1, 2, 5, 4}, {2, 3, 6, 5}, {3, 1, 4, 6}}}};
constexpr DerivedShape kTetrahedron{
    1, {{{1, 2, 3, 4}}},
    4, {{{1, 3, 2, 0}, {1, 4, 3, 0}, {1, 2, 4, 0}, {2, 3, 4, 0}}}};

const DerivedShape* derivedShapeOf(int type)
{
    switch (type) {
    case 1: case 4: case 5: case 8: return &kHexahedron;
    case 2: case 6: return &kPrism;
    case 3: case 7: return &kTetrahedron;
    default: return nullptr;
    }
}

} // namespace

void ComputeElementGeometry(const NodeArrays& nodes, Element& el)
{
    const DerivedShape* shape = derivedShapeOf(el.type);
    if (!shape)
        return;
    const CornerPoints p = ElementCorners(nodes, el);
    // The centroid must be set before the face loop, because every face point below mixes it in.
    ElementCentroid(el.type, p, el.centroid);

    double volume = 0.0;
    for (int k = 0; k < shape->tetraCount; ++k) {
        const auto& q = shape->tetra[static_cast<std::size_t>(k)];
        volume += TetraVolume(p[q[0]], p[q[1]], p[q[2]], p[q[3]]);
    }
    el.volume = volume;

    for (int f = 0; f < shape->faceCount; ++f) {
        const auto& c = shape->face[static_cast<std::size_t>(f)];
        const auto slot = static_cast<std::size_t>(f) + 1;
        // A zero fourth corner marks a triangle, whose point is the mean of the centroid and three
        // corners. A quadrilateral averages five points using the single-precision fifth.
        if (c[3] == 0) {
            el.faceNormal[slot] = TriNormal(p[c[0]], p[c[1]], p[c[2]]);
            el.facePoint[slot] = FaceTetraPoint(el.centroid, p[c[0]], p[c[1]], p[c[2]]);
        } else {
            el.faceNormal[slot] = QuadNormal(p[c[0]], p[c[1]], p[c[2]], p[c[3]]);
            el.facePoint[slot] = FacePyramidPoint(el.centroid, p[c[0]], p[c[1]], p[c[2]], p[c[3]]);
        }
    }
}

void ComputeDerivedGeometry(ComModul& model)
{
    for (int e = 1; e <= model.elements.elementCount; ++e)
        ComputeElementGeometry(model.nodes, model.elements.element[static_cast<std::size_t>(e)]);
}

} // namespace kv::solver
