/*
 * Prepares and applies mirror symmetry. SetUpSymmetry builds five things in order, each step
 * reading the tables of the one before. These are each plane's orthonormal basis, its 3 × 3
 * reflection, every image's plane list, the mirrored centres and face points, and each image's
 * composite transform. Image b + j, with b = 2^(k−1) and j < b, is image j mirrored once more in
 * plane k. So mirrorGeometry and ImagePoints build each image from one already built. Index 0 of
 * every table is left unused.
 */
#include "Solver/core/Symmetry.h"

#include <cmath>
#include <string>

namespace kv::solver {

// With a unit normal: plane z = 0 through the origin and x = (1, 2, 3) give f = −6 and the image
// (1, 2, −3).
Vec3 ReflectPoint(const SymmetryData& s, int plane, const Vec3& x)
{
    const Vec3& n = s.planeNormal[plane];
    const Vec3& a = s.planePoint[plane];
    const Vec3 d = x - a;
    const double f = -2.0 * (d.x * n.x + d.y * n.y + d.z * n.z);
    return {(f * n.x + d.x) + a.x, (f * n.y + d.y) + a.y, (f * n.z + d.z) + a.z};
}

void PlaneBases(SymmetryData& s)
{
    s.planeBasis.assign(s.planeCount + 1, Mat3{});
    for (int p = 1; p <= s.planeCount; ++p) {
        const Vec3& n = s.planeNormal[p];
        Mat3& b = s.planeBasis[p];
        const double sxy = n.x * n.x + n.y * n.y;
        // A normal along ±z has no azimuth (cosP and sinP would divide by rho = 0), so the rows
        // are written out; for (0,0,1) they are (0,0,1), (0,1,0), (−1,0,0), and b1 × b2 = b3 still
        // holds.
        if (sxy == 0.0) {
            if (n.z < 0.0)
                b = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
            else
                b = {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
            continue;
        }
        // The first row is n/|n| from polar angle T and azimuth P, the second the horizontal unit
        // vector across it, the third their cross product. For n = (1,0,0) the rows are (1,0,0),
        // (0,1,0), (0,0,1).
        const double rho = std::sqrt(sxy);
        const double r = std::sqrt(n.z * n.z + sxy);
        const double sinT = rho / r, cosT = n.z / r;
        const double cosP = n.x / rho, sinP = n.y / rho;
        b[0] = {cosP * sinT, sinP * sinT, cosT};
        b[1] = {-sinP, cosP, 0.0};
        b[2] = {-cosP * cosT, -sinP * cosT, sinT};
    }
}

void PlaneReflections(SymmetryData& s)
{
    s.planeReflection.assign(s.planeCount + 1, Mat3{});
    for (int p = 1; p <= s.planeCount; ++p) {
        // Type 0 flips the normal component and keeps the tangential ones; any other type does the
        // opposite.
        const bool symmetric = s.planeType[p] == 0;
        const double sign[3] = {symmetric ? -1.0 : 1.0, symmetric ? 1.0 : -1.0, symmetric ? 1.0 : -1.0};
        const Mat3& b = s.planeBasis[p];
        Mat3& r = s.planeReflection[p];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double sum = 0.0;
                // As B is orthonormal, R is symmetric and its own inverse; for normal (0,0,1) and
                // type 0 it is diag(1, 1, −1).
                for (int k = 0; k < 3; ++k)
                    sum += b[k][i] * sign[k] * b[k][j];
                r[i][j] = sum;
            }
    }
}

namespace {

/// Mirrors image j's geometry of every element into image `target` through plane k (j = 0
/// stands for the model itself).
void mirrorGeometry(ComModul& model, int k, int j, int target)
{
    SymmetryData& s = model.symmetry;
    const int count = model.elements.elementCount;
    auto& centres = s.imageCentre[target];
    auto& faces = s.imageFacePoint[target];
    centres.assign(count + 1, Vec3{});
    faces.assign(count + 1, std::array<Vec3, 7>{});
    for (int i = 1; i <= count; ++i) {
        const Element& el = model.elements.element[i];
        // Image j is always built before target, since j < target in the numbering.
        const Vec3& c = j == 0 ? el.centroid : s.imageCentre[j][i];
        centres[i] = ReflectPoint(s, k, c);
        if (!isCompoundType(el.type))
            continue;
        // Compound type 7 has four faces, 6 five, the others six; non-compound elements keep zero
        // face points.
        const int nf = el.type == 7 ? 4 : (el.type == 6 ? 5 : 6);
        for (int f = 1; f <= nf; ++f) {
            const Vec3& q = j == 0 ? el.facePoint[f] : s.imageFacePoint[j][i][f];
            faces[i][f] = ReflectPoint(s, k, q);
        }
    }
}

} // namespace

void BuildImageElements(ComModul& model)
{
    SymmetryData& s = model.symmetry;
    const int n = s.planeCount;
    if (n > kMaxSymmetryPlanes)
        throw SymmetryLimitError("too many symmetry planes: " + std::to_string(n) + " (at most " +
                                 std::to_string(kMaxSymmetryPlanes) + ")");
    s.imageCount = ImageCountOf(n);
    s.imagePlanes.assign(s.imageCount + 1, {});
    s.imageCentre.assign(s.imageCount + 1, {});
    s.imageFacePoint.assign(s.imageCount + 1, {});
    for (int k = 1; k <= n; ++k) {
        // Plane k adds image b alone, then each earlier image j mirrored in k as b + j. With two
        // planes: 1 = {1}, 2 = {2}, 3 = {1, 2} built from image 1's geometry.
        const int b = 1 << (k - 1);
        s.imagePlanes[b] = {k};
        mirrorGeometry(model, k, 0, b);
        for (int j = 1; j < b; ++j) {
            s.imagePlanes[b + j] = s.imagePlanes[j];
            s.imagePlanes[b + j].push_back(k);
            mirrorGeometry(model, k, j, b + j);
        }
    }
}

void ImageReflections(SymmetryData& s)
{
    s.imageTransform.assign(s.imageCount + 1, Mat3{});
    for (int m = 1; m <= s.imageCount; ++m) {
        const auto& planes = s.imagePlanes[m];
        // Every image has at least one plane, so planes[0] exists; the product follows the order
        // planes were appended.
        Mat3 t = s.planeReflection[planes[0]];
        for (std::size_t l = 1; l < planes.size(); ++l) {
            const Mat3& r = s.planeReflection[planes[l]];
            Mat3 w{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    double sum = 0.0;
                    for (int k = 0; k < 3; ++k)
                        sum += t[i][k] * r[k][j];
                    w[i][j] = sum;
                }
            t = w;
        }
        s.imageTransform[m] = t;
    }
}

void SetUpSymmetry(ComModul& model)
{
    SymmetryData& s = model.symmetry;
    // Without planes the derived tables are emptied, so no images from an earlier set-up remain.
    if (s.planeCount <= 0) {
        s.planeBasis.clear();
        s.planeReflection.clear();
        s.imageCount = 0;
        s.imagePlanes.clear();
        s.imageTransform.clear();
        s.imageCentre.clear();
        s.imageFacePoint.clear();
        return;
    }
    if (s.planeCount > kMaxSymmetryPlanes)
        throw SymmetryLimitError("too many symmetry planes: " + std::to_string(s.planeCount) +
                                 " (at most " + std::to_string(kMaxSymmetryPlanes) + ")");
    // Reflections read the bases, and image transforms read the reflections and the imagePlanes
    // filled by BuildImageElements.
    PlaneBases(s);
    PlaneReflections(s);
    BuildImageElements(model);
    ImageReflections(s);
}

void ImagePoints(const SymmetryData& s, const Vec3& x, std::span<Vec3> out)
{
    const int n = s.planeCount;
    for (int k = 1; k <= n; ++k) {
        const int b = 1 << (k - 1);
        // Same recurrence as BuildImageElements, so out[m] matches image m's geometry and
        // transform.
        out[b] = ReflectPoint(s, k, x);
        for (int j = 1; j < b; ++j)
            out[b + j] = ReflectPoint(s, k, out[j]);
    }
}

} // namespace kv::solver
