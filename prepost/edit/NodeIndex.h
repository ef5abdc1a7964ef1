#pragma once
// A spatial hash of nodes for the coincidence search of the editing commands. It answers
// what findNodeAt answers (the lowest-numbered indexed node within the node tolerance) by
// looking only at the cells the tolerance ball around the point reaches (cells eight times
// as wide as the tolerance distance, so mostly one), so a copy or a subdivision of many elements stays linear in their number.
#include "prepost/model/ModelStore.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kv::prepost {

class NodeIndex {
public:
    /// Indexes every live node of the table with the tolerance (a squared distance, m²). The
    /// table must outlive the index; nodes are read from it by number.
    NodeIndex(const NodeTable& nodes, double tolerance);
    /// Adds node n (already stored in the table) to the index.
    void add(std::int32_t n);
    /// The lowest-numbered indexed node whose squared distance from p is not above the
    /// tolerance; 0 when there is none (always for a point with a NaN coordinate).
    std::int32_t find(double x, double y, double z) const;
    /// Whether node n lies within the tolerance of p (never for a NaN coordinate).
    bool covers(std::int32_t n, double x, double y, double z) const { return within(n, x, y, z); }
    /// The indexed nodes within the tolerance of p, in no particular order.
    template <class F>
    void forEachNear(double x, double y, double z, F&& f) const;

private:
    struct Key {
        std::int64_t i, j, k;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        static std::uint64_t mix(std::uint64_t x) noexcept
        {
            x += 0x9E3779B97F4A7C15ull;
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
            return x ^ (x >> 31);
        }
        std::size_t operator()(const Key& k) const noexcept
        {
            const std::uint64_t h = mix(mix(mix(static_cast<std::uint64_t>(k.i)) ^ static_cast<std::uint64_t>(k.j)) ^
                                        static_cast<std::uint64_t>(k.k));
            return static_cast<std::size_t>(h);
        }
    };
    std::int64_t cell(double v) const;
    /// The cells along one axis that points within the tolerance distance of v can lie in.
    void range(double v, std::int64_t& lo, std::int64_t& hi) const;
    bool within(std::int32_t n, double x, double y, double z) const;

    const NodeTable& nodes_;
    double tolerance_;
    double width_;
    double reach_;  ///< the tolerance distance in cell widths
    std::unordered_map<Key, std::int32_t, KeyHash> cells_; ///< the last node added to each cell
    std::vector<std::int32_t> next_;                       ///< per node: the cell's node added before it, 0 at the end
};

template <class F>
void NodeIndex::forEachNear(double x, double y, double z, F&& f) const
{
    if (x != x || y != y || z != z)
        return;
    // Only the cells the tolerance ball reaches: one per axis unless the point lies near a
    // cell's border.
    std::int64_t lo[3], hi[3];
    const double q[3] = {x, y, z};
    for (int a = 0; a < 3; ++a)
        range(q[a], lo[a], hi[a]);
    for (std::int64_t a = lo[0]; a <= hi[0]; ++a)
        for (std::int64_t b = lo[1]; b <= hi[1]; ++b)
            for (std::int64_t c = lo[2]; c <= hi[2]; ++c) {
                const auto it = cells_.find(Key{a, b, c});
                if (it == cells_.end())
                    continue;
                for (std::int32_t n = it->second; n != 0; n = next_[static_cast<std::size_t>(n)])
                    if (within(n, x, y, z))
                        f(n);
            }
}

} // namespace kv::prepost
