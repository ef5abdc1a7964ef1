#pragma once
// The numerical stages the stage driver runs, in its order: the moment stages (source field,
// coefficient matrix, solution, per-element results; MomentStages.h), then flux density and
// the three forces. Each works on the model and the moment system in place, advances the
// progress display and polls the stop flag through RunControl (pollStop throws
// StopRequested). Flux density is in FluxDensity.cpp, the forces in Forces.cpp.
#include "Solver/moment/MomentStages.h"
#include "Solver/moment/MomentSystem.h"
#include "Solver/moment/RunControl.h"
#include "Solver/core/ComModul.h"

namespace kv::solver {

// Flux density at element centres.
void CalcFluxDensity(ComModul& model, MomentSystem& system, RunControl& run);
// Forces on the target elements.
void CalcEmForce(ComModul& model, MomentSystem& system, RunControl& run);
void CalcMagneticForce(ComModul& model, MomentSystem& system, RunControl& run);
void CalcForce(ComModul& model, MomentSystem& system, RunControl& run);

} // namespace kv::solver
