/*
 * Decides which element holds a field point and takes that element's magnetic moment, so callers
 * can form B = μ0 (H + M). Each element is tested face by face: the point's offset from one corner
 * of the face is dotted with the stored face normal, and a positive value past the tolerance puts
 * the point outside. LocateFieldPoint scans the live elements in number order, then the mirrored
 * elements of the symmetry image, and the first element that holds the point or has it on a face
 * decides. The image is built lazily through the builder that setSymmetryImageBuilder stores.
 */
#include "prepost/field/FieldPointLocation.h"

#include "prepost/model/ResultsOwnership.h"

#include <array>
#include <cmath>
#include <utility>

namespace kv::prepost {
namespace {

// A function-local static, so the builder exists on first use whatever the order of static
// initialisation. It stays empty until one is set, which is why callers test it before calling.
std::function<void(ModelStore&)>& imageBuilder()
{
    static std::function<void(ModelStore&)> builder;
    return builder;
}

/// Faces tested and the corner slot each face is measured from, by element shape.
struct FaceTests {
    int count = 0;
    std::array<int, 6> corner{};
};

// For each element type this gives how many faces are tested and, for face f, the node slot the
// offset is measured from. Its normal is faceNormal slot f + 1. A type listed nowhere gets count
// 0. For example, types 3 and 7 test 4 faces from slots 1, 1, 1 and 2.
FaceTests faceTestsOf(int type)
{
    switch (type) {
    case 1: case 4: case 5: case 8: return {6, {1, 5, 3, 1, 1, 2}};
    case 2: case 6: return {5, {1, 4, 1, 2, 1, 0}};
    case 3: case 7: return {4, {1, 1, 1, 2, 0, 0}};
    default: return {};
    }
}

template <class T>
bool has(const std::vector<T>& v, std::int32_t i)
{
    // A negative index or one past the end counts as absent, so a table that is too short never
    // gets read out of range.
    return i >= 0 && static_cast<std::size_t>(i) < v.size();
}

double dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/// The face test of one element of a table (own or image) with its nodes; `onPlane` is the
/// half width of the band that counts as the face plane (0: exactly on it).
int pointInTableElement(const ElementTable& el, const NodeTable& nodes, const Point3& p, std::int32_t e,
                        double tolerance)
{
    // An element whose type entry is missing is treated as outside, not as an error.
    if (!has(el.type, e))
        return -1;
    const FaceTests faces = faceTestsOf(el.type[static_cast<std::size_t>(e)]);
    // A type with no face tests answers 0, and LocateFieldPoint reports 0 for a live element as
    // OnSurface.
    if (faces.count == 0)
        return 0;
    if (!has(el.nodes, e) || !has(el.faceNormal, e))
        return -1;
    const ElementSlots& slots = el.nodes[static_cast<std::size_t>(e)];
    const FaceData& normals = el.faceNormal[static_cast<std::size_t>(e)];
    // The loop does not stop at an on-plane face, because a later face may still put the point
    // outside. With tolerance 1e-6, s values of 5e-7, -0.2, -0.3 and -0.1 give 0. The same values
    // with one face at 2e-6 give -1.
    int result = 1;
    for (int f = 0; f < faces.count; ++f) {
        const std::int32_t node = slots[static_cast<std::size_t>(faces.corner[static_cast<std::size_t>(f)])];
        if (!has(nodes.x, node) || !has(nodes.y, node) || !has(nodes.z, node))
            return -1;
        const auto k = static_cast<std::size_t>(node);
        const Point3 d{p.x - nodes.x[k], p.y - nodes.y[k], p.z - nodes.z[k]};
        const double s = dot(d, normals[static_cast<std::size_t>(f + 1)]);
        if (!std::isfinite(s)) // no element holds a point that is not finite
            return -1;
        if (tolerance > 0.0 ? s >= tolerance : s > 0.0)
            return -1;
        if (tolerance > 0.0 ? s >= -tolerance : s == 0.0)
            result = 0;
    }
    return result;
}

bool takeMoment(const VectorSet& moments, std::int32_t k, Point3& xyz)
{
    // A moment counts only when its index lies within the set's count, its present flag is exactly
    // 1, and all three component arrays reach it.
    if (k > moments.count || !has(moments.present, k) || moments.present[static_cast<std::size_t>(k)] != 1 ||
        !has(moments.x, k) || !has(moments.y, k) || !has(moments.z, k))
        return false;
    const auto i = static_cast<std::size_t>(k);
    xyz = {moments.x[i], moments.y[i], moments.z[i]};
    return true;
}

bool anyPlaneDefined(const SymmetryPlaneTable& sym)
{
    // Plane slots run from 1 to planeSlotCount, so slot 0 is never consulted.
    for (std::int32_t c = 1; c <= sym.planeSlotCount; ++c)
        if (has(sym.planeDefined, c) && sym.planeDefined[static_cast<std::size_t>(c)] == 1)
            return true;
    return false;
}

} // namespace

// This replaces any builder set earlier. Passing an empty function turns image building off again.
void setSymmetryImageBuilder(std::function<void(ModelStore&)> builder) { imageBuilder() = std::move(builder); }

int PointInElement(const ModelStore& store, const Point3& p, std::int32_t e)
{
    // A model's own elements get a 1e-6 m band around each face plane, while image elements
    // (below) count only an exact zero as on the plane.
    return pointInTableElement(store.elements, store.nodes, p, e, 1e-6);
}

int PointInImageElement(const ModelStore& store, const Point3& p, std::int32_t j)
{
    return pointInTableElement(store.image.elements, store.image.nodes, p, j, 0.0);
}

FieldPointStatus LocateFieldPoint(ModelStore& store, Point3& xyz)
{
    // This asks resultsBelongToModel on every call. A run over many points should use the overload
    // that takes the answer.
    return LocateFieldPoint(store, xyz, resultsBelongToModel(store));
}

FieldPointStatus LocateFieldPoint(ModelStore& store, Point3& xyz, bool useMoments)
{
    // The image is built at most once while valid stays nonzero. Without a builder the flag is
    // left alone, so an image already marked valid is still searched.
    const bool planes = anyPlaneDefined(store.symmetry);
    if (planes && store.image.valid == 0 && imageBuilder()) {
        imageBuilder()(store);
        store.image.valid = 1;
    }
    // The point is copied first because `xyz` is the same object that receives the moment.
    const Point3 p = xyz;
    // Element numbers start at 1, and entries whose live flag is not 1 are skipped.
    for (std::int32_t e = 1; e <= store.elements.count; ++e) {
        if (!has(store.elements.live, e) || store.elements.live[static_cast<std::size_t>(e)] != 1)
            continue;
        const int r = PointInElement(store, p, e);
        if (r == 0)
            return FieldPointStatus::OnSurface;
        // With useMoments false, any point inside an element ends as NoMoment, even where a moment
        // is stored.
        if (r == 1)
            return useMoments && takeMoment(store.results.moment, e, xyz) ? FieldPointStatus::Located
                                                                          : FieldPointStatus::NoMoment;
    }
    // Mirrored elements only mean something while the image is current.
    if (planes && store.image.valid != 0) {
        // Image elements carry no live flag. Every number from 1 to elementCount is tested.
        for (std::int32_t j = 1; j <= store.image.elementCount; ++j) {
            const int r = PointInImageElement(store, p, j);
            if (r == 0)
                return FieldPointStatus::OnSurface;
            if (r == 1)
                return useMoments && takeMoment(store.image.results.moment, j, xyz) ? FieldPointStatus::Located
                                                                                     : FieldPointStatus::NoMoment;
        }
    }
    // Outside every element the magnetisation is zero, so the caller's B reduces to μ0 H.
    xyz = {0.0, 0.0, 0.0};
    return FieldPointStatus::Located;
}

} // namespace kv::prepost
