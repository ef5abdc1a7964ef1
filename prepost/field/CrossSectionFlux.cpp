/*
 * Integrates the field through a polygon given by node numbers. The polygon is fanned from its
 * first corner into triangles. Each triangle is cut into n² smaller ones, and FluxCalPoints
 * returns their centroids. The field library evaluates those points, and LocateFieldPoint decides
 * for each one whether it counts. The flux adds B·normal times the small-triangle area from
 * TriArea, so it relies on CrossSectionNormal's unit normal and on the n² point layout.
 */
#include "prepost/field/CrossSectionFlux.h"

#include "prepost/field/FieldLibrary.h"
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FieldPointLocation.h"
#include "prepost/model/ResultsOwnership.h"

#include <cmath>

namespace kv::prepost {
namespace {

// A number outside any of the three coordinate arrays yields a default Point3 rather than failing.
Point3 nodeAt(const ModelStore& store, std::int32_t node)
{
    const NodeTable& t = store.nodes;
    if (node < 0 || static_cast<std::size_t>(node) >= t.x.size() || static_cast<std::size_t>(node) >= t.y.size() ||
        static_cast<std::size_t>(node) >= t.z.size())
        return {};
    const auto k = static_cast<std::size_t>(node);
    return {t.x[k], t.y[k], t.z[k]};
}

Point3 minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

// Sums the cross products of each pair of consecutive edges and scales the sum to unit length. A
// unit square in the xy plane, taken anticlockwise, gives four (0,0,1) terms and so (0,0,1). A
// zero sum gives a default Point3.
Point3 CrossSectionNormal(const ModelStore& store, std::span<const std::int32_t> corners)
{
    const std::size_t k = corners.size();
    if (k < 3)
        return {};
    Point3 n;
    for (std::size_t i = 0; i < k; ++i) {
        const Point3 p0 = nodeAt(store, corners[i]), p1 = nodeAt(store, corners[(i + 1) % k]),
                     p2 = nodeAt(store, corners[(i + 2) % k]);
        const Point3 c = cross(minus(p1, p0), minus(p2, p1));
        n = {n.x + c.x, n.y + c.y, n.z + c.z};
    }
    const double nn = n.x * n.x + n.y * n.y + n.z * n.z;
    if (nn == 0.0)
        return {};
    const double r = 1.0 / std::sqrt(nn);
    return {n.x * r, n.y * r, n.z * r};
}

std::vector<Point3> FluxCalPoints(const Point3& c1, const Point3& c2, const Point3& c3, std::int32_t n)
{
    std::vector<Point3> points;
    points.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    const double m = 1.0 / (3.0 * n);
    const auto add = [&](double w1, double w2, double w3) {
        points.push_back({c2.x * w2 + c1.x * w1 + c3.x * w3, c2.y * w2 + c1.y * w1 + c3.y * w3,
                          c2.z * w2 + c1.z * w1 + c3.z * w3});
    };
    // The first loop yields the n(n+1)/2 upright small triangles and the second the n(n−1)/2
    // inverted ones, n² points in all. For n = 2 the weights are (4,1,1)/6 in three rotations plus
    // (2,2,2)/6; each triple sums to 1.
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j <= n - 1 - i; ++j)
            add((3.0 * n - 3.0 * i - 3.0 * j - 2) * m, (3.0 * j + 1) * m, (3.0 * i + 1) * m);
    for (std::int32_t i = 0; i <= n - 2; ++i)
        for (std::int32_t j = 0; j <= n - 2 - i; ++j)
            add((3.0 * n - 3.0 * i - 3.0 * j - 4) * m, (3.0 * j + 2) * m, (3.0 * i + 2) * m);
    return points;
}

// Area of one of the n² small triangles: for (0,0,0), (1,0,0), (0,1,0) and n = 2, it is 0.5 / 4 =
// 0.125.
double TriArea(const Point3& c1, const Point3& c2, const Point3& c3, std::int32_t n)
{
    const Point3 c = cross(minus(c2, c1), minus(c3, c1));
    return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) * 0.5 / (static_cast<double>(n) * n);
}

CrossSectionResult computeCrossSectionFlux(ModelStore& store, const FieldRequest& request,
                                           std::span<const std::int32_t> corners, std::int32_t n,
                                           const std::function<void(double)>& progress, int threads)
{
    CrossSectionResult result;
    // Too few corners, or n outside 1 to kMaxCrossDivisions, return the default result, with
    // computed unset and no message.
    if (corners.size() < 3 || n < 1 || n > kMaxCrossDivisions)
        return result;
    const Point3 normal = CrossSectionNormal(store, corners);
    const auto perTriangle = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    const double total = static_cast<double>(perTriangle * (corners.size() - 2));
    const double w = 1.0 / static_cast<double>(perTriangle);
    double done = 0.0;

    // The packing left the moments out on the same rule; decided once for every point.
    const bool useMoments = resultsBelongToModel(store);
    double flux = 0.0;
    Point3 sum;
    std::size_t triangles = 0, triangleOnSurface = 0;
    std::vector<Point3> h;
    for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
        const Point3 c1 = nodeAt(store, corners[0]), c2 = nodeAt(store, corners[i]), c3 = nodeAt(store, corners[i + 1]);
        const std::vector<Point3> points = FluxCalPoints(c1, c2, c3, n);
        switch (evaluateField(request, points, h, threads, &result.detail)) {
        case FieldEvaluation::Done:
            break;
        case FieldEvaluation::LibraryMissing:
            result.message = fieldmsg::libraryMissing(kCrossCaption);
            return result;
        case FieldEvaluation::Refused:
        case FieldEvaluation::NotFinite:
            result.message = fieldmsg::notComputable(kCrossCaption);
            return result;
        }

        // B at the located points; surface points are filled in below.
        Point3 located;
        std::size_t locatedCount = 0;
        for (std::size_t p = 0; p < points.size(); ++p) {
            Point3 m = points[p];
            const FieldPointStatus status = LocateFieldPoint(store, m, useMoments);
            if (status == FieldPointStatus::NoMoment) {
                result.message = fieldmsg::UK933;
                return result;
            }
            if (status == FieldPointStatus::Located) {
                // B at a point is kFieldMu0 times the sum of the evaluated field and the value
                // LocateFieldPoint leaves in m.
                located.x += (h[p].x + m.x) * kFieldMu0;
                located.y += (h[p].y + m.y) * kFieldMu0;
                located.z += (h[p].z + m.z) * kFieldMu0;
                ++locatedCount;
            }
            done += 1.0;
            if (progress)
                progress(done / total);
        }
        Point3 bsum = located;
        if (locatedCount == 0) {
            ++triangleOnSurface;
        } else if (locatedCount < points.size()) {
            // B is not defined on a face; its normal part is continuous across the face, so
            // the triangle's other points stand in for it rather than a zero.
            const double fill = static_cast<double>(points.size() - locatedCount) / static_cast<double>(locatedCount);
            // With 4 points and 3 located, fill is 1/3 and bsum is the located sum times 4/3, as
            // if the fourth point had their mean.
            bsum = {located.x * (1 + fill), located.y * (1 + fill), located.z * (1 + fill)};
        }
        // w = 1/n² turns bsum into the triangle's mean B; the final mean weights every triangle
        // alike, whatever its area.
        sum = {sum.x + bsum.x * w, sum.y + bsum.y * w, sum.z + bsum.z * w};
        ++triangles;
        flux += (bsum.x * normal.x + bsum.y * normal.y + bsum.z * normal.z) * TriArea(c1, c2, c3, n);
    }
    // If no triangle has a located point, the result counts as computed, with flux and mean left
    // at their defaults. If only some triangles lack located points, the result is refused with
    // UK940.
    if (triangleOnSurface == triangles) {
        result.computed = true;
        result.allOnSurface = true;
        return result;
    }
    if (triangleOnSurface > 0) {
        result.message = fieldmsg::UK940;
        return result;
    }
    const double r = 1.0 / static_cast<double>(triangles);
    result.computed = true;
    result.flux = flux;
    result.meanB = {sum.x * r, sum.y * r, sum.z * r};
    return result;
}

} // namespace kv::prepost
