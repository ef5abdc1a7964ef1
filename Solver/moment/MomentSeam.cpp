// The moment stages' view of the material lookups, field kernels and symmetry images.
#include "Solver/moment/MomentSeam.h"

#include "Solver/core/CurrentField.h"
#include "Solver/core/Determinant.h"
#include "Solver/core/FaceTriangles.h"
#include "Solver/core/FaceKernels.h"
#include "Solver/core/MagnetField.h"
#include "Solver/core/MaterialLookup.h"
#include "Solver/core/Symmetry.h"
#include "Solver/modelfile/Matereal.h"

#include <cmath>

namespace kv::solver::seam {

int materialKind(const ComModul& m, int materialId) { return MaterialKindOf(m.materials, materialId); }

double materialValue(const ComModul& m, int materialId) { return MaterialValueOf(m.materials, materialId); }

void materialCurve(const ComModul& m, int materialId, double m2, double& c, double& dc)
{
    const CurveValue v = EvalMaterialCurve(m.materials, materialId, m2);
    c = v.value;
    dc = v.slope;
}

Vec3 magnetisedField(const ComModul& m, int e, const Vec3& p, const Vec3& magnetisation)
{
    return MagnetFieldOfElement(m, e, p, magnetisation);
}

namespace {

/// The field is linear in M: each triangle is evaluated once with unit density, and the three
/// unit columns weight it with the components of its face normal.
std::array<Vec3, 3> unitTriangulated(int type, const Corners& c, const std::array<Frame3, 13>& frames,
                                     const Vec3& p)
{
    std::array<Vec3, 3> h{};
    for (int f = 1; f <= faceCount(type); ++f) {
        const Vec3 n = FaceUnitNormal(c, ElementFaceTable(type, f));
        const TriangleRange r = TrianglesOfFace(type, f);
        for (int t = r.first; t < r.first + r.count; ++t) {
            const auto& k = SurfaceTriangleTable(type, t).corner;
            const Vec3 unit = TriangleKernel(frames[t], c[k[0]], c[k[1]], c[k[2]], p, 1.0);
            h[0] += unit * n.x;
            h[1] += unit * n.y;
            h[2] += unit * n.z;
        }
    }
    return h;
}

/// The box as a parallelepiped of six rectangles, each evaluated once with unit density.
std::array<Vec3, 3> unitBox(const Corners& c, const Vec3& p)
{
    const Vec3 a1 = (c[2] - c[1]) + (c[4] - c[3]) + (c[6] - c[5]) + (c[8] - c[7]);
    const Vec3 a2 = (c[3] + c[4] + c[7] + c[8]) - (c[1] + c[2] + c[5] + c[6]);
    const Vec3 a3 = (c[5] + c[6] + c[7] + c[8]) - (c[1] + c[2] + c[3] + c[4]);
    const Vec3 e[3] = {a1 * (1.0 / norm(a1)), a2 * (1.0 / norm(a2)), a3 * (1.0 / norm(a3))};
    auto dist = [&](int a, int b) { return norm(c[b] - c[a]); };
    const double h1 = (dist(1, 2) + dist(5, 6) + dist(3, 4) + dist(7, 8)) * 0.125;
    const double h2 = (dist(5, 7) + dist(2, 4) + dist(6, 8) + dist(1, 3)) * 0.125;
    const double h3 = (dist(3, 7) + dist(2, 6) + dist(1, 5) + dist(4, 8)) * 0.125;
    auto centre = [&](int a, int b, int d, int f) { return (c[a] + c[b] + c[d] + c[f]) * 0.25; };
    const Vec3 centres[6] = {centre(1, 3, 5, 7), centre(2, 4, 6, 8), centre(1, 2, 5, 6),
                             centre(3, 4, 7, 8), centre(1, 2, 3, 4), centre(5, 6, 7, 8)};
    const double half[3] = {h1, h2, h3};
    // g_axis[a] is the field along e1, e2, e3 of the face pair across axis a at unit m_a.
    Vec3 g[3];
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        double gl[3] = {0, 0, 0};
        for (int side = 0; side < 2; ++side) {
            const Vec3 r = p - centres[2 * axis + side];
            const Vec3 k = RectangleKernel(dot(r, e[u]), dot(r, e[v]), dot(r, e[axis]), half[u],
                                           half[v], side == 0 ? -1.0 : 1.0);
            gl[u] += k.x;
            gl[v] += k.y;
            gl[axis] += k.z;
        }
        g[axis] = {gl[0], gl[1], gl[2]};
    }
    std::array<Vec3, 3> h{};
    for (int d = 0; d < 3; ++d) {
        // Unit magnetisation along model axis d has local components e_a[d].
        const double comp[3] = {d == 0 ? e[0].x : d == 1 ? e[0].y : e[0].z,
                                d == 0 ? e[1].x : d == 1 ? e[1].y : e[1].z,
                                d == 0 ? e[2].x : d == 1 ? e[2].y : e[2].z};
        const Vec3 local = g[0] * comp[0] + g[1] * comp[1] + g[2] * comp[2];
        h[d] = SolveRows(e[0], e[1], e[2], local);
    }
    return h;
}

} // namespace

std::array<Vec3, 3> unitMagnetisedFields(const ComModul& m, int e, const Vec3& p)
{
    const Element& el = m.elements.element[e];
    const Corners c = ElementCorners(m, e);
    if (shapeOf(el.type) == 4)
        return unitBox(c, p);
    return unitTriangulated(el.type, c, el.triangleFrame, p);
}

Vec3 currentField(const ComModul& m, int e, const Vec3& p, const Vec3& j)
{
    return CurrentFieldOfElement(m, e, p, j);
}

Vec3 faceChargeField(const ComModul& m, int e, int f, const Vec3& p, double sigma)
{
    const Element& el = m.elements.element[e];
    return CompoundFaceField(el.type, f, ElementCorners(m, e), el.triangleFrame, p, sigma);
}

int imageCount(const ComModul& m) { return m.symmetry.planeCount > 0 ? m.symmetry.imageCount : 0; }

Vec3 imageTransform(const ComModul& m, int image, const Vec3& v)
{
    return Apply(m.symmetry.imageTransform[image], v);
}

Vec3 imageCentre(const ComModul& m, int e, int image) { return m.symmetry.imageCentre[image][e]; }

Vec3 imageFacePoint(const ComModul& m, int e, int f, int image)
{
    return m.symmetry.imageFacePoint[image][e][f];
}

} // namespace kv::solver::seam
