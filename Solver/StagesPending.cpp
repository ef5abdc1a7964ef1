// Stages that are not implemented yet: each does nothing, so the driver runs end to end.
// A stage's definition moves out of this file when it is implemented.
#include "Solver/Stages.h"

namespace kv::solver {

// Moves out with the flux density.
void CalcFluxDensity(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the electromagnetic force.
void CalcEmForce(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the magnetic force.
void CalcMagneticForce(ComModul&, MomentSystem&, RunControl&) {}
// Moves out with the total force.
void CalcForce(ComModul&, MomentSystem&, RunControl&) {}

} // namespace kv::solver
