// Stages that are not implemented yet: each does nothing, so the driver runs end to end.
// A stage's definition moves out of this file when it is implemented.
#include "Solver/Stages.h"

namespace kv::solver {

// Moves out with the source field.
void StaticField(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the source field.
void AddExternalField(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the source field.
void StaticFieldImages(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the coefficient matrix.
void BuildMatrix(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the coefficient matrix.
void AddImageMatrix(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the moment solution.
void SolveLinear(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the moment solution.
void SolveNonlinear(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the per-element results.
void PrepareMoments(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the per-element results.
void CalcPermeability(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the flux density.
void CalcFluxDensity(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the electromagnetic force.
void CalcEmForce(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the magnetic force.
void CalcMagneticForce(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the total force.
void CalcForce(ComModul&, MomentSystem&, RunControl&) {}

} // namespace kv::solver
