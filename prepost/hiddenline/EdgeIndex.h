#pragma once
// Lookup of the elements of one set that share an edge: (unordered node pair) -> the
// elements and their local edge numbers, with an optional material in the key.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kv::prepost {

struct EdgeKey {
    std::int32_t material, lo, hi;
    bool operator==(const EdgeKey&) const = default;
};
struct EdgeKeyHash {
    std::size_t operator()(const EdgeKey& k) const noexcept
    {
        std::uint64_t h = 1469598103934665603ull;
        h = (h ^ static_cast<std::uint32_t>(k.material)) * 1099511628211ull;
        h = (h ^ static_cast<std::uint32_t>(k.lo)) * 1099511628211ull;
        h = (h ^ static_cast<std::uint32_t>(k.hi)) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};
inline EdgeKey edgeKey(std::int32_t material, std::int32_t a, std::int32_t b)
{
    return a < b ? EdgeKey{material, a, b} : EdgeKey{material, b, a};
}

} // namespace kv::prepost
