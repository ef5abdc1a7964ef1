#include "prepost/model/NodeMaintenance.h"

#include "prepost/model/Defaults.h"

#include <algorithm>
#include <vector>

namespace kv::prepost {

namespace {

using NodeMap = std::vector<std::int32_t>; // [0..NodeCount]; entry 0 stays 0

void rewriteSlots(ElementTable& elements, const NodeMap& m)
{
    for (std::int32_t e = 1; e <= elements.count && static_cast<std::size_t>(e) < elements.nodes.size(); ++e)
        for (int k = 1; k <= 8; ++k) {
            auto& slot = elements.nodes[static_cast<std::size_t>(e)][static_cast<std::size_t>(k)];
            // A slot outside the table cannot be mapped; it is left for the caller's checks.
            if (slot >= 0 && static_cast<std::size_t>(slot) < m.size())
                slot = m[static_cast<std::size_t>(slot)];
        }
}

double squaredDistance(const NodeTable& n, std::size_t i, std::size_t j)
{
    const double dx = n.x[i] - n.x[j], dy = n.y[i] - n.y[j], dz = n.z[i] - n.z[j];
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

bool nodesCoincide(double dx, double dy, double dz, double tolerance)
{
    return dx * dx + dy * dy + dz * dz <= tolerance;
}

std::int32_t findNodeAt(const ModelStore& store, double x, double y, double z)
{
    const auto& n = store.nodes;
    for (std::int32_t i = 1; i <= n.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (n.live[k] != 1)
            continue;
        if (nodesCoincide(x - n.x[k], y - n.y[k], z - n.z[k], store.selection.nodeTolerance))
            return i;
    }
    return 0;
}

void mergeCoincidentNodes(ModelStore& store)
{
    auto& n = store.nodes;
    n.resize(n.count);
    const double tol = store.selection.nodeTolerance;
    NodeMap m(static_cast<std::size_t>(n.count) + 1);
    for (std::int32_t i = 0; i <= n.count; ++i)
        m[static_cast<std::size_t>(i)] = i;

    // Each node that stays its own takes every later live node within the tolerance; a node
    // near several of them ends with the highest-numbered one.
    for (std::int32_t i = 1; i < n.count; ++i) {
        const auto ki = static_cast<std::size_t>(i);
        if (m[ki] != i || n.live[ki] != 1)
            continue;
        for (std::int32_t j = i + 1; j <= n.count; ++j) {
            const auto kj = static_cast<std::size_t>(j);
            if (n.live[kj] == 1 && squaredDistance(n, ki, kj) <= tol)
                m[kj] = i;
        }
    }
    rewriteSlots(store.elements, m);

    // Close the gaps of the joined nodes. Survivors take their new numbers in the map; joined
    // nodes keep their target's old number there, which the first rewrite already put in
    // the slots, so the second rewrite below lands every slot on a new number.
    std::int32_t k = 0;
    for (std::int32_t i = 1; i <= n.count; ++i) {
        const auto ki = static_cast<std::size_t>(i);
        n.used[ki] = 0;
        if (m[ki] == i) {
            ++k;
            const auto kk = static_cast<std::size_t>(k);
            n.x[kk] = n.x[ki];
            n.y[kk] = n.y[ki];
            n.z[kk] = n.z[ki];
            n.live[kk] = n.live[ki];
            m[ki] = k;
        }
    }
    n.count = k;
    n.resize(k);
    std::fill(n.used.begin(), n.used.end(), 0);

    rewriteSlots(store.elements, m);
    auto& el = store.elements;
    for (std::int32_t e = 1; e <= el.count && static_cast<std::size_t>(e) < el.nodes.size(); ++e)
        for (int s = 1; s <= 8; ++s) {
            const std::int32_t slot = el.nodes[static_cast<std::size_t>(e)][static_cast<std::size_t>(s)];
            if (slot > 0 && slot <= n.count)
                n.used[static_cast<std::size_t>(slot)] = 1;
        }
    compactNodes(store);
    store.window.lblNodenum = std::to_string(n.count);
}

void compactNodes(ModelStore& store)
{
    auto& n = store.nodes;
    n.resize(n.count);
    NodeMap m(static_cast<std::size_t>(n.count) + 1, 0);
    NodeTable kept;
    kept.resize(n.count);
    std::int32_t count = 0;
    for (std::int32_t j = 1; j <= n.count; ++j) {
        const auto kj = static_cast<std::size_t>(j);
        if (n.live[kj] != 1)
            continue;
        ++count;
        const auto kn = static_cast<std::size_t>(count);
        m[kj] = count;
        kept.x[kn] = n.x[kj];
        kept.y[kn] = n.y[kj];
        kept.z[kn] = n.z[kj];
        kept.used[kn] = n.used[kj];
        kept.live[kn] = 1;
    }
    rewriteSlots(store.elements, m);
    kept.count = count;
    kept.resize(count);
    n = std::move(kept);
    store.selection.pickedNodes.assign(static_cast<std::size_t>(count) + 1, 0);
    store.selection.pickedNodeCount = 0;
}

} // namespace kv::prepost
