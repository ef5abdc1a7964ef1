#pragma once
// A field request held in vectors, and the call that hands it to BCAL. Each vector holds the
// 1-based array of the same name from its first element on (entry k − 1 is element k), with
// exactly the extent its count gives; elementNodes and faceCharge run with the slot or face
// fastest (8 and 6 entries per element).
#include "FieldDll/Hestor40.h"

#include <cstdint>
#include <vector>

namespace kv::fielddll {

struct FieldRequest {
    std::int32_t nodeCount = 0, elementCount = 0, groupCount = 0, materialCount = 0, planeCount = 0;
    std::vector<std::int32_t> nodeNumber;
    std::vector<double> nodeX, nodeY, nodeZ;
    std::vector<std::int32_t> elementMaterial, elementGroup, elementType;
    std::vector<std::int32_t> elementNodes; ///< 8 per element
    std::vector<double> elementCentreX, elementCentreY, elementCentreZ;
    std::vector<double> groupCurrentX, groupCurrentY, groupCurrentZ; ///< A/m²
    std::vector<std::int32_t> planeNumber, planeType;
    std::vector<double> planePointX, planePointY, planePointZ;
    std::vector<double> planeNormalX, planeNormalY, planeNormalZ;
    std::vector<double> momentX, momentY, momentZ; ///< μ0·M, T
    std::vector<double> faceCharge;                ///< 6 per element, μ0·σ, T
    std::vector<std::int16_t> materialKind;
    std::int32_t pointCount = 0;
    std::vector<double> pointX, pointY, pointZ; ///< in: points, m; out: μ0·H, T

    friend bool operator==(const FieldRequest&, const FieldRequest&) = default;
};

/// Calls `entry` with the addresses of the request's counts and of the first element of each
/// array, in the entry's order. The caller keeps every array at least one entry long (an
/// empty vector has no first element to pass): the library reads none beyond the counts.
inline void CallBcal(BcalEntry entry, FieldRequest& q)
{
    entry(&q.nodeCount, &q.elementCount, &q.groupCount, &q.materialCount, &q.planeCount,
          q.nodeNumber.data(), q.nodeX.data(), q.nodeY.data(), q.nodeZ.data(),
          q.elementMaterial.data(), q.elementGroup.data(), q.elementType.data(),
          q.elementNodes.data(), q.elementCentreX.data(), q.elementCentreY.data(),
          q.elementCentreZ.data(), q.groupCurrentX.data(), q.groupCurrentY.data(),
          q.groupCurrentZ.data(), q.planeNumber.data(), q.planeType.data(), q.planePointX.data(),
          q.planePointY.data(), q.planePointZ.data(), q.planeNormalX.data(), q.planeNormalY.data(),
          q.planeNormalZ.data(), q.momentX.data(), q.momentY.data(), q.momentZ.data(),
          q.faceCharge.data(), q.materialKind.data(), &q.pointCount, q.pointX.data(),
          q.pointY.data(), q.pointZ.data());
}

} // namespace kv::fielddll
