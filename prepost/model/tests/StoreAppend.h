#pragma once
// For tests: nodes and elements appended to a store's 1-based tables, as the program keeps
// them.
#include "prepost/model/ModelStore.h"

#include <cstddef>
#include <cstdint>

namespace kv::prepost::test {

/// Appends a node at p to `nodes` (live unless told otherwise); returns its number.
inline std::int32_t appendNode(NodeTable& nodes, const Point3& p, std::int16_t live = 1)
{
    const std::int32_t n = nodes.count + 1;
    nodes.resize(n);
    nodes.count = n;
    const auto k = static_cast<std::size_t>(n);
    nodes.x[k] = p.x, nodes.y[k] = p.y, nodes.z[k] = p.z;
    nodes.live[k] = live;
    return n;
}

/// Appends a live, displayed element of the type, group and material, its slots still empty;
/// returns its number.
inline std::int32_t appendElement(ElementTable& elements, std::int16_t type, std::int32_t group,
                                  std::int32_t material = 1)
{
    const std::int32_t e = elements.count + 1;
    elements.resize(e);
    elements.count = e;
    const auto k = static_cast<std::size_t>(e);
    elements.live[k] = 1;
    elements.displayed[k] = 1;
    elements.type[k] = type;
    elements.group[k] = group;
    elements.material[k] = material;
    return e;
}

} // namespace kv::prepost::test
