#pragma once
// Which element holds a field point, and the magnetisation there: the flux density is
// B = μ0 (H + M), M being the moment of that element, or zero outside every element.
#include "prepost/model/ModelStore.h"

#include <functional>

namespace kv::prepost {

/// What LocateFieldPoint found.
enum class FieldPointStatus : std::int16_t {
    OnSurface = -1, ///< the point lies on an element surface; B is not defined there
    NoMoment = 0,   ///< inside an element that has no moment entry
    Located = 1,    ///< inside an element with a moment, or outside every element
};

/// Finds the element that holds the point: live elements in number order first, then the
/// mirrored elements of the symmetry image, stopping at the first that holds the point or
/// has it on its surface. Located: `xyz` becomes that element's moment in A/m (the mirrored
/// moment for an image element), or 0, 0, 0 outside every element. Otherwise `xyz` is left
/// as it was. Builds the symmetry image first when a plane is defined and the image is not
/// valid (through the builder set below), and marks it valid.
/// Stored moments count only when the results are the model's (resultsBelongToModel):
/// otherwise a point inside an element is NoMoment, as in a never-solved model.
FieldPointStatus LocateFieldPoint(ModelStore& store, Point3& xyz);

/// The same with the ownership of the stored results decided by the caller (`useMoments`
/// = resultsBelongToModel, found once for a run of many points).
FieldPointStatus LocateFieldPoint(ModelStore& store, Point3& xyz, bool useMoments);

/// 1 inside element e, 0 on its surface (within 1e-6 m of a face plane and outside none),
/// -1 outside. An element of a type without faces answers 0.
int PointInElement(const ModelStore& store, const Point3& p, std::int32_t e);

/// The same for image element j of the symmetry image, with no tolerance.
int PointInImageElement(const ModelStore& store, const Point3& p, std::int32_t j);

/// The builder of the symmetry image (the model-editing code provides it). Until one is
/// set, a model with planes is searched without its mirrored elements.
void setSymmetryImageBuilder(std::function<void(ModelStore&)> builder);

} // namespace kv::prepost
