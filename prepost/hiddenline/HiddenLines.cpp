#include "prepost/hiddenline/HiddenLines.h"

#include "prepost/hiddenline/BoxGrid.h"
#include "prepost/hiddenline/ElementSets.h"
#include "prepost/hiddenline/Predicates.h"

#include <algorithm>
#include <cmath>

namespace kv::prepost {

namespace {

using Corner = ViewCorner;

// One polygon set as the computation sees it: projected corners, facing, box and depth max.
struct PolygonView {
    std::vector<std::array<Corner, 4>> corners;
    std::vector<std::int32_t> owner;
    std::vector<std::array<std::int32_t, 4>> nodes; ///< corner nodes; 0 past the last corner
    std::vector<std::int16_t> count;
    std::vector<char> facing;
    std::vector<Box2> box;
    std::vector<double> wMax;
};

// The predicates' folded test on a polygon's projected corners.
bool foldedInView(const std::array<Corner, 4>& c, double tol)
{
    const double u[4] = {c[0].u, c[1].u, c[2].u, c[3].u}, v[4] = {c[0].v, c[1].v, c[2].v, c[3].v};
    return quadFoldedXY(u, v, tol) == 1;
}

void addPolygon(PolygonView& pv, const std::array<Corner, 4>& c, const std::array<std::int32_t, 4>& nodes, int m,
                std::int32_t owner, bool facing)
{
    Box2 b{c[0].u, c[0].v, c[0].u, c[0].v};
    double w = c[0].w;
    for (std::size_t k = 1; k < std::size_t(m); ++k) {
        b.uMin = std::min(b.uMin, c[k].u), b.uMax = std::max(b.uMax, c[k].u);
        b.vMin = std::min(b.vMin, c[k].v), b.vMax = std::max(b.vMax, c[k].v);
        w = std::max(w, c[k].w);
    }
    pv.corners.push_back(c);
    pv.owner.push_back(owner);
    pv.nodes.push_back(nodes);
    pv.count.push_back(std::int16_t(m));
    pv.facing.push_back(facing);
    pv.box.push_back(b);
    pv.wMax.push_back(w);
}

// The triangles of both triangulations of a folded quadrilateral that face the viewer (their
// projected corners anticlockwise in the face's outward order) and are wider than tol. They
// stand for the face, after every polygon of the set: whichever triangulation the surface
// takes, its part turned towards the viewer is among them.
void addFoldedTriangles(PolygonView& pv, const std::array<Corner, 4>& c, const std::array<std::int32_t, 4>& nodes,
                        std::int32_t owner, double tol)
{
    constexpr std::size_t triangles[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};
    for (const auto& t : triangles) {
        const std::array<Corner, 4> tri{c[t[0]], c[t[1]], c[t[2]], Corner{}};
        if (turnXY(tri[0], tri[1], tri[2]) > 0 && !thinInView(tri, 3, tol))
            addPolygon(pv, tri, {nodes[t[0]], nodes[t[1]], nodes[t[2]], 0}, 3, owner, true);
    }
}

// A polygon hides what lies behind it only when it faces the viewer and is wider than tol:
// one seen edge-on, such as the face on a symmetry plane and its mirror image, hides nothing
// (the faces beside it hide what lies behind), and its plane's depth says nothing. A folded
// quadrilateral hides through its triangles, which follow the set's polygons.
PolygonView viewOf(const PolygonSet& set, const ProjectedNodes& nodes, const ViewTransform& view, double tol)
{
    PolygonView pv;
    const std::size_t n = set.polygons.size();
    pv.owner.reserve(n);
    pv.nodes.reserve(n);
    pv.corners.reserve(n);
    pv.count.reserve(n);
    pv.facing.reserve(n);
    pv.box.reserve(n);
    pv.wMax.reserve(n);
    std::vector<std::size_t> folded;
    for (std::size_t i = 0; i < n; ++i) {
        const SurfacePolygon& p = set.polygons[i];
        const int m = p.vertexCount == 3 || p.vertexCount == 4 ? p.vertexCount : 0;
        std::array<Corner, 4> c{};
        for (int k = 0; k < m; ++k) {
            const auto node = static_cast<std::size_t>(p.nodes[static_cast<std::size_t>(k)]);
            c[static_cast<std::size_t>(k)] = {nodes.u.at(node), nodes.v.at(node), nodes.w.at(node)};
        }
        if (m == 0) {
            addPolygon(pv, c, p.nodes, 1, p.owner, false);
            pv.count.back() = p.vertexCount;
            continue;
        }
        const bool isFolded = m == 4 && foldedInView(c, tol);
        if (isFolded)
            folded.push_back(i);
        const bool facing = projectDepth(view, p.nx, p.ny, p.nz) >= 0.0 && !isFolded && !thinInView(c, m, tol);
        addPolygon(pv, c, p.nodes, m, p.owner, facing);
    }
    for (std::size_t i : folded) {
        // Copies: the calls append to the arrays they come from.
        const std::array<Corner, 4> corners = pv.corners[i];
        const std::array<std::int32_t, 4> nodes = pv.nodes[i];
        addFoldedTriangles(pv, corners, nodes, pv.owner[i], tol);
    }
    return pv;
}

struct Piece {
    Corner s, e;
};

// What one polygon does to a piece: nothing, or the hidden part and 0..2 remainders.
struct Cut {
    Piece hidden;
    Piece remainder[2];
    int remainders = 0;
};

int pointIn(const std::array<Corner, 4>& c, int n, double qu, double qv, double tol)
{
    return n == 3 ? pointInTriangleXY(qu, qv, c[0].u, c[0].v, c[1].u, c[1].v, c[2].u, c[2].v, tol)
                  : pointInQuadXY(qu, qv, c[0].u, c[0].v, c[1].u, c[1].v, c[2].u, c[2].v, c[3].u, c[3].v, tol);
}

// Depth of the polygon at (qu, qv). A warped quadrilateral (corners off one plane) is no
// one surface: it is taken as the farther of its two triangulations there, so it hides a
// point only where both would; on its sides both give the side's own depth.
double depthAt(const std::array<Corner, 4>& c, int n, double qu, double qv)
{
    if (n == 3)
        return triangleDepthAtXY(qu, qv, c[0].u, c[0].v, c[0].w, c[1].u, c[1].v, c[1].w, c[2].u, c[2].v, c[2].w);
    return quadDepthsAtXY(qu, qv, c[0].u, c[0].v, c[0].w, c[1].u, c[1].v, c[1].w, c[2].u, c[2].v, c[2].w, c[3].u,
                          c[3].v, c[3].w)
        .farther();
}

LineCrossing crossingWith(const Piece& p, const std::array<Corner, 4>& c, int n, int side)
{
    const Corner& a = c[static_cast<std::size_t>(side)];
    const Corner& b = c[static_cast<std::size_t>((side + 1) % n)];
    LineCrossing x{p.s.u, p.s.v, p.s.w, p.s.w};
    intersectLinesWithDepth(x, p.s.u, p.s.v, p.s.w, p.e.u, p.e.v, p.e.w, a.u, a.v, a.w, b.u, b.v, b.w);
    return x;
}

// The side of the polygon whose line the piece runs along (both its ends within tol of that
// line, measured as the predicates measure), or -1.
int sideAlong(const Piece& p, const std::array<Corner, 4>& c, int n, double tol)
{
    for (int k = 0; k < n; ++k) {
        const Corner& a = c[static_cast<std::size_t>(k)];
        const Corner& b = c[static_cast<std::size_t>((k + 1) % n)];
        const double du = b.u - a.u, dv = b.v - a.v, reach = tol * std::sqrt(du * du + dv * dv);
        const auto off = [&](const Corner& q) { return std::fabs(du * (q.v - a.v) - dv * (q.u - a.u)); };
        if (reach > 0 && off(p.s) <= reach && off(p.e) <= reach)
            return k;
    }
    return -1;
}

// A piece along a side of a (convex) polygon: the polygon lies to one side of it and hides
// only the stretch where the piece runs along the side, which is its outline; an outline in
// front hides as an end on it does in the no-crossing case. The piece may reach past the
// side's corners either way, where the crossing counts say nothing.
bool testAlongSide(const Piece& p, const std::array<Corner, 4>& c, int n, int side, double tol, double noCrossTol,
                   Cut& cut)
{
    const Corner& a = c[static_cast<std::size_t>(side)];
    const Corner& b = c[static_cast<std::size_t>((side + 1) % n)];
    const double du = p.e.u - p.s.u, dv = p.e.v - p.s.v, l2 = du * du + dv * dv;
    if (!(l2 > 0))
        return false;
    const auto along = [&](const Corner& q) { return ((q.u - p.s.u) * du + (q.v - p.s.v) * dv) / l2; };
    const double t0 = std::max(0.0, std::min(along(a), along(b))), t1 = std::min(1.0, std::max(along(a), along(b)));
    // Stretches shorter than tol are no overlap: touching at a corner, or the end a cut here
    // or at a coinciding side of another set's polygon has left.
    const double length = std::sqrt(l2);
    if (!((t1 - t0) * length > tol))
        return false;
    const auto at = [&](double t) {
        return Corner{p.s.u + t * du, p.s.v + t * dv, p.s.w + t * (p.e.w - p.s.w)};
    };
    const Corner q0 = at(t0), q1 = at(t1);
    if (!(q0.w + q1.w + noCrossTol < depthAt(c, n, q0.u, q0.v) + depthAt(c, n, q1.u, q1.v)))
        return false;
    cut.hidden = {q0, q1};
    cut.remainders = 0;
    if (t0 * length > tol)
        cut.remainder[cut.remainders++] = {p.s, q0};
    if ((1 - t1) * length > tol)
        cut.remainder[cut.remainders++] = {p.e, q1};
    return true;
}

// The three cases by the number of sides the piece crosses, after the case of a piece along
// a side. `noCrossTol` is tol, or twice tol for image quadrilaterals.
bool testPolygon(const Piece& p, const std::array<Corner, 4>& c, int n, double tol, double noCrossTol, Cut& cut)
{
    // An edge seen end-on is a point of the picture: hidden where the polygon holds it, its
    // outline included (a corner of faces in front stands over it), and lies in front of
    // its nearer end.
    if (squaredDistance2D(p.s.u, p.s.v, p.e.u, p.e.v) <= tol * tol) {
        if (pointIn(c, n, p.s.u, p.s.v, tol) == 1 || !(std::max(p.s.w, p.e.w) + noCrossTol < depthAt(c, n, p.s.u, p.s.v)))
            return false;
        cut.hidden = p;
        cut.remainders = 0;
        return true;
    }
    if (const int side = sideAlong(p, c, n, tol); side >= 0)
        return testAlongSide(p, c, n, side, tol, noCrossTol, cut);
    int crossed[4] = {0, 0, 0, 0};
    int count = 0;
    for (int k = 0; k < n; ++k) {
        const Corner& a = c[static_cast<std::size_t>(k)];
        const Corner& b = c[static_cast<std::size_t>((k + 1) % n)];
        crossed[k] = pieceCrossesSideXY(p.s.u, p.s.v, p.e.u, p.e.v, a.u, a.v, b.u, b.v, tol);
        count += crossed[k];
    }
    if (count == 2) {
        int first = -1, second = -1;
        if (n == 3 && crossed[0] && crossed[2]) {
            first = 2; // a triangle crossed on sides 1 and 3 takes P1 on side 3
            second = 0;
        } else {
            for (int k = 0; k < n; ++k)
                if (crossed[k]) {
                    if (first < 0)
                        first = k;
                    else
                        second = k;
                }
        }
        const LineCrossing p1 = crossingWith(p, c, n, first);
        const LineCrossing p2 = crossingWith(p, c, n, second);
        if (!(p1.w1 < p1.w2))
            return false;
        const Corner c1{p1.u, p1.v, p1.w1}, c2{p2.u, p2.v, p2.w1};
        cut.hidden = {c1, c2};
        const double d1 = squaredDistance2D(p.s.u, p.s.v, p1.u, p1.v);
        const double d2 = squaredDistance2D(p.s.u, p.s.v, p2.u, p2.v);
        if (d2 < d1) {
            cut.remainder[0] = {p.s, c2};
            cut.remainder[1] = {p.e, c1};
        } else {
            cut.remainder[0] = {p.s, c1};
            cut.remainder[1] = {p.e, c2};
        }
        cut.remainders = 2;
        return true;
    }
    if (count == 1) {
        const int side = crossed[0] ? 0 : crossed[1] ? 1 : crossed[2] ? 2 : 3;
        const LineCrossing x = crossingWith(p, c, n, side);
        if (!(x.w1 < x.w2 + tol))
            return false;
        const bool startCovered = pointIn(c, n, p.s.u, p.s.v, tol) != 1;
        // Both ends outside with one crossing: the piece only touches a corner.
        if (!startCovered && pointIn(c, n, p.e.u, p.e.v, tol) == 1)
            return false;
        const Corner& covered = startCovered ? p.s : p.e;
        const Corner& free = startCovered ? p.e : p.s;
        const bool behind = depthAt(c, n, covered.u, covered.v) > covered.w;
        if (!(x.w1 < x.w2 - tol || behind))
            return false;
        const Corner at{x.u, x.v, x.w1};
        cut.hidden = {covered, at};
        cut.remainder[0] = {free, at};
        cut.remainders = 1;
        return true;
    }
    if (count == 0) {
        if (pointIn(c, n, p.e.u, p.e.v, tol) == 1 || pointIn(c, n, p.s.u, p.s.v, tol) == 1)
            return false;
        if (!(p.s.w + p.e.w + noCrossTol < depthAt(c, n, p.s.u, p.s.v) + depthAt(c, n, p.e.u, p.e.v)))
            return false;
        cut.hidden = p;
        cut.remainders = 0;
        return true;
    }
    return false;
}

// Whether a polygon has both ends of an edge among its corners: the edge lies on it.
bool liesOn(const std::array<std::int32_t, 4>& corners, const std::array<std::int32_t, 2>& edge)
{
    const auto has = [&corners](std::int32_t n) {
        return corners[0] == n || corners[1] == n || corners[2] == n || corners[3] == n;
    };
    return has(edge[0]) && has(edge[1]);
}

// Work of one pass: the polygon set, its grid and the scratch list of candidates.
struct Pass {
    PolygonView polygons;
    BoxGrid grid;
    bool image;
    std::vector<std::int32_t> near;
};

} // namespace

void computeHiddenLines(ModelStore& store, const ViewTransform& view)
{
    const double tol = store.drawing.hiddenLineTolerance;
    const EdgeClasses& classes = store.drawing.classes;
    const SurfacePolygonList& polys = store.drawing.polygons;
    const ProjectedNodes ownNodes = projectNodes(store.nodes, view);
    const ProjectedNodes imageNodes = projectNodes(store.image.nodes, view);
    const auto nodesOf = [&](bool image) -> const ProjectedNodes& { return image ? imageNodes : ownNodes; };

    HiddenLinePieces out;
    const std::int32_t f = classes.front.ownCount, g = classes.front.imageCount;
    out.visible.reserve(std::size_t(f + g) * 2);
    // The edge each visible piece lies on (its end nodes) and its set, 1 for the image.
    std::vector<std::array<std::int32_t, 2>> edgeOf;
    std::vector<char> imageOf;
    edgeOf.reserve(out.visible.capacity());
    imageOf.reserve(out.visible.capacity());
    for (std::int32_t i = 0; i < f + g; ++i) {
        const ClassifiedEdge& c = classes.front.entries.at(std::size_t(i));
        const ProjectedNodes& n = nodesOf(i >= f);
        const auto a = std::size_t(c.node1), b = std::size_t(c.node2);
        out.visible.push_back({n.u.at(a), n.v.at(a), n.w.at(a), n.u.at(b), n.v.at(b), n.w.at(b), c.owner, c.colour, 0});
        edgeOf.push_back({c.node1, c.node2});
        imageOf.push_back(i >= f);
    }
    const std::int32_t nb = classes.back.ownCount, cb = classes.back.imageCount;
    out.hidden.reserve(std::size_t(nb + cb));
    for (std::int32_t i = 0; i < nb + cb; ++i) {
        const ClassifiedEdge& c = classes.back.entries.at(std::size_t(i));
        const ProjectedNodes& n = nodesOf(i >= nb);
        const auto a = std::size_t(c.node1), b = std::size_t(c.node2);
        out.hidden.push_back({n.u.at(a), n.v.at(a), n.u.at(b), n.v.at(b), c.colour});
    }

    store.window.lblGuide = "稜線の干渉を計算しています";
    reportProgress(store, 0.0);
    const double step = f + g > 0 ? 1.0 / double(f + g) : 0.0;

    PolygonView ownView = viewOf(polys.own, ownNodes, view, tol);
    BoxGrid ownGrid(ownView.box, ownView.facing);
    Pass passes[2] = {{std::move(ownView), std::move(ownGrid), false, {}},
                      {viewOf(polys.image, imageNodes, view, tol), BoxGrid({}, {}), true, {}}};
    const bool hasImage = !polys.image.polygons.empty();
    if (hasImage)
        passes[1].grid = BoxGrid(passes[1].polygons.box, passes[1].polygons.facing);

    // Resume indices: the highest polygon number of each set a piece need not be tested against.
    std::vector<std::int32_t> resume[2] = {std::vector<std::int32_t>(out.visible.size(), 0),
                                           std::vector<std::int32_t>(out.visible.size(), 0)};
    for (std::size_t l = 0; l < out.visible.size(); ++l) {
        if ((l + 1) % 10 == 0)
            reportProgress(store, double(l + 1) * step);
        out.visible[l].skip = 0;
        const VisiblePiece vp = out.visible[l];
        const std::array<std::int32_t, 2> edge = edgeOf[l];
        const bool imagePiece = imageOf[l] != 0;
        const Piece piece{{vp.su, vp.sv, vp.sw}, {vp.eu, vp.ev, vp.ew}};
        double uLo, uHi, vLo, vHi, wHi;
        orderPair(uLo, uHi, vp.su, vp.eu);
        orderPair(vLo, vHi, vp.sv, vp.ev);
        double wLo;
        orderPair(wLo, wHi, vp.sw, vp.ew);
        for (int pass = 0; pass < (hasImage ? 2 : 1); ++pass) {
            Pass& ps = passes[pass];
            const PolygonView& pv = ps.polygons;
            ps.grid.query({uLo - tol, vLo - tol, uHi + tol, vHi + tol}, ps.near);
            const std::int32_t from = resume[pass][l];
            for (std::int32_t idx : ps.near) {
                const std::int32_t number = idx + 1;
                const auto i = std::size_t(idx);
                // A face never hides an edge on its own outline. Any other face may, those of
                // the piece's own element too: a warped element is not convex.
                if (number <= from || (imagePiece == ps.image && liesOn(pv.nodes[i], edge)))
                    continue;
                if (!(pv.wMax[i] > wLo))
                    continue;
                const Box2& b = pv.box[i];
                // Within tol: a remainder cut on a polygon's side may end a rounding beyond it.
                if (uHi < b.uMin - tol || uLo > b.uMax + tol || vHi < b.vMin - tol || vLo > b.vMax + tol)
                    continue;
                const int n = pv.count[i];
                const double noCrossTol = ps.image && n == 4 ? 2 * tol : tol;
                Cut cut;
                if (!testPolygon(piece, pv.corners[i], n, tol, noCrossTol, cut))
                    continue;
                out.visible[l].skip = 1;
                out.hidden.push_back({cut.hidden.s.u, cut.hidden.s.v, cut.hidden.e.u, cut.hidden.e.v, vp.colour});
                for (int r = 0; r < cut.remainders; ++r) {
                    const Piece& q = cut.remainder[r];
                    out.visible.push_back({q.s.u, q.s.v, q.s.w, q.e.u, q.e.v, q.e.w, vp.owner, vp.colour, 0});
                    resume[pass].push_back(number);
                    resume[1 - pass].push_back(0);
                    edgeOf.push_back(edge);
                    imageOf.push_back(imagePiece);
                }
                break;
            }
        }
    }
    out.builtFor = classes.builtFor;
    store.drawing.pieces = std::move(out);
    store.window.lblGuide.clear();
    reportProgress(store, 0.0);
}

} // namespace kv::prepost
