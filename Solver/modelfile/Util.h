#pragma once
// Service routines of the solver that touch the system: the lap clock of the stage times and
// the naming of temporary files.
#include <filesystem>
#include <string_view>

namespace kv::solver {

/// Seconds (UTC clock, millisecond resolution) since the previous call; the first call
/// returns the clock reading itself. One clock per process, used by the computing thread only.
double LapTime();

/// Creates a new, empty temporary file named from the three-character `prefix`
/// ("$Fa" carry-over, "$Fb" matrix scratch, "$Fc" convergence history, "$Fd" point-list
/// scratch) and ending ".TMP", in $TMPDIR, else /tmp, else the program folder, and returns
/// its path. When no unique file can be made the result is the folder, the prefix and
/// "000.TMP", and no file is created: the caller's own open then reports the failure.
std::filesystem::path TempFileName(std::string_view prefix);

} // namespace kv::solver
