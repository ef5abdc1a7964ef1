#pragma once
// Models whose pictures are easy to get wrong: an L (a re-entrant edge), a step of three
// cubes (seen from below, the step's inner edge lies behind a cube's own front face), a
// concave U, a faceted ring of hexahedra (seams between nearly flat facets), two cubes with
// one corner raised (a warped face), a cube mirrored in one to three symmetry planes (a half
// or quarter model), and random piles of boxes, skewed or warped hexahedra, with or without
// mirror images in one to three symmetry planes. Random piles come from a seed and the
// 32-bit Mersenne twister, whose sequence the language fixes, so a seed gives the same pile
// everywhere.
#include "HiddenLineFixtures.h"
#include "prepost/edit/SymmetryImages.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace kv::prepost::test {

/// Three cubes: two along x and one along y from the first.
inline void lShape(Lattice& lat)
{
    lat.hex(0, 0, 0);
    lat.hex(1, 0, 0);
    lat.hex(0, 1, 0);
}

/// A step: two cubes along x and a third on top of the second.
inline void stepOfThree(Lattice& lat)
{
    lat.hex(0, 0, 0);
    lat.hex(1, 0, 0);
    lat.hex(1, 0, 1);
}

/// A U of seven cubes in the x-y plane, open towards +y.
inline void concaveU(Lattice& lat)
{
    for (int i = 0; i < 3; ++i)
        lat.hex(i, 0, 0);
    for (int j = 1; j < 3; ++j) {
        lat.hex(0, j, 0);
        lat.hex(2, j, 0);
    }
}

/// A ring of n hexahedra between radii 1 and 1.5 m, 0.5 m high, about the z axis.
inline void ring(Lattice& lat, int n)
{
    lat.wrapJ = n;
    lat.place = [n](int i, int j, int k) {
        const double r = i == 0 ? 1.0 : 1.5, a = 2 * std::numbers::pi * j / n;
        return Point3{r * std::cos(a), r * std::sin(a), 0.5 * k};
    };
    for (int j = 0; j < n; ++j)
        lat.hex(0, j, 0);
}

/// Two cubes along x whose far top corner (2, 1, 1) is raised 3 mm: the second cube's top
/// face is warped, and the plane through three of its corners passes 3 mm above the fourth.
inline void twoCubesOneCornerRaised(Lattice& lat)
{
    lat.hex(0, 0, 0);
    lat.hex(1, 0, 0);
    lat.store.nodes.z[std::size_t(lat.node(2, 1, 1))] += 0.003;
}

/// A random number in [0, 1) from the raw twister output (the same on every library).
inline double unit(std::mt19937& g) { return double(g()) / 4294967296.0; }

/// Mirrors the model in `planes` (1 to 3) symmetry planes through the origin with the given
/// unit normals, of random types, and shows the whole symmetric model, through the program's
/// own image builder.
inline void mirror(ModelStore& s, const std::vector<Point3>& normals, std::mt19937& g)
{
    const auto planes = int(normals.size());
    auto& t = s.symmetry;
    t.planeSlotCount = t.definedPlaneCount = planes;
    t.planeDefined.assign(std::size_t(planes) + 1, 1);
    t.planeType.assign(std::size_t(planes) + 1, 0);
    t.planePoint.assign(std::size_t(planes) + 1, Point3{});
    t.planeNormal.assign(std::size_t(planes) + 1, Point3{});
    for (int p = 1; p <= planes; ++p) {
        t.planeNormal[std::size_t(p)] = normals[std::size_t(p - 1)];
        t.planeType[std::size_t(p)] = std::int16_t(unit(g) < 0.5 ? 0 : 1);
    }
    buildSymmetryImages(s);
    s.image.valid = 1;
    s.draw.wholeSymmetricModel = 1;
}

/// The unit cube [0, 1]^3 mirrored in the planes x = 0, then y = 0, then z = 0 (1 to 3 of
/// them): a half, quarter or eighth of a block of two, four or eight cubes.
inline void mirroredCube(ModelStore& s, int planes)
{
    Lattice lat{s};
    lat.hex(0, 0, 0);
    std::mt19937 g{std::uint32_t(planes)};
    const std::vector<Point3> all{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mirror(s, {all.begin(), all.begin() + planes}, g);
}

struct PileOptions {
    int nx = 4, ny = 4, nz = 3; ///< cells of the lattice the pile may fill
    double fill = 0.45;         ///< chance that a cell holds an element
    bool skewed = false;        ///< hexahedra of varied sizes under a shear, instead of unit boxes
    int planes = 0;             ///< symmetry planes through the pile's low faces (0 to 3)
    /// Each lattice point moved by up to this fraction of the smallest cell side, in a
    /// direction of its own (along a symmetry plane for a point on one): warped faces.
    double warp = 0;
};

/// A random pile: each cell of the lattice holds an element by chance, so piles have holes,
/// overhangs, cubes meeting at an edge or a corner only, and two materials (shared edges of
/// two materials are listed twice). Skewed piles map the lattice by uneven spacings and a
/// shear (with one plane at most), which keeps every face plane; a warp then moves the
/// lattice points, which bends the faces. With planes, the whole symmetric model is shown
/// through the program's own image builder. The view is set to random angles.
inline void randomPile(ModelStore& s, std::uint32_t seed, const PileOptions& o)
{
    std::mt19937 g(seed);
    Lattice lat{s};
    double spacing[3][16] = {};
    for (auto& row : spacing)
        for (int k = 1; k < 16; ++k)
            row[k] = k;
    std::array<Point3, 3> axis{Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1}};
    double side = 1.0;
    if (o.skewed) {
        for (auto& row : spacing)
            for (int k = 1; k < 16; ++k)
                row[k] = row[k - 1] + 0.6 + 0.8 * unit(g);
        side = 0.6;
        // Mirror planes that are not at right angles would overlap the images: a shear only
        // with one plane at most.
        for (Point3& a : axis) {
            if (o.planes > 1)
                break;
            a.x += 0.5 * (unit(g) - 0.5);
            a.y += 0.5 * (unit(g) - 0.5);
            a.z += 0.5 * (unit(g) - 0.5);
        }
    }
    // The plane through the lattice's low face across axis p: normal to the other two.
    std::vector<Point3> normals;
    for (int p = 1; p <= o.planes; ++p) {
        const Point3& a = axis[std::size_t(p % 3)];
        const Point3& b = axis[std::size_t((p + 1) % 3)];
        const Point3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        normals.push_back({n.x / len, n.y / len, n.z / len});
    }
    const double reach = o.warp * side / std::sqrt(3.0);
    lat.place = [spacing, axis, normals, reach, seed](int i, int j, int k) {
        const double a = spacing[0][i], b = spacing[1][j], c = spacing[2][k];
        Point3 p{a * axis[0].x + b * axis[1].x + c * axis[2].x, a * axis[0].y + b * axis[1].y + c * axis[2].y,
                 a * axis[0].z + b * axis[1].z + c * axis[2].z};
        if (reach > 0) {
            std::mt19937 h(seed * 7919u + std::uint32_t(i * 961 + j * 31 + k));
            Point3 d{reach * (2 * unit(h) - 1), reach * (2 * unit(h) - 1), reach * (2 * unit(h) - 1)};
            const int index[3] = {i, j, k};
            for (std::size_t q = 0; q < normals.size(); ++q)
                if (index[q] == 0) { // on plane q + 1: move along it only
                    const Point3& n = normals[q];
                    const double off = d.x * n.x + d.y * n.y + d.z * n.z;
                    d = {d.x - off * n.x, d.y - off * n.y, d.z - off * n.z};
                }
            p = {p.x + d.x, p.y + d.y, p.z + d.z};
        }
        return p;
    };
    for (int k = 0; k < o.nz; ++k)
        for (int j = 0; j < o.ny; ++j)
            for (int i = 0; i < o.nx; ++i) {
                if (unit(g) >= o.fill)
                    continue;
                lat.hexType = unit(g) < 0.5 ? 1 : 4;
                lat.hex(i, j, k, 1 + std::int32_t(unit(g) * 3), unit(g) < 0.8 ? 1 : 2);
            }
    if (s.elements.count == 0)
        lat.hex(0, 0, 0);
    if (o.planes > 0)
        mirror(s, normals, g);
    setView(s, 360 * unit(g) - 180, 360 * unit(g) - 180, 360 * unit(g) - 180);
}

} // namespace kv::prepost::test
