#pragma once
// Packing the model of the store into the request the field library takes, and the check
// that a packed request is one the library can evaluate.
#include "FieldDll/FieldRequest.h"
#include "prepost/model/ModelStore.h"

#include <optional>
#include <string>

namespace kv::prepost {

using fielddll::FieldRequest;

/// Fills `request` from the store: live nodes (numbers kept, gaps and all), live elements
/// with their moments and face charges times μ0 (zero where the store has none, and zero
/// throughout when the stored results are not the model's: resultsBelongToModel), group
/// current densities, the kinds of materials 1..NM and the defined symmetry planes. Every
/// array keeps at least one entry, so each has a first element to pass. The point count and
/// point arrays are left to the caller.
/// False, with the request untouched, when the analysis method is not 0.
bool PackFieldRequest(const ModelStore& store, FieldRequest& request);

/// Why the library would refuse this request, or nullopt when it can evaluate it: a
/// corner naming a node the request lacks, a volume element of material kind 1 or more
/// whose group lies outside 1..NC, a zero plane normal, more planes than the library's
/// image tables hold, an array shorter than its count. The library says nothing when it
/// refuses (it leaves the points as they were), so callers check first.
std::optional<std::string> checkFieldRequest(const FieldRequest& request);

/// Whether the field tools compute from the sources alone while the model has magnetised
/// parts, so that what they show must say those parts are left out (kSourcesOnlyNote): the
/// stored results are not the model's and a live element is of a magnetic or magnet material.
bool fieldLeavesMagnetisationOut(const ModelStore& store);

/// Most symmetry planes the library sets up images for.
inline constexpr int kMaxFieldPlanes = 10;

/// Node slots an element of this type uses (8 hexahedra and boxes, 6 prisms, 4 tetrahedra,
/// 0 any other type, which adds no field).
int fieldCornerCount(int elementType);

} // namespace kv::prepost
