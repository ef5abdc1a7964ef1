#pragma once
// Small models for the hidden-line tests: unit cubes on an integer lattice (shared corners
// share nodes), a view set from angles, and a headless host for the failure messages.
#include "platform/ui/HeadlessHost.h"
#include "prepost/hiddenline/ViewTransform.h"
#include "prepost/model/Defaults.h"
#include "prepost/model/ModelStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

namespace kv::prepost::test {

/// Builds hexahedra of edge `h` metres on the lattice points (i, j, k)·h + origin, or at
/// place(i, j, k) when a placement is given (a map that keeps the faces of every cell
/// plane and turns no cell inside out). With wrapJ > 0 the j index runs round: j and
/// j + wrapJ name one node, so cells close into a ring.
struct Lattice {
    ModelStore& store;
    double h = 1.0;
    Point3 origin{};
    std::map<std::tuple<int, int, int>, std::int32_t> nodes;
    std::function<Point3(int, int, int)> place;
    int wrapJ = 0;
    std::int16_t hexType = 1; ///< 1 hexahedron or 4 rectangular box

    std::int32_t node(int i, int j, int k)
    {
        if (wrapJ > 0)
            j = ((j % wrapJ) + wrapJ) % wrapJ;
        auto [it, fresh] = nodes.try_emplace({i, j, k}, 0);
        if (fresh) {
            auto& t = store.nodes;
            const std::int32_t n = t.count + 1;
            t.count = n;
            t.resize(n);
            const Point3 p = place ? place(i, j, k) : Point3{origin.x + i * h, origin.y + j * h, origin.z + k * h};
            t.x[std::size_t(n)] = p.x;
            t.y[std::size_t(n)] = p.y;
            t.z[std::size_t(n)] = p.z;
            t.live[std::size_t(n)] = 1;
            it->second = n;
        }
        return it->second;
    }

    /// The cube with its low corner at lattice point (i, j, k); returns its element number.
    std::int32_t hex(int i, int j, int k, std::int32_t group = 1, std::int32_t material = 1)
    {
        ElementSlots s{0,
                       node(i, j, k),
                       node(i + 1, j, k),
                       node(i, j + 1, k),
                       node(i + 1, j + 1, k),
                       node(i, j, k + 1),
                       node(i + 1, j, k + 1),
                       node(i, j + 1, k + 1),
                       node(i + 1, j + 1, k + 1)};
        return element(hexType, s, group, material);
    }

    std::int32_t element(std::int16_t type, ElementSlots s, std::int32_t group = 1, std::int32_t material = 1)
    {
        auto& el = store.elements;
        const std::int32_t e = el.count + 1;
        el.resize(e);
        el.count = e;
        const auto k = std::size_t(e);
        el.live[k] = 1;
        el.displayed[k] = 1;
        el.type[k] = type;
        el.group[k] = group;
        el.material[k] = material;
        el.nodes[k] = s;
        return e;
    }

    /// A block of nx × ny × nz cubes.
    void block(int nx, int ny, int nz, std::int32_t group = 1)
    {
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i)
                    hex(i, j, k, group);
    }
};

/// Makes the model its own symmetry image (the same nodes and elements, numbered alike) and
/// shows the whole symmetric model: every picture then has an image set to draw.
inline void useModelAsItsImage(ModelStore& s)
{
    s.image.nodes = s.nodes;
    s.image.nodeCount = s.nodes.count;
    s.image.elements = s.elements;
    s.image.elementCount = s.elements.count;
    s.draw.wholeSymmetricModel = 1;
}

/// A store with the start-up palettes, the view angles given (degrees) and a zoom of
/// `zoom` twips per metre with the origin at window point (3000, 3000).
inline void setView(ModelStore& s, double ax, double ay, double az, double zoom = 1000.0)
{
    s.view.angleX = ax;
    s.view.angleY = ay;
    s.view.angleZ = az;
    computeViewMatrix(s.view);
    s.view.zoom = zoom;
    s.view.offsetX = 3000;
    s.view.offsetY = 3000;
    s.caches = DrawCacheFlags{};
}

inline void usePalettes(ModelStore& s) { fillPalettes(s.colours); }

/// A headless host for the tests whose pictures may report a failure.
struct HostFixture : ::testing::Test {
    ui::HeadlessHost host;
    ui::HostScope scope{host};
    HostFixture()
    {
        host.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; };
    }
};

/// The oblique view used by most tests: three faces of a cube at the origin face the viewer
/// (+x, +y and +z turn towards it).
inline void obliqueView(ModelStore& s, double zoom = 1000.0) { setView(s, 30, -35, 20, zoom); }

} // namespace kv::prepost::test
