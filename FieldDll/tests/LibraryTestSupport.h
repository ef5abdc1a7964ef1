#pragma once
// Helpers of the field-library tests: the library loaded by path as its callers load it,
// requests packed from solver models, and solver models whose field the library must match.
#include "FieldDll/FieldRequest.h"
#include "Solver/core/ComModul.h"

#include <span>
#include <vector>

namespace kv::fielddll::testing {

/// BCAL of build/bin/libHestor40.so, loaded once per test program (dlopen, dlsym).
BcalEntry LoadedBcal();

/// The request a caller packs from a solver model: nodes and elements in order with their
/// numbers, NC the largest group, NM the largest material number (at least one, kinds by the
/// model's lookup), the planes as held, moments and face charges of every element (zero
/// where the model has none). Every array keeps at least one entry. No points.
FieldRequest PackRequest(const solver::ComModul& model);

/// Puts the points into the request (metres).
void SetPoints(FieldRequest& request, std::span<const solver::Vec3> points);
/// The request's point arrays read back as vectors.
std::vector<solver::Vec3> PointsOf(const FieldRequest& request);
/// Calls the library on a copy of the request with these points and returns what came back.
std::vector<solver::Vec3> LibraryField(const FieldRequest& request,
                                       std::span<const solver::Vec3> points);

/// The model made ready for FieldAtPoint as the solver makes it after reading (plane
/// normals normalised, symmetry tables built).
solver::ComModul WithSymmetrySetUp(solver::ComModul model);

/// FieldAtPoint of the model at each point.
std::vector<solver::Vec3> SolverField(const solver::ComModul& model,
                                      std::span<const solver::Vec3> points);

} // namespace kv::fielddll::testing
