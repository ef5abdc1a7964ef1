/*
 * Turns the store's 1-based tables, which have gaps, into the dense arrays of a field-library
 * request, and checks a packed request before the library sees it. PackFieldRequest walks live
 * nodes, live elements, material kinds, group currents and defined symmetry planes in number order
 * and appends each to parallel arrays. It builds in a local request and moves it into the caller's
 * only at the end. checkFieldRequest then compares counts with array sizes, resolves each corner
 * against the packed node numbers and checks groups and plane normals. fieldLeavesMagnetisationOut
 * tells the windows whether to show the sources-only note.
 */
#include "prepost/field/FieldRequestPacking.h"

#include "prepost/field/FieldMessages.h"
#include "prepost/model/ResultsOwnership.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace kv::prepost {
namespace {

template <class T>
T at(const std::vector<T>& v, std::int32_t i)
{
    // An index outside the vector yields a value-initialised T, so a short or missing store column
    // packs as zeros instead of failing.
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : T{};
}

// A set entry is present only when its index lies within the set's count and its flag is exactly
// 1.
bool present(const VectorSet& s, std::int32_t k) { return k <= s.count && at(s.present, k) == 1; }

/// Keeps one zero entry in an array whose count is 0: the library is given the address of a
/// first element even when it reads none.
template <class T>
void keepOne(std::vector<T>& v)
{
    // After this, a vector's size can exceed its count by one. checkFieldRequest allows that
    // because it only requires size >= count.
    if (v.empty())
        v.push_back(T{});
}

} // namespace

// An unknown type gets 0 corners, so checkFieldRequest skips both its corner and its group checks.
int fieldCornerCount(int elementType)
{
    switch (elementType) {
    case 1: case 4: case 5: case 8: return 8;
    case 2: case 6: return 6;
    case 3: case 7: return 4;
    default: return 0;
    }
}

bool PackFieldRequest(const ModelStore& store, FieldRequest& q)
{
    // This returns before anything is moved, so the caller's request, point arrays included, is
    // untouched on refusal.
    if (store.analysis.analysisMethod != 0)
        return false;
    FieldRequest r; // built aside, so the request is never left half packed
    // The caller's point count and point arrays travel through the local request. They are moved
    // back into `q` at the end, since no return lies between.
    r.pointCount = q.pointCount;
    r.pointX = std::move(q.pointX);
    r.pointY = std::move(q.pointY);
    r.pointZ = std::move(q.pointZ);

    const NodeTable& nodes = store.nodes;
    // Node numbers are kept as the store has them. Live nodes 1, 2 and 5 pack as nodeNumber {1, 2,
    // 5} with nodeCount 3, and element corners refer to nodes by these numbers.
    for (std::int32_t i = 1; i <= nodes.count; ++i) {
        if (at(nodes.live, i) != 1)
            continue;
        r.nodeNumber.push_back(i);
        r.nodeX.push_back(at(nodes.x, i));
        r.nodeY.push_back(at(nodes.y, i));
        r.nodeZ.push_back(at(nodes.z, i));
    }
    r.nodeCount = static_cast<std::int32_t>(r.nodeNumber.size());

    const ElementTable& el = store.elements;
    const ResultSets& res = store.results;
    // Moments and face charges of another mesh would mix into this one's field (a number
    // of the old mesh names another element now): without results of its own the model is
    // packed as a never-solved one, its sources alone.
    const bool useResults = resultsBelongToModel(store);
    // Elements are packed densely. An element's position in the request, plus one, can differ from
    // its store number when dead elements come before it, and checkFieldRequest reports that
    // position.
    for (std::int32_t k = 1; k <= el.count; ++k) {
        if (at(el.live, k) != 1)
            continue;
        const std::int32_t material = at(el.material, k), group = at(el.group, k);
        // The material and group counts are the largest numbers used by live elements, not the
        // sizes of the store's tables.
        r.materialCount = std::max(r.materialCount, material);
        r.groupCount = std::max(r.groupCount, group);
        r.elementMaterial.push_back(material);
        r.elementGroup.push_back(group);
        r.elementType.push_back(at(el.type, k));
        // All eight slots, 1 to 8, are copied whatever the type, so every element takes exactly 8
        // entries and element e's corners start at 8 × e. Slot 0 is skipped.
        const ElementSlots slots = at(el.nodes, k);
        for (int s = 1; s <= 8; ++s)
            r.elementNodes.push_back(slots[static_cast<std::size_t>(s)]);
        const Point3 c = at(el.centre, k);
        r.elementCentreX.push_back(c.x);
        r.elementCentreY.push_back(c.y);
        r.elementCentreZ.push_back(c.z);
        const bool hasMoment = useResults && present(res.moment, k);
        // The moment in A/m is sent multiplied by μ0. For example, 1000 A/m packs as 1000 ×
        // 1.256637e-6 ≈ 1.2566e-3.
        r.momentX.push_back(hasMoment ? at(res.moment.x, k) * kFieldMu0 : 0.0);
        r.momentY.push_back(hasMoment ? at(res.moment.y, k) * kFieldMu0 : 0.0);
        r.momentZ.push_back(hasMoment ? at(res.moment.z, k) * kFieldMu0 : 0.0);
        // Six face charges go in per element, from slots 1 to 6, each times μ0 and all zero when
        // the element has none or the results are not the model's.
        const bool hasCharge = useResults && k <= res.faceCharge.count && at(res.faceCharge.present, k) == 1;
        const auto sigma = at(res.faceCharge.value, k);
        for (int f = 1; f <= 6; ++f)
            r.faceCharge.push_back(hasCharge ? sigma[static_cast<std::size_t>(f)] * kFieldMu0 : 0.0);
    }
    r.elementCount = static_cast<std::int32_t>(r.elementType.size());

    // When no live element uses a material numbered 1 or more, one material of kind 0 is packed so
    // that materialKind still has an entry for the count.
    if (r.materialCount < 1) {
        r.materialCount = 1;
        r.materialKind = {0};
    } else {
        // A material number beyond the store's table gets kind 0.
        for (std::int32_t m = 1; m <= r.materialCount; ++m)
            r.materialKind.push_back(m <= store.materials.count ? at(store.materials.kind, m) : std::int16_t{0});
    }

    // Group currents, unlike moments and charges, are taken whether or not the stored results
    // belong to the model.
    for (std::int32_t m = 1; m <= r.groupCount; ++m) {
        const bool hasCurrent = present(res.current, m);
        r.groupCurrentX.push_back(hasCurrent ? at(res.current.x, m) : 0.0);
        r.groupCurrentY.push_back(hasCurrent ? at(res.current.y, m) : 0.0);
        r.groupCurrentZ.push_back(hasCurrent ? at(res.current.z, m) : 0.0);
    }

    const SymmetryPlaneTable& sym = store.symmetry;
    // planeNumber keeps the store's slot number, which is what the zero-normal message reports.
    for (std::int32_t c = 1; c <= sym.planeSlotCount; ++c) {
        if (at(sym.planeDefined, c) != 1)
            continue;
        const Point3 p = at(sym.planePoint, c), n = at(sym.planeNormal, c);
        r.planeNumber.push_back(c);
        r.planeType.push_back(at(sym.planeType, c));
        r.planePointX.push_back(p.x);
        r.planePointY.push_back(p.y);
        r.planePointZ.push_back(p.z);
        r.planeNormalX.push_back(n.x);
        r.planeNormalY.push_back(n.y);
        r.planeNormalZ.push_back(n.z);
    }
    r.planeCount = static_cast<std::int32_t>(r.planeNumber.size());

    // The padding goes in after every count has been set, so the counts still give the true number
    // of entries.
    for (auto* v : {&r.nodeX, &r.nodeY, &r.nodeZ, &r.elementCentreX, &r.elementCentreY, &r.elementCentreZ,
                    &r.groupCurrentX, &r.groupCurrentY, &r.groupCurrentZ, &r.planePointX, &r.planePointY,
                    &r.planePointZ, &r.planeNormalX, &r.planeNormalY, &r.planeNormalZ, &r.momentX, &r.momentY,
                    &r.momentZ, &r.faceCharge})
        keepOne(*v);
    for (auto* v : {&r.nodeNumber, &r.elementMaterial, &r.elementGroup, &r.elementType, &r.elementNodes,
                    &r.planeNumber, &r.planeType})
        keepOne(*v);
    // The whole request is replaced in one move, so the caller never sees a partly filled one.
    q = std::move(r);
    return true;
}

bool fieldLeavesMagnetisationOut(const ModelStore& store)
{
    return !resultsBelongToModel(store) && hasMagnetisedElements(store);
}

std::optional<std::string> checkFieldRequest(const FieldRequest& q)
{
    // Counts are clamped at 0 only to build sizes. A negative count has already been rejected just
    // below.
    const auto n = [](std::int32_t c) { return static_cast<std::size_t>(std::max(c, 0)); };
    if (q.nodeCount < 0 || q.elementCount < 0 || q.groupCount < 0 || q.materialCount < 0 || q.planeCount < 0)
        return "negative count";
    if (q.planeCount > kMaxFieldPlanes)
        return "more than " + std::to_string(kMaxFieldPlanes) + " symmetry planes";
    const std::size_t np = n(q.nodeCount), ne = n(q.elementCount), nc = n(q.groupCount),
                      nm = n(q.materialCount), ns = n(q.planeCount);
    const bool sized = q.nodeNumber.size() >= np && q.nodeX.size() >= np && q.nodeY.size() >= np &&
                       q.nodeZ.size() >= np && q.elementMaterial.size() >= ne && q.elementGroup.size() >= ne &&
                       q.elementType.size() >= ne && q.elementNodes.size() >= 8 * ne &&
                       q.elementCentreX.size() >= ne && q.elementCentreY.size() >= ne &&
                       q.elementCentreZ.size() >= ne && q.groupCurrentX.size() >= nc &&
                       q.groupCurrentY.size() >= nc && q.groupCurrentZ.size() >= nc &&
                       q.planeNumber.size() >= ns && q.planeType.size() >= ns && q.planePointX.size() >= ns &&
                       q.planePointY.size() >= ns && q.planePointZ.size() >= ns && q.planeNormalX.size() >= ns &&
                       q.planeNormalY.size() >= ns && q.planeNormalZ.size() >= ns && q.momentX.size() >= ne &&
                       q.momentY.size() >= ne && q.momentZ.size() >= ne && q.faceCharge.size() >= 6 * ne &&
                       q.materialKind.size() >= nm;
    if (!sized)
        return "an array is shorter than its count";
    // Corners are checked against the set of packed node numbers, because corners hold store
    // numbers, not positions.
    std::unordered_set<std::int32_t> numbers(q.nodeNumber.begin(), q.nodeNumber.begin() + static_cast<std::ptrdiff_t>(np));
    for (std::size_t i = 0; i < np; ++i)
        if (q.nodeNumber[i] < 0)
            return "negative node number " + std::to_string(q.nodeNumber[i]);
    for (std::size_t e = 0; e < ne; ++e) {
        // Only the first `corners` slots of an element are checked, so a tetrahedron's unused
        // slots 5 to 8 may hold anything.
        const int corners = fieldCornerCount(q.elementType[e]);
        for (int s = 0; s < corners; ++s) {
            const std::int32_t node = q.elementNodes[8 * e + static_cast<std::size_t>(s)];
            if (!numbers.contains(node))
                return "element " + std::to_string(e + 1) + " uses node " + std::to_string(node) + ", which is not live";
        }
        const std::int32_t m = q.elementMaterial[e];
        // Material numbers start at 1 while materialKind starts at 0, so material 2 reads
        // materialKind[1]. A number outside 1 to NM is treated as kind 0.
        const int kind = m >= 1 && static_cast<std::size_t>(m) <= nm ? q.materialKind[static_cast<std::size_t>(m - 1)] : 0;
        const std::int32_t g = q.elementGroup[e];
        // A group in 1..NC is required only of elements that have corners and a material kind of 1
        // or more.
        if (corners > 0 && kind >= 1 && (g < 1 || g > q.groupCount))
            return "element " + std::to_string(e + 1) + " has group " + std::to_string(g) + " outside 1.." +
                   std::to_string(q.groupCount);
    }
    for (std::size_t p = 0; p < ns; ++p)
        if (q.planeNormalX[p] == 0.0 && q.planeNormalY[p] == 0.0 && q.planeNormalZ[p] == 0.0)
            return "symmetry plane " + std::to_string(q.planeNumber[p]) + " has a zero normal";
    return std::nullopt;
}

} // namespace kv::prepost
