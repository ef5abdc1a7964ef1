/*
 * Turns the shown elements of a set into outer-surface polygons in three passes. Each element face
 * becomes a candidate with its corner nodes from the shape table. Candidates are then grouped by
 * sorted corner set to find the faces two elements share. The unshared candidates become polygons
 * with normals, recorded in faceMap by element and local face. buildPolygonList runs this for the
 * own set and, when the image is shown, for the image set, then replaces store.drawing.polygons
 * whole.
 */
#include "prepost/hiddenline/PolygonList.h"

#include "prepost/hiddenline/ShapeTables.h"

#include <algorithm>
#include <unordered_map>

namespace kv::prepost {

namespace {

// Corner set of a face in ascending order, so that equality ignores the order in which the shape
// table lists the corners.
struct FaceKey {
    std::array<std::int32_t, 4> sorted;
    bool operator==(const FaceKey&) const = default;
};
struct FaceKeyHash {
    // Folds each of the four sorted entries, as a 32-bit unsigned value, into a 64-bit state by
    // xor then multiply; keys that compare equal hash equal because their entries are already
    // sorted.
    std::size_t operator()(const FaceKey& k) const noexcept
    {
        std::uint64_t h = 1469598103934665603ull;
        for (std::int32_t n : k.sorted)
            h = (h ^ static_cast<std::uint32_t>(n)) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};

FaceKey keyOf(const std::array<std::int32_t, 4>& nodes, int count)
{
    // Corner sets compare as sorted lists; a triangle's fourth entry -1 never matches a quad.
    FaceKey k{{nodes[0], nodes[1], nodes[2], count == 3 ? -1 : nodes[3]}};
    const int n = count == 3 ? 3 : 4;
    // Insertion sort of the first n entries: {7, 2, 9, 4} becomes {2, 4, 7, 9}, and a triangle {5,
    // 1, 3} becomes {1, 3, 5, -1} with its -1 left in place.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && k.sorted[std::size_t(j - 1)] > k.sorted[std::size_t(j)]; --j)
            std::swap(k.sorted[std::size_t(j - 1)], k.sorted[std::size_t(j)]);
    return k;
}

struct Candidate {
    std::int32_t element;
    std::int8_t face; ///< local face 1..6
    std::int8_t count;
    std::array<std::int32_t, 4> nodes;
};

void setNormal(SurfacePolygon& p, const NodeTable& t)
{
    const int n = p.vertexCount;
    double nx = 0, ny = 0, nz = 0;
    // Sums the cross product of the two sides meeting at each corner; for a plane face every term
    // points the same way, so the sum is a multiple of the area normal, its sign set by the
    // face-table corner order.
    for (int i = 0; i < n; ++i) {
        const auto a = static_cast<std::size_t>(p.nodes[i]);
        const auto b = static_cast<std::size_t>(p.nodes[(i + 1) % n]);
        const auto c = static_cast<std::size_t>(p.nodes[(i + 2) % n]);
        const double s1x = t.x[b] - t.x[a], s1y = t.y[b] - t.y[a], s1z = t.z[b] - t.z[a];
        const double s2x = t.x[c] - t.x[b], s2y = t.y[c] - t.y[b], s2z = t.z[c] - t.z[b];
        nx += s1y * s2z - s1z * s2y;
        ny += s1z * s2x - s1x * s2z;
        nz += s1x * s2y - s1y * s2x;
    }
    p.nx = nx;
    p.ny = ny;
    p.nz = nz;
}

} // namespace

PolygonSet buildPolygonSet(ModelStore& store, const ElementSet& set)
{
    PolygonSet out;
    // Row 0 and entry 0 of each row stay 0, since elements run from 1 and local faces from 1 to 6.
    out.faceMap.assign(static_cast<std::size_t>(set.count) + 1, std::array<std::int32_t, 7>{});
    std::vector<Candidate> cand;
    cand.reserve(static_cast<std::size_t>(set.count) * 6);
    for (std::int32_t e = 1; e <= set.count; ++e) {
        if (e % 10 == 0)
            reportProgress(store, double(e) / set.count);
        if (!set.shown(e))
            continue;
        const auto faces = shape::faces(set.type(e));
        for (std::size_t f = 0; f < faces.size(); ++f) {
            Candidate c{e, static_cast<std::int8_t>(f + 1), faces[f].count, {0, 0, 0, 0}};
            for (int k = 0; k < faces[f].count; ++k)
                c.nodes[static_cast<std::size_t>(k)] = set.node(e, faces[f].slots[static_cast<std::size_t>(k)]);
            cand.push_back(c);
        }
    }
    reportProgress(store, 0.0);

    // A face is shared when its corner set occurs in two different elements; every copy goes.
    struct Group {
        std::int32_t firstOwner;
        bool shared;
    };
    std::unordered_map<FaceKey, Group, FaceKeyHash> groups;
    groups.reserve(cand.size());
    std::vector<FaceKey> keys;
    keys.reserve(cand.size());
    for (const Candidate& c : cand) {
        keys.push_back(keyOf(c.nodes, c.count));
        // The first element to produce a key is remembered; only a later copy from a different
        // element marks it shared, so a corner set repeated within one element is kept.
        auto [it, fresh] = groups.try_emplace(keys.back(), Group{c.element, false});
        if (!fresh && it->second.firstOwner != c.element)
            it->second.shared = true;
    }
    reportProgress(store, 0.0);

    out.polygons.reserve(cand.size());
    for (std::size_t i = 0; i < cand.size(); ++i) {
        if ((i + 1) % 10 == 0)
            reportProgress(store, double(i + 1) / double(cand.size()));
        // Every copy of a shared face is dropped, so a face between two elements never shows, and
        // its faceMap entry stays 0.
        if (groups.find(keys[i])->second.shared)
            continue;
        const Candidate& c = cand[i];
        SurfacePolygon p;
        p.owner = set.owner(c.element);
        p.vertexCount = c.count;
        p.nodes = c.nodes;
        setNormal(p, *set.nodes);
        out.polygons.push_back(p);
        // Stores the set's count taken right after the push for this element and local face.
        out.faceMap[static_cast<std::size_t>(c.element)][static_cast<std::size_t>(c.face)] = out.count();
    }
    out.polygons.shrink_to_fit();
    reportProgress(store, 0.0);
    return out;
}

void buildPolygonList(ModelStore& store, CacheSet builtFor)
{
    store.window.busyPointer = true;
    store.window.lblGuide = "ポリゴンを探索しています";
    reportProgress(store, 0.0);
    SurfacePolygonList list;
    list.own = buildPolygonSet(store, ownElements(store));
    if (imageShown(store))
        list.image = buildPolygonSet(store, imageElements(store));
    list.builtFor = builtFor;
    store.drawing.polygons = std::move(list);
    store.window.lblGuide.clear();
    reportProgress(store, 0.0);
}

int sameTriangle(std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t b1, std::int32_t b2, std::int32_t b3)
{
    return keyOf({a1, a2, a3, 0}, 3) == keyOf({b1, b2, b3, 0}, 3) ? 1 : 0;
}

int sameQuad(std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4, std::int32_t b1, std::int32_t b2,
             std::int32_t b3, std::int32_t b4)
{
    return keyOf({a1, a2, a3, a4}, 4) == keyOf({b1, b2, b3, b4}, 4) ? 1 : 0;
}

} // namespace kv::prepost
