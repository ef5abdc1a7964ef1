#include "prepost/hiddenline/PaintOrder.h"

#include "prepost/hiddenline/BoxGrid.h"
#include "prepost/hiddenline/ElementSets.h"
#include "prepost/hiddenline/Predicates.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <queue>

namespace kv::prepost {

namespace {

using Corner = ViewCorner;
struct Projected {
    std::array<Corner, 4> c;
    int n = 0;
    Box2 box;
    double wMin = 0, wMax = 0;
    std::array<std::int32_t, 4> nodes{}; ///< corner nodes, with the set they number
    std::int32_t imageFlag = 0;
};

// Two polygons of one set with two corner nodes in common: faces that meet at an edge.
bool shareAnEdge(const Projected& i, const Projected& j)
{
    if (i.imageFlag != j.imageFlag)
        return false;
    int common = 0;
    for (int a = 0; a < i.n; ++a)
        for (int b = 0; b < j.n; ++b)
            common += i.nodes[std::size_t(a)] == j.nodes[std::size_t(b)];
    return common >= 2;
}

Projected projectEntry(const PaintEntry& e, const ProjectedNodes& own, const ProjectedNodes& image)
{
    Projected p;
    const ProjectedNodes& nodes = e.imageFlag == 0 ? own : image;
    p.n = e.vertexCount == 3 || e.vertexCount == 4 ? e.vertexCount : 0;
    p.nodes = e.nodes;
    p.imageFlag = e.imageFlag;
    for (int k = 0; k < p.n; ++k) {
        const auto m = static_cast<std::size_t>(e.nodes[static_cast<std::size_t>(k)]);
        p.c[static_cast<std::size_t>(k)] = {nodes.u.at(m), nodes.v.at(m), nodes.w.at(m)};
    }
    if (p.n == 0)
        return p;
    p.box = {p.c[0].u, p.c[0].v, p.c[0].u, p.c[0].v};
    p.wMin = p.wMax = p.c[0].w;
    for (int k = 1; k < p.n; ++k) {
        p.box.uMin = std::min(p.box.uMin, p.c[k].u), p.box.uMax = std::max(p.box.uMax, p.c[k].u);
        p.box.vMin = std::min(p.box.vMin, p.c[k].v), p.box.vMax = std::max(p.box.vMax, p.c[k].v);
        p.wMin = std::min(p.wMin, p.c[k].w), p.wMax = std::max(p.wMax, p.c[k].w);
    }
    return p;
}

// Depth of the polygon at (qu, qv); a warped quadrilateral, the mean of its two
// triangulations (where two faces overlap without meeting, either gives the same order).
double depthOf(const Projected& poly, double qu, double qv)
{
    const auto& c = poly.c;
    if (poly.n == 3)
        return triangleDepthAtXY(qu, qv, c[0].u, c[0].v, c[0].w, c[1].u, c[1].v, c[1].w, c[2].u, c[2].v, c[2].w);
    const QuadDepths d = quadDepthsAtXY(qu, qv, c[0].u, c[0].v, c[0].w, c[1].u, c[1].v, c[1].w, c[2].u, c[2].v,
                                        c[2].w, c[3].u, c[3].v, c[3].w);
    return 0.5 * (d.byDiagonal13 + d.byDiagonal24);
}

struct Point2 {
    double u, v;
};

// Twice the signed area of a projected outline, anticlockwise positive; taken about its
// first corner, so that a small outline far from the origin keeps its digits.
template <class Points>
double twiceArea(const Points& p, std::size_t n)
{
    double a = 0;
    for (std::size_t k = 1; k + 1 < n; ++k)
        a += (p[k].u - p[0].u) * (p[k + 1].v - p[0].v) - (p[k + 1].u - p[0].u) * (p[k].v - p[0].v);
    return a;
}

// Where the projections of two convex polygons overlap: j's outline clipped by each side of
// i. At most 4 + 4 corners.
std::size_t overlapOf(const Projected& i, const Projected& j, Point2 (&out)[8])
{
    Point2 a[8], b[8];
    std::size_t n = 0;
    for (int k = 0; k < j.n; ++k)
        a[n++] = {j.c[static_cast<std::size_t>(k)].u, j.c[static_cast<std::size_t>(k)].v};
    const double turnOfI = twiceArea(i.c, std::size_t(i.n)) > 0 ? 1.0 : -1.0;
    for (int s = 0; s < i.n && n > 0; ++s) {
        const Corner& p = i.c[static_cast<std::size_t>(s)];
        const Corner& q = i.c[static_cast<std::size_t>((s + 1) % i.n)];
        const auto inside = [&](const Point2& x) {
            return turnOfI * ((q.u - p.u) * (x.v - p.v) - (q.v - p.v) * (x.u - p.u));
        };
        std::size_t m = 0;
        for (std::size_t k = 0; k < n && m < 8; ++k) {
            const Point2& x = a[k];
            const Point2& y = a[(k + 1) % n];
            const double sx = inside(x), sy = inside(y);
            if (sx >= 0)
                b[m++] = x;
            if ((sx >= 0) != (sy >= 0) && m < 8) {
                const double t = sx / (sx - sy);
                b[m++] = {x.u + t * (y.u - x.u), x.v + t * (y.v - x.v)};
            }
        }
        std::copy(b, b + m, a);
        n = m;
    }
    std::copy(a, a + n, out);
    return n;
}

// Where two sides a-b and c-d cross strictly inside both, the point; nothing otherwise.
std::optional<Corner> sidesCross(const Corner& a, const Corner& b, const Corner& c, const Corner& d)
{
    LineCrossing x;
    if (segmentsCrossXY(a.u, a.v, b.u, b.v, c.u, c.v, d.u, d.v, 0.0) != 1 ||
        !intersectLinesWithDepth(x, a.u, a.v, a.w, b.u, b.v, b.w, c.u, c.v, c.w, d.u, d.v, d.w))
        return std::nullopt;
    return Corner{x.u, x.v, x.w1};
}

// The convex pieces a projected polygon paints, for the overlap test, which clips by convex
// outlines: the polygon itself when convex; a quadrilateral folded in the view (two opposite
// sides crossing, as a warped face seen nearly edge-on is) paints two triangles that meet
// where its sides cross, and a concave one two triangles split at its inner corner.
std::size_t convexPieces(const Projected& p, Projected (&out)[2])
{
    out[0] = p;
    if (p.n != 4)
        return 1;
    const auto corner = [&p](int k) -> const Corner& { return p.c[std::size_t(k % 4)]; };
    // The turn at each corner k + 1, from its neighbours' sides.
    const auto turnAt = [&corner](int k) { return turnXY(corner(k), corner(k + 1), corner(k + 2)); };
    int positive = 0, negative = 0;
    for (int k = 0; k < 4; ++k) {
        positive += turnAt(k) > 0;
        negative += turnAt(k) < 0;
    }
    if (positive == 0 || negative == 0)
        return 1;
    const auto triangle = [](const Corner& a, const Corner& b, const Corner& c) {
        Projected t;
        t.n = 3;
        t.c = {a, b, c, c};
        return t;
    };
    if (positive == 2) {
        for (int k = 0; k < 2; ++k)
            if (const auto x = sidesCross(corner(k + 1), corner(k + 2), corner(k + 3), corner(k + 4))) {
                out[0] = triangle(corner(k), corner(k + 1), *x);
                out[1] = triangle(*x, corner(k + 2), corner(k + 3));
                return 2;
            }
        return 1;
    }
    // One corner turns against the others: the diagonal from it splits the polygon.
    for (int k = 0; k < 4; ++k) {
        const double turn = turnAt(k + 3); // at corner k
        if ((turn > 0) == (positive == 1) && turn != 0) {
            out[0] = triangle(corner(k), corner(k + 1), corner(k + 2));
            out[1] = triangle(corner(k), corner(k + 2), corner(k + 3));
            return 2;
        }
    }
    return 1;
}

// A point inside the overlap of two convex polygons, when it is wider than tol.
std::optional<Point2> pointInsideOverlap(const Projected& i, const Projected& j, double tol)
{
    Point2 o[8];
    const std::size_t n = overlapOf(i, j, o);
    if (n < 3)
        return std::nullopt;
    double longest2 = 0, u = 0, v = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double du = o[(k + 1) % n].u - o[k].u, dv = o[(k + 1) % n].v - o[k].v;
        longest2 = std::max(longest2, du * du + dv * dv);
        u += o[k].u / double(n);
        v += o[k].v / double(n);
    }
    // Wider than tol: twice the area above 2·tol times the longest side (squared both).
    const double area2 = twiceArea(o, n);
    if (!(area2 * area2 > 4 * tol * tol * longest2))
        return std::nullopt;
    return Point2{u, v};
}

// Which of two polygons whose sides do not cross lies in front where they overlap: the depth
// of each at a point inside the overlap decides. (Their corners cannot: the sides of
// translated copies of one face lie on common lines at some views, and then every corner of
// each lies on the other's outline or outside it while the faces still overlap.) An overlap
// narrower than tol is a touch, not an overlap: -1.
int inFrontWhereOverlapping(const Projected& i, const Projected& j, double tol)
{
    Projected pi[2], pj[2];
    const std::size_t ni = convexPieces(i, pi), nj = convexPieces(j, pj);
    for (std::size_t a = 0; a < ni; ++a)
        for (std::size_t b = 0; b < nj; ++b)
            if (const std::optional<Point2> at = pointInsideOverlap(pi[a], pj[b], tol))
                return depthOf(j, at->u, at->v) > depthOf(i, at->u, at->v) ? 1 : 0;
    return -1;
}

// Which of two polygons lies in front along a side of each on one line of the view (within
// a pixel of the screen, where their outlines draw over one another), the two sides sharing a
// stretch longer than a hundred tolerances (a twip on the screen; corners that touch share
// less): the one whose side is nearer at the middle of the longest such stretch. There the
// faces meet in the view without overlapping, and the nearer one's outline must show. Faces
// that share an edge meet along it at one depth: neither.
constexpr double commonStretch = 100; // in tolerances
constexpr double outlineWidth = 1500; // in tolerances: 15 twips, a pixel of the screen

int inFrontAlongCommonSide(const Projected& i, const Projected& j, double tol)
{
    if (shareAnEdge(i, j))
        return 0;
    double longest = commonStretch * tol, wi = 0, wj = 0;
    for (int s = 0; s < i.n; ++s) {
        const Corner& a = i.c[std::size_t(s)];
        const Corner& b = i.c[std::size_t((s + 1) % i.n)];
        const double du = b.u - a.u, dv = b.v - a.v, l2 = du * du + dv * dv;
        if (!(l2 > 0))
            continue;
        const double l = std::sqrt(l2);
        for (int t = 0; t < j.n; ++t) {
            const Corner& c = j.c[std::size_t(t)];
            const Corner& d = j.c[std::size_t((t + 1) % j.n)];
            const auto off = [&](const Corner& q) { return std::fabs(du * (q.v - a.v) - dv * (q.u - a.u)); };
            if (off(c) > outlineWidth * tol * l || off(d) > outlineWidth * tol * l)
                continue;
            // The common stretch, as parameters along a -> b.
            const double tc = ((c.u - a.u) * du + (c.v - a.v) * dv) / l2;
            const double td = ((d.u - a.u) * du + (d.v - a.v) * dv) / l2;
            const double t0 = std::max(0.0, std::min(tc, td)), t1 = std::min(1.0, std::max(tc, td));
            if (!((t1 - t0) * l > longest) || tc == td)
                continue;
            longest = (t1 - t0) * l;
            const double tm = 0.5 * (t0 + t1);
            wi = a.w + tm * (b.w - a.w);
            wj = c.w + (tm - tc) / (td - tc) * (d.w - c.w);
        }
    }
    return wj > wi + tol ? 1 : 0;
}

int inFront(const Projected& i, const Projected& j, double tol)
{
    if (i.n == 0 || j.n == 0)
        return 0;
    const double near = outlineWidth * tol;
    if (i.box.uMin > j.box.uMax + near || i.box.uMax < j.box.uMin - near)
        return 0;
    if (i.box.vMin > j.box.vMax + near || i.box.vMax < j.box.vMin - near)
        return 0;
    if (i.wMin >= j.wMax)
        return 0;
    // Boxes that only touch (within a pixel) hold faces on either side of a line of the view,
    // as faces next to one another have at a corner or along a side: only sides on that line
    // can order them, and only when the boxes run along it together (not at a corner alone).
    const bool apartU = i.box.uMin >= j.box.uMax || i.box.uMax <= j.box.uMin;
    const bool apartV = i.box.vMin >= j.box.vMax || i.box.vMax <= j.box.vMin;
    if (apartU || apartV) {
        const double alongV = std::min(i.box.vMax, j.box.vMax) - std::max(i.box.vMin, j.box.vMin);
        const double alongU = std::min(i.box.uMax, j.box.uMax) - std::max(i.box.uMin, j.box.uMin);
        if (apartU == apartV || !((apartU ? alongV : alongU) > commonStretch * tol))
            return 0;
        return inFrontAlongCommonSide(i, j, tol);
    }
    // Side crossings: the one with the largest depth difference decides (first wins a tie).
    bool anyCrossing = false;
    double best = -1.0, bestDiff = 0.0;
    for (int s = 0; s < i.n; ++s) {
        const Corner& a = i.c[static_cast<std::size_t>(s)];
        const Corner& b = i.c[static_cast<std::size_t>((s + 1) % i.n)];
        for (int t = 0; t < j.n; ++t) {
            const Corner& c = j.c[static_cast<std::size_t>(t)];
            const Corner& d = j.c[static_cast<std::size_t>((t + 1) % j.n)];
            if (segmentsCrossXY(a.u, a.v, b.u, b.v, c.u, c.v, d.u, d.v, tol) != 1)
                continue;
            LineCrossing x;
            if (!intersectLinesWithDepth(x, a.u, a.v, a.w, b.u, b.v, b.w, c.u, c.v, c.w, d.u, d.v, d.w))
                continue;
            anyCrossing = true;
            const double diff = x.w2 - x.w1;
            if (std::fabs(diff) > best) {
                best = std::fabs(diff);
                bestDiff = diff;
            }
        }
    }
    if (anyCrossing)
        return bestDiff > 0 ? 1 : 0;
    const int overlapping = inFrontWhereOverlapping(i, j, tol);
    return overlapping >= 0 ? overlapping : inFrontAlongCommonSide(i, j, tol);
}

std::vector<Projected> projectAll(const ModelStore& store, const ViewTransform& view)
{
    const ProjectedNodes own = projectNodes(store.nodes, view);
    const ProjectedNodes image = projectNodes(store.image.nodes, view);
    std::vector<Projected> out;
    out.reserve(store.drawing.paint.entries.size());
    for (const PaintEntry& e : store.drawing.paint.entries)
        out.push_back(projectEntry(e, own, image));
    return out;
}

} // namespace

void buildPaintList(ModelStore& store, const ViewTransform& view, std::span<const std::int32_t> ownColours,
                    std::span<const std::int32_t> imageColours)
{
    store.window.lblGuide = "ポリゴンを探索しています";
    reportProgress(store, 0.0);
    PaintList& list = store.drawing.paint;
    list.entries.clear();
    const auto addSet = [&](const PolygonSet& set, std::span<const std::int32_t> colours, std::int32_t flag) {
        const std::int32_t n = set.count();
        for (std::int32_t p = 0; p < n; ++p) {
            if ((p + 1) % 10 == 0)
                reportProgress(store, double(p + 1) / n);
            const SurfacePolygon& q = set.polygons[static_cast<std::size_t>(p)];
            if (projectDepth(view, q.nx, q.ny, q.nz) >= 0.0)
                list.entries.push_back({colours[static_cast<std::size_t>(p)], q.nodes, q.vertexCount, flag});
        }
    };
    addSet(store.drawing.polygons.own, ownColours, 0);
    if (store.draw.wholeSymmetricModel == 1)
        addSet(store.drawing.polygons.image, imageColours, -1);
    list.entries.shrink_to_fit();
    list.order.resize(list.entries.size());
    store.window.lblGuide.clear();
    reportProgress(store, 0.0);
}

int polygonInFront(const ModelStore& store, const ViewTransform& view, std::int32_t i, std::int32_t j)
{
    const ProjectedNodes own = projectNodes(store.nodes, view);
    const ProjectedNodes image = projectNodes(store.image.nodes, view);
    const auto& e = store.drawing.paint.entries;
    return inFront(projectEntry(e.at(std::size_t(i)), own, image), projectEntry(e.at(std::size_t(j)), own, image),
                   store.drawing.hiddenLineTolerance);
}

void sortPaintList(ModelStore& store, const ViewTransform& view)
{
    store.window.lblGuide = "ポリゴンの順序を計算しています";
    reportProgress(store, 0.0);
    PaintList& list = store.drawing.paint;
    const auto n = static_cast<std::int32_t>(list.entries.size());
    list.order.resize(std::size_t(n));
    if (n <= 1) { // nothing to compare
        if (n == 1)
            list.order[0] = 0;
        store.window.lblGuide.clear();
        return;
    }
    const double tol = store.drawing.hiddenLineTolerance;
    const std::vector<Projected> proj = projectAll(store, view);

    // A polygon seen edge-on paints only its outline, a line with no area to order by against
    // the faces it runs over: it takes the last ranks, painted first, so that whatever lies in
    // front of it covers it. Its line is also an outline of the faces beside it.
    std::vector<char> thin(static_cast<std::size_t>(n), 0);
    for (std::size_t k = 0; k < thin.size(); ++k)
        thin[k] = proj[k].n != 0 && thinInView(proj[k].c, proj[k].n, tol);

    // blockers[i]: unranked entries in front of i; blocks[j]: the entries j lies in front of.
    std::vector<std::int32_t> blockers(std::size_t(n), 0);
    std::vector<std::vector<std::int32_t>> blocks{static_cast<std::size_t>(n)};
    {
        std::vector<Box2> boxes(static_cast<std::size_t>(n));
        std::vector<char> use(static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            boxes[k] = proj[k].box;
            use[k] = proj[k].n != 0 && !thin[k];
        }
        BoxGrid grid(boxes, use);
        std::vector<std::int32_t> near;
        for (std::int32_t i = 0; i < n; ++i) {
            if (proj[std::size_t(i)].n == 0 || thin[std::size_t(i)])
                continue;
            // Within a pixel: boxes that only touch may hold sides on one line, and a cell
            // border may fall between them.
            const Box2& b = proj[std::size_t(i)].box;
            const double e = outlineWidth * tol;
            grid.query({b.uMin - e, b.vMin - e, b.uMax + e, b.vMax + e}, near);
            for (std::int32_t j : near) {
                if (j <= i)
                    continue; // each unordered pair once, both directions
                if (inFront(proj[std::size_t(i)], proj[std::size_t(j)], tol)) {
                    ++blockers[std::size_t(i)];
                    blocks[std::size_t(j)].push_back(i);
                }
                if (inFront(proj[std::size_t(j)], proj[std::size_t(i)], tol)) {
                    ++blockers[std::size_t(j)];
                    blocks[std::size_t(i)].push_back(j);
                }
            }
        }
    }

    std::vector<char> ranked(thin); // the thin ones rank after all others
    const auto rankedFirst = static_cast<std::int32_t>(std::count(thin.begin(), thin.end(), 0));
    std::priority_queue<std::int32_t, std::vector<std::int32_t>, std::greater<>> free;
    for (std::int32_t i = 0; i < n; ++i)
        if (blockers[std::size_t(i)] == 0 && !thin[std::size_t(i)])
            free.push(i);
    std::int32_t lowestUnranked = 0;
    for (std::int32_t r = 0; r < rankedFirst; ++r) {
        if ((r + 1) % 10 == 0)
            reportProgress(store, double(r + 1) / n);
        while (!free.empty() && ranked[std::size_t(free.top())])
            free.pop();
        std::int32_t pick;
        if (!free.empty()) {
            pick = free.top();
            free.pop();
        } else {
            while (ranked[std::size_t(lowestUnranked)])
                ++lowestUnranked;
            pick = lowestUnranked; // every unranked entry is blocked: a cycle
        }
        ranked[std::size_t(pick)] = 1;
        list.order[std::size_t(r)] = pick;
        for (std::int32_t k : blocks[std::size_t(pick)])
            if (!ranked[std::size_t(k)] && --blockers[std::size_t(k)] == 0)
                free.push(k);
    }
    std::int32_t r = rankedFirst;
    for (std::int32_t i = 0; i < n; ++i)
        if (thin[std::size_t(i)])
            list.order[std::size_t(r++)] = i;
    store.window.lblGuide.clear();
    reportProgress(store, 0.0);
}

} // namespace kv::prepost
