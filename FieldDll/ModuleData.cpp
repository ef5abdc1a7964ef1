#include "FieldDll/ModuleData.h"

#include "FieldDll/MateDll.h"
#include "Solver/core/Geometry.h"
#include "Solver/core/Orientation.h"
#include "Solver/core/Symmetry.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

namespace kv::fielddll {

using solver::ComModul;
using solver::Element;
using solver::Vec3;

namespace {

std::size_t extent(std::int32_t count) { return static_cast<std::size_t>(count); }

/// Corner slots a volume type uses: 8, 6 or 4; 0 for any other type.
int cornerCountOf(int type)
{
    if (!solver::isVolumeType(type))
        return 0;
    switch (solver::shapeOf(type)) {
    case 2: return 6;
    case 3: return 4;
    default: return 8;
    }
}

/// Node number -> position (1..NP), the last position winning for a repeated number.
class NodePositions {
public:
    explicit NodePositions(const RequestArgs& r)
    {
        byNumber_.reserve(extent(r.nodeCount));
        for (std::int32_t i = 1; i <= r.nodeCount; ++i)
            byNumber_.emplace_back(r.nodeNumber[i - 1], i);
        std::sort(byNumber_.begin(), byNumber_.end());
    }
    /// The position of node `number`; 0 when no node bears it (0 itself never names a node).
    int positionOf(std::int32_t number) const
    {
        if (number == 0)
            return 0;
        auto it = std::upper_bound(byNumber_.begin(), byNumber_.end(),
                                   std::pair<std::int32_t, int>{number, kLastPosition});
        if (it == byNumber_.begin() || std::prev(it)->first != number)
            return 0;
        return std::prev(it)->second;
    }
    bool hasNegativeNumber() const { return !byNumber_.empty() && byNumber_.front().first < 0; }

private:
    static constexpr int kLastPosition = 0x7fffffff;
    std::vector<std::pair<std::int32_t, int>> byNumber_;
};

bool countsUsable(const RequestArgs& r)
{
    return r.nodeCount >= 0 && r.elementCount >= 0 && r.groupCount >= 0 && r.materialCount >= 0 &&
           r.planeCount >= 0;
}

/// Sizes every array of the copy before anything is read from the request, so that a
/// request too large for memory fails before it is touched.
void allocate(ComModul& m, const RequestArgs& r)
{
    const std::size_t np = extent(r.nodeCount), ne = extent(r.elementCount),
                      nc = extent(r.groupCount), ns = extent(r.planeCount);
    m.nodes.nodeCount = r.nodeCount;
    m.nodes.nodeNumber.resize(np + 1);
    m.nodes.nodeXyz.resize(np + 1);
    m.nodes.nodeIndexOf.resize(np + 1);
    m.elements.elementCount = r.elementCount;
    m.elements.element.resize(ne + 1);
    m.sources.currentCount = r.groupCount;
    m.sources.current.resize(nc + 1);
    auto& s = m.symmetry;
    s.planeCount = r.planeCount;
    s.planeOrdinal.resize(ns + 1);
    s.planeType.resize(ns + 1);
    s.planeNormal.resize(ns + 1);
    s.planePoint.resize(ns + 1);
    m.results.momentCount = m.results.chargeCount = r.elementCount;
    m.results.moment.resize(ne + 1);
    m.results.faceCharge.resize(ne + 1);
}

void copyNodes(ComModul& m, const RequestArgs& r)
{
    for (std::int32_t i = 1; i <= r.nodeCount; ++i) {
        const auto k = extent(i);
        m.nodes.nodeNumber[k] = i;
        m.nodes.nodeIndexOf[k] = i;
        m.nodes.nodeXyz[k] = {r.nodeX[k - 1], r.nodeY[k - 1], r.nodeZ[k - 1]};
    }
}

/// Copies element e; false when a corner names no node or a current would be read from a
/// group the request does not have.
bool copyElement(ComModul& m, const RequestArgs& r, const NodePositions& positions,
                 std::span<const std::int16_t> kinds, std::int32_t e)
{
    const auto k = extent(e);
    Element& el = m.elements.element[k];
    el.number = e;
    el.type = r.elementType[k - 1];
    el.group = r.elementGroup[k - 1];
    el.material = r.elementMaterial[k - 1];
    el.centroid = {r.elementCentreX[k - 1], r.elementCentreY[k - 1], r.elementCentreZ[k - 1]};
    const int corners = cornerCountOf(el.type);
    for (int s = 1; s <= corners; ++s) {
        const int position = positions.positionOf(r.elementNodes[8 * (k - 1) + extent(s) - 1]);
        if (position == 0)
            return false;
        el.nodes[static_cast<std::size_t>(s)] = position;
    }
    if (corners > 0 && MaterialKindAt(kinds, el.material) >= 1 &&
        (el.group < 1 || el.group > r.groupCount))
        return false;
    m.elements.largestGroup = std::max(m.elements.largestGroup, el.group);

    m.results.moment[k] = {r.momentX[k - 1], r.momentY[k - 1], r.momentZ[k - 1]};
    for (int f = 1; f <= 6; ++f)
        m.results.faceCharge[k][static_cast<std::size_t>(f)] = r.faceCharge[6 * (k - 1) + extent(f) - 1];
    return true;
}

/// Copies the planes; false for a zero normal, which would reflect every point onto the
/// plane's point instead of making an image.
bool copyPlanes(ComModul& m, const RequestArgs& r)
{
    auto& s = m.symmetry;
    for (std::int32_t p = 1; p <= r.planeCount; ++p) {
        const auto k = extent(p);
        s.planeOrdinal[k] = r.planeNumber[k - 1];
        s.planeType[k] = r.planeType[k - 1];
        s.planePoint[k] = {r.planePointX[k - 1], r.planePointY[k - 1], r.planePointZ[k - 1]};
        s.planeNormal[k] = {r.planeNormalX[k - 1], r.planeNormalY[k - 1], r.planeNormalZ[k - 1]};
        if (solver::isZero(s.planeNormal[k]))
            return false;
    }
    return true;
}

} // namespace

std::optional<ComModul> BuildModuleData(const RequestArgs& r)
{
    if (!countsUsable(r) || r.planeCount > solver::kMaxSymmetryPlanes)
        return std::nullopt;
    ComModul m;
    allocate(m, r);
    const std::span<const std::int16_t> kinds(r.materialKind, extent(r.materialCount));
    m.materials = MaterialTableOfKinds(kinds);

    const NodePositions positions(r);
    if (positions.hasNegativeNumber())
        return std::nullopt;
    copyNodes(m, r);
    for (std::int32_t e = 1; e <= r.elementCount; ++e)
        if (!copyElement(m, r, positions, kinds, e))
            return std::nullopt;
    for (std::int32_t g = 1; g <= r.groupCount; ++g) {
        const auto k = extent(g);
        m.sources.current[k] = {r.groupCurrentX[k - 1], r.groupCurrentY[k - 1], r.groupCurrentZ[k - 1]};
    }
    if (!copyPlanes(m, r))
        return std::nullopt;

    // The shared routines, in the order the solver runs them after reading a model, so the
    // library and the solver compute the same field.
    solver::OrientElements(m);
    for (std::int32_t e = 1; e <= r.elementCount; ++e)
        solver::ComputeElementGeometry(m.nodes, m.elements.element[extent(e)]);
    solver::SetUpSymmetry(m);
    for (std::int32_t e = 1; e <= r.elementCount; ++e)
        solver::BuildTriangleFrames(m, e);
    return m;
}

} // namespace kv::fielddll
