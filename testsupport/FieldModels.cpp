#include "testsupport/FieldModels.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kv::solver::testing {

Frame3 MakeTriangleFrame(const Vec3& a, const Vec3& b, const Vec3& c)
{
    Frame3 f{};
    TriangleFrame(a, b, c, f);
    return f;
}

std::array<Frame3, 13> MakeTriangleFrames(int type, const Corners& c)
{
    std::array<Frame3, 13> frames{};
    for (int t = 1; t <= triangleCount(type); ++t) {
        const auto& k = SurfaceTriangleTable(type, t).corner;
        frames[t] = MakeTriangleFrame(c[k[0]], c[k[1]], c[k[2]]);
    }
    return frames;
}

Corners BoxCorners(const Vec3& lo, const Vec3& hi)
{
    Corners c{};
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                c[1 + i + 2 * j + 4 * k] = {i ? hi.x : lo.x, j ? hi.y : lo.y, k ? hi.z : lo.z};
    return c;
}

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

void FieldModelBuilder::current(int group, const Vec3& j) { currents_.emplace_back(group, j); }
void FieldModelBuilder::moment(int element, const Vec3& m) { moments_.emplace_back(element, m); }
void FieldModelBuilder::faceCharge(int element, int face, double sigma)
{
    charges_.emplace_back(element, face, sigma);
}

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

ComModul FieldModelBuilder::build() const
{
    ComModul m = m_;
    auto& els = m.elements;
    if (els.element.empty())
        els.element.emplace_back();
    // As reading a model does: orientation, derived geometry, then the triangle frames.
    OrientElements(m);
    ComputeDerivedGeometry(m);
    for (int i = 1; i <= els.elementCount; ++i)
        BuildTriangleFrames(m, i);
    const int groups = els.largestGroup;
    m.sources.current.assign(groups + 1, Vec3{});
    m.sources.magnet.assign(groups + 1, Vec3{});
    for (const auto& [g, j] : currents_) {
        m.sources.current[g] = j;
        m.sources.currentCount = std::max(m.sources.currentCount, g);
    }
    m.results.momentCount = m.results.chargeCount = els.elementCount;
    m.results.moment.assign(els.elementCount + 1, Vec3{});
    m.results.faceCharge.assign(els.elementCount + 1, {});
    for (const auto& [e, v] : moments_)
        m.results.moment[e] = v;
    for (const auto& [e, f, s] : charges_)
        m.results.faceCharge[e][f] = s;
    m.sourceMask.assign(els.elementCount + 1, 1);
    return m;
}

} // namespace kv::solver::testing
