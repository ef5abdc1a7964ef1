#include "VisibilityReference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

namespace kv::prepost::test {

namespace {

struct P3 {
    double u = 0, v = 0, w = 0;
};

P3 operator-(const P3& a, const P3& b) { return {a.u - b.u, a.v - b.v, a.w - b.w}; }
P3 operator+(const P3& a, const P3& b) { return {a.u + b.u, a.v + b.v, a.w + b.w}; }
P3 scaled(const P3& a, double s) { return {a.u * s, a.v * s, a.w * s}; }
P3 cross(const P3& a, const P3& b) { return {a.v * b.w - a.w * b.v, a.w * b.u - a.u * b.w, a.u * b.v - a.v * b.u}; }
double dot(const P3& a, const P3& b) { return a.u * b.u + a.v * b.v + a.w * b.w; }
double length(const P3& a) { return std::sqrt(dot(a, a)); }
/// The turn of b against a in the view plane (the depth part of a × b).
double turn(const P3& a, const P3& b) { return a.u * b.v - a.v * b.u; }

// ---------------------------------------------------------------------------------------
// The view: the rotation Rz(c)·Ry(b)·Rx(a) of the three angles, multiplied out here.

struct Rotation {
    double m[3][3] = {};
    P3 of(double x, double y, double z) const
    {
        return {m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
                m[2][0] * x + m[2][1] * y + m[2][2] * z};
    }
};

Rotation rotationOf(const ViewState& view)
{
    constexpr double toRadians = 0.017453293; // the view's own factor, not the exact pi / 180
    const double a = view.angleX * toRadians, b = view.angleY * toRadians, c = view.angleZ * toRadians;
    const double rx[3][3] = {{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}};
    const double ry[3][3] = {{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}};
    const double rz[3][3] = {{std::cos(c), -std::sin(c), 0}, {std::sin(c), std::cos(c), 0}, {0, 0, 1}};
    double yx[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                yx[i][j] += ry[i][k] * rx[k][j];
    Rotation r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r.m[i][j] += rz[i][k] * yx[k][j];
    return r;
}

// ---------------------------------------------------------------------------------------
// Shapes by node slot: a hexahedron's slot 1 + i + 2j + 4k is the corner (i, j, k) of a unit
// cube, a prism's slots 1-3 and 4-6 are its two triangles (k + 3 over k), a tetrahedron's
// four slots are all joined. Faces are listed in some cyclic order; which way round is
// outwards is found from the element's centre.

struct Shape {
    int slots = 0;
    std::vector<std::vector<int>> faces;
    std::vector<std::array<int, 2>> edges;
};

Shape hexahedron()
{
    Shape s;
    s.slots = 8;
    const auto slot = [](const int (&bit)[3]) { return 1 + bit[0] + 2 * bit[1] + 4 * bit[2]; };
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            std::vector<int> face;
            for (const auto& [p, q] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
                int bit[3];
                bit[axis] = side;
                bit[(axis + 1) % 3] = p;
                bit[(axis + 2) % 3] = q;
                face.push_back(slot(bit));
            }
            s.faces.push_back(face);
        }
    for (int corner = 0; corner < 8; ++corner)
        for (int axis = 0; axis < 3; ++axis)
            if (!(corner & (1 << axis)))
                s.edges.push_back({1 + corner, 1 + (corner | (1 << axis))});
    return s;
}

Shape prism()
{
    Shape s;
    s.slots = 6;
    s.faces = {{1, 2, 3}, {4, 5, 6}};
    for (int k = 1; k <= 3; ++k) {
        const int next = k % 3 + 1;
        s.faces.push_back({k, next, next + 3, k + 3});
        s.edges.push_back({k, next});
        s.edges.push_back({k + 3, next + 3});
        s.edges.push_back({k, k + 3});
    }
    return s;
}

Shape tetrahedron()
{
    Shape s;
    s.slots = 4;
    for (int left = 1; left <= 4; ++left) {
        std::vector<int> face;
        for (int k = 1; k <= 4; ++k)
            if (k != left)
                face.push_back(k);
        s.faces.push_back(face);
        for (int k = left + 1; k <= 4; ++k)
            s.edges.push_back({left, k});
    }
    return s;
}

const Shape* shapeOf(int type)
{
    static const Shape hex = hexahedron(), pri = prism(), tet = tetrahedron();
    switch (type) {
    case 1: case 4: case 5: case 8: return &hex;
    case 2: case 6: return &pri;
    case 3: case 7: return &tet;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// The displayed elements of one set, in view coordinates.

struct Element {
    const Shape* shape = nullptr;
    std::vector<std::int32_t> nodes; ///< by slot - 1
    std::vector<P3> at;              ///< view coordinates by slot - 1
    std::int32_t material = 0;
    std::int32_t number = 0;
};

std::vector<Element> shownElements(const ElementTable& t, std::int32_t count, const NodeTable& nodes, bool image,
                                   const Rotation& r)
{
    std::vector<Element> out;
    for (std::int32_t e = 1; e <= count && std::size_t(e) < t.nodes.size(); ++e) {
        const auto k = std::size_t(e);
        const bool live = image || (k < t.live.size() && t.live[k] == 1);
        if (!live || k >= t.displayed.size() || t.displayed[k] != 1 || k >= t.type.size())
            continue;
        Element el;
        el.shape = shapeOf(t.type[k]);
        if (!el.shape)
            continue;
        el.material = k < t.material.size() ? t.material[k] : 0;
        el.number = e;
        bool inTable = true;
        for (int slot = 1; slot <= el.shape->slots; ++slot) {
            const std::int32_t n = t.nodes[k][std::size_t(slot)];
            inTable = inTable && n >= 1 && std::size_t(n) < nodes.x.size();
            el.nodes.push_back(n);
            if (inTable)
                el.at.push_back(r.of(nodes.x[std::size_t(n)], nodes.y[std::size_t(n)], nodes.z[std::size_t(n)]));
        }
        if (inTable)
            out.push_back(std::move(el));
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Outer faces.

struct Face {
    std::vector<std::int32_t> nodes; ///< corners, outward (right-hand rule) order
    std::vector<P3> c;               ///< their view coordinates
    std::vector<P3> ring;            ///< the corners anticlockwise in the view
    std::vector<std::int32_t> key;   ///< sorted corner nodes
    std::int32_t element = 0;        ///< the element it belongs to
    P3 normal;                       ///< unit outward normal (the mean one of a warped face)
    bool image = false;
    /// The projection is convex, every corner standing more than the margin beyond the chord
    /// of its neighbours: a face with one depth per triangulation at every inner point. Any
    /// other face is seen edge-on or nearly so (or folded over in the view).
    bool regular = false;
    double uMin = 0, uMax = 0, vMin = 0, vMax = 0;

    bool facing() const { return normal.w > 0; }

    /// Signed distance of (u, v) from the projected outline, positive inside.
    double inside(double u, double v) const
    {
        double m = HUGE_VAL;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const P3& a = ring[i];
            const P3 s = ring[(i + 1) % ring.size()] - a;
            m = std::min(m, turn(s, P3{u - a.u, v - a.v, 0}) / std::hypot(s.u, s.v));
        }
        return m;
    }
    bool near(double u, double v, double reach) const
    {
        return u >= uMin - reach && u <= uMax + reach && v >= vMin - reach && v <= vMax + reach;
    }
};

/// Depth at (u, v) of the plane through three points, by its barycentric coordinates.
double planeDepth(const P3& a, const P3& b, const P3& c, double u, double v)
{
    const P3 ab = b - a, ac = c - a;
    const double det = turn(ab, ac);
    const double s = turn(P3{u - a.u, v - a.v, 0}, ac) / det;
    const double t = turn(ab, P3{u - a.u, v - a.v, 0}) / det;
    return a.w + s * ab.w + t * ac.w;
}

/// Depth at (u, v) of the triangle, of the two a diagonal p-q makes, that lies on the side
/// of (u, v): the one with apex `onSide` when (u, v) is on its side of the diagonal.
double triangulationDepth(const P3& p, const P3& q, const P3& apex, const P3& other, double u, double v)
{
    const P3 d = q - p;
    const bool apexSide = (turn(d, P3{u - p.u, v - p.v, 0}) >= 0) == (turn(d, apex - p) >= 0);
    return planeDepth(p, q, apexSide ? apex : other, u, v);
}

/// The depths at (u, v) of a regular face: one for a triangle, one per triangulation for a
/// quadrilateral; the smaller (the farther from the viewer) first.
std::pair<double, double> depthsAt(const Face& f, double u, double v)
{
    const auto& r = f.ring;
    if (r.size() == 3) {
        const double d = planeDepth(r[0], r[1], r[2], u, v);
        return {d, d};
    }
    const double d0 = triangulationDepth(r[0], r[2], r[1], r[3], u, v);
    const double d1 = triangulationDepth(r[1], r[3], r[2], r[0], u, v);
    return {std::min(d0, d1), std::max(d0, d1)};
}

/// A few points kept in place (no allocation in the inner loops of the checks).
template <class T, std::size_t N>
struct Few {
    std::array<T, N> items{};
    std::size_t n = 0;
    void push_back(const T& t) { items[n++] = t; }
    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + n; }
};

/// The triangles of a face: itself, or the four of a quadrilateral's two triangulations.
Few<std::array<P3, 3>, 4> trianglesOf(const Face& f)
{
    const auto& c = f.c;
    Few<std::array<P3, 3>, 4> out;
    if (c.size() == 3) {
        out.push_back({c[0], c[1], c[2]});
        return out;
    }
    for (const auto& t : {std::array{c[0], c[1], c[2]}, std::array{c[0], c[2], c[3]}, std::array{c[0], c[1], c[3]},
                          std::array{c[1], c[2], c[3]}})
        out.push_back(t);
    return out;
}

bool isRegular(const std::vector<P3>& ring, double margin)
{
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const P3& a = ring[k];
        const P3& b = ring[(k + 1) % ring.size()];
        const P3& c = ring[(k + 2) % ring.size()];
        const double chord = std::hypot(c.u - a.u, c.v - a.v);
        // Anticlockwise, b lies to the right of the chord a -> c.
        if (!(chord > 0) || !(-turn(c - a, b - a) > margin * chord))
            return false;
    }
    return true;
}

Face faceOf(const Element& e, const std::vector<int>& slots, bool image, double margin)
{
    Face f;
    f.image = image;
    f.element = e.number;
    P3 centre, faceCentre;
    for (const P3& p : e.at)
        centre = centre + scaled(p, 1.0 / double(e.at.size()));
    for (int s : slots) {
        f.nodes.push_back(e.nodes[std::size_t(s - 1)]);
        f.c.push_back(e.at[std::size_t(s - 1)]);
        faceCentre = faceCentre + scaled(f.c.back(), 1.0 / double(slots.size()));
    }
    P3 n;
    for (std::size_t k = 0; k < f.c.size(); ++k)
        n = n + cross(f.c[k], f.c[(k + 1) % f.c.size()]);
    if (dot(n, faceCentre - centre) < 0) {
        std::reverse(f.nodes.begin(), f.nodes.end());
        std::reverse(f.c.begin(), f.c.end());
        n = scaled(n, -1);
    }
    const double len = length(n);
    f.normal = len > 0 ? scaled(n, 1 / len) : P3{};
    f.ring = f.c;
    double area = 0;
    for (std::size_t k = 0; k < f.ring.size(); ++k)
        area += turn(f.ring[k], f.ring[(k + 1) % f.ring.size()]);
    if (area < 0)
        std::reverse(f.ring.begin(), f.ring.end());
    f.regular = isRegular(f.ring, margin);
    f.key = f.nodes;
    std::sort(f.key.begin(), f.key.end());
    f.uMin = f.uMax = f.c[0].u;
    f.vMin = f.vMax = f.c[0].v;
    for (const P3& p : f.c) {
        f.uMin = std::min(f.uMin, p.u), f.uMax = std::max(f.uMax, p.u);
        f.vMin = std::min(f.vMin, p.v), f.vMax = std::max(f.vMax, p.v);
    }
    return f;
}

/// The faces of the set that no other element of it shares.
std::vector<Face> outerFaces(const std::vector<Element>& elements, bool image, double margin)
{
    std::map<std::vector<std::int32_t>, int> uses;
    const auto keyOf = [](const Element& e, const std::vector<int>& slots) {
        std::vector<std::int32_t> key;
        for (int s : slots)
            key.push_back(e.nodes[std::size_t(s - 1)]);
        std::sort(key.begin(), key.end());
        return key;
    };
    for (const Element& e : elements)
        for (const auto& slots : e.shape->faces)
            ++uses[keyOf(e, slots)];
    std::vector<Face> out;
    for (const Element& e : elements)
        for (const auto& slots : e.shape->faces)
            if (uses[keyOf(e, slots)] == 1)
                out.push_back(faceOf(e, slots, image, margin));
    return out;
}

// ---------------------------------------------------------------------------------------
// The picture's edges.

enum class Shown { No, Maybe, Yes };

struct Edge {
    P3 a, b;
    std::int32_t node1 = 0, node2 = 0;
    bool image = false;
    Shown shown = Shown::Yes;
    std::vector<std::int32_t> elements; ///< the elements holding it
};

/// Whether the boundary picture shows an edge, from the elements holding it (count per
/// material) and the outer faces meeting there.
Shown boundaryShows(const std::map<std::int32_t, int>& perMaterial, const std::vector<const Face*>& faces)
{
    for (const auto& [material, count] : perMaterial)
        if (count == 1)
            return Shown::Yes;
    constexpr double feature = 30.0 * std::numbers::pi / 180.0, rounding = 1e-6;
    Shown s = Shown::No;
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (std::size_t j = i + 1; j < faces.size(); ++j) {
            const double angle = std::acos(std::clamp(dot(faces[i]->normal, faces[j]->normal), -1.0, 1.0));
            if (angle > feature + rounding)
                return Shown::Yes;
            if (angle >= feature - rounding)
                s = Shown::Maybe;
        }
    int front = 0, back = 0, edgeOn = 0;
    for (const Face* f : faces)
        ++(!f->regular ? edgeOn : f->facing() ? front : back);
    if (front > 0 && back > 0)
        return Shown::Yes;
    if (edgeOn > 0 && front + back + edgeOn >= 2)
        return Shown::Maybe;
    return s;
}

void addEdges(const std::vector<Element>& elements, const std::vector<Face>& faces, bool image,
              PictureEdges picture, std::vector<Edge>& out)
{
    struct Holders {
        std::map<std::int32_t, int> perMaterial;
        std::vector<const Face*> faces;
        std::vector<std::int32_t> elements;
        P3 a, b;
        std::int32_t node1 = 0, node2 = 0;
    };
    std::map<std::pair<std::int32_t, std::int32_t>, Holders> edges;
    const auto pairOf = [](std::int32_t a, std::int32_t b) { return std::pair{std::min(a, b), std::max(a, b)}; };
    for (const Element& e : elements)
        for (const auto& [s1, s2] : e.shape->edges) {
            Holders& h = edges[pairOf(e.nodes[std::size_t(s1 - 1)], e.nodes[std::size_t(s2 - 1)])];
            ++h.perMaterial[e.material];
            h.elements.push_back(e.number);
            h.a = e.at[std::size_t(s1 - 1)], h.b = e.at[std::size_t(s2 - 1)];
            h.node1 = e.nodes[std::size_t(s1 - 1)], h.node2 = e.nodes[std::size_t(s2 - 1)];
        }
    for (const Face& f : faces)
        for (std::size_t k = 0; k < f.nodes.size(); ++k) {
            const auto it = edges.find(pairOf(f.nodes[k], f.nodes[(k + 1) % f.nodes.size()]));
            if (it != edges.end())
                it->second.faces.push_back(&f);
        }
    for (const auto& [pair, h] : edges) {
        const Shown shown = picture == PictureEdges::Mesh ? Shown::Yes : boundaryShows(h.perMaterial, h.faces);
        if (shown != Shown::No)
            out.push_back({h.a, h.b, h.node1, h.node2, image, shown, h.elements});
    }
}

// ---------------------------------------------------------------------------------------
// Visibility of one point.

enum class Truth { Visible, Hidden, Unsettled };

/// The part of the triangle whose projection lies in the square of half-width r about (u, v).
Few<P3, 8> clipToSquare(const std::array<P3, 3>& t, double u, double v, double r)
{
    if (std::max({t[0].u, t[1].u, t[2].u}) < u - r || std::min({t[0].u, t[1].u, t[2].u}) > u + r ||
        std::max({t[0].v, t[1].v, t[2].v}) < v - r || std::min({t[0].v, t[1].v, t[2].v}) > v + r)
        return {};
    // A triangle cut by four half-planes keeps at most seven corners.
    Few<P3, 8> poly;
    for (const P3& c : t)
        poly.push_back(c);
    // Keep where s(p) >= 0, for s each of the square's four sides.
    const auto clip = [&poly](auto s) {
        Few<P3, 8> out;
        for (std::size_t i = 0; i < poly.n; ++i) {
            const P3& a = poly.items[i];
            const P3& b = poly.items[(i + 1) % poly.n];
            const double sa = s(a), sb = s(b);
            if (sa >= 0)
                out.push_back(a);
            if ((sa >= 0) != (sb >= 0))
                out.push_back(a + scaled(b - a, sa / (sa - sb)));
        }
        poly = out;
    };
    clip([&](const P3& p) { return p.u - (u - r); });
    clip([&](const P3& p) { return (u + r) - p.u; });
    clip([&](const P3& p) { return p.v - (v - r); });
    clip([&](const P3& p) { return (v + r) - p.v; });
    return poly;
}

/// Whether a face seen edge-on (or folded in the view) may lie in front of p: some part of it
/// whose plane does not pass through p projects within the margin of p and lies nearer.
bool edgeOnFaceMayCover(const Face& f, const P3& p, double margin, double touching)
{
    for (const auto& t : trianglesOf(f)) {
        const P3 n = cross(t[1] - t[0], t[2] - t[0]);
        const double len = length(n);
        if (!(len > 0) || std::fabs(dot(n, p - t[0])) / len <= touching)
            continue; // p lies in the triangle's plane, which cannot hide it
        for (const P3& q : clipToSquare(t, p.u, p.v, margin))
            if (q.w > p.w + touching)
                return true;
    }
    return false;
}

/// `besides`: faces left out (those a point beside an edge was moved off).
Truth visibilityOf(const std::vector<Face>& faces, const P3& p, double margin,
                   const std::vector<const Face*>& besides = {})
{
    // A face through the point (the point lies on it) is not in front.
    const double touching = 1e-3 * margin;
    bool unsettled = false;
    for (const Face& f : faces) {
        if (!f.near(p.u, p.v, margin) || std::find(besides.begin(), besides.end(), &f) != besides.end())
            continue;
        if (!f.regular) {
            unsettled = unsettled || edgeOnFaceMayCover(f, p, margin, touching);
            continue;
        }
        const double m = f.inside(p.u, p.v);
        if (m < -margin)
            continue;
        const auto [farther, nearer] = depthsAt(f, p.u, p.v);
        if (!(nearer - p.w > touching))
            continue;
        if (m > margin && farther - p.w > margin)
            return Truth::Hidden;
        unsettled = true;
    }
    return unsettled ? Truth::Unsettled : Truth::Visible;
}

/// The largest depth of the face over the square of half-width r about (u, v).
double highestNear(const Face& f, double u, double v, double r)
{
    double high = -HUGE_VAL;
    for (const auto& t : trianglesOf(f))
        for (const P3& q : clipToSquare(t, u, v, r))
            high = std::max(high, q.w);
    return high;
}

// ---------------------------------------------------------------------------------------

struct Segment {
    double su, sv, eu, ev;
    double sw = 0, ew = 0;     ///< depths, where known
    Shown shown = Shown::Yes; ///< for the picture's edges: whether it must draw this one
    int index = -1;           ///< for the picture's edges: its number in the list
};

// Segments binned on a uniform grid, so a point finds the few that pass near it.
class SegmentGrid {
public:
    SegmentGrid(std::vector<Segment> segments, double reach) : segments_(std::move(segments)), reach_(reach)
    {
        if (segments_.empty())
            return;
        u0_ = v0_ = HUGE_VAL;
        double u1 = -HUGE_VAL, v1 = -HUGE_VAL;
        for (const Segment& s : segments_) {
            u0_ = std::min({u0_, s.su, s.eu}), v0_ = std::min({v0_, s.sv, s.ev});
            u1 = std::max({u1, s.su, s.eu}), v1 = std::max({v1, s.sv, s.ev});
        }
        cell_ = std::max({(u1 - u0_) / kCells, (v1 - v0_) / kCells, 1e-12});
        cells_.resize(std::size_t(kCells + 1) * (kCells + 1));
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            const Segment& s = segments_[i];
            const int a0 = cellOf(std::min(s.su, s.eu) - reach_, u0_), a1 = cellOf(std::max(s.su, s.eu) + reach_, u0_);
            const int b0 = cellOf(std::min(s.sv, s.ev) - reach_, v0_), b1 = cellOf(std::max(s.sv, s.ev) + reach_, v0_);
            for (int a = a0; a <= a1; ++a)
                for (int b = b0; b <= b1; ++b)
                    cells_[std::size_t(a) * (kCells + 1) + std::size_t(b)].push_back(i);
        }
    }

    /// The segments that lie along the line a -> b (both their ends within reach of that
    /// line) and pass within reach of (u, v), each with its depth there.
    std::vector<std::pair<double, const Segment*>> along(double u, double v, const P3& a, const P3& b) const
    {
        std::vector<std::pair<double, const Segment*>> out;
        if (segments_.empty())
            return out;
        const auto cell = std::size_t(cellOf(u, u0_)) * (kCells + 1) + std::size_t(cellOf(v, v0_));
        const double du = b.u - a.u, dv = b.v - a.v, len = std::hypot(du, dv);
        const auto offLine = [&](double x, double y) { return std::fabs(du * (y - a.v) - dv * (x - a.u)) / len; };
        for (std::size_t i : cells_[cell]) {
            const Segment& s = segments_[i];
            if (offLine(s.su, s.sv) > reach_ || offLine(s.eu, s.ev) > reach_)
                continue;
            const double t = nearestAt(s, u, v);
            if (std::hypot(s.su + t * (s.eu - s.su) - u, s.sv + t * (s.ev - s.sv) - v) <= reach_)
                out.push_back({s.sw + t * (s.ew - s.sw), &s});
        }
        return out;
    }
    bool coversAlong(double u, double v, const P3& a, const P3& b) const { return !along(u, v, a, b).empty(); }

private:
    static constexpr int kCells = 64;
    int cellOf(double x, double origin) const { return std::clamp(int(std::floor((x - origin) / cell_)), 0, kCells); }
    // The parameter (0 at the start, 1 at the end) of the segment's point nearest (u, v).
    static double nearestAt(const Segment& s, double u, double v)
    {
        const double du = s.eu - s.su, dv = s.ev - s.sv, l2 = du * du + dv * dv;
        return l2 > 0 ? std::clamp(((u - s.su) * du + (v - s.sv) * dv) / l2, 0.0, 1.0) : 0.0;
    }
    std::vector<Segment> segments_;
    double reach_;
    double u0_ = 0, v0_ = 0, cell_ = 1;
    std::vector<std::vector<std::size_t>> cells_;
};

/// The model as the reference sees it for the store's view.
struct Scene {
    double margin = 0;
    Rotation rotation;
    std::vector<Face> faces;
    std::vector<Element> own, image;

    Scene(const ModelStore& store, double marginTwips)
        : margin(marginTwips / std::fabs(store.view.zoom)), rotation(rotationOf(store.view))
    {
        own = shownElements(store.elements, store.elements.count, store.nodes, false, rotation);
        faces = outerFaces(own, false, margin);
        if (store.draw.wholeSymmetricModel == 1 && store.image.elementCount > 0) {
            image = shownElements(store.image.elements, store.image.elementCount, store.image.nodes, true, rotation);
            const std::vector<Face> more = outerFaces(image, true, margin);
            faces.insert(faces.end(), more.begin(), more.end());
        }
    }

    std::vector<Edge> edges(PictureEdges picture) const
    {
        std::vector<Edge> out;
        std::vector<Face> ownFaces, imageFaces;
        for (const Face& f : faces)
            (f.image ? imageFaces : ownFaces).push_back(f);
        addEdges(own, ownFaces, false, picture, out);
        addEdges(image, imageFaces, true, picture, out);
        return out;
    }
};

std::string nameOf(const Edge& e)
{
    std::ostringstream s;
    s << (e.image ? "image" : "own") << " edge " << e.node1 << "-" << e.node2;
    return s.str();
}

} // namespace

std::string VisibilityCheck::summary() const
{
    std::ostringstream s;
    s << visibleSamples << " visible and " << hiddenSamples << " hidden samples (" << unsettled
      << " unsettled): " << hiddenDrawn << " hidden drawn, " << visibleMissed << " visible missed, "
      << visibleDotted << " visible dotted, " << hiddenUndotted << " hidden not dotted, " << strayDrawn
      << " drawn along no edge";
    for (const std::string& e : examples)
        s << "\n  " << e;
    return s.str();
}

VisibilityCheck checkVisibility(const ModelStore& store, PictureEdges picture, int samplesPerEdge,
                                double marginTwips)
{
    const Scene scene(store, marginTwips);
    const double margin = scene.margin;
    const std::vector<Edge> edges = scene.edges(picture);

    const double reach = 1e-3 * margin;
    std::vector<Segment> drawn, dotted, all;
    for (const VisiblePiece& p : store.drawing.pieces.visible)
        if (p.skip == 0)
            drawn.push_back({p.su, p.sv, p.eu, p.ev});
    for (const HiddenPiece& p : store.drawing.pieces.hidden)
        dotted.push_back({p.su, p.sv, p.eu, p.ev});
    for (const Edge& e : edges)
        all.push_back({e.a.u, e.a.v, e.b.u, e.b.v, e.a.w, e.b.w, e.shown});
    // Lines of the picture closer than the margin cannot be told apart.
    const SegmentGrid solid(drawn, reach), dots(dotted, reach), lines(std::move(all), margin);

    VisibilityCheck out;
    const auto note = [&out](const std::string& what) {
        if (out.examples.size() < 8)
            out.examples.push_back(what);
    };
    for (const Edge& e : edges) {
        if (e.shown != Shown::Yes || std::hypot(e.b.u - e.a.u, e.b.v - e.a.v) <= 2 * margin)
            continue; // left to the program, or seen end-on: a dot, not a line to judge
        for (int k = 0; k < samplesPerEdge; ++k) {
            const double t = (k + 0.5) / samplesPerEdge;
            const P3 p = e.a + scaled(e.b - e.a, t);
            // Edges behind one another on one line of the view make one line of the picture
            // (within the margin): where this one is visible it must be drawn, and may be left
            // undotted only where they all are; where it is hidden it must be dotted and not
            // drawn only where they all are hidden. One the picture may leave out leaves the
            // line unjudged.
            const Truth truth = visibilityOf(scene.faces, p, margin);
            bool othersVisible = true, othersHidden = true;
            for (const auto& [w, other] : lines.along(p.u, p.v, e.a, e.b)) {
                if (std::fabs(w - p.w) <= margin)
                    continue; // this edge, or a copy of it
                const Truth t = other->shown == Shown::Yes ? visibilityOf(scene.faces, {p.u, p.v, w}, margin)
                                                           : Truth::Unsettled;
                othersVisible = othersVisible && t == Truth::Visible;
                othersHidden = othersHidden && t == Truth::Hidden;
            }
            if (truth == Truth::Unsettled || (truth == Truth::Hidden && !othersHidden)) {
                ++out.unsettled;
                continue;
            }
            const bool visible = truth == Truth::Visible;
            const bool isSolid = solid.coversAlong(p.u, p.v, e.a, e.b), isDotted = dots.coversAlong(p.u, p.v, e.a, e.b);
            (visible ? out.visibleSamples : out.hiddenSamples) += 1;
            const char* fault = nullptr;
            if (!visible && isSolid)
                ++out.hiddenDrawn, fault = "hidden, drawn solid";
            if (visible && !isSolid)
                ++out.visibleMissed, fault = "visible, not drawn";
            if (visible && othersVisible && isDotted)
                ++out.visibleDotted, fault = "visible, drawn dotted";
            if (!visible && !isDotted)
                ++out.hiddenUndotted, fault = "hidden, not dotted";
            if (fault) {
                std::ostringstream s;
                s << nameOf(e) << " at t = " << t << ": " << fault;
                note(s.str());
            }
        }
    }
    // What the picture draws must lie along its edges.
    for (const auto* pieces : {&drawn, &dotted})
        for (const Segment& s : *pieces) {
            const P3 a{s.su, s.sv, 0}, b{s.eu, s.ev, 0};
            if (std::hypot(b.u - a.u, b.v - a.v) <= 2 * margin)
                continue;
            for (const double t : {1.0 / 6, 0.5, 5.0 / 6}) {
                const P3 p = a + scaled(b - a, t);
                if (lines.coversAlong(p.u, p.v, a, b))
                    continue;
                ++out.strayDrawn;
                std::ostringstream m;
                m << (pieces == &drawn ? "solid" : "dotted") << " piece (" << s.su << ", " << s.sv << ") - (" << s.eu
                  << ", " << s.ev << ") at t = " << t << ": along no edge of the picture";
                note(m.str());
            }
        }
    return out;
}

std::string PaintCheck::summary() const
{
    std::ostringstream s;
    s << points << " points judged (" << unsettled << " unsettled): " << wrongFace << " with a farther face on top";
    for (const std::string& e : examples)
        s << "\n  " << e;
    return s.str();
}

PaintCheck checkPaintOrder(const ModelStore& store, int pointsAcross, double marginTwips)
{
    const Scene scene(store, marginTwips);
    const double margin = scene.margin;
    PaintCheck out;
    if (scene.faces.empty())
        return out;

    // The program's entries as the reference projects them, and their faces' keys.
    struct Entry {
        Face face;
        bool image;
    };
    std::vector<Entry> entries;
    for (const PaintEntry& e : store.drawing.paint.entries) {
        const NodeTable& nodes = e.imageFlag == 0 ? store.nodes : store.image.nodes;
        Element el;
        el.shape = nullptr;
        for (int k = 0; k < e.vertexCount && k < 4; ++k) {
            const auto n = std::size_t(e.nodes[std::size_t(k)]);
            el.nodes.push_back(e.nodes[std::size_t(k)]);
            el.at.push_back(scene.rotation.of(nodes.x.at(n), nodes.y.at(n), nodes.z.at(n)));
        }
        std::vector<int> slots;
        for (int k = 1; k <= int(el.nodes.size()); ++k)
            slots.push_back(k);
        entries.push_back({faceOf(el, slots, e.imageFlag != 0, margin), e.imageFlag != 0});
    }

    double u0 = HUGE_VAL, u1 = -HUGE_VAL, v0 = HUGE_VAL, v1 = -HUGE_VAL;
    for (const Face& f : scene.faces)
        u0 = std::min(u0, f.uMin), u1 = std::max(u1, f.uMax), v0 = std::min(v0, f.vMin), v1 = std::max(v1, f.vMax);
    for (int i = 0; i < pointsAcross; ++i)
        for (int j = 0; j < pointsAcross; ++j) {
            // Off the lattice a little, so points do not all fall on the model's own lines.
            const double u = u0 + (u1 - u0) * (i + 0.5 + 0.173 * std::sin(7.0 * j + i)) / pointsAcross;
            const double v = v0 + (v1 - v0) * (j + 0.5 + 0.173 * std::cos(5.0 * i + j)) / pointsAcross;
            // The nearest outer face facing the viewer, clearly the nearest when every other
            // face there lies behind it by the margin under either triangulation; a face whose
            // outline passes within the margin counts as one that may lie in front.
            const Face* nearest = nullptr;
            double nearestLow = -HUGE_VAL, othersHigh = -HUGE_VAL;
            for (const Face& f : scene.faces) {
                if (!f.near(u, v, margin))
                    continue;
                // A face seen edge-on or folded may turn part of itself towards the viewer.
                if (!f.regular) {
                    othersHigh = std::max(othersHigh, highestNear(f, u, v, margin));
                    continue;
                }
                const double m = f.inside(u, v);
                if (!f.facing() || m < -margin)
                    continue;
                if (m <= margin) {
                    othersHigh = std::max(othersHigh, highestNear(f, u, v, margin));
                    continue;
                }
                const auto [low, high] = depthsAt(f, u, v);
                if (!nearest || low > nearestLow) {
                    if (nearest)
                        othersHigh = std::max(othersHigh, depthsAt(*nearest, u, v).second);
                    nearest = &f;
                    nearestLow = low;
                } else {
                    othersHigh = std::max(othersHigh, high);
                }
            }
            if (!nearest)
                continue;
            if (!(nearestLow > othersHigh + margin)) {
                ++out.unsettled;
                continue;
            }
            // The face painted last here: the front-most entry whose projection holds the point
            // by more than the margin (one that grazes it is no fault to see).
            const Entry* top = nullptr;
            for (std::int32_t r : store.drawing.paint.order) {
                const Entry& e = entries.at(std::size_t(r));
                if (e.face.near(u, v, margin) && e.face.inside(u, v) > margin) {
                    top = &e;
                    break;
                }
            }
            ++out.points;
            if (top && top->image == nearest->image && top->face.key == nearest->key)
                continue;
            ++out.wrongFace;
            if (out.examples.size() < 8) {
                std::ostringstream s;
                s << "at (" << u << ", " << v << "): nearest " << (nearest->image ? "image" : "own") << " face";
                for (std::int32_t n : nearest->nodes)
                    s << " " << n;
                if (top) {
                    s << ", painted on top " << (top->image ? "image" : "own") << " face";
                    for (std::int32_t n : top->face.nodes)
                        s << " " << n;
                } else {
                    s << ", nothing painted";
                }
                out.examples.push_back(s.str());
            }
        }
    return out;
}

// ---------------------------------------------------------------------------------------
// Colours as drawn: what lies on top at a window point, and what may lie there.

namespace {

/// The lowest depth of the face over the square of half-width r about (u, v); +HUGE_VAL when
/// no part of it lies there.
double lowestNear(const Face& f, double u, double v, double r)
{
    double low = HUGE_VAL;
    for (const auto& t : trianglesOf(f))
        for (const P3& q : clipToSquare(t, u, v, r))
            low = std::min(low, q.w);
    return low;
}

/// Distance in the view from (u, v) to the segment a-b, and the segment's parameter there.
double distanceToSegment(double u, double v, const P3& a, const P3& b, double* at = nullptr)
{
    const double du = b.u - a.u, dv = b.v - a.v, l2 = du * du + dv * dv;
    const double t = l2 > 0 ? std::clamp(((u - a.u) * du + (v - a.v) * dv) / l2, 0.0, 1.0) : 0.0;
    if (at)
        *at = t;
    return std::hypot(a.u + t * du - u, a.v + t * dv - v);
}

/// Window twips (the surface's default scale) to view coordinates.
P3 viewPointOf(const ViewState& view, double x, double y)
{
    return {(x - view.offsetX) / view.zoom, -(y - view.offsetY) / view.zoom, 0};
}

/// Whether p is hidden beyond doubt: hidden by the face test, or, where it lies on the
/// outline of faces in front (behind the seam of two faces, or under a corner where several
/// meet), hidden at points all round it six margins away, at the same depth, by faces other
/// than those p lies on (which would stand in front of such points on one side). Two rings
/// of directions turned against each other: a line through p spoils at most one of the pair
/// in each eighth of the turn.
bool clearlyHidden(const std::vector<Face>& faces, const P3& p, double margin)
{
    const Truth t = visibilityOf(faces, p, margin);
    if (t != Truth::Unsettled)
        return t == Truth::Hidden;
    std::vector<const Face*> through;
    for (const Face& f : faces)
        if (f.near(p.u, p.v, margin)) {
            const auto [farther, nearer] = f.regular ? depthsAt(f, p.u, p.v) : std::pair{lowestNear(f, p.u, p.v, margin), highestNear(f, p.u, p.v, margin)};
            if (farther - margin <= p.w && p.w <= nearer + margin && (!f.regular || f.inside(p.u, p.v) >= -margin))
                through.push_back(&f);
        }
    const double r = 6 * margin, step = std::numbers::pi / 4;
    for (int k = 0; k < 8; ++k) {
        bool hidden = false;
        for (const double turnBy : {step / 4, 3 * step / 4}) {
            const double a = k * step + turnBy;
            hidden = hidden ||
                     visibilityOf(faces, {p.u + r * std::cos(a), p.v + r * std::sin(a), p.w}, margin, through) ==
                         Truth::Hidden;
        }
        if (!hidden)
            return false;
    }
    return true;
}

struct DrawnLine {
    P3 a, b;
    std::uint32_t colour = 0;
    bool dotted = false;
};

std::string colourName(std::uint32_t c)
{
    std::ostringstream s;
    s << "#" << std::hex << std::uppercase << (c & 0xFFFFFF);
    return s.str();
}

} // namespace

std::string ColourCheck::summary() const
{
    std::ostringstream s;
    s << points << " points judged (" << unsettled << " unsettled): " << wrongColour
      << " with a colour on top that nothing there may show";
    for (const std::string& e : examples)
        s << "\n  " << e;
    return s.str();
}

ColourCheck checkLineColours(const ModelStore& store, PictureEdges picture, const std::vector<draw::Primitive>& drawn,
                             const ElementColours& colours, double twipsPerPixel, int samplesPerEdge,
                             double marginTwips)
{
    const Scene scene(store, marginTwips);
    const double margin = scene.margin;
    const std::vector<Edge> edges = scene.edges(picture);
    // A line of the picture covers the pixels within half a pixel of it.
    const double reach = 0.5 * twipsPerPixel / std::fabs(store.view.zoom);

    std::vector<DrawnLine> lines;
    for (const draw::Primitive& p : drawn) {
        if (p.kind == draw::Primitive::Kind::Line && p.points.size() == 2)
            lines.push_back({viewPointOf(store.view, p.points[0].x, p.points[0].y),
                             viewPointOf(store.view, p.points[1].x, p.points[1].y), p.pen.color,
                             p.pen.style != draw::DrawStyle::Solid});
        else if (p.kind == draw::Primitive::Kind::Point && !p.points.empty()) {
            const P3 at = viewPointOf(store.view, p.points[0].x, p.points[0].y);
            lines.push_back({at, at, p.pen.color, p.pen.style != draw::DrawStyle::Solid});
        }
    }

    ColourCheck out;
    const auto judge = [&](double u, double v) {
        // The line drawn last over the point.
        const DrawnLine* top = nullptr;
        double at = 0, off = 0;
        for (auto it = lines.rbegin(); it != lines.rend() && !top; ++it)
            if ((off = distanceToSegment(u, v, it->a, it->b, &at)) <= reach)
                top = &*it;
        if (!top)
            return;
        // Which pixels a line's end covers beyond its end point is the platform's: a point
        // there is not judged.
        const bool dot = std::hypot(top->b.u - top->a.u, top->b.v - top->a.v) <= reach;
        if (!dot && (at == 0 || at == 1) && off > 1e-3 * reach) {
            ++out.unsettled;
            return;
        }
        // The picture's edges it may stand for: along it (a dot: through it), near the point.
        struct Candidate {
            const Edge* edge;
            P3 at;
            Truth truth;
        };
        std::vector<Candidate> cands;
        for (const Edge& e : edges) {
            double t = 0;
            if (distanceToSegment(u, v, e.a, e.b, &t) > reach)
                continue;
            // A line stands for an edge it lies along (both its ends near the edge's line); an
            // edge seen end-on can only leave a dot.
            const double length = std::hypot(e.b.u - e.a.u, e.b.v - e.a.v);
            const auto offLine = [&](const P3& q) {
                return std::fabs(turn(e.b - e.a, q - e.a)) / length;
            };
            if (!dot && (!(length > reach) || offLine(top->a) > reach || offLine(top->b) > reach))
                continue;
            const P3 at = e.a + scaled(e.b - e.a, t);
            const Truth truth = clearlyHidden(scene.faces, at, margin)       ? Truth::Hidden
                                : visibilityOf(scene.faces, at, margin) == Truth::Visible ? Truth::Visible
                                                                                           : Truth::Unsettled;
            cands.push_back({&e, at, truth});
        }
        if (cands.empty())
            return; // drawn along no edge: the visibility check's stray lines
        // What may show: an edge not clearly hidden (a dotted line: any), unless it lies
        // exactly behind a clearly visible one nearer the viewer.
        std::vector<std::uint32_t> allowed;
        for (const Candidate& c : cands) {
            if (c.truth == Truth::Hidden && !top->dotted)
                continue;
            bool behind = false;
            for (const Candidate& d : cands)
                behind = behind || (d.truth == Truth::Visible && d.at.w > c.at.w + margin &&
                                    std::hypot(d.at.u - c.at.u, d.at.v - c.at.v) <= margin);
            if (behind)
                continue;
            for (std::int32_t e : c.edge->elements)
                allowed.push_back(colours(c.edge->image, e) & 0xFFFFFF);
        }
        ++out.points;
        if (std::find(allowed.begin(), allowed.end(), top->colour & 0xFFFFFF) != allowed.end())
            return;
        ++out.wrongColour;
        if (out.examples.size() < 8) {
            std::ostringstream s;
            s << (dot ? "dot" : top->dotted ? "dotted line" : "line") << " in " << colourName(top->colour)
              << " from (" << top->a.u << ", " << top->a.v << ") to (" << top->b.u << ", " << top->b.v
              << ") on top at (" << u << ", " << v << "), over";
            for (const Candidate& c : cands)
                s << " " << nameOf(*c.edge) << (c.truth == Truth::Hidden    ? " (hidden"
                                                : c.truth == Truth::Visible ? " (visible"
                                                                            : " (unsettled")
                  << " at depth " << c.at.w << ")";
            out.examples.push_back(s.str());
        }
    };
    for (const Edge& e : edges)
        for (int k = 0; k < samplesPerEdge; ++k) {
            const P3 p = e.a + scaled(e.b - e.a, (k + 0.5) / samplesPerEdge);
            judge(p.u, p.v);
        }
    for (const DrawnLine& l : lines)
        judge(0.5 * (l.a.u + l.b.u), 0.5 * (l.a.v + l.b.v));
    return out;
}

namespace {

struct PaintedPolygon {
    std::vector<P3> corners; ///< view coordinates
    std::uint32_t fill = 0, outline = 0;
    bool filled = false;
};

/// The colour on top at (u, v): the last polygon whose outline passes within `reach` (its
/// outline colour) or that holds the point (its fill); nothing when none does.
std::optional<std::uint32_t> colourOnTop(const std::vector<PaintedPolygon>& painted, double u, double v, double reach)
{
    for (auto it = painted.rbegin(); it != painted.rend(); ++it) {
        const auto& c = it->corners;
        bool in = false, onOutline = false;
        for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
            onOutline = onOutline || distanceToSegment(u, v, c[j], c[i]) <= reach;
            if ((c[i].v > v) != (c[j].v > v) && u < c[j].u + (v - c[j].v) * (c[i].u - c[j].u) / (c[i].v - c[j].v))
                in = !in;
        }
        if (onOutline)
            return it->outline & 0xFFFFFF;
        if (in && it->filled)
            return it->fill & 0xFFFFFF;
    }
    return std::nullopt;
}

} // namespace

ColourCheck checkPaintedColours(const ModelStore& store, const std::vector<draw::Primitive>& painted,
                                const ElementColours& colours, double twipsPerPixel, int samplesPerSide,
                                double marginTwips)
{
    const Scene scene(store, marginTwips);
    const double margin = scene.margin;
    const double pixel = twipsPerPixel / std::fabs(store.view.zoom);
    std::vector<PaintedPolygon> polygons;
    for (const draw::Primitive& p : painted) {
        if (p.kind != draw::Primitive::Kind::Polygon || p.points.empty())
            continue;
        PaintedPolygon q{{}, p.fill.color, p.pen.color, p.fill.filled};
        for (const draw::PointF& c : p.points)
            q.corners.push_back(viewPointOf(store.view, c.x * twipsPerPixel, c.y * twipsPerPixel));
        polygons.push_back(std::move(q));
    }
    // An outline covers the pixels within three quarters of a pixel of it (half a pixel of pen,
    // and the corners' rounding to whole pixels moves it by up to 0.71 pixel against the
    // model's own outline, which these points are placed by). Faces are judged over a
    // neighbourhood of two pixels.
    const double reach = 0.75 * pixel, near = 2 * pixel, onOutline = 0.05 * pixel;

    ColourCheck out;
    const auto judge = [&](double u, double v) {
        struct Candidate {
            const Face* face;
            double low, high, inside;
        };
        std::vector<Candidate> cands;
        for (const Face& f : scene.faces) {
            if (!f.near(u, v, near) || (f.regular && !f.facing()))
                continue;
            const double inside = f.regular ? f.inside(u, v) : 0;
            if (f.regular && inside < -near)
                continue;
            const double low = lowestNear(f, u, v, near), high = highestNear(f, u, v, near);
            if (low <= high)
                cands.push_back({&f, low, high, inside});
        }
        // The face on top: the nearest of those that hold the neighbourhood, or else of those
        // whose outline runs through the point.
        const Candidate* top = nullptr;
        for (const bool holding : {true, false}) {
            for (const Candidate& c : cands) {
                const bool fits = c.face->regular && (holding ? c.inside > near : std::fabs(c.inside) <= onOutline);
                if (fits && (!top || c.low > top->low))
                    top = &c;
            }
            if (top)
                break;
        }
        if (!top)
            return;
        const bool holds = top->inside > near;
        // On the outline of the face on top, only a face whose side lies along the same line
        // is judged against it (the nearer outline must show along the common stretch);
        // near a corner of it, or where another face's side comes by at an angle, faces that
        // only touch may be painted in either order and their outlines share pixels.
        if (!holds) {
            for (const P3& c : top->face->c)
                if (std::hypot(c.u - u, c.v - v) <= near) {
                    ++out.unsettled;
                    return;
                }
            const auto& ring = top->face->c;
            std::size_t side = 0;
            for (std::size_t k = 0; k < ring.size(); ++k)
                if (distanceToSegment(u, v, ring[k], ring[(k + 1) % ring.size()]) <=
                    distanceToSegment(u, v, ring[side], ring[(side + 1) % ring.size()]))
                    side = k;
            const P3& a = ring[side];
            const P3 along = ring[(side + 1) % ring.size()] - a;
            const auto offLine = [&](const P3& q) { return std::fabs(turn(along, q - a)) / std::hypot(along.u, along.v); };
            for (const Candidate& c : cands) {
                if (&c == top || (c.face->image == top->face->image && c.face->element == top->face->element))
                    continue;
                const auto& r = c.face->c;
                for (std::size_t k = 0; k < r.size(); ++k) {
                    const P3& b = r[(k + 1) % r.size()];
                    if (distanceToSegment(u, v, r[k], b) <= near && (offLine(r[k]) > margin || offLine(b) > margin)) {
                        ++out.unsettled;
                        return;
                    }
                }
            }
        }
        bool sameElementNear = false;
        for (const Candidate& c : cands) {
            if (&c == top)
                continue;
            if (c.face->image == top->face->image && c.face->element == top->face->element) {
                sameElementNear = true;
                continue;
            }
            if (!(c.high < top->low - margin)) {
                ++out.unsettled;
                return; // another element's face may lie as near
            }
        }
        const std::uint32_t fill = colours(top->face->image, top->face->element) & 0xFFFFFF;
        const std::uint32_t outline = (draw::white - fill) & 0xFFFFFF;
        const std::optional<std::uint32_t> shown = colourOnTop(polygons, u, v, reach);
        ++out.points;
        if (shown && (*shown == fill || (*shown == outline && (!holds || sameElementNear))))
            return;
        ++out.wrongColour;
        if (out.examples.size() < 8) {
            std::ostringstream s;
            s << "at (" << u << ", " << v << ") " << (holds ? "inside" : "on the outline of") << " the "
              << (top->face->image ? "image" : "own") << " face";
            for (std::int32_t n : top->face->nodes)
                s << " " << n;
            s << " of element " << top->face->element << " (" << colourName(fill) << "): "
              << (shown ? colourName(*shown) : std::string("nothing")) << " on top";
            out.examples.push_back(s.str());
        }
    };
    // Along and beside every side of every face, those seen edge-on and turned away included,
    // and over a grid.
    const double offsets[] = {0, pixel, -pixel};
    for (const Face& f : scene.faces)
        for (std::size_t i = 0; i < f.c.size(); ++i) {
            const P3& a = f.c[i];
            const P3& b = f.c[(i + 1) % f.c.size()];
            const double len = std::hypot(b.u - a.u, b.v - a.v);
            const P3 across = len > 0 ? P3{-(b.v - a.v) / len, (b.u - a.u) / len, 0} : P3{1, 0, 0};
            for (int k = 0; k < samplesPerSide; ++k) {
                const P3 p = a + scaled(b - a, (k + 0.5) / samplesPerSide);
                for (const double o : offsets)
                    judge(p.u + o * across.u, p.v + o * across.v);
            }
        }
    if (scene.faces.empty())
        return out;
    double u0 = HUGE_VAL, u1 = -HUGE_VAL, v0 = HUGE_VAL, v1 = -HUGE_VAL;
    for (const Face& f : scene.faces)
        u0 = std::min(u0, f.uMin), u1 = std::max(u1, f.uMax), v0 = std::min(v0, f.vMin), v1 = std::max(v1, f.vMax);
    constexpr int across = 30;
    for (int i = 0; i < across; ++i)
        for (int j = 0; j < across; ++j)
            judge(u0 + (u1 - u0) * (i + 0.5) / across, v0 + (v1 - v0) * (j + 0.5) / across);
    return out;
}

} // namespace kv::prepost::test
