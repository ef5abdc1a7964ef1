// The moment stages' view of the material lookups, field kernels and symmetry images.
#include "Solver/MomentSeam.h"

namespace kv::solver::seam {

namespace {

// Searches material slots 1..materialCount, also capped by the entry vector's size, so an
// oversized count never reads past the table. The first match wins when ids repeat.
const MaterialEntry* findMaterial(const ComModul& m, int id)
{
    for (int k = 1; k <= m.materials.materialCount && k < static_cast<int>(m.materials.entry.size()); ++k)
        if (m.materials.entry[k].id == id)
            return &m.materials.entry[k];
    return nullptr;
}

} // namespace

int materialKind(const ComModul& m, int materialId)
{
    const MaterialEntry* e = findMaterial(m, materialId);
    // Kind 0 when no entry carries the id.
    return e ? e->kind : 0;
}

double materialValue(const ComModul&, int) { return 0.0; }

void materialCurve(const ComModul&, int, double, double& c, double& dc)
{
    c = 0.0;
    dc = 0.0;
}

Vec3 magnetisedField(const ComModul&, int, const Vec3&, const Vec3&) { return {}; }

std::array<Vec3, 3> unitMagnetisedFields(const ComModul& m, int e, const Vec3& p)
{
    // The responses to unit magnetisation along x, y and z, in that order, so a caller can combine
    // them linearly with the three magnetisation components.
    return {magnetisedField(m, e, p, {1, 0, 0}), magnetisedField(m, e, p, {0, 1, 0}),
            magnetisedField(m, e, p, {0, 0, 1})};
}

Vec3 currentField(const ComModul&, int, const Vec3&, const Vec3&) { return {}; }

Vec3 faceChargeField(const ComModul&, int, int, const Vec3&, double) { return {}; }

int imageCount(const ComModul&) { return 0; }
Vec3 imageTransform(const ComModul&, int, const Vec3& v) { return v; }
// The image index is not used here, and element e is indexed without a range check.
Vec3 imageCentre(const ComModul& m, int e, int) { return m.elements.element[e].centroid; }
Vec3 imageFacePoint(const ComModul& m, int e, int f, int) { return m.elements.element[e].facePoint[f]; }

} // namespace kv::solver::seam
