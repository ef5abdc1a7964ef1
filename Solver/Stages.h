#pragma once
// The numerical stages the stage driver runs, in its order. Each works on the model and the
// moment system in place, advances the progress display and polls the stop flag through
// RunControl (RunControl::pollStop throws StopRequested). Stages not yet implemented are
// defined as no-ops in StagesPending.cpp.
#include "Solver/MomentSystem.h"
#include "Solver/RunControl.h"
#include "Solver/core/ComModul.h"

namespace kv::solver {

// Source field.
void StaticField(ComModul& model, MomentSystem& system, RunControl& run);
void AddExternalField(ComModul& model, MomentSystem& system, RunControl& run);
void StaticFieldImages(ComModul& model, MomentSystem& system, RunControl& run);
// Coefficient matrix.
void BuildMatrix(ComModul& model, MomentSystem& system, RunControl& run);
void AddImageMatrix(ComModul& model, MomentSystem& system, RunControl& run);
// Moment solution.
void SolveLinear(ComModul& model, MomentSystem& system, RunControl& run);
void SolveNonlinear(ComModul& model, MomentSystem& system, RunControl& run);
// Per-element results.
void PrepareMoments(ComModul& model, MomentSystem& system, RunControl& run);
void CalcPermeability(ComModul& model, MomentSystem& system, RunControl& run);
// Flux density and forces.
void CalcFluxDensity(ComModul& model, MomentSystem& system, RunControl& run);
void CalcEmForce(ComModul& model, MomentSystem& system, RunControl& run);
void CalcMagneticForce(ComModul& model, MomentSystem& system, RunControl& run);
void CalcForce(ComModul& model, MomentSystem& system, RunControl& run);

} // namespace kv::solver
