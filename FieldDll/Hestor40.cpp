// The library entry. Everything is built afresh inside the call and released before it
// returns, so calls cannot influence one another; the only output is the three point
// arrays, written after every point has been computed, so a call that fails leaves them
// whole.
#include "FieldDll/Hestor40.h"

#include "FieldDll/ModuleData.h"
#include "Solver/core/FieldAtPoint.h"

#include <vector>

#define KV_EXPORT __attribute__((visibility("default")))

namespace kv::fielddll {
namespace {

void evaluate(const RequestArgs& request, std::int32_t pointCount, double* pointX, double* pointY,
              double* pointZ)
{
    const auto n = static_cast<std::size_t>(pointCount);
    std::vector<solver::Vec3> field(n);
    const std::optional<solver::ComModul> model = BuildModuleData(request);
    if (!model)
        return;
    // One point after another on the caller's thread: the library starts no thread.
    for (std::size_t i = 0; i < n; ++i)
        field[i] = solver::FieldAtPoint(*model, {pointX[i], pointY[i], pointZ[i]});
    for (std::size_t i = 0; i < n; ++i) {
        pointX[i] = field[i].x;
        pointY[i] = field[i].y;
        pointZ[i] = field[i].z;
    }
}

} // namespace
} // namespace kv::fielddll

extern "C" KV_EXPORT void BCAL(
    const std::int32_t* nodeCount, const std::int32_t* elementCount, const std::int32_t* groupCount,
    const std::int32_t* materialCount, const std::int32_t* planeCount, const std::int32_t* nodeNumber,
    const double* nodeX, const double* nodeY, const double* nodeZ, const std::int32_t* elementMaterial,
    const std::int32_t* elementGroup, const std::int32_t* elementType, const std::int32_t* elementNodes,
    const double* elementCentreX, const double* elementCentreY, const double* elementCentreZ,
    const double* groupCurrentX, const double* groupCurrentY, const double* groupCurrentZ,
    const std::int32_t* planeNumber, const std::int32_t* planeType, const double* planePointX,
    const double* planePointY, const double* planePointZ, const double* planeNormalX,
    const double* planeNormalY, const double* planeNormalZ, const double* momentX,
    const double* momentY, const double* momentZ, const double* faceCharge,
    const std::int16_t* materialKind, const std::int32_t* pointCount, double* pointX, double* pointY,
    double* pointZ)
{
    // Nothing may leave the library: the caller is a C-level binding that cannot catch, and
    // an exception (memory exhausted, too large a request) must not end its process.
    try {
        if (*pointCount <= 0)
            return;
        kv::fielddll::RequestArgs r;
        r.nodeCount = *nodeCount;
        r.elementCount = *elementCount;
        r.groupCount = *groupCount;
        r.materialCount = *materialCount;
        r.planeCount = *planeCount;
        r.nodeNumber = nodeNumber;
        r.nodeX = nodeX;
        r.nodeY = nodeY;
        r.nodeZ = nodeZ;
        r.elementMaterial = elementMaterial;
        r.elementGroup = elementGroup;
        r.elementType = elementType;
        r.elementNodes = elementNodes;
        r.elementCentreX = elementCentreX;
        r.elementCentreY = elementCentreY;
        r.elementCentreZ = elementCentreZ;
        r.groupCurrentX = groupCurrentX;
        r.groupCurrentY = groupCurrentY;
        r.groupCurrentZ = groupCurrentZ;
        r.planeNumber = planeNumber;
        r.planeType = planeType;
        r.planePointX = planePointX;
        r.planePointY = planePointY;
        r.planePointZ = planePointZ;
        r.planeNormalX = planeNormalX;
        r.planeNormalY = planeNormalY;
        r.planeNormalZ = planeNormalZ;
        r.momentX = momentX;
        r.momentY = momentY;
        r.momentZ = momentZ;
        r.faceCharge = faceCharge;
        r.materialKind = materialKind;
        kv::fielddll::evaluate(r, *pointCount, pointX, pointY, pointZ);
    } catch (...) {
    }
}
