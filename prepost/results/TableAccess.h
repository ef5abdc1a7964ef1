#pragma once
// Reading 1-based store tables without trusting their counts: a table shorter than the count
// that names it reads as absent entries, never outside its storage.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::prepost::results_detail {

/// Entry i of a table, or `fallback` when i lies outside it.
template <class T>
T entryOr(const std::vector<T>& table, std::int32_t i, T fallback = T{})
{
    return i >= 0 && static_cast<std::size_t>(i) < table.size() ? table[static_cast<std::size_t>(i)] : fallback;
}

/// True when the flag table holds 1 at i.
inline bool flagSet(const std::vector<std::int16_t>& flags, std::int32_t i) { return entryOr<std::int16_t>(flags, i) == 1; }

} // namespace kv::prepost::results_detail
