#include "testsupport/ForceModels.h"

#include "Solver/core/Orientation.h"

#include <cmath>
#include <numbers>

namespace kv::solver::testing {

void addForceMaterials(FieldModelBuilder& b)
{
    b.material(kConductorMaterial, 1);
    b.material(kMagnetMaterial, 7);
    b.material(kIronMaterial, 3);
}

void addBlock(FieldModelBuilder& b, const Vec3& lo, const Vec3& hi, int nx, int ny, int nz, int group,
              int material, int type)
{
    const Vec3 step{(hi.x - lo.x) / nx, (hi.y - lo.y) / ny, (hi.z - lo.z) / nz};
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const Vec3 a{lo.x + i * step.x, lo.y + j * step.y, lo.z + k * step.z};
                const Vec3 c{i + 1 == nx ? hi.x : a.x + step.x, j + 1 == ny ? hi.y : a.y + step.y,
                             k + 1 == nz ? hi.z : a.z + step.z};
                b.box(type, group, material, a, c);
            }
}

std::vector<int> addRingCoil(FieldModelBuilder& b, int sectors, int nr, int nz, double r1, double r2, double z1,
                             double z2, double j0, int firstGroup)
{
    std::vector<int> groups;
    const double dTheta = 2.0 * std::numbers::pi / sectors;
    for (int s = 0; s < sectors; ++s) {
        const int group = firstGroup + s;
        groups.push_back(group);
        const double t0 = s * dTheta, t1 = t0 + dTheta, tm = t0 + dTheta / 2;
        b.current(group, {-j0 * std::sin(tm), j0 * std::cos(tm), 0.0});
        // Corner slots 1 + i + 2j + 4k: i radial (inner, outer), j angle (t0, t1), k height.
        // The radial splits lie on the straight chords, so the sector stays one planar-faced
        // hexahedron cut into nr × nz pieces.
        for (int ir = 0; ir < nr; ++ir)
            for (int iz = 0; iz < nz; ++iz) {
                Corners c{};
                for (int k = 0; k < 2; ++k)
                    for (int j = 0; j < 2; ++j)
                        for (int i = 0; i < 2; ++i) {
                            const double r = r1 + (r2 - r1) * (ir + i) / nr;
                            const double t = j ? t1 : t0;
                            const double z = z1 + (z2 - z1) * (iz + k) / nz;
                            c[1 + i + 2 * j + 4 * k] = {r * std::cos(t), r * std::sin(t), z};
                        }
                b.element(1, group, kConductorMaterial, c, 8);
            }
    }
    return groups;
}

void magnetise(ComModul& model, int e, const Vec3& m)
{
    SolverResults& r = model.results;
    r.moment[e] = m;
    const Element& el = model.elements.element[e];
    for (int f = 1; f <= faceCount(el.type); ++f)
        r.faceCharge[e][f] = dot(el.faceNormal[f], m);
}

Vec3 sumOf(const std::vector<IndexedVector>& list)
{
    Vec3 s;
    for (const IndexedVector& v : list)
        s += v.value;
    return s;
}

} // namespace kv::solver::testing
