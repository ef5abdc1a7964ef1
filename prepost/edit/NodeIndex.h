#pragma once
// A spatial hash of nodes for the coincidence search of the editing commands. It answers
// what findNodeAt answers (the lowest-numbered indexed node within the node tolerance) by
// looking only at the 27 cells around the point, cells being as wide as the tolerance
// distance, so a copy or a subdivision of many elements stays linear in their number.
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
    /// The indexed nodes within the tolerance of p, in no particular order.
    template <class F>
    void forEachNear(double x, double y, double z, F&& f) const;

private:
    struct Key {
        std::int64_t i, j, k;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept
        {
            std::uint64_t h = static_cast<std::uint64_t>(k.i) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<std::uint64_t>(k.j) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= static_cast<std::uint64_t>(k.k) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return static_cast<std::size_t>(h);
        }
    };
    std::int64_t cell(double v) const;
    bool within(std::int32_t n, double x, double y, double z) const;

    const NodeTable& nodes_;
    double tolerance_;
    double width_;
    std::unordered_map<Key, std::vector<std::int32_t>, KeyHash> cells_;
};

template <class F>
void NodeIndex::forEachNear(double x, double y, double z, F&& f) const
{
    if (x != x || y != y || z != z)
        return;
    const std::int64_t ci = cell(x), cj = cell(y), ck = cell(z);
    for (std::int64_t a = ci - 1; a <= ci + 1; ++a)
        for (std::int64_t b = cj - 1; b <= cj + 1; ++b)
            for (std::int64_t c = ck - 1; c <= ck + 1; ++c) {
                const auto it = cells_.find(Key{a, b, c});
                if (it == cells_.end())
                    continue;
                for (std::int32_t n : it->second)
                    if (within(n, x, y, z))
                        f(n);
            }
}

} // namespace kv::prepost
