#include "prepost/hiddenline/EdgeClasses.h"

#include "prepost/hiddenline/EdgeIndex.h"
#include "prepost/hiddenline/Predicates.h"
#include "prepost/hiddenline/ShapeTables.h"

namespace kv::prepost {

int polygonFacesViewer(const PolygonSet& set, std::int32_t p, const ViewTransform& view)
{
    const SurfacePolygon& q = set.polygons.at(static_cast<std::size_t>(p - 1));
    return projectDepth(view, q.nx, q.ny, q.nz) >= 0.0 ? 1 : 0;
}

int elementFaceIsFront(const PolygonSet& set, std::int32_t e, int f, const ViewTransform& view)
{
    const auto k = static_cast<std::size_t>(e);
    if (k >= set.faceMap.size() || f < 1 || f > 6)
        return 0;
    const std::int32_t p = set.faceMap[k][static_cast<std::size_t>(f)];
    return p == 0 ? 0 : polygonFacesViewer(set, p, view);
}

int isBackEdge(const PolygonSet& set, std::int32_t e, int type, int k, const ViewTransform& view)
{
    const auto rows = shape::edgeFaces(type);
    if (k < 1 || static_cast<std::size_t>(k) > rows.size())
        return 0;
    const auto& row = rows[static_cast<std::size_t>(k - 1)];
    const int a = elementFaceIsFront(set, e, row[0], view);
    const int b = elementFaceIsFront(set, e, row[1], view);
    return a > 0 || b > 0 ? 0 : 1;
}

DepthOfView::DepthOfView(const ViewTransform& view)
    : x(projectDepth(view, 1, 0, 0)), y(projectDepth(view, 0, 1, 0)), z(projectDepth(view, 0, 0, 1))
{
}

namespace {

// Which polygons of a set face the viewer, computed once per classification. A folded
// quadrilateral (a warped face seen nearly edge-on) whose mean normal turns away still faces
// the viewer in part: its projected corners are kept to tell which part.
struct Facing {
    std::vector<char> front;  ///< the normal turns towards the viewer (edge-on included)
    std::unordered_map<std::size_t, std::array<ViewPoint, 4>> folded; ///< of those not in front
};

Facing facingOf(const PolygonSet& set, const NodeTable& nodes, const ViewTransform& view, double tol)
{
    Facing f;
    f.front.resize(set.polygons.size());
    for (std::size_t p = 0; p < f.front.size(); ++p) {
        const SurfacePolygon& q = set.polygons[p];
        f.front[p] = projectDepth(view, q.nx, q.ny, q.nz) >= 0.0;
        if (f.front[p] || q.vertexCount != 4)
            continue;
        std::array<ViewPoint, 4> c;
        double u[4], v[4];
        for (std::size_t k = 0; k < 4; ++k) {
            const auto n = static_cast<std::size_t>(q.nodes[k]);
            c[k] = view.project(nodes.x.at(n), nodes.y.at(n), nodes.z.at(n));
            u[k] = c[k].u, v[k] = c[k].v;
        }
        if (quadFoldedXY(u, v, tol) == 1)
            f.folded.emplace(p, c);
    }
    return f;
}

// Whether polygon p faces the viewer at its side a-b: its normal does, or it is folded and
// the triangle on that side of either diagonal turns towards the viewer.
bool facingAtSide(const PolygonSet& set, const Facing& facing, std::size_t p, std::int32_t a, std::int32_t b)
{
    if (facing.front[p])
        return true;
    const auto it = facing.folded.find(p);
    if (it == facing.folded.end())
        return false;
    const auto& nodes = set.polygons[p].nodes;
    const auto& c = it->second;
    const auto anticlockwise = [&c](std::size_t i, std::size_t j, std::size_t k) {
        return turnXY(c[i].u, c[i].v, c[j].u, c[j].v, c[k].u, c[k].v) > 0;
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t j = (i + 1) % 4;
        if (!((nodes[i] == a && nodes[j] == b) || (nodes[i] == b && nodes[j] == a)))
            continue;
        // The side i-j lies in one triangle of each triangulation: the one with the corner
        // after j, and the one with the corner before i.
        return anticlockwise(i, j, (j + 1) % 4) || anticlockwise(i, j, (i + 3) % 4);
    }
    return false;
}

struct Holder {
    std::int32_t element;
    std::int8_t localEdge;
};

// Every (element, local edge) of the shown elements of a set, by unordered node pair.
std::unordered_map<EdgeKey, std::vector<Holder>, EdgeKeyHash> edgeHolders(const ElementSet& set)
{
    std::unordered_map<EdgeKey, std::vector<Holder>, EdgeKeyHash> map;
    map.reserve(static_cast<std::size_t>(set.count) * 8);
    for (std::int32_t e = 1; e <= set.count; ++e) {
        if (!set.shown(e))
            continue;
        const auto rows = shape::edges(set.type(e));
        for (std::size_t r = 0; r < rows.size(); ++r)
            map[edgeKey(0, set.node(e, rows[r][0]), set.node(e, rows[r][1]))].push_back(
                {e, static_cast<std::int8_t>(r + 1)});
    }
    return map;
}

bool frontAt(const ElementSet& set, const PolygonSet& polygons, const Facing& facing, std::int32_t e, int k)
{
    const auto rows = shape::edgeFaces(set.type(e));
    if (k < 1 || static_cast<std::size_t>(k) > rows.size())
        return true; // no face table: a front candidate
    const auto& slots = shape::edges(set.type(e))[static_cast<std::size_t>(k - 1)];
    for (int f : rows[static_cast<std::size_t>(k - 1)]) {
        const auto m = static_cast<std::size_t>(e);
        if (m >= polygons.faceMap.size())
            continue;
        const std::int32_t p = polygons.faceMap[m][static_cast<std::size_t>(f)];
        if (p != 0 && facingAtSide(polygons, facing, std::size_t(p - 1), set.node(e, slots[0]), set.node(e, slots[1])))
            return true;
    }
    return false;
}

// The element of the set holding this edge that has a front outer face at it, the listed
// owner first; 0 when none has (the edge lies inside the model or on its far side).
std::int32_t elementFacingAt(const ElementSet& set, const PolygonSet& polygons, const Facing& facing,
                             const std::unordered_map<EdgeKey, std::vector<Holder>, EdgeKeyHash>& holders,
                             const EdgeEntry& e, std::int32_t listed)
{
    if (frontAt(set, polygons, facing, listed, e.localEdge))
        return listed;
    // Another element at this edge may have the outer face there (a fold inwards).
    const auto it = holders.find(edgeKey(0, e.node1, e.node2));
    if (it != holders.end())
        for (const Holder& h : it->second)
            if (h.element != listed && frontAt(set, polygons, facing, h.element, h.localEdge))
                return h.element;
    return 0;
}

// Classifies entries [first, first + n) of the edge list against one element set.
void classifyPart(ModelStore& store, const ElementSet& set, const PolygonSet& polygons, std::int32_t first,
                  std::int32_t n, const ViewTransform& view, EdgeClasses& out, bool image)
{
    const Facing facing = facingOf(polygons, *set.nodes, view, store.drawing.hiddenLineTolerance);
    const auto holders = edgeHolders(set);
    const auto& entries = store.drawing.edges.entries;
    std::int32_t front = 0, back = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (i % 10 == 0)
            reportProgress(store, double(i) / n);
        const EdgeEntry& e = entries[static_cast<std::size_t>(first + i - 1)];
        const std::int32_t listed = image ? -e.owner : e.owner;
        const std::int32_t facingElement = elementFacingAt(set, polygons, facing, holders, e, listed);
        const bool isFront = facingElement != 0;
        // The piece belongs to the element whose front face it lies on.
        const ClassifiedEdge c{e.node1, e.node2, isFront ? set.owner(facingElement) : e.owner, e.colour};
        if (isFront) {
            out.front.entries.push_back(c);
            ++front;
        } else {
            out.back.entries.push_back(c);
            ++back;
        }
    }
    // The seams on the outline, as front candidates of the element whose face turns
    // towards the viewer; the others are no part of the picture.
    const auto& seams = store.drawing.edges.seams;
    const std::int32_t seamFirst = image ? store.drawing.edges.ownSeamCount : 0;
    const std::int32_t seamCount = image ? store.drawing.edges.imageSeamCount : store.drawing.edges.ownSeamCount;
    const DepthOfView depth(view);
    for (std::int32_t i = seamFirst; i < seamFirst + seamCount; ++i) {
        const SeamEntry& seam = seams[static_cast<std::size_t>(i)];
        const int side = seamOnOutline(seam, depth);
        if (side == 0)
            continue;
        const std::int32_t owner = seam.owners[std::size_t(side - 1)];
        out.front.entries.push_back({seam.edge.node1, seam.edge.node2, owner, seam.edge.colour});
        ++front;
    }
    if (image) {
        out.front.imageCount = front;
        out.back.imageCount = back;
    } else {
        out.front.ownCount = front;
        out.back.ownCount = back;
    }
}

void classify(ModelStore& store, const ViewTransform& view, bool withImage, CacheSet tag)
{
    store.window.lblGuide = "稜線を選択しています";
    reportProgress(store, 0.0);
    const EdgeList& edges = store.drawing.edges;
    EdgeClasses out;
    const std::size_t total = edges.entries.size();
    out.front.entries.reserve(total);
    out.back.entries.reserve(total);
    classifyPart(store, ownElements(store), store.drawing.polygons.own, 0, edges.ownCount, view, out, false);
    if (withImage && (edges.imageCount > 0 || edges.imageSeamCount > 0))
        classifyPart(store, imageElements(store), store.drawing.polygons.image, edges.ownCount, edges.imageCount, view,
                     out, true);
    out.front.entries.shrink_to_fit();
    out.back.entries.shrink_to_fit();
    out.builtFor = tag;
    store.drawing.classes = std::move(out);
    store.window.lblGuide.clear();
    reportProgress(store, 0.0);
}

} // namespace

void classifyEdges(ModelStore& store, const ViewTransform& view)
{
    store.window.busyPointer = true;
    classify(store, view, store.draw.wholeSymmetricModel == 1, CacheSet::Mesh);
    store.window.busyPointer = false;
}

void classifyBoundaryEdges(ModelStore& store, const ViewTransform& view)
{
    classify(store, view, true, CacheSet::Boundary);
}

} // namespace kv::prepost
