/*
 * Builds small in-memory ComModul models for tests. FieldModelBuilder appends nodes, elements,
 * materials and symmetry planes to 1-based parallel arrays, pushing a placeholder at index 0 on
 * first use. It keeps currents, moments and face charges in its own lists. build() works on a copy
 * of the model, so it can run any number of times. It fills the geometry of each volume element
 * (centroid, volume, face points and normals, triangle frames), sizes the source and result arrays
 * from the largest group and the element count, and then writes the recorded values into them.
 */
#include "Solver/tests/support/FieldModels.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kv::solver::testing {

// Gram–Schmidt frame: u runs along a→b, v is the part of c−a at right angles to u, and the third
// axis u×v is the triangle's normal. For a=(0,0,0), b=(2,0,0), c=(1,3,0): u=(1,0,0), w=(0,3,0),
// v=(0,1,0), normal (0,0,1). The corners must be distinct and not collinear, because norm(e1) and
// norm(w) are divisors.
Frame3 MakeTriangleFrame(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 e1 = b - a, e2 = c - a;
    const Vec3 u = e1 * (1.0 / norm(e1));
    const Vec3 w = e2 - dot(u, e2) * u;
    const Vec3 v = w * (1.0 / norm(w));
    return {u, v, cross(u, v)};
}

// Frames are stored at 1..TriangleCountOf(type), matching the 1-based triangle numbers. Slot 0 and
// any unused slots stay default-built.
std::array<Frame3, 13> MakeTriangleFrames(int type, const Corners& c)
{
    std::array<Frame3, 13> frames{};
    for (int t = 1; t <= TriangleCountOf(type); ++t) {
        const auto& k = TriangleCornersOf(type, t);
        frames[t] = MakeTriangleFrame(c[k[0]], c[k[1]], c[k[2]]);
    }
    return frames;
}

// Corner number is 1 + i + 2j + 4k, where i, j and k pick lo or hi on x, y and z. Corner 1 is lo,
// 2 is (hi.x, lo.y, lo.z), 4 is (hi.x, hi.y, lo.z) and 8 is hi. Slot 0 stays default.
Corners BoxCorners(const Vec3& lo, const Vec3& hi)
{
    Corners c{};
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                c[1 + i + 2 * j + 4 * k] = {i ? hi.x : lo.x, j ? hi.y : lo.y, k ? hi.z : lo.z};
    return c;
}

// Returns the new node's number, which is also its index because of the placeholder at index 0.
// Repeated positions are not merged, so each call adds another node.
int FieldModelBuilder::node(const Vec3& p)
{
    auto& n = m_.nodes;
    if (n.nodeXyz.empty()) {
        n.nodeXyz.push_back({});
        n.nodeNumber.push_back(0);
        n.nodeIndexOf.push_back(0);
    }
    n.nodeXyz.push_back(p);
    ++n.nodeCount;
    n.nodeNumber.push_back(n.nodeCount);
    n.nodeIndexOf.push_back(n.nodeCount);
    return n.nodeCount;
}

// Element numbers start at 1. Only the first eight node numbers are copied, into nodes[1..8], and
// any extra ones are dropped. largestGroup sets how many group slots build() gives the source
// arrays.
int FieldModelBuilder::element(int type, int group, int material, std::vector<int> nodes)
{
    auto& e = m_.elements;
    if (e.element.empty())
        e.element.emplace_back();
    Element el;
    el.number = ++e.elementCount;
    el.type = type;
    el.group = group;
    el.material = material;
    for (std::size_t k = 0; k < nodes.size() && k < 8; ++k)
        el.nodes[k + 1] = nodes[k];
    e.element.push_back(el);
    e.largestGroup = std::max(e.largestGroup, group);
    return e.elementCount;
}

// Makes fresh nodes for corners 1..cornerCount, so elements built this way never share nodes with
// each other.
int FieldModelBuilder::element(int type, int group, int material, const Corners& corners,
                               int cornerCount)
{
    std::vector<int> nodes;
    for (int k = 1; k <= cornerCount; ++k)
        nodes.push_back(node(corners[k]));
    return element(type, group, material, nodes);
}

int FieldModelBuilder::box(int type, int group, int material, const Vec3& lo, const Vec3& hi)
{
    return element(type, group, material, BoxCorners(lo, hi), 8);
}

// Duplicate ids are not checked. Each call adds one entry after the placeholder at index 0.
void FieldModelBuilder::material(int id, int kind)
{
    auto& t = m_.materials;
    if (t.entry.empty())
        t.entry.emplace_back();
    MaterialEntry e;
    e.id = id;
    e.kind = kind;
    t.entry.push_back(e);
    ++t.materialCount;
}

// The group is applied only in build(). A later current for the same group overwrites an earlier
// one there, and the same holds for moments per element.
void FieldModelBuilder::current(int group, const Vec3& j) { currents_.emplace_back(group, j); }
void FieldModelBuilder::moment(int element, const Vec3& m) { moments_.emplace_back(element, m); }
void FieldModelBuilder::faceCharge(int element, int face, double sigma)
{
    charges_.emplace_back(element, face, sigma);
}

// Ordinals follow the plane count, so plane k sits at index k of all four arrays.
void FieldModelBuilder::plane(int type, const Vec3& normal, const Vec3& point)
{
    auto& s = m_.symmetry;
    if (s.planeType.empty()) {
        s.planeOrdinal.push_back(0);
        s.planeType.push_back(0);
        s.planeNormal.push_back({});
        s.planePoint.push_back({});
    }
    ++s.planeCount;
    s.planeOrdinal.push_back(s.planeCount);
    s.planeType.push_back(type);
    s.planeNormal.push_back(normal);
    s.planePoint.push_back(point);
}

namespace {

// A plain average of the corners: 6 corners for types 2 and 6, 4 for types 3 and 7, otherwise 8. A
// box from (0,0,0) to (2,2,2) gives (1,1,1).
Vec3 centroidOf(int type, const Corners& c)
{
    const int n = type == 2 || type == 6 ? 6 : (type == 3 || type == 7 ? 4 : 8);
    const double f = n == 8 ? 0.125 : (n == 6 ? 0.16666666667 : 0.25);
    Vec3 s;
    for (int k = 1; k <= n; ++k)
        s += c[k];
    return s * f;
}

/// Exact volume by the divergence theorem over the surface triangles.
double volumeOf(int type, const Corners& c)
{
    // Each surface triangle adds a·(b×c), which is six times the signed volume of the tetrahedron
    // it forms with the origin. fabs makes the result the same whichever way the triangles are
    // wound, provided they are all wound alike.
    double v = 0.0;
    for (int t = 1; t <= TriangleCountOf(type); ++t) {
        const auto& k = TriangleCornersOf(type, t);
        v += dot(c[k[0]], cross(c[k[1]], c[k[2]]));
    }
    return std::fabs(v) / 6.0;
}

} // namespace

ComModul FieldModelBuilder::build() const
{
    ComModul m = m_;
    auto& els = m.elements;
    // Gives even a model with no elements its index-0 slot.
    if (els.element.empty())
        els.element.emplace_back();
    for (int i = 1; i <= els.elementCount; ++i) {
        Element& el = els.element[i];
        // Elements that are not volume types keep their default centroid, volume and frames.
        if (!isVolumeType(el.type))
            continue;
        const Corners c = ElementCorners(m, i);
        el.centroid = centroidOf(el.type, c);
        el.volume = volumeOf(el.type, c);
        for (int f = 1; f <= FaceCountOf(el.type); ++f) {
            const auto& q = FaceCornersOf(el.type, f);
            // A zero fourth corner marks a three-corner face.
            const int k = q[3] == 0 ? 3 : 4;
            // The centroid is counted with the corners, so facePoint lies between the face and the
            // centroid. For the x=1 face of a unit cube, x = (0.5+4)/5 = 0.9. The sum of
            // consecutive cross products is twice the face's area vector, so its direction follows
            // the corner order.
            Vec3 sum = el.centroid, n;
            for (int a = 0; a < k; ++a) {
                sum += c[q[a]];
                n += cross(c[q[a]], c[q[(a + 1) % k]]);
            }
            el.facePoint[f] = sum * (k == 3 ? 0.25 : 0.20000000298023224);
            el.faceNormal[f] = n * (1.0 / norm(n));
        }
        el.triangleFrame = MakeTriangleFrames(el.type, c);
    }
    // Source arrays are indexed by group from 0 to largestGroup. A current for a higher group
    // would fall outside them.
    const int groups = els.largestGroup;
    m.sources.current.assign(groups + 1, Vec3{});
    m.sources.magnet.assign(groups + 1, Vec3{});
    for (const auto& [g, j] : currents_) {
        // currentCount ends as the highest group that has a current, not the number of currents.
        m.sources.current[g] = j;
        m.sources.currentCount = std::max(m.sources.currentCount, g);
    }
    m.results.momentCount = m.results.chargeCount = els.elementCount;
    m.results.moment.assign(els.elementCount + 1, Vec3{});
    // Recorded element and face numbers must lie within these arrays: elements 1..elementCount.
    m.results.faceCharge.assign(els.elementCount + 1, {});
    for (const auto& [e, v] : moments_)
        m.results.moment[e] = v;
    for (const auto& [e, f, s] : charges_)
        m.results.faceCharge[e][f] = s;
    // Every element, and slot 0 too, starts marked as a source.
    m.sourceMask.assign(els.elementCount + 1, 1);
    return m;
}

} // namespace kv::solver::testing
