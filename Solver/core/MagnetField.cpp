/*
 * Computes the field at a point p of uniformly magnetised elements by replacing the magnetisation
 * m with a surface density σ = n·m on each face. Hexahedra, prisms and tetrahedra go through
 * MagnetFieldTriangulated: it takes each face's unit normal from its corner loop and adds
 * TriangleKernel for each surface triangle of that face, using the frames stored with the element.
 * Boxes (shape 4) build one local frame for the whole element, sum RectangleKernel over three face
 * pairs, and convert back with SolveRows. The single-face routines give the field of one charged
 * face.
 */
#include "Solver/core/MagnetField.h"

#include "Solver/core/Determinant.h"
#include "Solver/core/FaceKernels.h"

#include <cmath>

namespace kv::solver {

Vec3 FaceUnitNormal(const Corners& c, const FaceCorners& fc)
{
    // The sum of incoming × outgoing edge over the corners (twice or three times the vector area).
    const auto& face = fc.corner;
    // k is 3 or 4. e[i] runs from corner i to the next corner, wrapping around, so each
    // cross(e[i], e[i+1]) is the turn at one corner of the loop.
    const int k = fc.cornerCount;
    Vec3 e[4];
    for (int i = 0; i < k; ++i)
        e[i] = c[face[(i + 1) % k]] - c[face[i]];
    Vec3 n;
    for (int i = 0; i < k; ++i)
        n += cross(e[i], e[(i + 1) % k]);
    const double nn = dot(n, n);
    // A face without area carries no charge.
    return nn > 0.0 ? n * (1.0 / std::sqrt(nn)) : Vec3{};
}

namespace {

Vec3 triangleOf(int type, int t, const Corners& c, const TriangleFrames& frames, const Vec3& p,
                double sigma)
{
    // frames[t] is indexed by the same triangle number as the table lookup, so the stored frames
    // must follow SurfaceTriangleTable's numbering.
    const auto& tri = SurfaceTriangleTable(type, t).corner;
    return TriangleKernel(frames[t], c[tri[0]], c[tri[1]], c[tri[2]], p, sigma);
}

} // namespace

Vec3 MagnetFieldTriangulated(int type, const Corners& corners, const TriangleFrames& frames,
                             const Vec3& p, const Vec3& m)
{
    Vec3 h;
    const int faces = faceCount(type);
    for (int f = 1; f <= faces; ++f) {
        const Vec3 n = FaceUnitNormal(corners, ElementFaceTable(type, f));
        // Example: a face with normal (0,0,1) under m = (0,0,1.2) T gets σ = 1.2, the opposite
        // face gets −1.2, and side faces get 0.
        const double sigma = n.x * m.x + n.y * m.y + n.z * m.z;
        const TriangleRange r = TrianglesOfFace(type, f);
        for (int t = r.first; t < r.first + r.count; ++t)
            h += triangleOf(type, t, corners, frames, p, sigma);
    }
    return h;
}

Vec3 MagnetFieldHexa(const Corners& c, const TriangleFrames& f, const Vec3& p, const Vec3& m)
{
    return MagnetFieldTriangulated(1, c, f, p, m);
}

Vec3 MagnetFieldPrism(const Corners& c, const TriangleFrames& f, const Vec3& p, const Vec3& m)
{
    return MagnetFieldTriangulated(2, c, f, p, m);
}

Vec3 MagnetFieldTetra(const Corners& c, const TriangleFrames& f, const Vec3& p, const Vec3& m)
{
    return MagnetFieldTriangulated(3, c, f, p, m);
}

Vec3 MagnetFieldBox(const Corners& c, const Vec3& p, const Vec3& m)
{
    // a1 sums the four edges from each odd corner to the next even one. a2 and a3 compare the
    // corner groups of opposite faces. Once normalised, they form the box's frame e1, e2, e3.
    const Vec3 a1 = (c[2] - c[1]) + (c[4] - c[3]) + (c[6] - c[5]) + (c[8] - c[7]);
    const Vec3 a2 = (c[3] + c[4] + c[7] + c[8]) - (c[1] + c[2] + c[5] + c[6]);
    const Vec3 a3 = (c[5] + c[6] + c[7] + c[8]) - (c[1] + c[2] + c[3] + c[4]);
    const Vec3 e1 = a1 * (1.0 / norm(a1));
    const Vec3 e2 = a2 * (1.0 / norm(a2));
    const Vec3 e3 = a3 * (1.0 / norm(a3));
    auto dist = [&](int a, int b) { return norm(c[b] - c[a]); };
    // Each half side is four edge lengths summed times 0.125, which is half their mean. Example: a
    // 2 × 4 × 6 box gives h1 = 1, h2 = 2 and h3 = 3.
    const double h1 = (dist(1, 2) + dist(5, 6) + dist(3, 4) + dist(7, 8)) * 0.125;
    const double h2 = (dist(5, 7) + dist(2, 4) + dist(6, 8) + dist(1, 3)) * 0.125;
    const double h3 = (dist(3, 7) + dist(2, 6) + dist(1, 5) + dist(4, 8)) * 0.125;
    auto centre = [&](int a, int b, int d, int e) { return (c[a] + c[b] + c[d] + c[e]) * 0.25; };
    // centres[1..6] hold the face centres in pairs, minus face first: the faces across e1, then
    // e2, then e3. Index 0 is unused.
    const Vec3 centres[7] = {{}, centre(1, 3, 5, 7), centre(2, 4, 6, 8), centre(1, 2, 5, 6),
                             centre(3, 4, 7, 8), centre(1, 2, 3, 4), centre(5, 6, 7, 8)};
    const double m1 = dot(m, e1), m2 = dot(m, e2), m3 = dot(m, e3);

    double g1 = 0.0, g2 = 0.0, g3 = 0.0;
    for (int side = 0; side < 2; ++side) {  // the minus face of each pair first
        const double s = side == 0 ? -1.0 : 1.0;
        {
            const Vec3 r = p - centres[1 + side];
            // RectangleKernel takes the two in-plane coordinates first and the normal one last.
            // For each pair the axes are therefore rotated, here to (e2, e3, e1), and the returned
            // components are routed back to g1..g3 in the same rotation.
            const Vec3 k = RectangleKernel(dot(r, e2), dot(r, e3), dot(r, e1), h2, h3, s * m1);
            g2 += k.x; g3 += k.y; g1 += k.z;
        }
    }
    for (int side = 0; side < 2; ++side) {
        const double s = side == 0 ? -1.0 : 1.0;
        const Vec3 r = p - centres[3 + side];
        const Vec3 k = RectangleKernel(dot(r, e3), dot(r, e1), dot(r, e2), h3, h1, s * m2);
        g3 += k.x; g1 += k.y; g2 += k.z;
    }
    for (int side = 0; side < 2; ++side) {
        const double s = side == 0 ? -1.0 : 1.0;
        const Vec3 r = p - centres[5 + side];
        const Vec3 k = RectangleKernel(dot(r, e1), dot(r, e2), dot(r, e3), h1, h2, s * m3);
        g1 += k.x; g2 += k.y; g3 += k.z;
    }
    // g is the field in the box frame; SolveRows with rows e1, e2, e3 brings it back to global
    // components.
    return SolveRows(e1, e2, e3, {g1, g2, g3});
}

Vec3 ChargedTriangleField(int type, int t, const Corners& corners, const TriangleFrames& frames,
                          const Vec3& p, double sigma)
{
    return triangleOf(type, t, corners, frames, p, sigma);
}

QuadRectangle QuadAsRectangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    QuadRectangle q;
    // su and sv each average two opposite edges. For a 2 × 1 rectangle ABCD this gives halfU = (2
    // + 2) × 0.25 = 1 and halfV = 0.5, and the centre is the mean of the corners.
    const Vec3 su = (b - a) + (c - d);
    const Vec3 sv = (d - a) + (c - b);
    q.u = su * (1.0 / norm(su));
    q.v = sv * (1.0 / norm(sv));
    q.n = cross(q.u, q.v);
    q.centre = (a + b + c + d) * 0.25;
    q.halfU = (norm(b - a) + norm(c - d)) * 0.25;
    q.halfV = (norm(d - a) + norm(c - b)) * 0.25;
    return q;
}

Vec3 ChargedQuadField(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& p,
                      double sigma)
{
    const QuadRectangle q = QuadAsRectangle(a, b, c, d);
    const Vec3 r = p - q.centre;
    const Vec3 g = RectangleKernel(dot(r, q.u), dot(r, q.v), dot(r, q.n), q.halfU, q.halfV, sigma);
    return SolveRows(q.u, q.v, q.n, g);
}

Vec3 CompoundFaceField(int type, int f, const Corners& c, const TriangleFrames& frames,
                       const Vec3& p, double sigma)
{
    // A face outside 1..faceCount(type) gives zero field; for a type with no table the count is 0,
    // so every face does.
    if (f < 1 || f > faceCount(type))
        return {};
    // A shape-4 face is taken as one rectangle; other shapes sum the triangles of the face.
    if (shapeOf(type) == 4) {
        const auto& q = ElementFaceTable(type, f).corner;
        return ChargedQuadField(c[q[0]], c[q[1]], c[q[2]], c[q[3]], p, sigma);
    }
    Vec3 h;
    const TriangleRange r = TrianglesOfFace(type, f);
    for (int t = r.first; t < r.first + r.count; ++t)
        h += triangleOf(type, t, c, frames, p, sigma);
    return h;
}

Vec3 MagnetFieldOfShape(int type, const Corners& corners, const TriangleFrames& frames,
                        const Vec3& p, const Vec3& m)
{
    if (!isVolumeType(type))
        return {};
    if (shapeOf(type) == 4)
        return MagnetFieldBox(corners, p, m);
    return MagnetFieldTriangulated(type, corners, frames, p, m);
}

Vec3 MagnetFieldOfElement(const ComModul& model, int element, const Vec3& p, const Vec3& m)
{
    const Element& el = model.elements.element[element];
    return MagnetFieldOfShape(el.type, ElementCorners(model, element), el.triangleFrame, p, m);
}

} // namespace kv::solver
