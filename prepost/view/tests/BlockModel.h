#pragma once
// Small hand-checkable models for the view tests and the benchmark: a block of unit-cell
// hexahedra, single elements of each type, and a view fitted to a surface.
#include "prepost/model/Defaults.h"
#include "prepost/model/ModelStore.h"
#include "prepost/model/tests/StoreAppend.h"
#include "prepost/view/ModelExtent.h"

#include <algorithm>
#include <cstdint>

namespace kv::prepost::test {

inline std::int32_t addNode(ModelStore& s, double x, double y, double z) { return appendNode(s.nodes, {x, y, z}); }

/// Appends an element over the given slots (1..corners); its centre is the mean of its corners.
inline std::int32_t addElement(ModelStore& s, std::int16_t type, std::int32_t group, std::initializer_list<std::int32_t> slots)
{
    ElementTable& t = s.elements;
    const std::int32_t e = appendElement(t, type, group);
    const auto k = static_cast<std::size_t>(e);
    int slot = 1;
    Point3 c;
    for (std::int32_t n : slots) {
        t.nodes[k][static_cast<std::size_t>(slot++)] = n;
        c.x += s.nodes.x[static_cast<std::size_t>(n)];
        c.y += s.nodes.y[static_cast<std::size_t>(n)];
        c.z += s.nodes.z[static_cast<std::size_t>(n)];
    }
    const double m = static_cast<double>(slots.size());
    t.centre[k] = {c.x / m, c.y / m, c.z / m};
    return e;
}

/// A store at its start-up values: identity view, the start zoom, palettes filled.
inline ModelStore freshStore()
{
    ModelStore s;
    initialiseApplication(s, ProgramEnvironment{});
    return s;
}

/// A fresh store seen at 1000 twips per metre with the model origin at window point
/// (originX, originY): model point (x, y) lies at (originX + 1000 x, originY − 1000 y).
inline ModelStore storeAtZoom1000(double originX = 1000, double originY = 5000)
{
    ModelStore s = freshStore();
    s.view.zoom = 1000;
    s.view.offsetX = originX;
    s.view.offsetY = originY;
    return s;
}

/// nx × ny × nz unit cells of side `cell` metres, hexahedra of type 1 numbered x fastest,
/// nodes likewise; element groups cycle 1..groups.
inline void buildBlock(ModelStore& s, int nx, int ny, int nz, double cell = 0.01, int groups = 1)
{
    const auto node = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    s.nodes.resize((nx + 1) * (ny + 1) * (nz + 1));
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                addNode(s, i * cell, j * cell, k * cell);
    s.elements.resize(nx * ny * nz);
    int e = 0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // Corners 1, 2, 4, 3 trace the bottom face, 5..8 the top, k + 4 over k.
                addElement(s, 1, 1 + (e++ % groups),
                           {node(i, j, k), node(i + 1, j, k), node(i, j + 1, k), node(i + 1, j + 1, k),
                            node(i, j, k + 1), node(i + 1, j, k + 1), node(i, j + 1, k + 1),
                            node(i + 1, j + 1, k + 1)});
            }
}

/// Sets the view angles and zoom and offsets so the model's projection fills `fill` of a
/// surface of the given size in twips, centred.
inline void fitView(ModelStore& s, double ax, double ay, double az, double widthTwips, double heightTwips,
                    double fill = 0.8)
{
    s.view.angleX = ax;
    s.view.angleY = ay;
    s.view.angleZ = az;
    computeViewMatrix(s.view);
    computeModelExtent(s);
    const auto& x = s.view.projectedExtent;
    const double du = std::max(x[1] - x[0], 1e-12), dv = std::max(x[3] - x[2], 1e-12);
    s.view.zoom = fill * std::min(widthTwips / du, heightTwips / dv);
    s.view.offsetX = widthTwips / 2 - s.view.zoom * (x[0] + x[1]) / 2;
    s.view.offsetY = heightTwips / 2 + s.view.zoom * (x[2] + x[3]) / 2;
}

} // namespace kv::prepost::test
