#pragma once
// Runs the solver's computation under its window. Toolkit-free header: Torvane's main
// includes it without seeing Qt.
#include "Solver/moment/RunControl.h"
#include "Solver/program/RunState.h"
#include "Solver/program/SolverDisplay.h"

#include <functional>
#include <string>

namespace kv::solverwin {

/// Shows the solver window (minimised with -Q), runs `work` on a computing thread with the
/// window as its display, and returns work's result once it has finished. The stop button
/// and the close box set control.stopRequested; the window cannot be closed otherwise.
///
/// When no display can be opened, `noDisplay` runs with a one-line reason before anything
/// was computed, in place of the toolkit's abort; it must end the program or start it again
/// another way (Qt cannot be started a second time in one process).
int RunWithWindow(const kv::solver::RunState& run, kv::solver::RunControl& control,
                  const std::function<int(kv::solver::SolverDisplay&)>& work,
                  const std::function<void(const std::string& reason)>& noDisplay = {});

} // namespace kv::solverwin
