#pragma once
// Runs the solver's computation under its window. Toolkit-free header: Torvane's main
// includes it without seeing Qt.
#include "Solver/moment/RunControl.h"
#include "Solver/program/RunState.h"
#include "Solver/program/SolverDisplay.h"

#include <functional>

namespace kv::solverwin {

/// Shows the solver window (minimised with -Q), runs `work` on a computing thread with the
/// window as its display, and returns work's result once it has finished. The stop button
/// and the close box set control.stopRequested; the window cannot be closed otherwise.
int RunWithWindow(const kv::solver::RunState& run, kv::solver::RunControl& control,
                  const std::function<int(kv::solver::SolverDisplay&)>& work);

} // namespace kv::solverwin
