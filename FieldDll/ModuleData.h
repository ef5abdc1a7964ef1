#pragma once
// The library's own copy of the solver's model data, built from one field request. The
// request's arrays are only read; the orientation fix and everything derived work on the
// copy.
#include "Solver/core/ComModul.h"
#include "Solver/core/Geometry.h"

#include <cstdint>
#include <optional>

namespace kv::fielddll {

/// The borrowed arguments of one BCAL call (see Hestor40.h for their meaning and extents).
struct RequestArgs {
    std::int32_t nodeCount = 0, elementCount = 0, groupCount = 0, materialCount = 0, planeCount = 0;
    const std::int32_t* nodeNumber = nullptr;
    const double *nodeX = nullptr, *nodeY = nullptr, *nodeZ = nullptr;
    const std::int32_t *elementMaterial = nullptr, *elementGroup = nullptr, *elementType = nullptr;
    const std::int32_t* elementNodes = nullptr;
    const double *elementCentreX = nullptr, *elementCentreY = nullptr, *elementCentreZ = nullptr;
    const double *groupCurrentX = nullptr, *groupCurrentY = nullptr, *groupCurrentZ = nullptr;
    const std::int32_t *planeNumber = nullptr, *planeType = nullptr;
    const double *planePointX = nullptr, *planePointY = nullptr, *planePointZ = nullptr;
    const double *planeNormalX = nullptr, *planeNormalY = nullptr, *planeNormalZ = nullptr;
    const double *momentX = nullptr, *momentY = nullptr, *momentZ = nullptr;
    const double* faceCharge = nullptr;
    const std::int16_t* materialKind = nullptr;
};

/// The model of the request with its derived geometry, symmetry tables and triangle frames,
/// ready for FieldAtPoint; nullopt when the request cannot be evaluated (negative counts,
/// unknown or negative node numbers, a group outside 1..NC where its current would be read,
/// a zero plane normal, too many planes). May throw std::bad_alloc.
///
/// Node numbers serve only to find node positions, so the copy numbers its nodes by
/// position (1..NP) and stores positions in the element slots: the lookup then needs no map
/// as large as the caller's highest node number. A node number borne twice resolves to its
/// last position. Slots beyond a shape's corner count, and all slots of elements of other
/// types (they get no geometry and add no field), are emptied.
std::optional<solver::ComModul> BuildModuleData(const RequestArgs& request);


} // namespace kv::fielddll
