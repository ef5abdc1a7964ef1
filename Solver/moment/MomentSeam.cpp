// The moment stages' view of the material lookups, field kernels and symmetry images.
#include "Solver/moment/MomentSeam.h"

#include "Solver/core/CurrentField.h"
#include "Solver/core/Determinant.h"
#include "Solver/core/FaceTriangles.h"
#include "Solver/core/FaceKernels.h"
#include "Solver/core/MagnetField.h"
#include "Solver/core/MaterialLookup.h"
#include "Solver/core/PreparedSource.h"
#include "Solver/core/Symmetry.h"
#include "Solver/modelfile/Matereal.h"

#include <cmath>

namespace kv::solver::seam {

int materialKind(const ComModul& m, int materialId) { return MaterialKindOf(m.materials, materialId); }

double materialValue(const ComModul& m, int materialId) { return MaterialValueOf(m.materials, materialId); }

void materialCurve(const ComModul& m, int materialId, double m2, double& c, double& dc)
{
    // Unpacks the curve's value and slope into the caller's c and dc.
    const CurveValue v = EvalMaterialCurve(m.materials, materialId, m2);
    c = v.value;
    dc = v.slope;
}

Vec3 magnetisedField(const ComModul& m, int e, const Vec3& p, const Vec3& magnetisation)
{
    return MagnetFieldOfElement(m, e, p, magnetisation);
}

// Builds the prepared source for e on every call, then evaluates its three unit fields at p.
std::array<Vec3, 3> unitMagnetisedFields(const ComModul& m, int e, const Vec3& p)
{
    // The same rule as the fill's prepared sources, so a single evaluation agrees with it.
    return PreparedUnitFields(PrepareSource(m, e), p);
}

Vec3 currentField(const ComModul& m, int e, const Vec3& p, const Vec3& j)
{
    return CurrentFieldOfElement(m, e, p, j);
}

Vec3 faceChargeField(const ComModul& m, int e, int f, const Vec3& p, double sigma)
{
    const Element& el = m.elements.element[e];
    return CompoundFaceField(el.type, f, ElementCorners(m, e), el.triangleFrame, p, sigma);
}

// Without symmetry planes the count is 0 whatever imageCount holds, so loops over images run no
// times.
int imageCount(const ComModul& m) { return m.symmetry.planeCount > 0 ? m.symmetry.imageCount : 0; }

// Returns a reference into the model's symmetry table. The image index is not checked here.
const Mat3& imageMatrix(const ComModul& m, int image) { return m.symmetry.imageTransform[image]; }

Vec3 imageTransform(const ComModul& m, int image, const Vec3& v) { return Apply(imageMatrix(m, image), v); }

// This and imageFacePoint read stored tables indexed [image][e], and [f] for face points. They do
// not apply imageMatrix to the element's geometry.
Vec3 imageCentre(const ComModul& m, int e, int image) { return m.symmetry.imageCentre[image][e]; }

Vec3 imageFacePoint(const ComModul& m, int e, int f, int image)
{
    return m.symmetry.imageFacePoint[image][e][f];
}

} // namespace kv::solver::seam
