/*
 * Sizes or reserves every per-node and per-element list together through forEachList, always for n
 * + 1 entries so index 0 stays unused and numbers 1..n fit; resize(3) gives each list four
 * entries.
 */
#include "prepost/model/ModelStore.h"

namespace kv::prepost {

// New entries are value-initialised: zero numbers, empty slots, points at the origin.

void NodeTable::resize(std::int32_t n)
{
    const auto size = static_cast<std::size_t>(n) + 1;
    forEachList([size](auto& list) { list.resize(size); });
}

void NodeTable::reserve(std::int64_t n)
{
    const auto size = static_cast<std::size_t>(n) + 1;
    forEachList([size](auto& list) { list.reserve(size); });
}

void ElementTable::resize(std::int32_t n)
{
    const auto size = static_cast<std::size_t>(n) + 1;
    forEachList([size](auto& list) { list.resize(size); });
}

void ElementTable::reserve(std::int64_t n)
{
    const auto size = static_cast<std::size_t>(n) + 1;
    forEachList([size](auto& list) { list.reserve(size); });
}

} // namespace kv::prepost
