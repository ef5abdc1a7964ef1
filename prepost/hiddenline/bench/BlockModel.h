#pragma once
// The block of cells the hidden-line benchmarks time their pictures on.
#include "prepost/model/ModelStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv::prepost::bench {

/// nx × ny × nz cells of 1 cm of element type `type` (1 hexahedra, 4 rectangular boxes), nodes
/// numbered along x, then y, then z and the cells in the same order, all live and shown, of
/// material 1 and in ten groups by position. No view, zoom or palette is set.
inline std::unique_ptr<ModelStore> cellBlock(int nx, int ny, int nz, std::int16_t type)
{
    auto s = std::make_unique<ModelStore>();
    const auto id = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    const std::int32_t nodes = (nx + 1) * (ny + 1) * (nz + 1);
    s->nodes.count = nodes;
    s->nodes.resize(nodes);
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                const auto n = std::size_t(id(i, j, k));
                s->nodes.x[n] = 0.01 * i, s->nodes.y[n] = 0.01 * j, s->nodes.z[n] = 0.01 * k;
                s->nodes.live[n] = 1;
            }
    const std::int32_t count = nx * ny * nz;
    s->elements.count = count;
    s->elements.resize(count);
    std::int32_t e = 0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const auto x = std::size_t(++e);
                s->elements.live[x] = s->elements.displayed[x] = 1;
                s->elements.type[x] = type;
                s->elements.group[x] = 1 + (i + j + k) % 10;
                s->elements.material[x] = 1;
                s->elements.nodes[x] = {0,
                                        id(i, j, k),
                                        id(i + 1, j, k),
                                        id(i, j + 1, k),
                                        id(i + 1, j + 1, k),
                                        id(i, j, k + 1),
                                        id(i + 1, j, k + 1),
                                        id(i, j + 1, k + 1),
                                        id(i + 1, j + 1, k + 1)};
            }
    return s;
}

} // namespace kv::prepost::bench
