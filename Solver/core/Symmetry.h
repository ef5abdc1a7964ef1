#pragma once
// Symmetry images. n planes give 2^n − 1 images: image m reflects in every plane k whose bit
// k − 1 of m is set, lowest plane first. An image adds the field of the real sources taken
// at the mirrored point and turned by the image's 3 × 3 transform, which carries the plane
// types' sign rules (symmetric: the normal component of a vector changes sign; antisymmetric:
// the tangential components do). No source quantity is ever mirrored.
//
// The plane normals must be unit vectors with zero normals already dropped
// (NormalisePlaneNormals does both after reading).
#include "Solver/core/ComModul.h"

#include <span>
#include <stdexcept>

namespace kv::solver {

/// Planes beyond this count are refused: the images double with every plane and their
/// mirrored geometry grows with them (physically, three planes are the useful most).
inline constexpr int kMaxSymmetryPlanes = 10;

/// More symmetry planes than the image tables can hold.
class SymmetryLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The point x reflected in plane p: x − 2((x − A)·N)N.
Vec3 ReflectPoint(const SymmetryData& s, int plane, const Vec3& x);
/// Row-by-vector product T·v.
inline Vec3 Apply(const Mat3& t, const Vec3& v)
{
    return {t[0][0] * v.x + t[0][1] * v.y + t[0][2] * v.z, t[1][0] * v.x + t[1][1] * v.y + t[1][2] * v.z,
            t[2][0] * v.x + t[2][1] * v.y + t[2][2] * v.z};
}

/// Fills planeBasis: rows b1 = the unit normal, b2, b3 with b3 = b1 × b2.
void PlaneBases(SymmetryData& s);
/// Fills planeReflection: Bᵀ·diag(sN, sT, sT)·B with (−1, +1) for type 0, (+1, −1) otherwise.
void PlaneReflections(SymmetryData& s);
/// Fills imagePlanes, imageCentre and imageFacePoint for every image (face points for
/// compound elements only). Throws SymmetryLimitError above kMaxSymmetryPlanes planes.
void BuildImageElements(ComModul& model);
/// Fills imageTransform: R(p1)·R(p2)·…·R(pc) over the image's planes.
void ImageReflections(SymmetryData& s);
/// Runs the four set-up steps in order; with no planes it clears the derived tables.
void SetUpSymmetry(ComModul& model);

/// Number of images of n planes, 2^n − 1.
inline int ImageCountOf(int planes) { return planes > 0 ? (1 << planes) - 1 : 0; }
/// out[m] = x mirrored into image m for m = 1..2^n − 1; out needs 2^n entries (out[0]
/// untouched). Nothing is written without planes.
void ImagePoints(const SymmetryData& s, const Vec3& x, std::span<Vec3> out);

} // namespace kv::solver
