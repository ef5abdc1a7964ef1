#pragma once
// What the moment stages take from the material lookups, the field kernels and the symmetry
// images, in one place: the stages ask these questions per element, face and image.
#include "Solver/core/ComModul.h"

#include <array>

namespace kv::solver::seam {

int materialKind(const ComModul& m, int materialId);
double materialValue(const ComModul& m, int materialId);
/// The moment-method coefficient c at m2 and its slope dc/dm2.
void materialCurve(const ComModul& m, int materialId, double m2, double& c, double& dc);

/// Field at p of element e uniformly magnetised with `magnetisation` (kernel by shape).
Vec3 magnetisedField(const ComModul& m, int e, const Vec3& p, const Vec3& magnetisation);
/// The fields at p of element e magnetised with unit x, y and z magnetisation, sharing the
/// element's geometry between the three.
std::array<Vec3, 3> unitMagnetisedFields(const ComModul& m, int e, const Vec3& p);
/// Field at p of element e carrying current density j.
Vec3 currentField(const ComModul& m, int e, const Vec3& p, const Vec3& j);
/// Field at p of face f of compound element e with uniform charge density sigma: its surface
/// triangles (types 5 to 7) or its quadrilateral (type 8).
Vec3 faceChargeField(const ComModul& m, int e, int f, const Vec3& p, double sigma);

/// Images of the symmetry planes: 2^p − 1, or 0 without planes.
int imageCount(const ComModul& m);
/// T(image), the product of the image's plane reflections.
const Mat3& imageMatrix(const ComModul& m, int image);
/// T(image) applied to v.
Vec3 imageTransform(const ComModul& m, int image, const Vec3& v);
Vec3 imageCentre(const ComModul& m, int e, int image);
Vec3 imageFacePoint(const ComModul& m, int e, int f, int image);

} // namespace kv::solver::seam
