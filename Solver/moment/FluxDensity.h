#pragma once
// Flux density B at element centroids, from the solved magnetisation and the field of all
// sources. The stage (CalcFluxDensity, Stages.h) fills the FLUX list with one entry per
// element; the per-element rule is here for the force routines and the tests.
#include "Solver/moment/FieldProbe.h"
#include "Solver/core/ComModul.h"

namespace kv::solver {

/// The magnetisation μ0·M of element e (tesla); zero when the results hold none for it.
Vec3 StoredMoment(const ComModul& model, int e);

/// The moment-method coefficient c = μ0·H / μ0·M of a magnetic element's material at
/// s = |m|² (s = 1 in a linear run).
double MaterialCoefficient(const ComModul& model, int material, const Vec3& m);

/// Kinds 0, 1, 2, 7 and 8: B comes from the field at the centroid (no unknowns inside).
bool takesFieldAtCentroid(int kind);

/// B (tesla) at the centroid of element e, by its material kind:
///   kinds 0, 1, 2: the field of all sources at the centroid;
///   kinds 7, 8 (fixed magnets): that field plus the element's own μ0·M;
///   kinds 3 to 6: (1 + c)·M, from the material relation μ0·H = c·μ0·M inside the element;
///   kinds 9, 10 (curve magnets): c·M' + M with the induced part M' = M − Br·d and c at |M'|².
/// Kinds outside 0 to 10 follow the rule of kinds 3 to 6. Surface types (101 to 104) have no centroid and
/// get zero. Only the non-magnetic kinds ask `probe` for a field.
Vec3 ElementFluxDensity(const ComModul& model, int e, FieldProbe& probe);

} // namespace kv::solver
