// Stages that are not implemented yet: each does nothing, so the driver runs end to end.
// A stage's definition moves out of this file when it is implemented.
#include "Solver/moment/Stages.h"

namespace kv::solver {

// Flux density and the three forces have moved to FluxDensity.cpp and Forces.cpp.

} // namespace kv::solver
