#include "prepost/hiddenline/EdgeList.h"

#include "prepost/hiddenline/EdgeIndex.h"
#include "prepost/hiddenline/PolygonList.h"
#include "prepost/hiddenline/ShapeTables.h"
#include "prepost/model/Defaults.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace kv::prepost {

namespace {

struct Candidate {
    EdgeEntry edge;
    std::int32_t material;
};

std::vector<Candidate> collectCandidates(ModelStore& store, const ElementSet& set)
{
    std::vector<Candidate> cand;
    cand.reserve(static_cast<std::size_t>(set.count) * 12);
    for (std::int32_t e = 1; e <= set.count; ++e) {
        if (e % 10 == 0)
            reportProgress(store, double(e) / set.count);
        if (!set.shown(e))
            continue;
        const auto k = static_cast<std::size_t>(e);
        const Colour colour = groupColour(store.colours, set.elements->group[k]);
        const std::int32_t material = set.elements->material[k];
        const auto rows = shape::edges(set.type(e));
        for (std::size_t r = 0; r < rows.size(); ++r)
            cand.push_back({{set.node(e, rows[r][0]), set.node(e, rows[r][1]), colour, set.owner(e),
                             static_cast<std::int32_t>(r + 1)},
                            material});
    }
    return cand;
}

// The mesh rule: the first copy of each (material, node pair) stays.
std::vector<EdgeEntry> firstCopies(const std::vector<Candidate>& cand)
{
    std::unordered_map<EdgeKey, char, EdgeKeyHash> seen;
    seen.reserve(cand.size());
    std::vector<EdgeEntry> out;
    out.reserve(cand.size() / 2 + 1);
    for (const Candidate& c : cand)
        if (seen.try_emplace(edgeKey(c.material, c.edge.node1, c.edge.node2), 0).second)
            out.push_back(c.edge);
    return out;
}

struct Unit {
    double x, y, z;
};
std::optional<Unit> unitNormal(const SurfacePolygon& p)
{
    const double len = std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz);
    if (!(len > 0))
        return std::nullopt;
    return Unit{p.nx / len, p.ny / len, p.nz / len};
}

struct OuterFace {
    std::int32_t owner;
    Unit normal;
};

// The outer faces meeting at an edge, of the elements that share it (none: the edge is
// inside the model).
std::vector<OuterFace> outerFacesAt(const std::vector<std::size_t>& copies, const std::vector<Candidate>& cand,
                                    const ElementSet& set, const PolygonSet& polygons)
{
    std::vector<OuterFace> faces;
    for (std::size_t i : copies) {
        const EdgeEntry& e = cand[i].edge;
        const std::int32_t element = set.image ? -e.owner : e.owner;
        const auto pairs = shape::edgeFaces(set.type(element));
        const auto& row = pairs[static_cast<std::size_t>(e.localEdge - 1)];
        for (int f : row) {
            const std::int32_t p = polygons.faceMap[static_cast<std::size_t>(element)][static_cast<std::size_t>(f)];
            if (p == 0)
                continue;
            if (const auto n = unitNormal(polygons.polygons[static_cast<std::size_t>(p - 1)]))
                faces.push_back({e.owner, *n});
        }
    }
    return faces;
}

// Whether two of the faces turn by more than the feature angle. An angle that equals it to
// within rounding is not more: the seams of a regular ring of 12 all go, not some of them.
bool feature(const std::vector<OuterFace>& faces)
{
    static const double minCos = std::cos(kFeatureAngleDegrees * std::numbers::pi / 180.0) - 1e-9;
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (std::size_t j = i + 1; j < faces.size(); ++j) {
            const Unit& a = faces[i].normal;
            const Unit& b = faces[j].normal;
            if (a.x * b.x + a.y * b.y + a.z * b.z < minCos)
                return true;
        }
    return false;
}

// What a rule keeps of the candidates: entries, and (boundary rule) seams.
struct ListedEdges {
    std::vector<EdgeEntry> entries;
    std::vector<SeamEntry> seams;
};

// The boundary rule: edges of one element alone, and shared edges on a feature of the
// surface; shared edges between two outer faces that meet more flatly are seams.
ListedEdges boundaryEdges(ModelStore& store, const std::vector<Candidate>& cand, const ElementSet& set)
{
    std::unordered_map<EdgeKey, std::vector<std::size_t>, EdgeKeyHash> copies;
    copies.reserve(cand.size());
    for (std::size_t i = 0; i < cand.size(); ++i)
        copies[edgeKey(cand[i].material, cand[i].edge.node1, cand[i].edge.node2)].push_back(i);
    const PolygonSet polygons = buildPolygonSet(store, set);
    ListedEdges out;
    for (std::size_t i = 0; i < cand.size(); ++i) {
        const auto& group = copies.find(edgeKey(cand[i].material, cand[i].edge.node1, cand[i].edge.node2))->second;
        if (group.size() == 1) {
            out.entries.push_back(cand[i].edge);
            continue;
        }
        if (group.front() != i)
            continue;
        const std::vector<OuterFace> faces = outerFacesAt(group, cand, set, polygons);
        if (feature(faces)) {
            out.entries.push_back(cand[i].edge);
        } else if (faces.size() >= 2) {
            const Unit& a = faces[0].normal;
            const Unit& b = faces[1].normal;
            out.seams.push_back({cand[i].edge, {faces[0].owner, faces[1].owner}, {{{a.x, a.y, a.z}, {b.x, b.y, b.z}}}});
        }
    }
    return out;
}

template <class Rule>
void buildList(ModelStore& store, CacheSet tag, Rule rule)
{
    store.window.lblGuide = "稜線を探索しています";
    reportProgress(store, 0.0);
    EdgeList list;
    const ElementSet own = ownElements(store);
    ListedEdges edges = rule(collectCandidates(store, own), own);
    list.entries = std::move(edges.entries);
    list.seams = std::move(edges.seams);
    list.ownCount = static_cast<std::int32_t>(list.entries.size());
    list.ownSeamCount = static_cast<std::int32_t>(list.seams.size());
    if (imageShown(store)) {
        reportProgress(store, 0.0);
        const ElementSet image = imageElements(store);
        const ListedEdges more = rule(collectCandidates(store, image), image);
        list.entries.insert(list.entries.end(), more.entries.begin(), more.entries.end());
        list.seams.insert(list.seams.end(), more.seams.begin(), more.seams.end());
        list.imageCount = static_cast<std::int32_t>(more.entries.size());
        list.imageSeamCount = static_cast<std::int32_t>(more.seams.size());
    }
    list.builtFor = tag;
    store.drawing.edges = std::move(list);
    store.window.lblGuide.clear();
    reportProgress(store, 0.0);
}

} // namespace

void buildEdgeList(ModelStore& store)
{
    store.window.busyPointer = true;
    buildList(store, CacheSet::Mesh,
              [](const std::vector<Candidate>& cand, const ElementSet&) { return ListedEdges{firstCopies(cand), {}}; });
    store.window.busyPointer = false;
}

void buildBoundaryEdgeList(ModelStore& store)
{
    buildList(store, CacheSet::Boundary, [&store](const std::vector<Candidate>& cand, const ElementSet& set) {
        return boundaryEdges(store, cand, set);
    });
}

} // namespace kv::prepost
