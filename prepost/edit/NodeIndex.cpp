#include "prepost/edit/NodeIndex.h"

#include <algorithm>
#include <bit>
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

std::uint64_t mix(std::uint64_t x) noexcept
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Room made up front for at most this many nodes (32 MiB of slots): an edit's expectation is
// an upper bound that repetitions landing on earlier copies can overshoot by far, and the
// slots are touched when made; beyond it the table grows as nodes come.
constexpr std::int64_t kUpfrontNodes = std::int64_t{1} << 21;

/// Slots for n cells at most half full: a power of two, at least 16.
std::size_t slotsFor(std::int64_t n)
{
    const auto want = static_cast<std::size_t>(std::max<std::int64_t>(n, 8)) * 2;
    return std::bit_ceil(want);
}
} // namespace

NodeIndex::NodeIndex(const NodeTable& nodes, double tolerance, std::int64_t expectedNodes)
    : nodes_(nodes), tolerance_(tolerance)
{
    // Cells wider than the tolerance distance, so a point's ball mostly stays in its own
    // cell. A tolerance of 0 (or below) matches equal points only.
    const double d = tolerance > 0 && std::isfinite(tolerance) ? std::sqrt(tolerance) : 0.0;
    width_ = d > 0 ? 8 * d : 1e-9;
    if (!std::isfinite(width_))
        width_ = std::numeric_limits<double>::max();
    reach_ = d / width_;
    const std::int64_t expected = std::max<std::int64_t>({std::min(expectedNodes, kUpfrontNodes), nodes.count, 0});
    slots_.assign(slotsFor(expected), Slot{0, 0});
    mask_ = slots_.size() - 1;
    next_.reserve(static_cast<std::size_t>(expected) + 1);
    next_.assign(static_cast<std::size_t>(std::max<std::int32_t>(nodes.count, 0)) + 1, 0);
    for (std::int32_t n = 1; n <= nodes.count; ++n)
        if (nodes.live[static_cast<std::size_t>(n)] == 1)
            add(n);
}

std::uint64_t NodeIndex::hash(const Cell& c) noexcept
{
    return mix(mix(mix(static_cast<std::uint64_t>(c.i)) ^ static_cast<std::uint64_t>(c.j)) ^
               static_cast<std::uint64_t>(c.k));
}

std::int64_t NodeIndex::cell(double v) const
{
    const double q = std::floor(v / width_ + kCellShift);
    if (!(q == q))
        return 0;
    return static_cast<std::int64_t>(std::clamp(q, -kCellLimit, kCellLimit));
}

NodeIndex::Cell NodeIndex::cellOf(std::int32_t n) const
{
    const auto k = static_cast<std::size_t>(n);
    return {cell(nodes_.x[k]), cell(nodes_.y[k]), cell(nodes_.z[k])};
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

std::size_t NodeIndex::probe(const Cell& c, std::uint64_t h) const
{
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t p = static_cast<std::size_t>(h) & mask_;; p = (p + 1) & mask_) {
        const Slot& s = slots_[p];
        if (s.head == 0 || (s.tag == tag && cellOf(s.head) == c))
            return p;
    }
}

std::int32_t NodeIndex::head(const Cell& c) const
{
    return slots_[probe(c, hash(c))].head;
}

void NodeIndex::rehash(std::size_t slots)
{
    std::vector<Slot> old(slots, Slot{0, 0});
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.head == 0)
            continue;
        // Every cell is distinct, so its slot is the first empty one on its probe path.
        std::size_t p = static_cast<std::size_t>(hash(cellOf(s.head))) & mask_;
        while (slots_[p].head != 0)
            p = (p + 1) & mask_;
        slots_[p] = s;
    }
}

void NodeIndex::add(std::int32_t n)
{
    const auto k = static_cast<std::size_t>(n);
    if (next_.size() <= k)
        next_.resize(k + 1, 0);
    const Cell c = cellOf(n);
    const std::uint64_t h = hash(c);
    Slot& s = slots_[probe(c, h)];
    if (s.head != 0) {
        next_[k] = s.head;
        s.head = n;
        return;
    }
    s = Slot{static_cast<std::uint32_t>(h >> 32), n};
    if (++used_ * 2 > slots_.size())
        rehash(slots_.size() * 2);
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
