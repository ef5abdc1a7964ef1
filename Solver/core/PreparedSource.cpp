/*
 * Turns a constant magnetised element into a PreparedSource once, then evaluates its field at many
 * points from it. PrepareSource fills in one of two things. For a box it fills the frame axes,
 * half sides and six face centres. For other shapes it fills each face's normal, and for each
 * planar rectangular quadrilateral also a centre, in-plane axes and half sides. The triangle
 * frames are only referenced, so the element's frames must stay alive while the result is used.
 * PreparedUnitFields picks the box rule or the per-face sum by shape. SourceRectangles,
 * FaceTriangles and CompoundFaceRectangle hand the same prepared geometry to the batched kernels.
 */
#include "Solver/core/PreparedSource.h"

#include "Solver/core/Determinant.h"

#include <cmath>

namespace kv::solver {

namespace {

/// The rectangle kernel carries the single-precision 1/(4π) of the box rule; faces of other
/// shapes follow the triangles' double-precision constant.
constexpr double kRectangleToTriangle = kInvFourPi / kInvFourPiSingle;
/// Relative size of the defect (edge mismatch, cosine of the corner angle) still taken as
/// rounding of a rectangle's corner coordinates.
constexpr double kRectangleTolerance = 1e-10;

} // namespace

// Equal opposite sides (ab = dc) make the loop a parallelogram, hence planar, and ab ⟂ ad makes it
// a rectangle; both tests scale with the side lengths. For a=(0,0,0), b=(1,0,0), c=(1,1,0),
// d=(0,1,0): ab = dc = (1,0,0) and ab·ad = 0, so it passes.
bool IsPlanarRectangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    const Vec3 ab = b - a, dc = c - d, ad = d - a;
    const double lu = norm(ab), lv = norm(ad);
    // The negated comparisons also reject NaN lengths; a zero side would make both relative
    // tolerances zero.
    if (!(lu > 0.0) || !(lv > 0.0))
        return false;
    return norm(ab - dc) <= kRectangleTolerance * (lu + lv) &&
           std::fabs(dot(ab, ad)) <= kRectangleTolerance * lu * lv;
}

PreparedSource PrepareSource(int type, const Corners& c, const TriangleFrames& frames)
{
    PreparedSource s;
    s.type = type;
    s.corners = c;
    s.frames = &frames;
    // Boxes take the parallelepiped route alone: face[] is left at its defaults for them.
    if (shapeOf(type) == 4) {
        // The parallelepiped frame, in the operations of the box rule.
        const Vec3 a1 = (c[2] - c[1]) + (c[4] - c[3]) + (c[6] - c[5]) + (c[8] - c[7]);
        const Vec3 a2 = (c[3] + c[4] + c[7] + c[8]) - (c[1] + c[2] + c[5] + c[6]);
        const Vec3 a3 = (c[5] + c[6] + c[7] + c[8]) - (c[1] + c[2] + c[3] + c[4]);
        // Each axis is the sum of the four edges running along it (pairs 1-2, 3-4, 5-6, 7-8 for
        // the first), scaled to unit length.
        s.axis = {a1 * (1.0 / norm(a1)), a2 * (1.0 / norm(a2)), a3 * (1.0 / norm(a3))};
        auto dist = [&](int a, int b) { return norm(c[b] - c[a]); };
        // Each half side is half the mean of four parallel edge lengths: four edges of length 2
        // give (2+2+2+2)·0.125 = 1.
        s.half = {(dist(1, 2) + dist(5, 6) + dist(3, 4) + dist(7, 8)) * 0.125,
                  (dist(5, 7) + dist(2, 4) + dist(6, 8) + dist(1, 3)) * 0.125,
                  (dist(3, 7) + dist(2, 6) + dist(1, 5) + dist(4, 8)) * 0.125};
        auto centre = [&](int a, int b, int d, int f) { return (c[a] + c[b] + c[d] + c[f]) * 0.25; };
        // Centres of the two faces across each axis, low then high, at 2·axis and 2·axis+1, the
        // order unitBox and SourceRectangles pair with signs −1 and +1.
        s.boxCentre = {centre(1, 3, 5, 7), centre(2, 4, 6, 8), centre(1, 2, 5, 6),
                       centre(3, 4, 7, 8), centre(1, 2, 3, 4), centre(5, 6, 7, 8)};
        return s;
    }
    // face[] is indexed from 1; a face that is not a planar rectangle keeps only its normal and is
    // summed from its triangles later.
    for (int f = 1; f <= faceCount(type); ++f) {
        const FaceCorners& fc = ElementFaceTable(type, f);
        PreparedFace& pf = s.face[f];
        pf.normal = FaceUnitNormal(c, fc);
        // Triangular faces and faces whose normal came out zero are not tested as rectangles.
        if (fc.cornerCount != 4 || pf.normal == Vec3{})
            continue;
        const Vec3 &a = c[fc.corner[0]], &b = c[fc.corner[1]], &cc = c[fc.corner[2]], &d = c[fc.corner[3]];
        if (!IsPlanarRectangle(a, b, cc, d))
            continue;
        pf.rectangle = true;
        pf.centre = (a + b + cc + d) * 0.25;
        // u averages the two edges a→b and d→c; v = normal × u completes a right-handed frame with
        // the normal.
        const Vec3 su = (b - a) + (cc - d);
        pf.u = su * (1.0 / norm(su));
        pf.v = cross(pf.normal, pf.u);
        // Half sides are the mean of two opposite edges halved: edges 4 and 4 give (4+4)·0.25 = 2.
        pf.a = (norm(b - a) + norm(cc - d)) * 0.25;
        pf.b = (norm(d - a) + norm(cc - b)) * 0.25;
    }
    return s;
}

// The result points into the model's stored frames, so the model must outlive it.
PreparedSource PrepareSource(const ComModul& model, int element)
{
    const Element& el = model.elements.element[element];
    return PrepareSource(el.type, ElementCorners(model, element), el.triangleFrame);
}

namespace {

// The six faces are taken in pairs across each frame axis, the low face at sign −1 and the high at
// +1; g[axis] is the pair's field on the frame's axes. For model direction d the pairs are
// weighted by their axes' d-th components. SolveRows then turns the frame vector back to model
// axes, applying the inverse of the matrix with rows e[0..2], as the frame need not be orthogonal.
std::array<Vec3, 3> unitBox(const PreparedSource& s, const Vec3& p)
{
    const Vec3* e = s.axis.data();
    Vec3 g[3];
    for (int axis = 0; axis < 3; ++axis) {
        // (u, v, axis) runs cyclically: (1,2,0), (2,0,1), (0,1,2).
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        double gl[3] = {0, 0, 0};
        for (int side = 0; side < 2; ++side) {
            const Vec3 r = p - s.boxCentre[2 * axis + side];
            const Vec3 k = RectangleKernel(dot(r, e[u]), dot(r, e[v]), dot(r, e[axis]), s.half[u],
                                           s.half[v], side == 0 ? -1.0 : 1.0);
            gl[u] += k.x;
            gl[v] += k.y;
            gl[axis] += k.z;
        }
        g[axis] = {gl[0], gl[1], gl[2]};
    }
    std::array<Vec3, 3> h{};
    for (int d = 0; d < 3; ++d) {
        // comp[i] is e[i]'s component along model axis d, the weight of face pair i for that
        // direction.
        const double comp[3] = {d == 0 ? e[0].x : d == 1 ? e[0].y : e[0].z,
                                d == 0 ? e[1].x : d == 1 ? e[1].y : e[1].z,
                                d == 0 ? e[2].x : d == 1 ? e[2].y : e[2].z};
        const Vec3 local = g[0] * comp[0] + g[1] * comp[1] + g[2] * comp[2];
        h[d] = SolveRows(e[0], e[1], e[2], local);
    }
    return h;
}

} // namespace

namespace {

/// The unit fields of the faces of a non-box source.
std::array<Vec3, 3> faceUnitFields(const PreparedSource& s, const Vec3& p)
{
    std::array<Vec3, 3> h{};
    for (int f = 1; f <= faceCount(s.type); ++f) {
        const PreparedFace& pf = s.face[f];
        Vec3 unit;
        // A rectangle is evaluated whole in its face frame, with the constant changed to the
        // triangles', then turned back to model axes through u, v and the normal.
        if (pf.rectangle) {
            const Vec3 r = p - pf.centre;
            const Vec3 k = RectangleKernel(dot(r, pf.u), dot(r, pf.v), dot(r, pf.normal), pf.a, pf.b,
                                           kRectangleToTriangle);
            unit = pf.u * k.x + pf.v * k.y + pf.normal * k.z;
        } else {
            // Other faces add the kernels of their surface triangles at unit density.
            const TriangleRange tr = TrianglesOfFace(s.type, f);
            for (int t = tr.first; t < tr.first + tr.count; ++t) {
                const auto& k = SurfaceTriangleTable(s.type, t).corner;
                unit += TriangleKernel((*s.frames)[t], s.corners[k[0]], s.corners[k[1]], s.corners[k[2]], p, 1.0);
            }
        }
        // Magnetisation along x, y or z gives a face density equal to that component of its
        // outward normal, so a zero-normal face adds nothing.
        h[0] += unit * pf.normal.x;
        h[1] += unit * pf.normal.y;
        h[2] += unit * pf.normal.z;
    }
    return h;
}

/// The matrix with columns c0, c1, c2, by rows.
std::array<Vec3, 3> fromColumns(const Vec3& c0, const Vec3& c1, const Vec3& c2)
{
    return {Vec3{c0.x, c1.x, c2.x}, Vec3{c0.y, c1.y, c2.y}, Vec3{c0.z, c1.z, c2.z}};
}

/// The columns of the inverse of the matrix with rows e0, e1, e2 (what SolveRows applies);
/// zero for a singular matrix, as SolveRows gives.
std::array<Vec3, 3> inverseColumns(const Vec3& e0, const Vec3& e1, const Vec3& e2)
{
    return {SolveRows(e0, e1, e2, {1, 0, 0}), SolveRows(e0, e1, e2, {0, 1, 0}),
            SolveRows(e0, e1, e2, {0, 0, 1})};
}

/// A prepared rectangular face in the batch's form: the kernel's axes are the face's own.
BatchRectangle faceRectangle(const PreparedFace& pf, double sigma)
{
    // fromColumns(u, v, normal) is the same rotation faceUnitFields applies by hand to the
    // kernel's components.
    return {pf.centre, pf.u, pf.v, pf.normal, pf.a, pf.b, sigma, fromColumns(pf.u, pf.v, pf.normal)};
}

} // namespace

std::array<Vec3, 3> PreparedUnitFields(const PreparedSource& s, const Vec3& p)
{
    // Shape 4 is the box; every other shape goes face by face.
    if (shapeOf(s.type) == 4)
        return unitBox(s, p);
    return faceUnitFields(s, p);
}

int FaceTriangles(const PreparedSource& s, int f, std::array<SourceTriangle, 2>& out)
{
    // An out-of-range face gives 0 and leaves out untouched.
    if (f < 1 || f > faceCount(s.type))
        return 0;
    const TriangleRange tr = TrianglesOfFace(s.type, f);
    for (int i = 0; i < tr.count; ++i) {
        const int t = tr.first + i;
        const auto& k = SurfaceTriangleTable(s.type, t).corner;
        // Each triangle holds a pointer into the element's frames and is valid only while they
        // are.
        out[i] = {&(*s.frames)[t], s.corners[k[0]], s.corners[k[1]], s.corners[k[2]]};
    }
    return tr.count;
}

int SourceRectangles(const PreparedSource& s, std::array<SourceRectangle, 6>& out)
{
    int count = 0;
    if (shapeOf(s.type) == 4) {
        // The box rule solves for the field in the parallelepiped frame: the kernel's result,
        // placed on the frame's axes, is taken through the inverse of the frame.
        const Vec3* e = s.axis.data();
        // Columns inv[u], inv[v], inv[axis] put the kernel's components on those frame axes and
        // apply unitBox's SolveRows step in one matrix.
        const std::array<Vec3, 3> inv = inverseColumns(e[0], e[1], e[2]);
        for (int axis = 0; axis < 3; ++axis) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int side = 0; side < 2; ++side) {
                out[count].rect = {s.boxCentre[2 * axis + side], e[u], e[v], e[axis], s.half[u], s.half[v],
                                   side == 0 ? -1.0 : 1.0, fromColumns(inv[u], inv[v], inv[axis])};
                // The weight's d-th component is the factor unitBox applies to this pair for model
                // direction d.
                out[count].weight = e[axis];
                ++count;
            }
        }
        // A box always gives six, axis by axis, low face before high.
        return count;
    }
    // Non-rectangular faces are left to FaceTriangles; weights are outward normals, as in
    // faceUnitFields.
    for (int f = 1; f <= faceCount(s.type); ++f) {
        const PreparedFace& pf = s.face[f];
        if (!pf.rectangle)
            continue;
        out[count].rect = faceRectangle(pf, kRectangleToTriangle);
        out[count].weight = pf.normal;
        ++count;
    }
    return count;
}

bool CompoundFaceRectangle(const PreparedSource& s, int f, BatchRectangle& out)
{
    if (f < 1 || f > faceCount(s.type))
        return false;
    // Every box face is shaped by QuadAsRectangle from its four corners. Its components go to
    // model axes through the inverse of the matrix with rows u, v, n, at density 1 with no
    // constant change.
    if (shapeOf(s.type) == 4) {
        // The quadrilateral rule (ChargedQuadField).
        const auto& k = ElementFaceTable(s.type, f).corner;
        const QuadRectangle q = QuadAsRectangle(s.corners[k[0]], s.corners[k[1]], s.corners[k[2]], s.corners[k[3]]);
        const std::array<Vec3, 3> inv = inverseColumns(q.u, q.v, q.n);
        out = {q.centre, q.u, q.v, q.n, q.halfU, q.halfV, 1.0, fromColumns(inv[0], inv[1], inv[2])};
        return true;
    }
    // Other shapes give only faces prepared as planar rectangles.
    if (!s.face[f].rectangle)
        return false;
    out = faceRectangle(s.face[f], kRectangleToTriangle);
    return true;
}

Vec3 PreparedMagnetField(const PreparedSource& s, const Vec3& p, const Vec3& m)
{
    // Linear in m: m = (0, 2, 0) gives twice the y unit field.
    const std::array<Vec3, 3> u = PreparedUnitFields(s, p);
    return u[0] * m.x + u[1] * m.y + u[2] * m.z;
}

} // namespace kv::solver
