#include "prepost/edit/NodeIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::prepost {

namespace {
// Cell numbers are clamped far inside the 64-bit range; clamping keeps neighbouring points in
// neighbouring cells, so a far-out point only shares a crowded edge cell.
constexpr double kCellLimit = 1e15;
// The cell borders are shifted by an irrational fraction of a cell: with borders on round
// numbers, a model on a round grid whose spacing is a multiple of the cell width has every
// node on a border, and each search then visits eight cells instead of one.
constexpr double kCellShift = 0.3819660112501051;
} // namespace

NodeIndex::NodeIndex(const NodeTable& nodes, double tolerance) : nodes_(nodes), tolerance_(tolerance)
{
    // Cells wider than the tolerance distance, so a point's ball mostly stays in its own
    // cell. A tolerance of 0 (or below) matches equal points only.
    const double d = tolerance > 0 && std::isfinite(tolerance) ? std::sqrt(tolerance) : 0.0;
    width_ = d > 0 ? 8 * d : 1e-9;
    if (!std::isfinite(width_))
        width_ = std::numeric_limits<double>::max();
    reach_ = d / width_;
    cells_.reserve(static_cast<std::size_t>(std::max<std::int32_t>(nodes.count, 16)) * 2);
    next_.assign(static_cast<std::size_t>(std::max<std::int32_t>(nodes.count, 0)) + 1, 0);
    for (std::int32_t n = 1; n <= nodes.count; ++n)
        if (nodes.live[static_cast<std::size_t>(n)] == 1)
            add(n);
}

std::int64_t NodeIndex::cell(double v) const
{
    const double q = std::floor(v / width_ + kCellShift);
    if (!(q == q))
        return 0;
    return static_cast<std::int64_t>(std::clamp(q, -kCellLimit, kCellLimit));
}

void NodeIndex::range(double v, std::int64_t& lo, std::int64_t& hi) const
{
    // A little slack against rounding at the cell borders: a neighbour too many costs one
    // lookup, one too few would miss a node.
    const double t = v / width_ + kCellShift;
    const double slack = reach_ + 1e-9 * (std::abs(t) + 1);
    const auto clampCell = [](double c) -> std::int64_t {
        if (!(c == c))
            return 0;
        return static_cast<std::int64_t>(std::clamp(c, -kCellLimit, kCellLimit));
    };
    lo = clampCell(std::floor(t - slack));
    hi = clampCell(std::floor(t + slack));
}

bool NodeIndex::within(std::int32_t n, double x, double y, double z) const
{
    const auto k = static_cast<std::size_t>(n);
    const double dx = x - nodes_.x[k], dy = y - nodes_.y[k], dz = z - nodes_.z[k];
    return dx * dx + dy * dy + dz * dz <= tolerance_;
}

void NodeIndex::add(std::int32_t n)
{
    const auto k = static_cast<std::size_t>(n);
    if (next_.size() <= k)
        next_.resize(std::max(k + 1, next_.size() * 2), 0);
    auto [it, fresh] = cells_.try_emplace(Key{cell(nodes_.x[k]), cell(nodes_.y[k]), cell(nodes_.z[k])}, n);
    if (!fresh) {
        next_[k] = it->second;
        it->second = n;
    }
}

std::int32_t NodeIndex::find(double x, double y, double z) const
{
    std::int32_t best = 0;
    forEachNear(x, y, z, [&](std::int32_t n) {
        if (best == 0 || n < best)
            best = n;
    });
    return best;
}

} // namespace kv::prepost
