/*
 * Test helpers that load BCAL from the built shared object, pack a solver model into a
 * FieldRequest, and compute a model's field both through the library and directly through
 * FieldAtPoint. PackRequest copies nodes, elements, group currents, material kinds and planes into
 * the vectors, then pads every empty array to one entry, because CallBcal passes each vector's
 * first element. LibraryField works on a copy of the request: SetPoints fills the point arrays,
 * CallBcal overwrites them with μ0·H, and PointsOf reads them back. WithSymmetrySetUp prepares a
 * model the way the solver does before SolverField evaluates it point by point.
 */
#include "FieldDll/tests/LibraryTestSupport.h"

#include "FieldDll/ModuleData.h"
#include "Solver/core/FieldAtPoint.h"
#include "Solver/core/Geometry.h"
#include "Solver/core/MaterialLookup.h"
#include "Solver/core/Symmetry.h"

#include <dlfcn.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kv::fielddll::testing {

using solver::ComModul;
using solver::Vec3;

BcalEntry LoadedBcal()
{
    // The library is loaded on the first call only. If dlopen or dlsym throws, the static stays
    // uninitialised, so the next call tries again.
    static const BcalEntry entry = [] {
        void* handle = dlopen(KV_BIN_DIR "/libHestor40.so", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw std::runtime_error(std::string("dlopen: ") + dlerror());
        void* symbol = dlsym(handle, "BCAL");
        if (!symbol)
            throw std::runtime_error(std::string("dlsym: ") + dlerror());
        return reinterpret_cast<BcalEntry>(symbol);
    }();
    return entry;
}

namespace {

// An empty vector has no first element whose address could be passed. One default entry is added
// while the matching count stays at zero, so the library reads nothing from it.
template <class T>
void keepOneEntry(std::vector<T>& v)
{
    if (v.empty())
        v.push_back(T{});
}

} // namespace

FieldRequest PackRequest(const ComModul& m)
{
    FieldRequest q;
    q.nodeCount = m.nodes.nodeCount;
    for (int i = 1; i <= m.nodes.nodeCount; ++i) {
        q.nodeNumber.push_back(m.nodes.nodeNumber[i]);
        q.nodeX.push_back(m.nodes.nodeXyz[i].x);
        q.nodeY.push_back(m.nodes.nodeXyz[i].y);
        q.nodeZ.push_back(m.nodes.nodeXyz[i].z);
    }
    q.elementCount = m.elements.elementCount;
    int largestMaterial = 0;
    for (int e = 1; e <= m.elements.elementCount; ++e) {
        const solver::Element& el = m.elements.element[e];
        q.elementMaterial.push_back(el.material);
        q.elementGroup.push_back(el.group);
        q.elementType.push_back(el.type);
        for (int s = 1; s <= 8; ++s)
            q.elementNodes.push_back(el.nodes[s]);
        q.elementCentreX.push_back(el.centroid.x);
        q.elementCentreY.push_back(el.centroid.y);
        q.elementCentreZ.push_back(el.centroid.z);
        // Elements past the model's moment or charge counts get zero sources.
        const Vec3 mo = e <= m.results.momentCount ? m.results.moment[e] : Vec3{};
        q.momentX.push_back(mo.x);
        q.momentY.push_back(mo.y);
        q.momentZ.push_back(mo.z);
        for (int f = 1; f <= 6; ++f)
            q.faceCharge.push_back(e <= m.results.chargeCount ? m.results.faceCharge[e][f] : 0.0);
        largestMaterial = std::max(largestMaterial, el.material);
    }
    q.groupCount = m.elements.largestGroup;
    for (int g = 1; g <= q.groupCount; ++g) {
        // current holds entries 0..size−1, so any group at or past its size gets zero current. For
        // example, with largestGroup 3 and size 3, group 3 gets zero.
        const Vec3 j = g < static_cast<int>(m.sources.current.size()) ? m.sources.current[g] : Vec3{};
        q.groupCurrentX.push_back(j.x);
        q.groupCurrentY.push_back(j.y);
        q.groupCurrentZ.push_back(j.z);
    }
    // At least one material is packed, so materialKind is never empty, even when no element has a
    // material above 0.
    q.materialCount = std::max(1, largestMaterial);
    for (int k = 1; k <= q.materialCount; ++k)
        q.materialKind.push_back(static_cast<std::int16_t>(solver::MaterialKindOf(m.materials, k)));
    const auto& s = m.symmetry;
    q.planeCount = s.planeCount;
    for (int p = 1; p <= s.planeCount; ++p) {
        q.planeNumber.push_back(s.planeOrdinal[p]);
        q.planeType.push_back(s.planeType[p]);
        q.planePointX.push_back(s.planePoint[p].x);
        q.planePointY.push_back(s.planePoint[p].y);
        q.planePointZ.push_back(s.planePoint[p].z);
        q.planeNormalX.push_back(s.planeNormal[p].x);
        q.planeNormalY.push_back(s.planeNormal[p].y);
        q.planeNormalZ.push_back(s.planeNormal[p].z);
    }
    for (auto* v : {&q.nodeNumber, &q.elementMaterial, &q.elementGroup, &q.elementType,
                    &q.planeNumber, &q.planeType})
        keepOneEntry(*v);
    for (auto* v : {&q.nodeX, &q.nodeY, &q.nodeZ, &q.elementCentreX, &q.elementCentreY,
                    &q.elementCentreZ, &q.groupCurrentX, &q.groupCurrentY, &q.groupCurrentZ,
                    &q.planePointX, &q.planePointY, &q.planePointZ, &q.planeNormalX,
                    &q.planeNormalY, &q.planeNormalZ, &q.momentX, &q.momentY, &q.momentZ,
                    &q.faceCharge})
        keepOneEntry(*v);
    // Padded with a full row of eight slots, the extent one element uses.
    if (q.elementNodes.empty())
        q.elementNodes.assign(8, 0);
    return q;
}

void SetPoints(FieldRequest& q, std::span<const Vec3> points)
{
    q.pointCount = static_cast<std::int32_t>(points.size());
    q.pointX.clear();
    q.pointY.clear();
    q.pointZ.clear();
    for (const Vec3& p : points) {
        q.pointX.push_back(p.x);
        q.pointY.push_back(p.y);
        q.pointZ.push_back(p.z);
    }
    // pointCount stays the true count, so an empty list passes 0 and the padding is never read.
    keepOneEntry(q.pointX);
    keepOneEntry(q.pointY);
    keepOneEntry(q.pointZ);
}

std::vector<Vec3> PointsOf(const FieldRequest& q)
{
    std::vector<Vec3> out;
    for (std::int32_t i = 0; i < q.pointCount; ++i)
        out.push_back({q.pointX[i], q.pointY[i], q.pointZ[i]});
    return out;
}

std::vector<Vec3> LibraryField(const FieldRequest& request, std::span<const Vec3> points)
{
    FieldRequest q = request;
    SetPoints(q, points);
    CallBcal(LoadedBcal(), q);
    return PointsOf(q);
}

ComModul WithSymmetrySetUp(ComModul model)
{
    // Normalised first, in the order the solver prepares a model after reading, so the symmetry
    // tables are built from unit normals.
    solver::NormalisePlaneNormals(model.symmetry);
    solver::SetUpSymmetry(model);
    return model;
}

std::vector<Vec3> SolverField(const ComModul& model, std::span<const Vec3> points)
{
    std::vector<Vec3> out;
    for (const Vec3& p : points)
        out.push_back(solver::FieldAtPoint(model, p));
    return out;
}

} // namespace kv::fielddll::testing
