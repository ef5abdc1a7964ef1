#pragma once
// The magnetic flux through a polygon of picked nodes: the polygon is fanned into triangles
// from its first corner, each triangle is covered with N² field points (the centroids of
// N² equal sub-triangles), and B·n at each point stands for its sub-triangle's area.
#include "prepost/field/FieldRequestPacking.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kv::prepost {

/// Largest division count accepted (N² field points per triangle).
inline constexpr std::int32_t kMaxCrossDivisions = 1000;

/// Unit normal of the polygon through the corners' nodes, by the right-hand rule along the
/// pick order: the normalised sum of the cross products at every corner; the zero vector
/// when that sum vanishes (collinear corners).
Point3 CrossSectionNormal(const ModelStore& store, std::span<const std::int32_t> corners);

/// The N² field points of triangle c1 c2 c3: upright sub-triangles first (rows from c1
/// towards c3), then the inverted ones, each the centroid of its sub-triangle.
std::vector<Point3> FluxCalPoints(const Point3& c1, const Point3& c2, const Point3& c3, std::int32_t n);

/// Area of one of the N² sub-triangles of c1 c2 c3, m².
double TriArea(const Point3& c1, const Point3& c2, const Point3& c3, std::int32_t n);

struct CrossSectionResult {
    bool computed = false;
    std::optional<CodedMessage> message; ///< the message that ended the calculation
    double flux = 0.0;                   ///< Wb, signed by the pick order
    Point3 meanB;                        ///< T, the plain mean of the triangles' means
    bool allOnSurface = false;           ///< every field point lay on an element surface
    std::string detail;                  ///< the reason behind UK941/UK939
};

/// Flux through the polygon of `corners` (node numbers, at least 3) with division count
/// n (1..kMaxCrossDivisions), from the request packed when the dialog opened; `progress`
/// gets the fraction of field points done (0..1) after each point.
///
/// Each triangle's points go to the library in one pass. Points inside an element without
/// a moment cannot be given a flux density, so the calculation refuses (UK933) rather than
/// count them as zero. A point on an element surface takes the mean flux density of the
/// located points of its triangle. When every point of the polygon is on surfaces the
/// flux and mean are 0 and allOnSurface is set; when only some triangles lie wholly on
/// surfaces it refuses (UK940). UK941: no library; UK939: the request cannot be evaluated
/// or the field is not finite.
CrossSectionResult computeCrossSectionFlux(ModelStore& store, const FieldRequest& request,
                                           std::span<const std::int32_t> corners, std::int32_t n,
                                           const std::function<void(double)>& progress = {}, int threads = 0);

} // namespace kv::prepost
